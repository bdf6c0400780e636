/*
 * Drives the connections page: it loads server state, turns it into pills and list rows, and saves
 * the card terminal. loadAll reads the probe, settings and stations, publishes them together, then
 * launches loadProbes for the slower status reads. Socket events lead back to loadAll through the
 * debouncer. Card terminal edits live in m_ct and are measured against m_ctRead, which lets both a
 * reload and a save merge them with newer server data. The coroutines hold a ticket from a request
 * slot and test it after waiting, before they touch the panel again.
 */
#include "connections_panel_state.h"

#include "l10n.h"
#include "services/api/management_api.h"
#include "services/api/printing_api.h"
#include "services/api/settings_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "services/save_guard.h"
#include "services/settings_doc_save.h"
#include "ui/app_shell.h"
#include "utils/log_categories.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

namespace R = ConnectionsRules;
using R::mapEntries;
using R::withoutExceptionPrefix;

namespace {

// Gives a copy of the nested map, or an empty map when the parent is no map or the key is missing
// or of another type. Calls can therefore be chained without checks, but changes to the result
// must be written back by the caller.
Json objectAt(const Json &object, const char *key)
{
    if (!object.is_object())
        return Json::object();
    const auto it = object.find(key);
    return it != object.end() && it->is_object() ? *it : Json::object();
}

// The card terminal's fields as one document, so a save can lay only the person's changes onto a fresh read.
Json fieldsJson(const R::CardTerminal &c)
{
    // These keys are shared with fieldsFrom and cardTerminalLabels. A field added here but not in
    // fieldsFrom would be lost whenever edits are merged, and without a label a clash on it would
    // have no wording of its own.
    Json out = Json::object();
    out["mode"] = sstr(c.mode);
    out["provider"] = sstr(c.provider);
    out["terminalName"] = sstr(c.terminalName);
    out["ip"] = sstr(c.ip);
    out["port"] = sstr(c.port);
    out["autoPrint"] = c.autoPrint;
    return out;
}

// The inverse of fieldsJson. The defaults cover a missing key but not a value of the wrong type,
// so the input should be a document that fieldsJson made or a merge of such documents.
R::CardTerminal fieldsFrom(const Json &j)
{
    R::CardTerminal c;
    c.mode = qstr(j.value("mode", std::string()));
    c.provider = qstr(j.value("provider", std::string()));
    c.terminalName = qstr(j.value("terminalName", std::string()));
    c.ip = qstr(j.value("ip", std::string()));
    c.port = qstr(j.value("port", std::string()));
    c.autoPrint = j.value("autoPrint", true);
    return c;
}

// The order matters: ctModeOptions builds its entries by position and ctModeIndex returns a
// position in this list, so the two must stay in step.
const QStringList kModes{QStringLiteral("auto"), QStringLiteral("manual"), QStringLiteral("off")};

const QHash<QString, QString> &cardTerminalLabels()
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("mode"), QStringLiteral("Chế độ hoạt động")},
        {QStringLiteral("provider"), QStringLiteral("Nhà cung cấp")},
        {QStringLiteral("terminalName"), QStringLiteral("Tên máy POS thẻ")},
        {QStringLiteral("ip"), QStringLiteral("IP máy POS thẻ (tethering/LAN)")},
        {QStringLiteral("port"), QStringLiteral("Cổng (port)")},
        {QStringLiteral("autoPrint"), QStringLiteral("Tự in bill hệ thống sau khi quẹt thẻ thành công")},
    };
    return labels;
}

} // namespace

