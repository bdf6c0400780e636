/*
 * Turns kiosk and catalogue-settings calls into requests on the ApiService behind `m_api`, and
 * shapes each reply for the caller. Most methods pass the decoded reply through
 * TilloraApiClient::mapFrom; the device list, the staff exit and the QR upload read theirs in
 * their own way. An exception from a request travels to whoever awaits the task, except in the
 * exit path, which turns it into an outcome value. The class keeps nothing but the reference, so
 * the ApiService has to outlive the tasks started here. Creating a customer and uploading the QR
 * image go out with a request key, the other writes without one.
 */
#include "services/api/catalogue_api.h"

#include "api_client.h"
#include "services/api_service.h"
#include "services/client_log.h"

#include <stdexcept>

using Ms = TilloraApiClient::Ms;

// ---- Catalogue kiosk

QCoro::Task<Json> ApiServiceCatalogueApi::catalogueConfig()
{
    co_return TilloraApiClient::mapFrom(co_await m_api.getJson(QStringLiteral("/api/catalogue/config"),
                                                               QStringLiteral("Không tải được cấu hình catalogue")));
}

QCoro::Task<Json> ApiServiceCatalogueApi::catalogueBook()
{
    co_return TilloraApiClient::mapFrom(
        co_await m_api.getJson(QStringLiteral("/api/catalogue/book"), QStringLiteral("Không tải được catalogue")));
}

QCoro::Task<Json> ApiServiceCatalogueApi::catalogueRegister()
{
    // Registration has no fields to send, so the body is an empty object rather than null.
    co_return TilloraApiClient::mapFrom(co_await m_api.postJson(QStringLiteral("/api/catalogue/register"),
                                                                Json::object(),
                                                                QStringLiteral("Không đăng ký được thiết bị catalogue")));
}

QCoro::Task<Json> ApiServiceCatalogueApi::catalogueSaveCart(Json snapshot)
{
    Json body = Json::object();
    // The cart sits under "snapshot" and is not the body itself. The parameter is taken by value
    // and moved, so a large cart is not copied once more.
    body["snapshot"] = std::move(snapshot);
    co_return TilloraApiClient::mapFrom(co_await m_api.postJson(QStringLiteral("/api/catalogue/cart"), body,
                                                                QStringLiteral("Không đồng bộ được giỏ hàng")));
}

QCoro::Task<Json> ApiServiceCatalogueApi::catalogueRequestPayment(QString method)
{
    // The nested braces make an object, not a list, because the inner pair starts with a string:
    // "cash" gives {"method": "cash"}.
    const Json body = {{"method", sstr(method)}};
    co_return TilloraApiClient::mapFrom(co_await m_api.postJson(QStringLiteral("/api/catalogue/request-payment"), body,
                                                                QStringLiteral("Không gửi được yêu cầu thanh toán")));
}

QCoro::Task<Json> ApiServiceCatalogueApi::catalogueCheckout(QString clientRequestId)
{
    Json body = Json::object();
    // The method is fixed here, so a checkout through this call is a "qr" one;
    // catalogueRequestPayment is the call that takes a method. The id goes inside the body, not as
    // a request key.
    body["method"] = "qr";
    body["client_request_id"] = sstr(clientRequestId);
    co_return TilloraApiClient::mapFrom(co_await m_api.postJson(QStringLiteral("/api/catalogue/checkout"), body,
                                                                QStringLiteral("Không tạo được đơn thanh toán")));
}

QCoro::Task<Json> ApiServiceCatalogueApi::catalogueOrderStatus(QString orderId)
{
    // The id becomes part of the path, so it is encoded first: a raw "/" or "?" in it would
    // address something else.
    co_return TilloraApiClient::mapFrom(co_await m_api.getJson(
        QStringLiteral("/api/catalogue/order-status/") + encodeComponent(orderId), QStringLiteral("Không đọc được trạng thái đơn")));
}

