/*
 * Reads, saves and deletes partners, uploads their avatars and looks up companies by tax code, all
 * through the shared ApiService. getPartners is a wrapper over readPartners: it passes a callback
 * that stores the reply, then returns what was stored. Saving goes through writeKeyed when there
 * is a request key and through postJson when there is none. Failures are not caught here and reach
 * the awaiting caller as exceptions.
 */
#include "services/api/contacts_api.h"

#include "services/api_service.h"

using Ms = TilloraApiClient::Ms;

QCoro::Task<Json> ApiServiceContactsApi::getPartners(QString type, QString q, bool includeInactive)
{
    // The callback and this coroutine share the result, since the callback may run on another
    // thread. A shared pointer keeps the target alive for both and leaves the lambda copyable, as
    // std::function requires.
    auto out = std::make_shared<Json>();
    std::function<void(Json &&)> take = [out](Json &&reply) { *out = std::move(reply); };
    auto reading = readPartners(std::move(type), std::move(q), includeInactive, std::move(take));
    co_await reading;
    // The value may only be taken after the await above, when the callback has done its work;
    // before that it is null.
    Json value = std::move(*out);
    co_return value;
}

QCoro::Task<> ApiServiceContactsApi::readPartners(QString type, QString q, bool includeInactive,
                                                  std::function<void(Json &&)> take)
{
    // "q" is always sent, empty when there is no search.
    QString path = QStringLiteral("/api/partners?type=") + encodeComponent(type) + QStringLiteral("&q=")
                   + encodeComponent(q);
    // The flag is sent only when set: type "supplier" with no search gives
    // "type=supplier&q=&include_inactive=1".
    if (includeInactive)
        path += QStringLiteral("&include_inactive=1");
    auto reading = m_api.getMapInto(path, QStringLiteral("Không tải được danh bạ"), std::move(take));
    co_await reading;
}

QCoro::Task<Json> ApiServiceContactsApi::upsertPartner(Json partner, QString requestKey)
{
    // An empty key selects the plain post. The path names no partner in either case, so an update
    // has to identify its partner inside the object.
    if (!requestKey.isEmpty())
        co_return ApiService::mapFrom(co_await m_api.writeKeyed(QStringLiteral("POST"), QStringLiteral("/api/partners"),
                                                                std::move(partner), requestKey,
                                                                QStringLiteral("Không lưu được liên hệ")));
    co_return ApiService::mapFrom(co_await m_api.postJson(QStringLiteral("/api/partners"), std::move(partner),
                                                          QStringLiteral("Không lưu được liên hệ")));
}

QCoro::Task<> ApiServiceContactsApi::deletePartner(QString partnerId)
{
    // This overload sends a null body, so no version goes along, and it drops the reply.
    co_await m_api.postJson(QStringLiteral("/api/partners/") + encodeComponent(partnerId) + QStringLiteral("/delete"),
                            nullptr, QStringLiteral("Không xóa được liên hệ"));
}

QCoro::Task<Json> ApiServiceContactsApi::deletePartner(QString partnerId, Json version, QString requestKey)
{
    Json body = Json::object();
    // The version is sent as given; a null one still appears in the body as "version": null.
    body["version"] = std::move(version);
    co_return ApiService::mapFrom(co_await m_api.writeKeyed(
        QStringLiteral("POST"), QStringLiteral("/api/partners/") + encodeComponent(partnerId) + QStringLiteral("/delete"),
        std::move(body), std::move(requestKey), QStringLiteral("Không xóa được liên hệ")));
}

QCoro::Task<Json> ApiServiceContactsApi::uploadPartnerAvatar(QString base64Data, QString mimeType, QString fileName)
{
    Json fields = Json::object();
    fields["original_name"] = sstr(fileName);
    fields["mime_type"] = sstr(mimeType);
    auto building = uploadBodyOffThread(std::move(fields), "data", std::move(base64Data));
    QByteArray body = co_await building;
    // The upload takes the route for ready-made bodies with an empty request key, so it is sent
    // without one, and is allowed 30 s.
    co_return ApiService::mapFrom(co_await m_api.writeKeyedEncoded(QStringLiteral("POST"), QStringLiteral("/api/partners/avatar-upload"),
                                                                   std::move(body), QString(),
                                                                   QStringLiteral("Không tải được ảnh đại diện"), Ms(30000)));
}

QCoro::Task<Json> ApiServiceContactsApi::lookupTaxCode(QString taxCode, std::chrono::milliseconds timeout)
{
    // The public registry behind the lookup is slow: 15 s per attempt, retried like any read.
    co_return ApiService::mapFrom(co_await m_api.getJson(
        QStringLiteral("/api/customers/lookup/tax/") + encodeComponent(taxCode), QStringLiteral("Không tra cứu được MST"),
        timeout));
}
