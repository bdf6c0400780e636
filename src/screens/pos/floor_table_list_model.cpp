/*
 * Holds the cards of one section, either placed on the plan or laid out as tiles, and derives what
 * each card shows when it is read. The rows are plain copies of the tables, while the selected id,
 * the guest-order sets and the layout are kept beside them and combined in data. Each setter
 * stores its new state first and then names the affected rows and roles, so views that read back
 * at once get the new values.
 */
#include "floor_table_list_model.h"

#include "pos_table_rules.h"
#include "utils/fmt.h"

namespace {
// The roles sent when the selection moves. cardLook takes the selected flag, so a new role read
// from its result belongs in this list too, or cards would keep the old look after a tap.
const QList<int> kLookRoles{FloorTableListModel::StatusLabelRole, FloorTableListModel::StatusColorRole,
                            FloorTableListModel::BorderColorRole, FloorTableListModel::BorderWidthRole,
                            FloorTableListModel::FillColorRole,   FloorTableListModel::CornerIconRole,
                            FloorTableListModel::CornerColorRole, FloorTableListModel::SelectedRole,
                            FloorTableListModel::CodeColorRole};
const QList<int> kPlaceRoles{FloorTableListModel::XRole, FloorTableListModel::YRole, FloorTableListModel::WidthRole,
                             FloorTableListModel::HeightRole};
} // namespace

FloorTableListModel::FloorTableListModel(Placement placement, QObject *parent)
    : QAbstractListModel(parent), m_placement(placement)
{
}

int FloorTableListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : count(); }

QVariant FloorTableListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TableModel &table = m_rows.at(index.row());
    // An empty selected id means no selection; without the first test a table with an empty id
    // would count as selected.
    const bool selected = !m_selectedId.isEmpty() && table.id == m_selectedId;
    const bool plan = m_placement == Placement::Plan;
    switch (role) {
    case TableIdRole:
        return table.id;
    case CodeRole:
        return table.code;
    case AmountTextRole:
        // A missing total and a total of zero or less both give an empty text, so such cards show
        // no amount.
        return table.orderTotal && *table.orderTotal > 0 ? Fmt::money(*table.orderTotal) : QString();
    case SelectedRole:
        return selected;
    case GuestOrderRole:
        return hasGuestOrder(table);
    case XRole:
        // Plan cards sit at their own grid position times the cell size: posX 2 with a cell of 50
        // gives 100. Tiles ignore the stored position and are placed by row number, so the order
        // of the rows decides where they stand.
        return plan ? table.posX * m_layout.geometry.cell : m_layout.loose.x(index.row());
    case YRole:
        return plan ? table.posY * m_layout.geometry.cell : m_layout.loose.y(index.row());
    case WidthRole:
        return plan ? m_layout.cardWidth() : m_layout.loose.tileWidth;
    case HeightRole:
        return plan ? m_layout.cardHeight() : m_layout.loose.tileHeight;
    default:
        break;
    }
    // Worked out after the first switch, so reads of ids, amounts and positions do not pay for the
    // look.
    const PosTables::CardLook look = PosTables::cardLook(table, selected);
    switch (role) {
    case StatusLabelRole:
        return look.label;
    case StatusColorRole:
        return look.labelColor;
    case BorderColorRole:
        return look.border;
    case BorderWidthRole:
        return look.borderWidth;
    case FillColorRole:
        return look.fill;
    case CornerIconRole:
        return look.cornerIcon;
    case CornerColorRole:
        return look.cornerColor;
    case CodeColorRole:
        return look.codeColor;
    default:
        return {};
    }
}

QHash<int, QByteArray> FloorTableListModel::roleNames() const
{
    return {{TableIdRole, "tableId"},
            {CodeRole, "code"},
            {StatusLabelRole, "statusLabel"},
            {StatusColorRole, "statusColor"},
            {BorderColorRole, "borderColor"},
            {BorderWidthRole, "borderWidth"},
            {FillColorRole, "fillColor"},
            {CornerIconRole, "cornerIcon"},
            {CornerColorRole, "cornerColor"},
            {CodeColorRole, "codeColor"},
            {AmountTextRole, "amountText"},
            {SelectedRole, "selected"},
            {GuestOrderRole, "guestOrderWaiting"},
            {XRole, "cardX"},
            {YRole, "cardY"},
            {WidthRole, "cardWidth"},
            {HeightRole, "cardHeight"}};
}

