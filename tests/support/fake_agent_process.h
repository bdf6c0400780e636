#pragma once
// A hardware agent process that records what the launcher asks of it instead of starting anything.
#include "platform/agent_process.h"

#include <QStringList>

#include <memory>
#include <stdexcept>

class FakeAgentProcess : public AgentProcess
{
public:
    bool exists = true;
    bool refuseStart = false;   // the system does not start it
    bool throwOnStart = false;  // building the start fails
    QStringList inherited{QStringLiteral("PATH=/usr/bin"), QStringLiteral("LANG=vi_VN.UTF-8")};
    // "start:<pid>", "end:<pid>" and whatever the test's wait adds, in order.
    std::shared_ptr<QStringList> log = std::make_shared<QStringList>();
    QList<QStringList> environments; // one per start
    mutable int existenceChecks = 0;
    qint64 nextPid = 100;

    QString programPath() const override { return QStringLiteral("/opt/tillora/tillora-agent.exe"); }
    bool programExists(const QString &) const override
    {
        ++existenceChecks;
        return exists;
    }
    QStringList inheritedEnvironment() const override { return inherited; }
    QString hostName() const override { return QStringLiteral("quay-1"); }
    std::optional<AgentHandle> start(const QString &, const QStringList &environment) override
    {
        if (throwOnStart)
            throw std::runtime_error("environment could not be built");
        environments.append(environment);
        if (refuseStart) {
            log->append(QStringLiteral("refused"));
            return std::nullopt;
        }
        const qint64 pid = nextPid++;
        log->append(QStringLiteral("start:%1").arg(pid));
        return AgentHandle{pid, 7};
    }
    QCoro::Task<> end(AgentHandle handle) override
    {
        log->append(QStringLiteral("end:%1").arg(handle.pid));
        co_return;
    }

    // The value of one variable of a start's environment; a null text when absent.
    static QString valueOf(const QStringList &environment, const QString &name)
    {
        for (const QString &entry : environment) {
            if (entry.startsWith(name + QLatin1Char('=')))
                return entry.mid(name.size() + 1);
        }
        return {};
    }
};
