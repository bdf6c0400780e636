/*
 * Holds the set of ticked permission keys and turns the catalog into translated groups for the
 * view. The editing calls build a whole new set and hand it to setSelected(), which ignores an
 * equal set and otherwise raises the revision before signalling. Read-only is tested in those
 * calls and not in setSelected(), so the owner can still replace the selection of a locked editor.
 */
#include "permission_editor_state.h"

#include "l10n.h"

#include <QVariantMap>

// m_groups reads m_catalog because the parameter is already moved from; this needs m_catalog
// declared before m_groups in the class.
PermissionEditorState::PermissionEditorState(QList<Json> catalog, StaffRules::PermSet selected, Defaults defaults,
                                             QObject *parent)
    : QObject(parent), m_catalog(std::move(catalog)), m_groups(StaffRules::groupCatalog(m_catalog)),
      m_selected(std::move(selected)), m_defaults(std::move(defaults)),
      m_expanded{QStringLiteral("Bán hàng"), QStringLiteral("Cài đặt")}
{
}

QString PermissionEditorState::title() const
{
    return m_readOnly ? t(QStringLiteral("Phân quyền: Admin toàn quyền")) : t(QStringLiteral("Phân quyền chi tiết"));
}

QVariantList PermissionEditorState::groups() const
{
    QVariantList out;
    for (const StaffRules::PermissionGroup &group : m_groups) {
        QVariantList entries;
        for (const Json &entry : group.entries) {
            entries.append(QVariantMap{{QStringLiteral("key"), StaffRules::entryKey(entry)},
                                       {QStringLiteral("label"), t(StaffRules::permissionLabel(entry))}});
        }
        // The id is the untranslated label, the form m_expanded starts with, so expansion does not
        // depend on the language.
        out.append(QVariantMap{{QStringLiteral("id"), group.label},
                               {QStringLiteral("label"), t(group.label)},
                               {QStringLiteral("entries"), entries}});
    }
    return out;
}

QString PermissionEditorState::countText(int group) const
{
    if (group < 0 || group >= m_groups.size())
        return {};
    const StaffRules::PermissionGroup &g = m_groups.at(group);
    int ticked = 0;
    // Counts only this group's entries: 3 of 13 ticked gives "(3/13)", and a key listed in two
    // groups counts in both.
    for (const Json &entry : g.entries)
        ticked += m_selected.contains(StaffRules::entryKey(entry)) ? 1 : 0;
    return t(g.label) + QStringLiteral(" (%1/%2)").arg(ticked).arg(g.entries.size());
}

void PermissionEditorState::setReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    emit readOnlyChanged();
}

void PermissionEditorState::setSelected(StaffRules::PermSet selected)
{
    if (selected == m_selected)
        return;
    m_selected = std::move(selected);
    ++m_revision;
    emit revisionChanged();
    emit selectionChanged();
}

void PermissionEditorState::toggle(const QString &key)
{
    if (m_readOnly || key.isEmpty())
        return;
    StaffRules::PermSet next = m_selected;
    if (next.contains(key))
        next.remove(key);
    else
        next.insert(key);
    setSelected(std::move(next));
}

void PermissionEditorState::selectAll()
{
    if (m_readOnly)
        return;
    const QStringList keys = StaffRules::catalogKeys(m_catalog);
    // Replaces the selection, so a ticked key that catalogKeys() does not return is dropped.
    setSelected(StaffRules::PermSet(keys.cbegin(), keys.cend()));
}

void PermissionEditorState::selectNone()
{
    if (!m_readOnly)
        setSelected({});
}

void PermissionEditorState::resetToDefaults()
{
    // Calling an empty std::function would throw, so an editor without defaults ignores the reset.
    if (!m_readOnly && m_defaults)
        setSelected(m_defaults());
}

void PermissionEditorState::toggleGroup(const QString &label)
{
    if (m_expanded.contains(label))
        m_expanded.remove(label);
    else
        m_expanded.insert(label);
    // Expansion moves the revision but not selectionChanged, since no permission changed.
    ++m_revision;
    emit revisionChanged();
}
