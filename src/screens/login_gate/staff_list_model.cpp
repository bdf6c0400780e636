/*
 * Serves the people of the sign-in grid to QML as a flat list, with names, initials and role
 * labels worked out on each read. The gate hands over the whole filtered list through
 * replaceAll(), which resets the model only if something shown has changed.
 */
#include "staff_list_model.h"

#include "role_labels.h"
#include "ui/language.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {
bool sameStaff(const QList<User> &a, const QList<User> &b)
{
    // The four-iterator form also compares lengths, and order counts. These are the fields data()
    // draws on; one it starts to use must be added here, or a change to it would not reach the
    // tiles.
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const User &x, const User &y) {
        return x.id == y.id && x.name == y.name && x.username == y.username && x.role == y.role;
    });
}
} // namespace

StaffListModel::StaffListModel(QObject *parent) : QAbstractListModel(parent)
{
    onLanguageChanged(this, [this] {
        // Only the role label depends on the language. The empty check matters because
        // index(count() - 1) would be invalid without rows.
        if (!m_rows.isEmpty())
            emit dataChanged(index(0), index(count() - 1), {RoleLabelRole});
    });
}

int StaffListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant StaffListModel::data(const QModelIndex &index, int role) const
{
    // Rejects indexes of another model, out of range or with a parent, so at() below gets a valid
    // row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const User &row = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return row.id;
    case NameRole:
        return displayNameOf(row);
    case InitialRole:
        return initialOf(row);
    case RoleLabelRole:
        return row.role.trimmed().isEmpty() ? QString() : roleLabel(row.role);
    default:
        return {};
    }
}

QHash<int, QByteArray> StaffListModel::roleNames() const
{
    return {{IdRole, "userId"}, {NameRole, "name"}, {InitialRole, "initial"}, {RoleLabelRole, "roleLabel"}};
}

void StaffListModel::replaceAll(const QList<User> &rows)
{
    if (sameStaff(m_rows, rows))
        return;
    // Taken before the rows are replaced: a swap of one person for another resets the model but
    // leaves count unannounced.
    const int before = count();
    beginResetModel();
    m_rows = rows;
    endResetModel();
    if (before != count())
        emit countChanged();
}

QString StaffListModel::initialOf(const User &user)
{
    const QString source = displayNameOf(user).trimmed();
    if (source.isEmpty())
        return QStringLiteral("?");
    // Cuts at a grapheme boundary, so a letter stored with separate combining marks stays whole:
    // "đặng" gives "Đ".
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, source);
    const qsizetype end = graphemes.toNextBoundary();
    return source.left(end > 0 ? end : 1).toUpper();
}
