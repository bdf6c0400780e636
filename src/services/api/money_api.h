#pragma once
// Cash flow, reconciliation exceptions, classification rules, recurring obligations and the forecast.
#include "utils/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

class ApiService;

class ApiServiceMoneyApi
{
public:
    explicit ApiServiceMoneyApi(ApiService &api) : m_api(api) {}

    // Only the start of the range travels; an empty date sends no query.
    QCoro::Task<Json> getCashFlow(QString from);
    QCoro::Task<Json> getMoneyExceptions();
    // Writes carry their press's request key (README, "Saves"); "" sends none.
    QCoro::Task<Json> resolveMoneyException(QString exceptionId, QString requestKey = {});
    QCoro::Task<Json> getMoneyRules();
    QCoro::Task<Json> saveMoneyRule(Json rule, QString requestKey = {});
    // `version`: the one the row was read at, sent as {"version"} (null sends {}).
    QCoro::Task<void> deleteMoneyRule(QString ruleId, Json version = nullptr, QString requestKey = {});
    QCoro::Task<Json> reclassifyMoney(QString requestKey = {});
    QCoro::Task<Json> getObligations();
    QCoro::Task<Json> saveObligation(Json obligation, QString requestKey = {});
    QCoro::Task<void> deleteObligation(QString obligationId, Json version = nullptr, QString requestKey = {});
    QCoro::Task<Json> getCashForecast();

private:
    ApiService &m_api;
};
