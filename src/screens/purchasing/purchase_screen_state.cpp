/*
 * Loads the warehouses, then keeps one document list for the chosen tab. start() and reload() both
 * run load(), whose first success makes the list; after that chooseTab() replaces it. m_loaded is
 * never cleared, so it divides a first failure, which shows as Failed with its message, from a
 * later one, which leaves the status Ready and the list in place.
 */
#include "purchase_screen_state.h"

#include "api_client.h"
#include "l10n.h"
#include "purchase_doc_form_state.h"
#include "services/api/warehouse_api.h"
#include "services/launch.h"
#include "ui/app_navigator.h"
#include "ui/app_shell.h"
#include "ui/screen_registry.h"
#include "utils/kv_numbers.h"

PurchaseScreenState::PurchaseScreenState(ApiServiceWarehouseApi &warehouse, ApiServicePurchaseApi &purchase,
                                         AppShell &shell, TilloraModuleTopBarState *topBar, QObject *parent)
    : QObject(parent), m_warehouse(warehouse), m_purchase(purchase), m_shell(shell), m_topBar(topBar)
{
    if (m_topBar)
        m_topBar->setParent(this);
}

PurchaseScreenState::~PurchaseScreenState() = default;

QString PurchaseScreenState::errorMessage() const
{
    if (m_loaded || !m_error)
        return {};
    return t(QStringLiteral("Không tải được danh sách kho (%1)")).arg(*m_error);
}

void PurchaseScreenState::start()
{
    if (m_started)
        return;
    m_started = true;
    launch(load());
}

void PurchaseScreenState::reload() { launch(load()); }

QCoro::Task<> PurchaseScreenState::load()
{
    const auto ticket = m_loadSlot.begin(this);
    m_error.reset();
    if (!m_loaded) {
        m_status = LoadStatus::Loading;
        emit statusChanged();
    }
    try {
        Json reply = co_await m_warehouse.getWarehouses();
        // A load whose ticket has lapsed leaves here without touching the warehouses or emitting
        // loadFinished.
        if (!ticket)
            co_return;
        m_warehouses.clear();
        for (const Json &w : kvMapList(reply))
            m_warehouses.append(toVariant(w));
        m_loaded = true;
        m_status = LoadStatus::Ready;
        emit statusChanged();
        // A later reload renews m_warehouses but leaves the list on screen as it is.
        if (!m_list)
            makeList();
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        QString message = e.message;
        // The prefix is 11 characters long, hence mid(11): "Exception: timeout" is kept as
        // "timeout".
        if (message.startsWith(QStringLiteral("Exception: ")))
            message = message.mid(11);
        m_error = message;
        m_status = m_loaded ? LoadStatus::Ready : LoadStatus::Failed;
        emit statusChanged();
    }
    emit loadFinished();
}

void PurchaseScreenState::makeList()
{
    PurchaseDocListState *old = m_list;
    const PurchaseDocMode mode = m_tab == u"return" ? PurchaseDocMode::purchaseReturn : PurchaseDocMode::purchaseIn;
    // This screen hands on no current warehouse.
    m_list = new PurchaseDocListState(m_purchase, m_shell, mode, m_warehouses, QString(), this);
    m_list->setFormOpener([&shell = m_shell](QVariantMap request) { return openPurchaseForm(shell, std::move(request)); });
    // Runs before listChanged, so the views first meet the list already set up.
    if (m_listSetup)
        m_listSetup(*m_list);
    emit listChanged();
    // The old list goes only after listChanged has let the views turn to the new one, and by
    // deleteLater, as a call of its own may still be running.
    if (old)
        old->deleteLater();
}

void PurchaseScreenState::chooseTab(const QString &key)
{
    const QString tab = key == u"return" ? key : QStringLiteral("in");
    if (tab == m_tab)
        return;
    m_tab = tab;
    emit tabChanged();
    // Before the first load only the tab is kept; load() makes the list from it.
    if (m_loaded)
        makeList();
}

void PurchaseScreenState::openSuppliers()
{
    AppNavigator &navigator = m_shell.navigator();
    if (ScreenRegistry::find(QStringLiteral("contacts")))
        navigator.open(QStringLiteral("contacts"), {{QStringLiteral("section"), QStringLiteral("supplier")},
                                                    {QStringLiteral("type"), QStringLiteral("supplier")}});
    else
        navigator.open(QStringLiteral("module-placeholder"),
                       {{QStringLiteral("label"), t(QStringLiteral("Nhà cung cấp"))}, {QStringLiteral("icon"), QStringLiteral("🚚")}});
}
