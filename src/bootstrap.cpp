#include "bootstrap.h"

#include "api_client.h"
#include "app_flavor.h"
#include "platform/app_host.h"
#include "platform/log_hook.h"
#include "platform/machine_interfaces.h"
#include "platform/second_window_placement.h"
#include "platform/sound_cache.h"
#include "providers/customer_display_bridge.h"
#include "providers/root_scope.h"
#include "providers/second_screen.h"
#include "realtime_client.h"
#include "root/tillora_pos_app_state.h"
#include "screens/customer_display/customer_display_screen_state.h"
#include "services/api_service.h"
#include "services/black_box.h"
#include "services/client_log.h"
#include "services/connectivity_status.h"
#include "services/launch.h"
#include "services/local_store.h"
#include "services/pending_update.h"
#include "services/perf_mode.h"
#include "services/socket_service.h"
#include "services/system_log.h"
#include "theme/tillora_theme.h"
#include "ui/app_shell.h"
#include "ui/first_frame.h"
#include "ui/screen_registry.h"
#include "utils/debouncer.h"
#include "utils/log_categories.h"
#include "utils/signal_wait.h"

#include <QElapsedTimer>
#include <QLibrary>
#include <QLibraryInfo>
#include <QThreadPool>
#include <QHash>
#include <QLocale>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QGuiApplication>
#include <QSignalBlocker>
#include <QUrl>
#include <qcoro/qcorosignal.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

StartupOptions &StartupOptions::current()
{
    static StartupOptions options;
    return options;
}

void keepAllocatorLean()
{
#ifdef __GLIBC__
    // Fixed values also turn glibc's raising of them off. The read buffers (256 KiB) and the bodies
    // of large replies are mapped and unmapped; a decoded reply's nodes, once freed, leave the arena.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
    // Small blocks are merged as they are freed instead of waiting in fast bins. A freed menu leaves
    // hundreds of thousands of them in its worker's arena, and the next large request made in that
    // arena, on whatever thread (the UI thread growing a block the worker once held), merged them all
    // at once: 20-30 ms, or as long blocked on the arena while another thread did.
    mallopt(M_MXFAST, 0);
    // glibc's own padding (roomyAllocatorForStart widened it for the heaps of the start).
    mallopt(M_TOP_PAD, 128 * 1024);
#endif
}

void roomyAllocatorForStart()
{
#ifdef __GLIBC__
    mallopt(M_TOP_PAD, 4 * 1024 * 1024);
#endif
}

ProcessRole processRoleFor(const QStringList &args)
{
    return args.contains(QStringLiteral("--customer-display")) ? ProcessRole::CustomerDisplay
                                                               : ProcessRole::Main;
}

// ---- API-trace hook ----------------------------------------------------------------------------

namespace {
QHash<QString, QDateTime> &lastLogged()
{
    static QHash<QString, QDateTime> map;
    return map;
}
} // namespace

void ApiTraceLog::onTrace(const ApiTrace &trace)
{
    ConnectivityStatus::instance().onApiTrace(trace);
    if (trace.status != 0)
        return;
    // The log's own uploads and every read stay out of the log.
    if (trace.path.startsWith(QLatin1String("/api/system-logs")) || trace.path.startsWith(QLatin1String("/api/client-log")))
        return;
    if (trace.method == QLatin1String("GET"))
        return;
    const QString kind = trace.exceptionType == QStringLiteral("TimeoutException") ? QStringLiteral("api_timeout")
                                                                                   : QStringLiteral("api_offline");
    const QString key = kind + QLatin1Char(':') + trace.method + QLatin1Char(':') + trace.path;
    const QDateTime now = clock ? clock() : QDateTime::currentDateTime();
    auto &seen = lastLogged();
    const auto it = seen.constFind(key);
    if (it != seen.cend() && it->secsTo(now) < 60)
        return;
    seen.insert(key, now);

    LogFields fields;
    fields.message = trace.error.value_or(QString());
    fields.endpoint = trace.path;
    fields.method = trace.method;
    fields.statusCode = 0;
    fields.durationMs = trace.durationMs;
    fields.correlationId = trace.correlationId;
    fields.exceptionType = trace.exceptionType;
    SystemLog::log(kind, QStringLiteral("warn"), SystemLog::kAppSource,
                   QStringLiteral("Không gọi được ") + trace.method + QLatin1Char(' ') + trace.path, fields);
}

