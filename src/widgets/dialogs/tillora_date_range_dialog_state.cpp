/*
 * Picks a first and a last day with two taps in the month calendar and answers them as a pair.
 * `chooseDay` moves between no start, a start alone and both ends, and `markOf` and `rangeText`
 * draw whichever state holds. The answer travels through the dialog as a two-element list, start
 * first, which `pickTilloraDateRange` turns back into a `Range`.
 */
#include "tillora_date_range_dialog_state.h"

#include "ui/app_shell.h"

#include <algorithm>

TilloraDateRangeDialogState::TilloraDateRangeDialogState(QDate firstDay, QDate lastDay, std::optional<Range> initial,
                                                         QObject *parent)
    : MonthCalendarState(firstDay, lastDay, parent)
{
    if (initial && initial->first.isValid() && initial->second.isValid()) {
        m_start = clamped(initial->first);
        // A reversed initial range shrinks to its start: 20 May to 10 May becomes 20 May alone.
        m_end = std::max(clamped(initial->second), m_start);
    }
    // With no usable initial range the calendar opens at the latest month; `showMonthOf` clamps a
    // `lastDay` that lies before `firstDay`.
    showMonthOf(m_end.isValid() ? m_end : lastDay);
}

DialogRequest<QVariantList> TilloraDateRangeDialogState::request(QDate firstDay, QDate lastDay, std::optional<Range> initial)
{
    DialogRequest<QVariantList> out;
    out.key = kKey;
    out.makeState = [firstDay, lastDay, initial]() -> DialogState * {
        return new TilloraDateRangeDialogState(firstDay, lastDay, initial);
    };
    return out;
}

QString TilloraDateRangeDialogState::rangeText() const
{
    if (!m_start.isValid())
        return {};
    const QString format = QStringLiteral("dd/MM/yyyy");
    return m_start.toString(format) + QStringLiteral(" → ") + (m_end.isValid() ? m_end.toString(format) : QStringLiteral("…"));
}

MonthCalendarState::Mark TilloraDateRangeDialogState::markOf(QDate day) const
{
    return {.selected = day == m_start || day == m_end, .inside = complete() && day > m_start && day < m_end};
}

void TilloraDateRangeDialogState::chooseDay(int year, int month, int day)
{
    const QDate date(year, month, day);
    if (!selectable(date))
        return;
    // Tapping 10 sets the start, and 5 next gives 5 to 10, because an earlier second tap swaps the
    // ends. Tapping 10 twice gives a one-day range. Once `complete()` holds, a further tap drops
    // both ends and starts over.
    if (!m_start.isValid() || complete()) {
        m_start = date;
        m_end = QDate();
    } else if (date < m_start) {
        m_end = m_start;
        m_start = date;
    } else {
        m_end = date;
    }
    emit rangeChanged();
    emit daysChanged();
}

void TilloraDateRangeDialogState::confirm()
{
    // Confirming a range that is not complete does nothing, and the dialog stays open.
    if (complete())
        finish(QVariantList{m_start, m_end});
}

QCoro::Task<std::optional<TilloraDateRangeDialogState::Range>>
pickTilloraDateRange(AppShell &shell, QDate firstDay, QDate lastDay, std::optional<TilloraDateRangeDialogState::Range> initial)
{
    auto request = TilloraDateRangeDialogState::request(firstDay, lastDay, initial);
    auto asking = shell.dialogs().ask(std::move(request));
    const std::optional<QVariantList> picked = co_await asking;
    if (!picked || picked->size() != 2)
        co_return std::nullopt;
    std::optional<TilloraDateRangeDialogState::Range> range =
        TilloraDateRangeDialogState::Range{picked->at(0).toDate(), picked->at(1).toDate()};
    co_return range;
}
