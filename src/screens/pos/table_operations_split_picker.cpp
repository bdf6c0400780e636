/*
 * Keeps a fixed list of bill lines and the ids ticked among them. request() packs a factory for
 * the state, toggle() edits the ticks by row, and confirm() answers with them.
 */
#include "table_operations_split_picker.h"

#include "l10n.h"
#include "utils/fmt.h"

#include <QVariantMap>

SplitItemsDialogState::SplitItemsDialogState(QString tableCode, QList<CartItemPtr> lines, QObject *parent)
    : DialogState(parent), m_tableCode(std::move(tableCode)), m_lines(std::move(lines))
{
}

DialogRequest<QStringList> SplitItemsDialogState::request(QString tableCode, QList<CartItemPtr> lines)
{
    DialogRequest<QStringList> out;
    out.key = kKey;
    out.makeState = [=]() -> DialogState * { return new SplitItemsDialogState(tableCode, lines); };
    return out;
}

QString SplitItemsDialogState::title() const { return t(QStringLiteral("Tách bill bàn %1")).arg(m_tableCode); }

QVariantList SplitItemsDialogState::rows() const
{
    QVariantList out;
    for (const CartItemPtr &line : m_lines) {
        QVariantMap row;
        row.insert(QStringLiteral("id"), line->id);
        row.insert(QStringLiteral("label"), QString::number(line->qty) + QStringLiteral("× ") + line->menuItem.name);
        // The amount covers the whole line: 2 at 45000 are formatted as 90000.
        row.insert(QStringLiteral("amount"), Fmt::money(line->unitPrice() * line->qty));
        out.append(row);
    }
    return out;
}

void SplitItemsDialogState::toggle(int row)
{
    if (row < 0 || row >= m_lines.size())
        return;
    const QString id = m_lines.at(row)->id;
    // removeOne() returns false when the id was not ticked, and only then is it added. Unticking
    // and ticking again moves an id to the end.
    if (!m_ticked.removeOne(id))
        m_ticked.append(id);
    emit tickedChanged();
}

void SplitItemsDialogState::confirm()
{
    // With three lines, one or two ticks finish the dialog; none or three leave it open.
    if (canSplit())
        finish(m_ticked);
}
