/*
 * Holds the checkout dialog's working state between the caller's arguments and the request that
 * pays the bill, with the small helpers that prepare those arguments. The constructor first
 * settles which request key the payment runs under, then fills in method, note, adjustment and
 * amount, subscribes to socket events and builds the invoice inputs. Amounts, labels and rows are
 * worked out from the arguments and the typed texts at each read, so a change needs just a signal
 * to make the view read again. Closing the dialog and destroying it both lead to one teardown,
 * which runs a single time.
 */
#include "checkout_dialog_state.h"

#include "checkout_pending_keys.h"
#include "l10n.h"
#include "providers/customer_display_controller.h"
#include "services/app_notifier.h"
#include "services/socket_service.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "ui/screen_context.h"
#include "utils/fmt.h"
#include "utils/json_read.h"

#include <QPointer>
#include <QTimer>

#include <chrono>
#include <cmath>

namespace {

// Qt's one-shot timer behind the dialog's timer handle; it may be dropped from its own callback.
class CheckoutQtTimer final : public Debouncer::Timer
{
public:
    CheckoutQtTimer(std::chrono::milliseconds wait, std::function<void()> fire) : m_timer(new QTimer)
    {
        m_timer->setSingleShot(true);
        // The timer is also the connection's context, so the callback lives in the connection and
        // goes away with the timer.
        QObject::connect(m_timer, &QTimer::timeout, m_timer, std::move(fire));
        m_timer->start(wait);
    }
    ~CheckoutQtTimer() override
    {
        // This may run inside the timer's own timeout signal, so the timer is deleted later from
        // the event loop; deleting it here would destroy the sender while it is still emitting.
        // The QPointer is null if the timer has already gone.
        if (m_timer) {
            m_timer->stop();
            m_timer->deleteLater();
        }
    }

private:
    QPointer<QTimer> m_timer;
};

qint64 checkoutNowMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

// ---- Arguments and services

bool CheckoutArgs::existingOrder() const
{
    // A blank id counts as no order: "  " gives false, " A1 " gives true.
    return orderId && !orderId->trimmed().isEmpty();
}

double CheckoutArgs::totalBeforeManualDiscount(double netTotal, double manualDiscount)
{
    // A net total of 90000 with a discount of 10000 gives 100000, and the pre-filled adjustment of
    // 10000 brings it back to 90000. A negative discount adds nothing.
    return netTotal + std::max(0.0, manualDiscount);
}

CheckoutServices CheckoutServices::of(AppShell &shell)
{
    CheckoutServices out;
    const ScreenContext &context = shell.context();
    // Without a session these three pointers stay null, and the dialog tests each one before use.
    // The timer factory and clock are left empty here; the constructor supplies its own for them.
    if (context.hasSession()) {
        out.notifier = &context.notifier();
        out.printTracker = &context.printTracker();
        out.display = &context.customerDisplay();
    }
    out.socket = &SocketService::instance();
    return out;
}

// ---- The dialog

CheckoutDialogState::CheckoutDialogState(ApiService &api, AppShell &shell, CheckoutArgs args,
                                         CheckoutServices services, QObject *parent)
    : DialogState(parent), m_api(api), m_shell(shell), m_args(std::move(args)), m_services(std::move(services))
{
    // The factory returns an owning handle, so resetting the handle is what stops a running wait.
    if (!m_services.timers) {
        m_services.timers = [](std::chrono::milliseconds wait, std::function<void()> fire) {
            return std::unique_ptr<Debouncer::Timer>(new CheckoutQtTimer(wait, std::move(fire)));
        };
    }
    // A bill whose last payment has no known outcome keeps that payment's key, for that same payment.
    // When the bill's payments moved since (a read of the bill shows it landed), it is known: the next
    // payment is another request with its own key.
    m_bill = CheckoutPendingKeys::billOf(m_args);
    std::optional<CheckoutPendingKeys::Held> held = CheckoutPendingKeys::keyFor(m_bill);
    // Half a currency unit is the tolerance for rounding in the two sums. A key held when 0 was
    // paid, on a bill that now shows 50000 paid, is released; a difference of 0.2 keeps it. The
    // release reads the key out of `held`, so it has to come before the reset.
    if (held && std::abs(held->paidBefore - m_args.paidBefore) >= 0.5) {
        CheckoutPendingKeys::release(m_bill, held->key.current());
        held.reset();
    }
    if (held) {
        // Key and body are taken over together, because the key stands for that one payment and
        // not for whatever is typed next.
        m_key = held->key;
        m_sentBody = held->body;
        m_requestKey = m_key.current();
        toast(t(QStringLiteral("Lần thanh toán trước của hóa đơn này chưa rõ kết quả; xác nhận lại sẽ không ghi "
                               "trùng.")),
              false);
    } else {
        // A clock reading of 1700000000000000 gives the key "retail_1700000000000000";
        // microseconds keep dialogs opened one after another from sharing a key.
        const qint64 micros = m_services.clockMicros ? m_services.clockMicros() : checkoutNowMicros();
        m_requestKey = QStringLiteral("retail_") + QString::number(micros);
    }
    m_lineModel = new PaymentLineListModel([this](const QString &key) { return methodLabel(key); }, this);

    // The first listed method, the note, the pre-filled adjustment and the amount due.
    m_methodKey = methodList().first().key;
    m_noteText = m_args.initialNote;
    // The adjustment must be in place before the amount below is computed from it. With a total of
    // 100000 and a manual discount of 10000, the amount starts at 90000; in the other order it
    // would start at 100000.
    if (m_args.manualDiscount > 0)
        m_adjustmentText = CheckoutRules::plainDigits(m_args.manualDiscount);
    m_amountText = CheckoutRules::plainDigits(amounts().payable);
    applyDefaultRef();

    if (m_services.socket) {
        // The listener holds a guarded pointer, so an event that arrives after the dialog is gone
        // does nothing.
        QPointer<CheckoutDialogState> self(this);
        m_listener = m_services.socket->addListener([self](const QString &event, const Json &payload) {
            if (self)
                self->onSocketEvent(event, payload);
        });
    }

    // The invoice inputs, filled from a customer who always takes an invoice before the lookup and the
    // address editor follow them (so the saved parts are kept as they are).
    m_taxCode = new TextHolder(this);
    m_company = new TextHolder(this);
    m_buyerName = new TextHolder(this);
    m_phone = new TextHolder(this);
    m_email = new TextHolder(this);
    m_address = new TextHolder(this);
    m_addressDetail = new TextHolder(this);
    m_ward = new TextHolder(this);
    m_province = new TextHolder(this);
    m_wardCode = new TextHolder(this);
    m_provinceCode = new TextHolder(this);
    if (m_args.customer && m_args.customer->autoInvoice) {
        const RetailCustomer &c = *m_args.customer;
        m_invoiceRequested = true;
        m_taxCode->setText(c.taxCode);
        m_company->setText(c.company);
        m_buyerName->setText(c.name);
        m_address->setText(c.address);
        m_addressDetail->setText(c.addressDetail);
        m_ward->setText(c.addressWard);
        m_province->setText(c.addressProvince);
        m_wardCode->setText(c.wardCode);
        m_provinceCode->setText(c.provinceCode);
        m_email->setText(c.email);
        m_phone->setText(c.phone);
    }
    m_taxLookup = new TaxLookupController(m_api, m_taxCode, m_company, m_address, this);
    m_addressFields = new AddressFieldsState(m_address, m_addressDetail, m_ward, m_province, m_wardCode,
                                             m_provinceCode, this);
    m_addressFields->setLabel(t(QStringLiteral("Địa chỉ")));
    // The address is the register's while the tax code is verified and the lookup brought one.
    connect(m_taxLookup, &TaxLookupController::changed, this, [this] {
        // Evaluated at each change of the lookup, so the address unlocks again as soon as the tax
        // code is no longer verified.
        m_addressFields->setLocked(m_taxLookup->verified() && m_taxLookup->hasAddress());
    });
    // The customer box follows the typed company while an invoice is asked for.
    connect(m_company, &TextHolder::textChanged, this, [this] {
        if (m_invoiceRequested)
            emit customerChanged();
    });

    connect(this, &DialogState::finished, this, [this] { tearDown(); });
    // Most texts are translated when read, so signals are enough for them. The address label is a
    // stored string and has to be set again, and the payment lines are handed over anew so that
    // their method labels are looked up again.
    onLanguageChanged(this, [this] {
        emit textsChanged();
        emit amountsChanged();
        emit customerChanged();
        emit qrChanged();
        m_lineModel->replaceAll(m_lines);
        m_addressFields->setLabel(t(QStringLiteral("Địa chỉ")));
    });
}

CheckoutDialogState::~CheckoutDialogState()
{
    tearDown();
}

DialogRequest<QVariantMap> CheckoutDialogState::request(ApiService &api, AppShell &shell, CheckoutArgs args)
{
    // The services are collected now, when the request is built, and not when the dialog state is
    // made.
    return request(api, shell, std::move(args), CheckoutServices::of(shell));
}

DialogRequest<QVariantMap> CheckoutDialogState::request(ApiService &api, AppShell &shell, CheckoutArgs args,
                                                        CheckoutServices services)
{
    DialogRequest<QVariantMap> out;
    out.key = kKey;
    QPointer<ApiService> apiAlive(&api);
    // Arguments and services are captured by copy, so the factory can run after this call has
    // returned. The shell is captured by reference and must outlive the request. The state is made
    // without a parent, which leaves its ownership to whoever calls the factory; null means the
    // API service has gone.
    out.makeState = [&api, &shell, apiAlive, args, services]() -> DialogState * {
        if (!apiAlive)
            return nullptr;
        return new CheckoutDialogState(api, shell, args, services);
    };
    return out;
}

void CheckoutDialogState::tearDown()
{
    // The finished signal normally gets here first and the destructor second. The flag is set
    // before any work, so the display is resumed and the lookup disposed of once.
    if (m_tornDown)
        return;
    m_tornDown = true;
    m_autoWaitTimer.reset();
    m_pollTimer.reset();
    if (m_services.socket && m_listener)
        m_services.socket->removeListener(m_listener);
    m_listener = 0;
    // Still valid when called from the destructor, since QObject deletes its children after that
    // body has run.
    m_taxLookup->dispose();
    if (m_services.display)
        m_services.display->resume();
}

void CheckoutDialogState::toast(const QString &text, bool isError)
{
    if (m_services.notifier)
        m_services.notifier->appToast(text, isError);
    else
        m_shell.messenger().toast(text, isError);
}

// ---- Amounts and texts

CheckoutRules::Amounts CheckoutDialogState::amounts() const
{
    // Nothing is cached: both typed texts and the payment lines are evaluated at each call, so the
    // result cannot lag behind them.
    return CheckoutRules::Amounts::of(m_args.total, m_args.manualDiscount, m_args.vatAmount, m_adjustmentText,
                                      m_amountText, m_lines);
}

QList<CheckoutPayMethod> CheckoutDialogState::methodList() const
{
    // The constructor selects the first entry, which relies on this list holding at least one.
    return CheckoutRules::methods(m_args.operationsConfig);
}

QString CheckoutDialogState::methodLabel(const QString &key) const
{
    for (const CheckoutPayMethod &m : methodList()) {
        if (m.key == key)
            return m.label;
    }
    // A key that the configuration does not list is shown as it is.
    return key;
}

bool CheckoutDialogState::isQr() const
{
    for (const CheckoutPayMethod &m : methodList()) {
        if (m.key == m_methodKey)
            return CheckoutRules::isQrMethod(m);
    }
    // A selected key outside the configured list still goes through the same QR rule, as an entry
    // of kind "other" with the key as its label.
    CheckoutPayMethod other;
    other.key = m_methodKey;
    other.label = m_methodKey;
    other.kind = QStringLiteral("other");
    return CheckoutRules::isQrMethod(other);
}

std::optional<QString> CheckoutDialogState::effectiveOrderId() const
{
    // The caller's order wins over the draft's, and blank ids are passed over: " " with a draft of
    // "D7" gives "D7".
    if (m_args.orderId && !m_args.orderId->trimmed().isEmpty())
        return m_args.orderId->trimmed();
    if (m_draftOrderId && !m_draftOrderId->trimmed().isEmpty())
        return m_draftOrderId->trimmed();
    return std::nullopt;
}

QString CheckoutDialogState::headerTitle() const
{
    return m_args.title + QLatin1Char(' ') + m_args.billLabel;
}

QString CheckoutDialogState::itemCountText() const
{
    // A given count wins even when it is 0; without one, three lines show 3.
    const qint64 count = m_args.itemCount.value_or(m_args.lines.size());
    return QString::number(count) + QLatin1Char(' ') + t(QStringLiteral("dòng hàng"));
}

QString CheckoutDialogState::payableText() const
{
    return Fmt::money(amounts().payable);
}

QString CheckoutDialogState::customerText() const
{
    // A chosen customer comes before the invoice company. The company shows just while an invoice
    // is asked for, and a blank one falls back to a general text.
    if (m_args.customer)
        return m_args.customer->title();
    if (m_invoiceRequested) {
        const QString company = m_company->text().trimmed();
        return company.isEmpty() ? t(QStringLiteral("Khách yêu cầu xuất hóa đơn")) : company;
    }
    return t(QStringLiteral("Bán cho người tiêu dùng"));
}

QString CheckoutDialogState::customerPerkLabel() const
{
    return m_args.customer ? m_args.customer->perkLabel() : QString();
}

QString CheckoutDialogState::customerSubtitle() const
{
    return m_args.customer ? m_args.customer->subtitle() : QString();
}

void CheckoutDialogState::showMessage(const QString &text, bool isError)
{
    if (!text.isEmpty())
        toast(text, isError);
}

QVariantList CheckoutDialogState::summaryRows() const
{
    QVariantList rows;
    const auto row = [&rows](const QString &label, const QString &value) {
        rows.append(QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}});
    };
    // The rows are for display and are not added up here; the minus sign is plain text, and
    // deductions of zero or less get no row.
    row(t(QStringLiteral("Tạm tính")), Fmt::money(m_args.subtotal));
    if (m_args.productPromos > 0)
        row(t(QStringLiteral("Khuyến mãi sản phẩm")), QStringLiteral("-") + Fmt::money(m_args.productPromos));
    if (m_args.voucherDiscount > 0) {
        const QString label = m_args.orderVoucher && !m_args.orderVoucher->name.isEmpty()
                                  ? m_args.orderVoucher->name
                                  : t(QStringLiteral("Voucher toàn bill"));
        row(label, QStringLiteral("-") + Fmt::money(m_args.voucherDiscount));
    }
    if (m_args.customerPerk > 0)
        row(t(QStringLiteral("Ưu đãi khách hàng")), QStringLiteral("-") + Fmt::money(m_args.customerPerk));
    return rows;
}

