/*
 * Runs the integrations panel: loads the channels document, holds the edits, and lists, tests and
 * saves the channels. A reply is split into m_configs (each channel's JSON) and m_texts (typed
 * text by channel and field). channelsForSave joins them again, and m_base keeps the joined form
 * last loaded or saved, so unsaved work is the difference between the two. Setters do nothing
 * until a first load has succeeded. Coroutines that wait for the server or the PIN take a ticket
 * first and stop after the wait when it no longer holds.
 */
#include "integrations_panel_state.h"

#include "erp_config_view_state.h"
#include "haravan_actions_state.h"
#include "integration_controls_rules.h"
#include "static_qr_box_state.h"
#include "l10n.h"
#include "screens/settings/staff_rules.h"
#include "services/api/online_api.h"
#include "services/api/settings_api.h"
#include "services/api_service.h"
#include "services/save_guard.h"
#include "services/settings_doc_save.h"
#include "ui/app_messenger.h"
#include "ui/app_shell.h"
#include "services/launch.h"
#include "utils/settings_value_utils.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

namespace R = IntegrationRules;

namespace {

// Reads a key without throwing or inserting: a missing key, or an object that is not one, gives a
// shared null, so calls can be nested. The result refers into the object passed in, which must
// outlive it.
const Json &integrationsAt(const Json &object, const char *key)
{
    static const Json none;
    if (!object.is_object())
        return none;
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}

// The positions here are the indexes orderModeChoices offers and chooseOrderMode receives, so both
// lists must keep the same order.
const QStringList kOrderModes{QStringLiteral("manual_confirm"), QStringLiteral("auto_confirm")};

} // namespace

IntegrationsPanelState::IntegrationsPanelState(ApiService &api, AppShell &shell, QObject *parent)
    : SettingsPanelState(parent), m_api(api), m_shell(shell), m_channels(new IntegrationChannelListModel(this)),
      m_staticQr(new StaticQrBoxState(api, shell, this)), m_haravan(new HaravanActionsState(api, shell, this)),
      m_erp(new ErpConfigViewState(api, shell, this)), m_saver(std::make_shared<SettingsDocSave>(QStringLiteral("int_")))
{
    // Having an entry here is what makes refreshList take a marketplace's connected mark from its
    // connections instead of its "enabled" switch. It reads false until the server has answered.
    for (const char *p : {"shopee", "lazada", "tiktokshop"})
        m_marketConnected.insert(QString::fromLatin1(p), false);
    // Fills the list before any reply, so the channels can be shown while the first load runs.
    refreshList();
}

// ---- reading

IntegrationsPanelState::Loaded IntegrationsPanelState::readDocument(const Json &reply)
{
    Loaded out;
    const Json &channels = integrationsAt(reply, "channels");
    // Entries that are not objects are dropped. Channels without a definition are kept in configs,
    // so that a save can carry them back.
    if (channels.is_object()) {
        for (auto it = channels.begin(); it != channels.end(); ++it)
            if (it.value().is_object())
                out.configs[it.key()] = it.value();
    }
    for (const R::IntegrationDef &def : R::integrationDefs()) {
        // A known channel the reply lacks starts from an empty object, so after a load each
        // defined channel has a configuration.
        Json config = out.configs.contains(sstr(def.key)) ? out.configs[sstr(def.key)] : Json::object();
        // The texts are taken before applyDefaults runs, so they come from what the reply carried
        // and not from the defaults.
        for (const QString &field : R::channelTextFields(def.key))
            out.texts.insert(R::textKey(def.key, field), R::loadedFieldText(field, config));
        out.texts.insert(R::textKey(def.key, QStringLiteral("note")), asText(integrationsAt(config, "note")));
        R::applyDefaults(def, config);
        out.configs[sstr(def.key)] = std::move(config);
    }
    return out;
}

Json IntegrationsPanelState::channelsForSave(const Json &configs, const QHash<QString, QString> &texts)
{
    // Used for the loaded base, the edited state and the server's fresh copy alike. Comparing them
    // works only because all three take this same path; a change made for one alone would show up
    // as edits nobody made.
    Json out = Json::object();
    for (auto it = configs.begin(); it != configs.end(); ++it) {
        const QString key = qstr(it.key());
        const R::IntegrationDef *def = R::findDef(key);
        // A channel this client does not know goes back as the server sent it.
        out[it.key()] = def ? R::channelForSave(def, key, it.value(), texts) : it.value();
    }
    return out;
}

