#pragma once
// A date and a time to the minute in one dialog: a month calendar (month_calendar_state.h) and wheels for the hour and the
// minute. The result's fields are the wall clock the caller asked about; a caller in store time
// passes a business date-time and reads the result's fields back as store time.
//
//     const auto when = co_await pickTilloraDateTime(m_shell, m_spentAt);
//     if (!ticket || !when) co_return;
//     m_spentAt = *when; // sent later with BusinessDateTime::toApiUtc
#include "month_calendar_state.h"

#include <QDateTime>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppShell;

class TilloraDateTimeDialogState : public MonthCalendarState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    // The chosen value as the header shows it ("T3, 05/03/2024 08:07").
    Q_PROPERTY(QString valueText READ valueText NOTIFY valueTextChanged)
    Q_PROPERTY(int hour READ hour NOTIFY hourChanged)
    Q_PROPERTY(int minute READ minute NOTIFY minuteChanged)
public:
    static constexpr QLatin1String kKey{"dialogs/date-time"};
    using Clock = std::function<QDateTime()>;

    // The calendar's days.
    static QDate firstDay() { return QDate(2020, 1, 1); }
    static QDate lastDay() { return QDate(2100, 1, 1); }

    // `clock` ("Bây giờ"): the store's wall clock unless a test gives another.
    explicit TilloraDateTimeDialogState(const QDateTime &initial, Clock clock = {}, QObject *parent = nullptr);

    static DialogRequest<QDateTime> request(const QDateTime &initial, Clock clock = {});
    // The header's text of a value in a language ("vi", "en" or "zh").
    static QString valueText(const QDateTime &value, const QString &language);

    // The chosen date and time, seconds 0, as local time.
    QDateTime value() const;
    QDate date() const { return m_date; }
    QString valueText() const;
    int hour() const { return m_hour; }
    int minute() const { return m_minute; }

    // A day of the calendar; the hour and minute stay.
    void chooseDay(int year, int month, int day) override;
    Q_INVOKABLE void setHour(int hour);
    Q_INVOKABLE void setMinute(int minute);
    // "Bây giờ": the date, hour and minute of the store's clock now.
    Q_INVOKABLE void setToNow();
    // "Xong": ends with the value.
    void confirm() override;

signals:
    void valueTextChanged();
    void hourChanged();
    void minuteChanged();

protected:
    Mark markOf(QDate day) const override;

private:
    void setValue(QDate date, int hour, int minute);

    Clock m_clock;
    QDate m_date;
    int m_hour = 0;
    int m_minute = 0;
};

// Completes with the chosen date-time (seconds 0), or nothing for "Hủy" or a dismissal.
QCoro::Task<std::optional<QDateTime>> pickTilloraDateTime(AppShell &shell, QDateTime initial,
                                                          TilloraDateTimeDialogState::Clock clock = {});
