#pragma once
// The guest self-order kiosk: tables and zones for the staff who set it up, phone check-in, the menu
// in the guest's language, the guest's order, the invoice request, the payment QR, tax-code lookup.
// Each kiosk screen calls these through its own ApiService.
#include "models/self_order_models.h"
#include "utils/json.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

class ApiService;

class ApiServiceSelfOrderApi
{
public:
    explicit ApiServiceSelfOrderApi(ApiService &api) : m_api(api) {}

    QCoro::Task<QList<SoTableModel>> fetchSoTables();
    // One zone per distinct non-empty zone text of the tables, in order of first appearance.
    QCoro::Task<QList<SoZone>> fetchSoZones();
    // The guest's language code; "vi" is the server's default and is not sent.
    QCoro::Task<QList<SoMenuItem>> fetchMenuRaw(QString languageCode);
    QCoro::Task<Json> selfOrderCheckin(QString phone);
    // `requestId`: the send's request id, the same for every retry of one send; the server keeps it on
    // the lines it adds ("request_id") and adds nothing for an id it has seen.
    QCoro::Task<Json> createOrder(std::optional<Json> customer, Json items, QString tableId, QString requestId = {});
    QCoro::Task<Json> customerInvoice(QString orderId, bool wantsInvoice, std::optional<Json> customer = std::nullopt);
    // The transfer QR for `amount` of the order (what is still due), or for the whole of it without one.
    QCoro::Task<Json> paymentQr(QString orderId, std::optional<qint64> amount = std::nullopt);
    QCoro::Task<Json> taxLookup(QString taxCode);

    // The shaping of the three model reads, apart from the request.
    static QList<SoTableModel> tablesFromReply(const Json &reply);
    static QList<SoZone> zonesFromReply(const Json &reply);
    static QList<SoMenuItem> menuFromReply(const Json &reply);

private:
    ApiService &m_api;
};
