/*
 * Runs three warehouse dialogs (stock in or out, a new kitchen item, label printing) so that a
 * press whose answer got lost can be repeated without being carried out twice. A press checks its
 * entries, builds a body, takes the unfinished record of its slot and writes through that record's
 * key. On failure the record keeps the entries if the write is in doubt or something already
 * landed, and the next dialog for the same slot opens on them. On success the record is removed.
 * The tables are shared by all dialogs of a kind, so they outlive any one of them.
 */
#include "warehouse_item_dialog_states.h"

#include "api_client.h"
#include "l10n.h"
#include "services/api/warehouse_api.h"
#include "services/launch.h"
#include "services/save_guard.h"
#include "ui/app_shell.h"
#include "utils/kv_numbers.h"
#include "warehouse_screen_methods.h"
#include "warehouse_sku_rules.h"

#include <QHash>

namespace {

// Presses whose outcome was not known when their dialog closed: the key with the write in doubt and the
// entries, per what the dialog is for, until an answer for them is known. Held by pointer: a press keeps
// its own while it runs, whatever happens to the table.
struct WhUnfinishedMove {
    RequestKey key{QStringLiteral("mv_")};
    QVariantMap fields;
    QString reason;
    // Set when a press fails and leaves something to settle. A record is in the table from the
    // start of a press, so the constructor checks this flag and not just the presence of the
    // record.
    bool held = false;
    // An earlier press of this series that landed, and what the series moved in all: later presses
    // only top it up.
    std::optional<Json> landedBody;
    // Sum of the quantities that landed: 5 and then 2 more give 7. It is compared with the
    // quantity asked for now, not with the last one sent.
    double landed = 0;
    // The move in doubt, as it was sent.
    std::optional<Json> pending;
};
QHash<QString, std::shared_ptr<WhUnfinishedMove>> &whUnfinishedMoves()
{
    static QHash<QString, std::shared_ptr<WhUnfinishedMove>> moves;
    return moves;
}

// A create in doubt, or one that landed without its later correction. The slot is the warehouse id
// alone, so a warehouse has one such record whatever the item type.
struct WhUnfinishedItem {
    RequestKey key{QStringLiteral("inv_")};
    QVariantMap fields;
    QString itemType;
    bool held = false;
    // The item an earlier press made, at the version it was left: the next press edits it.
    QString createdId;
    // Sent back as "updated_at" with the edit, so it has to come from the latest answer about the
    // item.
    QString version;
};
QHash<QString, std::shared_ptr<WhUnfinishedItem>> &whUnfinishedItems()
{
    static QHash<QString, std::shared_ptr<WhUnfinishedItem>> items;
    return items;
}

// Prints in doubt or partly done, by SKU id. Prints add up in a count, since a label once printed
// cannot be corrected by an update.
struct WhUnfinishedLabel {
    RequestKey key{QStringLiteral("lbl_")};
    QString copies;
    bool held = false;
    // Labels an earlier press of this series printed, and the print in doubt as it was sent.
    int printed = 0;
    // Holds the copies really sent, which may be fewer than the copies typed.
    std::optional<Json> pending;
};
QHash<QString, std::shared_ptr<WhUnfinishedLabel>> &whUnfinishedLabels()
{
    static QHash<QString, std::shared_ptr<WhUnfinishedLabel>> labels;
    return labels;
}

// Finds or creates the record of a slot. table[slot] inserts a null pointer for a new slot, which
// is filled at once. The pointer is returned by value, so the caller's record stays alive when the
// table is cleared or the slot removed.
template<typename T>
std::shared_ptr<T> heldFor(QHash<QString, std::shared_ptr<T>> &table, const QString &slot)
{
    std::shared_ptr<T> &held = table[slot];
    if (!held)
        held = std::make_shared<T>();
    return held;
}

// The first text is the key sent to the server, the second the Vietnamese label that reasons()
// translates. The first entry is also what reasonIndex() falls back to.
const QList<std::pair<QString, QString>> &whIssueReasons()
{
    static const QList<std::pair<QString, QString>> reasons{
        {QStringLiteral("manual_issue"), QStringLiteral("Xuất dùng nội bộ")},
        {QStringLiteral("waste"), QStringLiteral("Hao hụt / hủy")},
        {QStringLiteral("damaged"), QStringLiteral("Hỏng vỡ")},
        {QStringLiteral("sample"), QStringLiteral("Dùng mẫu")},
    };
    return reasons;
}

QString whUnknownOutcomeText()
{
    return t(QStringLiteral("Chưa rõ máy chủ đã ghi nhận chưa. Bấm lại để gửi lại đúng yêu cầu này (không ghi trùng)."));
}

} // namespace

