#include "providers/root_scope.h"

#include "l10n.h"

#include "providers/auth_provider.h"
#include "providers/customer_display_controller.h"
#include "providers/pos_provider.h"
#include "providers/ring_controller.h"
#include "services/session_services.h"
#include "platform/agent_process.h"
#include "platform/desktop_notifications.h"
#include "platform/machine_interfaces.h"
#include "services/black_box.h"
#include "services/api_service.h"
#include "services/app_notifier.h"
#include "services/app_updater.h"
#include "services/hardware_agent_launcher.h"
#include "services/local_store.h"
#include "services/pending_saves.h"
#include "services/receipt_print_tracker.h"
#include "services/socket_service.h"
#include "ui/app_shell.h"

#include <QCoreApplication>

namespace {
// How long quitting waits for saves still out.
constexpr std::chrono::milliseconds kQuitSaveBound{8000};
} // namespace

RootScope::RootScope(ApiService *api, LocalStore *store, QObject *parent)
    : QObject(parent), m_api(api), m_store(store ? store : &LocalStore::instance()),
      m_printTracking(std::make_shared<ReceiptPrintTracker>()),
      // The process's one ringer: the window buttons and the overlay use it as a QML singleton.
      m_ringing(&RingController::instance(), [](RingController *) {}),
      m_notifier(std::make_shared<AppNotifier>(DesktopNotifications::createDefault()))
{
    AppUpdater::Deps deps;
    deps.store = m_store;
    deps.notifier = m_notifier.get();
    m_updates = std::make_shared<AppUpdater>(std::move(deps));
    // The ringing bell opens the guests' pending orders through the notifier's opener.
    const std::weak_ptr<AppNotifier> notifier = m_notifier;
    m_ringing->setBellAction([notifier] {
        if (const std::shared_ptr<AppNotifier> n = notifier.lock())
            n->openPendingConfirm();
    });
    // Quitting: the screens' waiting saves go and are waited for (bounded) while the screens and the
    // services are still whole; nothing is sent from their destructors afterwards.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [] { PendingSaves::finishBeforeQuit(kQuitSaveBound); });
}

RootScope::~RootScope()
{
    // The session holds references to the services below; it goes first.
    delete m_auth;
    m_auth = nullptr;
}

AuthProvider *RootScope::auth()
{
    if (!m_auth) {
        m_auth = new AuthProvider(*m_api, *m_store, SocketService::instance(), agentLauncher(), *m_printTracking,
                                  *m_updates, this);
        // The token must outlive the table-service saves still out, or they fail unseen after it.
        m_auth->beforeLogout = [this]() -> QCoro::Task<> {
            if (m_pos) {
                auto saving = m_pos->finishSaves();
                co_await saving;
            }
            // The screens' saves too (print templates): never sent after the session ended.
            auto finishing = PendingSaves::finishAll();
            co_await finishing;
        };
    }
    return m_auth;
}

void RootScope::watchSaves(PosProvider *pos)
{
    // Wherever the cashier is (the menu picker that started a save may be gone), a failed save is said.
    const std::weak_ptr<AppNotifier> notifier = m_notifier;
    connect(pos, &PosProvider::saveFailed, this, [notifier](const QString &message) {
        QString text = message;
        if (text.startsWith(QLatin1String("Exception: ")))
            text = text.mid(11);
        if (const std::shared_ptr<AppNotifier> n = notifier.lock())
            n->toast(t(QStringLiteral("Không lưu được đơn: %1")).arg(text), true);
    });
}

HardwareAgentLauncher &RootScope::agentLauncher()
{
    if (!m_agent)
        m_agent = std::make_unique<HardwareAgentLauncher>(std::make_shared<QtAgentProcess>());
    return *m_agent;
}

void RootScope::attachShell(AppShell &shell)
{
    m_shell = &shell;
    m_notifier->setMessenger(&shell.messenger());
}

void RootScope::installServiceHooks(SocketService &socket)
{
    // The hooks hold the services themselves, so they stay valid whatever outlives whom.
    const std::shared_ptr<AppNotifier> notifier = m_notifier;
    const std::shared_ptr<RingController> ringing = m_ringing;
    const std::shared_ptr<ReceiptPrintTracker> printTracking = m_printTracking;
    Machine::toast = [notifier](const QString &message, bool isError) { notifier->toast(message, isError); };
    socket.hooks.notify = [notifier](const SocketNotice &notice) { notifier->notice(notice); };
    socket.hooks.configureRing = [ringing](const QString &serverUrl, const QString &sound) {
        ringing->configure(serverUrl, sound);
    };
    // The guests' self-order page is in guests' hands: the staff bell would ring at their table and
    // cover their cart; the tills ring instead.
    socket.hooks.ring = [ringing, notifier](const QString &key) {
        if (!notifier->selfOrderScreenOpen())
            ringing->ring(key);
    };
    socket.hooks.clearRing = [ringing](const QString &key) { ringing->clear(key); };
    socket.hooks.flashKds = [ringing] { ringing->flashKds(); };
    socket.hooks.reconcilePrint = [printTracking](const QString &event, const Json &payload) {
        printTracking->reconcileRealtime(event, payload);
    };
}

PosProvider *RootScope::pos()
{
    if (!m_pos) {
        m_pos = new PosProvider(m_api, this);
        watchSaves(m_pos);
    }
    return m_pos;
}

CustomerDisplayController *RootScope::customerDisplay()
{
    if (!m_display) {
        m_display = new CustomerDisplayController(m_api, this);
        m_display->attach(pos());
        // A sign-out takes the last bill off the guest's screen.
        AuthProvider *session = auth();
        auto signedIn = std::make_shared<bool>(session->hasToken());
        connect(session, &AuthProvider::changed, m_display, [display = m_display, session, signedIn] {
            const bool now = session->hasToken();
            if (*signedIn && !now)
                display->sessionEnded();
            *signedIn = now;
        });
    }
    return m_display;
}

void RootScope::replacePos(PosProvider *pos)
{
    if (!pos || pos == m_pos)
        return;
    PosProvider *old = m_pos;
    pos->setParent(this);
    m_pos = pos;
    watchSaves(pos);
    if (m_display)
        m_display->attach(pos);
    emit posChanged();
    if (old)
        old->deleteLater();
}

ApiService *RootScope::api() const { return m_api; }

AppShell *RootScope::shell() const { return m_shell; }
