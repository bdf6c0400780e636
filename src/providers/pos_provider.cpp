// The order state: loads, the open table, cart lines, vouchers, combos and totals. Saving and the
// order operations are in pos_submit_queue.cpp.
#include "providers/pos_provider.h"

#include "l10n.h"
#include "providers/pos_order_lines.h"
#include "providers/pos_totals.h"
#include "services/api/pos_api.h"
#include "services/api/retail_api.h"
#include "services/api_service.h"
#include "utils/free_off_thread.h"
#include "utils/json_read.h"
#include "utils/off_thread.h"

#include <QThread>
#include <QTimer>
#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <memory>

namespace {

// Where each dish of a menu is, found on a worker: a menu of tens of thousands of dishes takes longer
// to index than a frame. The list is shared, not copied.
QCoro::Task<QHash<QString, qsizetype>> menuRowsById(QList<MenuItem> items)
{
    // Held by a shared pointer because the worker's lambda and this coroutine both use the hash:
    // the worker fills it, and the coroutine reads it only after the await below.
    auto index = std::make_shared<QHash<QString, qsizetype>>();
    auto indexing = runOffThread([index, items = std::move(items)]() mutable {
        index->reserve(items.size());
        // A repeated id overwrites the earlier entry, so the last row wins: ids A, B, A give A ->
        // 2 and B -> 1.
        for (qsizetype i = 0; i < items.size(); ++i)
            index->insert(items[i].id, i);
        // Lets go of the worker's hold on the list while still on the worker, instead of leaving
        // it to whichever thread destroys the lambda.
        items = {};
    });
    co_await indexing;
    QHash<QString, qsizetype> out = std::move(*index);
    co_return out;
}

} // namespace

QString posBusyText()
{
    return t(QStringLiteral("Đang xử lý, vui lòng chờ trong giây lát."));
}

PosProvider::PosProvider(ApiService *api, QObject *parent) : QObject(parent), m_api(api) {}

PosProvider::~PosProvider()
{
    // Callers still waiting for a pass must not wait forever for an object that is gone.
    const auto gone = std::make_exception_ptr(PosStateError("Provider đã dispose."));
    // Those waiting for a save get an exception, since their lines were not confirmed; those
    // waiting for an order load are released without one.
    for (Completer &w : m_submitWaiters)
        w.complete(gone);
    if (m_orderLoad)
        m_orderLoad->complete();
}

ApiService *PosProvider::api() const { return m_api; }

void PosProvider::notify()
{
    // The mask is taken and zeroed before the first signal. A slot that changes the provider marks
    // new bits and calls notify() itself, and neither call repeats the other's signals.
    const quint32 c = std::exchange(m_pending, 0u);
    // After dispose the marks are still consumed but nothing is emitted.
    if (m_disposed)
        return;
    if (c & FloorChange)
        emit floorChanged();
    if (c & FloorLoadingChange)
        emit floorLoadingChanged();
    if (c & ZoneChange)
        emit selectedZoneChanged();
    if (c & MenuChange)
        emit menuChanged();
    if (c & VouchersChange)
        emit vouchersChanged();
    if (c & ConfigChange)
        emit operationsConfigChanged();
    if (c & TableChange)
        emit selectedTableChanged();
    if (c & OrderChange)
        emit orderChanged();
    if (c & CartResetChange)
        emit cartReset();
    if (c & PreviewChange)
        emit discountPreviewChanged();
    if (c & PreviewingChange)
        emit previewingDiscountChanged();
    if (c & TotalsChange)
        emit totalsChanged();
    if (c & SubmittingChange)
        emit submittingChanged();
    // Sent on each call that gets here, even when no bit was marked, so listeners must not take it
    // as proof of a change.
    emit changed();
}

void PosProvider::emitRow(void (PosProvider::*signal)(int), int row)
{
    // Row signals are not batched like the others: a row number is only right for the cart as it
    // is at this moment, so two row changes held back until notify() could point at wrong rows.
    // Callers change m_cart first, then call this, and finish with notify(), which sends the
    // totals signal marked here.
    mark(TotalsChange);
    if (!m_disposed)
        emit(this->*signal)(row);
}

// ---- Loads

