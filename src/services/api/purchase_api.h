#pragma once
// Purchase receipts and purchase returns, with completion, payment, cancellation and deletion.
#include "utils/json.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class ApiService;

class ApiServicePurchaseApi
{
public:
    explicit ApiServicePurchaseApi(ApiService &api) : m_api(api) {}

    QCoro::Task<Json> getPurchaseOrders(QString searchText);
    QCoro::Task<Json> savePurchaseOrder(Json purchase);
    // "warehouse_id" is sent only when a warehouse is given, an empty one included.
    QCoro::Task<Json> completePurchase(QString purchaseId, std::optional<QString> warehouseId = std::nullopt);
    // Money moves once: the payment goes with the request key of its press.
    QCoro::Task<Json> payPurchase(QString purchaseId, Json payment, QString requestKey);
    QCoro::Task<> cancelPurchase(QString purchaseId);
    QCoro::Task<> deletePurchase(QString purchaseId);
    QCoro::Task<Json> getPurchaseReturns(QString searchText);
    // The same replies (an object, a list: anything else as an empty one) handed to `take` where they
    // were decoded: on a worker for a large one, which also frees what is left of it.
    QCoro::Task<> readPurchaseOrders(QString searchText, std::function<void(Json &&)> take);
    QCoro::Task<> readPurchaseReturns(QString searchText, std::function<void(Json &&)> take);
    QCoro::Task<Json> savePurchaseReturn(Json purchaseReturn);
    QCoro::Task<Json> completePurchaseReturn(QString returnId, std::optional<QString> warehouseId = std::nullopt);
    QCoro::Task<> deletePurchaseReturn(QString returnId);

    // The list's actions on a document, each with the request key of its press and a body that may
    // carry the version the person saw: "complete", "cancel" (receipts) or "delete".
    // The purchase form's save of a receipt or return (a draft), with the request key of its press.
    QCoro::Task<Json> saveDocument(bool isReturn, Json body, QString requestKey);
    QCoro::Task<Json> actOnDocument(bool isReturn, QString id, QString verb, Json body, QString requestKey);

private:
    ApiService &m_api;
};
