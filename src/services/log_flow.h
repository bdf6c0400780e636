#pragma once
// The correlation id of the business flow that is running, carried across co_await.
//
// C++ has no ambient async context, so the flow is a coroutine type of its own: a FlowTask captures the
// flow that is current when it is created, makes it current whenever its body runs and hides it again
// whenever the body suspends. Every co_await inside a FlowTask goes through FlowAwaiter, so code resumed
// by the event loop inside the body sees the flow, and code the event loop runs meanwhile does not.
//
// What the body calls directly sees the flow until that callee first suspends: a plain QCoro::Task
// helper that sends a request after its own co_await must itself be a FlowTask to keep the flow.
#include <QString>
#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace LogFlow {

// The correlation id of the flow whose code is running now, or none.
std::optional<QString> current();
void setCurrent(std::optional<QString> id);

// Runs fn with the flow that is current when bind is called (for timer callbacks started in a flow).
std::function<void()> bind(std::function<void()> fn);

} // namespace LogFlow

template<typename T = void>
class FlowTask;

namespace LogFlowDetail {

// What a flow body knows about its flow while it runs or waits.
struct FlowState {
    std::optional<QString> id = LogFlow::current();
    std::optional<QString> outside; // what was current when the body was last resumed
    bool inside = false;

    void enter()
    {
        if (inside)
            return;
        outside = LogFlow::current();
        LogFlow::setCurrent(id);
        inside = true;
    }
    void leave()
    {
        if (!inside)
            return;
        LogFlow::setCurrent(outside);
        inside = false;
    }
};

template<typename A>
decltype(auto) awaiterOf(A &awaitable)
{
    if constexpr (QCoro::detail::has_member_operator_coawait<A &>)
        return awaitable.operator co_await();
    else if constexpr (QCoro::detail::has_nonmember_operator_coawait<A &>)
        return operator co_await(awaitable);
    else
        return static_cast<A &>(awaitable);
}

template<typename T>
struct IsQCoroTask : std::false_type {};
template<typename T>
struct IsQCoroTask<QCoro::Task<T>> : std::true_type {};

template<typename T>
concept HasQCoroAwaiter = requires { typename QCoro::detail::awaiter_type<std::remove_cvref_t<T>>::type; };

// Wraps the awaiter of any awaited value: hides the flow while suspended, restores it on resume.
template<typename A>
class FlowAwaiter
{
public:
    FlowAwaiter(FlowState *state, A &&awaitable)
        : m_state(state), m_awaitable(std::forward<A>(awaitable)), m_awaiter(awaiterOf(m_awaitable))
    {
    }
    FlowAwaiter(const FlowAwaiter &) = delete;
    FlowAwaiter &operator=(const FlowAwaiter &) = delete;

    bool await_ready() { return m_awaiter.await_ready(); }

    template<typename P>
    auto await_suspend(std::coroutine_handle<P> h)
    {
        m_state->leave();
        return m_awaiter.await_suspend(h);
    }

    decltype(auto) await_resume()
    {
        m_state->enter();
        return m_awaiter.await_resume();
    }

private:
    FlowState *m_state;
    A m_awaitable; // a value, or a reference for lvalues
    decltype(awaiterOf(std::declval<std::remove_reference_t<A> &>())) m_awaiter;
};

class FlowPromiseBase
{
public:
    std::suspend_always initial_suspend() noexcept { return {}; }

    // Ends the body: the flow is hidden again and whoever awaited the task goes on.
    struct Final {
        bool await_ready() noexcept { return false; }
        template<typename P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept
        {
            auto &promise = h.promise();
            promise.state.leave();
            if (promise.continuation)
                return promise.continuation;
            return std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    Final final_suspend() noexcept { return {}; }

    void unhandled_exception() { exception = std::current_exception(); }

    template<typename T>
    auto await_transform(T &&value)
    {
        using D = std::remove_cvref_t<T>;
        if constexpr (IsQCoroTask<D>::value && !std::is_lvalue_reference_v<T>)
            return FlowAwaiter<D>(&state, std::move(value));
        else if constexpr (HasQCoroAwaiter<T>)
            return FlowAwaiter<QCoro::detail::awaiter_type_t<D>>(&state,
                                                                  QCoro::detail::awaiter_type_t<D>{value});
        else
            return FlowAwaiter<T>(&state, std::forward<T>(value));
    }

    FlowState state;
    std::coroutine_handle<> continuation;
    std::exception_ptr exception;
};

template<typename T>
class FlowPromise : public FlowPromiseBase
{
public:
    FlowTask<T> get_return_object() noexcept;
    template<typename V>
    void return_value(V &&v)
    {
        value.emplace(std::forward<V>(v));
    }
    T result()
    {
        if (exception)
            std::rethrow_exception(exception);
        return std::move(*value);
    }
    std::optional<T> value;
};

template<>
class FlowPromise<void> : public FlowPromiseBase
{
public:
    FlowTask<void> get_return_object() noexcept;
    void return_void() noexcept {}
    void result()
    {
        if (exception)
            std::rethrow_exception(exception);
    }
};

} // namespace LogFlowDetail

// A coroutine that keeps the flow it was created in (or the one runFlow gives it) across its awaits.
// It starts when awaited.
template<typename T>
class [[nodiscard]] FlowTask
{
public:
    using promise_type = LogFlowDetail::FlowPromise<T>;
    using value_type = T;

    explicit FlowTask(std::coroutine_handle<promise_type> h) : m_handle(h) {}
    FlowTask(FlowTask &&other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    FlowTask(const FlowTask &) = delete;
    FlowTask &operator=(const FlowTask &) = delete;
    ~FlowTask()
    {
        if (m_handle)
            m_handle.destroy();
    }

    // The flow this task's body runs in (runFlow gives a new one).
    void setFlowId(std::optional<QString> id) { m_handle.promise().state.id = std::move(id); }

    auto operator co_await() noexcept
    {
        struct Awaiter {
            std::coroutine_handle<promise_type> handle;
            bool await_ready() noexcept { return !handle || handle.done(); }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept
            {
                handle.promise().continuation = awaiting;
                handle.promise().state.enter();
                return handle;
            }
            T await_resume() { return handle.promise().result(); }
        };
        return Awaiter{m_handle};
    }

private:
    std::coroutine_handle<promise_type> m_handle;
};

namespace LogFlowDetail {
template<typename T>
FlowTask<T> FlowPromise<T>::get_return_object() noexcept
{
    return FlowTask<T>(std::coroutine_handle<FlowPromise<T>>::from_promise(*this));
}
inline FlowTask<void> FlowPromise<void>::get_return_object() noexcept
{
    return FlowTask<void>(std::coroutine_handle<FlowPromise<void>>::from_promise(*this));
}
} // namespace LogFlowDetail