QCoro::Task<> IntegrationsPanelState::load()
{
    // The static QR and the marketplace connections are read along with the first load only, or
    // again when that load failed. Later calls, and calls during a load, reread just the channels.
    if (!m_hasData && !loading()) {
        m_staticQr->reload();
        launch(loadMarketplaceState());
    }
    co_await loadIntegrations();
}

QCoro::Task<> IntegrationsPanelState::loadIntegrations()
{
    const auto ticket = begin(m_loadSlot);
    setLoading(true);
    clearError();
    Json reply;
    try {
        QCoro::Task<Json> reading = m_api.settings().getIntegrations();
        reply = co_await reading;
    } catch (const ApiException &e) {
        // A load whose ticket has lapsed leaves the loading flag and the error alone, as they are
        // no longer its own to set.
        if (!ticket)
            co_return;
        setLoading(false);
        // Configurations and texts are left untouched here, so a failed reload keeps what was on
        // screen, edits included.
        setError(StaffRules::failureText(e.message));
        co_return;
    }
    if (!ticket)
        co_return;
    // Replaces all edits with the server's copy, so a reload must not be started while there are
    // edits to keep.
    applyLoaded(readDocument(reply));
    setLoading(false);
}

void IntegrationsPanelState::applyLoaded(Loaded loaded)
{
    m_configs = std::move(loaded.configs);
    m_texts = std::move(loaded.texts);
    // Built the same way as editedChannels, so right after a load the two are equal and nothing
    // counts as unsaved.
    m_base = channelsForSave(m_configs, m_texts);
    if (!m_hasData) {
        // From here on the setters, the test and the save are open; it stays true when a later
        // reload fails.
        m_hasData = true;
        emit hasDataChanged();
    }
    // Signals go out after configs, texts and base are all in place, because their receivers read
    // the getters at once.
    refreshList();
    emit paneChanged();
    emit configChanged();
    emit editsChanged();
}

void IntegrationsPanelState::closed()
{
    m_staticQr->close();
    m_haravan->close();
    m_erp->close();
}

const Json &IntegrationsPanelState::paymentSettings() const { return m_staticQr->payment(); }

void IntegrationsPanelState::refreshMarketplaceState() { launch(loadMarketplaceState()); }

QCoro::Task<> IntegrationsPanelState::loadMarketplaceState()
{
    const auto ticket = begin(m_marketSlot);
    // The providers are asked one after the other, and a failure of one does not keep the next
    // from being asked.
    for (const char *p : {"shopee", "lazada", "tiktokshop"}) {
        const QString provider = QString::fromLatin1(p);
        try {
            QCoro::Task<Json> reading = m_api.online().getMarketplaceConnections(provider);
            const Json reply = co_await reading;
            if (!ticket)
                co_return;
            const Json &connections = integrationsAt(reply, "connections");
            // A "connections" of an unexpected kind leaves the flag as it was, while a missing or
            // null one counts as an empty list and sets it to false.
            if (!connections.is_null() && !connections.is_array())
                continue;
            bool connected = false;
            // The conditional yields an array of its own, which the range-for keeps alive until
            // the loop ends.
            for (const Json &c : connections.is_array() ? connections : Json::array()) {
                const QString status = c.is_object() ? asText(integrationsAt(c, "status")) : QString();
                // One live connection is enough: statuses "expired" and "active" together give
                // true.
                connected = connected || status == u"active" || status == u"connected";
            }
            m_marketConnected[provider] = connected;
        } catch (const ApiException &) {
            if (!ticket)
                co_return;
            // That provider's flag stays as it was.
        }
    }
    // The list is rebuilt once, after the last provider, so the marks change together.
    if (ticket)
        refreshList();
}

