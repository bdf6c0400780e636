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
class ReceiptPrintTracking;
class Ringing;
class Notifier;
class AppUpdates;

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

    // Installs the application's toast and the real-time connection's ringer, print-tracker and notice
    // hooks, forwarding to this scope's services. Once, by the start-up.
    void installServiceHooks(SocketService &socket);


signals:
    void posChanged();

private:
    QPointer<ApiService> m_api;
    LocalStore *m_store;
    AuthProvider *m_auth = nullptr;
    PosProvider *m_pos = nullptr;
    CustomerDisplayController *m_display = nullptr;
    // The app services that sign-in, sign-out and the real-time connection drive; each stays a plain
    // do-nothing one until its own object replaces it.
    std::shared_ptr<ReceiptPrintTracking> m_printTracking;
    std::shared_ptr<Ringing> m_ringing;
    std::shared_ptr<Notifier> m_notifier;
    std::shared_ptr<AppUpdates> m_updates;
    std::unique_ptr<HardwareAgentLauncher> m_agent;
};
