// RetailReturnView: returns at the retail counter: a paid bill handed over by the sales history opens a return tab
// beside the sale tabs, where the cashier picks how many units of each line come back, whether they go
// back into stock, and the refund method, then sends the return (with a manager's approval when the
// server asks for one) and prints the return voucher.
//
// A return tab lives on this till only: it is never saved as a shared cart, never kept in the offline
// copy, and closing it frees no shared slot. A retry of the same rows after a lost reply, and the
// resend after an approval, carry the same request key, so they are one return; rows changed after a
// lost reply are never sent under that key: the bill's returns are read back first, and what the
// server recorded is said and taken off the rows.
#include "api_client.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "retail_rules.h"
#include "retail_screen_state.h"
#include "services/api/retail_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "ui/app_shell.h"
#include "utils/ensure_online.h"
#include "utils/fmt.h"
#include "utils/json_read.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"
#include "widgets/sales/return_rules.h"

#include <QPointer>

namespace {

QString returnsMethodOf(const RetailSaleTab &tab)
{
    return tab.payMethod.isEmpty() ? QStringLiteral("original") : tab.payMethod;
}

} // namespace

// ---- Opening

void RetailScreenState::openReturnTab(const QString &billId, const QList<Json> &billLines)
{
    if (!m_closed)
        launch(openReturnTabFor(billId, billLines));
}

QCoro::Task<> RetailScreenState::openReturnTabFor(QString billId, QList<Json> billLines)
{
    const QPointer<RetailScreenState> self(this);
    Json past = Json::array();
    try {
        auto reading = m_api.retail().retailReturns(billId);
        past = co_await reading;
    } catch (const std::exception &) {
        // Counted as none returned: the server refuses more than is left anyway.
        past = Json::array();
    }
    if (!self || m_closed)
        co_return;
    QHash<QString, QString> pictures;
    for (const Sku &sku : m_skus)
        pictures.insert(sku.id, sku.image);
    QList<Json> rows = RetailReturns::rows(billLines, RetailReturns::returnedCounts(past), pictures);
    if (rows.isEmpty()) {
        toast(t(QStringLiteral("Bill này đã được trả hết.")));
        co_return;
    }
    ++m_maxSlot;
    m_tabs.append(RetailSaleTab(m_maxSlot, std::move(rows), billId));
    m_returnKeys.insert(m_maxSlot, RequestKey(QStringLiteral("ret_")));
    m_realtime.leavePresence(tab().slot);
    m_activeSlot = m_maxSlot;
    m_realtime.pushCustomerDisplay();
}

// ---- What the panel shows

qint64 RetailScreenState::returnTotal() const { return RetailReturns::total(tab().returnLines); }

QString RetailScreenState::returnBillText() const
{
    return t(QStringLiteral("Bill")) + u' ' + tab().returnOfOrderId.value_or(QString());
}

QString RetailScreenState::returnTotalText() const { return Fmt::money(double(returnTotal())); }

QString RetailScreenState::returnButtonText() const { return t(QStringLiteral("Trả hàng")) + QStringLiteral("  ") + returnTotalText(); }

bool RetailScreenState::canSubmitReturn() const
{
    return isReturnTab() && returnTotal() >= 1 && !(shiftRequired() && !m_shift) && !m_returning;
}

QVariantList RetailScreenState::refundMethods() const { return ReturnRules::refundMethods(); }

int RetailScreenState::refundMethodIndex() const
{
    return int(std::max<qsizetype>(0, ReturnRules::refundMethodValues().indexOf(returnsMethodOf(tab()))));
}

void RetailScreenState::showReturn() { m_returnRows.show(tab().returnLines); }

void RetailScreenState::setReturning(bool returning)
{
    if (m_returning == returning)
        return;
    m_returning = returning;
    emit returningChanged();
    emit cartChanged();
}

// ---- Choices

void RetailScreenState::stepReturnQty(int row, int step)
{
    RetailSaleTab &current = tab();
    if (m_closed || m_returning || !current.returnOfOrderId || row < 0 || row >= current.returnLines.size())
        return;
    Json &line = current.returnLines[row];
    const qint64 qty = retailN(at(line, "qty")).toInt() + (step > 0 ? 1 : -1);
    if (qty < 0 || qty > RetailReturns::left(line))
        return;
    line["qty"] = std::int64_t(qty);
    showCart();
}

