#include "checkout_dialog_state.h"

#include "api_client.h"
#include "l10n.h"
#include "providers/customer_display_controller.h"
#include "services/api/pos_api.h"
#include "services/api/printing_api.h"
#include "services/api/retail_api.h"
#include "services/api_service.h"
#include "services/app_notifier.h"
#include "services/client_log.h"
#include "services/connectivity_status.h"
#include "services/receipt_print_tracker.h"
#include "services/socket_service.h"
#include "services/system_log.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "ui/launch.h"
#include "ui/screen_context.h"
#include "utils/ensure_online.h"
#include "utils/fmt.h"
#include "utils/json_read.h"
#include "widgets/sales/manual_confirm_dialog_state.h"

#include <QPointer>
#include <QTimer>

#include <chrono>

namespace {

// Qt's one-shot timer behind the dialog's timer handle; it may be dropped from its own callback.
class CheckoutQtTimer final : public Debouncer::Timer
{
public:
    CheckoutQtTimer(std::chrono::milliseconds wait, std::function<void()> fire) : m_timer(new QTimer)
    {
        m_timer->setSingleShot(true);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, std::move(fire));
        m_timer->start(wait);
    }
    ~CheckoutQtTimer() override
    {
        if (m_timer) {
            m_timer->stop();
            m_timer->deleteLater();
        }
    }

private:
    QPointer<QTimer> m_timer;
};

const QString kQrPlaceholderLabel = QStringLiteral("Đang tạo QR...");

qint64 checkoutNowMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

QString checkoutCleanError(const QString &text)
{
    QString out = text;
    if (out.startsWith(QStringLiteral("Exception: ")))
        out.remove(0, 11);
    return out;
}

QString checkoutErrorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        return checkoutCleanError(e.message);
    } catch (const std::exception &e) {
        return checkoutCleanError(QString::fromUtf8(e.what()));
    } catch (...) {
        return {};
    }
}

bool checkoutUnknownOutcome(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        return e.offline || e.timeout;
    } catch (...) {
        return false;
    }
}

// Helpers apart from the coroutines: g++ 12 mishandles braced lists inside them.
QString checkoutIdOf(const Json &reply) { return textOf(reply, {"id", "order_id"}); }
QString checkoutBillNoOf(const Json &reply) { return textOf(reply, {"bill_no", "number"}); }
QString checkoutQrContentOf(const Json &reply) { return textOf(reply, {"qrString", "qr"}); }

Json checkoutOptionalText(const std::optional<QString> &text)
{
    return text ? Json(sstr(*text)) : Json(nullptr);
}

// The forced print of a paid bill; it outlives the dialog, which has closed by then.
QCoro::Task<> checkoutForcePrint(ApiService &api, QString billNo, QString orderId, QPointer<AppNotifier> notifier,
                                 QPointer<AppMessenger> messenger)
{
    QPointer<ApiService> alive(&api);
    std::optional<QString> problem;
    try {
        problem = co_await api.printing().forcePrintReceiptJob(billNo, orderId);
    } catch (...) {
        ClientLog::reportIgnored(std::current_exception(), QStringLiteral("checkout forced print"));
        co_return;
    }
    if (!alive || !problem || problem->isEmpty())
        co_return;
    const QString text = t(QStringLiteral("Đã thanh toán, nhưng chưa in được: %1")).arg(*problem);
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
    return t(QStringLiteral("Mat ket noi khi xac nhan. Gio hang duoc giu nguyen; hay kiem tra lich su truoc khi thu "
                            "tien lai."));
}

} // namespace

// ---- Arguments and services

bool CheckoutArgs::existingOrder() const
{
    return orderId && !orderId->trimmed().isEmpty();
}

double CheckoutArgs::totalBeforeManualDiscount(double netTotal, double manualDiscount)
{
    return netTotal + std::max(0.0, manualDiscount);
}

