/*
 * Keeps a working copy of the sound and routing configuration, shows it as display rows and writes
 * it back. load() gathers catalogue, settings and users, then applyDocument() builds the copy and
 * records m_read, the baseline that hasUnsavedWork() and save() compare with. The setters change
 * m_sounds, m_routing or view state such as the search, then rebuild the rows that depend on it.
 * save() passes a snapshot and the baseline to doSave(), which lays their difference onto a fresh
 * read. The catalogue and staff must be in place before applyDocument(), and m_roleKeys before
 * refreshRouting().
 */
#include "notification_settings_panel_state.h"

#include "api_client.h"
#include "services/save_guard.h"
#include "l10n.h"
#include "platform/file_actions.h"
#include "services/api/auth_api.h"
#include "services/api/settings_api.h"
#include "services/api_service.h"
#include "services/socket_service.h"
#include "ui/app_messenger.h"
#include "ui/app_shell.h"
#include "services/launch.h"
#include "utils/json_read.h"
#include "utils/log_categories.h"

#include <QFuture>
#include <algorithm>
#include <cmath>
#include <QPromise>
#include <QThreadPool>
#include <qcoro/qcorofuture.h>

namespace R = NotificationRules;

namespace {

// The catalogue is a file: read and decoded on a worker thread.
QFuture<QList<R::CatalogueSound>> notifyReadCatalogue(const QString &path)
{
    // QPromise can be moved but not copied; behind a shared pointer the lambda stays copyable, and
    // the promise lives until the worker is done with it.
    auto promise = std::make_shared<QPromise<QList<R::CatalogueSound>>>();
    QFuture<QList<R::CatalogueSound>> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, path] {
        promise->addResult(R::readCatalogueFile(path));
        // Must come after addResult(): a finished future accepts no more results, and the awaiting
        // load() resumes only once it is finished.
        promise->finish();
    });
    return future;
}

// Cuts the first "Exception: " wherever it stands, 11 characters with its trailing space, so
// "Exception: Timeout" is shown as "Timeout". Text without it passes through unchanged.
QString notifyFailureText(const QString &message)
{
    QString text = message;
    if (const qsizetype at = text.indexOf(QLatin1String("Exception: ")); at >= 0)
        text.remove(at, 11);
    return text;
}

// Guards the event setters: an entry under any other key would sit in m_sounds.events without a
// row, and SoundConfig::toJson() would not write it.
bool notifyIsEvent(const QString &key)
{
    const QList<R::SoundEvent> &events = R::soundEvents();
    return std::any_of(events.begin(), events.end(), [&](const R::SoundEvent &e) { return e.key == key; });
}

} // namespace

// The three models are children of this object and keep their address for its whole life, so later
// updates go through replaceAll() and not through new models.
NotificationSettingsPanelState::NotificationSettingsPanelState(ApiService &api, AppShell &shell, SocketService *socket,
                                                               QString cataloguePath, QObject *parent)
    : SettingsPanelState(parent), m_api(api), m_shell(shell), m_socket(socket),
      m_cataloguePath(std::move(cataloguePath)),
      m_events(new NotificationRowsModel({QStringLiteral("eventKey"), QStringLiteral("label"),
                                          QStringLiteral("soundLine"), QStringLiteral("sound"),
                                          QStringLiteral("soundIndex"), QStringLiteral("switchedOn"),
                                          QStringLiteral("active"), QStringLiteral("canTest")},
                                         QStringLiteral("eventKey"), this)),
      m_matrix(new NotificationRowsModel({QStringLiteral("categoryKey"), QStringLiteral("label"),
                                          QStringLiteral("ticks")},
                                         QStringLiteral("categoryKey"), this)),
      m_staff(new NotificationRowsModel({QStringLiteral("userKey"), QStringLiteral("displayName"),
                                         QStringLiteral("initial"), QStringLiteral("subtitle"),
                                         QStringLiteral("hasOverrides"), QStringLiteral("expanded"),
                                         QStringLiteral("rows")},
                                        QStringLiteral("userKey"), this))
{
    // Fills the models before the first load. m_roleKeys and m_users are still empty here, so the
    // matrix rows carry no ticks and there are no staff tiles.
    refreshEvents();
    refreshRouting();
}

// ---- reading

QString NotificationSettingsPanelState::volumeText() const
{
    return QString::number(soundVolumePercent(m_sounds.volume)) + QStringLiteral("%");
}

