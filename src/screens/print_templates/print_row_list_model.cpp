/*
 * Feeds the template's row cards from a list of JSON rows and turns a new list into change signals
 * that disturb few cards. Two lists run side by side, m_rows with the data and m_ids with the id
 * at the same index, and replaceAll changes both together. It first compares ids to find an
 * insert, a removal or a move, resets the model for anything else, and then compares the contents
 * row by row. data serves the result by role, with display building the map a card reads.
 */
#include "print_row_list_model.h"

#include "models/print_config.h"
#include "utils/json_read.h"

namespace {

// Off for the boolean false and the text "0"; everything else counts as on, a null value and the
// number 0 included.
bool rowListFlagOn(const Json &value)
{
    return !(value.is_boolean() && !value.get<bool>()) && !(value.is_string() && value.get<std::string>() == "0");
}

} // namespace

QVariant PrintRowListModel::data(const QModelIndex &index, int role) const
{
    // m_ids has the same length as m_rows, so this one bound covers both lookups.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Json &row = m_rows.at(index.row());
    switch (role) {
    case RowIdRole:
        return m_ids.at(index.row());
    case RowTypeRole:
        return printText(at(row, "type"));
    case RowRole:
        return display(row);
    default:
        return {};
    }
}

QHash<int, QByteArray> PrintRowListModel::roleNames() const
{
    return {{RowIdRole, "rowId"}, {RowTypeRole, "rowType"}, {RowRole, "row"}};
}

QVariantMap PrintRowListModel::display(const Json &row)
{
    // The row's own keys come first, so a derived value below replaces a key of the same name.
    QVariantMap out = toVariant(row).toMap();
    const QString type = printText(at(row, "type"));
    out.insert(QStringLiteral("alignValue"), printTextOr(at(row, "align"), QStringLiteral("left")));
    out.insert(QStringLiteral("boldValue"), printFlag(at(row, "bold")));
    out.insert(QStringLiteral("fontSizeText"), QString::number(printReal(at(row, "fontSize"), 3.2), 'f', 1));
    out.insert(QStringLiteral("dataText"), printText(at(row, type == u"barcode" ? "barcodeText" : "qrText")));
    out.insert(QStringLiteral("hasPicture"), printText(at(row, "src")).startsWith(u"data:image/"));
    out.insert(QStringLiteral("labelText"), printTextOr(at(row, "label"), QStringLiteral("Logo")));
    out.insert(QStringLiteral("logoScaleValue"), printReal(at(row, "logoScale"), 1.0));
    out.insert(QStringLiteral("qtyOn"), rowListFlagOn(at(row, "showQty")));
    out.insert(QStringLiteral("modsOn"), rowListFlagOn(at(row, "showMods")));
    out.insert(QStringLiteral("noteOn"), rowListFlagOn(at(row, "showNote")));
    out.insert(QStringLiteral("textValue"), printText(at(row, "text")));
    return out;
}

void PrintRowListModel::replaceAll(const Json &rows)
{
    QList<Json> next;
    QStringList ids;
    if (rows.is_array())
        for (const Json &row : rows)
            if (row.is_object()) {
                next << row;
                ids << printText(at(row, "id"));
            }
    const int before = int(m_rows.size());

    // The first and last places where the two id lists differ.
    qsizetype a = 0;
    while (a < m_ids.size() && a < ids.size() && m_ids[a] == ids[a])
        ++a;
    qsizetype endOld = m_ids.size(), endNew = ids.size();
    // Stopping at a keeps the tail from counting a row of the common start again: old ids x, x and
    // new ids x give a = 1, removed 1 and added 0.
    while (endOld > a && endNew > a && m_ids[endOld - 1] == ids[endNew - 1]) {
        --endOld;
        --endNew;
    }
    const qsizetype removed = endOld - a, added = endNew - a;
    const auto sameRange = [](const QStringList &x, qsizetype xs, const QStringList &y, qsizetype ys, qsizetype n) {
        for (qsizetype i = 0; i < n; ++i)
            if (x[xs + i] != y[ys + i])
                return false;
        return true;
    };

    if (removed == 0 && added == 0) {
        // Same rows in the same order.
    } else if (removed == 0 && added == 1) {
        beginInsertRows({}, int(a), int(a));
        m_rows.insert(a, next[a]);
        m_ids.insert(a, ids[a]);
        endInsertRows();
    } else if (removed == 1 && added == 0) {
        beginRemoveRows({}, int(a), int(a));
        m_rows.removeAt(a);
        m_ids.removeAt(a);
        endRemoveRows();
    } else if (removed == added && removed >= 2 && m_ids[a] == ids[endNew - 1]
               && sameRange(m_ids, a + 1, ids, a, removed - 1)) {
        // The first of the range went to its end.
        beginMoveRows({}, int(a), int(a), {}, int(endOld));
        // beginMoveRows names the row to go before, counted with the moved row still in place,
        // while move takes the final index. From A B C D to A C D B, a is 1 and endOld 4, so the
        // row goes before 4 and ends at 3.
        m_rows.move(a, endOld - 1);
        m_ids.move(a, endOld - 1);
        endMoveRows();
    } else if (removed == added && removed >= 2 && m_ids[endOld - 1] == ids[a]
               && sameRange(m_ids, a, ids, a + 1, removed - 1)) {
        // The last of the range went to its start.
        beginMoveRows({}, int(endOld - 1), int(endOld - 1), {}, int(a));
        m_rows.move(endOld - 1, a);
        m_ids.move(endOld - 1, a);
        endMoveRows();
    } else {
        // Any other difference, such as one id replaced by another: views read everything anew, so
        // the comparison below is not needed.
        beginResetModel();
        m_rows = next;
        m_ids = ids;
        endResetModel();
        if (before != m_rows.size())
            emit countChanged();
        return;
    }
    // The ids now agree at every index, so rows can be compared by position.
    for (qsizetype i = 0; i < next.size(); ++i) {
        if (m_rows[i] != next[i]) {
            m_rows[i] = next[i];
            emit dataChanged(index(int(i)), index(int(i)), {RowRole});
        }
    }
    if (before != m_rows.size())
        emit countChanged();
}
