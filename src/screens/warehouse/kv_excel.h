#pragma once
// The spreadsheet kit of the warehouse and purchasing document forms: reading an XLSX workbook's first
// sheet or a CSV text into a header row and rows of cell texts, finding columns by their accepted
// header names with checks that stop an import with an exact message, archiving the file in the
// server's document library before its rows are applied, and the template workbooks and the export.
#include "utils/json.h"
#include "utils/json_read.h"
#include "utils/xlsx_reader.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class ApiServiceDocumentsApi;
class ApiServiceWarehouseApi;
class RequestKey;

// An import stopped for a reason the user can fix in the file; the message alone, in Vietnamese, not
// translated (the forms show it after their own "Không đọc được file: ").
class KvImportException : public std::exception
{
public:
    explicit KvImportException(QString message) : message(std::move(message)), m_utf8(this->message.toUtf8()) {}
    const char *what() const noexcept override { return m_utf8.constData(); }
    QString toString() const { return message; }
    QString message;

private:
    QByteArray m_utf8;
};

// The bad rows of one file, gathered so that an import names them all and adds nothing: an import is
// whole or nothing, or a corrected file would add again the rows a failed one kept.
class KvRowErrors
{
public:
    void add(QString message) { m_messages.append(std::move(message)); }
    bool isEmpty() const { return m_messages.isEmpty(); }
    // Throws KvImportException naming the first few when there are any.
    void throwIfAny() const;

private:
    QStringList m_messages;
};

// Trimming of imported texts: white space and U+FEFF at both ends.
QString kvTrim(const QString &text);

// The form in which headers are compared: lower case, runs of anything but a-z, 0-9 and the
// Vietnamese letters (U+00E0..U+1EF9) as one blank, runs of white space as one blank. No final trim:
// "VAT (%)" is "vat " and does not equal "vat".
QString kvNormalizeHeader(const QString &text);

// The bounds of a CSV file, the same as a workbook's: its size before it is read, the rows holding a
// value and rows x columns while it is split.
struct KvCsvLimits {
    qint64 maxBytes = ZipLimits{}.maxEntryBytes;
    int maxRows = XlsxLimits{}.maxRows;
    qint64 maxGridCells = XlsxLimits{}.maxGridCells;
};

struct KvSpreadsheetData {
    QStringList headers;
    QList<QStringList> rows; // data rows after the header row; rows of blanks left out
    // Each data row's number in the sheet or CSV text (the header row is 1), so that messages name
    // the row a person sees; empty for data made in code, where row i is i + 2.
    QList<int> sheetRows;
    // Each data row's cells that the file stores as numbers, by column: taken as they are, never
    // read back through their text ("1.234" stored as a number is 1.234, typed it is 1234).
    QList<QHash<int, JsonNumber>> numbers;
    int blankRows = 0; // rows of blanks left out between the header row and the last data row
    QString fileName;
    QByteArray bytes;

    int column(const QStringList &accepted) const;
    QList<int> columns(const QStringList &accepted) const;
    QString cell(const QStringList &row, const QStringList &accepted) const;
    // Each throws KvImportException with the message a user can act on.
    int requireColumn(const QStringList &accepted, const QString &label) const;
    void requireAny(const QList<QStringList> &lists, const QString &label) const;
    void validateHeaders() const;
    // The sheet row number of data row `rowIndex` (from 0).
    int sheetRow(qsizetype rowIndex) const;
    // The number in a cell: a numeric cell as stored, a text by the typing rules (kvParseNum); none
    // for an empty cell or a text that is not a number.
    std::optional<JsonNumber> numberAt(qsizetype rowIndex, int column) const;
    // The number in the row's cell of the one matching column; `rowIndex` counts data rows from 0.
    // Not required: an empty cell is 0. Text that is not a number always fails, naming row, column
    // and value.
    JsonNumber numberCell(const QStringList &row, int rowIndex, const QStringList &accepted, const QString &label,
                          bool required = true) const;
    // "Dòng <sheet row>, cột <n> (<header>)": where a message points.
    QString where(qsizetype rowIndex, int column) const;
    // The header comparison forms, made once when the file is read (kvNormalizeHeader).
    void indexHeaders();

private:
    QStringList m_headerKeys;
};

