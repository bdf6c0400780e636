#pragma once
// A range of dates in one month calendar (month_calendar_state.h): the first tap is the start, the second the end (a tap
// before the start makes that day the start and the old start the end), a third starts over. Only
// days between the first and last selectable dates can be tapped. "Xong" needs both ends.
//
//     const auto range = co_await pickTilloraDateRange(m_shell, QDate(2024, 1, 1), tomorrow, m_range);
//     if (!ticket || !range) co_return;
#include "month_calendar_state.h"

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

class AppShell;

class TilloraDateRangeDialogState : public MonthCalendarState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    // "dd/MM/yyyy → dd/MM/yyyy", the end "…" while only the start is chosen, "" before.
    Q_PROPERTY(QString rangeText READ rangeText NOTIFY rangeChanged)
    Q_PROPERTY(bool complete READ complete NOTIFY rangeChanged)
public:
    static constexpr QLatin1String kKey{"dialogs/date-range"};
    using Range = std::pair<QDate, QDate>;

    TilloraDateRangeDialogState(QDate firstDay, QDate lastDay, std::optional<Range> initial, QObject *parent = nullptr);
    // Answers [start, end] (QDate each).
    static DialogRequest<QVariantList> request(QDate firstDay, QDate lastDay, std::optional<Range> initial);

    QDate start() const { return m_start; }
    QDate end() const { return m_end; }
    QString rangeText() const;
    bool complete() const { return m_start.isValid() && m_end.isValid(); }

    void chooseDay(int year, int month, int day) override;
    // Ends with the range once both ends are chosen.
    void confirm() override;

signals:
    void rangeChanged();

protected:
    // The ends are selected, the days between them inside.
    Mark markOf(QDate day) const override;

private:
    QDate m_start;
    QDate m_end;
};

// Completes with the chosen range, or nothing for "Hủy" or a dismissal.
QCoro::Task<std::optional<TilloraDateRangeDialogState::Range>>
pickTilloraDateRange(AppShell &shell, QDate firstDay, QDate lastDay, std::optional<TilloraDateRangeDialogState::Range> initial);
