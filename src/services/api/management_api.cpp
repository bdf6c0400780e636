/*
 * Builds the requests for reports, menu items, categories, stations and the picture-book menu and
 * sends them through the borrowed ApiService. Plain reads use getJson and pass the reply through
 * mapFrom or listFrom; the report preview is handed to a callback by readReportPreview, which
 * getReportPreview wraps to give back a value. Creates that accept a request key share
 * managementCreate, which picks the keyed or the plain POST. Updates and deletes are plain POSTs
 * to a path ending in the action's name. No state is kept between calls.
 */
#include "services/api/management_api.h"

#include "l10n.h"
#include "services/api_service.h"

using Ms = TilloraApiClient::Ms;

namespace {
using Params = QList<std::pair<QString, QString>>;

// The report parameters after type (and format): the language, then each filter that is set.
void addReportFilters(Params &params, const QString &period, const QString &from, const QString &to,
                      const QString &branchIds)
{
    // The language is sent even when the filters are empty. With period "month", empty dates and
    // branchIds "all" the list grows by lang, period and branch_ids, in that order. The dates are
    // not compared with each other or with the period here.
    params.append({QStringLiteral("lang"), L10n::locale()});
    if (!period.isEmpty())
        params.append({QStringLiteral("period"), period});
    if (!from.isEmpty())
        params.append({QStringLiteral("from"), from});
    if (!to.isEmpty())
        params.append({QStringLiteral("to"), to});
    if (!branchIds.isEmpty())
        params.append({QStringLiteral("branch_ids"), branchIds});
}

} // namespace

// Dashboard and reports.

QCoro::Task<Json> ApiServiceManagementApi::getDashboard()
{
    co_return ApiService::mapFrom(
        co_await m_api.getJson(QStringLiteral("/api/dashboard"), QStringLiteral("Không tải được số liệu")));
}

QCoro::Task<Json> ApiServiceManagementApi::getDashboardTrends()
{
    co_return ApiService::mapFrom(co_await m_api.getJson(QStringLiteral("/api/dashboard/trends"),
                                                         QStringLiteral("Không tải được xu hướng doanh thu")));
}

QCoro::Task<Json> ApiServiceManagementApi::getReportsCatalog()
{
    const Params params{{QStringLiteral("lang"), L10n::locale()}};
    co_return ApiService::mapFrom(co_await m_api.getJson(QStringLiteral("/api/reports/catalog") + standardQuery(params),
                                                         QStringLiteral("Không tải được danh mục báo cáo")));
}

QCoro::Task<Json> ApiServiceManagementApi::getReportPreview(QString type, QString period, QString from, QString to,
                                                            QString branchIds)
{
    // The result sits behind a shared_ptr because std::function needs a copyable callable and the
    // callback may run on a worker: each copy of `take` then writes to the same Json, which stays
    // alive as long as one of them does.
    auto out = std::make_shared<Json>();
    std::function<void(Json &&)> take = [out](Json &&reply) { *out = std::move(reply); };
    // The named local keeps the task in this coroutine's frame until the await below has finished.
    // QCoro tasks start at the call, so the reading is under way from here.
    auto reading = readReportPreview(std::move(type), std::move(period), std::move(from), std::move(to),
                                     std::move(branchIds), std::move(take));
    // The value may be read only after this await, since until then the callback may still be
    // writing to it. An exception from the reading comes out here and skips the move below.
    co_await reading;
    Json value = std::move(*out);
    co_return value;
}

QCoro::Task<> ApiServiceManagementApi::readReportPreview(QString type, QString period, QString from, QString to,
                                                         QString branchIds, std::function<void(Json &&)> take)
{
    Params params{{QStringLiteral("type"), type}};
    addReportFilters(params, period, from, to, branchIds);
    auto reading = m_api.getMapInto(QStringLiteral("/api/reports/preview") + standardQuery(params),
                                    QStringLiteral("Không tải được báo cáo"), std::move(take));
    co_await reading;
}

QCoro::Task<QByteArray> ApiServiceManagementApi::exportReport(QString type, QString format, QString period,
                                                              QString from, QString to, QString branchIds)
{
    // Type and format lead, then the same filters as the preview, so an export with the preview's
    // arguments asks for the same selection. The file comes back as raw bytes and is not decoded
    // as JSON here.
    Params params{{QStringLiteral("type"), type}, {QStringLiteral("format"), format}};
    addReportFilters(params, period, from, to, branchIds);
    co_return co_await m_api.getBytes(QStringLiteral("/api/reports/export") + standardQuery(params),
                                      QStringLiteral("Không xuất được báo cáo"));
}

// Menu items.

