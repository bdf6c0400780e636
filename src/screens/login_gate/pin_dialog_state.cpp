/*
 * Holds the PIN dialog of one person: it passes keys to a PinEntry and, once the fourth digit is
 * in, starts a short timer that finishes the dialog with the PIN.
 */
#include "pin_dialog_state.h"

#include "l10n.h"
#include "role_labels.h"
#include "ui/language.h"

// An empty factory is replaced by the Qt timers, so press() can call m_timers without a check.
PinDialogState::PinDialogState(User user, PinTimerFactory timers, QObject *parent)
    : DialogState(parent), m_user(std::move(user)), m_timers(timers ? std::move(timers) : qtPinTimers())
{
    onLanguageChanged(this, [this] { emit textsChanged(); });
}

DialogRequest<QVariantMap> PinDialogState::request(User user, PinTimerFactory timers)
{
    DialogRequest<QVariantMap> out;
    out.key = kKey;
    // Captures copies, because the dialog is made later, when the caller's arguments may be gone.
    out.makeState = [user, timers]() -> DialogState * { return new PinDialogState(user, timers); };
    return out;
}

QString PinDialogState::signInLine() const { return t(QStringLiteral("Đăng nhập")) + QLatin1Char(' ') + displayNameOf(m_user); }

QString PinDialogState::roleBadge() const
{
    return m_user.role.trimmed().isEmpty() ? QString() : roleLabel(m_user.role).toUpper();
}

void PinDialogState::press(const QString &key)
{
    // Once four digits are in, "back" is ignored as well, so the PIN waiting for the timer is the
    // one the dots stand for.
    if (done() || m_entry.full() || !m_entry.press(key))
        return;
    emit digitCountChanged();
    if (!m_entry.full())
        return;
    const QString pin = m_entry.digits();
    // The timer belongs to this state: a dialog that has gone submits nothing.
    m_submit = m_timers(PinEntry::kSubmitDelay, [this, pin] {
        QVariantMap result;
        result.insert(QStringLiteral("pin"), pin);
        finish(result);
    });
}
