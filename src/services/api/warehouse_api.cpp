/*
 * Turns stock-keeping calls into HTTP requests on the shared ApiService, passing a Vietnamese
 * failure text with each one. Writes are POSTs, deletes included, and most carry the caller's
 * request key next to a JSON body. Short reads await getJson and shape the reply with listFrom or
 * mapFrom. Long lists come in pairs: a read method builds the query and hands the rows to the
 * caller's ListTake, and its get twin wraps that read in takenValue to return the list as a value.
 * No state is kept here between calls, so versions and request keys have to come from the caller.
 */
#include "services/api/warehouse_api.h"

#include "services/api_service.h"

#include <QStringList>

using Ms = TilloraApiClient::Ms;

namespace {
// "key=value" with the value encoded, for the hand-built queries.
QString pair(const char *key, const QString &value)
{
    // Only the value is encoded, so an "&" or "=" typed by a user can't split the query. The key
    // goes in untouched and has to be a plain literal.
    return QLatin1String(key) + QLatin1Char('=') + encodeComponent(value);
}

// Expects a path without a "?" and pairs that are already encoded, since join adds nothing but the
// "&" between them.
QString withQuery(QString path, const QStringList &pairs)
{
    // With no pairs the path stays bare instead of ending in "?". One pair "warehouse_id=5" on
    // "/api/inventory" gives "/api/inventory?warehouse_id=5".
    if (!pairs.isEmpty())
        path += QLatin1Char('?') + pairs.join(QLatin1Char('&'));
    return path;
}
} // namespace

// Warehouses and stock lists.

QCoro::Task<Json> ApiServiceWarehouseApi::getWarehouses()
{
    co_return ApiService::listFrom(co_await m_api.getJson(QStringLiteral("/api/warehouses"),
                                                          QStringLiteral("Không tải được danh sách kho")));
}

// Parameters are taken by value because a coroutine keeps its own copies across a suspension. A
// reference here could dangle once the caller's temporary is gone and the request is still in
// flight.
QCoro::Task<Json> ApiServiceWarehouseApi::createWarehouse(Json fields, QString requestKey)
{
    co_return ApiService::mapFrom(co_await m_api.writeKeyed(QStringLiteral("POST"), QStringLiteral("/api/warehouses"),
                                                            std::move(fields), requestKey,
                                                            QStringLiteral("Không tạo được kho")));
}

QCoro::Task<Json> ApiServiceWarehouseApi::updateWarehouse(QString warehouseId, Json fields, QString requestKey)
{
    // The id passes through seg before it joins the path, so "/update" remains a segment of its
    // own. The id is not added to the body; `fields` goes out as the caller built it.
    co_return ApiService::mapFrom(co_await m_api.writeKeyed(
        QStringLiteral("POST"), QStringLiteral("/api/warehouses/") + seg(warehouseId) + QStringLiteral("/update"),
        std::move(fields), requestKey, QStringLiteral("Không cập nhật được kho")));
}

QCoro::Task<Json> ApiServiceWarehouseApi::getInventory(std::optional<QString> warehouseId)
{
    // This is a plain function that returns before the request ends, so the lambda copies
    // warehouseId rather than referring to it. `this` is captured as a pointer, so the API object
    // must outlive the task. The get twins below follow the same pattern.
    return takenValue([this, warehouseId](ListTake take) { return readInventory(warehouseId, std::move(take)); }, Json::array());
}

// Not a coroutine: it builds the path at once and passes on the task from getListInto. Adding a
// co_await here would make the plain return ill-formed.
QCoro::Task<> ApiServiceWarehouseApi::readInventory(std::optional<QString> warehouseId, ListTake take)
{
    QStringList q;
    // The optional is tested before it is dereferenced. An absent id and an empty one both leave
    // the query out, so stock is asked for without a warehouse filter.
    if (warehouseId && !warehouseId->isEmpty())
        q << pair("warehouse_id", *warehouseId);
    return m_api.getListInto(withQuery(QStringLiteral("/api/inventory"), q), QStringLiteral("Không tải được tồn kho"),
                             std::move(take));
}

