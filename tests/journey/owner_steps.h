#pragma once
// What the owner's back-office journeys share: the server's figures read through its own API as the
// branch's manager sees them, the exported files caught where the system would open them, a
// spreadsheet read back by openpyxl, and the report preview's rows as shown.
#include "back_office_steps.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QUrl>

namespace owner {

using journey::JourneyApp;

// The system's default handler: remembers the files it was asked to open instead of opening them.
struct CaughtFiles : DefaultHandler {
    QStringList paths;
    bool open(const QUrl &url) override
    {
        paths << url.toLocalFile();
        return true;
    }
};

// GET of an API route as the branch's manager (her own session, apart from the app's).
inline Json managerGet(const QString &path)
{
    static QString token;
    const auto send = [](const QByteArray &method, const QString &to, const Json &body) {
        QNetworkRequest req(QUrl(sandbox::baseUrl() + to));
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        if (!token.isEmpty())
            req.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        req.setRawHeader("x-branch-id", "sala");
        QNetworkReply *reply = sandbox::network().sendCustomRequest(req, method, body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(15000, &loop, &QEventLoop::quit);
        loop.exec();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray data = reply->readAll();
        reply->deleteLater();
        if (status != 200)
            qWarning("%s %s answered %d: %s", method.constData(), qPrintable(to), status, data.constData());
        return Json::parse(data.toStdString(), nullptr, false);
    };
    if (token.isEmpty()) {
        const Json login = send("POST", QStringLiteral("/api/login"),
                                Json{{"username", "quanly.hoa"}, {"pin", "8642"}, {"branch_id", "sala"}});
        token = qstr(login.value("token", std::string()));
    }
    return send("GET", path, Json());
}

// The rows of every sheet of a workbook as openpyxl reads them: [[sheet, [[cell, ...], ...]], ...].
inline Json workbookRows(const QString &path)
{
    static const char script[] = R"(import json, sys
import openpyxl
book = openpyxl.load_workbook(sys.argv[1])
out = []
for sheet in book.worksheets:
    out.append([sheet.title, [[c for c in row] for row in sheet.iter_rows(values_only=True)]])
print(json.dumps(out, default=str))
)";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    if (!journey::helperFinished(python, 30000)) {
        qWarning("openpyxl could not read %s: %s", qPrintable(path), python.readAllStandardError().constData());
        return Json();
    }
    return Json::parse(python.readAllStandardOutput().toStdString(), nullptr, false);
}

// The text of a PDF as pdftotext reads it.
inline QString pdfText(const QString &path)
{
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!journey::helperFinished(tool, 30000))
        return {};
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// The cells of the report preview's shown rows, one list a row, top first.
inline QList<QStringList> previewRows(JourneyApp &app)
{
    QList<QStringList> rows;
    for (int i = 0;; ++i) {
        QQuickItem *row = app.find(QStringLiteral("sectionRow_%1").arg(i));
        if (!row)
            break;
        QStringList cells;
        QList<QQuickItem *> todo{row};
        while (!todo.isEmpty()) {
            QQuickItem *item = todo.takeFirst();
            if (item != row && item->metaObject()->indexOfProperty("text") >= 0 && item->isVisible())
                cells << item->property("text").toString();
            todo.append(item->childItems());
        }
        rows << cells;
    }
    return rows;
}

// A money or count cell as a number: "78.000đ" and 78000 are the same.
inline QString digitsOf(const QString &shown)
{
    QString out;
    for (const QChar c : shown) {
        if (c.isDigit() || c == u'-')
            out += c;
    }
    return out;
}

// The launcher, from a module's top bar (twice when a page lies over the module: the first tap
// closes the page, and the next goes on once the module's own top bar shows).
inline bool backToLauncher(JourneyApp &app)
{
    const QString brand = QStringLiteral("topBarBrand");
    // A top bar's brand other than `tapped` is on screen and settled.
    const auto anotherBrand = [&](const QQuickItem *tapped) {
        QList<QQuickItem *> todo{app.window()->contentItem()};
        while (!todo.isEmpty()) {
            QQuickItem *item = todo.takeFirst();
            if (item != tapped && item->objectName() == brand && JourneyApp::settled(item))
                return true;
            todo.append(item->childItems());
        }
        return false;
    };
    for (int i = 0; i < 3; ++i) {
        if (app.shown(QStringLiteral("launcherScreen")))
            return true;
        QPointer<QQuickItem> tapped = app.find(brand);
        if (!app.tap(brand))
            return false;
        if (QTest::qWaitFor([&] {
                return app.shown(QStringLiteral("launcherScreen")) || (!JourneyApp::settled(tapped) && anotherBrand(tapped));
            }, 3000)
            && app.shown(QStringLiteral("launcherScreen")))
            return true;
    }
    return false;
}

// Opens a module from the launcher's tile until its screen shows: a tap while the launcher still
// settles after coming back can miss the tile.
inline bool openModule(JourneyApp &app, const QString &tile, const QString &screen)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (app.shown(QStringLiteral("launcherScreen")) && !app.tap(tile))
            return false;
        if (QTest::qWaitFor([&] { return app.shown(screen); }, 8000))
            return true;
    }
    return false;
}

// The management screen's own connection (client role "admin") is open at the server.
inline bool dashboardConnected()
{
    for (const Json &socket : sandbox::request("GET", QStringLiteral("/__sandbox/sockets")).json) {
        if (socket.dump().find("\"admin\"") != std::string::npos)
            return true;
    }
    return false;
}

// The value a dashboard card shows.
inline QString kpiValue(JourneyApp &app, int card)
{
    QQuickItem *value = app.findIn(QStringLiteral("kpiCard_%1").arg(card), QStringLiteral("kpiValue"));
    return value ? value->property("text").toString() : QString();
}

} // namespace owner
