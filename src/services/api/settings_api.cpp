/*
 * Carries the reads and writes of the settings screens to the server, from staff and roles through
 * the floor plan and print templates to integrations, ERP and devices. Each method builds a path
 * and, where needed, a body, awaits one request and returns the reply through mapFrom or listFrom,
 * or nothing where only completion matters. A request key, where there is one, goes to writeKeyed
 * beside the body; image uploads have their body encoded first and sent as bytes. Each request
 * also carries a Vietnamese text for its failure. Arguments are taken by value because a suspended
 * coroutine can outlive the caller's own copies.
 */
#include "services/api/settings_api.h"

#include "l10n.h"
#include "services/api_service.h"

using Ms = TilloraApiClient::Ms;

namespace {
// An upload's other fields; the file's text goes after them under "data".
Json uploadFields(const QString &mimeType, const QString &fileName)
{
    // Holds just the two short describing fields, so it is cheap to build before the first
    // suspension, while the references to the caller's strings are still good. The large text is
    // joined to it by uploadBodyOffThread.
    Json fields = Json::object();
    fields["original_name"] = sstr(fileName);
    fields["mime_type"] = sstr(mimeType);
    return fields;
}

} // namespace

// Staff accounts, roles and permissions.

QCoro::Task<Json> ApiServiceSettingsApi::getSettingsUsers()
{
    // This reply is read as a list of accounts, while the permissions reply below is read as one
    // object.
    co_return ApiService::listFrom(
        co_await m_api.getJson(QStringLiteral("/api/settings/users"),
                               QStringLiteral("Không tải được danh sách nhân viên")));
}

QCoro::Task<Json> ApiServiceSettingsApi::getPermissions()
{
    co_return ApiService::mapFrom(co_await m_api.getJson(QStringLiteral("/api/settings/permissions"),
                                                         QStringLiteral("Không tải được phân quyền")));
}

// The fields go out as the caller built them. Nothing is checked or added here, so supplying every
// key the server needs, a PIN included, is up to the caller.
QCoro::Task<Json> ApiServiceSettingsApi::createSettingsUser(Json fields, QString requestKey)
{
    co_return ApiService::mapFrom(co_await m_api.writeKeyed(QStringLiteral("POST"), QStringLiteral("/api/settings/users"),
                                                            std::move(fields), requestKey,
                                                            QStringLiteral("Không tạo được tài khoản")));
}

// The account is chosen by the id in the path alone; the id is not copied into the fields.
QCoro::Task<Json> ApiServiceSettingsApi::updateSettingsUser(QString userId, Json fields, QString requestKey)
{
    co_return ApiService::mapFrom(co_await m_api.writeKeyed(
        QStringLiteral("POST"), QStringLiteral("/api/settings/users/") + seg(userId) + QStringLiteral("/update"),
        std::move(fields), requestKey, QStringLiteral("Không cập nhật được tài khoản")));
}

// The deletion is a POST to a "/delete" address with the PIN as its body. The reply is awaited but
// dropped, so completion without an error is the only sign of success the caller gets.
QCoro::Task<> ApiServiceSettingsApi::deleteSettingsUser(QString userId, QString pin)
{
    co_await m_api.postJson(QStringLiteral("/api/settings/users/") + seg(userId) + QStringLiteral("/delete"),
                            pinBody(pin), QStringLiteral("Không xóa được tài khoản"));
}

QCoro::Task<Json> ApiServiceSettingsApi::uploadUserAvatar(QString base64Data, QString mimeType, QString fileName)
{
    // The image text is moved and not copied, so base64Data must not be read after this line. The
    // task stays in a local so that it lives until the await below has taken its bytes.
    auto building = uploadBodyOffThread(uploadFields(mimeType, fileName), "data", std::move(base64Data));
    QByteArray body = co_await building;
    // The body is already encoded, so it goes out as bytes and is not serialised again. The
    // request key is empty, and the limit of 30000 ms is set for this upload alone; the customer
    // display image keeps the default.
    co_return ApiService::mapFrom(co_await m_api.writeKeyedEncoded(
        QStringLiteral("POST"), QStringLiteral("/api/settings/users/avatar-upload"), std::move(body), QString(),
        QStringLiteral("Không tải được ảnh nhân viên"), Ms(30000)));
}

