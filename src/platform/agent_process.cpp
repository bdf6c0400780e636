/*
 * Finds, starts and forcefully ends a detached helper process. start pairs the process id with a
 * stamp from startStampOf, and end compares the pair again before the kill and while it waits for
 * the process to go. Where the stamp comes from depends on the platform: /proc on Linux,
 * GetProcessTimes on Windows, and a plain 0 on other Unix systems.
 */
#include "platform/agent_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <qcoro/qcorotimer.h>

#include <chrono>

#if defined(Q_OS_WIN)
#include <qt_windows.h>
#elif defined(Q_OS_UNIX)
#include <signal.h>
#include <sys/types.h>
#endif

QtAgentProcess::QtAgentProcess(QString folder) : m_folder(std::move(folder)) {}

QString QtAgentProcess::programPath() const
{
    const QString folder = m_folder.isEmpty() ? QCoreApplication::applicationDirPath() : m_folder;
    return QDir(folder).filePath(QString::fromLatin1(kProgramName));
}

bool QtAgentProcess::programExists(const QString &path) const
{
    return QFileInfo(path).isFile();
}

QStringList QtAgentProcess::inheritedEnvironment() const
{
    return QProcess::systemEnvironment();
}

QString QtAgentProcess::hostName() const
{
    return QSysInfo::machineHostName();
}

std::optional<AgentHandle> QtAgentProcess::start(const QString &program, const QStringList &environment)
{
    // Only carries the settings: a detached child is not owned by this object, so it runs on when
    // the object is destroyed at return.
    QProcess process;
    process.setProgram(program);
    process.setArguments({});
    process.setEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
#if defined(Q_OS_WIN)
    // Hidden: no console window of its own.
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *args) {
        // Windows ignores CREATE_NO_WINDOW when CREATE_NEW_CONSOLE is set as well, so that flag is
        // cleared first.
        args->flags = (args->flags & ~DWORD(CREATE_NEW_CONSOLE)) | CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT;
    });
#endif
    qint64 pid = 0;
    if (!process.startDetached(&pid) || pid <= 0)
        return std::nullopt;
    AgentHandle handle;
    handle.pid = pid;
    // A child that is gone before its stamp can be read still gives a handle, with stamp 0.
    handle.startStamp = startStampOf(pid).value_or(0);
    return handle;
}

std::optional<qint64> QtAgentProcess::startStampOf(qint64 pid)
{
    if (pid <= 0)
        return std::nullopt;
#if defined(Q_OS_LINUX)
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = file.readAll();
    // The program name in brackets may hold blanks; the fields after it start with the state (3rd).
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = text.mid(close + 1).simplified().split(' ');
    // With the name cut off, index 0 is field 3, so field 22 is at index 19 and at least 20
    // entries are needed. Z (zombie) and X (dead) count as not running.
    if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X")
        return std::nullopt;
    bool ok = false;
    const qint64 stamp = fields[19].toLongLong(&ok); // 22nd field: start time in clock ticks after boot
    return ok ? std::optional<qint64>(stamp) : std::nullopt;
#elif defined(Q_OS_WIN)
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!h)
        return std::nullopt;
    std::optional<qint64> stamp;
    DWORD code = 0;
    FILETIME created, exited, kernel, user;
    // An ended process can still be opened while a handle to it exists somewhere, so the exit code
    // is asked too.
    if (GetExitCodeProcess(h, &code) && code == STILL_ACTIVE && GetProcessTimes(h, &created, &exited, &kernel, &user))
        stamp = (qint64(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    CloseHandle(h);
    return stamp;
#elif defined(Q_OS_UNIX)
    // Signal 0 is not delivered; it only tests that the id exists and may be signalled.
    return ::kill(pid_t(pid), 0) == 0 ? std::optional<qint64>(0) : std::nullopt;
#else
    return std::nullopt;
#endif
}

QCoro::Task<> QtAgentProcess::end(AgentHandle handle)
{
    using namespace std::chrono_literals;
    const auto stillOurs = [handle] {
        const auto stamp = startStampOf(handle.pid);
        return stamp && *stamp == handle.startStamp;
    };
    if (!stillOurs())
        co_return;
#if defined(Q_OS_WIN)
    // When the process cannot be opened, the wait below runs until it ends by itself or the bound
    // of 250 times 20 ms, 5 seconds, is reached.
    if (HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(handle.pid))) {
        TerminateProcess(h, 1);
        CloseHandle(h);
    }
#elif defined(Q_OS_UNIX)
    ::kill(pid_t(handle.pid), SIGKILL);
#endif
    // Forceful ending is quick; the bound only keeps a stuck system from holding the new start forever.
    for (int i = 0; i < 250 && stillOurs(); ++i)
        co_await QCoro::sleepFor(20ms);
}
