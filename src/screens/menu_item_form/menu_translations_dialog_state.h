#pragma once
// The translations of a menu item in the guests' kiosk languages: a name and a description per
// language, "vi" starting from the item's own texts where its translation is empty, and the server's
// translation of the empty fields. "Lưu bản dịch" ends it with every language's texts, trimmed;
// "Hủy" and a click beside it end it with nothing. It saves nothing on the server itself.
#include "menu_item_form_rules.h"
#include "ui/dialog_host.h"
#include "ui/request_slot.h"

#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class AppShell;
class ApiServiceManagementApi;

class MenuTranslationsDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    // [{code, flag, label, name, description}] in the kiosk's order; "label" of "vi" is a source text.
    // Typing does not change it; a translation reply does.
    Q_PROPERTY(QVariantList fields READ fields NOTIFY fieldsChanged)
    Q_PROPERTY(bool translating READ translating NOTIFY translatingChanged)
public:
    static constexpr QLatin1String kKey{"settings/menu-translations"};

    MenuTranslationsDialogState(ApiServiceManagementApi &api, AppShell &shell, QString name, QString description,
                                MenuItemFormRules::Translations translations, QObject *parent = nullptr);
    static DialogRequest<QVariantMap> request(ApiServiceManagementApi &api, AppShell &shell, QString name,
                                              QString description, MenuItemFormRules::Translations translations);

    QVariantList fields() const;
    bool translating() const { return m_translating; }
    // Every language, texts trimmed.
    MenuItemFormRules::Translations value() const;
    static QVariantMap toVariant(const MenuItemFormRules::Translations &translations);

    Q_INVOKABLE void setName(const QString &code, const QString &text);
    Q_INVOKABLE void setDescription(const QString &code, const QString &text);
    // "Tự dịch ô trống".
    Q_INVOKABLE void autoTranslate();
    // "Lưu bản dịch".
    void confirm() override;

signals:
    void fieldsChanged();
    void translatingChanged();

private:
    QCoro::Task<> translate();
    void setTranslating(bool on);

    ApiServiceManagementApi &m_api;
    AppShell &m_shell;
    QString m_name;
    QString m_description;
    MenuItemFormRules::Translations m_fields; // as typed
    bool m_translating = false;
    RequestSlot m_translateSlot;
};
