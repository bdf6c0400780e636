/*
 * Serves a flat list of branches to a view, together with a mark on the selected one. The
 * selection is kept as an id apart from the rows, so it survives replaceAll and may name a branch
 * that is not listed.
 */
#include "branch_list_model.h"

#include <algorithm>

int BranchListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant BranchListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Branch &row = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return row.id;
    case NameRole:
        return nameOf(row);
    case DetailRole:
        return detailOf(row);
    case SelectedRole:
        // With no id selected no row is marked, not even one whose own id is empty.
        return !m_selectedId.isEmpty() && row.id == m_selectedId;
    default:
        return {};
    }
}

QHash<int, QByteArray> BranchListModel::roleNames() const
{
    return {{IdRole, "branchId"}, {NameRole, "name"}, {DetailRole, "detail"}, {SelectedRole, "current"}};
}

namespace {
// Compares in order the fields that data() draws on; lists of different length are unequal.
bool sameBranches(const QList<Branch> &a, const QList<Branch> &b)
{
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const Branch &x, const Branch &y) {
        return x.id == y.id && x.name == y.name && x.code == y.code && x.address == y.address;
    });
}
} // namespace

void BranchListModel::replaceAll(const QList<Branch> &rows)
{
    // An unchanged list causes no reset, so the view keeps its state.
    if (sameBranches(m_rows, rows))
        return;
    const int before = count();
    beginResetModel();
    m_rows = rows;
    endResetModel();
    if (before != count())
        emit countChanged();
}

void BranchListModel::setSelectedId(const QString &branchId)
{
    if (m_selectedId == branchId)
        return;
    m_selectedId = branchId;
    // One signal covers both the row losing the mark and the row gaining it; an empty list has no
    // valid range.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(count() - 1), {SelectedRole});
}

QString BranchListModel::nameOf(const Branch &branch) { return branch.name.isEmpty() ? branch.id : branch.name; }

// The first text present wins: address, then code, then id.
QString BranchListModel::detailOf(const Branch &branch)
{
    if (!branch.address.isEmpty())
        return branch.address;
    return branch.code.isEmpty() ? branch.id : branch.code;
}
