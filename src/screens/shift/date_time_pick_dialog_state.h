#pragma once
// Picks a local date and time (to the minute) for a drawer entry. A plain form until the shared kit
// offers its wheel picker, which can take this request's place: the callers only await a QDateTime.
#include "ui/dialog_host.h"

#include <QDateTime>
#include <QString>
#include <QtQml/qqmlregistration.h>

class DateTimePickDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString dateText READ dateText WRITE setDateText NOTIFY dateTextChanged) // dd/MM/yyyy
    Q_PROPERTY(QString timeText READ timeText WRITE setTimeText NOTIFY timeTextChanged) // HH:mm
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
public:
    static constexpr QLatin1String kKey{"shift/date-time-pick"};

    explicit DateTimePickDialogState(const QDateTime &initial, QObject *parent = nullptr);
    static DialogRequest<QDateTime> request(QDateTime initial);

    QString dateText() const { return m_dateText; }
    QString timeText() const { return m_timeText; }
    QString errorText() const { return m_errorText; }
    void setDateText(const QString &text);
    void setTimeText(const QString &text);

    // Ends with the local date and time typed, seconds zero; an unreadable one says so instead.
    void confirm() override;

signals:
    void dateTextChanged();
    void timeTextChanged();
    void errorTextChanged();

private:
    QString m_dateText;
    QString m_timeText;
    QString m_errorText;
};
