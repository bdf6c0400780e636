#pragma once
// The buyer of a VAT invoice: tax code (looked up in the tax register, which fills and locks the
// company name and the address), name, address and the e-mail that receives the invoice. It opens
// with what was typed last for this bill (at first the receipt's customer) and ends with the customer
// map of the invoice request, every field trimmed. The form checks nothing itself: the server judges.
#include "ui/dialog_host.h"
#include "widgets/customer/address_fields_state.h"
#include "widgets/customer/tax_lookup_controller.h"
#include "widgets/customer/text_holder.h"

#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class ApiService;

class VatInvoiceDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(TaxLookupController *taxLookup READ taxLookup CONSTANT)
    Q_PROPERTY(AddressFieldsState *addressFields READ addressFields CONSTANT)
    Q_PROPERTY(TextHolder *name READ name CONSTANT)
    Q_PROPERTY(TextHolder *email READ email CONSTANT)
    // The last lookup's outcome, shown in the dialog ("" for none).
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool messageIsError READ messageIsError NOTIFY messageChanged)
public:
    static constexpr QLatin1String kKey{"sales-history/vat-invoice"};
    // The customer keys of the invoice request, in the order they are sent.
    static const QStringList &customerKeys();

    VatInvoiceDialogState(ApiService &api, QVariantMap customer, QObject *parent = nullptr);
    static DialogRequest<QVariantMap> request(ApiService &api, QVariantMap customer);

    TaxLookupController *taxLookup() const { return m_taxLookup; }
    AddressFieldsState *addressFields() const { return m_addressFields; }
    TextHolder *name() const { return m_holders.value(QStringLiteral("name")); }
    TextHolder *email() const { return m_holders.value(QStringLiteral("email")); }
    QString message() const { return m_message; }
    bool messageIsError() const { return m_messageIsError; }

    // Sets one customer field by its key (tests, and the form's own fields).
    void setField(const QString &key, const QString &text);
    // Every customer key with its text as typed.
    QVariantMap draft() const;
    void confirm() override;

signals:
    // Any field changed.
    void fieldsChanged();
    void messageChanged();

private:
    QHash<QString, TextHolder *> m_holders;
    TaxLookupController *m_taxLookup;
    AddressFieldsState *m_addressFields;
    QString m_message;
    bool m_messageIsError = false;
};
