#pragma once
// The client's finished calls (answered, failed or timed out), counted by method and path, so that a
// test checking that a late reply changed nothing waits for that reply to have come instead of a fixed
// time past it. Installs itself as the API-trace hook for its lifetime and passes traces on to the hook
// it replaced. It also counts the calls begun (through the time-out hook, which every call asks once as it
// starts), so a test can wait until no call is on its way: make it while none is.
#include "api_client.h"
#include "support/try_wait.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QtTest/QTest>

class FinishedCalls
{
public:
    FinishedCalls() : m_previous(ApiHooks::apiTrace), m_previousDeadline(ApiHooks::deadline)
    {
        ApiHooks::deadline = [this](std::chrono::milliseconds timeout) {
            ++m_begun;
            return m_previousDeadline ? m_previousDeadline(timeout) : timeout;
        };
        ApiHooks::apiTrace = [this](const ApiTrace &trace) {
            m_done.append(trace.method + QLatin1Char(' ') + trace.path.section(QLatin1Char('?'), 0, 0));
            if (m_previous)
                m_previous(trace);
        };
    }
    ~FinishedCalls()
    {
        ApiHooks::apiTrace = m_previous;
        ApiHooks::deadline = m_previousDeadline;
    }
    FinishedCalls(const FinishedCalls &) = delete;
    FinishedCalls &operator=(const FinishedCalls &) = delete;

    // Calls of `method path` (the query left out) that have finished so far.
    int count(const QString &method, const QString &path) const
    {
        return int(m_done.count(method + QLatin1Char(' ') + path));
    }

    // Waits until `count` calls of `method path` have finished, then lets what the last one resumed
    // run to its end (the caller's handling of the reply is queued behind the trace at most once).
    [[nodiscard]] bool waitFor(const QString &method, const QString &path, int count, int timeoutMs = 10000)
    {
        if (!tillora::test::waitFor([&] { return this->count(method, path) >= count; }, timeoutMs))
            return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return true;
    }

    // Waits until every call begun has finished (a poll sent just before its timer stopped has been
    // answered, so the server logged it), then lets what the last reply resumed run to its end.
    [[nodiscard]] bool waitForIdle(int timeoutMs = 10000)
    {
        if (!tillora::test::waitFor([&] { return m_begun <= m_done.size(); }, timeoutMs))
            return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return true;
    }

private:
    std::function<void(const ApiTrace &)> m_previous;
    std::function<std::chrono::milliseconds(std::chrono::milliseconds)> m_previousDeadline;
    QStringList m_done;
    qsizetype m_begun = 0;
};