QVariantList CheckoutDialogState::totalsRows() const
{
    QVariantList rows;
    // One snapshot serves all rows, so adjustment and VAT come from the same calculation.
    const auto a = amounts();
    if (a.adjustment > 0) {
        rows.append(QVariantMap{{QStringLiteral("label"), t(QStringLiteral("Điều chỉnh hóa đơn"))},
                                {QStringLiteral("value"), QStringLiteral("-") + Fmt::money(a.adjustment)}});
    }
    if (m_args.paidBefore > 0) {
        rows.append(QVariantMap{{QStringLiteral("label"), t(QStringLiteral("Đã thanh toán"))},
                                {QStringLiteral("value"), QStringLiteral("-") + Fmt::money(m_args.paidBefore)}});
    }
    if (a.vatPayable > 0) {
        rows.append(QVariantMap{{QStringLiteral("label"), t(QStringLiteral("Trong đó VAT"))},
                                {QStringLiteral("value"), Fmt::money(a.vatPayable)}});
    }
    return rows;
}

void CheckoutDialogState::setNoteText(const QString &text)
{
    if (text == m_noteText)
        return;
    // Keeps the first 500 UTF-16 units. The comparison above uses the uncut text, so typing past
    // the limit still emits the signal although the stored note stays the same, and a bound field
    // can read the cut text back.
    m_noteText = text.left(500);
    emit noteTextChanged();
}

QVariantList CheckoutDialogState::methods() const
{
    QVariantList out;
    for (const CheckoutPayMethod &m : methodList()) {
        // The icon follows the key, so a renamed method keeps its icon.
        out.append(QVariantMap{{QStringLiteral("key"), m.key},
                               {QStringLiteral("label"), m.label},
                               {QStringLiteral("icon"), CheckoutRules::methodIcon(m.key)}});
    }
    return out;
}

void CheckoutDialogState::setBusy(bool busy)
{
    // Signals real changes only, so setting the same value twice is harmless; leave() relies on
    // this flag.
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void CheckoutDialogState::leave()
{
    // A running submission keeps the dialog: its reply must reach the caller.
    if (m_busy)
        return;
    cancel();
}
