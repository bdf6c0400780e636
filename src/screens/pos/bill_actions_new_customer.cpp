/*
 * Keeps the four inputs of a new customer, sends them trimmed to the retail API and ends the
 * dialog with the customer the server returned. The setters share one compare-and-store helper;
 * confirm() launches save(), which takes its request from body() and either finishes with a
 * PosCustomerChoice or leaves an error text for the view.
 */
#include "bill_actions_new_customer.h"

#include "api_client.h"
#include "services/api/retail_api.h"
#include "services/launch.h"

// m_lifetime is declared before m_alive, so the slot already exists when begin() hands out the
// ticket; keep that order in the header.
PosNewCustomerDialogState::PosNewCustomerDialogState(ApiServiceRetailApi &api, QObject *parent)
    : DialogState(parent), m_api(api), m_alive(m_lifetime.begin(this))
{
}

DialogRequest<PosCustomerChoice> PosNewCustomerDialogState::request(ApiServiceRetailApi &api)
{
    DialogRequest<PosCustomerChoice> out;
    out.key = kKey;
    out.makeState = [&api]() -> DialogState * { return new PosNewCustomerDialogState(api); };
    return out;
}

void PosNewCustomerDialogState::setField(QString &field, const QString &v)
{
    if (field == v)
        return;
    field = v;
    emit inputChanged();
}

void PosNewCustomerDialogState::setName(const QString &v) { setField(m_name, v); }
void PosNewCustomerDialogState::setPhone(const QString &v) { setField(m_phone, v); }
void PosNewCustomerDialogState::setTaxCode(const QString &v) { setField(m_taxCode, v); }
void PosNewCustomerDialogState::setCompany(const QString &v) { setField(m_company, v); }

void PosNewCustomerDialogState::dismissError()
{
    if (m_error.isEmpty())
        return;
    m_error.clear();
    emit errorTextChanged();
}

Json PosNewCustomerDialogState::body() const
{
    Json out = Json::object();
    out["name"] = sstr(m_name.trimmed());
    out["phone"] = sstr(m_phone.trimmed());
    out["tax_code"] = sstr(m_taxCode.trimmed());
    out["company"] = sstr(m_company.trimmed());
    out["partner_type"] = "customer";
    return out;
}

void PosNewCustomerDialogState::confirm() { launch(save()); }

QCoro::Task<> PosNewCustomerDialogState::save()
{
    // Copied into the coroutine's frame, because the dialog may be gone after the co_await and
    // m_alive with it.
    const auto alive = m_alive;
    if (m_name.trimmed().isEmpty() && m_phone.trimmed().isEmpty() && m_taxCode.trimmed().isEmpty()
        && m_company.trimmed().isEmpty())
        co_return;
    const Json sent = body();
    try {
        auto saving = m_api.upsertCustomer(sent);
        const Json saved = co_await saving;
        // `alive` comes first, since done() reads this object. done() drops the reply of a second
        // press once the first has ended the dialog.
        if (!alive || done())
            co_return;
        PosCustomerChoice choice;
        choice.customer = saved;
        finish(QVariant::fromValue(choice));
    } catch (const ApiException &e) {
        if (!alive || done())
            co_return;
        QString text = e.message;
        // The prefix has 11 characters: "Exception: Lỗi" is shown as "Lỗi".
        if (text.startsWith(QLatin1String("Exception: ")))
            text.remove(0, 11);
        m_error = text;
        emit errorTextChanged();
    }
}
