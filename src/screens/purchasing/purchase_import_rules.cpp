/*
 * Turns a supplier's spreadsheet into lines of a purchase document. purchaseReadImportRows finds
 * the columns once, reads each row into JSON texts and looks up its item by code or barcode;
 * purchasePlanImport then makes one line per item, batch and expiry, and a separate line for each
 * row without an item. Those unmatched rows are served by the name similarity and the new item
 * body. Each matched row points into the `items` JSON it was read with, so that JSON must stay
 * alive and unchanged until the plan is made. Problems are gathered over all rows and raised
 * together at the end.
 */
#include "purchase_import_rules.h"

#include "screens/warehouse/kv_excel.h"
#include "utils/kv_numbers.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// The three lists that identify a product are named apart because both the column table and the
// header check use them.
const QStringList piCode{QStringLiteral("Mã sản phẩm"), QStringLiteral("Mã hàng"), QStringLiteral("Product code")};
const QStringList piBarcode{QStringLiteral("Mã vạch"), QStringLiteral("Barcode")};
const QStringList piName{QStringLiteral("Tên sản phẩm"), QStringLiteral("Tên hàng"), QStringLiteral("Product name")};
const QStringList piQty{QStringLiteral("Số lượng"), QStringLiteral("Quantity")};
const QStringList piCost{QStringLiteral("Đơn giá nhập"), QStringLiteral("Đơn giá"), QStringLiteral("Unit cost")};

struct PiColumn {
    const char *key;
    QStringList aliases;
};

// The keys are the names under which the row is read back when lines are planned and new items are
// made, so a renamed key must be changed there too.
const QList<PiColumn> &piPlainColumns()
{
    static const QList<PiColumn> columns{
        {"code", piCode},
        {"barcode", piBarcode},
        {"name", piName},
        {"brand", {QStringLiteral("Thương hiệu"), QStringLiteral("Brand")}},
        {"category", {QStringLiteral("Phân loại"), QStringLiteral("Nhóm hàng"), QStringLiteral("Category")}},
        {"unit", {QStringLiteral("ĐVT"), QStringLiteral("Đơn vị"), QStringLiteral("Unit")}},
        {"price", {QStringLiteral("Giá bán mặc định"), QStringLiteral("Giá bán"), QStringLiteral("Sale price")}},
        {"price_pre_tax", {QStringLiteral("Giá bán trước VAT"), QStringLiteral("Pre-tax price")}},
        {"vat", {QStringLiteral("VAT (%)"), QStringLiteral("VAT")}},
        {"lot", {QStringLiteral("Lô"), QStringLiteral("Số lô"), QStringLiteral("Lot")}},
        {"mfg", {QStringLiteral("Ngày sản xuất"), QStringLiteral("NSX"), QStringLiteral("Mfg date")}},
        {"expiry", {QStringLiteral("Hạn sử dụng"), QStringLiteral("HSD"), QStringLiteral("Expiry date")}},
    };
    return columns;
}

// A set of words: repeated words count once and their order does not matter.
QSet<QString> piWords(const QString &text)
{
    QSet<QString> out;
    for (const QString &w : purchaseMatchText(text).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.insert(w);
    return out;
}

Json piText(const QString &s) { return Json(s.toStdString()); }

} // namespace

QString purchaseMatchText(const QString &text)
{
    // The headers' comparison form, without the blank a trailing symbol leaves.
    return kvNormalizeHeader(text).trimmed();
}

double purchaseSimilarity(const QString &itemName, const QString &rowName)
{
    const QSet<QString> a = piWords(itemName);
    const QSet<QString> b = piWords(rowName);
    // This also keeps two names without words from dividing 0 by 0.
    if (a.isEmpty() || b.isEmpty())
        return 0;
    // The score is shared words over all distinct words: "cà phê sữa" and "cà phê đen" share 2 of
    // 4, giving 0.5. intersect and unite change the set they are called on, so each works on its
    // own copy of `a`.
    const qsizetype shared = QSet<QString>(a).intersect(b).size();
    return double(shared) / double(QSet<QString>(a).unite(b).size());
}

// One of code, barcode or name is enough to identify a product. The quantity is required because
// piImportRow reports any row without a positive one; the cost column is not asked for, as a blank
// cost is accepted.
void purchaseCheckImportHeaders(const KvSpreadsheetData &data)
{
    data.validateHeaders();
    data.requireAny({piCode, piBarcode, piName}, QStringLiteral("Mã hàng / tên hàng"));
    data.requireColumn(piQty, QStringLiteral("Số lượng"));
}

