/*
 * Drives online orders, their reconciliation, product links and marketplace connections over HTTP.
 * Writes prepare a JSON body, add the version where the method takes one, and end in write, which
 * picks the keyed or the plain request and passes the reply through mapFrom. The larger lists come
 * in pairs: a read method hands the reply to a callback, and its get twin turns that into a value
 * with takenValue. For waybills and product sync, a provider with no endpoint is refused before
 * anything is sent. The object stores only the ApiService reference, which must outlive its tasks.
 */
#include "services/api/online_api.h"

#include "l10n.h"
#include "services/api_service.h"

#include <stdexcept>

namespace {
// The three product-key fields every listing-link call names, in the server's order.
Json listingBody(const QString &provider, const QString &shopDomain, const QString &externalProductId,
                 const QString &externalVariantId)
{
    // Shared by linking, auto-linking and unlinking, so that they name a listing in the same way.
    // The fields are written even when empty: a listing with no variant id still has
    // external_variant_id in its body.
    Json body = Json::object();
    body["provider"] = sstr(provider);
    body["shop_domain"] = sstr(shopDomain);
    body["external_product_id"] = sstr(externalProductId);
    body["external_variant_id"] = sstr(externalVariantId);
    return body;
}

// The version read, last in the body, when there is one.
void withVersion(Json &body, Json version)
{
    // Changes the body in place, so it has to run before the body is moved into write. A null
    // version adds no field at all, which differs from sending "version": null. For example,
    // {"user_id": "u1"} with version 4 becomes {"user_id": "u1", "version": 4}.
    if (!version.is_null())
        body["version"] = std::move(version);
}

const QString kOrders = QStringLiteral("/api/online/operations/orders");
} // namespace

// A write with its key in the "Idempotency-Key" header; without one, the plain request.
QCoro::Task<Json> ApiServiceOnlineApi::write(QString method, QString path, Json body, QString requestKey,
                                             QString errorMessage)
{
    // The key is tested first, so a keyed DELETE goes this way as well and keeps its method. Each
    // branch returns, so path, body and key are moved from only once.
    if (!requestKey.isEmpty())
        co_return ApiService::mapFrom(co_await m_api.writeKeyed(std::move(method), std::move(path), std::move(body),
                                                                std::move(requestKey), std::move(errorMessage)));
    // Without a key the method counts only here: DELETE goes to deleteJson and anything else is
    // sent as a POST. The methods below pass POST or DELETE; another verb would need its own
    // branch. Mind the argument order too: deleteJson takes the error text before the body,
    // postJson after it.
    if (method == u"DELETE")
        co_return ApiService::mapFrom(co_await m_api.deleteJson(std::move(path), std::move(errorMessage), std::move(body)));
    co_return ApiService::mapFrom(co_await m_api.postJson(std::move(path), std::move(body), std::move(errorMessage)));
}

// Online orders.

QCoro::Task<Json> ApiServiceOnlineApi::getOnlineOperationsSummary()
{
    co_return ApiService::mapFrom(co_await m_api.getJson(QStringLiteral("/api/online/operations/summary"),
                                                         QStringLiteral("Không tải được tổng quan đơn")));
}

QCoro::Task<Json> ApiServiceOnlineApi::getOnlineOperations(QString provider, QString searchText, QString status)
{
    // This method is no coroutine, so its parameters are gone once it has returned, while the
    // reading may still be running. The lambda therefore holds copies of the strings; `this` is a
    // plain pointer, so the object must live until the task ends.
    return takenValue([=, this](MapTake take) { return readOnlineOperations(provider, searchText, status, std::move(take)); }, Json::object());
}

