// The sale tabs of the retail counter (add, open, close), the cash-shift requirement, and the order's
// actions of the cart footer: customer, manual discount, note, the provisional receipt and the
// checkout hand-off. Sharing the tabs between devices hangs on RetailRealtimeBinding's
// pushCustomerDisplay() and saveCartRemote().
#include "api_client.h"
#include "l10n.h"
#include "providers/combo_rules.h"
#include "providers/pos_provider.h"
#include "retail_rules.h"
#include "retail_screen_state.h"
#include "screens/checkout/checkout_dialog_state.h"
#include "screens/checkout/manual_discount_dialog_state.h"
#include "screens/sales_history/sales_history_dialog_state.h"
#include "screens/shift/shift_dialog_state.h"
#include "services/api/pos_api.h"
#include "services/api/retail_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "ui/app_shell.h"
#include "utils/fmt.h"
#include "utils/log_categories.h"
#include "widgets/confirm_dialog_state.h"
#include "widgets/customer/customer_picker_dialog_state.h"
#include "widgets/dialogs/order_note_dialog_state.h"

#include <QPointer>
#include <QVariantMap>

#include <cmath>

namespace {

// Pads with zeros up to two digits and never cuts: 7 gives "07", 12 gives "12", 123 stays "123".
QString tabsTwoDigits(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Fire and forget: the other devices drop the slot; a failure changes nothing here.
QCoro::Task<> tabsClearSlot(ApiService &api, qint64 slot, QString device)
{
    // The device id is a by-value parameter because launch() lets this run on after
    // closeTabAsked() has returned; a reference to the caller's temporary would dangle by then.
    try {
        auto clearing = api.retail().clearRetailCart(int(slot), device);
        co_await clearing;
    } catch (const std::exception &) {
    }
}

} // namespace

// ---- Tabs by slot (the shared tabs' hook, snapshot and save are in retail_realtime_binding.cpp)

RetailSaleTab *RetailScreenState::tabOfSlot(qint64 slot)
{
    // The pointer leads into m_tabs, so adding or removing a tab can leave it dangling. Callers
    // therefore keep the slot number across a co_await and look the tab up again afterwards.
    for (RetailSaleTab &t : m_tabs) {
        if (t.slot == slot)
            return &t;
    }
    // Null means that no tab has this slot, for instance because it was closed while a dialog was
    // open.
    return nullptr;
}

// ---- Tabs

QVariantList RetailScreenState::tabChips() const
{
    QVariantList chips;
    for (const RetailSaleTab &t : m_tabs) {
        // True as soon as one active device is not this one: on device A, the list {A, B} gives
        // true, while {A} and an empty list give false.
        bool other = false;
        for (const QString &device : t.activeDevices)
            other = other || device != deviceId();
        chips.append(QVariantMap{
            {QStringLiteral("slot"), t.slot},
            {QStringLiteral("title"), t.title()},
            {QStringLiteral("subtitle"), t.subtitle()},
            {QStringLiteral("count"), int(t.lines.size())},
            {QStringLiteral("current"), t.slot == tab().slot},
            {QStringLiteral("payRequested"), t.payRequested},
            {QStringLiteral("otherDevice"), other},
            {QStringLiteral("fromCatalogue"), t.fromCatalogue()},
        });
    }
    return chips;
}

void RetailScreenState::addTab()
{
    if (m_closed)
        return;
    // Numbers come from the highest slot and not from the tab count: with slots 1 and 3 open and
    // m_maxSlot at 3, the new tab is 4. Counting would give 3 again, and tabOfSlot() would find
    // the older tab.
    ++m_maxSlot;
    m_tabs.append(RetailSaleTab(m_maxSlot));
    // Set before the push, because tab() resolves the current tab through m_activeSlot.
    m_activeSlot = int(m_maxSlot);
    m_realtime.pushCustomerDisplay();
    m_canonical->ensureSession();
}

void RetailScreenState::openTab(qint64 slot)
{
    if (!m_closed)
        launch(openTabAsked(slot));
}

// Switches to the slot at once, or after a question when another device has that tab open. Nothing
// of the old tab changes until the answer is yes, so a refusal leaves the screen as it was.
QCoro::Task<> RetailScreenState::openTabAsked(qint64 slot)
{
    // Opening and closing a tab draw their tickets from the same m_tabSlot. After a wait the
    // ticket is tested first, before any member of this object is read.
    const auto ticket = m_tabSlot.begin(this);
    const RetailSaleTab *target = tabOfSlot(slot);
    // A tap on the tab already shown ends here, so it asks nothing and does not leave and rejoin
    // its presence.
    if (m_closed || !target || target->slot == tab().slot)
        co_return;
    bool other = false;
    for (const QString &device : target->activeDevices)
        other = other || device != deviceId();
    if (other) {
        auto asking = m_shell.dialogs().ask(ConfirmDialogState::request(
            t(QStringLiteral("Giỏ đang được mở ở thiết bị khác")),
            t(QStringLiteral("Nếu tiếp tục, hai thiết bị sẽ cùng nhìn thấy cập nhật realtime. Hệ thống sẽ chặn ghi đè "
                             "khi phiên bản đã cũ.")),
            t(QStringLiteral("Vẫn mở giỏ")), t(QStringLiteral("Hủy"))));
        const std::optional<bool> sure = co_await asking;
        // The slot is looked up again since the tab may have gone while the question was open;
        // target must not be used past the co_await.
        if (!ticket || m_closed || !sure || !*sure || !tabOfSlot(slot))
            co_return;
    }
    // The other tills see this one leave the old tab before it shows on the new one.
    m_realtime.leavePresence(tab().slot);
    // Must follow leavePresence(), which gets the old slot through tab(), and precede the calls
    // below, which take no slot and so depend on the current one.
    m_activeSlot = int(slot);
    m_realtime.heartbeatPresence();
    m_realtime.pushCustomerDisplay();
    m_canonical->ensureSession();
}

void RetailScreenState::closeTab(qint64 slot)
{
    if (!m_closed)
        launch(closeTabAsked(slot));
}

// Clears what belongs to one sale and leaves the other fields, such as the slot and the version,
// as they are. The PIN is dropped only on request: runCheckout() asks for it after a payment,
// closeTabAsked() does not.
void RetailScreenState::emptyTab(RetailSaleTab &tab, bool forgetPin)
{
    tab.lines.clear();
    tab.note.clear();
    tab.customer.reset();
    tab.orderVoucherId.reset();
    tab.manualDiscount = 0;
    if (forgetPin)
        tab.securityPin.reset();
}

QCoro::Task<> RetailScreenState::closeTabAsked(qint64 slot)
{
    const auto ticket = m_tabSlot.begin(this);
    const RetailSaleTab *target = tabOfSlot(slot);
    // The tab in the checkout dialog stays until the dialog closes.
    if (m_closed || !target || m_checkoutSlot == slot)
        co_return;
    // A tab that returns goods of an earlier order is handed to closeReturnTab(), before the
    // question about deleting a cart.
    if (target->returnOfOrderId) {
        closeReturnTab(slot);
        co_return;
    }
    // Only a tab with goods asks first; an empty one closes straight away. The message is put
    // together before the wait, while target is still valid.
    if (!target->lines.isEmpty()) {
        const QString message =
            t(QStringLiteral("%1 đang có %2 mặt hàng. Xóa toàn bộ giỏ này? Thao tác không thể hoàn tác."))
                .arg(target->title())
                .arg(target->lines.size());
        auto asking = m_shell.dialogs().ask(ConfirmDialogState::request(
            t(QStringLiteral("Xóa giỏ hàng?")), message, t(QStringLiteral("Xóa giỏ")), t(QStringLiteral("Giữ lại")), true));
        const std::optional<bool> sure = co_await asking;
        // The checkout slot is tested a second time because payment of this tab may have begun
        // while the question was open.
        if (!ticket || m_closed || !sure || !*sure || m_checkoutSlot == slot)
            co_return;
    }
    // The position is searched only now, since tabs may have been added or removed during the
    // question; an index from before it could remove the wrong tab.
    qsizetype index = -1;
    for (qsizetype i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs[i].slot == slot)
            index = i;
    }
    if (index < 0)
        co_return;
    if (m_tabs.size() == 1) {
        // The last tab stays, emptied, with its number, origin, device name and version.
        emptyTab(m_tabs[0], false);
    } else {
        // Read before the removal: once the active slot is gone, tab() falls back to the first tab
        // and the comparison would be wrong.
        const bool wasCurrent = m_tabs[index].slot == tab().slot;
        m_tabs.removeAt(index);
        // The left neighbour becomes current. With slots 1, 2, 3, closing 3 (index 2) shows index
        // 1, slot 2; closing 1 (index 0) is held at index 0, which is slot 2 after the removal. If
        // another tab was current, nothing needs adjusting, as m_activeSlot holds a slot and not
        // an index.
        if (wasCurrent)
            m_activeSlot = int(m_tabs[std::max<qsizetype>(0, index - 1)].slot);
        launch(tabsClearSlot(m_api, slot, deviceId()));
    }
    m_realtime.pushCustomerDisplay();
}

