/*
 * Sends the writes made on online orders (step, bulk step, assign, cancel, refund, shipping label)
 * so that a press after a lost reply builds on what the earlier one did. Each order write packs a
 * body, a send function and an aim and hands them to order(), which runs them through m_orders;
 * labels run through m_labels with a rule of their own. When an earlier write proves to have
 * landed, a rebase callback trims the new one, gives it newer versions or drops it. Versions found
 * in replies gather in m_versions, which versionOf() weighs against the version a caller has read.
 */
#include "online_order_writes.h"

#include "l10n.h"
#include "online_shared.h"
#include "services/api/online_api.h"
#include "services/api_service.h"

#include <optional>

namespace {

// Where the orders an answer names stand now: {workflow_status, version, assignee_id?} by id. An
// order write answers with the order; a bulk step with one result per order (only those it moved).
QHash<QString, Json> onlineStatesOf(const Json &reply)
{
    QHash<QString, Json> out;
    const Json order = oMap(at(reply, "order"));
    if (!oStr(at(order, "id")).isEmpty())
        out.insert(oStr(at(order, "id")), order);
    // A result counts only when "ok" is the boolean true; the type is tested first because
    // get<bool>() throws on another type. A result with the same id as the order above replaces
    // it.
    for (const Json &result : oList(at(reply, "results"))) {
        const Json &ok = at(result, "ok");
        if (ok.is_boolean() && ok.get<bool>() && !oStr(at(result, "id")).isEmpty())
            out.insert(oStr(at(result, "id")), result);
    }
    return out;
}

// Keeps the order of the list; anything but an array gives an empty list.
QStringList onlineIdsOf(const Json &list)
{
    QStringList out;
    if (list.is_array()) {
        for (const Json &id : list)
            out << oStr(id);
    }
    return out;
}

} // namespace

// The workflow_status an order has once the action is done, which differs from the action's name
// for some: "confirm" leads to "processed", "close" to "delivered". An unknown action gives an
// empty string, and order() then never treats the step as already made.
QString onlineStepTarget(const QString &action)
{
    static const std::pair<const char *, const char *> kTargets[] = {
        {"confirm", "processed"},      {"preparing", "preparing"}, {"ready_to_ship", "ready_to_ship"},
        {"mark_shipping", "shipping"}, {"close", "delivered"},
    };
    for (const auto &[step, status] : kTargets) {
        if (action == QLatin1String(step))
            return QLatin1String(status);
    }
    return {};
}

// Compares the order as it was held with the order as read again, and names the new status and
// handler only where they differ. With neither changed, the sentence simply ends after the order's
// code.
QString onlineOrderChangedText(const Json &had, const Json &now)
{
    // The first code that is not empty is shown: the external code, then the external id, then the
    // order's own id.
    QString code = oStr(at(now, "external_order_code"));
    if (code.isEmpty())
        code = oStr(at(now, "external_order_id"));
    if (code.isEmpty())
        code = oStr(at(now, "id"));
    QStringList what;
    const QString status = oStr(at(now, "workflow_status"));
    if (status != oStr(at(had, "workflow_status")))
        what << t(QStringLiteral("trạng thái “%1”")).arg(t(workflowMeta(status).label));
    const QString assignee = oStr(at(now, "assignee_name"));
    if (assignee != oStr(at(had, "assignee_name")))
        what << t(QStringLiteral("người xử lý “%1”")).arg(assignee.isEmpty() ? QStringLiteral("—") : assignee);
    QString text = t(QStringLiteral("Đơn %1 vừa được cập nhật ở máy khác")).arg(QLatin1Char('#') + code);
    if (!what.isEmpty())
        text += QStringLiteral(": ") + what.join(QStringLiteral(", "));
    return text + QStringLiteral(". ") + t(QStringLiteral("Đã tải lại đơn, hãy xem rồi bấm lại."));
}

