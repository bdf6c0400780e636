// Debouncer on a fake clock and fake timers: runs `delay` after the last call of a burst, at most
// `maxWait` after its first, per key; plus one short run on real Qt timers.
#include "utils/debouncer.h"

#include "support/fake_debouncer_time.h"

#include <QElapsedTimer>
#include <QtTest/QTest>

#include <map>
#include <stdexcept>

namespace {

using namespace std::chrono_literals;


struct Run
{
    qint64 at;
    int action;
    bool operator==(const Run &o) const { return at == o.at && action == o.action; }
};

char *toString(const Run &r)
{
    return qstrdup(QByteArray::number(r.at).append("ms:#").append(QByteArray::number(r.action)).constData());
}

} // namespace

Q_DECLARE_METATYPE(Run)

class TestDebouncer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Debouncer::setUncaughtErrorHandler({}); }

    void bursts_data()
    {
        QTest::addColumn<QList<qint64>>("calls");
        QTest::addColumn<QList<Run>>("runs");
        QTest::newRow("three quick calls") << QList<qint64>{0, 100, 200} << QList<Run>{{550, 2}};
        QTest::newRow("single call") << QList<qint64>{0} << QList<Run>{{350, 0}};
        QTest::newRow("pause longer than delay") << QList<qint64>{0, 400} << QList<Run>{{350, 0}, {750, 1}};

        // Every 100 ms for 5 s: at most 2 s after a burst's first call, 350 ms after the last.
        QList<qint64> steady;
        for (qint64 t = 0; t <= 5000; t += 100)
            steady << t;
        QTest::newRow("steady stream") << steady << QList<Run>{{2000, 20}, {4100, 41}, {5350, 50}};
    }
    void bursts()
    {
        QFETCH(QList<qint64>, calls);
        QFETCH(QList<Run>, runs);
        FakeDebouncerTime time;
        Debouncer debouncer(350ms, 2s, time.clock(), time.timers());
        QList<Run> got;
        for (int i = 0; i < calls.size(); ++i) {
            // A call at the moment a timer is due comes first (the timer's turn is next).
            time.advanceTo(calls[i], false);
            debouncer.call([&got, &time, i] { got.append({time.now, i}); });
        }
        time.advanceTo(100000);
        QCOMPARE(got, runs);
    }

    void callAfterMaxWait_runsOnNextTurn()
    {
        FakeDebouncerTime time;
        Debouncer debouncer(350ms, 2s, time.clock(), time.timers());
        QList<int> got;
        debouncer.call([&] { got << 1; });
        // The loop was busy: the first timer has not fired when the next call comes.
        time.now = 2500;
        debouncer.call([&] { got << 2; });
        QCOMPARE(time.pending(), 1);
        time.advanceTo(2500);
        QCOMPARE(got, QList<int>{2});
        time.advanceTo(10000);
        QCOMPARE(got, QList<int>{2});
    }

    void keys_runIndependently()
    {
        FakeDebouncerTime time;
        Debouncer debouncer(350ms, 2s, time.clock(), time.timers());
        QStringList got;
        debouncer.call([&] { got << QStringLiteral("a1"); }, QStringLiteral("a"));
        debouncer.call([&] { got << QStringLiteral("b1"); }, QStringLiteral("b"));
        time.advanceTo(200);
        debouncer.call([&] { got << QStringLiteral("b2"); }, QStringLiteral("b"));
        time.advanceTo(350);
        QCOMPARE(got, QStringList{"a1"});
        time.advanceTo(550);
        QCOMPARE(got, (QStringList{"a1", "b2"}));
    }

    void blankKey_isAnArgumentError()
    {
        FakeDebouncerTime time;
        Debouncer debouncer(350ms, 2s, time.clock(), time.timers());
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, debouncer.call([] {}, QStringLiteral("  ")));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, debouncer.call([] {}, QString()));
        QCOMPARE(time.pending(), 0);
        debouncer.dispose();
        debouncer.call([] {}, QStringLiteral("  ")); // disposed: ignored, no error
        QCOMPARE(time.pending(), 0);
    }

    void cancelAll_dropsWaitingAndStaysUsable()
    {
        FakeDebouncerTime time;
        Debouncer debouncer(350ms, 2s, time.clock(), time.timers());
        int runs = 0;
        debouncer.call([&] { ++runs; }, QStringLiteral("a"));
        debouncer.call([&] { ++runs; }, QStringLiteral("b"));
        debouncer.cancelAll();
        time.advanceTo(5000);
        QCOMPARE(runs, 0);
        // A later call starts a fresh burst: its maximum wait counts from now.
        debouncer.call([&] { runs += 10; }, QStringLiteral("a"));
        time.advanceTo(5349);
        QCOMPARE(runs, 0);
        time.advanceTo(5350);
        QCOMPARE(runs, 10);
    }

    void dispose_stopsForGood()
    {
        FakeDebouncerTime time;
        Debouncer debouncer(350ms, 2s, time.clock(), time.timers());
        int runs = 0;
        debouncer.call([&] { ++runs; });
        debouncer.dispose();
        debouncer.dispose();
        debouncer.call([&] { ++runs; });
        time.advanceTo(10000);
        QCOMPARE(runs, 0);
        QVERIFY(debouncer.isDisposed());
    }

    void failingAction_isReportedAndLaterRunsGoOn()
    {
        FakeDebouncerTime time;
        Debouncer debouncer(350ms, 2s, time.clock(), time.timers());
        QStringList errors;
        Debouncer::setUncaughtErrorHandler([&](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception &ex) {
                errors << QString::fromUtf8(ex.what());
            }
        });
        int runs = 0;
        debouncer.call([] { throw std::runtime_error("boom"); });
        time.advanceTo(1000);
        debouncer.call([&] { ++runs; });
        time.advanceTo(2000);
        QCOMPARE(errors, QStringList{"boom"});
        QCOMPARE(runs, 1);
    }

    void realTimers_runOnceAfterTheBurst()
    {
        Debouncer debouncer(30ms, 200ms);
        QList<int> got;
        QElapsedTimer clock;
        clock.start();
        qint64 ranAt = -1;
        // The burst within one turn of the loop: a stalled machine cannot stretch it past the delay.
        for (int i = 0; i < 3; ++i) {
            debouncer.call([&, i] {
                got << i;
                ranAt = clock.elapsed();
            });
        }
        const qint64 lastCallAt = clock.elapsed();
        QTRY_COMPARE(got, QList<int>{2});
        // Not before the delay after the last call (a coarse Qt timer may fire up to 5 % early).
        QVERIFY2(ranAt - lastCallAt >= 28, qPrintable(QString::number(ranAt - lastCallAt)));
        // A new burst after the run; destroying the debouncer while it waits cancels it.
        {
            Debouncer other(10ms, 100ms);
            other.call([&] { got << 99; });
        }
        QTest::qWait(50);
        QCOMPARE(got, QList<int>{2});
    }
};

QTEST_GUILESS_MAIN(TestDebouncer)
#include "tst_debouncer.moc"