void RetailScreenState::setReturnDisposition(int row, const QString &disposition)
{
    RetailSaleTab &current = tab();
    if (m_closed || m_returning || !current.returnOfOrderId || row < 0 || row >= current.returnLines.size())
        return;
    Json &line = current.returnLines[row];
    if (retailS(at(line, "sku_id")).isEmpty())
        return;
    line["disposition"] = disposition == u"damaged" ? "damaged" : "restock";
    showCart();
}

void RetailScreenState::chooseRefundMethod(int index)
{
    RetailSaleTab &current = tab();
    if (m_closed || m_returning || !current.returnOfOrderId)
        return;
    const QStringList &values = ReturnRules::refundMethodValues();
    current.payMethod = index >= 0 && index < values.size() ? values.at(index) : QStringLiteral("original");
    showCart();
}

// ---- Sending

void RetailScreenState::submitReturn()
{
    // A second press while the first is on its way does nothing.
    if (canSubmitReturn())
        launch(sendReturn());
}

QCoro::Task<> RetailScreenState::sendReturn()
{
    const QPointer<RetailScreenState> self(this);
    if (m_closed || m_returning)
        co_return;
    if (!ensureOnlineForMutation(t(QStringLiteral("Trả hàng"))))
        co_return;
    // What was shown at the press: a later switch of tab or change of choice is not sent.
    const RetailSaleTab &shown = tab();
    if (!shown.returnOfOrderId)
        co_return;
    const qint64 slot = shown.slot;
    const QString billId = *shown.returnOfOrderId;
    const Json items = RetailReturns::items(shown.returnLines);
    if (items.empty()) {
        toast(t(QStringLiteral("Chọn ít nhất một món để trả")), true);
        co_return;
    }
    const QString method = returnsMethodOf(shown);
    // What the key stands for: the rows and the refund method, never the approval.
    Json sent = Json::object();
    sent["items"] = items;
    sent["refund_method"] = sstr(method);
    const QString reason = t(QStringLiteral("Trả hàng"));
    setReturning(true);

    // An earlier send's reply was lost and the rows changed since: the server may hold that return,
    // so it is read back before anything else goes.
    const QString doubt = m_returnDoubt.value(slot);
    if (!doubt.isEmpty()) {
        const RequestKey &held = m_returnKeys[slot];
        if (!held.inDoubt() || held.current() != doubt || !held.madeFor(sent)) {
            auto settling = settleReturnInDoubt(slot, billId, doubt);
            const bool recorded = co_await settling;
            if (!self || m_closed || recorded)
                co_return;
            if (!m_returnDoubt.value(slot).isEmpty()) {
                // Not read: nothing is sent while the first one's fate is unknown.
                setReturning(false);
                co_return;
            }
        }
    }
    const QString key = m_returnKeys[slot].forSend(sent);

    Json reply;
    std::optional<QString> failure;
    std::optional<ApiException> refusal;
    QString token;
    // The return as chosen; refused for want of approval, a manager approves this one return (PIN,
    // one-time token) and the same return goes once more, with the same key.
    for (bool approving = false;; approving = true) {
        failure.reset();
        refusal.reset();
        try {
            const Json body = ReturnRules::body(items, reason, method, QString(), token, key);
            auto sending = m_api.retail().retailReturn(billId, body);
            reply = co_await sending;
        } catch (const ApiException &e) {
            failure = e.message;
            refusal = e;
        }
        if (!self || m_closed)
            co_return;
        if (!failure || approving || !ReturnRules::needsApproval(*failure))
            break;
        auto asking = requestManagerPin(m_shell, t(QStringLiteral("Cần Quản lý/Admin duyệt trả hàng.")));
        const std::optional<QString> pin = co_await asking;
        if (!self || m_closed)
            co_return;
        if (!pin || pin->isEmpty()) {
            // Refused, nothing recorded: the next press starts afresh.
            m_returnKeys[slot].settle(*refusal);
            setReturning(false);
            co_return;
        }
        failure.reset();
        refusal.reset();
        try {
            auto granting = m_api.retail().grantApproval(*pin, billId);
            const Json grant = co_await granting;
            token = retailS(at(grant, "token"));
        } catch (const ApiException &e) {
            failure = e.message;
        }
        if (!self || m_closed)
            co_return;
        if (failure)
            break;
    }
    if (failure) {
        if (refusal && outcomeUnknown(*refusal)) {
            m_returnDoubt.insert(slot, key);
        } else {
            m_returnKeys[slot].answered();
            m_returnDoubt.remove(slot);
        }
        setReturning(false);
        toast(RetailRules::cleanError(*failure), true);
        co_return;
    }
    m_returnKeys[slot].answered();
    m_returnDoubt.remove(slot);
    auto printing = printReturnVoucherOf(retailS(at(reply, "return_id")));
    co_await printing;
    if (!self || m_closed)
        co_return;
    setReturning(false);
    // What the server did, in its own figures.
    toast(t(QStringLiteral("Đã trả hàng: hoàn %1 — bill gốc vẫn được giữ."))
              .arg(Fmt::money(double(retailN(at(reply, "refund_total")).toInt()))));
    closeReturnTab(slot);
}