QCoro::Task<> PosProvider::loadFloor()
{
    // The provider can be destroyed while the coroutine is suspended. After each co_await, also
    // when it threw, `self` is tested before a member is touched.
    const QPointer<PosProvider> self(this);
    // Loads are numbered in the order they start. If load 2 replies before load 1, m_floorApplied
    // becomes 2 and the reply of load 1 fails the test 1 > 2 and is ignored; in the other order
    // both are applied.
    const quint64 seq = ++m_floorSeq;
    ++m_floorLoads;
    // Only the first of several overlapping loads raises the flag, so the loading signal goes out
    // once.
    if (!m_isLoadingFloor) {
        m_isLoadingFloor = true;
        mark(FloorLoadingChange);
    }
    notify();
    try {
        if (!m_api)
            throw std::runtime_error("no server client");
        const Json rows = co_await m_api->pos().getTables();
        if (!self)
            co_return;
        if (seq > m_floorApplied) {
            QList<TableModel> tables;
            for (const Json &row : rows) {
                if (row.is_object())
                    tables.append(TableModel::fromJson(row));
            }
            m_floorApplied = seq;
            m_tables = tables;
            m_zones = Zone::fromTables(rows);
            mark(FloorChange);
            // The selected table is a copy, not a reference into the list, so it is refreshed by
            // id. When the new floor no longer has that id the old copy stays selected.
            if (m_selectedTable) {
                const QString id = m_selectedTable->id;
                const auto fresh = std::find_if(m_tables.cbegin(), m_tables.cend(),
                                                [&](const TableModel &t) { return t.id == id; });
                if (fresh != m_tables.cend() && !(*fresh == *m_selectedTable)) {
                    m_selectedTable = *fresh;
                    mark(TableChange);
                }
            }
        }
    } catch (...) {
        if (!self)
            co_return;
    }
    // Reached after success and failure alike. With two overlapping loads the counter goes 1, 2,
    // 1, 0, and the flag drops only with the last one; an exit that skipped this would leave the
    // floor loading for good.
    if (--m_floorLoads == 0 && m_isLoadingFloor) {
        m_isLoadingFloor = false;
        mark(FloorLoadingChange);
    }
    notify();
}

QCoro::Task<> PosProvider::loadMenu()
{
    const QPointer<PosProvider> self(this);
    notify();
    try {
        if (!m_api)
            throw std::runtime_error("no server client");
        const Json categories = co_await m_api->pos().getCategories();
        if (!self)
            co_return;
        QList<Category> parsedCategories;
        for (const Json &row : categories) {
            if (row.is_object())
                parsedCategories.append(Category::fromJson(row));
        }
        // Stored before the dishes are asked for: if the dish request fails, the new categories
        // stay, next to the previous dishes, and the notify() at the end still announces them.
        m_categories = parsedCategories;
        mark(MenuChange);

        auto reading = m_api->pos().getMenuItems();
        QList<MenuItem> parsedItems = co_await reading;
        if (!self) {
            freeOffThread(std::move(parsedItems));
            co_return;
        }
        // The index is built before either member is replaced. The two exchanges below then run
        // without a suspension between them, so menuItem() cannot look up a row of one menu in the
        // list of another.
        auto indexing = menuRowsById(parsedItems);
        QHash<QString, qsizetype> rowOfId = co_await indexing;
        if (!self) {
            freeOffThread(std::move(parsedItems));
            freeOffThread(std::move(rowOfId));
            co_return;
        }
        // The menu read before may hold tens of thousands of dishes: it is freed off this thread.
        freeOffThread(std::exchange(m_menuItems, std::move(parsedItems)));
        freeOffThread(std::exchange(m_menuRowOfId, std::move(rowOfId)));
        mark(MenuChange);
    } catch (...) {
        if (!self)
            co_return;
    }
    notify();
}

const MenuItem *PosProvider::menuItem(const QString &id) const
{
    // The pointer leads into m_menuItems and is good only until loadMenu() replaces that list; do
    // not keep it across a co_await.
    const auto it = m_menuRowOfId.constFind(id);
    return it == m_menuRowOfId.cend() ? nullptr : &m_menuItems.at(*it);
}

QCoro::Task<> PosProvider::loadOperationsConfig()
{
    const QPointer<PosProvider> self(this);
    try {
        if (!m_api)
            co_return;
        const Json config = co_await m_api->pos().getOperationsConfig();
        if (!self)
            co_return;
        m_operationsConfig = config;
        mark(ConfigChange);
        notify();
    } catch (...) {
    }
}