QCoro::Task<> ApiServiceOnlineApi::readOnlineOperations(QString provider, QString searchText, QString status,
                                                        MapTake take)
{
    // The shop-domain filter is never set from here, so it never reaches the server.
    Json params = Json::object();
    // The filters go into params even when empty, and it is left to queryString what becomes of
    // them. The window is fixed at offset 0 with limit 100, so later orders cannot be reached
    // through this call.
    params["status"] = sstr(status);
    params["provider"] = sstr(provider);
    params["q"] = sstr(searchText);
    params["limit"] = 100;
    params["offset"] = 0;
    return m_api.getMapInto(kOrders + queryString(params), QStringLiteral("Không tải được danh sách đơn"),
                            std::move(take));
}

QCoro::Task<Json> ApiServiceOnlineApi::getOnlineOperation(QString orderId)
{
    co_return ApiService::mapFrom(co_await m_api.getJson(kOrders + QLatin1Char('/') + seg(orderId),
                                                         QStringLiteral("Không tải được chi tiết đơn")));
}

QCoro::Task<Json> ApiServiceOnlineApi::assignOnlineOperation(QString orderId, QString userId, Json version,
                                                             QString requestKey)
{
    Json body = field("user_id", sstr(userId));
    withVersion(body, std::move(version));
    co_return co_await write(QStringLiteral("POST"), kOrders + QLatin1Char('/') + seg(orderId) + QStringLiteral("/assign"),
                             std::move(body), std::move(requestKey), QStringLiteral("Không phân công được đơn"));
}

QCoro::Task<Json> ApiServiceOnlineApi::transitionOnlineOperation(QString orderId, QString action, Json version,
                                                                 QString requestKey)
{
    Json body = field("action", sstr(action));
    withVersion(body, std::move(version));
    co_return co_await write(QStringLiteral("POST"),
                             kOrders + QLatin1Char('/') + seg(orderId) + QStringLiteral("/transition"), std::move(body),
                             std::move(requestKey), QStringLiteral("Không cập nhật được trạng thái đơn"));
}

QCoro::Task<Json> ApiServiceOnlineApi::bulkTransitionOnlineOperations(QStringList orderIds, QString action,
                                                                      Json versions, QString requestKey)
{
    // Ids keep their order, duplicates included, and an empty list still sends the request with
    // "ids": []. For A1 and A2 with action "pack" the body is {"ids": ["A1", "A2"], "action":
    // "pack"}.
    Json ids = Json::array();
    for (const QString &id : orderIds)
        ids.push_back(sstr(id));
    Json body = Json::object();
    body["ids"] = std::move(ids);
    body["action"] = sstr(action);
    // The field is "versions" for the whole batch, so withVersion, which writes "version", does
    // not fit. Its layout is the caller's: it is passed on as given.
    if (!versions.is_null())
        body["versions"] = std::move(versions);
    co_return co_await write(QStringLiteral("POST"), kOrders + QStringLiteral("/bulk-transition"), std::move(body),
                             std::move(requestKey), QStringLiteral("Không xử lý được hàng loạt"));
}

QCoro::Task<Json> ApiServiceOnlineApi::cancelOnlineOperation(QString orderId, Json details, QString requestKey)
{
    // `details` is the whole body. There is no version parameter, so a caller that wants the
    // order's version sent must have put it into `details`; the same holds for refunds.
    co_return co_await write(QStringLiteral("POST"), kOrders + QLatin1Char('/') + seg(orderId) + QStringLiteral("/cancel"),
                             std::move(details), std::move(requestKey), QStringLiteral("Không hủy được đơn"));
}

QCoro::Task<Json> ApiServiceOnlineApi::refundOnlineOperation(QString orderId, Json details, QString requestKey)
{
    co_return co_await write(QStringLiteral("POST"), kOrders + QLatin1Char('/') + seg(orderId) + QStringLiteral("/refund"),
                             std::move(details), std::move(requestKey), QStringLiteral("Không hoàn tiền được đơn"));
}

