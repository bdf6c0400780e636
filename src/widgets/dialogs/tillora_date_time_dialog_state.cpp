/*
 * Keeps one chosen date, hour and minute and tells the view when they change. Picking a day,
 * setting the hour or minute and jumping to the clock's time all go through setValue, which stores
 * the three fields before it emits any signal. The header text and the resulting QDateTime are
 * built from those fields on request. pickTilloraDateTime asks through the shell's dialogs and
 * waits; confirm ends the dialog with value().
 */
#include "tillora_date_time_dialog_state.h"

#include "l10n.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "utils/business_date_time.h"

namespace {

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

} // namespace

// An empty clock is replaced by BusinessDateTime::now here, so m_clock can be called later without
// a test.
TilloraDateTimeDialogState::TilloraDateTimeDialogState(const QDateTime &initial, Clock clock, QObject *parent)
    : MonthCalendarState(firstDay(), lastDay(), parent), m_clock(clock ? std::move(clock) : Clock(&BusinessDateTime::now))
{
    // The initial value's own fields, whatever its zone flag; the seconds go.
    const QDateTime start = initial.isValid() ? initial : m_clock();
    m_date = start.date();
    m_hour = start.time().hour();
    m_minute = start.time().minute();
    showMonthOf(m_date);
    onLanguageChanged(this, [this] { emit valueTextChanged(); });
}

DialogRequest<QDateTime> TilloraDateTimeDialogState::request(const QDateTime &initial, Clock clock)
{
    DialogRequest<QDateTime> out;
    out.key = kKey;
    out.makeState = [initial, clock]() -> DialogState * { return new TilloraDateTimeDialogState(initial, clock); };
    return out;
}

QString TilloraDateTimeDialogState::valueText(const QDateTime &value, const QString &language)
{
    const QDate d = value.date();
    const QTime t = value.time();
    // dayOfWeek counts from 1 for Monday: Tuesday 5 March 2024 gives 2 and so entry 1; an invalid
    // date gives 0, and value(-1) yields empty text.
    const QString weekday = weekdayNamesIn(language).value(d.dayOfWeek() - 1);
    if (language == QLatin1String("zh")) {
        return QStringLiteral("%1, %2年%3月%4日 %5:%6")
            .arg(weekday, QString::number(d.year()), twoDigits(d.month()), twoDigits(d.day()), twoDigits(t.hour()),
                 twoDigits(t.minute()));
    }
    return QStringLiteral("%1, %2/%3/%4 %5:%6")
        .arg(weekday, twoDigits(d.day()), twoDigits(d.month()), QString::number(d.year()), twoDigits(t.hour()),
             twoDigits(t.minute()));
}

QDateTime TilloraDateTimeDialogState::value() const
{
    return QDateTime(m_date, QTime(m_hour, m_minute, 0), Qt::LocalTime);
}

QString TilloraDateTimeDialogState::valueText() const
{
    // UTC has no daylight-saving gaps, so the stored hour reads back unchanged; only the fields
    // are shown.
    return valueText(QDateTime(m_date, QTime(m_hour, m_minute, 0), Qt::UTC), L10n::locale());
}

MonthCalendarState::Mark TilloraDateTimeDialogState::markOf(QDate day) const { return {.selected = day == m_date}; }

void TilloraDateTimeDialogState::chooseDay(int year, int month, int day)
{
    const QDate date(year, month, day);
    if (!selectable(date))
        return;
    setValue(date, m_hour, m_minute);
}

void TilloraDateTimeDialogState::setHour(int hour)
{
    // Hour 24 or -1 is ignored, neither clamped nor wrapped into another day.
    if (hour >= 0 && hour <= 23)
        setValue(m_date, hour, m_minute);
}

void TilloraDateTimeDialogState::setMinute(int minute)
{
    if (minute >= 0 && minute <= 59)
        setValue(m_date, m_hour, minute);
}

void TilloraDateTimeDialogState::setToNow()
{
    // One reading serves all three fields; separate readings around midnight could pair the old
    // date with the new hour.
    const QDateTime now = m_clock();
    setValue(now.date(), now.time().hour(), now.time().minute());
    showMonthOf(m_date);
}

void TilloraDateTimeDialogState::confirm() { finish(value()); }

void TilloraDateTimeDialogState::setValue(QDate date, int hour, int minute)
{
    if (date == m_date && hour == m_hour && minute == m_minute)
        return;
    // Compared before the fields are overwritten; going from 08:59 to 09:59 emits valueTextChanged
    // and hourChanged only.
    const bool otherDay = date != m_date;
    const bool otherHour = hour != m_hour;
    const bool otherMinute = minute != m_minute;
    m_date = date;
    m_hour = hour;
    m_minute = minute;
    emit valueTextChanged();
    if (otherHour)
        emit hourChanged();
    if (otherMinute)
        emit minuteChanged();
    if (otherDay)
        emit daysChanged();
}

QCoro::Task<std::optional<QDateTime>> pickTilloraDateTime(AppShell &shell, QDateTime initial,
                                                          TilloraDateTimeDialogState::Clock clock)
{
    auto request = TilloraDateTimeDialogState::request(initial, std::move(clock));
    auto asking = shell.dialogs().ask(std::move(request));
    std::optional<QDateTime> picked = co_await asking;
    co_return picked;
}
