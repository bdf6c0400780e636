/*
 * Lays the shown month out as a grid of 42 cells and turns it month by month within the first and
 * last selectable days. `m_shownMonth` starts as an invalid date, so a derived dialog calls
 * `showMonthOf` in its own constructor before the grid is read. From then on `days` asks the
 * derived `markOf` how to draw each day, and a turn of the month signals both the title and the
 * cells.
 */
#include "month_calendar_state.h"

#include "l10n.h"
#include "ui/language.h"

#include <QVariantMap>

#include <algorithm>

namespace {

QDate calendarMonthStart(QDate date) { return QDate(date.year(), date.month(), 1); }

QString calendarDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

} // namespace

// `std::max` keeps `m_first <= m_last`, which `std::clamp` in `clamped` needs. With 10 May as
// first and 1 May as last, only 10 May can be picked.
MonthCalendarState::MonthCalendarState(QDate firstDay, QDate lastDay, QObject *parent)
    : DialogState(parent), m_first(firstDay), m_last(std::max(firstDay, lastDay))
{
    // `daysChanged` is not needed here, since the cells hold numbers and flags but no translated
    // text.
    onLanguageChanged(this, [this] {
        emit monthChanged();
        emit weekdayNamesChanged();
    });
}

QString MonthCalendarState::monthTitleOf(QDate month, const QString &language)
{
    if (language == QLatin1String("zh"))
        return QStringLiteral("%1年%2月").arg(QString::number(month.year()), calendarDigits(month.month()));
    return QStringLiteral("%1/%2").arg(calendarDigits(month.month()), QString::number(month.year()));
}

QStringList MonthCalendarState::weekdayNamesIn(const QString &language)
{
    static const QStringList latin{QStringLiteral("T2"), QStringLiteral("T3"), QStringLiteral("T4"),
                                   QStringLiteral("T5"), QStringLiteral("T6"), QStringLiteral("T7"),
                                   QStringLiteral("CN")};
    static const QStringList chinese{QStringLiteral("周一"), QStringLiteral("周二"), QStringLiteral("周三"),
                                     QStringLiteral("周四"), QStringLiteral("周五"), QStringLiteral("周六"),
                                     QStringLiteral("周日")};
    return language == QLatin1String("zh") ? chinese : latin;
}

QString MonthCalendarState::monthTitle() const { return monthTitleOf(m_shownMonth, L10n::locale()); }

// Both sides are the first of a month, so the comparison is by month even when the bound falls
// mid-month.
bool MonthCalendarState::canShowPreviousMonth() const { return m_shownMonth > calendarMonthStart(m_first); }

bool MonthCalendarState::canShowNextMonth() const { return m_shownMonth < calendarMonthStart(m_last); }

QStringList MonthCalendarState::weekdayNames() const { return weekdayNamesIn(L10n::locale()); }

QVariantList MonthCalendarState::days() const
{
    QVariantList cells;
    cells.reserve(42);
    // `dayOfWeek` runs from 1 (Monday) to 7, so `lead` is 0 to 6 and a month needs at most 6 + 31
    // = 37 cells. 1 March 2024 is a Friday: `lead` is 4, cell 0 is 26 February and cell 4 is 1
    // March.
    const int lead = m_shownMonth.dayOfWeek() - 1;
    for (int i = 0; i < 42; ++i) {
        const QDate day = m_shownMonth.addDays(i - lead);
        const bool inMonth = day.month() == m_shownMonth.month();
        // Cells of the neighbouring months stay unmarked, even when the chosen day is one of them.
        const Mark mark = inMonth ? markOf(day) : Mark{};
        cells.append(QVariantMap{{QStringLiteral("day"), inMonth ? day.day() : 0},
                                 {QStringLiteral("year"), day.year()},
                                 {QStringLiteral("month"), day.month()},
                                 {QStringLiteral("enabled"), inMonth && selectable(day)},
                                 {QStringLiteral("selected"), mark.selected},
                                 {QStringLiteral("inside"), mark.inside}});
    }
    return cells;
}

void MonthCalendarState::showPreviousMonth()
{
    if (canShowPreviousMonth())
        showMonthOf(m_shownMonth.addMonths(-1));
}

void MonthCalendarState::showNextMonth()
{
    if (canShowNextMonth())
        showMonthOf(m_shownMonth.addMonths(1));
}

QDate MonthCalendarState::clamped(QDate day) const { return std::clamp(day, m_first, m_last); }

void MonthCalendarState::showMonthOf(QDate date)
{
    // Clamping comes before the cut to the first of the month. With 15 March as first day, the
    // shown month is 1 March, before the bound, and `selectable` disables 1 to 14.
    const QDate month = calendarMonthStart(clamped(date));
    if (month == m_shownMonth)
        return;
    m_shownMonth = month;
    emit monthChanged();
    emit daysChanged();
}
