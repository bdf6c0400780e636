/*
 * Runs the cashier's flows on the open bill as coroutines over the provider, which holds the cart,
 * the order, the discount and the chosen promotions. A flow copies m_alive into its own frame
 * before it waits and tests that copy before it touches a member again, since the screen or this
 * object may go in between. Opening the checkout saves the order, brings till and server into line
 * in readBillForCheckout(), turns the provider's state into CheckoutArgs, shows the dialog and
 * hands its answer to afterCheckout(). That order matters: checkoutArgs() takes whatever the
 * provider holds at that moment, so it has to follow the read.
 */
#include "bill_actions.h"

#include "api_client.h"
#include "bill_actions_customer_dialog.h"
#include "bill_actions_voucher_picker.h"
#include "bill_pane_state.h"
#include "l10n.h"
#include "pos_screen_state.h"
#include "screens/checkout/checkout_dialog_state.h"
#include "services/api/pos_api.h"
#include "services/api/retail_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "text_prompt_dialog_state.h"
#include "ui/app_shell.h"
#include "utils/fmt.h"
#include "utils/json_read.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// The failure's text for a toast, its first "Exception: " removed.
QString billActionsErrorText(const std::exception &e)
{
    // An API failure carries its text in its message field; what() is read for other exceptions.
    const auto *api = dynamic_cast<const ApiException *>(&e);
    return BillPaneState::cleanError(api ? api->message : QString::fromUtf8(e.what()));
}

// A value of the discount preview's breakdown: the fallback when there is no breakdown or the key is
// absent; a value that is not a number stops the checkout from opening.
double billActionsBreakdownValue(const std::optional<Json> &breakdown, const char *key, double fallback)
{
    if (!breakdown)
        return fallback;
    const Json *value = findPresent(*breakdown, key);
    if (!value)
        return fallback;
    if (!value->is_number())
        throw std::runtime_error(
            (t(QStringLiteral("Số liệu CTKM không hợp lệ")) + QStringLiteral(" (") + QLatin1String(key) + u')')
                .toStdString());
    return value->get<double>();
}

} // namespace

// m_lifetime is declared before m_alive and so is built first; with the two members swapped,
// begin() would be called on a slot that does not exist yet.
BillActions::BillActions(PosScreenState &screen, PosProvider &pos, ApiService &api, AppShell &shell, QObject *parent)
    : QObject(parent), m_screen(screen), m_pos(pos), m_api(api), m_shell(shell), m_alive(m_lifetime.begin(this))
{
}

BillActions::~BillActions() = default;

// Covers two separate ends: these actions being gone, and the screen being closed while they still
// exist. It reads members, so a flow coming back from a wait must test its own copy of the ticket
// before calling this.
bool BillActions::open() const { return m_alive && !m_screen.isClosed(); }

void BillActions::toast(const QString &text, bool isError)
{
    // A closed screen swallows the toast here, so a flow that reports a failure needs to test only
    // its ticket first.
    if (open())
        m_shell.messenger().toast(text, isError);
}

bool BillActions::run(const QString &action)
{
    // The flows are launched and not waited for: true says that the name is known, not that the
    // action worked. pickLineVoucher() has no name here because it needs a line.
    if (action == QLatin1String("sendKitchen"))
        launch(sendKitchen());
    else if (action == QLatin1String("printPrebill"))
        launch(printPrebill());
    else if (action == QLatin1String("setDiscount"))
        launch(setDiscount());
    else if (action == QLatin1String("pickOrderVoucher"))
        launch(pickOrderVoucher());
    else if (action == QLatin1String("pickCustomer"))
        launch(pickCustomer());
    else if (action == QLatin1String("openCheckout"))
        launch(openCheckout());
    else
        return false;
    return true;
}

// ---- Rules

double BillActions::num(const Json &value)
{
    if (value.is_number())
        return value.get<double>();
    // Numbers sent as text count too: " 15000 " is trimmed and read as 15000.
    const std::optional<JsonNumber> read = parseNumberText(jsonValueText(value).trimmed());
    return read ? read->toDouble() : 0.0;
}