void WarehouseItemDialogBase::setBusy(bool on)
{
    if (m_busy == on)
        return;
    m_busy = on;
    emit busyChanged();
}

void WarehouseItemDialogBase::setErrorText(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

// ---- Receive and issue

WarehouseMoveDialogState::WarehouseMoveDialogState(ApiServiceWarehouseApi &api, AppShell &shell, Json item,
                                                   QString warehouseId, bool receive, QObject *parent)
    : WarehouseItemDialogBase(parent), m_api(api), m_shell(shell), m_item(std::move(item)), m_warehouseId(std::move(warehouseId)),
      m_receive(receive)
{
    m_fields = {{QStringLiteral("qty"), QString()},     {QStringLiteral("lot"), QString()},
                {QStringLiteral("expiry"), QString()},  {QStringLiteral("unitCost"), QStringLiteral("0")},
                {QStringLiteral("supplier"), QString()}};
    // value() leaves the table untouched when there is no record; opening a dialog must not create
    // one.
    const auto held = whUnfinishedMoves().value(slotKey());
    if (held && held->held) {
        m_fields = held->fields;
        m_reason = held->reason;
        // A record is held for one of two reasons: the last move is still in doubt, or a move
        // landed and its top-up was refused. In the second case the user is told how much has
        // already moved.
        if (held->key.inDoubt())
            setErrorText(whUnknownOutcomeText());
        else
            setErrorText((m_receive ? t(QStringLiteral("Lần bấm trước đã nhập %1 vào kho; phần còn thiếu chưa gửi được."))
                                    : t(QStringLiteral("Lần bấm trước đã xuất %1 khỏi kho; phần còn thiếu chưa gửi được.")))
                             .arg((kvNumText(held->landed) + QLatin1Char(' ') + kvs(at(m_item, "unit"))).trimmed()));
    }
}

DialogRequest<QVariantMap> WarehouseMoveDialogState::request(ApiServiceWarehouseApi &api, AppShell &shell, Json item,
                                                             QString warehouseId, bool receive)
{
    DialogRequest<QVariantMap> out;
    out.key = kKey;
    // Item, warehouse and direction are copied because the state is made later, after this call
    // has returned. The API and the shell are captured by reference and must outlive the request.
    out.makeState = [&api, &shell, item, warehouseId, receive]() -> DialogState * {
        return new WarehouseMoveDialogState(api, shell, item, warehouseId, receive);
    };
    return out;
}

// Drops the unfinished records of all three dialogs, not just the moves. After this a press starts
// with a new key and no memory of what landed earlier.
void WarehouseMoveDialogState::forgetUnfinished()
{
    whUnfinishedMoves().clear();
    whUnfinishedItems().clear();
    whUnfinishedLabels().clear();
}

// Item i7 in warehouse w1 gives "w1|i7|in" or "w1|i7|out". The direction is part of the key so
// that a receipt in doubt is never settled or topped up by an issue.
QString WarehouseMoveDialogState::slotKey() const
{
    return m_warehouseId + QLatin1Char('|') + kvs(at(m_item, "id")) + (m_receive ? QStringLiteral("|in") : QStringLiteral("|out"));
}

QString WarehouseMoveDialogState::title() const
{
    return t(m_receive ? QStringLiteral("Phiếu nhập") : QStringLiteral("Phiếu xuất")) + QStringLiteral(" · ")
        + kvs(at(m_item, "name"));
}

QString WarehouseMoveDialogState::qtyLabel() const { return t(QStringLiteral("Số lượng (%1)")).arg(kvs(at(m_item, "unit"))); }

QVariantList WarehouseMoveDialogState::reasons() const
{
    QVariantList out;
    for (const auto &[key, label] : whIssueReasons())
        out.append(QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("label"), t(label)}});
    return out;
}

