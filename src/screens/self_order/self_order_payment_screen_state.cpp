/*
 * Takes a table's order from choosing how to pay to the thanks and then back to the guests' start.
 * start loads the amounts once; cash and card call staff, a transfer fetches a QR, and both then
 * poll the order until its status says paid. A paid transfer goes through the invoice question and
 * form, while cash and card go straight to the thanks. Each kind of request runs as a coroutine
 * holding a ticket of its slot, and cancelling the slot makes a late reply change nothing. m_step
 * and m_busy decide which presses count.
 */
#include "self_order_payment_screen_state.h"

#include "api_client.h"
#include "l10n.h"
#include "self_order_cart.h"
#include "services/api/pos_api.h"
#include "services/api/self_order_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "ui/app_navigator.h"
#include "ui/app_shell.h"

#include <QPointer>

#include <cmath>

namespace {

// A reply that is no object, or lacks the key, reads as empty text, so callers need no checks of
// their own.
QString payReplyText(const Json &reply, const char *key)
{
    return reply.is_object() && reply.contains(key) ? soText(reply.at(key)) : QString();
}

} // namespace

SelfOrderPaymentScreenState::SelfOrderPaymentScreenState(SelfOrderKiosk kiosk, const QVariantMap &args,
                                                         AppShell &shell, QObject *parent)
    : QObject(parent),
      m_kiosk(std::move(kiosk)),
      m_table(SelfOrderRoutes::tableFromArgs(args.value(QStringLiteral("table")))),
      m_lang(selfOrderLangByCode(args.value(QStringLiteral("lang")).toString())),
      m_orderId(args.value(QStringLiteral("orderId")).toString()),
      m_api(m_kiosk.makeApi()),
      m_shell(shell),
      m_logo(new SelfOrderStaffLogoState(*m_api, shell, m_bar, {}, nullptr, this))
{
    // The phone is set before its signal is connected, so the updateFormValid call at the end of
    // the constructor is what takes a prefilled number into account.
    m_phone.setText(args.value(QStringLiteral("phone")).toString());
    m_pollTimer.setInterval(kPollMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &SelfOrderPaymentScreenState::pollTick);
    m_returnTimer.setSingleShot(true);
    m_returnTimer.setInterval(kReturnMs);
    connect(&m_returnTimer, &QTimer::timeout, this, &SelfOrderPaymentScreenState::returnToStart);
    // The tax code has its own handler, which filters the text and drops stale lookup results
    // before it ends in updateFormValid like the other fields.
    connect(&m_taxCode, &TextHolder::textChanged, this, &SelfOrderPaymentScreenState::onTaxCodeEdited);
    for (TextHolder *field : {&m_company, &m_email, &m_phone})
        connect(field, &TextHolder::textChanged, this, &SelfOrderPaymentScreenState::updateFormValid);
    updateFormValid();
}

SelfOrderPaymentScreenState::~SelfOrderPaymentScreenState()
{
    close();
    // The logo state was given m_api and m_bar, which are members here. Left to QObject's child
    // cleanup it would be deleted only after those members are gone.
    delete m_logo;
}

void SelfOrderPaymentScreenState::start()
{
    if (m_started || m_closed)
        return;
    m_started = true;
    launch(loadTotal());
}

void SelfOrderPaymentScreenState::close()
{
    if (m_closed)
        return;
    // Set before the slots are cancelled; the button handlers, pollTick, orderPaid and
    // returnToStart all test it first.
    m_closed = true;
    stopPolling();
    m_loadSlot.cancel();
    m_paySlot.cancel();
    m_lookupSlot.cancel();
    m_invoiceSlot.cancel();
    // The return timer runs on: when it fires, the closed page leaves the navigator alone.
}

// ---- rules

bool SelfOrderPaymentScreenState::invoiceFormValid(const QString &taxCode, const QString &company,
                                                   const QString &email, const QString &phone)
{
    return taxCode.trimmed().size() >= kTaxCodeMinLength && !company.trimmed().isEmpty()
           && email.trimmed().contains(u'@') && phone.trimmed().size() >= kPhoneMinLength;
}

// The method word is translated by itself and then placed in the translated sentence. Both places
// are filled in one arg call, so a table name that contains "%1" is not filled in again.
QString SelfOrderPaymentScreenState::staffCallReason(const QString &methodWord, const QString &tableName)
{
    // One translated sentence, so that staff working in another language read it whole.
    return t(QStringLiteral("Thanh toán %1 — %2")).arg(t(methodWord), tableName);
}

