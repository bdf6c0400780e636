/*
 * Sends the cash-flow, exception, rule, obligation and forecast requests through the borrowed
 * ApiService. Writes with a request key go out by writeKeyed and those without by postJson;
 * postKeyed makes that choice, except in the two save methods, which make it themselves. Deletes
 * wrap the row's version with versionBody and drop the reply, while the other methods return
 * theirs through mapFrom or listFrom. No state is kept between calls.
 */
#include "services/api/money_api.h"

#include "services/api_service.h"

namespace {

// A write under its request key when it has one, else the plain POST.
QCoro::Task<Json> postKeyed(ApiService &api, QString path, Json body, QString requestKey, QString failure)
{
    // Returns the reply untouched, so callers apply mapFrom themselves or, for deletes, ignore it.
    // `api` is a reference and must outlive the task; path and body belong to the coroutine.
    if (!requestKey.isEmpty())
        co_return co_await api.writeKeyed(QStringLiteral("POST"), std::move(path), std::move(body), requestKey, failure);
    co_return co_await api.postJson(std::move(path), std::move(body), failure);
}

Json versionBody(const Json &version)
{
    Json body = Json::object();
    // A null version leaves the object empty instead of sending "version": null. Version 7 gives
    // {"version": 7}.
    if (!version.is_null())
        body["version"] = version;
    return body;
}

} // namespace

QCoro::Task<Json> ApiServiceMoneyApi::getCashFlow(QString from)
{
    QString path = QStringLiteral("/api/money/cashflow");
    if (!from.isEmpty())
        path += QStringLiteral("?from=") + from;
    co_return TilloraApiClient::mapFrom(co_await m_api.getJson(path, QStringLiteral("Không tải được dòng tiền")));
}

QCoro::Task<Json> ApiServiceMoneyApi::getMoneyExceptions()
{
    co_return TilloraApiClient::mapFrom(
        co_await m_api.getJson(QStringLiteral("/api/money/exceptions"), QStringLiteral("Không tải được đối soát")));
}

QCoro::Task<Json> ApiServiceMoneyApi::resolveMoneyException(QString exceptionId, QString requestKey)
{
    // The nested braces hold one key and its value, so Json builds the object {"action": "ignore"}
    // and not an array. No other action is sent from here.
    const Json body = {{"action", "ignore"}};
    co_return TilloraApiClient::mapFrom(
        co_await postKeyed(m_api, QStringLiteral("/api/money/exceptions/") + encodeComponent(exceptionId) + QStringLiteral("/resolve"),
                           body, requestKey, QStringLiteral("Không xử lý được giao dịch")));
}

QCoro::Task<Json> ApiServiceMoneyApi::getMoneyRules()
{
    co_return TilloraApiClient::listFrom(
        co_await m_api.getJson(QStringLiteral("/api/money/rules"), QStringLiteral("Không tải được quy tắc")));
}

QCoro::Task<Json> ApiServiceMoneyApi::saveMoneyRule(Json rule, QString requestKey)
{
    // Same choice as postKeyed. The keyed branch returns, so `rule` is never used after its move.
    // Nothing is added to it here: a version has to be in `rule` already.
    if (!requestKey.isEmpty())
        co_return TilloraApiClient::mapFrom(co_await m_api.writeKeyed(QStringLiteral("POST"), QStringLiteral("/api/money/rules"),
                                                                      std::move(rule), requestKey,
                                                                      QStringLiteral("Không lưu được quy tắc")));
    co_return TilloraApiClient::mapFrom(co_await m_api.postJson(QStringLiteral("/api/money/rules"), std::move(rule),
                                                                QStringLiteral("Không lưu được quy tắc")));
}

QCoro::Task<void> ApiServiceMoneyApi::deleteMoneyRule(QString ruleId, Json version, QString requestKey)
{
    // The awaited reply is dropped, so the caller learns only that the delete ended, or gets the
    // exception if it threw.
    co_await postKeyed(m_api, QStringLiteral("/api/money/rules/") + encodeComponent(ruleId) + QStringLiteral("/delete"),
                       versionBody(version), requestKey, QStringLiteral("Không xóa được quy tắc"));
}

QCoro::Task<Json> ApiServiceMoneyApi::reclassifyMoney(QString requestKey)
{
    // The request names no rows, so the body is an empty object and the selection is up to the
    // server.
    co_return TilloraApiClient::mapFrom(co_await postKeyed(m_api, QStringLiteral("/api/money/reclassify"), Json::object(), requestKey,
                                                           QStringLiteral("Không phân loại lại được")));
}

QCoro::Task<Json> ApiServiceMoneyApi::getObligations()
{
    co_return TilloraApiClient::listFrom(co_await m_api.getJson(QStringLiteral("/api/money/obligations"),
                                                                QStringLiteral("Không tải được nghĩa vụ định kỳ")));
}

QCoro::Task<Json> ApiServiceMoneyApi::saveObligation(Json obligation, QString requestKey)
{
    if (!requestKey.isEmpty())
        co_return TilloraApiClient::mapFrom(co_await m_api.writeKeyed(QStringLiteral("POST"), QStringLiteral("/api/money/obligations"),
                                                                      std::move(obligation), requestKey,
                                                                      QStringLiteral("Không lưu được nghĩa vụ")));
    co_return TilloraApiClient::mapFrom(co_await m_api.postJson(QStringLiteral("/api/money/obligations"),
                                                                std::move(obligation),
                                                                QStringLiteral("Không lưu được nghĩa vụ")));
}

QCoro::Task<void> ApiServiceMoneyApi::deleteObligation(QString obligationId, Json version, QString requestKey)
{
    // Same shape as deleteMoneyRule: the id in the path, the version in the body, the reply
    // dropped.
    co_await postKeyed(m_api, QStringLiteral("/api/money/obligations/") + encodeComponent(obligationId) + QStringLiteral("/delete"),
                       versionBody(version), requestKey, QStringLiteral("Không xóa được nghĩa vụ"));
}

QCoro::Task<Json> ApiServiceMoneyApi::getCashForecast()
{
    co_return TilloraApiClient::mapFrom(co_await m_api.getJson(QStringLiteral("/api/money/forecast"),
                                                               QStringLiteral("Không tải được dự báo dòng tiền")));
}
