#include "print_template_saver.h"

#include "api_client.h"
#include "l10n.h"
#include "platform/machine_interfaces.h"
#include "models/print_config.h"
#include "services/api/settings_api.h"
#include "services/api_service.h"
#include "services/pending_saves.h"
#include "services/launch.h"
#include "utils/json_read.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaMethod>
#include <QTimer>
#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <optional>
#include <set>

namespace {

const char *mediaKeyOf(const QString &kind) { return kind == u"bill" ? "bill" : "labels"; }

// The parts one save of a kind carries, as one document for the merge.
Json saveParts(const Json &templ, const Json &media, const QString &printLang)
{
    Json out = Json::object();
    out["template"] = templ;
    out["media"] = media.is_object() ? media : Json::object();
    out["printLang"] = sstr(printLang);
    return out;
}

std::set<std::string> rowIdsOf(const Json &templ)
{
    std::set<std::string> out;
    const Json &rows = at(templ, "rows");
    if (rows.is_array())
        for (const Json &row : rows)
            if (const Json &id = at(row, "id"); id.is_string())
                out.insert(id.get<std::string>());
    return out;
}

// The server's template of the kind to lay the person's changes onto. A stored one whose rows share no
// id with the person's starting point (none stored yet, a legacy one without ids, one the designer
// replaces with the standard template) cannot be matched row by row: the starting point stands for it,
// so the person's whole template goes.
Json serverTemplate(const Json &server, const QString &kind, const Json &base)
{
    const Json &stored = at(at(server, "templates"), sstr(kind).c_str());
    if (!stored.is_object())
        return base;
    const std::set<std::string> storedIds = rowIdsOf(stored);
    for (const std::string &id : rowIdsOf(base))
        if (storedIds.count(id))
            return stored;
    return base;
}

qint64 revisionOf(const Json &config)
{
    const Json &revision = at(config, "revision");
    return revision.is_number_integer() ? revision.get<qint64>() : 0;
}

QString withoutExceptionPrefix(QString text)
{
    if (const qsizetype prefix = text.indexOf(QLatin1String("Exception: ")); prefix >= 0)
        text.remove(prefix, 11);
    return text;
}

// One saver per service; kept while it sends or holds an unsaved edit.
QHash<ApiService *, std::weak_ptr<PrintTemplateSaver>> &saversByApi()
{
    static QHash<ApiService *, std::weak_ptr<PrintTemplateSaver>> map;
    return map;
}

// Savers holding a snapshot handed over and not sent yet: kept until they send it.
QHash<PrintTemplateSaver *, std::shared_ptr<PrintTemplateSaver>> &handedOver()
{
    static QHash<PrintTemplateSaver *, std::shared_ptr<PrintTemplateSaver>> map;
    return map;
}

// Savers holding an unsaved edit, kept for the next designer whoever else lets go.
QHash<PrintTemplateSaver *, std::shared_ptr<PrintTemplateSaver>> &keptSavers()
{
    static QHash<PrintTemplateSaver *, std::shared_ptr<PrintTemplateSaver>> map;
    return map;
}

} // namespace

QCoro::Task<> PrintTemplateSaver::finishSaver(std::weak_ptr<PrintTemplateSaver> weak)
{
    if (const auto saver = weak.lock())
        co_await saver->whenIdle();
}

Json PrintTemplateSnapshot::body() const
{
    Json out = Json::object();
    out["kind"] = sstr(kind);
    out["template"] = templ;
    out["printLang"] = sstr(printLang);
    if (kind == u"bill")
        out["bill"] = bill;
    else
        out["labels"] = labels;
    return out;
}

PrintTemplateSaver::PrintTemplateSaver(ApiService &api) : m_api(&api) {}

PrintTemplateSaver::~PrintTemplateSaver()
{
    if (m_pendingId)
        PendingSaves::remove(m_pendingId);
}

std::shared_ptr<PrintTemplateSaver> PrintTemplateSaver::forApi(ApiService &api)
{
    if (auto alive = saversByApi().value(&api).lock())
        return alive;
    std::shared_ptr<PrintTemplateSaver> made(new PrintTemplateSaver(api), [](PrintTemplateSaver *saver) {
        // Let go while the process ends (a static holder): left to the process, nothing is sent.
        if (QCoreApplication::instance() && !QCoreApplication::closingDown())
            saver->deleteLater();
    });
    saversByApi().insert(&api, made);
    QObject::connect(&api, &QObject::destroyed, made.get(), [key = &api, saver = made.get()] {
        saversByApi().remove(key);
        keptSavers().remove(saver);
        handedOver().remove(saver);
    });
    // Sign-out and quit wait for what it still sends.
    const std::weak_ptr<PrintTemplateSaver> weak = made;
    made->m_pendingId = PendingSaves::add([weak] { return finishSaver(weak); });
    return made;
}

