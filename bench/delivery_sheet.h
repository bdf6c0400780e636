#pragma once
// The benches' spreadsheets of 10,000 rows, written by openpyxl as another program would.
#include <QDir>
#include <QFile>
#include <QProcess>

inline QString writeBenchSheet(const QDir &dir, const QString &kind, const QString &name)
{
    const QString path = dir.filePath(name);
    QProcess p;
    p.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"),
            {QStringLiteral(TILLORA_SOURCE_DIR "/tests/support/spreadsheet_fixtures.py"), kind, path});
    if (!p.waitForFinished(300000) || p.exitCode() != 0)
        qFatal("spreadsheet_fixtures.py failed: %s", p.readAllStandardError().constData());
    return path;
}

inline QString writeDeliverySheet(const QDir &dir)
{
    return writeBenchSheet(dir, QStringLiteral("delivery-10k"), QStringLiteral("PhieuGiao10000.xlsx"));
}

// A transfer of 10,000 rows over the same 500 products, every row one of theirs.
inline QString writeTransferSheet(const QDir &dir)
{
    return writeBenchSheet(dir, QStringLiteral("transfer-10k"), QStringLiteral("ChuyenHang10000.xlsx"));
}