double BillActions::parseDiscount(const QString &text, double subtotal)
{
    QString digits = text;
    // Dots are taken as thousands separators, so "50.000" is 50000, and with a subtotal of 30000
    // the result is 30000. A decimal point cannot be typed: "1.5" becomes 15.
    digits.remove(u'.');
    const double value = num(Json(sstr(digits)));
    // Without this test an infinite value would be cut down to the subtotal and take the whole
    // bill off.
    if (!std::isfinite(value))
        return 0;
    return std::max(0.0, std::min(value, subtotal));
}

double BillActions::customerDiscount(const Json &customer, double subtotal)
{
    const QString type = textOf(customer, "perk_type", QStringLiteral("none"));
    const double value = num(at(customer, "perk_value"));
    if (type == QLatin1String("free"))
        return subtotal;
    // A perk of 10 on a subtotal of 250000 gives 25000; one of 120 stops at 250000. There is no
    // lower bound, so a negative perk value comes out negative, and pickCustomer() applies only
    // results above 0.
    if (type == QLatin1String("pct"))
        return std::min(value * subtotal / 100, subtotal);
    if (type == QLatin1String("amount"))
        return std::min(value, subtotal);
    return 0;
}

// ---- Kitchen and pre-bill

QCoro::Task<> BillActions::sendKitchen()
{
    // The copy lives in the coroutine's frame. Reading m_alive itself after the wait would touch
    // an object that may already be destroyed.
    const auto alive = m_alive;
    try {
        auto confirming = m_pos.confirmActiveOrder();
        co_await confirming;
        if (alive)
            toast(t(QStringLiteral("Đã gửi món vào bếp/bar.")));
    } catch (const std::exception &e) {
        if (alive)
            toast(t(QStringLiteral("Không gửi được món: ")) + t(billActionsErrorText(e)), true);
    }
}

QCoro::Task<> BillActions::printPrebill()
{
    const auto alive = m_alive;
    // One pre-bill at a time: a second press while the first is saving or printing prints nothing more.
    const QString key = QStringLiteral("pos:prebill");
    if (m_pos.isInFlight(key))
        co_return;
    try {
        auto run = m_pos.singleFlight(key, [this, alive]() -> QCoro::Task<> {
            auto saving = m_pos.submitOrder();
            co_await saving;
            if (!alive)
                co_return;
            // Read after the save has come back, so that an id the bill got from that save is
            // seen.
            const std::optional<QString> orderId = m_pos.activeOrderId();
            // Nothing saved, nothing to print: no word either.
            if (!orderId)
                co_return;
            // This key goes out with the print request and is tied to the order id. It hides the
            // outer key, which only names the flight on this till.
            const QString key = m_prebillKey.forSend(Json{{"order_id", sstr(*orderId)}});
            try {
                auto printing = m_api.pos().printOrderReceipt(*orderId, key);
                co_await printing;
            } catch (const ApiException &e) {
                // An API failure goes to settle() and a success to answered(). Another kind of
                // exception reaches neither, so the key's state is then left as it was.
                if (alive)
                    m_prebillKey.settle(e);
                throw;
            }
            if (!alive)
                co_return;
            m_prebillKey.answered();
            toast(t(QStringLiteral("Đã gửi lệnh in tạm tính.")));
        });
        co_await run;
    } catch (const std::exception &e) {
        if (alive)
            toast(t(QStringLiteral("Không in được tạm tính: ")) + t(billActionsErrorText(e)), true);
    }
}

// ---- Discount and promotions

