/*
 * Turns point-of-sale actions into calls on the server's JSON API, from tables and orders through
 * kitchen, menu and shifts to receipts and staff calls. A method builds the path and body, awaits
 * `m_api`, then passes the reply through `listFrom`, `mapFrom` or shaping code of its own, or
 * drops it when the task is void. Optional values are mostly left out of the body instead of being
 * sent blank, so the server can see that nothing was given. Repeat protection differs by call:
 * some writes hand a request key to `writeKeyed`, others carry a key inside the body. Nothing is
 * kept here between calls, so ids, keys and PINs come from the caller each time.
 */
#include "services/api/pos_api.h"

#include "services/api_service.h"

#include <stdexcept>

using Ms = TilloraApiClient::Ms;

// ---- Floor and tables

QCoro::Task<Json> ApiServicePosApi::getTables()
{
    co_return TilloraApiClient::listFrom(co_await m_api.getJson(QStringLiteral("/api/tables"),
                                                                 QStringLiteral("Failed to load tables")));
}

// Ids are passed through `encodeComponent` before they join a path, here and in the methods below,
// because a slash or question mark inside an id would otherwise change which path is requested.
// Parameters are taken by value so that they live in the coroutine's frame and outlast the
// caller's own strings while the request is pending.
QCoro::Task<Json> ApiServicePosApi::getTable(QString tableId)
{
    co_return TilloraApiClient::mapFrom(
        co_await m_api.getJson(QStringLiteral("/api/tables/") + encodeComponent(tableId), QStringLiteral("Không tải được bàn")));
}

QCoro::Task<Json> ApiServicePosApi::resetTable(QString tableId)
{
    // Posts to the same endpoint as refundAndResetTable, but without `refund_paid` or a PIN, so
    // this body never asks for a refund.
    const Json body = {{"reason", ""}};
    co_return TilloraApiClient::mapFrom(co_await m_api.postJson(
        QStringLiteral("/api/tables/") + encodeComponent(tableId) + QStringLiteral("/reset"), body, QStringLiteral("Không dọn được bàn")));
}

QCoro::Task<Json> ApiServicePosApi::refundAndResetTable(QString tableId, QString securityPin, QString reason)
{
    Json body = Json::object();
    body["reason"] = sstr(reason);
    // This flag and the PIN are what set the request apart from a plain reset. The flag is fixed
    // to true, so call this method only when paid money is meant to go back.
    body["refund_paid"] = true;
    body["security_pin"] = sstr(securityPin);
    co_return TilloraApiClient::mapFrom(
        co_await m_api.postJson(QStringLiteral("/api/tables/") + encodeComponent(tableId) + QStringLiteral("/reset"), body,
                                QStringLiteral("Không hoàn tiền và dọn được bàn")));
}

QCoro::Task<Json> ApiServicePosApi::moveTable(QString tableId, QString targetTableId)
{
    // The destination key is `to_table_id` here but `target_table_id` in mergeTable; the two
    // bodies are not interchangeable.
    const Json body = {{"to_table_id", sstr(targetTableId)}};
    co_return TilloraApiClient::mapFrom(co_await m_api.postJson(
        QStringLiteral("/api/tables/") + encodeComponent(tableId) + QStringLiteral("/move"), body, QStringLiteral("Không chuyển được bàn")));
}

QCoro::Task<Json> ApiServicePosApi::mergeTable(QString tableId, QString targetTableId)
{
    const Json body = {{"target_table_id", sstr(targetTableId)}};
    co_return TilloraApiClient::mapFrom(co_await m_api.postJson(
        QStringLiteral("/api/tables/") + encodeComponent(tableId) + QStringLiteral("/merge"), body, QStringLiteral("Không gộp được bàn")));
}

// ---- Orders and items

QCoro::Task<Json> ApiServicePosApi::getOrder(QString orderId)
{
    co_return TilloraApiClient::mapFrom(
        co_await m_api.getJson(QStringLiteral("/api/orders/") + encodeComponent(orderId), QStringLiteral("Failed to load order")));
}

