/*
 * Keeps one current warehouse and one chosen feature, and turns the server's replies into the row
 * models and option lists that the view binds to. A full load reads the warehouse list, settles
 * the current id and then runs the load of that warehouse's four lists, which can also be started
 * alone. Replies are collected in a separate WhLoad and moved into the members only when the whole
 * load succeeded and is still current. Filters, columns and translated texts are worked out from
 * those members when read, so each change must be followed by the signal whose properties depend
 * on it.
 */
#include "warehouse_screen_state.h"
#include "price_book_page_state.h"

#include "api_client.h"
#include "l10n.h"
#include "services/api/warehouse_api.h"
#include "services/launch.h"
#include "ui/app_navigator.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "ui/screen_registry.h"
#include "utils/free_off_thread.h"
#include "utils/json_read.h"
#include "warehouse_screen_methods.h"
#include "warehouse_sku_panel.h"

#include <QPointer>
#include <QTimer>

#include <memory>

namespace {

// One load of a warehouse's four lists, their records made where each reply was decoded (the stock's
// search index too); the first failure in time is the one shown.
struct WhLoad {
    // The stock list and its index belong together: stockRecord uses a position found in the index
    // to read the list, so neither may be replaced without the other.
    QList<Json> stock, lots, movements, documents;
    WhStockIndex stockIndex;
    // Without a value after all four reads ended, the load may be applied.
    std::optional<QString> failure;
};

// Wraps one read so that its ApiException is recorded in the load instead of being thrown at the
// awaiting code. Both parameters are taken by value: the coroutine frame then owns the request and
// a share of the load across its suspension.
QCoro::Task<> readInto(QCoro::Task<> request, std::shared_ptr<WhLoad> load)
{
    try {
        co_await std::move(request);
    } catch (const ApiException &e) {
        if (!load->failure)
            load->failure = e.message;
    }
}

// The objects of a list into `into`; each take writes its own field only.
ListTake recordsInto(QList<Json> *into)
{
    // The pointer is raw, so the WhLoad holding the field has to outlive the request; the shared
    // pointer held by loadWarehouseData and by readInto sees to that.
    return [into](Json &&list) { *into = TilloraApiClient::objectsOf(std::move(list)); };
}

const QList<QByteArray> kLotRoles{"name", "lotLine", "qtyText", "badge", "badgeKind", "warning"};
const QList<QByteArray> kMovementRoles{"name", "subtitle", "qtyText", "negative"};
const QList<QByteArray> kDocumentRoles{"codeText", "subtitle", "totalText"};

} // namespace

WarehouseScreenState::WarehouseScreenState(ApiServiceWarehouseApi &warehouse, AppShell &shell, QString serverUrl,
                                           TilloraModuleTopBarState *topBar, QObject *parent)
    : QObject(parent), m_warehouse(warehouse), m_shell(shell), m_serverUrl(std::move(serverUrl)), m_topBar(topBar),
      m_clock([] { return QDateTime::currentDateTime(); }), m_lotRows(kLotRoles),
      m_movementRows(kMovementRoles), m_documentRows(kDocumentRoles)
{
    // The top bar is optional; when given, it becomes a child of the screen and is deleted with
    // it.
    if (m_topBar)
        m_topBar->setParent(this);
    // Made in the constructor's body, when the screen's own members are already initialised,
    // because the panel is handed the screen itself.
    m_skuPanel = new WarehouseSkuPanel(warehouse, shell, *this, this);
    // Translated texts are produced in the getters, so a new language needs no reload: the signals
    // make the bindings read again, and rebuildLists makes the rows again from the records already
    // held.
    onLanguageChanged(this, [this] {
        emit textsChanged();
        emit errorChanged();
        emit featureChanged();
        emit filtersChanged();
        emit sidebarChanged();
        emit columnsChanged();
        rebuildLists();
    });
}

