#pragma once
// One calendar date (no time) in a month calendar (month_calendar_state.h): a tap chooses the day,
// "Xong" answers it.
//
//     const auto day = co_await pickTilloraDate(m_shell, initial, QDate(2020, 1, 1), QDate(2100, 1, 1));
//     if (!ticket || !day) co_return;
#include "month_calendar_state.h"

#include <qcoro/qcorotask.h>

#include <optional>

class AppShell;

class TilloraDateDialogState : public MonthCalendarState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    // "dd/MM/yyyy" of the chosen day (the year first in Chinese).
    Q_PROPERTY(QString dateText READ dateText NOTIFY dateChanged)
public:
    static constexpr QLatin1String kKey{"dialogs/date"};

    // The initial day is kept within the bounds (an invalid one becomes the nearest bound to today).
    TilloraDateDialogState(QDate initial, QDate firstDay, QDate lastDay, QObject *parent = nullptr);
    // Answers the chosen QDate.
    static DialogRequest<QDate> request(QDate initial, QDate firstDay, QDate lastDay);

    QDate date() const { return m_date; }
    QString dateText() const;

    void chooseDay(int year, int month, int day) override;
    void confirm() override;

signals:
    void dateChanged();

protected:
    Mark markOf(QDate day) const override;

private:
    QDate m_date;
};

// Completes with the chosen date, or nothing for "Hủy" or a dismissal.
QCoro::Task<std::optional<QDate>> pickTilloraDate(AppShell &shell, QDate initial, QDate firstDay, QDate lastDay);
