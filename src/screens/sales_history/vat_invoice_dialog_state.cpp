/*
 * Keeps the buyer's fields as one text holder per customer key, in a hash shared by the lookup
 * controller, the address state, the draft and the final result. The constructor fills the holders
 * first and then hands some of them to the two helpers, so draft() and confirm() read the same
 * objects that the helpers work on. Lookup results come back through signals: one locks or unlocks
 * the address, the other sets the message shown. confirm() ends the dialog with a trimmed copy of
 * the fields.
 */
#include "vat_invoice_dialog_state.h"

#include "l10n.h"
#include "widgets/customer/address_fields_state.h"
#include "widgets/customer/tax_lookup_controller.h"
#include "widgets/customer/text_holder.h"

const QStringList &VatInvoiceDialogState::customerKeys()
{
    static const QStringList keys{QStringLiteral("name"),           QStringLiteral("tax_code"),
                                  QStringLiteral("address"),        QStringLiteral("address_detail"),
                                  QStringLiteral("address_ward"),   QStringLiteral("address_province"),
                                  QStringLiteral("ward_code"),      QStringLiteral("province_code"),
                                  QStringLiteral("email")};
    return keys;
}

namespace {

TextHolder *vatInvoiceHolder(QHash<QString, TextHolder *> &holders, const QString &key, const QVariantMap &customer,
                             QObject *owner)
{
    auto *holder = new TextHolder(customer.value(key).toString(), owner);
    holders.insert(key, holder);
    return holder;
}

} // namespace

VatInvoiceDialogState::VatInvoiceDialogState(ApiService &api, QVariantMap customer, QObject *parent)
    : DialogState(parent)
{
    // Must run before the helpers are built, since they take their holders from the hash. A key
    // the customer lacks still gets a holder with empty text, which is why draft() and confirm()
    // dereference without a null check.
    for (const QString &key : customerKeys())
        vatInvoiceHolder(m_holders, key, customer, this);
    m_taxLookup = new TaxLookupController(api, m_holders.value(QStringLiteral("tax_code")), name(),
                                          m_holders.value(QStringLiteral("address")), this);
    m_addressFields = new AddressFieldsState(
        m_holders.value(QStringLiteral("address")), m_holders.value(QStringLiteral("address_detail")),
        m_holders.value(QStringLiteral("address_ward")), m_holders.value(QStringLiteral("address_province")),
        m_holders.value(QStringLiteral("ward_code")), m_holders.value(QStringLiteral("province_code")), this);
    m_addressFields->setLabel(t(QStringLiteral("Địa chỉ trên hóa đơn")));
    // The address is read-only once a verified lookup supplied it.
    connect(m_taxLookup, &TaxLookupController::changed, this,
            [this] { m_addressFields->setLocked(m_taxLookup->verified() && m_taxLookup->hasAddress()); });
    connect(m_taxLookup, &TaxLookupController::message, this, [this](const QString &text, bool isError) {
        m_message = text;
        m_messageIsError = isError;
        emit messageChanged();
    });
    for (TextHolder *holder : std::as_const(m_holders))
        connect(holder, &TextHolder::textChanged, this, &VatInvoiceDialogState::fieldsChanged);
    connect(this, &DialogState::finished, m_taxLookup, &TaxLookupController::dispose);
}

DialogRequest<QVariantMap> VatInvoiceDialogState::request(ApiService &api, QVariantMap customer)
{
    DialogRequest<QVariantMap> out;
    out.key = kKey;
    // The customer is copied into the lambda but the service is held by reference, so it must
    // outlive the request. The state is created without a parent.
    out.makeState = [&api, customer]() -> DialogState * { return new VatInvoiceDialogState(api, customer); };
    return out;
}

void VatInvoiceDialogState::setField(const QString &key, const QString &text)
{
    // An unknown key yields a null holder and is ignored.
    if (TextHolder *holder = m_holders.value(key))
        holder->setText(text);
}

QVariantMap VatInvoiceDialogState::draft() const
{
    QVariantMap out;
    for (const QString &key : customerKeys())
        out.insert(key, m_holders.value(key)->text());
    return out;
}

void VatInvoiceDialogState::confirm()
{
    QVariantMap customer;
    // Trimming works on the copy handed out; the holders keep the text as typed.
    for (const QString &key : customerKeys())
        customer.insert(key, m_holders.value(key)->text().trimmed());
    finish(customer);
}
