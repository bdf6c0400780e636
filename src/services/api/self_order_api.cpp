/*
 * Sends the kiosk's requests through its ApiService and turns the replies into what its screens
 * use. Tables, zones and the menu pass through static shaping functions, which skip rows that are
 * not objects and give an empty list when the reply holds no usable array, so a wrongly shaped
 * reply looks the same as an empty one. The other calls build a small body or path, send it and
 * hand back the reply as JSON. No call here relies on another having run first. The client is held
 * by reference and must outlive any task still running.
 */
#include "services/api/self_order_api.h"

#include "services/api_service.h"

#include <QSet>
#include <QUrl>

QList<SoTableModel> ApiServiceSelfOrderApi::tablesFromReply(const Json &reply)
{
    QList<SoTableModel> out;
    if (!reply.is_array())
        return out;
    for (const Json &row : reply) {
        if (row.is_object())
            out.append(SoTableModel::fromJson(row));
    }
    return out;
}

// Zones are derived from the table rows, so a zone that no table names does not appear. Rows with
// zone_id "A", then no zone_id but zone "B", then "A" again give A and B.
QList<SoZone> ApiServiceSelfOrderApi::zonesFromReply(const Json &reply)
{
    QList<SoZone> out;
    if (!reply.is_array())
        return out;
    QSet<QString> seen;
    for (const Json &row : reply) {
        if (!row.is_object())
            continue;
        // Only a missing or null zone_id falls back to zone; one that is present but empty does
        // not, and its row is dropped by the test below.
        auto it = row.find("zone_id");
        if (it == row.end() || it->is_null())
            it = row.find("zone");
        if (it == row.end() || it->is_null())
            continue;
        const QString zone = soText(*it);
        if (zone.isEmpty() || seen.contains(zone))
            continue;
        seen.insert(zone);
        out.append(SoZone{zone, zone});
    }
    return out;
}

QList<SoMenuItem> ApiServiceSelfOrderApi::menuFromReply(const Json &reply)
{
    // items always points at an array: this empty one, the reply itself or its "items". The last
    // two are borrowed from reply and not copied.
    const Json empty = Json::array();
    const Json *items = &empty;
    if (reply.is_array()) {
        items = &reply;
    } else if (reply.is_object()) {
        const auto it = reply.find("items");
        if (it != reply.end() && it->is_array())
            items = &*it;
    }

    // Filled before the rows are read, because fromJson is given the whole map. A bare array reply
    // has no categories and leaves it empty; for a repeated id the later name wins.
    QHash<QString, QString> categoryNames;
    if (reply.is_object()) {
        const auto cats = reply.find("categories");
        if (cats != reply.end() && cats->is_array()) {
            for (const Json &c : *cats) {
                if (!c.is_object())
                    continue;
                const auto id = c.find("id");
                if (id == c.end() || id->is_null())
                    continue;
                const auto name = c.find("name");
                categoryNames.insert(soText(*id), name == c.end() ? QString() : soText(*name));
            }
        }
    }

    QList<SoMenuItem> out;
    for (const Json &row : *items) {
        if (row.is_object())
            out.append(SoMenuItem::fromJson(row, categoryNames));
    }
    return out;
}

QCoro::Task<QList<SoTableModel>> ApiServiceSelfOrderApi::fetchSoTables()
{
    co_return tablesFromReply(co_await m_api.getJson(QStringLiteral("/api/tables"), QStringLiteral("Failed to load tables")));
}

QCoro::Task<QList<SoZone>> ApiServiceSelfOrderApi::fetchSoZones()
{
    co_return zonesFromReply(co_await m_api.getJson(QStringLiteral("/api/tables"), QStringLiteral("Failed to load zones")));
}

QCoro::Task<QList<SoMenuItem>> ApiServiceSelfOrderApi::fetchMenuRaw(QString languageCode)
{
    QString path = QStringLiteral("/api/menu?self_order=1");
    // A real plus sign is still percent-encoded, so turning the spared spaces into "+" is
    // unambiguous: "a b" becomes "a+b", while "a+b" becomes "a%2Bb".
    if (languageCode != QLatin1String("vi")) {
        // Query-component encoding: a space is "+".
        path += QStringLiteral("&lang=")
            + QString::fromLatin1(QUrl::toPercentEncoding(languageCode, QByteArrayLiteral(" ")).replace(' ', '+'));
    }
    co_return menuFromReply(co_await m_api.getJson(path, QStringLiteral("Failed to load menu")));
}

QCoro::Task<Json> ApiServiceSelfOrderApi::selfOrderCheckin(QString phone)
{
    const Json body = {{"phone", sstr(phone)}};
    co_return TilloraApiClient::mapFrom(
        co_await m_api.postJson(QStringLiteral("/api/self-order/checkin"), body, QStringLiteral("Check-in failed")));
}

QCoro::Task<Json> ApiServiceSelfOrderApi::createOrder(std::optional<Json> customer, Json items, QString tableId,
                                                     QString requestId)
{
    Json body = Json::object();
    body["table_id"] = sstr(tableId);
    body["channel"] = "dine_in";
    body["source"] = "customer_tablet";
    body["items"] = std::move(items);
    if (customer)
        body["customer"] = std::move(*customer);
    // An empty id is left out, so such a send carries nothing by which a repeat could be
    // recognised.
    if (!requestId.isEmpty())
        body["request_id"] = sstr(requestId);
    co_return TilloraApiClient::mapFrom(
        co_await m_api.postJson(QStringLiteral("/api/orders"), body, QStringLiteral("Failed to create order")));
}

QCoro::Task<Json> ApiServiceSelfOrderApi::customerInvoice(QString orderId, bool wantsInvoice,
                                                          std::optional<Json> customer)
{
    Json body = Json::object();
    // Both answers are posted: declining is a request of its own, not the absence of one.
    body["decision"] = wantsInvoice ? "issue" : "decline";
    if (customer)
        body["customer"] = std::move(*customer);
    co_return TilloraApiClient::mapFrom(
        co_await m_api.postJson(QStringLiteral("/api/orders/") + encodeComponent(orderId) + QStringLiteral("/customer-invoice"), body,
                                QStringLiteral("Failed to submit invoice request")));
}

QCoro::Task<Json> ApiServiceSelfOrderApi::paymentQr(QString orderId, std::optional<qint64> amount)
{
    // Starts as an object so that the body without an amount is {} and not null. An amount of 0 is
    // still sent, since the test is for presence and not value.
    Json body = Json::object();
    if (amount)
        body["amount"] = *amount;
    co_return TilloraApiClient::mapFrom(
        co_await m_api.postJson(QStringLiteral("/api/orders/") + encodeComponent(orderId) + QStringLiteral("/payment-qr"), body,
                                QStringLiteral("Failed to build payment QR")));
}

QCoro::Task<Json> ApiServiceSelfOrderApi::taxLookup(QString taxCode)
{
    // The code becomes part of the path, so it is encoded; a "/" in it would otherwise start a new
    // segment.
    co_return TilloraApiClient::mapFrom(co_await m_api.getJson(QStringLiteral("/api/public/tax-lookup/") + encodeComponent(taxCode),
                                                               QStringLiteral("Tax lookup failed")));
}
