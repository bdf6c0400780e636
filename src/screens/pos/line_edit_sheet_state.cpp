/*
 * Keeps a working copy of one bill line while its sheet is open. The constructor copies what is
 * shown, the steppers change only that copy, and every choice as well as dismissal goes through
 * end, which hands back the choice with the quantity.
 */
#include "line_edit_sheet_state.h"

#include "l10n.h"
#include "utils/fmt.h"

LineEditSheetState::LineEditSheetState(const CartItem &line, QObject *parent)
    : DialogState(parent),
      m_name(line.menuItem.name),
      m_saved(line.persisted()),
      m_qty(line.qty),
      m_note(line.note),
      m_overridden(line.hasPriceOverride())
{
    // With an override the subtitle gives the price in force first, then the listed one in
    // brackets.
    const QString listed = Fmt::money(line.listedUnitPrice());
    m_priceSubtitle = m_overridden ? Fmt::money(line.unitPrice()) + QStringLiteral("  (") + t(QStringLiteral("gốc"))
            + u' ' + listed + u')'
                                   : listed;
}

DialogRequest<QVariantMap> LineEditSheetState::request(const CartItem &line)
{
    DialogRequest<QVariantMap> out;
    out.key = kKey;
    out.makeState = [line]() -> DialogState * { return new LineEditSheetState(line); };
    return out;
}

void LineEditSheetState::decrease()
{
    // The floor is zero, not one: from 1 a press gives 0, which turns showZeroHint on, and the
    // next press does nothing.
    if (m_saved || m_qty <= 0)
        return;
    --m_qty;
    emit quantityChanged();
}

void LineEditSheetState::increase()
{
    if (m_saved)
        return;
    ++m_qty;
    emit quantityChanged();
}

void LineEditSheetState::end(const QString &choice)
{
    finish(QVariantMap{{QStringLiteral("choice"), choice}, {QStringLiteral("qty"), m_qty}});
}
