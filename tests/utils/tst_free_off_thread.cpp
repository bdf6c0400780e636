// Values handed to the freeing thread: each is destroyed once, off the caller's thread, by one thread
// that runs below every other.
#include "utils/free_off_thread.h"

#include <QList>
#include <QMutex>
#include <QThread>
#include <QtTest/QTest>

#include <condition_variable>
#include <mutex>

#ifdef Q_OS_LINUX
#include <sched.h>
#endif

namespace {

// Where and how each value died.
struct Deaths {
    std::mutex lock;
    std::condition_variable changed;
    QList<Qt::HANDLE> threads;
    QList<int> policies;

    bool waitFor(qsizetype count)
    {
        std::unique_lock hold(lock);
        return changed.wait_for(hold, std::chrono::seconds(10), [&] { return threads.size() >= count; });
    }
};

struct Recorded {
    Deaths *deaths = nullptr;
    Recorded(Deaths *d) : deaths(d) {}
    Recorded(Recorded &&o) noexcept : deaths(std::exchange(o.deaths, nullptr)) {}
    Recorded(const Recorded &) = delete;
    ~Recorded()
    {
        if (!deaths)
            return;
        std::lock_guard hold(deaths->lock);
        deaths->threads.append(QThread::currentThreadId());
#ifdef Q_OS_LINUX
        deaths->policies.append(sched_getscheduler(0));
#endif
        deaths->changed.notify_all();
    }
};

} // namespace

class TestFreeOffThread : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valuesDieOnceOnOneIdleThread()
    {
        Deaths deaths;
        freeOffThread(Recorded(&deaths));
        freeOffThread(QList<Recorded>{}); // nothing to record: still runs
        std::vector<Recorded> many;
        many.emplace_back(&deaths);
        many.emplace_back(&deaths);
        freeOffThread(std::move(many));
        QVERIFY(deaths.waitFor(3));

        std::lock_guard hold(deaths.lock);
        QCOMPARE(deaths.threads.size(), 3);
        QVERIFY(deaths.threads.first() != QThread::currentThreadId());
        for (Qt::HANDLE t : deaths.threads)
            QCOMPARE(t, deaths.threads.first());
#ifdef Q_OS_LINUX
        for (int policy : deaths.policies)
            QCOMPARE(policy, SCHED_IDLE);
#endif
    }

    // A value still held elsewhere only loses the handed-over holder.
    void sharedValueOutlivesTheHandOver()
    {
        Deaths deaths;
        auto shared = std::make_shared<Recorded>(&deaths);
        freeOffThread(std::shared_ptr<Recorded>(shared));
        std::weak_ptr<Recorded> watch = shared;
        // The freeing thread has dropped its holder once a value handed over after it has died.
        Deaths later;
        freeOffThread(Recorded(&later));
        QVERIFY(later.waitFor(1));
        QVERIFY(!watch.expired());
        {
            std::lock_guard hold(deaths.lock);
            QVERIFY(deaths.threads.isEmpty());
        }
        shared.reset();
        std::lock_guard hold(deaths.lock);
        QCOMPARE(deaths.threads, QList<Qt::HANDLE>{QThread::currentThreadId()});
    }
};

QTEST_GUILESS_MAIN(TestFreeOffThread)
#include "tst_free_off_thread.moc"
