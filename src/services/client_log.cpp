/*
 * Gathers errors from the terminate handler, the QML engine, event delivery and watched coroutines
 * into one report() function. That function redacts the text, applies the rate limit and the
 * once-per-run rule, then writes to the black box and the system log before posting to the server.
 * Nothing is reported until `api` is set. A flag in the shared state stops a report from starting
 * another one, and failures on the way are swallowed, because an error path must not raise new
 * errors.
 */
#include "services/client_log.h"

#include "services/api/database_api.h"
#include "services/api_service.h"
#include "services/black_box.h"
#include "services/system_log.h"
#include "utils/json.h"
#include "utils/log_categories.h"

#include <QDateTime>
#include <QDebug>
#include <QEvent>
#include <QMetaEnum>
#include <QQmlEngine>
#include <QQmlError>
#include <QSet>

#include <cxxabi.h>
#include <typeinfo>

#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define TILLORA_HAS_BACKTRACE 1
#endif

namespace {

struct ClientLogState {
    std::optional<qint64> windowStart; // steady ms; none: the first report opens a window
    int windowCount = 0;
    // Holds the first 200 characters of each reported text, after redaction.
    QSet<QString> sentThisRun;
    std::terminate_handler previousTerminate = nullptr;
    bool inReport = false;
};

ClientLogState &clientLogState()
{
    static ClientLogState s;
    return s;
}

// The demangler allocates its result with malloc, hence the free(). A name it cannot decode is
// returned as it is.
QString demangle(const char *name)
{
    int status = 0;
    char *plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    const QString out = QString::fromLatin1(status == 0 && plain ? plain : name);
    std::free(plain);
    return out;
}

void onTerminate()
{
    // Null when terminate was called without an active exception; then only the queue is saved.
    if (auto error = std::current_exception())
        ClientLog::report(error, std::nullopt, QStringLiteral("zone"));
    // The process ends now: keep the queued entries for the next start.
    SystemLog::_persistNow();
    // A terminate handler must not return, so abort() follows in case the previous handler does.
    if (auto previous = clientLogState().previousTerminate)
        previous();
    std::abort();
}

} // namespace

QString ClientLog::_errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        return e.message;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

// typeid on the caught reference gives the class that was thrown, not std::exception. Anything
// else is named through the C++ runtime's record of the current exception, so a thrown int gives
// "int".
QString ClientLog::_typeName(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return demangle(typeid(e).name());
    } catch (...) {
        if (auto *type = abi::__cxa_current_exception_type())
            return demangle(type->name());
        return QStringLiteral("unknown");
    }
}

QString ClientLog::_currentStack()
{
#ifdef TILLORA_HAS_BACKTRACE
    void *frames[64];
    const int count = backtrace(frames, 64);
    char **symbols = backtrace_symbols(frames, count);
    QStringList lines;
    // Starts at 1 to leave out this function's own frame.
    for (int i = 1; symbols && i < count; ++i)
        lines.append(QString::fromLocal8Bit(symbols[i]));
    // The strings live in the same block as the array, so one free() releases them all.
    std::free(symbols);
    return lines.join(QLatin1Char('\n'));
#else
    return {};
#endif
}

void ClientLog::report(std::exception_ptr error, std::optional<QString> stack, const QString &origin)
{
    try {
        report(_errorText(error), _typeName(error), std::move(stack), origin);
    } catch (...) {
        qCWarning(lcDiag) << "client error report failed";
    }
}

void ClientLog::reportAsync(std::exception_ptr error)
{
    qCWarning(lcDiag).noquote() << QStringLiteral("Uncaught async error: ") + _errorText(error);
    report(error, std::nullopt, QStringLiteral("async"));
}

void ClientLog::reportIgnored(std::exception_ptr error, const QString &where)
{
    try {
        bool serverFailure = false;
        try {
            // Rethrown only to learn its type: an ApiException is logged and goes no further,
            // while any other failure is also reported.
            std::rethrow_exception(error);
        } catch (const ApiException &) {
            serverFailure = true;
        } catch (...) {
        }
        qCInfo(lcDiag).noquote() << where << "failed (ignored):" << _errorText(error);
        if (!serverFailure)
            report(error, std::nullopt, where);
    } catch (...) {
        // Reporting must never throw into the code it reports for.
    }
}

