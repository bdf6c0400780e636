/*
 * Gathers a user name and PIN digits and finishes the dialog with both. press() feeds the pad's
 * keys to the PinEntry and, once it is full, starts a timer that calls confirm(), the method the
 * button uses too. Whichever comes first finishes the dialog, and done() turns later presses and
 * confirms into no-ops.
 */
#include "admin_login_dialog_state.h"

#include "l10n.h"
#include "ui/app_messenger.h"

AdminLoginDialogState::AdminLoginDialogState(AppMessenger &messenger, PinTimerFactory timers, QObject *parent)
    : DialogState(parent), m_messenger(messenger), m_timers(timers ? std::move(timers) : qtPinTimers())
{
}

DialogRequest<QVariantMap> AdminLoginDialogState::request(AppMessenger &messenger, PinTimerFactory timers)
{
    DialogRequest<QVariantMap> out;
    out.key = kKey;
    // The messenger is captured by reference and must outlive the request; the timer factory is
    // copied.
    out.makeState = [&messenger, timers]() -> DialogState * { return new AdminLoginDialogState(messenger, timers); };
    return out;
}

void AdminLoginDialogState::setUsername(const QString &username)
{
    if (m_username == username)
        return;
    m_username = username;
    emit usernameChanged();
}

void AdminLoginDialogState::press(const QString &key)
{
    if (done())
        return;
    const bool wasFull = m_entry.full();
    if (!m_entry.press(key))
        return;
    emit digitCountChanged();
    if (!m_entry.full()) {
        // A digit taken back cancels the submit the fourth one started.
        m_submit.reset();
        return;
    }
    // Only the key that fills the PIN starts the timer; without a user name the button has to
    // submit.
    if (wasFull || m_username.trimmed().isEmpty())
        return;
    m_submit = m_timers(PinEntry::kSubmitDelay, [this] { confirm(); });
}

void AdminLoginDialogState::confirm()
{
    if (done())
        return;
    // The trimmed name is also what the result carries: " admin " is passed on as "admin".
    const QString username = m_username.trimmed();
    if (username.isEmpty()) {
        m_messenger.toast(t(QStringLiteral("Nhập tài khoản quản trị")));
        return;
    }
    if (m_entry.count() == 0) {
        m_messenger.toast(t(QStringLiteral("Nhập mã PIN")));
        return;
    }
    QVariantMap result;
    result.insert(QStringLiteral("username"), username);
    result.insert(QStringLiteral("pin"), m_entry.digits());
    finish(result);
}