// ---- Shift

QString RetailScreenState::shiftText() const
{
    return shiftOpen() ? t(QStringLiteral("Ca: đang mở")) : t(QStringLiteral("Ca: chưa mở"));
}

void RetailScreenState::openShiftDialog()
{
    if (!m_closed && !m_shiftDialogOpen)
        launch(shiftDialog());
}

// Refreshes the shift, shows the dialog, then reads the shift again, as the dialog may have opened
// or closed it. m_shiftDialogOpen stays set through all of this, so further presses start no
// second dialog.
QCoro::Task<> RetailScreenState::shiftDialog()
{
    // The screen can be destroyed during any wait below. self is tested before m_closed each time,
    // because reading m_closed already needs a living object.
    const QPointer<RetailScreenState> self(this);
    m_shiftDialogOpen = true;
    try {
        auto loading = m_pos.loadShift();
        co_await loading;
    } catch (const std::exception &) {
    }
    if (!self || m_closed)
        co_return;
    auto showing = ShiftDialogState::show(m_shell, m_pos, m_session);
    co_await showing;
    if (!self || m_closed)
        co_return;
    try {
        auto loading = m_pos.loadShift();
        co_await loading;
    } catch (const std::exception &) {
    }
    if (!self || m_closed)
        co_return;
    // loadShift() refreshes the provider; this separate read supplies the screen's own m_shift, on
    // which salesLocked() rests.
    std::optional<Json> current;
    try {
        auto reading = m_api.pos().getCurrentShift();
        current = co_await reading;
    } catch (const std::exception &) {
        // A failed read counts as no shift, so where the settings require one, selling stays
        // locked.
        current.reset();
    }
    if (!self || m_closed)
        co_return;
    m_shiftDialogOpen = false;
    setShift(current);
    showCart();
}