QCoro::Task<Json> ApiServiceManagementApi::getMenuManage()
{
    co_return ApiService::mapFrom(
        co_await m_api.getJson(QStringLiteral("/api/menu/manage"), QStringLiteral("Không tải được thực đơn")));
}

// Creates carry the press's request key in the "Idempotency-Key" header (their bodies have no field
// for one): a retry after a lost reply is answered with the first create, not made again.
namespace {
// Path, body and key are taken by value because a coroutine's reference parameters can dangle once
// it suspends; `api` stays a reference and must outlive the task.
QCoro::Task<Json> managementCreate(ApiService &api, QString path, Json body, QString requestKey, QString failure)
{
    // Only one of the two calls runs, so both may move from the same arguments. An empty key means
    // the plain POST, with nothing to link a repeat to the first press.
    if (requestKey.isEmpty())
        co_return ApiService::mapFrom(co_await api.postJson(std::move(path), std::move(body), std::move(failure)));
    co_return ApiService::mapFrom(co_await api.writeKeyed(QStringLiteral("POST"), std::move(path), std::move(body),
                                                          std::move(requestKey), std::move(failure)));
}
} // namespace

QCoro::Task<Json> ApiServiceManagementApi::createMenuItem(Json item, QString requestKey)
{
    co_return co_await managementCreate(m_api, QStringLiteral("/api/menu"), std::move(item), std::move(requestKey),
                                        QStringLiteral("Không tạo được món"));
}

QCoro::Task<Json> ApiServiceManagementApi::updateMenuItem(QString itemId, Json item)
{
    co_return ApiService::mapFrom(co_await m_api.postJson(
        QStringLiteral("/api/menu/") + seg(itemId) + QStringLiteral("/update"), std::move(item),
        QStringLiteral("Không cập nhật được món")));
}

QCoro::Task<Json> ApiServiceManagementApi::deleteMenuItem(QString itemId, QString pin)
{
    co_return ApiService::mapFrom(co_await m_api.postJson(
        QStringLiteral("/api/menu/") + seg(itemId) + QStringLiteral("/delete"), pinBody(pin),
        QStringLiteral("Không xóa được món")));
}

QCoro::Task<> ApiServiceManagementApi::setMenuAvailability(QString itemId, bool available)
{
    // The reply is awaited but dropped: a caller that shows the new state has to take it from its
    // own argument or read the menu again.
    co_await m_api.postJson(QStringLiteral("/api/menu/") + seg(itemId) + QStringLiteral("/availability"),
                            field("available", available), QStringLiteral("Không cập nhật được trạng thái món"));
}

QCoro::Task<> ApiServiceManagementApi::setMenuHidden(QString itemId, bool hidden)
{
    co_await m_api.postJson(QStringLiteral("/api/menu/") + seg(itemId) + QStringLiteral("/hide"),
                            field("hidden", hidden), QStringLiteral("Không cập nhật được ẩn/hiện"));
}

QCoro::Task<> ApiServiceManagementApi::setMenuChannels(QString itemId, std::optional<bool> dineIn,
                                                       std::optional<bool> takeaway)
{
    // A switch left out keeps its value on the server.
    Json body = Json::object();
    // Tests whether a value was given, not what it is: dineIn = false with takeaway left out sends
    // {"available_dine_in": false} and no takeaway field.
    if (dineIn)
        body["available_dine_in"] = *dineIn;
    if (takeaway)
        body["available_takeaway"] = *takeaway;
    co_await m_api.postJson(QStringLiteral("/api/menu/") + seg(itemId) + QStringLiteral("/channels"),
                            std::move(body), QStringLiteral("Không cập nhật được kênh bán"));
}

QCoro::Task<Json> ApiServiceManagementApi::uploadMenuImage(QString base64Data, QString mimeType, QString fileName)
{
    // Holds the small fields only; the image text is passed separately with the key "data". Both
    // are moved into uploadBodyOffThread, so the long base64 string is not copied on the way.
    Json fields = Json::object();
    fields["original_name"] = sstr(fileName);
    fields["mime_type"] = sstr(mimeType);
    auto building = uploadBodyOffThread(std::move(fields), "data", std::move(base64Data));
    QByteArray body = co_await building;
    // The body is already encoded bytes, hence writeKeyedEncoded and not postJson, which is given
    // a Json. The wait is 30000 ms, half of what the flip-book import gets.
    co_return ApiService::mapFrom(co_await m_api.writeKeyedEncoded(QStringLiteral("POST"), QStringLiteral("/api/menu/image-upload"),
                                                                   std::move(body), QString(),
                                                                   QStringLiteral("Không tải được ảnh món"), Ms(30000)));
}

