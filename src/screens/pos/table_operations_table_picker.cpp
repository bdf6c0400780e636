/*
 * Holds the tables offered for a bill, sorted once on construction, and ends the dialog with the
 * id of the chosen one. A caller starts from the request, whose makeState builds the state when it
 * is called. The rows shown and the index passed back on a choice both refer to the same sorted
 * list, so its order must not change while the dialog is open.
 */
#include "table_operations_table_picker.h"

#include "l10n.h"
#include "pos_table_rules.h"
#include "utils/fmt.h"

#include <QVariantMap>

#include <algorithm>

// Tables with equal codes keep the order they were given in, because the sort is stable.
TablePickerDialogState::TablePickerDialogState(QString title, QList<TableModel> candidates, bool showTotals,
                                               QObject *parent)
    : DialogState(parent), m_title(std::move(title)), m_tables(std::move(candidates)), m_showTotals(showTotals)
{
    // Plain text order: "10" comes before "9".
    std::stable_sort(m_tables.begin(), m_tables.end(),
                     [](const TableModel &a, const TableModel &b) { return a.code < b.code; });
}

DialogRequest<QString> TablePickerDialogState::request(QString title, QList<TableModel> candidates, bool showTotals)
{
    DialogRequest<QString> out;
    out.key = kKey;
    // Captured by copy, since makeState may run after the arguments are gone.
    out.makeState = [=]() -> DialogState * { return new TablePickerDialogState(title, candidates, showTotals); };
    return out;
}

QVariantList TablePickerDialogState::rows() const
{
    QVariantList out;
    for (const TableModel &table : m_tables) {
        // The zone's name reads better than its key; the key stands in when a table has no name for it.
        QString detail = !table.zone.isEmpty() ? table.zone : !table.zoneId.isEmpty() ? table.zoneId : t(QStringLiteral("Khu vực"));
        detail += QStringLiteral(" · ");
        detail += PosTables::isFree(table) ? t(QStringLiteral("Trống")) : t(QStringLiteral("Đang có bill"));
        // Being above 0 also proves that the optional holds a value, so it can be dereferenced on
        // the next line.
        if (m_showTotals && table.orderTotal.value_or(0) > 0)
            detail += QStringLiteral(" · ") + Fmt::money(*table.orderTotal);
        QVariantMap row;
        row.insert(QStringLiteral("id"), table.id);
        row.insert(QStringLiteral("title"), t(QStringLiteral("Bàn %1")).arg(table.code));
        row.insert(QStringLiteral("detail"), detail);
        out.append(row);
    }
    return out;
}

void TablePickerDialogState::choose(int row)
{
    // An index outside the list is ignored and the dialog gets no answer.
    if (row >= 0 && row < m_tables.size())
        finish(m_tables.at(row).id);
}
