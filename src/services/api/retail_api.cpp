/*
 * Carries the requests of retail selling: products, shared carts, leased orders, checkout,
 * transfer payments, returns, vouchers and customers. Nearly every call builds a path and perhaps
 * a Json body, sends one request through ApiService and narrows the reply to a list or an object.
 * Cart saves carry an expected version, and order commands an expected revision and a lease token.
 * These values, like the request keys of voucher writes, come from the caller and are only passed
 * on here, so the caller has to keep them current.
 */
#include "services/api/retail_api.h"

#include "services/api_service.h"

#include <stdexcept>

namespace {

// Tab 2 gives "/api/retail/cart/2". Saving, clearing and the presence calls all build on it, so
// they address the same cart.
QString cartPath(int tab) { return QStringLiteral("/api/retail/cart/") + QString::number(tab); }

// The base for reading an order; the command and lease calls add their own endings to it.
QString retailOrderPath(const QString &orderId) { return QStringLiteral("/api/retail/orders/") + encodeComponent(orderId); }

} // namespace

// ---- Products, lots and barcodes

QCoro::Task<Json> ApiServiceRetailApi::getSkus()
{
    // Fixed to the retail channel and without paging; the paged read below takes its channel from
    // the query.
    co_return TilloraApiClient::listFrom(
        co_await m_api.getJson(QStringLiteral("/api/skus?channel=retail"), QStringLiteral("Không tải được sản phẩm")));
}

QCoro::Task<Json> ApiServiceRetailApi::getSkusPaginated(int pageSize, int page, SkuPageQuery query)
{
    // Shared with the callback, which may run away from this coroutine. The slot is read only
    // after the awaited read has ended.
    auto out = std::make_shared<Json>();
    // Inside this lambda `page` is the reply and hides the page number of the same name.
    MapTake take = [out](Json &&page) { *out = std::move(page); };
    auto reading = readSkusPaginated(pageSize, page, std::move(query), std::move(take));
    co_await reading;
    Json value = std::move(*out);
    co_return value;
}

// A plain function that returns the task of getInto. Everything it needs from the query is copied
// into the path first, so the query may go when it returns.
QCoro::Task<> ApiServiceRetailApi::readSkusPaginated(int pageSize, int page, SkuPageQuery query, MapTake take)
{
    // Page 2 of size 50 with q "tea" and channel "retail" gives
    // "/api/skus?page=2&limit=50&q=tea&channel=retail". The search and the channel are sent even
    // when empty.
    QString path = QStringLiteral("/api/skus?page=") + QString::number(page) + QStringLiteral("&limit=")
        + QString::number(pageSize) + QStringLiteral("&q=") + encodeComponent(query.q) + QStringLiteral("&channel=")
        + encodeComponent(query.channel);
    // The filters from here on are left out of the path when unset, not sent as empty values.
    if (query.inStockOnly)
        path += QStringLiteral("&in_stock=1");
    if (!query.sort.isEmpty())
        path += QStringLiteral("&sort=") + encodeComponent(query.sort);
    if (!query.category.isEmpty())
        path += QStringLiteral("&category=") + encodeComponent(query.category);
    // A reply of the wrong shape is an error here, not an empty page, which could be taken for the
    // end of the list. The throw comes before `take` is called, so the caller's callback never
    // sees such a reply.
    std::function<void(Json &&)> whole = [take = std::move(take)](Json &&reply) {
        if (!reply.is_object())
            throw std::runtime_error("SKU page reply is not a JSON object");
        take(std::move(reply));
    };
    // The page number is part of the failure text, so a user can tell which page did not load.
    return m_api.getInto(std::move(path), QStringLiteral("Không tải được trang sản phẩm ") + QString::number(page),
                         std::move(whole));
}

QCoro::Task<std::optional<Json>> ApiServiceRetailApi::getSkuByBarcode(QString barcode, QString channel)
{
    const Json reply = co_await m_api.getJson(QStringLiteral("/api/skus/barcode/") + encodeComponent(barcode)
                                                  + QStringLiteral("?channel=") + encodeComponent(channel),
                                              QStringLiteral("Không tìm thấy mã vạch"));
    // Null or any other reply that is not an object means no product was found. A failed request
    // is not turned into none here.
    if (!reply.is_object())
        co_return std::nullopt;
    co_return reply;
}

