/*
 * Reads CSV and xlsx files into one table form, KvSpreadsheetData, and writes tables out as xlsx.
 * File bytes are decoded on a thread-pool worker, and an exception travels back inside the result
 * to be rethrown where the caller awaits. The table keeps header texts, row texts, stored numbers
 * and sheet row numbers side by side, so a lookup by normalized header can name the place of a bad
 * cell. It also keeps the raw bytes, which the archive step uploads before an import runs.
 * Templates and exports share one path: ask for a place, build the workbook, replace the file.
 */
#include "kv_excel.h"

#include "l10n.h"
#include "platform/machine_interfaces.h"
#include "api_client.h"
#include "services/api/documents_api.h"
#include "services/api/warehouse_api.h"
#include "services/save_guard.h"
#include "utils/kv_numbers.h"
#include "utils/xlsx_writer.h"
#include "utils/zip_archive.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QThreadPool>
#include <qcoro/qcorofuture.h>

#include <cmath>
#include <map>
#include <set>

namespace {

QString quoted(const QString &text) { return u'"' + text + u'"'; }

QString ambiguousMessage(const KvSpreadsheetData &data, const QList<int> &cols, const QString &label)
{
    QStringList parts;
    for (int c : cols)
        parts << data.headers.at(c) + QStringLiteral(" [cột ") + QString::number(c + 1) + u']';
    return QStringLiteral("Nhiều cột cùng ánh xạ vào ") + quoted(label) + QStringLiteral(": ")
           + parts.join(QStringLiteral(", ")) + u'.';
}

// An empty list counts as blank too, as does a row holding just spaces or byte order marks, since
// kvTrim decides.
bool isBlank(const QStringList &row)
{
    return std::all_of(row.begin(), row.end(), [](const QString &f) { return kvTrim(f).isEmpty(); });
}

QStringList trimmedAll(QStringList row)
{
    for (QString &f : row)
        f = kvTrim(f);
    return row;
}

// Thrown untranslated on the worker and recognised by its text in takeResult, so both places must
// use this one constant.
const QString kNoSheet = QStringLiteral("File không có sheet nào");

// The header is the first record that is not blank, because kvSplitDelimited has already dropped
// the blank ones. That also leaves at least one named column after the trailing empty headers are
// cut.
KvSpreadsheetData readCsv(const QByteArray &bytes, const KvCsvLimits &limits = {})
{
    if (bytes.size() > limits.maxBytes)
        throw SpreadsheetFileError(QStringLiteral("Bảng tính quá lớn, không đọc được."));
    // Stateless makes a multi-byte character cut off at the end of the file an error, instead of a
    // remainder held for a next chunk.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw KvImportException(QStringLiteral("File CSV không phải văn bản UTF-8 hợp lệ."));
    QList<int> records;
    QList<QStringList> rows = kvSplitDelimited(text, &records, limits);
    if (rows.isEmpty())
        throw KvImportException(QStringLiteral("File CSV không có dữ liệu."));
    KvSpreadsheetData data;
    data.headers = trimmedAll(rows.first());
    // Cells past the last header belong to no column.
    qsizetype width = data.headers.size();
    // Only empty headers at the right end go: "Mã,,Tên,," keeps three columns, the middle one
    // unnamed, so later cells stay under their own header.
    while (width > 0 && data.headers.at(width - 1).isEmpty())
        --width;
    data.headers.resize(width);
    data.rows.reserve(rows.size() - 1);
    data.sheetRows.reserve(rows.size() - 1);
    for (qsizetype i = 1; i < rows.size(); ++i) {
        QStringList row = std::move(rows[i]);
        // Cut before the blank check, so a row with text only to the right of the last header is
        // dropped as blank.
        if (row.size() > width)
            row.resize(width);
        if (isBlank(row))
            continue;
        data.rows.append(trimmedAll(std::move(row)));
        data.sheetRows.append(records.at(i));
    }
    // One empty hash per row: CSV has no numeric cells, so number lookups fall through to the
    // cell's text.
    data.numbers.resize(data.rows.size());
    // Blank records between the header and the last kept row. With the header in record 1 and data
    // in records 3 and 5, this is 5 - 1 - 2 = 2. Blank records after the last data row are not
    // counted.
    if (!data.sheetRows.isEmpty())
        data.blankRows = data.sheetRows.last() - records.first() - int(data.rows.size());
    data.indexHeaders();
    return data;
}

// Reads the first sheet alone. A sheet with no used rows gives an empty table without headers
// rather than an error, so the complaint comes later, from the first required column.
KvSpreadsheetData readXlsx(const QByteArray &bytes)
{
    const XlsxWorkbook book = kvDecodeSpreadsheet(bytes);
    if (book.sheetNames().isEmpty())
        throw KvImportException(kNoSheet);
    const XlsxSheet sheet = book.sheet(0);
    KvSpreadsheetData data;
    if (sheet.usedRows == 0)
        return data;
    // Cells past the header row's last cell belong to no column: a stray cell far to the right widens
    // nothing.
    int width = 0;
    if (const auto header = sheet.cells.constFind(1); header != sheet.cells.cend())
        for (auto c = header->cbegin(); c != header->cend(); ++c)
            if (c.key() >= 1 && c.key() <= sheet.usedColumns)
                width = std::max(width, c.key());
    // A blank header row names no column: the import stops at its first required one.
    if (width == 0)
        width = sheet.usedColumns;
    // A row's texts from its cells in place, the columns it lacks empty; its numeric cells as numbers.
    const auto texts = [&sheet, width](int row, QHash<int, JsonNumber> *numbers) {
        QStringList out(width);
        const auto cells = sheet.cells.constFind(row);
        if (cells != sheet.cells.cend())
            for (auto c = cells->cbegin(); c != cells->cend(); ++c) {
                if (c.key() < 1 || c.key() > width)
                    continue;
                // Sheet cells are keyed from column 1, the row's texts and numbers from 0, hence
                // the - 1. A whole real below 9e15 in size is stored as an integer, so 12.0
                // becomes 12 while 12.5 stays real. Dates, texts and formulas get no stored
                // number.
                const XlsxCell &cell = c.value();
                out[c.key() - 1] = kvCellText(cell);
                if (!numbers)
                    continue;
                if (cell.kind == XlsxCell::Integer)
                    numbers->insert(c.key() - 1, JsonNumber(cell.integer));
                else if (cell.kind == XlsxCell::Real && std::isfinite(cell.number))
                    numbers->insert(c.key() - 1, cell.number == std::floor(cell.number) && std::fabs(cell.number) < 9e15
                                                     ? JsonNumber(qint64(cell.number))
                                                     : JsonNumber(cell.number));
            }
        return out;
    };
    // The header row is the sheet's first row, even a blank one.
    data.headers = texts(1, nullptr);
    for (int r : sheet.rowNumbers()) {
        if (r <= 1)
            continue;
        QHash<int, JsonNumber> numbers;
        QStringList row = texts(r, &numbers);
        if (isBlank(row))
            continue;
        // rows, numbers and sheetRows grow together, so one index serves the three of them.
        // Skipping a row must skip it in each.
        data.rows.append(std::move(row));
        data.numbers.append(std::move(numbers));
        data.sheetRows.append(r);
    }
    // The header is row 1, so data in rows 2, 3 and 6 gives 6 - 1 - 3 = 2 blank rows. This takes
    // the last kept row to be the lowest on the sheet.
    if (!data.sheetRows.isEmpty())
        data.blankRows = data.sheetRows.last() - 1 - int(data.rows.size());
    data.indexHeaders();
    return data;
}

// Holds either the table or the exception that stopped the reading, so that a failure can cross
// threads as a plain value.
struct ReadResult {
    std::optional<KvSpreadsheetData> data;
    std::exception_ptr error;
};

// Runs work on the global pool. QPromise cannot be copied, so the task holds it through a shared
// pointer, which keeps it alive until finish(). Exceptions are caught inside the task because none
// may escape from a pool thread.
QFuture<ReadResult> readOffThread(std::function<KvSpreadsheetData()> work)
{
    auto promise = std::make_shared<QPromise<ReadResult>>();
    QFuture<ReadResult> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        ReadResult result;
        try {
            result.data = work();
        } catch (...) {
            result.error = std::current_exception();
        }
        // The result goes in before finish(), which wakes whoever awaits the future; a result
        // added afterwards would be lost.
        promise->addResult(std::move(result));
        promise->finish();
    });
    return future;
}