// A reason that is not in the list shows as the first entry; m_reason itself is left as it is.
int WarehouseMoveDialogState::reasonIndex() const
{
    for (qsizetype i = 0; i < whIssueReasons().size(); ++i) {
        if (whIssueReasons()[i].first == m_reason)
            return int(i);
    }
    return 0;
}

// Keys the constructor did not set up are ignored, so m_fields keeps its fixed set of entries. No
// signal goes out.
void WarehouseMoveDialogState::setField(const QString &key, const QString &text)
{
    if (m_fields.contains(key))
        m_fields.insert(key, text);
}

// Ignores keys outside the list as well as the reason already chosen, so the signal means a real
// change.
void WarehouseMoveDialogState::chooseReason(const QString &key)
{
    for (const auto &reason : whIssueReasons()) {
        if (reason.first == key && key != m_reason) {
            m_reason = key;
            emit reasonChanged();
        }
    }
}

void WarehouseMoveDialogState::confirm() { launch(save()); }

// Checks the entries, settles an earlier move in doubt, then sends what is left to send. Say 5
// were in doubt and the user now asks for 8: the 5 are sent again under their key, landed becomes
// 5, the bodies differ, and whMoveRest() works out from these what may still go. Entries that fail
// the check return before any record is touched.
QCoro::Task<> WarehouseMoveDialogState::save()
{
    // A second press while one is running, or after the dialog has finished, does nothing.
    if (busy() || done())
        co_return;
    const std::optional<double> qty = whMoveQty(m_fields.value(QStringLiteral("qty")).toString());
    if (!qty) {
        setErrorText(t(QStringLiteral("Số lượng không hợp lệ")));
        co_return;
    }
    WhMoveInput input;
    input.qty = *qty;
    // Cost, lot, expiry and supplier are read for a receipt only and the reason for an issue only;
    // the other fields of the input keep their defaults.
    if (m_receive) {
        const WhTypedNumber cost = whTypedNumber(QStringLiteral("Giá vốn / đơn vị"), m_fields.value(QStringLiteral("unitCost")).toString());
        if (!cost.ok) {
            setErrorText(cost.error);
            co_return;
        }
        input.unitCost = cost.value.get<double>();
        input.lot = m_fields.value(QStringLiteral("lot")).toString();
        input.expiry = m_fields.value(QStringLiteral("expiry")).toString();
        input.supplier = m_fields.value(QStringLiteral("supplier")).toString();
    } else {
        input.reason = m_reason;
    }
    const Json body = whMoveBody(m_item, m_warehouseId, m_receive, input);
    // What the dialog holds now: it may close while the request runs.
    const QString slot = slotKey();
    const QVariantMap fields = m_fields;
    const QString reason = m_reason;
    const std::shared_ptr<WhUnfinishedMove> held = heldFor(whUnfinishedMoves(), slot);
    // The dialog may be gone after any co_await below. Until the ticket has been checked, the code
    // there works with locals and the held record, not with members.
    const auto ticket = m_slot.begin(this);
    setBusy(true);
    setErrorText(QString());
    ApiServiceWarehouseApi *api = &m_api;
    const bool receive = m_receive;
    // Captures the API pointer and the direction rather than the dialog, so it still works after
    // the dialog closes. The empty object stands for the answer, which nothing here reads.
    KeyedWrite::Sender send = [api, receive](Json sent, QString key) -> QCoro::Task<Json> {
        if (receive)
            co_await api->receiveStock(std::move(sent), std::move(key));
        else
            co_await api->issueStock(std::move(sent), std::move(key));
        co_return Json::object();
    };
    // Stock moves have no update route: a press whose earlier move landed sends only what is still
    // missing, if that is what the entries ask for, and otherwise says what landed and sends nothing.
    std::optional<WhMoveRest> rest;
    bool repeated = false;
    try {
        if (held->key.inDoubt() && held->pending) {
            // First the move in doubt, as it was and under its key: the server answers what it did.
            const Json earlier = *held->pending;
            try {
                auto settling = held->key.write(KeyedWrite{earlier, send}, nullptr);
                co_await settling;
                // Reached only when the write did not throw, so the quantity is counted once it is
                // known to have moved.
                held->landed += kvn(at(earlier, "qty")).toDouble();
                held->landedBody = earlier;
                // The same entries pressed again: the earlier move was the whole request. No rest
                // is worked out, nothing more is sent and the plain success text is shown.
                repeated = earlier == body;
            } catch (const ApiException &) {
                // Still unknown: the outer handler keeps the pending move and the entries, and the
                // new entries are not sent. Sending them now could move the stock twice.
                if (held->key.inDoubt())
                    throw;
                // Refused: it moved nothing.
            }
            held->pending.reset();
        }
        Json now = body;
        // Also taken when nothing is in doubt any more but an earlier press landed, for instance
        // after a refused top-up.
        if (held->landedBody && !repeated) {
            rest = whMoveRest(held->landed, *held->landedBody, body);
            if (rest->rest)
                now = *rest->rest;
        }
        // Sends the full body when nothing landed before, or the missing part when there is one.
        // If something landed and no rest can be sent, the press ends without a write.
        if (!repeated && (!rest || rest->rest)) {
            // Set before the write, so that a lost answer leaves the exact body to repeat. For a
            // top-up this is the missing part, which is then the right amount to add to landed.
            held->pending = now;
            auto writing = held->key.write(KeyedWrite{now, send}, nullptr);
            co_await writing;
            held->pending.reset();
        }
    } catch (const ApiException &e) {
        // A refused move has nothing to settle. One in doubt stays pending for the next press.
        if (!held->key.inDoubt())
            held->pending.reset();
        // With 5 landed and the top-up refused, the key is not in doubt but the record must stay;
        // without it the next press would move the full quantity again.
        held->held = held->key.inDoubt() || held->landedBody.has_value();
        // Saved before the ticket check, so the entries also survive when the dialog closed during
        // the request.
        held->fields = fields;
        held->reason = reason;
        if (!ticket)
            co_return;
        setBusy(false);
        setErrorText(held->key.inDoubt() ? whUnknownOutcomeText() : whCleanError(e.message));
        co_return;
    }
    // The series is over, even if the dialog has closed. A record left here would set the next,
    // unrelated move off against the old landed quantity.
    whUnfinishedMoves().remove(slot);
    if (!ticket)
        co_return;
    setBusy(false);
    QVariantMap result{{QStringLiteral("text"), t(m_receive ? QStringLiteral("Đã nhập kho") : QStringLiteral("Đã xuất kho"))},
                       {QStringLiteral("isError"), false}};
    if (rest) {
        result[QStringLiteral("text")] = whMoveRestText(m_receive, *rest, kvs(at(m_item, "unit")));
        // Told in red when the entries asked for something the press could not send.
        result[QStringLiteral("isError")] = !rest->rest && (!rest->sameEntries || rest->wanted < rest->landed);
    }
    finish(result);
}