QCoro::Task<Json> ApiServiceRetailApi::getRetailLots()
{
    // Asks the warehouse for lots of the item type "sku" only.
    co_return TilloraApiClient::listFrom(co_await m_api.getJson(QStringLiteral("/api/warehouse/lots?item_type=sku"),
                                                                QStringLiteral("Không tải được lô hàng retail")));
}

// ---- Shared sale tabs

QCoro::Task<Json> ApiServiceRetailApi::getRetailCarts()
{
    const Json reply =
        co_await m_api.getJson(QStringLiteral("/api/retail/carts"), QStringLiteral("Không tải được giỏ hàng chia sẻ"));
    // Takes the list out of its wrapper. A reply without a "carts" array gives an empty list, so
    // callers can loop over the result directly.
    if (reply.is_object()) {
        const auto it = reply.find("carts");
        if (it != reply.end() && it->is_array())
            co_return *it;
    }
    co_return Json::array();
}

// The only call here whose time limit is set by the caller.
QCoro::Task<Json> ApiServiceRetailApi::saveRetailCart(int tab, Json snapshot, QString device, qint64 expectedVersion,
                                                     std::chrono::milliseconds timeout)
{
    Json body = Json::object();
    body["snapshot"] = std::move(snapshot);
    body["device"] = sstr(device);
    // The version the caller believes the server holds, sent so that the server can compare it
    // with its own. The cast stores it as a signed 64-bit number.
    body["expected_version"] = std::int64_t(expectedVersion);
    co_return TilloraApiClient::mapFrom(
        co_await m_api.postJson(cartPath(tab), body, QStringLiteral("Không lưu được giỏ hàng chia sẻ"), timeout));
}

QCoro::Task<void> ApiServiceRetailApi::clearRetailCart(int tab, QString device)
{
    // The double braces make an object with one key, not an array.
    const Json body = {{"device", sstr(device)}};
    // deleteJson takes its body after the failure text, the other way round from postJson.
    co_await m_api.deleteJson(cartPath(tab), QStringLiteral("Không xóa được giỏ hàng chia sẻ"), body);
}

QCoro::Task<Json> ApiServiceRetailApi::touchRetailCartPresence(int tab, QString device)
{
    // Sends the same device name as the cart calls, but to the "/presence" path under the cart, so
    // the snapshot is not part of this request.
    const Json body = {{"device", sstr(device)}};
    co_return TilloraApiClient::mapFrom(co_await m_api.postJson(cartPath(tab) + QStringLiteral("/presence"), body,
                                                                QStringLiteral("Không báo được trạng thái giỏ")));
}

QCoro::Task<void> ApiServiceRetailApi::leaveRetailCartPresence(int tab, QString device)
{
    // The counterpart of touchRetailCartPresence: same path and body, sent as DELETE. It has to
    // name the same device that was announced.
    const Json body = {{"device", sstr(device)}};
    co_await m_api.deleteJson(cartPath(tab) + QStringLiteral("/presence"), QStringLiteral("Không rời được trạng thái giỏ"),
                              body);
}

// ---- Leased retail orders

QCoro::Task<Json> ApiServiceRetailApi::createRetailOrder(QString device, QString registerId, QString sessionId)
{
    // No order id is sent, as the order does not exist yet; the caller has to take what it needs
    // for later calls from the reply.
    Json body = Json::object();
    body["device"] = sstr(device);
    body["register_id"] = sstr(registerId);
    body["session_id"] = sstr(sessionId);
    co_return TilloraApiClient::mapFrom(co_await m_api.postJson(QStringLiteral("/api/retail/orders"), body,
                                                                QStringLiteral("Không tạo được hóa đơn mới")));
}

QCoro::Task<Json> ApiServiceRetailApi::getRetailOrder(QString orderId)
{
    co_return TilloraApiClient::mapFrom(
        co_await m_api.getJson(retailOrderPath(orderId), QStringLiteral("Không tải được hóa đơn")));
}

