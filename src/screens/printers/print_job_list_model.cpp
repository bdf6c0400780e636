/*
 * Serves prepared job rows to a QML view: each role maps to one field of a row, and the role names
 * are what delegates bind to. Rows change only as a whole, through replaceAll.
 */
#include "print_job_list_model.h"

// A valid parent is itself a row, and rows of a flat list have no children.
int PrintJobListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant PrintJobListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const PrintJobRow &row = m_rows.at(index.row());
    switch (role) {
    case JobIdRole: return row.jobId;
    case TitleRole: return row.title;
    case SubtitleRole: return row.subtitle;
    case StatusLabelRole: return row.statusLabel;
    case StatusToneRole: return row.statusTone;
    case CanReprintRole: return row.canReprint;
    default: return {};
    }
}

QHash<int, QByteArray> PrintJobListModel::roleNames() const
{
    return {{JobIdRole, "jobId"},
            {TitleRole, "title"},
            {SubtitleRole, "subtitle"},
            {StatusLabelRole, "statusLabel"},
            {StatusToneRole, "statusTone"},
            {CanReprintRole, "canReprint"}};
}

void PrintJobListModel::replaceAll(QList<PrintJobRow> rows)
{
    // Equal rows cause no reset, so a refresh without news does not make views rebuild their
    // delegates.
    if (rows == m_rows)
        return;
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}
