#pragma once
// Collapses bursts of calls (real-time events, keystrokes) into one run of the latest action:
// `delay` after the last call of a burst, but never later than `maxWait` after its first call.
// Bursts are kept apart by key, so one debouncer serves several streams.
#include <QHash>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>

class Debouncer
{
public:
    using Action = std::function<void()>;
    // Milliseconds of a monotonic clock.
    using Clock = std::function<qint64()>;
    // A started one-shot timer; destroying it cancels it.
    class Timer
    {
    public:
        virtual ~Timer() = default;
    };
    using TimerFactory =
        std::function<std::unique_ptr<Timer>(std::chrono::milliseconds wait, std::function<void()> fire)>;
    // Receives what an action threw; by default the process-wide handler of uncaught errors.
    using ErrorHandler = std::function<void(std::exception_ptr)>;

    explicit Debouncer(std::chrono::milliseconds delay = std::chrono::milliseconds(350),
                       std::chrono::milliseconds maxWait = std::chrono::milliseconds(2000),
                       Clock clock = {}, TimerFactory timers = {});
    ~Debouncer();
    Debouncer(const Debouncer &) = delete;
    Debouncer &operator=(const Debouncer &) = delete;

    // Throws std::invalid_argument when the key is blank (unless disposed, then does nothing).
    void call(Action action, const QString &key = QStringLiteral("local"));
    void cancelAll();
    void dispose();

    bool isDisposed() const { return m_disposed; }
    std::chrono::milliseconds delay() const { return m_delay; }
    std::chrono::milliseconds maxWait() const { return m_maxWait; }

    // The application's handler of uncaught errors, installed at start-up; failing actions go there.
    static void setUncaughtErrorHandler(ErrorHandler handler);

private:
    struct Pending
    {
        qint64 firstCall = 0;
        Action action;
        std::unique_ptr<Timer> timer;
    };

    void run(const QString &key);

    std::chrono::milliseconds m_delay;
    std::chrono::milliseconds m_maxWait;
    Clock m_clock;
    TimerFactory m_timers;
    QHash<QString, std::shared_ptr<Pending>> m_pending;
    bool m_disposed = false;
};