namespace {

// Where a file's columns are, found once per file: finding them by their headers for every cell
// of a long file costs more than all the rest of its reading.
struct PiLayout {
    QList<std::pair<const char *, int>> plain; // key, column (-1 when the file has none)
    int qty = -1;
    int cost = -1;
    QList<std::pair<std::string, int>> books; // "price_book:<book>", column
};

PiLayout piLayout(const KvSpreadsheetData &data)
{
    PiLayout layout;
    for (const PiColumn &c : piPlainColumns())
        layout.plain.append({c.key, data.column(c.aliases)});
    layout.qty = data.column(piQty);
    layout.cost = data.column(piCost);
    // Each prefix ends with the long dash, so the plain "Giá bán" column stays the default price
    // and is not taken for a price book. They are compared with the lowercased header and must be
    // lowercase themselves.
    static const QStringList bookPrefixes{QStringLiteral("giá theo bảng giá —"), QStringLiteral("gia theo bang gia —"),
                                          QStringLiteral("giá bán —"), QStringLiteral("gia ban —")};
    for (qsizetype i = 0; i < data.headers.size(); ++i) {
        const QString header = data.headers.at(i).trimmed();
        const QString lower = header.toLower();
        if (!std::any_of(bookPrefixes.begin(), bookPrefixes.end(), [&](const QString &p) { return lower.startsWith(p); }))
            continue;
        // The book's name is what follows the first long dash, in comparison form, so "Giá bán —
        // Đại lý" and the same header in other letter case lead to one key.
        const QString book = purchaseMatchText(header.mid(header.indexOf(QChar(0x2014)) + 1).trimmed());
        layout.books.append({(QStringLiteral("price_book:") + book).toStdString(), int(i)});
    }
    return layout;
}

QString piCell(const QStringList &row, int column)
{
    // A row may be shorter than the header, and a column may be absent (-1); both read as an empty
    // cell.
    return column < 0 || column >= row.size() ? QString() : kvTrim(row.at(column));
}

// A cell's number: as the file stores it when it is a numeric cell, else its text by the typing rules.
std::optional<JsonNumber> piNumber(const KvSpreadsheetData &data, const QStringList &row, int rowIndex, int column)
{
    if (column < 0)
        return std::nullopt;
    // The stored number goes first because the typing rules can take a dot for a grouping mark,
    // which would change a numeric cell's value.
    if (rowIndex < data.numbers.size())
        if (const auto n = data.numbers.at(rowIndex).constFind(column); n != data.numbers.at(rowIndex).cend())
            return *n;
    return kvParseNum(piCell(row, column));
}

bool piFinite(const JsonNumber &n) { return std::isfinite(n.toDouble()); }

// The row is filled in full even when it has problems; these go to `problems`, which may be null.
// It is for the caller to refuse the row.
Json piImportRow(const KvSpreadsheetData &data, const PiLayout &layout, const QStringList &row, int rowIndex,
                 QStringList *problems)
{
    QMap<int, QString> found; // by column, so that a row's problems read from left to right
    const auto problem = [&](int column, const QString &need) {
        // The map holds one problem per column, the last one reported.
        found.insert(column, data.where(rowIndex, column) + QStringLiteral(", giá trị \"") + piCell(row, column)
                                 + QStringLiteral("\": ") + need);
    };
    // A price that is given must be a number of 0 or more: a new item would take 0 for it unseen.
    const auto checkPrice = [&](int column) {
        // A blank price is allowed and stays blank; "abc" or -5 is reported.
        if (column < 0 || piCell(row, column).isEmpty())
            return;
        const auto n = piNumber(data, row, rowIndex, column);
        if (!n || !piFinite(*n) || n->toDouble() < 0)
            problem(column, QStringLiteral("cần một số không âm."));
    };
    // Prices stored as numbers are written as texts that read back as the same number ("1.2340").
    const auto priceText = [&](int column) {
        if (rowIndex < data.numbers.size())
            if (const auto n = data.numbers.at(rowIndex).constFind(column); n != data.numbers.at(rowIndex).cend())
                return kvNumText(*n);
        return piCell(row, column);
    };
    Json out = Json::object();
    for (const auto &[key, column] : layout.plain) {
        // The tax rate is read and checked like a price. Other columns, codes and barcodes among
        // them, keep the cell's text even where the cell is numeric.
        const bool price = std::string_view(key) == "price" || std::string_view(key) == "price_pre_tax"
                           || std::string_view(key) == "vat";
        out[key] = piText(price ? priceText(column) : piCell(row, column));
        if (price)
            checkPrice(column);
    }
    const QString qtyCell = piCell(row, layout.qty);
    const auto qty = piNumber(data, row, rowIndex, layout.qty);
    // An unreadable quantity keeps its text in the row, while a readable one is rewritten in plain
    // form so that it can be parsed again later.
    out["qty"] = piText(qty ? kvNumText(*qty) : qtyCell);
    if (!qty || !(qty->toDouble() > 0) || !piFinite(*qty))
        problem(layout.qty, QStringLiteral("cần một số lớn hơn 0."));
    const QString costCell = piCell(row, layout.cost);
    const auto cost = costCell.isEmpty() ? std::nullopt : piNumber(data, row, rowIndex, layout.cost);
    // A cost of 0 becomes blank, which later means "no cost given": a matched line then takes the
    // item's own cost. A negative cost is blanked too, but the check below also reports it.
    out["cost"] = piText(cost && cost->toDouble() > 0 ? kvNumText(*cost) : QString());
    checkPrice(layout.cost);
    for (const auto &[key, column] : layout.books) {
        out[key] = piText(priceText(column));
        checkPrice(column);
    }
    if (problems)
        *problems << found.values();
    return out;
}

} // namespace

