#pragma once
// Writes a one-sheet XLSX workbook of texts: a bold header row, then the rows, every cell a text
// cell so that codes such as "00060" keep their leading zeros when the file is opened again. Empty
// texts leave their cell empty. Fails with SpreadsheetFileError.
#include <QByteArray>
#include <QList>
#include <QStringList>

QByteArray xlsxTextWorkbook(const QStringList &headers, const QList<QStringList> &rows);
