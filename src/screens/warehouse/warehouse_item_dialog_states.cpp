#include "warehouse_item_dialog_states.h"

#include "api_client.h"
#include "l10n.h"
#include "services/api/warehouse_api.h"
#include "services/save_guard.h"
#include "ui/app_shell.h"
#include "ui/launch.h"
#include "utils/kv_numbers.h"
#include "warehouse_screen_methods.h"
#include "warehouse_sku_rules.h"

#include <QHash>

namespace {

// Moves whose outcome was not known when their dialog closed: the key and the entries, per warehouse,
// item and direction, until an answer for them is known.
struct WhUnfinishedMove {
    RequestKey key{QStringLiteral("mv_")};
    QVariantMap fields;
    QString reason;
    bool held = false;
};
QHash<QString, WhUnfinishedMove> &whUnfinishedMoves()
{
    static QHash<QString, WhUnfinishedMove> moves;
    return moves;
}

// New kitchen items and labels: the same entries again after an unknown outcome go under the same key.
RequestKey &whNewItemKey()
{
    static RequestKey key(QStringLiteral("inv_"));
    return key;
}
RequestKey &whLabelKey()
{
    static RequestKey key(QStringLiteral("lbl_"));
    return key;
}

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
    const auto held = whUnfinishedMoves().constFind(slotKey());
    if (held != whUnfinishedMoves().cend() && held->held) {
        m_fields = held->fields;
        m_reason = held->reason;
        setErrorText(whUnknownOutcomeText());
    }
}

DialogRequest<bool> WarehouseMoveDialogState::request(ApiServiceWarehouseApi &api, AppShell &shell, Json item,
                                                      QString warehouseId, bool receive)
{
    DialogRequest<bool> out;
    out.key = kKey;
    out.makeState = [&api, &shell, item, warehouseId, receive]() -> DialogState * {
        return new WarehouseMoveDialogState(api, shell, item, warehouseId, receive);
    };
    return out;
}

void WarehouseMoveDialogState::forgetUnfinished() { whUnfinishedMoves().clear(); }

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

int WarehouseMoveDialogState::reasonIndex() const
{
    for (qsizetype i = 0; i < whIssueReasons().size(); ++i) {
        if (whIssueReasons()[i].first == m_reason)
            return int(i);
    }
    return 0;
}

void WarehouseMoveDialogState::setField(const QString &key, const QString &text)
{
    if (m_fields.contains(key))
        m_fields.insert(key, text);
}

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

QCoro::Task<> WarehouseMoveDialogState::save()
{
    if (busy() || done())
        co_return;
    const std::optional<double> qty = whMoveQty(m_fields.value(QStringLiteral("qty")).toString());
    if (!qty) {
        setErrorText(t(QStringLiteral("Số lượng không hợp lệ")));
        co_return;
    }
    WhMoveInput input;
    input.qty = *qty;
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
    const QString slot = slotKey();
    const QString key = whUnfinishedMoves()[slot].key.forSend(body);
    const auto ticket = m_slot.begin(this);
    setBusy(true);
    setErrorText(QString());
    try {
        if (m_receive)
            co_await m_api.receiveStock(body, key);
        else
            co_await m_api.issueStock(body, key);
    } catch (const ApiException &e) {
        WhUnfinishedMove &held = whUnfinishedMoves()[slot];
        held.key.settle(e);
        held.held = held.key.inDoubt();
        held.fields = m_fields;
        held.reason = m_reason;
        if (!ticket)
            co_return;
        setBusy(false);
        setErrorText(held.held ? whUnknownOutcomeText() : whCleanError(e.message));
        co_return;
    }
    whUnfinishedMoves().remove(slot);
    if (!ticket)
        co_return;
    setBusy(false);
    finish(true);
}

// ---- New kitchen item

WarehouseNewItemDialogState::WarehouseNewItemDialogState(ApiServiceWarehouseApi &api, AppShell &shell,
                                                         QString warehouseId, QString itemType, QObject *parent)
    : WarehouseItemDialogBase(parent), m_api(api), m_shell(shell), m_warehouseId(std::move(warehouseId)),
      m_itemType(itemType == u"supply" ? QStringLiteral("supply") : QStringLiteral("ingredient"))
{
    m_fields = {{QStringLiteral("name"), QString()},
                {QStringLiteral("unit"), t(QStringLiteral("cái"))},
                {QStringLiteral("cost"), QStringLiteral("0")}};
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

void WarehouseNewItemDialogState::chooseItemType(const QString &key)
{
    if ((key != u"ingredient" && key != u"supply") || key == m_itemType)
        return;
    m_itemType = key;
    emit itemTypeChanged();
}

void WarehouseNewItemDialogState::confirm() { launch(save()); }

QCoro::Task<> WarehouseNewItemDialogState::save()
{
    if (busy() || done())
        co_return;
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
    const QString key = whNewItemKey().forSend(body);
    const auto ticket = m_slot.begin(this);
    setBusy(true);
    setErrorText(QString());
    try {
        co_await m_api.createInventoryItem(body, key);
    } catch (const ApiException &e) {
        whNewItemKey().settle(e);
        if (!ticket)
            co_return;
        setBusy(false);
        setErrorText(outcomeUnknown(e) ? whUnknownOutcomeText() : whCleanError(e.message));
        co_return;
    }
    whNewItemKey().answered();
    if (!ticket)
        co_return;
    setBusy(false);
    finish(true);
}

// ---- Product labels

WarehouseLabelDialogState::WarehouseLabelDialogState(ApiServiceWarehouseApi &api, AppShell &shell, Json sku, QObject *parent)
    : WarehouseItemDialogBase(parent), m_api(api), m_shell(shell), m_sku(std::move(sku))
{
}

DialogRequest<int> WarehouseLabelDialogState::request(ApiServiceWarehouseApi &api, AppShell &shell, Json sku)
{
    DialogRequest<int> out;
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
    Json sent = Json::object();
    sent["sku_id"] = sstr(skuId);
    sent["copies"] = *copies;
    const QString key = whLabelKey().forSend(sent);
    const auto ticket = m_slot.begin(this);
    setBusy(true);
    setErrorText(QString());
    try {
        co_await m_api.printProductLabel(skuId, *copies, key);
    } catch (const ApiException &e) {
        whLabelKey().settle(e);
        if (!ticket)
            co_return;
        setBusy(false);
        setErrorText(outcomeUnknown(e) ? whUnknownOutcomeText() : whCleanError(e.message));
        co_return;
    }
    whLabelKey().answered();
    if (!ticket)
        co_return;
    setBusy(false);
    finish(*copies);
}