QCoro::Task<Json> ApiServiceRetailApi::retailOrderCommand(QString orderId, QString command, QString commandId,
                                                          QString device, qint64 expectedRevision, QString leaseToken,
                                                          Json payload)
{
    // One envelope serves every kind of change: `command` names it and `payload` holds its
    // details, which are not checked here.
    Json body = Json::object();
    // The id is made by the caller, so sending the same command again can carry the same id.
    body["command_id"] = sstr(commandId);
    // Together with the lease token below, this tells the server which state of the order the
    // change was made on and under which lease. The caller must pass values that match its latest
    // view of the order.
    body["expected_revision"] = std::int64_t(expectedRevision);
    body["lease_token"] = sstr(leaseToken);
    body["device"] = sstr(device);
    body["command"] = sstr(command);
    body["payload"] = std::move(payload);
    co_return TilloraApiClient::mapFrom(co_await m_api.postJson(retailOrderPath(orderId) + QStringLiteral("/command"),
                                                                body, QStringLiteral("Không áp được thay đổi")));
}

QCoro::Task<Json> ApiServiceRetailApi::heartbeatOrderLease(QString orderId, QString device, QString leaseToken)
{
    // Sends one heartbeat and no more; repeating it while the order is being edited is up to the
    // caller. The failure text tells the user that the right to edit is lost.
    Json body = Json::object();
    body["device"] = sstr(device);
    body["lease_token"] = sstr(leaseToken);
    co_return TilloraApiClient::mapFrom(co_await m_api.postJson(
        retailOrderPath(orderId) + QStringLiteral("/lease/heartbeat"), body, QStringLiteral("Mất quyền sửa")));
}

QCoro::Task<Json> ApiServiceRetailApi::takeoverOrderLease(QString orderId, QString device)
{
    // Carries no lease token, since the device asking does not hold the lease yet. The reply is
    // handed back, unlike that of a release.
    Json body = Json::object();
    body["device"] = sstr(device);
    body["approval_token"] = "";
    co_return TilloraApiClient::mapFrom(
        co_await m_api.postJson(retailOrderPath(orderId) + QStringLiteral("/lease/takeover"), body,
                                QStringLiteral("Không tiếp quản được quyền sửa")));
}

QCoro::Task<void> ApiServiceRetailApi::releaseOrderLease(QString orderId, QString device, QString leaseToken)
{
    // Needs the token as well as the device, so the request names the very lease that is being
    // given up. The reply is dropped.
    Json body = Json::object();
    body["device"] = sstr(device);
    body["lease_token"] = sstr(leaseToken);
    co_await m_api.postJson(retailOrderPath(orderId) + QStringLiteral("/lease/release"), body,
                            QStringLiteral("Không nhả được quyền sửa"));
}

// ---- Discounts, checkout and bank-transfer payment

QCoro::Task<Json> ApiServiceRetailApi::retailDiscountPreview(Json preview)
{
    // The caller builds the whole body; this call only asks for the calculated discount and hands
    // back the object.
    co_return TilloraApiClient::mapFrom(co_await m_api.postJson(
        QStringLiteral("/api/retail/discount-preview"), std::move(preview), QStringLiteral("Không tính được giảm giá")));
}

QCoro::Task<void> ApiServiceRetailApi::printRetailPreview(Json preview)
{
    // Prints from the body it is given, with no order id in the path, so a sale that has not been
    // saved can be printed.
    co_await m_api.postJson(QStringLiteral("/api/retail/receipt/preview/print"), std::move(preview),
                            QStringLiteral("Không in được hóa đơn tạm tính"));
}

QCoro::Task<Json> ApiServiceRetailApi::createRetailDraft(Json draft)
{
    // Separate from checkout: a draft and a paid sale go to different routes.
    co_return TilloraApiClient::mapFrom(co_await m_api.postJson(QStringLiteral("/api/retail/draft"), std::move(draft),
                                                                QStringLiteral("Không tạo được đơn nháp")));
}

QCoro::Task<Json> ApiServiceRetailApi::retailCheckout(Json checkout)
{
    // The body goes out exactly as the caller built it, and no request key is added, so anything
    // that identifies the sale must already be in it.
    co_return TilloraApiClient::mapFrom(co_await m_api.postJson(QStringLiteral("/api/retail/checkout"),
                                                                std::move(checkout), QStringLiteral("Thanh toán thất bại")));
}

