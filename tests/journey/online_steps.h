#pragma once
// What the online-sales journeys share: the server's online orders, listings, connections and logs
// read back as Sala's manager reads them, the other devices of the branch calling the server as they
// would (a waiter's till, the storekeeper's import), the system's default handler that keeps what it
// was asked to open, and the ways into the online module's sections.
#include "owner_steps.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTimer>
#include <QUrl>

namespace online {

using journey::JourneyApp;

// The system's default handler: keeps the addresses and files it was asked to open.
struct OpenedByTheSystem : DefaultHandler {
    QList<QUrl> urls;
    bool open(const QUrl &url) override
    {
        urls << url;
        return true;
    }
    // The local files, in the order they were opened.
    QStringList files() const
    {
        QStringList out;
        for (const QUrl &url : urls) {
            if (url.isLocalFile())
                out << url.toLocalFile();
        }
        return out;
    }
};

// A route of the server called as `username` (signed in once with `pin` at Sala); null when the
// reply is not JSON. How the other devices of the branch reach the server in these journeys.
inline Json callAs(const QString &username, const QString &pin, const QByteArray &method, const QString &path,
                   const Json &body = Json())
{
    static QHash<QString, QByteArray> tokens;
    const auto send = [](const QByteArray &verb, const QString &to, const QByteArray &payload, const QByteArray &token) {
        QNetworkRequest req(QUrl(sandbox::baseUrl() + to));
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        req.setRawHeader("x-branch-id", "sala");
        if (!token.isEmpty())
            req.setRawHeader("Authorization", "Bearer " + token);
        QNetworkReply *reply = sandbox::network().sendCustomRequest(req, verb, payload);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(15000, &loop, &QEventLoop::quit);
        loop.exec();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray data = reply->readAll();
        reply->deleteLater();
        if (status != 200 && status != 201)
            qWarning("%s %s answered %d: %s", verb.constData(), qPrintable(to), status, data.constData());
        return Json::parse(data.toStdString(), nullptr, false);
    };
    QByteArray &token = tokens[username];
    if (token.isEmpty()) {
        const Json login = send("POST", QStringLiteral("/api/login"),
                                QByteArray::fromStdString(Json{{"username", username.toStdString()},
                                                               {"pin", pin.toStdString()},
                                                               {"branch_id", "sala"}}.dump()),
                                {});
        if (login.is_object())
            token = QByteArray::fromStdString(login.value("token", std::string()));
    }
    return send(method, path, body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()), token);
}

// Reads of the server as Sala's manager.
inline Json managerRead(const QString &path) { return callAs(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), "GET", path); }

// One online order as the server holds it.
inline Json serverOrder(const QString &id) { return managerRead(QStringLiteral("/api/online/operations/orders/") + id); }
inline QString serverStatus(const QString &id) { return qstr(serverOrder(id).value("workflow_status", std::string())); }

// The listing of this provider with this name, as the server holds it (null when there is none).
inline Json serverListing(const QString &provider, const QString &name)
{
    const Json list = managerRead(QStringLiteral("/api/online/operations/product-mappings?limit=200&provider=") + provider);
    for (const Json &row : list.value("rows", Json::array())) {
        if (qstr(row.value("external_name", std::string())) == name)
            return row;
    }
    return Json();
}
// The SKU a listing is linked to ("" when none).
inline QString linkedSku(const QString &provider, const QString &name)
{
    const Json row = serverListing(provider, name);
    const Json pos = row.is_object() ? row.value("pos", Json()) : Json();
    return pos.is_object() ? qstr(pos.value("sku_id", std::string())) : QString();
}

// The provider's shop connections as the server holds them.
inline Json serverConnections(const QString &provider)
{
    return managerRead(QStringLiteral("/api/marketplace/connections?provider=") + provider).value("connections", Json::array());
}