// Keeps the order of m_catalogue, because soundIndex in refreshEvents() is a position in that same
// list. A sound without a name is labelled with its id.
QVariantList NotificationSettingsPanelState::soundChoices() const
{
    QVariantList out;
    for (const R::CatalogueSound &s : m_catalogue) {
        QVariantMap row;
        row.insert(QStringLiteral("key"), s.id);
        row.insert(QStringLiteral("label"), t(s.name.isEmpty() ? s.id : s.name));
        out.append(row);
    }
    return out;
}

// The order is that of m_roleKeys, which refreshRouting() also follows for the ticks: flag i of a
// matrix row belongs to column i here.
QVariantList NotificationSettingsPanelState::roleColumns() const
{
    QVariantList out;
    for (const QString &key : m_roleKeys) {
        QVariantMap row;
        row.insert(QStringLiteral("key"), key);
        row.insert(QStringLiteral("label"), R::roleLabelOf(key));
        out.append(row);
    }
    return out;
}

QString NotificationSettingsPanelState::overrideCountText() const
{
    return t(QStringLiteral("%1 người có ghi đè")).arg(m_routing.usersWithOverrides());
}

// The keys are the ones overrideStateOf() understands and overrideStateKey() produces; a new
// choice has to be added to both.
QVariantList NotificationSettingsPanelState::overrideChoices() const
{
    const QList<std::pair<QString, QString>> choices = {
        {QStringLiteral("inherit"), t(QStringLiteral("Theo vai trò"))},
        {QStringLiteral("on"), t(QStringLiteral("Luôn nhận"))},
        {QStringLiteral("off"), t(QStringLiteral("Không nhận"))},
    };
    QVariantList out;
    for (const auto &[key, label] : choices) {
        QVariantMap row;
        row.insert(QStringLiteral("key"), key);
        row.insert(QStringLiteral("label"), label);
        out.append(row);
    }
    return out;
}

// Both parts go through toJson(), which always writes the same shape for the same settings. That
// is what lets hasUnsavedWork() and doSave() compare whole bodies with a plain ==.
Json NotificationSettingsPanelState::saveBody() const
{
    Json body = Json::object();
    body["notification_sound_config"] = m_sounds.toJson();
    body["notification_routing_config"] = m_routing.toJson();
    return body;
}

void NotificationSettingsPanelState::refreshEvents()
{
    QList<QVariantMap> rows;
    for (const R::SoundEvent &e : R::soundEvents()) {
        const R::EventSetting setting = m_sounds.eventOf(e.key);
        // Stays -1 when the sound is not in the catalogue, as before the first load; the row then
        // shows the bare id instead of a catalogue name.
        int index = -1;
        for (qsizetype i = 0; i < m_catalogue.size(); ++i) {
            if (m_catalogue.at(i).id == setting.sound) {
                index = int(i);
                break;
            }
        }
        const QString shown = index >= 0 ? t(R::soundName(m_catalogue, setting.sound)) : setting.sound;
        QVariantMap row;
        row.insert(QStringLiteral("eventKey"), e.key);
        row.insert(QStringLiteral("label"), t(e.label));
        row.insert(QStringLiteral("soundLine"), t(QStringLiteral("Âm")) + QStringLiteral(": ") + shown);
        row.insert(QStringLiteral("sound"), setting.sound);
        row.insert(QStringLiteral("soundIndex"), index);
        row.insert(QStringLiteral("switchedOn"), setting.enabled);
        // Differs from switchedOn when the master switch is off: an event that is on then has
        // switchedOn true and active false, so its own setting is still visible.
        row.insert(QStringLiteral("active"), setting.enabled && m_sounds.enabled);
        row.insert(QStringLiteral("canTest"), !setting.sound.isEmpty());
        rows.append(row);
    }
    m_events->replaceAll(std::move(rows));
}

