/*
 * Serves prepared printer cards to a QML view, one role per field, under the names given in
 * roleNames. A new role needs an entry both there and in data(). Rows are swapped only as a whole.
 */
#include "printer_list_model.h"

int PrinterListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant PrinterListModel::data(const QModelIndex &index, int role) const
{
    // An index kept from a longer list may point past the end; it gets an empty value.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const PrinterRow &row = m_rows.at(index.row());
    switch (role) {
    case PrinterIdRole: return row.printerId;
    case TitleRole: return row.title;
    case TagRole: return row.tag;
    case TargetRole: return row.target;
    case ToneRole: return row.tone;
    case StatusTextRole: return row.statusText;
    case ReadyRole: return row.ready;
    default: return {};
    }
}

QHash<int, QByteArray> PrinterListModel::roleNames() const
{
    return {{PrinterIdRole, "printerId"}, {TitleRole, "title"},       {TagRole, "tag"}, {TargetRole, "target"},
            {ToneRole, "tone"},           {StatusTextRole, "statusText"}, {ReadyRole, "ready"}};
}

void PrinterListModel::replaceAll(QList<PrinterRow> rows)
{
    if (rows == m_rows)
        return;
    // Views must hear of the reset before the rows change, so the assignment stays between the two
    // calls.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}