void IntegrationsPanelState::refreshList()
{
    QList<IntegrationChannelRow> rows;
    for (const R::IntegrationDef &def : R::integrationDefs()) {
        IntegrationChannelRow row;
        row.key = def.key;
        row.name = t(def.name);
        row.emoji = def.emoji;
        // The same resource goes by two names: QFile checks it under ":/", the view loads it under
        // "qrc:/". A logo the bundle lacks stays empty, so the view is not given an address that
        // fails.
        if (def.logo && QFile::exists(QStringLiteral(":/") + *def.logo))
            row.logo = QStringLiteral("qrc:/") + *def.logo;
        // A marketplace is marked by its live connections. The others follow "enabled" in the
        // edited configuration, so the mark moves with the switch, before any save.
        if (def.kind == u"marketplace" && m_marketConnected.contains(def.key))
            row.connected = m_marketConnected.value(def.key);
        else
            row.connected = asFlag(integrationsAt(integrationsAt(m_configs, sstr(def.key).c_str()), "enabled"));
        row.selected = def.key == m_selected;
        rows.append(row);
    }
    m_channels->replaceAll(std::move(rows));
}

// ---- the selected channel

const R::IntegrationDef *IntegrationsPanelState::selectedDef() const { return R::findDef(m_selected); }

Json &IntegrationsPanelState::selectedConfig()
{
    // Indexing inserts the channel when it is absent, so this accessor is for edits, after
    // m_hasData has been checked. Getters use selectedConfigConst, which leaves m_configs alone
    // and cannot create a difference from m_base by merely being read.
    Json &config = m_configs[sstr(m_selected)];
    if (!config.is_object())
        config = Json::object();
    return config;
}

const Json &IntegrationsPanelState::selectedConfigConst() const { return integrationsAt(m_configs, sstr(m_selected).c_str()); }

QString IntegrationsPanelState::paneKind() const
{
    // The result also gates other methods: the webhook, the order mode and the test exist only for
    // "standard". An unknown selection is "standard" too, which is why those callers check the
    // definition as well.
    const R::IntegrationDef *def = selectedDef();
    if (!def)
        return QStringLiteral("standard");
    if (def->key == u"erp")
        return QStringLiteral("erp");
    if (def->key == u"shopee" || def->key == u"lazada" || def->key == u"tiktokshop")
        return QStringLiteral("marketplace");
    if (def->key == u"static_qr")
        return QStringLiteral("static_qr");
    return QStringLiteral("standard");
}

QString IntegrationsPanelState::channelName() const
{
    const R::IntegrationDef *def = selectedDef();
    return def ? t(def->name) : QString();
}

QString IntegrationsPanelState::channelDescription() const
{
    const R::IntegrationDef *def = selectedDef();
    return def ? t(def->description) : QString();
}

QString IntegrationsPanelState::channelEmoji() const
{
    const R::IntegrationDef *def = selectedDef();
    return def ? def->emoji : QString();
}

QString IntegrationsPanelState::channelLogo() const
{
    // Takes the logo from the list row, where refreshList has already checked that the image
    // exists.
    for (const IntegrationChannelRow &row : m_channels->rows())
        if (row.key == m_selected)
            return row.logo;
    return {};
}

bool IntegrationsPanelState::channelEnabled() const { return asFlag(integrationsAt(selectedConfigConst(), "enabled")); }

bool IntegrationsPanelState::webhookShown() const
{
    const R::IntegrationDef *def = selectedDef();
    // The misa channel uses the standard pane but has no webhook, hence the extra check.
    return def && def->kind != u"misa" && paneKind() == u"standard";
}

QString IntegrationsPanelState::webhookUrl() const
{
    const R::IntegrationDef *def = selectedDef();
    return def ? R::channelWebhookUrl(*def, m_api.baseUrl(), m_api.branchId()) : QString();
}

QString IntegrationsPanelState::branchLine() const
{
    return t(QStringLiteral("Chi nhánh")) + QStringLiteral(": ") + m_api.branchId().value_or(QString());
}

QString IntegrationsPanelState::webhookHint() const
{
    const R::IntegrationDef *def = selectedDef();
    return def ? R::webhookHintText(*def) : QString();
}

QVariantList IntegrationsPanelState::fields() const
{
    QVariantList out;
    const Json &config = selectedConfigConst();
    for (const QString &field : R::channelTextFields(m_selected)) {
        const bool secret = R::isSecret(field);
        const QString stored = asText(integrationsAt(config, sstr(field).c_str()));
        // A masked secret is given as storedHint, apart from the editable text, so the view can
        // show that one is stored. A secret that is stored but not masked gives an empty hint and
        // is not exposed this way.
        const bool masked = secret && R::isMaskedSecretValue(stored);
        const std::optional<QString> known = R::knownFieldLabel(field);
        out.append(QVariantMap{
            {QStringLiteral("field"), field},
            {QStringLiteral("label"), known ? t(*known) : R::prettyField(field)},
            {QStringLiteral("text"), m_texts.value(R::textKey(m_selected, field))},
            {QStringLiteral("secret"), secret},
            {QStringLiteral("storedHint"), masked ? stored.trimmed() : QString()},
        });
    }
    return out;
}