QCoro::Task<Json> ApiServiceWarehouseApi::getWarehouseSkus(QString warehouseId)
{
    return takenValue([this, warehouseId](ListTake take) { return readWarehouseSkus(warehouseId, std::move(take)); }, Json::array());
}

QCoro::Task<> ApiServiceWarehouseApi::readWarehouseSkus(QString warehouseId, ListTake take)
{
    // The "?" is written by hand because the pair is always there. An empty id still sends the
    // warehouse_id key, unlike the inventory and lot reads, which drop it.
    return m_api.getListInto(QStringLiteral("/api/skus?") + pair("warehouse_id", warehouseId),
                             QStringLiteral("Không tải được tồn kho"), std::move(take));
}

QCoro::Task<Json> ApiServiceWarehouseApi::getLots(QString warehouseId)
{
    return takenValue([this, warehouseId](ListTake take) { return readLots(warehouseId, std::move(take)); }, Json::array());
}

QCoro::Task<> ApiServiceWarehouseApi::readLots(QString warehouseId, ListTake take)
{
    QStringList q;
    // An empty id means no filter, so the request goes to the bare lots path.
    if (!warehouseId.isEmpty())
        q << pair("warehouse_id", warehouseId);
    return m_api.getListInto(withQuery(QStringLiteral("/api/warehouse/lots"), q),
                             QStringLiteral("Không tải được lô hàng"), std::move(take));
}

QCoro::Task<Json> ApiServiceWarehouseApi::getMovements(QString warehouseId, QString itemId, QString itemType,
                                                       int limit)
{
    // `=` copies the three filters and the limit into the lambda, which can run after this
    // function has returned. `this` is named on its own because capturing it implicitly through
    // `=` is deprecated since C++20.
    return takenValue([=, this](ListTake take) {
        return readMovements(warehouseId, itemId, itemType, limit, std::move(take));
    }, Json::array());
}

QCoro::Task<> ApiServiceWarehouseApi::readMovements(QString warehouseId, QString itemId, QString itemType, int limit,
                                                    ListTake take)
{
    // The limit is always sent, so this list is never empty and withQuery always adds its "?".
    // Warehouse "3" with the default limit gives "/api/movements?limit=80&warehouse_id=3". The
    // limit is passed on as given, with no range check here.
    QStringList q{QStringLiteral("limit=") + QString::number(limit)};
    if (!warehouseId.isEmpty())
        q << pair("warehouse_id", warehouseId);
    if (!itemId.isEmpty())
        q << pair("item_id", itemId);
    if (!itemType.isEmpty())
        q << pair("item_type", itemType);
    return m_api.getListInto(withQuery(QStringLiteral("/api/movements"), q),
                             QStringLiteral("Không tải được lịch sử kho"), std::move(take));
}

// Inventory items, SKUs, images and labels.

QCoro::Task<Json> ApiServiceWarehouseApi::createInventoryItem(Json fields, QString requestKey)
{
    co_return ApiService::mapFrom(co_await m_api.writeKeyed(QStringLiteral("POST"), QStringLiteral("/api/inventory"),
                                                            std::move(fields), requestKey,
                                                            QStringLiteral("Không tạo được mặt hàng")));
}

QCoro::Task<Json> ApiServiceWarehouseApi::updateInventoryItem(QString itemId, Json fields, QString requestKey)
{
    co_return ApiService::mapFrom(co_await m_api.writeKeyed(
        QStringLiteral("POST"), QStringLiteral("/api/inventory/") + seg(itemId) + QStringLiteral("/update"),
        std::move(fields), requestKey, QStringLiteral("Không cập nhật được mặt hàng")));
}

QCoro::Task<> ApiServiceWarehouseApi::deleteInventoryItem(QString itemId)
{
    // Sends an empty JSON object as the body, while deleteSku sends null. Neither delete takes a
    // request key, and the reply is dropped because the task carries no value.
    co_await m_api.postJson(QStringLiteral("/api/inventory/") + seg(itemId) + QStringLiteral("/delete"),
                            Json::object(), QStringLiteral("Không xóa được mặt hàng"));
}

