#pragma once
// Online sales: marketplace and web-shop orders with their workflow, labels and waybills,
// settlement reconciliation, listing-to-SKU links, product sync and shop connections.
//
// Writes take the `version` of the record they were read at (null: none sent) and a request key sent
// as the "Idempotency-Key" header (empty: none), so a repeat after a lost reply is answered with the
// first answer instead of acting again (see RequestKey::write).
#include "services/api/reply_take.h"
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
    QCoro::Task<> readOnlineOperations(QString provider, QString searchText, QString status, MapTake take);
    QCoro::Task<Json> getOnlineOperation(QString orderId);
    QCoro::Task<Json> assignOnlineOperation(QString orderId, QString userId, Json version = nullptr,
                                            QString requestKey = {});
    QCoro::Task<Json> transitionOnlineOperation(QString orderId, QString action, Json version = nullptr,
                                                QString requestKey = {});
    // `versions`: {order id: version read} of the orders named.
    QCoro::Task<Json> bulkTransitionOnlineOperations(QStringList orderIds, QString action, Json versions = nullptr,
                                                     QString requestKey = {});
    // The caller's map: the reason, a manager's PIN where needed, and the order's version.
    QCoro::Task<Json> cancelOnlineOperation(QString orderId, Json details, QString requestKey = {});
    QCoro::Task<Json> refundOnlineOperation(QString orderId, Json details, QString requestKey = {});
    QCoro::Task<Json> printShippingLabel(QString orderId, int copies, QString size, QString requestKey = {});
    // The marketplace's own waybill PDF. A provider without a waybill download fails with an
    // ApiException before any request.
    QCoro::Task<QByteArray> getConnectorWaybill(QString provider, QString orderId);

    // Reconciliation; an empty settled filter leaves "settled" out.
    QCoro::Task<Json> getOnlineReconciliationSummary(QString provider);
    QCoro::Task<Json> getOnlineReconciliationOrders(QString provider, QString settled);
    QCoro::Task<> readOnlineReconciliationOrders(QString provider, QString settled, MapTake take);

    // Listing-to-SKU links and product sync.
    QCoro::Task<Json> getOnlineProductMappings(QString provider, QString searchText, QString status);
    QCoro::Task<> readOnlineProductMappings(QString provider, QString searchText, QString status, MapTake take);
    QCoro::Task<Json> linkOnlineProduct(QString externalProductId, QString externalVariantId, QString provider,
                                        QString shopDomain, QString skuId, Json version = nullptr,
                                        QString requestKey = {});
    QCoro::Task<Json> autoLinkOnlineProduct(QString externalProductId, QString externalVariantId,
                                            QString provider, QString shopDomain, Json version = nullptr,
                                            QString requestKey = {});
    QCoro::Task<Json> unlinkOnlineProduct(QString externalProductId, QString externalVariantId, QString provider,
                                          QString shopDomain, Json version = nullptr, QString requestKey = {});
    // A provider without product sync fails with a plain std::runtime_error (not an ApiException)
    // before any request.
    QCoro::Task<Json> syncOnlineProducts(QString provider, QString requestKey = {});

    // Marketplace shop connections.
    QCoro::Task<Json> getMarketplaceConnections(QString provider);
    QCoro::Task<> readMarketplaceConnections(QString provider, MapTake take);
    QCoro::Task<Json> startMarketplaceConnect(QString provider, QString requestKey = {});
    QCoro::Task<Json> getMarketplaceAttempt(QString attemptId);
    QCoro::Task<Json> getMarketplaceMappingOptions();
    QCoro::Task<Json> mapMarketplaceShop(QString connectionId, QString shopId, QString branchId,
                                         QString warehouseId, Json version = nullptr, QString requestKey = {});
    // The first sync and a reconciliation send {} when no version is given.
    QCoro::Task<Json> reconcileMarketplace(QString connectionId, Json version = nullptr, QString requestKey = {});
    QCoro::Task<Json> initialSyncMarketplace(QString connectionId, Json version = nullptr, QString requestKey = {});
    // No body when no version is given; the reply (the connection as it was left) is for the caller
    // that settles a lost one.
    QCoro::Task<Json> disconnectMarketplace(QString connectionId, Json version = nullptr, QString requestKey = {});

private:
    QCoro::Task<Json> write(QString method, QString path, Json body, QString requestKey, QString errorMessage);

    ApiService &m_api;
};
