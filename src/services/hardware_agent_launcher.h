#pragma once
// Starts the hardware agent (printers, cash drawers) when a user signs in: once per branch; a sign-in
// on another branch ends the agent this application started and starts a new one. The agent gets the
// server, branch, device and the user's credentials through its environment, which is never logged.
// One object for the whole run, made by the root scope.
#include "platform/agent_process.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class HardwareAgentLauncher
{
public:
    using Wait = std::function<QCoro::Task<>(std::chrono::milliseconds)>;
    using Vars = QList<std::pair<QString, QString>>;

    // The pause between the end of the old agent and the start of the new one.
    static constexpr std::chrono::milliseconds kRestartPause{900};

    // `wait` empty: a timer on the event loop.
    explicit HardwareAgentLauncher(std::shared_ptr<AgentProcess> process, Wait wait = {});

    // Returns at once and never fails; the start runs afterwards. Nothing without a user name and PIN,
    // nothing when this run already started an agent for the branch.
    void spawnIfNeeded(const QString &branchId, const QString &serverUrl, const QString &pin,
                       const QString &username);

    bool started() const { return m_started; }
    std::optional<QString> startedBranch() const { return m_startedBranch; }
    // The agent this run started and has not ended, if any.
    std::optional<AgentHandle> running() const { return m_running; }

    // The inherited entries with the given variables replaced where present (first place kept, later
    // duplicates dropped) and added at the end otherwise; entries whose name is empty or holds "=" are
    // left out.
    static QStringList _startEnvironment(const QStringList &inherited, const Vars &vars);

private:
    QCoro::Task<> _spawn(bool restart, quint64 generation, Vars vars);

    std::shared_ptr<AgentProcess> m_process;
    Wait m_wait;
    bool m_started = false;
    std::optional<QString> m_startedBranch;
    std::optional<AgentHandle> m_running;
    // Grows with every start; a start that a newer one overtook during its pause gives way.
    quint64 m_generation = 0;
    // Expires with the launcher, so a start still pausing does not touch it afterwards.
    std::shared_ptr<int> m_life;
};
