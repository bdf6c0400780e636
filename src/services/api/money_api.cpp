#include "services/api/money_api.h"

#include "services/api_service.h"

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

QCoro::Task<Json> ApiServiceMoneyApi::resolveMoneyException(QString exceptionId)
{
    const Json body = {{"action", "ignore"}};
    co_return TilloraApiClient::mapFrom(
        co_await m_api.postJson(QStringLiteral("/api/money/exceptions/") + encodeComponent(exceptionId) + QStringLiteral("/resolve"), body,
                                QStringLiteral("Không xử lý được giao dịch")));
}

QCoro::Task<Json> ApiServiceMoneyApi::getMoneyRules()
{
    co_return TilloraApiClient::listFrom(
        co_await m_api.getJson(QStringLiteral("/api/money/rules"), QStringLiteral("Không tải được quy tắc")));
}

QCoro::Task<Json> ApiServiceMoneyApi::saveMoneyRule(Json rule, QString requestKey)
{
    if (!requestKey.isEmpty())
        co_return TilloraApiClient::mapFrom(co_await m_api.writeKeyed(QStringLiteral("POST"), QStringLiteral("/api/money/rules"),
                                                                      std::move(rule), requestKey,
                                                                      QStringLiteral("Không lưu được quy tắc")));
    co_return TilloraApiClient::mapFrom(co_await m_api.postJson(QStringLiteral("/api/money/rules"), std::move(rule),
                                                                QStringLiteral("Không lưu được quy tắc")));
}

QCoro::Task<void> ApiServiceMoneyApi::deleteMoneyRule(QString ruleId)
{
    co_await m_api.postJson(QStringLiteral("/api/money/rules/") + encodeComponent(ruleId) + QStringLiteral("/delete"), Json::object(),
                            QStringLiteral("Không xóa được quy tắc"));
}

QCoro::Task<Json> ApiServiceMoneyApi::reclassifyMoney()
{
    co_return TilloraApiClient::mapFrom(co_await m_api.postJson(QStringLiteral("/api/money/reclassify"), Json::object(),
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

QCoro::Task<void> ApiServiceMoneyApi::deleteObligation(QString obligationId)
{
    co_await m_api.postJson(QStringLiteral("/api/money/obligations/") + encodeComponent(obligationId) + QStringLiteral("/delete"),
                            Json::object(), QStringLiteral("Không xóa được nghĩa vụ"));
}

QCoro::Task<Json> ApiServiceMoneyApi::getCashForecast()
{
    co_return TilloraApiClient::mapFrom(co_await m_api.getJson(QStringLiteral("/api/money/forecast"),
                                                               QStringLiteral("Không tải được dự báo dòng tiền")));
}
