#pragma once
// What the stock journeys share: the server read as Sala's storekeeper reads it (the
// warehouse's stock, purchase documents, transfers, stocktakes), the file dialog that answers with
// the test's own spreadsheet, and the way into a back-office module from the launcher.
#include "journey_app.h"
#include "platform/machine_interfaces.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QtTest/QTest>

namespace stock {

using journey::JourneyApp;

// Sala's storekeeper, who receives, moves, counts and prices the stock (the warehouse's rights are the storekeeper's).
inline const QString kKeeper = QStringLiteral("Bùi Hải Nam");
inline const QString kKeeperPin = QStringLiteral("7531");

// A route of the server as Sala's storekeeper calls it, from a device of its own; null when the reply
// is not JSON. `key`: the request's Idempotency-Key, which the server asks of creates and stock moves.
inline Json keeperCall(const QByteArray &method, const QString &path, const Json &body = Json(), const QByteArray &key = {})
{
    static QByteArray token;
    const auto send = [key](const QByteArray &verb, const QString &to, const QByteArray &payload, const QByteArray &auth) {
        QNetworkRequest req(QUrl(sandbox::baseUrl() + to));
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        req.setRawHeader("x-branch-id", "sala");
        if (!auth.isEmpty())
            req.setRawHeader("x-auth-token", auth);
        if (!key.isEmpty() && to != QLatin1String("/api/login"))
            req.setRawHeader("Idempotency-Key", key);
        QNetworkReply *reply = sandbox::network().sendCustomRequest(req, verb, payload);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(15000, &loop, &QEventLoop::quit);
        loop.exec();
        const Json out = Json::parse(reply->readAll().toStdString(), nullptr, false);
        reply->deleteLater();
        return out;
    };
    if (token.isEmpty()) {
        const Json login = send("POST", QStringLiteral("/api/login"), R"({"username":"kho.nam","pin":"7531","branch_id":"sala"})", {});
        if (login.is_object())
            token = QByteArray::fromStdString(login.value("token", std::string()));
    }
    const QByteArray payload = body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
    return send(method, path, payload, token);
}

// The items of a warehouse as its stock list gets them.
inline Json warehouseItems(const QString &warehouse = QStringLiteral("wh-sala"))
{
    return keeperCall("GET", QStringLiteral("/api/skus?warehouse_id=") + warehouse);
}

// The item of Kho Sala with this name; null when there is none.
inline Json itemNamed(const QString &name, const QString &warehouse = QStringLiteral("wh-sala"))
{
    for (const Json &item : warehouseItems(warehouse)) {
        if (qstr(item.value("name", std::string())) == name)
            return item;
    }
    return Json();
}

// The stock the server holds for the item of this name (-1 when there is no such item).
inline double stockOf(const QString &name, const QString &warehouse = QStringLiteral("wh-sala"))
{
    const Json item = itemNamed(name, warehouse);
    return item.is_object() ? item.value("stock", -1.0) : -1;
}

// The sale price of an item in the general price book (the price the counter sells at); -1 when the
// book has no row for it.
inline double generalPriceOf(const QString &skuId)
{
    for (const Json &row : keeperCall("GET", QStringLiteral("/api/warehouse/price-book?book_id=default"))) {
        if (qstr(row.value("id", std::string())) == skuId)
            return row.value("sale_price", -1.0);
    }
    return -1;
}

// The branch's purchase receipts, newest first.
inline Json purchaseReceipts() { return keeperCall("GET", QStringLiteral("/api/purchase")); }

// The warehouse documents of one type ("transfer") the branch holds.
inline Json stockDocuments(const QString &type)
{
    return keeperCall("GET", QStringLiteral("/api/warehouse/documents?type=") + type);
}

inline Json stocktakes() { return keeperCall("GET", QStringLiteral("/api/warehouse/stocktakes")); }

// The file dialog of this machine answers with the test's own file.
class StockFilePicker : public FileDialogs
{
public:
    explicit StockFilePicker(QString path) : m_path(std::move(path)) {}
    QCoro::Task<std::optional<QString>> pickOne(QString, QList<FileFilter>) override { co_return m_path; }

private:
    QString m_path;
};

// From the launcher into a module by its tile, until `screen` is shown.
inline bool openModule(JourneyApp &app, const char *tile, const char *screen)
{
    return app.tap(QStringLiteral("tile_") + QLatin1String(tile))
        && QTest::qWaitFor([&] { return app.shown(QLatin1String(screen)); }, 15000);
}

// Back to the launcher through the top bar's brand.
inline bool toLauncher(JourneyApp &app)
{
    return app.tap(QStringLiteral("topBarBrand")) && QTest::qWaitFor([&] { return app.shown(QStringLiteral("launcherScreen")); }, 15000);
}

// A drop-down opened by tapping `box`, and its option named `box` + `separator` + index whose row's
// `role` reads `label` taken (the options show their row, their own text is empty).
inline bool chooseIn(JourneyApp &app, const QString &box, const QString &optionPrefix, const char *role, const QString &label)
{
    if (!app.tap(box))
        return false;
    QString option;
    (void)QTest::qWaitFor([&] {
        for (int i = 0; QQuickItem *item = app.find(optionPrefix + QString::number(i)); ++i) {
            if (item->property("modelData").toMap().value(QLatin1String(role)).toString() == label && app.shown(item->objectName())) {
                option = item->objectName();
                return true;
            }
        }
        return false;
    }, 10000);
    return !option.isEmpty() && app.tap(option);
}

// The purchase form's supplier: the first listed after the purchase without one.
inline bool chooseFirstSupplier(JourneyApp &app)
{
    return app.tap(QStringLiteral("supplierBox")) && app.tap(QStringLiteral("supplierBox_1"))
        && QTest::qWaitFor([&] { return app.prop(QStringLiteral("supplierBox"), "currentIndex").toInt() == 1; }, 10000);
}

} // namespace stock
