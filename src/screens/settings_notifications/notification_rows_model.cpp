/*
 * Serves a list of string-keyed maps to a view, one map per row, under role names given at
 * construction. A name's position in that list fixes its role number, which data() turns back into
 * a map key. New content comes in through replaceAll(), which updates rows in place while the ids
 * line up and resets the model otherwise.
 */
#include "notification_rows_model.h"

NotificationRowsModel::NotificationRowsModel(QStringList roles, QString idRole, QObject *parent)
    : QAbstractListModel(parent), m_roles(std::move(roles)), m_idRole(std::move(idRole))
{
}

int NotificationRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant NotificationRowsModel::data(const QModelIndex &index, int role) const
{
    // Undoes the numbering of roleNames(): UserRole + 2 gives column 1, while DisplayRole goes
    // negative and yields an empty value.
    const int column = role - Qt::UserRole - 1;
    if (!index.isValid() || index.row() >= m_rows.size() || column < 0 || column >= m_roles.size())
        return {};
    return m_rows.at(index.row()).value(m_roles.at(column));
}

QHash<int, QByteArray> NotificationRowsModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + 1 + i, m_roles.at(i).toUtf8());
    return names;
}

QVariant NotificationRowsModel::value(int row, const QString &role) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).value(role) : QVariant();
}

void NotificationRowsModel::replaceAll(QList<QVariantMap> rows)
{
    bool sameRows = rows.size() == m_rows.size();
    // Ids are compared by position, so a, b becoming b, a counts as different and resets. Unequal
    // sizes skip the loop, which keeps at(i) in range.
    for (qsizetype i = 0; sameRows && i < rows.size(); ++i)
        sameRows = rows.at(i).value(m_idRole) == m_rows.at(i).value(m_idRole);
    if (!sameRows) {
        // Taken before the move overwrites the old size; a mere reorder resets without
        // countChanged.
        const bool countChanges = rows.size() != m_rows.size();
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        if (countChanges)
            emit countChanged();
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Unchanged rows send no signal, so the view refreshes just the rows that differ.
        if (rows.at(i) == m_rows.at(i))
            continue;
        m_rows[i] = rows.at(i);
        emit dataChanged(index(int(i)), index(int(i)));
    }
}
