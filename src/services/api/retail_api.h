#pragma once
// The retail counter: products and barcodes, lots, the shared sale tabs, leased retail orders,
// discounts, checkout and bank-transfer payment intents, returns, vouchers and customers.
#include "services/api/reply_take.h"
#include "utils/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class ApiService;

// The named arguments of getSkusPaginated: getSkusPaginated(40, 1, {.q = text, .inStockOnly = true}).
struct RetailSkuPageQuery {
    QString q;
    QString channel = QStringLiteral("retail");
    bool inStockOnly = false;
    QString sort;
    QString category;
};

class ApiServiceRetailApi
{
public:
    explicit ApiServiceRetailApi(ApiService &api) : m_api(api) {}

    using SkuPageQuery = RetailSkuPageQuery;

    // Products, lots and barcodes
    QCoro::Task<Json> getSkus();
    // Fails with std::runtime_error when the reply is not an object.
    QCoro::Task<Json> getSkusPaginated(int pageSize, int page, SkuPageQuery query = {});
    // The same page handed to `take` (see reply_take.h), with the same failure.
    QCoro::Task<> readSkusPaginated(int pageSize, int page, SkuPageQuery query, MapTake take);
    // None when a successful reply is not an object.
    QCoro::Task<std::optional<Json>> getSkuByBarcode(QString barcode, QString channel = QStringLiteral("retail"));
    QCoro::Task<Json> getRetailLots();

    // Shared sale tabs, addressed by number
    QCoro::Task<Json> getRetailCarts();
    // `timeout`: a save sent as the counter closes waits less than one the cashier waits on.
    QCoro::Task<Json> saveRetailCart(int tab, Json snapshot, QString device, qint64 expectedVersion,
                                     std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));
    QCoro::Task<void> clearRetailCart(int tab, QString device);
    QCoro::Task<Json> touchRetailCartPresence(int tab, QString device);
    QCoro::Task<void> leaveRetailCartPresence(int tab, QString device);

    // Leased retail orders
    QCoro::Task<Json> createRetailOrder(QString device, QString registerId, QString sessionId);
    QCoro::Task<Json> getRetailOrder(QString orderId);
    QCoro::Task<Json> retailOrderCommand(QString orderId, QString command, QString commandId, QString device,
                                         qint64 expectedRevision, QString leaseToken, Json payload);
    QCoro::Task<Json> heartbeatOrderLease(QString orderId, QString device, QString leaseToken);
    QCoro::Task<Json> takeoverOrderLease(QString orderId, QString device);
    QCoro::Task<void> releaseOrderLease(QString orderId, QString device, QString leaseToken);

    // Discounts, checkout and bank-transfer payment
    QCoro::Task<Json> retailDiscountPreview(Json preview);
    QCoro::Task<void> printRetailPreview(Json preview);
    QCoro::Task<Json> createRetailDraft(Json draft);
    QCoro::Task<Json> retailCheckout(Json checkout);
    // `amount`: what is due now (after a cash part); none asks for the whole bill. The reply's "amount"
    // is what the QR asks, to be shown as such.
    QCoro::Task<Json> orderPaymentQr(QString orderId, QString method, std::optional<qint64> amount = std::nullopt);
    QCoro::Task<Json> orderPaymentIntent(QString orderId);
    QCoro::Task<void> cancelOrderPaymentIntent(QString orderId);
    QCoro::Task<Json> getPayosPaymentStatus(QString paymentCode);

    // Returns
    QCoro::Task<Json> retailReturns(QString orderId);
    QCoro::Task<Json> grantApproval(QString managerPin, QString targetId);
    QCoro::Task<Json> retailReturn(QString orderId, Json returnBody);
    QCoro::Task<void> printReturnVoucher(QString returnId);

    // Vouchers
    QCoro::Task<Json> getVouchers();
    QCoro::Task<Json> getActiveVouchers();
    // With a request key, a repeat of the same press is done once by the server.
    QCoro::Task<Json> createVoucher(Json voucher, QString requestKey = {});
    // `voucher` carries the `version` it was read at; the server refuses a stale one.
    QCoro::Task<Json> updateVoucher(QString voucherId, Json voucher, QString requestKey = {});
    // `version`: the one shown when the switch or delete was pressed (refused when the program changed
    // since); null: none.
    QCoro::Task<Json> toggleVoucher(QString voucherId, bool active, QString securityPin, Json version = Json(),
                                    QString requestKey = {});
    QCoro::Task<Json> deleteVoucher(QString voucherId, QString securityPin, Json version = Json(), QString requestKey = {});

    // Customers
    QCoro::Task<Json> getCustomers(QString q = {});
    QCoro::Task<Json> upsertCustomer(Json customer);

private:
    ApiService &m_api;
};