// ---- New kitchen item

WarehouseNewItemDialogState::WarehouseNewItemDialogState(ApiServiceWarehouseApi &api, AppShell &shell,
                                                         QString warehouseId, QString itemType, QObject *parent)
    : WarehouseItemDialogBase(parent), m_api(api), m_shell(shell), m_warehouseId(std::move(warehouseId)),
      m_itemType(itemType == u"supply" ? QStringLiteral("supply") : QStringLiteral("ingredient"))
{
    // An item type other than "supply" has become "ingredient" in the initializer above, so
    // m_itemType holds one of the two keys offered.
    m_fields = {{QStringLiteral("name"), QString()},
                {QStringLiteral("unit"), t(QStringLiteral("cái"))},
                {QStringLiteral("cost"), QStringLiteral("0")}};
    // A create of this warehouse whose outcome is unknown, or that made an item whose correction did not
    // go: the dialog opens on those entries, and its press settles that first.
    const auto held = whUnfinishedItems().value(m_warehouseId);
    // The held entries replace the defaults, and the held item type replaces the one the dialog
    // was asked to open with.
    if (held && held->held) {
        m_fields = held->fields;
        m_itemType = held->itemType;
        setErrorText(held->key.inDoubt() ? whUnknownOutcomeText()
                                         : t(QStringLiteral("Mặt hàng đã được tạo ở lần bấm trước; bấm Tạo để lưu phần sửa vào mặt hàng đó.")));
    }
}

