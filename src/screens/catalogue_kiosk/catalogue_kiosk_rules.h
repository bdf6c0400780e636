#pragma once
// The catalogue kiosk's rules on server data, as plain functions: which product a book page shows,
// which category chip is active, the payment methods offered, the cart as the counter receives it and
// the transfer QR as the dialog shows it.
#include "models/retail_models.h"
#include "utils/json.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace CatalogueKioskRules {

// The product of a page: the first map hotspot on that page whose "enabled" is not exactly false and
// whose "sku_id" (its text form) names a loaded SKU.
std::optional<Sku> skuOfPage(const Json &book, const QHash<QString, Sku> &skus, int page);
// The last category, in list order, whose "page" (0 when absent) is at most `page`; -1 when none.
int activeCategory(const Json &categories, int page);
// The configuration's "methods" as texts; "qr" and "cash" when it has no list.
QStringList methods(const Json &config);
// "qr", "cash" and "card" under their names; any other key as itself (display-ready).
QString methodLabel(const QString &key);
// {"lines": [{"sku", "qty", "lot_id": null}], "customer": the checkout form or null}.
Json cartSnapshot(const QList<CartLine> &lines, const std::optional<RetailCustomer> &customer);
// An address the kiosk can load: http(s) as it is, else joined to the server without its trailing "/".
QString absoluteUrl(const QString &server, const QString &path);
// "cat_" and the microseconds since the epoch.
QString clientRequestId(qint64 epochMicroseconds);
// A failure's text without a leading "Exception: ".
QString failureText(const QString &message);

// The transfer QR of a checkout reply.
struct TransferQr
{
    QString orderId;
    QString imageUrl;
    QString bankLine;
    QString holderLine;
};
TransferQr transferQr(const Json &reply, const QString &server);

} // namespace CatalogueKioskRules