QCoro::Task<Json> ApiServiceOnlineApi::printShippingLabel(QString orderId, int copies, QString size, QString requestKey)
{
    Json body = Json::object();
    body["order_id"] = sstr(orderId);
    body["size"] = sstr(size);
    body["copies"] = copies;
    co_return co_await write(QStringLiteral("POST"), QStringLiteral("/api/print/shipping-label"), std::move(body),
                             std::move(requestKey), QStringLiteral("Không in được tem vận đơn"));
}

QCoro::Task<QByteArray> ApiServiceOnlineApi::getConnectorWaybill(QString provider, QString orderId)
{
    // Provider keys are compared exactly: "Shopee" is not a supported channel.
    QString path;
    // The provider key and the path part can differ: "tiktokshop" is served under "tiktok". Lazada
    // takes the order id as a query value, the other two as the last path segment. Any other
    // provider throws before a request is made; as this is a coroutine, the exception reaches the
    // caller at co_await, not at the call.
    if (provider == QLatin1String("shopee"))
        path = QStringLiteral("/api/online/connectors/shopee/waybill/") + seg(orderId);
    else if (provider == QLatin1String("tiktokshop"))
        path = QStringLiteral("/api/online/connectors/tiktok/waybill/") + seg(orderId);
    else if (provider == QLatin1String("lazada"))
        path = QStringLiteral("/api/online/connectors/lazada/waybill?order_id=") + seg(orderId);
    else
        throw ApiException(t(QStringLiteral("Kênh")) + QLatin1Char(' ') + provider + QLatin1Char(' ')
                           + t(QStringLiteral("chưa hỗ trợ tải tem vận đơn.")));
    co_return co_await m_api.getBytes(path, QStringLiteral("Không tải được tem vận đơn từ sàn"));
}

// Reconciliation.

QCoro::Task<Json> ApiServiceOnlineApi::getOnlineReconciliationSummary(QString provider)
{
    Json params = Json::object();
    params["provider"] = sstr(provider);
    co_return ApiService::mapFrom(
        co_await m_api.getJson(QStringLiteral("/api/online/operations/reconciliation/summary") + queryString(params),
                               QStringLiteral("Không tải được đối soát")));
}

QCoro::Task<Json> ApiServiceOnlineApi::getOnlineReconciliationOrders(QString provider, QString settled)
{
    return takenValue([=, this](MapTake take) { return readOnlineReconciliationOrders(provider, settled, std::move(take)); }, Json::object());
}

QCoro::Task<> ApiServiceOnlineApi::readOnlineReconciliationOrders(QString provider, QString settled, MapTake take)
{
    Json params = Json::object();
    params["provider"] = sstr(provider);
    // `settled` is text, not a flag, and is passed on as given, so which values mean something is
    // up to the server.
    params["settled"] = sstr(settled);
    params["limit"] = 100;
    params["offset"] = 0;
    return m_api.getMapInto(QStringLiteral("/api/online/operations/reconciliation/orders") + queryString(params),
                            QStringLiteral("Không tải được đối soát"), std::move(take));
}

// Listing-to-SKU links and product sync.

QCoro::Task<Json> ApiServiceOnlineApi::getOnlineProductMappings(QString provider, QString searchText,
                                                                QString status)
{
    return takenValue([=, this](MapTake take) {
        return readOnlineProductMappings(provider, searchText, status, std::move(take));
    }, Json::object());
}

QCoro::Task<> ApiServiceOnlineApi::readOnlineProductMappings(QString provider, QString searchText, QString status,
                                                             MapTake take)
{
    Json params = Json::object();
    params["status"] = sstr(status);
    params["provider"] = sstr(provider);
    params["q"] = sstr(searchText);
    // Twice the 100 rows the order lists ask for, again from offset 0 and with no further page.
    params["limit"] = 200;
    params["offset"] = 0;
    return m_api.getMapInto(QStringLiteral("/api/online/operations/product-mappings") + queryString(params),
                            QStringLiteral("Không tải được liên kết hàng hóa"), std::move(take));
}