CheckoutServices CheckoutServices::of(AppShell &shell)
{
    CheckoutServices out;
    const ScreenContext &context = shell.context();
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
    if (!m_services.timers) {
        m_services.timers = [](std::chrono::milliseconds wait, std::function<void()> fire) {
            return std::unique_ptr<Debouncer::Timer>(new CheckoutQtTimer(wait, std::move(fire)));
        };
    }
    const qint64 micros = m_services.clockMicros ? m_services.clockMicros() : checkoutNowMicros();
    m_requestKey = QStringLiteral("retail_") + QString::number(micros);
    m_lineModel = new PaymentLineListModel([this](const QString &key) { return methodLabel(key); }, this);

    // The first listed method, the note, the pre-filled adjustment and the amount due.
    m_methodKey = methodList().first().key;
    m_noteText = m_args.initialNote;
    if (m_args.manualDiscount > 0)
        m_adjustmentText = CheckoutRules::plainDigits(m_args.manualDiscount);
    m_amountText = CheckoutRules::plainDigits(amounts().payable);
    applyDefaultRef();

    if (m_services.socket) {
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
        m_addressFields->setLocked(m_taxLookup->verified() && m_taxLookup->hasAddress());
    });
    // The customer box follows the typed company while an invoice is asked for.
    connect(m_company, &TextHolder::textChanged, this, [this] {
        if (m_invoiceRequested)
            emit customerChanged();
    });

    connect(this, &DialogState::finished, this, [this] { tearDown(); });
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
    return request(api, shell, std::move(args), CheckoutServices::of(shell));
}

DialogRequest<QVariantMap> CheckoutDialogState::request(ApiService &api, AppShell &shell, CheckoutArgs args,
                                                        CheckoutServices services)
{
    DialogRequest<QVariantMap> out;
    out.key = kKey;
    QPointer<ApiService> apiAlive(&api);
    out.makeState = [&api, &shell, apiAlive, args, services]() -> DialogState * {
        if (!apiAlive)
            return nullptr;
        return new CheckoutDialogState(api, shell, args, services);
    };
    return out;
}

void CheckoutDialogState::tearDown()
{
    if (m_tornDown)
        return;
    m_tornDown = true;
    m_autoWaitTimer.reset();
    m_pollTimer.reset();
    if (m_services.socket && m_listener)
        m_services.socket->removeListener(m_listener);
    m_listener = 0;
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
    return CheckoutRules::Amounts::of(m_args.total, m_args.manualDiscount, m_args.vatAmount, m_adjustmentText,
                                      m_amountText, m_lines);
}

QList<CheckoutPayMethod> CheckoutDialogState::methodList() const
{
    return CheckoutRules::methods(m_args.operationsConfig);
}

QString CheckoutDialogState::methodLabel(const QString &key) const
{
    for (const CheckoutPayMethod &m : methodList()) {
        if (m.key == key)
            return m.label;
    }
    return key;
}

bool CheckoutDialogState::isQr() const
{
    for (const CheckoutPayMethod &m : methodList()) {
        if (m.key == m_methodKey)
            return CheckoutRules::isQrMethod(m);
    }
    CheckoutPayMethod other;
    other.key = m_methodKey;
    other.label = m_methodKey;
    other.kind = QStringLiteral("other");
    return CheckoutRules::isQrMethod(other);
}

std::optional<QString> CheckoutDialogState::effectiveOrderId() const
{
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
    const qint64 count = m_args.itemCount.value_or(m_args.lines.size());
    return QString::number(count) + QLatin1Char(' ') + t(QStringLiteral("dòng hàng"));
}

QString CheckoutDialogState::payableText() const
{
    return Fmt::money(amounts().payable);
}

