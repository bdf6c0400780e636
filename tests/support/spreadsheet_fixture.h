#pragma once
// Workbooks written by other programs than ours: tests/support/spreadsheet_fixtures.py under
// Debian's python3 with openpyxl, by fixture kind, and the same saved again by LibreOffice.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QStandardPaths>
#include <QStringList>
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

// The fixtures of `kinds` opened and saved again by LibreOffice (headless, a profile of its own), all
// in one run of it: it takes seconds to start. Empty when LibreOffice is not installed.
inline QHash<QString, QByteArray> libreOfficeCopies(const QStringList &kinds)
{
    QHash<QString, QByteArray> out;
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        return out;
    QTemporaryDir dir;
    QStringList args{QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                     QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("xlsx"),
                     QStringLiteral("--outdir"), dir.filePath(QStringLiteral("out"))};
    for (const QString &kind : kinds) {
        QFile f(dir.filePath(kind + QStringLiteral(".xlsx")));
        if (!f.open(QIODevice::WriteOnly) || f.write(spreadsheetFixture(kind)) < 0)
            qFatal("cannot write %s", qPrintable(f.fileName()));
        args << f.fileName();
    }
    QProcess p;
    p.start(office, args);
    if (!p.waitForFinished(180000) || p.exitCode() != 0)
        qFatal("LibreOffice could not convert: %s", p.readAllStandardError().constData());
    for (const QString &kind : kinds) {
        QFile f(QDir(dir.filePath(QStringLiteral("out"))).filePath(kind + QStringLiteral(".xlsx")));
        if (!f.open(QIODevice::ReadOnly))
            qFatal("LibreOffice wrote no %s", qPrintable(kind));
        out.insert(kind, f.readAll());
    }
    return out;
}
