// ctest-env: TZ=Asia/Tokyo
#include "models/kds_models.h"
#include "models/model_fixtures.h"

#include <QtTest/QTest>

// Checks how kitchen tickets are read from JSON and how waiting time, lateness and state follow
// from the fields. The reading and lateness tests start from tickets in kds_tickets.json, while
// the state test fills in a bare ticket. The process runs in Tokyo time, nine hours from UTC, so
// mixing up local time and UTC would shift the creation times and show.
class TestKdsModels : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ticketReading()
    {
        const Json tickets = loadFixture("kds_tickets.json")["tickets"];
        const KdsTicket a = KdsTicket::fromJson(tickets[0]);
        QCOMPARE(a.id, QStringLiteral("17"));
        QCOMPARE(a.qty, qint64(2));
        QCOMPARE(a.status, QStringLiteral("new"));
        QCOMPARE(a.station, QStringLiteral("kitchen"));
        QCOMPARE(a.slaMinutes, qint64(10));
        QCOMPARE(a.mods, (QStringList{"Ít đá", "Không hành", R"({"price":5000})"}));
        QCOMPARE(a.table, QStringLiteral("B05"));
        // Has to come before the dereferences below: a failed QVERIFY leaves the test, and reading
        // an empty optional is undefined.
        QVERIFY(a.createdAt);
        // The instant is compared in UTC, then the time spec proves that the ticket holds it as
        // local time, here 19:00.
        QCOMPARE(a.createdAt->toUTC(), QDateTime(QDate(2026, 5, 1), QTime(10, 0), Qt::UTC));
        QCOMPARE(a.createdAt->timeSpec(), Qt::LocalTime);

        const KdsTicket b = KdsTicket::fromJson(tickets[1]);
        QCOMPARE(b.qty, qint64(2));
        QCOMPARE(b.slaMinutes, qint64(10));
        QCOMPARE(b.station, QStringLiteral("bar"));
        QCOMPARE(b.table, QStringLiteral("Tầng 2 / B05"));
        QVERIFY(!b.createdAt);  // milliseconds are not a date
        // A day is far beyond the 10 minutes allowed, so a ticket that is not late here owes it to
        // the missing creation time alone.
        const QDateTime later = QDateTime::currentDateTime().addDays(1);
        QCOMPARE(b.elapsedMinutes(later), 0.0);
        QVERIFY(!b.isLate(later));

        const KdsTicket c = KdsTicket::fromJson(tickets[2]);
        QCOMPARE(c.qty, qint64(1));
        QCOMPARE(c.slaMinutes, qint64(15));
        QVERIFY(c.mods.isEmpty());
        QCOMPARE(c.createdAt->toUTC(), QDateTime(QDate(2026, 5, 1), QTime(10, 0), Qt::UTC));
    }

    void lateness_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("waitedMs");
        QTest::addColumn<bool>("late");
        // In milliseconds: 10 minutes are 600000, matching the slaMinutes of the first ticket. The
        // limit itself is still on time; 600001 is late.
        const qint64 sla = 10 * 60000;
        QTest::newRow("exactly at sla") << "new" << sla << false;
        QTest::newRow("1 ms past sla") << "new" << sla + 1 << true;
        QTest::newRow("preparing past") << "preparing" << sla + 60000 << true;
        QTest::newRow("served past follows the rule") << "served" << sla + 1 << true;
        QTest::newRow("ready never late") << "ready" << sla * 10 << false;
        QTest::newRow("cancelled never late") << "cancelled" << sla * 10 << false;
        // Elapsed time is not clamped at zero: -60000 ms gives -1.0 minutes.
        QTest::newRow("future creation") << "new" << qint64(-60000) << false;
    }
    void lateness()
    {
        QFETCH(QString, status);
        QFETCH(qint64, waitedMs);
        QFETCH(bool, late);
        KdsTicket k = KdsTicket::fromJson(loadFixture("kds_tickets.json")["tickets"][0]);
        k.status = status;
        // Counting from the ticket's own creation time keeps the rows independent of the real
        // clock.
        const QDateTime now = k.createdAt->addMSecs(waitedMs);
        QCOMPARE(k.elapsedMinutes(now), double(waitedMs) / 60000.0);
        QCOMPARE(k.isLate(now), late);
    }

    void states_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("new") << "new" << true << false << false;
        // A ready ticket still counts as active; a served or cancelled one does not.
        QTest::newRow("ready") << "ready" << true << true << false;
        QTest::newRow("served") << "served" << false << false << false;
        QTest::newRow("cancelled") << "cancelled" << false << false << true;
    }
    void states()
    {
        QFETCH(QString, status);
        QFETCH(bool, active);
        QFETCH(bool, ready);
        QFETCH(bool, cancelled);
        // Only the status is set, so the three answers cannot depend on other fields being filled.
        KdsTicket k;
        k.status = status;
        QCOMPARE(k.isActive(), active);
        QCOMPARE(k.isReady(), ready);
        QCOMPARE(k.isCancelled(), cancelled);
    }
};

QTEST_GUILESS_MAIN(TestKdsModels)
#include "tst_kds_models.moc"