QCoro::Task<> BillActions::setDiscount()
{
    const auto alive = m_alive;
    // The prompt starts from the present discount as whole digits without separators, 12500.4 as
    // "12500", which parseDiscount() reads back unchanged.
    const QString initial = QString::number(std::llround(m_pos.discount()));
    auto asked = m_shell.dialogs().ask(TextPromptDialogState::request(
        t(QStringLiteral("Giảm giá")), t(QStringLiteral("Số tiền giảm (VND)")), initial, true));
    const std::optional<QString> text = co_await asked;
    if (!alive || !open() || !text)
        co_return;
    // The subtotal is read after the prompt closes, so the limit is that of the cart as it is now,
    // not as it was when the prompt opened.
    m_pos.setDiscount(parseDiscount(*text, m_pos.cartSubtotal()));
}

QCoro::Task<std::optional<QString>> BillActions::pickVoucher(QString title, QList<RetailVoucher> options,
                                                             std::optional<QString> current)
{
    // The callers tell three answers apart: nothing leaves the promotion as it is, an empty string
    // takes it off, and other text is the id of the chosen voucher. Folding the first two together
    // would make a dismissed picker clear the promotion.
    auto asked = m_shell.dialogs().ask(PosVoucherPickerDialogState::request(title, options, current));
    std::optional<QString> chosen = co_await asked;
    co_return chosen;
}

QCoro::Task<> BillActions::pickOrderVoucher()
{
    const auto alive = m_alive;
    auto picking = pickVoucher(t(QStringLiteral("Chọn CTKM cho cả bill")), m_pos.orderVoucherOptions(),
                               m_pos.orderVoucherId());
    const std::optional<QString> chosen = co_await picking;
    if (!alive || !open() || !chosen)
        co_return;
    if (chosen->isEmpty())
        m_pos.setOrderVoucher(std::nullopt);
    else
        m_pos.setOrderVoucher(*chosen);
}

QCoro::Task<> BillActions::pickLineVoucher(CartItemPtr line)
{
    const auto alive = m_alive;
    if (!line)
        co_return;
    // The options as they are when the picker opens.
    const QList<RetailVoucher> options = m_pos.lineVoucherOptionsFor(line);
    const QString title = t(QStringLiteral("CTKM cho")) + QStringLiteral(" \"") + line->menuItem.name + u'"';
    std::optional<QString> current;
    // Promotions of lines are kept under the line's id as text. A line without an entry opens the
    // picker with nothing marked as current.
    if (const Json *id = findPresent(m_pos.lineVouchers(), sstr(line->id).c_str()))
        current = jsonValueText(*id);
    auto picking = pickVoucher(title, options, current);
    const std::optional<QString> chosen = co_await picking;
    if (!alive || !open() || !chosen)
        co_return;
    if (chosen->isEmpty())
        m_pos.setLineVoucher(line, std::nullopt);
    else
        m_pos.setLineVoucher(line, *chosen);
}

// ---- Customer

QCoro::Task<> BillActions::pickCustomer()
{
    const auto alive = m_alive;
    try {
        auto loading = m_api.retail().getCustomers();
        const Json reply = co_await loading;
        if (!alive || !open())
            co_return;
        // Rows that are not objects are dropped, and a reply that is not an array gives an empty
        // list. The dialog still opens then, and a customer can be searched or created in it.
        QList<Json> loaded;
        if (reply.is_array()) {
            for (const Json &row : reply) {
                if (row.is_object())
                    loaded.append(row);
            }
        }
        auto asked = m_shell.dialogs().ask(
            PosCustomerDialogState::request(m_api.retail(), m_shell, loaded, m_pos.customer()));
        const std::optional<PosCustomerChoice> choice = co_await asked;
        if (!alive || !open() || !choice)
            co_return;
        // Choosing no customer also sets the discount to 0, even one that was typed by hand,
        // because the discount does not record whether it came from a perk.
        if (choice->none) {
            m_pos.setCustomer(std::nullopt);
            m_pos.setDiscount(0);
            co_return;
        }
        const Json customer = choice->customer;
        m_pos.setCustomer(customer);
        // A customer without a perk keeps the discount already set.
        const double perk = customerDiscount(customer, m_pos.cartSubtotal());
        if (perk > 0)
            m_pos.setDiscount(perk);
    } catch (const ApiException &e) {
        if (alive)
            toast(t(QStringLiteral("Không tải được khách hàng: ")) + t(BillPaneState::cleanError(e.message)), true);
    }
}

