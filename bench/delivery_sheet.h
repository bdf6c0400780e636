#pragma once
// The benches' supplier spreadsheet of 10,000 rows, written by openpyxl as another program would.
#include <QDir>
#include <QFile>
#include <QProcess>

inline QString writeDeliverySheet(const QDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("PhieuGiao10000.xlsx"));
    QProcess p;
    p.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"),
            {QStringLiteral(TILLORA_SOURCE_DIR "/tests/support/spreadsheet_fixtures.py"), QStringLiteral("delivery-10k"), path});
    if (!p.waitForFinished(300000) || p.exitCode() != 0)
        qFatal("spreadsheet_fixtures.py failed: %s", p.readAllStandardError().constData());
    return path;
}
