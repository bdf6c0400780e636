/*
 * Gives each write a request key that a retry can reuse, and merges a person's edits into a newer
 * copy of a JSON document. A write takes its key from keyFor(), which marks it in doubt before the
 * send; answered() or settle() ends the doubt once a definite outcome is in, and until then no
 * different request may go. On the merge side, diff() turns two documents into a list of path
 * changes, conflicts() and apply() hold that list against a fresh copy, and inWords() turns the
 * places found into labels. The two halves share no state.
 */
#include "services/save_guard.h"

#include "api_client.h"
#include "l10n.h"

#include <QRegularExpression>
#include <QUuid>

#include <optional>
#include <set>
#include <stdexcept>

// Status 0 stands for no answer at all. The refusal write() raises itself while busy uses -1, so
// it does not count as unknown.
bool outcomeUnknown(const ApiException &e) { return e.statusCode == 0; }

// A 409 without a copy counts as an ordinary refusal, since the caller would have nothing to lay
// its changes onto.
bool isStaleSave(const ApiException &e) { return e.statusCode == 409 && !e.current.is_null(); }

RequestKey::RequestKey(QString prefix) : m_prefix(std::move(prefix)) {}

QString RequestKey::make(const QString &prefix)
{
    return prefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString RequestKey::forSend(const Json &body) { return keyFor(body.dump()); }

QString RequestKey::keyFor(std::string sent)
{
    // The key is empty before the first send, so an unset m_sent is never taken for a match.
    const bool same = !m_key.isEmpty() && m_sent == sent;
    if (m_inDoubt && !same)
        throw std::logic_error("a write went out while an earlier one is in doubt: settle it first");
    // Past the check above, a key in doubt belongs to this very request and is returned again.
    // With nothing in doubt a new key is made even for an equal body: saving "A", getting an
    // answer and saving "A" again are two writes with two keys.
    if (!m_inDoubt || !same) {
        m_key = make(m_prefix);
        m_sent = std::move(sent);
    }
    // Doubt starts before the request leaves, so the key stays in place however the send ends,
    // until answered() or settle() clears it.
    m_inDoubt = true;
    return m_key;
}

void RequestKey::answered()
{
    m_inDoubt = false;
    m_pending.reset();
}

void RequestKey::settle(const ApiException &e)
{
    if (!outcomeUnknown(e))
        answered();
}

QCoro::Task<WriteOutcome> RequestKey::write(KeyedWrite now, Rebase rebase)
{
    if (m_sending)
        throw ApiException(t(QStringLiteral("Đang gửi yêu cầu trước, vui lòng chờ")), -1);
    m_sending = true;
    // Clears the flag on every way out, co_return and exceptions alike. It refers to a member, so
    // this object must outlive the running coroutine.
    struct Running {
        bool &flag;
        ~Running() { flag = false; }
    } running{m_sending};

    // A request as sent: its body, and its place when it names one.
    const auto sentOf = [](const KeyedWrite &w) {
        // dump() escapes line breaks inside strings, so the body adds no raw newline and the last
        // one marks where the place ends. Without a place the text is the bare body, the form
        // forSend() and madeFor() compare.
        return w.to.isEmpty() ? w.body.dump() : w.to.toStdString() + '\n' + w.body.dump();
    };
    WriteOutcome out;
    // Only a different request enters here. An equal one goes straight to keyFor(), which hands
    // back the same key, so that send is itself the repeat.
    if (m_inDoubt && m_pending && m_sent != sentOf(now)) {
        // Settle the earlier press first: the very same request under its key.
        const KeyedWrite earlier = *m_pending;
        const QString key = m_key;
        std::optional<Json> landed;
        try {
            Json reply = co_await earlier.send(earlier.body, key);
            landed = std::move(reply);
        } catch (const ApiException &e) {
            // A refusal ends the doubt, which lets keyFor() below accept the new request. An
            // unknown outcome leaves the key and the pending write untouched for the next press.
            settle(e);
            if (outcomeUnknown(e))
                throw;
            // Refused: it made nothing, so this press goes as it is.
        }
        if (landed) {
            // Has to come before keyFor(): with the key still in doubt, the different body of the
            // rebased write would make it throw.
            answered();
            out.earlierLanded = true;
            // A null rebase counts as nothing more to send: `now` is not sent, and the caller gets
            // the earlier reply with earlierLanded set.
            std::optional<KeyedWrite> next = rebase ? rebase(earlier.body, *landed) : std::nullopt;
            if (!next) {
                out.reply = std::move(*landed);
                co_return out;
            }
            now = std::move(*next);
        }
    }
    const QString key = keyFor(sentOf(now));
    // Kept with its sender so that a later press with other content can repeat it. After a rebase
    // this is the edit, not the write the caller passed in.
    m_pending = now;
    try {
        Json reply = co_await now.send(now.body, key);
        out.reply = std::move(reply);
    } catch (const ApiException &e) {
        settle(e);
        throw;
    }
    answered();
    co_return out;
}

namespace SaveMerge {
namespace {

// Equal as documents: object keys in any order, 1 and 1.0 alike.
bool same(const Json &a, const Json &b)
{
    // With equal sizes, finding each key of one side in the other proves the key sets equal, so
    // one pass is enough.
    if (a.is_object() && b.is_object()) {
        if (a.size() != b.size())
            return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            const auto other = b.find(it.key());
            if (other == b.end() || !same(it.value(), *other))
                return false;
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (!same(a[i], b[i]))
                return false;
        }
        return true;
    }
    return a == b;
}

bool isIdStep(const Json &step) { return step.is_object(); }

// A list merged entry by entry: every entry an object with a unique, non-null id.
bool isIdList(const Json &list, const Options &options)
{
    // An empty array passes, because the loop below finds no entry to reject.
    if (options.idKey.empty() || !list.is_array())
        return false;
    std::set<std::string> seen;
    for (const Json &entry : list) {
        if (!entry.is_object())
            return false;
        const auto id = entry.find(options.idKey);
        if (id == entry.end() || id->is_null() || id->is_structured())
            return false;
        // Ids are compared in dumped form, so the string "1" and the number 1 are two different
        // ids.
        if (!seen.insert(id->dump()).second)
            return false;
    }
    return true;
}

std::optional<size_t> indexOfId(const Json &list, const Json &id, const Options &options)
{
    for (size_t i = 0; i < list.size(); ++i) {
        const Json &entry = list[i];
        if (!entry.is_object())
            continue;
        const auto it = entry.find(options.idKey);
        if (it != entry.end() && same(*it, id))
            return i;
    }
    return std::nullopt;
}

Json idStep(const Json &id)
{
    Json step = Json::object();
    // The field is "id" whatever idKey names, so code that reads a path needs no options to
    // recognise the step.
    step["id"] = id;
    return step;
}

Json extended(const Json &path, Json step)
{
    Json out = path;
    out.push_back(std::move(step));
    return out;
}

void diffInto(const Json &base, const Json &edited, const Json &path, const Options &options, Changes &out)
{
    if (same(base, edited))
        return;
    if (base.is_object() && edited.is_object()) {
        for (auto it = edited.begin(); it != edited.end(); ++it) {
            const auto was = base.find(it.key());
            if (was == base.end())
                out.push_back({extended(path, it.key()), false, it.value(), nullptr});
            else
                diffInto(*was, it.value(), extended(path, it.key()), options, out);
        }
        for (auto it = base.begin(); it != base.end(); ++it) {
            if (!edited.contains(it.key()))
                out.push_back({extended(path, it.key()), true, nullptr, nullptr});
        }
        return;
    }
    // A list that was empty and gains entries with ids is merged entry by entry. A list that
    // becomes empty is not: it falls through to a single change that sets the whole list to [].
    const bool baseListed = isIdList(base, options) || (base.is_array() && base.empty());
    if (base.is_array() && baseListed && isIdList(edited, options) && !edited.empty()) {
        const std::string &key = options.idKey;
        // The entries both hold must keep their order, or the edit is a new order: the whole list.
        std::vector<std::string> keptBase, keptEdited;
        // From a, b, c to a, x, c both kept lists are a, c, so the edit becomes "add x after a"
        // and "remove b". From a, b to b, a they differ, and the whole list goes as one value.
        for (const Json &entry : base) {
            if (indexOfId(edited, entry[key], options))
                keptBase.push_back(entry[key].dump());
        }
        for (const Json &entry : edited) {
            if (indexOfId(base, entry[key], options))
                keptEdited.push_back(entry[key].dump());
        }
        if (keptBase != keptEdited) {
            out.push_back({path, false, edited, nullptr});
            return;
        }
        // Follows the edited order, so a run of new entries chains: in a, x, y, x is placed after
        // a and y after x. apply() relies on x coming first in the list of changes.
        Json previous = nullptr;
        for (const Json &entry : edited) {
            const Json &id = entry[key];
            if (const auto at = indexOfId(base, id, options))
                diffInto(base[*at], entry, extended(path, idStep(id)), options, out);
            else
                out.push_back({extended(path, idStep(id)), false, entry, previous});
            previous = id;
        }
        for (const Json &entry : base) {
            if (!indexOfId(edited, entry[key], options))
                out.push_back({extended(path, idStep(entry[key])), true, nullptr, nullptr});
        }
        return;
    }
    // Scalars, values of different kinds and lists without usable ids are replaced whole. At the
    // top level the path is empty, which apply() takes as the entire document.
    out.push_back({path, false, edited, nullptr});
}

// The value at a path, or null when it is not there.
const Json *find(const Json &doc, const Json &path, const Options &options)
{
    // The result points into `doc` and lives no longer than it. A stored JSON null gives a valid
    // pointer, so conflicts() can tell it from a missing place.
    const Json *node = &doc;
    for (const Json &step : path) {
        if (isIdStep(step)) {
            if (!node->is_array())
                return nullptr;
            const auto at = indexOfId(*node, step["id"], options);
            if (!at)
                return nullptr;
            node = &(*node)[*at];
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

QString pathText(const Json &path)
{
    QString out;
    for (const Json &step : path) {
        if (isIdStep(step)) {
            const Json &id = step["id"];
            out += QLatin1Char('[') + QString::fromStdString(id.is_string() ? id.get<std::string>() : id.dump())
                + QLatin1Char(']');
        } else {
            // A dot goes only before an object key that is not the first step, since entry ids
            // carry their own brackets.
            if (!out.isEmpty())
                out += QLatin1Char('.');
            out += QString::fromStdString(step.get<std::string>());
        }
    }
    return out;
}

} // namespace

Changes diff(const Json &base, const Json &edited, const Options &options)
{
    Changes out;
    diffInto(base, edited, Json::array(), options, out);
    return out;
}

Json apply(Json fresh, const Changes &changes, const Options &options)
{
    // The order matters: a later change may name an entry that an earlier one inserted.
    for (const Change &change : changes) {
        if (change.path.empty()) {
            fresh = change.removed ? Json() : change.value;
            continue;
        }
        Json *node = &fresh;
        bool lost = false;
        // Stops one step short, so `node` ends as the container that the last step is set in or
        // removed from.
        for (size_t i = 0; i + 1 < change.path.size() && !lost; ++i) {
            const Json &step = change.path[i];
            if (isIdStep(step)) {
                // Inside an entry another person removed: the change has nowhere to go.
                const auto at = node->is_array() ? indexOfId(*node, step["id"], options) : std::nullopt;
                if (!at)
                    lost = true;
                else
                    node = &(*node)[*at];
            } else {
                // operator[] below creates a missing key as null, and the next turn makes an
                // object of it, so a nested value can be set where the fresh copy has no parent
                // yet.
                if (!node->is_object())
                    *node = Json::object();
                node = &(*node)[step.get<std::string>()];
            }
        }
        if (lost)
            continue;
        const Json &last = change.path.back();
        if (isIdStep(last)) {
            if (!node->is_array())
                *node = Json::array();
            // An added entry whose id the fresh copy already holds replaces that entry instead of
            // doubling it, and a removal of one already gone does nothing.
            const auto at = indexOfId(*node, last["id"], options);
            if (change.removed) {
                if (at)
                    node->erase(node->begin() + std::ptrdiff_t(*at));
            } else if (at) {
                (*node)[*at] = change.value;
            } else {
                // With fresh entries a, z, b and x added after a, the index is 1 and the result a,
                // x, z, b. If a is gone too, x goes to the end.
                size_t where = 0;
                if (!change.after.is_null()) {
                    const auto before = indexOfId(*node, change.after, options);
                    where = before ? *before + 1 : node->size();
                }
                node->insert(node->begin() + std::ptrdiff_t(where), change.value);
            }
            continue;
        }
        const std::string key = last.get<std::string>();
        if (change.removed) {
            if (node->is_object())
                node->erase(key);
            continue;
        }
        if (!node->is_object())
            *node = Json::object();
        (*node)[key] = change.value;
    }
    return fresh;
}

QStringList conflicts(const Json &base, const Json &fresh, const Changes &changes, const Options &options)
{
    QStringList out;
    for (const Change &change : changes) {
        const Json *was = find(base, change.path, options);
        const Json *now = find(fresh, change.path, options);
        const bool otherChanged = (was == nullptr) != (now == nullptr) || (was && now && !same(*was, *now));
        if (!otherChanged)
            continue;
        // Both sides reaching the same result is no conflict: with base 5 and fresh 7, a change to
        // 7 is passed over and a change to 6 is reported.
        const bool agrees = change.removed ? now == nullptr : (now && same(*now, change.value));
        if (!agrees)
            out << pathText(change.path);
    }
    return out;
}

QStringList topKeys(const Changes &changes)
{
    QStringList out;
    for (const Change &change : changes) {
        // A change of the whole document, or of an entry in a top-level list, has no top-level key
        // to name.
        if (change.path.empty() || isIdStep(change.path[0]))
            continue;
        const QString key = QString::fromStdString(change.path[0].get<std::string>());
        if (!out.contains(key))
            out << key;
    }
    return out;
}

QStringList inWords(const QStringList &paths, const QHash<QString, QString> &labels)
{
    static const QRegularExpression idStep(QStringLiteral("\\[[^\\]]*\\]"));
    QStringList out;
    for (const QString &path : paths) {
        QString place = path;
        place.remove(idStep);
        QString name;
        for (;;) {
            const auto it = labels.constFind(place);
            if (it != labels.constEnd()) {
                name = t(it.value());
                break;
            }
            const qsizetype dot = place.lastIndexOf(QLatin1Char('.'));
            if (dot < 0)
                break;
            place.truncate(dot);
        }
        if (name.isEmpty())
            name = t(QStringLiteral("một thông tin khác"));
        // Compared after translation, so places in different rows that share a label give one
        // name.
        if (!out.contains(name))
            out << name;
    }
    return out;
}

} // namespace SaveMerge