DialogRequest<bool> WarehouseNewItemDialogState::request(ApiServiceWarehouseApi &api, AppShell &shell,
                                                         QString warehouseId, QString itemType)
{
    DialogRequest<bool> out;
    out.key = kKey;
    out.makeState = [&api, &shell, warehouseId, itemType]() -> DialogState * {
        return new WarehouseNewItemDialogState(api, shell, warehouseId, itemType);
    };
    return out;
}

QVariantList WarehouseNewItemDialogState::itemTypes() const
{
    return {QVariantMap{{QStringLiteral("key"), QStringLiteral("ingredient")}, {QStringLiteral("label"), t(QStringLiteral("Nguyên liệu FnB"))}},
            QVariantMap{{QStringLiteral("key"), QStringLiteral("supply")}, {QStringLiteral("label"), t(QStringLiteral("Vật dụng bếp"))}}};
}

void WarehouseNewItemDialogState::setField(const QString &key, const QString &text)
{
    if (m_fields.contains(key))
        m_fields.insert(key, text);
}

// Ignores unknown keys and the type already chosen, which keeps m_itemType to the two values the
// server body is built from.
void WarehouseNewItemDialogState::chooseItemType(const QString &key)
{
    if ((key != u"ingredient" && key != u"supply") || key == m_itemType)
        return;
    m_itemType = key;
    emit itemTypeChanged();
}

void WarehouseNewItemDialogState::confirm() { launch(save()); }