// New and existing orders take the same POST with no id in the path, so whatever tells them apart
// has to be inside `order`. A caller repeating a save after a lost reply should pass the same
// `requestKey`, since a fresh key makes it a different request.
QCoro::Task<Json> ApiServicePosApi::createOrUpdateOrder(Json order, QString requestKey)
{
    co_return TilloraApiClient::mapFrom(co_await m_api.writeKeyed(QStringLiteral("POST"), QStringLiteral("/api/orders"),
                                                                  std::move(order), requestKey,
                                                                  QStringLiteral("Failed to save order")));
}

// Sends the choices made so far and returns the server's answer as a map; no discount is worked
// out on this side. The two optionals separate "not given" from "given but empty": an unset
// `voucherId` leaves the key out, while one holding an empty string is still sent.
QCoro::Task<Json> ApiServicePosApi::orderDiscountPreview(QString orderId, std::optional<Json> customer,
                                                         Json lineVouchers, QStringList selectedCombos,
                                                         std::optional<QString> voucherId, double manualDiscount)
{
    Json body = Json::object();
    if (voucherId)
        body["voucher_id"] = sstr(*voucherId);
    // Null, a list or an empty map all count as no line vouchers, and the key is left out.
    if (lineVouchers.is_object() && !lineVouchers.empty())
        body["line_vouchers"] = std::move(lineVouchers);
    // Always a real number: the server tells 0.0 from 0.
    body["manual_discount"] = double(manualDiscount);
    // Only an unset optional drops the key. An optional that holds a JSON null is sent as null.
    if (customer)
        body["customer"] = std::move(*customer);
    // Sent even when nothing is selected, unlike the voucher and customer keys.
    body["selected_combos"] = textArray(selectedCombos);
    co_return TilloraApiClient::mapFrom(
        co_await m_api.postJson(QStringLiteral("/api/orders/") + encodeComponent(orderId) + QStringLiteral("/discount-preview"), body,
                                QStringLiteral("Không tính được giảm giá")));
}

QCoro::Task<Json> ApiServicePosApi::confirmOrderItems(QString orderId, QStringList itemIds)
{
    const Json body = {{"item_ids", textArray(itemIds)}};
    co_return TilloraApiClient::mapFrom(
        co_await m_api.postJson(QStringLiteral("/api/orders/") + encodeComponent(orderId) + QStringLiteral("/confirm"), body,
                                QStringLiteral("Không gửi món vào bếp")));
}

QCoro::Task<Json> ApiServicePosApi::splitOrder(QString orderId, QStringList itemIds, QString requestKey)
{
    // Same body as confirmOrderItems, but the split goes through `writeKeyed`, so a repeat of one
    // split should reuse its key.
    const Json body = {{"item_ids", textArray(itemIds)}};
    co_return TilloraApiClient::mapFrom(co_await m_api.writeKeyed(
        QStringLiteral("POST"), QStringLiteral("/api/orders/") + encodeComponent(orderId) + QStringLiteral("/split"), body,
        requestKey, QStringLiteral("Không tách được bill")));
}

// The reply is dropped, so a caller learns of a failure only through an exception from the awaited
// call.
QCoro::Task<void> ApiServicePosApi::cancelItem(QString itemId, QString reason, std::optional<QString> managerPin)
{
    Json body = Json::object();
    body["reason"] = sstr(reason);
    // Tests whether a PIN was supplied, not whether it has text: an empty PIN that was supplied is
    // still sent.
    if (managerPin)
        body["pin"] = sstr(*managerPin);
    co_await m_api.postJson(QStringLiteral("/api/orders/items/") + encodeComponent(itemId) + QStringLiteral("/cancel"), body,
                            QStringLiteral("Failed to cancel item"));
}

