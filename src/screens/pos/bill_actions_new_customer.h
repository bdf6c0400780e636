#pragma once
// "Khách mới": name, phone, tax code and company. "Lưu" saves the customer and ends with the saved
// one; with four empty fields it does nothing, and a refused save keeps the dialog and its input
// with the error shown. Every press sends its own request.
#include "bill_actions_customer_dialog.h"
#include "ui/dialog_host.h"
#include "ui/request_slot.h"

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class ApiServiceRetailApi;

class PosNewCustomerDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY inputChanged)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY inputChanged)
    Q_PROPERTY(QString taxCode READ taxCode WRITE setTaxCode NOTIFY inputChanged)
    Q_PROPERTY(QString company READ company WRITE setCompany NOTIFY inputChanged)
    // The refused save's text; "" when none.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
public:
    static constexpr QLatin1String kKey{"pos/new-customer"};

    explicit PosNewCustomerDialogState(ApiServiceRetailApi &api, QObject *parent = nullptr);
    static DialogRequest<PosCustomerChoice> request(ApiServiceRetailApi &api);

    QString name() const { return m_name; }
    QString phone() const { return m_phone; }
    QString taxCode() const { return m_taxCode; }
    QString company() const { return m_company; }
    void setName(const QString &v);
    void setPhone(const QString &v);
    void setTaxCode(const QString &v);
    void setCompany(const QString &v);
    QString errorText() const { return m_error; }

    // "Lưu".
    void confirm() override;
    Q_INVOKABLE void dismissError();
    // The save's body: the four fields trimmed and "partner_type": "customer".
    Json body() const;
    QCoro::Task<> save();

signals:
    void inputChanged();
    void errorTextChanged();

private:
    void setField(QString &field, const QString &v);

    ApiServiceRetailApi &m_api;
    QString m_name;
    QString m_phone;
    QString m_taxCode;
    QString m_company;
    QString m_error;
    RequestSlot m_lifetime;
    RequestSlot::Ticket m_alive;
};