// Takes separate strings where account creation takes ready-made fields, so the four key names are
// fixed here and all of them are in the body even when a value, such as the note, is empty.
QCoro::Task<Json> ApiServiceSettingsApi::createRole(QString key, QString label, QString note, QString pin,
                                                    QString requestKey)
{
    Json body = Json::object();
    body["key"] = sstr(key);
    body["label"] = sstr(label);
    body["note"] = sstr(note);
    body["security_pin"] = sstr(pin);
    co_return ApiService::mapFrom(co_await m_api.writeKeyed(QStringLiteral("POST"), QStringLiteral("/api/settings/roles"),
                                                            std::move(body), requestKey,
                                                            QStringLiteral("Không tạo được vai trò")));
}

// The PIN travels as the body of the DELETE request itself, which keeps it out of the address. The
// account, zone and table deletions use a POST instead.
QCoro::Task<Json> ApiServiceSettingsApi::deleteRole(QString roleKey, QString pin)
{
    co_return ApiService::mapFrom(co_await m_api.deleteJson(QStringLiteral("/api/settings/roles/") + seg(roleKey),
                                                            QStringLiteral("Không xóa được vai trò"),
                                                            pinBody(pin)));
}

QCoro::Task<> ApiServiceSettingsApi::setRolePermissionsWithPin(QString roleKey, QStringList perms, QString pin)
{
    // Made an array up front so that an empty perms is sent as [] and not as null. Order and
    // duplicates pass through: "a", "b", "a" is sent as three entries.
    Json list = Json::array();
    for (const QString &p : perms)
        list.push_back(sstr(p));
    Json body = Json::object();
    body["perms"] = std::move(list);
    body["security_pin"] = sstr(pin);
    // Encoded like deleteRole: both address the same role.
    co_await m_api.postJson(QStringLiteral("/api/settings/roles/") + seg(roleKey) + QStringLiteral("/permissions"),
                            std::move(body), QStringLiteral("Không lưu được phân quyền"));
}

// Branches.

QCoro::Task<Json> ApiServiceSettingsApi::getSettingsBranches()
{
    co_return ApiService::listFrom(co_await m_api.getJson(QStringLiteral("/api/settings/branches"),
                                                          QStringLiteral("Không tải được chi nhánh")));
}

QCoro::Task<Json> ApiServiceSettingsApi::createBranch(Json fields, QString requestKey)
{
    co_return ApiService::mapFrom(co_await m_api.writeKeyed(QStringLiteral("POST"), QStringLiteral("/api/settings/branches"),
                                                            std::move(fields), requestKey,
                                                            QStringLiteral("Không tạo được chi nhánh")));
}

// Takes no request key, unlike createBranch, so calling it twice sends two plain posts with
// nothing to link them.
QCoro::Task<Json> ApiServiceSettingsApi::updateBranch(QString branchId, Json fields)
{
    co_return ApiService::mapFrom(co_await m_api.postJson(
        QStringLiteral("/api/settings/branches/") + seg(branchId) + QStringLiteral("/update"), std::move(fields),
        QStringLiteral("Không cập nhật được chi nhánh")));
}

// Zones, tables and the floor plan.

QCoro::Task<Json> ApiServiceSettingsApi::getFloorPlan()
{
    // Deleting a zone or table and saving positions return nothing, so a caller that needs the
    // state after one of these has to read the plan again.
    co_return ApiService::mapFrom(co_await m_api.getJson(QStringLiteral("/api/settings/floor-plan"),
                                                         QStringLiteral("Không tải được sơ đồ bàn")));
}

// The PIN is an argument here and is written into the body. createTable has no such argument, so a
// PIN for a new table would have to be among its fields already.
QCoro::Task<Json> ApiServiceSettingsApi::createZone(QString name, QString pin, QString requestKey)
{
    Json body = Json::object();
    body["name"] = sstr(name);
    body["security_pin"] = sstr(pin);
    co_return ApiService::mapFrom(co_await m_api.writeKeyed(QStringLiteral("POST"), QStringLiteral("/api/settings/zones"),
                                                            std::move(body), requestKey,
                                                            QStringLiteral("Không tạo được khu vực")));
}