QCoro::Task<Json> ApiServiceWarehouseApi::createSku(Json fields, QString requestKey)
{
    co_return ApiService::mapFrom(co_await m_api.writeKeyed(QStringLiteral("POST"), QStringLiteral("/api/skus"),
                                                            std::move(fields), requestKey,
                                                            QStringLiteral("Không tạo được hàng hóa")));
}

QCoro::Task<Json> ApiServiceWarehouseApi::updateSku(QString skuId, Json fields, QString requestKey)
{
    co_return ApiService::mapFrom(co_await m_api.writeKeyed(
        QStringLiteral("POST"), QStringLiteral("/api/skus/") + seg(skuId) + QStringLiteral("/update"),
        std::move(fields), requestKey, QStringLiteral("Không cập nhật được sản phẩm")));
}

QCoro::Task<> ApiServiceWarehouseApi::deleteSku(QString skuId)
{
    co_await m_api.postJson(QStringLiteral("/api/skus/") + seg(skuId) + QStringLiteral("/delete"), nullptr,
                            QStringLiteral("Không xóa được sản phẩm"));
}

QCoro::Task<Json> ApiServiceWarehouseApi::uploadSkuImage(QString base64Data, QString mimeType, QString fileName)
{
    // The name and type must be set before the next call, which takes over both `fields` and the
    // image text. Neither may be used after that.
    Json fields = Json::object();
    fields["original_name"] = sstr(fileName);
    fields["mime_type"] = sstr(mimeType);
    auto building = uploadBodyOffThread(std::move(fields), "data", std::move(base64Data));
    QByteArray body = co_await building;
    // The body is already encoded bytes, hence writeKeyedEncoded instead of writeKeyed. The empty
    // QString stands in the request key's place, so an upload is sent without one. Ms(30000) is
    // passed only here; the other calls in this class leave that argument out.
    co_return ApiService::mapFrom(co_await m_api.writeKeyedEncoded(QStringLiteral("POST"), QStringLiteral("/api/skus/image-upload"),
                                                                   std::move(body), QString(),
                                                                   QStringLiteral("Không tải được ảnh sản phẩm"), Ms(30000)));
}

QCoro::Task<Json> ApiServiceWarehouseApi::printProductLabel(QString skuId, int copies, QString requestKey)
{
    // The body holds just the SKU and the number of copies. The request key travels beside it, so
    // a retry of the same press can send an identical body.
    Json body = Json::object();
    body["sku_id"] = sstr(skuId);
    body["copies"] = copies;
    co_return ApiService::mapFrom(co_await m_api.writeKeyed(QStringLiteral("POST"), QStringLiteral("/api/print/product-label"),
                                                            std::move(body), requestKey,
                                                            QStringLiteral("Không in được tem mã")));
}

// Stock documents.

QCoro::Task<> ApiServiceWarehouseApi::receiveStock(Json document, QString requestKey)
{
    // The document is forwarded as built, with no check of its lines here. A retry has to bring
    // the same key, since a new one would count as a new press and could move the stock again.
    // Receive and issue drop the reply, while transfer and internal use return it.
    co_await m_api.writeKeyed(QStringLiteral("POST"), QStringLiteral("/api/warehouse/receive"), std::move(document),
                              requestKey, QStringLiteral("Nhập kho thất bại"));
}

QCoro::Task<> ApiServiceWarehouseApi::issueStock(Json document, QString requestKey)
{
    co_await m_api.writeKeyed(QStringLiteral("POST"), QStringLiteral("/api/warehouse/issue"), std::move(document),
                              requestKey, QStringLiteral("Xuất kho thất bại"));
}

QCoro::Task<Json> ApiServiceWarehouseApi::transferStock(Json document, QString requestKey)
{
    co_return ApiService::mapFrom(co_await m_api.writeKeyed(QStringLiteral("POST"), QStringLiteral("/api/warehouse/transfer"),
                                                            std::move(document), requestKey,
                                                            QStringLiteral("Chuyển kho thất bại")));
}

QCoro::Task<Json> ApiServiceWarehouseApi::issueInternalUse(Json document, QString requestKey)
{
    co_return ApiService::mapFrom(co_await m_api.writeKeyed(QStringLiteral("POST"), QStringLiteral("/api/warehouse/internal-use"),
                                                            std::move(document), requestKey,
                                                            QStringLiteral("Xuất dùng nội bộ thất bại")));
}