// Creates the item, or edits the one an earlier press made. Unlike a stock move, a create that
// landed can be corrected, so the new entries go out as an update instead of as a second item.
QCoro::Task<> WarehouseNewItemDialogState::save()
{
    if (busy() || done())
        co_return;
    // Trimmed before the check, so a name of blanks is refused like an empty one.
    const QString name = m_fields.value(QStringLiteral("name")).toString().trimmed();
    if (name.isEmpty()) {
        setErrorText(t(QStringLiteral("Nhập tên mặt hàng")));
        co_return;
    }
    const WhTypedNumber cost = whTypedNumber(QStringLiteral("Giá vốn"), m_fields.value(QStringLiteral("cost")).toString());
    if (!cost.ok) {
        setErrorText(cost.error);
        co_return;
    }
    const Json body = whNewItemBody(name, m_fields.value(QStringLiteral("unit")).toString(), cost.value.get<double>(),
                                    m_itemType, m_warehouseId);
    const QString slot = m_warehouseId;
    const QVariantMap fields = m_fields;
    const QString itemType = m_itemType;
    const std::shared_ptr<WhUnfinishedItem> held = heldFor(whUnfinishedItems(), slot);
    const auto ticket = m_slot.begin(this);
    setBusy(true);
    setErrorText(QString());
    ApiServiceWarehouseApi *api = &m_api;
    // A create that landed becomes an update of the item it made, at the version it left it.
    const auto update = [api, body](const QString &id, const QString &version) {
        Json edit = body;
        edit["updated_at"] = sstr(version);
        KeyedWrite::Sender send = [api, id](Json sent, QString key) -> QCoro::Task<Json> {
            co_return co_await api->updateInventoryItem(id, std::move(sent), std::move(key));
        };
        return KeyedWrite{edit, send};
    };
    KeyedWrite now{body, [api](Json sent, QString key) -> QCoro::Task<Json> {
                       co_return co_await api->createInventoryItem(std::move(sent), std::move(key));
                   }};
    // An earlier press is known to have made the item; another create would make a duplicate.
    if (!held->createdId.isEmpty())
        now = update(held->createdId, held->version);
    // Takes the answer of a write that landed, notes the item's id and version in the record, and
    // returns the current entries as an update of that item. The record is noted first, so if this
    // update fails the next press still knows the item.
    auto rebase = [held, update](const Json &, const Json &landed) -> std::optional<KeyedWrite> {
        // An answer without an id keeps the id known so far; the version is taken from the answer
        // in either case.
        if (const QString id = kvs(at(landed, "id")); !id.isEmpty())
            held->createdId = id;
        held->version = kvs(at(landed, "updated_at"));
        return update(held->createdId, held->version);
    };
    try {
        auto writing = held->key.write(now, rebase);
        co_await writing;
    } catch (const ApiException &e) {
        // Kept while the answer is unknown or an item exists. A create that was plainly refused
        // leaves nothing to settle, so the next dialog opens on its defaults.
        held->held = held->key.inDoubt() || !held->createdId.isEmpty();
        held->fields = fields;
        held->itemType = itemType;
        if (!ticket)
            co_return;
        setBusy(false);
        setErrorText(held->key.inDoubt() ? whUnknownOutcomeText() : whCleanError(e.message));
        co_return;
    }
    // Without this the next new item in the warehouse would overwrite the one just made.
    whUnfinishedItems().remove(slot);
    if (!ticket)
        co_return;
    setBusy(false);
    finish(true);
}

// ---- Product labels

WarehouseLabelDialogState::WarehouseLabelDialogState(ApiServiceWarehouseApi &api, AppShell &shell, Json sku, QObject *parent)
    : WarehouseItemDialogBase(parent), m_api(api), m_shell(shell), m_sku(std::move(sku))
{
    // The typed number of copies comes back along with the message, so pressing again asks for the
    // same total.
    const auto held = whUnfinishedLabels().value(kvs(at(m_sku, "id")));
    if (held && held->held) {
        m_copies = held->copies;
        setErrorText(held->key.inDoubt() ? whUnknownOutcomeText()
                                         : t(QStringLiteral("Lần bấm trước đã in %1 tem; phần còn thiếu chưa in được.")).arg(held->printed));
    }
}

DialogRequest<QVariantMap> WarehouseLabelDialogState::request(ApiServiceWarehouseApi &api, AppShell &shell, Json sku)
{
    DialogRequest<QVariantMap> out;
    out.key = kKey;
    out.makeState = [&api, &shell, sku]() -> DialogState * { return new WarehouseLabelDialogState(api, shell, sku); };
    return out;
}

QString WarehouseLabelDialogState::name() const { return kvs(at(m_sku, "name")); }

void WarehouseLabelDialogState::setCopies(const QString &text)
{
    if (m_copies == text)
        return;
    m_copies = text;
    emit copiesChanged();
}

void WarehouseLabelDialogState::confirm() { launch(print()); }

