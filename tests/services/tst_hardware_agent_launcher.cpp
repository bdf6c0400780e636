// ctest-label: unit
// The hardware agent's start: once per branch, the restart on another branch, its environment, a
// missing program; and the real process layer against a small program of our own.
#include "services/hardware_agent_launcher.h"
#include "services/system_log.h"
#include "support/fake_agent_process.h"
#include "support/run_task.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <qcoro/qcorosignal.h>

namespace {

using Vars = HardwareAgentLauncher::Vars;

// Holds every pausing start until it is opened.
class Gate : public QObject
{
    Q_OBJECT
signals:
    void opened();
};

// The fake process and the wait function append to one shared list, so a test can compare the
// order of starts, ends and pauses as plain strings.
struct LauncherRig
{
    std::shared_ptr<FakeAgentProcess> process = std::make_shared<FakeAgentProcess>();
    std::unique_ptr<HardwareAgentLauncher> launcher;

    // `gate` null: pauses end at once.
    explicit LauncherRig(Gate *gate = nullptr)
    {
        const std::shared_ptr<QStringList> log = process->log;
        launcher = std::make_unique<HardwareAgentLauncher>(
            process, [log, gate](std::chrono::milliseconds ms) -> QCoro::Task<> {
                // Logged before the wait begins, so the entry is visible while a gate still holds
                // the start back.
                log->append(QStringLiteral("wait:%1").arg(ms.count()));
                // One emission resumes the pauses that are waiting at that moment; a pause that
                // begins later needs another one.
                if (gate)
                    co_await qCoro(gate, &Gate::opened);
            });
    }
    void signIn(const QString &branch, const QString &user = QStringLiteral("thungan.lan"),
                const QString &pin = QStringLiteral("1357"))
    {
        launcher->spawnIfNeeded(branch, QStringLiteral("https://pos.example"), pin, user);
    }
    // value() gives an empty list for a start that has not happened, where at() would assert.
    QString branchOfStart(int i) const
    {
        return FakeAgentProcess::valueOf(process->environments.value(i), QStringLiteral("BRANCH_ID"));
    }
};

// Linux lists a process's environment here as NAME=value entries separated by NUL bytes, so
// callers search it with contains(). A process that is gone, or whose file cannot be opened, gives
// empty bytes.
QByteArray environOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestHardwareAgentLauncher : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The device id is static state shared by the cases; the environment case expects it back as
    // DEVICE_ID=dev-42.
    void initTestCase() { SystemLog::deviceId = QStringLiteral("dev-42"); }

