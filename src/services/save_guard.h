#pragma once
// Saves that never double and never overwrite another person's work (README, "Saves").
// - RequestKey: the key of one press that writes, reused for every retry of that press while its
//   outcome is unknown; write() settles an unknown outcome before anything else is sent.
// - SaveMerge: a document save sends only what the person changed, laid onto a fresh read.
// - isStaleSave: the other form, where the save carries the version it was made from and the server
//   refuses a stale one with its current copy.
#include "utils/json.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class ApiException;

// True when a write's request may have been carried out although no answer came (a time-out, a
// connection lost after sending): read the server's state back before sending anything else.
bool outcomeUnknown(const ApiException &e);

// A save refused because the record changed since it was read; e.current holds the server's copy.
bool isStaleSave(const ApiException &e);

// One write of a press: what it carries and how it goes to the server under a request key (the
// endpoint, as a call). A create and the update it may become are two writes.
struct KeyedWrite {
    using Sender = std::function<QCoro::Task<Json>(Json body, QString key)>;
    Json body;
    Sender send;
    // Where it goes, when one key serves writes to several records or endpoints whose bodies can be
    // alike ("cancel|onl-0001"): two writes are the same request only when body and place match.
    QString to;
};

// What a press's write came to.
struct WriteOutcome {
    Json reply; // the answer to the write that was sent last (or to the earlier one, when it held it all)
    // An earlier press whose reply was lost turned out to have landed; this press then went as an edit of
    // what it made (or not at all, when the rebase said nothing more was needed).
    bool earlierLanded = false;
};

class RequestKey
{
public:
    // Given the earlier write that turned out to have landed (its body and the server's answer to it):
    // the write to send now, an edit of what that made; nullopt when nothing more is to be sent.
    using Rebase = std::function<std::optional<KeyedWrite>(const Json &earlierBody, const Json &earlierReply)>;

    explicit RequestKey(QString prefix = QStringLiteral("rk_"));

    // The rule every write of a press goes through: while an earlier write's outcome is unknown, that very
    // write is repeated first, with its body and its key (the server answers a repeat with the first
    // answer). Then:
    // - the same body as the earlier one: that repeat is this press's write;
    // - the earlier landed: `rebase` makes this press an edit of what it made (a create becomes an update of
    //   the record, an update goes on from the version it moved to), sent under a new key;
    // - the earlier was refused: `now` goes under a new key;
    // - the repeat's outcome is unknown again: its ApiException is thrown and nothing else is sent.
    // A key is never sent with another body than the one it was made for. A second write while one runs is
    // refused (statusCode -1) and sends nothing.
    QCoro::Task<WriteOutcome> write(KeyedWrite now, Rebase rebase);

    // The lower steps, for callers whose write is a single body that never changes while in doubt (a
    // queue that repeats its one request, a press without fields). The key to send `body` with now: the
    // key of the last send while that send's outcome is unknown and the body is the same, otherwise a new
    // key. Throws std::logic_error when a different body would go while a send is in doubt: that send must
    // be settled first (write()).
    QString forSend(const Json &body);
    // The send made with the current key had a definite answer (a reply, or a refusal), or a read-back
    // showed what became of it: the next send gets a new key.
    void answered();
    // The outcome of a failed send: definite refusals are answers, a missing reply keeps the key.
    void settle(const ApiException &e);

    QString current() const { return m_key; }
    // The key in doubt was made for this very body: sending it now is a plain retry.
    bool madeFor(const Json &body) const { return !m_key.isEmpty() && m_sent == body.dump(); }
    // A send whose outcome is not known yet (in flight, or its reply lost).
    bool inDoubt() const { return m_inDoubt; }
    bool sending() const { return m_sending; }

    static QString make(const QString &prefix);

private:
    // forSend's rule for a request as sent (its place and body).
    QString keyFor(std::string sent);

    QString m_prefix;
    QString m_key;
    std::string m_sent; // what the key was made for, as sent
    std::optional<KeyedWrite> m_pending; // the write in doubt, when it went through write()
    bool m_inDoubt = false;
    bool m_sending = false;
};

namespace SaveMerge {

// One change of a document: the value at `path` set (or removed). A path step is an object key, or,
// inside a list whose entries all carry a unique `idKey`, that entry's id as {"id": value}.
struct Change {
    Json path = Json::array();
    bool removed = false;
    Json value;
    Json after; // an entry added to a list: the id of the entry it follows (null: first)
};
using Changes = std::vector<Change>;

struct Options {
    // Lists whose entries are objects that all carry this key, unique, are merged entry by entry;
    // other lists are single values. Empty: every list is a single value.
    std::string idKey = "id";
};

// What `edited` changes of `base`.
Changes diff(const Json &base, const Json &edited, const Options &options = {});
// `fresh` with the changes laid on it: keys and entries the changes do not touch keep the fresh value.
// An entry added is placed after the entry it followed in the edit (first when none); a change inside
// an entry another person removed is dropped.
Json apply(Json fresh, const Changes &changes, const Options &options = {});
// The changes that meet another person's change of the same place (base and fresh differ there), as
// dotted paths for a message ("bill.store_name", "rows[r2].text").
QStringList conflicts(const Json &base, const Json &fresh, const Changes &changes, const Options &options = {});
// The top-level keys a list of changes touches (for endpoints that take a partial document).
QStringList topKeys(const Changes &changes);
// Places (as conflicts() gives them) in the person's words: a path's entry ids are dropped
// ("units[u2].ratio" is looked up as "units.ratio", then "units"), the longest labelled prefix names it;
// a place without a label is named as "another field", never by its key. Each name once, in order.
QStringList inWords(const QStringList &paths, const QHash<QString, QString> &labels);

} // namespace SaveMerge