WarehouseScreenState::~WarehouseScreenState()
{
    // A load may still be suspended when the screen goes. Cancelling its ticket makes it leave at
    // its next check, before it touches a member.
    m_allSlot.cancel();
    m_dataSlot.cancel();
}

// ---- Texts

QString WarehouseScreenState::errorMessage() const
{
    // The wording depends on whether any warehouse is known, the same test retry() uses to choose
    // what to load again, so message and button stay in step.
    if (!m_error)
        return {};
    return (m_warehouses.isEmpty() ? t(QStringLiteral("Không tải được kho (%1)"))
                                   : t(QStringLiteral("Không tải được dữ liệu kho (%1)")))
        .arg(*m_error);
}

QString WarehouseScreenState::bodyView() const
{
    // The order of these tests is the rule: a feature with its own page shows it even while the
    // screen's lists load or after they failed.
    if (whIsPageFeature(m_feature))
        return QStringLiteral("page");
    // The loading view is only for a screen with nothing to show yet. Once warehouses or stock are
    // held, a reload leaves the body in place.
    if (m_loading && m_stock.isEmpty() && m_warehouses.isEmpty())
        return QStringLiteral("loading");
    if (m_error)
        return QStringLiteral("error");
    return whBodyFeature(m_feature);
}

QVariantList WarehouseScreenState::warehouses() const
{
    QVariantList out;
    for (const Json &w : m_warehouses) {
        const QString id = whS(at(w, "id"));
        out.append(QVariantMap{{QStringLiteral("id"), id},
                               {QStringLiteral("name"), whS(at(w, "name"))},
                               {QStringLiteral("selected"), id == m_currentId}});
    }
    return out;
}

// The pointer leads into m_warehouses and is good only until that list is replaced, so use it at
// once and do not keep it across a co_await. Null when the current id is not listed.
const Json *WarehouseScreenState::currentWarehouse() const
{
    for (const Json &w : m_warehouses) {
        if (whS(at(w, "id")) == m_currentId)
            return &w;
    }
    return nullptr;
}

// Decides both which stock request a load makes and whether the price, VAT and brand columns can
// show; false while no current warehouse is known.
bool WarehouseScreenState::retail() const
{
    const Json *w = currentWarehouse();
    return w && whS(at(*w, "type")) == u"retail";
}

QVariantList WarehouseScreenState::featureGroups() const
{
    QVariantList groups;
    for (const WhFeatureGroup &group : whFeatureGroups()) {
        QVariantList tabs;
        for (const WhFeatureTab &tab : group.tabs)
            tabs.append(QVariantMap{{QStringLiteral("key"), tab.key}, {QStringLiteral("label"), t(tab.label)}});
        groups.append(QVariantMap{{QStringLiteral("title"), t(group.title)}, {QStringLiteral("tabs"), tabs}});
    }
    return groups;
}

QString WarehouseScreenState::pageKey() const { return whIsPageFeature(m_feature) ? m_feature : QString(); }

QString WarehouseScreenState::pageTitle() const
{
    // Looks the title up in the feature table, so it has the same words as the tab; a feature
    // drawn in the screen's own body gives an empty title.
    for (const WhFeatureGroup &group : whFeatureGroups()) {
        for (const WhFeatureTab &tab : group.tabs) {
            if (tab.key == m_feature && whIsPageFeature(tab.key))
                return t(tab.label);
        }
    }
    return {};
}

int WarehouseScreenState::lowCount() const { return m_stockIndex.lowCount(); }

const Json *WarehouseScreenState::stockRecord(const QString &id) const
{
    // A negative position means the id is not in the loaded stock. The returned pointer holds
    // until the next load replaces the list.
    const int i = m_stockIndex.find(id);
    return i < 0 ? nullptr : &m_stock.at(i);
}

