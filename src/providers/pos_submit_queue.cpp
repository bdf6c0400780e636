// Saving the cart through one serial queue, and the order operations: discount previews, reload,
// kitchen confirmation, cancellation, split, merge and move.
#include "providers/pos_provider.h"

#include "l10n.h"
#include "providers/pos_order_lines.h"
#include "services/api/pos_api.h"
#include "services/api/retail_api.h"
#include "services/api_service.h"
#include "services/system_log.h"
#include "utils/json_read.h"

namespace {

ApiService &apiOf(const QPointer<ApiService> &api)
{
    if (!api)
        throw std::runtime_error("no server client");
    return *api;
}

QString failureText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &e) {
        return e.message;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return {};
}

// No reply came: a save may have been carried out all the same.
bool outcomeUnknown(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &e) {
        return ::outcomeUnknown(e);
    } catch (...) {
    }
    return false;
}

} // namespace

// ---- The queue

QCoro::Task<> PosProvider::submitOrder()
{
    if (!m_selectedTable)
        co_return;
    if (m_submitRunning) {
        // The running drain sends whatever is unsaved when its next pass starts.
        m_submitAgain = true;
        const Completer waiter;
        m_submitWaiters.append(waiter);
        auto wait = waiter.wait();
        co_await wait;
        co_return;
    }
    const QPointer<PosProvider> self(this);
    m_submitRunning = true;
    m_isSubmitting = true;
    mark(SubmittingChange);
    notify();
    std::exception_ptr failure;
    try {
        co_await _drainSubmitQueue();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        m_submitRunning = false;
        m_isSubmitting = false;
        mark(SubmittingChange);
        notify();
        if (failure && !m_disposed)
            emit saveFailed(failureText(failure));
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> PosProvider::_drainSubmitQueue()
{
    const QPointer<PosProvider> self(this);
    do {
        m_submitAgain = false;
        const QList<Completer> batch = std::exchange(m_submitWaiters, {});
        std::exception_ptr failure;
        try {
            co_await _submitOrderOnce();
        } catch (...) {
            failure = std::current_exception();
        }
        for (Completer w : batch)
            w.complete(failure);
        if (!self)
            co_return;
        if (failure) {
            // Callers that joined while this pass failed learn it now; their lines stay unsaved for
            // the next save instead of waiting for a drain nobody starts.
            for (Completer w : std::exchange(m_submitWaiters, {}))
                w.complete(failure);
            m_submitAgain = false;
            std::rethrow_exception(failure);
        }
    } while (m_submitAgain || !m_submitWaiters.isEmpty());
}

QCoro::Task<> PosProvider::_submitOrderOnce()
{
    const QPointer<PosProvider> self(this);
    // A save before the table's order is known would open a second order for the table.
    while (m_orderLoad && !m_orderLoad->isCompleted()) {
        auto wait = m_orderLoad->wait();
        co_await wait;
        if (!self)
            co_return;
    }
    if (!m_selectedTable)
        co_return;
    if (m_unsure && m_unsure->gen != m_tableGen) {
        m_unsure.reset(); // that bill is closed, its unsaved lines with it
        m_saveKey.answered();
    }
    if (m_unsure) {
        // The last save may be on the order already, or still on its way there: that very request
        // goes again under its key, and the server answers with the first one's result rather than
        // adding the lines a second time. Its lines never go out in another request meanwhile.
        const UnsureSave unsure = *m_unsure;
        auto repeating = sendSave(unsure.body, unsure.key, unsure.lines, unsure.items);
        co_await repeating;
        if (!self || !m_selectedTable)
            co_return;
    }

    QList<LinePtr> sent;
    QList<Json> sentItems;
    bool overrideSent = false;
    Json items = Json::array();
    for (const LinePtr &line : std::as_const(m_cart)) {
        if (line->persisted() || sentUnsure(line))
            continue;
        sent.append(line);
        Json item = submissionItem(*line);
        items.push_back(item);
        sentItems.append(item);
        overrideSent = overrideSent || line->hasPriceOverride();
    }
    if (sent.isEmpty())
        co_return;

    Json body = Json::object();
    if (m_activeOrderId)
        body["id"] = sstr(*m_activeOrderId);
    body["table_id"] = sstr(m_selectedTable->id);
    body["source"] = "cashier";
    body["items"] = items;
    if (overrideSent && m_priceOverridePin)
        body["security_pin"] = sstr(*m_priceOverridePin);
    const QString key = m_saveKey.forSend(body);
    auto saving = sendSave(std::move(body), key, std::move(sent), std::move(sentItems));
    co_await saving;
}

QCoro::Task<> PosProvider::sendSave(Json body, QString key, QList<LinePtr> sent, QList<Json> sentItems)
{
    const QPointer<PosProvider> self(this);
    ApiService &api = apiOf(m_api);
    const quint64 gen = m_tableGen;
    for (const LinePtr &line : std::as_const(sent))
        m_sending.insert(line.get());
    ++m_orderSeq;
    Json reply;
    std::exception_ptr failure;
    try {
        reply = co_await api.pos().createOrUpdateOrder(body, key);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_sending.clear();
    if (failure) {
        if (!outcomeUnknown(failure) || gen != m_tableGen) {
            // A definite refusal (or a bill closed meanwhile): the lines are not on this bill's order, and
            // their next save is a new request.
            if (m_unsure && m_unsure->key == key)
                m_unsure.reset();
            m_saveKey.answered();
            std::rethrow_exception(failure);
        }
        if (!m_unsure || m_unsure->key != key) {
            UnsureSave unsure;
            unsure.gen = gen;
            unsure.orderId = m_activeOrderId;
            unsure.tableId = m_selectedTable->id;
            unsure.lines = sent;
            unsure.items = sentItems;
            unsure.body = body;
            unsure.key = key;
            m_unsure = unsure;
        }
        bool settled = false;
        try {
            auto settling = settleUnsureSave();
            settled = co_await settling;
        } catch (...) {
            // Still unknown: the next pass repeats the save under its key.
        }
        if (!self)
            co_return;
        if (!settled)
            std::rethrow_exception(failure);
        co_await loadFloor();
        if (self && _hasActivePromoSelection())
            startDiscountPreview();
        co_return;
    }
    if (m_unsure && m_unsure->key == key)
        m_unsure.reset();
    m_saveKey.answered();

    // A reply for a bill that was closed meanwhile is not this bill's: the floor still shows it.
    bool reload = false;
    QSet<const CartItem *> unpaired;
    if (gen == m_tableGen) {
        reload = _mergeSubmittedItems(reply, sent, sentItems, unpaired);
        notify();
    }
    if (reload) {
        co_await reloadAfterSave(unpaired);
    } else {
        co_await loadFloor();
    }
    if (!self)
        co_return;
    if (_hasActivePromoSelection())
        startDiscountPreview();
}

bool PosProvider::_mergeSubmittedItems(const Json &reply, const QList<LinePtr> &sent,
                                       const QList<Json> &sentItems, QSet<const CartItem *> &unpaired)
{
    ++m_orderSeq;
    const std::optional<QString> previousOrderId = m_activeOrderId;
    m_activeOrderId = idOrNone(at(reply, "id"));
    readPaidTotal(reply, previousOrderId);
    m_activeBillNo = textOrNone(at(reply, "bill_no"));
    // A save reply without a customer says nothing of it.
    const std::optional<Json> customer = m_customer;
    readChoice(reply, previousOrderId);
    if (!m_customer)
        m_customer = customer;
    mark(OrderChange | TotalsChange);

    // Lines the server refused: dropped and named in one notice.
    const int sentCount = int(sent.size());
    QSet<int> skipped;
    QStringList texts;
    const Json &skippedItems = at(reply, "skipped_items");
    if (skippedItems.is_array()) {
        for (const Json &entry : skippedItems) {
            if (!entry.is_object())
                continue;
            const auto index = skippedIndex(entry, sentCount);
            if (!index)
                continue;
            skipped.insert(*index);
            const LinePtr &line = sent[*index];
            const int row = indexOf(line.get());
            if (row >= 0)
                removeAt(row);
            const QString reason = retailS(at(entry, "reason"));
            texts.append(reason.isEmpty() ? line->menuItem.name : reason);
        }
    }
    if (!texts.isEmpty() && !m_disposed)
        emit linesNotSaved(t(QStringLiteral("Không lưu được một số món")), texts.join(QStringLiteral("; ")));

    // The kept lines still in the cart; a line removed while its save ran gets its id from the reload.
    QList<LinePtr> kept;
    QList<Json> keptItems;
    for (int i = 0; i < sentCount; ++i) {
        if (skipped.contains(i) || indexOf(sent[i].get()) < 0)
            continue;
        kept.append(sent[i]);
        keptItems.append(sentItems[i]);
    }

    QSet<QString> known;
    for (const LinePtr &line : std::as_const(m_cart)) {
        if (!line->id.isEmpty())
            known.insert(line->id);
    }
    QList<Json> fresh;
    const Json &replyItems = at(reply, "items");
    if (replyItems.is_array()) {
        for (const Json &item : replyItems) {
            if (!item.is_object() || retailS(at(item, "status")) == u"cancelled")
                continue;
            const QString id = retailS(at(item, "id"));
            if (id.isEmpty() || known.contains(id))
                continue;
            fresh.append(item);
        }
    }

    const LinePairing pairing = pairByContent(keptItems, fresh);
    for (int k = 0; k < kept.size(); ++k) {
        const int r = pairing.replyIndexOf[k];
        if (r < 0) {
            unpaired.insert(kept[k].get());
            continue;
        }
        kept[k]->id = retailS(at(fresh[r], "id"));
        kept[k]->status = retailS(at(fresh[r], "status"));
        emitRow(&PosProvider::cartLineChanged, indexOf(kept[k].get()));
    }
    // A reply line nobody could claim (another device's, or one of ours the server changed), or a
    // sent line the reply gave no id to: only the order itself tells what the bill now holds. Sending
    // the unclaimed line again would put it on the bill twice.
    return !pairing.unmatchedReply.isEmpty() || !unpaired.isEmpty();
}

QCoro::Task<> PosProvider::reloadAfterSave(QSet<const CartItem *> unpaired)
{
    const QPointer<PosProvider> self(this);
    const quint64 gen = m_tableGen;
    if (!m_activeOrderId || !m_api) {
        co_await loadFloor();
        co_return;
    }
    Json order;
    try {
        order = co_await m_api->pos().getOrder(*m_activeOrderId);
    } catch (...) {
        // The sent lines are on the order even though this copy of the bill could not be refreshed;
        // keeping them unsaved would send them a second time.
        if (self && gen == m_tableGen) {
            for (int row = int(m_cart.size()) - 1; row >= 0; --row) {
                if (unpaired.contains(m_cart[row].get()))
                    removeAt(row);
            }
            notify();
        }
        throw;
    }
    if (!self)
        co_return;
    if (gen == m_tableGen) {
        applyOrder(order, unpaired);
        notify();
    }
    co_await loadFloor();
}

QCoro::Task<bool> PosProvider::settleUnsureSave()
{
    const QPointer<PosProvider> self(this);
    if (!m_unsure)
        co_return true;
    const UnsureSave unsure = *m_unsure;
    if (unsure.gen != m_tableGen) {
        m_unsure.reset(); // that bill is closed, its unsaved lines with it
        co_return true;
    }
    ApiService &api = apiOf(m_api);
    std::optional<QString> orderId = unsure.orderId;
    if (!orderId) {
        // A first save opens the table's order: the floor names it when it did. A failed read
        // leaves the doubt as it is.
        auto floor = api.pos().getTables();
        const Json rows = co_await floor;
        if (!self)
            co_return false;
        for (const Json &row : rows) {
            if (!row.is_object())
                continue;
            const TableModel t = TableModel::fromJson(row);
            if (t.id == unsure.tableId)
                orderId = t.orderId;
        }
        if (!m_unsure || unsure.gen != m_tableGen)
            co_return true; // settled meanwhile, or that bill is closed
        // No order yet proves nothing: the save may still be on its way. It stays in doubt.
        if (!orderId)
            co_return false;
    }
    auto reading = api.pos().getOrder(*orderId);
    const Json order = co_await reading;
    if (!self)
        co_return false;
    if (!m_unsure || unsure.gen != m_tableGen)
        co_return true; // settled meanwhile, or that bill is closed
    QSet<const CartItem *> adopted;
    const int left = adoptUnsure(order, adopted);
    // Lines of another order's bill are not applied here: that bill changed meanwhile.
    if (unsure.orderId || retailS(at(order, "table_id")) == unsure.tableId) {
        applyOrder(order, adopted);
        notify();
    }
    co_return left == 0;
}

int PosProvider::adoptUnsure(const Json &order, QSet<const CartItem *> &adopted)
{
    if (!m_unsure || m_unsure->gen != m_tableGen)
        return -1;
    const std::optional<QString> orderId = idOrNone(at(order, "id"));
    const bool same = m_unsure->orderId ? orderId == m_unsure->orderId
                                        : retailS(at(order, "table_id")) == m_unsure->tableId;
    if (!same)
        return -1;
    QList<LinePtr> sent;
    QList<Json> sentItems;
    for (int i = 0; i < m_unsure->lines.size(); ++i) {
        const LinePtr &line = m_unsure->lines[i];
        if (indexOf(line.get()) >= 0 && !line->persisted()) {
            sent.append(line);
            sentItems.append(m_unsure->items[i]);
        }
    }
    QSet<QString> known;
    for (const LinePtr &line : std::as_const(m_cart)) {
        if (line->persisted())
            known.insert(line->id);
    }
    QList<Json> fresh;
    const Json &items = at(order, "items");
    if (items.is_array()) {
        for (const Json &item : items) {
            const QString id = retailS(at(item, "id"));
            if (item.is_object() && retailS(at(item, "status")) != u"cancelled" && !id.isEmpty() && !known.contains(id))
                fresh.append(item);
        }
    }
    const LinePairing pairing = pairByContent(sentItems, fresh);
    int left = 0;
    QSet<const CartItem *> found;
    for (int k = 0; k < sent.size(); ++k) {
        const int r = pairing.replyIndexOf[k];
        if (r < 0) {
            ++left;
            continue;
        }
        found.insert(sent[k].get());
        if (sent[k]->comboKey)
            m_comboByLine.insert(retailS(at(fresh[r], "id")), ComboMark{*sent[k]->comboKey, sent[k]->comboLabel});
    }
    // None of them on the order proves nothing: a save held on its way may still land. The doubt stays,
    // and the next pass repeats the save under its key.
    if (found.isEmpty() && !sent.isEmpty())
        return -1;
    // The save was recorded: the server's copies of its lines take their places, in their combos.
    // What it did not record it left out; that goes in a save of its own, under a new key.
    adopted.unite(found);
    m_unsure.reset();
    m_saveKey.answered();
    return left;
}

// ---- Preview and reload

QCoro::Task<> PosProvider::refreshDiscountPreview()
{
    const QPointer<PosProvider> self(this);
    const quint64 seq = ++m_previewSeq;
    if (!m_activeOrderId || !m_api) {
        if (m_discountPreview) {
            m_discountPreview.reset();
            mark(PreviewChange | TotalsChange);
        }
        if (m_isPreviewingDiscount) {
            m_isPreviewingDiscount = false;
            mark(PreviewingChange);
        }
        notify();
        co_return;
    }
    if (!m_isPreviewingDiscount) {
        m_isPreviewingDiscount = true;
        mark(PreviewingChange);
    }
    notify();
    std::optional<Json> preview;
    const quint64 edits = m_choiceEdits;
    try {
        auto call = m_api->pos().orderDiscountPreview(*m_activeOrderId, m_customer, m_lineVouchers,
                                                      selectedComboIds(), m_orderVoucherId, m_discount);
        preview = co_await std::move(call);
    } catch (...) {
        // The totals fall back to the local values.
    }
    // Only the newest request's reply counts, whatever order the replies arrive in.
    if (!self || seq != m_previewSeq)
        co_return;
    if (preview)
        m_choiceSaved = edits; // the order holds the choice it was sent with
    m_discountPreview = preview;
    m_isPreviewingDiscount = false;
    mark(PreviewChange | PreviewingChange | TotalsChange);
    notify();
}

QCoro::Task<> PosProvider::reloadActiveOrder()
{
    if (!m_activeOrderId)
        co_return;
    const QPointer<PosProvider> self(this);
    const quint64 gen = m_tableGen;
    const quint64 choiceSaved = m_choiceSaved;
    ApiService &api = apiOf(m_api);
    const Json order = co_await api.pos().getOrder(*m_activeOrderId);
    if (!self || gen != m_tableGen)
        co_return;
    applyOrder(order, {}, choiceSaved != m_choiceSaved);
    co_await loadFloor();
    if (!self)
        co_return;
    notify();
    if (_hasActivePromoSelection())
        startDiscountPreview();
}

QCoro::Task<> PosProvider::refreshActiveOrder(bool preview)
{
    if (!m_activeOrderId || m_submitRunning)
        co_return;
    const QPointer<PosProvider> self(this);
    const quint64 gen = m_tableGen;
    const quint64 seq = m_orderSeq;
    const quint64 choiceSaved = m_choiceSaved;
    const std::optional<QString> orderId = m_activeOrderId;
    ApiService &api = apiOf(m_api);
    auto reading = api.pos().getOrder(*orderId);
    const Json order = co_await reading;
    // A save or a read that came in meanwhile is newer than this read; a save still out brings the
    // order with its reply.
    if (!self || gen != m_tableGen || m_activeOrderId != orderId || m_submitRunning || seq != m_orderSeq)
        co_return;
    // A preview put the cashier's choice on the order after this read left: the read predates it.
    applyOrder(order, {}, choiceSaved != m_choiceSaved);
    notify();
    if (preview && _hasActivePromoSelection())
        startDiscountPreview();
}

// ---- Kitchen

QCoro::Task<> PosProvider::confirmActiveOrder()
{
    const QPointer<PosProvider> self(this);
    // Only what the bill shows goes to the kitchen: its waiting lines and the lines this save sends.
    // A guest's self-order that reached the server meanwhile waits for its own review.
    QSet<QString> shownIds;
    QList<LinePtr> unsent;
    for (const LinePtr &line : std::as_const(m_cart)) {
        if (!line->persisted())
            unsent.append(line);
        else if (line->status == u"pending_confirm")
            shownIds.insert(line->id);
    }
    co_await submitOrder();
    if (!self || !m_activeOrderId)
        co_return;
    // A reload after the save gives the lines new objects: the sent ones are known by their new ids.
    for (const LinePtr &line : std::as_const(unsent)) {
        if (line->persisted())
            shownIds.insert(line->id);
    }
    QStringList ids;
    for (const LinePtr &line : std::as_const(m_cart)) {
        if (line->status == u"pending_confirm" && shownIds.contains(line->id))
            ids.append(line->id);
    }
    if (ids.isEmpty())
        co_return;
    ApiService &api = apiOf(m_api);
    const QString orderId = *m_activeOrderId;
    const quint64 gen = m_tableGen;
    auto body = [this, self, &api, orderId, ids, gen]() -> FlowTask<> {
        const Json order = co_await api.pos().confirmOrderItems(orderId, ids);
        if (!self || gen != m_tableGen)
            co_return;
        _applyOrderDetails(order);
        co_await loadFloor();
        if (self)
            notify();
    };
    co_await SystemLog::runFlow(QStringLiteral("send_kitchen"), body);
}

// ---- Cancellation

QCoro::Task<> PosProvider::cancelCartItem(CartItemPtr line, std::optional<QString> managerPin, QString reason)
{
    if (!line)
        co_return;
    if (!line->persisted()) {
        const int row = indexOf(line.get());
        if (row >= 0)
            removeAt(row);
        notify();
        co_return;
    }
    const QPointer<PosProvider> self(this);
    ApiService &api = apiOf(m_api);
    co_await api.pos().cancelItem(line->id, reason, managerPin);
    if (!self)
        co_return;
    co_await reloadActiveOrder();
}

QCoro::Task<> PosProvider::cancelCartItems(QList<CartItemPtr> lines, std::optional<QString> managerPin, QString reason)
{
    if (lines.isEmpty())
        co_return;
    QStringList ids;
    for (const CartItemPtr &line : std::as_const(lines)) {
        if (!line)
            continue;
        if (line->persisted()) {
            ids.append(line->id);
            continue;
        }
        const int row = indexOf(line.get());
        if (row >= 0)
            removeAt(row);
    }
    if (ids.isEmpty() || !m_activeOrderId) {
        notify();
        co_return;
    }
    const QPointer<PosProvider> self(this);
    ApiService &api = apiOf(m_api);
    co_await api.pos().cancelItemsBatch(*m_activeOrderId, ids, reason, managerPin);
    if (!self)
        co_return;
    co_await reloadActiveOrder();
}

// ---- Table operations

QCoro::Task<> PosProvider::splitActiveOrder(QStringList lineIds)
{
    if (!m_activeOrderId)
        co_return;
    const QPointer<PosProvider> self(this);
    const quint64 gen = m_tableGen;
    ApiService &api = apiOf(m_api);
    const QString key = m_splitKey.forSend(Json{{"order_id", sstr(*m_activeOrderId)}, {"item_ids", textArray(lineIds)}});
    Json reply;
    try {
        reply = co_await api.pos().splitOrder(*m_activeOrderId, lineIds, key);
    } catch (const ApiException &e) {
        if (self)
            m_splitKey.settle(e);
        throw;
    }
    if (!self)
        co_return;
    m_splitKey.answered();
    // The split-off order becomes the open bill; the table stays selected.
    const Json &split = at(reply, "split");
    const bool applied = gen == m_tableGen && split.is_object();
    if (applied) {
        _applyOrderDetails(split);
        // The part is priced on its own: line promotions of lines left behind go, and the whole
        // bill's preview with them.
        QSet<QString> ids;
        for (const LinePtr &line : std::as_const(m_cart))
            ids.insert(line->id);
        Json kept = Json::object();
        for (auto it = m_lineVouchers.begin(); it != m_lineVouchers.end(); ++it) {
            if (ids.contains(qstr(it.key())))
                kept[it.key()] = it.value();
        }
        m_lineVouchers = kept;
        ++m_previewSeq;
        m_discountPreview.reset();
        m_isPreviewingDiscount = false;
        mark(OrderChange | PreviewChange | PreviewingChange | TotalsChange);
        notify();
    }
    co_await loadFloor();
    if (!self)
        co_return;
    notify();
    if (applied && gen == m_tableGen && _hasActivePromoSelection()) {
        auto pricing = refreshDiscountPreview();
        co_await pricing;
    }
}

QCoro::Task<> PosProvider::mergeSelectedTable(QString targetTableId)
{
    co_await moveOrMerge(targetTableId, true);
}

QCoro::Task<> PosProvider::moveSelectedTable(QString targetTableId)
{
    co_await moveOrMerge(targetTableId, false);
}

QCoro::Task<> PosProvider::moveOrMerge(QString targetTableId, bool merge)
{
    if (!m_selectedTable)
        co_return;
    const QPointer<PosProvider> self(this);
    const TableModel previous = *m_selectedTable;
    const quint64 gen = m_tableGen;
    ApiService &api = apiOf(m_api);
    Json reply;
    if (merge)
        reply = co_await api.pos().mergeTable(previous.id, targetTableId);
    else
        reply = co_await api.pos().moveTable(previous.id, targetTableId);
    if (!self)
        co_return;
    co_await loadFloor();
    // Somebody opened another table meanwhile: that choice stands.
    if (!self || gen != m_tableGen)
        co_return;
    const QString holder = idOrNone(at(reply, "table_id")).value_or(targetTableId);
    const auto found =
        std::find_if(m_tables.cbegin(), m_tables.cend(), [&](const TableModel &t) { return t.id == holder; });
    std::optional<TableModel> next = previous;
    if (found != m_tables.cend())
        next = *found;
    co_await selectTable(next);
}