// The promise that the order moves only once rests on the rebase in order(), which leaves out a
// step that already landed.
QString onlineStepUnknownText()
{
    return t(QStringLiteral("Chưa rõ đơn đã chuyển bước chưa: bấm lại, đơn chỉ chuyển một lần."));
}

QString onlineWriteUnknownText()
{
    return t(QStringLiteral("Chưa rõ máy chủ đã ghi nhận chưa: bấm lại, đơn chỉ được xử lý một lần."));
}

// The newer of the version the caller read and the one learned from replies: with 7 learned, a
// read 5 gives 7 and a read 8 gives 8. A read value that is not an integer gives way to the
// learned one; with nothing learned, it is returned as it is.
Json OnlineOrderWrites::versionOf(const QString &orderId, const Json &read) const
{
    const auto known = m_versions.constFind(orderId);
    if (known == m_versions.cend())
        return read;
    if (read.is_number_integer() && read.get<qint64>() >= *known)
        return read;
    return Json(*known);
}

void OnlineOrderWrites::learn(const Json &reply)
{
    const QHash<QString, Json> states = onlineStatesOf(reply);
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        const Json &version = at(*it, "version");
        if (!version.is_number_integer())
            continue;
        // A new entry starts at 0, and the maximum keeps a late reply from lowering it: 6 kept and
        // 5 arriving stays 6.
        qint64 &kept = m_versions[it.key()];
        kept = std::max(kept, version.get<qint64>());
    }
}

// Wraps the order in the shape of a write's reply, so learn() applies the same checks to its id
// and version.
void OnlineOrderWrites::learnOrder(const Json &order)
{
    Json reply = Json::object();
    reply["order"] = order;
    learn(reply);
}

// True for the first call for an order, false for a repeat while its id is still in the set.
bool OnlineOrderWrites::startWaybill(const QString &orderId)
{
    if (m_waybills.contains(orderId))
        return false;
    m_waybills.insert(orderId);
    return true;
}

// The shared pointer is taken by value, so the object outlives the wait even if the caller lets go
// of it.
QCoro::Task<OnlineOrderWrites::Result> OnlineOrderWrites::order(std::shared_ptr<OnlineOrderWrites> self,
                                                                KeyedWrite now, Aim aim)
{
    Result out;
    // A copy, because now is moved into the write below while the rebase still needs the press as
    // it was made.
    const KeyedWrite asPressed = now;
    // An earlier press whose reply was lost turned out to have landed: this press goes on from the
    // versions it made, and leaves out what it already made.
    const RequestKey::Rebase rebase = [self, aim, asPressed, &out](const Json &earlierBody,
                                                                   const Json &earlierReply) -> std::optional<KeyedWrite> {
        self->learn(earlierReply);
        const QHash<QString, Json> landed = onlineStatesOf(earlierReply);
        KeyedWrite next = asPressed;
        // Tells whether an order already stands where this press would take it: by status if the
        // aim has one, otherwise by assignee. With both empty the answer is no, so the write is
        // sent.
        const auto made = [&aim](const Json &state) {
            if (!aim.status.isEmpty())
                return oStr(at(state, "workflow_status")) == aim.status;
            return !aim.assignee.isEmpty() && oStr(at(state, "assignee_id")) == aim.assignee;
        };
        // Without "ids" the body concerns a single order. If the earlier reply does not name that
        // order, the press goes out unchanged.
        if (!next.body.contains("ids")) {
            const auto state = landed.constFind(aim.ids.value(0));
            if (state == landed.cend())
                return next;
            if (made(*state)) {
                out.alreadyDone = true;
                out.earlierBody = earlierBody;
                return std::nullopt;
            }
            // The earlier write raised the version: if it confirmed the order and made version 5,
            // a "preparing" pressed with 4 must now carry 5.
            next.body["version"] = at(*state, "version");
            return next;
        }
        // The new lists are built aside, since read still points into next.body. Say an earlier
        // confirm moved A and B to version 6 and the press names A, B and C: confirming again
        // sends C alone, with A and B in doneBefore, while "preparing" sends all three, A and B
        // with 6 and C with the version read.
        Json ids = Json::array();
        Json versions = Json::object();
        const Json &read = at(next.body, "versions");
        for (const QString &id : onlineIdsOf(at(next.body, "ids"))) {
            const auto state = landed.constFind(id);
            if (state != landed.cend() && made(*state)) {
                out.doneBefore << id;
                continue;
            }
            ids.push_back(sstr(id));
            versions[sstr(id)] = state != landed.cend() ? at(*state, "version") : at(read, sstr(id).c_str());
        }
        if (ids.empty()) {
            out.alreadyDone = true;
            out.earlierBody = earlierBody;
            return std::nullopt;
        }
        next.body["ids"] = std::move(ids);
        next.body["versions"] = std::move(versions);
        return next;
    };
    auto writing = self->m_orders.write(std::move(now), rebase);
    WriteOutcome written = co_await writing;
    // Learning comes before the reply is moved into the result. An exception from the write skips
    // both and reaches the caller.
    self->learn(written.reply);
    out.reply = std::move(written.reply);
    co_return out;
}

