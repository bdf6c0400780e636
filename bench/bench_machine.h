#pragma once
// Where a bench's figures were made: the machine's load and the cores of the program and of the
// sandbox. The sandbox stands in for a server on another machine, so it runs on cores of its own at
// normal priority: sharing the program's cores (even at idle priority) its collector threads took
// the UI thread's core for 10-20 ms at a time, and on a busy machine an idle-priority sandbox waits
// behind every other process, so a reply takes as long as the machine's other work. With a single
// core to run on there is nothing to keep apart: the sandbox then runs at idle priority on it, and
// the bench says so.
#include "support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <optional>

#include <sched.h>

namespace bench {

// Calls `each` with the id of every thread of the program's node children (the sandbox; another
// child, such as a second window of the program, is the program's).
template <typename Each>
void forEachSandboxThread(Each each)
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + QStringLiteral("/children")));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &pid : children.readAll().split(' ')) {
            if (pid.trimmed().isEmpty())
                continue;
            QFile comm(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(pid.trimmed())));
            if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "node")
                continue;
            const QDir threads(QStringLiteral("/proc/%1/task").arg(QString::fromLatin1(pid.trimmed())));
            for (const QString &tid : threads.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                each(tid.toInt());
        }
    }
}

// "0-3,6" of a set of cores.
inline QString coreList(const cpu_set_t &cores)
{
    QStringList parts;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &cores))
            continue;
        int last = cpu;
        while (last + 1 < CPU_SETSIZE && CPU_ISSET(last + 1, &cores))
            ++last;
        parts << (last == cpu ? QString::number(cpu) : QStringLiteral("%1-%2").arg(cpu).arg(last));
        cpu = last;
    }
    return parts.join(QLatin1Char(','));
}

// "2-3,5" -> those of `allowed` it names; none when it names none of them, all of them, or is not a
// list.
inline std::optional<cpu_set_t> parseCores(const QString &list, const cpu_set_t &allowed)
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    for (const QString &part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList ends = part.split(QLatin1Char('-'));
        bool okFrom = false, okTo = false;
        const int from = ends.first().toInt(&okFrom);
        const int to = ends.last().toInt(&okTo);
        if (!okFrom || !okTo || ends.size() > 2)
            return std::nullopt;
        for (int cpu = std::max(0, from); cpu <= to && cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &allowed))
                CPU_SET(cpu, &cores);
    }
    if (CPU_COUNT(&cores) == 0 || CPU_EQUAL(&cores, &allowed))
        return std::nullopt;
    return cores;
}

struct Placement {
    cpu_set_t program{}, server{};
    bool apart = false; // false: one core only, the sandbox at idle priority on it
};

inline Placement &placement()
{
    static Placement p;
    return p;
}

// Decides the cores once, at the bench's start: those of --server-cpus LIST (of the cores this
// process may use) for the sandbox, else the last quarter of them (at least one) when there are
// two or more; the program on the rest. Returns an error text for a list that cannot be used.
inline QString placeFromArguments(const QStringList &args)
{
    Placement &p = placement();
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return QStringLiteral("the cores this process may use are unknown");
    p.program = allowed;
    CPU_ZERO(&p.server);
    if (const qsizetype i = args.indexOf(QStringLiteral("--server-cpus")); i >= 0 && i + 1 < args.size()) {
        const std::optional<cpu_set_t> server = parseCores(args[i + 1], allowed);
        if (!server)
            return QStringLiteral("--server-cpus %1 names none of this process's cores, or all of them").arg(args[i + 1]);
        p.server = *server;
    } else if (CPU_COUNT(&allowed) >= 2) {
        const int wanted = std::max(1, CPU_COUNT(&allowed) / 4);
        int taken = 0;
        for (int cpu = CPU_SETSIZE - 1; cpu >= 0 && taken < wanted; --cpu) {
            if (CPU_ISSET(cpu, &allowed)) {
                CPU_SET(cpu, &p.server);
                ++taken;
            }
        }
    }
    p.apart = CPU_COUNT(&p.server) > 0;
    if (p.apart)
        CPU_XOR(&p.program, &allowed, &p.server);
    // Every thread of the program so far; threads made later inherit their maker's cores.
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        sched_setaffinity(task.toInt(), sizeof p.program, &p.program);
    return {};
}

// The sandbox's threads where placeFromArguments decided: on their cores at normal priority, or at
// idle priority on the program's single core.
inline void placeSandbox()
{
    const Placement &p = placement();
    forEachSandboxThread([&p](int tid) {
        if (p.apart) {
            sched_setaffinity(tid, sizeof p.server, &p.server);
        } else {
            const sched_param idle{};
            sched_setscheduler(tid, SCHED_IDLE, &idle);
        }
    });
}

// A fresh sandbox (started by the first call), placed.
inline void resetSandbox()
{
    sandbox::reset();
    placeSandbox();
}

// The load averages over 1, 5 and 15 minutes.
inline QString machineLoad()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

// "machine: load average 0.52 0.61 0.70; the program on cores 0-5, the sandbox on cores 6-7 at normal
// priority": printed at a bench's start and end, as its figures are read with it.
inline QString machineLine()
{
    const Placement &p = placement();
    QString line = QStringLiteral("machine: load average %1; the program on cores %2").arg(machineLoad(), coreList(p.program));
    if (p.apart)
        line += QStringLiteral(", the sandbox on cores %1 at normal priority").arg(coreList(p.server));
    else
        line += QStringLiteral(", the sandbox on the same core at idle priority (no other core to give it)");
    return line;
}

} // namespace bench