QCoro::Task<> PosProvider::loadActiveVouchers()
{
    const QPointer<PosProvider> self(this);
    try {
        if (!m_api)
            co_return;
        const Json rows = co_await m_api->retail().getActiveVouchers();
        if (!self)
            co_return;
        QList<RetailVoucher> vouchers;
        for (const Json &row : rows) {
            if (row.is_object())
                vouchers.append(RetailVoucher::fromJson(row));
        }
        m_activeVouchers = vouchers;
        mark(VouchersChange);
        notify();
    } catch (...) {
    }
}

void PosProvider::selectZone(const QString &zone)
{
    if (m_selectedZone != zone) {
        m_selectedZone = zone;
        mark(ZoneChange);
    }
    notify();
}

// ---- The open table

bool PosProvider::hasUnsavedLines() const
{
    return std::any_of(m_cart.cbegin(), m_cart.cend(), [](const LinePtr &l) { return !l->persisted(); });
}

QCoro::Task<> PosProvider::finishSaves()
{
    // A running pass is waited for even when the cart shows no unsaved line; without a table, or
    // with nothing running or unsaved, there is nothing to wait for.
    if (!m_selectedTable || (!m_submitRunning && !hasUnsavedLines()))
        co_return;
    try {
        auto saving = submitOrder();
        co_await saving;
    } catch (...) {
        // Reported through saveFailed.
    }
}

QCoro::Task<> PosProvider::selectTable(std::optional<TableModel> table, bool dropUnsaved)
{
    const QPointer<PosProvider> self(this);
    // Lines are saved while their table is still the selected one, so this has to come before the
    // reset further down.
    if (!dropUnsaved && m_selectedTable && (m_submitRunning || hasUnsavedLines())) {
        // The cashier's lines reach their own order before its bill is left.
        const quint64 before = m_tableGen;
        try {
            auto saving = submitOrder();
            co_await saving;
        } catch (...) {
            co_return; // the bill stays, with its unsaved lines; saveFailed said why
        }
        // If two selections wait for the same save, the one that resumes first raises m_tableGen
        // and the other stops here instead of resetting the bill just opened.
        if (!self || before != m_tableGen)
            co_return; // somebody opened another bill meanwhile
    }
    const quint64 gen = ++m_tableGen;
    ++m_previewSeq; // a preview still running belongs to the bill being closed

    // Has to run before the cart is cleared, as it reads the combo marks from the lines; reopening
    // this order later puts them back.
    rememberCombos();
    m_selectedTable = table;
    m_cart.clear();
    // The set holds bare addresses and owns nothing, so it is emptied together with the cart it
    // refers to.
    m_sending.clear();
    m_unsure.reset();
    m_saveKey.answered(); // a save of the bill left is not repeated for the next one
    m_activeOrderId.reset();
    m_activeBillNo.reset();
    m_customer.reset();
    m_orderVoucherId.reset();
    m_lineVouchers = Json::object();
    m_discountPreview.reset();
    m_isPreviewingDiscount = false;
    m_discount = 0;
    m_choiceSaved = m_choiceEdits; // a choice not saved goes with its bill
    m_paidTotal = 0;
    mark(TableChange | OrderChange | CartResetChange | TotalsChange | PreviewChange | PreviewingChange);

    // Whoever waited for the previous table's order goes on and looks at the new selection.
    if (m_orderLoad) {
        m_orderLoad->complete();
        m_orderLoad.reset();
    }
    const bool loads = table && table->orderId && m_api;
    // A local handle is kept because m_orderLoad can be replaced by a later selection, or vanish
    // with the provider, while the order is being read.
    Completer gate;
    if (loads)
        m_orderLoad = gate; // before the notification: a listener may save at once
    notify();
    if (!loads)
        co_return;

    std::optional<Json> order;
    try {
        order = co_await m_api->pos().getOrder(*table->orderId);
    } catch (...) {
        // The bill stays empty; the table can still take a new order.
    }
    // Completed before the `self` test and after a failed read too, otherwise a save pass waiting
    // for the load would stay suspended. It works on the local handle, so it needs no living
    // provider.
    gate.complete();
    if (!self)
        co_return;
    // Only this call's own gate is removed. A newer selection may have put its gate there, and its
    // load is still running.
    if (m_orderLoad && *m_orderLoad == gate)
        m_orderLoad.reset();
    if (!order || gen != m_tableGen)
        co_return; // another table was opened meanwhile: this order is not its bill
    _applyOrderDetails(*order);
    notify();
    // A customer or discount picked while the order loaded could not be priced yet: it goes now.
    if (choiceUnsaved())
        startDiscountPreview();
}

