#pragma once
// The warehouse module: one current warehouse chosen among the branch's warehouses, a feature bar of
// eleven features in four groups, and the body of the chosen feature: the stock table with its
// filter sidebar, the lots with their expiry, the movement history and the stock documents, or the
// page of a feature that has one.
//
// Loading: the warehouse list, then the four lists of the current warehouse read together and
// applied together only when all four arrived; one failing keeps every list and shows its reason
// with a retry. Only the newest load of the current warehouse is applied: after a quick switch the
// replies for a warehouse that is no longer current are dropped, so one warehouse's stock never
// shows under another's pill.
#include "ui/load_status.h"
#include "ui/request_slot.h"
#include "utils/json.h"
#include "warehouse_filters.h"
#include "warehouse_stock_table.h"
#include "widgets/frame/tillora_module_top_bar_state.h"
#include "ui/map_rows_model.h"
#include "warehouse_stock_list_model.h"
#include "warehouse_doc_rules.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ApiServiceWarehouseApi;
class AppShell;
class PriceBookPageState;
Q_MOC_INCLUDE("price_book_page_state.h")
class WarehouseDocPageState;
Q_MOC_INCLUDE("warehouse_doc_page_state.h")
class AuthProvider;
class WarehouseSkuPanel;

class WarehouseScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen registry")
    Q_PROPERTY(LoadStatus::Value status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    // The reason of the last failed load ("" after a success).
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)
    // "Không tải được kho (…)" without warehouses, "Không tải được dữ liệu kho (…)" with them.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorChanged)
    // What fills the body: "loading", "error", "stock", "lots", "hist", "docs" or "page".
    Q_PROPERTY(QString bodyView READ bodyView NOTIFY bodyViewChanged)
    // The warehouse bar: {id, name, selected} per warehouse, in the server's order.
    Q_PROPERTY(QVariantList warehouses READ warehouses NOTIFY warehousesChanged)
    Q_PROPERTY(QString currentWarehouseId READ currentWarehouseId NOTIFY warehousesChanged)
    Q_PROPERTY(bool retail READ retail NOTIFY warehousesChanged)
    // The feature bar: {title, tabs: [{key, label}]} per group; and the current feature.
    Q_PROPERTY(QVariantList featureGroups READ featureGroups NOTIFY textsChanged)
    Q_PROPERTY(QString feature READ feature NOTIFY featureChanged)
    // The feature whose own page fills the body ("" for the body's views) and that page's title; a new
    // key is a new page.
    Q_PROPERTY(QString pageKey READ pageKey NOTIFY featureChanged)
    Q_PROPERTY(QString pageTitle READ pageTitle NOTIFY featureChanged)
    // The price book page while its feature is chosen; made anew each time it is.
    Q_PROPERTY(PriceBookPageState *priceBookPage READ priceBookPage NOTIFY featureChanged)

    Q_PROPERTY(WarehouseStockListModel *stockRows READ stockRows CONSTANT)
    Q_PROPERTY(MapRowsModel *lots READ lots CONSTANT)
    Q_PROPERTY(MapRowsModel *movements READ movements CONSTANT)
    Q_PROPERTY(MapRowsModel *documents READ documents CONSTANT)

    // The stock view: search, sidebar, filters and counts.
    Q_PROPERTY(QString searchText READ searchText NOTIFY filtersChanged)
    Q_PROPERTY(bool sidebarShown READ sidebarShown NOTIFY sidebarShownChanged)
    Q_PROPERTY(bool anyFilter READ anyFilter NOTIFY filtersChanged)
    Q_PROPERTY(int filteredCount READ filteredCount NOTIFY filtersChanged)
    // The sidebar's counts are over every item: they change with a load or a chosen filter, never
    // with a key of the search.
    Q_PROPERTY(int lowCount READ lowCount NOTIFY sidebarChanged)
    // Options {value, label, count (-1 for none), selected}; "Tất cả" first in each value list.
    Q_PROPERTY(QVariantList stockOptions READ stockOptions NOTIFY sidebarChanged)
    Q_PROPERTY(QVariantList categoryOptions READ categoryOptions NOTIFY sidebarChanged)
    Q_PROPERTY(QVariantList brandOptions READ brandOptions NOTIFY sidebarChanged)
    Q_PROPERTY(QVariantList vatOptions READ vatOptions NOTIFY sidebarChanged)

    // The column switches and the columns shown (price, VAT and brand only in a retail warehouse).
    // FINAL here and on skuPanel: the stock row's bindings that read them compile instead of running
    // as script, which would make a script string of every reused row's id.
    Q_PROPERTY(QVariantList columnSwitches READ columnSwitches NOTIFY columnsChanged)
    Q_PROPERTY(bool showBrand READ showBrand NOTIFY columnsChanged FINAL)
    Q_PROPERTY(bool showPreTax READ showPreTax NOTIFY columnsChanged FINAL)
    Q_PROPERTY(bool showVat READ showVat NOTIFY columnsChanged FINAL)
    Q_PROPERTY(bool showAfterTax READ showAfterTax NOTIFY columnsChanged FINAL)
    Q_PROPERTY(bool showCreated READ showCreated NOTIFY columnsChanged FINAL)
    // The server address, for the item pictures.
    Q_PROPERTY(QString serverUrl READ serverUrl CONSTANT)
    Q_PROPERTY(TilloraModuleTopBarState *topBar READ topBar CONSTANT)
    // The transfer or internal-use list of the current feature (null for the other features).
    Q_PROPERTY(WarehouseDocPageState *docPage READ docPage NOTIFY featureChanged)
    // The unfolded stock row, the create menu and the item actions (warehouse_sku_panel.h).
    Q_PROPERTY(WarehouseSkuPanel *skuPanel READ skuPanel CONSTANT FINAL)
    Q_MOC_INCLUDE("warehouse_sku_panel.h")
