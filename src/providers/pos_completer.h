#pragma once
// A one-shot outcome that any number of coroutines can wait for: the callers that join the submit
// queue, and passes that wait for a table's order to finish loading. Waiting coroutines resume from
// the event loop, never inside complete(), so a completion cannot re-enter the code that completes.
#include <coroutine>
#include <exception>
#include <memory>
#include <vector>

class Completer
{
    struct State {
        bool done = false;
        std::exception_ptr failure;
        std::vector<std::coroutine_handle<>> waiting;
    };

public:
    Completer() : m_state(std::make_shared<State>()) {}

    bool isCompleted() const { return m_state->done; }
    // Succeeds (no failure) or fails every waiter; only the first call counts.
    void complete(std::exception_ptr failure = nullptr);

    class Awaiter
    {
    public:
        explicit Awaiter(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        bool await_ready() const noexcept { return m_state->done; }
        void await_suspend(std::coroutine_handle<> h) { m_state->waiting.push_back(h); }
        void await_resume() const
        {
            if (m_state->failure)
                std::rethrow_exception(m_state->failure);
        }

    private:
        std::shared_ptr<State> m_state;
    };
    // co_await completer.wait(): returns when completed, rethrows its failure.
    Awaiter wait() const { return Awaiter(m_state); }

    friend bool operator==(const Completer &a, const Completer &b) { return a.m_state == b.m_state; }

private:
    std::shared_ptr<State> m_state;
};
