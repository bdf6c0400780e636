#pragma once
// The table-service order state, one object for the whole run: the floor, the menu, the active
// vouchers and the operations configuration; the selected table with the lines of its open order (the
// cart), its discount, vouchers, combos and customer; the bill totals; and the serial queue that saves
// the cart, with the order operations around it.
//
// Every change ends in changed() and, before it, the signals of exactly what changed, so list models
// can follow: the cart reports single rows (inserted, removed, changed) or a reset, everything else
// one signal per area. Cart lines are shared objects identified by identity: the bill pane and the
// dialogs hold the line itself and hand it back to the operations.
#include "models/pos_models.h"
#include "models/retail_models.h"
#include "providers/pos_completer.h"
#include "services/save_guard.h"
#include "utils/json.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

class ApiService;

// A line of the cart as its readers hold it.
using CartItemPtr = std::shared_ptr<const CartItem>;

// The provider was disposed.
class PosStateError : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

// An operation with the same key is still running; the message is meant for the user.
class PosBusyError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class PosProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the root")
public:
    explicit PosProvider(ApiService *api, QObject *parent = nullptr);
    ~PosProvider() override;

    ApiService *api() const;

    // ---- Floor, menu, vouchers, configuration (loads never throw; failures keep what was loaded)

    const QList<Zone> &zones() const { return m_zones; }
    const QList<TableModel> &tables() const { return m_tables; }
    const QList<Category> &categories() const { return m_categories; }
    const QList<MenuItem> &menuItems() const { return m_menuItems; }
    // The dish of an id (the last one of that id in the menu), or none.
    const MenuItem *menuItem(const QString &id) const;
    const QList<RetailVoucher> &activeVouchers() const { return m_activeVouchers; }
    const std::optional<Json> &operationsConfig() const { return m_operationsConfig; }
    QString selectedZone() const { return m_selectedZone; } // "all" for every zone
    bool isLoadingFloor() const { return m_isLoadingFloor; }

    QCoro::Task<> loadFloor();
    QCoro::Task<> loadMenu();
    QCoro::Task<> loadOperationsConfig();
    QCoro::Task<> loadActiveVouchers();
    void selectZone(const QString &zone);

    // ---- The open bill

    const std::optional<TableModel> &selectedTable() const { return m_selectedTable; }
    const std::optional<QString> &activeOrderId() const { return m_activeOrderId; }
    const std::optional<QString> &activeBillNo() const { return m_activeBillNo; }
    double discount() const { return m_discount; }
    // What payments already recorded on the open order add up to (a partial payment), as the last read
    // or save of the order said; 0 without an order.
    double paidTotal() const { return m_paidTotal; }
    const std::optional<QString> &priceOverridePin() const { return m_priceOverridePin; }
    const std::optional<Json> &customer() const { return m_customer; }
    const std::optional<QString> &orderVoucherId() const { return m_orderVoucherId; }
    const Json &lineVouchers() const { return m_lineVouchers; } // saved line id -> voucher id, in order set
    const std::optional<Json> &discountPreview() const { return m_discountPreview; }
    bool isPreviewingDiscount() const { return m_isPreviewingDiscount; }
    int comboSeq() const { return m_comboSeq; }

    // Opens a table's bill (none closes it): the order state is reset and the table's open order, if
    // any, is loaded. A reply that arrives after another table was selected is dropped. Lines of the
    // bill being left that are not saved yet are saved first; when that fails the bill stays open
    // with them (the failure goes out through saveFailed), unless `dropUnsaved`.
    QCoro::Task<> selectTable(std::optional<TableModel> table, bool dropUnsaved = false);
    // Makes an order object the open bill: its id, bill number, discount, customer and lines. Lines not
    // saved yet stay after the order's lines: they are still to be sent.
    void _applyOrderDetails(const Json &order);

    // ---- Cart lines (no server call; the callers save with submitOrder)

    QList<CartItemPtr> cart() const;
    int cartCount() const { return int(m_cart.size()); }
    CartItemPtr cartLine(int row) const;
    int rowOf(const CartItemPtr &line) const; // -1 when the line is not in the cart

    // Adds one of the dish, or one more to an equal line that is neither saved nor being sent.
    CartItemPtr addToCart(const MenuItem &item, const QList<Modifier> &mods = {}, const QString &note = {});
    // A line whose save is running, or whose save's outcome is not known yet: what was sent of it is
    // what the server has or will have, so its quantity, price and note are not changed here.
    bool isLineSaving(const CartItemPtr &line) const;
    // Each refuses (false, nothing changed) a line that isLineSaving: the change would never reach the
    // server, which keeps the line as it was sent.
    bool updateQty(const CartItemPtr &line, int qty); // 0 or less removes the line
    bool setLineNote(const CartItemPtr &line, const QString &note);
    bool setLinePrice(const CartItemPtr &line, std::optional<double> price, std::optional<QString> pin = std::nullopt);
    bool removeFromCart(const CartItemPtr &line);

    // ---- Vouchers, discount, customer (each starts a discount preview)

    void setLineVoucher(const CartItemPtr &line, std::optional<QString> voucherId);
    QList<RetailVoucher> lineVoucherOptionsFor(const CartItemPtr &line) const;
    void setOrderVoucher(std::optional<QString> voucherId);
    QList<RetailVoucher> orderVoucherOptions() const;
    void setDiscount(double amount);
    void setCustomer(std::optional<Json> customer);

    // ---- Combos

    QList<RetailVoucher> comboVouchers() const;
    // `picks`: each chosen product with its quantity per combo, in the picker's order.
    void applyCombo(const RetailVoucher &voucher, const QList<std::pair<Sku, int>> &picks, int count);
    // Combo key -> its lines in cart order, keys in order of first appearance.
    QList<std::pair<QString, QList<CartItemPtr>>> comboItemGroups() const;
    QStringList selectedComboIds() const;
    QCoro::Task<> removeCombo(QString comboKey, std::optional<QString> managerPin, QString reason);
    bool _hasActivePromoSelection() const;

    // ---- Totals, in đồng, computed on each read

    double cartSubtotal() const;
    double cartTotal() const;
    double cartVat() const;
    double displayTotal() const;
    double displayDiscount() const;

    // ---- Saving and order operations

    bool isSubmitting() const { return m_isSubmitting; }
    // Completes when the cart has been saved; joins the running drain when there is one. Fails with
    // the failure of the pass it waited for.
    QCoro::Task<> submitOrder();
    // True when the open bill holds lines not saved yet.
    bool hasUnsavedLines() const;
    // Lets the saves still out end (and saves what is unsaved) before the session goes; never fails,
    // a failure is reported through saveFailed while the session can still show it.
    QCoro::Task<> finishSaves();
    QCoro::Task<> refreshDiscountPreview();
    QCoro::Task<> reloadActiveOrder();
    // Reads the open order again and applies it, keeping the lines not saved yet; no floor load. With
    // `preview`, a chosen promotion is priced again for it. Skipped while a save runs (its reply brings
    // the order) and when the bill changed while the read was out. Failures are passed on.
    QCoro::Task<> refreshActiveOrder(bool preview = true);
    // True while a save of unknown outcome is not settled: no reply, and no read of the order has shown
    // its lines yet. Its lines are not sent again on their own; the next pass repeats that very save
    // with its request key, so the server answers the first one's result instead of adding them twice.
    bool hasUnsureSave() const { return m_unsure.has_value(); }
    QCoro::Task<> confirmActiveOrder();
    QCoro::Task<> cancelCartItem(CartItemPtr line, std::optional<QString> managerPin = std::nullopt,
                                 QString reason = QStringLiteral("Nhân viên hủy"));
    QCoro::Task<> cancelCartItems(QList<CartItemPtr> lines, std::optional<QString> managerPin, QString reason);
    QCoro::Task<> splitActiveOrder(QStringList lineIds);
    QCoro::Task<> mergeSelectedTable(QString targetTableId);
    QCoro::Task<> moveSelectedTable(QString targetTableId);

    // ---- Cash shift and drawer (pos_shift.cpp)

    // The last shift state reply (none before the first successful load) and the open shift in it.
    const std::optional<Json> &shiftState() const { return m_shiftState; }
    const std::optional<Shift> &currentShift() const { return m_currentShift; }
    // Views of the stored reply, computed on each read.
    std::optional<Json> rawShift() const;
    Json shiftReport() const;
    Json dayReport() const;
    qint64 openingSuggestion() const;
    QList<qint64> shiftDenominations() const;
    Json shiftLabels() const; // objects with "key" and "label", at least one

    // Never fails; emits shiftChanged and changed once at its end, also after a failure.
    QCoro::Task<> loadShift();
    QCoro::Task<Json> getCashDrawer();
    // `counts`: denomination text -> notes counted. One open and one close at a time (PosBusyError).
    QCoro::Task<> openShiftCounts(Json counts, qint64 openingCash, QString shiftKey, bool cashManual);
    QCoro::Task<> closeShiftCounts(Json counts, qint64 closingCash, QString shiftKey,
                                   std::optional<QString> managerOverridePin = std::nullopt);
    QCoro::Task<Json> createCashExpense(Json body);
    QCoro::Task<Json> createCashReimbursement(Json body);

    // Runs `body` (a callable giving a QCoro::Task) unless an operation with the same key is running,
    // in which case it fails at once with PosBusyError; after dispose with PosStateError.
    template<typename Body>
    auto singleFlight(QString key, Body body) -> QCoro::Task<typename std::invoke_result_t<Body &>::value_type>;
    bool isInFlight(const QString &key) const { return m_inFlightKeys.contains(key); }

    // Ends the provider: no more notifications, singleFlight refuses work. A running save goes on.
    void dispose();
    bool isDisposed() const { return m_disposed; }

