/*
 * Backs a dialog that edits its own copy of the station list against the server. Each action on a
 * station checks that the dialog is open and launches a coroutine, which takes a ticket, awaits
 * the server and touches the list only while the ticket holds and the dialog is open. The list
 * takes over what the server replied, not the values that were sent. A successful reply also sets
 * the changed flag, which close() hands to whoever asked for the dialog.
 */
#include "menu_stations_dialog_state.h"

#include "api_client.h"
#include "menu_prompt_dialog_states.h"
#include "menu_tab_rules.h"
#include "services/api/management_api.h"
#include "services/launch.h"
#include "ui/app_messenger.h"
#include "ui/app_shell.h"
#include "utils/json_read.h"

namespace {
// The id as text, the form in which the view gets it from stations() and passes it back to
// toggle() and rename(). find() and replace() compare through here too, so all of them agree on
// what an id looks like.
QString menuStationIdOf(const Json &station) { return jsonValueText(at(station, "id")); }
} // namespace

MenuStationsDialogState::MenuStationsDialogState(ApiServiceManagementApi &api, AppShell &shell, QList<Json> stations,
                                                 QObject *parent)
    : DialogState(parent), m_api(api), m_shell(shell), m_stations(std::move(stations))
{
}

DialogRequest<bool> MenuStationsDialogState::request(ApiServiceManagementApi &api, AppShell &shell,
                                                     QList<Json> stations)
{
    // The api and the shell are captured by reference and must outlive the request. The list is
    // captured by value, so the dialog works on the stations as they stood when request() was
    // called.
    return {QString(kKey), [&api, &shell, stations] { return new MenuStationsDialogState(api, shell, stations); }};
}

QVariantList MenuStationsDialogState::stations() const
{
    QVariantList out;
    for (const Json &station : m_stations) {
        out.append(QVariantMap{{QStringLiteral("id"), menuStationIdOf(station)},
                               {QStringLiteral("code"), jsonValueText(at(station, "code"))},
                               {QStringLiteral("name"), jsonValueText(at(station, "name"))},
                               {QStringLiteral("active"), MenuTabRules::stationActive(station)}});
    }
    return out;
}

void MenuStationsDialogState::editNewName(const QString &name)
{
    if (name == m_newName)
        return;
    m_newName = name;
    emit newNameChanged();
}

void MenuStationsDialogState::add()
{
    const QString name = m_newName.trimmed();
    if (name.isEmpty() || m_adding || !isOpen())
        return;
    // Set before the request starts, so a second press stops at the m_adding check above.
    setAdding(true);
    launch(doAdd(name));
}

QCoro::Task<> MenuStationsDialogState::doAdd(QString name)
{
    // The slot is local to this call, so an add, a rename and a switch running side by side do not
    // take each other's ticket.
    RequestSlot mine;
    const auto ticket = mine.begin(this);
    Json body = Json::object();
    body["name"] = sstr(name);
    // A retry of a name whose create had no answer goes under the same key: one station.
    const QString key = m_addKey.forSend(body);
    try {
        auto call = m_api.createProductionStation(body, key);
        const Json created = co_await call;
        // Told before the isOpen() check, so the key learns of the answer even when the dialog was
        // closed meanwhile.
        if (ticket)
            m_addKey.answered();
        if (!ticket || !isOpen())
            co_return;
        m_stations.append(created);
        emit stationsChanged();
        editNewName(QString());
        markChanged();
    } catch (const ApiException &e) {
        // The key hears of the failure whether or not the dialog is still open; only the toast
        // needs it open.
        if (ticket)
            m_addKey.settle(e);
        if (ticket && isOpen())
            m_shell.messenger().toast(MenuTabRules::shownFailure(e.message), true);
    }
    // Reached after a success and after an ApiException alike, so a failed create lets the user
    // try again.
    if (ticket && isOpen())
        setAdding(false);
}

void MenuStationsDialogState::toggle(const QString &stationId)
{
    const Json *station = find(stationId);
    if (!station || !isOpen())
        return;
    // A station with "active" 0 reads as off, so true is sent; one with 1 sends false. The
    // arguments are worked out before the coroutine waits, so the pointer into m_stations is not
    // used after a reply may have changed the list.
    launch(doUpdate(stationId, Json{{"active", !MenuTabRules::stationActive(*station)}}));
}

void MenuStationsDialogState::rename(const QString &stationId)
{
    const Json *station = find(stationId);
    if (!station || !isOpen())
        return;
    launch(doRename(stationId, jsonValueText(at(*station, "name"))));
}

QCoro::Task<> MenuStationsDialogState::doRename(QString stationId, QString current)
{
    RequestSlot mine;
    const auto ticket = mine.begin(this);
    auto asked = m_shell.dialogs().ask(MenuTextPromptDialogState::request(QStringLiteral("Đổi tên trạm"), current));
    const std::optional<QString> name = co_await asked;
    // The dialog may have ended while the prompt stood open, so its state is checked again after
    // the wait.
    if (!ticket || !isOpen() || !name || name->trimmed().isEmpty())
        co_return;
    Json fields = Json::object();
    fields["name"] = sstr(name->trimmed());
    // doUpdate() takes its own ticket and shows its own failure, so nothing is left to handle
    // here.
    auto update = doUpdate(stationId, std::move(fields));
    co_await update;
}

QCoro::Task<> MenuStationsDialogState::doUpdate(QString stationId, Json fields)
{
    RequestSlot mine;
    const auto ticket = mine.begin(this);
    try {
        auto call = m_api.updateProductionStation(stationId, std::move(fields));
        const Json updated = co_await call;
        if (!ticket || !isOpen())
            co_return;
        replace(stationId, updated);
        markChanged();
    } catch (const ApiException &e) {
        if (ticket && isOpen())
            m_shell.messenger().toast(MenuTabRules::shownFailure(e.message), true);
    }
}

void MenuStationsDialogState::close() { finish(m_changed); }

const Json *MenuStationsDialogState::find(const QString &stationId) const
{
    for (const Json &station : m_stations) {
        if (menuStationIdOf(station) == stationId)
            return &station;
    }
    return nullptr;
}

void MenuStationsDialogState::replace(const QString &id, const Json &station)
{
    // The loop does not stop at the first match: each entry with this id takes the reply. With no
    // match the list stays as it is and no signal goes out.
    bool replaced = false;
    for (Json &entry : m_stations) {
        if (menuStationIdOf(entry) == id) {
            entry = station;
            replaced = true;
        }
    }
    if (replaced)
        emit stationsChanged();
}

void MenuStationsDialogState::setAdding(bool adding)
{
    if (adding == m_adding)
        return;
    m_adding = adding;
    emit addingChanged();
}

void MenuStationsDialogState::markChanged()
{
    // The flag only goes from false to true, so the signal fires at most once for a dialog.
    if (m_changed)
        return;
    m_changed = true;
    emit changedChanged();
}
