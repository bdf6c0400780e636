/*
 * Keeps one process-wide record of the watched window: watch() sets it, the window's first
 * frameSwapped marks it framed, and passed() reads it to decide whether to wait.
 */
#include "ui/first_frame.h"

#include "utils/signal_wait.h"

#include <QPointer>
#include <QQuickWindow>

namespace {

struct Watched {
    QPointer<QQuickWindow> window;
    // Starts true so that passed() returns at once when watch() was never called.
    bool framed = true;
};

Watched &watched()
{
    static Watched state;
    return state;
}

constexpr std::chrono::milliseconds kLimit(1000);

} // namespace

void FirstFrame::watch(QQuickWindow *window)
{
    Watched &w = watched();
    w.window = window;
    w.framed = !window;
    if (window)
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [] { watched().framed = true; },
                         Qt::SingleShotConnection);
}

QCoro::Task<> FirstFrame::passed()
{
    const Watched &w = watched();
    if (w.framed || !w.window)
        co_return;
    co_await firstSignalWithin(w.window.data(), kLimit, &QQuickWindow::frameSwapped);
}
