#pragma once
// The application's one server client: the HTTP client plus the endpoint groups, reached as
// api.pos(), api.settings() ... Groups hold no state; they live as long as the service.
#include "api_client.h"
#include "utils/json_read.h"

#include <stdexcept>

#include "services/api/auth_api.h"
#include "services/api/pos_api.h"
#include "services/api/self_order_api.h"
#include "services/api/retail_api.h"
#include "services/api/catalogue_api.h"
#include "services/api/printing_api.h"
#include "services/api/money_api.h"
#include "services/api/expenses_api.h"
#include "services/api/invoice_api.h"
#include "services/api/settings_api.h"
#include "services/api/warehouse_api.h"
#include "services/api/purchase_api.h"
#include "services/api/online_api.h"
#include "services/api/omni_api.h"
#include "services/api/management_api.h"
#include "services/api/database_api.h"
#include "services/api/documents_api.h"
#include "services/api/contacts_api.h"

class ApiService : public TilloraApiClient
{
    Q_OBJECT
public:
    ApiService(const QString &baseUrl, std::optional<QString> branchId, std::optional<QString> token,
               QObject *parent = nullptr);

    ApiServiceAuthApi &auth() { return m_auth; }
    ApiServicePosApi &pos() { return m_pos; }
    ApiServiceSelfOrderApi &selfOrder() { return m_selfOrder; }
    ApiServiceRetailApi &retail() { return m_retail; }
    ApiServiceCatalogueApi &catalogue() { return m_catalogue; }
    ApiServicePrintingApi &printing() { return m_printing; }
    ApiServiceMoneyApi &money() { return m_money; }
    ApiServiceExpensesApi &expenses() { return m_expenses; }
    ApiServiceInvoiceApi &invoice() { return m_invoice; }
    ApiServiceSettingsApi &settings() { return m_settings; }
    ApiServiceWarehouseApi &warehouse() { return m_warehouse; }
    ApiServicePurchaseApi &purchase() { return m_purchase; }
    ApiServiceOnlineApi &online() { return m_online; }
    ApiServiceOmniApi &omni() { return m_omni; }
    ApiServiceManagementApi &management() { return m_management; }
    ApiServiceDatabaseApi &database() { return m_database; }
    ApiServiceDocumentsApi &documents() { return m_documents; }
    ApiServiceContactsApi &contacts() { return m_contacts; }

private:
    ApiServiceAuthApi m_auth{*this};
    ApiServicePosApi m_pos{*this};
    ApiServiceSelfOrderApi m_selfOrder{*this};
    ApiServiceRetailApi m_retail{*this};
    ApiServiceCatalogueApi m_catalogue{*this};
    ApiServicePrintingApi m_printing{*this};
    ApiServiceMoneyApi m_money{*this};
    ApiServiceExpensesApi m_expenses{*this};
    ApiServiceInvoiceApi m_invoice{*this};
    ApiServiceSettingsApi m_settings{*this};
    ApiServiceWarehouseApi m_warehouse{*this};
    ApiServicePurchaseApi m_purchase{*this};
    ApiServiceOnlineApi m_online{*this};
    ApiServiceOmniApi m_omni{*this};
    ApiServiceManagementApi m_management{*this};
    ApiServiceDatabaseApi m_database{*this};
    ApiServiceDocumentsApi m_documents{*this};
    ApiServiceContactsApi m_contacts{*this};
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
