/*
 * Sends the payment of a cart or of an existing order and decides what its outcome means. A press
 * of confirm goes through checks, the choice of a request key, the send, and then a reading of the
 * reply or failure. The key stays in doubt while the result is unknown, so the same payment is
 * repeated under the same key and a different one first has the earlier one settled. The dialog
 * can vanish during a wait, so its members are touched again only after a check that it still
 * exists and is not done. Outcomes are recorded in CheckoutPendingKeys before that check, so they
 * outlast the dialog.
 */
#include "checkout_dialog_state.h"

#include "checkout_dialog_support.h"
#include "checkout_pending_keys.h"
#include "l10n.h"
#include "services/api/pos_api.h"
#include "services/api/printing_api.h"
#include "services/api/retail_api.h"
#include "services/api_service.h"
#include "services/app_notifier.h"
#include "services/client_log.h"
#include "services/connectivity_status.h"
#include "services/launch.h"
#include "services/receipt_print_tracker.h"
#include "services/system_log.h"
#include "ui/app_shell.h"
#include "utils/ensure_online.h"
#include "utils/fmt.h"
#include "utils/json_read.h"

#include <QPointer>

#include <cmath>

using namespace CheckoutSupport;

namespace {

// The stored exception is thrown again because its type can be inspected only in a handler. The
// pointer must not be null, so callers test it first. Anything but an ApiException counts as a
// known outcome.
bool checkoutUnknownOutcome(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        return outcomeUnknown(e);
    } catch (...) {
        return false;
    }
}

// The server failed on its side: not a refusal of this payment, which is retried as the same request.
bool checkoutServerFailure(std::exception_ptr error)
{
    // submit() uses this to leave the key unanswered after a status of 500 or above, while a
    // refusal such as 409 finishes it.
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        return e.statusCode >= 500;
    } catch (...) {
        return false;
    }
}

QString checkoutBillNoOf(const Json &reply) { return textOf(reply, {"bill_no", "number"}); }

Json checkoutOptionalText(const std::optional<QString> &text)
{
    // An absent value is sent as an explicit null, so the field is present in each item.
    return text ? Json(sstr(*text)) : Json(nullptr);
}

// The forced print of a paid bill; it outlives the dialog, which has closed by then.
QCoro::Task<> checkoutForcePrint(ApiService &api, QString billNo, QString orderId, QPointer<AppNotifier> notifier,
                                 QPointer<AppMessenger> messenger)
{
    // Strings and pointers are taken by value because the coroutine goes on after its caller
    // returned. The api reference is used only to start the request; this guard tells afterwards
    // whether the service still exists.
    QPointer<ApiService> alive(&api);
    std::optional<QString> problem;
    try {
        problem = co_await api.printing().forcePrintReceiptJob(billNo, orderId);
    } catch (...) {
        ClientLog::reportIgnored(std::current_exception(), QStringLiteral("checkout forced print"));
        co_return;
    }
    // No problem text, or an empty one, means there is nothing to report and the cashier sees no
    // notice.
    if (!alive || !problem || problem->isEmpty())
        co_return;
    const QString text = t(QStringLiteral("Đã thanh toán, nhưng chưa in được: %1")).arg(*problem);
    // The notifier is preferred and the messenger is the fallback. Both are guarded pointers, as
    // either may have gone during the print.
    if (notifier) {
        NoticeOptions options;
        options.isError = true;
        notifier->show(text, options);
    } else if (messenger) {
        messenger->toast(text, true);
    }
}

// A read after a failed payment whose own failure only means "not known": nothing when it threw.
QCoro::Task<std::optional<Json>> checkoutReadOrNothing(QCoro::Task<Json> read)
{
    // The failure is swallowed on purpose: callers treat an empty result as "cannot tell" and keep
    // the payment's key in doubt.
    std::optional<Json> out;
    try {
        Json value = co_await std::move(read);
        out = std::move(value);
    } catch (...) {
    }
    co_return out;
}

