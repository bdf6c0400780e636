// The event guard's drop rules and the reconnection back-off, without a server.
#include "realtime_client.h"
#include "utils/json.h"

#include <QtTest/QTest>

namespace {

// Feeds hand-built JSON events to a RealtimeEventGuard and checks which ones accept() lets through
// and where lastEventId() ends, then checks realtimeReconnectDelay() against worked numbers. Qt
// Test runs a _data slot before the slot of the same name and repeats that slot for each row. A
// guard lives for one row or test only, but within it the order of events matters, since the ids
// and versions already seen decide how a later event is judged.
Json ev(const char *id, const char *branch, const char *entity, Json version)
{
    Json rt = Json::object();
    rt["event_id"] = id;
    rt["branch_id"] = branch;
    rt["entity"] = entity;
    if (!version.is_null())
        rt["version"] = version;
    return Json{{"x", 1}, {"_rt", rt}};
}

} // namespace

class TestRealtimeEventGuard : public QObject
{
    Q_OBJECT
private slots:
    void sequences_data();
    void sequences();
    void oldestIdForgottenBeyondLimit();
    void resetForgetsEverything();
    void reconnectDelay_data();
    void reconnectDelay();
};

void TestRealtimeEventGuard::sequences_data()
{
    QTest::addColumn<QList<Json>>("events");
    QTest::addColumn<QList<bool>>("accepted");
    QTest::addColumn<QString>("cursor");

    // The second version is higher, so only the repeated id can get it refused.
    QTest::newRow("same id twice") << QList<Json>{ev("a", "b1", "order", 1), ev("a", "b1", "order", 2)}
                                   << QList<bool>{true, false} << "a";
    // The dropped older event's id is remembered too, so its replay is dropped by id.
    QTest::newRow("older, equal, newer version")
        << QList<Json>{ev("e5", "b1", "order", 5), ev("e4", "b1", "order", 4), ev("e4", "b1", "order", 9),
                       ev("e5b", "b1", "order", 5), ev("e6", "b1", "order", 6)}
        << QList<bool>{true, false, false, false, true} << "e6";
    // Under one shared counter version 1 would be older than 5; "b" passes through its other
    // branch, "c" through its other entity.
    QTest::newRow("versions kept per branch and entity")
        << QList<Json>{ev("a", "b1", "order", 5), ev("b", "b2", "order", 1), ev("c", "b1", "table", 1)}
        << QList<bool>{true, true, true} << "c";
    QTest::newRow("no entity: by id only")
        << QList<Json>{ev("a", "b1", "", 5), ev("b", "b1", "", 1), ev("a", "b1", "", 9)}
        << QList<bool>{true, true, false} << "b";
    QTest::newRow("version as text counts")
        << QList<Json>{ev("a", "b1", "order", "7"), ev("b", "b1", "order", 7)} << QList<bool>{true, false}
        << "a";
    // Version 7 is on record, so "7.0" or 7.5 read as 7 would be dropped as equal. These events
    // are judged by their fresh ids alone.
    QTest::newRow("version 7.0 text, 7.5 or object is no version")
        << QList<Json>{ev("a", "b1", "order", 7), ev("b", "b1", "order", "7.0"), ev("c", "b1", "order", 7.5),
                       ev("d", "b1", "order", Json{{"v", 1}})}
        << QList<bool>{true, true, true, true} << "d";
    // Without an id the version is not consulted either: version 1 passes although version 1 is
    // already on record for that branch and entity.
    QTest::newRow("no envelope or no id: always, cursor untouched")
        << QList<Json>{ev("a", "b1", "order", 1), Json{{"x", 1}}, Json{{"x", 1}}, ev("", "b1", "order", 1),
                       ev("", "b1", "order", 1), Json{{"_rt", "text"}}, Json::array({1}), Json("text")}
        << QList<bool>{true, true, true, true, true, true, true, true} << "a";
    QTest::newRow("numeric event id read as text")
        << QList<Json>{Json{{"_rt", {{"event_id", 12}}}}, Json{{"_rt", {{"event_id", "12"}}}}}
        << QList<bool>{true, false} << "12";
}

