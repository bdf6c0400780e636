#pragma once
// A range of dates in one month calendar: the first tap is the start, the second the end (a tap
// before the start makes that day the start and the old start the end), a third starts over. Only
// days between the first and last selectable dates can be tapped. "Xong" needs both ends.
//
//     const auto range = co_await pickTilloraDateRange(m_shell, QDate(2024, 1, 1), tomorrow, m_range);
//     if (!ticket || !range) co_return;
#include "ui/dialog_host.h"

#include <QDate>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

class AppShell;

class TilloraDateRangeDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    // "dd/MM/yyyy → dd/MM/yyyy", the end "…" while only the start is chosen, "" before.
    Q_PROPERTY(QString rangeText READ rangeText NOTIFY rangeChanged)
    Q_PROPERTY(bool complete READ complete NOTIFY rangeChanged)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY monthChanged)
    Q_PROPERTY(bool canShowPreviousMonth READ canShowPreviousMonth NOTIFY monthChanged)
    Q_PROPERTY(bool canShowNextMonth READ canShowNextMonth NOTIFY monthChanged)
    Q_PROPERTY(QStringList weekdayNames READ weekdayNames CONSTANT)
    // 6 weeks of 7 cells: {day (0 outside the month), year, month, enabled, edge (a chosen end),
    // inside (between the ends)}.
    Q_PROPERTY(QVariantList days READ days NOTIFY daysChanged)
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
    QString monthTitle() const;
    bool canShowPreviousMonth() const;
    bool canShowNextMonth() const;
    QStringList weekdayNames() const;
    QVariantList days() const;

    Q_INVOKABLE void chooseDay(int year, int month, int day);
    Q_INVOKABLE void showPreviousMonth();
    Q_INVOKABLE void showNextMonth();
    // Ends with the range once both ends are chosen.
    void confirm() override;

signals:
    void rangeChanged();
    void monthChanged();
    void daysChanged();

private:
    void showMonthOf(QDate date);

    QDate m_first;
    QDate m_last;
    QDate m_start;
    QDate m_end;
    QDate m_shownMonth; // its first day
};

// Completes with the chosen range, or nothing for "Hủy" or a dismissal.
QCoro::Task<std::optional<TilloraDateRangeDialogState::Range>>
pickTilloraDateRange(AppShell &shell, QDate firstDay, QDate lastDay, std::optional<TilloraDateRangeDialogState::Range> initial);
