#pragma once
// Waits for the first of a sender's signals, or until a limit. Instead of QCoro's compiled waits
// (`qCoro(process).waitForFinished()`, `qCoro(socket).waitForConnected()`...): those connect to the
// sender itself and are not disconnected when the wait is dropped, so a late signal reaches a freed
// coroutine (the customer display's close crashed there in a clang build). Here the wait's own timer is
// the context of every connection: once the wait is over, nothing reaches it.
#include <QObject>
#include <QTimer>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <chrono>

// True when one of `wakers` came before `limit`.
template <class Sender, class... Signals>
QCoro::Task<bool> firstSignalWithin(Sender *sender, std::chrono::milliseconds limit, Signals... wakers)
{
    QTimer wake;
    wake.setSingleShot(true);
    bool fired = false;
    const auto fire = [&wake, &fired] {
        fired = true;
        wake.start(0);
    };
    (QObject::connect(sender, wakers, &wake, fire), ...);
    wake.start(limit);
    co_await qCoro(&wake, &QTimer::timeout);
    co_return fired;
}
