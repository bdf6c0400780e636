#pragma once
// Reading a supplier's spreadsheet into purchase lines: the columns found by their accepted headers
// (with one price column per price book), each row as texts with its warnings, the comparison form
// of names and batch numbers, the name similarity that proposes items for a code that matched
// none, the cost of two rows merged, and the body that creates an item from a row.
#include "utils/json.h"
#include "utils/json_read.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct KvSpreadsheetData;

// Lower case, trimmed; runs of anything but a-z, 0-9 and the Vietnamese letters as one blank.
QString purchaseMatchText(const QString &text);

// Words shared over words of either name (0 when either has none).
double purchaseSimilarity(const QString &itemName, const QString &rowName);

// Throws KvImportException: doubled headers, no code/barcode/name column, no single quantity column.
void purchaseCheckImportHeaders(const KvSpreadsheetData &data);

// One data row (`rowIndex` from 0) as an object of texts: code, barcode, name, brand, category,
// unit, qty, cost, price, price_pre_tax, vat, lot, mfg, expiry, "price_book:<book>" per price-book
// column, and _warning (joined) when the row has warnings.
Json purchaseImportRow(const KvSpreadsheetData &data, const QStringList &row, int rowIndex);

// One data row read for the import: its texts (purchaseImportRow), its quantity (the parsed one when
// above 0, else 0) and the item its code, else its barcode, names (a copy), none when neither does.
struct PurchaseImportRow {
    Json row;
    JsonNumber qty;
    std::optional<Json> item;
};

// Every data row of the file read and looked up in `items` (code, barcode and id, lower case; a later
// item takes a shared key). Pure: a long file is read on a worker thread.
std::vector<PurchaseImportRow> purchaseReadImportRows(const KvSpreadsheetData &data, const Json &items);

// The unit cost after q at c joins Q at C: the weighted cost; C unchanged without a usable c or when
// the quantities add up to nothing (no division by zero).
JsonNumber purchaseMergedCost(const JsonNumber &qtyBefore, const JsonNumber &costBefore, const JsonNumber &qtyAdded,
                              const std::optional<JsonNumber> &costAdded);

// The item indexes of `items` to offer for a row's name: similarity 0.35 or more, best first, six.
QList<int> purchaseMatchCandidates(const Json &items, const QString &rowName);

// The body that creates an SKU or inventory item from an imported row.
Json purchaseNewItemBody(const Json &row, const QString &warehouseId);
