#pragma once
// The retail counter: the spine every retail feature works on. It holds the loaded catalogue (SKUs
// page by page, lots, active vouchers, customers), the operations config read once per opening, the
// current cash shift, the sale tabs with the active one, and the product list's search, filters and
// paging. This file loads and reloads; retail_product_area.cpp holds what the product area does
// (search submit, filters, adding to the cart).
//
// Loads: the full load once at opening (the reads in parallel; only a failed SKU page is reported),
// a light reload after real-time events and app resume (debounced: 350 ms of quiet, at most 2 s),
// and pages of 40 as the grid nears its end. Every SKU reply carries a token of the guard: a newer
// search or filter makes older replies stale, and nothing applies once the screen is closed.
#include "cart_line_list_model.h"
#include "retail_canonical_orders.h"
#include "models/retail_models.h"
#include "retail_pricing.h"
#include "retail_realtime_binding.h"
#include "retail_return_list_model.h"
#include "retail_rules.h"
#include "services/save_guard.h"
#include "sku_tile_grid_model.h"
#include "sku_tile_list_model.h"
#include "ui/load_status.h"
#include "ui/request_slot.h"
#include "utils/debouncer.h"
#include "utils/json.h"
#include "utils/search.h"
#include "widgets/frame/tillora_module_top_bar_state.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class ApiService;
class AppShell;
class AuthProvider;
class CustomerDisplayController;
class LocalStore;
class PosProvider;
class SocketService;

// Clocks and timers of the debouncers, replaceable by tests.
struct RetailScreenTiming
{
    Debouncer::Clock clock;
    Debouncer::TimerFactory timers;
};

class RetailScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen registry")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    // Below 980 the cart lies under the products; below 560 the add button shows its icon only and
    // the tiles are smaller.
    Q_PROPERTY(bool narrow READ narrow NOTIFY layoutChanged)
    Q_PROPERTY(bool compact READ compact NOTIFY layoutChanged)
    // The search text as typed; writing it is a keystroke.
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // The full load: Loading until it ends, then Ready or Failed (the product area says why).
    Q_PROPERTY(LoadStatus::Value status READ status NOTIFY loadingChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The failure of the last full load, "" when none.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY loadingMoreChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged)
    // What the product area shows: "loading", "error", "empty" or "grid".
    Q_PROPERTY(QString productView READ productView NOTIFY productViewChanged)
    // "12 SP (hiện 40)"
    Q_PROPERTY(QString countText READ countText NOTIFY countTextChanged)
    // Why the first page was empty, as the server said; "" when it did not say.
    Q_PROPERTY(QString emptyReason READ emptyReason NOTIFY emptyReasonChanged)
    // The filter button is highlighted.
    Q_PROPERTY(bool filterActive READ filterActive NOTIFY filtersChanged)
    // A shift is required and none is open: adding opens the shift dialog instead.
    Q_PROPERTY(bool salesLocked READ salesLocked NOTIFY salesLockedChanged)
    Q_PROPERTY(SkuTileListModel *tiles READ tiles CONSTANT)
    // The same tiles in rows, for the grid.
    Q_PROPERTY(SkuTileGridModel *tileGrid READ tileGrid CONSTANT)
    // The cart panel's entries: plain lines and combo cards (a combo at the place of its first line).
    Q_PROPERTY(CartLineListModel *cartLines READ cartLines CONSTANT)
    // "3 mặt hàng": a combo counts once.
    Q_PROPERTY(QString entryCountText READ entryCountText NOTIFY cartChanged)
    Q_PROPERTY(bool hasLines READ hasLines NOTIFY cartChanged)
    // "In" and "Thanh toán": lines, and no shift missing.
    Q_PROPERTY(bool canPay READ canPay NOTIFY cartChanged)
    // "Thanh toán  125.000đ"
    Q_PROPERTY(QString payButtonText READ payButtonText NOTIFY cartChanged)
    // The footer's rows: the customer's title ("Bán cho người tiêu dùng" without one), the manual
    // discount ("-20.000đ", else "Thêm") and the order note.
    Q_PROPERTY(QString customerText READ customerText NOTIFY cartChanged)
    Q_PROPERTY(QString discountText READ discountText NOTIFY cartChanged)
    Q_PROPERTY(bool hasDiscount READ hasDiscount NOTIFY cartChanged)
    Q_PROPERTY(QString noteText READ noteText NOTIFY cartChanged)
    // The tab bar: one chip per tab ({"slot", "title", "subtitle", "count", "current", "payRequested",
    // "otherDevice", "fromCatalogue"}), in tab order.
    Q_PROPERTY(QVariantList tabChips READ tabChips NOTIFY tabsChanged)
    // The top bar's shift button: "Ca: đang mở" / "Ca: chưa mở".
    Q_PROPERTY(bool shiftOpen READ shiftOpen NOTIFY salesLockedChanged)
    Q_PROPERTY(QString shiftText READ shiftText NOTIFY salesLockedChanged)
    // The checkout dialog is open (or the cart is being saved before it opens); a second press waits.
    Q_PROPERTY(bool checkingOut READ checkingOut NOTIFY checkingOutChanged)
    // The cart footer: the order voucher's name ("Thêm" without one), the totals' rows
    // ({"key", "label", "value", "tone"}: tone "" plain, "promo" amber, "discount" green) and the
    // amount to pay.
    Q_PROPERTY(QString orderVoucherText READ orderVoucherText NOTIFY cartChanged)
    Q_PROPERTY(bool hasOrderVoucher READ hasOrderVoucher NOTIFY cartChanged)
    Q_PROPERTY(QVariantList totalRows READ totalRows NOTIFY cartChanged)
    Q_PROPERTY(QString payText READ payText NOTIFY cartChanged)
    // The combo bar: one chip per running combo ({"id", "text"}: "Combo quà 3 món (COMBO3) · chọn 3").
    Q_PROPERTY(QVariantList comboChips READ comboChips NOTIFY comboChipsChanged)
    // The module top bar (branch, live badge, language, clock); null in tests without one.
    Q_PROPERTY(TilloraModuleTopBarState *topBar READ topBar CONSTANT)
    // The server-held orders of the canonical order mode (retail_canonical_orders.cpp).
    Q_PROPERTY(RetailCanonicalOrders *canonical READ canonical CONSTANT)
    friend class RetailCanonicalOrders;
    friend class RetailRealtimeBinding;
    // ---- RetailReturnView: a return tab (retail_return_view.cpp): the pane shows the return panel instead of the cart.
    Q_PROPERTY(bool returnTab READ isReturnTab NOTIFY cartChanged)
    Q_PROPERTY(RetailReturnListModel *returnRows READ returnRows CONSTANT)
    // "Bill <id>"
    Q_PROPERTY(QString returnBillText READ returnBillText NOTIFY cartChanged)
    Q_PROPERTY(QString returnTotalText READ returnTotalText NOTIFY cartChanged)
    // "Trả hàng  60.000đ"
    Q_PROPERTY(QString returnButtonText READ returnButtonText NOTIFY cartChanged)
    // Something to refund, and no shift missing.
    Q_PROPERTY(bool canSubmitReturn READ canSubmitReturn NOTIFY cartChanged)
    // {value, label} of the refund methods, and the chosen one's row.
    Q_PROPERTY(QVariantList refundMethods READ refundMethods NOTIFY textsChanged)
    Q_PROPERTY(int refundMethodIndex READ refundMethodIndex NOTIFY cartChanged)
    // A return is being sent (a second press waits).
    Q_PROPERTY(bool returning READ returning NOTIFY returningChanged)
