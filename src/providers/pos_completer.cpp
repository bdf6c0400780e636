/*
 * Settles a Completer once: the state is marked done before the waiting coroutines are queued, so
 * a later co_await finds it ready.
 */
#include "providers/pos_completer.h"

#include <QCoreApplication>
#include <QMetaObject>

void Completer::complete(std::exception_ptr failure)
{
    if (m_state->done)
        return;
    m_state->done = true;
    m_state->failure = std::move(failure);
    const auto waiting = std::exchange(m_state->waiting, {});
    for (const std::coroutine_handle<> h : waiting) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }
}