// The rows of a delimited text: the delimiter (tab, ";" or ",") from the first non-blank line, quotes
// as spreadsheets write them, rows of blanks left out; `recordNumbers` gets each kept row's record
// number (1-based, blank records counted). Unclosed quotes throw KvImportException; more rows or
// cells than `limits` allow throw SpreadsheetFileError.
QList<QStringList> kvSplitDelimited(const QString &text, QList<int> *recordNumbers = nullptr,
                                    const KvCsvLimits &limits = {});

// The text an import reads from a workbook cell: dates as dd/MM/yyyy, integers padded to a "000..."
// format, whole reals without fraction, formulas as their text (a quoted text or a number as itself).
QString kvCellText(const XlsxCell &cell);

// The workbook with custom number formats that reuse identifiers below 164 moved to free identifiers
// from 164 up, every reference with them; the bytes unchanged when there are none or no styles part.
// Throws SpreadsheetFileError for bytes that are not a sound ZIP archive.
QByteArray kvRepairLegacyNumberFormats(const QByteArray &bytes);

XlsxWorkbook kvDecodeSpreadsheet(const QByteArray &bytes);

// CSV by the name's ".csv" ending (any case), else XLSX. Throws KvImportException or, for a file
// that cannot be read at all, SpreadsheetFileError. Pure work: safe off the UI thread.
KvSpreadsheetData kvSpreadsheetDataFromBytes(const QByteArray &bytes, const QString &fileName);
// The same on a worker thread, so a large file never stalls the UI; failures arrive as exceptions.
QCoro::Task<KvSpreadsheetData> kvReadSpreadsheet(QByteArray bytes, QString fileName);

// Lets the user pick an ".xlsx" or ".csv" file and reads it (headers checked); none when cancelled.
QCoro::Task<std::optional<KvSpreadsheetData>> kvPickSpreadsheetData();

// Archives the imported file in the document library and gives the server's reply. `key` keeps one
// request key for the retries of one file while an upload's outcome is unknown.
QCoro::Task<Json> kvArchiveImportFile(ApiServiceDocumentsApi &docs, const KvSpreadsheetData &data,
                                      QString sourceScreen, RequestKey *key = nullptr);

// Archives the file, then runs `import` unless the archived document was already applied to this
// form (`archivedIds`, shared with the form so that a form closed meanwhile leaves nothing dangling);
// records the document only after the import succeeded.
QCoro::Task<> kvArchiveThenImport(ApiServiceDocumentsApi &docs, KvSpreadsheetData data,
                                  std::shared_ptr<QSet<QString>> archivedIds,
                                  std::function<QCoro::Task<>()> import, QString sourceScreen,
                                  RequestKey *key = nullptr);

enum class KvTemplateKind { stocktake, purchaseIn, issue };

struct KvSheetTable {
    QString fileName;
    QStringList headers;
    QList<QStringList> rows;
};

// The template of a kind; `priceBooks` (server objects) add purchase-price columns to purchaseIn,
// except the general price "default".
KvSheetTable kvTemplateTable(KvTemplateKind kind, const Json &priceBooks = Json::array());

// The path with ".xlsx" added unless it already ends so, in any case.
QString kvWithXlsxExtension(const QString &path);

// Asks where to save (title, suggested name); none when the user cancels.
using KvSavePathAsk = std::function<QCoro::Task<std::optional<QString>>(QString title, QString suggestedName)>;

// The system's save dialog for workbooks ("xlsx").
KvSavePathAsk kvSaveDialog();

// Writes the template of `kind` where the user chooses and gives where it went; none when cancelled.
// purchaseIn reads the price books first; a failed read gives a template without their columns. A
// dialog that cannot open or a file that cannot be written throws SpreadsheetFileError saying why.
QCoro::Task<std::optional<QString>> kvSaveTemplate(ApiServiceWarehouseApi &warehouse, KvTemplateKind kind,
                                                   KvSavePathAsk ask);
// Writes a table of texts (bold header row) where the user chooses; as kvSaveTemplate.
QCoro::Task<std::optional<QString>> kvExportXlsx(QString suggestedName, QStringList headers, QList<QStringList> rows,
                                                 KvSavePathAsk ask);
