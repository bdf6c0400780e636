#pragma once
// Reports of errors that no code handled: rate-limited (20 a minute), each distinct error once a run,
// written to the black box and the system log and posted to /api/client-log. Static.
#include "utils/json_fwd.h"

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

class ApiService;
class QEvent;
class QObject;
class QQmlEngine;

class ClientLog
{
public:
    ClientLog() = delete;

    // Set by the main process's start-up; while unset (customer display) nothing is reported.
    static inline QPointer<ApiService> api;

    // Origin of a toolkit error that says nothing about what the toolkit was doing.
    static inline const QString kToolkitOrigin = QStringLiteral("qt");

    // Process-wide hook: an exception that reaches std::terminate is reported (origin "zone") before
    // the previous terminate handler runs.
    static void installGlobalHooks();
    // QML engine warnings (failing bindings, script errors) are reported with the toolkit origin. The
    // engine keeps printing them itself.
    static void installQmlHooks(QQmlEngine *engine);

    static void report(const QString &errorText, const QString &exceptionType, std::optional<QString> stack,
                       const QString &origin);
    static void report(std::exception_ptr error, std::optional<QString> stack, const QString &origin);

    // For QCoreApplication::notify overrides: delivers the event, reports an exception that escapes it
    // (origin: what was being delivered) and answers false instead of letting it cross the event loop.
    static bool guardedNotify(const std::function<bool()> &deliver, QObject *receiver, QEvent *event);

    // Fire-and-forget coroutine whose escaping failure is reported with the origin "async".
    template<typename T>
    static void watch(QCoro::Task<T> &&task)
    {
        task.then([](auto &&...) {}, [](const std::exception &) { reportAsync(std::current_exception()); });
    }
    static void reportAsync(std::exception_ptr error);
    // A failure that the rules say to ignore (the user sees nothing): written to the log, and reported
    // like an unhandled one unless it is a server or connection failure (ApiException), which the
    // connectivity state already covers. `where` names what failed. Never throws.
    static void reportIgnored(std::exception_ptr error, const QString &where);

    // POST /api/client-log, 5 s, one attempt.
    static QCoro::Task<> _post(ApiService &api, Json body);
    // The text form and run-time type name of an error.
    static QString _errorText(const std::exception_ptr &error);
    static QString _typeName(const std::exception_ptr &error);
    static QString _currentStack();
    // Forgets the rate window and the errors sent this run (tests only).
    static void _reset();
};

// The application class with every event delivery guarded by ClientLog.
template<typename App>
class GuardedApplication : public App
{
public:
    using App::App;
    bool notify(QObject *receiver, QEvent *event) override
    {
        return ClientLog::guardedNotify([&] { return App::notify(receiver, event); }, receiver, event);
    }
};
