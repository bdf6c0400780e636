// tillora_shot KEY[:VARIANT] OUT.png [WIDTHxHEIGHT] [--lang vi|en|zh]: renders one view offscreen and
// writes a PNG. KEY is any key of the screen registry (pages in the window frame, dialogs over an
// empty frame, components on their own); "root" runs the ordinary start-up. `--list` prints the keys.
// Runs against the server named by TILLORA_DEFAULT_SERVER (scripts/shot starts a sandbox).
#include "app_defaults.h"
#include "bootstrap.h"
#include "l10n.h"
#include "platform/app_host.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "services/local_store.h"
#include "services/socket_service.h"
#include "theme/tillora_theme.h"
#include "ui/app_shell.h"
#include "ui/screen_registry.h"
#include "ui/view_factory.h"
#include "utils/json.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotimer.h>

#include <chrono>
#include <cstdio>

using namespace std::chrono_literals;

namespace {

// Renders one registered view, or the ordinary start-up, to an image file and ends with 0 on
// success, 1 when rendering fails and 2 for bad arguments. main reads the arguments, loads fonts
// and language, registers a host window and starts a coroutine that runs inside the event loop.
// For a registry entry the coroutine builds the service, scope and shell, lets the entry prepare
// its data, shows the view, waits for it to settle and grabs the window. The language is set and
// stored before any view is built.
class ShotHost : public QQuickView, public AppHost
{
public:
    ShotHost()
    {
        QQuickView::engine()->addImportPath(QStringLiteral("qrc:/"));
        setResizeMode(QQuickView::SizeRootObjectToView);
    }
    // The qualified call reaches the base class; a plain engine() would call itself without end.
    QQmlEngine *engine() override { return QQuickView::engine(); }
    void showView(const QUrl &source, const QVariantMap &properties = {}) override
    {
        // Initial properties have to be set before setSource, which creates the root object.
        setInitialProperties(properties);
        setSource(source);
        // QML errors are only printed; the caller is not told and goes on.
        for (const auto &e : errors())
            std::fprintf(stderr, "%s\n", qPrintable(e.toString()));
        show();
    }
    QQuickWindow *window() override { return this; }
};

class ToolShotContext : public ShotContext
{
public:
    ToolShotContext(const ScreenContext &screen, QString server) : m_screen(screen), m_server(std::move(server)) {}
    const ScreenContext &screen() const override { return m_screen; }