QString IntegrationsPanelState::fieldText(const QString &channel, const QString &field) const
{
    return m_texts.value(R::textKey(channel, field));
}

bool IntegrationsPanelState::orderModeShown() const
{
    const R::IntegrationDef *def = selectedDef();
    return def && paneKind() == u"standard" && R::hasOrderMode(*def);
}

int IntegrationsPanelState::orderModeIndex() const
{
    // indexOf gives -1 for a missing or unknown mode, so no choice is shown as picked;
    // "auto_confirm" gives 1.
    return int(kOrderModes.indexOf(asText(integrationsAt(selectedConfigConst(), "orderMode"))));
}

QVariantList IntegrationsPanelState::orderModeChoices() const
{
    return {QVariantMap{{QStringLiteral("key"), QStringLiteral("0")}, {QStringLiteral("label"), t(QStringLiteral("Nhân viên xác nhận"))}},
            QVariantMap{{QStringLiteral("key"), QStringLiteral("1")},
                        {QStringLiteral("label"), t(QStringLiteral("Tự xác nhận nếu còn hàng"))}}};
}

QVariantList IntegrationsPanelState::toggles() const
{
    QVariantList out;
    const R::IntegrationDef *def = selectedDef();
    if (!def)
        return out;
    const Json &config = selectedConfigConst();
    for (const R::Toggle &toggle : R::togglesOf(*def))
        out.append(QVariantMap{{QStringLiteral("key"), toggle.key},
                               {QStringLiteral("label"), t(toggle.label)},
                               {QStringLiteral("on"), asFlag(integrationsAt(config, sstr(toggle.key).c_str()))}});
    return out;
}

QString IntegrationsPanelState::guideHeading() const
{
    const R::IntegrationDef *def = selectedDef();
    return def ? R::guideOf(*def).heading : QString();
}

QStringList IntegrationsPanelState::guideBullets() const
{
    const R::IntegrationDef *def = selectedDef();
    return def ? R::guideOf(*def).bullets : QStringList();
}

QString IntegrationsPanelState::noteText() const { return m_texts.value(R::textKey(m_selected, QStringLiteral("note"))); }

// ---- edits

void IntegrationsPanelState::select(const QString &key)
{
    // Choosing the open channel again does nothing, so it neither rebuilds a marketplace panel nor
    // reloads the ERP view.
    if (!R::findDef(key) || key == m_selected)
        return;
    m_selected = key;
    // Must follow the change of m_selected, which paneKind and the factory call both read.
    makeMarketplacePanel();
    // The ERP view loads each time it is opened, unless it holds unsaved typing.
    if (key == u"erp" && !m_erp->hasUnsavedWork())
        m_erp->reload();
    refreshList();
    emit paneChanged();
    emit configChanged();
    emit testingChanged();
    // No edit was made, but otherChangesText leaves out the selected channel, so its answer
    // changes with the selection.
    emit editsChanged();
}

IntegrationsPanelState::MarketplacePanelFactory &IntegrationsPanelState::marketplacePanelFactory()
{
    // Returned by reference so that other code can install the factory. While it is empty,
    // marketplaces get no panel.
    static MarketplacePanelFactory factory;
    return factory;
}

void IntegrationsPanelState::makeMarketplacePanel()
{
    // A marketplace opened anew loads its connections anew; the view lets go of the old panel first.
    QPointer<QObject> old = m_marketplacePanel;
    m_marketplacePanel = nullptr;
    if (paneKind() == u"marketplace" && marketplacePanelFactory()) {
        // The callback lets the panel have the connection marks read again. It captures this, and
        // the panel becomes a child of this object just below, so it is destroyed no later than
        // its owner.
        m_marketplacePanel = marketplacePanelFactory()(m_api, m_shell, m_selected, [this] { refreshMarketplaceState(); });
        if (m_marketplacePanel)
            m_marketplacePanel->setParent(this);
    }
    emit marketplacePanelChanged();
    // Deleted only after the signal has let the view move on, and then from the event loop. The
    // QPointer is null if the old panel has already gone.
    if (old)
        old->deleteLater();
}

