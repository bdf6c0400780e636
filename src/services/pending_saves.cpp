#include "services/pending_saves.h"

#include "services/launch.h"

#include <QEventLoop>
#include <QTimer>

#include <map>
#include <memory>

namespace PendingSaves {
namespace {

std::map<quint64, Finish> &holders()
{
    static std::map<quint64, Finish> map;
    return map;
}

quint64 g_next = 0;

} // namespace

quint64 add(Finish finish)
{
    const quint64 id = ++g_next;
    holders().emplace(id, std::move(finish));
    return id;
}

void remove(quint64 id) { holders().erase(id); }

QCoro::Task<> finishAll()
{
    // A copy: a holder may go (or another come) while one is awaited.
    std::vector<std::pair<quint64, Finish>> now(holders().begin(), holders().end());
    for (auto &[id, finish] : now) {
        if (!holders().count(id))
            continue;
        try {
            auto finishing = finish();
            co_await finishing;
        } catch (...) {
            // A holder reports its own failures; the others still finish.
        }
    }
}

bool finishBeforeQuit(std::chrono::milliseconds bound)
{
    if (holders().empty())
        return true;
    auto done = std::make_shared<bool>(false);
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The loop may be gone when a late finish ends: it is told only while it runs.
    auto looping = std::make_shared<QEventLoop *>(&loop);
    launch([](std::shared_ptr<bool> flag, std::shared_ptr<QEventLoop *> waiting) -> QCoro::Task<> {
        co_await finishAll();
        *flag = true;
        if (*waiting)
            (*waiting)->quit();
    }(done, looping));
    if (!*done) {
        limit.start(bound);
        loop.exec();
    }
    *looping = nullptr;
    return *done;
}

} // namespace PendingSaves
