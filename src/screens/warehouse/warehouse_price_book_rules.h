#pragma once
// The rules of the price book page: the sale price shown for a row in a book, the VAT column, the
// row filter and the category counts, and what a price change sends and leaves on the row.
#include "utils/json.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <optional>

namespace PriceBookRules {

// A row's prices are before VAT only when `price_includes_vat` is 0 or false.
bool pricesBeforeVat(const Json &row);
// The VAT rate of a row; none: not subject to VAT ("KCT").
std::optional<double> vatOf(const Json &row);
// A book price as the customer pays it: before-VAT prices get the rate added, to the whole đồng.
qint64 salePrice(const Json &row, double value);
// "KCT" for none, else the rate ("8%", "5.5%").
QString vatLabel(const Json &vat);

struct Filters {
    QString search;
    QString category;
    QString stock = QStringLiteral("all"); // all, below, above, instock, out
    QString condition;                     // lt, lte, eq, gt, "" none
    QString column;                        // cost, last_in_cost, "" none
    bool any() const { return !category.isEmpty() || stock != QLatin1String("all") || !condition.isEmpty() || !column.isEmpty(); }
};
bool passes(const Json &row, const Filters &f);
// Rows per non-empty category, over all rows.
QMap<QString, int> categoryCounts(const QList<Json> &rows);

// A price typed in the dialog, read for the general book (a price is required) or a named one (empty
// clears the book's entry). `error` is a Vietnamese source text.
struct PriceInput {
    bool clear = false;
    double price = 0;
    QString error;
};
PriceInput readPrice(const QString &text, bool named);
// The VAT typed for the general book: empty is "not subject to VAT" (none); a rate from 0 to 100.
struct VatInput {
    std::optional<double> rate;
    QString error;
};
VatInput readVat(const QString &text);

// The general price change as sent: {price, vat (null: not subject to VAT), price_includes_vat, version
// (when the row had one)}.
Json generalPriceBody(double price, std::optional<double> vat, bool includesVat, const Json &version);
// The dialog's VAT answer: none for an empty (null) one.
std::optional<double> rateOf(const QVariant &answer);

// Whether a row the server holds already carries this change: the book's own price (none when
// cleared) in a named book, or the price, VAT and VAT mode in the general book.
bool holdsChange(const Json &row, bool named, bool clear, double price, std::optional<double> vat, bool includesVat);

// The general book's row after its price change: price, vat, price_includes_vat, price_pre_tax and
// sale_price as the server now holds them.
Json withGeneralPrice(Json row, double price, std::optional<double> vat, bool includesVat);

} // namespace PriceBookRules