public:
    static constexpr double kCompactBelow = 560;

    RetailScreenState(ApiService &api, AuthProvider &session, PosProvider &pos, LocalStore &store, AppShell &shell,
                      SocketService &socket, RetailScreenTiming timing = {},
                      TilloraModuleTopBarState *topBar = nullptr, QObject *parent = nullptr);
    ~RetailScreenState() override;

    // The preferences keys of the filters.
    static inline const QString kPrefInStock = QStringLiteral("retail_filter_in_stock");
    static inline const QString kPrefSort = QStringLiteral("retail_filter_sort");
    static inline const QString kPrefCategory = QStringLiteral("retail_filter_category");
    // Sort keys as the server takes them, in the sheet's order ("" is by name).
    static const QStringList &sortKeys();
    // Their labels (translated), same order.
    static QStringList sortLabels();

    QString title() const;
    bool narrow() const { return m_narrow; }
    bool compact() const { return m_compact; }
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    bool loading() const { return m_loading; }
    LoadStatus::Value status() const
    {
        return m_loading ? LoadStatus::Loading : m_loadError ? LoadStatus::Failed : LoadStatus::Ready;
    }
    QString errorText() const { return m_loadError.value_or(QString()); }
    bool loadingMore() const { return m_loadingMore; }
    bool hasMore() const { return m_hasMore; }
    QString productView() const;
    QString countText() const;
    QString emptyReason() const { return m_emptyReason; }
    bool filterActive() const { return m_inStockOnly || !m_sort.isEmpty() || !m_category.isEmpty(); }
    bool shiftRequired() const;
    bool salesLocked() const;
    SkuTileListModel *tiles() { return &m_tiles; }
    SkuTileGridModel *tileGrid() { return &m_tileGrid; }
    CartLineListModel *cartLines() { return &m_cartLines; }
    TilloraModuleTopBarState *topBar() const { return m_topBar; }
    RetailCanonicalOrders *canonical() const { return m_canonical; }
    QString orderVoucherText() const;
    bool hasOrderVoucher() const;
    QVariantList totalRows() const;
    QString payText() const;
    QVariantList comboChips() const;
    QString entryCountText() const;
    bool hasLines() const { return !tab().lines.isEmpty(); }
    bool canPay() const { return hasLines() && !salesLocked(); }
    QString payButtonText() const;
    QString customerText() const;
    QString discountText() const;
    bool hasDiscount() const { return tab().manualDiscount > 0; }
    QString noteText() const { return tab().note; }
    QVariantList tabChips() const;
    bool shiftOpen() const { return m_shift.has_value(); }
    QString shiftText() const;
    bool checkingOut() const { return m_checkoutSlot.has_value(); }
    std::optional<qint64> checkoutSlot() const { return m_checkoutSlot; }

    // The current tab's pricing, made afresh from the loaded vouchers and lots and the tab's customer.
    RetailPricing pricing() const;
    RetailTotals totals() const;
    // The shared tabs: saves, records, presence, the offline copy, the display's mirror and the
    // server's discount preview.
    RetailRealtimeBinding &realtime() { return m_realtime; }
    const RetailRealtimeBinding &realtime() const { return m_realtime; }

    // Read by the other retail features and by tests.
    const QList<Sku> &skus() const { return m_skus; }
    const QList<StockLot> &lots() const { return m_lots; }
    const QList<RetailVoucher> &vouchers() const { return m_vouchers; }
    const QList<RetailCustomer> &customers() const { return m_customers; }
    const Json &opsConfig() const { return m_opsConfig; }
    const std::optional<Json> &shift() const { return m_shift; }
    const QList<RetailSaleTab> &tabs() const { return m_tabs; }
    QList<RetailSaleTab> &tabsForEdit() { return m_tabs; }
    int activeSlot() const { return m_activeSlot; }
    RetailSaleTab &tab();
    const RetailSaleTab &tab() const;
    const QList<CartLine> &cart() { return tab().lines; }
    bool inStockOnly() const { return m_inStockOnly; }
    QString sort() const { return m_sort; }
    QString category() const { return m_category; }
    const QStringList &categories() const { return m_categories; }
    int nextPage() const { return m_nextPage; }
    QString deviceId() const { return m_realtime.deviceId(); }
    bool isClosed() const { return m_closed; }

    // After the first frame: the socket and its listener.
    Q_INVOKABLE void start();
    // The screen goes: debouncers and the listener are dropped, replies that come later change nothing.
    void close();
    Q_INVOKABLE void setWidth(double width);
    Q_INVOKABLE void goBack();
    // The grid's scroll position (bottom edge) and its content height.
    Q_INVOKABLE void scrolled(double position, double maxExtent);
    // The next page (nothing while one is loading or when all are loaded).
    Q_INVOKABLE void loadNextPage();
    // "Thử lại": the product list from its first page.
    Q_INVOKABLE void retry();
    // Enter in the search field, and the add button.
    Q_INVOKABLE void submitSearch(const QString &text);
    Q_INVOKABLE void clearSearch();
    // A tap on a tile (out-of-stock tiles take none).
    Q_INVOKABLE void pick(int row);
    Q_INVOKABLE void openFilterSheet();
    // The gift button of a cart line: its product promotions (nothing opens without candidates).
    Q_INVOKABLE void pickLineVoucher(int row);
    // The footer's "Voucher" row: "Voucher ngoài".
    Q_INVOKABLE void pickOrderVoucher();
    // A chip of the combo bar: the combo picker for a new combo of that voucher.
    Q_INVOKABLE void openCombo(const QString &voucherId);
    // A combo in the cart: opened again in the picker, removed, or one more or less (+1 / -1; one
    // more is refused, with a notice, when a line would pass its stock).
    Q_INVOKABLE void editCombo(const QString &comboId);
    Q_INVOKABLE void removeCombo(const QString &comboId);
    Q_INVOKABLE void changeComboCount(const QString &comboId, int step);

    // ---- The cart panel's lines (`row` is the line's place in the current tab)

    // One more (+1) or one less (-1); at 0 the line goes. Above the stock it stays, with a notice.
    Q_INVOKABLE void changeQty(int row, int step);
    // "" is the automatic first-expiry choice. The line's voucher goes; the quantity drops to what
    // the lot holds when it holds less (and something).
    Q_INVOKABLE void changeLot(int row, const QString &lotId);
    // The price chip: the manager PIN once per tab, then the price dialog. Combo lines have none.
    Q_INVOKABLE void editLinePrice(int row);
    Q_INVOKABLE void editLineNote(int row);
    Q_INVOKABLE void removeLine(int row);
    // "Xóa giỏ": lines, discount, voucher, note and PIN go; the customer stays. Asks nothing.
    Q_INVOKABLE void clearCart();

    // ---- Sale tabs and the order's actions

    Q_INVOKABLE void addTab();
    // Another device holding the tab is confirmed first.
    Q_INVOKABLE void openTab(qint64 slot);
    // A tab with lines is confirmed first; the only tab is emptied in place. A return tab goes as
    // closeReturnTab() has it.
    Q_INVOKABLE void closeTab(qint64 slot);
    Q_INVOKABLE void openShiftDialog();
    Q_INVOKABLE void checkout();
    // The provisional receipt ("In").
    Q_INVOKABLE void printPreview();
    Q_INVOKABLE void editNote();
    Q_INVOKABLE void openManualDiscount();
    Q_INVOKABLE void openCustomerPicker();
    Q_INVOKABLE void openHistory();

    // The current tab's lines were changed in place: the cart list and the totals follow.
    void cartEdited() { m_realtime.pushCustomerDisplay(); }
    // The tabs' lines take these prices (SKU id -> price), visibly; `payingToo` for the server's own.
    void applyPrices(const QHash<QString, double> &prices, bool payingToo);
    void repriceTabs(const QList<Sku> &skus);
    RetailSaleTab *tabOfSlot(qint64 slot);

    // ---- Returns (retail_return_view.cpp)

    // A paid bill handed over by the sales history: its past returns are read, then a return tab with
    // what is left to return opens after the sale tabs (none when all was returned).
    void openReturnTab(const QString &billId, const QList<Json> &billLines);
    QCoro::Task<> openReturnTabFor(QString billId, QList<Json> billLines);
    bool isReturnTab() const { return tab().returnOfOrderId.has_value(); }
    RetailReturnListModel *returnRows() { return &m_returnRows; }
    const QList<Json> &returnLines() const { return tab().returnLines; }
    qint64 returnTotal() const;
    QString returnBillText() const;
    QString returnTotalText() const;
    QString returnButtonText() const;
    bool canSubmitReturn() const;
    QVariantList refundMethods() const;
    int refundMethodIndex() const;
    bool returning() const { return m_returning; }
    // The key the last send of the return of this tab carried ("" before the first and for a sale tab):
    // the same for a retry of the same rows and for the resend after an approval, a new one when the
    // chosen rows change.
    QString returnKey(qint64 slot) const { return m_returnKeys.value(slot).current(); }
    // One unit more (+1) or less (-1) of a row, within 0 and what is left.
    Q_INVOKABLE void stepReturnQty(int row, int step);
    // "restock" or "damaged"; rows without a SKU stay "restock".
    Q_INVOKABLE void setReturnDisposition(int row, const QString &disposition);
    Q_INVOKABLE void chooseRefundMethod(int index);
    Q_INVOKABLE void submitReturn();
    QCoro::Task<> sendReturn();
    // The return tab goes (the only tab gives way to a new sale tab); stock and history reload.
    void closeReturnTab(qint64 slot);

    // The real-time listener.
    void onSocketEvent(const QString &event, const Json &payload);
    // The app came back to the front, or went to the background.
    void onAppResumed();

    QCoro::Task<> load();
    QCoro::Task<> reloadLight();
    QCoro::Task<> loadSkusNextPage(bool isRefresh = false);
    QCoro::Task<> submitSearchText(QString text);
    QCoro::Task<> addToCart(Sku sku);
    QCoro::Task<> filterSheet();
    QCoro::Task<> loadFilterPrefs();
    QCoro::Task<> saveFilterPrefs();
    QCoro::Task<> lineVoucherPicker(int row);
    QCoro::Task<> orderVoucherPicker();
    // `existingId`: the combo being edited, with its quantities per combo and its count.
    QCoro::Task<> openComboPicker(RetailVoucher voucher, std::optional<QString> existingId = std::nullopt,
                                  ComboPerCombo initial = {}, qint64 initialCount = 1);
    // The shift dialog, then the shift read again.
    QCoro::Task<> shiftDialog();
    QCoro::Task<> runCheckout();
    QCoro::Task<> linePrice(int row);
    QCoro::Task<> lineNote(int row);
    QCoro::Task<> openTabAsked(qint64 slot);
    QCoro::Task<> closeTabAsked(qint64 slot);
    QCoro::Task<> sendPreviewPrint();
    QCoro::Task<> orderNote();
    QCoro::Task<> manualDiscount();
    QCoro::Task<> customerPicker();
    QCoro::Task<> history();
    // "Cần mở ca làm việc trước khi bán hàng." and the shift dialog when selling is locked.
    QCoro::Task<bool> lockedForSale();