// Back on the UI thread: the one reader message that is shown translated.
KvSpreadsheetData takeResult(ReadResult result)
{
    if (result.error) {
        try {
            std::rethrow_exception(result.error);
        } catch (const KvImportException &e) {
            if (e.message == kNoSheet)
                throw KvImportException(t(kNoSheet));
            throw;
        }
    }
    // Reached only without an error, and then the worker has set data, so the dereference holds.
    return std::move(*result.data);
}

// Gives the written path, or nothing when the user cancels or the chosen path is empty. The
// parameters are taken by value because the coroutine is suspended while the dialog is open and
// must not refer to a caller's temporaries.
QCoro::Task<std::optional<QString>> writeTable(KvSheetTable table, QString title, KvSavePathAsk ask)
{
    const QString suggested = table.fileName;
    const std::optional<QString> chosen = co_await ask(title, suggested);
    if (!chosen || chosen->isEmpty())
        co_return std::nullopt;
    const QByteArray bytes = xlsxTextWorkbook(table.headers, table.rows);
    const QString path = kvWithXlsxExtension(*chosen);
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failure in any
    // of the three steps leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw SpreadsheetFileError(t(QStringLiteral("Không ghi được file: ")) + file.errorString());
    co_return QDir::toNativeSeparators(path);
}

} // namespace

