#include "tillora_date_time_dialog_state.h"

#include "l10n.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "utils/business_date_time.h"

#include <QVariantMap>

#include <algorithm>

namespace {

const QStringList &weekdaysOf(const QString &language)
{
    static const QStringList latin{QStringLiteral("T2"), QStringLiteral("T3"), QStringLiteral("T4"),
                                   QStringLiteral("T5"), QStringLiteral("T6"), QStringLiteral("T7"),
                                   QStringLiteral("CN")};
    static const QStringList chinese{QStringLiteral("周一"), QStringLiteral("周二"), QStringLiteral("周三"),
                                     QStringLiteral("周四"), QStringLiteral("周五"), QStringLiteral("周六"),
                                     QStringLiteral("周日")};
    return language == QLatin1String("zh") ? chinese : latin;
}

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

QDate firstOfMonth(QDate date) { return QDate(date.year(), date.month(), 1); }

} // namespace

TilloraDateTimeDialogState::TilloraDateTimeDialogState(const QDateTime &initial, Clock clock, QObject *parent)
    : DialogState(parent), m_clock(clock ? std::move(clock) : Clock(&BusinessDateTime::now))
{
    // The initial value's own fields, whatever its zone flag; the seconds go.
    const QDateTime start = initial.isValid() ? initial : m_clock();
    m_date = start.date();
    m_hour = start.time().hour();
    m_minute = start.time().minute();
    showMonthOf(m_date);
    onLanguageChanged(this, [this] {
        emit valueTextChanged();
        emit monthTitleChanged();
        emit weekdayNamesChanged();
    });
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
    const QString weekday = weekdaysOf(language).value(d.dayOfWeek() - 1);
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
    return valueText(QDateTime(m_date, QTime(m_hour, m_minute, 0), Qt::UTC), L10n::locale());
}

QString TilloraDateTimeDialogState::monthTitleOf(QDate month, const QString &language)
{
    if (language == QLatin1String("zh"))
        return QStringLiteral("%1年%2月").arg(QString::number(month.year()), twoDigits(month.month()));
    return QStringLiteral("%1/%2").arg(twoDigits(month.month()), QString::number(month.year()));
}

QStringList TilloraDateTimeDialogState::weekdayNamesIn(const QString &language) { return weekdaysOf(language); }

QString TilloraDateTimeDialogState::monthTitle() const { return monthTitleOf(m_shownMonth, L10n::locale()); }

bool TilloraDateTimeDialogState::canShowPreviousMonth() const { return m_shownMonth > firstOfMonth(firstDay()); }

bool TilloraDateTimeDialogState::canShowNextMonth() const { return m_shownMonth < firstOfMonth(lastDay()); }

QStringList TilloraDateTimeDialogState::weekdayNames() const { return weekdaysOf(L10n::locale()); }

QVariantList TilloraDateTimeDialogState::days() const
{
    QVariantList cells;
    cells.reserve(42);
    const int lead = m_shownMonth.dayOfWeek() - 1;
    for (int i = 0; i < 42; ++i) {
        const QDate day = m_shownMonth.addDays(i - lead);
        const bool inMonth = day.month() == m_shownMonth.month();
        QVariantMap cell;
        cell.insert(QStringLiteral("day"), inMonth ? day.day() : 0);
        cell.insert(QStringLiteral("year"), day.year());
        cell.insert(QStringLiteral("month"), day.month());
        cell.insert(QStringLiteral("selected"), inMonth && day == m_date);
        cell.insert(QStringLiteral("enabled"), inMonth && day >= firstDay() && day <= lastDay());
        cells.append(cell);
    }
    return cells;
}

void TilloraDateTimeDialogState::chooseDay(int year, int month, int day)
{
    const QDate date(year, month, day);
    if (!date.isValid() || date < firstDay() || date > lastDay())
        return;
    setValue(date, m_hour, m_minute);
}

void TilloraDateTimeDialogState::setHour(int hour)
{
    if (hour >= 0 && hour <= 23)
        setValue(m_date, hour, m_minute);
}

void TilloraDateTimeDialogState::setMinute(int minute)
{
    if (minute >= 0 && minute <= 59)
        setValue(m_date, m_hour, minute);
}

void TilloraDateTimeDialogState::showPreviousMonth()
{
    if (canShowPreviousMonth())
        showMonthOf(m_shownMonth.addMonths(-1));
}

void TilloraDateTimeDialogState::showNextMonth()
{
    if (canShowNextMonth())
        showMonthOf(m_shownMonth.addMonths(1));
}

void TilloraDateTimeDialogState::setToNow()
{
    const QDateTime now = m_clock();
    setValue(now.date(), now.time().hour(), now.time().minute());
    showMonthOf(m_date);
}

void TilloraDateTimeDialogState::confirm() { finish(value()); }

void TilloraDateTimeDialogState::setValue(QDate date, int hour, int minute)
{
    if (date == m_date && hour == m_hour && minute == m_minute)
        return;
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

void TilloraDateTimeDialogState::showMonthOf(QDate date)
{
    // A date outside the calendar's years shows the nearest month it has.
    const QDate month = firstOfMonth(std::clamp(date, firstDay(), lastDay()));
    if (month == m_shownMonth)
        return;
    const bool couldGoBack = m_shownMonth.isValid() && canShowPreviousMonth();
    const bool couldGoOn = m_shownMonth.isValid() && canShowNextMonth();
    m_shownMonth = month;
    emit monthTitleChanged();
    if (couldGoBack != canShowPreviousMonth())
        emit canShowPreviousMonthChanged();
    if (couldGoOn != canShowNextMonth())
        emit canShowNextMonthChanged();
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
