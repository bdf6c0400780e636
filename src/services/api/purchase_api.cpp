/*
 * Reads and writes purchase receipts and purchase returns over HTTP. A read hands its decoded
 * reply to a callback, and the matching get call wraps that read to give the value whole. Writes
 * are either plain posts or keyed ones, which carry the request key of one press. Two calls serve
 * receipts and returns alike, choosing the route and the failure text from a flag.
 */
#include "services/api/purchase_api.h"

#include "services/api_service.h"

namespace {
Json warehouseBody(const std::optional<QString> &warehouseId)
{
    // Starts as an object, so with no warehouse the request carries {} and not null.
    Json body = Json::object();
    if (warehouseId)
        body["warehouse_id"] = sstr(*warehouseId);
    return body;
}
// A read's value whole, for the calls that give it.
QCoro::Task<Json> replyOf(std::function<QCoro::Task<>(std::function<void(Json &&)>)> read)
{
    // Shared between the callback, which may run on a worker, and this coroutine, so the slot
    // lives as long as either needs it. It stays null when the read never calls back.
    auto out = std::make_shared<Json>();
    std::function<void(Json &&)> take = [out](Json &&value) { *out = std::move(value); };
    auto reading = read(std::move(take));
    co_await reading;
    // The value may be taken only after the read has ended; until then the callback could still be
    // writing to it.
    Json value = std::move(*out);
    co_return value;
}
} // namespace

QCoro::Task<Json> ApiServicePurchaseApi::getPurchaseOrders(QString searchText)
{
    // This is no coroutine: it passes on the task of replyOf. The lambda owns its copy of the
    // search text, and replyOf keeps the lambda in its frame until the read is done. `this` is
    // held as a bare pointer, so the object must outlive the task.
    return replyOf([this, searchText](std::function<void(Json &&)> take) {
        return readPurchaseOrders(searchText, std::move(take));
    });
}

// Also a plain function: the path is complete before the task is returned, so the search text is
// not needed afterwards.
QCoro::Task<> ApiServicePurchaseApi::readPurchaseOrders(QString searchText, std::function<void(Json &&)> take)
{
    // The server expects "status" in front of "q", always empty from this screen.
    return m_api.getMapInto(QStringLiteral("/api/purchase?status=&q=") + encodeComponent(searchText),
                            QStringLiteral("Không tải được đơn mua"), std::move(take));
}

QCoro::Task<Json> ApiServicePurchaseApi::savePurchaseOrder(Json purchase)
{
    // Goes without a request key. saveDocument posts to the same route with one.
    co_return ApiService::mapFrom(co_await m_api.postJson(QStringLiteral("/api/purchase"), std::move(purchase),
                                                          QStringLiteral("Không lưu được đơn mua")));
}

QCoro::Task<Json> ApiServicePurchaseApi::completePurchase(QString purchaseId, std::optional<QString> warehouseId)
{
    // Completing is a separate step after saving, so the id must be one the server already knows.
    co_return ApiService::mapFrom(co_await m_api.postJson(
        QStringLiteral("/api/purchase/") + seg(purchaseId) + QStringLiteral("/complete"), warehouseBody(warehouseId),
        QStringLiteral("Không hoàn thành được phiếu nhập")));
}

QCoro::Task<Json> ApiServicePurchaseApi::payPurchase(QString purchaseId, Json payment, QString requestKey)
{
    // The key belongs to one press: a retry has to pass the same key, and a new payment a new one.
    co_return ApiService::mapFrom(co_await m_api.writeKeyed(
        QStringLiteral("POST"), QStringLiteral("/api/purchase/") + seg(purchaseId) + QStringLiteral("/pay"),
        std::move(payment), std::move(requestKey), QStringLiteral("Không ghi được thanh toán")));
}

QCoro::Task<> ApiServicePurchaseApi::cancelPurchase(QString purchaseId)
{
    // The reply is dropped, so a caller learns of a failure only through an exception.
    co_await m_api.postJson(QStringLiteral("/api/purchase/") + seg(purchaseId) + QStringLiteral("/cancel"), nullptr,
                            QStringLiteral("Không hủy được đơn"));
}