QVariantList WarehouseScreenState::stockOptions() const
{
    static const QList<std::pair<QString, QString>> options{
        {QStringLiteral("all"), QStringLiteral("Tất cả")},
        {QStringLiteral("instock"), QStringLiteral("Còn hàng")},
        {QStringLiteral("out"), QStringLiteral("Hết hàng")},
        {QStringLiteral("low"), QStringLiteral("Dưới định mức")},
    };
    QVariantList out;
    for (const auto &[value, label] : options) {
        out.append(QVariantMap{{QStringLiteral("value"), value},
                               {QStringLiteral("label"), t(label)},
                               {QStringLiteral("count"), -1},
                               {QStringLiteral("selected"), value == m_filters.stock}});
    }
    return out;
}

QVariantList WarehouseScreenState::valueOptions(const QStringList &values, const QMap<QString, int> &counts,
                                                const QString &selected) const
{
    QVariantList out;
    // Without values there is no group at all, not even the "Tất cả" entry.
    if (values.isEmpty())
        return out;
    // The empty value stands for no filter, which is why it is the selected one when `selected` is
    // empty, and why choosing it clears the filter. For two brands the result has three entries,
    // the first with count -1.
    out.append(QVariantMap{{QStringLiteral("value"), QString()},
                           {QStringLiteral("label"), t(QStringLiteral("Tất cả"))},
                           {QStringLiteral("count"), -1},
                           {QStringLiteral("selected"), selected.isEmpty()}});
    for (const QString &value : values) {
        out.append(QVariantMap{{QStringLiteral("value"), value},
                               {QStringLiteral("label"), value},
                               {QStringLiteral("count"), counts.value(value)},
                               {QStringLiteral("selected"), value == selected}});
    }
    return out;
}

QVariantList WarehouseScreenState::categoryOptions() const
{
    const auto &counts = m_stockIndex.categoryCounts();
    return valueOptions(whSortedValues(counts), counts, m_filters.category);
}

QVariantList WarehouseScreenState::brandOptions() const
{
    const auto &counts = m_stockIndex.brandCounts();
    return valueOptions(whSortedValues(counts), counts, m_filters.brand);
}

QVariantList WarehouseScreenState::vatOptions() const
{
    const auto &counts = m_stockIndex.vatCounts();
    return valueOptions(whSortedVatLabels(counts), counts, m_filters.vat);
}

QVariantList WarehouseScreenState::columnSwitches() const
{
    // The switches report the person's choice alone. Outside a retail warehouse "brand" can be on
    // here while showBrand() is still false.
    const QList<std::tuple<QString, QString, bool>> switches{
        {QStringLiteral("brand"), QStringLiteral("Thương hiệu"), m_columns.brand},
        {QStringLiteral("preTax"), QStringLiteral("Giá bán trước thuế"), m_columns.preTax},
        {QStringLiteral("vat"), QStringLiteral("VAT hàng bán (%)"), m_columns.vat},
        {QStringLiteral("afterTax"), QStringLiteral("Giá bán sau thuế"), m_columns.afterTax},
        {QStringLiteral("created"), QStringLiteral("Ngày tạo"), m_columns.created},
    };
    QVariantList out;
    for (const auto &[key, label, on] : switches)
        out.append(QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("label"), t(label)}, {QStringLiteral("on"), on}});
    return out;
}

// ---- Commands

void WarehouseScreenState::preset(const QString &warehouseId, const QString &feature)
{
    // The id is taken unchecked; loadAll replaces it with the first warehouse's when the server's
    // list does not contain it.
    m_currentId = warehouseId;
    if (!feature.isEmpty())
        m_feature = feature;
    syncFeaturePages();
}

void WarehouseScreenState::start()
{
    if (m_started)
        return;
    // Set before the launch, so a second call finds it set even while the first load is still
    // waiting.
    m_started = true;
    launch(loadAll());
}

void WarehouseScreenState::reload() { launch(loadAll()); }

void WarehouseScreenState::reloadWarehouse() { launch(loadWarehouseData()); }

void WarehouseScreenState::setSession(AuthProvider *session) { m_skuPanel->setSession(session); }

