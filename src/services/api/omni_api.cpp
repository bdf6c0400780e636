/*
 * Fetches chat conversations and messages and sends changes to a conversation. Each of the two
 * lists has a read method that hands the reply to a `take` callback and a get method that wraps it
 * to return the value. Only updateOmniConversation writes, and its request key decides between the
 * keyed and the plain PATCH.
 */
#include "services/api/omni_api.h"

#include "services/api_service.h"

namespace {
const QString kConversations = QStringLiteral("/api/omni/conversations");
} // namespace

QCoro::Task<Json> ApiServiceOmniApi::getOmniCapabilities()
{
    co_return ApiService::mapFrom(co_await m_api.getJson(QStringLiteral("/api/omni/capabilities"),
                                                         QStringLiteral("Không tải được năng lực Omni")));
}

QCoro::Task<Json> ApiServiceOmniApi::getOmniConversations(QString searchText, bool unreadOnly)
{
    // Starts as an empty object, so that is what the caller gets if the callback does not run.
    // Shared ownership keeps the target alive for each copy of `take`; it is read only after the
    // await.
    auto out = std::make_shared<Json>(Json::object());
    MapTake take = [out](Json &&map) { *out = std::move(map); };
    auto reading = readOmniConversations(std::move(searchText), unreadOnly, std::move(take));
    co_await reading;
    Json value = std::move(*out);
    co_return value;
}

QCoro::Task<> ApiServiceOmniApi::readOmniConversations(QString searchText, bool unreadOnly, MapTake take)
{
    // The inbox has no status, provider or assignee filter, so only these can reach the server.
    Json params = Json::object();
    // The flag travels as the text "true" or as null, not as "false".
    params["unread"] = unreadOnly ? Json("true") : Json(nullptr);
    params["q"] = sstr(searchText);
    // Fixed window: at most the first 60 matches are asked for, and this call has no way to page
    // on.
    params["limit"] = 60;
    params["offset"] = 0;
    return m_api.getMapInto(kConversations + queryString(params), QStringLiteral("Không tải được hội thoại"),
                            std::move(take));
}

QCoro::Task<Json> ApiServiceOmniApi::getOmniConversation(QString conversationId)
{
    co_return ApiService::mapFrom(co_await m_api.getJson(kConversations + QLatin1Char('/') + seg(conversationId),
                                                         QStringLiteral("Không tải được hội thoại")));
}

QCoro::Task<Json> ApiServiceOmniApi::getOmniMessages(QString conversationId)
{
    // An array here, unlike the conversations' object, because messages are taken as a list.
    auto out = std::make_shared<Json>(Json::array());
    ListTake take = [out](Json &&list) { *out = std::move(list); };
    auto reading = readOmniMessages(std::move(conversationId), std::move(take));
    co_await reading;
    Json value = std::move(*out);
    co_return value;
}

QCoro::Task<> ApiServiceOmniApi::readOmniMessages(QString conversationId, ListTake take)
{
    // No cursor: the newest page only.
    return m_api.getListInto(kConversations + QLatin1Char('/') + seg(conversationId) + QStringLiteral("/messages?limit=80"),
                             QStringLiteral("Không tải được tin nhắn"), std::move(take));
}

QCoro::Task<Json> ApiServiceOmniApi::updateOmniConversation(QString conversationId, Json changes, QString requestKey)
{
    QString path = kConversations + QLatin1Char('/') + seg(conversationId);
    // Both ways send the same path and changes as a PATCH; the early return keeps the moved-from
    // values out of the second call.
    if (!requestKey.isEmpty())
        co_return ApiService::mapFrom(co_await m_api.writeKeyed(QStringLiteral("PATCH"), std::move(path), std::move(changes),
                                                                std::move(requestKey),
                                                                QStringLiteral("Không cập nhật được hội thoại")));
    // The client's PATCH carries this group's error text itself.
    co_return ApiService::mapFrom(co_await m_api.patchJson(std::move(path), std::move(changes)));
}