ConnectionsPanelState::ConnectionsPanelState(ApiService &api, AppShell &shell, SocketService *socket,
                                             Debouncer::Clock clock, Debouncer::TimerFactory timers, QObject *parent)
    : SettingsPanelState(parent), m_api(api), m_shell(shell), m_socket(socket),
      m_reloadDebouncer(kReloadDelay, std::chrono::milliseconds(2000), std::move(clock), std::move(timers)),
      m_devices(new MapRowsModel({"icon", "title", "subtitle"}, this)),
      m_jobs(new MapRowsModel({"title", "subtitle", "pillText", "pillColor"}, this)),
      m_printerCards(new MapRowsModel({"row", "title", "expanded", "pillText", "pillColor", "canTest", "testing",
                                       "liveLine", "idText", "systemName", "ip", "port", "label", "location",
                                       "connection", "output", "outputOptions", "showStations", "stationChips",
                                       "paper", "primaryDevice", "deviceOptions", "priority", "priorityOptions",
                                       "charset", "driverMode", "driverFont", "fontOptions", "active", "autoPrint",
                                       "cashDrawer", "openDrawer"},
                                      this)),
      m_cardSaver(std::make_shared<SettingsDocSave>(QStringLiteral("card_"))),
      m_printerSaver(std::make_shared<SettingsDocSave>(QStringLiteral("prn_")))
{
    if (m_socket) {
        // The socket holds this callback, not a Qt connection to the panel, so the guarded pointer
        // makes a late event do nothing once the panel is gone.
        QPointer<ConnectionsPanelState> self(this);
        m_listener = m_socket->addListener([self](const QString &event, const Json &payload) {
            if (self)
                self->onSocketEvent(event, payload);
        });
        m_connectedWatch = connect(m_socket.data(), &SocketService::connectedChanged, this, &ConnectionsPanelState::realtimeChanged);
    }
}

ConnectionsPanelState::~ConnectionsPanelState() { detachSocket(); }

// Runs from closed() and again from the destructor. Resetting the handle makes the second run skip
// the removal, and the guarded m_socket covers a socket that was destroyed first.
void ConnectionsPanelState::detachSocket()
{
    if (m_socket && m_listener)
        m_socket->removeListener(*m_listener);
    m_listener.reset();
    disconnect(m_connectedWatch);
}

void ConnectionsPanelState::closed()
{
    // The listener goes first, so no socket event can reach the debouncer after it is disposed.
    detachSocket();
    // A pending reload is dropped.
    m_reloadDebouncer.dispose();
}

QCoro::Task<> ConnectionsPanelState::load() { return loadAll(false); }

void ConnectionsPanelState::refresh()
{
    if (!isOpen())
        return;
    // The refresh replaces the printer rows: unsaved edits go only when the person lets them.
    if (printersDirty())
        launch(askThenRefresh());
    else
        launch(loadAll(true));
}

void ConnectionsPanelState::onSocketEvent(const QString &event, const Json &payload)
{
    if (!isOpen())
        return;
    if (event != QStringLiteral("settings:updated") && event != SocketService::kReconnected)
        return;
    if (event == QStringLiteral("settings:updated") && payload.is_object()) {
        const auto keys = payload.find("keys");
        // An absent or empty key list says nothing about what changed, so it leads to a reload.
        // With ["operations_config"] the event is ignored; with ["operations_config",
        // "print_config"] it is not.
        if (keys != payload.end() && keys->is_array() && !keys->empty()) {
            bool names = false;
            for (const Json &key : *keys)
                names = names || (key.is_string() && key.get<std::string>() == "print_config");
            if (!names)
                return;
        }
    }
    m_reloadDebouncer.call([this] {
        // The panel may have closed during the delay, so the check at the top of the handler is
        // repeated when the timer fires.
        if (isOpen())
            launch(loadAll(false));
    });
}