void PrintTemplateSaver::rebase(const Json &printConfig)
{
    m_base = Json::object();
    m_base["templates"] = Json::object();
    m_base["bill"] = printCopyMap(at(printConfig, "bill"));
    m_base["labels"] = printCopyMap(at(printConfig, "labels"));
    m_base["printLang"] = sstr(printText(at(printConfig, "printLang")));
    m_server = printCopyMap(printConfig);
}

void PrintTemplateSaver::baseTemplate(const QString &kind, const Json &templ)
{
    Json &templates = m_base["templates"];
    if (!templates.is_object())
        templates = Json::object();
    const std::string key = sstr(kind);
    if (!templates.contains(key))
        templates[key] = templ;
}

QList<PrintTemplateUnsaved> PrintTemplateSaver::takeUnsaved()
{
    QList<PrintTemplateUnsaved> out = m_unsaved.values();
    m_unsaved.clear();
    keptSavers().remove(this);
    return out;
}

void PrintTemplateSaver::applyUnsaved(const PrintTemplateUnsaved &unsaved, Json &templ, Json &media, QString &printLang)
{
    const Json merged = SaveMerge::apply(saveParts(templ, media, printLang), unsaved.changes);
    templ = merged["template"];
    media = merged["media"];
    printLang = printText(merged["printLang"]);
}

SaveMerge::Changes PrintTemplateSaver::changesOf(const PrintTemplateSnapshot &snapshot) const
{
    const char *mediaKey = mediaKeyOf(snapshot.kind);
    const Json &baseTemplate = at(at(m_base, "templates"), sstr(snapshot.kind).c_str());
    const Json base = saveParts(baseTemplate.is_object() ? baseTemplate : Json::object(), at(m_base, mediaKey),
                                printText(at(m_base, "printLang")));
    const Json &media = snapshot.kind == u"bill" ? snapshot.bill : snapshot.labels;
    return SaveMerge::diff(base, saveParts(snapshot.templ, media, snapshot.printLang));
}

void PrintTemplateSaver::queue(PrintTemplateSnapshot snapshot)
{
    // The newest media and language are the ones chosen: waiting snapshots carry them too (the
    // labels are shared by three kinds, the language by all).
    for (PrintTemplateSnapshot &waiting : m_waiting) {
        waiting.printLang = snapshot.printLang;
        waiting.bill = snapshot.bill;
        waiting.labels = snapshot.labels;
    }
    const auto same = std::find_if(m_waiting.begin(), m_waiting.end(),
                                   [&snapshot](const PrintTemplateSnapshot &w) { return w.kind == snapshot.kind; });
    if (same != m_waiting.end())
        *same = std::move(snapshot);
    else
        m_waiting.push_back(std::move(snapshot));
}

void PrintTemplateSaver::submit(PrintTemplateSnapshot snapshot)
{
    queue(std::move(snapshot));
    if (!m_busy)
        startDrain();
}

void PrintTemplateSaver::handOver(PrintTemplateSnapshot snapshot)
{
    const bool start = !m_busy && m_waiting.empty();
    queue(std::move(snapshot));
    if (!start)
        return;
    // Kept until the loop turns and it is sent; a process ending meanwhile sends nothing.
    handedOver().insert(this, shared_from_this());
    const std::weak_ptr<PrintTemplateSaver> weak = weak_from_this();
    QTimer::singleShot(0, this, [weak] {
        const std::shared_ptr<PrintTemplateSaver> self = weak.lock();
        if (self && !self->m_busy && !self->m_waiting.empty())
            self->startDrain();
    });
}

void PrintTemplateSaver::startDrain()
{
    m_busy = true;
    const std::shared_ptr<PrintTemplateSaver> self = shared_from_this();
    handedOver().remove(this);
    launch(drain(self));
}

QCoro::Task<> PrintTemplateSaver::whenIdle()
{
    // Held across the wait: the last holder may let go meanwhile.
    const std::shared_ptr<PrintTemplateSaver> self = shared_from_this();
    // A snapshot handed over and not started yet goes now.
    if (!self->m_busy && !self->m_waiting.empty())
        self->startDrain();
    while (self->m_busy)
        co_await qCoro(self.get(), &PrintTemplateSaver::idle);
}

Json PrintTemplateSaver::mergedBody(const QString &kind, const SaveMerge::Changes &changes,
                                    QStringList *overwritten) const
{
    const char *mediaKey = mediaKeyOf(kind);
    const std::string kindKey = sstr(kind);
    const Json &baseTemplate = at(at(m_base, "templates"), kindKey.c_str());
    const Json base = saveParts(baseTemplate.is_object() ? baseTemplate : Json::object(), at(m_base, mediaKey),
                                printText(at(m_base, "printLang")));
    const Json fresh = saveParts(serverTemplate(m_server, kind, base["template"]), at(m_server, mediaKey),
                                 printText(at(m_server, "printLang")));
    const Json merged = SaveMerge::apply(fresh, changes);
    *overwritten = SaveMerge::conflicts(base, fresh, changes);
    Json body = Json::object();
    body["kind"] = kindKey;
    body["template"] = merged["template"];
    body["printLang"] = merged["printLang"];
    body[mediaKey] = merged["media"];
    body["base_revision"] = revisionOf(m_server);
    return body;
}

