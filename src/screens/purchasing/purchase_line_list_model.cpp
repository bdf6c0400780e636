/*
 * Serves the form's lines by row and role from a list of borrowed pointers, split by m_shown: rows
 * below it are announced to the views, the tail after it is held back. Lines enter through
 * replaceAll, append or appendHidden, and showMore moves the split down. Changes to shown rows are
 * signalled, those in the tail are silent, and countChanged follows m_shown, not the size of the
 * list.
 */
#include "purchase_line_list_model.h"

#include "models/kv_doc_line.h"
#include "utils/fmt.h"

QVariant PurchaseLineListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown)
        return {};
    const KvDocLine &line = *m_lines.at(index.row());
    switch (role) {
    case CodeRole:
        return line.code();
    case NameRole:
        return line.name();
    case UnmatchedRole: {
        const Json &flag = at(line.item(), "_unmatched");
        return flag.is_boolean() && flag.get<bool>();
    }
    case WarningRole:
        return kvs(at(line.item(), "_import_warning"));
    case UnitRole:
        return line.selectedUnit();
    case UnitsRole:
        return line.availableUnits();
    case QtyRole:
        return QVariant::fromValue(line.qty());
    case CostRole:
        return QVariant::fromValue(line.cost());
    case LotRole:
        return QVariant::fromValue(line.lot());
    case MfgRole:
        return QVariant::fromValue(line.mfg());
    case ExpRole:
        return QVariant::fromValue(line.exp());
    case TotalRole:
        return Fmt::money(line.lineTotal().toDouble());
    default:
        return {};
    }
}

QHash<int, QByteArray> PurchaseLineListModel::roleNames() const
{
    return {{CodeRole, "code"}, {NameRole, "name"}, {UnmatchedRole, "unmatched"}, {WarningRole, "warning"},
            {UnitRole, "unit"}, {UnitsRole, "units"},  {QtyRole, "qty"},             {CostRole, "cost"},
            {LotRole, "lot"},   {MfgRole, "mfg"},      {ExpRole, "exp"},             {TotalRole, "total"}};
}

void PurchaseLineListModel::replaceAll(QList<const KvDocLine *> lines)
{
    // Compared with the shown count, as that is what count() reports: 10 shown of 50 replaced by
    // 10 lines emits no countChanged.
    const bool counted = lines.size() != m_shown;
    beginResetModel();
    m_lines = std::move(lines);
    m_shown = int(m_lines.size());
    endResetModel();
    if (counted)
        emit countChanged();
}

void PurchaseLineListModel::append(QList<const KvDocLine *> lines)
{
    // Read before appending, since the new lines themselves count as hidden; with a tail waiting
    // they stay behind it.
    const bool shown = hiddenCount() == 0;
    appendHidden(std::move(lines));
    if (shown)
        showMore(hiddenCount());
}

void PurchaseLineListModel::appendHidden(QList<const KvDocLine *> lines) { m_lines += lines; }

bool PurchaseLineListModel::showMore(int rows)
{
    rows = std::min(rows, hiddenCount());
    if (rows > 0) {
        // With 30 of 100 shown, 20 more announces rows 30 to 49; m_shown may move only between
        // begin and end.
        beginInsertRows({}, m_shown, m_shown + rows - 1);
        m_shown += rows;
        endInsertRows();
        emit countChanged();
    }
    return hiddenCount() > 0;
}

void PurchaseLineListModel::remove(int row)
{
    if (row < 0 || row >= m_lines.size())
        return;
    if (row >= m_shown) {
        m_lines.removeAt(row);
        return;
    }
    beginRemoveRows({}, row, row);
    m_lines.removeAt(row);
    // Drops with the list, so no hidden row slides into view: 3 shown of 5 becomes 2 of 4.
    --m_shown;
    endRemoveRows();
    emit countChanged();
}

void PurchaseLineListModel::replace(int row, const KvDocLine *line)
{
    if (row < 0 || row >= m_lines.size())
        return;
    m_lines[row] = line;
    if (row < m_shown)
        emit dataChanged(index(row), index(row));
}

void PurchaseLineListModel::updateRows(int first, int last, const QList<int> &roles)
{
    first = std::max(first, 0);
    // Hidden rows are cut off; with none shown, last is -1 and nothing is emitted.
    last = std::min(last, m_shown - 1);
    if (first <= last)
        emit dataChanged(index(first), index(last), roles);
}