void IntegrationsPanelState::edited()
{
    // Edits can change a row's connected mark, so the list is refreshed along with the unsaved
    // state; replaceAll signals nothing when the rows are equal.
    refreshList();
    emit editsChanged();
}

void IntegrationsPanelState::setEnabled(bool on)
{
    if (!m_hasData)
        return;
    selectedConfig()["enabled"] = on;
    emit configChanged();
    edited();
}

void IntegrationsPanelState::setFieldText(const QString &field, const QString &text)
{
    // A field the selected channel does not have is ignored, so no stray text gets into m_texts.
    if (!m_hasData || !R::channelTextFields(m_selected).contains(field))
        return;
    const QString key = R::textKey(m_selected, field);
    // A text equal to the held one ends here, so a view echoing back what it was given raises no
    // further signal.
    if (m_texts.value(key) == text)
        return;
    m_texts.insert(key, text);
    edited();
}

void IntegrationsPanelState::setNoteText(const QString &text)
{
    if (!m_hasData)
        return;
    const QString key = R::textKey(m_selected, QStringLiteral("note"));
    if (m_texts.value(key) == text)
        return;
    m_texts.insert(key, text);
    edited();
}

void IntegrationsPanelState::chooseOrderMode(int index)
{
    if (!m_hasData || index < 0 || index >= kOrderModes.size())
        return;
    // The configuration stores the mode's text, not its position: index 1 stores "auto_confirm".
    selectedConfig()["orderMode"] = sstr(kOrderModes.at(index));
    emit configChanged();
    edited();
}

void IntegrationsPanelState::setToggle(const QString &key, bool on)
{
    const R::IntegrationDef *def = selectedDef();
    if (!m_hasData || !def)
        return;
    // Only a toggle the channel defines may be set; any other key would be written into its
    // configuration as a new entry.
    bool known = false;
    for (const R::Toggle &toggle : R::togglesOf(*def))
        known = known || toggle.key == key;
    if (!known)
        return;
    selectedConfig()[sstr(key)] = on;
    emit configChanged();
    edited();
}

Json IntegrationsPanelState::editedChannels() const { return channelsForSave(m_configs, m_texts); }

bool IntegrationsPanelState::hasUnsavedWork() const
{
    // Compares content instead of remembering that something was touched, so typing a letter and
    // deleting it again leaves nothing unsaved. The ERP view keeps its own edits, and they count
    // here too.
    return (m_hasData && editedChannels() != m_base) || m_erp->hasUnsavedWork();
}

QString IntegrationsPanelState::otherChangesText() const
{
    if (!m_hasData)
        return {};
    // Held in a local because integrationsAt returns references into it.
    const Json edited = editedChannels();
    QStringList names;
    for (const R::IntegrationDef &def : R::integrationDefs()) {
        if (def.key == m_selected)
            continue;
        const std::string k = sstr(def.key);
        if (integrationsAt(edited, k.c_str()) != integrationsAt(m_base, k.c_str()))
            names << t(def.name);
    }
    if (names.isEmpty())
        return {};
    return t(QStringLiteral("Cũng lưu thay đổi chưa lưu của: ")) + names.join(QStringLiteral(", "));
}

// ---- save

void IntegrationsPanelState::setSaving(bool on)
{
    if (m_saving == on)
        return;
    m_saving = on;
    emit savingChanged();
}

void IntegrationsPanelState::save()
{
    // Only what a completed load put on screen is ever written back.
    if (m_saving || !m_hasData)
        return;
    // Taken now: the save sends what the person saw when pressing.
    Json edited = editedChannels();
    // Set before the PIN is asked, so a second press while the dialog is open does nothing.
    setSaving(true);
    launch(doSave(std::move(edited), m_base));
}