signals:
    void textsChanged();
    void layoutChanged();
    void queryChanged();
    void loadingChanged();
    void errorTextChanged();
    void loadingMoreChanged();
    void hasMoreChanged();
    void productViewChanged();
    void countTextChanged();
    void emptyReasonChanged();
    void filtersChanged();
    void salesLockedChanged();
    // The search field takes the focus again.
    void focusSearchRequested();
    // The full load ended, either way.
    void loaded();
    // A light reload started (the debounced events and app resume).
    void lightReloadStarted();
    // A page request ended (applied, dropped or failed).
    void pageSettled();
    // The cart of the current tab changed.
    void cartChanged();
    void comboChipsChanged();
    void tabsChanged();
    void checkingOutChanged();
    void returningChanged();

private:
    // The tiles the search keeps, then what the area shows and its count line.
    void showSkus();
    // The loaded rows become `skus` / grow by `page`: the search folds them, and the grid tells its
    // rows by their places among them until they are replaced.
    void setLoaded(const QList<Sku> &skus);
    void appendLoaded(const QList<Sku> &page);
    // The grid follows the search text.
    void filterGrid();
    // The tiles' promotion labels for the vouchers loaded and the tab's customer.
    void labelTiles();
    // The grid's rows for the `total` products of the list on the server.
    void keepRoomFor(qint64 total);
    void showProductState();
    void setLoading(bool loading);
    void setLoadingMore(bool loadingMore);
    void setHasMore(bool hasMore);
    void setLoadError(std::optional<QString> error);
    void setEmptyReason(const QString &reason);
    void setShift(std::optional<Json> shift);
    void setFilters(bool inStockOnly, const QString &sort, const QString &category);
    void pruneVouchers();
    void showCart();
    // Empties a tab as closing the only tab and a paid checkout do; `forgetPin` also drops the PIN.
    static void emptyTab(RetailSaleTab &tab, bool forgetPin);
    void setCheckoutSlot(std::optional<qint64> slot);
    void toast(const QString &text, bool error = false);
    void refreshProducts();
    bool alive() const { return !m_closed; }
    ApiService &m_api;
    AuthProvider &m_session;
    PosProvider &m_pos;
    LocalStore &m_store;
    AppShell &m_shell;
    SocketService &m_socket;
    TilloraModuleTopBarState *m_topBar;
    RetailCanonicalOrders *m_canonical = nullptr;

    QList<Sku> m_skus;
    // Counts the times the loaded rows were replaced (not grown).
    quint64 m_loadedVersion = 0;
    QString m_emptyReason;
    QList<StockLot> m_lots;
    QList<RetailVoucher> m_vouchers;
    QList<RetailCustomer> m_customers;
    Json m_opsConfig = Json::object();
    std::optional<Json> m_shift;
    QList<RetailSaleTab> m_tabs;
    int m_activeSlot = 1;
    int m_maxSlot = 1;
    QString m_query;
    // What the grid is filtered by: the search text, except a scanner's code on its way to Enter.
    QString m_gridQuery;
    // The search text the loaded pages were asked for; none while a refresh runs or after it failed.
    std::optional<QString> m_listSearch;
    // The customer (id, "" for none) the tiles' promotion labels were made for.
    QString m_tileLabelsFor;
    bool m_inStockOnly = false;
    QString m_sort;
    QString m_category;
    QStringList m_categories;
    bool m_loading = true;
    std::optional<QString> m_loadError;
    int m_nextPage = 1;
    bool m_hasMore = true;
    bool m_loadingMore = false;
    SearchRequestGuard m_skuGuard;
    Debouncer m_searchDebouncer;
    Debouncer m_reloadDebouncer;
    RetailRealtimeBinding m_realtime;

    RequestSlot m_voucherSlot;
    // One line editor at a time (price, note); a newer one makes the older answer stale.
    RequestSlot m_lineEditSlot;
    RequestSlot m_orderEditSlot;
    RequestSlot m_tabSlot;
    bool m_printing = false;
    bool m_shiftDialogOpen = false;
    // The tab open in the checkout dialog.
    std::optional<qint64> m_checkoutSlot;
    // Makes the ids of the combos this screen puts in carts distinct; never lowered.
    int m_comboSeq = 0;

    // Barcodes being looked up on the server.
    QSet<QString> m_barcodeLookups;
    RetailRules::SkuSearchIndex m_skuSearch;
    SkuTileListModel m_tiles;
    SkuTileGridModel m_tileGrid{m_tiles};
    // The tiles the grid keeps rows for (keepRoomFor).
    int m_room = 0;
    CartLineListModel m_cartLines;
    std::optional<quint64> m_listener;
    bool m_started = false;
    bool m_closed = false;
    bool m_sheetOpen = false;
    double m_width = 0;
    bool m_narrow = false;
    bool m_compact = false;
    QString m_shownView;
    QString m_shownCount;
    bool m_shownLocked = true;

    // Returns (retail_return_view.cpp).
    void showReturn();
    void setReturning(bool returning);
    RetailReturnListModel m_returnRows;
    // Slot -> the request key of that return tab: the same for a retry of the same rows and for the
    // resend after an approval, so that a return whose reply was lost is recorded once.
    QHash<qint64, RequestKey> m_returnKeys;
    // Slot -> the key of a return sent whose reply never came: read back before other rows are sent.
    QHash<qint64, QString> m_returnDoubt;
    QCoro::Task<> printReturnVoucherOf(QString returnId);
    // Reads the bill's returns: true when the one sent with `key` is there (said, and taken off the
    // rows); false when it is not (nothing was recorded) or the read failed (the key stays in doubt).
    QCoro::Task<bool> settleReturnInDoubt(qint64 slot, QString billId, QString key);
    bool m_returning = false;
};
