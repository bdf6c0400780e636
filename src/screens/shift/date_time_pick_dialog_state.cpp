/*
 * Holds a date and a time as typed text and turns them into one local QDateTime on confirm;
 * unreadable text keeps the dialog open with an error.
 */
#include "date_time_pick_dialog_state.h"

#include "l10n.h"

DateTimePickDialogState::DateTimePickDialogState(const QDateTime &initial, QObject *parent)
    : DialogState(parent),
      m_dateText(initial.toString(QStringLiteral("dd/MM/yyyy"))),
      m_timeText(initial.toString(QStringLiteral("HH:mm")))
{
}

DialogRequest<QDateTime> DateTimePickDialogState::request(QDateTime initial)
{
    DialogRequest<QDateTime> out;
    out.key = kKey;
    out.makeState = [initial]() -> DialogState * { return new DateTimePickDialogState(initial); };
    return out;
}

void DateTimePickDialogState::setDateText(const QString &text)
{
    if (m_dateText == text)
        return;
    m_dateText = text;
    emit dateTextChanged();
}

void DateTimePickDialogState::setTimeText(const QString &text)
{
    if (m_timeText == text)
        return;
    m_timeText = text;
    emit timeTextChanged();
}

void DateTimePickDialogState::confirm()
{
    // The fields start out padded but are read with the short patterns, so 5/3/2025 counts as well
    // as 05/03/2025.
    const QDate date = QDate::fromString(m_dateText.trimmed(), QStringLiteral("d/M/yyyy"));
    const QTime time = QTime::fromString(m_timeText.trimmed(), QStringLiteral("H:mm"));
    const QDateTime when(date, time);
    // The time needs its own test: QDateTime takes a valid date with an invalid time as midnight,
    // so 25:00 would otherwise pass as 00:00.
    if (!date.isValid() || !time.isValid() || !when.isValid()) {
        const QString text = t(QStringLiteral("Ngày giờ không hợp lệ"));
        if (m_errorText != text) {
            m_errorText = text;
            emit errorTextChanged();
        }
        return;
    }
    finish(when);
}
