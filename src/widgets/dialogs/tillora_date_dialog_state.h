#pragma once
// One calendar date (no time) in a month calendar: a tap chooses the day, "Xong" answers it. Only days
// between the first and last selectable dates can be chosen; the month arrows stop at their months.
//
//     const auto day = co_await pickTilloraDate(m_shell, initial, QDate(2020, 1, 1), QDate(2100, 1, 1));
//     if (!ticket || !day) co_return;
#include "ui/dialog_host.h"

#include <QDate>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

class AppShell;

class TilloraDateDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    // "dd/MM/yyyy" of the chosen day (the year first in Chinese).
    Q_PROPERTY(QString dateText READ dateText NOTIFY dateChanged)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY monthChanged)
    Q_PROPERTY(bool canShowPreviousMonth READ canShowPreviousMonth NOTIFY monthChanged)
    Q_PROPERTY(bool canShowNextMonth READ canShowNextMonth NOTIFY monthChanged)
    Q_PROPERTY(QStringList weekdayNames READ weekdayNames CONSTANT)
    // 6 weeks of 7 cells: {day (0 outside the month), year, month, enabled, selected}.
    Q_PROPERTY(QVariantList days READ days NOTIFY daysChanged)
public:
    static constexpr QLatin1String kKey{"dialogs/date"};

    // The initial day is kept within the bounds (an invalid one becomes the nearest bound to today).
    TilloraDateDialogState(QDate initial, QDate firstDay, QDate lastDay, QObject *parent = nullptr);
    // Answers the chosen QDate.
    static DialogRequest<QDate> request(QDate initial, QDate firstDay, QDate lastDay);

    QDate date() const { return m_date; }
    QString dateText() const;
    QString monthTitle() const;
    bool canShowPreviousMonth() const;
    bool canShowNextMonth() const;
    QStringList weekdayNames() const;
    QVariantList days() const;

    Q_INVOKABLE void chooseDay(int year, int month, int day);
    Q_INVOKABLE void showPreviousMonth();
    Q_INVOKABLE void showNextMonth();
    void confirm() override;

signals:
    void dateChanged();
    void monthChanged();
    void daysChanged();

private:
    void showMonthOf(QDate date);

    QDate m_first;
    QDate m_last;
    QDate m_date;
    QDate m_shownMonth; // its first day
};

// Completes with the chosen date, or nothing for "Hủy" or a dismissal.
QCoro::Task<std::optional<QDate>> pickTilloraDate(AppShell &shell, QDate initial, QDate firstDay, QDate lastDay);
