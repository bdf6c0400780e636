#pragma once
// Whether the server can take writes now, learnt from the stream of finished server calls and the
// socket's state.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

struct ApiTrace;
class QQmlEngine;
class QJSEngine;

class ConnectivityStatus : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool serverReachable READ serverReachable NOTIFY serverReachableChanged)
    Q_PROPERTY(bool serverHealthy READ serverHealthy NOTIFY serverHealthyChanged)
    Q_PROPERTY(bool socketConnected READ socketConnected NOTIFY socketConnectedChanged)
    Q_PROPERTY(bool sessionValid READ sessionValid NOTIFY sessionValidChanged)
    // "" when no call has failed yet
    Q_PROPERTY(QString lastProblem READ lastProblemText NOTIFY lastProblemChanged)
    Q_PROPERTY(bool canMutate READ canMutate NOTIFY canMutateChanged)
    // Vietnamese source text, "" when writes are allowed
    Q_PROPERTY(QString writeBlockReason READ writeBlockReasonText NOTIFY writeBlockReasonChanged)
public:
    using Clock = std::function<qint64()>; // milliseconds since the epoch

    // No default: QML must take the process-wide instance from create(), not make its own.
    explicit ConnectivityStatus(QObject *parent);
    static ConnectivityStatus &instance();
    static ConnectivityStatus *create(QQmlEngine *, QJSEngine *);

    // Tests pin the time that spaces out the logged transitions.
    void setClock(Clock clock);

    bool serverReachable() const { return m_serverReachable; }
    bool serverHealthy() const { return m_serverHealthy; }
    bool socketConnected() const { return m_socketConnected; }
    bool sessionValid() const { return m_sessionValid; }
    std::optional<QString> lastProblem() const { return m_lastProblem; }
    QString lastProblemText() const { return m_lastProblem.value_or(QString()); }

    // Never throws.
    void onApiTrace(const ApiTrace &trace);
    void setSocketConnected(bool connected);

    bool canMutate() const { return m_serverReachable && m_serverHealthy && m_sessionValid; }
    std::optional<QString> writeBlockReason() const;
    QString writeBlockReasonText() const { return writeBlockReason().value_or(QString()); }

signals:
    void serverReachableChanged();
    void serverHealthyChanged();
    void socketConnectedChanged();
    void sessionValidChanged();
    void lastProblemChanged();
    void canMutateChanged();
    void writeBlockReasonChanged();

private:
    void update(const ApiTrace &trace);
    void setFlag(bool &field, bool value, void (ConnectivityStatus::*changed)());
    void setLastProblem(const QString &text);
    void logTransition(const QString &eventType, const QString &title, const QString &message);

    bool m_serverReachable = true;
    bool m_serverHealthy = true;
    bool m_socketConnected = false; // until the socket service reports a connection
    bool m_sessionValid = true;
    std::optional<QString> m_lastProblem;
    int m_noResponseCount = 0;
    int m_serverErrorCount = 0;
    qint64 m_lastTransitionLoggedMs = 0;
    Clock m_clock;
};
