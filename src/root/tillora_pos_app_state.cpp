/*
 * Turns the state of the session into the page at the root of the window, and looks after the
 * guest's display, the log of presses and the mark of a clean exit. A change of the session enters
 * through onSessionChanged, which queues a display check once loading is over and replaces the
 * navigator's pages when the home key differs from the last one. The first splash is held back by
 * a timer, so a session read quickly goes straight to its page. The display check runs as a
 * coroutine after a frame, one per branch, and tests its ticket after its waits because the object
 * or the request may have moved on.
 */
#include "tillora_pos_app_state.h"

#include "l10n.h"

#include "providers/auth_provider.h"
#include "providers/customer_display_controller.h"
#include "providers/root_scope.h"
#include "providers/second_screen.h"
#include "services/api/auth_api.h"
#include "services/black_box.h"
#include "services/client_log.h"
#include "services/launch.h"
#include "services/local_store.h"
#include "services/perf_mode.h"
#include "theme/tillora_theme.h"
#include "ui/app_shell.h"

#include <QCoreApplication>
#include <QPointerEvent>
#include <QTimer>

TilloraPosAppState::TilloraPosAppState(RootScope &scope, AppShell &shell, QObject *parent)
    : QObject(parent),
      previousRunUnclean([] { return BlackBox::previousRunUnclean(); }),
      secondMonitor([] { return hasSecondMonitor(); }),
      openDisplay([](CustomerDisplayController *c) { return SecondScreen::instance().open(c); }),
      closeDisplay([] { SecondScreen::instance().close(); }),
      m_scope(scope),
      m_shell(shell)
{
    // The application's lifecycle: when it is about to go, the run ended cleanly.
    if (QCoreApplication *app = QCoreApplication::instance())
        m_quitConnection = connect(app, &QCoreApplication::aboutToQuit, this, &TilloraPosAppState::markExit);
    // The signal tells only of later changes, so the present value is applied by hand first.
    TilloraTheme::light().setLowEnd(PerfMode::lowEnd());
    connect(&PerfMode::instance(), &PerfMode::lowEndChanged, this,
            [] { TilloraTheme::light().setLowEnd(PerfMode::lowEnd()); });
    m_splashTimer.setSingleShot(true);
    // Both conditions are tested again when the delay ends, because the session may have chosen
    // another home or a page may have been opened in the meantime.
    connect(&m_splashTimer, &QTimer::timeout, this, [this] {
        if (m_homeKey == kSplash && m_shell.navigator().depth() == 0)
            m_shell.navigator().replaceAll(kSplash);
    });
    connect(scope.auth(), &AuthProvider::changed, this, &TilloraPosAppState::onSessionChanged);
    // The session may have settled before the connection above was made, so its present state is
    // applied here. The splash timer must be set up by now, since this call can start it.
    onSessionChanged();
    // The guest's screen that stops taking the bill is the cashier's to know about.
    connect(&SecondScreen::instance(), &SecondScreen::reachableChanged, this, [this](bool reachable) {
        if (reachable)
            m_shell.messenger().toast(t(QStringLiteral("Màn hình phụ đã hoạt động lại")), false);
        else
            m_shell.messenger().toast(t(QStringLiteral("Màn hình phụ không phản hồi: khách có thể đang thấy nội dung cũ")),
                                      true);
    });
}

TilloraPosAppState::~TilloraPosAppState()
{
    // markExit may already have run on aboutToQuit when it runs again below, so its steps have to
    // bear being repeated.
    disconnect(m_quitConnection);
    if (m_window)
        m_window->removeEventFilter(this);
    markExit();
}

void TilloraPosAppState::markExit()
{
    BlackBox::markCleanExit();
    if (closeDisplay)
        closeDisplay();
}

void TilloraPosAppState::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (window) {
        window->installEventFilter(this);
        PerfMode::watchWindow(window);
    }
    // A splash wait begun before this window was known is started over, since the window decides
    // whether the delay counts from now or from the first frame.
    if (m_splashTimer.isActive())
        startSplashTimer();
}

void TilloraPosAppState::startSplashTimer()
{
    m_splashTimer.stop();
    // A window not shown yet is shown once its first page is made: the delay counts from now.
    if (!m_window || m_window->isExposed() || !m_window->isVisible()) {
        m_splashTimer.start(splashDelay);
        return;
    }
    // The lambda is built before connect returns its handle, so the handle lives in shared storage
    // that is filled in afterwards. With this as context the lambda runs in this object's thread
    // even when the render thread emits frameSwapped. Its start(splashDelay) replaces the one-hour
    // wait set below, which exists so that setWindow finds the timer active.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(m_window, &QQuickWindow::frameSwapped, this, [this, once] {
        disconnect(*once);
        if (m_homeKey == kSplash && m_shell.navigator().depth() == 0)
            m_splashTimer.start(splashDelay);
    });
    // Marks the wait as running until the first frame starts the count.
    m_splashTimer.start(std::chrono::hours(1));
}