Json purchaseImportRow(const KvSpreadsheetData &data, const QStringList &row, int rowIndex, QStringList *problems)
{
    // The columns are searched anew on each call, so a loop over a whole file should use
    // purchaseReadImportRows instead.
    return piImportRow(data, piLayout(data), row, rowIndex, problems);
}

std::vector<PurchaseImportRow> purchaseReadImportRows(const KvSpreadsheetData &data, const Json &items)
{
    QHash<QString, qsizetype> lookup;
    for (qsizetype i = 0; i < qsizetype(items.size()); ++i) {
        // Codes, barcodes and ids share one lowercased lookup, and a later entry replaces an
        // earlier one: if item 0 has code "A1" and item 3 has barcode "a1", "a1" finds item 3.
        for (const char *key : {"code", "barcode", "id"}) {
            const QString k = kvs(at(items[i], key)).toLower();
            if (!k.isEmpty())
                lookup.insert(k, i);
        }
    }
    const PiLayout layout = piLayout(data);
    std::vector<PurchaseImportRow> out;
    out.reserve(data.rows.size());
    KvRowErrors errors;
    QStringList problems;
    for (int r = 0; r < int(data.rows.size()); ++r) {
        PurchaseImportRow read;
        problems.clear();
        read.row = piImportRow(data, layout, data.rows.at(r), r, &problems);
        // All problems of a row are joined into one entry, and reading goes on to the next row.
        if (!problems.isEmpty())
            errors.add(problems.join(QLatin1Char(' ')));
        // The fallback of 0 is for an unreadable quantity, which has already been reported above.
        read.qty = kvParseNum(kvs(at(read.row, "qty"))).value_or(JsonNumber(0));
        read.sheetRow = data.sheetRow(r);
        // The code is tried first, and the barcode only when the code found nothing. Since ids are
        // in the lookup, a code cell may also hold an item's id.
        for (const char *key : {"code", "barcode"}) {
            const QString k = kvs(at(read.row, key)).toLower();
            if (!read.item && !k.isEmpty() && lookup.contains(k))
                read.item = &items[lookup.value(k)];
        }
        out.push_back(std::move(read));
    }
    errors.throwIfAny();
    return out;
}

JsonNumber purchaseMergedCost(const JsonNumber &qtyBefore, const JsonNumber &costBefore, const JsonNumber &qtyAdded,
                              const std::optional<JsonNumber> &costAdded)
{
    const double total = qtyBefore.toDouble() + qtyAdded.toDouble();
    // Without a positive new cost the old one stands, even though the quantity grows.
    if (!costAdded || !(costAdded->toDouble() > 0) || !(total > 0))
        return costBefore;
    // The average is weighted by quantity: 10 at 100 plus 5 at 130 give 1650 / 15 = 110.
    const double value = (qtyBefore.toDouble() * costBefore.toDouble() + qtyAdded.toDouble() * costAdded->toDouble()) / total;
    // Whole results are kept as integers. The limit stays under 2^53 (about 9.007e15), up to which
    // a double holds every whole number exactly.
    if (value == std::floor(value) && std::abs(value) < 9e15)
        return JsonNumber(qint64(value));
    return JsonNumber(value);
}

