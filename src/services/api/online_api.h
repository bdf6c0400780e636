#pragma once
// Online sales: marketplace and web-shop orders with their workflow, labels and waybills,
// settlement reconciliation, listing-to-SKU links, product sync and shop connections.
#include "utils/json.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

class ApiService;

class ApiServiceOnlineApi
{
public:
    explicit ApiServiceOnlineApi(ApiService &api) : m_api(api) {}

    // Online orders.
    QCoro::Task<Json> getOnlineOperationsSummary();
    QCoro::Task<Json> getOnlineOperations(QString provider, QString searchText, QString status);
    QCoro::Task<Json> getOnlineOperation(QString orderId);
    QCoro::Task<Json> assignOnlineOperation(QString orderId, QString userId);
    QCoro::Task<Json> transitionOnlineOperation(QString orderId, QString action);
    QCoro::Task<Json> bulkTransitionOnlineOperations(QStringList orderIds, QString action);
    // With a request key (the "Idempotency-Key" header) a repeat after a lost reply is answered with
    // the first answer instead of cancelling or refunding again.
    QCoro::Task<Json> cancelOnlineOperation(QString orderId, Json details, QString requestKey = {});
    QCoro::Task<Json> refundOnlineOperation(QString orderId, Json details, QString requestKey = {});
    QCoro::Task<Json> printShippingLabel(QString orderId, int copies, QString size);
    // The marketplace's own waybill PDF. A provider without a waybill download fails with an
    // ApiException before any request.
    QCoro::Task<QByteArray> getConnectorWaybill(QString provider, QString orderId);

    // Reconciliation; an empty settled filter leaves "settled" out.
    QCoro::Task<Json> getOnlineReconciliationSummary(QString provider);
    QCoro::Task<Json> getOnlineReconciliationOrders(QString provider, QString settled);

    // Listing-to-SKU links and product sync.
    QCoro::Task<Json> getOnlineProductMappings(QString provider, QString searchText, QString status);
    QCoro::Task<Json> linkOnlineProduct(QString externalProductId, QString externalVariantId, QString provider,
                                        QString shopDomain, QString skuId);
    QCoro::Task<Json> autoLinkOnlineProduct(QString externalProductId, QString externalVariantId,
                                            QString provider, QString shopDomain);
    QCoro::Task<Json> unlinkOnlineProduct(QString externalProductId, QString externalVariantId, QString provider,
                                          QString shopDomain);
    // A provider without product sync fails with a plain std::runtime_error (not an ApiException)
    // before any request.
    QCoro::Task<Json> syncOnlineProducts(QString provider);

    // Marketplace shop connections.
    QCoro::Task<Json> getMarketplaceConnections(QString provider);
    QCoro::Task<Json> startMarketplaceConnect(QString provider);
    QCoro::Task<Json> getMarketplaceAttempt(QString attemptId);
    QCoro::Task<Json> getMarketplaceMappingOptions();
    QCoro::Task<Json> mapMarketplaceShop(QString connectionId, QString shopId, QString branchId,
                                         QString warehouseId);
    QCoro::Task<Json> reconcileMarketplace(QString connectionId);
    QCoro::Task<Json> initialSyncMarketplace(QString connectionId);
    QCoro::Task<> disconnectMarketplace(QString connectionId);

private:
    ApiService &m_api;
};