// Answers true when the sale must stop, after telling the cashier why. It starts the shift dialog
// without waiting for it, so the caller gives up and the cashier presses again once a shift is
// open.
QCoro::Task<bool> RetailScreenState::lockedForSale()
{
    if (!salesLocked())
        co_return false;
    toast(t(QStringLiteral("Cần mở ca làm việc trước khi bán hàng.")), true);
    openShiftDialog();
    co_return true;
}

// ---- Checkout

void RetailScreenState::setCheckoutSlot(std::optional<qint64> slot)
{
    if (m_checkoutSlot == slot)
        return;
    m_checkoutSlot = slot;
    emit checkingOutChanged();
}

void RetailScreenState::checkout()
{
    // A second press while the first is saving or paying does nothing.
    if (!m_closed && !m_checkoutSlot)
        launch(runCheckout());
}

// Saves the tab, makes sure the server's figures match it, opens the checkout dialog and then
// settles or keeps the cart. From setCheckoutSlot(slot) on, every exit with the screen still open
// must clear the slot again, or checkout() would refuse each later press.
QCoro::Task<> RetailScreenState::runCheckout()
{
    const QPointer<RetailScreenState> self(this);
    if (m_closed || m_checkoutSlot || tab().lines.isEmpty())
        co_return;
    auto locking = lockedForSale();
    if (co_await locking)
        co_return;
    // The slot number identifies the paid tab through all the waits below, whichever tab is
    // current by then.
    const qint64 slot = tab().slot;
    // Set before the first save: from here closeTabAsked() refuses this tab, and applyPrices()
    // passes over it unless told to include the tab being paid.
    setCheckoutSlot(slot);
    auto saving = m_realtime.saveCartRemote(slot);
    co_await saving;
    if (!self || m_closed)
        co_return;
    // Another till changed the tab meanwhile: its change was merged here and is saved before paying,
    // so that the version paid is the tab the cashier sees.
    if (m_realtime.unsavedSlots().contains(slot) && !m_realtime.savingSlots().contains(slot)) {
        auto again = m_realtime.saveCartRemote(slot);
        co_await again;
        if (!self || m_closed)
            co_return;
    }
    // Looked up only after the saves, as the tab list may have changed while they ran.
    const RetailSaleTab *paying = tabOfSlot(slot);
    if (!paying) {
        setCheckoutSlot(std::nullopt);
        co_return;
    }
    // The amount asked is the server's: without its figures for this very cart, they are asked now,
    // and without them nothing is asked of the customer.
    const QString signature = RetailPricing::cartSignature(*paying);
    // Figures already at hand are used only when their signature equals this cart's; a preview of
    // other contents leads to a new request.
    if (!m_realtime.preview() || m_realtime.previewSignature() != signature) {
        auto asking = m_realtime.requestPreview(slot, signature);
        co_await asking;
        if (!self || m_closed)
            co_return;
        // The signature is computed afresh from the tab as it is now. If the cart changed during
        // the request, the reply belongs to the old contents and the checkout stops.
        paying = tabOfSlot(slot);
        if (!paying || !m_realtime.preview() || m_realtime.previewSignature() != RetailPricing::cartSignature(*paying)) {
            setCheckoutSlot(std::nullopt);
            toast(t(QStringLiteral("Chưa xác nhận được tổng tiền với máy chủ. Vui lòng thử lại.")), true);
            co_return;
        }
    }
    const RetailTotals figures = totals();
    CheckoutArgs args;
    for (const CartLine &l : paying->lines)
        args.lines.append(l.copy());
    args.title = QStringLiteral("Checkout");
    args.customer = paying->customer;
    args.customerPerk = figures.perkDiscount;
    // Slot 3 gives "RT03", slot 12 gives "RT12".
    args.billLabel = QStringLiteral("RT") + tabsTwoDigits(slot);
    args.manualDiscount = paying->manualDiscount;
    args.operationsConfig = m_opsConfig;
    args.voucherDiscount = figures.orderDiscount;
    // Line and combo discounts go in as one sum, the order voucher's separately above: 5,000 off
    // lines and 10,000 off combos give 15,000 here.
    args.productPromos = figures.lineDiscount + figures.comboDiscount;
    args.subtotal = figures.subtotal;
    args.total = figures.total;
    args.orderVoucher = figures.orderVoucher;
    args.vatAmount = figures.vatAmount;
    args.initialNote = paying->note;
    args.selectedCombos = selectedComboIds(paying->lines);
    args.securityPin = paying->securityPin;
    args.cartSlot = slot;
    // The version that goes into payment; it is put back on the tab once the bill is settled.
    args.cartVersion = paying->version;
    auto asking = m_shell.dialogs().ask(CheckoutDialogState::request(m_api, m_shell, args));
    const std::optional<QVariantMap> paid = co_await asking;
    if (!self || m_closed)
        co_return;
    setCheckoutSlot(std::nullopt);
    // Taken out whatever the outcome, so no record stays held for this slot. It is applied only if
    // no bill was settled; after a settled one it is dropped.
    const Json held = m_realtime.takeHeldRecord(slot);
    // An answer from the dialog is not enough: it must carry a bill id. Without one the cart is
    // kept and the cashier is sent to the history.
    const bool settled = paid && !RetailRules::settledBillId(*paid).isEmpty();
    if (!settled && held.is_object())
        m_realtime.applyRemoteCart(held);
    // The dialog was left without a result: the cart stays, with any held record already applied
    // to it.
    if (!paid)
        co_return;

    if (!RetailRules::settledBillId(*paid).isEmpty()) {
        if (RetailSaleTab *done = tabOfSlot(slot)) {
            // The tab empties as the change of the tab that was paid: where the server cleared it with
            // the sale, the save is refused with the cleared copy and lands on it; where it did not (a
            // bill paid as an order), the save clears it. Either way the paid goods never come back,
            // and a record of the paid version (another till's late save) is ignored.
            const Json paidCopy = RetailRealtimeBinding::cartSnapshot(*done);
            // Must come after the snapshot above, which would otherwise hold no goods for
            // settlePaid().
            emptyTab(*done, true);
            if (args.cartVersion)
                done->version = *args.cartVersion;
            m_realtime.settlePaid(slot, paidCopy);
        }
        m_realtime.pushCustomerDisplay();
        const QVariant total = paid->value(QStringLiteral("total"));
        // Only a missing or null total falls back to the figures computed before the dialog. A
        // total of 0 is a real answer and is shown as 0.
        const double amount = total.isValid() && !total.isNull() ? total.toDouble() : figures.total;
        toast(QStringLiteral("Đã thanh toán ") + Fmt::money(amount));
        // A failed print is told apart from the payment: the sale stands and the tab is already
        // emptied.
        const QString printError = paid->value(QStringLiteral("print_error")).toString().trimmed();
        if (!printError.isEmpty())
            toast(QStringLiteral("Đã thanh toán, nhưng chưa in được: ") + printError, true);
        // reloadLight() throws again when its product page fails; caught here, since the payment
        // is complete without the refresh.
        try {
            auto reloading = reloadLight();
            co_await reloading;
        } catch (const std::exception &) {
        }
        co_return;
    }
    // Reached when the dialog answered without a bill id. The lists are refreshed first, and the
    // warning follows even if that fails.
    try {
        auto reloading = reloadLight();
        co_await reloading;
    } catch (const std::exception &) {
    }
    if (!self || m_closed)
        co_return;
    toast(t(QStringLiteral("Chưa xác nhận được hóa đơn đã thanh toán — giỏ hàng được giữ lại. Vui lòng kiểm tra "
                           "Lịch sử.")),
          true);
}

