#include "services/api_service.h"

#include <QUrl>

ApiService::ApiService(const QString &baseUrl, std::optional<QString> branchId, std::optional<QString> token,
                       QObject *parent)
    : TilloraApiClient(baseUrl, std::move(branchId), std::move(token), parent)
{
}

QString encodeComponent(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!~*'()")));
}

QString encodeQueryComponent(const QString &text)
{
    // Spaces are kept through the encoding and then written as "+".
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral(" ")))
        .replace(QLatin1Char(' '), QLatin1Char('+'));
}

Json textArray(const QStringList &items)
{
    Json out = Json::array();
    for (const QString &s : items)
        out.push_back(sstr(s));
    return out;
}

QString queryString(const Json &params)
{
    QStringList pairs;
    if (params.is_object()) {
        for (auto it = params.begin(); it != params.end(); ++it) {
            if (it->is_null())
                continue;
            const QString text = jsonValueText(*it);
            if (text.isEmpty())
                continue;
            pairs.append(encodeQueryComponent(qstr(it.key())) + QLatin1Char('=') + encodeQueryComponent(text));
        }
    }
    return pairs.isEmpty() ? QString() : QLatin1Char('?') + pairs.join(QLatin1Char('&'));
}

QString standardQuery(const QList<std::pair<QString, QString>> &params)
{
    QStringList pairs;
    for (const auto &[key, value] : params) {
        pairs.append(value.isEmpty() ? encodeQueryComponent(key)
                                     : encodeQueryComponent(key) + QLatin1Char('=') + encodeQueryComponent(value));
    }
    return pairs.isEmpty() ? QString() : QLatin1Char('?') + pairs.join(QLatin1Char('&'));
}

QCoro::Task<Json> asMap(QCoro::Task<Json> call)
{
    co_return TilloraApiClient::mapFrom(co_await call);
}

QCoro::Task<Json> asList(QCoro::Task<Json> call)
{
    co_return TilloraApiClient::listFrom(co_await call);
}

QCoro::Task<Json> listFromKey(QCoro::Task<Json> call, std::string key)
{
    const Json reply = co_await call;
    if (reply.is_object()) {
        const auto it = reply.find(key);
        if (it != reply.end() && it->is_array())
            co_return *it;
    }
    co_return Json::array();
}

QCoro::Task<QString> textFromKey(QCoro::Task<Json> call, std::string key)
{
    const Json reply = co_await call;
    if (reply.is_object()) {
        const auto it = reply.find(key);
        if (it != reply.end())
            co_return jsonValueText(*it);
    }
    co_return QString();
}

QCoro::Task<Json> objectOnly(QCoro::Task<Json> call)
{
    Json reply = co_await call;
    if (!reply.is_object())
        throw JsonShapeError("expected a JSON object, got " + std::string(reply.type_name()));
    co_return reply;
}

QCoro::Task<> nothing(QCoro::Task<Json> call)
{
    co_await call;
}
