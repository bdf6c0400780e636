/*
 * Switches the VAT invoice request on or off and turns its inputs into the JSON object sent with a
 * payment, or into a message for the cashier when the inputs are not enough.
 */
#include "checkout_dialog_state.h"

#include "l10n.h"

// ---- The company VAT invoice inputs

void CheckoutDialogState::setInvoiceRequested(bool on)
{
    if (on == m_invoiceRequested)
        return;
    m_invoiceRequested = on;
    emit invoiceChanged();
    // customerText is notified by this signal and not by invoiceChanged, so both are needed.
    emit customerChanged();
}

// An empty result has two meanings, told apart only by `error`: it stays untouched when no invoice
// is asked for, so pass in an empty string and test it afterwards.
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
    // A tax code or an email alone passes the check above but stops here: a buyer name or a
    // company is required.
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
