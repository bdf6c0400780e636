#include "tillora_date_dialog_state.h"

#include "l10n.h"
#include "tillora_date_time_dialog_state.h"
#include "ui/app_shell.h"
#include "ui/language.h"

#include <QVariantMap>

#include <algorithm>

namespace {

QDate dateDialogFirstOfMonth(QDate date) { return QDate(date.year(), date.month(), 1); }

} // namespace

TilloraDateDialogState::TilloraDateDialogState(QDate initial, QDate firstDay, QDate lastDay, QObject *parent)
    : DialogState(parent), m_first(firstDay), m_last(std::max(firstDay, lastDay))
{
    const QDate start = initial.isValid() ? initial : QDate::currentDate();
    m_date = std::clamp(start, m_first, m_last);
    showMonthOf(m_date);
    onLanguageChanged(this, [this] {
        emit monthChanged();
        emit dateChanged();
    });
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

QString TilloraDateDialogState::monthTitle() const
{
    return TilloraDateTimeDialogState::monthTitleOf(m_shownMonth, L10n::locale());
}

bool TilloraDateDialogState::canShowPreviousMonth() const { return m_shownMonth > dateDialogFirstOfMonth(m_first); }

bool TilloraDateDialogState::canShowNextMonth() const { return m_shownMonth < dateDialogFirstOfMonth(m_last); }

QStringList TilloraDateDialogState::weekdayNames() const
{
    return TilloraDateTimeDialogState::weekdayNamesIn(L10n::locale());
}

QVariantList TilloraDateDialogState::days() const
{
    QVariantList cells;
    cells.reserve(42);
    const int lead = m_shownMonth.dayOfWeek() - 1;
    for (int i = 0; i < 42; ++i) {
        const QDate day = m_shownMonth.addDays(i - lead);
        const bool inMonth = day.month() == m_shownMonth.month();
        cells.append(QVariantMap{{QStringLiteral("day"), inMonth ? day.day() : 0},
                                 {QStringLiteral("year"), day.year()},
                                 {QStringLiteral("month"), day.month()},
                                 {QStringLiteral("enabled"), inMonth && day >= m_first && day <= m_last},
                                 {QStringLiteral("selected"), inMonth && day == m_date}});
    }
    return cells;
}

void TilloraDateDialogState::chooseDay(int year, int month, int day)
{
    const QDate date(year, month, day);
    if (!date.isValid() || date < m_first || date > m_last || date == m_date)
        return;
    m_date = date;
    emit dateChanged();
    emit daysChanged();
}

void TilloraDateDialogState::showPreviousMonth()
{
    if (canShowPreviousMonth())
        showMonthOf(m_shownMonth.addMonths(-1));
}

void TilloraDateDialogState::showNextMonth()
{
    if (canShowNextMonth())
        showMonthOf(m_shownMonth.addMonths(1));
}

void TilloraDateDialogState::confirm() { finish(m_date); }

void TilloraDateDialogState::showMonthOf(QDate date)
{
    const QDate month = dateDialogFirstOfMonth(std::clamp(date, m_first, m_last));
    if (month == m_shownMonth)
        return;
    m_shownMonth = month;
    emit monthChanged();
    emit daysChanged();
}

QCoro::Task<std::optional<QDate>> pickTilloraDate(AppShell &shell, QDate initial, QDate firstDay, QDate lastDay)
{
    auto request = TilloraDateDialogState::request(initial, firstDay, lastDay);
    auto asking = shell.dialogs().ask(std::move(request));
    const std::optional<QDate> picked = co_await asking;
    if (!picked || !picked->isValid())
        co_return std::nullopt;
    co_return picked;
}