QCoro::Task<> WarehouseScreenState::reloadStockNow() { co_await loadWarehouseData(); }

void WarehouseScreenState::retry()
{
    if (m_warehouses.isEmpty())
        reload();
    else
        reloadWarehouse();
}

void WarehouseScreenState::selectWarehouse(const QString &id)
{
    // The current pill too: a tap on it reads its lists again.
    m_currentId = id;
    // The id is already changed here, so the document page, the retail test behind the columns and
    // the load launched below all see the new warehouse.
    syncDocPage();
    emit warehousesChanged();
    emit columnsChanged();
    emit filtersChanged();
    launch(loadWarehouseData());
}

void WarehouseScreenState::selectFeature(const QString &key)
{
    if (key == WhFeature::suppliers) {
        // The supplier list over this screen; the feature shown stays.
        AppNavigator &navigator = m_shell.navigator();
        const QVariantMap args{{QStringLiteral("section"), QStringLiteral("supplier")},
                               {QStringLiteral("type"), QStringLiteral("supplier")}};
        // When no contacts screen is registered, the placeholder opens under the supplier label
        // instead.
        if (ScreenRegistry::find(QStringLiteral("contacts")))
            navigator.open(QStringLiteral("contacts"), args);
        else
            navigator.open(QStringLiteral("module-placeholder"),
                           {{QStringLiteral("label"), t(QStringLiteral("Nhà cung cấp"))}, {QStringLiteral("icon"), QStringLiteral("🚚")}});
        return;
    }
    // Tapping the current feature keeps its page and whatever state that page holds.
    if (key == m_feature)
        return;
    m_feature = key;
    // The pages are brought in line before featureChanged, because that signal makes the view read
    // priceBookPage and docPage.
    syncFeaturePages();
    syncDocPage();
    emit featureChanged();
    emit bodyViewChanged();
    // After the view let go of the old page: the old state goes after the old page's items.
    remakePage();
}

void WarehouseScreenState::syncFeaturePages()
{
    const bool priceBook = m_feature == WhFeature::pricebook;
    if (priceBook && !m_priceBookPage) {
        m_priceBookPage = new PriceBookPageState(m_warehouse, m_shell, this);
    } else if (!priceBook && m_priceBookPage) {
        // Deleted later rather than now: the view is still bound to this page until featureChanged
        // is emitted. The member is cleared at once, so the getter gives null from here on.
        m_priceBookPage->deleteLater();
        m_priceBookPage = nullptr;
    }
}

void WarehouseScreenState::setSearchText(const QString &text)
{
    if (text == m_filters.search)
        return;
    m_filters.search = text;
    rebuildStock();
}

void WarehouseScreenState::toggleSidebar()
{
    m_sidebarShown = !m_sidebarShown;
    emit sidebarShownChanged();
}

void WarehouseScreenState::chooseFilter(const QString &group, const QString &value)
{
    // The stock filter has no empty state, so "" becomes "all"; for the other groups "" itself
    // means no filter. An unknown group returns without rebuilding or signalling.
    if (group == u"stock")
        m_filters.stock = value.isEmpty() ? QStringLiteral("all") : value;
    else if (group == u"category")
        m_filters.category = value;
    else if (group == u"brand")
        m_filters.brand = value;
    else if (group == u"vat")
        m_filters.vat = value;
    else
        return;
    rebuildStock();
    emit sidebarChanged();
}

void WarehouseScreenState::resetFilters()
{
    // The search text is not a sidebar filter and stays: with "tea" typed and a brand chosen, a
    // reset leaves the list filtered by "tea" alone.
    m_filters.category.clear();
    m_filters.brand.clear();
    m_filters.vat.clear();
    m_filters.stock = QStringLiteral("all");
    rebuildStock();
    emit sidebarChanged();
}

