/*
 * Runs the bank-transfer side of the checkout: gets an order to pay, asks the server for its QR,
 * watches for the money and records transfers confirmed at the till. Selecting a QR method leads
 * through ensureDraftOrder and loadQr to polling. A poll that reads "paid", or a matching
 * "payment:done", ends the dialog, while a partial payment lowers the amount due; manual and payOS
 * confirmations add a payment line instead. After a wait the coroutines check the dialog again
 * through a QPointer and shared state such as done(), m_busy and m_qrGeneration, because it may
 * have moved on or been destroyed meanwhile.
 */
#include "checkout_dialog_state.h"

#include "checkout_dialog_support.h"
#include "l10n.h"
#include "providers/customer_display_controller.h"
#include "services/api/pos_api.h"
#include "services/api/printing_api.h"
#include "services/api/retail_api.h"
#include "services/api_service.h"
#include "services/client_log.h"
#include "services/launch.h"
#include "ui/app_shell.h"
#include "utils/fmt.h"
#include "utils/json_read.h"
#include "widgets/sales/manual_confirm_dialog_state.h"

#include <algorithm>
#include <QPointer>

using namespace CheckoutSupport;

namespace {

// Stored untranslated in m_qrData and recognised by its text in qrTitle, which translates this
// label alone and shows a provider's label as it came.
const QString kQrPlaceholderLabel = QStringLiteral("Đang tạo QR...");

QString checkoutQrContentOf(const Json &reply) { return textOf(reply, {"qrString", "qr"}); }

} // namespace

// ---- Bank-transfer QR

QString CheckoutDialogState::qrImageUrl() const
{
    return m_qrData ? textOf(*m_qrData, "imageUrl") : QString();
}

QString CheckoutDialogState::qrTitle() const
{
    const QString label = m_qrData ? textOf(*m_qrData, "providerLabel") : QString();
    if (label.isEmpty())
        return t(QStringLiteral("QR thanh toán"));
    return label == kQrPlaceholderLabel ? t(label) : label;
}

// The bank named in the QR reply wins over the store's configured one; while the placeholder is
// loaded it has no bank, so the configured one shows.
QString CheckoutDialogState::qrBankName() const
{
    const QString own = m_qrData ? textOf(*m_qrData, "bankName") : QString();
    return own.isEmpty() ? textOf(CheckoutRules::paymentConfig(m_args.operationsConfig), "bankName") : own;
}

QString CheckoutDialogState::qrBankAccount() const
{
    const QString own = m_qrData ? textOf(*m_qrData, "bankAccount") : QString();
    return own.isEmpty() ? textOf(CheckoutRules::paymentConfig(m_args.operationsConfig), "bankAccount") : own;
}

QString CheckoutDialogState::qrAmountText() const
{
    return Fmt::money(amounts().pending);
}

QString CheckoutDialogState::qrReference() const
{
    const QString own = m_qrData ? textOf(*m_qrData, "reference") : QString();
    return own.isEmpty() ? m_referenceText.trimmed() : own;
}

// The placeholder set by loadQr has no order code, so the payOS check disappears while a new QR
// loads.
bool CheckoutDialogState::payosOffered() const
{
    return m_qrData && !textOf(*m_qrData, "orderCode").isEmpty();
}

// Without an order neither the poll nor the socket event can match a payment, so there is nothing
// to wait for and the manual way is open at once.
bool CheckoutDialogState::manualConfirmOffered() const
{
    return m_autoWaitElapsed || !effectiveOrderId();
}

bool CheckoutDialogState::autoConfirming() const
{
    return effectiveOrderId().has_value();
}

