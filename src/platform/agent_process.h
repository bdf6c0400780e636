#pragma once
// Starting and ending the hardware agent's process: the program beside the executable, started hidden
// with an environment of our making, ended only when it is still the process we started.
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

// The process this application started: its id and the moment the system says it began, so an id
// that the system has handed to another program since is never ended by mistake.
struct AgentHandle
{
    qint64 pid = 0;
    qint64 startStamp = 0;
};

class AgentProcess
{
public:
    virtual ~AgentProcess() = default;

    static constexpr auto kProgramName = "tillora-agent.exe";

    // The agent program in the folder of the running executable.
    virtual QString programPath() const = 0;
    virtual bool programExists(const QString &path) const = 0;
    // The application's own environment, "NAME=value" entries in their order.
    virtual QStringList inheritedEnvironment() const = 0;
    virtual QString hostName() const = 0;
    // Starts the program hidden, without arguments, with exactly this environment; does not wait for
    // it. None when the system did not start it.
    virtual std::optional<AgentHandle> start(const QString &program, const QStringList &environment) = 0;
    // Ends the process forcefully when it is still the one of the handle; completes once it is gone.
    virtual QCoro::Task<> end(AgentHandle handle) = 0;
};

// The real one: QProcess, detached, so the agent outlives the application as a separately created
// process would.
class QtAgentProcess : public AgentProcess
{
public:
    // `folder` empty: the folder of the running executable.
    explicit QtAgentProcess(QString folder = {});

    QString programPath() const override;
    bool programExists(const QString &path) const override;
    QStringList inheritedEnvironment() const override;
    QString hostName() const override;
    std::optional<AgentHandle> start(const QString &program, const QStringList &environment) override;
    QCoro::Task<> end(AgentHandle handle) override;

    // The system's start stamp of a running process; none when no such process runs (or it has ended
    // and waits to be reaped).
    static std::optional<qint64> startStampOf(qint64 pid);

private:
    QString m_folder;
};