public:
    using Clock = std::function<QDateTime()>;
    WarehouseScreenState(ApiServiceWarehouseApi &warehouse, AppShell &shell, QString serverUrl = {},
                         TilloraModuleTopBarState *topBar = nullptr, QObject *parent = nullptr);
    ~WarehouseScreenState() override;

    LoadStatus::Value status() const { return m_status; }
    bool loading() const { return m_loading; }
    QString errorText() const { return m_error.value_or(QString()); }
    QString errorMessage() const;
    QString bodyView() const;
    QVariantList warehouses() const;
    QString currentWarehouseId() const { return m_currentId; }
    bool retail() const;
    QVariantList featureGroups() const;
    QString feature() const { return m_feature; }
    QString pageKey() const;
    QString pageTitle() const;
    WarehouseStockListModel *stockRows() { return &m_stockRows; }
    MapRowsModel *lots() { return &m_lotRows; }
    MapRowsModel *movements() { return &m_movementRows; }
    MapRowsModel *documents() { return &m_documentRows; }
    QString searchText() const { return m_filters.search; }
    bool sidebarShown() const { return m_sidebarShown; }
    bool anyFilter() const { return m_filters.anyActive(); }
    int filteredCount() const { return m_stockRows.count(); }
    int lowCount() const;
    QVariantList stockOptions() const;
    QVariantList categoryOptions() const;
    QVariantList brandOptions() const;
    QVariantList vatOptions() const;
    QVariantList columnSwitches() const;
    bool showBrand() const { return retail() && m_columns.brand; }
    bool showPreTax() const { return retail() && m_columns.preTax; }
    bool showVat() const { return retail() && m_columns.vat; }
    bool showAfterTax() const { return retail() && m_columns.afterTax; }
    bool showCreated() const { return m_columns.created; }
    QString serverUrl() const { return m_serverUrl; }
    TilloraModuleTopBarState *topBar() const { return m_topBar; }
    PriceBookPageState *priceBookPage() const { return m_priceBookPage; }
    // Makes the transfer and internal-use pages (the registry gives it the session's services).
    using DocPageMaker = std::function<WarehouseDocPageState *(WhDocType, const QList<Json> &warehouses,
                                                               const QString &currentId)>;
    void setDocPageMaker(DocPageMaker maker);
    WarehouseDocPageState *docPage() const;
    // Item actions: the signed-in person's rights, and a reload of the current warehouse to wait for.
    WarehouseSkuPanel *skuPanel() const { return m_skuPanel; }
    void setSession(AuthProvider *session);
    QCoro::Task<> reloadStockNow();

    // Read by tests: the records of the last successful load.
    const QList<Json> &stockRecords() const { return m_stock; }
    // The loaded stock item with this id, null when none.
    const Json *stockRecord(const QString &id) const;
    const QList<Json> &lotRecords() const { return m_lots; }
    const QList<Json> &movementRecords() const { return m_movements; }
    const QList<Json> &documentRecords() const { return m_documents; }
    const WhStockFilters &filters() const { return m_filters; }
    // The lots' "now" (the machine's clock unless a test sets one).
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // Where a screenshot starts: that warehouse when listed, that feature ("" keeps the defaults).
    void preset(const QString &warehouseId, const QString &feature);
    // Loads the warehouses, then the current warehouse's lists (once; the view calls it when shown).
    Q_INVOKABLE void start();
    // The warehouse list again, then the current warehouse (the retry without warehouses).
    Q_INVOKABLE void reload();
    // The current warehouse's lists again (the retry with warehouses, the pull on the stock list).
    Q_INVOKABLE void reloadWarehouse();
    // The retry of the error message: whichever of the two the message offers.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void selectWarehouse(const QString &id);
    Q_INVOKABLE void selectFeature(const QString &key);
    Q_INVOKABLE void setSearchText(const QString &text);
    Q_INVOKABLE void toggleSidebar();
    // `group` is "stock", "category", "brand" or "vat"; "" clears a value filter.
    Q_INVOKABLE void chooseFilter(const QString &group, const QString &value);
    Q_INVOKABLE void resetFilters();
    // `key` is "brand", "preTax", "vat", "afterTax" or "created".
    Q_INVOKABLE void setColumn(const QString &key, bool on);

