// ctest-label: journey
// ctest-env: TZ=Asia/Ho_Chi_Minh
// A table-service day in the real application, as a cashier goes through it: the branch, her tile
// and PIN, the POS from the launcher, the shift opened with its banknote count, a table. Each step
// leaves build/journey/day-NN-<step>.png and checks what the server holds.
#include "journey_app.h"

#include <QtTest/QTest>

using journey::JourneyApp;
using journey::ServerDay;

class TestJourneyDay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { sandbox::reset(); }

    void aDayAtTheTables()
    {
        JourneyApp app(QStringLiteral("day-"));
        QVERIFY(app.started());

        // The branch.
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("branchTile_0")), 15000);
        QVERIFY(app.shot(QStringLiteral("branch")));
        const QString sala = app.findShownBy(QStringLiteral("branchTile_"), "name", QStringLiteral("Tillora Sala Thủ Đức"));
        QVERIFY(!sala.isEmpty());
        QVERIFY(app.tap(sala));

        // Her tile, then her PIN on the pad.
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("loginGateScreen")), 10000);
        QString lan;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(lan = app.findShownBy(QStringLiteral("staffTile_"), "name", QStringLiteral("Nguyễn Thị Lan"))).isEmpty(), 10000);
        QVERIFY(app.shot(QStringLiteral("staff")));
        QVERIFY(app.tap(lan));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("pinDialog")), 10000);
        for (const QChar digit : QStringLiteral("1357")) {
            if (digit == QLatin1Char('7'))
                QVERIFY(app.shot(QStringLiteral("pin")));
            QVERIFY(app.tap(QStringLiteral("pinKey_") + digit));
        }

        // The launcher, then the POS.
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("launcherScreen")), 10000);
        QVERIFY(app.shot(QStringLiteral("launcher")));
        QVERIFY(app.tap(QStringLiteral("tile_pos")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("tableCard_A1")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(app.textOf(QStringLiteral("tableStatus_A1")), QStringLiteral("Trống"), 10000);
        QVERIFY(app.shot(QStringLiteral("floor")));
        QCOMPARE(ServerDay::read().shifts().size(), size_t(0));

        // The shift: two 500 000 notes and five 100 000 notes.
        QVERIFY(app.tap(QStringLiteral("shiftButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("denomField_2")), 10000);
        QVERIFY(app.type(QStringLiteral("denomField_0"), QStringLiteral("2")));
        QVERIFY(app.type(QStringLiteral("denomField_2"), QStringLiteral("5")));
        QTRY_COMPARE(app.textOf(QStringLiteral("countTotal")), QStringLiteral("1.500.000đ"));
        QVERIFY(app.shot(QStringLiteral("shift-count")));
        QVERIFY(app.tap(QStringLiteral("openShiftButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("shiftDialog")), 10000);
        {
            const ServerDay day = ServerDay::read();
            QCOMPARE(day.shifts().size(), size_t(1));
            QCOMPARE(day.shift()["status"].get<std::string>(), std::string("open"));
            QCOMPARE(day.shift()["opening_cash"].get<qint64>(), 1500000);
            QCOMPARE(day.expectedCash(), 1500000);
            QCOMPARE(day.orders().size(), size_t(0));
        }

        // A table: its bill opens beside the floor, still empty.
        QVERIFY(app.tap(QStringLiteral("tableCard_A1")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("billPane")), 10000);
        QCOMPARE(app.textOf(QStringLiteral("billTableTitle")), QStringLiteral("Bàn A1"));
        QTRY_VERIFY(app.shown(QStringLiteral("noOrderEmpty")));
        QVERIFY(app.shot(QStringLiteral("table")));
        QCOMPARE(ServerDay::read().orders().size(), size_t(0));

        QCOMPARE(app.takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestJourneyDay)
#include "tst_journey_day.moc"