QCoro::Task<Json> ApiServiceWarehouseApi::getWarehouseDocuments(QString type, QString warehouseId)
{
    return takenValue([this, type, warehouseId](ListTake take) {
        return readWarehouseDocuments(type, warehouseId, std::move(take));
    }, Json::array());
}

QCoro::Task<> ApiServiceWarehouseApi::readWarehouseDocuments(QString type, QString warehouseId, ListTake take)
{
    // The two filters are independent. With only a type of "issue" the query is "?type=issue", and
    // with neither the bare path is used.
    QStringList q;
    if (!warehouseId.isEmpty())
        q << pair("warehouse_id", warehouseId);
    if (!type.isEmpty())
        q << pair("type", type);
    return m_api.getListInto(withQuery(QStringLiteral("/api/warehouse/documents"), q),
                             QStringLiteral("Không tải được phiếu kho"), std::move(take));
}

QCoro::Task<Json> ApiServiceWarehouseApi::getWarehouseDocument(QString documentId)
{
    co_return ApiService::mapFrom(co_await m_api.getJson(QStringLiteral("/api/warehouse/documents/") + seg(documentId),
                                                         QStringLiteral("Không tải được phiếu kho")));
}

// Stocktakes.

QCoro::Task<Json> ApiServiceWarehouseApi::getStocktakes(QString searchText, QString status, QString warehouseId)
{
    // Unlike the other filtered lists above, this one awaits getJson and returns the rows
    // directly, with no ListTake variant. A status of "draft,done" with warehouse "5" gives
    // "status=draft,done&warehouse_id=5", so status must hold only characters that are valid in a
    // query.
    QStringList q;
    // The status keys joined by "," go as they are; only the free texts are encoded.
    if (!status.isEmpty())
        q << QStringLiteral("status=") + status;
    if (!searchText.isEmpty())
        q << pair("q", searchText);
    if (!warehouseId.isEmpty())
        q << pair("warehouse_id", warehouseId);
    co_return ApiService::listFrom(co_await m_api.getJson(withQuery(QStringLiteral("/api/warehouse/stocktakes"), q),
                                                          QStringLiteral("Không tải được phiếu kiểm kho")));
}

QCoro::Task<Json> ApiServiceWarehouseApi::getStocktake(QString stocktakeId)
{
    co_return ApiService::mapFrom(co_await m_api.getJson(QStringLiteral("/api/warehouse/stocktakes/") + seg(stocktakeId),
                                                         QStringLiteral("Không tải được phiếu kiểm kho")));
}

QCoro::Task<Json> ApiServiceWarehouseApi::saveStocktake(Json stocktake, QString requestKey)
{
    // An empty key takes the plain post and any other key the keyed write. Path, body and failure
    // text are the same in both, so a change to one has to be made in the other. `stocktake` is
    // moved in both branches, which is fine because the first one returns.
    if (requestKey.isEmpty())
        co_return ApiService::mapFrom(co_await m_api.postJson(QStringLiteral("/api/warehouse/stocktakes"),
                                                              std::move(stocktake),
                                                              QStringLiteral("Không lưu được phiếu kiểm kho")));
    co_return ApiService::mapFrom(co_await m_api.writeKeyed(QStringLiteral("POST"), QStringLiteral("/api/warehouse/stocktakes"),
                                                            std::move(stocktake), requestKey,
                                                            QStringLiteral("Không lưu được phiếu kiểm kho")));
}

namespace {
// The body of a decision or a delete: the version it was made on, or none for a caller without one.
Json versionBody(Json version)
{
    // Only null counts as no version. A version of 0 is not null and gives {"version":0}, while
    // null makes the whole body null rather than an object with a null field.
    if (version.is_null())
        return nullptr;
    Json body = Json::object();
    body["version"] = std::move(version);
    return body;
}
} // namespace