// Call this after checking the rows and before importing one, as the combined text says that no
// row was loaded. No messages means a plain return, and a single message is thrown without the
// count.
void KvRowErrors::throwIfAny() const
{
    constexpr qsizetype kShown = 5;
    if (m_messages.isEmpty())
        return;
    if (m_messages.size() == 1)
        throw KvImportException(m_messages.first());
    // With seven messages the text starts with 7, shows the first five and ends in an ellipsis;
    // with five it has no ellipsis. arg() is applied to the literal alone, so a "%1" inside a
    // row's message stays untouched.
    QString text = QStringLiteral("%1 dòng lỗi, chưa nạp dòng nào: ").arg(m_messages.size())
                   + m_messages.mid(0, kShown).join(QStringLiteral(" "));
    if (m_messages.size() > kShown)
        text += QStringLiteral(" …");
    throw KvImportException(text);
}

// Also cuts U+FEFF, which isSpace() does not count as a space. Left in place, a byte order mark
// would stay glued to the first header and keep it from matching. Characters inside the text are
// kept.
QString kvTrim(const QString &text)
{
    qsizetype from = 0, to = text.size();
    const auto cut = [](QChar c) { return c.isSpace() || c == QChar(0xFEFF); };
    while (from < to && cut(text[from]))
        ++from;
    while (to > from && cut(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

// Lower case, with each run of characters outside a-z, 0-9 and the accented range turned into one
// space: "Mã_vạch" and "mã  vạch" both give "mã vạch". Trimming comes first, so closing
// punctuation leaves a space behind: "VAT (%)" gives "vat ". Compare a key only with another key
// made here.
QString kvNormalizeHeader(const QString &text)
{
    static const QRegularExpression other(QStringLiteral("[^a-z0-9\\x{00E0}-\\x{1EF9}]+"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString s = text.toLower().trimmed();
    s.replace(other, QStringLiteral(" "));
    s.replace(spaces, QStringLiteral(" "));
    return s;
}

// The lenient lookup: the leftmost match wins and -1 means none. Use requireColumn where two
// matching columns must be refused.
int KvSpreadsheetData::column(const QStringList &accepted) const
{
    const QList<int> all = columns(accepted);
    return all.isEmpty() ? -1 : all.first();
}

// Matches come in sheet order, not in the order of the accepted names, so an earlier name in the
// list has no priority over a later one.
QList<int> KvSpreadsheetData::columns(const QStringList &accepted) const
{
    QSet<QString> wanted;
    for (const QString &a : accepted)
        wanted.insert(kvNormalizeHeader(a));
    // The stored keys are used only while there is one per header; otherwise headers are
    // normalized on the spot. Equal counts do not show that the texts are unchanged, so call
    // indexHeaders() again after editing a header in place.
    const bool indexed = m_headerKeys.size() == headers.size();
    QList<int> out;
    for (qsizetype i = 0; i < headers.size(); ++i)
        if (wanted.contains(indexed ? m_headerKeys.at(i) : kvNormalizeHeader(headers.at(i))))
            out << int(i);
    return out;
}

void KvSpreadsheetData::indexHeaders()
{
    m_headerKeys.clear();
    m_headerKeys.reserve(headers.size());
    for (const QString &h : headers)
        m_headerKeys.append(kvNormalizeHeader(h));
}

// The row's 1-based number in the file, for messages. Without recorded numbers the header is taken
// as row 1, so index 0 becomes row 2.
int KvSpreadsheetData::sheetRow(qsizetype rowIndex) const
{
    return rowIndex < sheetRows.size() ? sheetRows.at(rowIndex) : int(rowIndex) + 2;
}

// Prefers the number stored by the sheet to its display text: the integer 7 formatted "000" has
// the text "007" but the stored number 7. An empty, missing or unreadable cell gives nothing
// instead of an error. rowIndex must be a valid index into rows.
std::optional<JsonNumber> KvSpreadsheetData::numberAt(qsizetype rowIndex, int column) const
{
    if (rowIndex < numbers.size())
        if (const auto n = numbers.at(rowIndex).constFind(column); n != numbers.at(rowIndex).cend())
            return *n;
    const QStringList &row = rows.at(rowIndex);
    const QString text = column >= 0 && column < row.size() ? kvTrim(row.at(column)) : QString();
    return text.isEmpty() ? std::nullopt : kvParseNum(text);
}

// Builds the "row, column (header)" part of an error, with the column counted from 1. A column
// without a header gives empty brackets.
QString KvSpreadsheetData::where(qsizetype rowIndex, int column) const
{
    return QStringLiteral("Dòng ") + QString::number(sheetRow(rowIndex)) + QStringLiteral(", cột ")
           + QString::number(column + 1) + QStringLiteral(" (") + headers.value(column) + u')';
}

QString KvSpreadsheetData::cell(const QStringList &row, const QStringList &accepted) const
{
    const int c = column(accepted);
    return c < 0 || c >= row.size() ? QString() : kvTrim(row.at(c));
}

// Insists on exactly one matching column. Two matches are refused rather than resolved by
// position, since picking one could import the wrong figures; the message lists the rivals with
// their headers and numbers.
int KvSpreadsheetData::requireColumn(const QStringList &accepted, const QString &label) const
{
    const QList<int> cols = columns(accepted);
    if (cols.isEmpty())
        throw KvImportException(QStringLiteral("Thiếu cột bắt buộc ") + quoted(label) + QStringLiteral(" (chấp nhận: ")
                                + accepted.join(QStringLiteral(", ")) + QStringLiteral(")."));
    if (cols.size() > 1)
        throw KvImportException(ambiguousMessage(*this, cols, label));
    return cols.first();
}

void KvSpreadsheetData::requireAny(const QList<QStringList> &lists, const QString &label) const
{
    bool any = false;
    // Goes through the whole list even after a hit, so an ambiguous identifier further on is still
    // refused.
    for (const QStringList &accepted : lists) {
        const QList<int> cols = columns(accepted);
        if (cols.size() > 1)
            throw KvImportException(ambiguousMessage(*this, cols, label));
        any = any || !cols.isEmpty();
    }
    if (!any)
        throw KvImportException(QStringLiteral("Thiếu định danh ") + quoted(label)
                                + QStringLiteral("; cần ít nhất một cột nhận diện được hỗ trợ."));
}

// Refuses two headers with the same normalized key, even in columns that no import asks for. "Mã
// vạch" in column 2 and "mã_vạch" in column 5 collide, and the message names 2 and 5. Headers with
// an empty key may repeat.
void KvSpreadsheetData::validateHeaders() const
{
    QHash<QString, int> seen;
    for (qsizetype i = 0; i < headers.size(); ++i) {
        const QString key = kvNormalizeHeader(headers.at(i));
        if (key.isEmpty())
            continue;
        if (const auto it = seen.constFind(key); it != seen.constEnd())
            throw KvImportException(QStringLiteral("Trùng tiêu đề cột ") + quoted(headers.at(i))
                                    + QStringLiteral(" tại cột ") + QString::number(*it + 1) + QStringLiteral(" và ")
                                    + QString::number(i + 1) + u'.');
        seen.insert(key, int(i));
    }
}

// The column must exist even when required is false; that flag only lets an empty cell count as 0.
// Text that is not a number throws either way. row and rowIndex must mean the same row, as the
// text comes from one and the stored number from the other.
JsonNumber KvSpreadsheetData::numberCell(const QStringList &row, int rowIndex, const QStringList &accepted,
                                         const QString &label, bool required) const
{
    const int col = requireColumn(accepted, label);
    const QString text = col < row.size() ? kvTrim(row.at(col)) : QString();
    std::optional<JsonNumber> n;
    if (rowIndex >= 0 && rowIndex < numbers.size())
        if (const auto stored = numbers.at(rowIndex).constFind(col); stored != numbers.at(rowIndex).cend())
            n = *stored;
    if (!n && !text.isEmpty())
        n = kvParseNum(text);
    if (n)
        return *n;
    if (!required && text.isEmpty())
        return JsonNumber(0);
    throw KvImportException(where(rowIndex, col) + QStringLiteral(", giá trị ") + quoted(text)
                            + QStringLiteral(": không phải số hợp lệ."));
}

// A one-pass reader with a single state, inside or outside quotes. recordNumbers, when given,
// receives the 1-based number of each kept record, in step with the returned rows. Records are
// counted, not lines: a quoted field with a line break in it is still part of one record.
QList<QStringList> kvSplitDelimited(const QString &text, QList<int> *recordNumbers, const KvCsvLimits &limits)
{
    QChar delimiter = u',';
    {
        // The first non-blank line, found without splitting the whole text.
        QStringView line;
        for (qsizetype from = 0; from < text.size();) {
            qsizetype to = text.indexOf(u'\n', from);
            if (to < 0)
                to = text.size();
            QStringView candidate = QStringView(text).mid(from, to - from);
            if (candidate.endsWith(u'\r'))
                candidate.chop(1);
            if (!kvTrim(candidate.toString()).isEmpty()) {
                line = candidate;
                break;
            }
            from = to + 1;
        }
        // One tab settles it; otherwise semicolons must outnumber commas. "Mã;Giá 1,5;Tên" has two
        // against one and splits at semicolons, while a tie or a line with neither falls back to
        // the comma.
        if (line.contains(u'\t'))
            delimiter = u'\t';
        else if (line.count(u';') > line.count(u','))
            delimiter = u';';
    }

    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool inQuotes = false;
    int record = 0;
    qsizetype widest = 0;
    const auto tooLarge = [] { throw SpreadsheetFileError(QStringLiteral("Bảng tính quá lớn, không đọc được.")); };
    const auto endField = [&] {
        row << field;
        field.clear();
        widest = std::max(widest, row.size());
        // Measures the full rectangle, not the cells present: 1000 kept rows and a widest row of
        // 20 make 1001 × 20 = 20020 while the next row is read. One very wide row therefore counts
        // against the rows before it too. Checking at each field stops a runaway row early.
        if (qint64(rows.size() + 1) * widest > limits.maxGridCells)
            tooLarge();
    };
    const auto endRow = [&] {
        endField();
        // Counted before the blank check, so the numbers of later records still agree with the
        // file when blank ones are dropped.
        ++record;
        if (!isBlank(row)) {
            if (rows.size() >= limits.maxRows)
                tooLarge();
            rows << row;
            if (recordNumbers)
                recordNumbers->append(record);
        }
        row.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c == u'"') {
                // A doubled quote inside quotes is one literal quote, so "a""b" in the file reads
                // as a"b. Skipping the second one keeps it from closing the field.
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                field += c;
            }
        } else if (c == u'"') {
            // A quote opens quoting anywhere in a field, not just at its start, and is itself
            // dropped. Until it closes, delimiters and line breaks are ordinary text.
            inQuotes = true;
        } else if (c == delimiter) {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            // Takes CR LF as one break; otherwise each such pair would add a blank record and
            // shift the record numbers.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            endRow();
        } else {
            field += c;
        }
    }
    // An unclosed quote has swallowed the rest of the file into one field, so the whole file is
    // refused instead of importing the rows before it.
    if (inQuotes)
        throw KvImportException(QStringLiteral("CSV có dấu nháy kép chưa đóng."));
    // Closes a last record that has no line break. After a final line break it makes an empty row,
    // which endRow drops as blank.
    endRow();
    return rows;
}

// The text an import sees for a cell, close to what the sheet shows. Dates become day/month/year
// padded with zeros, such as 05/03/2026, and a date with a time loses the time.
QString kvCellText(const XlsxCell &cell)
{
    switch (cell.kind) {
    case XlsxCell::Empty:
        return {};
    case XlsxCell::Date:
    case XlsxCell::DateTime:
        return QStringLiteral("%1/%2/%3")
            .arg(cell.date.day(), 2, 10, QChar(u'0'))
            .arg(cell.date.month(), 2, 10, QChar(u'0'))
            .arg(cell.date.year());
    case XlsxCell::Real:
        // A whole real prints without a fraction or exponent, 12.0 as "12". The 9e18 bound keeps
        // the cast inside qint64's range; beyond it, and for fractions, the shortest text that
        // reads back to the same number is used.
        if (std::isfinite(cell.number) && cell.number == std::floor(cell.number) && std::fabs(cell.number) < 9e18)
            return QString::number(qint64(cell.number));
        return QString::number(cell.number, 'g', QLocale::FloatingPointShortest);
    case XlsxCell::Integer: {
        // The sign is split off so that padding touches the digits alone. With the format "00000"
        // the stored 60 becomes "00060", which keeps the leading zeros of a product code, and -60
        // becomes "-00060".
        const QString digits = QString::number(std::llabs(cell.integer));
        const QString sign = cell.integer < 0 ? QStringLiteral("-") : QString();
        // A format of zeros alone ("^0+$", a final line break allowed) pads to its width.
        QStringView code = cell.formatCode;
        if (code.endsWith(u'\n'))
            code.chop(1);
        if (!code.isEmpty() && std::all_of(code.begin(), code.end(), [](QChar c) { return c == u'0'; }))
            return sign + digits.rightJustified(cell.formatCode.size(), u'0');
        return sign + digits;
    }
    // Formulas are not calculated. A constant is unwrapped, ="00060" to 00060 and =12.5 to 12.5,
    // while =A1+B1 keeps its equals sign and so stays recognisable as a formula.
    case XlsxCell::Formula: {
        QString rest = cell.text.trimmed();
        if (rest.startsWith(u'='))
            rest.remove(0, 1);
        if (rest.size() >= 2 && rest.startsWith(u'"') && rest.endsWith(u'"'))
            return rest.mid(1, rest.size() - 2);
        bool number = false;
        rest.toDouble(&number);
        if (number)
            return rest;
        return u'=' + rest;
    }
    case XlsxCell::Time:
        return cell.time.toString(cell.time.second() ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
    case XlsxCell::Text:
    case XlsxCell::Boolean:
    case XlsxCell::Error:
        break;
    }
    return kvTrim(cell.text);
}

// Moves number formats that the workbook defines under ids below 164, the range xlsx leaves to
// built-in formats, to free ids from 164 up. The definition and its references change together.
// Bytes come back untouched when there is no styles part or nothing to move.
QByteArray kvRepairLegacyNumberFormats(const QByteArray &bytes)
{
    ZipArchive zip = ZipArchive::fromBytes(bytes);
    const std::optional<QByteArray> styles = zip.entry(QStringLiteral("xl/styles.xml"));
    if (!styles)
        return bytes;
    QString text = QString::fromUtf8(*styles);

    static const QRegularExpression definition(QStringLiteral("<(?:[A-Za-z_][\\w.-]*:)?numFmt\\b[^>]*?\\bnumFmtId=\"(\\d+)\""));
    static const QRegularExpression reference(QStringLiteral("\\bnumFmtId=\"(\\d+)\""));
    std::set<qint64> legacy;
    for (auto it = definition.globalMatch(text); it.hasNext();) {
        const qint64 id = it.next().captured(1).toLongLong();
        if (id < 164)
            legacy.insert(id);
    }
    if (legacy.empty())
        return bytes;
    std::set<qint64> used;
    for (auto it = reference.globalMatch(text); it.hasNext();)
        used.insert(it.next().captured(1).toLongLong());

    qint64 candidate = 164;
    // With 41 and 44 to move and 164 already taken, 41 becomes 165 and 44 becomes 166. New ids are
    // at least 164 and old ones below it, so a rewritten id is not caught by a later round. The
    // closing quote in the pattern keeps 4 from matching 41.
    for (qint64 old : legacy) {
        while (used.count(candidate))
            ++candidate;
        text.replace(QStringLiteral("numFmtId=\"%1\"").arg(old), QStringLiteral("numFmtId=\"%1\"").arg(candidate));
        used.insert(candidate);
        ++candidate;
    }
    zip.setEntry(QStringLiteral("xl/styles.xml"), text.toUtf8());
    return zip.toBytes();
}

XlsxWorkbook kvDecodeSpreadsheet(const QByteArray &bytes)
{
    // Our reader takes a workbook's own definition of an identifier below 164 as it stands, so such a
    // file needs no repair before it is read.
    return XlsxWorkbook::fromBytes(bytes);
}

// The name's ending alone picks the reader: ".csv" in either case, and xlsx for the rest. The
// original bytes stay with the table because kvArchiveImportFile uploads them, not the parsed
// rows.
KvSpreadsheetData kvSpreadsheetDataFromBytes(const QByteArray &bytes, const QString &fileName)
{
    KvSpreadsheetData data = fileName.toLower().endsWith(QStringLiteral(".csv")) ? readCsv(bytes) : readXlsx(bytes);
    data.fileName = fileName;
    data.bytes = bytes;
    return data;
}

// Unlike kvPickSpreadsheetData, this does not check for duplicate headers; a caller that needs
// that calls validateHeaders() itself.
QCoro::Task<KvSpreadsheetData> kvReadSpreadsheet(QByteArray bytes, QString fileName)
{
    std::function<KvSpreadsheetData()> work = [bytes, fileName] { return kvSpreadsheetDataFromBytes(bytes, fileName); };
    co_return takeResult(co_await readOffThread(std::move(work)));
}

// Nothing comes back when the user cancels. Dialog failures are turned into SpreadsheetFileError,
// the type also used when the file cannot be opened, so callers handle one kind. Opening and
// reading happen on the worker, which keeps a slow disk from freezing the window.
QCoro::Task<std::optional<KvSpreadsheetData>> kvPickSpreadsheetData()
{
    const QList<FileFilter> filters{FileFilter{QStringLiteral("Excel / CSV"), QStringList{QStringLiteral("*.xlsx"), QStringLiteral("*.csv")}}};
    const QString title = t(QStringLiteral("Chọn file dữ liệu"));
    std::optional<QString> path;
    try {
        path = co_await Machine::fileDialogs().pickOne(title, filters);
    } catch (const MachineError &e) {
        throw SpreadsheetFileError(e.message);
    }
    if (!path || path->isEmpty())
        co_return std::nullopt;
    const QString file = *path;
    const QString name = file.section(u'/', -1);
    std::function<KvSpreadsheetData()> work = [file, name] {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            throw SpreadsheetFileError(f.errorString());
        // Too large to be a workbook or a CSV within bounds: refused before it is read.
        if (f.size() > std::max(ZipLimits{}.maxTotalBytes, KvCsvLimits{}.maxBytes))
            throw SpreadsheetFileError(QStringLiteral("Bảng tính quá lớn, không đọc được."));
        return kvSpreadsheetDataFromBytes(f.readAll(), name);
    };
    KvSpreadsheetData data = takeResult(co_await readOffThread(std::move(work)));
    data.validateHeaders();
    co_return data;
}

namespace {

struct KvArchiveUpload {
    QByteArray body; // the upload's JSON text
    QString sha256;  // the file's, for its request key
    std::exception_ptr error;
};

// The file's base64 text and the upload's body, built on a worker: a long file's are megabytes.
QFuture<KvArchiveUpload> kvEncodeUploadOffThread(QByteArray bytes, QString mime, QString name, QString source)
{
    auto promise = std::make_shared<QPromise<KvArchiveUpload>>();
    QFuture<KvArchiveUpload> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, bytes = std::move(bytes), mime = std::move(mime), name = std::move(name),
                                          source = std::move(source)] {
        KvArchiveUpload upload;
        try {
            // The hash covers the file's raw bytes, not their base64 text or the JSON around them.
            const Json body = ApiServiceDocumentsApi::importUploadBody(QString::fromLatin1(bytes.toBase64()), mime, name, source);
            upload.body = QByteArray::fromStdString(body.dump());
            upload.sha256 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        } catch (...) {
            upload.error = std::current_exception();
        }
        promise->addResult(std::move(upload));
        promise->finish();
    });
    return future;
}

} // namespace

// Uploads the original file and returns the server's reply. key may be null, and the request then
// goes out with an empty request key. docs and a given key must outlive the coroutine, which uses
// both after it has been suspended.
QCoro::Task<Json> kvArchiveImportFile(ApiServiceDocumentsApi &docs, const KvSpreadsheetData &data,
                                      QString sourceScreen, RequestKey *key)
{
    if (data.bytes.isEmpty())
        throw KvImportException(t(QStringLiteral("Không đọc được file để lưu vào Tài liệu")));
    const QString name = data.fileName.isEmpty() ? QStringLiteral("import.xlsx") : data.fileName;
    const QString mime = data.fileName.toLower().endsWith(QStringLiteral(".csv"))
                             ? QStringLiteral("text/csv")
                             : QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    auto encoding = kvEncodeUploadOffThread(data.bytes, mime, name, sourceScreen);
    KvArchiveUpload upload = co_await encoding;
    if (upload.error)
        std::rethrow_exception(upload.error);
    QString requestKey;
    if (key) {
        // The send is described by name, source screen and content hash, so a changed file under
        // the same name gives a different description.
        Json what = Json::object();
        what["name"] = name.toStdString();
        what["source"] = sourceScreen.toStdString();
        what["sha256"] = upload.sha256.toStdString();
        requestKey = key->forSend(what);
    }
    try {
        Json reply = co_await docs.importUploadEncoded(std::move(upload.body), requestKey);
        if (key)
            key->answered();
        co_return reply;
    } catch (const ApiException &e) {
        // The key is told of the outcome on both paths, answered() for a reply and settle() for an
        // ApiException, before the error goes on to the caller. Other exceptions leave the key as
        // it was.
        if (key)
            key->settle(e);
        throw;
    }
}

// Archives first, so a failed upload means no import. An id already in archivedIds ends the call
// without importing again; a reply with no id gives nothing to compare, and the import runs.
QCoro::Task<> kvArchiveThenImport(ApiServiceDocumentsApi &docs, KvSpreadsheetData data,
                                  std::shared_ptr<QSet<QString>> archivedIds,
                                  std::function<QCoro::Task<>()> import, QString sourceScreen, RequestKey *key)
{
    const Json reply = co_await kvArchiveImportFile(docs, data, sourceScreen, key);
    const auto field = [&reply](const char *key) { return reply.is_object() ? kvs(reply.value(key, Json())) : QString(); };
    QString id = field("id");
    if (id.isEmpty())
        id = field("document_id");
    if (!id.isEmpty() && archivedIds->contains(id))
        co_return;
    co_await import();
    // Remembered only after the import has returned. If import throws, the id stays out of the set
    // and the same document can be tried again.
    if (!id.isEmpty())
        archivedIds->insert(id);
}

// "bao-cao.XLSX" stays as it is, while "bao-cao.csv" becomes "bao-cao.csv.xlsx": an ending is
// added, not replaced.
QString kvWithXlsxExtension(const QString &path)
{
    return path.toLower().endsWith(QStringLiteral(".xlsx")) ? path : path + QStringLiteral(".xlsx");
}

// Builds the headers and two sample rows, one product with lots and one without. Cells line up
// with headers by position alone, so a column added to one must be added to the other two. Codes
// are texts to keep their leading zeros.
KvSheetTable kvTemplateTable(KvTemplateKind kind, const Json &priceBooks)
{
    const QString code1 = QStringLiteral("00060"), code2 = QStringLiteral("00483");
    const QString barcode = QStringLiteral("8930000000060");
    const QString name1 = QStringLiteral("Tên sản phẩm mẫu"), name2 = QStringLiteral("Sản phẩm không theo lô");
    KvSheetTable table;
    switch (kind) {
    case KvTemplateKind::stocktake:
        table.fileName = QStringLiteral("MauFileKiemKho.xlsx");
        table.headers = {QStringLiteral("Mã sản phẩm"), QStringLiteral("Mã vạch"), QStringLiteral("Tên sản phẩm"),
                         QStringLiteral("Thương hiệu"), QStringLiteral("Phân loại"), QStringLiteral("ĐVT"),
                         QStringLiteral("Số lượng thực tế"), QStringLiteral("Lô 1"), QStringLiteral("Hạn sử dụng 1"),
                         QStringLiteral("Số lượng 1"), QStringLiteral("Lô 2"), QStringLiteral("Hạn sử dụng 2"),
                         QStringLiteral("Số lượng 2")};
        // The two ways to fill in a count: the first row leaves the actual quantity empty and
        // gives 1 and 10 by lot, the second gives 5 and no lots.
        table.rows = {{code1, barcode, name1, QStringLiteral("Tillora"), QStringLiteral("Hạt"), QStringLiteral("Gói"),
                       QString(), QStringLiteral("L001"), QStringLiteral("15/10/2026"), QStringLiteral("1"),
                       QStringLiteral("L002"), QStringLiteral("15/10/2027"), QStringLiteral("10")},
                      {code2, QString(), name2, QString(), QStringLiteral("Khác"), QStringLiteral("Cái"),
                       QStringLiteral("5"), QString(), QString(), QString(), QString(), QString(), QString()}};
        break;
    case KvTemplateKind::purchaseIn: {
        table.fileName = QStringLiteral("MauFileNhapHang.xlsx");
        table.headers = {QStringLiteral("Mã sản phẩm"), QStringLiteral("Mã vạch"), QStringLiteral("Tên sản phẩm"),
                         QStringLiteral("Thương hiệu"), QStringLiteral("Phân loại"), QStringLiteral("ĐVT"),
                         QStringLiteral("Số lượng"), QStringLiteral("Đơn giá nhập"), QStringLiteral("Giá bán mặc định"),
                         QStringLiteral("Giá bán trước VAT"), QStringLiteral("VAT (%)")};
        // The sample prices agree with each other: 30000 / 1.08 rounds to 27778 before 8% VAT, and
        // 120000 / 1.08 to 111111 in the second row.
        QStringList first = {code1, barcode, name1, QStringLiteral("Tillora"), QStringLiteral("Hạt dinh dưỡng"),
                             QStringLiteral("Gói"), QStringLiteral("24"), QStringLiteral("15000"),
                             QStringLiteral("30000"), QStringLiteral("27778"), QStringLiteral("8")};
        QStringList second = {code2, QString(), name2, QString(), QStringLiteral("Khác"), QStringLiteral("Cái"),
                              QStringLiteral("10"), QStringLiteral("92000"), QStringLiteral("120000"),
                              QStringLiteral("111111"), QStringLiteral("8")};
        if (priceBooks.is_array())
            for (const Json &book : priceBooks) {
                // The default book is left out because its price already has a column above. Two
                // other books make 11 + 2 + 3 = 16 columns, theirs standing between VAT and the
                // lot.
                if (!book.is_object() || kvs(book.value("id", Json())) == u"default")
                    continue;
                table.headers << QStringLiteral("Giá theo bảng giá — ") + kvs(book.value("name", Json()));
                first << QStringLiteral("30000");
                second << QStringLiteral("120000");
            }
        table.headers << QStringLiteral("Lô") << QStringLiteral("Ngày sản xuất") << QStringLiteral("Hạn sử dụng");
        first << QStringLiteral("L001") << QStringLiteral("15/10/2026") << QStringLiteral("15/10/2027");
        second << QString() << QString() << QString();
        table.rows = {first, second};
        break;
    }
    case KvTemplateKind::issue:
        table.fileName = QStringLiteral("MauFileXuatHang.xlsx");
        table.headers = {QStringLiteral("Mã sản phẩm"), QStringLiteral("Mã vạch"), QStringLiteral("Tên sản phẩm"),
                         QStringLiteral("Thương hiệu"), QStringLiteral("Phân loại"), QStringLiteral("ĐVT"),
                         QStringLiteral("Số lượng"), QStringLiteral("Lô"), QStringLiteral("Hạn sử dụng")};
        table.rows = {{code1, barcode, name1, QStringLiteral("Tillora"), QStringLiteral("Hạt"), QStringLiteral("Gói"),
                       QStringLiteral("2"), QStringLiteral("L001"), QStringLiteral("15/10/2027")},
                      {code2, QString(), name2, QString(), QStringLiteral("Khác"), QStringLiteral("Cái"),
                       QStringLiteral("1"), QString(), QString()}};
        break;
    }
    return table;
}

KvSavePathAsk kvSaveDialog()
{
    // The lambda captures nothing on purpose-safe terms: its title and name arrive by value and
    // live in the coroutine's frame, whereas captures would live in the lambda object and could be
    // gone when the dialog closes.
    return [](QString title, QString suggestedName) -> QCoro::Task<std::optional<QString>> {
        const QList<FileFilter> filters{FileFilter{QStringLiteral("Excel"), QStringList{QStringLiteral("*.xlsx")}}};
        std::optional<QString> path;
        try {
            path = co_await Machine::fileDialogs().pickSavePath(title, suggestedName, filters);
        } catch (const MachineError &e) {
            // Said where the press was made, never a press that waits for nothing.
            throw SpreadsheetFileError(e.message);
        }
        co_return path;
    };
}

// Only the purchase template asks the server for price books; the other kinds work without a
// request. The result is the written path, or nothing when the user cancels.
QCoro::Task<std::optional<QString>> kvSaveTemplate(ApiServiceWarehouseApi &warehouse, KvTemplateKind kind, KvSavePathAsk ask)
{
    Json books = Json::array();
    if (kind == KvTemplateKind::purchaseIn) {
        try {
            books = co_await warehouse.getPriceBooks();
        } catch (const std::exception &) {
            books = Json::array(); // a template without price-book columns is still a template
        }
    }
    KvSheetTable table = kvTemplateTable(kind, books);
    const QString title = t(QStringLiteral("Lưu file mẫu"));
    const std::optional<QString> written = co_await writeTable(std::move(table), title, std::move(ask));
    co_return written;
}

// Headers and rows are written as given, with no check that their widths match. Cancelling gives
// nothing, and a failed write throws SpreadsheetFileError from writeTable.
QCoro::Task<std::optional<QString>> kvExportXlsx(QString suggestedName, QStringList headers, QList<QStringList> rows, KvSavePathAsk ask)
{
    KvSheetTable table;
    table.fileName = suggestedName;
    table.headers = headers;
    table.rows = rows;
    const QString title = t(QStringLiteral("Xuất file"));
    const std::optional<QString> written = co_await writeTable(std::move(table), title, std::move(ask));
    co_return written;
}
