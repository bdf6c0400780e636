/*
 * Turns the outcome of finished server calls into flags that tell the UI whether writes are
 * allowed and, if not, why. A trace enters through onApiTrace(), update() picks the flags and
 * failure counters it moves, and setFlag() stores a flag and emits the signals that follow from
 * it. The socket flag arrives separately and has no part in the write decision. Logged transitions
 * share one time stamp, which spaces them out.
 */
#include "services/connectivity_status.h"

#include "api_client.h"
#include "platform/log_hook.h"
#include "services/client_log.h"

#include <QDateTime>
#include <QJSEngine>

namespace {
constexpr qint64 kTransitionLogSpacingMs = 30 * 1000;
}

ConnectivityStatus::ConnectivityStatus(QObject *parent)
    : QObject(parent), m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

ConnectivityStatus &ConnectivityStatus::instance()
{
    static ConnectivityStatus *status = new ConnectivityStatus(nullptr);
    return *status;
}

ConnectivityStatus *ConnectivityStatus::create(QQmlEngine *, QJSEngine *)
{
    ConnectivityStatus *status = &instance();
    // Without this the QML engine would take the parentless singleton as its own and delete it,
    // while C++ still uses it.
    QJSEngine::setObjectOwnership(status, QJSEngine::CppOwnership);
    return status;
}

void ConnectivityStatus::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

std::optional<QString> ConnectivityStatus::writeBlockReason() const
{
    // The first failing flag wins, so a lost connection hides an expired session. The flags tested
    // must stay the same as in canMutate().
    if (!m_serverReachable)
        return QStringLiteral("Mất kết nối máy chủ");
    if (!m_serverHealthy)
        return QStringLiteral("Máy chủ đang gặp sự cố");
    if (!m_sessionValid)
        return QStringLiteral("Phiên đăng nhập đã hết hạn");
    return std::nullopt;
}

void ConnectivityStatus::setSocketConnected(bool connected)
{
    setFlag(m_socketConnected, connected, &ConnectivityStatus::socketConnectedChanged);
}

void ConnectivityStatus::onApiTrace(const ApiTrace &trace)
{
    try {
        update(trace);
    } catch (...) {
        ClientLog::reportIgnored(std::current_exception(), QStringLiteral("connectivity update"));
    }
}

void ConnectivityStatus::update(const ApiTrace &trace)
{
    const int s = trace.status;
    const QString call = trace.method + QLatin1Char(' ') + trace.path;
    // Any HTTP status, even 500, proves the server was reached.
    if (s != 0) {
        if (!m_serverReachable) {
            logTransition(QStringLiteral("network_online"), QStringLiteral("Đã kết nối lại máy chủ"),
                          QStringLiteral("Request ") + call + QStringLiteral(" nhận phản hồi HTTP ")
                              + QString::number(s));
        }
        m_noResponseCount = 0;
        setFlag(m_serverReachable, true, &ConnectivityStatus::serverReachableChanged);
        // A 5xx matches neither branch and leaves the session flag as it was.
        if (s == 401)
            setFlag(m_sessionValid, false, &ConnectivityStatus::sessionValidChanged);
        else if (s >= 1 && s <= 499)
            setFlag(m_sessionValid, true, &ConnectivityStatus::sessionValidChanged);
        if (s < 500) {
            m_serverErrorCount = 0;
            setFlag(m_serverHealthy, true, &ConnectivityStatus::serverHealthyChanged);
            if (s >= 400)
                setLastProblem(call + QStringLiteral(": HTTP ") + QString::number(s));
        } else {
            ++m_serverErrorCount;
            setLastProblem(call + QStringLiteral(": HTTP ") + QString::number(s));
            // Only an unbroken run counts: 500, 502, 503 clears the flag, while 500, 500, 200, 500
            // leaves the counter at 1.
            if (m_serverErrorCount >= 3)
                setFlag(m_serverHealthy, false, &ConnectivityStatus::serverHealthyChanged);
        }
        return;
    }

    ++m_noResponseCount;
    // Ends the run of 5xx answers but not the unhealthy state, which lasts until an answer below
    // 500.
    m_serverErrorCount = 0;
    setLastProblem(call + QStringLiteral(": ")
                   + (trace.error && !trace.error->isEmpty() ? *trace.error : QStringLiteral("lỗi mạng")));
    // One lost request only sets the last problem; the flag test keeps a third from logging again.
    if (m_noResponseCount >= 2 && m_serverReachable) {
        setFlag(m_serverReachable, false, &ConnectivityStatus::serverReachableChanged);
        logTransition(QStringLiteral("network_offline"), QStringLiteral("Mất kết nối tới máy chủ"),
                      QStringLiteral("Sau ") + QString::number(m_noResponseCount)
                          + QStringLiteral(" request liên tiếp không chạm được server (")
                          + trace.exceptionType.value_or(QStringLiteral("?")) + QLatin1Char(')'));
    }
}

void ConnectivityStatus::setFlag(bool &field, bool value, void (ConnectivityStatus::*changed)())
{
    if (field == value)
        return;
    // Both are taken before the write to compare afterwards: a session expiring while the server
    // is unreachable changes neither, so only its own signal goes out.
    const bool couldMutate = canMutate();
    const auto reason = writeBlockReason();
    field = value;
    emit(this->*changed)();
    if (couldMutate != canMutate())
        emit canMutateChanged();
    if (reason != writeBlockReason())
        emit writeBlockReasonChanged();
}

void ConnectivityStatus::setLastProblem(const QString &text)
{
    if (m_lastProblem == text)
        return;
    m_lastProblem = text;
    emit lastProblemChanged();
}

void ConnectivityStatus::logTransition(const QString &eventType, const QString &title, const QString &message)
{
    const qint64 now = m_clock();
    // A dropped transition leaves the stamp alone: after one logged at 100000, one at 120000 is
    // dropped and one at 130000 is logged.
    if (now - m_lastTransitionLoggedMs < kTransitionLogSpacingMs)
        return;
    m_lastTransitionLoggedMs = now;
    LogHookEntry entry;
    entry.eventType = eventType;
    entry.level = eventType == QLatin1String("network_offline") ? QStringLiteral("warn") : QStringLiteral("info");
    entry.title = title;
    entry.message = message;
    LogHook::write(entry);
}
