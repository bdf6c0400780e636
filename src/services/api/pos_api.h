#pragma once
// Table service: floor and tables, orders and items, kitchen tickets, menu reads, shifts and the
// cash drawer, sales history and receipts, staff calls and the kiosk unlock.
// Maps and lists are Json objects and arrays; every argument is taken by value (coroutines).
#include "models/pos_models.h"
#include "utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

class ApiService;

class ApiServicePosApi
{
public:
    explicit ApiServicePosApi(ApiService &api) : m_api(api) {}

    // Floor and tables
    QCoro::Task<Json> getTables();
    QCoro::Task<Json> getTable(QString tableId);
    QCoro::Task<Json> resetTable(QString tableId);
    QCoro::Task<Json> refundAndResetTable(QString tableId, QString securityPin, QString reason);
    QCoro::Task<Json> moveTable(QString tableId, QString targetTableId);
    QCoro::Task<Json> mergeTable(QString tableId, QString targetTableId);

    // Orders and items
    QCoro::Task<Json> getOrder(QString orderId);
    // With `requestKey`, a repeat of the same save under the same key gets the first save's result.
    QCoro::Task<Json> createOrUpdateOrder(Json order, QString requestKey = {});
    QCoro::Task<Json> orderDiscountPreview(QString orderId, std::optional<Json> customer, Json lineVouchers,
                                           QStringList selectedCombos, std::optional<QString> voucherId,
                                           double manualDiscount);
    // Sends the named waiting lines to the kitchen. The server reads an empty list as every waiting
    // line of the order, guests' self-orders included: the till always names what it shows.
    QCoro::Task<Json> confirmOrderItems(QString orderId, QStringList itemIds = {});
    // `requestKey` as for createOrUpdateOrder: a repeat under it gets the first split's result.
    QCoro::Task<Json> splitOrder(QString orderId, QStringList itemIds, QString requestKey = {});
    QCoro::Task<void> cancelItem(QString itemId, QString reason, std::optional<QString> managerPin);
    QCoro::Task<Json> cancelItemsBatch(QString orderId, QStringList itemIds, QString reason,
                                       std::optional<QString> managerPin);
    QCoro::Task<void> updateItemNote(QString itemId, QString note);
    QCoro::Task<Json> payOrder(QString orderId, Json payment);
    // `idempotencyKey`, when given, makes a retry of the same refund recognised by the server.
    QCoro::Task<Json> deletePaidBill(QString orderId, QString managerPin, QString reason, QString idempotencyKey = {});

    // Kitchen tickets
    QCoro::Task<Json> getKdsTickets();
    // `expected`, when given, is the status the board showed: the server refuses the move (409
    // "stale_status") when the dish has moved on since.
    QCoro::Task<void> setItemStatus(QString itemId, QString status, QString expected = {});
    QCoro::Task<void> kdsDismiss(QString itemId);

    // Menu as the selling screens read it
    QCoro::Task<Json> getMenu(); // the items list
    // The same dishes as rows, read off the screen's thread.
    QCoro::Task<QList<MenuItem>> getMenuItems();
    QCoro::Task<Json> getMenuFull(); // {"categories", "items", ...}
    // Fails with std::runtime_error when the reply is not an object.
    QCoro::Task<Json> getMenuPaginated(QString categoryId, int page, QString search);
    QCoro::Task<Json> getCategories();
    QCoro::Task<Json> getOperationsConfig();

    // Shifts and cash drawer; both shift reads share one request while it is in flight.
    QCoro::Task<Json> getShiftState();
    // The open shift, with the report's "expected_cash" when the server gives one; none when no shift is open.
    QCoro::Task<std::optional<Json>> getCurrentShift();
    QCoro::Task<Json> openShiftCounts(bool cashManual, Json counts, qint64 openingCash, QString shiftKey);
    QCoro::Task<Json> closeShiftCounts(qint64 closingCash, Json counts, std::optional<QString> managerOverridePin,
                                       QString shiftKey);
    QCoro::Task<Json> getCashDrawer();
    QCoro::Task<Json> createCashExpense(Json expense);
    QCoro::Task<Json> createCashReimbursement(Json reimbursement);
    QCoro::Task<Json> openCashDrawer();

    // Sales history and receipts
    QCoro::Task<Json> getOrderHistory(QString channel, int page, QString search);
    QCoro::Task<Json> getOrderReceipt(QString orderId);
    QCoro::Task<QString> getOrderReceiptText(QString orderId);
    // `requestKey`: a repeat under it gets the first print's answer and prints nothing more.
    QCoro::Task<Json> printOrderReceipt(QString orderId, QString requestKey = {});

    // Staff calls and the self-order kiosk
    QCoro::Task<void> callStaff(QString tableId, QString reason);
    QCoro::Task<void> resolveStaffCall(QString callId);
    QCoro::Task<Json> ipadUnlock(QString pin);

private:
    ApiService &m_api;
};