void ApiTraceLog::_reset()
{
    lastLogged().clear();
    clock = nullptr;
}

// ---- Update record -----------------------------------------------------------------------------

QCoro::Task<> logUpdateSuccessIfJustUpdated(LocalStore *store)
{
    try {
        LocalStore &prefs = store ? *store : LocalStore::instance();
        const AppFlavor &flavor = AppFlavor::current();
        const QString key = QStringLiteral("last_run_build::") + flavor.applicationId;
        const QString legacyKey = QStringLiteral("last_run_build");
        const int current = flavor.buildNumber;
        const QString version = flavor.applicationVersion;

        std::optional<QString> stored = co_await prefs.getString(key);
        if (!stored)
            stored = co_await prefs.getString(legacyKey);
        if (stored == QString::number(current))
            co_return;
        bool isInt = false;
        const int storedBuild = stored ? stored->toInt(&isInt) : 0;
        if (!isInt) {
            co_await prefs.setString(key, QString::number(current));
            co_await prefs.remove(legacyKey);
            co_return;
        }
        if (current < storedBuild) {
            LogFields fields;
            fields.message = QStringLiteral("Có thể đang mở nhầm shortcut/exe cũ. Không hạ mốc cập nhật đã lưu");
            fields.action = QStringLiteral("app_update");
            SystemLog::log(QStringLiteral("old_build_started"), QStringLiteral("warn"), QStringLiteral("updater"),
                           QStringLiteral("Đang mở bản cũ: build %1 thấp hơn build đã chạy %2 (%3)")
                               .arg(current)
                               .arg(storedBuild)
                               .arg(version),
                           fields);
            co_return;
        }
        co_await PendingUpdate::recordBaselineUpgrade(current, storedBuild, version, &prefs);
        co_await prefs.setString(key, QString::number(current));
        co_await prefs.remove(legacyKey);
        LogFields fields;
        fields.action = QStringLiteral("app_update");
        SystemLog::log(QStringLiteral("update_success"), QStringLiteral("info"), QStringLiteral("updater"),
                       QStringLiteral("Cập nhật thành công: build %1 -> %2 (%3)").arg(*stored).arg(current).arg(version),
                       fields);
    } catch (...) {
        // The stored build stays as it was.
        ClientLog::reportIgnored(std::current_exception(), QStringLiteral("update record"));
    }
}

// ---- Roles ---------------------------------------------------------------------------------------