// Cancels several items of one order in a single request, under one reason and one PIN. The path
// names the order and the items travel in the body, whereas cancelItem puts the item id in the
// path.
QCoro::Task<Json> ApiServicePosApi::cancelItemsBatch(QString orderId, QStringList itemIds, QString reason,
                                                     std::optional<QString> managerPin)
{
    Json body = Json::object();
    body["item_ids"] = textArray(itemIds);
    body["reason"] = sstr(reason);
    if (managerPin)
        body["pin"] = sstr(*managerPin);
    co_return TilloraApiClient::mapFrom(
        co_await m_api.postJson(QStringLiteral("/api/orders/") + encodeComponent(orderId) + QStringLiteral("/items/cancel-batch"), body,
                                QStringLiteral("Không hủy được các món đã chọn")));
}

QCoro::Task<void> ApiServicePosApi::updateItemNote(QString itemId, QString note)
{
    const Json body = {{"note", sstr(note)}};
    co_await m_api.postJson(QStringLiteral("/api/orders/items/") + encodeComponent(itemId) + QStringLiteral("/note"), body,
                            QStringLiteral("Không lưu được ghi chú"));
}

// The payment map is forwarded as it stands, without checks or added fields, so the caller must
// fill it completely. This is the one call here that passes its own `Ms` value in place of the
// default of `postJson`.
QCoro::Task<Json> ApiServicePosApi::payOrder(QString orderId, Json payment)
{
    co_return TilloraApiClient::mapFrom(
        co_await m_api.postJson(QStringLiteral("/api/orders/") + encodeComponent(orderId) + QStringLiteral("/pay"), std::move(payment),
                                QStringLiteral("Không thanh toán được hóa đơn"), Ms(45000)));
}

QCoro::Task<Json> ApiServicePosApi::deletePaidBill(QString orderId, QString managerPin, QString reason,
                                                   QString idempotencyKey)
{
    Json body = Json::object();
    body["reason"] = sstr(reason);
    body["pin"] = sstr(managerPin);
    // The key travels as a body field here, not through `writeKeyed`. An empty one is left out, so
    // the request then carries no key at all.
    if (!idempotencyKey.isEmpty())
        body["idempotency_key"] = sstr(idempotencyKey);
    co_return TilloraApiClient::mapFrom(co_await m_api.postJson(
        QStringLiteral("/api/orders/") + encodeComponent(orderId) + QStringLiteral("/refund"), body, QStringLiteral("Không xóa được bill")));
}

// ---- Kitchen tickets

QCoro::Task<Json> ApiServicePosApi::getKdsTickets()
{
    co_return TilloraApiClient::listFrom(
        co_await m_api.getJson(QStringLiteral("/api/kds/all"), QStringLiteral("Không tải được phiếu bếp")));
}

QCoro::Task<void> ApiServicePosApi::setItemStatus(QString itemId, QString status, QString expected)
{
    Json body = Json::object();
    body["status"] = sstr(status);
    // An empty `expected` means the caller states no expectation, and the field is omitted.
    if (!expected.isEmpty())
        body["expected"] = sstr(expected);
    co_await m_api.postJson(QStringLiteral("/api/orders/items/") + encodeComponent(itemId) + QStringLiteral("/status"), body,
                            QStringLiteral("Failed to update item status"));
}

QCoro::Task<void> ApiServicePosApi::kdsDismiss(QString itemId)
{
    co_await m_api.postJson(QStringLiteral("/api/orders/items/") + encodeComponent(itemId) + QStringLiteral("/kds-dismiss"), nullptr,
                            QStringLiteral("Không xác nhận được"));
}

// ---- Menu

namespace {

// The dishes of a menu reply: the reply itself when it is a list, else its "items".
Json menuItemsOf(Json &&reply)
{
    // `reply` has a name, so it is an lvalue inside the function; the explicit move hands over the
    // list without relying on the language version to avoid a deep copy of a large menu.
    if (reply.is_array())
        return std::move(reply);
    if (reply.is_object()) {
        const auto it = reply.find("items");
        // The type is checked as well as the key, so `{"items": null}` falls through to the empty
        // list below.
        if (it != reply.end() && it->is_array())
            return std::move(*it);
    }
    // Any other shape gives an empty list, so callers can loop over the result without checking
    // its type. An unexpected reply therefore looks the same as an empty menu.
    return Json::array();
}

} // namespace

