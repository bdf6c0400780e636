#pragma once
// The application's one server client: the HTTP client plus the endpoint groups, reached as
// api.pos(), api.settings() ... Groups hold no state; they live as long as the service. A file that
// calls a group includes that group's header (services/api/pos_api.h ...); this one declares them only.
#include "api_client.h"
#include "utils/json_read.h"

#include <QStringList>

#include <memory>
#include <stdexcept>

class ApiServiceAuthApi;
class ApiServicePosApi;
class ApiServiceSelfOrderApi;
class ApiServiceRetailApi;
class ApiServiceCatalogueApi;
class ApiServicePrintingApi;
class ApiServiceMoneyApi;
class ApiServiceExpensesApi;
class ApiServiceInvoiceApi;
class ApiServiceSettingsApi;
class ApiServiceWarehouseApi;
class ApiServicePurchaseApi;
class ApiServiceOnlineApi;
class ApiServiceOmniApi;
class ApiServiceManagementApi;
class ApiServiceDatabaseApi;
class ApiServiceDocumentsApi;
class ApiServiceContactsApi;

class ApiService : public TilloraApiClient
{
    Q_OBJECT
public:
    ApiService(const QString &baseUrl, std::optional<QString> branchId, std::optional<QString> token,
               QObject *parent = nullptr);
    ~ApiService() override;

    ApiServiceAuthApi &auth();
    ApiServicePosApi &pos();
    ApiServiceSelfOrderApi &selfOrder();
    ApiServiceRetailApi &retail();
    ApiServiceCatalogueApi &catalogue();
    ApiServicePrintingApi &printing();
    ApiServiceMoneyApi &money();
    ApiServiceExpensesApi &expenses();
    ApiServiceInvoiceApi &invoice();
    ApiServiceSettingsApi &settings();
    ApiServiceWarehouseApi &warehouse();
    ApiServicePurchaseApi &purchase();
    ApiServiceOnlineApi &online();
    ApiServiceOmniApi &omni();
    ApiServiceManagementApi &management();
    ApiServiceDatabaseApi &database();
    ApiServiceDocumentsApi &documents();
    ApiServiceContactsApi &contacts();

private:
    struct Groups;
    std::unique_ptr<Groups> m_groups;
};

// Query string from a map of values in the map's order: absent and empty values skipped, keys and
// values written with the query-component encoding (space as "+"); "" when no pair is left.
QString queryString(const Json &params);
// Standard query parameters: every pair written, same encoding, "?" prefix; "" for an empty list.
// A pair with an empty value is written as the key alone.
QString standardQuery(const QList<std::pair<QString, QString>> &params);
// URI component encoding for path segments and hand-built query values (space as %20).
QString encodeComponent(const QString &text);
// Query-component encoding of one key or value (space as "+").
QString encodeQueryComponent(const QString &text);

// A reply that had to be a JSON object was something else.
class JsonShapeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Result shapes shared by the endpoint groups; each wraps one client call.
// map: the reply when it is an object, else an empty object.
QCoro::Task<Json> asMap(QCoro::Task<Json> call);
// list: the reply when it is an array, else an empty array.
QCoro::Task<Json> asList(QCoro::Task<Json> call);
// list from a key: the array under key of an object reply, else an empty array.
QCoro::Task<Json> listFromKey(QCoro::Task<Json> call, std::string key);
// text from a key: the value under key of an object reply as text; "" when absent.
QCoro::Task<QString> textFromKey(QCoro::Task<Json> call, std::string key);
// object only: the reply must be an object; anything else throws JsonShapeError.
QCoro::Task<Json> objectOnly(QCoro::Task<Json> call);
// nothing: completes once the call succeeded; the reply is dropped.
QCoro::Task<> nothing(QCoro::Task<Json> call);

// A path segment from an id: URI component encoding, so an id never reaches another endpoint.
inline QString seg(const QString &id) { return encodeComponent(id); }
// A one-key JSON object body (built outside co_await expressions, which g++ 12 mishandles).
inline Json field(const char *key, Json value)
{
    Json body = Json::object();
    body[key] = std::move(value);
    return body;
}
// The body of a delete that a manager confirms with the security PIN.
inline Json pinBody(const QString &pin) { return field("security_pin", sstr(pin)); }
// Texts as a JSON array of strings, in order.
Json textArray(const QStringList &items);
// The JSON text of a file's upload: `fields` with the file's base64 text under `key` (see
// dumpWithText), built on a worker, as a picture's text is megabytes. Sent with writeKeyedEncoded.
QCoro::Task<QByteArray> uploadBodyOffThread(Json fields, std::string key, QString base64);