QCoro::Task<Json> ApiServiceRetailApi::orderPaymentQr(QString orderId, QString method, std::optional<qint64> amount)
{
    Json body = Json::object();
    body["method"] = sstr(method);
    // No amount leaves the key out, while an amount of 0 is sent as 0, so the two stay distinct
    // for the server. The value is a whole number, with no fractions.
    if (amount)
        body["amount"] = std::int64_t(*amount);
    co_return TilloraApiClient::mapFrom(co_await m_api.postJson(
        QStringLiteral("/api/orders/") + encodeComponent(orderId) + QStringLiteral("/payment-qr"), body,
        QStringLiteral("Không tạo được QR cho hóa đơn")));
}

QCoro::Task<Json> ApiServiceRetailApi::orderPaymentIntent(QString orderId)
{
    // Asks once and returns. A caller waiting for the money to arrive has to call again itself.
    co_return TilloraApiClient::mapFrom(co_await m_api.getJson(
        QStringLiteral("/api/orders/") + encodeComponent(orderId) + QStringLiteral("/payment-intent"),
        QStringLiteral("Khong kiem tra duoc trang thai chuyen khoan")));
}

QCoro::Task<void> ApiServiceRetailApi::cancelOrderPaymentIntent(QString orderId)
{
    // Addresses the request through its order, so the caller needs no id of the intent.
    co_await m_api.postJson(QStringLiteral("/api/orders/") + encodeComponent(orderId)
                                + QStringLiteral("/payment-intent/cancel"),
                            nullptr, QStringLiteral("Không hủy được yêu cầu chuyển khoản đang chờ"));
}

QCoro::Task<Json> ApiServiceRetailApi::getPayosPaymentStatus(QString paymentCode)
{
    // Looked up by the payment code and not by the order id, unlike the intent calls above.
    co_return TilloraApiClient::mapFrom(
        co_await m_api.getJson(QStringLiteral("/api/payos/payment-status/") + encodeComponent(paymentCode),
                               QStringLiteral("Không kiểm tra được trạng thái payOS")));
}

// ---- Returns

QCoro::Task<Json> ApiServiceRetailApi::retailReturns(QString orderId)
{
    // This path has no "orders" part, so retailOrderPath does not fit. The plural "/returns" reads
    // the history, while the singular "/return" further down posts a new return.
    co_return TilloraApiClient::listFrom(
        co_await m_api.getJson(QStringLiteral("/api/retail/") + encodeComponent(orderId) + QStringLiteral("/returns"),
                               QStringLiteral("Không tải được lịch sử trả hàng")));
}

QCoro::Task<Json> ApiServiceRetailApi::grantApproval(QString managerPin, QString targetId)
{
    // The action and the permission are fixed, so an approval from here is asked for a return
    // only, and `target_id` ties it to one target. The PIN travels in the body, not in the path.
    Json body = Json::object();
    body["action"] = "return";
    body["target_id"] = sstr(targetId);
    body["required_perm"] = "refund";
    body["pin"] = sstr(managerPin);
    co_return TilloraApiClient::mapFrom(
        co_await m_api.postJson(QStringLiteral("/api/approvals/grant"), body, QStringLiteral("Uỷ quyền thất bại")));
}

QCoro::Task<Json> ApiServiceRetailApi::retailReturn(QString orderId, Json returnBody)
{
    // Nothing from grantApproval is added here; whatever the server needs from an approval must
    // already be in the body.
    co_return TilloraApiClient::mapFrom(
        co_await m_api.postJson(QStringLiteral("/api/retail/") + encodeComponent(orderId) + QStringLiteral("/return"),
                                std::move(returnBody), QStringLiteral("Trả hàng thất bại")));
}

QCoro::Task<void> ApiServiceRetailApi::printReturnVoucher(QString returnId)
{
    // Works from the id of the return, not of the order, so the return has to be recorded first.
    const Json body = {{"return_id", sstr(returnId)}};
    co_await m_api.postJson(QStringLiteral("/api/print/return-voucher"), body,
                            QStringLiteral("Không in được phiếu trả hàng"));
}

// ---- Vouchers

QCoro::Task<Json> ApiServiceRetailApi::getVouchers()
{
    // Reads the full voucher list; the next call asks only for those now running.
    co_return TilloraApiClient::listFrom(
        co_await m_api.getJson(QStringLiteral("/api/vouchers"), QStringLiteral("Không tải được danh sách voucher")));
}

