// The wait for the first of a sender's signals within a limit: woken by the signal, ended by the
// limit, and once over reached by nothing, however often the sender signals in the turn it ends or
// later. (QCoro's own wait with a limit queues its wake-up on the sender: a signal that came in the
// turn the wait ended resumed a coroutine already gone, and the start-up's wait for its first page
// crashed there on a loaded machine.)
#include "utils/signal_wait.h"

#include "support/run_task.h"

#include <QElapsedTimer>
#include <QtTest/QTest>

namespace {

using namespace std::chrono_literals;

// Waits once for the sender's name to change, then counts the wake-up.
QCoro::Task<> signalWaitCounted(QObject *sender, std::chrono::milliseconds limit, int *woken)
{
    auto waiting = firstSignalWithin(sender, limit, &QObject::objectNameChanged);
    co_await waiting;
    ++*woken;
}

} // namespace

class TestSignalWait : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wokenByTheSignal()
    {
        QObject sender;
        QTimer::singleShot(0, &sender, [&sender] { sender.setObjectName(QStringLiteral("page")); });
        QElapsedTimer waited;
        waited.start();
        QVERIFY(runTask(firstSignalWithin(&sender, 60s, &QObject::objectNameChanged)));
        QVERIFY2(waited.elapsed() < 30000, "woken by the limit, not by the signal");
    }

    void endedByTheLimit()
    {
        QObject sender;
        QVERIFY(!runTask(firstSignalWithin(&sender, 1ms, &QObject::objectNameChanged)));
    }

    // The signal comes twice in the turn the limit passes, and again once the wait is gone.
    void overOnceHoweverOftenTheSenderSignals()
    {
        QObject sender;
        int woken = 0;
        {
            auto waiting = signalWaitCounted(&sender, 0ms, &woken);
            sender.setObjectName(QStringLiteral("splash"));
            sender.setObjectName(QStringLiteral("home"));
            QTRY_COMPARE(woken, 1);
        }
        sender.setObjectName(QStringLiteral("launcher"));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(woken, 1);
    }
};

QTEST_GUILESS_MAIN(TestSignalWait)
#include "tst_signal_wait.moc"
