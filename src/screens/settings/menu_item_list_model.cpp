/*
 * Serves the menu panel's item rows to the view, formatting some columns at the moment they are
 * read. replaceAll() swaps in a whole new list, while setBusy() touches a single mark in place, so
 * an action on one item does not reset the list.
 */
#include "menu_item_list_model.h"

#include "menu_tab_rules.h"
#include "utils/fmt.h"

MenuItemListModel::MenuItemListModel(QObject *parent) : QAbstractListModel(parent) {}

int MenuItemListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant MenuItemListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const MenuItemRow &row = m_rows[index.row()];
    const AdminMenuItem &item = row.item;
    switch (role) {
    case ItemIdRole:
        return item.id;
    case NameRole:
        return item.name;
    case ImageUrlRole:
        return row.imageUrl;
    case HiddenRole:
        return item.hidden;
    // Inverted: the item says whether its schedule allows it now, the role whether it does not.
    case OffScheduleRole:
        return !item.scheduleAvailable;
    case DetailRole: {
        const QString dot = QStringLiteral(" · ");
        // Category "Trà" and station "Bar" give "Trà · price · Bar"; without a category the text
        // starts at the price, with no leading dot.
        return (row.categoryName.isEmpty() ? QString() : row.categoryName + dot) + Fmt::money(item.price.toDouble()) + dot
               + row.stationName;
    }
    case CodeRole:
        return item.code.isEmpty() ? QStringLiteral("—") : item.code;
    case UpdatedAtRole:
        return MenuTabRules::updatedAtLabel(item.updatedAt);
    case AvailableRole:
        return item.available;
    case DineInRole:
        return item.availableDineIn;
    case TakeawayRole:
        return item.availableTakeaway;
    case BusyRole:
        return row.busy;
    default:
        return {};
    }
}

QHash<int, QByteArray> MenuItemListModel::roleNames() const
{
    return {{ItemIdRole, "itemId"},       {NameRole, "name"},           {ImageUrlRole, "imageUrl"},
            {HiddenRole, "hiddenItem"},   {OffScheduleRole, "offSchedule"}, {DetailRole, "detail"},
            {CodeRole, "code"},           {UpdatedAtRole, "updatedAt"}, {AvailableRole, "available"},
            {DineInRole, "dineIn"},       {TakeawayRole, "takeaway"},   {BusyRole, "busy"}};
}

void MenuItemListModel::replaceAll(QList<MenuItemRow> rows)
{
    // Compared before the move, while m_rows still has the old size. The signal waits until the
    // reset has ended, so a reader of count gets the new size; 12 rows replaced by 12 others send
    // none.
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    // The busy marks come with the new rows: a mark set earlier by setBusy() lasts only if the
    // caller carried it over.
    m_rows = std::move(rows);
    endResetModel();
    if (countChanges)
        emit countChanged();
}

void MenuItemListModel::setBusy(const QString &itemId, bool busy)
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        // An unlisted item or an unchanged mark signals nothing, so repeated calls cost no redraw.
        if (m_rows[i].item.id == itemId && m_rows[i].busy != busy) {
            m_rows[i].busy = busy;
            const QModelIndex at = index(int(i));
            emit dataChanged(at, at, {BusyRole});
        }
    }
}
