#pragma once
// Work run on a thread of its own while the calling coroutine waits for it. The wait is armed before
// the thread starts: awaiting the thread itself checks whether it has finished and only then listens,
// so a worker that ends in between is never heard of and the caller hangs for good.
#include <QObject>
#include <QThread>
#include <QTimer>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <utility>

template <class Work>
QCoro::Task<> runOffThread(Work work)
{
    std::unique_ptr<QThread> worker(QThread::create(std::move(work)));
    QTimer finished;
    finished.setSingleShot(true);
    QObject::connect(worker.get(), &QThread::finished, &finished, [&finished] { finished.start(0); });
    worker->start();
    co_await qCoro(&finished, &QTimer::timeout);
    worker->wait();
}