// The generation is taken before the first wait and compared after each one, so an answer for an
// earlier selection neither shows its error nor starts a poll.
QCoro::Task<> CheckoutDialogState::afterMethodSelection()
{
    QPointer<CheckoutDialogState> self(this);
    if (isQr()) {
        const int generation = m_qrGeneration;
        co_await ensureDraftOrder();
        if (!self || done() || generation != m_qrGeneration)
            co_return;
        if (!effectiveOrderId()) {
            // Nothing to make a QR for (an empty cart, or the draft was refused): say so in the panel.
            m_qrError = t(QStringLiteral("Khong tao duoc don de cap ma chuyen khoan."));
            emit qrChanged();
            co_return;
        }
        co_await loadQr();
        // A later selection has its own QR and poll.
        if (!self || done() || generation != m_qrGeneration || !effectiveOrderId())
            co_return;
        startPaymentStatusPolling();
        co_return;
    }
    // A QR the guest may still pay stays watched (and is not cancelled): the bank's money, even part of
    // the bill, must lower what the cashier collects in cash.
    if (m_paymentIntentId && !m_paymentIntentId->isEmpty() && effectiveOrderId()) {
        if (!m_pollTimer)
            startPaymentStatusPolling();
        co_return;
    }
    stopPaymentStatusPolling();
    const std::optional<QString> intent = std::exchange(m_paymentIntentId, std::nullopt);
    const std::optional<QString> orderId = effectiveOrderId();
    if (intent && !intent->isEmpty() && orderId)
        co_await cancelIntent(*orderId);
}

QCoro::Task<> CheckoutDialogState::cancelIntent(QString orderId)
{
    try {
        co_await m_api.retail().cancelOrderPaymentIntent(orderId);
    } catch (...) {
        ClientLog::reportIgnored(std::current_exception(), QStringLiteral("checkout payment intent cancel"));
    }
}