QString checkoutConfirmLostText()
{
    return t(QStringLiteral("Mất kết nối khi xác nhận. Giỏ hàng được giữ nguyên; hãy kiểm tra lịch sử trước khi thu "
                            "tiền lại."));
}

} // namespace

QString CheckoutDialogState::changeToGiveText(double change)
{
    return t(QStringLiteral("Trả lại khách %1")).arg(Fmt::money(change));
}

// ---- Submission and its unknown outcomes

Json CheckoutDialogState::itemsJson() const
{
    Json items = Json::array();
    for (const CartLine &line : m_args.lines) {
        Json item = Json::object();
        item["sku_id"] = sstr(line.sku.id);
        item["qty"] = std::int64_t(line.qty);
        item["lot_id"] = checkoutOptionalText(line.lotId);
        item["voucher_id"] = checkoutOptionalText(line.voucherId);
        // The override is left out when absent, so a price of 0 stays distinct from no override.
        // Amounts go out as whole numbers.
        if (line.priceOverride)
            item["price_override"] = std::int64_t(CheckoutRules::roundDong(*line.priceOverride));
        if (line.note && !line.note->isEmpty())
            item["note"] = sstr(*line.note);
        // Which lines form each combo, as the preview sent them, so the server prices the same combos.
        if (line.isCombo()) {
            // The dereference relies on isCombo() being true only for a line that has a combo id.
            item["combo_id"] = sstr(*line.comboId);
            item["combo_per"] = std::int64_t(line.comboPer);
        }
        items.push_back(item);
    }
    return items;
}

// The cart and draft bodies take their PIN from here. payBody() does not: it sends only the PIN
// confirmed in the dialog.
QString CheckoutDialogState::retailSecurityPin() const
{
    // A PIN given for the cart wins, even an empty one.
    if (m_args.securityPin)
        return *m_args.securityPin;
    return m_confirmPin.value_or(QString());
}

// Builds the request for a cart that has no order yet, so it carries the items themselves. It
// reads the lines, note and key as they are now, and must be called again after any of them
// changes.
Json CheckoutDialogState::retailBody(const Json &invoice) const
{
    Json body = Json::object();
    body["items"] = itemsJson();
    body["voucher_id"] = m_args.orderVoucher ? Json(sstr(m_args.orderVoucher->id)) : Json(nullptr);
    Json payments = Json::array();
    for (const PaymentLine &line : m_lines)
        payments.push_back(line.toJson());
    body["payments"] = payments;
    body["customer"] = m_args.customer ? m_args.customer->toCheckoutCustomer() : Json(nullptr);
    body["customer_id"] = m_args.customer ? Json(sstr(m_args.customer->id)) : Json(nullptr);
    body["invoice_customer"] = invoice;
    // The field carries the dialog's adjustment after its limits were applied, not the raw text.
    body["manual_discount"] = std::int64_t(CheckoutRules::roundDong(amounts().adjustment));
    body["note"] = sstr(m_noteText.trimmed());
    // submit() removes this field before comparing two payments, so that only their content is
    // compared.
    body["client_request_id"] = sstr(m_requestKey);
    Json combos = Json::array();
    for (const QString &id : m_args.selectedCombos)
        combos.push_back(sstr(id));
    body["selected_combos"] = combos;
    // Optional ids are left out when empty, and the slot and version when unset, instead of being
    // sent as null.
    if (m_args.mdOrderId && !m_args.mdOrderId->isEmpty())
        body["order_id"] = sstr(*m_args.mdOrderId);
    if (m_args.mdDeviceId && !m_args.mdDeviceId->isEmpty())
        body["device_id"] = sstr(*m_args.mdDeviceId);
    if (m_args.cartSlot)
        body["cart_slot"] = std::int64_t(*m_args.cartSlot);
    if (m_args.cartVersion)
        body["cart_version"] = std::int64_t(*m_args.cartVersion);
    const QString pin = retailSecurityPin();
    if (!pin.isEmpty())
        body["security_pin"] = sstr(pin);
    return body;
}

