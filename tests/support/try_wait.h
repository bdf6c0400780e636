#pragma once
// QTRY_*'s wait between two looks at its condition, in place of QTest::qWait(step). qWait handles what is
// pending and then sleeps 10 ms at a time, so each hop of what a test waits for (a reply from the network
// thread, a queued signal, a 0 ms timer) can cost up to 10 ms, and the condition is looked at only every
// 50 ms: a 20 MB upload, sent 16 KB a hop, took 8 s instead of a fraction of one. This wait blocks in the
// event dispatcher and returns once events were handled, or after `step` ms as before, so a condition that
// changes without an event is still looked at as often.
#include <QtCore/qcoreapplication.h>
#include <QtCore/qelapsedtimer.h>
#include <QtCore/qeventloop.h>
#include <QtCore/qtimer.h>

#include <algorithm>

namespace tillora::test {

class TryWait
{
public:
    TryWait() { m_clock.start(); }

    // Waits for events, at most `step` ms; says how long all its waits took, which is what the timeout
    // counts (as QTRY counted its steps), so a slow condition never shortens the timeout.
    int next(int step)
    {
        const qint64 start = m_clock.elapsed();
        // A costly condition (one that asks the sandbox) is looked at no more than a fifth of the time.
        const qint64 minimum = std::min<qint64>(step, m_woke < 0 ? 0 : 4 * (start - m_woke));
        QTimer wake;
        wake.setSingleShot(true);
        wake.setTimerType(Qt::PreciseTimer);
        wake.start(step);
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } while (wake.isActive() && m_clock.elapsed() - start < minimum);
        m_woke = m_clock.elapsed();
        m_waited += m_woke - start;
        return int(m_waited);
    }

    int waited() const { return int(m_waited); }

private:
    QElapsedTimer m_clock;
    qint64 m_woke = -1;
    qint64 m_waited = 0;
};

// QTest::qWaitFor on TryWait: true as soon as `done` holds, false once it waited `timeoutMs` in vain.
template<typename Predicate>
[[nodiscard]] bool waitFor(Predicate done, int timeoutMs = 5000)
{
    for (TryWait wait;; wait.next(50)) {
        if (done())
            return true;
        if (wait.waited() >= timeoutMs)
            return false;
    }
}

} // namespace tillora::test

#undef QTRY_LOOP_IMPL
// As QtTest's, with TryWait in place of QTest::qWait(step); not wrapped, as qt_test_i is read after it.
#define QTRY_LOOP_IMPL(expr, timeoutValue, step)                                                                     \
    if (!(expr)) {                                                                                                   \
        QTest::qWait(0);                                                                                             \
    }                                                                                                                \
    int qt_test_i = 0;                                                                                               \
    for (::tillora::test::TryWait qt_test_wait; qt_test_i < timeoutValue                                            \
         && !(QTest::runningTest() && QTest::currentTestFailed()) && !(expr);                                        \
         qt_test_i = qt_test_wait.next(step)) {                                                                      \
    }
