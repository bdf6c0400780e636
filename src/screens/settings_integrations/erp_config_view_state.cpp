/*
 * Drives the ERP view: loads the configuration, the counts and the queue, holds the edited form,
 * and runs save, test, push and retry as coroutines. Edits change m_form alone; m_base stays at
 * the last loaded or saved body, and the two together tell unsaved work and feed the merge of a
 * save. Each action checks its guard, sets its busy mark and launches; its coroutine then tests
 * its ticket after waiting, before it touches the view's state, and clears the mark. A completed
 * save, push or retry ends in a reload, which brings form, chips and rows back in line with the
 * server.
 */
#include "erp_config_view_state.h"

#include "l10n.h"
#include "screens/settings/staff_rules.h"
#include "services/api/settings_api.h"
#include "services/api_service.h"
#include "services/settings_doc_save.h"
#include "utils/json_read.h"
#include "ui/app_messenger.h"
#include "ui/app_shell.h"
#include "services/launch.h"

namespace E = ErpConfig;

// m_base starts as an empty object, which no form body equals; m_hasData is what keeps a view that
// has not loaded from counting as edited.
ErpConfigViewState::ErpConfigViewState(ApiService &api, AppShell &shell, QObject *parent)
    : SettingsPanelState(parent), m_api(api), m_shell(shell), m_base(Json::object()),
      m_saver(std::make_shared<SettingsDocSave>(QStringLiteral("erpcfg_")))
{
}

// Labels are translated here, while hints go out as written. The texts come from m_form at the
// moment of the call.
QVariantList ErpConfigViewState::fields() const
{
    QVariantList out;
    for (const QString &key : E::textKeys())
        out.append(QVariantMap{{QStringLiteral("key"), key},
                               {QStringLiteral("label"), t(E::fieldLabel(key))},
                               {QStringLiteral("hint"), E::fieldHint(key)},
                               {QStringLiteral("text"), m_form.texts.value(key)},
                               {QStringLiteral("secret"), key == u"clientSecret"}});
    return out;
}

Json ErpConfigViewState::formBody() const { return E::formBody(m_form); }

// Both sides are normalised bodies, so an edit that would send the same thing is no change: with
// "abc" loaded, typing "abc " is not unsaved work, nor is clearing the secret's mask, since both
// send "".
bool ErpConfigViewState::hasUnsavedWork() const { return m_hasData && formBody() != m_base; }

// The messenger's second argument marks a failure, hence the negation.
void ErpConfigViewState::toast(const QString &text, bool ok) { m_shell.messenger().toast(text, !ok); }

// ---- load

QCoro::Task<> ErpConfigViewState::load()
{
    const auto ticket = begin(m_loadSlot);
    setLoading(true);
    clearError();
    // The three replies wait in locals until the last one is in, so a failure at any step leaves
    // the form, chips and rows as they were.
    Json config, status, queue;
    try {
        QCoro::Task<Json> readingConfig = m_api.settings().getErpConfig();
        config = co_await readingConfig;
        if (!ticket)
            co_return;
        QCoro::Task<Json> readingStatus = m_api.settings().erpStatus();
        status = co_await readingStatus;
        if (!ticket)
            co_return;
        QCoro::Task<Json> readingQueue = m_api.settings().erpQueue();
        queue = co_await readingQueue;
    } catch (const ApiException &e) {
        // A failure that belongs to an outdated load is dropped without showing an error.
        if (!ticket)
            co_return;
        setError(StaffRules::failureText(e.message));
        setLoading(false);
        co_return;
    }
    if (!ticket)
        co_return;
    m_form = E::formFromConfig(config);
    // The base is taken from the refilled form and not from the raw reply, so it has the same
    // trimming and defaults. A missing environment is "production" on both sides and does not make
    // a fresh form look edited.
    m_base = formBody();
    m_hasData = true;
    m_chips = E::countChips(status);
    m_rows = E::queueRows(queue);
    emit formChanged();
    emit enabledChanged();
    emit queueChanged();
    setLoading(false);
}

// ---- edits

void ErpConfigViewState::setEnabled(bool on)
{
    // Nothing can be edited before the first load, as there is no base to merge against. An
    // unchanged value ends here without a signal.
    if (!m_hasData || m_form.enabled == on)
        return;
    m_form.enabled = on;
    emit enabledChanged();
}