QCoro::Task<Json> ApiServiceWarehouseApi::approveStocktake(QString stocktakeId, Json version, QString requestKey)
{
    // The decision is in the path and the body carries at most the version. Pass the version the
    // user was looking at; one fetched just before the call would hide a change made in between.
    co_return ApiService::mapFrom(co_await m_api.writeKeyed(
        QStringLiteral("POST"), QStringLiteral("/api/warehouse/stocktakes/") + seg(stocktakeId) + QStringLiteral("/approve"),
        versionBody(std::move(version)), requestKey, QStringLiteral("Không cân bằng được kho")));
}

QCoro::Task<Json> ApiServiceWarehouseApi::cancelStocktake(QString stocktakeId, Json version, QString requestKey)
{
    co_return ApiService::mapFrom(co_await m_api.writeKeyed(
        QStringLiteral("POST"), QStringLiteral("/api/warehouse/stocktakes/") + seg(stocktakeId) + QStringLiteral("/cancel"),
        versionBody(std::move(version)), requestKey, QStringLiteral("Không hủy được phiếu kiểm kho")));
}

// Price books.

QCoro::Task<Json> ApiServiceWarehouseApi::getPriceBooks()
{
    co_return ApiService::listFrom(co_await m_api.getJson(QStringLiteral("/api/warehouse/price-books"),
                                                          QStringLiteral("Không tải được danh sách bảng giá")));
}

QCoro::Task<Json> ApiServiceWarehouseApi::savePriceBook(Json priceBook, QString requestKey)
{
    // Creates and edits share this path. There is no id in the URL, so an edit has to carry the
    // book's "id" inside `priceBook`.
    co_return ApiService::mapFrom(co_await m_api.writeKeyed(QStringLiteral("POST"), QStringLiteral("/api/warehouse/price-books"),
                                                            std::move(priceBook), requestKey,
                                                            QStringLiteral("Không lưu được bảng giá")));
}

QCoro::Task<> ApiServiceWarehouseApi::deletePriceBook(QString bookId, Json version, QString requestKey)
{
    // Takes a version and a request key, unlike the item and SKU deletes above. Its body comes
    // from versionBody, as for the stocktake decisions.
    co_await m_api.writeKeyed(QStringLiteral("POST"),
                              QStringLiteral("/api/warehouse/price-books/") + seg(bookId) + QStringLiteral("/delete"),
                              versionBody(std::move(version)), requestKey, QStringLiteral("Không xóa được bảng giá"));
}

QCoro::Task<Json> ApiServiceWarehouseApi::getPriceBook(QString bookId)
{
    // For the store's own prices the query stays empty and the bare path is requested. "Default"
    // with a capital would be sent as a book id of its own. The reply goes through listFrom, so
    // the result is the book's rows rather than one record.
    QStringList q;
    // Exact, case-sensitive: "default" names the store's own prices.
    if (!bookId.isEmpty() && bookId != QLatin1String("default"))
        q << pair("book_id", bookId);
    co_return ApiService::listFrom(co_await m_api.getJson(withQuery(QStringLiteral("/api/warehouse/price-book"), q),
                                                          QStringLiteral("Không tải được bảng giá")));
}

QCoro::Task<Json> ApiServiceWarehouseApi::setPriceBookEntry(QString bookId, std::optional<qint64> price,
                                                            QString skuId, Json version, QString requestKey)
{
    // The book id always goes in the body as given, "default" included, whereas getPriceBook
    // leaves that one out of its query.
    Json body = Json::object();
    body["book_id"] = sstr(bookId);
    body["sku_id"] = sstr(skuId);
    // The test asks whether a price is present, not whether it is non-zero: 0 is sent as a real
    // price, and only an absent one becomes null, which clears the entry. The cast matters because
    // qint64 is long long, which on some platforms is a different type from std::int64_t.
    body["price"] = price ? Json(static_cast<std::int64_t>(*price)) : Json(nullptr);
    // Without a version the field is left out entirely rather than sent as null.
    if (!version.is_null())
        body["version"] = std::move(version);
    co_return ApiService::mapFrom(co_await m_api.writeKeyed(QStringLiteral("POST"), QStringLiteral("/api/warehouse/price-book/entry"),
                                                            std::move(body), requestKey, QStringLiteral("Không lưu được giá")));
}
