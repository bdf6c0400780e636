#pragma once
// The staff section: the accounts with their role and state, the role defaults card, and the
// commands that open the account and role sheets and delete accounts and custom roles. Every change
// asks for a manager PIN and ends in a reload; the server checks the PIN and the rights.
#include "settings_panel_state.h"
#include "staff_rules.h"
#include "staff_user_list_model.h"

#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class ApiService;
class AppShell;
class AuthProvider;

class UsersPanelState : public SettingsPanelState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings navigator")
    Q_PROPERTY(StaffUserListModel *users READ users CONSTANT)
    // An account list has been loaded at least once (the panel then keeps it through failed reloads).
    Q_PROPERTY(bool hasUsers READ hasUsers NOTIFY dataChanged)
    // [{key, label, custom, summary, actionText}] in the server's order.
    Q_PROPERTY(QVariantList roleCards READ roleCards NOTIFY dataChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    // `session` may be null (no signed-in user to follow a language change).
    UsersPanelState(ApiService &api, AppShell &shell, AuthProvider *session, QObject *parent = nullptr);

    StaffUserListModel *users() const { return m_users; }
    bool hasUsers() const { return m_users->rowCount() > 0; }
    QVariantList roleCards() const;
    bool busy() const { return m_busy; }

    const QList<Json> &catalog() const { return m_catalog; }
    const QList<Json> &roles() const { return m_roles; }
    const StaffRules::RolePermMap &rolePerms() const { return m_rolePerms; }

    Q_INVOKABLE void addUser();
    Q_INVOKABLE void editUser(int row);
    Q_INVOKABLE void deleteUser(int row);
    Q_INVOKABLE void editRole(const QString &key);
    Q_INVOKABLE void createRole();
    Q_INVOKABLE void deleteRole(const QString &key, const QString &label);

signals:
    void dataChanged();
    void busyChanged();

protected:
    QCoro::Task<> load() override;

private:
    QCoro::Task<> openForm(std::optional<Json> account);
    QCoro::Task<> removeUser(Json account);
    QCoro::Task<> openRoleEditor(QString key);
    QCoro::Task<> addRole();
    QCoro::Task<> removeRole(QString key, QString label);
    // After a change whose reply never came: the lists as the server has them now; none when that
    // read fails too.
    QCoro::Task<std::optional<Json>> readBack(bool permissions);
    void setBusy(bool busy);
    void toast(const QString &text, bool error);

    ApiService &m_api;
    AppShell &m_shell;
    QPointer<AuthProvider> m_session;
    StaffUserListModel *m_users;
    QList<Json> m_catalog;
    QList<Json> m_roles;
    StaffRules::RolePermMap m_rolePerms;
    // A delete or a role change from the press until its request ends (its PIN prompt included).
    bool m_busy = false;
    RequestSlot m_loadSlot;
    RequestSlot m_formSlot;
    RequestSlot m_changeSlot;
};