// Builds the payment of an existing order: the items are not repeated, and the key goes under
// "idempotency_key" where the cart request uses "client_request_id". submit() erases the matching
// name, so the two must stay in step.
Json CheckoutDialogState::payBody(const Json &invoice) const
{
    Json body = Json::object();
    Json payments = Json::array();
    for (const PaymentLine &line : m_lines)
        payments.push_back(line.toJson());
    body["lines"] = payments;
    body["voucher_id"] = m_args.orderVoucher ? Json(sstr(m_args.orderVoucher->id)) : Json(nullptr);
    // Line vouchers are sent only as a non-empty object; a null or empty value leaves the field
    // out.
    if (m_args.lineVouchers.is_object() && !m_args.lineVouchers.empty())
        body["line_vouchers"] = m_args.lineVouchers;
    Json combos = Json::array();
    for (const QString &id : m_args.selectedCombos)
        combos.push_back(sstr(id));
    body["selected_combos"] = combos;
    body["manual_discount"] = std::int64_t(CheckoutRules::roundDong(amounts().adjustment));
    body["customer"] = m_args.customer ? m_args.customer->toCheckoutCustomer() : Json(nullptr);
    body["invoice_customer"] = invoice;
    body["note"] = sstr(m_noteText.trimmed());
    body["idempotency_key"] = sstr(m_requestKey);
    if (m_paymentIntentId && !m_paymentIntentId->isEmpty())
        body["payment_intent_id"] = sstr(*m_paymentIntentId);
    if (m_confirmPin && !m_confirmPin->isEmpty())
        body["security_pin"] = sstr(*m_confirmPin);
    return body;
}

// Shares the cart fields of retailBody() but holds no payments and no invoice. It carries the same
// request key, so a draft and a checkout made under one key can be matched.
Json CheckoutDialogState::draftBody() const
{
    Json body = Json::object();
    body["items"] = itemsJson();
    body["voucher_id"] = m_args.orderVoucher ? Json(sstr(m_args.orderVoucher->id)) : Json(nullptr);
    body["customer"] = m_args.customer ? m_args.customer->toCheckoutCustomer() : Json(nullptr);
    body["customer_id"] = m_args.customer ? Json(sstr(m_args.customer->id)) : Json(nullptr);
    body["manual_discount"] = std::int64_t(CheckoutRules::roundDong(amounts().adjustment));
    body["note"] = sstr(m_noteText.trimmed());
    body["client_request_id"] = sstr(m_requestKey);
    Json combos = Json::array();
    for (const QString &id : m_args.selectedCombos)
        combos.push_back(sstr(id));
    body["selected_combos"] = combos;
    const QString pin = retailSecurityPin();
    if (!pin.isEmpty())
        body["security_pin"] = sstr(pin);
    return body;
}

// Repeats the payment whose result is unknown, with its original body and key, before a different
// one may go. True means this press is over and the caller must return; false means the earlier
// payment is out of the way and the new one may be sent.
QCoro::Task<bool> CheckoutDialogState::settlePaymentInDoubt(std::optional<QString> orderId)
{
    QPointer<CheckoutDialogState> self(this);
    // Body and key are copied before the wait, since the members may change or vanish during it.
    const Json body = m_sentBody;
    const QString key = m_key.current();
    if (!body.is_object()) {
        // Nothing to repeat (held by an older build of the dialog): the bill's state decides nothing here.
        m_key.answered();
        co_return false;
    }
    ApiService &api = m_api;
    Json reply;
    try {
        if (orderId) {
            auto paying = api.pos().payOrder(*orderId, body);
            reply = co_await paying;
        } else {
            auto paying = api.retail().retailCheckout(body);
            reply = co_await paying;
        }
    } catch (const ApiException &e) {
        // The dialog went away while the result was open, so the held key is left as it is.
        if (!self || done())
            co_return true;
        if (outcomeUnknown(e)) {
            // Still unknown: key and sent body both stay, so the next press comes back to this
            // same step.
            setBusy(false);
            toast(checkoutConfirmLostText(), true);
            co_return true;
        }
        // Refused: that payment made nothing, so this one goes as it is.
        CheckoutPendingKeys::release(m_bill, key);
        // The key is closed and the sent body dropped together; a body left behind would be
        // repeated for a payment already refused.
        m_key.answered();
        m_sentBody = Json();
        co_return false;
    }
    if (!self || done())
        co_return true;
    // It was recorded (now, or before its reply was lost): this press ends with it, and the bill shows
    // what is left, so the amount typed since is never charged on top unseen.
    CheckoutPendingKeys::release(m_bill, key);
    m_key.answered();
    m_sentBody = Json();
    CheckoutPendingKeys::markPaidHere(checkoutIdOf(reply));
    setBusy(false);
    toast(t(QStringLiteral("Lần thanh toán trước của hóa đơn này đã được ghi nhận; kiểm tra số tiền còn lại rồi "
                           "thanh toán tiếp.")),
          false);
    // The dialog ends with the earlier payment's reply, not with the inputs now on screen.
    finish(toVariant(reply).toMap());
    co_return true;
}

