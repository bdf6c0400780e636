#pragma once
// Saves that never double and never overwrite another person's work (README, "Saves").
// - RequestKey: the key of one press that creates a record or moves money, reused for every retry of
//   that press while its outcome is unknown.
// - SaveMerge: a document save sends only what the person changed, laid onto a fresh read.
// - isStaleSave: the other form, where the save carries the version it was made from and the server
//   refuses a stale one with its current copy.
#include "utils/json.h"

#include <QString>
#include <QStringList>

#include <vector>

class ApiException;

// True when a write's request may have been carried out although no answer came (a time-out, a
// connection lost after sending): read the server's state back before sending anything else.
bool outcomeUnknown(const ApiException &e);

// A save refused because the record changed since it was read; e.current holds the server's copy.
bool isStaleSave(const ApiException &e);

class RequestKey
{
public:
    explicit RequestKey(QString prefix = QStringLiteral("rk_"));

    // The key to send `body` with now: the key of the last send while that send's outcome is unknown
    // and the body is the same; otherwise a new key. The send is in doubt from here until settled.
    QString forSend(const Json &body);
    // The send made with the current key had a definite answer (a reply, or a refusal), or a read-back
    // showed what became of it: the next send gets a new key.
    void answered();
    // The outcome of a failed send: definite refusals are answers, a missing reply keeps the key.
    void settle(const ApiException &e);

    QString current() const { return m_key; }
    // A send whose outcome is not known yet (in flight, or its reply lost).
    bool inDoubt() const { return m_inDoubt; }

    static QString make(const QString &prefix);

private:
    QString m_prefix;
    QString m_key;
    std::string m_sent; // what the key was made for
    bool m_inDoubt = false;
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

} // namespace SaveMerge
