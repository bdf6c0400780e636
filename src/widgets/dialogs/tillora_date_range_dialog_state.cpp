#include "tillora_date_range_dialog_state.h"

#include "l10n.h"
#include "tillora_date_time_dialog_state.h"
#include "ui/app_shell.h"
#include "ui/language.h"

#include <QVariantMap>

#include <algorithm>

namespace {

QDate monthStart(QDate date) { return QDate(date.year(), date.month(), 1); }

} // namespace

TilloraDateRangeDialogState::TilloraDateRangeDialogState(QDate firstDay, QDate lastDay, std::optional<Range> initial,
                                                         QObject *parent)
    : DialogState(parent), m_first(firstDay), m_last(std::max(firstDay, lastDay))
{
    if (initial && initial->first.isValid() && initial->second.isValid()) {
        m_start = std::clamp(initial->first, m_first, m_last);
        m_end = std::clamp(initial->second, m_start, m_last);
    }
    showMonthOf(m_end.isValid() ? m_end : m_last);
    onLanguageChanged(this, [this] { emit monthChanged(); });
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

QString TilloraDateRangeDialogState::monthTitle() const
{
    return TilloraDateTimeDialogState::monthTitleOf(m_shownMonth, L10n::locale());
}

bool TilloraDateRangeDialogState::canShowPreviousMonth() const { return m_shownMonth > monthStart(m_first); }

bool TilloraDateRangeDialogState::canShowNextMonth() const { return m_shownMonth < monthStart(m_last); }

QStringList TilloraDateRangeDialogState::weekdayNames() const
{
    return TilloraDateTimeDialogState::weekdayNamesIn(L10n::locale());
}

QVariantList TilloraDateRangeDialogState::days() const
{
    QVariantList cells;
    cells.reserve(42);
    const int lead = m_shownMonth.dayOfWeek() - 1;
    for (int i = 0; i < 42; ++i) {
        const QDate day = m_shownMonth.addDays(i - lead);
        const bool inMonth = day.month() == m_shownMonth.month();
        const bool edge = inMonth && (day == m_start || day == m_end);
        const bool inside = inMonth && complete() && day > m_start && day < m_end;
        cells.append(QVariantMap{{QStringLiteral("day"), inMonth ? day.day() : 0},
                                 {QStringLiteral("year"), day.year()},
                                 {QStringLiteral("month"), day.month()},
                                 {QStringLiteral("enabled"), inMonth && day >= m_first && day <= m_last},
                                 {QStringLiteral("edge"), edge},
                                 {QStringLiteral("inside"), inside}});
    }
    return cells;
}

void TilloraDateRangeDialogState::chooseDay(int year, int month, int day)
{
    const QDate date(year, month, day);
    if (!date.isValid() || date < m_first || date > m_last)
        return;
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

void TilloraDateRangeDialogState::showPreviousMonth()
{
    if (canShowPreviousMonth())
        showMonthOf(m_shownMonth.addMonths(-1));
}

void TilloraDateRangeDialogState::showNextMonth()
{
    if (canShowNextMonth())
        showMonthOf(m_shownMonth.addMonths(1));
}

void TilloraDateRangeDialogState::confirm()
{
    if (complete())
        finish(QVariantList{m_start, m_end});
}

void TilloraDateRangeDialogState::showMonthOf(QDate date)
{
    const QDate month = monthStart(std::clamp(date, m_first, m_last));
    if (month == m_shownMonth)
        return;
    m_shownMonth = month;
    emit monthChanged();
    emit daysChanged();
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