QCoro::Task<Json> ApiServiceCatalogueApi::catalogueFindCustomer(QString phone)
{
    // Encoding matters for a number written with a leading "+", which servers commonly read as a
    // space in a query string.
    co_return TilloraApiClient::mapFrom(co_await m_api.getJson(
        QStringLiteral("/api/catalogue/customer?phone=") + encodeComponent(phone), QStringLiteral("Không tìm được khách hàng")));
}

QCoro::Task<Json> ApiServiceCatalogueApi::catalogueCreateCustomer(QString name, QString phone, QString requestKey)
{
    Json body = Json::object();
    body["name"] = sstr(name);
    body["phone"] = sstr(phone);
    co_return TilloraApiClient::mapFrom(co_await m_api.writeKeyed(QStringLiteral("POST"), QStringLiteral("/api/catalogue/customer"),
                                                                  std::move(body), std::move(requestKey),
                                                                  QStringLiteral("Không tạo được khách hàng")));
}

// Folds the four outcomes of catalogueExitOutcome into one flag: Refused, LockedOut and
// Unreachable all become false. A caller that words its message by the cause needs the other
// method.
QCoro::Task<bool> ApiServiceCatalogueApi::catalogueExit(QString pin)
{
    auto asking = catalogueExitOutcome(std::move(pin));
    const CatalogueExitOutcome outcome = co_await asking;
    co_return outcome == CatalogueExitOutcome::Accepted;
}

QCoro::Task<CatalogueExitOutcome> ApiServiceCatalogueApi::catalogueExitOutcome(QString pin)
{
    try {
        const Json body = {{"pin", sstr(pin)}};
        // The reply's content is not looked at: the PIN counts as accepted when this await
        // finishes without throwing.
        co_await m_api.postJson(QStringLiteral("/api/catalogue/exit"), body, QStringLiteral("Mật khẩu không đúng"));
    } catch (const ApiException &e) {
        // A wrong PIN, a time-out or a lost connection all keep the kiosk locked; only the first is
        // the PIN's fault.
        ClientLog::reportIgnored(std::current_exception(), QStringLiteral("catalogue exit"));
        // 429 lies inside the 400 to 499 range tested below, so it has to be picked out first;
        // otherwise a lock-out would be told as an ordinary refusal.
        if (e.statusCode == 429)
            co_return CatalogueExitOutcome::LockedOut;
        // The flags are checked along with the code, so a request marked offline or timed out is
        // never a refusal, whatever `statusCode` holds. With both flags clear, 403 gives Refused
        // and 503 gives Unreachable.
        const bool refused = !e.offline && !e.timeout && e.statusCode >= 400 && e.statusCode < 500;
        co_return refused ? CatalogueExitOutcome::Refused : CatalogueExitOutcome::Unreachable;
    } catch (...) {
        // Anything other than an ApiException says nothing about the PIN, so it is logged and
        // counted as Unreachable.
        ClientLog::reportIgnored(std::current_exception(), QStringLiteral("catalogue exit"));
        co_return CatalogueExitOutcome::Unreachable;
    }
    co_return CatalogueExitOutcome::Accepted;
}

// ---- Settings, pages and the QR image

QCoro::Task<Json> ApiServiceCatalogueApi::getCatalogueSettings()
{
    co_return TilloraApiClient::mapFrom(co_await m_api.getJson(QStringLiteral("/api/settings/catalogue"),
                                                               QStringLiteral("Không tải được cấu hình catalogue")));
}

QCoro::Task<Json> ApiServiceCatalogueApi::saveCatalogueSettings(Json settings)
{
    // The settings object is the whole body, with no wrapping key as in catalogueSaveCart. It goes
    // to the same path that getCatalogueSettings reads.
    co_return TilloraApiClient::mapFrom(co_await m_api.postJson(QStringLiteral("/api/settings/catalogue"),
                                                                std::move(settings),
                                                                QStringLiteral("Không lưu được cấu hình catalogue")));
}

