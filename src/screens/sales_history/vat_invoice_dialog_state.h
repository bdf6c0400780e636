#pragma once
// The buyer of a VAT invoice: tax code, name, address, e-mail. It opens with what was typed last for
// this bill (at first the receipt's customer) and ends with the customer map of the invoice request,
// every field trimmed. The form checks nothing itself: the server judges the data.
#include "ui/dialog_host.h"

#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class VatInvoiceDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString taxCode READ taxCode WRITE setTaxCode NOTIFY fieldsChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY fieldsChanged)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY fieldsChanged)
    Q_PROPERTY(QString addressDetail READ addressDetail WRITE setAddressDetail NOTIFY fieldsChanged)
    Q_PROPERTY(QString addressWard READ addressWard WRITE setAddressWard NOTIFY fieldsChanged)
    Q_PROPERTY(QString addressProvince READ addressProvince WRITE setAddressProvince NOTIFY fieldsChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY fieldsChanged)
public:
    static constexpr QLatin1String kKey{"sales-history/vat-invoice"};
    // The customer keys of the invoice request, in the order they are sent.
    static const QStringList &customerKeys();

    explicit VatInvoiceDialogState(QVariantMap customer, QObject *parent = nullptr);
    static DialogRequest<QVariantMap> request(QVariantMap customer);

    QString taxCode() const { return field("tax_code"); }
    QString name() const { return field("name"); }
    QString address() const { return field("address"); }
    QString addressDetail() const { return field("address_detail"); }
    QString addressWard() const { return field("address_ward"); }
    QString addressProvince() const { return field("address_province"); }
    QString email() const { return field("email"); }
    void setTaxCode(const QString &v) { setField("tax_code", v); }
    void setName(const QString &v) { setField("name", v); }
    void setAddress(const QString &v) { setField("address", v); }
    void setAddressDetail(const QString &v) { setField("address_detail", v); }
    void setAddressWard(const QString &v) { setField("address_ward", v); }
    void setAddressProvince(const QString &v) { setField("address_province", v); }
    void setEmail(const QString &v) { setField("email", v); }

    // Every customer key with its text as typed.
    QVariantMap draft() const { return m_fields; }
    void confirm() override;

signals:
    void fieldsChanged();

private:
    QString field(const char *key) const { return m_fields.value(QString::fromLatin1(key)).toString(); }
    void setField(const char *key, const QString &value);

    QVariantMap m_fields;
};