// Whole amount of the order, with a fraction cut off: 125000.9 gives 125000. A missing,
// non-numeric or non-finite total gives 0, since converting NaN or infinity to an integer is
// undefined.
qint64 SelfOrderPaymentScreenState::totalOf(const Json &order)
{
    if (!order.is_object() || !order.contains("total"))
        return 0;
    const Json &total = order.at("total");
    if (total.is_number_integer())
        return total.get<qint64>();
    if (total.is_number_float()) {
        const double value = total.get<double>();
        return std::isfinite(value) ? qint64(value) : 0;
    }
    return 0;
}

// Takes the first usable source: remaining_due, then total minus paid_total, then the plain total.
// With total 300000 and paid_total 100000 the result is 200000; with paid_total 350000 it is held
// at 0. A remaining_due that is null or text counts as absent and falls through to the next
// source.
qint64 SelfOrderPaymentScreenState::dueOf(const Json &order)
{
    const auto whole = [](const Json &value) -> std::optional<qint64> {
        if (value.is_number_integer())
            return value.get<qint64>();
        if (value.is_number_float() && std::isfinite(value.get<double>()))
            return qint64(value.get<double>());
        return std::nullopt;
    };
    if (!order.is_object())
        return 0;
    if (const auto it = order.find("remaining_due"); it != order.end()) {
        if (const auto due = whole(*it))
            return std::max<qint64>(0, *due);
    }
    const qint64 total = totalOf(order);
    if (const auto it = order.find("paid_total"); it != order.end()) {
        if (const auto paid = whole(*it))
            return std::max<qint64>(0, total - *paid);
    }
    return total;
}

// Only the status decides; an amount due of 0 does not by itself count as paid.
bool SelfOrderPaymentScreenState::isPaid(const Json &order)
{
    return order.is_object() && order.contains("status") && order.at("status").is_string()
           && order.at("status").get<std::string>() == "paid";
}

QString SelfOrderPaymentScreenState::stepName() const
{
    switch (m_step) {
    case Step::Pick:
        return QStringLiteral("pick");
    case Step::StaffWait:
        return QStringLiteral("staffWait");
    case Step::Qr:
        return QStringLiteral("qr");
    case Step::InvoiceAsk:
        return QStringLiteral("invoiceAsk");
    case Step::InvoiceForm:
        return QStringLiteral("invoiceForm");
    case Step::Thanks:
        return QStringLiteral("thanks");
    }
    return {};
}

QString SelfOrderPaymentScreenState::amountText() const { return selfOrderAmount(m_due); }

// Shown only for a part-paid bill: total 300000 with 200000 due gives 100000 / 300000. A bill paid
// in full has m_due set to m_total by loadTotal, so the difference is 0 and the text stays empty.
QString SelfOrderPaymentScreenState::paidText() const
{
    const qint64 paid = m_total - m_due;
    if (paid <= 0 || m_due <= 0)
        return {};
    return m_lang.partPaidText() + QStringLiteral(": ") + selfOrderAmount(paid) + QStringLiteral(" / ") + selfOrderAmount(m_total);
}

// The amount in the QR reply wins over the page's own, so the text matches the code being shown;
// without a numeric amount it falls back to what is due.
QString SelfOrderPaymentScreenState::qrAmountText() const
{
    if (m_qr && m_qr->is_object()) {
        const auto it = m_qr->find("amount");
        if (it != m_qr->end() && it->is_number())
            return selfOrderAmount(qint64(it->get<double>()));
    }
    return amountText();
}

QString SelfOrderPaymentScreenState::qrImageUrl() const { return m_qr ? payReplyText(*m_qr, "imageUrl") : QString(); }

QString SelfOrderPaymentScreenState::qrBankText() const
{
    if (!m_qr)
        return {};
    return payReplyText(*m_qr, "bankName") + QStringLiteral(" · ") + payReplyText(*m_qr, "bankAccountMasked") + u'\n'
           + payReplyText(*m_qr, "userBankName");
}

void SelfOrderPaymentScreenState::setStep(Step step)
{
    if (m_step == step)
        return;
    m_step = step;
    emit stepChanged();
}

void SelfOrderPaymentScreenState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void SelfOrderPaymentScreenState::setError(std::optional<QString> error)
{
    if (m_error == error)
        return;
    m_error = std::move(error);
    emit errorTextChanged();
}

void SelfOrderPaymentScreenState::setLocked(bool locked)
{
    if (m_locked == locked)
        return;
    m_locked = locked;
    emit lockedChanged();
}

