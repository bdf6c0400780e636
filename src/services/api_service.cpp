/*
 * Builds the server client by joining the HTTP base class to its endpoint groups, and supplies the
 * free helpers for requests and replies. Every group receives a reference to the one ApiService
 * that owns it, so calls made through different groups go out through the same client. The
 * encoders and query builders turn values into URL text before a call. The small coroutines at the
 * end take a call that has already been created, await it and narrow its reply to one shape,
 * letting an exception from the call pass through to their own caller.
 */
#include "services/api_service.h"

#include "services/api/auth_api.h"
#include "services/api/catalogue_api.h"
#include "services/api/contacts_api.h"
#include "services/api/database_api.h"
#include "services/api/documents_api.h"
#include "services/api/expenses_api.h"
#include "services/api/invoice_api.h"
#include "services/api/management_api.h"
#include "services/api/money_api.h"
#include "services/api/omni_api.h"
#include "services/api/online_api.h"
#include "services/api/pos_api.h"
#include "services/api/printing_api.h"
#include "services/api/purchase_api.h"
#include "services/api/retail_api.h"
#include "services/api/self_order_api.h"
#include "services/api/settings_api.h"
#include "services/api/warehouse_api.h"
#include "utils/off_thread.h"

#include <QUrl>

// Defined here and not in the header, so the header can get by with forward declarations of the
// group classes. Members are constructed in declaration order, whatever the order of the
// initialiser list, so keep the two lists alike when adding a group.
struct ApiService::Groups {
    explicit Groups(ApiService &api)
        : auth(api), pos(api), selfOrder(api), retail(api), catalogue(api), printing(api), money(api),
          expenses(api), invoice(api), settings(api), warehouse(api), purchase(api), online(api), omni(api),
          management(api), database(api), documents(api), contacts(api)
    {
    }
    ApiServiceAuthApi auth;
    ApiServicePosApi pos;
    ApiServiceSelfOrderApi selfOrder;
    ApiServiceRetailApi retail;
    ApiServiceCatalogueApi catalogue;
    ApiServicePrintingApi printing;
    ApiServiceMoneyApi money;
    ApiServiceExpensesApi expenses;
    ApiServiceInvoiceApi invoice;
    ApiServiceSettingsApi settings;
    ApiServiceWarehouseApi warehouse;
    ApiServicePurchaseApi purchase;
    ApiServiceOnlineApi online;
    ApiServiceOmniApi omni;
    ApiServiceManagementApi management;
    ApiServiceDatabaseApi database;
    ApiServiceDocumentsApi documents;
    ApiServiceContactsApi contacts;
};

// The base class is complete before Groups is built, but the ApiService itself is still under
// construction when its groups receive the reference.
ApiService::ApiService(const QString &baseUrl, std::optional<QString> branchId, std::optional<QString> token,
                       QObject *parent)
    : TilloraApiClient(baseUrl, std::move(branchId), std::move(token), parent),
      m_groups(std::make_unique<Groups>(*this))
{
}

// Defaulted here because unique_ptr needs the complete Groups type to delete it; in the header
// that type is only declared.
ApiService::~ApiService() = default;

// The accessors hand out references into m_groups, so a reference kept by a caller dangles once
// the service is destroyed.
ApiServiceAuthApi &ApiService::auth() { return m_groups->auth; }
ApiServicePosApi &ApiService::pos() { return m_groups->pos; }
ApiServiceSelfOrderApi &ApiService::selfOrder() { return m_groups->selfOrder; }
ApiServiceRetailApi &ApiService::retail() { return m_groups->retail; }
ApiServiceCatalogueApi &ApiService::catalogue() { return m_groups->catalogue; }
ApiServicePrintingApi &ApiService::printing() { return m_groups->printing; }
ApiServiceMoneyApi &ApiService::money() { return m_groups->money; }
ApiServiceExpensesApi &ApiService::expenses() { return m_groups->expenses; }
ApiServiceInvoiceApi &ApiService::invoice() { return m_groups->invoice; }
ApiServiceSettingsApi &ApiService::settings() { return m_groups->settings; }
ApiServiceWarehouseApi &ApiService::warehouse() { return m_groups->warehouse; }
ApiServicePurchaseApi &ApiService::purchase() { return m_groups->purchase; }
ApiServiceOnlineApi &ApiService::online() { return m_groups->online; }
ApiServiceOmniApi &ApiService::omni() { return m_groups->omni; }
ApiServiceManagementApi &ApiService::management() { return m_groups->management; }
ApiServiceDatabaseApi &ApiService::database() { return m_groups->database; }
ApiServiceDocumentsApi &ApiService::documents() { return m_groups->documents; }
ApiServiceContactsApi &ApiService::contacts() { return m_groups->contacts; }

QString encodeComponent(const QString &text)
{
    // The second argument lists characters left unescaped besides letters, digits and "-._~". A
    // slash is escaped, so "a/b c" becomes "a%2Fb%20c" and stays one path segment.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!~*'()")));
}

// A literal plus sign is escaped before the spaces are replaced, so the two stay distinct: "a b+c"
// becomes "a+b%2Bc".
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

// The parameters are taken by value because the coroutine outlives the caller's expression.
QCoro::Task<QByteArray> uploadBodyOffThread(Json fields, std::string key, QString base64)
{
    // Everything the worker reads or writes sits in this one block, shared by the coroutine and
    // the lambda, so it lives until both have let go of it.
    struct Job {
        Json fields;
        std::string key;
        QString base64;
        QByteArray text;
        std::exception_ptr error;
    };
    auto job = std::make_shared<Job>(Job{std::move(fields), std::move(key), std::move(base64), {}, {}});
    auto building = runOffThread([job] {
        try {
            job->text = dumpWithText(job->fields, job->key, job->base64.toUtf8());
        } catch (...) {
            // An exception is carried across the thread in the job and thrown again after the
            // await, so the caller meets it as an ordinary failure of this task.
            job->error = std::current_exception();
        }
    });
    co_await building;
    if (job->error)
        std::rethrow_exception(job->error);
    QByteArray text = std::move(job->text);
    co_return text;
}

QString queryString(const Json &params)
{
    QStringList pairs;
    if (params.is_object()) {
        for (auto it = params.begin(); it != params.end(); ++it) {
            // Null is tested apart from empty text, so a null value is dropped whatever its text
            // form would be. With q = "a b" and x = null the result is "?q=a+b".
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
        // Unlike queryString(), an empty value keeps its key: the pairs (a, 1) and (b, empty) give
        // "?a=1&b".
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
    // The reply is held in a named local because the iterator below points into it; the array is
    // copied out on return.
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
    // The error names the JSON type that arrived, such as "array" or "null", and leaves the
    // content out.
    if (!reply.is_object())
        throw JsonShapeError("expected a JSON object, got " + std::string(reply.type_name()));
    co_return reply;
}

QCoro::Task<> nothing(QCoro::Task<Json> call)
{
    co_await call;
}
