#include "platform/child_process_tie.h"

#include "utils/log_categories.h"

#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace ChildProcessTie {

#ifdef Q_OS_WIN
namespace {

// One job for the whole run, never closed by us: the system closes it when this process ends, and
// every process in it ends then.
HANDLE runJob()
{
    static const HANDLE job = [] {
        HANDLE created = CreateJobObjectW(nullptr, nullptr);
        if (!created)
            return HANDLE(nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
            CloseHandle(created);
            return HANDLE(nullptr);
        }
        return created;
    }();
    return job;
}

} // namespace
#endif

bool tie(QProcess &process)
{
#ifdef Q_OS_WIN
    const HANDLE job = runJob();
    if (!job || process.processId() <= 0) {
        qCWarning(lcPlatform) << "child process: no job to tie it to";
        return false;
    }
    HANDLE child = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, DWORD(process.processId()));
    if (!child) {
        qCWarning(lcPlatform) << "child process: cannot open it" << GetLastError();
        return false;
    }
    const bool tied = AssignProcessToJobObject(job, child);
    if (!tied)
        qCWarning(lcPlatform) << "child process: cannot put it in the job" << GetLastError();
    CloseHandle(child);
    return tied;
#else
    // The child ends when the pipe of its standard input closes (see CustomerDisplayBridge).
    Q_UNUSED(process);
    return true;
#endif
}

} // namespace ChildProcessTie
