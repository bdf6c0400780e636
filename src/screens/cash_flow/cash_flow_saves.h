#pragma once
// How the rule and obligation dialogs save: a create or an edit on one endpoint (an edit is the body
// with the record's `id` and the `version` it was read at), every press under its request key. While
// an earlier press's outcome is unknown that very request goes again first; a create that turns out
// to have landed makes this press an edit of the record it made, an edit that landed makes it go on
// from the version it moved to. A save whose outcome is still unknown when its dialog closes is kept
// by the tab, per record, for the dialog opened again on it.
#include "api_client.h"
#include "services/save_guard.h"
#include "utils/json.h"

#include <QHash>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>


namespace CashFlowSaves {

struct Pending {
    std::shared_ptr<RequestKey> key;
    Json form;                  // the dialog's fields as last pressed
    std::optional<Json> record; // the record it edited, or the one its create made
    Json base;                  // that record's fields as read
};
// Per record id, "" for a new one.
using PendingSaves = QHash<QString, Pending>;

struct Outcome {
    Json saved;                 // the record as the server now holds it (after a save that went through)
    std::optional<Json> landed; // an earlier press's record that turned out to have landed
    std::optional<ApiException> failure;
};

// The body of a save: `id` and `version` of `record` (when editing) ahead of the fields.
Json bodyOf(const std::optional<Json> &record, const Json &fields);

// Saves `fields` as a create (no record) or an edit of `record` through `send`, under `key`. The
// server's answer holds the record under `replyKey` ("rule", "obligation").
QCoro::Task<Outcome> save(std::shared_ptr<RequestKey> key, KeyedWrite::Sender send, std::optional<Json> record, Json fields,
                          std::string replyKey);

// A delete of a row from the version it was read at, under the row's key (kept by the tab until the
// outcome is known: a press after a lost reply repeats that very request).
struct Removal {
    QString failure;      // "" when it went through
    bool readBack = true; // the list reads the server again (not after a plain refusal)
};
using Remover = std::function<QCoro::Task<void>(QString id, Json version, QString key)>;
// `unknownText` and `staleText`: what the person is told after a lost reply, or when another person
// changed the row since it was read.
QCoro::Task<Removal> remove(std::shared_ptr<RequestKey> key, QString id, Json version, Remover send, QString unknownText,
                            QString staleText);

} // namespace CashFlowSaves