void TestRealtimeEventGuard::sequences()
{
    QFETCH(QList<Json>, events);
    QFETCH(QList<bool>, accepted);
    QFETCH(QString, cursor);
    RealtimeEventGuard guard;
    QCOMPARE(guard.lastEventId(), std::nullopt);
    QList<bool> got;
    for (const Json &e : events)
        got << guard.accept(e);
    QCOMPARE(got, accepted);
    QCOMPARE(guard.lastEventId().value_or(QString()), cursor);
}

void TestRealtimeEventGuard::oldestIdForgottenBeyondLimit()
{
    RealtimeEventGuard guard;
    // The `<=` sends one id more than the limit, id0 to id1024.
    for (int i = 0; i <= RealtimeEventGuard::kMaxRemembered; ++i)
        QVERIFY(guard.accept(Json{{"_rt", {{"event_id", "id" + std::to_string(i)}}}}));
    QCOMPARE(guard.lastEventId(), QStringLiteral("id1024"));
    // 1025 ids seen: the first is forgotten, the second still known.
    QVERIFY(guard.accept(Json{{"_rt", {{"event_id", "id0"}}}}));
    // Accepting id0 again takes up a place and pushes out id1, so id2 is the one to probe.
    QVERIFY(!guard.accept(Json{{"_rt", {{"event_id", "id2"}}}}));
}

void TestRealtimeEventGuard::resetForgetsEverything()
{
    RealtimeEventGuard guard;
    QVERIFY(guard.accept(ev("a", "b1", "order", 5)));
    guard.reset();
    QCOMPARE(guard.lastEventId(), std::nullopt);
    QVERIFY(guard.accept(ev("a", "b1", "order", 5)));
    // Version 1 is below the 5 accepted after the reset: tracking has started afresh, not stopped.
    QVERIFY(guard.accept(ev("b", "b1", "order", 1)) == false);
}

void TestRealtimeEventGuard::reconnectDelay_data()
{
    QTest::addColumn<qint64>("attempt");
    QTest::addColumn<double>("random");
    QTest::addColumn<qint64>("delay");
    // r = 0: no spread; floor(r * 10) even lowers, odd raises, by floor(r * 0.5 * ms).
    QTest::newRow("first") << qint64(1) << 0.0 << qint64(400);
    // The base doubles with each attempt: 400, 800, 1600, 3200, 6400. Attempt 6 would give 12800
    // and is held at 8000.
    QTest::newRow("second") << qint64(2) << 0.0 << qint64(800);
    QTest::newRow("fifth capped") << qint64(6) << 0.0 << qint64(8000);
    QTest::newRow("raised") << qint64(1) << 0.75 << qint64(400 + 150);
    QTest::newRow("raised a little") << qint64(1) << 0.125 << qint64(400 + 25);
    QTest::newRow("lowered") << qint64(3) << 0.25 << qint64(1600 - 200);
    // floor(8.75) is 8, even, so 0.875 * 0.5 * 6400 = 2800 comes off.
    QTest::newRow("lowered by up to half") << qint64(5) << 0.875 << qint64(6400 - 2800);
    // floor(5.625) is 5, odd: 6400 + 1800 = 8200, cut to 8000, so the cap applies after the
    // spread.
    QTest::newRow("raised beyond the cap") << qint64(5) << 0.5625 << qint64(8000);
    // Plain doubling would overflow long before this attempt; the result must still be the cap.
    QTest::newRow("huge attempt") << qint64(1073741824) << 0.0 << qint64(8000);
}

void TestRealtimeEventGuard::reconnectDelay()
{
    QFETCH(qint64, attempt);
    QFETCH(double, random);
    QFETCH(qint64, delay);
    QCOMPARE(realtimeReconnectDelay(RealtimeOptions{}, attempt, random), delay);
}

QTEST_GUILESS_MAIN(TestRealtimeEventGuard)
#include "tst_realtime_event_guard.moc"