// Sends only the zone's id and the PIN. Tables still standing in the zone are not looked at here;
// what becomes of them is left to the server.
QCoro::Task<> ApiServiceSettingsApi::deleteZone(QString zoneId, QString pin)
{
    co_await m_api.postJson(QStringLiteral("/api/settings/zones/") + seg(zoneId) + QStringLiteral("/delete"),
                            pinBody(pin), QStringLiteral("Không xóa được khu vực"));
}

QCoro::Task<Json> ApiServiceSettingsApi::createTable(Json fields, QString requestKey)
{
    co_return ApiService::mapFrom(co_await m_api.writeKeyed(QStringLiteral("POST"), QStringLiteral("/api/settings/tables"),
                                                            std::move(fields), requestKey,
                                                            QStringLiteral("Không tạo được bàn")));
}

// Like updateBranch, a plain post without a request key; the id in the path picks the table and
// the fields carry the new values.
QCoro::Task<Json> ApiServiceSettingsApi::updateTable(QString tableId, Json fields)
{
    co_return ApiService::mapFrom(co_await m_api.postJson(
        QStringLiteral("/api/settings/tables/") + seg(tableId) + QStringLiteral("/update"), std::move(fields),
        QStringLiteral("Không cập nhật được bàn")));
}

QCoro::Task<> ApiServiceSettingsApi::deleteTable(QString tableId, QString pin)
{
    co_await m_api.postJson(QStringLiteral("/api/settings/tables/") + seg(tableId) + QStringLiteral("/delete"),
                            pinBody(pin), QStringLiteral("Không xóa được bàn"));
}

// All positions go out in one request under one PIN, so a rearranged plan is not sent table by
// table. Their JSON is passed on unchecked, and its shape is the caller's to get right.
QCoro::Task<> ApiServiceSettingsApi::saveTablePositions(Json positions, QString pin)
{
    Json body = Json::object();
    body["positions"] = std::move(positions);
    body["security_pin"] = sstr(pin);
    co_await m_api.postJson(QStringLiteral("/api/settings/tables/positions"), std::move(body),
                            QStringLiteral("Không lưu được vị trí bàn"));
}

// App settings, customer display and print templates.

QCoro::Task<Json> ApiServiceSettingsApi::getAppSettings()
{
    co_return ApiService::mapFrom(co_await m_api.getJson(QStringLiteral("/api/settings/app"),
                                                         QStringLiteral("Không tải được cấu hình")));
}

// A caller must therefore leave out whatever it does not mean to change: a key given as null or
// with a default value is still sent.
QCoro::Task<Json> ApiServiceSettingsApi::saveAppSettings(Json partial, QString requestKey)
{
    // Sent as given: a key the caller left out stays unchanged on the server.
    co_return ApiService::mapFrom(co_await m_api.writeKeyed(QStringLiteral("POST"), QStringLiteral("/api/settings/app"),
                                                            std::move(partial), std::move(requestKey),
                                                            QStringLiteral("Không lưu được cấu hình")));
}

QCoro::Task<Json> ApiServiceSettingsApi::getCustomerDisplaySettings()
{
    co_return ApiService::mapFrom(co_await m_api.getJson(QStringLiteral("/api/settings/customer-display"),
                                                         QStringLiteral("Không tải được cấu hình màn hình phụ")));
}

QCoro::Task<Json> ApiServiceSettingsApi::uploadCustomerDisplayImage(QString base64Data, QString mimeType,
                                                                    QString fileName)
{
    // The file's text comes first in this one.
    Json fields = Json::object();
    // Puts "data" ahead of the other two keys. The null only holds the place for the text, which
    // is handed over below under the same key, so the two spellings must match. uploadFields does
    // not fit here, as it sets no "data" and puts the name before the type.
    fields["data"] = nullptr;
    fields["mime_type"] = sstr(mimeType);
    fields["original_name"] = sstr(fileName);
    auto building = uploadBodyOffThread(std::move(fields), "data", std::move(base64Data));
    QByteArray body = co_await building;
    // No time limit is passed, so the default of writeKeyedEncoded applies.
    co_return ApiService::mapFrom(co_await m_api.writeKeyedEncoded(
        QStringLiteral("POST"), QStringLiteral("/api/settings/customer-display/image-upload"), std::move(body),
        QString(), QStringLiteral("Không tải được ảnh màn hình phụ")));
}

