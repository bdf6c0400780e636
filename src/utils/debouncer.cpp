/*
 * Delays an action per key until calls for that key pause, with a longest wait counted from the
 * first call of the burst. call() keeps only the newest action and replaces the key's timer; when
 * that timer fires, run() takes the entry out of the map and executes it, so the next call starts
 * a new burst. Keys do not affect each other. The clock and the timers can be passed in; steadyMs
 * and QtTimer are the defaults.
 */
#include "debouncer.h"
#include "utils/log_categories.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

#include <stdexcept>

namespace {

class QtTimer final : public Debouncer::Timer
{
public:
    QtTimer(std::chrono::milliseconds wait, std::function<void()> fire) : m_timer(new QTimer)
    {
        m_timer->setSingleShot(true);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, std::move(fire));
        m_timer->start(wait);
    }
    ~QtTimer() override
    {
        // The timer may be the one firing right now: stop it and let the event loop delete it.
        if (m_timer) {
            m_timer->stop();
            m_timer->deleteLater();
        }
    }

private:
    QPointer<QTimer> m_timer;
};

qint64 steadyMs()
{
    using namespace std::chrono;
    // A steady clock does not jump when the system time is changed, so the longest wait stays
    // correct.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

Debouncer::ErrorHandler &uncaughtHandler()
{
    static Debouncer::ErrorHandler handler;
    return handler;
}

void reportUncaught(std::exception_ptr error)
{
    if (const auto &handler = uncaughtHandler()) {
        try {
            handler(error);
        } catch (...) {
            // A failing hook is ignored by its caller.
            qCWarning(lcUi) << "the uncaught-error hook failed itself";
        }
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        qCWarning(lcUi).noquote() << "Uncaught async error:" << e.what();
    } catch (...) {
        qCWarning(lcUi).noquote() << "Uncaught async error: unknown error";
    }
}

} // namespace

Debouncer::Debouncer(std::chrono::milliseconds delay, std::chrono::milliseconds maxWait, Clock clock,
                     TimerFactory timers)
    : m_delay(delay), m_maxWait(maxWait), m_clock(clock ? std::move(clock) : Clock(steadyMs)),
      m_timers(timers ? std::move(timers)
                      : TimerFactory([](std::chrono::milliseconds wait, std::function<void()> fire) {
                            return std::make_unique<QtTimer>(wait, std::move(fire));
                        }))
{
}

Debouncer::~Debouncer() { cancelAll(); }

void Debouncer::call(Action action, const QString &key)
{
    if (m_disposed)
        return;
    if (key.trimmed().isEmpty())
        throw std::invalid_argument("Invalid argument (key): must identify the scoped stream: \""
                                    + key.toStdString() + "\"");
    const qint64 now = m_clock();
    std::shared_ptr<Pending> &slot = m_pending[key];
    if (!slot) {
        slot = std::make_shared<Pending>();
        slot->firstCall = now;
    } else {
        slot->timer.reset();
    }
    slot->action = std::move(action);

    // With a delay of 300 ms and a longest wait of 1000 ms, a call 800 ms after the first has 200
    // ms remaining and waits 200. From 1000 ms on the wait is 0, and the action still goes through
    // a timer.
    const qint64 remaining = m_maxWait.count() - (now - slot->firstCall);
    const qint64 wait = remaining > 0 ? qMin<qint64>(m_delay.count(), remaining) : 0;
    slot->timer = m_timers(std::chrono::milliseconds(wait), [this, key] { run(key); });
}

void Debouncer::run(const QString &key)
{
    // Taken out before the action runs, so an action that calls call() with the same key opens a
    // new entry; the local pointer keeps this one alive meanwhile.
    const std::shared_ptr<Pending> entry = m_pending.take(key);
    if (!entry || m_disposed)
        return;
    entry->timer.reset();
    try {
        entry->action();
    } catch (...) {
        // Caught here because Qt does not support exceptions passing through its event loop, from
        // which the timer fires.
        reportUncaught(std::current_exception());
    }
}

void Debouncer::cancelAll()
{
    // Take the map first: destroying a timer must not find it half emptied.
    const auto pending = std::exchange(m_pending, {});
    for (const auto &entry : pending)
        entry->timer.reset();
}

void Debouncer::dispose()
{
    if (m_disposed)
        return;
    // cancelAll() alone leaves the object usable; the flag set after it makes later calls do
    // nothing.
    cancelAll();
    m_disposed = true;
}

void Debouncer::setUncaughtErrorHandler(ErrorHandler handler) { uncaughtHandler() = std::move(handler); }
