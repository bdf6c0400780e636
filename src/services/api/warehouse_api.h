#pragma once
// Stock keeping: warehouses, inventory items and SKUs, lots and movements, stock documents,
// stocktakes and price books.
#include "services/api/reply_take.h"
#include "utils/json.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class ApiService;


class ApiServiceWarehouseApi
{
public:
    explicit ApiServiceWarehouseApi(ApiService &api) : m_api(api) {}

    // Warehouses and stock lists.
    QCoro::Task<Json> getWarehouses();
    // `requestKey`: a repeat under it (a lost reply) makes no second warehouse.
    QCoro::Task<Json> createWarehouse(Json fields, QString requestKey = {});
    QCoro::Task<Json> updateWarehouse(QString warehouseId, Json fields, QString requestKey = {});
    // No filter when the id is absent or empty.
    QCoro::Task<Json> getInventory(std::optional<QString> warehouseId);
    // The filter is always sent, empty or not.
    QCoro::Task<Json> getWarehouseSkus(QString warehouseId);
    QCoro::Task<Json> getLots(QString warehouseId);
    QCoro::Task<Json> getMovements(QString warehouseId = {}, QString itemId = {}, QString itemType = {},
                                   int limit = 80);
    // The same lists handed to `take`, for a caller that makes its rows where the reply was decoded.
    QCoro::Task<> readInventory(std::optional<QString> warehouseId, ListTake take);
    QCoro::Task<> readWarehouseSkus(QString warehouseId, ListTake take);
    QCoro::Task<> readLots(QString warehouseId, ListTake take);
    QCoro::Task<> readMovements(QString warehouseId, QString itemId, QString itemType, int limit, ListTake take);
    QCoro::Task<> readWarehouseDocuments(QString type, QString warehouseId, ListTake take);

    // Inventory items, SKUs, images and labels. A request key goes in the "Idempotency-Key" header.
    QCoro::Task<Json> createInventoryItem(Json fields, QString requestKey = {});
    QCoro::Task<Json> updateInventoryItem(QString itemId, Json fields, QString requestKey = {});
    QCoro::Task<> deleteInventoryItem(QString itemId);
    QCoro::Task<Json> createSku(Json fields, QString requestKey = {});
    QCoro::Task<Json> updateSku(QString skuId, Json fields, QString requestKey = {});
    QCoro::Task<> deleteSku(QString skuId);
    QCoro::Task<Json> uploadSkuImage(QString base64Data, QString mimeType, QString fileName);
    QCoro::Task<Json> printProductLabel(QString skuId, int copies, QString requestKey = {});

    // Stock documents.
    // With a request key (the "Idempotency-Key" header) a repeated press moves the stock once.
    QCoro::Task<> receiveStock(Json document, QString requestKey = {});
    QCoro::Task<> issueStock(Json document, QString requestKey = {});
    QCoro::Task<Json> transferStock(Json document, QString requestKey = {});
    QCoro::Task<Json> issueInternalUse(Json document, QString requestKey = {});
    QCoro::Task<Json> getWarehouseDocuments(QString type = {}, QString warehouseId = {});
    QCoro::Task<Json> getWarehouseDocument(QString documentId);

    // Stocktakes.
    QCoro::Task<Json> getStocktakes(QString searchText, QString status = {}, QString warehouseId = {});
    QCoro::Task<Json> getStocktake(QString stocktakeId);
    // With a request key (Idempotency-Key): a repeat of the same save under that key is done once.
    QCoro::Task<Json> saveStocktake(Json stocktake, QString requestKey = {});
    // `version`: the count's as it was shown when the person decided (the body {"version"}); a
    // request key makes a repeat after a lost reply get the first answer.
    QCoro::Task<Json> approveStocktake(QString stocktakeId, Json version = nullptr, QString requestKey = {});
    QCoro::Task<Json> cancelStocktake(QString stocktakeId, Json version = nullptr, QString requestKey = {});

    // Price books. The id "default" (or an empty one) is the store's default prices.
    QCoro::Task<Json> getPriceBooks();
    // A create (no "id") takes the press's request key.
    QCoro::Task<Json> savePriceBook(Json priceBook, QString requestKey = {});
    // `version`: the book's as read (the body {"version"}).
    QCoro::Task<> deletePriceBook(QString bookId, Json version = nullptr, QString requestKey = {});
    QCoro::Task<Json> getPriceBook(QString bookId);
    // No price clears the book's entry for the SKU; `version` (the row's, when given) refuses a stale change.
    QCoro::Task<Json> setPriceBookEntry(QString bookId, std::optional<qint64> price, QString skuId, Json version = nullptr,
                                        QString requestKey = {});

private:
    ApiService &m_api;
};
