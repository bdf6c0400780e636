#pragma once
// The retail counter's pure rules: reading a SKU page, the shift requirement, the local filter, the
// lots of a SKU and adding a SKU to a tab's lines.
#include "models/retail_models.h"
#include "utils/json.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace RetailRules {

constexpr int kPageSize = 40;
// The grid asks for the next page this close to its end.
constexpr double kLoadAhead = 200;
// At this width and wider the cart pane sits beside the products.
constexpr double kRowFrom = 980;

// One SKU page reply: "items" (maps only; missing or null is none), "total" (0 when missing), the
// message of "empty_reason" and the non-empty texts of "categories" when it is a list.
struct SkuPage
{
    QList<Sku> items;
    qint64 total = 0;
    QString emptyReason;
    QStringList categories;
};
SkuPage readSkuPage(const Json &reply);

// The elements of a list reply that are maps, each through its reader; anything else gives none.
QList<StockLot> readLots(const Json &reply);
QList<RetailVoucher> readVouchers(const Json &reply);
QList<RetailCustomer> readCustomers(const Json &reply);

// False only when "shifts" is a map whose "requireOpenShift" is the JSON value false.
bool shiftRequired(const Json &opsConfig);

// The loaded SKUs the search text keeps: all when it folds to nothing, else those whose name,
// barcode or category matches it. Each row's texts are folded once, as its page comes, into one text
// in the rows' order: a key walks that text in line, with no look-up and no copy per row (folding
// thousands of products on every key, or chasing each one's texts over the heap, costs a frame).
class SkuSearchIndex
{
public:
    // The loaded rows are now `skus` (a first page, a refresh).
    void setRows(const QList<Sku> &skus);
    // `skus` follow the loaded rows (the next page).
    void appendRows(const QList<Sku> &skus);
    qsizetype size() const { return m_starts.size() / kFields; }
    // The places among the loaded rows, from `from` on and in order, of the rows that match `query`.
    // A key typed onto the last query searches only the rows it kept; a page searched with the same
    // query joins them.
    QList<qsizetype> filter(const QString &query, qsizetype from = 0);

private:
    // Name, barcode, category.
    static constexpr qsizetype kFields = 3;
    void fold(const Sku &sku);
    bool matches(qsizetype row, QStringView query) const;

    // Every row's folded fields one after another; field f of row r starts at m_starts[r * kFields + f]
    // and ends where the next starts (or at the end of the text).
    QString m_text;
    QList<qsizetype> m_starts;
    // The last search from the first row: its folded query, the rows it kept and how many rows it
    // looked at (rows loaded since were not).
    struct Last
    {
        QString query;
        QList<qsizetype> kept;
        qsizetype upTo = 0;
    };
    Last m_last;
};
// Enter's local match: the name matches the folded text, or the barcode equals the trimmed text.
QList<Sku> submitMatches(const QList<Sku> &skus, const QString &trimmed);
// One or more digits 0-9 and nothing else: only such a text goes to the barcode lookup.
bool isBarcodeText(const QString &text);

bool outOfStock(const Sku &sku);
// The lots of this SKU ("sku" items, and of its warehouse when it names one), in the given order.
QList<StockLot> lotsForSku(const QList<StockLot> &lots, const Sku &sku);
std::optional<StockLot> defaultLot(const QList<StockLot> &lots, const Sku &sku);
// The quantity on hand of the line's lot when it names a loaded one, else the SKU's stock.
double availableFor(const QList<StockLot> &lots, const CartLine &line);

// Adds one of the SKU in this lot: the line with the same SKU and lot grows by one, else a new line
// of 1 is appended. Gives the row that changed.
int addOne(QList<CartLine> &lines, const Sku &sku, const std::optional<QString> &lotId);

// Lines take the price their SKU now sells for (SKU id -> price), so that a line and the total are
// priced alike; a price the cashier set by hand stays. Gives the names of the SKUs whose price moved,
// once each.
QStringList repriceLines(QList<CartLine> &lines, const QHash<QString, double> &prices);

// Drops voucher references that name no loaded voucher, from the tabs and from their lines.
void pruneVouchers(QList<RetailSaleTab> &tabs, const QList<RetailVoucher> &vouchers);

// The categories of the filter sheet: the reported ones plus the chosen one, once each, by their
// lower-case forms.
QStringList sheetCategories(const QStringList &reported, const QString &chosen);

// The tile's picture: "http..." as it is, else joined to the server address with one "/".
QString imageUrl(const QString &serverUrl, const QString &image);

// A failure's text with its first "Exception: " taken out.
QString cleanError(const QString &text);

// The bill id of a checkout's result ("id", else "order_id", else "bill_no", trimmed) when the
// payment settled the bill ("fully_settled" not false); "" otherwise, and the cart is kept.
QString settledBillId(const QVariantMap &paid);

} // namespace RetailRules
