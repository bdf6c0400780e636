#pragma once
// The application's structured log: entries are cleaned of secrets, rate-limited, queued (mirrored to
// syslog_queue.json) and uploaded in batches to /api/system-logs. Static: all state is process-wide and
// lives on the UI thread.
#include "services/log_flow.h"
#include "services/log_redaction.h"
#include "utils/json.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>

class ApiService;
class LocalStore;

// The optional parts of an entry; an absent value (or a null extra) is left out of the entry.
struct LogFields {
    QString message;
    std::optional<QString> action;
    std::optional<QString> endpoint;
    std::optional<QString> method;
    std::optional<qint64> statusCode;
    std::optional<qint64> durationMs;
    std::optional<QString> correlationId;
    std::optional<QString> exceptionType;
    std::optional<QString> stackTrace;
    Json extra = nullptr;
};

// What diagnostics say about the build and the machine.
struct DiagnosticsInfo {
    QString appId;
    QString version;
    int buildNumber = 0;
    QString osVersion;
    static DiagnosticsInfo current();
};

class SystemLog
{
public:
    SystemLog() = delete;

    // The client application's own log source.
    static inline const QString kAppSource = QStringLiteral("tillora_pos");

    // Sets the upload client, settles the device identity, puts the previous run's queue back in front
    // and starts the periodic upload.
    static QCoro::Task<> attach(ApiService *api);

    // Writes one entry. Never waits, never throws.
    static void log(const QString &eventType, const QString &level, const QString &source, const QString &title,
                    const LogFields &fields = {});

    static QString sanitize(const QString &text, int maxLength) { return LogRedaction::sanitize(text, maxLength); }
    static QString redactDiagnostic(const QString &text, int maxLength = 4000)
    {
        return LogRedaction::secureSanitize(text, maxLength);
    }

    // x-device-id (when known), x-app-version, x-build-number, x-platform, x-os-version.
    static QHash<QString, QString> requestHeaders();

    static QString newCorrelationId(const QString &flowName);
    static std::optional<QString> currentCorrelationId() { return LogFlow::current(); }

    // Runs body (a callable returning FlowTask<T>) under a new correlation id for `name`; every request
    // and entry made inside the body, also after its awaits, carries the id. Failures propagate.
    template<typename Body>
    static auto runFlow(QString name, Body body) -> QCoro::Task<typename std::invoke_result_t<Body &>::value_type>
    {
        const QString id = newCorrelationId(name);
        flowStarted(name, id);
        auto task = body();
        task.setFlowId(id);
        co_return co_await std::move(task);
    }

    // Session context written by the session: null until first set, empty text when signed out.
    static inline std::optional<QString> username;
    static inline std::optional<QString> userId;
    static inline std::optional<QString> branchId;
    static inline std::optional<QString> branchName;

    // Device identity: empty until attach settled it.
    static inline QString deviceId;
    static inline QString deviceName;

    // Where preferences are read from; null is the process-wide store.
    static inline LocalStore *store = nullptr;
    // The wall clock of every diagnostic's time stamp; replaceable by tests.
    static inline std::function<QDateTime()> clock;
    static QDateTime now();
    // The monotonic clock (milliseconds from an arbitrary start) of rate windows and intervals: setting
    // the wall clock back or forth neither silences entries nor lets a burst through. Replaceable by tests.
    static inline std::function<qint64()> steadyClock;
    static qint64 steadyNow();

    // Timings of the periodic upload and of the debounced queue file write.
    static inline std::chrono::milliseconds flushInterval{15000};
    static inline std::chrono::milliseconds persistDelay{2000};

    // Internals the start-up order and the tests rely on.
    static Json _entry(const QString &eventType, const QString &level, const QString &source, const QString &title,
                       const LogFields &fields);
    static void _enqueue(Json entry);
    static QCoro::Task<> _flush();
    static void _persistQueueSoon();
    static void _persistNow();
    static void _restoreQueueFromDisk();
    static QString _resolveQueueFile();
    static QCoro::Task<> _initDeviceIdentity();
    static QString _newEventId();
    static QString _secureSanitize(const QString &text, int maxLength = 4000)
    {
        return LogRedaction::secureSanitize(text, maxLength);
    }
    static Json _sanitizeExtra(const Json &value, int depth = 0) { return LogRedaction::sanitizeExtra(value, depth); }

    // The queued entries, oldest first.
    static QList<Json> _queued();
    static int _skipCount();
    static int _failureCount();
    static bool _persistPending();
    // Forgets every piece of state (tests only).
    static void _reset();

private:
    static void flowStarted(const QString &name, const QString &id);
};
