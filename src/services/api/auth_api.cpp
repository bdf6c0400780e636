/*
 * Sends the requests for signing in and out, the user's own settings, and the branch, user and
 * module lists, one HTTP call per method. Calls go through the ApiService the object refers to but
 * does not own, so that service must outlive it. Request bodies are JSON objects with text
 * converted by sstr, and asMap or asList shapes the replies that stay JSON.
 */
#include "services/api/auth_api.h"

#include "services/api_service.h"

QCoro::Task<Json> ApiServiceAuthApi::login(QString username, QString pin, QString branchId)
{
    Json body = Json::object();
    body["username"] = sstr(username);
    body["pin"] = sstr(pin);
    body["branch_id"] = sstr(branchId);
    return asMap(m_api.postJson(QStringLiteral("/api/login"), std::move(body), QStringLiteral("Login failed")));
}

QCoro::Task<> ApiServiceAuthApi::logout()
{
    // There are no fields to send, so the body is a JSON null, and the caller gets no value from
    // the reply.
    return nothing(m_api.postJson(QStringLiteral("/api/logout"), nullptr, QStringLiteral("Logout failed")));
}

QCoro::Task<Json> ApiServiceAuthApi::getMe()
{
    return asMap(m_api.getJson(QStringLiteral("/api/me"), QStringLiteral("Failed to load user")));
}

QCoro::Task<Json> ApiServiceAuthApi::changeMyPin(QString currentPin, QString newPin)
{
    Json body = Json::object();
    body["current_pin"] = sstr(currentPin);
    body["new_pin"] = sstr(newPin);
    return asMap(m_api.postJson(QStringLiteral("/api/me/pin"), std::move(body), QStringLiteral("Không đổi được mã PIN")));
}

QCoro::Task<Json> ApiServiceAuthApi::updateMyLanguage(QString lang)
{
    Json body = Json::object();
    body["lang"] = sstr(lang);
    return asMap(m_api.postJson(QStringLiteral("/api/me/lang"), std::move(body), QStringLiteral("Không lưu được ngôn ngữ")));
}

QCoro::Task<Json> ApiServiceAuthApi::getBranches()
{
    return asList(m_api.getJson(QStringLiteral("/api/branches"), QStringLiteral("Failed to load branches")));
}

QCoro::Task<Json> ApiServiceAuthApi::getUsers()
{
    return asList(m_api.getJson(QStringLiteral("/api/users"), QStringLiteral("Failed to load users")));
}

QCoro::Task<ModuleCatalog> ApiServiceAuthApi::getModules()
{
    // Awaited here instead of passed on as a task, because the reply has to become a ModuleCatalog
    // before it is returned.
    const Json reply = co_await m_api.getJson(QStringLiteral("/api/modules"), QStringLiteral("Failed to load modules"));
    co_return ModuleCatalog::fromJson(TilloraApiClient::mapFrom(reply));
}
