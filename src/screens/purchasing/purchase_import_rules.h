#pragma once
// Reading a supplier's spreadsheet into purchase lines: the columns found by their accepted headers
// (with one price column per price book), each row as texts with its warnings, the comparison form
// of names and batch numbers, the name similarity that proposes items for a code that matched
// none, the cost of two rows merged, and the body that creates an item from a row.
#include "models/kv_doc_line.h"
#include "utils/json.h"
#include "utils/json_read.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct KvSpreadsheetData;

// Lower case, trimmed; runs of anything but a-z, 0-9 and the Vietnamese letters as one blank.
QString purchaseMatchText(const QString &text);

// Words shared over words of either name (0 when either has none).
double purchaseSimilarity(const QString &itemName, const QString &rowName);

// Throws KvImportException: doubled headers, no code/barcode/name column, no single quantity column.
void purchaseCheckImportHeaders(const KvSpreadsheetData &data);

// One data row (`rowIndex` from 0) as an object of texts: code, barcode, name, brand, category,
// unit, qty, cost, price, price_pre_tax, vat, lot, mfg, expiry and "price_book:<book>" per price-book
// column. `problems` gets what is wrong in it, each naming its sheet row and column: a quantity that
// is not a number above 0, a cost or price given that is not a number of 0 or more.
Json purchaseImportRow(const KvSpreadsheetData &data, const QStringList &row, int rowIndex, QStringList *problems = nullptr);

// One data row read for the import: its texts (purchaseImportRow), its quantity, its sheet row and
// the item its code, else its barcode, names (in the items it was looked up in, not a copy: a long
// file names each item many times), none when neither does.
struct PurchaseImportRow {
    Json row;
    JsonNumber qty;
    int sheetRow = 0;
    const Json *item = nullptr;
};

// Every data row of the file read and looked up in `items` (code, barcode and id, lower case; a later
// item takes a shared key), which the rows point into. A file is taken whole or not at all: any row's
// problem throws KvImportException naming them all, or a corrected file would add again the rows a
// failed one kept. A code of no item is no problem: its row waits for its item to be matched. Pure: a
// long file is read on a worker thread.
std::vector<PurchaseImportRow> purchaseReadImportRows(const KvSpreadsheetData &data, const Json &items);

// The unit cost after q at c joins Q at C: the weighted cost; C unchanged without a usable c or when
// the quantities add up to nothing (no division by zero).
JsonNumber purchaseMergedCost(const JsonNumber &qtyBefore, const JsonNumber &costBefore, const JsonNumber &qtyAdded,
                              const std::optional<JsonNumber> &costAdded);

// Lines of one item, batch and expiry merge on import; this is their shared key.
QString purchaseMergeKey(const QString &itemId, const QString &lot, const QString &exp);

// One more row of the line's item, batch and expiry: the quantities add up, the cost is weighted.
void purchaseMergeRow(KvDocLine &line, const JsonNumber &qty, const std::optional<JsonNumber> &cost);

// The lines a file's rows make, as if the form had none: one per item, batch and expiry with its
// rows merged in, one per row of no item (red until matched), in the order of their first rows.
// `rows` keeps each row's quantity and cost, to merge into a line the form already has instead.
struct PurchaseImportGroup {
    QString key; // purchaseMergeKey; empty for a row of no item, which merges with nothing
    std::unique_ptr<KvDocLine> line;
    std::vector<std::pair<JsonNumber, std::optional<JsonNumber>>> rows;
    double total = 0; // the line's total once made (filled where it is made)
    bool unmatched = false; // the line has no item of the warehouse (filled where it is made)
};
struct PurchaseImportPlan {
    std::vector<PurchaseImportGroup> groups;
    int loaded = 0;
};

// Pure: a long file is planned on a worker thread (its lines' inputs then live there until moved).
// A row whose line cannot be made throws KvImportException, naming every such row: whole or nothing.
// A return takes no batch or dates; `stockType` is the lines' ("sku" or "inventory").
PurchaseImportPlan purchasePlanImport(const std::vector<PurchaseImportRow> &rows, bool isReturn, const QString &stockType);

// The item indexes of `items` to offer for a row's name: similarity 0.35 or more, best first, six.
QList<int> purchaseMatchCandidates(const Json &items, const QString &rowName);

// The body that creates an SKU or inventory item from an imported row.
Json purchaseNewItemBody(const Json &row, const QString &warehouseId);