// Reads in sequence and publishes at the end, so until then the page keeps its old values. A
// failed settings read ends the load with an error, while failed stations only leave that list
// empty. `force` is not used by these reads; it is handed on to loadProbes.
QCoro::Task<> ConnectionsPanelState::loadAll(bool force)
{
    const auto ticket = begin(m_loadSlot);
    if (!ticket)
        co_return;
    setLoading(true);
    clearError();
    ApiService &api = m_api;
    QCoro::Task<Json> probing = api.probe();
    Json probe = co_await probing;
    if (!ticket)
        co_return;
    Json settings;
    try {
        QCoro::Task<Json> reading = api.settings().getAppSettings();
        settings = co_await reading;
    } catch (const ApiException &e) {
        // A load that has lost its ticket leaves the error text and loading flag alone, since they
        // no longer belong to it.
        if (!ticket)
            co_return;
        setError(withoutExceptionPrefix(e.message));
        setLoading(false);
        co_return;
    }
    if (!ticket)
        co_return;
    Json stations = Json::array();
    try {
        QCoro::Task<Json> reading = api.management().getProductionStations();
        stations = mapEntries(co_await reading);
    } catch (const ApiException &e) {
        qCInfo(lcUi) << "connections: the stations were not read:" << e.message;
    }
    if (!ticket)
        co_return;

    // Nothing waits between here and the launch below, so the new probe, stations, printers and
    // card terminal replace the old ones without another event seeing a mixture.
    m_probe = probe.is_object() ? probe : Json::object();
    m_stations = std::move(stations);
    m_opsConfig = objectAt(settings, "operations_config");
    m_printers = mapEntries(objectAt(settings, "print_config").value("printers", Json::array()));
    takePrinterRows(objectAt(settings, "print_config"));
    // A reload refills the card terminal from the server but keeps what the person typed and has not
    // saved: their changes are laid onto the fresh fields.
    const R::CardTerminal fresh = R::readCardTerminal(m_opsConfig);
    // This must come before m_ctRead is replaced. If the last read had port "9100", the person
    // typed "9200" and the server has a new ip, the difference is the port alone and the new ip
    // survives. Before the first load there is no base, so the built-in defaults must not count as
    // edits.
    const SaveMerge::Changes unsaved =
        m_ctLoaded ? SaveMerge::diff(fieldsJson(m_ctRead), fieldsJson(m_ct)) : SaveMerge::Changes{};
    m_ctRead = fresh;
    m_ctLoaded = true;
    setCard(unsaved.empty() ? fresh : fieldsFrom(SaveMerge::apply(fieldsJson(fresh), unsaved)));
    emit probeChanged();
    setLoading(false);
    // Launched and not awaited, so the page can show while the status reads run. m_printers is
    // already set by now, which the job rows need for their subtitles.
    launch(loadProbes(force));
}

// Starts five independent reads, waits for them all, then replaces the status, both lists and the
// printer cards in one go. Because failed reads get fallbacks, one unreachable service does not
// stop the rest from being shown.
QCoro::Task<> ConnectionsPanelState::loadProbes(bool force)
{
    const auto ticket = begin(m_probeSlot);
    if (!ticket)
        co_return;
    // The flag can still be set by an earlier batch that lost its ticket and returned without
    // clearing it. The signals are then skipped, and this batch clears the flag when it ends.
    if (!m_probing) {
        m_probing = true;
        emit probingChanged();
        emit statusChanged();
    }
    ApiService &api = m_api;
    // Each read stands alone: a failure gives its fallback and never hides the others.
    const auto orElse = [](QCoro::Task<Json> task, Json fallback) -> QCoro::Task<std::optional<Json>> {
        try {
            Json value = co_await task;
            co_return std::optional<Json>(std::move(value));
        } catch (const ApiException &e) {
            qCInfo(lcUi) << "connections: a status read failed:" << e.message;
        }
        Json kept = std::move(fallback);
        // A null fallback means "no value". Only the status read passes one, so the other four
        // replies always hold something, and the shape check below relies on that when it
        // dereferences them without asking.
        co_return kept.is_null() ? std::optional<Json>() : std::optional<Json>(std::move(kept));
    };
    // QCoro tasks start running when they are created, so making all five before the first
    // co_await lets them overlap. Awaiting each call where it is made would run them one after
    // another.
    auto status = orElse(api.settings().getConnectionsStatus(force), nullptr);
    auto system = orElse(api.settings().getSystemPrinters(force), Json::object());
    auto jobs = orElse(api.printing().getPrintJobs(), Json::array());
    auto devices = orElse(api.settings().getAgentDevices(), Json::array());
    auto live = orElse(api.printing().getPrinters(true), Json::array());
    std::optional<Json> statusReply = co_await status;
    std::optional<Json> systemReply = co_await system;
    std::optional<Json> jobsReply = co_await jobs;
    std::optional<Json> devicesReply = co_await devices;
    std::optional<Json> liveReply = co_await live;
    if (!ticket)
        co_return;
    if ((statusReply && !statusReply->is_object()) || !systemReply->is_object() || !jobsReply->is_array() ||
        !devicesReply->is_array() || !liveReply->is_array()) {
        // A reply of an unexpected shape: everything shown stays.
        m_probing = false;
        emit probingChanged();
        co_return;
    }
    // The live printer list travels inside the status document, so when the status read failed
    // there is nowhere to put it and it is not kept.
    if (statusReply)
        (*statusReply)["printerStatuses"] = *liveReply;
    m_status = std::move(statusReply);
    m_systemPrinters = mapEntries(systemReply->value("printers", Json::array()));
    m_agentDevices = mapEntries(*devicesReply);
    const Json recent = mapEntries(*jobsReply, 20);

    QList<QVariantMap> deviceRows;
    // Without a status reply the device list is emptied rather than left with rows from an earlier
    // batch.
    const Json connections = m_status ? mapEntries(m_status->value("connections", Json::array())) : Json::array();
    for (const Json &c : connections) {
        deviceRows.append({{QStringLiteral("icon"), R::connectionIcon(qstr(c.value("device", std::string())))},
                           {QStringLiteral("title"), R::connectionTitle(c)},
                           {QStringLiteral("subtitle"), R::connectionSubtitle(c)}});
    }
    QList<QVariantMap> jobRows;
    for (const Json &job : recent) {
        const R::Pill pill = R::jobPill(qstr(job.value("status", std::string())));
        jobRows.append({{QStringLiteral("title"), R::jobTitle(job)},
                        {QStringLiteral("subtitle"), R::jobSubtitle(job, m_printers)},
                        {QStringLiteral("pillText"), pill.text},
                        {QStringLiteral("pillColor"), pill.color}});
    }
    // The models are filled before statusChanged goes out, because devicesTitle takes its number
    // from the row count of m_devices and is read again on that signal.
    m_devices->replaceAll(std::move(deviceRows));
    m_jobs->replaceAll(std::move(jobRows));
    m_measured = true;
    m_probing = false;
    // The live statuses changed: the cards' pills follow.
    rebuildPrinterCards();
    emit probingChanged();
    emit statusChanged();
}