    // Each row spoils one credential and leaves the other valid, so neither check can hide behind
    // the other. Spaces and tabs alone count as missing.
    void withoutCredentials_startsNothing_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("pin");
        QTest::newRow("no user name") << "" << "1357";
        QTest::newRow("blank user name") << "  " << "1357";
        QTest::newRow("no PIN") << "thungan.lan" << "";
        QTest::newRow("blank PIN") << "thungan.lan" << " \t";
    }
    void withoutCredentials_startsNothing()
    {
        QFETCH(QString, user);
        QFETCH(QString, pin);
        LauncherRig rig;
        rig.signIn(QStringLiteral("sala"), user, pin);
        QVERIFY(rig.process->log->isEmpty());
        // Zero checks show that the credentials are judged before the program is looked for. No
        // branch is recorded either.
        QCOMPARE(rig.process->existenceChecks, 0);
        QVERIFY(!rig.launcher->started());
        QVERIFY(!rig.launcher->startedBranch());
    }

    // The fake numbers its processes from 100. Signing in to sala gives start:100; moving to q1
    // gives end:100, wait:900 and start:101, so the old agent ends before the pause and the new
    // one starts after it.
    void oncePerBranch_restartEndsOwnAgentAndPauses()
    {
        LauncherRig rig;
        rig.signIn(QStringLiteral("sala"));
        rig.signIn(QStringLiteral("sala"), QStringLiteral("quanly.hoa"), QStringLiteral("8642"));
        QCOMPARE(*rig.process->log, QStringList{QStringLiteral("start:100")});
        // The second user on the same branch leaves the first one's agent alone.
        const QStringList first = rig.process->environments.at(0);
        QCOMPARE(FakeAgentProcess::valueOf(first, QStringLiteral("AGENT_USERNAME")), QStringLiteral("thungan.lan"));
        QCOMPARE(FakeAgentProcess::valueOf(first, QStringLiteral("AGENT_PIN")), QStringLiteral("1357"));

        rig.signIn(QStringLiteral("q1"));
        // The restart is a coroutine and may need the event loop, so the test polls until all four
        // entries are there before it compares their order.
        QTRY_COMPARE(rig.process->log->size(), 4);
        QCOMPARE(*rig.process->log,
                 (QStringList{QStringLiteral("start:100"), QStringLiteral("end:100"), QStringLiteral("wait:900"),
                              QStringLiteral("start:101")}));
        QCOMPARE(rig.branchOfStart(1), QStringLiteral("q1"));
        QCOMPARE(rig.launcher->startedBranch(), QStringLiteral("q1"));
        QCOMPARE(rig.launcher->running()->pid, qint64(101));

        // The restart moved the record to q1, so signing in there again adds nothing to the log.
        rig.signIn(QStringLiteral("q1"));
        QCOMPARE(rig.process->log->size(), 4);
    }

    void startEnvironment_carriesTheSessionAndDevice()
    {
        LauncherRig rig;
        rig.signIn(QStringLiteral("sala"));
        const QStringList env = rig.process->environments.value(0);
        // The whole list is compared, so an extra, missing or reordered entry fails as well as a
        // wrong value.
        QCOMPARE(env, (QStringList{QStringLiteral("PATH=/usr/bin"), QStringLiteral("LANG=vi_VN.UTF-8"),
                                   QStringLiteral("CENTRAL_URL=https://pos.example"),
                                   QStringLiteral("AGENT_USERNAME=thungan.lan"), QStringLiteral("AGENT_PIN=1357"),
                                   QStringLiteral("BRANCH_ID=sala"), QStringLiteral("DEVICE_ID=dev-42"),
                                   QStringLiteral("DEVICE_NAME=quay-1")}));
    }

    // The two variables are given as BRANCH_ID, then AGENT_PIN, and entries that have to be
    // appended keep that order rather than an alphabetical one.
    void startEnvironment_merge_data()
    {
        QTest::addColumn<QStringList>("inherited");
        QTest::addColumn<QStringList>("expected");
        const QString pin = QStringLiteral("AGENT_PIN=9");
        const QString branch = QStringLiteral("BRANCH_ID=q1");
        QTest::newRow("added at the end") << QStringList{"PATH=/bin"} << QStringList{"PATH=/bin", branch, pin};
        // AGENT_PIN takes over index 0, where the old value stood, while BRANCH_ID has no earlier
        // entry and goes to the end.
        QTest::newRow("replaced in place")
            << QStringList{"AGENT_PIN=old", "PATH=/bin"} << QStringList{pin, "PATH=/bin", branch};
        // The first BRANCH_ID place receives the new value and the later duplicate is dropped, so
        // the child cannot see two answers for one name.
        QTest::newRow("inherited twice: one entry")
            << QStringList{"BRANCH_ID=a", "X=1", "BRANCH_ID=b"} << QStringList{branch, "X=1", pin};
        // Windows keeps the current folder of each drive in entries that begin with "=". Nothing
        // stands before that sign, so they have no name to merge by.
        QTest::newRow("drive entries and nameless ones left out")
            << QStringList{"=C:=C:\\pos", "=::=::\\", "", "PATH=/bin"} << QStringList{"PATH=/bin", branch, pin};
        QTest::newRow("another spelling is another name")
            << QStringList{"branch_id=x"} << QStringList{"branch_id=x", branch, pin};
        // Only the first "=" separates the name from the value: OPTS=a=b is the name OPTS with the
        // value a=b.
        QTest::newRow("values may hold =") << QStringList{"OPTS=a=b"} << QStringList{"OPTS=a=b", branch, pin};
    }
    void startEnvironment_merge()
    {
        QFETCH(QStringList, inherited);
        QFETCH(QStringList, expected);
        const Vars vars{{QStringLiteral("BRANCH_ID"), QStringLiteral("q1")}, {QStringLiteral("AGENT_PIN"), QStringLiteral("9")}};
        QCOMPARE(HardwareAgentLauncher::_startEnvironment(inherited, vars), expected);
    }

    // The branch is recorded although nothing was started. The second sign-in therefore stops at
    // that record, and the check count stays at 1 even though the program exists by then.
    void missingProgram_isNotSoughtAgain()
    {
        LauncherRig rig;
        rig.process->exists = false;
        rig.signIn(QStringLiteral("sala"));
        QVERIFY(rig.process->log->isEmpty());
        QCOMPARE(rig.process->existenceChecks, 1);
        QVERIFY(rig.launcher->started());
        QCOMPARE(rig.launcher->startedBranch(), QStringLiteral("sala"));

        rig.process->exists = true;
        rig.signIn(QStringLiteral("sala"));
        QCOMPARE(rig.process->existenceChecks, 1);
        QVERIFY(rig.process->log->isEmpty());
    }

    // The two failures leave different records: an exception during the start clears the branch,
    // while a refusal by the system keeps it.
    void failedStart_data()
    {
        QTest::addColumn<bool>("throws");
        QTest::addColumn<bool>("stillRecorded");
        QTest::newRow("building the start fails: tried again next time") << true << false;
        QTest::newRow("the system refuses: not reported") << false << true;
    }
    void failedStart()
    {
        QFETCH(bool, throws);
        QFETCH(bool, stillRecorded);
        LauncherRig rig;
        rig.process->throwOnStart = throws;
        rig.process->refuseStart = !throws;
        rig.signIn(QStringLiteral("sala"));
        QCOMPARE(rig.launcher->started(), stillRecorded);
        QVERIFY(!rig.launcher->running());
        rig.process->throwOnStart = false;
        rig.process->refuseStart = false;
        rig.signIn(QStringLiteral("sala"));
        // With the fault lifted, the same sign-in is repeated. It starts process 100 only where
        // the record was cleared; where the branch is still recorded, it does nothing.
        QCOMPARE(rig.process->log->contains(QStringLiteral("start:100")), !stillRecorded);
    }

    // A refused start leaves no running agent behind, so the move to q1 has nothing to end and
    // logs no "end" entry. The pause is still taken before the new start.
    void restart_endsNothingItDidNotStart()
    {
        LauncherRig rig;
        rig.process->refuseStart = true;
        rig.signIn(QStringLiteral("sala"));
        rig.process->refuseStart = false;
        rig.signIn(QStringLiteral("q1"));
        QTRY_COMPARE(rig.process->log->size(), 3);
        QCOMPARE(*rig.process->log,
                 (QStringList{QStringLiteral("refused"), QStringLiteral("wait:900"), QStringLiteral("start:100")}));
    }

    // The agent for sala starts at once as 100. The restarts for q1 and hcm are then both held by
    // the gate, and when it opens only the later one, hcm, starts, as 101.
    void restartOvertakenDuringPause_givesWay()
    {
        Gate gate;
        LauncherRig rig(&gate);
        rig.signIn(QStringLiteral("sala"));
        rig.signIn(QStringLiteral("q1"));
        rig.signIn(QStringLiteral("hcm"));
        // This must follow the sign-ins, because a signal emitted before a pause begins would not
        // release it.
        emit gate.opened();
        QTRY_COMPARE(rig.process->environments.size(), 2);
        QCOMPARE(rig.branchOfStart(1), QStringLiteral("hcm"));
        QCOMPARE(rig.process->log->count(QStringLiteral("start:101")), 1);
        QCOMPARE(rig.launcher->startedBranch(), QStringLiteral("hcm"));
    }