void PosProvider::_applyOrderDetails(const Json &order)
{
    applyOrder(order, {});
}

void PosProvider::readPaidTotal(const Json &order, const std::optional<QString> &previousOrderId)
{
    // Relies on m_activeOrderId being the new id already. A negative amount counts as 0. When the
    // field is missing, 50000 known for order A stays if the order is still A and becomes 0 if it
    // is now B.
    if (const Json *paid = findPresent(order, "paid_total"))
        m_paidTotal = std::max(0.0, _doubleValue(*paid));
    else if (m_activeOrderId != previousOrderId)
        m_paidTotal = 0;
}

void PosProvider::readChoice(const Json &order, const std::optional<QString> &previousOrderId, bool keep)
{
    // Three outcomes when the cashier's choice is to be kept: no order before (the bill just got
    // its id) or the same order leaves customer and discount alone, while a different order id
    // gives the choice up. With edits 3 and saved 2, going from A to B sets saved to 3 and reads
    // B's own values below.
    if (keep || choiceUnsaved()) {
        if (!previousOrderId || previousOrderId == m_activeOrderId)
            return;
        m_choiceSaved = m_choiceEdits; // another order (a split) has its own
    }
    m_discount = _doubleValue(at(order, "discount"));
    m_customer = _readCustomer(order);
}

void PosProvider::applyOrder(const Json &order, const QSet<const CartItem *> &dropped, bool keepChoice)
{
    // Raised at the start so that a read of the order begun earlier can be recognised as older
    // than what is applied here.
    ++m_orderSeq;
    // Lines of a save in doubt that the order holds are the order's now: kept unsaved they would be
    // sent a second time.
    QSet<const CartItem *> drop = dropped;
    adoptUnsure(order, drop);
    // Taken before the id is overwritten: readPaidTotal() and readChoice() both compare the old id
    // with the new one to tell a reload from a change of order.
    const std::optional<QString> previousOrderId = m_activeOrderId;
    m_activeOrderId = idOrNone(at(order, "id"));
    readPaidTotal(order, previousOrderId);
    m_activeBillNo = textOrNone(at(order, "bill_no"));
    readChoice(order, previousOrderId, keepChoice);

    // The order's lines arrive as new objects without the marks set here, so these are stored by
    // line id first and put back by restoreCombos() below.
    rememberCombos();
    QList<LinePtr> cart;
    const QList<CartItem> loaded = cartLinesFromOrder(order, m_menuItems);
    for (const CartItem &line : loaded) {
        // Saved lines become new objects on each application. A caller still holding the former
        // object gets -1 from rowOf() and a refusal from the edit methods, while unsaved lines
        // keep their identity.
        auto kept = std::make_shared<CartItem>(line);
        restoreCombos(*kept);
        cart.append(kept);
    }
    // A line not saved yet is not on the order: dropping it here would lose it before its save.
    for (const LinePtr &line : std::as_const(m_cart)) {
        if (!line->persisted() && !drop.contains(line.get()))
            cart.append(line);
    }
    m_cart = cart;
    mark(OrderChange | CartResetChange | TotalsChange);
}

void PosProvider::rememberCombos()
{
    // Line ids are the server's and unique, so a mark never reaches another order's line.
    for (const LinePtr &line : std::as_const(m_cart)) {
        if (line->persisted() && line->comboKey)
            m_comboByLine.insert(line->id, ComboMark{*line->comboKey, line->comboLabel});
    }
}

void PosProvider::restoreCombos(CartItem &line) const
{
    const auto found = m_comboByLine.constFind(line.id);
    // Unsaved lines have no id to look up; such a line, or one without a stored mark, is left as
    // it is.
    if (line.id.isEmpty() || found == m_comboByLine.cend())
        return;
    line.comboKey = found->key;
    line.comboLabel = found->label;
}

// ---- Cart lines

