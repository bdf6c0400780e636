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
    QCoro::Task<Json> resolveMoneyException(QString exceptionId);
    QCoro::Task<Json> getMoneyRules();
    // A create carries its press's request key (README, "Saves"); "" sends none.
    QCoro::Task<Json> saveMoneyRule(Json rule, QString requestKey = {});
    QCoro::Task<void> deleteMoneyRule(QString ruleId);
    QCoro::Task<Json> reclassifyMoney();
    QCoro::Task<Json> getObligations();
    QCoro::Task<Json> saveObligation(Json obligation, QString requestKey = {});
    QCoro::Task<void> deleteObligation(QString obligationId);
    QCoro::Task<Json> getCashForecast();

private:
    ApiService &m_api;
};
