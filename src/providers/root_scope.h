#pragma once
// The shared objects above every screen of the main window: the one ApiService, and the session,
// table-service and customer-display state, each made on first use. They live as long as the root.
#include <QObject>
#include <QPointer>

#include <memory>

class ApiService;
class AuthProvider;
class PosProvider;
class CustomerDisplayController;
class LocalStore;
class SocketService;
class HardwareAgentLauncher;
class AgentProcess;
class ReceiptPrintTracker;
class RingController;
class AppNotifier;
class AppUpdater;
class AppShell;

class RootScope : public QObject
{
    Q_OBJECT
public:
    // `store` null: the process-wide preferences.
    explicit RootScope(ApiService *api, LocalStore *store = nullptr, QObject *parent = nullptr);
    ~RootScope() override;

    ApiService *api() const;
    LocalStore *store() const { return m_store; }
    AuthProvider *auth();
    PosProvider *pos();
    CustomerDisplayController *customerDisplay();

    // Replaces the table-service state; the display controller is kept and follows the new one.
    void replacePos(PosProvider *pos);

    HardwareAgentLauncher &agentLauncher();
    // The app services of the whole run.
    AppNotifier &notifier() const { return *m_notifier; }
    ReceiptPrintTracker &printTracker() const { return *m_printTracking; }
    AppUpdater &updater() const { return *m_updates; }
    RingController &ringer() const { return *m_ringing; }
    // The main window's shell, attached when it is made: code without a view context reaches the
    // navigator and the messenger through it, and notices appear in its message area.
    void attachShell(AppShell &shell);
    AppShell *shell() const;

    // Installs the application's toast and the real-time connection's ringer, print-tracker and notice
    // hooks, forwarding to this scope's services. Once, by the start-up.
    void installServiceHooks(SocketService &socket);


signals:
    void posChanged();

private:
    void watchSaves(PosProvider *pos);
    QPointer<ApiService> m_api;
    LocalStore *m_store;
    AuthProvider *m_auth = nullptr;
    PosProvider *m_pos = nullptr;
    CustomerDisplayController *m_display = nullptr;
    // The app services that sign-in, sign-out and the real-time connection drive. Shared, so the
    // connection's hooks keep them alive whatever outlives whom.
    std::shared_ptr<ReceiptPrintTracker> m_printTracking;
    std::shared_ptr<RingController> m_ringing;
    std::shared_ptr<AppNotifier> m_notifier;
    std::shared_ptr<AppUpdater> m_updates;
    std::unique_ptr<HardwareAgentLauncher> m_agent;
    QPointer<AppShell> m_shell;
};
