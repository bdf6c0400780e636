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
