#pragma once
// Transfers and internal use: the rules of their list and form that are more than layout. A transfer
// is stored as its outgoing lines (negative) and its incoming lines (positive), so its line count and
// value are counted once by halving them and its detail lists only the outgoing lines.
#include "utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct KvSpreadsheetData;

enum class WhDocType { transfer, internalUse };

// Vietnamese source texts (translated where shown) and the server's type.
QString whDocTitle(WhDocType kind);
QString whDocCodeLabel(WhDocType kind);
QString whDocTypeValue(WhDocType kind);

// The documents that match a search: every blank-separated word of the folded query occurs in the
// folded code, id, note and reason; a query of blanks matches all.
bool whDocMatches(const Json &doc, const QString &query);
// A list row's line count and value: a transfer's halved (line count rounded up).
qint64 whDocLineCount(const Json &doc, WhDocType kind);
double whDocValue(const Json &doc, WhDocType kind);
// The lines a detail lists: a transfer's outgoing ones only.
QList<Json> whDocShownLines(const Json &detail, WhDocType kind);

// Where a new form starts: the current warehouse when listed, else the first; for a transfer the
// first other warehouse as the target.
struct WhDocDefaults {
    std::optional<QString> from;
    std::optional<QString> to;
};
WhDocDefaults whDocDefaults(const QList<Json> &warehouses, const QString &currentId, WhDocType kind);
// A source counts as retail (its items are SKUs) when its warehouse is "retail" or is not listed.
bool whDocRetailSource(const QList<Json> &warehouses, const std::optional<QString> &from);

// The "not found" part of an import's report: the first five codes, "…" after them when more.
QString whDocMissingCodes(const QStringList &codes);

// A document whose earlier press turned out to have landed (with the presses before it, it moved
// `landed`: base quantities by "stock_type|item_id"), against the document pressed now. There is no
// update route: a document of what is still missing is sent only when the warehouses are the same
// and no line asks for less than moved; anything else cannot be put right by sending more.
struct WhDocRest {
    bool sameWarehouses = true;
    bool asksLess = false;
    std::optional<Json> rest; // the body of the missing quantities; none: nothing more goes
};
WhDocRest whDocRest(const Json &landed, const Json &landedBody, const Json &now);
// `landed` with the lines of a body that landed added to it.
Json whDocLanded(Json landed, const Json &body);

// A transfer or internal-use file read against the source's items: one row per line to add, or
// nothing when any row is bad (a quantity that is not a number above 0, a code not among the items):
// then KvImportException names every bad row by its sheet row. Rows without code and barcode are
// left out. Pure work: safe off the UI thread.
struct WhDocImportRow {
    qsizetype item = -1; // index into the items
    JsonNumber qty;
    QString lot;
    QString exp;
};
QList<WhDocImportRow> whDocReadImport(const KvSpreadsheetData &data, const Json &items);