QCoro::Task<Json> ApiServiceSettingsApi::autoSavePrintTemplate(Json templateFields, QString requestKey)
{
    // Without a key the save is a plain post, with one it goes through writeKeyed. Address,
    // failure text and the 20000 ms limit are written out in both calls and have to be changed
    // together. The first co_return ends the coroutine, so templateFields is moved from only once.
    if (requestKey.isEmpty())
        co_return ApiService::mapFrom(co_await m_api.postJson(QStringLiteral("/api/templates/auto-save"),
                                                              std::move(templateFields),
                                                              QStringLiteral("Không lưu được mẫu in"), Ms(20000)));
    co_return ApiService::mapFrom(co_await m_api.writeKeyed(QStringLiteral("POST"),
                                                            QStringLiteral("/api/templates/auto-save"),
                                                            std::move(templateFields), std::move(requestKey),
                                                            QStringLiteral("Không lưu được mẫu in"), Ms(20000)));
}

// Partner integrations.

QCoro::Task<Json> ApiServiceSettingsApi::getIntegrations()
{
    co_return ApiService::mapFrom(co_await m_api.getJson(QStringLiteral("/api/settings/integrations"),
                                                         QStringLiteral("Không tải được liên kết")));
}

// No integration is named in the path, so the fields themselves must say which settings they
// belong to.
QCoro::Task<Json> ApiServiceSettingsApi::saveIntegrations(Json fields, QString requestKey)
{
    co_return ApiService::mapFrom(co_await m_api.writeKeyed(QStringLiteral("POST"), QStringLiteral("/api/settings/integrations"),
                                                            std::move(fields), std::move(requestKey),
                                                            QStringLiteral("Không lưu được liên kết")));
}

// Tests one integration, named in the path, with the values passed in. They are nested under
// "config", whereas saveIntegrations sends its fields at the top level, so the two bodies are not
// interchangeable.
QCoro::Task<Json> ApiServiceSettingsApi::testIntegration(QString integrationKey, Json config)
{
    Json body = Json::object();
    body["config"] = std::move(config);
    co_return ApiService::mapFrom(co_await m_api.postJson(
        QStringLiteral("/api/settings/integrations/") + seg(integrationKey) + QStringLiteral("/test"),
        std::move(body), QStringLiteral("Không kiểm tra được kết nối")));
}

QCoro::Task<Json> ApiServiceSettingsApi::getHaravanSyncSessions()
{
    // The limit of 50 is fixed in the address and there is no page argument, so a caller cannot
    // ask for older sessions beyond it.
    co_return ApiService::listFrom(
        co_await m_api.getJson(QStringLiteral("/api/v1/integrations/haravan/sync-sessions?limit=50"),
                               QStringLiteral("Không tải được các phiên đồng bộ Haravan")));
}

// The reply for a single session is read as a list too, so the caller should expect rows and not
// one object.
QCoro::Task<Json> ApiServiceSettingsApi::getHaravanSyncSessionDetails(QString syncId)
{
    co_return ApiService::listFrom(
        co_await m_api.getJson(QStringLiteral("/api/v1/integrations/haravan/sync-sessions/") + seg(syncId),
                               QStringLiteral("Không tải được chi tiết phiên Haravan")));
}

// The body only asks for "delta". The limit of 120000 ms is two minutes, six times that of a
// template save, and the calling task stays suspended for as long as the request runs.
QCoro::Task<Json> ApiServiceSettingsApi::syncHaravanNow(QString requestKey)
{
    // A full sync runs long on the server; the answer comes when it has finished.
    co_return ApiService::mapFrom(co_await m_api.writeKeyed(QStringLiteral("POST"),
                                                            QStringLiteral("/api/v1/integrations/haravan/sync-all"),
                                                            field("delta", true), requestKey,
                                                            QStringLiteral("Không đồng bộ được Haravan"), Ms(120000)));
}

// ERP connector.

QCoro::Task<Json> ApiServiceSettingsApi::getErpConfig()
{
    co_return ApiService::mapFrom(co_await m_api.getJson(QStringLiteral("/api/erp/config"),
                                                         QStringLiteral("Không đọc được cấu hình ERP")));
}