// ---- Checkout

QCoro::Task<> BillActions::openCheckout()
{
    const auto alive = m_alive;
    BillPaneState &bill = *m_screen.bill();
    // The flag is tested and set with no wait in between, so a second press cannot start a second
    // checkout while the first is still saving or its dialog is open.
    if (bill.openingCheckout() || m_pos.cartCount() == 0)
        co_return;
    bill.setOpeningCheckout(true);
    try {
        auto saving = m_pos.submitOrder();
        co_await saving;
        if (!alive || !open()) {
            if (alive)
                bill.setOpeningCheckout(false);
            co_return;
        }
        const std::optional<TableModel> table = m_pos.selectedTable();
        // The table says it has an order, but the till holds no order id or a total of 0.
        // Selecting the same table again loads that order, so that the checks below see the real
        // bill.
        if (table && table->orderId && (!m_pos.activeOrderId() || m_pos.cartTotal() <= 0)) {
            auto reloading = m_pos.selectTable(table);
            co_await reloading;
        }
        if (alive && open() && m_pos.activeOrderId()) {
            auto reading = readBillForCheckout();
            co_await reading;
        }
        // The screen went while the bill was read: nothing of it is touched any more.
        if (!alive || !open())
            co_return;
        const QList<CartItemPtr> cart = m_pos.cart();
        // Looked at after the order was read again, so a line still waiting for confirmation on
        // the server stops the checkout as well.
        const bool waiting = std::any_of(cart.cbegin(), cart.cend(), [](const CartItemPtr &line) {
            return line->status == QLatin1String("pending_confirm");
        });
        if (waiting) {
            toast(t(QStringLiteral("Xác nhận món trước khi thanh toán.")), true);
        } else if (m_pos.activeOrderId() && m_pos.cartTotal() > 0) {
            // A chosen promotion without a preview has no known price. Going on would build the
            // checkout without its breakdown, so the cashier has to drop the promotion or try
            // again.
            if (m_pos._hasActivePromoSelection() && !m_pos.discountPreview()) {
                toast(unpricedPromotionText(), true);
            } else if (open()) {
                // checkoutArgs() throws when the breakdown holds something that is not a number.
                // The handler below then shows the reason and no dialog opens.
                auto shown = showCheckoutDialog(checkoutArgs());
                const std::optional<Json> result = co_await shown;
                if (alive) {
                    auto after = afterCheckout(result);
                    co_await after;
                }
            }
        } else {
            toast(t(QStringLiteral("Không tìm thấy bill đang mở để thanh toán. Vui lòng chọn lại bàn.")), true);
        }
    } catch (const std::exception &e) {
        if (alive)
            toast(t(QStringLiteral("Không mở được thanh toán: ")) + t(billActionsErrorText(e)), true);
    }
    // Success, refusal and failure all come through here. If the flag stayed set, the test at the
    // top would turn away each later press.
    if (alive && !m_screen.isClosed())
        bill.setOpeningCheckout(false);
}

QString BillActions::unpricedPromotionText()
{
    return t(QStringLiteral("Không tính được CTKM đã chọn. Bỏ chọn CTKM hoặc thử lại trước khi thanh toán."));
}