namespace {

// The separator keeps the parts apart: without it, item "1" with lot "23" and item "12" with lot
// "3" would share a key. The expiry is compared as trimmed text, so two spellings of one date make
// two lines.
QString piMergeKey(const QString &itemId, const QString &lotForm, const QString &exp)
{
    return itemId + QChar(0x1f) + lotForm + QChar(0x1f) + exp.trimmed();
}

} // namespace

QString purchaseMergeKey(const QString &itemId, const QString &lot, const QString &exp)
{
    // The lot is put in comparison form here; purchasePlanImport passes a form it has cached, and
    // both ways must give the same key.
    return piMergeKey(itemId, purchaseMatchText(lot), exp);
}

void purchaseMergeRow(KvDocLine &line, const JsonNumber &qty, const std::optional<JsonNumber> &cost)
{
    // Both inputs are read before either is set, because the average needs the quantity from
    // before the merge. A blank or unreadable input counts as 0. A line of 4 at 50 merged with 6
    // at 100 becomes 10 at 80.
    const JsonNumber q0 = kvParseNum(line.qty()->text()).value_or(JsonNumber(0));
    const JsonNumber c0 = kvParseNum(line.cost()->text()).value_or(JsonNumber(0));
    // Two whole quantities are added as integers, so large ones lose no digits to a double.
    const JsonNumber total = q0.isWhole() && qty.isWhole() ? JsonNumber(q0.toInt() + qty.toInt())
                                                           : JsonNumber(q0.toDouble() + qty.toDouble());
    line.qty()->setText(kvNumText(total));
    line.cost()->setText(kvNumText(purchaseMergedCost(q0, c0, qty, cost)));
}

namespace {

// A row of no item: a line of its own with the row's texts, kept for the matching dialog.
std::unique_ptr<KvDocLine> piUnmatchedLine(const Json &row, const JsonNumber &qty, bool isReturn, const QString &stockType)
{
    Json item = Json::object();
    item["id"] = "";
    for (const char *key : {"name", "code", "barcode", "unit"})
        item[key] = piText(kvs(at(row, key)));
    const QString cost = kvs(at(row, "cost"));
    item["cost"] = kvParseNum(cost).value_or(JsonNumber(0)).toJson();
    item["_unmatched"] = true;
    // The item above holds only a few fields; the full row travels with it so that lot, dates,
    // brand and prices are still there when the row is matched or made into a new item.
    item["_excel"] = row;
    KvDocLine::Options options;
    options.initialCost = kvParseNum(cost);
    options.initialUnit = kvs(at(row, "unit"));
    if (!isReturn) {
        options.lot = kvs(at(row, "lot"));
        options.mfg = kvs(at(row, "mfg"));
        options.exp = kvs(at(row, "expiry"));
    }
    auto line = std::make_unique<KvDocLine>(std::make_shared<const Json>(std::move(item)), stockType, qty, options);
    // The item's cost is 0 when the row gives none; clearing the input shows it as missing and not
    // as a price of 0.
    if (!options.initialCost)
        line->cost()->setText(QString());
    return line;
}

} // namespace

