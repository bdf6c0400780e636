#pragma once
// What the date dialogs share: one month calendar of 6 weeks from Monday between the first and last
// selectable days, its month turned by the arrows (which stop at the bounds' months), and a tap on a
// day that each dialog takes in its own way.
#include "ui/dialog_host.h"

#include <QDate>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class MonthCalendarState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its dialog's request")
    // The shown month's title ("03/2024"; "2024年03月" in Chinese), and whether it can turn back or on.
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY monthChanged)
    Q_PROPERTY(bool canShowPreviousMonth READ canShowPreviousMonth NOTIFY monthChanged)
    Q_PROPERTY(bool canShowNextMonth READ canShowNextMonth NOTIFY monthChanged)
    // Monday first.
    Q_PROPERTY(QStringList weekdayNames READ weekdayNames NOTIFY weekdayNamesChanged)
    // The shown month as 6 weeks of 7 cells: {day (0 outside the month), year, month, enabled,
    // selected (a filled circle), inside (tinted, between a range's ends)}.
    Q_PROPERTY(QVariantList days READ days NOTIFY daysChanged)
public:
    // A month's title and the weekday names from Monday, in a language ("vi", "en" or "zh").
    static QString monthTitleOf(QDate month, const QString &language);
    static QStringList weekdayNamesIn(const QString &language);

    QString monthTitle() const;
    bool canShowPreviousMonth() const;
    bool canShowNextMonth() const;
    QStringList weekdayNames() const;
    QVariantList days() const;

    // A tap on a day of the calendar.
    Q_INVOKABLE virtual void chooseDay(int year, int month, int day) = 0;
    Q_INVOKABLE void showPreviousMonth();
    Q_INVOKABLE void showNextMonth();

signals:
    void monthChanged();
    void weekdayNamesChanged();
    void daysChanged();

protected:
    struct Mark {
        bool selected = false;
        bool inside = false;
    };

    // `lastDay` before `firstDay` counts as `firstDay`.
    MonthCalendarState(QDate firstDay, QDate lastDay, QObject *parent);

    // How a day of the shown month is drawn.
    virtual Mark markOf(QDate day) const = 0;
    // A real day within the bounds.
    bool selectable(QDate day) const { return day.isValid() && day >= m_first && day <= m_last; }
    QDate clamped(QDate day) const;
    // Shows the month of `date`, or the nearest month within the bounds.
    void showMonthOf(QDate date);

private:
    QDate m_first;
    QDate m_last;
    QDate m_shownMonth; // its first day
};