// Gives the first row with this id, or -1 when the table is not among these cards, which is normal
// because a selected table may sit in another section or in the sibling model.
int FloorTableListModel::rowOf(const QString &tableId) const
{
    for (int i = 0; i < count(); ++i) {
        if (m_rows.at(i).id == tableId)
            return i;
    }
    return -1;
}

void FloorTableListModel::sync(const QList<TableModel> &tables)
{
    // Rows are matched by position, so the same ids in another order also cause a reset. T1, T2
    // becoming T2, T1 resets the model, but the count stays 2 and countChanged is not sent.
    bool sameIds = tables.size() == m_rows.size();
    for (qsizetype i = 0; sameIds && i < tables.size(); ++i)
        sameIds = tables.at(i).id == m_rows.at(i).id;
    if (!sameIds) {
        const int before = count();
        beginResetModel();
        m_rows = tables;
        endResetModel();
        if (before != count())
            emit countChanged();
        return;
    }
    for (int i = 0; i < count(); ++i) {
        if (tables.at(i) == m_rows.at(i))
            continue;
        m_rows[i] = tables.at(i);
        // Without a role list Qt treats all roles of the row as changed, which fits here because
        // any field of the table may differ.
        emit dataChanged(index(i), index(i));
    }
}

void FloorTableListModel::setSelectedId(const QString &tableId)
{
    if (m_selectedId == tableId)
        return;
    // The old row has to be found before m_selectedId is overwritten. Both rows are announced only
    // after the assignment, since a view may call data from within the signal.
    const int before = rowOf(m_selectedId);
    m_selectedId = tableId;
    const int after = rowOf(tableId);
    if (before >= 0)
        emitRows(before, kLookRoles);
    if (after >= 0)
        emitRows(after, kLookRoles);
}

// A match by id or by code is enough. Empty values are skipped so that an empty entry in a set
// cannot mark each table that lacks an id or code.
bool FloorTableListModel::hasGuestOrder(const TableModel &table) const
{
    return (!table.id.isEmpty() && m_guestOrderIds.contains(table.id))
        || (!table.code.isEmpty() && m_guestOrderCodes.contains(table.code));
}

void FloorTableListModel::setGuestOrderTables(const QSet<QString> &ids, const QSet<QString> &codes)
{
    if (ids == m_guestOrderIds && codes == m_guestOrderCodes)
        return;
    // The marks are recorded under the old sets and compared under the new ones, so only cards
    // whose mark flips are announced. If the codes grow from A1 to A1, A2, the row of A2 is sent
    // and A1 stays quiet.
    QList<bool> before;
    before.reserve(m_rows.size());
    for (const TableModel &table : std::as_const(m_rows))
        before.append(hasGuestOrder(table));
    m_guestOrderIds = ids;
    m_guestOrderCodes = codes;
    for (int i = 0; i < count(); ++i) {
        if (hasGuestOrder(m_rows.at(i)) != before.at(i))
            emitRows(i, {GuestOrderRole});
    }
}

void FloorTableListModel::setLayout(const FloorSectionLayout &layout)
{
    if (m_layout == layout)
        return;
    m_layout = layout;
    // index(0) is valid only when there are rows. An empty model just keeps the layout, and rows
    // that arrive later read their positions from it.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(count() - 1), kPlaceRoles);
}

void FloorTableListModel::retranslate()
{
    // The label is looked up again through cardLook on the next read, so announcing the role is
    // enough and no stored text has to change.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(count() - 1), {StatusLabelRole});
}

void FloorTableListModel::emitRows(int row, const QList<int> &roles) { emit dataChanged(index(row), index(row), roles); }