namespace {

const QUrl kRootView(QStringLiteral("qrc:/Tillora/Root/TilloraPosApp.qml"));

QCoro::Task<> runCustomerDisplay(AppHost *host)
{
    // Bind the bridge first: a display process that cannot serve it shows nothing and ends, and must
    // not open (and so empty) the trail of the one that runs.
    if (!CustomerDisplayBridge::start())
        co_return;
    BlackBox::init(QStringLiteral("display"));
    // The guest reads the app's own typeface, as the cashier does, not whatever the system has.
    {
        const QSignalBlocker quiet(QCoreApplication::instance());
        TilloraTheme::loadFonts(true);
    }
    BlackBox::add(QStringLiteral("display"), QStringLiteral("font ") + QGuiApplication::font().family());
    const ScreenEntry *display = ScreenRegistry::find(QStringLiteral("customer-display"));
    if (!display)
        co_return;
    QObject *app = QCoreApplication::instance();
    auto *state = new CustomerDisplayScreenState({}, {}, app);
    CustomerDisplayBridge &bridge = CustomerDisplayBridge::instance();
    // From what the bridge holds already: an update that came before the view is not lost.
    state->show(bridge.data(), bridge.ads());
    QObject::connect(&bridge, &CustomerDisplayBridge::changed, state,
                     [state, &bridge] { state->show(bridge.data(), bridge.ads()); });
    auto *placer = new SecondWindowPlacer(host->window(), {}, {}, app);
    QVariantMap properties; // not a braced list: this runs inside a coroutine
    properties.insert(QStringLiteral("state"), QVariant::fromValue(state));
    properties.insert(QStringLiteral("placer"), QVariant::fromValue(placer));
    if (QQuickWindow *window = host->window()) {
        QObject::connect(
            window, &QQuickWindow::frameSwapped, placer,
            [placer] {
                BlackBox::add(QStringLiteral("display"), QStringLiteral("first-frame rendered"));
                if (hasSecondMonitor())
                    launch(placer->makeFullscreen());
            },
            Qt::SingleShotConnection);
    }
    host->showView(display->view, properties);
}

// Starts compiling `view` on the loader thread; the engine keeps the compiled type, so making the view
// later finds it ready. The component goes once loaded, or with the window (before the engine, which
// it must not outlive); `keep`: the caller waits on it and deletes it.
QPointer<QQmlComponent> preload(QQmlEngine *engine, QQuickWindow *window, const QUrl &view, bool keep = false)
{
    auto *component = new QQmlComponent(engine, view, QQmlComponent::Asynchronous);
    const QPointer<QQmlComponent> guard(component);
    if (window)
        QObject::connect(window, &QObject::destroyed, [guard] { delete guard.data(); });
    if (!keep) {
        const auto done = [guard] {
            if (guard && !guard->isLoading())
                guard->deleteLater();
        };
        QObject::connect(component, &QQmlComponent::statusChanged, component, done);
        done();
    }
    return guard;
}

// The first page a start shows is branch selection (the start forgets every session); the sign-in
// that follows it is compiled once the first frame is out, not while the start waits for the loader.
QPointer<QQmlComponent> preloadViews(QQmlEngine *engine, QQuickWindow *window)
{
    if (const ScreenEntry *entry = ScreenRegistry::find(TilloraPosAppState::kBranchSelect))
        preload(engine, window, entry->view);
    const QPointer<QQmlComponent> root = preload(engine, window, kRootView, true);
    if (const ScreenEntry *entry = ScreenRegistry::find(TilloraPosAppState::kLoginGate); entry && window) {
        QObject::connect(window, &QQuickWindow::frameSwapped, engine,
                         [engine, window, view = entry->view] { preload(engine, window, view); },
                         Qt::SingleShotConnection);
    }
    return root;
}

// Ends when `component` has loaded, at once without one. The loop turns meanwhile: the session's reads
// and the branch list go on while the loader thread compiles. (Its resumption is queued on the
// component, so the component must stay until then.)
QCoro::Task<> untilLoaded(QPointer<QQmlComponent> component)
{
    while (component && component->isLoading())
        co_await qCoro(component.data(), &QQmlComponent::statusChanged);
}

// Ends when the navigator holds its first page: the home page when the session is read within the
// splash delay, the splash after it. Bounded, so a page that cannot be made never keeps the window hidden.
// Not QCoro's wait with a limit: it queues its wake-up on the navigator, which outlives the wait, so a
// change that came in the turn the bound passed resumed this coroutine after it had ended (a start on
// a loaded machine crashed there).
QCoro::Task<> untilFirstPage(QPointer<AppNavigator> navigator)
{
    QElapsedTimer waited;
    waited.start();
    const qint64 boundMs = std::max<qint64>(TilloraPosAppState::splashDelay.count(), 0) + 150;
    while (navigator && navigator->depth() == 0 && waited.elapsed() < boundMs) {
        const std::chrono::milliseconds left(boundMs - waited.elapsed());
        auto waking = firstSignalWithin(navigator.data(), left, &AppNavigator::depthChanged);
        co_await waking;
    }
}

// QtQml imports the worker-script module, whose types register from its library once that is loaded.
// Otherwise the loader opens the module's plugin and then waits until the main thread, busy with the
// rest of the start-up, has initialised that plugin with the engine. Opened before the loader starts:
// once it registers the types of QtQuick it holds the type registry, and the library's own
// registration would wait for it (some 5 ms of the main thread).
void openWorkerScriptLibrary()
{
    QLibrary(QStringLiteral("Qt6QmlWorkerScript"), 6).load();
}

// Opens beside the loader thread the plugins of the control templates and of shapes, which the root
// view and the branch screen import: their libraries' relocations (tens of thousands of symbol
// look-ups) happen on a worker thread while the loader registers the types of QtQuick, and the loader
// finds them open.
void openPluginsAside()
{
    QThreadPool::globalInstance()->start([] {
        const QString imports = QLibraryInfo::path(QLibraryInfo::QmlImportsPath);
        // Base names: QLibrary adds the platform's prefix and suffix (lib….so, ….dll).
        for (const char *plugin : {"/QtQuick/Templates/qtquicktemplates2plugin", "/QtQuick/Shapes/qmlshapesplugin"})
            QLibrary(imports + QLatin1String(plugin)).load();
    });
}

// A module with a plugin of the engine-extension kind (control templates, shapes) is initialised with
// the engine on the main thread: the loader posts the call and waits for it. Met while the main
// thread is busy with the rest of the start-up, the loader stood still for up to 6 ms on the start's
// longest path. Imported here first, synchronously: the main thread, waiting for the loader, answers
// at once, and the loader then finds both modules ready for the views.
void importPluginModules(QQmlEngine *engine)
{
    QQmlComponent imports(engine);
    imports.setData(QByteArrayLiteral("import QtQml\nimport QtQuick.Templates\nimport QtQuick.Shapes\nQtObject {}\n"),
                    QUrl());
    if (imports.isError())
        qCWarning(lcStartup) << "start-up: the plugin modules did not import:" << imports.errorString();
}

QCoro::Task<> runMain(AppHost *host)
{
    QQmlEngine *engine = host->engine();
    QPointer<QQmlComponent> rootView;
    const bool warmUp = StartupOptions::current().warmUpLibraries;
    if (warmUp)
        openWorkerScriptLibrary();
    if (warmUp)
        openPluginsAside();
    if (engine && StartupOptions::current().importPluginsFirst)
        importPluginModules(engine);
    if (engine && StartupOptions::current().preloadViews)
        rootView = preloadViews(engine, host->window());
    if (StartupOptions::current().reloadAfterFirstFrame)
        FirstFrame::watch(host->window());

    // The audio library is loaded by its player on first use; without it the app runs silent.
    auto *service = new ApiService(TilloraApiClient::productionBaseUrl(), std::nullopt, std::nullopt,
                                   QCoreApplication::instance());

    ClientLog::api = service;
    ClientLog::installGlobalHooks();

    // Attached before anything logs; a new device id is in use from here on, its write going on.
    auto attached = SystemLog::attach(service);
    if (!StartupOptions::current().identityWriteAside)
        co_await attached;

    ApiHooks::extraHeaders = [] { return SystemLog::requestHeaders(); };
    TilloraRealtimeClient::deviceIdReader = [] { return SystemLog::deviceId; };
    // The connectivity state and the machine touch points log through the system log.
    LogHook::sink = [](const LogHookEntry &e) {
        LogFields fields;
        fields.message = e.message;
        fields.action = e.action;
        fields.exceptionType = e.exceptionType;
        fields.extra = e.extra;
        SystemLog::log(e.eventType, e.level, SystemLog::kAppSource, e.title, fields);
    };
    Debouncer::setUncaughtErrorHandler(
        [](std::exception_ptr error) { ClientLog::report(error, std::nullopt, QStringLiteral("async")); });
    Launch::onFailure = [](std::exception_ptr error) { ClientLog::reportAsync(error); };

    // Notification sounds are played from local copies, each downloaded once.
    SoundCache::install(std::make_shared<SoundCache>());
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { SoundCache::install(nullptr); });
    launch(logUpdateSuccessIfJustUpdated());
    launch(PerfMode::init());

