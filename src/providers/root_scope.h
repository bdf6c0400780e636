#pragma once
// The shared objects above every screen of the main window: the one ApiService, and the session,
// table-service and customer-display state, each made on first use. They live as long as the root.
#include <QObject>
#include <QPointer>

class ApiService;
class AuthProvider;
class PosProvider;
class CustomerDisplayController;
class LocalStore;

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

signals:
    void posChanged();

private:
    QPointer<ApiService> m_api;
    LocalStore *m_store;
    AuthProvider *m_auth = nullptr;
    PosProvider *m_pos = nullptr;
    CustomerDisplayController *m_display = nullptr;
};