QCoro::Task<OnlineOrderWrites::Result> OnlineOrderWrites::step(std::shared_ptr<OnlineOrderWrites> self, QString orderId,
                                                               QString action, Json version)
{
    ApiServiceOnlineApi *api = &self->m_api;
    KeyedWrite now;
    now.body = field("action", sstr(action));
    now.body["version"] = std::move(version);
    // Action and version are read from the body passed in, not captured, so a rebased or earlier
    // body sends its own values.
    now.send = [api, orderId](Json body, QString key) {
        return api->transitionOnlineOperation(orderId, jsonText(at(body, "action")), at(body, "version"), key);
    };
    // The body does not hold the order id, so two orders confirmed at version 3 have equal bodies;
    // the target tells them apart.
    now.to = QStringLiteral("transition|") + orderId;
    Aim aim;
    aim.ids = QStringList{orderId};
    aim.status = onlineStepTarget(action);
    co_return co_await order(std::move(self), std::move(now), std::move(aim));
}

QCoro::Task<OnlineOrderWrites::Result> OnlineOrderWrites::bulk(std::shared_ptr<OnlineOrderWrites> self, QStringList ids,
                                                               QString action, Json versions)
{
    ApiServiceOnlineApi *api = &self->m_api;
    KeyedWrite now;
    now.body = Json::object();
    Json list = Json::array();
    for (const QString &id : ids)
        list.push_back(sstr(id));
    // The presence of "ids" is what makes order() judge each order separately; "versions" is keyed
    // by those same ids.
    now.body["ids"] = std::move(list);
    now.body["action"] = sstr(action);
    now.body["versions"] = std::move(versions);
    now.send = [api](Json body, QString key) {
        return api->bulkTransitionOnlineOperations(onlineIdsOf(at(body, "ids")), jsonText(at(body, "action")),
                                                   at(body, "versions"), key);
    };
    now.to = QStringLiteral("bulk-transition");
    Aim aim;
    aim.ids = ids;
    aim.status = onlineStepTarget(action);
    co_return co_await order(std::move(self), std::move(now), std::move(aim));
}

QCoro::Task<OnlineOrderWrites::Result> OnlineOrderWrites::assign(std::shared_ptr<OnlineOrderWrites> self,
                                                                 QString orderId, QString userId, Json version)
{
    ApiServiceOnlineApi *api = &self->m_api;
    KeyedWrite now;
    now.body = field("user_id", sstr(userId));
    now.body["version"] = std::move(version);
    now.send = [api, orderId](Json body, QString key) {
        return api->assignOnlineOperation(orderId, jsonText(at(body, "user_id")), at(body, "version"), key);
    };
    now.to = QStringLiteral("assign|") + orderId;
    Aim aim;
    aim.ids = QStringList{orderId};
    // The status stays empty, so order() compares assignee_id instead. An empty user id never
    // counts as already assigned.
    aim.assignee = userId;
    co_return co_await order(std::move(self), std::move(now), std::move(aim));
}

