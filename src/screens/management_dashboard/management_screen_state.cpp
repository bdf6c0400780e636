/*
 * Drives the management screen: start() launches the first dashboard load and the private
 * connection, at most once. The connection's callbacks feed onRealtimeEvent(), which raises a
 * counter whose change signal is wired to the dashboard's refreshTick. They hold a guarded
 * pointer, and the closed flag keeps a late event from raising the counter. Tab choice and the
 * reports button work without the connection.
 */
#include "management_screen_state.h"

#include "dashboard_tab_state.h"
#include "l10n.h"
#include "models/module_catalog.h"
#include "realtime_client.h"
#include "screens/cash_flow/money_panel_state.h"
#include "services/module_launcher.h"
#include "ui/app_messenger.h"
#include "ui/app_navigator.h"
#include "ui/app_shell.h"
#include "ui/screen_registry.h"
#include "utils/json.h"

#include <QPointer>

#include <utility>

const QStringList ManagementScreenState::kEvents{
    QStringLiteral("stats:dirty"),    QStringLiteral("payment:done"),      QStringLiteral("shift:updated"),
    QStringLiteral("order:new"),      QStringLiteral("order:item"),        QStringLiteral("inventory:updated"),
    QStringLiteral("inventory:alert"), QStringLiteral("menu:updated"),
};

ManagementScreenState::ManagementScreenState(ApiServiceManagementApi &api, AppShell &shell,
                                             std::function<ManagementConnection()> connection,
                                             TilloraModuleTopBarState *topBar, QObject *parent)
    : QObject(parent), m_shell(shell), m_connection(std::move(connection)), m_topBar(topBar),
      m_dashboard(new DashboardTabState(api, this)), m_realtime(std::make_unique<TilloraRealtimeClient>())
{
    if (m_topBar)
        m_topBar->setParent(this);
    // The dashboard listens to the counter's signal and not to the socket, so an ordinary event
    // and a reconnect reach it by the same path.
    connect(this, &ManagementScreenState::refreshCountChanged, m_dashboard, &DashboardTabState::refreshTick);
    connect(L10n::instance(), &L10n::localeChanged, this, &ManagementScreenState::languageChanged);
}

ManagementScreenState::~ManagementScreenState()
{
    // Callbacks the socket still delivers (the disconnect it causes) find the screen closed.
    m_closed = true;
    // QPointer is cleared only in QObject's own destructor, which runs after this body, so the
    // callbacks' pointer test still passes here; the flag set above is what keeps
    // onRealtimeEvent() from raising the counter.
    m_realtime->dispose();
}

QStringList ManagementScreenState::tabLabels() const
{
    return {t(QStringLiteral("Tổng quan")), t(QStringLiteral("Dòng tiền"))};
}

QString ManagementScreenState::title() const
{
    AppModule module;
    module.key = QStringLiteral("admin");
    return ModuleLauncher::moduleLabel(module);
}

void ManagementScreenState::setMoneyPanel(MoneyPanelState *panel)
{
    // The money property is CONSTANT and has no change signal, so a panel set after the view has
    // read it would go unnoticed. Null is accepted.
    m_money = panel;
    if (m_money)
        m_money->setParent(this);
}

void ManagementScreenState::start()
{
    if (m_started || m_closed)
        return;
    // Set before the work below, so a second call returns at once even if it comes from inside
    // reload().
    m_started = true;
    m_dashboard->reload();
    connectRealtime();
}

void ManagementScreenState::connectRealtime()
{
    const ManagementConnection where = m_connection ? m_connection() : ManagementConnection{};
    QPointer<ManagementScreenState> self(this);
    // The address carries the token in its query: it is never written to a log.
    m_realtime->connect(
        where.branchId, QStringLiteral("admin"), kEvents,
        [self](bool connected) {
            // The screen shows nothing of the connection's state, but a connection back after a loss
            // may have missed events (a fresh socket asks for no replay): the figures are read again.
            if (!self || !connected)
                return;
            // The first connection only flips the flag, since start() has just asked for the
            // figures; exchange() hands back the old value, so the second and later connections
            // count as an event.
            if (std::exchange(self->m_connectedOnce, true))
                self->onRealtimeEvent(QStringLiteral("reconnected"));
        },
        [self](const QString &event, const Json &payload) {
            if (!self)
                return;
            // Refused by the server (token, branch or rights): said once, not at every retry.
            if (event == QLatin1String("connect_error")) {
                const QString refused = realtimeRefusalText(payload);
                // The text is tested first, so an error that gives no refusal text leaves the flag
                // down and a later refusal is still shown.
                if (!refused.isEmpty() && !std::exchange(self->m_refusalSaid, true))
                    self->m_shell.messenger().toast(refused, true);
            }
            self->onRealtimeEvent(event);
        },
        where.token, where.serverUrl);
}

void ManagementScreenState::onRealtimeEvent(const QString &event)
{
    // The callback passes connect_error on like other names; it is dropped here, since a failed
    // attempt says nothing about the figures.
    if (m_closed || event == QLatin1String("connect_error"))
        return;
    ++m_refreshCount;
    emit refreshCountChanged();
}

void ManagementScreenState::chooseTab(int index)
{
    if (index < 0 || index > 1 || index == m_tabIndex)
        return;
    m_tabIndex = index;
    emit tabIndexChanged();
}

void ManagementScreenState::openReports()
{
    if (m_closed)
        return;
    if (ScreenRegistry::find(kReportsKey)) {
        m_shell.navigator().open(kReportsKey);
        return;
    }
    m_shell.navigator().open(QStringLiteral("module-placeholder"),
                             {{QStringLiteral("label"), t(QStringLiteral("Báo cáo"))}, {QStringLiteral("icon"), QStringLiteral("📄")}});
}
