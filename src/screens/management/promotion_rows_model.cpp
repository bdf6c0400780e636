/*
 * Serves a list of value maps to QML by name: a key's position in one shared table is its role
 * offset, both when roles are announced and when a cell is read.
 */
#include "promotion_rows_model.h"

namespace {
const QList<QByteArray> kRoles{"voucherId", "title", "valueLine", "scopeLine", "scheduleLabel", "serverScopeLabel",
                               "active", "editing", "orderIcon"};
}

PromotionRowsModel::PromotionRowsModel(QObject *parent) : QAbstractListModel(parent) {}

int PromotionRowsModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant PromotionRowsModel::data(const QModelIndex &index, int role) const
{
    const int i = role - Qt::UserRole;
    // A key that the row's map lacks also yields an invalid QVariant, just like a bad row or role.
    if (!index.isValid() || index.row() >= m_rows.size() || i < 0 || i >= kRoles.size())
        return {};
    return m_rows.at(index.row()).value(QString::fromLatin1(kRoles.at(i)));
}

QHash<int, QByteArray> PromotionRowsModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < kRoles.size(); ++i)
        names.insert(Qt::UserRole + i, kRoles.at(i));
    return names;
}

void PromotionRowsModel::replaceAll(QList<QVariantMap> rows)
{
    // Compared before the move overwrites m_rows; swapping 3 rows for 3 others resets the model
    // without countChanged.
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (countChanges)
        emit countChanged();
}