// Rebuilds the matrix and the staff tiles together, since a role tick also changes what staff
// without an override receive. replaceAll() gets full lists each time.
void NotificationSettingsPanelState::refreshRouting()
{
    QList<QVariantMap> matrix;
    for (const R::NoticeCategory &c : R::noticeCategories()) {
        QVariantList ticks;
        // One flag per column, in column order; the position alone ties a tick to its role.
        for (const QString &role : std::as_const(m_roleKeys))
            ticks.append(m_routing.roleHas(c.key, role));
        QVariantMap row;
        row.insert(QStringLiteral("categoryKey"), c.key);
        row.insert(QStringLiteral("label"), t(c.label));
        row.insert(QStringLiteral("ticks"), ticks);
        matrix.append(row);
    }
    m_matrix->replaceAll(std::move(matrix));

    QList<QVariantMap> staff;
    for (const R::StaffMember &m : m_users) {
        // The search only hides tiles. Overrides of hidden staff stay in m_routing and are still
        // saved.
        if (!R::staffMatches(m, m_search))
            continue;
        const int count = m_routing.overrideCount(m.key);
        const QString roleLabel = R::roleLabelOf(m.role);
        QVariantList rows;
        for (const R::NoticeCategory &c : R::noticeCategories()) {
            QVariantMap row;
            row.insert(QStringLiteral("category"), c.key);
            row.insert(QStringLiteral("label"), t(c.label));
            // "receives" is the outcome and "state" the reason. A cashier outside the inventory
            // roles has receives false with state "inherit"; setting the override to "on" makes
            // them true and "on".
            row.insert(QStringLiteral("receives"), m_routing.effective(m.key, m.role, c.key));
            row.insert(QStringLiteral("state"), R::overrideStateKey(m_routing.overrideState(m.key, c.key)));
            rows.append(row);
        }
        QVariantMap tile;
        tile.insert(QStringLiteral("userKey"), m.key);
        tile.insert(QStringLiteral("displayName"), m.displayName());
        tile.insert(QStringLiteral("initial"), R::initialOf(m.displayName()));
        // Without overrides this is the role label alone; with two it reads like "Thu ngân · 2 ghi
        // đè".
        tile.insert(QStringLiteral("subtitle"),
                    count == 0 ? roleLabel : t(QStringLiteral("%1 · %2 ghi đè")).arg(roleLabel).arg(count));
        tile.insert(QStringLiteral("hasOverrides"), count > 0);
        tile.insert(QStringLiteral("expanded"), m_expanded.contains(m.key));
        tile.insert(QStringLiteral("rows"), rows);
        staff.append(tile);
    }
    m_staff->replaceAll(std::move(staff));
    emit routingChanged();
}

// ---- load

QCoro::Task<> NotificationSettingsPanelState::load()
{
    // The ticket tells after the awaits whether this load may still publish its result; until it
    // is tested again, everything read stays in locals.
    const auto ticket = begin(m_loadSlot);
    setLoading(true);
    // All three at once; the load ends when all three have.
    QFuture<QList<R::CatalogueSound>> catalogueRead = notifyReadCatalogue(m_cataloguePath);
    // A QCoro task starts running when it is created, so creating both before the first co_await
    // is what makes the requests overlap.
    QCoro::Task<Json> documentRead = m_api.settings().getAppSettings();
    QCoro::Task<Json> usersRead = m_api.auth().getUsers();
    std::optional<QString> failure;
    Json document;
    Json users;
    try {
        document = co_await documentRead;
    } catch (const ApiException &e) {
        failure = notifyFailureText(e.message);
    }
    // Awaited in a try of its own, so a failed settings read does not skip this one.
    try {
        users = co_await usersRead;
    } catch (const ApiException &e) {
        // The first failure is kept: if both requests fail, the message of the settings read is
        // shown.
        if (!failure)
            failure = notifyFailureText(e.message);
    }
    QList<R::CatalogueSound> catalogue = co_await catalogueRead;
    // No member may be touched past the awaits without this test; the panel may be gone or a newer
    // load may have taken over.
    if (!ticket)
        co_return;
    // A failed load leaves the working copy, the baseline and m_loaded as they were; the error
    // state alone is enough to make save() refuse.
    if (failure) {
        setError(*failure);
        setLoading(false);
        co_return;
    }
    // Catalogue and staff are set before applyDocument() because it resolves the sounds against
    // the one and takes extra role columns from the other.
    m_catalogue = std::move(catalogue);
    m_users = R::staffFrom(users);
    m_expanded.clear();
    m_loaded = true;
    clearError();
    setLoading(false);
    applyDocument(document);
}