// Saving does not try the connection out; testErpConnection is a request of its own.
QCoro::Task<Json> ApiServiceSettingsApi::saveErpConfig(Json fields, QString requestKey)
{
    co_return ApiService::mapFrom(co_await m_api.writeKeyed(QStringLiteral("POST"), QStringLiteral("/api/erp/config"),
                                                            std::move(fields), std::move(requestKey),
                                                            QStringLiteral("Không lưu được cấu hình ERP")));
}

// The body is an empty object, so no settings go along with the test: values typed in but not yet
// saved are not part of it. testIntegration differs in that it sends the values to try.
QCoro::Task<Json> ApiServiceSettingsApi::testErpConnection()
{
    co_return ApiService::mapFrom(co_await m_api.postJson(QStringLiteral("/api/erp/test-connection"),
                                                          Json::object(),
                                                          QStringLiteral("Không kiểm tra được kết nối ERP")));
}

QCoro::Task<Json> ApiServiceSettingsApi::erpStatus()
{
    co_return ApiService::mapFrom(co_await m_api.getJson(QStringLiteral("/api/erp/status"),
                                                         QStringLiteral("Không đọc được trạng thái ERP")));
}

// Only reads the queue. To act on it, erpRetry addresses one event by its id, while erpProcessNow
// names none.
QCoro::Task<Json> ApiServiceSettingsApi::erpQueue()
{
    co_return ApiService::mapFrom(co_await m_api.getJson(QStringLiteral("/api/erp/queue"),
                                                         QStringLiteral("Không đọc được hàng đợi ERP")));
}

// The path alone identifies the event, so the body is an empty object and the request key is the
// only other thing passed along.
QCoro::Task<Json> ApiServiceSettingsApi::erpRetry(QString eventId, QString requestKey)
{
    co_return ApiService::mapFrom(co_await m_api.writeKeyed(QStringLiteral("POST"), QStringLiteral("/api/erp/retry/") + seg(eventId),
                                                            Json::object(), requestKey,
                                                            QStringLiteral("Không gửi lại được sự kiện ERP")));
}

QCoro::Task<Json> ApiServiceSettingsApi::erpProcessNow(QString requestKey)
{
    co_return ApiService::mapFrom(co_await m_api.writeKeyed(QStringLiteral("POST"), QStringLiteral("/api/erp/process-now"),
                                                            Json::object(), requestKey,
                                                            QStringLiteral("Không đẩy được hàng đợi ERP")));
}

// Agent devices, printers and connections.

QCoro::Task<Json> ApiServiceSettingsApi::getAgentDevices()
{
    // Kept in a local because the iterator found next points into it; searching the temporary
    // directly would leave that iterator dangling.
    const Json reply = ApiService::mapFrom(co_await m_api.getJson(
        QStringLiteral("/api/agent/devices"), QStringLiteral("Không tải được danh sách máy chạy agent")));
    const auto it = reply.find("devices");
    // A reply without "devices" gives an empty array, so the caller can loop over the result
    // without a test but cannot tell a missing key from an empty list.
    co_return it == reply.end() ? Json::array() : ApiService::listFrom(*it);
}

QCoro::Task<Json> ApiServiceSettingsApi::getSystemPrinters(bool force)
{
    // Without force the address has no query at all, not a "force=0".
    QString path = QStringLiteral("/api/settings/system/printers");
    if (force)
        path += QStringLiteral("?force=1");
    co_return ApiService::mapFrom(
        co_await m_api.getJson(path, QStringLiteral("Không tải được danh sách máy in hệ điều hành")));
}

QCoro::Task<Json> ApiServiceSettingsApi::getConnectionsStatus(bool force)
{
    // The pairs are listed in sending order: force=1 and then lang when forced, otherwise lang
    // alone. Since lang is added in both cases, the list is never empty.
    QList<std::pair<QString, QString>> params;
    if (force)
        params.append({QStringLiteral("force"), QStringLiteral("1")});
    // Server-made state texts come back in the interface language.
    params.append({QStringLiteral("lang"), L10n::locale()});
    // The query is appended directly to the path, so standardQuery has to supply the leading "?"
    // itself.
    co_return ApiService::mapFrom(
        co_await m_api.getJson(QStringLiteral("/api/settings/connections/status") + standardQuery(params),
                               QStringLiteral("Không tải được trạng thái kết nối")));
}