QCoro::Task<Json> ApiServicePosApi::getMenu()
{
    // The lambda captures nothing, so it depends neither on this object nor on the coroutine's
    // frame, wherever `getShaped` runs it. The same holds for the shaping lambdas of the two
    // methods below.
    std::function<Json(Json &&)> shape = [](Json &&reply) { return menuItemsOf(std::move(reply)); };
    auto reading = m_api.getShaped(QStringLiteral("/api/menu"), QStringLiteral("Failed to load menu"), std::move(shape));
    Json items = co_await reading;
    co_return items;
}

QCoro::Task<QList<MenuItem>> ApiServicePosApi::getMenuItems()
{
    // Tens of thousands of dishes: read into rows where the reply was decoded.
    std::function<QList<MenuItem>(Json &&)> shape = [](Json &&reply) {
        const Json items = menuItemsOf(std::move(reply));
        QList<MenuItem> rows;
        // An upper bound, since entries that are not objects are skipped: a list of 3 entries with
        // one null reserves 3 places and fills 2.
        rows.reserve(qsizetype(items.size()));
        for (const Json &row : items) {
            // Because of this skip, a row's position can differ from its position in the reply, so
            // don't use the index to match the two.
            if (row.is_object())
                rows.append(MenuItem::fromJson(row));
        }
        return rows;
    };
    auto reading = m_api.getShaped(QStringLiteral("/api/menu"), QStringLiteral("Failed to load menu"), std::move(shape));
    QList<MenuItem> rows = co_await reading;
    co_return rows;
}

// Gives one shape for both forms of the menu reply, keeping the categories that getMenu and
// getMenuItems discard.
QCoro::Task<Json> ApiServicePosApi::getMenuFull()
{
    std::function<Json(Json &&)> shape = [](Json &&reply) {
        // An object is passed on unchanged and its keys are not checked, so callers must still
        // allow for a missing `categories` or `items`.
        if (reply.is_object())
            return std::move(reply);
        Json out = Json::object();
        out["categories"] = Json::array();
        // A bare list `[a, b]` becomes `{"categories": [], "items": [a, b]}`; null or a plain
        // value gives two empty lists.
        out["items"] = reply.is_array() ? std::move(reply) : Json::array();
        return out;
    };
    auto reading =
        m_api.getShaped(QStringLiteral("/api/menu"), QStringLiteral("Không tải được thực đơn"), std::move(shape));
    Json menu = co_await reading;
    co_return menu;
}

QCoro::Task<Json> ApiServicePosApi::getMenuPaginated(QString categoryId, int page, QString search)
{
    // Search and category are sent even when empty, unlike the filters of getOrderHistory. Page 2
    // of category "c1" with no search asks for `/api/menu?page=2&limit=40&q=&category_id=c1`. The
    // page size is fixed, so callers that count pages must count in 40s.
    const QString path = QStringLiteral("/api/menu?page=") + QString::number(page) + QStringLiteral("&limit=40&q=")
        + encodeComponent(search) + QStringLiteral("&category_id=") + encodeComponent(categoryId);
    const Json reply =
        co_await m_api.getJson(path, QStringLiteral("Không tải được trang thực đơn ") + QString::number(page));
    // A reply of the wrong shape is raised as an error instead of being returned as an empty page,
    // which a scrolling list could take for the end of the menu.
    if (!reply.is_object())
        throw std::runtime_error("menu page reply is not a JSON object");
    co_return reply;
}

QCoro::Task<Json> ApiServicePosApi::getCategories()
{
    co_return TilloraApiClient::listFrom(
        co_await m_api.getJson(QStringLiteral("/api/categories"), QStringLiteral("Failed to load categories")));
}

QCoro::Task<Json> ApiServicePosApi::getOperationsConfig()
{
    co_return TilloraApiClient::mapFrom(co_await m_api.getJson(QStringLiteral("/api/operations/config"),
                                                               QStringLiteral("Failed to load operations config")));
}

// ---- Shifts and cash drawer

