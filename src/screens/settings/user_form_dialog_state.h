#pragma once
// The side sheet that creates or edits a staff account: name, sign-in name (fixed once made), a new
// PIN (never shown, never kept after the sheet), role, language, avatar, whether the account may sign
// in, and its own permissions. Saving asks for a manager PIN; the sheet ends with true once saved.
#include "permission_editor_state.h"
#include "staff_rules.h"
#include "ui/dialog_host.h"
#include "services/save_guard.h"
#include "ui/request_slot.h"

#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

class ApiService;
class AppShell;
class AuthProvider;

// What the sheet is opened with.
struct UserFormInput {
    std::optional<Json> account; // none: a new account
    QList<Json> catalog;
    StaffRules::RolePermMap rolePerms;
    QList<Json> roles;
};

class UserFormDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(bool isEdit READ isEdit CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString primaryText READ primaryText CONSTANT)
    Q_PROPERTY(QString pinLabel READ pinLabel CONSTANT)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString username READ username NOTIFY usernameChanged)
    Q_PROPERTY(bool usernameEditable READ usernameEditable CONSTANT)
    // Digits keyed; the PIN itself never leaves the state.
    Q_PROPERTY(int pinLength READ pinLength NOTIFY pinLengthChanged)
    // [{key, label}]: the roles, and the stored role when the list lacks it.
    Q_PROPERTY(QVariantList roleChoices READ roleChoices CONSTANT)
    Q_PROPERTY(QString role READ role NOTIFY roleChanged)
    Q_PROPERTY(int roleIndex READ roleIndex NOTIFY roleChanged)
    Q_PROPERTY(bool roleLocked READ roleLocked CONSTANT)
    Q_PROPERTY(bool isOwner READ isOwner NOTIFY roleChanged)
    Q_PROPERTY(QVariantList languageChoices READ languageChoices CONSTANT)
    Q_PROPERTY(QString lang READ lang NOTIFY langChanged)
    Q_PROPERTY(int langIndex READ langIndex NOTIFY langChanged)
    Q_PROPERTY(QString avatar READ avatar NOTIFY avatarChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY avatarChanged)
    Q_PROPERTY(QString avatarLetter READ avatarLetter NOTIFY nameChanged)
    Q_PROPERTY(QString avatarStateText READ avatarStateText NOTIFY avatarChanged)
    Q_PROPERTY(bool uploading READ uploading NOTIFY uploadingChanged)
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    // The stored state was not one the sheet understands; left alone, a save keeps it.
    Q_PROPERTY(bool activeUnknown READ activeUnknown NOTIFY activeChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(PermissionEditorState *editor READ editor CONSTANT)
public:
    static constexpr QLatin1String kKey{"settings/user-form"};

    UserFormDialogState(ApiService &api, AppShell &shell, AuthProvider *session, UserFormInput input,
                        QObject *parent = nullptr);
    static DialogRequest<bool> request(ApiService &api, AppShell &shell, AuthProvider *session, UserFormInput input);

    bool isEdit() const { return m_input.account.has_value(); }
    QString title() const;
    QString primaryText() const;
    QString pinLabel() const;
    QString name() const { return m_name; }
    QString username() const { return m_username; }
    bool usernameEditable() const { return !isEdit(); }
    int pinLength() const { return int(m_pin.size()); }
    QVariantList roleChoices() const;
    QString role() const { return m_role; }
    int roleIndex() const;
    bool roleLocked() const { return m_roleLocked; }
    bool isOwner() const { return m_role == QLatin1String("owner"); }
    QVariantList languageChoices() const;
    QString lang() const { return m_lang; }
    int langIndex() const;
    QString avatar() const { return m_avatar; }
    QString avatarUrl() const;
    QString avatarLetter() const;
    QString avatarStateText() const;
    bool uploading() const { return m_uploading; }
    bool active() const { return m_active; }
    bool activeUnknown() const { return !m_activeKnown; }
    bool saving() const { return m_saving; }
    PermissionEditorState *editor() const { return m_editor; }

    Q_INVOKABLE void setName(const QString &name);
    Q_INVOKABLE void setUsername(const QString &username);
    // The field's text; only digits are kept, at most four.
    Q_INVOKABLE void editPin(const QString &text);
    Q_INVOKABLE void chooseRole(const QString &key);
    Q_INVOKABLE void chooseLanguage(const QString &code);
    Q_INVOKABLE void setActive(bool active);
    Q_INVOKABLE void pickAvatar();
    Q_INVOKABLE void removeAvatar();
    // The primary button.
    void confirm() override;

signals:
    void nameChanged();
    void usernameChanged();
    void pinLengthChanged();
    void roleChanged();
    void langChanged();
    void avatarChanged();
    void uploadingChanged();
    void activeChanged();
    void savingChanged();

private:
    QCoro::Task<> save();
    QCoro::Task<> uploadAvatar();
    // After a save whose reply never came: whether the server holds what was sent.
    QCoro::Task<bool> savedOnServer(Json sent);
    void setSaving(bool saving);
    void setUploading(bool uploading);
    void toast(const QString &text);

    ApiService &m_api;
    AppShell &m_shell;
    QPointer<AuthProvider> m_session;
    UserFormInput m_input;
    QList<StaffRules::RoleChoice> m_roleChoices;
    QString m_name;
    QString m_username;
    QString m_pin; // never logged, never exposed
    QString m_role;
    QString m_lang;
    QString m_avatar;
    bool m_active = true;
    bool m_activeKnown = true;
    bool m_roleLocked = false;
    bool m_uploading = false;
    bool m_saving = false;
    // From the press until the request ends: the PIN prompt included.
    bool m_saveRunning = false;
    PermissionEditorState *m_editor = nullptr;
    RequestSlot m_saveSlot;
    RequestKey m_saveKey{QStringLiteral("rk_user_")};
    // The account as the sheet opened it: an edit lays only what this manager changed onto the account
    // as the server holds it at the save.
    StaffRules::UserDraft m_opened;
    RequestSlot m_uploadSlot;
};