QList<CartItemPtr> PosProvider::cart() const
{
    // The list is a snapshot but the lines are shared: later additions do not show in it, later
    // changes of a line's quantity or note do.
    QList<CartItemPtr> out;
    out.reserve(m_cart.size());
    for (const LinePtr &line : m_cart)
        out.append(line);
    return out;
}

CartItemPtr PosProvider::cartLine(int row) const
{
    // A row out of range gives null, so a view asking with an outdated row does no harm.
    return row >= 0 && row < m_cart.size() ? m_cart[row] : nullptr;
}

int PosProvider::rowOf(const CartItemPtr &line) const
{
    return indexOf(line.get());
}

int PosProvider::indexOf(const CartItem *line) const
{
    if (!line)
        return -1;
    for (int i = 0; i < m_cart.size(); ++i) {
        if (m_cart[i].get() == line)
            return i;
    }
    return -1;
}

void PosProvider::removeAt(int row)
{
    // The row must be valid; callers take it from indexOf(). The line leaves the cart before the
    // signal, so a slot already sees the shorter list, and notify() is left to the caller.
    m_cart.removeAt(row);
    emitRow(&PosProvider::cartLineRemoved, row);
}

bool PosProvider::sentUnsure(const LinePtr &line) const
{
    return m_unsure && m_unsure->lines.contains(line);
}

bool PosProvider::isLineSaving(const CartItemPtr &line) const
{
    // A saved line has its outcome, so it counts as not saving even if a set below still names it.
    if (!line || line->persisted())
        return false;
    if (m_sending.contains(line.get()))
        return true;
    // Compared by address because the caller holds a pointer to a const line and the stored ones
    // are not const.
    return m_unsure && std::any_of(m_unsure->lines.cbegin(), m_unsure->lines.cend(),
                                   [&](const LinePtr &sent) { return sent.get() == line.get(); });
}

CartItemPtr PosProvider::addToCart(const MenuItem &item, const QList<Modifier> &mods, const QString &note)
{
    for (int i = 0; i < m_cart.size(); ++i) {
        const LinePtr &line = m_cart[i];
        // A saved line, or one whose save is running, keeps the quantity that was sent; a combo's line
        // keeps its combo's quantity.
        if (line->persisted() || m_sending.contains(line.get()) || line->comboKey || sentUnsure(line))
            continue;
        // The first line with the same dish, modifiers and note takes the extra one; if any of
        // them differs a new line is appended at the end.
        if (line->menuItem.id == item.id && _areModifiersEqual(line->mods, mods) && line->note == note) {
            line->qty += 1;
            emitRow(&PosProvider::cartLineChanged, i);
            notify();
            return line;
        }
    }
    auto line = std::make_shared<CartItem>();
    line->menuItem = item;
    line->qty = 1;
    line->mods = mods;
    line->note = note;
    m_cart.append(line);
    emitRow(&PosProvider::cartLineInserted, int(m_cart.size()) - 1);
    notify();
    return line;
}

bool PosProvider::updateQty(const CartItemPtr &line, int qty)
{
    // A null line or one no longer in the cart gives -1 and is refused. The change goes through
    // m_cart[row], since callers only hold a const view of the line.
    const int row = indexOf(line.get());
    if (row < 0 || isLineSaving(line))
        return false;
    if (qty > 0) {
        m_cart[row]->qty = qty;
        emitRow(&PosProvider::cartLineChanged, row);
    } else {
        removeAt(row);
    }
    notify();
    return true;
}

bool PosProvider::setLineNote(const CartItemPtr &line, const QString &note)
{
    const int row = indexOf(line.get());
    if (row < 0 || isLineSaving(line))
        return false;
    m_cart[row]->note = note.trimmed();
    emitRow(&PosProvider::cartLineChanged, row);
    notify();
    return true;
}

void PosProvider::clearPinWithoutOverride()
{
    // One PIN serves the whole cart, so it is kept as long as a single line still has an
    // overridden price and forgotten with the last one.
    const bool anyOverride =
        std::any_of(m_cart.cbegin(), m_cart.cend(), [](const LinePtr &l) { return l->hasPriceOverride(); });
    if (!anyOverride)
        m_priceOverridePin.reset();
}

