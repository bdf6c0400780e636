/*
 * Saves one person's edits to a settings document by reading the current copy, merging the edits
 * into it and writing the result under a request key. save() first repeats an earlier request
 * whose outcome is still unknown, then takes the diff once and lays it onto the fresh copy, again
 * after each stale refusal within a fixed number of tries. m_earlier and the doubt held by m_key
 * belong together: the first says what was sent, the second whether its outcome is open. The
 * helpers find changes whose row has vanished, so these are reported as lost and not as clashes.
 */
#include "services/settings_doc_save.h"

#include "api_client.h"
#include "l10n.h"

namespace {

bool isIdStep(const Json &step) { return step.is_object(); }

// The entry a path leads to in `doc`, or null.
const Json *entryAt(const Json &doc, const Json &path, size_t steps, const std::string &idKey)
{
    // Follows only the first `steps` steps, so a caller can test a row on the way without going on
    // to the field inside it.
    const Json *node = &doc;
    for (size_t i = 0; i < steps; ++i) {
        const Json &step = path[i];
        if (isIdStep(step)) {
            if (!node->is_array())
                return nullptr;
            const Json *found = nullptr;
            for (const Json &entry : *node) {
                const auto id = entry.is_object() ? entry.find(idKey) : entry.end();
                if (entry.is_object() && id != entry.end() && *id == step["id"]) {
                    found = &entry;
                    break;
                }
            }
            if (!found)
                return nullptr;
            node = found;
        } else {
            if (!node->is_object())
                return nullptr;
            const auto it = node->find(step.get<std::string>());
            if (it == node->end())
                return nullptr;
            node = &*it;
        }
    }
    return node;
}

// A path as SaveMerge::conflicts names it ("tiers[t2].name").
QString pathText(const Json &path)
{
    QString out;
    for (const Json &step : path) {
        if (isIdStep(step)) {
            const Json &id = step["id"];
            out += QLatin1Char('[') + QString::fromStdString(id.is_string() ? id.get<std::string>() : id.dump())
                + QLatin1Char(']');
        } else {
            if (!out.isEmpty())
                out += QLatin1Char('.');
            out += QString::fromStdString(step.get<std::string>());
        }
    }
    return out;
}

// Changes made inside a row that is gone from `current`: SaveMerge::apply drops them.
QStringList lostChanges(const Json &current, const SaveMerge::Changes &changes, const SaveMerge::Options &options)
{
    QStringList out;
    for (const SaveMerge::Change &change : changes) {
        // The last step is left out, because a change that adds, replaces or removes a row itself
        // still has a place to go. For rows[r2].text the check runs on the first two steps, rows
        // and r2.
        for (size_t i = 0; i + 1 < change.path.size(); ++i) {
            if (isIdStep(change.path[i]) && !entryAt(current, change.path, i + 1, options.idKey)) {
                out << pathText(change.path);
                break;
            }
        }
    }
    return out;
}

} // namespace

SettingsDocSave::SettingsDocSave(QString keyPrefix) : m_key(std::move(keyPrefix)) {}

QString SettingsDocSave::unknownText()
{
    return t(QStringLiteral("Chưa rõ đã lưu hay chưa (mất phản hồi). Bấm lưu lại: lần lưu trước được gửi lại đúng như cũ, không ghi hai lần."));
}

QCoro::Task<SettingsDocSave::Outcome> SettingsDocSave::save(Json base, Json edited, Way way)
{
    // A flag of its own is needed because save() also waits on the read, when m_key has no write
    // running.
    if (m_running)
        throw ApiException(t(QStringLiteral("Đang gửi yêu cầu trước, vui lòng chờ")), -1);
    m_running = true;
    struct Running {
        bool &flag;
        ~Running() { flag = false; }
    } running{m_running};

    Outcome out;
    if (m_earlier && m_key.inDoubt()) {
        // Settle the save whose reply was lost: the very request again, under its key.
        const Earlier earlier = *m_earlier;
        bool landed = false;
        try {
            // The body is the one sent before and no place is given, so write() sees an equal
            // request and sends it under the old key. Its rebase is not consulted, hence nullptr.
            KeyedWrite again{earlier.body, way.send};
            QCoro::Task<WriteOutcome> repeating = m_key.write(std::move(again), nullptr);
            WriteOutcome repeated = co_await repeating;
            out.reply = std::move(repeated.reply);
            landed = true;
        } catch (const ApiException &e) {
            if (outcomeUnknown(e))
                throw;
            // Refused: it changed nothing, and this press goes as if it had never been sent.
        }
        // Reached on success and on refusal alike; an unknown outcome has left by the throw with
        // m_earlier kept.
        m_earlier.reset();
        if (landed) {
            out.earlierLanded = true;
            out.saved = earlier.saved;
            // Say A was changed to B, the reply was lost, and the field now reads C. Measured from
            // B, the server's B is no clash; measured from A it would look like another person's
            // change.
            base = earlier.edited;
            if (SaveMerge::diff(base, edited, way.options).empty())
                co_return out;
        }
    }

    const SaveMerge::Changes changes = SaveMerge::diff(base, edited, way.options);
    QCoro::Task<Json> reading = way.read();
    Json fresh = co_await reading;
    // Ends only by co_return or a throw. Attempts 0, 1 and 2 may send, and a stale refusal of the
    // third is passed on to the caller.
    for (int attempt = 0;; ++attempt) {
        const Json current = way.view(fresh);
        // Lost places and clashes are worked out anew on each attempt, so the outcome describes
        // the copy that was merged onto last.
        out.lost = lostChanges(current, changes, way.options);
        out.clashes.clear();
        for (const QString &place : SaveMerge::conflicts(base, current, changes, way.options))
            if (!out.lost.contains(place))
                out.clashes << place;
        Json merged = SaveMerge::apply(current, changes, way.options);
        Json body = way.body(merged, fresh);
        // Set before the send, so the request can be repeated if its reply is lost. If way.body
        // throws, this line is not reached and nothing is left to settle.
        m_earlier = Earlier{body, edited, merged};
        try {
            KeyedWrite write{std::move(body), way.send};
            QCoro::Task<WriteOutcome> writing = m_key.write(std::move(write), nullptr);
            WriteOutcome written = co_await writing;
            m_earlier.reset();
            out.saved = std::move(merged);
            out.reply = std::move(written.reply);
            co_return out;
        } catch (const ApiException &e) {
            if (outcomeUnknown(e))
                throw; // kept in doubt: the next press sends it again first
            // A definite refusal has already ended the key's doubt inside write(), so the next
            // attempt goes under a new key.
            m_earlier.reset();
            // Another save came between the read and this one: the changes go onto its copy.
            if (!isStaleSave(e) || attempt >= 2)
                throw;
            // The refusal carries the server's copy, so the next attempt merges onto that without
            // another read.
            fresh = e.current;
        }
    }
}
