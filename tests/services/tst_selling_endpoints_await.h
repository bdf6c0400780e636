#pragma once
// Blocking wait for a task in a test that also passes its failure on: QCoro::waitFor of QCoro 0.8
// never returns when the awaited task throws.
#include <QEventLoop>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>

namespace selling_test {

namespace detail {
struct Waiter {
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    void finish()
    {
        done = true;
        loop.quit();
    }
};

// A free coroutine, not a lambda: its state must not live in a temporary closure.
template<typename T>
QCoro::Task<> runInto(QCoro::Task<T> *task, std::optional<T> *result, Waiter *w)
{
    try {
        result->emplace(co_await *task);
    } catch (...) {
        w->error = std::current_exception();
    }
    w->finish();
}

inline QCoro::Task<> runVoid(QCoro::Task<> *task, Waiter *w)
{
    try {
        co_await *task;
    } catch (...) {
        w->error = std::current_exception();
    }
    w->finish();
}
} // namespace detail

template<typename T>
T wait(QCoro::Task<T> task)
{
    detail::Waiter w;
    if constexpr (std::is_void_v<T>) {
        auto runner = detail::runVoid(&task, &w);
        if (!w.done)
            w.loop.exec();
        if (w.error)
            std::rethrow_exception(w.error);
    } else {
        std::optional<T> result;
        auto runner = detail::runInto(&task, &result, &w);
        if (!w.done)
            w.loop.exec();
        if (w.error)
            std::rethrow_exception(w.error);
        return std::move(*result);
    }
}

} // namespace selling_test
