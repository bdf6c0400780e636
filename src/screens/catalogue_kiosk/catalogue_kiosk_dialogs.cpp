/*
 * Implements the kiosk's small dialogs. Each request pairs a registered key with a factory that
 * makes the dialog state, and the dialog ends by passing its result to finish. The types must line
 * up: the value given to finish is what the request's template argument promises, a string for the
 * exit and method dialogs and a map for the customer.
 */
#include "catalogue_kiosk_dialogs.h"

#include "catalogue_kiosk_rules.h"

#include <QVariantMap>

DialogRequest<QString> CatalogueExitDialogState::request()
{
    return {CatalogueKioskKeys::kExitDialog, [] { return new CatalogueExitDialogState(); }};
}

void CatalogueExitDialogState::confirm()
{
    finish(m_pin);
}

CatalogueMethodDialogState::CatalogueMethodDialogState(QStringList keys, QObject *parent) : DialogState(parent)
{
    for (const QString &key : keys) {
        // Only qr and card get an icon; cash, for one, keeps the empty string and still gets its
        // row.
        QString icon;
        if (key == u"qr")
            icon = QStringLiteral("qr");
        else if (key == u"card")
            icon = QStringLiteral("card");
        m_rows.append(QVariantMap{{QStringLiteral("key"), key},
                                  {QStringLiteral("label"), CatalogueKioskRules::methodLabel(key)},
                                  {QStringLiteral("icon"), icon}});
    }
}

DialogRequest<QString> CatalogueMethodDialogState::request(QStringList keys)
{
    // Captures a copy of the keys, since the factory can run after this call has returned.
    return {CatalogueKioskKeys::kMethodDialog, [keys] { return new CatalogueMethodDialogState(keys); }};
}

CatalogueNoticeDialogState::CatalogueNoticeDialogState(QString title, QString message, QString buttonLabel,
                                                       bool success, QObject *parent)
    : DialogState(parent),
      m_title(std::move(title)),
      m_message(std::move(message)),
      m_buttonLabel(std::move(buttonLabel)),
      m_success(success)
{
}

DialogRequest<bool> CatalogueNoticeDialogState::request(QString title, QString message, QString buttonLabel,
                                                         bool success)
{
    return {CatalogueKioskKeys::kNoticeDialog, [=] {
                return new CatalogueNoticeDialogState(title, message, buttonLabel, success);
            }};
}

// The phone is taken as passed; the digit filter applies only to later edits.
CatalogueCustomerDialogState::CatalogueCustomerDialogState(QString phone, bool askName, QString message, QObject *parent)
    : DialogState(parent), m_phone(std::move(phone)), m_askName(askName), m_message(std::move(message))
{
}

DialogRequest<QVariantMap> CatalogueCustomerDialogState::request(QString phone, bool askName, QString message)
{
    return {CatalogueKioskKeys::kCustomerDialog, [=] { return new CatalogueCustomerDialogState(phone, askName, message); }};
}

void CatalogueCustomerDialogState::editPhone(const QString &text)
{
    // Digits only: a phone number is all the kiosk asks for.
    QString digits;
    for (const QChar c : text) {
        // Anything past the eleventh digit is dropped: 0987 000-111 becomes 0987000111, and twelve
        // digits keep the first eleven.
        if (c.isDigit() && digits.size() < 11)
            digits.append(c);
    }
    if (digits == m_phone)
        return;
    m_phone = digits;
    emit editedChanged();
}

void CatalogueCustomerDialogState::editName(const QString &text)
{
    // Cut to 120 characters but not trimmed, so a space typed between two words is kept; confirm
    // trims the ends.
    const QString kept = text.left(120);
    if (kept == m_name)
        return;
    m_name = kept;
    emit editedChanged();
}

// The map holds no phone or name, so the receiver has to look for none first.
void CatalogueCustomerDialogState::chooseNone() { finish(QVariantMap{{QStringLiteral("none"), true}}); }

void CatalogueCustomerDialogState::confirm()
{
    // Without askName the name is sent empty whatever m_name holds, which marks the result as a
    // search.
    finish(QVariantMap{{QStringLiteral("phone"), m_phone},
                       {QStringLiteral("name"), m_askName ? m_name.trimmed() : QString()}});
}