// The working copy from a settings document, and the matrix's columns from it and the staff.
void NotificationSettingsPanelState::applyDocument(const Json &document)
{
    // A key that is missing or not an object is read as an empty object, which gives the default
    // configuration.
    const Json &soundConfig = at(document, "notification_sound_config");
    m_sounds = R::SoundConfig::read(soundConfig.is_object() ? soundConfig : Json::object(), m_catalogue);
    const Json &routingConfig = at(document, "notification_routing_config");
    m_routing = R::Routing::read(routingConfig.is_object() ? routingConfig : Json::object());
    // The baseline is the copy as read, not the raw document. Defaults filled in while reading
    // would otherwise look like edits, and the panel would report unsaved work right after
    // loading.
    m_read = saveBody();
    QStringList keys;
    for (const R::NoticeRole &r : R::noticeRoles())
        keys << r.key;
    // Roles held by staff but not among the usual ones get a column at the end, in the order they
    // are first met. An empty role gets none.
    for (const R::StaffMember &m : std::as_const(m_users)) {
        if (!m.role.isEmpty() && !keys.contains(m.role))
            keys << m.role;
    }
    for (const auto &[category, roles] : m_routing.roles) {
        // A QSet has no stable order, so the roles are sorted before they are appended; without
        // this the extra columns could change places between two loads.
        QStringList sorted(roles.cbegin(), roles.cend());
        sorted.sort();
        for (const QString &role : std::as_const(sorted)) {
            if (!role.isEmpty() && !keys.contains(role))
                keys << role;
        }
    }
    // Signals only on a real change, so a reload with the same roles does not make the view
    // rebuild its columns.
    if (keys != m_roleKeys) {
        m_roleKeys = keys;
        emit roleColumnsChanged();
    }
    emit soundChoicesChanged();
    emit soundsChanged();
    refreshEvents();
    refreshRouting();
}

// False until a load has completed: before that there is no baseline, and the defaults in the
// working copy are nobody's edits.
bool NotificationSettingsPanelState::hasUnsavedWork() const { return m_loaded && saveBody() != m_read; }

// ---- sounds

void NotificationSettingsPanelState::play(const QString &sound)
{
    if (sound.isEmpty())
        return;
    launch(playNotificationSound(m_api.baseUrl(), sound, m_sounds.volume));
}

void NotificationSettingsPanelState::setMasterEnabled(bool on)
{
    if (m_sounds.enabled == on)
        return;
    m_sounds.enabled = on;
    emit soundsChanged();
    // The master switch is part of each row's "active" value, so the event rows have to be rebuilt
    // too.
    refreshEvents();
}

void NotificationSettingsPanelState::setVolume(double volume)
{
    // NaN is replaced first because std::clamp passes it through, and since NaN never equals
    // itself the comparison below could never stop a repeat. 1.4 becomes 1.0 and -0.2 becomes 0.0.
    const double v = std::isnan(volume) ? 1.0 : std::clamp(volume, 0.0, 1.0);
    if (m_sounds.volume == v)
        return;
    m_sounds.volume = v;
    // No row holds the volume, so the event rows need no rebuild.
    emit soundsChanged();
}

void NotificationSettingsPanelState::setEventEnabled(const QString &eventKey, bool on)
{
    if (!notifyIsEvent(eventKey))
        return;
    // Starts from the current setting, or the event's default if none is stored, so that changing
    // the switch keeps the sound.
    R::EventSetting setting = m_sounds.eventOf(eventKey);
    setting.enabled = on;
    m_sounds.events.insert(eventKey, setting);
    refreshEvents();
}

void NotificationSettingsPanelState::chooseSound(const QString &eventKey, const QString &sound)
{
    // With the catalogue still empty nothing passes this test, so a sound can be chosen only after
    // a load has brought one in.
    if (!notifyIsEvent(eventKey) || !R::catalogueHas(m_catalogue, sound))
        return;
    R::EventSetting setting = m_sounds.eventOf(eventKey);
    setting.sound = sound;
    m_sounds.events.insert(eventKey, setting);
    refreshEvents();
    // Plays even when the event or the master switch is off; play() looks only at whether the
    // sound is empty.
    play(sound);
}

void NotificationSettingsPanelState::playTest(const QString &eventKey)
{
    play(m_sounds.eventOf(eventKey).sound);
}

// ---- routing

void NotificationSettingsPanelState::toggleRole(const QString &category, const QString &role, bool on)
{
    m_routing.toggleRole(category, role, on);
    refreshRouting();
}

void NotificationSettingsPanelState::setOverride(const QString &userKey, const QString &category, const QString &state)
{
    // Any state other than "on" or "off" counts as inherit and removes the override.
    m_routing.setOverride(userKey, category, R::overrideStateOf(state));
    refreshRouting();
}