void CheckoutDialogState::confirm()
{
    // submit() does not suspend before it sets the busy flag, so a second press is stopped here
    // once the first has passed its checks.
    if (m_busy || done())
        return;
    launch(submit());
}

QCoro::Task<> CheckoutDialogState::submit()
{
    const ConnectivityStatus &connectivity =
        m_services.connectivity ? *m_services.connectivity : ConnectivityStatus::instance();
    QPointer<CheckoutDialogState> self(this);
    // The callback holds a guarded pointer, so calling it after the dialog is gone does nothing.
    const ToastFn toastFn = [self](const QString &text, bool isError) {
        if (self)
            self->toast(text, isError);
    };
    if (!ensureOnlineForMutation(t(QStringLiteral("Thanh toán")), connectivity, toastFn))
        co_return;
    if (m_lines.isEmpty()) {
        // Confirming without a line pays the pending amount: with an empty input on an open bill
        // of 400000, one line of 400000 is added. This has to come before the bodies are built, as
        // they read the lines.
        const double pending = amounts().pending;
        if (pending > 0)
            addLineOf(pending);
    }
    QString invoiceError;
    const std::optional<Json> invoice = invoicePayload(&invoiceError);
    // The error text decides, not the missing payload: no payload and no error is a sale without
    // an invoice, sent as null.
    if (!invoiceError.isEmpty()) {
        toast(checkoutCleanError(invoiceError), true);
        co_return;
    }
    // Set only after the checks, so the early returns above have no flag to clear.
    setBusy(true);
    const Json invoiceJson = invoice ? *invoice : Json(nullptr);
    const std::optional<QString> orderId = effectiveOrderId();
    {
        // The key of this payment: the one in doubt when the same payment goes again, else a new one.
        // Another payment while one is in doubt goes only once that one is settled.
        Json paid = orderId ? payBody(invoiceJson) : retailBody(invoiceJson);
        // The body still holds the previous key here. Without removing it, the comparison would
        // cover the key as well as the payment.
        paid.erase(orderId ? "idempotency_key" : "client_request_id");
        // Example: 200000 in cash got no answer and the cashier now enters 300000. The bodies
        // differ, so the 200000 is settled first. Unchanged inputs skip this and go again under
        // the old key.
        if (m_key.inDoubt() && !m_key.madeFor(paid)) {
            auto settling = settlePaymentInDoubt(orderId);
            const bool ended = co_await settling;
            if (!self || done() || ended)
                co_return;
        }
        // The key must be chosen before the bodies below are built, because they copy it from this
        // member. The body kept for a repeat then holds the key that was really sent.
        m_requestKey = m_key.forSend(paid);
    }
    const Json checkoutBody = retailBody(invoiceJson);
    const Json sentBody = orderId ? payBody(invoiceJson) : checkoutBody;
    ApiService &api = m_api;
    // Kept apart from the dialog: the outcome decides what happens to the key even when the dialog is gone.
    const QString bill = m_bill;
    const QString key = m_requestKey;
    // A copy of the whole key state, so that it can be held for the bill even if the dialog is
    // destroyed during the request.
    const RequestKey keyState = m_key;
    const double paidBefore = m_args.paidBefore;
    double sentTotal = 0;
    // Summed before the wait, to be compared later with how much the order's paid total has grown.
    for (const PaymentLine &line : std::as_const(m_lines))
        sentTotal += line.amount;
    const QString inFlightOrder = orderId.value_or(QString());
    // Each exception from the request is caught below, so the mark is cleared on success and
    // failure alike. A cart without an order marks the empty id.
    CheckoutPendingKeys::markInFlight(inFlightOrder, true);

    Json reply;
    std::exception_ptr failure;
    try {
        if (!orderId) {
            // The lambda needs a named variable that lives until the wait ends: a coroutine lambda
            // keeps its captures in the lambda object, not in the coroutine's own frame.
            auto flow = [&api, checkoutBody]() -> FlowTask<Json> {
                Json r = co_await api.retail().retailCheckout(checkoutBody);
                co_return r;
            };
            reply = co_await SystemLog::runFlow(QStringLiteral("checkout"), flow);
        } else {
            const Json orderBody = sentBody;
            const QString id = *orderId;
            auto flow = [&api, id, orderBody]() -> FlowTask<Json> {
                Json r = co_await api.pos().payOrder(id, orderBody);
                co_return r;
            };
            reply = co_await SystemLog::runFlow(QStringLiteral("checkout"), flow);
        }
    } catch (...) {
        // co_await is not allowed inside a handler, so the exception is stored and the reads that
        // follow it run outside.
        failure = std::current_exception();
    }
    CheckoutPendingKeys::markInFlight(inFlightOrder, false);
    if (!failure)
        CheckoutPendingKeys::markPaidHere(checkoutIdOf(reply));
    const bool unknown = failure && checkoutUnknownOutcome(failure);
    // This comes before the check of the dialog, so a payment with an unknown result stays held
    // for its bill even when the dialog has closed.
    if (unknown)
        CheckoutPendingKeys::hold(bill, keyState, paidBefore, sentBody);
    else
        CheckoutPendingKeys::release(bill, key);
    // Only a dialog that still shows acts on the outcome (its host may have gone meanwhile).
    if (!self || done())
        co_return;
    // A success or a refusal finishes the key. An unknown result or a server failure does not, so
    // the next press can repeat the request. The comparison keeps a late reply from finishing a
    // newer key.
    if (!unknown && !(failure && checkoutServerFailure(failure)) && m_requestKey == key)
        m_key.answered();
    // Has to follow the line above, since it depends on whether the key is still in doubt.
    m_sentBody = m_key.inDoubt() ? sentBody : Json();

    if (!failure) {
        // The server gives change back, e.g. when the bank paid part of the bill meanwhile.
        const double change = retailN(at(reply, "change")).toDouble();
        if (change > 0)
            toast(changeToGiveText(change), false);
        const QString paidOrderId = checkoutIdOf(reply);
        const QString billNo = checkoutBillNoOf(reply);
        const bool forcePrint = CheckoutRules::wantsForcedPrint(reply);
        const QVariantMap result = toVariant(reply).toMap();
        // Everything needed later is copied out before finish(), because the steps after it must
        // not rely on the dialog.
        AppNotifier *notifier = m_services.notifier;
        ReceiptPrintTracker *tracker = m_services.printTracker;
        QPointer<AppMessenger> messenger(&m_shell.messenger());
        setBusy(false);
        finish(result);
        // The banner needs both services and is skipped when either is missing.
        if (notifier && tracker)
            trackReceiptPrintBanner(api, *notifier, *tracker, paidOrderId, reply);
        if (forcePrint)
            launch(checkoutForcePrint(api, billNo, paidOrderId, notifier, messenger));
        co_return;
    }

    setBusy(false);
    const QString message = checkoutErrorText(failure);
    if (!orderId) {
        // A cart has no order that could be read back, so an unknown result can only be reported
        // here, while the key stays in doubt for the next press.
        if (checkoutUnknownOutcome(failure)) {
            // The sale may have been recorded: only this dialog's key makes a retry safe.
            toast(t(QStringLiteral("Chưa xác định kết quả thanh toán (%1). Giỏ hàng được giữ nguyên; bấm xác nhận lại "
                                   "trong hộp thoại này, không mở thanh toán mới."))
                      .arg(message),
                  true);
        } else {
            toast(message, true);
        }
        co_return;
    }

    const QString id = *orderId;
    // An order can be asked what happened. This read follows refusals too, since a bill may be
    // refused precisely because it was paid elsewhere.
    auto orderRead = checkoutReadOrNothing(api.pos().getOrder(id));
    const std::optional<Json> order = co_await orderRead;
    if (!self || done())
        co_return;
    if (!order) {
        toast(checkoutConfirmLostText(), true);
        co_return;
    }
    // A paid bill ends the dialog as a success whatever the failure was, and the order itself
    // serves as the result.
    if (textOf(*order, "status") == u"paid") {
        CheckoutPendingKeys::release(bill, key);
        m_key.answered();
        toast(t(QStringLiteral("Hoá đơn đã được thanh toán (chuyển khoản tự động hoặc thiết bị khác).")), false);
        finish(toVariant(*order).toMap());
        co_return;
    }
    // A known failure on an unpaid bill is shown as it is; only unknown results go on to the
    // comparison.
    if (!unknown) {
        toast(message, true);
        co_return;
    }
    const double grown = retailN(at(*order, "paid_total")).toDouble() - paidBefore;
    // With 100000 paid before and 200000 sent, a paid total of 300000 has grown by 200000 and
    // matches. The 0.5 absorbs fractions below a whole đồng. The test for a sum above 0 keeps an
    // empty payment from matching a bill that did not grow.
    if (sentTotal > 0 && std::abs(grown - sentTotal) < 0.5) {
        // The bill now holds exactly the part this payment was for: it was recorded. Its key is done
        // with, and the bill goes on as after any part payment, asking only for the rest.
        CheckoutPendingKeys::release(bill, key);
        m_key.answered();
        // The order read has its own shape, so the two fields of a payment reply are added.
        // "fully_settled" is false because a paid status was ruled out above.
        Json part = *order;
        part["fully_settled"] = false;
        part["order_id"] = sstr(id);
        finish(toVariant(part).toMap());
        co_return;
    }
    // The intent supplies only the state named in the message. It never finishes the key, so the
    // payment remains in doubt after this toast.
    auto intentRead = checkoutReadOrNothing(api.retail().orderPaymentIntent(id));
    const std::optional<Json> intent = co_await intentRead;
    if (!self || done())
        co_return;
    if (!intent) {
        toast(checkoutConfirmLostText(), true);
        co_return;
    }
    QString state = textOf(*intent, "state");
    if (state.isEmpty())
        state = QStringLiteral("UNKNOWN");
    toast(t(QStringLiteral("Chưa xác định kết quả thanh toán (%1). Giỏ hàng được giữ nguyên; vui lòng kiểm tra lại, "
                           "không thu tiền lần nữa."))
              .arg(state),
          true);
}

// Completes a reply so that its readers find the same fields whatever the source was. Values
// already present are kept, and a base that is not an object starts as an empty one.
QVariantMap CheckoutDialogState::paidResult(const Json &base) const
{
    Json result = base.is_object() ? base : Json::object();
    const QString id = effectiveOrderId().value_or(QString());
    // The bill's total, earlier payments included.
    if (!present(result, "total"))
        result["total"] = std::int64_t(CheckoutRules::roundDong(amounts().payable + m_args.paidBefore));
    if (!present(result, "id"))
        result["id"] = sstr(id);
    if (!present(result, "order_id"))
        result["order_id"] = sstr(id);
    // A part payment must therefore bring its own false, or it would be reported as settled.
    if (!present(result, "fully_settled"))
        result["fully_settled"] = true;
    return toVariant(result).toMap();
}