QCoro::Task<Json> ApiServiceManagementApi::translateMenuItem(Json texts)
{
    co_return ApiService::mapFrom(co_await m_api.postJson(QStringLiteral("/api/menu/translate"), std::move(texts),
                                                          QStringLiteral("Không tự dịch được món")));
}

QCoro::Task<Json> ApiServiceManagementApi::getIngredients()
{
    // Ingredients are inventory rows narrowed by the fixed item_type in the path. The reply goes
    // through listFrom because a list is expected, not an object.
    co_return ApiService::listFrom(co_await m_api.getJson(QStringLiteral("/api/inventory?item_type=ingredient"),
                                                          QStringLiteral("Không tải được nguyên liệu")));
}

// Categories.

QCoro::Task<Json> ApiServiceManagementApi::createCategory(QString name, QString icon, QString pin, QString requestKey)
{
    Json body = Json::object();
    // All three fields are written whatever they hold, so an empty icon or PIN is still present in
    // the body.
    body["name"] = sstr(name);
    body["icon"] = sstr(icon);
    body["security_pin"] = sstr(pin);
    co_return co_await managementCreate(m_api, QStringLiteral("/api/categories"), std::move(body),
                                        std::move(requestKey), QStringLiteral("Không tạo được nhóm"));
}

QCoro::Task<> ApiServiceManagementApi::updateCategory(QString categoryId, Json fields)
{
    co_await m_api.postJson(QStringLiteral("/api/categories/") + seg(categoryId) + QStringLiteral("/update"),
                            std::move(fields), QStringLiteral("Không cập nhật được nhóm"));
}

QCoro::Task<> ApiServiceManagementApi::deleteCategory(QString categoryId, QString pin)
{
    co_await m_api.postJson(QStringLiteral("/api/categories/") + seg(categoryId) + QStringLiteral("/delete"),
                            pinBody(pin), QStringLiteral("Không xóa được nhóm"));
}

// Production stations.

QCoro::Task<Json> ApiServiceManagementApi::getProductionStations()
{
    co_return ApiService::listFrom(co_await m_api.getJson(QStringLiteral("/api/menu/stations"),
                                                          QStringLiteral("Không tải được trạm chế biến")));
}

QCoro::Task<Json> ApiServiceManagementApi::createProductionStation(Json fields, QString requestKey)
{
    co_return co_await managementCreate(m_api, QStringLiteral("/api/menu/stations"), std::move(fields),
                                        std::move(requestKey), QStringLiteral("Không tạo được trạm chế biến"));
}

QCoro::Task<Json> ApiServiceManagementApi::updateProductionStation(QString stationId, Json fields)
{
    co_return ApiService::mapFrom(co_await m_api.postJson(
        QStringLiteral("/api/menu/stations/") + seg(stationId) + QStringLiteral("/update"), std::move(fields),
        QStringLiteral("Không cập nhật được trạm chế biến")));
}

// Picture-book menu.

QCoro::Task<Json> ApiServiceManagementApi::getBookMenuConfig()
{
    co_return ApiService::mapFrom(co_await m_api.getJson(QStringLiteral("/api/settings/book-menu"),
                                                         QStringLiteral("Không tải được menu quyền")));
}

QCoro::Task<Json> ApiServiceManagementApi::saveBookMenuConfig(Json configuration)
{
    // Writes to the same path getBookMenuConfig reads. The reply is returned, so a caller can go
    // on with the server's answer rather than with what it sent.
    co_return ApiService::mapFrom(co_await m_api.postJson(QStringLiteral("/api/settings/book-menu"),
                                                          std::move(configuration),
                                                          QStringLiteral("Không lưu được menu quyền")));
}

QCoro::Task<Json> ApiServiceManagementApi::importBookMenuPubhtml5(QString url, QString title, QString kind)
{
    Json body = Json::object();
    body["url"] = sstr(url);
    body["title"] = sstr(title);
    body["kind"] = sstr(kind);
    // Importing a whole flip-book is slow: a longer wait than the default.
    co_return ApiService::mapFrom(co_await m_api.postJson(QStringLiteral("/api/settings/book-menu/import-pubhtml5"),
                                                          std::move(body),
                                                          QStringLiteral("Không import được menu quyền"), Ms(60000)));
}

// Reads /api/book-menu, not the settings path that the administration pair shares.
QCoro::Task<Json> ApiServiceManagementApi::getPublicBookMenuConfig()
{
    // The guests' read keeps its own unaccented error text.
    co_return ApiService::mapFrom(co_await m_api.getJson(QStringLiteral("/api/book-menu"),
                                                         QStringLiteral("Khong tai duoc menu quyen")));
}