QVariantMap ConnectionsPanelState::internetPill() const { return R::internetPill(m_status, m_probing).toMap(); }

QVariantMap ConnectionsPanelState::apiPill() const
{
    // Before the first probe has answered there is nothing to tell.
    if (m_probe.empty())
        return R::Pill{QStringLiteral("—"), R::kGrey}.toMap();
    return R::apiPill(m_probe).toMap();
}

QVariantMap ConnectionsPanelState::realtimePill() const
{
    // A panel made without a socket, or whose socket has been destroyed, counts as not connected
    // and shows the amber pill.
    const bool connected = m_socket && m_socket->connected();
    return (connected ? R::Pill{t(QStringLiteral("Đang kết nối")), R::kGreen}
                      : R::Pill{t(QStringLiteral("Đang kết nối lại…")), R::kAmber})
        .toMap();
}

QString ConnectionsPanelState::endpointText() const { return R::endpointText(m_probe); }

QString ConnectionsPanelState::serverIpsText() const { return R::serverIpsText(m_status.value_or(Json::object())); }

QVariantList ConnectionsPanelState::storageRows() const
{
    // Pills and labels are paired by position, so storagePills must return at least three entries
    // in the order of the labels below, also when there is no status.
    const QList<R::Pill> pills = R::storagePills(m_status);
    const QStringList labels{t(QStringLiteral("Cơ sở dữ liệu")), QStringLiteral("Realtime"), t(QStringLiteral("Lưu trữ lâu dài"))};
    QVariantList rows;
    for (int i = 0; i < labels.size(); ++i) {
        QVariantMap row = pills.at(i).toMap();
        row.insert(QStringLiteral("label"), labels.at(i));
        rows.append(row);
    }
    return rows;
}

QString ConnectionsPanelState::devicesTitle() const
{
    return t(QStringLiteral("Thiết bị & POS đang hoạt động (%1)")).arg(m_devices->count());
}

QVariantList ConnectionsPanelState::ctModeOptions() const
{
    return {QVariantMap{{QStringLiteral("key"), kModes.at(0)},
                        {QStringLiteral("label"), t(QStringLiteral("Tự động — máy tự quẹt thẻ qua app ngân hàng (cần app POS Android)"))}},
            QVariantMap{{QStringLiteral("key"), kModes.at(1)},
                        {QStringLiteral("label"), t(QStringLiteral("Thủ công — thu ngân tự quẹt rồi nhập approval code"))}},
            QVariantMap{{QStringLiteral("key"), kModes.at(2)},
                        {QStringLiteral("label"), t(QStringLiteral("Tắt — không dùng máy POS thẻ"))}}};
}