QString CheckoutDialogState::customerText() const
{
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

void CheckoutDialogState::setInvoiceRequested(bool on)
{
    if (on == m_invoiceRequested)
        return;
    m_invoiceRequested = on;
    emit invoiceChanged();
    emit customerChanged();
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

void CheckoutDialogState::setAdjustmentText(const QString &text)
{
    if (text == m_adjustmentText)
        return;
    m_adjustmentText = text;
    emit adjustmentTextChanged();
    // Without lines the amount follows the new amount due.
    if (m_lines.isEmpty()) {
        m_amountText = CheckoutRules::plainDigits(amounts().payable);
        emit amountTextChanged();
    }
    emit amountsChanged();
}

void CheckoutDialogState::setNoteText(const QString &text)
{
    if (text == m_noteText)
        return;
    m_noteText = text.left(500);
    emit noteTextChanged();
}

QVariantList CheckoutDialogState::methods() const
{
    QVariantList out;
    for (const CheckoutPayMethod &m : methodList()) {
        out.append(QVariantMap{{QStringLiteral("key"), m.key},
                               {QStringLiteral("label"), m.label},
                               {QStringLiteral("icon"), CheckoutRules::methodIcon(m.key)}});
    }
    return out;
}

void CheckoutDialogState::setAmountText(const QString &text)
{
    if (text == m_amountText)
        return;
    m_amountText = text;
    emit amountTextChanged();
    emit amountsChanged();
}

void CheckoutDialogState::setReferenceText(const QString &text)
{
    if (text == m_referenceText)
        return;
    m_referenceText = text;
    emit referenceTextChanged();
    // A typed reference replaces the QR's transfer content.
    if (m_qrData) {
        m_qrData.reset();
        emit qrChanged();
    }
}

QString CheckoutDialogState::paidText() const
{
    return Fmt::money(amounts().paid);
}

bool CheckoutDialogState::hasRemain() const
{
    return amounts().remain > 0;
}

QString CheckoutDialogState::remainText() const
{
    return Fmt::money(amounts().remain);
}

QString CheckoutDialogState::changeText() const
{
    return Fmt::money(amounts().change);
}

QString CheckoutDialogState::confirmText() const
{
    return t(QStringLiteral("Xác nhận %1")).arg(Fmt::money(amounts().payable));
}

void CheckoutDialogState::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

// ---- Lines and methods

QString CheckoutDialogState::defaultReference(const QString &methodKey) const
{
    const QString bill = m_draftBillNo ? *m_draftBillNo : m_args.billLabel;
    return CheckoutRules::defaultReference(methodKey, bill);
}

void CheckoutDialogState::applyDefaultRef()
{
    const QString ref = defaultReference(m_methodKey);
    if (m_referenceText.trimmed().isEmpty() && !ref.isEmpty()) {
        m_referenceText = ref;
        emit referenceTextChanged();
    }
}

void CheckoutDialogState::linesChanged()
{
    m_lineModel->replaceAll(m_lines);
    emit amountsChanged();
}

void CheckoutDialogState::addLineOf(double amount, std::optional<QString> reference)
{
    if (amount <= 0) {
        toast(t(QStringLiteral("Nhập số tiền > 0")), true);
        return;
    }
    PaymentLine line;
    line.method = m_methodKey;
    line.amount = amount;
    line.reference = reference ? *reference : m_referenceText.trimmed();
    m_lines.append(line);
    m_amountText = CheckoutRules::plainDigits(amounts().remain);
    m_referenceText.clear();
    applyDefaultRef();
    m_qrData.reset();
    m_qrError.reset();
    linesChanged();
    emit amountTextChanged();
    emit referenceTextChanged();
    emit qrChanged();
}

void CheckoutDialogState::addLine()
{
    if (m_busy)
        return;
    addLineOf(amounts().pending);
}

void CheckoutDialogState::fillRemaining()
{
    if (m_busy)
        return;
    addLineOf(amounts().remain);
}

void CheckoutDialogState::removeLine(int row)
{
    if (m_busy || row < 0 || row >= m_lines.size())
        return;
    m_lines.removeAt(row);
    linesChanged();
}

void CheckoutDialogState::selectMethod(const QString &key)
{
    // The lines and the transfer's intent on their way to the server stay as they were sent.
    if (done() || m_busy)
        return;
    m_lines = paymentLinesAfterMethodSelection(m_lines, key, amounts().payable, m_methodKey);
    m_methodKey = key;
    ++m_qrGeneration;
    m_referenceText.clear();
    m_qrData.reset();
    m_qrError.reset();
    applyDefaultRef();
    linesChanged();
    emit methodChanged();
    emit referenceTextChanged();
    emit qrChanged();
    launch(afterMethodSelection());
}

void CheckoutDialogState::leave()
{
    // A running submission keeps the dialog: its reply must reach the caller.
    if (m_busy)
        return;
    cancel();
}

// ---- Submission

std::optional<Json> CheckoutDialogState::invoicePayload(QString *error) const
{
    if (!m_invoiceRequested)
        return std::nullopt;
    const QString taxCode = m_taxCode->text().trimmed();
    const QString company = m_company->text().trimmed();
    const QString name = m_buyerName->text().trimmed();
    const QString address = m_address->text().trimmed();
    const QString email = m_email->text().trimmed();
    const QString phone = m_phone->text().trimmed();
    if (taxCode.isEmpty() && company.isEmpty() && name.isEmpty() && address.isEmpty() && email.isEmpty()
        && phone.isEmpty()) {
        if (error)
            *error = t(QStringLiteral("Nhập thông tin xuất hóa đơn"));
        return std::nullopt;
    }
    if (name.isEmpty() && company.isEmpty()) {
        if (error)
            *error = t(QStringLiteral("Nhập tên khách hoặc tên công ty xuất hóa đơn"));
        return std::nullopt;
    }
    Json out = Json::object();
    out["invoice_request"] = true;
    out["tax_code"] = sstr(taxCode);
    out["company"] = sstr(company);
    out["name"] = sstr(name);
    out["address"] = sstr(address);
    out["address_detail"] = sstr(m_addressDetail->text().trimmed());
    out["address_ward"] = sstr(m_ward->text().trimmed());
    out["address_province"] = sstr(m_province->text().trimmed());
    out["ward_code"] = sstr(m_wardCode->text().trimmed());
    out["province_code"] = sstr(m_provinceCode->text().trimmed());
    out["email"] = sstr(email);
    out["phone"] = sstr(phone);
    return out;
}

Json CheckoutDialogState::itemsJson() const
{
    Json items = Json::array();
    for (const CartLine &line : m_args.lines) {
        Json item = Json::object();
        item["sku_id"] = sstr(line.sku.id);
        item["qty"] = std::int64_t(line.qty);
        item["lot_id"] = checkoutOptionalText(line.lotId);
        item["voucher_id"] = checkoutOptionalText(line.voucherId);
        if (line.priceOverride)
            item["price_override"] = std::int64_t(CheckoutRules::roundDong(*line.priceOverride));
        if (line.note && !line.note->isEmpty())
            item["note"] = sstr(*line.note);
        items.push_back(item);
    }
    return items;
}

QString CheckoutDialogState::retailSecurityPin() const
{
    // A PIN given for the cart wins, even an empty one.
    if (m_args.securityPin)
        return *m_args.securityPin;
    return m_confirmPin.value_or(QString());
}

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
    body["manual_discount"] = std::int64_t(CheckoutRules::roundDong(amounts().adjustment));
    body["note"] = sstr(m_noteText.trimmed());
    body["client_request_id"] = sstr(m_requestKey);
    Json combos = Json::array();
    for (const QString &id : m_args.selectedCombos)
        combos.push_back(sstr(id));
    body["selected_combos"] = combos;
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

Json CheckoutDialogState::payBody(const Json &invoice) const
{
    Json body = Json::object();
    Json payments = Json::array();
    for (const PaymentLine &line : m_lines)
        payments.push_back(line.toJson());
    body["lines"] = payments;
    body["voucher_id"] = m_args.orderVoucher ? Json(sstr(m_args.orderVoucher->id)) : Json(nullptr);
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

void CheckoutDialogState::confirm()
{
    if (m_busy || done())
        return;
    launch(submit());
}

QCoro::Task<> CheckoutDialogState::submit()
{
    const ConnectivityStatus &connectivity =
        m_services.connectivity ? *m_services.connectivity : ConnectivityStatus::instance();
    QPointer<CheckoutDialogState> self(this);
    const ToastFn toastFn = [self](const QString &text, bool isError) {
        if (self)
            self->toast(text, isError);
    };
    if (!ensureOnlineForMutation(t(QStringLiteral("Thanh toán")), connectivity, toastFn))
        co_return;
    if (m_lines.isEmpty()) {
        const double pending = amounts().pending;
        if (pending > 0)
            addLineOf(pending);
    }
    QString invoiceError;
    const std::optional<Json> invoice = invoicePayload(&invoiceError);
    if (!invoiceError.isEmpty()) {
        toast(checkoutCleanError(invoiceError), true);
        co_return;
    }
    setBusy(true);
    const Json invoiceJson = invoice ? *invoice : Json(nullptr);
    const Json checkoutBody = retailBody(invoiceJson);
    const std::optional<QString> orderId = effectiveOrderId();
    ApiService &api = m_api;

    Json reply;
    std::exception_ptr failure;
    try {
        if (!orderId) {
            auto flow = [&api, checkoutBody]() -> FlowTask<Json> {
                Json r = co_await api.retail().retailCheckout(checkoutBody);
                co_return r;
            };
            reply = co_await SystemLog::runFlow(QStringLiteral("checkout"), flow);
        } else {
            const Json orderBody = payBody(invoiceJson);
            const QString id = *orderId;
            auto flow = [&api, id, orderBody]() -> FlowTask<Json> {
                Json r = co_await api.pos().payOrder(id, orderBody);
                co_return r;
            };
            reply = co_await SystemLog::runFlow(QStringLiteral("checkout"), flow);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Only a dialog that still shows acts on the outcome (its host may have gone meanwhile).
    if (!self || done())
        co_return;

    if (!failure) {
        const QString paidOrderId = checkoutIdOf(reply);
        const QString billNo = checkoutBillNoOf(reply);
        const bool forcePrint = CheckoutRules::wantsForcedPrint(reply);
        const QVariantMap result = toVariant(reply).toMap();
        AppNotifier *notifier = m_services.notifier;
        ReceiptPrintTracker *tracker = m_services.printTracker;
        QPointer<AppMessenger> messenger(&m_shell.messenger());
        setBusy(false);
        finish(result);
        if (notifier && tracker)
            trackReceiptPrintBanner(api, *notifier, *tracker, paidOrderId, reply);
        if (forcePrint)
            launch(checkoutForcePrint(api, billNo, paidOrderId, notifier, messenger));
        co_return;
    }

    setBusy(false);
    const QString message = checkoutErrorText(failure);
    if (!orderId) {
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
    auto orderRead = checkoutReadOrNothing(api.pos().getOrder(id));
    const std::optional<Json> order = co_await orderRead;
    if (!self || done())
        co_return;
    if (!order) {
        toast(checkoutConfirmLostText(), true);
        co_return;
    }
    if (textOf(*order, "status") == u"paid") {
        toast(t(QStringLiteral("Hoá đơn đã được thanh toán (chuyển khoản tự động hoặc thiết bị khác).")), false);
        finish(toVariant(*order).toMap());
        co_return;
    }
    if (!checkoutUnknownOutcome(failure)) {
        toast(message, true);
        co_return;
    }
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
    toast(t(QStringLiteral("Chua xac dinh ket qua thanh toan (%1). Gio hang duoc giu nguyen; vui long kiem tra lai, "
                           "khong thu tien lan nua."))
              .arg(state),
          true);
}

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
    if (!present(result, "fully_settled"))
        result["fully_settled"] = true;
    return toVariant(result).toMap();
}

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

bool CheckoutDialogState::payosOffered() const
{
    return m_qrData && !textOf(*m_qrData, "orderCode").isEmpty();
}

bool CheckoutDialogState::manualConfirmOffered() const
{
    return m_autoWaitElapsed || !effectiveOrderId();
}

bool CheckoutDialogState::autoConfirming() const
{
    return effectiveOrderId().has_value();
}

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
    const QString method = m_methodKey;
    const int generation = m_qrGeneration;
    startAutoWaitTimer();
    const double qrAmount = amounts().pending;
    m_qrLoading = true;
    m_qrError.reset();
    Json placeholder = Json::object();
    placeholder["imageUrl"] = "";
    placeholder["reference"] = "";
    placeholder["providerLabel"] = sstr(kQrPlaceholderLabel);
    m_qrData = placeholder;
    emit qrChanged();

    Json reply;
    std::exception_ptr failure;
    try {
        reply = co_await m_api.retail().orderPaymentQr(*orderId, method);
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
    m_paymentIntentId = intent.isEmpty() ? std::nullopt : std::optional<QString>(intent);
    m_referenceText = textOf(reply, "reference");
    m_qrLoading = false;
    emit referenceTextChanged();
    emit qrChanged();
    if (m_services.display) {
        const double vat = amounts().vatPayable;
        m_services.display->showPayment(t(QStringLiteral("Chuyển khoản QR")), checkoutQrContentOf(reply),
                                        textOf(reply, "imageUrl"), qrAmount - vat, vat, qrAmount);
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
        if (!self || !self->m_pollTimer)
            return;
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
    if (!read || done() || m_settled || m_busy || textOf(order, "status") != u"paid")
        co_return;
    m_settled = true;
    stopPaymentStatusPolling();
    toast(t(QStringLiteral("Hóa đơn đã được thanh toán tự động")), false);
    Json base = Json::object();
    if (present(order, "total"))
        base["total"] = order.at("total");
    finish(paidResult(base));
}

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
    if (m_busy || done())
        return;
    const double amount = amounts().pending;
    if (amount <= 0)
        return;
    stopPaymentStatusPolling();
    QString reference = m_referenceText.trimmed();
    if (reference.isEmpty())
        reference = defaultReference(QStringLiteral("bank"));
    addLineOf(amount, reference);
    if (m_services.display)
        m_services.display->markPaid();
}

void CheckoutDialogState::manualConfirm()
{
    if (m_busy || done())
        return;
    launch(runManualConfirm());
}

QCoro::Task<> CheckoutDialogState::runManualConfirm()
{
    const double amount = amounts().pending;
    if (amount <= 0) {
        toast(t(QStringLiteral("Không còn số tiền cần thu")), true);
        co_return;
    }
    stopPaymentStatusPolling();
    QPointer<CheckoutDialogState> self(this);
    auto asked = showManualConfirmDialog(m_shell, qint64(CheckoutRules::roundDong(amount)), m_api.printing());
    const std::optional<ManualConfirmResult> confirmed = co_await std::move(asked);
    if (!self || done())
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
    if (!confirmed->paymentReference.isEmpty())
        line.reference = confirmed->paymentReference;
    else if (!m_referenceText.trimmed().isEmpty())
        line.reference = m_referenceText.trimmed();
    else
        line.reference = defaultReference(QStringLiteral("bank"));
    line.bankTxId = confirmed->transactionId;
    line.reason = confirmed->confirmReason;
    m_lines.append(line);
    m_amountText = CheckoutRules::plainDigits(amounts().remain);
    m_referenceText.clear();
    applyDefaultRef();
    m_qrData.reset();
    m_qrError.reset();
    linesChanged();
    emit amountTextChanged();
    emit referenceTextChanged();
    emit qrChanged();
    if (m_services.display)
        m_services.display->markPaid();
}

void CheckoutDialogState::checkPayos()
{
    if (done())
        return;
    launch(runCheckPayos());
}

QCoro::Task<> CheckoutDialogState::runCheckPayos()
{
    const QString code = m_qrData ? textOf(*m_qrData, "orderCode") : QString();
    if (code.isEmpty())
        co_return;
    QPointer<CheckoutDialogState> self(this);
    Json reply;
    std::exception_ptr failure;
    try {
        reply = co_await m_api.retail().getPayosPaymentStatus(code);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || done())
        co_return;
    if (failure) {
        toast(checkoutErrorText(failure), true);
        co_return;
    }
    if (retailB(at(reply, "paid"))) {
        const double paid = retailN(at(reply, "amountPaid")).toDouble();
        const double amount = paid > 0 ? paid : amounts().pending;
        QString reference = m_qrData ? textOf(*m_qrData, "reference") : QString();
        if (reference.isEmpty())
            reference = m_referenceText.trimmed();
        addLineOf(amount, reference);
        if (m_services.display)
            m_services.display->markPaid();
        toast(t(QStringLiteral("Khách đã thanh toán qua payOS")), false);
        co_return;
    }
    const QString status = textOf(reply, "status");
    toast(QStringLiteral("payOS: ") + (status.isEmpty() ? t(QStringLiteral("chưa thanh toán")) : status), false);
}