// Both documents come by value: the coroutine keeps its own copies while further edits or a load
// change the members.
QCoro::Task<> IntegrationsPanelState::doSave(Json edited, Json base)
{
    const auto ticket = begin(m_saveSlot);
    auto asking = requestManagerPin(m_shell, t(QStringLiteral("Thay đổi cấu hình liên kết đối tác.")));
    const std::optional<QString> pin = co_await asking;
    if (!ticket)
        co_return;
    // No PIN means the dialog was given up: nothing has been sent, and the edits stay as they are.
    if (!pin) {
        setSaving(false);
        co_return;
    }
    // Read, merge, write: only the channels and keys the person changed go onto the server's copy as it
    // is now, both read the way this panel reads them, so another manager's saves survive. The save
    // names the version of the copy it was merged onto: another save in between sends it again onto
    // that one.
    ApiService *api = &m_api;
    // The callbacks hold the API pointer, the PIN text and a helper without captures, but not
    // this, and the saver is kept by a shared pointer of its own. Neither therefore depends on the
    // panel's members during the wait.
    const std::shared_ptr<SettingsDocSave> saver = m_saver;
    const QString pinText = *pin;
    // Gives the fresh copy the same defaults and texts as base and edited, so a default filled in
    // by this panel is not taken for someone's change.
    const auto current = [](const Json &fresh) {
        const Loaded now = readDocument(fresh);
        return channelsForSave(now.configs, now.texts);
    };
    SettingsDocSave::Way way;
    way.read = [api]() { return api->settings().getIntegrations(); };
    way.view = current;
    way.body = [pinText, current](const Json &merged, const Json &fresh) {
        // Only the channels this save changes go: the others stay as the server has them.
        const Json before = current(fresh);
        Json channels = Json::object();
        // If only the shopee entry differs after the merge, the body holds shopee alone. A channel
        // the server's copy lacks compares as null and is therefore sent.
        for (auto it = merged.begin(); it != merged.end(); ++it)
            if (integrationsAt(before, it.key().c_str()) != it.value())
                channels[it.key()] = it.value();
        Json body = Json::object();
        body["channels"] = std::move(channels);
        body["security_pin"] = sstr(pinText);
        body["version"] = integrationsAt(fresh, "version");
        return body;
    };
    way.send = [api](Json body, QString key) { return api->settings().saveIntegrations(std::move(body), std::move(key)); };
    std::optional<QString> failure;
    SettingsDocSave::Outcome outcome;
    try {
        QCoro::Task<SettingsDocSave::Outcome> saving = saver->save(base, edited, std::move(way));
        outcome = co_await saving;
    } catch (const ApiException &e) {
        // A save whose outcome is unknown gets its own wording instead of being reported as
        // refused.
        failure = outcomeUnknown(e) ? SettingsDocSave::unknownText() : StaffRules::failureText(e.message);
    }
    if (!ticket)
        co_return;
    setSaving(false);
    if (failure) {
        // The edits stay for another try.
        m_shell.messenger().toast(*failure, true);
        co_return;
    }
    QString done = t(QStringLiteral("Đã lưu liên kết"));
    // Clashes are places that both this save and another one changed. This save's value won, so
    // the toast names them in the words of placeLabels instead of as raw keys.
    if (!outcome.clashes.isEmpty())
        done += QStringLiteral(" — ") + t(QStringLiteral("người khác cũng vừa sửa: ")) +
                SaveMerge::inWords(outcome.clashes, placeLabels()).join(QStringLiteral(", ")) +
                QStringLiteral(" (") + t(QStringLiteral("đã lưu giá trị của bạn")) + u')';
    m_shell.messenger().toast(done);
    emit saved();
    // The server's copy, secrets masked again; edits made while it saved stay unsaved.
    if (editedChannels() == edited) {
        launch(loadIntegrations());
    } else {
        // The base moves to what was sent, so only the edits made during the save count as
        // unsaved. A reload here would overwrite them.
        m_base = edited;
        emit editsChanged();
    }
}

QHash<QString, QString> IntegrationsPanelState::placeLabels()
{
    // "<channel>.<key>" as the person knows it: the channel's name, then the field.
    QHash<QString, QString> labels;
    for (const R::IntegrationDef &def : R::integrationDefs()) {
        const QString name = t(def.name);
        const auto add = [&](const QString &key, const QString &label) {
            // The key "misa.templateId" leads to the channel's name, " · " and the template label.
            // Inserting a key twice keeps the later label.
            labels.insert(def.key + u'.' + key, name + QStringLiteral(" · ") + label);
        };
        // The bare channel key is entered too, for a clash that names a whole channel.
        labels.insert(def.key, name);
        for (const QString &field : R::channelTextFields(def.key)) {
            const std::optional<QString> known = R::knownFieldLabel(field);
            add(field, known ? t(*known) : R::prettyField(field));
        }
        add(QStringLiteral("note"), t(QStringLiteral("Ghi chú nội bộ")));
        add(QStringLiteral("enabled"), t(QStringLiteral("Bật/tắt kết nối")));
        add(QStringLiteral("orderMode"), t(QStringLiteral("Cách nhận đơn")));
        for (const R::Toggle &toggle : R::togglesOf(def))
            add(toggle.key, t(toggle.label));
        // These keys are written by chooseMisa and chooseMisaTemplate and are not covered by the
        // loops above. Another key written there needs its label here.
        if (def.key == u"misa") {
            for (const IntegrationControls::MisaChoice &choice : IntegrationControls::misaChoices())
                add(QString::fromLatin1(choice.key), t(choice.label));
            add(QStringLiteral("templateId"), t(QStringLiteral("Mẫu hóa đơn")));
            add(QStringLiteral("series"), t(QStringLiteral("Ký hiệu hóa đơn")));
        }
    }
    return labels;
}