void ErpConfigViewState::setFieldText(const QString &key, const QString &text)
{
    if (!m_hasData || !E::textKeys().contains(key) || m_form.texts.value(key) == text)
        return;
    // No signal goes out: fields() is one whole list, and announcing it at each keystroke would
    // make the view read it all again while the person types.
    m_form.texts.insert(key, text);
}

// ---- save and test

QCoro::Task<QStringList> ErpConfigViewState::saveMerged(Json edited, Json base)
{
    // Read, merge, write, from the version read: a save that another one overtook goes again onto
    // the configuration the refusal carries.
    ApiService *api = &m_api;
    // This copy keeps the saver alive while the coroutine waits. The functions below likewise
    // capture the api pointer and not this object.
    const std::shared_ptr<SettingsDocSave> saver = m_saver;
    SettingsDocSave::Way way;
    way.read = [api]() { return api->settings().getErpConfig(); };
    // The fresh configuration takes the same path as base and edited, so the merge compares three
    // bodies of one shape, without differences that come from spaces or defaults.
    way.view = [](const Json &fresh) { return E::formBody(E::formFromConfig(fresh)); };
    way.body = [](const Json &merged, const Json &fresh) {
        // formBody writes no version, so it is added here from the configuration that the merge
        // was laid on.
        Json body = merged;
        body["version"] = at(fresh, "version");
        return body;
    };
    way.send = [api](Json body, QString key) { return api->settings().saveErpConfig(std::move(body), std::move(key)); };
    QCoro::Task<SettingsDocSave::Outcome> saving = saver->save(std::move(base), std::move(edited), std::move(way));
    const SettingsDocSave::Outcome outcome = co_await saving;
    QStringList clashes = SaveMerge::inWords(outcome.clashes, fieldLabels());
    co_return clashes;
}

// The keys are those of formBody, "enabled" and the text keys, so each place that can clash has a
// label.
QHash<QString, QString> ErpConfigViewState::fieldLabels()
{
    QHash<QString, QString> labels{{QStringLiteral("enabled"), QStringLiteral("Bật đồng bộ sang Business Central")}};
    for (const QString &key : E::textKeys())
        labels.insert(key, E::fieldLabel(key));
    return labels;
}

void ErpConfigViewState::save()
{
    // One save at a time; the test saves too.
    if (!m_hasData || m_saving || m_testing || !isOpen())
        return;
    // Set before the launch, so a second press is already refused. The body and base are handed
    // over as copies; what is typed afterwards is not part of this save.
    m_saving = true;
    emit busyChanged();
    launch(doSave(formBody(), m_base));
}

QCoro::Task<> ErpConfigViewState::doSave(Json edited, Json base)
{
    const auto ticket = begin(m_saveSlot);
    QStringList clashes;
    std::optional<QString> failure;
    try {
        QCoro::Task<QStringList> saving = saveMerged(edited, base);
        clashes = co_await saving;
    } catch (const ApiException &e) {
        // An unknown outcome gets its own text, because the write may have reached the server
        // although no answer came back.
        failure = outcomeUnknown(e) ? SettingsDocSave::unknownText() : StaffRules::failureText(e.message);
    }
    if (!ticket)
        co_return;
    // Cleared before the outcome is looked at, so a failed save also frees the buttons. After a
    // failure m_base is untouched, and the next save merges from the same starting point.
    m_saving = false;
    emit busyChanged();
    if (failure) {
        toast(*failure, false); // the form keeps what was typed
        co_return;
    }
    QString done = t(QStringLiteral("Đã lưu cấu hình Business Central"));
    // With a clash on the tenant field, for example, its label follows the success text after the
    // dash: the save went through, and the person learns where someone else changed the same
    // place.
    if (!clashes.isEmpty())
        done += QStringLiteral(" — ") + t(QStringLiteral("người khác cũng vừa sửa: ")) + clashes.join(QStringLiteral(", "));
    // A reload that fails shows its own error in the body; the save stays said.
    launch(load());
    toast(done, true);
}

void ErpConfigViewState::test()
{
    if (!m_hasData || m_saving || m_testing || !isOpen())
        return;
    m_testing = true;
    emit busyChanged();
    // An empty message makes testShown false, so the old result disappears while the new test
    // runs.
    m_testMessage.clear();
    emit testChanged();
    launch(doTest(formBody(), m_base));
}

