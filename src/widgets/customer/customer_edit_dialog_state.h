#pragma once
// A new customer, made from a sale: name, contacts, the tax code with the company lookup, the address
// in its parts, a perk and the automatic e-invoice switch. Ends with the saved customer.
//
//     const auto created = co_await m_shell.dialogs().ask(CustomerEditDialogState::request(m_api, m_shell));
//     if (!ticket || !created) co_return;
#include "address_fields_state.h"
#include "models/retail_models.h"
#include "tax_lookup_controller.h"
#include "text_holder.h"
#include "ui/dialog_host.h"
#include "utils/json.h"

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class ApiService;
class AppShell;

class CustomerEditDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(TextHolder *name READ name CONSTANT)
    Q_PROPERTY(TextHolder *phone READ phone CONSTANT)
    Q_PROPERTY(TextHolder *email READ email CONSTANT)
    Q_PROPERTY(TextHolder *taxCode READ taxCode CONSTANT)
    Q_PROPERTY(TextHolder *company READ company CONSTANT)
    Q_PROPERTY(TextHolder *address READ address CONSTANT)
    Q_PROPERTY(TextHolder *addressDetail READ addressDetail CONSTANT)
    Q_PROPERTY(TextHolder *ward READ ward CONSTANT)
    Q_PROPERTY(TextHolder *province READ province CONSTANT)
    Q_PROPERTY(TextHolder *wardCode READ wardCode CONSTANT)
    Q_PROPERTY(TextHolder *provinceCode READ provinceCode CONSTANT)
    Q_PROPERTY(TextHolder *perkValue READ perkValue CONSTANT)
    // "none", "pct" or "amount".
    Q_PROPERTY(QString perkType READ perkType WRITE setPerkType NOTIFY perkTypeChanged)
    Q_PROPERTY(bool autoInvoice READ autoInvoice WRITE setAutoInvoice NOTIFY autoInvoiceChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(TaxLookupController *taxLookup READ taxLookup CONSTANT)
    Q_PROPERTY(AddressFieldsState *addressFields READ addressFields CONSTANT)
public:
    static constexpr QLatin1String kKey{"customer/editor"};

    CustomerEditDialogState(ApiService &api, AppShell &shell, QObject *parent = nullptr);
    ~CustomerEditDialogState() override;

    static DialogRequest<RetailCustomer> request(ApiService &api, AppShell &shell);

    TextHolder *name() const { return m_name; }
    TextHolder *phone() const { return m_phone; }
    TextHolder *email() const { return m_email; }
    TextHolder *taxCode() const { return m_taxCode; }
    TextHolder *company() const { return m_company; }
    TextHolder *address() const { return m_address; }
    TextHolder *addressDetail() const { return m_addressDetail; }
    TextHolder *ward() const { return m_ward; }
    TextHolder *province() const { return m_province; }
    TextHolder *wardCode() const { return m_wardCode; }
    TextHolder *provinceCode() const { return m_provinceCode; }
    TextHolder *perkValue() const { return m_perkValue; }
    QString perkType() const { return m_perkType; }
    // An empty choice counts as "none".
    void setPerkType(const QString &type);
    bool autoInvoice() const { return m_autoInvoice; }
    void setAutoInvoice(bool on);
    bool saving() const { return m_saving; }
    TaxLookupController *taxLookup() const { return m_taxLookup; }
    AddressFieldsState *addressFields() const { return m_addressFields; }

    // The body sent to the server, every text trimmed.
    Json body() const;
    // "Lưu": checks, saves, ends with the saved customer; a refusal keeps the form.
    void confirm() override;
    QCoro::Task<> save();
    // A transient message of the form (the tax lookup's outcome): red for errors.
    Q_INVOKABLE void showMessage(const QString &text, bool isError);

signals:
    void perkTypeChanged();
    void autoInvoiceChanged();
    void savingChanged();

private:
    void setSaving(bool saving);

    ApiService &m_api;
    AppShell &m_shell;
    TextHolder *m_name;
    TextHolder *m_phone;
    TextHolder *m_email;
    TextHolder *m_taxCode;
    TextHolder *m_company;
    TextHolder *m_address;
    TextHolder *m_addressDetail;
    TextHolder *m_ward;
    TextHolder *m_province;
    TextHolder *m_wardCode;
    TextHolder *m_provinceCode;
    TextHolder *m_perkValue;
    QString m_perkType = QStringLiteral("none");
    bool m_autoInvoice = false;
    bool m_saving = false;
    TaxLookupController *m_taxLookup;
    AddressFieldsState *m_addressFields;
};