PurchaseImportPlan purchasePlanImport(const std::vector<PurchaseImportRow> &rows, bool isReturn, const QString &stockType)
{
    PurchaseImportPlan plan;
    // Maps a merge key to a position in plan.groups, which stays right while the list grows.
    QHash<QString, size_t> groupOf;
    // A long file repeats its batches and items: each batch's comparison form is made once, and the
    // lines of one item share one copy of it.
    KvRowErrors errors;
    QHash<QString, QString> lotForms;
    QHash<const Json *, std::shared_ptr<const Json>> itemCopies;
    for (const PurchaseImportRow &read : rows) {
        const Json &row = read.row;
        try {
            if (!read.item) {
                // The key is empty and not entered in groupOf, so two unmatched rows stay two
                // lines even when their texts are equal.
                plan.groups.push_back({QString(), piUnmatchedLine(row, read.qty, isReturn, stockType), {}});
            } else {
                const QString cost = kvs(at(row, "cost"));
                const std::optional<JsonNumber> c = cost.isEmpty() ? std::nullopt : kvParseNum(cost);
                // A return ignores batch and dates, so its rows merge by item alone.
                const QString lot = isReturn ? QString() : kvs(at(row, "lot"));
                const QString mfg = isReturn ? QString() : kvs(at(row, "mfg"));
                const QString exp = isReturn ? QString() : kvs(at(row, "expiry"));
                auto form = lotForms.constFind(lot);
                if (form == lotForms.cend())
                    form = lotForms.insert(lot, purchaseMatchText(lot));
                const QString key = piMergeKey(kvs(at(*read.item, "id")), *form, exp);
                if (const auto found = groupOf.constFind(key); found != groupOf.cend()) {
                    PurchaseImportGroup &group = plan.groups[*found];
                    // The line shows the merged result while group.rows keeps each row's own
                    // quantity and cost. The manufacturing date is not part of the key, so the
                    // first row's date stays.
                    purchaseMergeRow(*group.line, read.qty, c);
                    group.rows.emplace_back(read.qty, c);
                } else {
                    std::shared_ptr<const Json> item;
                    if (const auto copy = itemCopies.constFind(read.item); copy != itemCopies.cend()) {
                        item = *copy;
                    } else {
                        Json own = *read.item;
                        // The key is removed from the shared copy only; the caller's item is left
                        // as it was.
                        own.erase("_picked_unit");
                        item = itemCopies.insert(read.item, std::make_shared<const Json>(std::move(own))).value();
                    }
                    KvDocLine::Options options;
                    options.initialCost = c ? *c : kvn(at(*item, "cost"));
                    options.lot = lot;
                    options.mfg = mfg;
                    options.exp = exp;
                    PurchaseImportGroup group{key, std::make_unique<KvDocLine>(std::move(item), stockType, read.qty, options), {}};
                    group.rows.emplace_back(read.qty, c);
                    // The size before the push is the position the group is about to take, so this
                    // line must come first.
                    groupOf.insert(key, plan.groups.size());
                    plan.groups.push_back(std::move(group));
                }
            }
            // Counts rows and not lines: three rows merged into one line add 3, and unmatched rows
            // count too.
            ++plan.loaded;
        } catch (const std::exception &e) {
            const QString code = kvs(at(row, "code"));
            // The two texts go in through one arg call, so a "%1" inside a code or message is not
            // replaced.
            errors.add(QStringLiteral("Dòng %1: %2 (%3).")
                           .arg(read.sheetRow)
                           .arg(code.isEmpty() ? kvs(at(row, "name")) : code, QString::fromUtf8(e.what())));
        }
    }
    errors.throwIfAny();
    return plan;
}

QList<int> purchaseMatchCandidates(const Json &items, const QString &rowName)
{
    QList<QPair<double, int>> scored;
    for (int i = 0; i < int(items.size()); ++i) {
        const double s = purchaseSimilarity(kvs(at(items[i], "name")), rowName);
        // With equal weight on all words, 1 shared of 3 (0.33) is dropped and 2 of 5 (0.4) is
        // kept.
        if (s >= 0.35)
            scored.append({s, i});
    }
    // A stable sort leaves items of equal score in their order in `items`. The result holds at
    // most six positions in that array, best first.
    std::stable_sort(scored.begin(), scored.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<int> out;
    for (qsizetype i = 0; i < scored.size() && i < 6; ++i)
        out << scored[i].second;
    return out;
}

Json purchaseNewItemBody(const Json &row, const QString &warehouseId)
{
    // A null value stays null in the body, whereas an empty cell is sent as an empty text.
    const auto text = [&](const char *key) -> Json {
        const Json &v = at(row, key);
        return v.is_null() ? Json(nullptr) : piText(kvs(v));
    };
    // Blank or unreadable numbers become 0, which is why piImportRow reports a bad price before it
    // gets this far.
    const auto number = [&](const char *key) { return kvParseNum(kvs(at(row, key))).value_or(JsonNumber(0)).toJson(); };
    Json body = Json::object();
    body["code"] = text("code");
    body["barcode"] = text("barcode");
    body["name"] = text("name");
    body["brand"] = text("brand");
    body["category"] = text("category");
    body["unit"] = text("unit");
    body["cost"] = number("cost");
    body["price"] = number("price");
    body["price_pre_tax"] = number("price_pre_tax");
    body["vat"] = number("vat");
    body["warehouse_id"] = piText(warehouseId);
    // The row's quantity is not sent as stock; the new item starts at 0.
    body["opening_stock"] = 0;
    // Either a lot or an expiry turns on batch tracking, but only an expiry makes expiry required:
    // a row with lot "A1" and no expiry gives true here and false below.
    body["track_lot"] = !kvs(at(row, "lot")).isEmpty() || !kvs(at(row, "expiry")).isEmpty();
    body["expiry_required"] = !kvs(at(row, "expiry")).isEmpty();
    return body;
}
