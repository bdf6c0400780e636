#include "tillora_pos_app_state.h"

#include "providers/auth_provider.h"
#include "providers/customer_display_controller.h"
#include "providers/second_screen.h"
#include "services/api/auth_api.h"
#include "services/black_box.h"
#include "services/local_store.h"
#include "services/perf_mode.h"
#include "theme/tillora_theme.h"

#include <QCoreApplication>
#include <QPointerEvent>
#include <QTimer>

#include <cmath>

TilloraPosAppState::TilloraPosAppState(QObject *parent)
    : QObject(parent),
      previousRunUnclean([] { return BlackBox::previousRunUnclean(); }),
      secondMonitor([] { return hasSecondMonitor(); }),
      openDisplay([](CustomerDisplayController *c) { return SecondScreen::instance().open(c); }),
      closeDisplay([] { SecondScreen::instance().close(); })
{
    // The application's lifecycle: when it is about to go, the run ended cleanly.
    if (QCoreApplication *app = QCoreApplication::instance())
        m_quitConnection = connect(app, &QCoreApplication::aboutToQuit, this, &TilloraPosAppState::markExit);
    TilloraTheme::light().setLowEnd(PerfMode::lowEnd());
    connect(&PerfMode::instance(), &PerfMode::lowEndChanged, this,
            [] { TilloraTheme::light().setLowEnd(PerfMode::lowEnd()); });
}

TilloraPosAppState::~TilloraPosAppState()
{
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

void TilloraPosAppState::setScope(RootScope *scope)
{
    if (m_scope == scope)
        return;
    disconnect(m_authConnection);
    m_scope = scope;
    if (scope)
        m_authConnection = connect(scope->auth(), &AuthProvider::changed, this, &TilloraPosAppState::onSessionChanged);
    emit scopeChanged();
    onSessionChanged();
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
    emit windowChanged();
}

TilloraPosAppState::HomeScreen TilloraPosAppState::homeFor(const AuthProvider &auth)
{
    if (auth.loading())
        return HomeScreen::Splash;
    if (!auth.hasToken() || !auth.hasUser())
        return auth.keepBranch() ? HomeScreen::LoginGate : HomeScreen::BranchSelect;
    if (auth.mustChangePin())
        return HomeScreen::ForceChangePin;
    return HomeScreen::Launcher;
}

QUrl TilloraPosAppState::sourceOf(HomeScreen screen)
{
    switch (screen) {
    case HomeScreen::Splash:
        return QUrl(QStringLiteral("qrc:/Tillora/Screens/Splash/SplashScreen.qml"));
    case HomeScreen::BranchSelect:
        return QUrl(QStringLiteral("qrc:/Tillora/Screens/BranchSelect/BranchSelectScreen.qml"));
    case HomeScreen::LoginGate:
        return QUrl(QStringLiteral("qrc:/Tillora/Screens/LoginGate/LoginGateScreen.qml"));
    case HomeScreen::ForceChangePin:
        return QUrl(QStringLiteral("qrc:/Tillora/Screens/ForceChangePin/ForceChangePinScreen.qml"));
    case HomeScreen::Launcher:
        return QUrl(QStringLiteral("qrc:/Tillora/Screens/Launcher/LauncherScreen.qml"));
    }
    return {};
}

QUrl TilloraPosAppState::homeSource() const { return sourceOf(m_home); }

void TilloraPosAppState::onSessionChanged()
{
    if (!m_scope)
        return;
    AuthProvider &auth = *m_scope->auth();
    if (!auth.loading())
        queueDisplayCheck(auth.branchId());
    const HomeScreen home = homeFor(auth);
    if (home != m_home) {
        m_home = home;
        emit homeChanged();
    }
}

void TilloraPosAppState::queueDisplayCheck(const QString &branchId)
{
    if (m_displayPending || m_lastHandledBranch == branchId)
        return;
    m_displayPending = true;
    QPointer<TilloraPosAppState> self(this);
    auto run = [self, branchId] {
        if (self)
            self->runDisplayCheck(branchId);
    };
    if (m_window && m_window->isExposed()) {
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(m_window, &QQuickWindow::frameSwapped, this, [once, run] {
            disconnect(*once);
            run();
        });
        m_window->update();
    } else {
        QTimer::singleShot(0, this, run);
    }
}

QCoro::Task<> TilloraPosAppState::runDisplayCheck(QString branchId)
{
    QPointer<TilloraPosAppState> self(this);
    try {
        if (!m_scope) {
            m_displayPending = false;
            co_return;
        }
        CustomerDisplayController *controller = m_scope->customerDisplay();
        LocalStore *store = m_scope->store();
        co_await controller->loadConfig();
        if (!self)
            co_return;
        m_displayPending = false;
        m_lastHandledBranch = branchId;
        const auto enabled = co_await store->getString(QStringLiteral("customer_display_enabled"));
        if (!self)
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
            try {
                co_await openDisplay(controller);
            } catch (...) {
            }
        }
        if (self)
            emit displayCheckDone();
    } catch (...) {
        if (self) {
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
    case QEvent::TouchUpdate:
    case QEvent::TabletPress: {
        const auto *pointer = static_cast<QPointerEvent *>(event);
        for (const QEventPoint &point : pointer->points()) {
            if (point.state() != QEventPoint::Pressed)
                continue;
            const QPointF pos = point.scenePosition();
            BlackBox::add(QStringLiteral("tap"), QStringLiteral("(%1,%2)")
                                                     .arg(std::lround(pos.x()))
                                                     .arg(std::lround(pos.y())));
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