QCoro::Task<Json> ApiServiceRetailApi::getActiveVouchers()
{
    co_return TilloraApiClient::listFrom(co_await m_api.getJson(QStringLiteral("/api/vouchers/active"),
                                                                QStringLiteral("Không tải được voucher đang chạy")));
}

QCoro::Task<Json> ApiServiceRetailApi::createVoucher(Json voucher, QString requestKey)
{
    // The only voucher write that can go without a key: an empty one means a plain post. The other
    // three pass their key to writeKeyed whatever it holds.
    if (requestKey.isEmpty())
        co_return TilloraApiClient::mapFrom(co_await m_api.postJson(QStringLiteral("/api/vouchers"), std::move(voucher),
                                                                    QStringLiteral("Không tạo được voucher")));
    co_return TilloraApiClient::mapFrom(co_await m_api.writeKeyed(QStringLiteral("POST"), QStringLiteral("/api/vouchers"),
                                                                  std::move(voucher), requestKey,
                                                                  QStringLiteral("Không tạo được voucher")));
}

QCoro::Task<Json> ApiServiceRetailApi::updateVoucher(QString voucherId, Json voucher, QString requestKey)
{
    // The id goes in the path and the changes in the body. The method is POST with an "/update"
    // ending, as with toggling and deleting.
    co_return TilloraApiClient::mapFrom(co_await m_api.writeKeyed(
        QStringLiteral("POST"), QStringLiteral("/api/vouchers/") + encodeComponent(voucherId) + QStringLiteral("/update"),
        std::move(voucher), std::move(requestKey), QStringLiteral("Không cập nhật được voucher")));
}

QCoro::Task<Json> ApiServiceRetailApi::toggleVoucher(QString voucherId, bool active, QString securityPin, Json version,
                                                     QString requestKey)
{
    Json body = Json::object();
    // Sends the wanted state, not an order to flip it, so the same request sent twice still asks
    // for the same state.
    body["active"] = active;
    body["security_pin"] = sstr(securityPin);
    // A null version is left out altogether, so the server never gets "version": null. Being Json,
    // the version goes back in whatever type the caller read it.
    if (!version.is_null())
        body["version"] = std::move(version);
    co_return TilloraApiClient::mapFrom(co_await m_api.writeKeyed(
        QStringLiteral("POST"), QStringLiteral("/api/vouchers/") + encodeComponent(voucherId) + QStringLiteral("/toggle"),
        std::move(body), std::move(requestKey), QStringLiteral("Không bật/tắt được voucher")));
}

QCoro::Task<Json> ApiServiceRetailApi::deleteVoucher(QString voucherId, QString securityPin, Json version, QString requestKey)
{
    // Not const, because the version is added below when there is one. As with toggling, a null
    // version is left out.
    Json body = {{"security_pin", sstr(securityPin)}};
    if (!version.is_null())
        body["version"] = std::move(version);
    co_return TilloraApiClient::mapFrom(co_await m_api.writeKeyed(
        QStringLiteral("POST"), QStringLiteral("/api/vouchers/") + encodeComponent(voucherId) + QStringLiteral("/delete"),
        std::move(body), std::move(requestKey), QStringLiteral("Không xóa được voucher")));
}

// ---- Customers

QCoro::Task<Json> ApiServiceRetailApi::getCustomers(QString q)
{
    QString path = QStringLiteral("/api/customers");
    // A search of only spaces counts as none and asks for the plain list, while " lan " becomes
    // "?q=lan".
    const QString search = q.trimmed();
    if (!search.isEmpty())
        path += QStringLiteral("?q=") + encodeComponent(search);
    co_return TilloraApiClient::listFrom(co_await m_api.getJson(path, QStringLiteral("Không tải được khách hàng")));
}

QCoro::Task<Json> ApiServiceRetailApi::upsertCustomer(Json customer)
{
    // The path has no id, so whether this is a new or a known customer can be told only from the
    // Json itself.
    co_return TilloraApiClient::mapFrom(co_await m_api.postJson(QStringLiteral("/api/customers"), std::move(customer),
                                                                QStringLiteral("Không lưu được khách hàng")));
}