void WarehouseScreenState::setColumn(const QString &key, bool on)
{
    // Picks the flag to write by its key; an unknown key gives null and is ignored, as is a switch
    // already in the wanted position.
    bool *flag = key == u"brand"      ? &m_columns.brand
                 : key == u"preTax"   ? &m_columns.preTax
                 : key == u"vat"      ? &m_columns.vat
                 : key == u"afterTax" ? &m_columns.afterTax
                 : key == u"created"  ? &m_columns.created
                                      : nullptr;
    if (!flag || *flag == on)
        return;
    *flag = on;
    emit columnsChanged();
}

// ---- Loading

void WarehouseScreenState::setLoading(bool on)
{
    // Only the loading status is set here. Ready or Failed has to be stored by the caller before
    // setLoading(false), whose statusChanged announces it.
    if (on)
        m_status = LoadStatus::Loading;
    // Only a repeated "off" is silent. A repeated "on" must signal: loadAll turns loading on, the
    // warehouses arrive, and loadWarehouseData turns it on again; that second signal is what moves
    // bodyView from "loading" to the feature's view.
    if (m_loading == on && !on)
        return;
    m_loading = on;
    emit statusChanged();
    emit bodyViewChanged();
}

void WarehouseScreenState::setError(std::optional<QString> error)
{
    if (error == m_error)
        return;
    m_error = std::move(error);
    emit errorChanged();
    emit bodyViewChanged();
}

QCoro::Task<> WarehouseScreenState::loadAll()
{
    const auto ticket = m_allSlot.begin(this);
    setLoading(true);
    setError(std::nullopt);
    Json listed;
    try {
        listed = co_await m_warehouse.getWarehouses();
    } catch (const ApiException &e) {
        // A superseded load returns without touching status or error, which now belong to the
        // newer one.
        if (!ticket)
            co_return;
        m_status = LoadStatus::Failed;
        setError(whCleanError(e.message));
        setLoading(false);
        emit loadFinished();
        co_return;
    }
    if (!ticket)
        co_return;
    m_warehouses = TilloraApiClient::objectsOf(std::move(listed));
    // A reload keeps the chosen warehouse while it is still listed. Otherwise the first one is
    // taken, or "" when the list is empty.
    if (!currentWarehouse())
        m_currentId = m_warehouses.isEmpty() ? QString() : whS(at(m_warehouses.first(), "id"));
    syncDocPage();
    emit warehousesChanged();
    emit columnsChanged();
    emit filtersChanged();
    co_await loadWarehouseData();
}