// ---- Provisional receipt

void RetailScreenState::printPreview()
{
    // With sales locked this does nothing and says nothing, unlike checkout(), which explains and
    // opens the shift dialog.
    if (!m_closed && !m_printing && !tab().lines.isEmpty() && !salesLocked())
        launch(sendPreviewPrint());
}

QCoro::Task<> RetailScreenState::sendPreviewPrint()
{
    const QPointer<RetailScreenState> self(this);
    // A reference into m_tabs, good only until the first wait; the whole request body is therefore
    // built before the co_await.
    const RetailSaleTab &shown = tab();
    Json items = Json::array();
    for (const CartLine &l : shown.lines) {
        Json item = Json::object();
        item["sku_id"] = sstr(l.sku.id);
        item["qty"] = std::int64_t(l.qty);
        // A missing lot or voucher is sent as an explicit null, so each item has the same four
        // keys.
        item["lot_id"] = l.lotId ? Json(sstr(*l.lotId)) : Json(nullptr);
        item["voucher_id"] = l.voucherId ? Json(sstr(*l.voucherId)) : Json(nullptr);
        items.push_back(item);
    }
    Json body = Json::object();
    body["items"] = items;
    body["voucher_id"] = shown.orderVoucherId ? Json(sstr(*shown.orderVoucherId)) : Json(nullptr);
    body["customer"] = shown.customer ? shown.customer->toCheckoutCustomer() : Json(nullptr);
    body["customer_id"] = shown.customer ? Json(sstr(shown.customer->id)) : Json(nullptr);
    body["note"] = sstr(shown.note);
    // Set before the request goes out, so that a second press while it runs sends no second
    // receipt.
    m_printing = true;
    try {
        auto printing = m_api.retail().printRetailPreview(body);
        co_await printing;
        if (!self || m_closed)
            co_return;
        m_printing = false;
        toast(t(QStringLiteral("Đã gửi lệnh in tạm tính.")));
    } catch (const ApiException &e) {
        if (!self || m_closed)
            co_return;
        m_printing = false;
        toast(RetailRules::cleanError(e.message), true);
    }
}

