/*
 * Covers the server's database status, integrity check and reset, both log lists, and the client's
 * own error reports. The two log reads share logQuery, which turns their filters into a query
 * string, but they accept different reply shapes. The reset and the decryption of audit entries
 * carry a PIN in the request body. Request failures are not caught here.
 */
#include "services/api/database_api.h"

#include "services/api_service.h"

#include <QStringList>

using Ms = TilloraApiClient::Ms;

namespace {
// Both log reads page by 50 and add each filter that is set, value encoded.
QString logQuery(std::initializer_list<std::pair<const char *, QString>> filters)
{
    // The page size always comes first, so the query is never empty. A search for "pin" with no
    // other filter gives "limit=50&q=pin".
    QStringList q{QStringLiteral("limit=50")};
    for (const auto &[key, value] : filters) {
        // An unset filter leaves no trace; "from=" with nothing after it could be read as a filter
        // on an empty value.
        if (!value.isEmpty())
            q << QLatin1String(key) + QLatin1Char('=') + encodeComponent(value);
    }
    return q.join(QLatin1Char('&'));
}
} // namespace

QCoro::Task<Json> ApiServiceDatabaseApi::getDatabaseStatus()
{
    co_return ApiService::mapFrom(co_await m_api.getJson(QStringLiteral("/api/database/status"),
                                                         QStringLiteral("Không tải được trạng thái CSDL")));
}

QCoro::Task<Json> ApiServiceDatabaseApi::databaseIntegrityCheck()
{
    co_return ApiService::mapFrom(co_await m_api.postJson(QStringLiteral("/api/database/integrity-check"), nullptr,
                                                          QStringLiteral("Không kiểm tra được CSDL")));
}

QCoro::Task<Json> ApiServiceDatabaseApi::databaseResetTransactions(QString pin, QString requestKey)
{
    const QString path = QStringLiteral("/api/database/reset-transactions");
    const QString failure = QStringLiteral("Không reset được giao dịch");
    // Both branches send the same path and body and differ only in the key. The PIN goes under
    // "pin" here, while decryptAuditLog uses "security_pin".
    if (!requestKey.isEmpty())
        co_return ApiService::mapFrom(co_await m_api.writeKeyed(QStringLiteral("POST"), path, field("pin", sstr(pin)), requestKey, failure));
    co_return ApiService::mapFrom(co_await m_api.postJson(path, field("pin", sstr(pin)), failure));
}

QCoro::Task<Json> ApiServiceDatabaseApi::getSystemLogs(QString before, QString eventTypes, QString from,
                                                       QString levels, QString searchText, QString sources,
                                                       QString to, QString beforeId)
{
    // The parameters are all QString, so two swapped arguments at a call site still compile; this
    // list is where each one gets its key. Its order does not follow the parameter order.
    const QString query = logQuery({{"before", before},
                                    {"before_id", beforeId},
                                    {"levels", levels},
                                    {"sources", sources},
                                    {"event_types", eventTypes},
                                    {"q", searchText},
                                    {"from", from},
                                    {"to", to}});
    const Json reply = co_await m_api.getJson(QStringLiteral("/api/system-logs?") + query,
                                              QStringLiteral("Không tải được nhật ký hệ thống"));
    // Only an object's "logs" array counts; a bare array is not a page of logs.
    if (reply.is_object()) {
        // A missing "logs", or one that is not an array, ends in the empty array below and not in
        // an error, so a caller cannot tell such a reply from a page without rows.
        const auto it = reply.find("logs");
        if (it != reply.end() && it->is_array())
            co_return *it;
    }
    co_return Json::array();
}

QCoro::Task<Json> ApiServiceDatabaseApi::resolveSystemLog(QString logId)
{
    // The log entry is named by the path alone, so the body is null.
    co_return ApiService::mapFrom(co_await m_api.postJson(
        QStringLiteral("/api/system-logs/") + encodeComponent(logId) + QStringLiteral("/resolve"), nullptr,
        QStringLiteral("Không đánh dấu được đã xử lý")));
}

QCoro::Task<Json> ApiServiceDatabaseApi::getAuditLogs(QString before, QString from, QString searchText, QString to,
                                                      QString beforeId)
{
    // The search text goes out as "search" here but as "q" in getSystemLogs; the two keys are not
    // interchangeable.
    const QString query = logQuery(
        {{"before", before}, {"before_id", beforeId}, {"search", searchText}, {"from", from}, {"to", to}});
    // Unlike getSystemLogs, which reads "logs" itself, this leaves the choice of the list to
    // listFrom.
    co_return ApiService::listFrom(co_await m_api.getJson(QStringLiteral("/api/audit?") + query,
                                                          QStringLiteral("Không tải được nhật ký hoạt động")));
}

QCoro::Task<Json> ApiServiceDatabaseApi::decryptAuditLog(QString auditId)
{
    // Sends the id alone, with no "security_pin" key at all.
    co_return ApiService::mapFrom(co_await m_api.postJson(QStringLiteral("/api/database/decrypt-audit"),
                                                          field("id", sstr(auditId)),
                                                          QStringLiteral("Không giải mã được nhật ký")));
}

QCoro::Task<Json> ApiServiceDatabaseApi::decryptAuditLog(QString auditId, QString securityPin)
{
    Json body = field("id", sstr(auditId));
    // The PIN is added even when it is empty. To send none, call the overload with one argument.
    body["security_pin"] = sstr(securityPin);
    co_return ApiService::mapFrom(co_await m_api.postJson(QStringLiteral("/api/database/decrypt-audit"),
                                                          std::move(body),
                                                          QStringLiteral("Không giải mã được nhật ký")));
}

QCoro::Task<> ApiServiceDatabaseApi::postClientLog(Json report)
{
    // The reply is dropped and a failure is thrown on to the caller. Code that reports errors
    // through this has to catch that, or one failed report would raise the next error.
    co_await m_api.postJson(QStringLiteral("/api/client-log"), std::move(report), QStringLiteral("client-log failed"),
                            Ms(5000));
}