    // Posts a scripted reply for one method and path to the sandbox server. A status of 0 or less
    // leaves out both status and body, so a call can script a delay alone.
    QCoro::Task<> scriptReply(QString method, QString path, int status, QByteArray body, int delayMs) override
    {
        // The body keeps its key order (the server's order matters to some views).
        Json script = Json::object();
        script["method"] = sstr(method);
        script["path"] = sstr(path);
        if (status > 0) {
            script["status"] = status;
            // Parsing without exceptions yields a discarded value for broken text. That, and a
            // bare value such as 42, is sent as an empty object.
            Json parsed = Json::parse(body.toStdString(), nullptr, false);
            script["body"] = parsed.is_discarded() || !(parsed.is_array() || parsed.is_object()) ? Json::object() : std::move(parsed);
        }
        if (delayMs > 0)
            script["delay_ms"] = delayMs;
        QNetworkRequest request(QUrl(m_server + QStringLiteral("/__sandbox/script")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        const QByteArray payload = QByteArray::fromStdString(script.dump());
        std::unique_ptr<QNetworkReply> reply(m_network.post(request, payload));
        co_await reply.get();
        // A failed request is printed but not raised, so the shot is still taken.
        if (reply->error() != QNetworkReply::NoError)
            std::fprintf(stderr, "could not script the sandbox: %s\n", qPrintable(reply->errorString()));
    }

private:
    // Held by reference: the shell that owns the context must outlive this object.
    const ScreenContext &m_screen;
    QString m_server;
    QNetworkAccessManager m_network;
};

// "800x600" gives 800 by 600. "800", "0x600" and "wide" give the fallback, since toInt returns 0
// for text that is not a number.
QSize sizeFrom(const QString &text, QSize fallback)
{
    const auto parts = text.split(QLatin1Char('x'));
    if (parts.size() == 2 && parts[0].toInt() > 0 && parts[1].toInt() > 0)
        return QSize(parts[0].toInt(), parts[1].toInt());
    return fallback;
}

// Waits until the state says it is no longer loading (states with a `status`), at most 10 s.
QCoro::Task<> settle(QObject *state)
{
    // Polls every 50 ms. A null state, or one without a `status` property, ends the loop at once.
    for (int waited = 0; state && waited < 10000; waited += 50) {
        const QVariant status = state->property("status");
        if (!status.isValid() || status.toInt() != 1 /* LoadStatus::Loading */)
            break;
        co_await QCoro::sleepFor(50ms);
    }
    // A module's top bar opens the shared real-time connection: the picture shows its badge once the
    // handshake is through (or after 3 s), not the moment before.
    SocketService &socket = SocketService::instance();
    for (int waited = 0; socket.client().hasSocket() && !socket.connected() && waited < 3000; waited += 50)
        co_await QCoro::sleepFor(50ms);
    // An unset or non-numeric variable reads as 0, which selects the 700 ms pause.
    const int settleMs = qEnvironmentVariableIntValue("TILLORA_SHOT_SETTLE_MS");
    co_await QCoro::sleepFor(std::chrono::milliseconds(settleMs > 0 ? settleMs : 700));
}

// The render coroutines keep a reference to this across their waits, so it has to live until the
// event loop ends.
struct ShotRun {
    QString key;
    QString variant;
    QString out;
    QSize size;
    // True when a size argument is present, even an unreadable one; the shot then takes 1440x900
    // instead of the entry's own size.
    bool sizeGiven = false;
};

QCoro::Task<int> renderEntry(ShotHost &host, const ShotRun &run)
{
    const ScreenEntry *entry = ScreenRegistry::find(run.key);
    if (!entry) {
        std::fprintf(stderr, "unknown key: %s (--list shows the keys)\n", qPrintable(run.key));
        co_return 2;
    }
    // Checked before anything is created, so a mistyped variant ends with code 2 instead of a
    // picture of the wrong state.
    if (!run.variant.isEmpty() && !entry->shotVariants.contains(run.variant)) {
        std::fprintf(stderr, "%s has no variant %s\n", qPrintable(run.key), qPrintable(run.variant));
        co_return 2;
    }
    host.resize(run.sizeGiven ? run.size : entry->shotSize);

    const QString server = TilloraDefaults::baseUrl();
    auto *service = new ApiService(server, std::nullopt, std::nullopt, &host);
    auto *scope = new RootScope(service, nullptr, service);
    auto *shell = new AppShell(host.engine(), scope, service);

    // The entry's preparation can fill `args` on this object; the state is made from them
    // afterwards, so preparing has to come first.
    ToolShotContext shot(shell->context(), server);
    shot.variant = run.variant;
    if (entry->prepareShot) {
        auto prepared = entry->prepareShot(shot); // its own statement: g++ 12 and co_await operands
        co_await prepared;
    }
    // A sign-in brings the user's own language, which the top bar's picker shows: make it the picture's.
    if (AuthProvider &session = shell->context().session(); session.hasUser() && session.language() != L10n::locale()) {
        try {
            auto switching = session.updateMyLanguageNow(L10n::locale());
            co_await switching;
        } catch (...) {
            // The texts are in the asked language already; only the picker keeps the user's.
        }
    }

    QObject *state = nullptr;
    if (entry->kind == ViewKind::Component) {
        state = entry->makeState ? entry->makeState(shell->context(), shot.args) : nullptr;
        QQuickItem *item = createViewItem(*host.engine(), entry->view, state);
        if (!item)
            co_return 1;
        // Ties the state's lifetime to the item that shows it.
        if (state)
            state->setParent(item);
        // The view takes over the item already built; setSource would create a second one without
        // the state.
        host.setContent(entry->view, nullptr, item);
        host.show();
    } else {
        QVariantMap frameProperties;
        frameProperties.insert(QStringLiteral("shell"), QVariant::fromValue(shell));
        // Pages and dialogs need the frame up first, with the shell as an initial property.
        host.showView(QUrl(QStringLiteral("qrc:/Tillora/Root/AppFrame.qml")), frameProperties);
        if (entry->kind == ViewKind::Page) {
            if (!shell->navigator().replaceAll(run.key, shot.args))
                co_return 1;
            state = shell->navigator().currentState();
        } else {
            // A copy for the lambda below, so that it does not refer to the local shot context.
            const QVariantMap args = shot.args;
            DialogRequest<QVariant> request;
            request.key = run.key;
            request.makeState = [entry, shell, args]() -> DialogState * {
                // A state of another type becomes null through the cast.
                return qobject_cast<DialogState *>(entry->makeState ? entry->makeState(shell->context(), args) : nullptr);
            };
            // Launched, not awaited: the picture is taken while the dialog is open. `state` stays
            // null on this path, so settle skips the loading check and relies on the socket wait
            // and the fixed pause.
            launch(shell->dialogs().ask(std::move(request)));
        }
    }
    co_await settle(state);

    const QImage image = host.grabWindow();
    // The image format follows from the output name's suffix; an unknown suffix or an unwritable
    // path fails here.
    if (image.isNull() || !image.save(run.out)) {
        std::fprintf(stderr, "could not render %s\n", qPrintable(run.key));
        co_return 1;
    }
    std::printf("%s\n", qPrintable(run.out));
    co_return 0;
}

QCoro::Task<int> renderRoot(ShotHost &host, const ShotRun &run, QStringList args)
{
    host.resize(run.sizeGiven ? run.size : QSize(1440, 900));
    // The start-up task is kept but not awaited; the fixed waits below give it time, 700 + 1800 ms
    // by default.
    auto start = tillora::main(std::move(args));
    co_await settle(nullptr);
    co_await QCoro::sleepFor(1800ms); // the start-up and the first server replies
    const QImage image = host.grabWindow();
    if (image.isNull() || !image.save(run.out))
        co_return 1;
    std::printf("%s\n", qPrintable(run.out));
    co_return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // The platform plugin is chosen in the application's constructor, so this must come before it.
    // A value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();

    // Handled before the argument count is checked, as it needs neither key nor output. Each line
    // holds a key followed by its key:variant forms.
    if (args.contains(QStringLiteral("--list"))) {
        for (const QString &key : ScreenRegistry::keys()) {
            const ScreenEntry *entry = ScreenRegistry::find(key);
            std::printf("%s", qPrintable(key));
            for (const QString &variant : entry->shotVariants)
                std::printf(" %s:%s", qPrintable(key), qPrintable(variant));
            std::printf("\n");
        }
        return 0;
    }
    QString lang = QStringLiteral("vi");
    if (const qsizetype at = args.indexOf(QStringLiteral("--lang")); at >= 0 && at + 1 < args.size()) {
        lang = args.at(at + 1);
        // Removing the option and its value leaves the positional arguments at fixed indexes
        // wherever the option stood.
        args.remove(at, 2);
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: tillora_shot KEY[:VARIANT] OUT.png [WIDTHxHEIGHT] [--lang vi|en|zh] | --list\n");
        return 2;
    }
    ShotRun run;
    run.key = args.at(0).section(QLatin1Char(':'), 0, 0);
    // Takes everything after the first colon: "a:b:c" gives key "a" and variant "b:c".
    run.variant = args.at(0).section(QLatin1Char(':'), 1);
    run.out = args.at(1);
    run.sizeGiven = args.size() > 2;
    run.size = sizeFrom(args.size() > 2 ? args.at(2) : QString(), QSize(1440, 900));

    TilloraTheme::loadFonts();
    TilloraTheme::emojiFontReady().waitForFinished(); // a shot shows emoji from its first frame
    L10n::setLocale(lang);

    ShotHost host;
    AppHost::setCurrent(&host);
    // Stays 1 if an exception ends the coroutine before a result is assigned.
    int code = 1;
    // The captures live in the lambda object, not in the coroutine, so `body` must stay in scope
    // until the event loop has ended.
    auto body = [&]() -> QCoro::Task<> {
        try {
            // The session sets the language it finds in the preferences: it finds the shot's.
            auto storing = LocalStore::instance().setString(QStringLiteral("app_lang"), L10n::locale());
            co_await storing;
            auto rendering = run.key == QLatin1String("root") ? renderRoot(host, run, QStringList())
                                                              : renderEntry(host, run);
            code = co_await rendering;
        } catch (...) {
            Launch::report(std::current_exception());
        }
        app.exit(code);
    };
    auto running = body();
    app.exec();
    // Unregistered while the host still exists, so the global pointer never outlives it.
    AppHost::setCurrent(nullptr);
    return code;
}