QCoro::Task<> BillActions::readBillForCheckout()
{
    const auto alive = m_alive;
    // Saves still out first: the server's order must hold every line the bill shows.
    auto saving = m_pos.submitOrder();
    co_await saving;
    if (!alive || !m_pos.activeOrderId())
        co_return;
    // The till's own choice (discount, promotions, customer) reaches the order before it is read:
    // a change made just now may still be on its way, and the order's discount is what the payment
    // takes.
    const bool priced = m_pos.discount() > 0 || m_pos._hasActivePromoSelection() || m_pos.customer()
        || m_pos.discountPreview() || m_pos.isPreviewingDiscount();
    if (priced) {
        auto pricing = m_pos.refreshDiscountPreview();
        co_await pricing;
        if (!alive)
            co_return;
    }
    // Another till or the kitchen may have changed the order, or part of it was paid.
    auto reading = m_pos.refreshActiveOrder(false);
    co_await reading;
    if (!alive)
        co_return;
    // A preview of other lines than the bill's now prices something else.
    const auto &preview = m_pos.discountPreview();
    const Json previewSubtotal = preview ? at(*preview, "subtotal") : Json();
    // With a preview made for 200000 and a cart of 230000 after the refresh, the price is asked
    // for again. A preview whose subtotal is missing or not a number is not taken as stale.
    const bool stale = preview && previewSubtotal.is_number() && previewSubtotal.get<double>() != m_pos.cartSubtotal();
    if (stale || (m_pos._hasActivePromoSelection() && (!preview || m_pos.isPreviewingDiscount()))) {
        auto pricing = m_pos.refreshDiscountPreview();
        co_await pricing;
    }
}

// Makes a snapshot of the provider's state and changes nothing. Call it after
// readBillForCheckout(), because the preview, the paid total and the cart must belong to the same
// order. It throws when a breakdown value is present but not a number.
CheckoutArgs BillActions::checkoutArgs() const
{
    std::optional<Json> breakdown;
    if (const auto &preview = m_pos.discountPreview(); preview && preview->is_object()) {
        const Json &b = at(*preview, "breakdown");
        if (b.is_object())
            breakdown = b;
    }
    CheckoutArgs args;
    args.title = QStringLiteral("Checkout");
    if (const auto &customer = m_pos.customer())
        args.customer = RetailCustomer::fromJson(*customer);
    args.customerPerk = billActionsBreakdownValue(breakdown, "customer_perk", 0);
    const std::optional<QString> billNo = m_pos.activeBillNo();
    const std::optional<QString> orderId = m_pos.activeOrderId();
    // The bill number is preferred, then the order id. An empty string counts as missing for both.
    args.billLabel = billNo && !billNo->isEmpty()   ? *billNo
                     : orderId && !orderId->isEmpty() ? *orderId
                                                      : QStringLiteral("POS");
    args.manualDiscount = billActionsBreakdownValue(breakdown, "manual", 0);
    if (const auto &config = m_pos.operationsConfig(); config && config->is_object())
        args.operationsConfig = *config;
    // Without a breakdown the till's single discount figure is carried here, while the manual
    // part, the perk and the product promotions stay at 0, so it is not counted under two
    // headings.
    args.voucherDiscount = billActionsBreakdownValue(breakdown, "voucher", m_pos.discount());
    args.productPromos = billActionsBreakdownValue(breakdown, "product_promos", 0);
    args.subtotal = m_pos.cartSubtotal();
    // A bill that already took a partial payment asks only for what is left, or the cashier would
    // collect the paid part twice; the VAT shown follows the part that is asked for.
    const double billTotal = m_pos.displayTotal();
    double due = billTotal;
    args.vatAmount = m_pos.cartVat();
    if (const double paid = m_pos.paidTotal(); paid > 0) {
        // For a bill of 300000 with 100000 paid and 24000 VAT, 200000 is due and the VAT shown is
        // 24000 * 200000 / 300000 = 16000. A bill paid beyond its total is due 0, and a total of 0
        // skips the division.
        due = std::max(0.0, billTotal - paid);
        args.paidBefore = paid;
        args.vatAmount = billTotal > 0 ? args.vatAmount * due / billTotal : 0;
    }
    // The dialog takes the manual discount off the total it is given: the bill's own total already has
    // it off, so it goes back up by it first.
    args.total = CheckoutArgs::totalBeforeManualDiscount(due, args.manualDiscount);
    // A voucher id that is not among the active vouchers leaves orderVoucher unset; its amount
    // still comes through the breakdown.
    if (const auto &voucherId = m_pos.orderVoucherId()) {
        for (const RetailVoucher &v : m_pos.activeVouchers()) {
            if (v.id == *voucherId) {
                args.orderVoucher = v;
                break;
            }
        }
    }
    args.orderId = orderId;
    args.itemCount = m_pos.cartCount();
    args.lineVouchers = m_pos.lineVouchers();
    args.selectedCombos = m_pos.selectedComboIds();
    return args;
}

