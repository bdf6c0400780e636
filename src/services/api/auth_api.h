#pragma once
// Sign-in, sign-out, the signed-in user, branches, the staff list and the module catalogue.
#include "models/module_catalog.h"
#include "utils/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

class ApiService;

class ApiServiceAuthApi
{
public:
    explicit ApiServiceAuthApi(ApiService &api) : m_api(api) {}

    // The reply holds "token", "user" and "security_warning".
    QCoro::Task<Json> login(QString username, QString pin, QString branchId);
    QCoro::Task<> logout();
    QCoro::Task<Json> getMe();
    QCoro::Task<Json> changeMyPin(QString currentPin, QString newPin);
    // The reply is the updated user.
    QCoro::Task<Json> updateMyLanguage(QString lang);
    QCoro::Task<Json> getBranches();
    QCoro::Task<Json> getUsers();
    QCoro::Task<ModuleCatalog> getModules();

private:
    ApiService &m_api;
};
