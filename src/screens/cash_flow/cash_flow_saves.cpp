/*
 * Builds the bodies of saves and removals and sends them through a RequestKey, which decides what
 * goes out. save() gives it a rebase function for the case where an earlier press has landed;
 * remove() gives none. API failures come back as values in the result, while other exceptions pass
 * through.
 */
#include "cash_flow_saves.h"

#include "cash_flow_values.h"
#include "utils/json_read.h"

namespace CashFlowSaves {

// Record {id "7", version 3} with fields {name "A"} gives {id "7", version 3, name "A"}. Fields
// are written last, so one called id or version would replace the record's.
Json bodyOf(const std::optional<Json> &record, const Json &fields)
{
    Json body = Json::object();
    if (record) {
        body["id"] = sstr(CashFlowValues::s(at(*record, "id")));
        if (const Json &version = at(*record, "version"); !version.is_null())
            body["version"] = version;
    }
    for (auto it = fields.begin(); it != fields.end(); ++it)
        body[it.key()] = it.value();
    return body;
}

QCoro::Task<Outcome> save(std::shared_ptr<RequestKey> key, KeyedWrite::Sender send, std::optional<Json> record, Json fields,
                          std::string replyKey)
{
    Outcome out;
    // Shared with the rebase function, which fills it while the write runs; it is read after that.
    auto landed = std::make_shared<std::optional<Json>>();
    // An earlier press that landed: this press edits the record it made, from the version it holds now.
    const RequestKey::Rebase rebase = [send, fields, replyKey, landed](const Json &earlierBody, const Json &reply)
        -> std::optional<KeyedWrite> {
        const Json &made = at(reply, replyKey.c_str());
        if (!made.is_object() || CashFlowValues::s(at(made, "id")).isEmpty())
            return std::nullopt;
        *landed = made;
        // Without id and version the earlier body compares directly with the fields. Amount 5
        // pressed twice needs no further write; 5 and then 6 becomes an edit of the landed record.
        Json earlierFields = earlierBody;
        earlierFields.erase("id");
        earlierFields.erase("version");
        if (earlierFields == fields)
            return std::nullopt;
        return KeyedWrite{bodyOf(made, fields), send};
    };
    try {
        auto writing = key->write(KeyedWrite{bodyOf(record, fields), send}, rebase);
        const WriteOutcome written = co_await writing;
        out.saved = at(written.reply, replyKey.c_str());
    } catch (const ApiException &e) {
        out.failure = e;
    }
    // Passed on even after a failure, since the earlier record exists on the server either way.
    out.landed = *landed;
    co_return out;
}

namespace {

// Fits a Remover to the sender's signature: the version travels inside the body and is taken out
// again here.
QCoro::Task<Json> sendRemoval(Remover send, QString id, Json body, QString key)
{
    auto removing = send(std::move(id), at(body, "version"), std::move(key));
    co_await removing;
    co_return Json::object();
}

} // namespace

QCoro::Task<Removal> remove(std::shared_ptr<RequestKey> key, QString id, Json version, Remover send, QString unknownText,
                            QString staleText)
{
    Removal out;
    Json body = Json::object();
    body["version"] = version;
    const KeyedWrite::Sender sender = [send, id](Json b, QString k) { return sendRemoval(send, id, std::move(b), std::move(k)); };
    try {
        auto writing = key->write(KeyedWrite{std::move(body), sender}, nullptr);
        co_await writing;
    } catch (const ApiException &e) {
        if (outcomeUnknown(e)) {
            out.failure = unknownText;
        } else if (isStaleSave(e)) {
            out.failure = staleText;
        } else {
            out.failure = CashFlowValues::failureText(e.message);
            // A plain refusal is the one failure that skips reading the list again.
            out.readBack = false;
        }
    }
    co_return out;
}

} // namespace CashFlowSaves