// Failures are thrown to the caller, with no toast here, and afterCheckout() is left to the caller
// too. An empty result means either that the cashier left the dialog or that these actions went
// during the read.
QCoro::Task<std::optional<Json>> BillActions::showCheckout()
{
    const auto alive = m_alive;
    auto reading = readBillForCheckout();
    co_await reading;
    if (!alive)
        co_return std::nullopt;
    if (m_pos._hasActivePromoSelection() && !m_pos.discountPreview())
        throw std::runtime_error(unpricedPromotionText().toStdString());
    const CheckoutArgs args = checkoutArgs();
    auto shown = showCheckoutDialog(args);
    std::optional<Json> result = co_await shown;
    co_return result;
}

QCoro::Task<std::optional<Json>> BillActions::showCheckoutDialog(CheckoutArgs args)
{
    // No member is used after the wait in either branch, so this coroutine needs no ticket of its
    // own; the callers test theirs.
    if (m_showCheckout) {
        auto shown = m_showCheckout(std::move(args));
        std::optional<Json> result = co_await shown;
        co_return result;
    }
    auto asked = m_shell.dialogs().ask(CheckoutDialogState::request(m_api, m_shell, std::move(args)));
    const std::optional<QVariantMap> paid = co_await asked;
    std::optional<Json> result;
    if (paid)
        result = fromVariant(QVariant(*paid));
    co_return result;
}

QCoro::Task<> BillActions::afterCheckout(std::optional<Json> result)
{
    const auto alive = m_alive;
    if (!result)
        co_return;
    const Json reply = *result;
    const Json &fullySettled = at(reply, "fully_settled");
    // Only an explicit false is a partial payment.
    const bool settled = !(fullySettled.is_boolean() && !fullySettled.get<bool>());
    if (settled) {
        if (m_screen.menuPickerOpen())
            m_screen.setMenuPickerOpen(false);
        // A settled bill leaves the table, which clears the way for the next one. After a partial
        // payment the same table is selected again, so the bill comes back from the server with
        // what is still owed.
        auto closing = m_pos.selectTable(std::nullopt);
        co_await closing;
    } else if (const std::optional<TableModel> table = m_pos.selectedTable()) {
        auto reloading = m_pos.selectTable(table);
        co_await reloading;
    }
    if (!alive)
        co_return;
    auto floor = m_pos.loadFloor();
    co_await floor;
    if (!alive)
        co_return;
    auto shift = m_pos.loadShift();
    co_await shift;
    // Up to here the ticket alone decides, so the floor and the shift are loaded again even when
    // the screen has closed meanwhile. Only the toasts below need it open.
    if (!alive || !open())
        co_return;
    if (settled) {
        // The reply's total is preferred and paid_total stands in when it is absent; num() also
        // accepts an amount sent as text.
        const double paid = num(firstPresent(reply, {"total", "paid_total"}));
        // Shown as it is, in every language. Change the server booked goes in the same toast, or a
        // later one would hide it and the guest would leave without it.
        QString text = QStringLiteral("Đã thanh toán ") + Fmt::money(paid);
        if (const double change = num(at(reply, "change")); change > 0)
            text += QStringLiteral(" · ") + t(QStringLiteral("Trả lại khách %1")).arg(Fmt::money(change));
        toast(text);
    } else {
        toast(t(QStringLiteral("Đã nhận một phần. Còn thiếu %1")).arg(Fmt::money(num(at(reply, "remaining_due")))));
    }
    const QString printError = jsonValueText(at(reply, "print_error")).trimmed();
    if (!printError.isEmpty())
        toast(t(QStringLiteral("Đã thanh toán, nhưng chưa in được: ")) + printError, true);
}
