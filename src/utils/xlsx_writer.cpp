#include "utils/xlsx_writer.h"

#include "utils/zip_archive.h"

#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

QByteArray xlsxTextWorkbook(const QStringList &headers, const QList<QStringList> &rows)
{
    // This libxlsxwriter writes to a path only: a private folder of our own, removed afterwards.
    const QTemporaryDir dir;
    if (!dir.isValid())
        throw SpreadsheetFileError(QStringLiteral("Không tạo được file Excel."));
    const QByteArray path = dir.filePath(QStringLiteral("book.xlsx")).toLocal8Bit();
    const QByteArray tmp = dir.path().toLocal8Bit();
    lxw_workbook_options options{};
    options.tmpdir = const_cast<char *>(tmp.constData());
    lxw_workbook *book = workbook_new_opt(path.constData(), &options);
    if (!book)
        throw SpreadsheetFileError(QStringLiteral("Không tạo được file Excel."));
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Sheet1");
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    const auto put = [&](int row, const QStringList &texts, lxw_format *format) {
        for (qsizetype col = 0; col < texts.size(); ++col) {
            if (texts[col].isEmpty())
                continue;
            const QByteArray text = texts[col].toUtf8();
            worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(col), text.constData(), format);
        }
    };
    put(0, headers, bold);
    for (qsizetype i = 0; i < rows.size(); ++i)
        put(int(i + 1), rows[i], nullptr);
    if (workbook_close(book) != LXW_NO_ERROR)
        throw SpreadsheetFileError(QStringLiteral("Không tạo được file Excel."));
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        throw SpreadsheetFileError(QStringLiteral("Không tạo được file Excel."));
    return file.readAll();
}