signals:
    void changed();

    void floorChanged();        // tables and zones
    void floorLoadingChanged();
    void selectedZoneChanged();
    void menuChanged();         // categories and menu items
    void vouchersChanged();
    void operationsConfigChanged();
    void selectedTableChanged();
    void orderChanged();        // order id, bill number, discount, customer, voucher choices
    void cartReset();
    void cartLineInserted(int row);
    void cartLineRemoved(int row);
    void cartLineChanged(int row);
    void totalsChanged();
    void submittingChanged();
    void discountPreviewChanged();
    void previewingDiscountChanged();

    // Lines the server refused to save were dropped from the cart; shown as an error notice.
    void linesNotSaved(const QString &title, const QString &body);
    // A save failed; its lines stay on the bill, unsaved. `message` is the failure's own text.
    void saveFailed(const QString &message);
    void shiftChanged();

private:
    enum Change : quint32 {
        FloorChange = 1u << 0,
        FloorLoadingChange = 1u << 1,
        ZoneChange = 1u << 2,
        MenuChange = 1u << 3,
        VouchersChange = 1u << 4,
        ConfigChange = 1u << 5,
        TableChange = 1u << 6,
        OrderChange = 1u << 7,
        CartResetChange = 1u << 8,
        TotalsChange = 1u << 9,
        SubmittingChange = 1u << 10,
        PreviewChange = 1u << 11,
        PreviewingChange = 1u << 12,
    };
    void mark(quint32 changes) { m_pending |= changes; }
    // Emits the signals of what changed since the last call, then changed().
    void notify();
    void emitRow(void (PosProvider::*signal)(int), int row);

    using LinePtr = std::shared_ptr<CartItem>;
    int indexOf(const CartItem *line) const;
    void removeAt(int row);
    void clearPinWithoutOverride();
    // Takes "paid_total" of an order object just applied; one without it keeps what was known of the
    // same order.
    void readPaidTotal(const Json &order, const std::optional<QString> &previousOrderId);
    void startDiscountPreview();

    // _applyOrderDetails, dropping the unsaved lines in `drop` (sent already, known to be on the order).
    // With `keepChoice` the bill's customer and discount stay: the order read is older than them.
    void applyOrder(const Json &order, const QSet<const CartItem *> &drop, bool keepChoice = false);

    QCoro::Task<> _drainSubmitQueue();
    QCoro::Task<> _submitOrderOnce();
    // Applies a save reply to the lines that were sent (`sentItems` as they were sent). True when the
    // reply holds lines that could not be told apart, so the order must be reloaded; `unpaired` then
    // lists the sent lines the reply gave no id to.
    bool _mergeSubmittedItems(const Json &reply, const QList<LinePtr> &sent, const QList<Json> &sentItems,
                              QSet<const CartItem *> &unpaired);
    QCoro::Task<> reloadAfterSave(QSet<const CartItem *> unpaired);
    // One save request of `sent` (their items `sentItems`) with `body` under `key`, its reply applied.
    // A reply that never came leaves the save in doubt (m_unsure) and is passed on unless a read-back
    // settled it.
    QCoro::Task<> sendSave(Json body, QString key, QList<LinePtr> sent, QList<Json> sentItems);
    // After a save of unknown outcome: reads the order back and takes the server's lines that match
    // what was sent as ours (never sending them twice). True when that showed every sent line; an
    // order without them leaves the save in doubt (the save may still be on its way).
    QCoro::Task<bool> settleUnsureSave();
    // When `order` is the order of a save in doubt and holds some of its lines: puts those into
    // `adopted` and ends the doubt (the save was recorded; what it lacks the server left out). Gives
    // how many sent lines it does not hold, -1 when it is another order or holds none of them (the
    // doubt stays).
    int adoptUnsure(const Json &order, QSet<const CartItem *> &adopted);
    // Combo membership of saved lines, kept by line id so reloads of an order keep its combos.
    void rememberCombos();
    void restoreCombos(CartItem &line) const;
    // A line sent by a save whose reply never came: it may be on the order already, so it keeps the
    // quantity that was sent.
    bool sentUnsure(const LinePtr &line) const;
    QCoro::Task<> moveOrMerge(QString targetTableId, bool merge);

    QPointer<ApiService> m_api;

    QList<Zone> m_zones;
    QList<TableModel> m_tables;
    QList<Category> m_categories;
    QList<MenuItem> m_menuItems;
    QHash<QString, qsizetype> m_menuRowOfId; // built off this thread with the rows
    std::optional<Json> m_operationsConfig;
    QList<RetailVoucher> m_activeVouchers;
    QString m_selectedZone = QStringLiteral("all");
    bool m_isLoadingFloor = false;

    std::optional<TableModel> m_selectedTable;
    QList<LinePtr> m_cart;
    std::optional<QString> m_activeOrderId;
    std::optional<QString> m_activeBillNo;
    double m_discount = 0;
    double m_paidTotal = 0;
    std::optional<QString> m_priceOverridePin;
    std::optional<Json> m_customer;
    std::optional<QString> m_orderVoucherId;
    Json m_lineVouchers = Json::object();
    std::optional<Json> m_discountPreview;
    bool m_isPreviewingDiscount = false;
    int m_comboSeq = 0;

    bool m_isSubmitting = false;
    bool m_submitRunning = false;
    bool m_submitAgain = false;
    QList<Completer> m_submitWaiters;
    QSet<const CartItem *> m_sending; // lines of the running pass
    // A save whose reply never came: what was sent (the very body, under its request key), for which
    // table selection and order.
    struct UnsureSave {
        quint64 gen = 0;
        std::optional<QString> orderId;
        QString tableId;
        QList<LinePtr> lines;
        QList<Json> items;
        Json body;
        QString key;
    };
    std::optional<UnsureSave> m_unsure;
    // The request key of the cart's saves: one per save request, repeated only for that request.
    RequestKey m_saveKey{QStringLiteral("ord_")};
    // A split opens an order: pressed again for the same lines while the first's outcome is unknown,
    // it goes under the same key.
    RequestKey m_splitKey{QStringLiteral("split_")};
    struct ComboMark {
        QString key;
        std::optional<QString> label;
    };
    QHash<QString, ComboMark> m_comboByLine;
    QSet<QString> m_inFlightKeys;
    bool m_disposed = false;

    // Grows with every change of the bill's saved state (an order applied, a save sent): a read of the
    // order that started before it is older than the bill.
    quint64 m_orderSeq = 0;
    // The cashier's customer and discount: changes made, and the newest change a preview put on the
    // order. Until it is there, an order read or save reply keeps them: the server's copy predates them.
    quint64 m_choiceEdits = 0;
    quint64 m_choiceSaved = 0;
    bool choiceUnsaved() const { return m_choiceEdits != m_choiceSaved; }
    // An order object's customer and discount, unless the cashier's own are still to be saved onto it.
    void readChoice(const Json &order, const std::optional<QString> &previousOrderId, bool keep = false);
    // Grows with every table selection: replies for an earlier selection are not applied.
    quint64 m_tableGen = 0;
    // Open while the selected table's order is loading; a save pass waits for it, or it would open a
    // second order for the table.
    std::optional<Completer> m_orderLoad;
    // Grows with every preview and table selection: only the newest preview reply is applied.
    quint64 m_previewSeq = 0;
    // Floor loads may overlap: an older reply never replaces a newer floor.
    quint64 m_floorSeq = 0;
    quint64 m_floorApplied = 0;
    int m_floorLoads = 0;

    quint32 m_pending = 0;

    std::optional<Json> m_shiftState;
    std::optional<Shift> m_currentShift;
    QCoro::Task<> sendShiftCounts(bool open, Json counts, qint64 cash, QString shiftKey, bool cashManual,
                                  std::optional<QString> managerOverridePin);
    QCoro::Task<Json> recordDrawerEntry(bool expense, Json body);
};

QString posBusyText();

template<typename Body>
auto PosProvider::singleFlight(QString key, Body body)
    -> QCoro::Task<typename std::invoke_result_t<Body &>::value_type>
{
    using T = typename std::invoke_result_t<Body &>::value_type;
    if (m_disposed)
        throw PosStateError("Provider đã dispose.");
    if (m_inFlightKeys.contains(key))
        throw PosBusyError(posBusyText().toStdString());
    m_inFlightKeys.insert(key);
    const QPointer<PosProvider> self(this);
    try {
        if constexpr (std::is_void_v<T>) {
            co_await body();
            if (self)
                m_inFlightKeys.remove(key);
        } else {
            T result = co_await body();
            if (self)
                m_inFlightKeys.remove(key);
            co_return result;
        }
    } catch (...) {
        if (self)
            m_inFlightKeys.remove(key);
        throw;
    }
}
