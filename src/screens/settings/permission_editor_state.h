#pragma once
// The grouped permission checklist shared by the account sheet and the role sheet: the catalog in its
// groups with their counts, each entry ticked when the selection holds its key, and the buttons that
// select all, none, or the role's defaults again. A key shown in two groups is one key.
#include "staff_rules.h"

#include <QObject>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

class PermissionEditorState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a sheet's state")
    Q_PROPERTY(bool readOnly READ readOnly NOTIFY readOnlyChanged)
    // Display-ready.
    Q_PROPERTY(QString title READ title NOTIFY readOnlyChanged)
    // [{id, label, entries: [{key, label}]}], in group order; fixed while the sheet is open.
    Q_PROPERTY(QVariantList groups READ groups CONSTANT)
    // Changes with every change of the selection or of a group's expansion; the view's ticks, counts
    // and expansions read through it, so the checklist itself is never rebuilt.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
public:
    using Defaults = std::function<StaffRules::PermSet()>;

    PermissionEditorState(QList<Json> catalog, StaffRules::PermSet selected, Defaults defaults,
                          QObject *parent = nullptr);

    bool readOnly() const { return m_readOnly; }
    QString title() const;
    QVariantList groups() const;
    int revision() const { return m_revision; }
    const StaffRules::PermSet &selected() const { return m_selected; }

    Q_INVOKABLE bool isChecked(const QString &key) const { return m_selected.contains(key); }
    // "Bán hàng (3/13)".
    Q_INVOKABLE QString countText(int group) const;
    Q_INVOKABLE bool isExpanded(const QString &groupId) const { return m_expanded.contains(groupId); }

    void setReadOnly(bool readOnly);
    void setSelected(StaffRules::PermSet selected);

    Q_INVOKABLE void toggle(const QString &key);
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void selectNone();
    // "Theo vai trò": the defaults the owner gives.
    Q_INVOKABLE void resetToDefaults();
    Q_INVOKABLE void toggleGroup(const QString &label);

signals:
    void readOnlyChanged();
    void revisionChanged();
    void selectionChanged();

private:
    QList<Json> m_catalog;
    QList<StaffRules::PermissionGroup> m_groups;
    StaffRules::PermSet m_selected;
    Defaults m_defaults;
    QSet<QString> m_expanded;
    bool m_readOnly = false;
    int m_revision = 0;
};