void SelfOrderPaymentScreenState::updateFormValid()
{
    const bool valid = invoiceFormValid(m_taxCode.text(), m_company.text(), m_email.text(), m_phone.text());
    if (valid == m_formValid)
        return;
    m_formValid = valid;
    emit formValidChanged();
}

// ---- opening

QCoro::Task<> SelfOrderPaymentScreenState::loadTotal()
{
    const auto ticket = m_loadSlot.begin(this);
    try {
        auto reading = m_api->pos().getOrder(m_orderId);
        const Json order = co_await reading;
        if (!ticket)
            co_return;
        m_total = totalOf(order);
        // A bill paid in full shows its whole amount (the thanks); an open one what is still due.
        m_due = isPaid(order) ? m_total : dueOf(order);
        emit totalChanged();
        // Paid already (staff took the money at the table): nothing left to choose.
        if (isPaid(order) && m_step == Step::Pick) {
            setStep(Step::Thanks);
            scheduleReturn();
        }
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        setError(selfOrderFailureText(e.message));
    }
    emit loadFinished();
}

// ---- paying

void SelfOrderPaymentScreenState::payCash() { payViaStaff(QStringLiteral("tiền mặt")); }

void SelfOrderPaymentScreenState::payCard() { payViaStaff(QStringLiteral("quẹt thẻ")); }

void SelfOrderPaymentScreenState::payViaStaff(const QString &methodWord)
{
    if (m_closed || m_busy || m_step != Step::Pick)
        return;
    setBusy(true);
    launch(runStaffPayment(methodWord));
}

// The word is taken by value because the coroutine outlives the caller's temporary string across
// the await.
QCoro::Task<> SelfOrderPaymentScreenState::runStaffPayment(QString methodWord)
{
    const auto ticket = m_paySlot.begin(this);
    try {
        auto calling = m_api->pos().callStaff(m_table.id, staffCallReason(methodWord, m_table.name));
        co_await calling;
        // The ticket is void once close or orderPaid has cancelled the slot. Leaving at once keeps
        // a late reply from pulling the thanks back to the waiting step.
        if (!ticket)
            co_return;
        setStep(Step::StaffWait);
        setBusy(false);
        startPolling(false);
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        setError(selfOrderFailureText(e.message));
        setBusy(false);
    }
    emit payFinished();
}

void SelfOrderPaymentScreenState::payTransfer()
{
    if (m_closed || m_busy || m_step != Step::Pick)
        return;
    setBusy(true);
    setError(std::nullopt);
    launch(runQrPayment());
}

QCoro::Task<> SelfOrderPaymentScreenState::runQrPayment()
{
    const auto ticket = m_paySlot.begin(this);
    try {
        // After a part paid at the counter the QR asks for what is due, as the page showed it.
        std::optional<qint64> amount;
        // With a total of 300000 and 200000 due, the request carries 200000. When nothing has been
        // paid yet the amount stays unset and only the order id tells the server what to charge.
        if (m_due > 0 && m_due < m_total)
            amount = m_due;
        auto creating = m_api->selfOrder().paymentQr(m_orderId, amount);
        const Json reply = co_await creating;
        if (!ticket)
            co_return;
        // The reply is stored before the step changes, so the QR step never appears without its
        // data.
        m_qr = reply;
        emit qrChanged();
        setStep(Step::Qr);
        setBusy(false);
        startPolling(true);
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        setError(selfOrderFailureText(e.message));
        setBusy(false);
    }
    emit payFinished();
}

void SelfOrderPaymentScreenState::back()
{
    if (m_closed)
        return;
    switch (m_step) {
    case Step::Pick:
        // Only the top page may close itself: a back that arrives late leaves the next page alone.
        if (m_shell.navigator().currentRouteName() == SelfOrderRoutes::kPayRoute)
            m_shell.navigator().back();
        break;
    case Step::StaffWait:
    case Step::Qr:
        // Stopped before the step changes, so a paid reply still on its way cannot move the guest
        // out of the choice they went back to.
        stopPolling();
        setStep(Step::Pick);
        break;
    default:
        // Paid: the way on is the invoice question or the thanks.
        break;
    }
}

// ---- the payment-status poll

void SelfOrderPaymentScreenState::startPolling(bool askInvoice)
{
    stopPolling();
    m_askInvoice = askInvoice;
    // One ticket serves the whole run of polling and every tick takes a copy, so overlapping ticks
    // stay valid together and stopPolling voids them all at once.
    m_pollTicket = m_pollSlot.begin(this);
    m_pollTimer.start();
}