// One catch serves both steps, so a failed save appears as the test's message and not as a toast.
// After a good save m_base moves up only if the form still equals what was sent; text typed in the
// meantime keeps counting as unsaved work.
QCoro::Task<> ErpConfigViewState::doTest(Json edited, Json base)
{
    const auto ticket = begin(m_testSlot);
    E::TestAnswer answer;
    try {
        // The form is tested as saved: a failed save stops before the test.
        QCoro::Task<QStringList> saving = saveMerged(edited, base);
        co_await saving;
        if (!ticket)
            co_return;
        // Saved: the form as sent is no longer unsaved work.
        if (formBody() == edited)
            m_base = edited;
        QCoro::Task<Json> testing = m_api.settings().testErpConnection();
        const Json reply = co_await testing;
        answer = E::testAnswer(reply);
    } catch (const ApiException &e) {
        answer = {false, outcomeUnknown(e) ? SettingsDocSave::unknownText() : StaffRules::failureText(e.message)};
    }
    if (!ticket)
        co_return;
    m_testing = false;
    emit busyChanged();
    m_testOk = answer.ok;
    m_testMessage = answer.message;
    emit testChanged();
}

// ---- queue actions

void ErpConfigViewState::processNow()
{
    // A loaded form is not required, since a push sends nothing from it.
    if (m_pushing || !isOpen())
        return;
    m_pushing = true;
    emit busyChanged();
    launch(doProcessNow());
}

QCoro::Task<> ErpConfigViewState::doProcessNow()
{
    const auto ticket = begin(m_pushSlot);
    ApiService *api = &m_api;
    // The coroutine holds its own share of the key object, which therefore outlives the wait.
    const std::shared_ptr<RequestKey> key = m_pushKey;
    // A push whose answer was lost is sent again under its key first: the queue moves once.
    KeyedWrite push{Json::object(), [api](Json, QString k) { return api->settings().erpProcessNow(std::move(k)); }};
    Json reply;
    std::optional<QString> failure;
    try {
        QCoro::Task<WriteOutcome> pushing = key->write(std::move(push), nullptr);
        WriteOutcome pushed = co_await pushing;
        reply = std::move(pushed.reply);
    } catch (const ApiException &e) {
        failure = outcomeUnknown(e) ? SettingsDocSave::unknownText() : StaffRules::failureText(e.message);
    }
    if (!ticket)
        co_return;
    m_pushing = false;
    emit busyChanged();
    if (failure) {
        toast(*failure, false);
        co_return;
    }
    toast(E::pushText(reply), true);
    // The push moves events between states, so counts and rows are read again.
    launch(load());
}

void ErpConfigViewState::retry(const QString &eventId)
{
    if (!m_retryingId.isEmpty() || !isOpen())
        return;
    // Only an event among the loaded rows and marked retryable is sent; an unknown id or one that
    // is, say, "synced" ends here silently.
    bool dead = false;
    for (const QVariant &row : std::as_const(m_rows)) {
        const QVariantMap map = row.toMap();
        dead = dead || (map.value(QStringLiteral("id")).toString() == eventId && map.value(QStringLiteral("retryable")).toBool());
    }
    if (!dead)
        return;
    // The id doubles as the busy mark, so one retry runs at a time, and the view can tell which
    // row it belongs to.
    m_retryingId = eventId;
    emit busyChanged();
    launch(doRetry(eventId));
}

// The id is taken by value: retry() holds just a reference, which need not outlive the coroutine's
// first wait.
QCoro::Task<> ErpConfigViewState::doRetry(QString eventId)
{
    const auto ticket = begin(m_retrySlot);
    ApiService *api = &m_api;
    const std::shared_ptr<RequestKey> key = m_retryKey;
    Json which = Json::object();
    which["id"] = sstr(eventId);
    const auto sender = [api](Json body, QString k) { return api->settings().erpRetry(qstr(body["id"].get<std::string>()), std::move(k)); };
    // The body names the event (the request itself sends {}): a retry of another event while one's
    // answer is lost sends that one again first, then this one.
    KeyedWrite now{which, sender};
    std::optional<QString> failure;
    try {
        // The callback ignores its arguments and returns this retry, captured by value, so it is
        // what follows once an earlier one is settled.
        QCoro::Task<WriteOutcome> sending = key->write(now, [now](const Json &, const Json &) { return std::optional<KeyedWrite>(now); });
        co_await sending;
    } catch (const ApiException &e) {
        failure = outcomeUnknown(e) ? SettingsDocSave::unknownText() : StaffRules::failureText(e.message);
    }
    if (!ticket)
        co_return;
    m_retryingId.clear();
    emit busyChanged();
    if (failure) {
        toast(*failure, false);
        co_return;
    }
    // Success has no toast; the reloaded rows show the event's new state.
    launch(load());
}