QCoro::Task<Json> ApiServiceOnlineApi::linkOnlineProduct(QString externalProductId, QString externalVariantId,
                                                         QString provider, QString shopDomain, QString skuId,
                                                         Json version, QString requestKey)
{
    // The argument order differs from this method's parameters: listingBody wants provider and
    // shop first, then the product and variant ids. All four are QStrings, so a swap would compile
    // unnoticed.
    Json body = listingBody(provider, shopDomain, externalProductId, externalVariantId);
    body["sku_id"] = sstr(skuId);
    withVersion(body, std::move(version));
    co_return co_await write(QStringLiteral("POST"), QStringLiteral("/api/online/operations/product-mappings/link"),
                             std::move(body), std::move(requestKey), QStringLiteral("Không liên kết được hàng hóa"));
}

QCoro::Task<Json> ApiServiceOnlineApi::autoLinkOnlineProduct(QString externalProductId, QString externalVariantId,
                                                             QString provider, QString shopDomain, Json version,
                                                             QString requestKey)
{
    Json body = listingBody(provider, shopDomain, externalProductId, externalVariantId);
    // No sku_id is sent: unlike in linkOnlineProduct, the caller does not choose the SKU.
    withVersion(body, std::move(version));
    co_return co_await write(QStringLiteral("POST"), QStringLiteral("/api/online/operations/product-mappings/auto-link"),
                             std::move(body), std::move(requestKey), QStringLiteral("Không sao chép được hàng hóa"));
}

QCoro::Task<Json> ApiServiceOnlineApi::unlinkOnlineProduct(QString externalProductId, QString externalVariantId,
                                                           QString provider, QString shopDomain, Json version,
                                                           QString requestKey)
{
    Json body = listingBody(provider, shopDomain, externalProductId, externalVariantId);
    withVersion(body, std::move(version));
    co_return co_await write(QStringLiteral("POST"), QStringLiteral("/api/online/operations/product-mappings/unlink"),
                             std::move(body), std::move(requestKey), QStringLiteral("Không hủy liên kết được hàng hóa"));
}

QCoro::Task<Json> ApiServiceOnlineApi::syncOnlineProducts(QString provider, QString requestKey)
{
    // The same exact provider keys as for waybills, with no fallback. The refusal is a
    // std::runtime_error here and not an ApiException, so a handler for ApiException alone does
    // not catch it.
    QString path;
    if (provider == QLatin1String("shopee"))
        path = QStringLiteral("/api/online/connectors/shopee/sync-products");
    else if (provider == QLatin1String("lazada"))
        path = QStringLiteral("/api/online/connectors/lazada/sync-products");
    else if (provider == QLatin1String("tiktokshop"))
        path = QStringLiteral("/api/online/connectors/tiktok/sync-products");
    else
        throw std::runtime_error(sstr(t(QStringLiteral("Kênh")) + QLatin1Char(' ') + provider + QLatin1Char(' ')
                                      + t(QStringLiteral("chưa hỗ trợ đồng bộ sản phẩm"))));
    co_return co_await write(QStringLiteral("POST"), path, Json::object(), std::move(requestKey),
                             QStringLiteral("Không đồng bộ được sản phẩm sàn"));
}

// Marketplace shop connections.

QCoro::Task<Json> ApiServiceOnlineApi::getMarketplaceConnections(QString provider)
{
    return takenValue([=, this](MapTake take) { return readMarketplaceConnections(provider, std::move(take)); }, Json::object());
}

QCoro::Task<> ApiServiceOnlineApi::readMarketplaceConnections(QString provider, MapTake take)
{
    // No limit or offset, unlike the order and mapping lists: only the provider is sent to narrow
    // the answer.
    Json params = Json::object();
    params["provider"] = sstr(provider);
    return m_api.getMapInto(QStringLiteral("/api/marketplace/connections") + queryString(params),
                            QStringLiteral("Không tải được kết nối"), std::move(take));
}