QCoro::Task<Json> ApiServicePosApi::getShiftState()
{
    co_return TilloraApiClient::mapFrom(co_await m_api.getJsonCoalesced(QStringLiteral("/api/shifts/current"),
                                                                        QStringLiteral("Không tải được ca làm việc")));
}

// Reads the same path as getShiftState but unwraps it: the result is the `shift` object alone,
// with the expected cash from the report added. No value means that the reply held no shift
// object; a failed request is not turned into that.
QCoro::Task<std::optional<Json>> ApiServicePosApi::getCurrentShift()
{
    const Json reply =
        co_await m_api.getJsonCoalesced(QStringLiteral("/api/shifts/current"), QStringLiteral("Failed to load shift"));
    if (!reply.is_object())
        co_return std::nullopt;
    const auto shift = reply.find("shift");
    if (shift == reply.end() || !shift->is_object())
        co_return std::nullopt;
    // Copied because `reply` is const and a field may be added below.
    Json out = *shift;
    const auto report = reply.find("report");
    if (report != reply.end() && report->is_object()) {
        const auto expected = report->find("expected_cash");
        // A missing or null figure leaves the shift as it was; otherwise the report's figure
        // replaces any the shift already had. For example, `{"shift": {"id": 7}, "report":
        // {"expected_cash": 500}}` gives `{"id": 7, "expected_cash": 500}`.
        if (expected != report->end() && !expected->is_null())
            out["expected_cash"] = *expected;
    }
    co_return out;
}

QCoro::Task<Json> ApiServicePosApi::openShiftCounts(bool cashManual, Json counts, qint64 openingCash,
                                                    QString shiftKey)
{
    Json body = Json::object();
    body["shift_key"] = sstr(shiftKey);
    body["counts"] = std::move(counts);
    // `qint64` and `std::int64_t` can be different types of the same width on some platforms; the
    // cast picks the standard one and loses no digits.
    body["opening_cash"] = std::int64_t(openingCash);
    body["cash_manual"] = cashManual;
    co_return TilloraApiClient::mapFrom(co_await m_api.postJson(QStringLiteral("/api/shifts/open"), body,
                                                                QStringLiteral("Không mở được ca làm việc")));
}

// Mirrors openShiftCounts, with `closing_cash` in place of `opening_cash`, no `cash_manual` flag,
// and a manager's PIN that is sent only when supplied.
QCoro::Task<Json> ApiServicePosApi::closeShiftCounts(qint64 closingCash, Json counts,
                                                     std::optional<QString> managerOverridePin, QString shiftKey)
{
    Json body = Json::object();
    body["shift_key"] = sstr(shiftKey);
    body["counts"] = std::move(counts);
    body["closing_cash"] = std::int64_t(closingCash);
    if (managerOverridePin)
        body["manager_override_pin"] = sstr(*managerOverridePin);
    co_return TilloraApiClient::mapFrom(co_await m_api.postJson(QStringLiteral("/api/shifts/close"), body,
                                                                QStringLiteral("Không kết được ca làm việc")));
}

QCoro::Task<Json> ApiServicePosApi::getCashDrawer()
{
    co_return TilloraApiClient::mapFrom(
        co_await m_api.getJson(QStringLiteral("/api/cash-drawer/current"), QStringLiteral("Không tải được két tiền")));
}

// The map goes out as given, so its fields are the caller's responsibility;
// createCashReimbursement works the same way.
QCoro::Task<Json> ApiServicePosApi::createCashExpense(Json expense)
{
    co_return TilloraApiClient::mapFrom(co_await m_api.postJson(
        QStringLiteral("/api/cash-drawer/expense"), std::move(expense), QStringLiteral("Không ghi được chi từ két")));
}

QCoro::Task<Json> ApiServicePosApi::createCashReimbursement(Json reimbursement)
{
    co_return TilloraApiClient::mapFrom(co_await m_api.postJson(QStringLiteral("/api/cash-drawer/reimbursement"),
                                                                std::move(reimbursement),
                                                                QStringLiteral("Không ghi được hoàn chi")));
}