QCoro::Task<> WarehouseScreenState::loadWarehouseData()
{
    // Uses a slot apart from loadAll's, since loadAll awaits this method while its own ticket is
    // still in use.
    const auto ticket = m_dataSlot.begin(this);
    // The destructor can run while this waits, so the drop path below must test this pointer
    // before it signals.
    QPointer<WarehouseScreenState> self(this);
    // What this load is for, as it was when it started.
    const QString warehouseId = m_currentId;
    const bool retailStock = retail();
    setLoading(true);
    auto load = std::make_shared<WhLoad>();
    // Tens of thousands of products: the records and their search index are made off this thread.
    WhLoad *into = load.get();
    ListTake stockTake = [into](Json &&list) {
        into->stock = TilloraApiClient::objectsOf(std::move(list));
        into->stockIndex = WhStockIndex(into->stock);
    };
    // A retail warehouse reads its SKUs, another kind its inventory; both replies go through the
    // same take and end in the same stock list.
    auto stock = retailStock ? m_warehouse.readWarehouseSkus(warehouseId, std::move(stockTake))
                             : m_warehouse.readInventory(std::optional<QString>(warehouseId), std::move(stockTake));
    auto lots = m_warehouse.readLots(warehouseId, recordsInto(&load->lots));
    auto movements = m_warehouse.readMovements(warehouseId, QString(), QString(), 80, recordsInto(&load->movements));
    auto documents = m_warehouse.readWarehouseDocuments(QString(), warehouseId, recordsInto(&load->documents));
    // All four are wrapped before the first is awaited. Each failure is therefore recorded when it
    // happens: if the documents fail before the stock does, the documents' reason is the one
    // shown, although the stock is awaited first.
    auto a = readInto(std::move(stock), load);
    auto b = readInto(std::move(lots), load);
    auto c = readInto(std::move(movements), load);
    auto d = readInto(std::move(documents), load);
    co_await std::move(a);
    co_await std::move(b);
    co_await std::move(c);
    co_await std::move(d);
    // A newer load (another warehouse's, or the same one's again) owns the screen now.
    if (!ticket || warehouseId != m_currentId) {
        // The ticket is tested before m_currentId is read, because after the screen's destruction
        // only the ticket and the local variables may be used.
        freeOffThread(std::move(*load));
        if (self)
            emit loadFinished();
        co_return;
    }
    if (load->failure) {
        // The lists held stay as they were; only status and reason change.
        m_status = LoadStatus::Failed;
        setError(whCleanError(*load->failure));
    } else {
        // The lists replaced are freed off this thread, once the views no longer hold them.
        WhLoad old;
        old.stock = std::exchange(m_stock, std::move(load->stock));
        old.stockIndex = std::exchange(m_stockIndex, std::move(load->stockIndex));
        old.lots = std::exchange(m_lots, std::move(load->lots));
        old.movements = std::exchange(m_movements, std::move(load->movements));
        old.documents = std::exchange(m_documents, std::move(load->documents));
        m_status = LoadStatus::Ready;
        rebuildLists();
        freeOffThread(std::move(old));
        // Cleared after the new lists are in, so the body leaves the error view straight for fresh
        // rows.
        setError(std::nullopt);
    }
    setLoading(false);
    emit loadFinished();
}

void WarehouseScreenState::rebuildStock()
{
    // Only the filter's result is handed over; the items themselves stay set, which keeps a
    // keystroke in the search cheaper than rebuildLists.
    m_stockRows.show(m_stockIndex.filter(m_filters));
    emit filtersChanged();
}

void WarehouseScreenState::rebuildLists()
{
    // The rows' cells are made again as they are shown: in the language of now.
    m_stockRows.setItems(m_stock, m_serverUrl, m_stockIndex.filter(m_filters));
    emit filtersChanged();
    emit sidebarChanged();
    // Read once for the whole pass, so all lots are measured against the same moment.
    const QDateTime now = m_clock();
    QList<QVariantMap> lots, movements, documents;
    for (const Json &lot : m_lots)
        lots.append(whLotRow(lot, now));
    for (const Json &movement : m_movements)
        movements.append(whMovementRow(movement));
    for (const Json &document : m_documents)
        documents.append(whDocumentRow(document));
    m_lotRows.replaceAll(std::move(lots));
    m_movementRows.replaceAll(std::move(movements));
    m_documentRows.replaceAll(std::move(documents));
}

// ---- Feature pages

void WarehouseScreenState::setPageMaker(PageMaker maker)
{
    m_pageMaker = std::move(maker);
    // Remade at once, so a feature chosen before the maker was set still gets its page.
    remakePage();
}

void WarehouseScreenState::remakePage()
{
    // The view may still hold the old page for a moment: it goes once the event loop comes back, after
    // the items the view lets go of on this change.
    QObject *old = m_pageState;
    m_pageState = nullptr;
    const QString key = pageKey();
    if (!key.isEmpty() && m_pageMaker) {
        m_pageState = m_pageMaker(key, *this);
        // The maker may return null for a key; otherwise the screen takes ownership of the page
        // state.
        if (m_pageState)
            m_pageState->setParent(this);
    }
    m_pageStateKey = key;
    emit pageStateChanged();
    // The old state is also the timer's context object, so if it is destroyed earlier the callback
    // does not run.
    if (old)
        QTimer::singleShot(0, old, [old] { old->deleteLater(); });
}