signals:
    void statusChanged();
    void errorChanged();
    void bodyViewChanged();
    void warehousesChanged();
    void textsChanged();
    void featureChanged();
    void filtersChanged();
    void sidebarChanged();
    void sidebarShownChanged();
    void columnsChanged();
    // A load ended (applied, failed or dropped for a newer one): for tests.
    void loadFinished();

private:
    QCoro::Task<> loadAll();
    QCoro::Task<> loadWarehouseData();
    const Json *currentWarehouse() const;
    void setLoading(bool on);
    void setError(std::optional<QString> error);
    void rebuildStock();
    void rebuildLists();
    // The document page follows the feature, the warehouse list and the current warehouse.
    void syncDocPage();
    QVariantList valueOptions(const QStringList &values, const QMap<QString, int> &counts, const QString &selected) const;

    ApiServiceWarehouseApi &m_warehouse;
    AppShell &m_shell;
    QString m_serverUrl;
    TilloraModuleTopBarState *m_topBar = nullptr;
    Clock m_clock;

    QList<Json> m_warehouses;
    QList<Json> m_stock;
    QList<Json> m_lots;
    QList<Json> m_movements;
    QList<Json> m_documents;
    QString m_currentId;
    QString m_feature = QStringLiteral("stock");
    bool m_loading = true;
    LoadStatus::Value m_status = LoadStatus::Idle;
    std::optional<QString> m_error;
    WhStockFilters m_filters;
    bool m_sidebarShown = true;
    WhColumns m_columns;
    bool m_started = false;

    WhStockIndex m_stockIndex;
    WarehouseStockListModel m_stockRows;
    MapRowsModel m_lotRows;
    MapRowsModel m_movementRows;
    MapRowsModel m_documentRows;
    RequestSlot m_allSlot;
    RequestSlot m_dataSlot;

    // The pages of features that have one, made when their feature is chosen.
    void syncFeaturePages();
    PriceBookPageState *m_priceBookPage = nullptr;
    DocPageMaker m_docPageMaker;
    QObject *m_docPage = nullptr;
    // ---- The state of the chosen feature's own page, made anew for each page feature.
    Q_PROPERTY(QObject *pageState READ pageState NOTIFY pageStateChanged)
    // The feature the page's state was made for ("" with none).
    Q_PROPERTY(QString pageStateKey READ pageStateKey NOTIFY pageStateChanged)
public:
    using PageMaker = std::function<QObject *(const QString &key, WarehouseScreenState &screen)>;
    void setPageMaker(PageMaker maker);
    QObject *pageState() const { return m_pageState; }
    QString pageStateKey() const { return m_pageState ? m_pageStateKey : QString(); }
    // The warehouses as the server listed them (for the pages).
    const QList<Json> &warehouseRecords() const { return m_warehouses; }
signals:
    void pageStateChanged();
private:
    void remakePage();
    PageMaker m_pageMaker;
    QPointer<QObject> m_pageState;
    QString m_pageStateKey;
    WarehouseSkuPanel *m_skuPanel = nullptr;
};
