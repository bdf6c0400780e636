/*
 * Edits a copy of the session's server address and hands it back on confirm. confirm() trims and
 * checks the text, then save() waits for the session to switch. Success finishes the dialog with
 * true; a refused address leaves it open for another try.
 */
#include "server_config_dialog_state.h"

#include "providers/auth_provider.h"
#include "services/launch.h"
#include "ui/app_messenger.h"

ServerConfigDialogState::ServerConfigDialogState(AuthProvider &session, AppMessenger &messenger, QObject *parent)
    : DialogState(parent), m_session(session), m_messenger(messenger), m_address(session.serverUrl())
{
}

DialogRequest<bool> ServerConfigDialogState::request(AuthProvider &session, AppMessenger &messenger)
{
    DialogRequest<bool> out;
    out.key = kKey;
    // Holds references, so the session and the messenger must outlive the request.
    out.makeState = [&session, &messenger]() -> DialogState * { return new ServerConfigDialogState(session, messenger); };
    return out;
}

void ServerConfigDialogState::setAddress(const QString &address)
{
    if (m_address == address)
        return;
    m_address = address;
    emit addressChanged();
}

void ServerConfigDialogState::confirm()
{
    const QString address = m_address.trimmed();
    // The saving flag stops a second press from starting another switch while one runs.
    if (address.isEmpty() || m_saving || done())
        return;
    launch(save(address));
}

QCoro::Task<> ServerConfigDialogState::save(QString address)
{
    const auto ticket = m_saveSlot.begin(this);
    setSaving(true);
    try {
        co_await m_session.updateServerUrl(address);
    } catch (const ServerAddressError &e) {
        if (!ticket)
            co_return;
        setSaving(false);
        m_messenger.toast(e.message, true);
        co_return;
    } catch (...) {
        if (ticket)
            setSaving(false);
        // Other faults go on to launch(), with the flag lowered first so the dialog can be used
        // again.
        throw;
    }
    if (!ticket)
        co_return;
    setSaving(false);
    finish(true);
}

void ServerConfigDialogState::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
}