// The limits are tested in order: service set and no report running, then the rate window, then
// the repeat check. The early exits after the flag is set must clear it themselves, or no later
// error would be reported.
void ClientLog::report(const QString &errorText, const QString &exceptionType, std::optional<QString> stack,
                       const QString &origin)
{
    auto &s = clientLogState();
    if (!api || s.inReport)
        return;
    s.inReport = true; // a failure while reporting must not report itself
    try {
        // Redacted first, so the key, the black box, the system log and the posted body all work
        // from the cleaned text.
        const QString text = SystemLog::redactDiagnostic(errorText, 4000);
        const QString stackText = SystemLog::redactDiagnostic(stack ? *stack : _currentStack(), 6000);
        const qint64 now = SystemLog::steadyNow();
        // Whole seconds are compared, so a window opened at 0 ms still holds at 60999 ms and is
        // replaced by the first report from 61000 ms on.
        if (!s.windowStart || (now - *s.windowStart) / 1000 > 60) {
            s.windowStart = now;
            s.windowCount = 0;
        }
        // Comes before the key is stored: an error dropped by the rate limit is not marked as sent
        // and can still be reported later in the run.
        if (s.windowCount >= 20) {
            s.inReport = false;
            return;
        }
        // Errors that differ only after the first 200 characters count as the same one.
        const QString key = text.left(200);
        if (s.sentThisRun.contains(key)) {
            s.inReport = false;
            return;
        }
        s.sentThisRun.insert(key);
        s.windowCount += 1;
        // Written before recentTrace() is read below, so the breadcrumbs include this error too.
        BlackBox::add(QStringLiteral("error"), text);
        LogFields fields;
        fields.message = text;
        fields.exceptionType = exceptionType;
        fields.stackTrace = stackText;
        SystemLog::log(QStringLiteral("uncaught_exception"), QStringLiteral("error"), SystemLog::kAppSource,
                       QStringLiteral("Lỗi runtime chưa được bắt (%1)").arg(origin), fields);
        const auto info = DiagnosticsInfo::current();
        Json body = Json::object();
        body["app"] = sstr(info.appId);
        body["version"] = sstr(info.version + QLatin1Char('+') + QString::number(info.buildNumber));
        body["screen"] = sstr(BlackBox::currentScreen + QLatin1Char('|') + origin);
        body["mirrored"] = true;
        body["message"] = sstr(text);
        body["stack"] = sstr(stackText);
        body["breadcrumbs"] = sstr(SystemLog::redactDiagnostic(BlackBox::recentTrace(), 6000));
        // Not awaited. The empty handler absorbs a failed post, which would otherwise become
        // another error to report.
        _post(*api, std::move(body)).then([] {}, [](const std::exception &) {});
    } catch (...) {
        // A failure while reporting must not report itself.
        qCWarning(lcDiag) << "client error report failed";
    }
    s.inReport = false;
}

// Failures pass to whoever awaits the task: the black box tries again later, while report() drops
// them.
QCoro::Task<> ClientLog::_post(ApiService &api, Json body)
{
    co_await api.database().postClientLog(std::move(body));
}

bool ClientLog::guardedNotify(const std::function<bool()> &deliver, QObject *receiver, QEvent *event)
{
    try {
        return deliver();
    } catch (...) {
        const auto error = std::current_exception();
        QString what = QStringLiteral("event");
        if (event) {
            // Gives null for a number without a name in the enum, such as an application's own
            // event type; the number is used then.
            const char *key = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
            what = key ? QString::fromLatin1(key) : QString::number(int(event->type()));
        }
        const QString target = receiver ? QString::fromLatin1(receiver->metaObject()->className()) : QString();
        report(error, std::nullopt, QStringLiteral("while delivering %1 to %2").arg(what, target));
        return false;
    }
}

void ClientLog::installGlobalHooks()
{
    auto &s = clientLogState();
    const auto previous = std::set_terminate(onTerminate);
    // On a second call the handler found is this one; storing it would make onTerminate() call
    // itself without end.
    if (previous != onTerminate)
        s.previousTerminate = previous;
}

void ClientLog::installQmlHooks(QQmlEngine *engine)
{
    if (!engine)
        return;
    // The engine is also the context object, so the connection ends with it.
    QObject::connect(engine, &QQmlEngine::warnings, engine, [](const QList<QQmlError> &warnings) {
        for (const auto &w : warnings)
            report(w.toString(), QStringLiteral("QQmlError"), std::nullopt, kToolkitOrigin);
    });
}

// The saved terminate handler is kept, because the hook itself stays installed.
void ClientLog::_reset()
{
    auto &s = clientLogState();
    s.windowStart.reset();
    s.windowCount = 0;
    s.sentThisRun.clear();
    s.inReport = false;
    api = nullptr;
}