// Takes the device list out of a reply without touching the network or any object state. A reply
// that is not an object, or whose "devices" is absent or null, gives an empty array; "devices" of
// another type throws, so a malformed list does not pass for having no devices.
Json ApiServiceCatalogueApi::devicesFromReply(const Json &reply)
{
    Json out = Json::array();
    if (!reply.is_object())
        return out;
    const auto it = reply.find("devices");
    // Null is let through before the array test, which would otherwise throw for it.
    if (it == reply.end() || it->is_null())
        return out;
    if (!it->is_array())
        throw std::runtime_error("\"devices\" is not a list");
    for (const Json &d : *it) {
        // Entries that are not objects are dropped, so callers can look up keys in each element:
        // [{"id": 1}, null, "x"] gives [{"id": 1}].
        if (d.is_object())
            out.push_back(d);
    }
    return out;
}

QCoro::Task<Json> ApiServiceCatalogueApi::getCatalogueDevices()
{
    co_return devicesFromReply(co_await m_api.getJson(QStringLiteral("/api/settings/catalogue/devices"),
                                                      QStringLiteral("Không tải được danh sách thiết bị")));
}

QCoro::Task<void> ApiServiceCatalogueApi::renameCatalogueDevice(QString device, QString name)
{
    Json body = Json::object();
    body["device"] = sstr(device);
    body["name"] = sstr(name);
    // The reply is dropped; an exception is the only sign that the rename failed.
    co_await m_api.postJson(QStringLiteral("/api/settings/catalogue/devices/rename"), body,
                            QStringLiteral("Không đổi được tên thiết bị"));
}

QCoro::Task<Json> ApiServiceCatalogueApi::addCataloguePage(QString data, QString bookId, QString kind,
                                                           QString mimeType, QString fileName)
{
    Json body = Json::object();
    body["original_name"] = sstr(fileName);
    body["mime_type"] = sstr(mimeType);
    body["data"] = sstr(data);
    body["kind"] = sstr(kind);
    // An empty `bookId` leaves the key out altogether, so the server sees no book rather than a
    // blank id.
    if (!bookId.isEmpty())
        body["book_id"] = sstr(bookId);
    // The body holds the whole picture as Base64, a third larger than the file (3 MB become 4 MB),
    // and the call is given 60 s.
    co_return TilloraApiClient::mapFrom(co_await m_api.postJson(QStringLiteral("/api/settings/book-menu/page"), body,
                                                                QStringLiteral("Không thêm được trang catalogue"),
                                                                Ms(60000)));
}

QCoro::Task<Json> ApiServiceCatalogueApi::removeCataloguePage(QString bookId, QString pageId)
{
    Json body = Json::object();
    body["book_id"] = sstr(bookId);
    body["page_id"] = sstr(pageId);
    co_return TilloraApiClient::mapFrom(co_await m_api.postJson(QStringLiteral("/api/settings/book-menu/page/remove"),
                                                                body, QStringLiteral("Không xoá được trang catalogue")));
}

QCoro::Task<QString> ApiServiceCatalogueApi::uploadCatalogueQr(QString data, QString mimeType, QString fileName,
                                                               QString requestKey, QString securityPin)
{
    Json fields = Json::object();
    fields["original_name"] = sstr(fileName);
    fields["mime_type"] = sstr(mimeType);
    // Without a PIN the key is left out, not sent empty.
    if (!securityPin.isEmpty())
        fields["security_pin"] = sstr(securityPin);
    // `fields` and `data` are moved into the builder and must not be read afterwards. The picture
    // ends up under "data", the key that addCataloguePage uses too.
    auto building = uploadBodyOffThread(std::move(fields), "data", std::move(data));
    QByteArray body = co_await building;
    const Json reply = co_await m_api.writeKeyedEncoded(QStringLiteral("POST"), QStringLiteral("/api/settings/catalogue/qr-upload"),
                                                        std::move(body), requestKey,
                                                        QStringLiteral("Không tải được ảnh QR lên"), Ms(40000));
    // An empty string tells the caller that the upload went through but the reply carried no
    // "url". A failed request throws instead.
    if (!reply.is_object())
        co_return QString();
    const auto it = reply.find("url");
    if (it == reply.end() || it->is_null())
        co_return QString();
    // A "url" that is not a string is returned as its JSON text, so the number 42 becomes "42".
    co_return it->is_string() ? qstr(it->get_ref<const std::string &>()) : qstr(it->dump());
}
