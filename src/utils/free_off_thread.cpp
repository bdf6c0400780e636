#include "utils/free_off_thread.h"

#include <QThread>
#include <QThreadPool>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace FreeOffThread {

void post(std::function<void()> drop)
{
    // Idle priority: freeing waits for no one, and a thread freeing tens of thousands of blocks on a
    // core the UI thread wanted held it up for as long (the menu load's longest stretches).
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(1);
        pool.setThreadPriority(QThread::IdlePriority);
        return true;
    }();
    (void)configured;
    pool.start(std::move(drop));
}

void releaseFreedPages()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace FreeOffThread
