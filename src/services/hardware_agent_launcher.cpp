#include "services/hardware_agent_launcher.h"

#include "services/system_log.h"

#include <QHash>
#include <qcoro/qcorotimer.h>

namespace {

// The name of an entry: up to the first "=" after its first character, so the drive entries of
// Windows ("=C:=C:\...") keep their "=" in the name and are left out.
QString nameOf(const QString &entry)
{
    const qsizetype eq = entry.indexOf(QLatin1Char('='), 1);
    return eq < 0 ? entry : entry.left(eq);
}

} // namespace

HardwareAgentLauncher::HardwareAgentLauncher(std::shared_ptr<AgentProcess> process, Wait wait)
    : m_process(std::move(process)), m_wait(std::move(wait)), m_life(std::make_shared<int>(0))
{
    if (!m_wait)
        m_wait = [](std::chrono::milliseconds ms) -> QCoro::Task<> { co_await QCoro::sleepFor(ms); };
}

void HardwareAgentLauncher::spawnIfNeeded(const QString &branchId, const QString &serverUrl, const QString &pin,
                                          const QString &username)
{
    if (username.trimmed().isEmpty() || pin.trimmed().isEmpty())
        return;
    if (m_started && m_startedBranch == branchId)
        return;
    const bool restart = m_started;
    // Recorded before the start runs, so a quick second sign-in does not start another agent.
    m_started = true;
    m_startedBranch = branchId;
    Vars vars;
    vars.append({QStringLiteral("CENTRAL_URL"), serverUrl});
    vars.append({QStringLiteral("AGENT_USERNAME"), username});
    vars.append({QStringLiteral("AGENT_PIN"), pin});
    vars.append({QStringLiteral("BRANCH_ID"), branchId});
    vars.append({QStringLiteral("DEVICE_ID"), SystemLog::deviceId});
    vars.append({QStringLiteral("DEVICE_NAME"), m_process->hostName()});
    _spawn(restart, ++m_generation, std::move(vars));
}

QCoro::Task<> HardwareAgentLauncher::_spawn(bool restart, quint64 generation, Vars vars)
{
    const std::weak_ptr<int> alive = m_life;
    if (restart) {
        try {
            if (m_running) {
                const AgentHandle old = *m_running;
                m_running.reset();
                co_await m_process->end(old);
                if (alive.expired())
                    co_return;
            }
        } catch (...) {
            // The new agent starts all the same.
        }
        if (alive.expired())
            co_return;
        co_await m_wait(kRestartPause);
        if (alive.expired() || generation != m_generation)
            co_return;
    }
    try {
        const QString program = m_process->programPath();
        // Without the program the system runs without an agent; the recorded state stays, so later
        // sign-ins on this branch do not look again.
        if (!m_process->programExists(program))
            co_return;
        const QStringList environment = _startEnvironment(m_process->inheritedEnvironment(), vars);
        // A start the system refuses is not reported, as a missing program is not.
        if (const auto handle = m_process->start(program, environment))
            m_running = *handle;
    } catch (...) {
        if (generation == m_generation) {
            m_started = false;
            m_startedBranch.reset();
        }
    }
}

QStringList HardwareAgentLauncher::_startEnvironment(const QStringList &inherited, const Vars &vars)
{
    QHash<QString, QString> wanted;
    for (const auto &[name, value] : vars)
        wanted.insert(name, value);
    QStringList out;
    QHash<QString, bool> placed;
    for (const QString &entry : inherited) {
        const QString name = nameOf(entry);
        if (name.isEmpty() || name.contains(QLatin1Char('=')))
            continue;
        const auto it = wanted.constFind(name);
        if (it == wanted.cend()) {
            out.append(entry);
            continue;
        }
        if (placed.contains(name))
            continue;
        placed.insert(name, true);
        out.append(name + QLatin1Char('=') + *it);
    }
    for (const auto &[name, value] : vars) {
        if (!placed.contains(name))
            out.append(name + QLatin1Char('=') + value);
    }
    return out;
}