int ConnectionsPanelState::ctModeIndex() const
{
    // A stored mode of another name shows the first entry; it is written back unless one is chosen.
    return int(std::max<qsizetype>(0, kModes.indexOf(m_ct.mode)));
}

// The setters, loads and saves all change m_ct through here. The equality test means a field that
// writes back the text it was just given causes no further signal.
void ConnectionsPanelState::setCard(ConnectionsRules::CardTerminal card)
{
    if (card == m_ct)
        return;
    m_ct = std::move(card);
    emit cardTerminalChanged();
}

void ConnectionsPanelState::setCtMode(const QString &mode)
{
    // A name outside the list is refused here, so an unknown mode in m_ct can come from the stored
    // settings but not from the page.
    if (!kModes.contains(mode))
        return;
    auto card = m_ct;
    card.mode = mode;
    setCard(card);
}

// Like the setters that follow, this changes a copy and hands it to setCard, which compares it
// with the current fields. The text is stored as typed; the port is checked when a save is
// pressed.
void ConnectionsPanelState::setCtProvider(const QString &text)
{
    auto card = m_ct;
    card.provider = text;
    setCard(card);
}

void ConnectionsPanelState::setCtTerminalName(const QString &text)
{
    auto card = m_ct;
    card.terminalName = text;
    setCard(card);
}

void ConnectionsPanelState::setCtIp(const QString &text)
{
    auto card = m_ct;
    card.ip = text;
    setCard(card);
}

void ConnectionsPanelState::setCtPort(const QString &text)
{
    auto card = m_ct;
    card.port = text;
    setCard(card);
}

void ConnectionsPanelState::setCtAutoPrint(bool on)
{
    auto card = m_ct;
    card.autoPrint = on;
    setCard(card);
}

// This compares values and does not record keystrokes, so typing a field back to its loaded text
// makes the card terminal clean again.
bool ConnectionsPanelState::hasUnsavedWork() const { return (m_ctLoaded && m_ct != m_ctRead) || printersDirty(); }

void ConnectionsPanelState::setSaving(bool on)
{
    if (m_savingCardTerminal == on)
        return;
    m_savingCardTerminal = on;
    emit savingCardTerminalChanged();
}

// The member pointer says which flag belongs to the prompt, so different saves can share this
// helper. The flag is cleared on a cancelled prompt too; otherwise no later press could get
// through.
QCoro::Task<std::optional<QString>> ConnectionsPanelState::askSavePin(QString message,
                                                                      bool ConnectionsPanelState::*asking)
{
    // The panel may be destroyed while the dialog is open, so the flag is touched only if the
    // panel still exists.
    QPointer<ConnectionsPanelState> self(this);
    QCoro::Task<std::optional<QString>> prompt = requestManagerPin(m_shell, std::move(message));
    std::optional<QString> pin = co_await prompt;
    if (self)
        self->*asking = false;
    co_return pin;
}

void ConnectionsPanelState::saveCardTerminal()
{
    // Only what a load put on screen is written back; a press while one runs does nothing.
    if (!m_ctLoaded || m_savingCardTerminal || m_askingPin)
        return;
    // Checked before the prompt, so nobody enters a PIN for a save that would be refused over its
    // port.
    if (!R::portToSave(m_ct.port)) {
        m_shell.messenger().toast(t(QStringLiteral("Cổng (port) phải là số nguyên từ 1 đến 65535")), true);
        return;
    }
    // Set before the coroutine starts, so a second press while the prompt is open is turned away.
    // The fields are passed by value, which fixes what this save contains: edits made during the
    // prompt or the request wait for the next one.
    m_askingPin = true;
    launch(doSaveCardTerminal(m_ct, m_ctRead));
}