void SelfOrderPaymentScreenState::stopPolling()
{
    m_pollTimer.stop();
    // Ticks still on their way belong to the stopped poll: their replies change nothing.
    m_pollSlot.cancel();
    m_pollTicket.reset();
}

void SelfOrderPaymentScreenState::pollTick()
{
    // orderPaid calls this too, outside the timer, so a running poll is checked here and not
    // assumed.
    if (m_closed || !m_pollTicket || !*m_pollTicket)
        return;
    // Ticks do not wait for each other: a slow reply does not hold the next question back.
    launch(runPollTick(*m_pollTicket, m_askInvoice));
}

// Ticket and askInvoice are copies from the moment of the tick, so a later poll with another
// setting does not alter this one. The QPointer tells whether the page still exists after the
// await, which the ticket alone does not: back also voids it while the page lives on.
QCoro::Task<> SelfOrderPaymentScreenState::runPollTick(RequestSlot::Ticket ticket, bool askInvoice)
{
    const QPointer<SelfOrderPaymentScreenState> self(this);
    try {
        auto reading = m_api->pos().getOrder(m_orderId);
        const Json order = co_await reading;
        if (!ticket) {
            if (self)
                emit pollFinished();
            co_return;
        }
        if (isPaid(order)) {
            // Also voids the other ticks in flight. Otherwise a second paid reply could throw a
            // guest who has already opened the invoice form back to the question.
            stopPolling();
            m_transferPaid = askInvoice;
            setStep(askInvoice ? Step::InvoiceAsk : Step::Thanks);
            // After a transfer the return timer waits for the invoice answer; runDecline or
            // runSubmit starts it.
            if (!askInvoice)
                scheduleReturn();
        }
    } catch (const ApiException &) {
        // Silent: the next tick asks again.
        if (!self)
            co_return;
    }
    emit pollFinished();
}

// ---- the invoice

void SelfOrderPaymentScreenState::wantInvoice()
{
    if (m_closed || m_step != Step::InvoiceAsk)
        return;
    setStep(Step::InvoiceForm);
}

void SelfOrderPaymentScreenState::declineInvoice()
{
    // One answer: a second press, or a press during a submission, would send a second one.
    if (m_closed || m_busy || (m_step != Step::InvoiceAsk && m_step != Step::InvoiceForm))
        return;
    setBusy(true);
    launch(runDecline());
}

QCoro::Task<> SelfOrderPaymentScreenState::runDecline()
{
    const auto ticket = m_invoiceSlot.begin(this);
    try {
        auto declining = m_api->selfOrder().customerInvoice(m_orderId, false);
        co_await declining;
    } catch (const ApiException &) {
        // Silent: the guest has paid and said no; nothing for them to do about it.
    }
    // One check covers both outcomes, since a failed decline goes on to the thanks just like a
    // successful one.
    if (!ticket)
        co_return;
    setBusy(false);
    setStep(Step::Thanks);
    scheduleReturn();
    emit invoiceFinished();
}

// Runs on every change of the tax code, also on the one it makes itself. A pasted "0312-345 678"
// is rewritten to "0312345678", which calls this again; that inner call finds nothing to strip and
// does the rest, so the outer one returns.
void SelfOrderPaymentScreenState::onTaxCodeEdited()
{
    // Digits only, at most 13 (also for a pasted text).
    QString digits;
    for (const QChar c : m_taxCode.text()) {
        if (c >= u'0' && c <= u'9' && digits.size() < kTaxCodeMaxDigits)
            digits.append(c);
    }
    if (digits != m_taxCode.text()) {
        m_taxCode.setText(digits); // notifies again, with the kept text
        return;
    }
    // What the register gave belongs to the code that was looked up, and a lookup still on its way
    // answers for a code that is no longer there.
    if (m_lookingUp) {
        // The cancelled runLookup will no longer clear the busy state, so it is cleared here;
        // otherwise the form's buttons would stay blocked.
        m_lookupSlot.cancel();
        m_lookingUp = false;
        setBusy(false);
    }
    // Without a lookup result the company and address are the guest's own typing and survive an
    // edit of the code.
    if (m_filledByLookup) {
        m_filledByLookup = false;
        setLocked(false);
        m_company.setText(QString());
        m_address.setText(QString());
    }
    updateFormValid();
}

