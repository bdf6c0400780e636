// ctest-label: journey
// ctest-env: TZ=Asia/Ho_Chi_Minh
// Online sales and the activity log when the network fails, in the real application. The owner
// confirms an order in its detail while the reply is lost and the order cannot be read back either:
// the dialog says it does not know, her press again sends that very step under its key and the server
// answers what it did, so the order moves once. Then the activity log loses the server: the rows she was reading stay, an
// error says the newest could not be read, and they come back with the server. Each step leaves
// build/journey/online-faults-NN-<step>.png and checks what the server holds.
#include "online_steps.h"

#include <QtTest/QTest>

using backoffice::Steps;
using journey::JourneyApp;

class TestJourneyOnlineFaults : public QObject, protected Steps
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        sandbox::reset();
        // The server lists the database module on the owner's launcher.
        journey::control(QStringLiteral("modules/database"), {{"visible", true}});
    }

    void lostRepliesMoveOnceAndTheLogStays()
    {
        JourneyApp app(QStringLiteral("online-faults-"), QSize(1366, 768));
        QVERIFY(app.started());
        QVERIFY(signInAsOwner(app));
        QVERIFY(owner::openModule(app, QStringLiteral("tile_online"), QStringLiteral("onlineShell")));
        QVERIFY(online::openSection(app, "orders", QStringLiteral("onlineOrders")));

        // The newest pending order, opened in its detail.
        const Json pending = online::managerRead(QStringLiteral("/api/online/operations/orders?status=pending"))["rows"];
        QVERIFY2(!pending.empty(), pending.dump().c_str());
        const QString id = qstr(pending[0]["id"].get<std::string>());
        const int version = online::serverOrder(id).value("version", 0);
        QVERIFY(app.tap(QStringLiteral("onlineOrderDetail_") + id));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("onlineOrderAction_confirm")), 15000);
        QVERIFY(app.shot(QStringLiteral("detail")));

        // Confirmed while the reply is lost and the order cannot be read back.
        const QString orderPath = QStringLiteral("/api/online/operations/orders/") + id;
        const QString stepPath = orderPath + QStringLiteral("/transition");
        sandbox::script({{"method", "POST"}, {"path", stepPath.toStdString()}, {"drop_reply", true}});
        sandbox::script({{"method", "GET"}, {"path", orderPath.toStdString()}, {"status", 503}, {"body", {{"error", "Mất kết nối"}}}});
        const qsizetype readsBefore = sandbox::logged("GET", orderPath).size();
        QVERIFY(app.tap(QStringLiteral("onlineOrderAction_confirm")));
        const QString unknown = QStringLiteral("Chưa rõ đơn đã chuyển bước chưa: bấm lại, đơn chỉ chuyển một lần.");
        QTRY_VERIFY_WITH_TIMEOUT(app.toastShown(unknown), 20000);
        QCOMPARE(sandbox::logged("POST", stepPath).size(), qsizetype(1));
        QCOMPARE(sandbox::logged("GET", orderPath).size(), readsBefore + 1);
        QCOMPARE(online::serverStatus(id), QStringLiteral("processed"));
        QVERIFY(app.shown(QStringLiteral("onlineOrderAction_confirm")));
        QVERIFY(app.shot(QStringLiteral("step-reply-lost")));

        // Pressed again: the same step under the same key; the server answers with what it did.
        QVERIFY(app.tap(QStringLiteral("onlineOrderAction_confirm")));
        QTRY_VERIFY_WITH_TIMEOUT(app.toastShown(QStringLiteral("Đã xác nhận đơn")), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!app.shown(QStringLiteral("onlineOrderAction_confirm")), 10000);
        const QList<Json> steps = sandbox::logged("POST", stepPath);
        QCOMPARE(steps.size(), qsizetype(2));
        QCOMPARE(steps[1]["headers"]["idempotency-key"], steps[0]["headers"]["idempotency-key"]);
        const Json after = online::serverOrder(id);
        QCOMPARE(qstr(after.value("workflow_status", std::string())), QStringLiteral("processed"));
        QCOMPARE(after.value("version", 0), version + 1);
        QVERIFY(app.shot(QStringLiteral("confirmed-once")));
        QVERIFY(app.tap(QStringLiteral("onlineOrderDetailClose")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("onlineOrderDetailDialog")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("onlineOrderCard_") + id), 15000);

        // The activity log while the server is out: what was read stays, an error says so.
        QVERIFY(owner::backToLauncher(app));
        QVERIFY(owner::openModule(app, QStringLiteral("tile_database"), QStringLiteral("databaseScreen")));
        QVERIFY(app.tap(QStringLiteral("databaseTab_1")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("logRow_0")), 15000);
        const QString firstTitle = app.prop(QStringLiteral("logRow_0"), "title").toString();
        QVERIFY(!firstTitle.isEmpty());
        for (const char *path : {"/api/audit", "/api/system-logs"})
            sandbox::script({{"method", "GET"}, {"path", path}, {"status", 503}, {"body", {{"error", "Máy chủ đang bảo trì"}}}, {"times", 50}});
        QVERIFY(app.tap(QStringLiteral("filterButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("moreError")), 15000);
        QVERIFY2(app.textShown(QStringLiteral("Không tải được nhật ký hoạt động (Máy chủ đang bảo trì)")),
                 qPrintable(app.textOf(QStringLiteral("moreError"))));
        QVERIFY(app.shown(QStringLiteral("logRow_0")));
        QCOMPARE(app.prop(QStringLiteral("logRow_0"), "title").toString(), firstTitle);
        QVERIFY(!app.shown(QStringLiteral("firstLoadError")));
        QVERIFY(app.shot(QStringLiteral("log-outage")));

        // The server back: the error's retry reads the log again and the error goes.
        QCOMPARE(sandbox::request("DELETE", QStringLiteral("/__sandbox/script")).status, 200);
        QVERIFY(app.tapFound([&] { return app.findIn(QStringLiteral("moreError"), QStringLiteral("inlineMessageRetry")); }));
        QTRY_VERIFY_WITH_TIMEOUT(!app.shown(QStringLiteral("moreError")), 15000);
        QVERIFY(app.shown(QStringLiteral("logRow_0")));
        QVERIFY(app.shot(QStringLiteral("log-back")));
        QCOMPARE(app.takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestJourneyOnlineFaults)
#include "tst_journey_online_faults.moc"
