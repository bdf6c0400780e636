#pragma once
// The warehouse screen's rules that are more than layout: its feature table, the number, text and
// VAT readers of stock rows, the labels of movement and document types, and a lot's days to expiry.
#include "utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace WhFeature {
// One name per feature key: the batches tab is "lots" everywhere, never a second spelling.
inline const QString stock = QStringLiteral("stock");
inline const QString lots = QStringLiteral("lots");
inline const QString hist = QStringLiteral("hist");
inline const QString docs = QStringLiteral("docs");
inline const QString stocktake = QStringLiteral("stocktake");
inline const QString transfer = QStringLiteral("transfer");
inline const QString internal = QStringLiteral("internal");
inline const QString purchaseIn = QStringLiteral("purchase_in");
inline const QString purchaseReturn = QStringLiteral("purchase_return");
inline const QString suppliers = QStringLiteral("suppliers");
inline const QString pricebook = QStringLiteral("pricebook");
} // namespace WhFeature

struct WhFeatureTab {
    QString key;
    QString label; // Vietnamese source text, translated where shown
};
struct WhFeatureGroup {
    QString title;
    QList<WhFeatureTab> tabs;
};

// The feature bar: eleven features in four groups, in bar order.
const QList<WhFeatureGroup> &whFeatureGroups();
// The features that show a page of their own instead of the screen's body.
bool whIsPageFeature(const QString &key);
// The view of the screen's body for a feature key: "lots", "hist", "docs", else "stock".
QString whBodyFeature(const QString &key);

// A number of a row: a number as it is, numeric text parsed, anything else 0.
double whN(const Json &value);
// A text of a row: the value's text, "" for none.
QString whS(const Json &value);
// A SKU's VAT rate as shown and filtered: "KCT" without one, "0%", "8%", "8.5%".
QString whVatLabel(const Json &vat);
// The order of VAT labels: by their rate, a label without one ("KCT") first.
double whVatSortKey(const QString &label);

// Translated labels; an unknown type shows its own key.
QString whMovementTypeLabel(const QString &type);
QString whDocumentTypeLabel(const QString &type);

// A lot's expiry ("expiry_date": an ISO date, local midnight, or date-time); none when it does not parse.
std::optional<QDateTime> whLotExpiry(const Json &expiry);
// Whole days from `now` to the expiry, cut toward zero (36 h ahead 1, 20 h ago 0, 30 h ago -1).
qint64 whDaysLeft(const QDateTime &expiry, const QDateTime &now);
// A lot with an expiry 7 days or fewer away (expired ones included) is in warning.
inline bool whLotWarning(qint64 daysLeft) { return daysLeft <= 7; }

// A failure's text as the screen shows it: its first "Exception: " removed.
QString whCleanError(QString message);