QCoro::Task<OnlineOrderWrites::Result> OnlineOrderWrites::cancel(std::shared_ptr<OnlineOrderWrites> self,
                                                                 QString orderId, Json details, Json version)
{
    ApiServiceOnlineApi *api = &self->m_api;
    KeyedWrite now;
    // The details become the body itself, so they must be a JSON object or null; the version is
    // written over any they hold.
    now.body = std::move(details);
    now.body["version"] = std::move(version);
    now.send = [api, orderId](Json body, QString key) { return api->cancelOnlineOperation(orderId, std::move(body), key); };
    now.to = QStringLiteral("cancel|") + orderId;
    Aim aim;
    aim.ids = QStringList{orderId};
    aim.status = QStringLiteral("cancelled");
    co_return co_await order(std::move(self), std::move(now), std::move(aim));
}

QCoro::Task<OnlineOrderWrites::Result> OnlineOrderWrites::refund(std::shared_ptr<OnlineOrderWrites> self,
                                                                 QString orderId, Json details, Json version)
{
    ApiServiceOnlineApi *api = &self->m_api;
    KeyedWrite now;
    now.body = std::move(details);
    now.body["version"] = std::move(version);
    now.send = [api, orderId](Json body, QString key) { return api->refundOnlineOperation(orderId, std::move(body), key); };
    now.to = QStringLiteral("refund|") + orderId;
    Aim aim;
    aim.ids = QStringList{orderId};
    // Like cancel, a refund has a fixed end status: an order already in it after the earlier write
    // is not refunded again.
    aim.status = QStringLiteral("return_refund");
    co_return co_await order(std::move(self), std::move(now), std::move(aim));
}

QCoro::Task<OnlineOrderWrites::LabelResult> OnlineOrderWrites::label(std::shared_ptr<OnlineOrderWrites> self,
                                                                     QString orderId, int copies, QString size)
{
    ApiServiceOnlineApi *api = &self->m_api;
    KeyedWrite now;
    now.body = Json::object();
    now.body["order_id"] = sstr(orderId);
    now.body["size"] = sstr(size);
    now.body["copies"] = copies;
    // The copies come from the body, which is how the reduced number set by the rebase reaches the
    // print call.
    now.send = [api](Json body, QString key) {
        return api->printShippingLabel(jsonText(at(body, "order_id")), int(oInt(at(body, "copies"))),
                                       jsonText(at(body, "size")), key);
    };
    LabelResult out;
    out.sentCopies = copies;
    // The earlier print of this order landed: only the copies still missing of the same size go now;
    // another size, or no more copies, prints nothing and says what was printed.
    const RequestKey::Rebase rebase = [now, orderId, copies, size, &out](const Json &earlier,
                                                                        const Json &) -> std::optional<KeyedWrite> {
        // The earlier print was for another order, so this one goes in full and earlierLanded
        // keeps its initial value.
        if (jsonText(at(earlier, "order_id")) != orderId)
            return now;
        out.earlierLanded = true;
        out.earlierCopies = int(oInt(at(earlier, "copies")));
        out.earlierSize = jsonText(at(earlier, "size"));
        // With 2 copies printed earlier, asking for 3 of the same size sends 1, and asking for 2
        // sends none.
        if (out.earlierSize != size || copies <= out.earlierCopies) {
            out.sentCopies = 0;
            return std::nullopt;
        }
        KeyedWrite rest = now;
        rest.body["copies"] = copies - out.earlierCopies;
        out.sentCopies = copies - out.earlierCopies;
        return rest;
    };
    // The reply is not used: the result holds only what the rebase noted and the number of copies
    // sent.
    auto writing = self->m_labels.write(now, rebase);
    co_await writing;
    co_return out;
}