// `edited` is what was on screen at the press and `base` is what the server was last known to
// hold. The saver gets both, so it can tell the person's changes from those made elsewhere.
QCoro::Task<> ConnectionsPanelState::doSaveCardTerminal(ConnectionsRules::CardTerminal edited,
                                                        ConnectionsRules::CardTerminal base)
{
    const auto ticket = begin(m_saveSlot);
    if (!ticket)
        co_return;
    QCoro::Task<std::optional<QString>> asking =
        askSavePin(t(QStringLiteral("Xác nhận thay đổi cấu hình máy POS thẻ.")), &ConnectionsPanelState::m_askingPin);
    const std::optional<QString> pin = co_await asking;
    if (!ticket || !pin)
        co_return;
    // From here this flag holds back a second press, in place of the one the prompt has just
    // cleared.
    setSaving(true);

    // Read, merge, write: the card terminal as the person changed it, laid onto the server's copy as it
    // is now; every other key of operations_config (payment methods, shifts, the static QR) is the
    // server's own, so what another panel or device saved meanwhile stays.
    ApiService *api = &m_api;
    // The local shared pointer keeps the saver alive if the panel goes away during the request.
    // For the same reason the callbacks below capture the service and the PIN text, not the panel;
    // the service itself must outlive the save.
    const std::shared_ptr<SettingsDocSave> saver = m_cardSaver;
    const QString pinText = *pin;
    SettingsDocSave::Way way;
    way.read = [api]() { return api->settings().getAppSettings(); };
    // Reduces the fresh settings to the same keys as `base` and `edited`, so that the three can be
    // compared field by field.
    way.view = [](const Json &fresh) { return fieldsJson(R::readCardTerminal(objectAt(fresh, "operations_config"))); };
    way.body = [pinText](const Json &merged, const Json &fresh) {
        Json ops = objectAt(fresh, "operations_config");
        const R::CardTerminal saved = fieldsFrom(merged);
        Json payment = objectAt(ops, "payment");
        // A port another device stored that is no port falls back to the default.
        payment["cardTerminal"] = R::cardTerminalJson(saved, R::portToSave(saved.port).value_or(25000));
        ops["payment"] = std::move(payment);
        Json body = Json::object();
        body["operations_config"] = std::move(ops);
        body["security_pin"] = sstr(pinText);
        return body;
    };
    way.send = [api](Json body, QString key) { return api->settings().saveAppSettings(std::move(body), std::move(key)); };
    std::optional<QString> failure;
    SettingsDocSave::Outcome outcome;
    try {
        QCoro::Task<SettingsDocSave::Outcome> saving = saver->save(fieldsJson(base), fieldsJson(edited), std::move(way));
        outcome = co_await saving;
    } catch (const ApiException &e) {
        // When it is unknown whether the request took effect, the message says so instead of
        // reporting a plain failure. `outcome` stays as it was constructed.
        failure = outcomeUnknown(e) ? SettingsDocSave::unknownText() : withoutExceptionPrefix(e.message);
    }
    // These two lines use locals alone, so they may run before the ticket check. After a failure
    // there is no reply, and objectAt turns that into an empty map.
    const Json ops = objectAt(outcome.reply, "operations_config");
    const QStringList overlaps = SaveMerge::inWords(outcome.clashes, cardTerminalLabels());
    if (!ticket)
        co_return;
    setSaving(false);
    if (failure) {
        // The fields keep what the person typed, so a second press retries.
        m_shell.messenger().toast(*failure, true);
        emit cardTerminalSaved(false);
        co_return;
    }
    // The reply is the document as the server now holds it.
    if (!ops.empty())
        m_opsConfig = ops;
    // A reply without operations_config cannot serve as the new base, so the fields the saver
    // reports as saved are used instead.
    m_ctRead = ops.empty() ? fieldsFrom(outcome.saved) : R::readCardTerminal(ops);
    // What the server now holds, another person's changes included; edits made while it saved stay.
    if (m_ct == edited)
        setCard(m_ctRead);
    m_shell.messenger().toast(
        overlaps.isEmpty() ? t(QStringLiteral("Đã lưu cấu hình máy POS thẻ"))
                           : t(QStringLiteral("Đã lưu cấu hình máy POS thẻ; người khác vừa sửa cùng mục %1, đã lưu giá trị của bạn"))
                                 .arg(overlaps.join(QStringLiteral(", "))));
    emit cardTerminalSaved(true);
}
