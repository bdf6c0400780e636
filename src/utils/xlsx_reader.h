#pragma once
// Reads an XLSX workbook (an Office Open XML spreadsheet package) from bytes: its sheets in workbook
// order and, for a sheet, its cells with their kind, value and the number-format code of their style.
// Formulas are not evaluated; a formula cell carries its formula text. A picked file is untrusted:
// the package is read within ZipLimits, XML deeper than a sheet ever is and a document type
// declaration are refused, and a sheet beyond XlsxLimits is refused, each with a message.
// Pure work on bytes: safe off the UI thread.
#include "utils/zip_archive.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

struct XlsxLimits {
    ZipLimits zip;
    int maxRows = 200000;           // rows holding a value
    qint64 maxGridCells = 20000000; // used rows x used columns, what a reader of rows of texts builds
    int maxXmlDepth = 64;
};

struct XlsxCell {
    enum Kind { Empty, Text, Integer, Real, Date, DateTime, Time, Boolean, Formula, Error };
    Kind kind = Empty;
    QString text;       // Text, Error: as stored; Formula: the formula without "="; Boolean: "TRUE"/"FALSE"
    qint64 integer = 0; // Integer
    double number = 0;  // Real (and the serial value of Date, DateTime, Time)
    QDate date;         // Date, DateTime
    QTime time;         // DateTime, Time
    QString formatCode; // the number-format code of the cell's style ("General" when none)
};

struct XlsxSheet {
    QString name;
    int usedRows = 0;    // the last row holding a value (1-based); 0 when none
    int usedColumns = 0; // the last column holding a value (1-based)
    // The cells of row `row` (1-based), one per column from the first to usedColumns.
    QList<XlsxCell> row(int row) const;
    // The rows that hold at least one value, ascending.
    QList<int> rowNumbers() const;

    QHash<int, QHash<int, XlsxCell>> cells; // row -> column -> cell, only cells with a value
};

class XlsxWorkbook
{
public:
    // Fails with SpreadsheetFileError for a file that is not a readable workbook.
    static XlsxWorkbook fromBytes(const QByteArray &bytes, const XlsxLimits &limits = {});

    QStringList sheetNames() const { return m_sheetNames; }
    XlsxSheet sheet(int index) const;

private:
    template <class Xml>
    XlsxSheet readSheet(Xml &xml, int index) const;

    ZipArchive m_zip;
    XlsxLimits m_limits;
    QStringList m_sheetNames;
    QStringList m_sheetPaths;
    QStringList m_sharedStrings;
    QList<QString> m_styleFormats; // cell style index -> format code
    bool m_date1904 = false;
};