// The order of the tests matters: while loading, the token and user are not settled, and a forced
// PIN change must win over the launcher. A token without a user counts as signed out, and
// keepBranch then decides whether the branch has to be chosen again.
QString TilloraPosAppState::homeKeyFor(const AuthProvider &auth)
{
    if (auth.loading())
        return kSplash;
    if (!auth.hasToken() || !auth.hasUser())
        return auth.keepBranch() ? kLoginGate : kBranchSelect;
    if (auth.mustChangePin())
        return kForceChangePin;
    return kLauncher;
}

void TilloraPosAppState::onSessionChanged()
{
    AuthProvider &auth = *m_scope.auth();
    if (!auth.loading())
        queueDisplayCheck(auth.branchId());
    const QString home = homeKeyFor(auth);
    // A change of the session that leads to the same home leaves the navigator alone, so pages
    // opened above it survive.
    if (home != m_homeKey) {
        // Set before the timer starts, because the timer's handlers compare it with the splash
        // key.
        m_homeKey = home;
        if (home == kSplash && m_shell.navigator().depth() == 0 && splashDelay.count() >= 0) {
            // The first page: the splash only if the session is not read soon.
            startSplashTimer();
        } else {
            // With a delay of 100 ms and a session read after 60 ms, the timer stops here and the
            // splash is never made. A negative delay, or a return to loading with pages already
            // open, also comes this way and shows the splash at once.
            m_splashTimer.stop();
            m_shell.navigator().replaceAll(home);
        }
        emit homeKeyChanged();
    }
}

void TilloraPosAppState::queueDisplayCheck(const QString &branchId)
{
    // The last handled branch is unset at first, which differs even from an empty id, so the first
    // check is not skipped.
    if (m_displayPending || m_lastHandledBranch == branchId)
        return;
    m_displayPending = true;
    QPointer<TilloraPosAppState> self(this);
    auto run = [self, branchId] {
        if (self)
            launch(self->runDisplayCheck(branchId));
    };
    // After the window's next frame; a window not shown yet shows its first page first.
    if (m_window && (m_window->isExposed() || !m_window->isVisible())) {
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(m_window, &QQuickWindow::frameSwapped, this, [once, run] {
            disconnect(*once);
            run();
        });
        // An idle scene draws nothing, so a frame is requested; otherwise frameSwapped might not
        // come and the check would stay pending.
        m_window->update();
    } else {
        // A visible but unexposed window may draw no frame at all, so the check does not wait for
        // one.
        QTimer::singleShot(0, this, run);
    }
}

// The id is taken by value because the coroutine goes on after its caller has returned.
QCoro::Task<> TilloraPosAppState::runDisplayCheck(QString branchId)
{
    const auto ticket = m_displaySlot.begin(this);
    try {
        CustomerDisplayController *controller = m_scope.customerDisplay();
        LocalStore *store = m_scope.store();
        co_await controller->loadConfig();
        if (!ticket)
            co_return;
        // Recorded only once the configuration is loaded: if loadConfig throws, the branch stays
        // unhandled and the next session change tries again. A failure after this point is not
        // retried for the same branch.
        m_displayPending = false;
        m_lastHandledBranch = branchId;
        const auto enabled = co_await store->getString(QStringLiteral("customer_display_enabled"));
        if (!ticket)
            co_return;
        if (enabled != QStringLiteral("true")) {
            emit displayCheckDone();
            co_return;
        }
        if (previousRunUnclean && previousRunUnclean()) {
            // A display that may have brought the last run down is not reopened by itself.
            BlackBox::add(QStringLiteral("display"), QStringLiteral("auto-open suppressed after unclean exit"));
            emit displayCheckDone();
            co_return;
        }
        if (secondMonitor && secondMonitor() && openDisplay) {
            // A failed open leaves the display closed; saving its settings opens it again.
            try {
                // Caught separately so that a failed open still reaches displayCheckDone below.
                co_await openDisplay(controller);
            } catch (...) {
                ClientLog::reportIgnored(std::current_exception(), QStringLiteral("opening the customer display"));
                // Not silently: the guest's screen stays dark (or shows another program's).
                if (ticket)
                    m_shell.messenger().toast(t(QStringLiteral("Màn hình phụ không khởi động được")), true);
            }
        }
        if (ticket)
            emit displayCheckDone();
    } catch (...) {
        ClientLog::reportIgnored(std::current_exception(), QStringLiteral("customer display check"));
        if (ticket) {
            m_displayPending = false;
            emit displayCheckDone();
        }
    }
}

bool TilloraPosAppState::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    // A second finger landing while the first is held arrives as an update with two points, of
    // which only the new one is in the Pressed state and gets logged.
    case QEvent::TouchUpdate:
    case QEvent::TabletPress: {
        const auto *pointer = static_cast<QPointerEvent *>(event);
        for (const QEventPoint &point : pointer->points()) {
            if (point.state() != QEventPoint::Pressed)
                continue;
            BlackBox::addPress(m_window ? m_window->contentItem() : nullptr, point.scenePosition());
        }
        break;
    }
    default:
        break;
    }
    // Presses are only observed: the event goes on to the window as usual.
    return QObject::eventFilter(watched, event);
}