// ---- test

void IntegrationsPanelState::setTestingKey(const QString &key)
{
    if (m_testingKey == key)
        return;
    m_testingKey = key;
    emit testingChanged();
}

void IntegrationsPanelState::showTestResult(bool ok, QString title, QString message)
{
    m_testResultShown = true;
    m_testResultOk = ok;
    m_testResultTitle = std::move(title);
    m_testResultMessage = std::move(message);
    emit testResultChanged();
}

void IntegrationsPanelState::dismissTestResult()
{
    if (!m_testResultShown)
        return;
    m_testResultShown = false;
    emit testResultChanged();
}

void IntegrationsPanelState::testSelected()
{
    const R::IntegrationDef *def = selectedDef();
    // One test runs at a time, whichever channel it is for. Marketplaces, ERP and the static QR
    // are not tested from here.
    if (!def || testing() || !m_hasData || paneKind() != u"standard")
        return;
    // Built from the edited configuration and the typed texts, so what is on screen can be tried
    // before it is saved.
    Json config = R::configForTest(*def, selectedConfigConst(), m_texts);
    setTestingKey(def->key);
    launch(doTest(*def, std::move(config)));
}

// The definition is taken by value, so the coroutine still has the tested channel after the
// selection has moved on.
QCoro::Task<> IntegrationsPanelState::doTest(IntegrationRules::IntegrationDef def, Json config)
{
    const auto ticket = begin(m_testSlot);
    Json reply;
    std::optional<QString> failure;
    try {
        QCoro::Task<Json> testing = m_api.settings().testIntegration(def.key, std::move(config));
        reply = co_await testing;
    } catch (const ApiException &e) {
        failure = StaffRules::failureText(e.message);
    }
    if (!ticket)
        co_return;
    // Cleared on success and failure alike, before the result is shown, so the next test can start
    // at once.
    setTestingKey({});
    if (failure) {
        showTestResult(false, t(QStringLiteral("Lỗi kết nối")), *failure);
        co_return;
    }
    // Goes by the tested channel and writes to m_configs["misa"] directly, since another channel
    // may have been selected while the test ran.
    if (def.key == u"misa") {
        Json templates = Json::array();
        // Entries that are not objects are skipped. The held list is replaced even when the reply
        // brings no templates, which leaves it empty.
        for (const Json &tpl : integrationsAt(reply, "templates").is_array() ? integrationsAt(reply, "templates") : Json::array())
            if (tpl.is_object())
                templates.push_back(tpl);
        m_misaTemplates = std::move(templates);
        const Json &company = integrationsAt(reply, "company");
        if (company.is_object()) {
            Json &misa = m_configs["misa"];
            const QString name = asText(integrationsAt(company, "name"));
            misa["companyName"] = sstr(name);
            // The field shows the partner's name too: it is what a later save sends.
            m_texts.insert(R::textKey(QStringLiteral("misa"), QStringLiteral("companyName")), name);
            const Json &withCode = integrationsAt(company, "invoiceWithCode");
            // Only a real boolean changes the stored code type; with anything else the earlier
            // value stands.
            if (withCode.is_boolean())
                misa["invoiceCodeType"] = withCode.get<bool>() ? "WITH_CODE" : "WITHOUT_CODE";
            // The pane's fields need rereading only while misa is the open channel.
            if (m_selected == u"misa")
                emit paneChanged();
            // m_base is not moved, so values the test brought in that differ from it count as
            // unsaved work until they are saved.
            emit editsChanged();
        }
        m_misaStatus = asText(integrationsAt(reply, "status"));
        emit misaChanged();
        emit configChanged();
    }
    // A reply that arrives can still report a failed test; exceptions were handled above.
    const bool ok = R::testSucceeded(reply);
    showTestResult(ok, t(ok ? QStringLiteral("Kiểm tra thành công") : QStringLiteral("Kiểm tra thất bại")),
                   R::testMessage(reply, ok));
}