// The settlement row of an order (null when the settlement does not count it).
inline Json settlementRow(const QString &id)
{
    const Json rows = managerRead(QStringLiteral("/api/online/operations/reconciliation/orders?limit=200")).value("rows", Json::array());
    for (const Json &row : rows) {
        if (row.value("id", std::string()) == id.toStdString())
            return row;
    }
    return Json();
}

// The first shown item named `prefix` + index for which `holds` is true; "" when none.
template <typename Holds>
QString shownIndexed(JourneyApp &app, const QString &prefix, Holds holds)
{
    for (int i = 0; i < 200; ++i) {
        const QString name = prefix + QString::number(i);
        QQuickItem *item = app.find(name);
        if (!item)
            break;
        if (JourneyApp::visibleChain(item) && holds(item))
            return name;
    }
    return {};
}

// Some visible item inside `outer` shows exactly this text.
inline bool holdsText(QQuickItem *outer, const QString &text)
{
    QList<QQuickItem *> todo{outer};
    while (!todo.isEmpty()) {
        QQuickItem *item = todo.takeFirst();
        if (item->isVisible() && item->property("text").toString() == text)
            return true;
        todo.append(item->childItems());
    }
    return false;
}
// Some visible item inside `outer` shows a text holding this one.
inline bool containsText(QQuickItem *outer, const QString &text)
{
    QList<QQuickItem *> todo{outer};
    while (!todo.isEmpty()) {
        QQuickItem *item = todo.takeFirst();
        if (item->isVisible() && item->property("text").toString().contains(text))
            return true;
        todo.append(item->childItems());
    }
    return false;
}

// A section of the online module from its side bar, until its page shows.
inline bool openSection(JourneyApp &app, const char *key, const QString &page)
{
    return app.tap(QStringLiteral("onlineNav_") + QLatin1String(key))
        && QTest::qWaitFor([&] { return app.shown(page); }, 15000);
}

// A tab of the order list, until its list has settled.
inline bool openOrdersTab(JourneyApp &app, const char *key)
{
    return app.tap(QStringLiteral("onlineOrdersTab_") + QLatin1String(key))
        && QTest::qWaitFor([&] { return !app.shown(QStringLiteral("onlineOrdersLoading")); }, 15000);
}

// The activity log's row showing a text holding `text` (its title, subtitle or detail line).
inline QString logRowWith(JourneyApp &app, const QString &text)
{
    return shownIndexed(app, QStringLiteral("logRow_"), [&](QQuickItem *row) { return containsText(row, text); });
}

// Types a search into the activity log and waits until its list holds the one row it finds, showing
// `shows` when given (a list that is being rebuilt would lose the row under a tap). False when it
// does not come to that.
inline bool searchLog(JourneyApp &app, const QString &search, const QString &shows)
{
    if (!app.type(QStringLiteral("searchField"), search))
        return false;
    return QTest::qWaitFor([&] {
        QQuickItem *first = app.find(QStringLiteral("logRow_0"));
        return first && JourneyApp::visibleChain(first) && (shows.isEmpty() || containsText(first, shows))
            && !app.shown(QStringLiteral("logRow_1")) && !app.shown(QStringLiteral("firstLoadSpinner"))
            && !QQuickTest::qIsPolishScheduled(app.window());
    }, 15000);
}

// The page of a PDF drawn by pdftoppm into the journey's folder as `png`; false when it cannot be.
inline bool pdfPicture(const QString &pdf, const QString &png)
{
    QProcess tool;
    const QString stem = png.endsWith(QLatin1String(".png")) ? png.chopped(4) : png;
    tool.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                            QStringLiteral("-singlefile"), pdf, stem});
    if (!journey::helperFinished(tool, 30000)) {
        qWarning("pdftoppm could not read %s: %s", qPrintable(pdf), tool.readAllStandardError().constData());
        return false;
    }
    const QImage page(stem + QStringLiteral(".png"));
    return !page.isNull() && page.width() > 100 && page.height() > 50;
}

} // namespace online
