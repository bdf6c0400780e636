#include "vat_invoice_dialog_state.h"

const QStringList &VatInvoiceDialogState::customerKeys()
{
    static const QStringList keys{QStringLiteral("name"),           QStringLiteral("tax_code"),
                                  QStringLiteral("address"),        QStringLiteral("address_detail"),
                                  QStringLiteral("address_ward"),   QStringLiteral("address_province"),
                                  QStringLiteral("ward_code"),      QStringLiteral("province_code"),
                                  QStringLiteral("email")};
    return keys;
}

VatInvoiceDialogState::VatInvoiceDialogState(QVariantMap customer, QObject *parent) : DialogState(parent)
{
    for (const QString &key : customerKeys())
        m_fields.insert(key, customer.value(key).toString());
}

DialogRequest<QVariantMap> VatInvoiceDialogState::request(QVariantMap customer)
{
    DialogRequest<QVariantMap> out;
    out.key = kKey;
    out.makeState = [customer]() -> DialogState * { return new VatInvoiceDialogState(customer); };
    return out;
}

void VatInvoiceDialogState::setField(const char *key, const QString &value)
{
    const QString k = QString::fromLatin1(key);
    if (m_fields.value(k).toString() == value)
        return;
    m_fields.insert(k, value);
    emit fieldsChanged();
}

void VatInvoiceDialogState::confirm()
{
    QVariantMap customer;
    for (const QString &key : customerKeys())
        customer.insert(key, m_fields.value(key).toString().trimmed());
    finish(customer);
}
