#pragma once
// The sandbox stands in for a server on another machine: the benches run it at idle priority, on the
// cores the program leaves over (V8's collector threads, 4 of them, took both cores from the UI thread
// for 10-20 ms at times while it freed a large reply).
#include "support/sandbox.h"

#include <QDir>
#include <QFile>

#include <sched.h>

namespace bench {

// Calls `each` with the id of every thread of the program's children (the sandbox).
template <typename Each>
void forEachChildThread(Each each)
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + QStringLiteral("/children")));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &pid : children.readAll().split(' ')) {
            if (pid.trimmed().isEmpty())
                continue;
            const QDir threads(QStringLiteral("/proc/%1/task").arg(QString::fromLatin1(pid.trimmed())));
            for (const QString &tid : threads.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                each(tid.toInt());
        }
    }
}

// The sandbox's threads at SCHED_IDLE, so they run only when the program leaves a core; threads made
// later inherit it.
inline void idleChildren()
{
    forEachChildThread([](int tid) {
        const sched_param idle{};
        sched_setscheduler(tid, SCHED_IDLE, &idle);
    });
}

// A fresh sandbox (started by the first call), at idle priority.
inline void resetIdleSandbox()
{
    sandbox::reset();
    idleChildren();
}

} // namespace bench
