#pragma once
// The side sheet that edits a role's default permissions; saving asks for a manager PIN and ends the
// sheet with true. Accounts that follow their role get the new defaults on the server.
#include "permission_editor_state.h"
#include "staff_rules.h"
#include "ui/dialog_host.h"
#include "ui/request_slot.h"

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class ApiService;
class AppShell;

class RolePermissionDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(PermissionEditorState *editor READ editor CONSTANT)
public:
    static constexpr QLatin1String kKey{"settings/role-permissions"};

    RolePermissionDialogState(ApiService &api, AppShell &shell, QString roleKey, QList<Json> catalog,
                              StaffRules::PermSet current, QObject *parent = nullptr);
    static DialogRequest<bool> request(ApiService &api, AppShell &shell, QString roleKey, QList<Json> catalog,
                                       StaffRules::PermSet current);

    QString title() const;
    bool saving() const { return m_saving; }
    PermissionEditorState *editor() const { return m_editor; }

    // "Lưu quyền".
    void confirm() override;

signals:
    void savingChanged();

private:
    QCoro::Task<> save();
    void setSaving(bool saving);

    ApiService &m_api;
    AppShell &m_shell;
    QString m_roleKey;
    PermissionEditorState *m_editor = nullptr;
    // The set as the sheet opened it: a save lays only this manager's changes onto the role as it is then.
    StaffRules::PermSet m_opened;
    bool m_saving = false;
    bool m_saveRunning = false;
    RequestSlot m_saveSlot;
};

// The "Thêm vai trò mới" dialog: three texts, ended with them as {label, key, note} by "Tạo".
class CreateRoleDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY changed)
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY changed)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY changed)
public:
    static constexpr QLatin1String kKey{"settings/create-role"};

    using DialogState::DialogState;
    static DialogRequest<QVariantMap> request();

    QString label() const { return m_label; }
    QString key() const { return m_key; }
    QString note() const { return m_note; }
    void setLabel(const QString &v);
    void setKey(const QString &v);
    void setNote(const QString &v);

    void confirm() override;

signals:
    void changed();

private:
    QString m_label;
    QString m_key;
    QString m_note;
};