QCoro::Task<> ApiServicePurchaseApi::deletePurchase(QString purchaseId)
{
    co_await m_api.postJson(QStringLiteral("/api/purchase/") + seg(purchaseId) + QStringLiteral("/delete"), nullptr,
                            QStringLiteral("Không xóa được đơn"));
}

QCoro::Task<Json> ApiServicePurchaseApi::getPurchaseReturns(QString searchText)
{
    // Works as getPurchaseOrders does, but the value is a list.
    return replyOf([this, searchText](std::function<void(Json &&)> take) {
        return readPurchaseReturns(searchText, std::move(take));
    });
}

QCoro::Task<> ApiServicePurchaseApi::readPurchaseReturns(QString searchText, std::function<void(Json &&)> take)
{
    // Returns arrive as a list, hence getListInto here where the purchase orders use getMapInto.
    return m_api.getListInto(QStringLiteral("/api/purchase-returns?status=&q=") + encodeComponent(searchText),
                             QStringLiteral("Không tải được phiếu trả hàng nhập"), std::move(take));
}

QCoro::Task<Json> ApiServicePurchaseApi::savePurchaseReturn(Json purchaseReturn)
{
    co_return ApiService::mapFrom(co_await m_api.postJson(QStringLiteral("/api/purchase-returns"),
                                                          std::move(purchaseReturn),
                                                          QStringLiteral("Không lưu được phiếu trả hàng")));
}

QCoro::Task<Json> ApiServicePurchaseApi::completePurchaseReturn(QString returnId, std::optional<QString> warehouseId)
{
    // Takes the same body as completing a receipt, so the rule about a missing warehouse holds
    // here too.
    co_return ApiService::mapFrom(co_await m_api.postJson(
        QStringLiteral("/api/purchase-returns/") + seg(returnId) + QStringLiteral("/complete"),
        warehouseBody(warehouseId), QStringLiteral("Không hoàn thành được phiếu trả hàng")));
}

QCoro::Task<> ApiServicePurchaseApi::deletePurchaseReturn(QString returnId)
{
    co_await m_api.postJson(QStringLiteral("/api/purchase-returns/") + seg(returnId) + QStringLiteral("/delete"),
                            nullptr, QStringLiteral("Không xóa được phiếu trả hàng"));
}

QCoro::Task<Json> ApiServicePurchaseApi::saveDocument(bool isReturn, Json body, QString requestKey)
{
    // Receipts and returns differ only in route and failure text; the body goes out as the caller
    // built it.
    co_return ApiService::mapFrom(co_await m_api.writeKeyed(
        QStringLiteral("POST"), isReturn ? QStringLiteral("/api/purchase-returns") : QStringLiteral("/api/purchase"),
        std::move(body), std::move(requestKey),
        isReturn ? QStringLiteral("Không lưu được phiếu trả hàng") : QStringLiteral("Không lưu được đơn mua")));
}

QCoro::Task<Json> ApiServicePurchaseApi::actOnDocument(bool isReturn, QString id, QString verb, Json body,
                                                       QString requestKey)
{
    // Picked before the request because the verb decides the wording. Cancel has one text for both
    // kinds, and any verb other than "complete" or "cancel" gets the text for deleting.
    QString failure;
    if (verb == u"complete")
        failure = isReturn ? QStringLiteral("Không hoàn thành được phiếu trả hàng") : QStringLiteral("Không hoàn thành được phiếu nhập");
    else if (verb == u"cancel")
        failure = QStringLiteral("Không hủy được đơn");
    else
        failure = isReturn ? QStringLiteral("Không xóa được phiếu trả hàng") : QStringLiteral("Không xóa được đơn");
    // For a return with id "7" and the verb "complete" this gives
    // "/api/purchase-returns/7/complete". The verb goes in as it stands, so it must be one the
    // server has a route for.
    const QString path = (isReturn ? QStringLiteral("/api/purchase-returns/") : QStringLiteral("/api/purchase/")) + seg(id)
                         + QLatin1Char('/') + verb;
    co_return ApiService::mapFrom(co_await m_api.writeKeyed(QStringLiteral("POST"), path, std::move(body),
                                                            std::move(requestKey), failure));
}