QCoro::Task<> RetailScreenState::printReturnVoucherOf(QString returnId)
{
    if (returnId.isEmpty())
        co_return;
    try {
        auto printing = m_api.retail().printReturnVoucher(returnId);
        co_await printing;
    } catch (const std::exception &) {
        // The return stands; the voucher can be printed again from the history.
    }
}

QCoro::Task<bool> RetailScreenState::settleReturnInDoubt(qint64 slot, QString billId, QString key)
{
    const QPointer<RetailScreenState> self(this);
    Json past;
    try {
        auto reading = m_api.retail().retailReturns(billId);
        past = co_await reading;
    } catch (const ApiException &e) {
        if (self && !m_closed)
            toast(t(QStringLiteral("Chưa kiểm tra được lần trả hàng trước: ")) + RetailRules::cleanError(e.message), true);
        co_return false;
    }
    if (!self || m_closed)
        co_return false;
    m_returnDoubt.remove(slot);
    m_returnKeys[slot].answered();
    Json recorded;
    if (past.is_array()) {
        for (const Json &r : past) {
            if (retailS(at(r, "idempotency_key")) == key)
                recorded = r;
        }
    }
    if (!recorded.is_object())
        co_return false;
    // The earlier press went through: said with the server's figures, its units off the rows.
    auto printing = printReturnVoucherOf(retailS(at(recorded, "id")));
    co_await printing;
    if (!self || m_closed)
        co_return true;
    setReturning(false);
    toast(t(QStringLiteral("Lần trả hàng trước đã được ghi nhận: hoàn %1. Chọn lại nếu cần trả thêm."))
              .arg(Fmt::money(double(retailN(at(recorded, "refund_total")).toInt()))));
    RetailSaleTab *returning = tabOfSlot(slot);
    if (!returning || !returning->returnOfOrderId)
        co_return true;
    returning->returnLines = RetailReturns::afterRecorded(returning->returnLines, recorded);
    if (returning->returnLines.isEmpty())
        closeReturnTab(slot);
    else
        showCart();
    co_return true;
}

// ---- Closing

void RetailScreenState::closeReturnTab(qint64 slot)
{
    qsizetype index = -1;
    for (qsizetype i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs[i].slot == slot && m_tabs[i].returnOfOrderId)
            index = i;
    }
    if (m_closed || index < 0)
        return;
    m_returnKeys.remove(slot);
    m_returnDoubt.remove(slot);
    const bool wasCurrent = m_tabs[index].slot == tab().slot;
    if (m_tabs.size() == 1) {
        ++m_maxSlot;
        m_tabs[0] = RetailSaleTab(m_maxSlot);
        m_activeSlot = m_maxSlot;
    } else {
        m_tabs.removeAt(index);
        if (wasCurrent)
            m_activeSlot = int(m_tabs[std::max<qsizetype>(0, index - 1)].slot);
    }
    if (wasCurrent)
        m_realtime.heartbeatPresence();
    m_realtime.pushCustomerDisplay();
    launch(reloadLight());
}