// ---- webhook

void IntegrationsPanelState::copyWebhook()
{
    if (!webhookShown())
        return;
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        app->clipboard()->setText(webhookUrl());
    m_shell.messenger().toast(t(QStringLiteral("Đã sao chép Webhook URL vào bộ nhớ tạm")));
}

// ---- e-invoice controls

namespace C = IntegrationControls;

QVariantList IntegrationsPanelState::misaChoices() const
{
    QVariantList out;
    const Json &misa = integrationsAt(m_configs, "misa");
    for (const C::MisaChoice &choice : C::misaChoices()) {
        QVariantList options;
        for (int i = 0; i < choice.options.size(); ++i)
            options.append(QVariantMap{{QStringLiteral("key"), QString::number(i)},
                                       {QStringLiteral("label"), t(choice.options.at(i).label)}});
        // The view gets positions, not stored values: an option's key is its place in the list,
        // the same number chooseMisa expects back. An index of -1 means the stored value is none
        // of the options.
        out.append(QVariantMap{{QStringLiteral("key"), QString::fromLatin1(choice.key)},
                               {QStringLiteral("label"), t(choice.label)},
                               {QStringLiteral("hint"), choice.hint.isEmpty() ? QString() : t(choice.hint)},
                               {QStringLiteral("options"), options},
                               {QStringLiteral("index"), C::misaChoiceIndex(choice, misa)}});
    }
    return out;
}

QString IntegrationsPanelState::misaInvoiceCodeText() const { return C::invoiceCodeTypeText(integrationsAt(m_configs, "misa")); }

QVariantList IntegrationsPanelState::misaTemplateChoices() const
{
    QVariantList out;
    // The keys are positions in m_misaTemplates, the same numbers chooseMisaTemplate takes.
    for (std::size_t i = 0; i < m_misaTemplates.size(); ++i)
        out.append(QVariantMap{{QStringLiteral("key"), QString::number(i)},
                               {QStringLiteral("label"), C::templateLabel(m_misaTemplates[i])}});
    return out;
}

int IntegrationsPanelState::misaTemplateIndex() const
{
    // A stored template that the held list does not contain gives -1, so none is shown as chosen.
    return C::templateIndex(m_misaTemplates, asText(integrationsAt(integrationsAt(m_configs, "misa"), "templateId")));
}

QString IntegrationsPanelState::misaTemplateNote() const { return C::templateNote(integrationsAt(m_configs, "misa")); }

QString IntegrationsPanelState::misaSeries() const { return asText(integrationsAt(integrationsAt(m_configs, "misa"), "series")); }

void IntegrationsPanelState::chooseMisa(const QString &key, int index)
{
    if (!m_hasData)
        return;
    for (const C::MisaChoice &choice : C::misaChoices()) {
        // Key and index are checked together, so an unknown key or an index out of range runs
        // through the loop and changes nothing. With "taxMethod" and 1, "DIRECT_METHOD" is stored.
        if (key != QLatin1String(choice.key) || index < 0 || index >= choice.options.size())
            continue;
        Json &misa = m_configs["misa"];
        if (!misa.is_object())
            misa = Json::object();
        misa[choice.key] = sstr(choice.options.at(index).value);
        emit configChanged();
        edited();
        return;
    }
}

void IntegrationsPanelState::chooseMisaTemplate(int index)
{
    if (!m_hasData || index < 0 || std::size_t(index) >= m_misaTemplates.size())
        return;
    const Json &tpl = m_misaTemplates[std::size_t(index)];
    Json &misa = m_configs["misa"];
    if (!misa.is_object())
        misa = Json::object();
    // Id and series are set together because they describe one template; setting one alone would
    // pair it with the series of another.
    misa["templateId"] = sstr(C::templateValue(tpl));
    misa["series"] = sstr(asText(integrationsAt(tpl, "series")));
    emit configChanged();
    edited();
}