void NotificationSettingsPanelState::setSearchText(const QString &text)
{
    if (m_search == text)
        return;
    m_search = text;
    emit searchTextChanged();
    refreshRouting();
}

void NotificationSettingsPanelState::toggleExpanded(const QString &userKey)
{
    // QSet::remove() returns true if the key was there, so this one call both tests and collapses;
    // only a key that was absent is added.
    if (!m_expanded.remove(userKey))
        m_expanded.insert(userKey);
    refreshRouting();
}

// ---- save

void NotificationSettingsPanelState::setSaving(bool on)
{
    if (m_saving == on)
        return;
    m_saving = on;
    emit savingChanged();
}

void NotificationSettingsPanelState::save()
{
    // Only what a completed load put on screen is ever written back.
    if (m_saving || !m_loaded || loading() || failed())
        return;
    // Built now: the body is what the manager saw when pressing.
    Json body = saveBody();
    // Set before the coroutine starts, so that a second press already finds m_saving true.
    setSaving(true);
    launch(doSave(std::move(body), m_read));
}

// Both bodies are taken by value, so they live in the coroutine and later edits cannot reach them.
// If the copy was edited during the save, the baseline becomes `edited`: with 0.8 saved and the
// volume moved to 0.5 meanwhile, the next save sends only the step to 0.5.
QCoro::Task<> NotificationSettingsPanelState::doSave(Json edited, Json base)
{
    const auto ticket = begin(m_saveSlot);
    if (!ticket)
        co_return;
    // A local QPointer, usable after the panel is gone, that turns null if the socket service is
    // destroyed while the save runs.
    QPointer<SocketService> socket = m_socket;
    std::optional<QString> failure;
    Json merged;
    // Read, merge, write: only what the manager changed goes onto the server's copy as it is now, both
    // read the way this panel reads them, so they compare key by key. The save goes on after the
    // panel was left: only locals from here.
    const SaveMerge::Changes changes = SaveMerge::diff(base, edited);
    // Copied before the first co_await, since m_catalogue may no longer exist when the fresh
    // settings arrive.
    const QList<R::CatalogueSound> catalogue = m_catalogue;
    ApiService &api = m_api;
    try {
        QCoro::Task<Json> reading = api.settings().getAppSettings();
        const Json fresh = co_await reading;
        const Json &sounds = at(fresh, "notification_sound_config");
        const Json &routing = at(fresh, "notification_routing_config");
        Json current = Json::object();
        current["notification_sound_config"] =
            R::SoundConfig::read(sounds.is_object() ? sounds : Json::object(), catalogue).toJson();
        current["notification_routing_config"] = R::Routing::read(routing.is_object() ? routing : Json::object()).toJson();
        merged = SaveMerge::apply(std::move(current), changes);
        Json body = Json::object();
        // Each key that topKeys() names is posted whole, taken from the merged document, so values
        // changed by others under that key are sent along unchanged.
        for (const QString &key : SaveMerge::topKeys(changes))
            body[key.toStdString()] = merged[key.toStdString()];
        // With no differences nothing is posted, yet the save still counts as successful: the
        // sound configuration is reloaded and the manager gets the usual message.
        if (!body.empty()) {
            QCoro::Task<Json> posting = api.settings().saveAppSettings(std::move(body));
            co_await posting;
        }
    } catch (const ApiException &e) {
        failure = notifyFailureText(e.message);
    }
    // Saved: this workstation rings by the new configuration, even if the panel was left meanwhile.
    if (!failure && socket) {
        // The settings are already stored at this point, so a failed reload is only logged and
        // does not turn the save into a failure.
        try {
            QCoro::Task<> reloading = socket->reloadSoundConfig();
            co_await reloading;
        } catch (const std::exception &e) {
            qCWarning(lcUi) << "notification settings: the real-time configuration was not read again:" << e.what();
        }
    }
    // Members may be used again only after this test; everything above works on locals because the
    // panel may have been left.
    if (!ticket)
        co_return;
    // Cleared on failure too. m_read is then untouched, so the edits still count as unsaved and
    // can be saved again.
    setSaving(false);
    if (failure) {
        m_shell.messenger().toast(*failure, true);
        co_return;
    }
    // What the server now holds, another manager's changes included; edits made while it saved stay.
    if (saveBody() == edited)
        applyDocument(merged);
    else
        m_read = edited;
    m_shell.messenger().toast(t(QStringLiteral("Đã lưu cấu hình thông báo")));
    emit saved();
}