// ---- Note, manual discount, customer, history

void RetailScreenState::editNote()
{
    if (!m_closed)
        launch(orderNote());
}

QCoro::Task<> RetailScreenState::orderNote()
{
    // Note, manual discount and customer picker all draw their tickets from m_orderEditSlot.
    const auto ticket = m_orderEditSlot.begin(this);
    // Remembered so that the answer reaches the tab the dialog was opened for, even if another one
    // is current by then.
    const qint64 slot = tab().slot;
    auto asking = m_shell.dialogs().ask(OrderNoteDialogState::request(tab().note));
    const std::optional<QString> text = co_await asking;
    // No value means the dialog was dismissed. An empty text is an answer, and it clears the note.
    if (!ticket || m_closed || !text)
        co_return;
    if (RetailSaleTab *owner = tabOfSlot(slot))
        owner->note = *text;
    m_realtime.pushCustomerDisplay();
}

void RetailScreenState::openManualDiscount()
{
    if (!m_closed)
        launch(manualDiscount());
}

QCoro::Task<> RetailScreenState::manualDiscount()
{
    const auto ticket = m_orderEditSlot.begin(this);
    const qint64 slot = tab().slot;
    auto asking = m_shell.dialogs().ask(ManualDiscountDialogState::request(totals().total, tab().manualDiscount));
    const std::optional<double> amount = co_await asking;
    if (!ticket || m_closed || !amount)
        co_return;
    // Negative amounts become 0: -5,000 gives 0, while 20,000 is kept. The tab is looked up again
    // because it may have been closed meanwhile.
    if (RetailSaleTab *owner = tabOfSlot(slot))
        owner->manualDiscount = std::max(0.0, *amount);
    m_realtime.pushCustomerDisplay();
}