bool PosProvider::setLinePrice(const CartItemPtr &line, std::optional<double> price, std::optional<QString> pin)
{
    const int row = indexOf(line.get());
    if (row < 0 || isLineSaving(line))
        return false;
    m_cart[row]->price = price;
    // A call without a PIN, or with an empty one, keeps the PIN entered for an earlier line. An
    // empty `price` takes the line's override away and stores no PIN.
    if (price && pin && !pin->isEmpty())
        m_priceOverridePin = pin;
    clearPinWithoutOverride();
    emitRow(&PosProvider::cartLineChanged, row);
    notify();
    return true;
}

bool PosProvider::removeFromCart(const CartItemPtr &line)
{
    const int row = indexOf(line.get());
    if (row < 0 || isLineSaving(line))
        return false;
    // Removed before the PIN check, which would otherwise still count this line's override.
    removeAt(row);
    clearPinWithoutOverride();
    notify();
    return true;
}

// ---- Vouchers, discount, customer

void PosProvider::startDiscountPreview()
{
    // Runs on its own; it never fails.
    auto running = refreshDiscountPreview();
    // A QCoro task starts at once and goes on after its Task object is destroyed, so dropping it
    // here does not stop the preview.
    Q_UNUSED(running);
}

void PosProvider::setLineVoucher(const CartItemPtr &line, std::optional<QString> voucherId)
{
    // The choices are keyed by the server's line id, which an unsaved line does not have yet.
    if (!line || !line->persisted())
        return;
    const std::string key = sstr(line->id);
    // No voucher or an empty id erases the entry instead of storing a blank, so a non-empty map
    // means that a line voucher is chosen.
    if (voucherId && !voucherId->isEmpty())
        m_lineVouchers[key] = sstr(*voucherId);
    else
        m_lineVouchers.erase(key);
    mark(OrderChange);
    notify();
    startDiscountPreview();
}

QList<RetailVoucher> PosProvider::lineVoucherOptionsFor(const CartItemPtr &line) const
{
    QList<RetailVoucher> out;
    if (!line || !line->menuItem.isRetail)
        return out;
    for (const RetailVoucher &v : m_activeVouchers) {
        if ((v.isSku() || v.isAllSku()) && v.appliesToSku(line->menuItem.id))
            out.append(v);
    }
    return out;
}

void PosProvider::setOrderVoucher(std::optional<QString> voucherId)
{
    m_orderVoucherId = voucherId;
    mark(OrderChange);
    notify();
    startDiscountPreview();
}

QList<RetailVoucher> PosProvider::orderVoucherOptions() const
{
    QList<RetailVoucher> out;
    for (const RetailVoucher &v : m_activeVouchers) {
        if (v.isOrder())
            out.append(v);
    }
    return out;
}

void PosProvider::setDiscount(double amount)
{
    m_discount = amount;
    // Counted before the preview starts: from here until the change is on the order, readChoice()
    // keeps this amount against an order read that still carries the old one.
    ++m_choiceEdits;
    mark(OrderChange | TotalsChange);
    notify();
    startDiscountPreview();
}

void PosProvider::setCustomer(std::optional<Json> customer)
{
    m_customer = std::move(customer);
    // Shares the counter with the discount, so a customer not yet saved also protects the
    // discount, and the other way round.
    ++m_choiceEdits;
    mark(OrderChange);
    notify();
    startDiscountPreview();
}

// ---- Combos

QList<RetailVoucher> PosProvider::comboVouchers() const
{
    QList<RetailVoucher> out;
    for (const RetailVoucher &v : m_activeVouchers) {
        if (v.isCombo() && v.comboQty > 0)
            out.append(v);
    }
    return out;
}