QCoro::Task<Json> ApiServiceOnlineApi::startMarketplaceConnect(QString provider, QString requestKey)
{
    // The provider's own key goes into the path, so "tiktokshop" is not turned into "tiktok" as it
    // is for the connector paths. There is no list of known keys either; an unknown one is the
    // server's to refuse.
    co_return co_await write(QStringLiteral("POST"), QStringLiteral("/api/marketplace/") + seg(provider) + QStringLiteral("/connect"),
                             Json::object(), std::move(requestKey), QStringLiteral("Không bắt đầu được kết nối"));
}

QCoro::Task<Json> ApiServiceOnlineApi::getMarketplaceAttempt(QString attemptId)
{
    // One request, no loop: a caller waiting for the attempt to finish has to ask again itself.
    co_return ApiService::mapFrom(
        co_await m_api.getJson(QStringLiteral("/api/marketplace/connect-attempts/") + seg(attemptId),
                               QStringLiteral("Không kiểm tra được trạng thái kết nối")));
}

QCoro::Task<Json> ApiServiceOnlineApi::getMarketplaceMappingOptions()
{
    co_return ApiService::mapFrom(co_await m_api.getJson(QStringLiteral("/api/marketplace/mapping-options"),
                                                         QStringLiteral("Không tải được chi nhánh và kho")));
}

QCoro::Task<Json> ApiServiceOnlineApi::mapMarketplaceShop(QString connectionId, QString shopId, QString branchId,
                                                          QString warehouseId, Json version, QString requestKey)
{
    // The connection is named in the path, the shop, branch and warehouse in the body. All of them
    // are QStrings side by side in the signature, so the compiler does not notice a mix-up.
    Json body = Json::object();
    body["shop_id"] = sstr(shopId);
    body["branch_id"] = sstr(branchId);
    body["warehouse_id"] = sstr(warehouseId);
    withVersion(body, std::move(version));
    co_return co_await write(QStringLiteral("POST"),
                             QStringLiteral("/api/marketplace/connections/") + seg(connectionId) + QStringLiteral("/map-shop"),
                             std::move(body), std::move(requestKey), QStringLiteral("Không ánh xạ được gian hàng"));
}

QCoro::Task<Json> ApiServiceOnlineApi::reconcileMarketplace(QString connectionId, Json version, QString requestKey)
{
    Json body = Json::object();
    withVersion(body, std::move(version));
    co_return co_await write(QStringLiteral("POST"),
                             QStringLiteral("/api/marketplace/connections/") + seg(connectionId) + QStringLiteral("/reconcile"),
                             std::move(body), std::move(requestKey), QStringLiteral("Đối soát sàn thất bại"));
}

QCoro::Task<Json> ApiServiceOnlineApi::initialSyncMarketplace(QString connectionId, Json version, QString requestKey)
{
    Json body = Json::object();
    withVersion(body, std::move(version));
    co_return co_await write(QStringLiteral("POST"),
                             QStringLiteral("/api/marketplace/connections/") + seg(connectionId) + QStringLiteral("/initial-sync"),
                             std::move(body), std::move(requestKey), QStringLiteral("Đồng bộ lần đầu thất bại"));
}

QCoro::Task<Json> ApiServiceOnlineApi::disconnectMarketplace(QString connectionId, Json version, QString requestKey)
{
    // Starts as null and not as {}, unlike in reconcileMarketplace: without a version, write is
    // given a null body. With version 3 it is given {"version": 3}.
    Json body = nullptr;
    if (!version.is_null()) {
        body = Json::object();
        body["version"] = std::move(version);
    }
    // The one DELETE in this group: with a key it goes through writeKeyed, without one through
    // deleteJson.
    co_return co_await write(QStringLiteral("DELETE"), QStringLiteral("/api/marketplace/connections/") + seg(connectionId),
                             std::move(body), std::move(requestKey), QStringLiteral("Không ngắt kết nối được"));
}
