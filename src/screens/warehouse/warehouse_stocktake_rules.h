#pragma once
// The stocktake's rules without a view: the table a person pastes (or a file gives) turned into count
// lines, the count file's columns, the dates typed as d/m/yyyy, the body lines of a save, and the
// signature that tells whether the form holds unsaved work.
//
// A pasted row is: code or barcode, counted quantity, then groups of three cells (batch, expiry,
// quantity), one group per batch. A file row is read cell by cell into the same layout and never goes
// through text again, so a cell holding "|", a tab or a line break stays one cell.
#include "utils/json.h"
#include "utils/json_read.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct KvSpreadsheetData;

struct WhStocktakeImportLine {
    Json item;                      // the catalogue entry the row's code found
    std::optional<JsonNumber> qty;  // none: the count is left for the person to type
    QString lot;
    QString exp;
};

struct WhStocktakeImport {
    QList<WhStocktakeImportLine> lines;
    QStringList notFound; // codes as written, in row order
};

// The rows of cells of a pasted table: blank and rule rows ("|---|---|") left out; cells split at "|"
// (outer empty cells dropped), else at tabs, else at commas.
QList<QStringList> whStocktakeSplitPaste(const QString &text);

// The count lines of rows in the paste layout: header rows and rows without a code skipped; a code
// matches an item's code first, then a barcode no code took (both without case).
WhStocktakeImport whStocktakeApplyRows(const QList<QStringList> &rows, const Json &items);

// Checks the count file's columns (throws KvImportException) and gives its data rows in the paste
// layout: code (or barcode), count, then two batch groups. A counted 0 stays "0"; only an empty cell
// is an empty count. A count that is not a number throws, naming its row and column.
QList<QStringList> whStocktakeFileRows(const KvSpreadsheetData &data);

// The toast after an import (translated): "Đã thêm N dòng kiểm", or with the first five codes not found.
QString whStocktakeImportMessage(int added, const QStringList &notFound);

// The text of a count that reads back as the same number: 1.234 kg is "1.2340", since "1.234" typed
// reads as 1234 (a thousands dot).
QString whStocktakeCountText(const JsonNumber &value);

// A date typed d/m/yyyy as yyyy-mm-dd; any other text (a date the server sent, or a wrong one, which
// the server refuses with its reason) trimmed as it is.
QString whStocktakeIsoDate(const QString &text);

// One form line as the rules read it.
struct WhStocktakeLineText {
    Json itemId;
    QString stockType;
    QString counted;
    QString lot;
    QString exp;
};

// The lines a save sends: those whose count reads as a number of 0 or more, with the batch and the
// expiry (as yyyy-mm-dd) only when given.
Json whStocktakeBodyLines(const QList<WhStocktakeLineText> &lines);

// The form's signature: warehouse, trimmed note, then per line id|count|batch|expiry as typed.
QString whStocktakeSignature(const QString &warehouseId, const QString &note, const QList<WhStocktakeLineText> &lines);

// The lines another save changed, by the item's code (else barcode, else id) with its batch: lines
// whose count differs, and lines added or removed, comparing two copies of a count's lines (item and
// batch make a line's key). In the order of the newer copy, removed ones last; each once.
QStringList whStocktakeChangedLines(const Json &before, const Json &after);

// A line's difference: counted − what the warehouse holds of it (the item's stock, or for a line with a
// batch that batch's quantity, 0 for a batch it does not hold); none while the count is not one a save
// sends.
std::optional<double> whStocktakeDelta(const QString &counted, double held);

// The key of a batch among a warehouse's batches: the item's id and the batch as written, trimmed.
QString whStocktakeLotKey(const QString &itemId, const QString &lot);

// One form line as the balance reads it.
struct WhStocktakeBookLine {
    QString itemId;
    QString counted;
    QString lot;
    double stock = 0;   // the item's
    double lotHeld = 0; // the batch's, for a line with one
};

// What "Hoàn thành" books on the items' stock, as the server balances a count: an item with lines
// without a batch goes to the sum of those counts; an item counted only by batches moves by their
// differences. Lines whose count a save does not send book nothing.
double whStocktakeBookedTotal(const QList<WhStocktakeBookLine> &lines);