// Creates at most one draft per dialog, and none for an existing order or an empty cart. A call
// made while another is creating the draft returns at once without waiting, so callers must test
// effectiveOrderId() afterwards instead of assuming an order.
QCoro::Task<> CheckoutDialogState::ensureDraftOrder()
{
    if (m_args.existingOrder() || m_draftOrderId || m_creatingDraft || m_args.lines.isEmpty())
        co_return;
    QPointer<CheckoutDialogState> self(this);
    m_creatingDraft = true;
    const Json body = draftBody();
    Json reply;
    std::exception_ptr failure;
    try {
        reply = co_await m_api.retail().createRetailDraft(body);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Cleared before the failure is looked at, so after a refused draft the next QR request can
    // try again.
    m_creatingDraft = false;
    if (done())
        co_return;
    if (failure) {
        toast(t(QStringLiteral("Không tạo được đơn để chuyển khoản tự động khớp — vẫn xác nhận thủ công được")), true);
        emit qrChanged();
        co_return;
    }
    const QString id = checkoutIdOf(reply);
    if (!id.isEmpty())
        m_draftOrderId = id;
    m_draftBillNo = present(reply, "bill_no") ? std::optional<QString>(textOf(reply, "bill_no")) : std::nullopt;
    // A card reference now carries the draft's bill number.
    m_referenceText.clear();
    applyDefaultRef();
    emit referenceTextChanged();
    emit qrChanged();
}

void CheckoutDialogState::refreshQr()
{
    if (done() || m_qrLoading)
        return;
    launch(loadQr());
}

// Also reached directly from refreshQr, so it ensures the draft itself; after afterMethodSelection
// that call finds the order and does nothing.
QCoro::Task<> CheckoutDialogState::loadQr()
{
    if (!isQr())
        co_return;
    QPointer<CheckoutDialogState> self(this);
    co_await ensureDraftOrder();
    if (!self || done())
        co_return;
    const std::optional<QString> orderId = effectiveOrderId();
    if (!orderId) {
        m_qrError = t(QStringLiteral("Khong tao duoc don de cap ma chuyen khoan."));
        emit qrChanged();
        co_return;
    }
    // Method and generation are remembered here because the cashier can switch while the server
    // answers; the reply is applied only if both still match.
    const QString method = m_methodKey;
    const int generation = m_qrGeneration;
    // Started before the request, so the 25 s include the time the server takes, and a refreshed
    // QR starts the wait afresh.
    startAutoWaitTimer();
    // What is left to collect, never more: an amount typed before the bank paid a part may be stale.
    const CheckoutRules::Amounts due = amounts();
    // With 100,000 pending and 60,000 remaining the QR asks 60,000. When nothing remains the
    // pending amount is used, and if that rounds to zero or less no amount is sent at all.
    const double qrAmount = due.remain > 0 ? std::min(due.pending, due.remain) : due.pending;
    m_qrLoading = true;
    m_qrError.reset();
    // Replaces the old QR before the wait, so the guest cannot be shown a code for an amount that
    // no longer applies.
    Json placeholder = Json::object();
    placeholder["imageUrl"] = "";
    placeholder["reference"] = "";
    placeholder["providerLabel"] = sstr(kQrPlaceholderLabel);
    m_qrData = placeholder;
    emit qrChanged();

    Json reply;
    std::exception_ptr failure;
    try {
        // The QR asks what is due now (after a cash part), so the guest's screen and the bank agree.
        const qint64 wanted = qint64(CheckoutRules::roundDong(qrAmount));
        auto asking = m_api.retail().orderPaymentQr(*orderId, method,
                                                    wanted > 0 ? std::optional<qint64>(wanted) : std::nullopt);
        reply = co_await std::move(asking);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || done() || generation != m_qrGeneration || method != m_methodKey || !isQr())
        co_return;
    if (failure) {
        m_qrError = checkoutErrorText(failure);
        m_qrLoading = false;
        emit qrChanged();
        co_return;
    }
    m_qrData = reply;
    const QString intent = textOf(reply, "payment_intent_id");
    // An empty id is stored as none. A stored id keeps the poll running when the cashier later
    // switches to a method without QR.
    m_paymentIntentId = intent.isEmpty() ? std::nullopt : std::optional<QString>(intent);
    // The reference in the reply replaces what was in the field, and confirmTransfer later takes
    // it from there for the payment line.
    m_referenceText = textOf(reply, "reference");
    m_qrLoading = false;
    emit referenceTextChanged();
    emit qrChanged();
    if (m_services.display) {
        // The guest reads the amount the QR itself asks, and the VAT share of that part.
        const Json &asked = at(reply, "amount");
        const double shown = asked.is_number() && asked.get<double>() > 0 ? asked.get<double>() : qrAmount;
        const CheckoutRules::Amounts sums = amounts();
        // The VAT is shared out by the part being asked: payable 110,000 with 10,000 VAT and
        // 55,000 shown gives 5,000 VAT and 50,000 before it. The cap at 1.0 keeps the share within
        // the bill's whole VAT, and a payable of zero avoids the division.
        const double vat = sums.payable > 0 ? CheckoutRules::roundDong(sums.vatPayable * std::min(1.0, shown / sums.payable))
                                            : 0;
        m_services.display->showPayment(t(QStringLiteral("Chuyển khoản QR")), checkoutQrContentOf(reply),
                                        textOf(reply, "imageUrl"), shown - vat, vat, shown, orderId);
    }
}

void CheckoutDialogState::startAutoWaitTimer()
{
    m_autoWaitTimer.reset();
    m_autoWaitElapsed = false;
    QPointer<CheckoutDialogState> self(this);
    m_autoWaitTimer = m_services.timers(std::chrono::milliseconds(kAutoWaitMs), [self] {
        if (!self || self->done())
            return;
        self->m_autoWaitElapsed = true;
        emit self->qrChanged();
    });
    emit qrChanged();
}

// Reads the order once straight away, then on each tick, so a transfer already made is noticed
// without waiting 3 s. Calling it again replaces the running timer.
void CheckoutDialogState::startPaymentStatusPolling()
{
    m_pollTimer.reset();
    if (!effectiveOrderId() || done())
        return;
    launch(pollPaymentStatus());
    armPoll();
}

void CheckoutDialogState::armPoll()
{
    QPointer<CheckoutDialogState> self(this);
    // Each tick arms the next one; dropping the firing timer from its own callback is safe.
    m_pollTimer = m_services.timers(std::chrono::milliseconds(kPollMs), [self] {
        // stopPaymentStatusPolling clears m_pollTimer, so an empty timer here means the chain of
        // ticks has ended.
        if (!self || !self->m_pollTimer)
            return;
        // Armed before the read, so that a read which finds the order paid can still stop the next
        // tick.
        self->armPoll();
        launch(self->pollPaymentStatus());
    });
}

void CheckoutDialogState::stopPaymentStatusPolling()
{
    m_pollTimer.reset();
}

QCoro::Task<> CheckoutDialogState::pollPaymentStatus()
{
    const std::optional<QString> orderId = effectiveOrderId();
    // While a submission runs its own reply (or the order read after its failure) decides: a poll that
    // saw the order paid by that very submission would take the reply's receipt and print away.
    if (done() || m_settled || m_pollInFlight || m_busy || !orderId)
        co_return;
    QPointer<CheckoutDialogState> self(this);
    m_pollInFlight = true;
    Json order;
    bool read = true;
    try {
        order = co_await m_api.pos().getOrder(*orderId);
    } catch (...) {
        read = false; // the next tick tries again
    }
    if (!self)
        co_return;
    m_pollInFlight = false;
    // Checked again because a submission may have started, or the socket event may have settled
    // the bill, during the read.
    if (!read || done() || m_settled || m_busy)
        co_return;
    if (textOf(order, "status") != u"paid") {
        followPaidTotal(order);
        co_return;
    }
    // Set before finishing: the poll and the socket event both test it, so whichever comes first
    // ends the dialog and the other does nothing.
    m_settled = true;
    stopPaymentStatusPolling();
    toast(t(QStringLiteral("Hóa đơn đã được thanh toán tự động")), false);
    Json base = Json::object();
    if (present(order, "total"))
        base["total"] = order.at("total");
    finish(paidResult(base));
}

// paid_total is cumulative, so only its growth over paidBefore counts. With 100,000 due and
// paidBefore 0, a reading of 40,000 leaves total 60,000 and paidBefore 40,000; the next reading of
// 40,000 gives no growth and changes nothing. A payment above the total stops at 0.
void CheckoutDialogState::followPaidTotal(const Json &order)
{
    // Part of the bill paid meanwhile (the bank paid part of the QR): only the rest is left to collect.
    if (!present(order, "paid_total"))
        return;
    const double paid = retailN(at(order, "paid_total")).toDouble();
    const double more = paid - m_args.paidBefore;
    if (more <= 0)
        return;
    m_args.paidBefore = paid;
    m_args.total = std::max(0.0, m_args.total - more);
    toast(t(QStringLiteral("Khách đã chuyển khoản %1; còn phải thu %2"))
              .arg(Fmt::money(more), Fmt::money(amounts().remain)),
          false);
    // A typed amount is kept only while there are lines and something is still to collect;
    // otherwise the field follows the new remainder.
    if (m_lines.isEmpty() || !collecting()) {
        m_amountText = CheckoutRules::plainDigits(amounts().remain);
        emit amountTextChanged();
    }
    emit amountsChanged();
    // The transfer covers all the lines taken here leave: the guest's screen stops asking for it.
    if (m_services.display && m_services.display->paymentShown() && amounts().remain <= 0)
        m_services.display->markPaid();
    // Part of it only: a new QR for the rest, on the till and on the guest's screen.
    else if (isQr() && amounts().remain > 0)
        refreshQr();
}

void CheckoutDialogState::setConfirmingTransfer(bool on)
{
    if (on == m_confirmingTransfer)
        return;
    m_confirmingTransfer = on;
    emit confirmingTransferChanged();
}

// Accepts the event only for this dialog's own order, and leaves it alone during a submission,
// whose reply brings the result. A missing receipt becomes an empty object for paidResult to fill
// in.
void CheckoutDialogState::onSocketEvent(const QString &event, const Json &payload)
{
    if (done() || m_settled || m_busy || event != u"payment:done")
        return;
    const std::optional<QString> orderId = effectiveOrderId();
    if (!orderId || orderId->isEmpty() || !payload.is_object())
        return;
    const QString paidId = textOf(payload, "order_id");
    if (paidId.isEmpty() || paidId != *orderId)
        return;
    m_settled = true;
    stopPaymentStatusPolling();
    toast(t(QStringLiteral("Hoá đơn đã được thanh toán (chuyển khoản tự động hoặc thiết bị khác)")), false);
    const Json &receipt = at(payload, "receipt");
    finish(paidResult(receipt.is_object() ? receipt : Json::object()));
}

void CheckoutDialogState::confirmTransfer()
{
    if (m_busy || m_confirmingTransfer || done())
        return;
    const double amount = amountToCollect();
    if (amount <= 0)
        return;
    // The line below counts this money, and a poll that saw the same transfer would lower the
    // total for it a second time through followPaidTotal.
    stopPaymentStatusPolling();
    QString reference = m_referenceText.trimmed();
    if (reference.isEmpty())
        reference = defaultReference(QStringLiteral("bank"));
    addLineOf(amount, reference, true);
    if (m_services.display)
        m_services.display->markPaid();
}

void CheckoutDialogState::manualConfirm()
{
    if (m_busy || m_confirmingTransfer || done())
        return;
    launch(runManualConfirm());
}

QCoro::Task<> CheckoutDialogState::runManualConfirm()
{
    // Fixed before the dialog opens, so the line records exactly the amount the cashier was shown
    // and confirmed. Polling pauses meanwhile and resumes on cancel if a QR method is selected.
    const double amount = amountToCollect();
    if (amount <= 0) {
        toast(t(QStringLiteral("Không còn số tiền cần thu")), true);
        co_return;
    }
    stopPaymentStatusPolling();
    QPointer<CheckoutDialogState> self(this);
    setConfirmingTransfer(true);
    auto asked = showManualConfirmDialog(m_shell, qint64(CheckoutRules::roundDong(amount)), m_api.printing());
    const std::optional<ManualConfirmResult> confirmed = co_await std::move(asked);
    if (!self)
        co_return;
    setConfirmingTransfer(false);
    // The socket event can still end the checkout while the confirmation is open; its answer is
    // then dropped.
    if (done())
        co_return;
    if (!confirmed) {
        if (isQr())
            startPaymentStatusPolling();
        co_return;
    }
    m_confirmPin = confirmed->confirmPin;
    PaymentLine line;
    line.method = QStringLiteral("bank");
    line.amount = amount;
    // The reference typed in the confirmation comes first, then the one in the dialog's field,
    // then the default for a bank line.
    if (!confirmed->paymentReference.isEmpty())
        line.reference = confirmed->paymentReference;
    else if (!m_referenceText.trimmed().isEmpty())
        line.reference = m_referenceText.trimmed();
    else
        line.reference = defaultReference(QStringLiteral("bank"));
    line.bankTxId = confirmed->transactionId;
    line.reason = confirmed->confirmReason;
    appendLine(line, true);
    if (m_services.display)
        m_services.display->markPaid();
}

void CheckoutDialogState::checkPayos()
{
    // One check at a time: two answers "paid" would add the transfer twice.
    if (done() || m_busy || m_confirmingTransfer)
        return;
    launch(runCheckPayos());
}

QCoro::Task<> CheckoutDialogState::runCheckPayos()
{
    const QString code = m_qrData ? textOf(*m_qrData, "orderCode") : QString();
    if (code.isEmpty())
        co_return;
    QPointer<CheckoutDialogState> self(this);
    setConfirmingTransfer(true);
    Json reply;
    std::exception_ptr failure;
    try {
        reply = co_await m_api.retail().getPayosPaymentStatus(code);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    setConfirmingTransfer(false);
    if (done())
        co_return;
    if (failure) {
        toast(checkoutErrorText(failure), true);
        co_return;
    }
    if (retailB(at(reply, "paid"))) {
        // Looked at after the wait, since a partial payment seen by the poll may have covered the
        // bill in the meantime.
        if (!collecting() || m_busy)
            co_return; // the bill is covered already (or on its way): nothing to add
        const double paid = retailN(at(reply, "amountPaid")).toDouble();
        // The amount payOS reports is trusted over the till's own: 40,000 paid of 100,000 due adds
        // a line of 40,000. Without a positive figure the whole amount to collect is taken.
        const double amount = paid > 0 ? paid : amountToCollect();
        QString reference = m_qrData ? textOf(*m_qrData, "reference") : QString();
        if (reference.isEmpty())
            reference = m_referenceText.trimmed();
        addLineOf(amount, reference, true);
        if (m_services.display)
            m_services.display->markPaid();
        toast(t(QStringLiteral("Khách đã thanh toán qua payOS")), false);
        co_return;
    }
    const QString status = textOf(reply, "status");
    toast(QStringLiteral("payOS: ") + (status.isEmpty() ? t(QStringLiteral("chưa thanh toán")) : status), false);
}