#ifdef Q_OS_LINUX
    // Runs the real process layer against a script that sleeps. It reads /proc to see the child's
    // environment, which is why it is built for Linux only.
    void realProcess_startsWithEnvironment_andEndsOnlyItsOwn()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString program = dir.filePath(QStringLiteral("tillora-agent.exe"));
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // With exec, sleep takes over the shell's process id. Without it the launcher would hold
        // the id of the shell, and ending that could leave sleep running.
        script.write("#!/bin/sh\nexec sleep 60\n");
        // Linux refuses to execute a file that is still open for writing, so the script has to be
        // closed before the launcher starts it.
        script.close();
        // A newly created file has no execute permission, and the start would fail without it.
        QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));

        auto process = std::make_shared<QtAgentProcess>(dir.path());
        QCOMPARE(process->programPath(), program);
        HardwareAgentLauncher launcher(process, [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; });

        launcher.spawnIfNeeded(QStringLiteral("sala"), QStringLiteral("http://127.0.0.1:3000"), QStringLiteral("1357"),
                               QStringLiteral("thungan.lan"));
        QVERIFY(launcher.running());
        // A copy, because the restart further down replaces the launcher's own handle while this
        // one is still needed for comparison.
        const AgentHandle first = *launcher.running();
        // Polled, since /proc can still show the environment from before the exec for a moment
        // after the start.
        QTRY_VERIFY(environOf(first.pid).contains("BRANCH_ID=sala"));
        const QByteArray env = environOf(first.pid);
        QVERIFY(env.contains("AGENT_PIN=1357"));
        QVERIFY(env.contains("CENTRAL_URL=http://127.0.0.1:3000"));
        QVERIFY(env.contains("PATH="));

        // A handle whose start stamp does not match is another process: left alone.
        AgentHandle stranger = first;
        // The system can give a process id to a new process later, so the id alone does not
        // identify the agent; the start stamp has to match too. Being off by one is enough to
        // count as a stranger.
        stranger.startStamp += 1;
        runTask(process->end(stranger));
        QVERIFY(QtAgentProcess::startStampOf(first.pid));

        launcher.spawnIfNeeded(QStringLiteral("q1"), QStringLiteral("http://127.0.0.1:3000"), QStringLiteral("1357"),
                               QStringLiteral("thungan.lan"));
        QTRY_VERIFY(!QtAgentProcess::startStampOf(first.pid));
        // There may be no running agent between the end and the new start, so the handle is tested
        // before its id is read.
        QTRY_VERIFY(launcher.running() && launcher.running()->pid != first.pid);
        const AgentHandle second = *launcher.running();
        QTRY_VERIFY(environOf(second.pid).contains("BRANCH_ID=q1"));

        // Ends the second agent so that no sleep outlives the test. The end is awaited, so the
        // check after it needs no polling.
        runTask(process->end(second));
        QVERIFY(!QtAgentProcess::startStampOf(second.pid));
    }
#endif
};

// Runs the cases under a QCoreApplication, which provides the event loop the coroutines need
// without requiring a display.
QTEST_GUILESS_MAIN(TestHardwareAgentLauncher)
#include "tst_hardware_agent_launcher.moc"
