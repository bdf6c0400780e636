#pragma once
// The menu categories dialog of the menu panel: adds, edits (icon, name, place on the guests'
// tablet) and deletes categories, each with a manager's PIN. The list changes only once the server
// confirmed. "Đóng" ends it with whether anything changed (the panel reloads only then); a click
// beside it ends it with nothing.
#include "services/save_guard.h"
#include "models/management_models.h"
#include "ui/dialog_host.h"

#include <QList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class AppShell;
class ApiServiceManagementApi;

class MenuCategoriesDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    // [{id, name, icon, hidden}] in the server's order; hidden: not on the guests' tablet.
    Q_PROPERTY(QVariantList categories READ categories NOTIFY categoriesChanged)
    Q_PROPERTY(QString newName READ newName NOTIFY newNameChanged)
    Q_PROPERTY(QString newIcon READ newIcon NOTIFY newIconChanged)
    Q_PROPERTY(bool changed READ changed NOTIFY changedChanged)
public:
    static constexpr QLatin1String kKey{"settings/menu-categories"};

    MenuCategoriesDialogState(ApiServiceManagementApi &api, AppShell &shell, QList<AdminCategory> categories,
                              QObject *parent = nullptr);
    static DialogRequest<bool> request(ApiServiceManagementApi &api, AppShell &shell,
                                       QList<AdminCategory> categories);

    QVariantList categories() const;
    const QList<AdminCategory> &categoryList() const { return m_categories; }
    QString newName() const { return m_newName; }
    QString newIcon() const { return m_newIcon; }
    bool changed() const { return m_changed; }

    Q_INVOKABLE void editNewName(const QString &name);
    Q_INVOKABLE void editNewIcon(const QString &icon);
    // "Thêm" or Enter: nothing for a blank name; else the PIN, then the new category.
    Q_INVOKABLE void add();
    // The edit prompt, then the PIN, then the change.
    Q_INVOKABLE void edit(const QString &categoryId);
    // The PIN (no other confirmation), then the deletion.
    Q_INVOKABLE void remove(const QString &categoryId);
    // "Đóng": ends with the changed flag.
    Q_INVOKABLE void close();

signals:
    void categoriesChanged();
    void newNameChanged();
    void newIconChanged();
    void changedChanged();

private:
    QCoro::Task<> doAdd(QString name, QString icon);
    QCoro::Task<> doEdit(AdminCategory category);
    QCoro::Task<> doRemove(AdminCategory category);
    std::optional<AdminCategory> find(const QString &categoryId) const;
    void fail(const QString &message);
    void markChanged();
    bool isOpen() const { return !done(); }

    ApiServiceManagementApi &m_api;
    AppShell &m_shell;
    QList<AdminCategory> m_categories;
    QString m_newName;
    QString m_newIcon;
    bool m_changed = false;
    // One add at a time; its request key, and the request sent with it while its outcome is unknown
    // (a retry of the same name and icon sends that same request, the PIN it was given included).
    bool m_adding = false;
    RequestKey m_addKey{QStringLiteral("cat_")};
    Json m_pendingAdd;
};