    BlackBox::init(QStringLiteral("main"), service);

    ApiHooks::traceSink = [](const QString &line) { BlackBox::add(QStringLiteral("api"), line); };
    ApiHooks::correlationId = [] { return SystemLog::currentCorrelationId(); };
    ApiHooks::apiTrace = [](const ApiTrace &trace) { ApiTraceLog::onTrace(trace); };

    // User texts are translated by L10n, not by the toolkit.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    // The shared objects, the shell of the pages and the root's state live as long as the service.
    auto *scope = new RootScope(service, nullptr, service);
    scope->installServiceHooks(SocketService::instance());
    const bool emojiLater = StartupOptions::current().emojiAfterFirstFrame && host->window();
    {
        // No text exists yet, so nothing needs the news. Told, the window would drop every font engine
        // and lay out every text of the first page a second time at its first frame.
        const QSignalBlocker quiet(QCoreApplication::instance());
        TilloraTheme::loadFonts(!emojiLater, !emojiLater || !StartupOptions::current().laterFacesAfterFirstFrame);
    }
    if (emojiLater) {
        // The emoji (11 MB and tens of milliseconds of work) and the faces the first page does not
        // draw with: no page before the sign-in needs them.
        QObject::connect(host->window(), &QQuickWindow::frameSwapped, QCoreApplication::instance(),
                         [] { TilloraTheme::loadLaterFonts(); }, Qt::SingleShotConnection);
        // A registration still running when the process ends would meet a font database already gone.
        QObject::connect(host->window(), &QObject::destroyed, [] { TilloraTheme::emojiFontReady().waitForFinished(); });
    }
    if (engine) {
        ClientLog::installQmlHooks(engine);
        Machine::setFileDialogs(std::make_shared<QuickFileDialogs>(engine, host->window()));
    }
    auto *shell = new AppShell(engine, scope, service);
    auto *root = new TilloraPosAppState(*scope, *shell, shell);
    root->setWindow(host->window());
    if (host->window() && StartupOptions::current().showWithFirstPage) {
        // The window's first frame shows a page, never an empty frame followed by one: the window shows
        // once the root view is compiled and the first page is made.
        co_await untilLoaded(rootView);
        co_await untilFirstPage(&shell->navigator());
    }
    QVariantMap rootProperties; // not a braced list: this runs inside a coroutine
    rootProperties.insert(QStringLiteral("state"), QVariant::fromValue(root));
    host->showView(kRootView, rootProperties);
    delete rootView.data();
    co_await attached;
}

} // namespace

QCoro::Task<> mainImpl(QStringList args)
{
    AppHost *host = AppHost::current();
    if (!host) {
        qCWarning(lcStartup) << "start-up: no host";
        co_return;
    }
    if (processRoleFor(args) == ProcessRole::CustomerDisplay)
        co_await runCustomerDisplay(host);
    else
        co_await runMain(host);
}

QCoro::Task<> runTilloraApp(QStringList args)
{
    AppFlavor::setCurrent(AppFlavor::desktop());
    if (StartupOptions::current().leanAllocator)
        keepAllocatorLean();
    try {
        co_await mainImpl(std::move(args));
    } catch (...) {
        ClientLog::report(std::current_exception(), std::nullopt, QStringLiteral("zone"));
    }
}