void RetailScreenState::openCustomerPicker()
{
    if (!m_closed)
        launch(customerPicker());
}

QCoro::Task<> RetailScreenState::customerPicker()
{
    const auto ticket = m_orderEditSlot.begin(this);
    const qint64 slot = tab().slot;
    auto asking = m_shell.dialogs().ask(CustomerPickerDialogState::request(m_api, m_shell, m_customers, tab().customer));
    const std::optional<CustomerChoice> choice = co_await asking;
    // A dismissed dialog gives no choice at all and leaves the tab's customer as it was.
    if (!ticket || m_closed || !choice)
        co_return;
    if (RetailSaleTab *owner = tabOfSlot(slot))
        owner->customer = choice->customer;
    // Pushed before the customer list is read again, so the display does not wait for that
    // request.
    m_realtime.pushCustomerDisplay();
    Json reply = Json::array();
    try {
        auto reading = m_api.retail().getCustomers();
        reply = co_await reading;
    } catch (const std::exception &) {
        reply = Json::array();
    }
    // Tested once more, since the list request is a second wait in which the screen may have
    // closed.
    if (!ticket || m_closed)
        co_return;
    m_customers = RetailRules::readCustomers(reply);
}

void RetailScreenState::openHistory()
{
    if (!m_closed)
        launch(history());
}

QCoro::Task<> RetailScreenState::history()
{
    const QPointer<RetailScreenState> self(this);
    SalesHistoryHooks hooks;
    // The hooks capture the guarded pointer and not this, so a call that comes after the screen
    // has closed or been destroyed does nothing.
    hooks.onChanged = [self] {
        if (self && !self->m_closed)
            launch(self->reloadLight());
    };
    hooks.onOpenReturnTab = [self](const QString &billId, const QList<Json> &lines) {
        if (self && !self->m_closed)
            self->openReturnTab(billId, lines);
    };
    auto showing = SalesHistoryDialogState::show(m_shell, m_api, m_session, hooks);
    co_await showing;
    if (!self || m_closed)
        co_return;
    // Reloads once more on closing, whether or not onChanged was called while the history was
    // open.
    auto reloading = reloadLight();
    co_await reloading;
}
