/*
 * Builds a workbook by calling libxlsxwriter through function pointers found at run time, then
 * hands back the finished file's bytes. xlsxTextWorkbook first asks lazyXlsxWriter for the table
 * of entry points, then creates the book, fills it and closes it inside a temporary folder, and
 * reads the result. Closing has to come before reading, because that is when the library writes
 * the package.
 */
#include "utils/xlsx_writer.h"

#include "utils/zip_archive.h"

#include "utils/log_categories.h"

#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>

#include <optional>
#include <type_traits>

#include <xlsxwriter.h>

namespace {

// libxlsxwriter, loaded by the first workbook: it links libcrypto, whose relocated tables cost every
// start-up more than a MiB of memory for an export few sessions make.
struct LazyXlsxWriter {
    // Taking each type from the header's own declaration keeps the pointer signatures equal to the
    // functions they are resolved to, without linking against them.
    decltype(&workbook_new_opt) newWorkbook = nullptr;
    decltype(&workbook_add_worksheet) addWorksheet = nullptr;
    decltype(&workbook_add_format) addFormat = nullptr;
    decltype(&format_set_bold) setBold = nullptr;
    decltype(&worksheet_write_string) writeString = nullptr;
    decltype(&workbook_close) close = nullptr;
};

// The static is initialised once, even with several threads calling, and a failure is kept as
// well: after one failed load each later call returns nullptr without another try.
const LazyXlsxWriter *lazyXlsxWriter()
{
    static const std::optional<LazyXlsxWriter> loaded = []() -> std::optional<LazyXlsxWriter> {
        // Destroying a QLibrary does not unload it, so the pointers stay valid after this local
        // object is gone.
        QLibrary library(QStringLiteral("xlsxwriter"), QStringLiteral(LXW_SOVERSION));
        if (!library.load()) {
            qCWarning(lcPlatform).noquote() << "no spreadsheet writer:" << library.errorString();
            return std::nullopt;
        }
        const auto resolve = [&library](auto &entry, const char *name) {
            entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(library.resolve(name));
            return entry != nullptr;
        };
        LazyXlsxWriter w;
        if (!resolve(w.newWorkbook, "workbook_new_opt") || !resolve(w.addWorksheet, "workbook_add_worksheet")
            || !resolve(w.addFormat, "workbook_add_format") || !resolve(w.setBold, "format_set_bold")
            || !resolve(w.writeString, "worksheet_write_string") || !resolve(w.close, "workbook_close")) {
            qCWarning(lcPlatform).noquote() << "not a spreadsheet writer:" << library.fileName();
            return std::nullopt;
        }
        return w;
    }();
    return loaded ? &*loaded : nullptr;
}

} // namespace

QByteArray xlsxTextWorkbook(const QStringList &headers, const QList<QStringList> &rows)
{
    const LazyXlsxWriter *lxw = lazyXlsxWriter();
    if (!lxw)
        throw SpreadsheetFileError(QStringLiteral("Không tạo được file Excel."));
    // This libxlsxwriter writes to a path only: a private folder of our own, removed afterwards.
    const QTemporaryDir dir;
    if (!dir.isValid())
        throw SpreadsheetFileError(QStringLiteral("Không tạo được file Excel."));
    const QByteArray path = dir.filePath(QStringLiteral("book.xlsx")).toLocal8Bit();
    const QByteArray tmp = dir.path().toLocal8Bit();
    lxw_workbook_options options{};
    // The library's own temporary files go into the same folder, so they vanish with it.
    options.tmpdir = const_cast<char *>(tmp.constData());
    lxw_workbook *book = lxw->newWorkbook(path.constData(), &options);
    if (!book)
        throw SpreadsheetFileError(QStringLiteral("Không tạo được file Excel."));
    lxw_worksheet *sheet = lxw->addWorksheet(book, "Sheet1");
    lxw_format *bold = lxw->addFormat(book);
    lxw->setBold(bold);
    const auto put = [&](int row, const QStringList &texts, lxw_format *format) {
        for (qsizetype col = 0; col < texts.size(); ++col) {
            if (texts[col].isEmpty())
                continue;
            const QByteArray text = texts[col].toUtf8();
            lxw->writeString(sheet, lxw_row_t(row), lxw_col_t(col), text.constData(), format);
        }
    };
    // Rows count from 0 here: the headers take row 0, so rows[0] goes to row 1, which a
    // spreadsheet shows as row 2.
    put(0, headers, bold);
    for (qsizetype i = 0; i < rows.size(); ++i)
        put(int(i + 1), rows[i], nullptr);
    if (lxw->close(book) != LXW_NO_ERROR)
        throw SpreadsheetFileError(QStringLiteral("Không tạo được file Excel."));
    // Decoding with the same local 8-bit codec that encoded the path leads back to the file just
    // written.
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        throw SpreadsheetFileError(QStringLiteral("Không tạo được file Excel."));
    return file.readAll();
}
