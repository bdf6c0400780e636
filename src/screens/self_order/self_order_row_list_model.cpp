/*
 * Serves rows of named values to QML views: roleNames() numbers the names, and data() turns a
 * number back into a name to look up in the row.
 */
#include "self_order_row_list_model.h"

SelfOrderRowListModel::SelfOrderRowListModel(QList<QByteArray> roles, QObject *parent)
    : QAbstractListModel(parent), m_roles(std::move(roles))
{
}

int SelfOrderRowListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant SelfOrderRowListModel::data(const QModelIndex &index, int role) const
{
    // Reverses roleNames(): Qt::UserRole + 1 is column 0, and built-in roles come out negative.
    const int column = role - Qt::UserRole - 1;
    if (!index.isValid() || index.row() >= m_rows.size() || column < 0 || column >= m_roles.size())
        return {};
    return m_rows.at(index.row()).value(QString::fromLatin1(m_roles.at(column)));
}

QHash<int, QByteArray> SelfOrderRowListModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + 1 + i, m_roles.at(i));
    return names;
}

void SelfOrderRowListModel::replaceAll(QList<QVariantMap> rows)
{
    // Compared before the move below replaces the old rows.
    const bool sizeChanged = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (sizeChanged)
        emit countChanged();
}
