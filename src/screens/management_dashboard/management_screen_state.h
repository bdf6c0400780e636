#pragma once
// The management module ("Quản lý"): two tabs, the live sales dashboard and the cash-flow panel, and
// the reports button. While open it holds a real-time connection of its own under the client role
// "admin" (separate from the app's shared one), whose only job is to learn that the sales figures may
// have changed: every event it accepts, a resync request, a completed resume and a connection back
// after a loss raise the refresh counter, and the dashboard reloads silently on each change. Once the screen closes no callback of
// that connection does anything.
#include "ui/request_slot.h"
#include "widgets/frame/tillora_module_top_bar_state.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class ApiServiceManagementApi;
class AppShell;
class DashboardTabState;
class MoneyPanelState;
class TilloraRealtimeClient;

// Where the private connection goes: read once, when it opens.
struct ManagementConnection
{
    QString serverUrl;
    QString branchId;
    QString token; // "" without a session token
};

class ManagementScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen registry")
    Q_PROPERTY(TilloraModuleTopBarState *topBar READ topBar CONSTANT)
    // "Quản lý", as the launcher names the module (not the manager's role).
    Q_PROPERTY(QString title READ title NOTIFY languageChanged)
    Q_PROPERTY(DashboardTabState *dashboard READ dashboard CONSTANT)
    // The cash-flow panel of the second tab, handed over by the registration before the view is made.
    Q_PROPERTY(MoneyPanelState *money READ money CONSTANT)
    // 0 "Tổng quan", 1 "Dòng tiền".
    Q_PROPERTY(int tabIndex READ tabIndex NOTIFY tabIndexChanged)
    Q_PROPERTY(QStringList tabLabels READ tabLabels NOTIFY languageChanged)
    // Raised once per event of interest; only its changes mean anything.
    Q_PROPERTY(int refreshCount READ refreshCount NOTIFY refreshCountChanged)
public:
    // The events the connection subscribes to, in this order.
    static const QStringList kEvents;
    // The report screen's key; until it is built, the reports button opens the module placeholder.
    static constexpr QLatin1String kReportsKey{"reports"};

    ManagementScreenState(ApiServiceManagementApi &api, AppShell &shell, std::function<ManagementConnection()> connection,
                          TilloraModuleTopBarState *topBar = nullptr, QObject *parent = nullptr);
    ~ManagementScreenState() override;

    TilloraModuleTopBarState *topBar() const { return m_topBar; }
    DashboardTabState *dashboard() const { return m_dashboard; }
    MoneyPanelState *money() const { return m_money; }
    // Before the view is made: the screen owns the panel from here on.
    void setMoneyPanel(MoneyPanelState *panel);
    int tabIndex() const { return m_tabIndex; }
    QStringList tabLabels() const;
    QString title() const;
    int refreshCount() const { return m_refreshCount; }
    // The private connection (tests watch it).
    TilloraRealtimeClient &realtime() { return *m_realtime; }

    // Once the first frame is up: the dashboard's first load and the private connection.
    Q_INVOKABLE void start();
    Q_INVOKABLE void chooseTab(int index);
    Q_INVOKABLE void openReports();

    // What the connection's callbacks do (public for tests that hand events in directly).
    void onRealtimeEvent(const QString &event);

signals:
    void tabIndexChanged();
    void languageChanged();
    void refreshCountChanged();

private:
    void connectRealtime();

    AppShell &m_shell;
    std::function<ManagementConnection()> m_connection;
    TilloraModuleTopBarState *m_topBar;
    DashboardTabState *m_dashboard;
    MoneyPanelState *m_money = nullptr;
    std::unique_ptr<TilloraRealtimeClient> m_realtime;
    int m_tabIndex = 0;
    int m_refreshCount = 0;
    bool m_started = false;
    bool m_connectedOnce = false; // the private connection has been up at least once
    bool m_refusalSaid = false;   // the server's refusal of it has been told
    bool m_closed = false;
};