// Treats the typed number as the total wanted over the whole series of presses. With 3 printed
// earlier and 5 typed, 2 more are printed.
QCoro::Task<> WarehouseLabelDialogState::print()
{
    if (busy() || done())
        co_return;
    const std::optional<int> copies = whLabelCopies(m_copies);
    if (!copies) {
        setErrorText(t(QStringLiteral("Số tem phải là số nguyên từ 1 đến %1")).arg(whMaxLabelCopies));
        co_return;
    }
    const QString skuId = kvs(at(m_sku, "id"));
    const QString name = kvs(at(m_sku, "name"));
    const QString typed = m_copies;
    Json body = Json::object();
    body["sku_id"] = sstr(skuId);
    body["copies"] = *copies;
    const std::shared_ptr<WhUnfinishedLabel> held = heldFor(whUnfinishedLabels(), skuId);
    const auto ticket = m_slot.begin(this);
    setBusy(true);
    setErrorText(QString());
    ApiServiceWarehouseApi *api = &m_api;
    // The call takes id and count separately, but they travel as one body so that the write can be
    // kept, repeated and compared like the others.
    KeyedWrite::Sender send = [api](Json sent, QString key) -> QCoro::Task<Json> {
        co_return co_await api->printProductLabel(kvs(at(sent, "sku_id")), kvn(at(sent, "copies")).toInt(), std::move(key));
    };
    // Labels are printed once per press: after a print that landed, only the labels still missing go.
    bool repeated = false;
    int more = *copies;
    try {
        if (held->key.inDoubt() && held->pending) {
            const Json earlier = *held->pending;
            try {
                auto settling = held->key.write(KeyedWrite{earlier, send}, nullptr);
                co_await settling;
                held->printed += kvn(at(earlier, "copies")).toInt();
                // Equal bodies are not enough here. Say 3 landed, a top-up of 2 was in doubt and 2
                // is typed now: the bodies match, but printed is 3 + 2 = 5, so this is not a plain
                // repeat and the user is told about the 5.
                repeated = earlier == body && held->printed == *copies;
            } catch (const ApiException &) {
                // Unknown again, so no further labels go out. After a plain refusal printed stays
                // as it was and the current request goes on.
                if (held->key.inDoubt())
                    throw;
            }
            held->pending.reset();
        }
        // 5 typed with 3 printed leaves 2. With 2 typed and 5 printed it is -3, and the check
        // below sends nothing.
        more = repeated ? 0 : *copies - held->printed;
        if (more > 0) {
            Json now = body;
            now["copies"] = more;
            held->pending = now;
            auto writing = held->key.write(KeyedWrite{now, send}, nullptr);
            co_await writing;
            held->pending.reset();
        }
    } catch (const ApiException &e) {
        if (!held->key.inDoubt())
            held->pending.reset();
        // Labels already printed keep the record even when the last print was refused, so that the
        // next press does not print them again.
        held->held = held->key.inDoubt() || held->printed > 0;
        held->copies = typed;
        if (!ticket)
            co_return;
        setBusy(false);
        setErrorText(held->key.inDoubt() ? whUnknownOutcomeText() : whCleanError(e.message));
        co_return;
    }
    // The print just made is not added to printed, so this is the earlier presses' share: 3 before
    // and 2 more make up the 5 typed.
    const int before = held->printed;
    whUnfinishedLabels().remove(skuId);
    if (!ticket)
        co_return;
    setBusy(false);
    QVariantMap result{{QStringLiteral("text"), t(QStringLiteral("Đã gửi %1 tem \"%2\" ra máy in tem")).arg(*copies).arg(name)},
                       {QStringLiteral("isError"), false}};
    // A plain repeat keeps the normal text, since what was printed is just what was asked for.
    if (before > 0 && !repeated) {
        if (more > 0) {
            result[QStringLiteral("text")] =
                t(QStringLiteral("Lần bấm trước đã in %1 tem; vừa in thêm %2 cho đủ %3.")).arg(before).arg(more).arg(*copies);
        } else {
            result[QStringLiteral("text")] = t(QStringLiteral("Lần bấm trước đã in %1 tem; không in thêm.")).arg(before);
            // Red only when more labels came out than are wanted now, such as 2 typed after 5
            // printed; an equal number is no error.
            result[QStringLiteral("isError")] = *copies < before;
        }
    }
    finish(result);
}