QCoro::Task<Json> PrintTemplateSaver::send(QString kind, SaveMerge::Changes changes, QStringList *overwritten)
{
    const std::shared_ptr<PrintTemplateSaver> self = shared_from_this();
    // Refused as stale: laid onto the copy the refusal carried, a few times at most.
    for (int attempt = 0;; ++attempt) {
        if (!m_api)
            throw ApiException(QStringLiteral("Không lưu được mẫu in"));
        if (!m_server.is_object()) {
            // A reply that never came: what became of it is read before anything else is sent.
            auto reading = m_api->settings().getAppSettings();
            const Json document = co_await reading;
            m_server = printCopyMap(at(document, "print_config"));
            // Settled by the read: the next save carries the revision just read, so the lost one, should
            // it still land, makes the server refuse this one as stale rather than be undone by it.
            m_key.answered();
        }
        Json body = mergedBody(kind, changes, overwritten);
        const QString key = m_key.forSend(body);
        std::optional<ApiException> failure;
        try {
            auto saving = m_api->settings().autoSavePrintTemplate(std::move(body), key);
            Json reply = co_await saving;
            m_key.answered();
            co_return reply;
        } catch (const ApiException &e) {
            failure = e;
        }
        m_key.settle(*failure);
        if (isStaleSave(*failure) && attempt < 3) {
            m_server = printCopyMap(failure->current);
            continue;
        }
        if (outcomeUnknown(*failure))
            m_server = Json();
        throw *failure;
    }
}

QCoro::Task<> PrintTemplateSaver::drain(std::shared_ptr<PrintTemplateSaver> self)
{
    // Whatever ends the loop (a failure other than the server's included), the saver is idle after.
    struct IdleAtEnd
    {
        PrintTemplateSaver *saver;
        ~IdleAtEnd()
        {
            saver->m_waiting.clear();
            saver->m_busy = false;
            emit saver->idle();
        }
    } idleAtEnd{self.get()};
    while (!self->m_waiting.empty()) {
        const PrintTemplateSnapshot snapshot = std::move(self->m_waiting.front());
        self->m_waiting.pop_front();
        emit self->sending(snapshot.kind);
        PrintTemplateSaveResult result;
        result.kind = snapshot.kind;
        result.printLang = snapshot.printLang;
        const SaveMerge::Changes changes = self->changesOf(snapshot);
        try {
            auto saving = self->send(snapshot.kind, changes, &result.overwritten);
            const Json reply = co_await saving;
            result.ok = true;
            result.config = printCopyMap(at(reply, "print_config"));
            // The person's copy is now in step with the server: later saves send what changes after it.
            Json &base = self->m_base;
            if (!base["templates"].is_object())
                base["templates"] = Json::object();
            base["templates"][sstr(snapshot.kind)] = snapshot.templ;
            base[mediaKeyOf(snapshot.kind)] = snapshot.kind == u"bill" ? snapshot.bill : snapshot.labels;
            base["printLang"] = sstr(snapshot.printLang);
            if (!result.config.empty())
                self->m_server = result.config;
            else
                self->m_server = Json(); // the reply does not say what is stored now
            self->m_unsaved.remove(snapshot.kind);
            if (self->m_unsaved.isEmpty())
                keptSavers().remove(self.get());
        } catch (const ApiException &e) {
            result.error = withoutExceptionPrefix(e.message);
        }
        result.more = !self->m_waiting.empty();
        result.kindWaits = std::any_of(self->m_waiting.begin(), self->m_waiting.end(),
                                       [&result](const PrintTemplateSnapshot &w) { return w.kind == result.kind; });
        if (!result.ok && !result.kindWaits) {
            PrintTemplateUnsaved unsaved;
            unsaved.kind = snapshot.kind;
            unsaved.changes = changes;
            self->m_unsaved.insert(snapshot.kind, unsaved);
            keptSavers().insert(self.get(), self);
        }
        // No designer shows it (it was left or refreshed): the root's toast says it, and the edit
        // waits for the next designer.
        if (!result.ok && !self->isSignalConnected(QMetaMethod::fromSignal(&PrintTemplateSaver::replied))) {
            const QString message = t(QStringLiteral("Không lưu được mẫu in: %1")).arg(result.error);
            if (Machine::toast)
                Machine::toast(message, true);
            emit self->unheardFailure(message);
        }
        emit self->replied(result);
    }
}