void PosProvider::applyCombo(const RetailVoucher &voucher, const QList<std::pair<Sku, int>> &picks, int count)
{
    QList<std::pair<Sku, int>> kept;
    for (const auto &pick : picks) {
        if (pick.second > 0)
            kept.append(pick);
    }
    // Nothing usable was picked: returns before a sequence number is used or a signal sent.
    if (kept.isEmpty() || count < 1)
        return;
    // The number keeps two uses of one voucher apart: V7 applied twice can give V7#3 and V7#4, two
    // groups that are shown and removed separately. selectedComboIds() cuts at the '#'.
    const QString key = voucher.id + QLatin1Char('#') + QString::number(m_comboSeq);
    ++m_comboSeq;
    const QString label =
        voucher.code.isEmpty() ? voucher.name : voucher.name + QStringLiteral(" (") + voucher.code + QLatin1Char(')');
    for (const auto &[sku, perCombo] : kept) {
        auto line = std::make_shared<CartItem>();
        line->menuItem.id = sku.id;
        line->menuItem.code = sku.barcode;
        line->menuItem.name = sku.name;
        line->menuItem.price = sku.price.toDouble();
        line->menuItem.vatRate = sku.vatRate.toDouble();
        line->menuItem.categoryId = sku.category;
        line->menuItem.imageUrl = sku.image;
        line->menuItem.isRetail = true;
        line->menuItem.available = true;
        // Two of a product per combo and three combos give one line with quantity 6.
        line->qty = perCombo * count;
        line->comboKey = key;
        line->comboLabel = label;
        m_cart.append(line);
        emitRow(&PosProvider::cartLineInserted, int(m_cart.size()) - 1);
    }
    notify();
}

QList<std::pair<QString, QList<CartItemPtr>>> PosProvider::comboItemGroups() const
{
    QList<std::pair<QString, QList<CartItemPtr>>> groups;
    for (const LinePtr &line : m_cart) {
        if (!line->comboKey)
            continue;
        // A linear search over a list instead of a hash, which would lose the order in which the
        // combos appear in the cart.
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto &g) { return g.first == *line->comboKey; });
        if (group == groups.end())
            groups.append({*line->comboKey, QList<CartItemPtr>{line}});
        else
            group->second.append(line);
    }
    return groups;
}

QStringList PosProvider::selectedComboIds() const
{
    QStringList ids;
    for (const auto &group : comboItemGroups()) {
        // V7#3 and V7#4 both give V7, which is listed once.
        const QString id = group.first.section(QLatin1Char('#'), 0, 0);
        if (!ids.contains(id))
            ids.append(id);
    }
    return ids;
}

QCoro::Task<> PosProvider::removeCombo(QString comboKey, std::optional<QString> managerPin, QString reason)
{
    // Collected before cancelling, because the cancel may change m_cart; the shared pointers keep
    // the lines alive until it is done.
    QList<CartItemPtr> lines;
    for (const LinePtr &line : std::as_const(m_cart)) {
        if (line->comboKey == comboKey)
            lines.append(line);
    }
    if (lines.isEmpty())
        co_return;
    co_await cancelCartItems(lines, managerPin, reason);
}

bool PosProvider::_hasActivePromoSelection() const
{
    return m_orderVoucherId || !m_lineVouchers.empty() || !selectedComboIds().isEmpty();
}

// ---- Totals

double PosProvider::cartSubtotal() const
{
    double sum = 0;
    for (const LinePtr &line : m_cart)
        sum += line->unitPrice() * line->qty;
    return sum;
}

double PosProvider::cartTotal() const
{
    // A discount above the subtotal gives 0, not a negative bill: 100000 less 120000 shows 0.
    const double total = cartSubtotal() - m_discount;
    return total > 0 ? total : 0;
}

double PosProvider::cartVat() const
{
    QList<VatLine> lines;
    lines.reserve(m_cart.size());
    for (const LinePtr &line : m_cart)
        lines.append(VatLine{line->unitPrice() * line->qty, line->menuItem.vatRate});
    return containedVat(lines, cartSubtotal(), cartTotal());
}

double PosProvider::displayTotal() const
{
    // The preview's figure wins when it is a number; without a preview, or without a numeric total
    // in it, the cart's own sum is shown.
    if (m_discountPreview) {
        const Json &total = at(*m_discountPreview, "total");
        if (total.is_number())
            return total.get<double>();
    }
    return cartTotal();
}

double PosProvider::displayDiscount() const
{
    // Decided apart from the total: a preview that lacks only this field shows its own total next
    // to the locally set discount.
    if (m_discountPreview) {
        const Json &discount = at(*m_discountPreview, "discount");
        if (discount.is_number())
            return discount.get<double>();
    }
    return m_discount;
}

void PosProvider::dispose()
{
    // The object itself lives on, so a coroutine still running passes its `self` test and goes on
    // changing state; notify() and emitRow() just stay silent.
    m_disposed = true;
    m_inFlightKeys.clear();
    m_pending = 0;
}