void SelfOrderPaymentScreenState::lookupTaxCode()
{
    const QString code = m_taxCode.text().trimmed();
    if (m_closed || m_busy || m_step != Step::InvoiceForm || code.isEmpty())
        return;
    // The shared busy flag also holds back submitting and declining until the lookup ends or the
    // code is edited.
    setBusy(true);
    m_lookingUp = true;
    launch(runLookup(code));
}

QCoro::Task<> SelfOrderPaymentScreenState::runLookup(QString code)
{
    const QPointer<SelfOrderPaymentScreenState> self(this);
    const auto ticket = m_lookupSlot.begin(this);
    try {
        auto looking = m_api->selfOrder().taxLookup(code);
        const Json reply = co_await looking;
        // Whoever cancelled the lookup has already settled its flags, or the page is closed, so
        // only the end is signalled, and only if the page still exists.
        if (!ticket) {
            if (self)
                emit lookupFinished();
            co_return;
        }
        QString name = payReplyText(reply, "name").trimmed();
        if (name.isEmpty())
            name = payReplyText(reply, "company").trimmed();
        m_company.setText(name);
        m_address.setText(payReplyText(reply, "address").trimmed());
        m_filledByLookup = true;
        // The lock goes on only when a name was found. An empty result still counts as filled by
        // lookup, so the next edit of the code clears both fields.
        setLocked(!name.isEmpty());
        m_lookingUp = false;
        setBusy(false);
    } catch (const ApiException &e) {
        if (!ticket) {
            if (self)
                emit lookupFinished();
            co_return;
        }
        m_lookingUp = false;
        setBusy(false);
        setError(selfOrderFailureText(e.message));
    }
    emit lookupFinished();
}

void SelfOrderPaymentScreenState::submitInvoice()
{
    if (m_closed || m_busy || m_step != Step::InvoiceForm || !m_formValid)
        return;
    setBusy(true);
    setError(std::nullopt);
    // The request carries the form as it stood at the press.
    Json customer = Json::object();
    customer["tax_code"] = sstr(m_taxCode.text().trimmed());
    // The company goes out under both name and company, the same two keys that runLookup accepts
    // in a reply.
    customer["name"] = sstr(m_company.text().trimmed());
    customer["company"] = sstr(m_company.text().trimmed());
    customer["address"] = sstr(m_address.text().trimmed());
    customer["email"] = sstr(m_email.text().trimmed());
    customer["phone"] = sstr(m_phone.text().trimmed());
    launch(runSubmit(std::move(customer)));
}

QCoro::Task<> SelfOrderPaymentScreenState::runSubmit(Json customer)
{
    const auto ticket = m_invoiceSlot.begin(this);
    try {
        auto sending = m_api->selfOrder().customerInvoice(m_orderId, true, customer);
        co_await sending;
        if (!ticket)
            co_return;
        m_bar.show(m_lang.invoiceDone, kGreen);
        setStep(Step::Thanks);
        setBusy(false);
        scheduleReturn();
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        // The step stays on the form with its fields untouched, and freeing the busy flag lets the
        // guest press send again.
        setError(selfOrderFailureText(e.message));
        setBusy(false);
    }
    emit invoiceFinished();
}

// ---- back to the guests' start

void SelfOrderPaymentScreenState::scheduleReturn() { m_returnTimer.start(); }

void SelfOrderPaymentScreenState::returnToStart()
{
    // The timer is not stopped by close, so this check keeps a page that has already gone from
    // navigating.
    if (m_closed)
        return;
    // The kiosk's own arguments are kept and the table is put in, so the start page opens for the
    // same table.
    QVariantMap start = m_kiosk.args();
    start.insert(QStringLiteral("table"), SelfOrderRoutes::tableArgs(m_table));
    SelfOrderRoutes::backToGuestStart(m_shell.navigator(), start);
}

// Called from outside when the order's payment is known. The invoice steps and the thanks ignore
// it, because they are reached only after payment.
void SelfOrderPaymentScreenState::orderPaid()
{
    if (m_closed)
        return;
    switch (m_step) {
    case Step::Qr:
        // The poll confirms it and asks the invoice question.
        pollTick();
        break;
    case Step::Pick:
    case Step::StaffWait:
        stopPolling();
        // A staff call or QR request may still be in flight; its reply would otherwise replace the
        // thanks with a waiting step. As the cancelled coroutine leaves early, the busy flag is
        // cleared here.
        m_paySlot.cancel();
        setBusy(false);
        setStep(Step::Thanks);
        scheduleReturn();
        break;
    default:
        break;
    }
}
