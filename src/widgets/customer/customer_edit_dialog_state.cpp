/*
 * Holds the state of the form that creates a customer and saves it. The tax lookup and the address
 * fields are built on the same text holders that body() reads, so a value they write is sent just
 * like a typed one. confirm() starts save(), which checks the input, sends body() and finishes the
 * dialog with the customer read from the reply. The saving flag links the two: it blocks a second
 * confirm() while a request runs, and a refused request lowers it so the form can be sent again.
 */
#include "customer_edit_dialog_state.h"

#include "l10n.h"
#include "services/api/retail_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "ui/app_shell.h"
#include "utils/json_read.h"

#include <QPointer>

#include <cmath>

namespace {

// Cuts one leading prefix: "Exception: abc" becomes "abc", while a text with the prefix further
// inside comes back unchanged.
QString customerEditStripException(QString text)
{
    static const QString prefix = QStringLiteral("Exception: ");
    if (text.startsWith(prefix))
        text.remove(0, prefix.size());
    return text;
}

} // namespace

// Members are initialised in the header's declaration order. The holders are declared before the
// tax lookup and the address fields, which receive their pointers, so that order must stay.
CustomerEditDialogState::CustomerEditDialogState(ApiService &api, AppShell &shell, QObject *parent)
    : DialogState(parent),
      m_api(api),
      m_shell(shell),
      m_name(new TextHolder(this)),
      m_phone(new TextHolder(this)),
      m_email(new TextHolder(this)),
      m_taxCode(new TextHolder(this)),
      m_company(new TextHolder(this)),
      m_address(new TextHolder(this)),
      m_addressDetail(new TextHolder(this)),
      m_ward(new TextHolder(this)),
      m_province(new TextHolder(this)),
      m_wardCode(new TextHolder(this)),
      m_provinceCode(new TextHolder(this)),
      m_perkValue(new TextHolder(this)),
      m_taxLookup(new TaxLookupController(api, m_taxCode, m_company, m_address, this)),
      m_addressFields(new AddressFieldsState(m_address, m_addressDetail, m_ward, m_province, m_wardCode,
                                             m_provinceCode, this))
{
    m_addressFields->setLabel(QStringLiteral("Địa chỉ"));
    // The address is the authority's while the tax code is verified and the lookup gave one.
    connect(m_taxLookup, &TaxLookupController::changed, this, [this] {
        // Both conditions are read again at each change, so the lock is also lifted once one of
        // them stops holding.
        m_addressFields->setLocked(m_taxLookup->verified() && m_taxLookup->hasAddress());
    });
    // Ends the lookup when the dialog finishes, without waiting for this object to be destroyed.
    connect(this, &DialogState::finished, m_taxLookup, &TaxLookupController::dispose);
}

CustomerEditDialogState::~CustomerEditDialogState() = default;

// The maker keeps pointers to api and shell, so both must outlive the request and the state it
// makes.
DialogRequest<RetailCustomer> CustomerEditDialogState::request(ApiService &api, AppShell &shell)
{
    DialogRequest<RetailCustomer> out;
    out.key = kKey;
    ApiService *apiRef = &api;
    AppShell *shellRef = &shell;
    out.makeState = [apiRef, shellRef]() -> DialogState * { return new CustomerEditDialogState(*apiRef, *shellRef); };
    return out;
}

void CustomerEditDialogState::setPerkType(const QString &type)
{
    // Mapped before the comparison, so an empty type on a form already at "none" emits nothing.
    const QString value = type.isEmpty() ? QStringLiteral("none") : type;
    if (value == m_perkType)
        return;
    m_perkType = value;
    emit perkTypeChanged();
}

void CustomerEditDialogState::setAutoInvoice(bool on)
{
    if (on == m_autoInvoice)
        return;
    m_autoInvoice = on;
    emit autoInvoiceChanged();
}

void CustomerEditDialogState::setSaving(bool saving)
{
    if (saving == m_saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

Json CustomerEditDialogState::body() const
{
    const auto trimmed = [](const TextHolder *h) { return sstr(h->text().trimmed()); };
    // "12,5" reads as 12.5 and is sent as 13; unreadable text as 0.
    const double perk = retailN(Json(sstr(m_perkValue->text().trimmed()))).toDouble();
    Json out = Json::object();
    out["name"] = trimmed(m_name);
    out["phone"] = trimmed(m_phone);
    out["email"] = trimmed(m_email);
    out["tax_code"] = trimmed(m_taxCode);
    out["company"] = trimmed(m_company);
    out["address"] = trimmed(m_address);
    out["address_detail"] = trimmed(m_addressDetail);
    out["address_ward"] = trimmed(m_ward);
    out["address_province"] = trimmed(m_province);
    out["ward_code"] = trimmed(m_wardCode);
    out["province_code"] = trimmed(m_provinceCode);
    // setPerkType() leaves the perk text alone, so a typed value is still sent when the type is
    // "none".
    out["perk_type"] = sstr(m_perkType);
    out["perk_value"] = std::int64_t(std::llround(perk));
    out["auto_invoice"] = m_autoInvoice;
    return out;
}

void CustomerEditDialogState::showMessage(const QString &text, bool isError)
{
    m_shell.messenger().toast(text, isError);
}

void CustomerEditDialogState::confirm()
{
    // save() raises the flag before its first wait, so a second press finds it set.
    if (m_saving)
        return;
    launch(save());
}

QCoro::Task<> CustomerEditDialogState::save()
{
    // The form can be destroyed during the wait, so self is tested before done() or a member is
    // touched.
    const QPointer<CustomerEditDialogState> self(this);
    // One non-blank field of these five is enough; an address or a perk alone is not, and spaces
    // count as blank.
    bool any = false;
    for (const TextHolder *h : {m_name, m_phone, m_company, m_taxCode, m_email})
        any = any || !h->text().trimmed().isEmpty();
    if (!any) {
        m_shell.messenger().toast(t(QStringLiteral("Nhập tên, công ty, MST, SĐT hoặc email")), true);
        co_return;
    }
    setSaving(true);
    Json reply;
    try {
        auto saving = m_api.retail().upsertCustomer(body());
        reply = co_await saving;
    } catch (const ApiException &e) {
        if (!self || done())
            co_return;
        setSaving(false);
        m_shell.messenger().toast(customerEditStripException(e.message), true);
        co_return;
    }
    if (!self || done())
        co_return;
    // The saving flag stays: the dialog is gone.
    finish(QVariant::fromValue(RetailCustomer::fromJson(reply)));
}
