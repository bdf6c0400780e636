#pragma once
// Starts a coroutine that nobody awaits. A failure that escapes it goes to Launch::onFailure (the
// start-up points it at the client error report) and is written to the log: never lost.
//
//     void BranchSelectScreenState::reload() { launch(load()); }
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>

namespace Launch {
// Installed by the start-up; tests install their own. Unset: the log line only.
inline std::function<void(std::exception_ptr)> onFailure;
// Logs the failure (category tillora.ui) and passes it to onFailure; a failing hook is ignored.
void report(std::exception_ptr error);
} // namespace Launch

template<typename T>
void launch(QCoro::Task<T> &&task)
{
    // The wrapper owns the task; its frame lives until the task ends (the Task handle is dropped).
    [](QCoro::Task<T> running) -> QCoro::Task<> {
        try {
            co_await running;
        } catch (...) {
            Launch::report(std::current_exception());
        }
    }(std::move(task));
}
