/*
 * Lets the user pick one day in the month calendar and answers it on confirmation. The constructor
 * settles a day within the bounds and opens its month; each accepted tap then moves `m_date` and
 * redraws text and cells.
 */
#include "tillora_date_dialog_state.h"

#include "l10n.h"
#include "ui/app_shell.h"
#include "ui/language.h"

TilloraDateDialogState::TilloraDateDialogState(QDate initial, QDate firstDay, QDate lastDay, QObject *parent)
    : MonthCalendarState(firstDay, lastDay, parent)
{
    // An invalid initial day falls back to today before clamping. With 1 January 2020 as first
    // day, an initial 5 January 2019 becomes 1 January 2020.
    m_date = clamped(initial.isValid() ? initial : QDate::currentDate());
    showMonthOf(m_date);
    // The base class renews the month title and weekday names; the date text needs its own signal
    // because its pattern depends on the language.
    onLanguageChanged(this, [this] { emit dateChanged(); });
}

DialogRequest<QDate> TilloraDateDialogState::request(QDate initial, QDate firstDay, QDate lastDay)
{
    DialogRequest<QDate> out;
    out.key = kKey;
    out.makeState = [initial, firstDay, lastDay]() -> DialogState * {
        return new TilloraDateDialogState(initial, firstDay, lastDay);
    };
    return out;
}

QString TilloraDateDialogState::dateText() const
{
    if (L10n::locale() == QLatin1String("zh"))
        return m_date.toString(QStringLiteral("yyyy年MM月dd日"));
    return m_date.toString(QStringLiteral("dd/MM/yyyy"));
}

MonthCalendarState::Mark TilloraDateDialogState::markOf(QDate day) const { return {.selected = day == m_date}; }

void TilloraDateDialogState::chooseDay(int year, int month, int day)
{
    const QDate date(year, month, day);
    // Calendar cells outside the shown month carry day 0, which makes an invalid date that
    // `selectable` turns down.
    if (!selectable(date) || date == m_date)
        return;
    m_date = date;
    emit dateChanged();
    emit daysChanged();
}

void TilloraDateDialogState::confirm() { finish(m_date); }

QCoro::Task<std::optional<QDate>> pickTilloraDate(AppShell &shell, QDate initial, QDate firstDay, QDate lastDay)
{
    auto request = TilloraDateDialogState::request(initial, firstDay, lastDay);
    auto asking = shell.dialogs().ask(std::move(request));
    const std::optional<QDate> picked = co_await asking;
    if (!picked || !picked->isValid())
        co_return std::nullopt;
    co_return picked;
}