// Goes to the print endpoints, not to `/api/cash-drawer` like the calls above, and takes no
// argument, so the caller cannot choose a printer.
QCoro::Task<Json> ApiServicePosApi::openCashDrawer()
{
    const Json body = {{"printer", ""}};
    co_return TilloraApiClient::mapFrom(co_await m_api.postJson(QStringLiteral("/api/print/cash-drawer/open"), body,
                                                                QStringLiteral("Failed to open cash drawer")));
}

// ---- Sales history and receipts

QCoro::Task<Json> ApiServicePosApi::getOrderHistory(QString channel, int page, QString search)
{
    QList<std::pair<QString, QString>> query{{QStringLiteral("limit"), QStringLiteral("200")},
                                             {QStringLiteral("page"), QString::number(page)}};
    // Trimmed before the test, so a search of only spaces counts as no search. With page 1, search
    // " 12 " and no channel, the query holds `limit=200`, `page=1` and `q=12`.
    const QString q = search.trimmed();
    if (!q.isEmpty())
        query.append({QStringLiteral("q"), q});
    if (!channel.isEmpty())
        query.append({QStringLiteral("channel"), channel});
    co_return TilloraApiClient::listFrom(co_await m_api.getJson(QStringLiteral("/api/orders/history") + standardQuery(query),
                                                                QStringLiteral("Không tải được lịch sử bán hàng")));
}

QCoro::Task<Json> ApiServicePosApi::getOrderReceipt(QString orderId)
{
    co_return TilloraApiClient::mapFrom(co_await m_api.getJson(
        QStringLiteral("/api/orders/") + encodeComponent(orderId) + QStringLiteral("/receipt"), QStringLiteral("Không tải được chi tiết hóa đơn")));
}

// Returns the receipt as text, always asked for with `reprint=1`. An empty string stands for a
// reply that is not an object or has no `text`, so callers cannot tell these from a receipt that
// is really blank.
QCoro::Task<QString> ApiServicePosApi::getOrderReceiptText(QString orderId)
{
    const Json reply =
        co_await m_api.getJson(QStringLiteral("/api/orders/") + encodeComponent(orderId) + QStringLiteral("/receipt/text?reprint=1"),
                               QStringLiteral("Không tải được nội dung bill"));
    if (!reply.is_object())
        co_return QString();
    const auto it = reply.find("text");
    co_return it == reply.end() ? QString() : jsonValueText(*it);
}

QCoro::Task<Json> ApiServicePosApi::printOrderReceipt(QString orderId, QString requestKey)
{
    // There is no body to send, so the order id and the request key are all that identify this
    // print. The reply is read as a list, unlike the maps returned by most order calls.
    co_return TilloraApiClient::listFrom(co_await m_api.writeKeyed(
        QStringLiteral("POST"), QStringLiteral("/api/orders/") + encodeComponent(orderId) + QStringLiteral("/receipt/print"),
        nullptr, requestKey, QStringLiteral("Không gửi được lệnh in lại hóa đơn")));
}

// ---- Staff calls and the self-order kiosk

QCoro::Task<void> ApiServicePosApi::callStaff(QString tableId, QString reason)
{
    Json body = Json::object();
    body["table_id"] = sstr(tableId);
    body["reason"] = sstr(reason);
    co_await m_api.postJson(QStringLiteral("/api/calls"), body, QStringLiteral("Không gọi được nhân viên"));
}

QCoro::Task<void> ApiServicePosApi::resolveStaffCall(QString callId)
{
    co_await m_api.postJson(QStringLiteral("/api/calls/") + encodeComponent(callId) + QStringLiteral("/resolve"), nullptr,
                            QStringLiteral("Failed to resolve staff call"));
}

QCoro::Task<Json> ApiServicePosApi::ipadUnlock(QString pin)
{
    // The PIN is sent in the body, which keeps it out of the request path.
    const Json body = {{"pin", sstr(pin)}};
    co_return TilloraApiClient::mapFrom(
        co_await m_api.postJson(QStringLiteral("/api/device/ipad/unlock"), body, QStringLiteral("PIN không đúng")));
}
