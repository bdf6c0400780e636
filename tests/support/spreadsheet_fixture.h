#pragma once
// A workbook written by another program than ours: tests/support/spreadsheet_fixtures.py under
// Debian's python3 with openpyxl, by fixture kind.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

inline QByteArray spreadsheetFixture(const QString &kind)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(kind + QStringLiteral(".xlsx"));
    const QString script = qEnvironmentVariable("TILLORA_SOURCE_DIR") + QStringLiteral("/tests/support/spreadsheet_fixtures.py");
    QProcess p;
    p.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"),
            {script, kind, path});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        qFatal("spreadsheet_fixtures.py %s failed (python3-openpyxl from scripts/setup-deps?): %s", qPrintable(kind),
               p.readAllStandardError().constData());
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("fixture %s not written", qPrintable(kind));
    return f.readAll();
}
