#pragma once
// A second device of the branch in a journey: this same test program started again, running one slot
// of the test as the other till, the kitchen display or a kiosk. The application's services are
// process-wide (the store, the socket, the connectivity state, the display bridge), so two apps never
// share a process; the devices share only the server, as in a shop. The child has a home of its own
// (the test runner gives every process one) and the parent's sandbox. The two take turns through words
// written to files of a shared folder: the parent says "tab-built", the child answers "tab-seen".
// The child runs the test's initTestCase too: a reset of the sandbox there is skipped when
// PeerLink::active().
//
//     void secondTill() {                        // ctest runs it alone too: it then skips
//         if (!PeerLink::active()) QSKIP("the counter journey's second till");
//         PeerLink link;
//         JourneyApp app(QStringLiteral("till2-"));
//         ... sign in, open the screen ...
//         QVERIFY(link.heard(QStringLiteral("tab-built")));
//         ... wait for what it must see, app.shot(...) ...
//         link.say(QStringLiteral("tab-seen"));
//     }
//     // in the journey:  Peer till2(QStringLiteral("tst_journey_counter"), QStringLiteral("secondTill"));
//     //                  QVERIFY(till2.started()); ... till2.say("tab-built"); QVERIFY(till2.heard("tab-seen"));
//     //                  QVERIFY(till2.passed());
#include "support/sandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <memory>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace journey {

namespace peerwords {

inline QStringList read(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

inline bool append(const QString &path, const QString &word)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    return f.write((word + QLatin1Char('\n')).toUtf8()) > 0;
}

// Waits with the event loop running (the app keeps drawing and talking meanwhile).
inline bool waitFor(const QString &path, const QString &word, int timeoutMs)
{
    return QTest::qWaitFor([&] { return read(path).contains(word); }, timeoutMs);
}

inline constexpr char kFolderVariable[] = "TILLORA_JOURNEY_PEER_DIR";

} // namespace peerwords

// The parent's side: starts `slot` of the test `test` (the name ctest runs it under) as the peer.
class Peer
{
public:
    Peer(const QString &test, const QString &slot)
    {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TILLORA_SANDBOX_URL"), sandbox::baseUrl());
        env.insert(QString::fromLatin1(peerwords::kFolderVariable), m_folder.path());
        m_process.setProcessEnvironment(env);
        // The peer's test output goes to this test's log: its failures read there.
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
#ifdef Q_OS_LINUX
        // The peer goes when the journey goes, however it ends.
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
        m_process.start(QCoreApplication::applicationFilePath(), {test, slot});
    }
    Peer(const Peer &) = delete;
    Peer &operator=(const Peer &) = delete;
    ~Peer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool started() { return m_folder.isValid() && m_process.waitForStarted(10000); }
    void say(const QString &word) { peerwords::append(m_folder.filePath(QStringLiteral("to-peer")), word); }
    // The peer said `word`; false when it did not within the time or ended before.
    bool heard(const QString &word, int timeoutMs = 30000)
    {
        const QString path = m_folder.filePath(QStringLiteral("from-peer"));
        return QTest::qWaitFor([&] {
            return peerwords::read(path).contains(word) || m_process.state() == QProcess::NotRunning;
        }, timeoutMs) && peerwords::read(path).contains(word);
    }
    // The peer's slot ended and passed.
    bool passed(int timeoutMs = 60000)
    {
        if (m_process.state() != QProcess::NotRunning
            && !QTest::qWaitFor([&] { return m_process.state() == QProcess::NotRunning; }, timeoutMs))
            return false;
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

private:
    QTemporaryDir m_folder;
    QProcess m_process;
};

// The peer's side, inside the slot the parent started.
class PeerLink
{
public:
    // False when the slot runs as a test of its own (ctest runs every slot): it then skips.
    static bool active() { return !qEnvironmentVariableIsEmpty(peerwords::kFolderVariable); }

    bool heard(const QString &word, int timeoutMs = 30000) const
    {
        return peerwords::waitFor(folder().filePath(QStringLiteral("to-peer")), word, timeoutMs);
    }
    void say(const QString &word) const { peerwords::append(folder().filePath(QStringLiteral("from-peer")), word); }

private:
    static QDir folder() { return QDir(qEnvironmentVariable(peerwords::kFolderVariable)); }
};

} // namespace journey
