// ctest-label: integration
// The trail on disk, the verdict on the previous run, crash copies and the crash report to the sandbox.
#include "services/api_service.h"
#include "services/black_box.h"
#include "services/system_log.h"
#include "support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList filesMatching(const QString &dir, const QString &pattern)
{
    return QDir(dir).entryList({pattern}, QDir::Files, QDir::Name);
}

Json clientLogRequests()
{
    Json out = Json::array();
    for (const auto &r : sandbox::requests()) {
        if (r.value("path", "") == "/api/client-log")
            out.push_back(r);
    }
    return out;
}

} // namespace

class TestBlackBox : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void previousRun_data();
    void previousRun();
    void pruneKeepsFiveOfTheRole();
    void linesAreCutAndRecentKeeps40();
    void cleanExitStaysLast();
    void trailIsEmptiedBeyond2MiB();
    void trailsAreReadableByTheirUserOnly();
    void aFolderThatLeadsElsewhereIsNotUsed();
    void crashDumpsNearTheCrash();
    void crashReportIsRedactedAndSentOnce();
    void crashReportTriesExactlyEightTimes();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ApiService> m_api;
};

void TestBlackBox::init()
{
    // Dumps are matched on their whole path: the folder must not carry the program's name.
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/bbtest-XXXXXX");
    BlackBox::_reset();
    BlackBox::dirOverride = m_dir->path();
    BlackBox::crashDumpDir = m_dir->filePath("dumps");
    BlackBox::reportDelay = 20ms;
    BlackBox::reportRetry = 20ms;
    SystemLog::_reset();
    m_api = std::make_unique<ApiService>(sandbox::baseUrl(), std::nullopt, std::nullopt);
    sandbox::reset();
    sandbox::clearRequests();
}

void TestBlackBox::cleanup()
{
    BlackBox::_reset();
    BlackBox::dirOverride.clear();
    m_api.reset();
}

void TestBlackBox::previousRun_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("trail");
    QTest::addColumn<bool>("withApi");
    QTest::addColumn<bool>("unclean");
    QTest::addColumn<int>("reports");

    const QByteArray crashed = "## START role=main app=0+0 os=x\n2026-03-04T09:00:00.000 [pos] tap: (1,2)\n";
    QTest::newRow("no trail") << false << QByteArray() << true << false << 0;
    QTest::newRow("clean exit") << true << crashed + "## CLEAN-EXIT\n" << true << false << 0;
    QTest::newRow("empty") << true << QByteArray() << true << false << 0;
    QTest::newRow("only blanks") << true << QByteArray(" \n\t\n") << true << false << 0;
    QTest::newRow("crashed, main process") << true << crashed << true << true << 1;
    QTest::newRow("crashed, no API service") << true << crashed << false << true << 0;
}

void TestBlackBox::previousRun()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, trail);
    QFETCH(bool, withApi);
    QFETCH(bool, unclean);
    QFETCH(int, reports);

    if (exists)
        writeFile(path("bb_main_current.log"), trail);
    BlackBox::init("main", withApi ? m_api.get() : nullptr);
    QCOMPARE(BlackBox::previousRunUnclean(), unclean);
    const QStringList copies = filesMatching(m_dir->path(), "bb_main_crash_*.log");
    QCOMPARE(copies.size(), unclean ? 1 : 0);
    if (unclean) {
        QVERIFY(QRegularExpression(R"(^bb_main_crash_\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d\.log$)").match(copies[0]).hasMatch());
        QCOMPARE(readFile(path(copies[0])), trail);
    }
    // The current trail starts afresh with the start line.
    const QByteArray current = readFile(path("bb_main_current.log"));
    QVERIFY(current.startsWith("## START role=main app="));
    QCOMPARE(current.count('\n'), 1);

    if (reports > 0)
        QTRY_VERIFY(BlackBox::_reportFinished());
    else
        QTest::qWait(100);
    QCOMPARE(int(clientLogRequests().size()), reports);
}

void TestBlackBox::pruneKeepsFiveOfTheRole()
{
    for (int i = 1; i <= 7; ++i)
        writeFile(path(QString("bb_main_crash_2026-01-0%1T10-00-00.log").arg(i)), "x");
    writeFile(path("bb_display_crash_2026-01-01T10-00-00.log"), "x");
    writeFile(path("bb_display_crash_2026-01-02T10-00-00.log"), "x");
    writeFile(path("bb_main_current.log"), "## START role=main\nno clean exit\n");

    BlackBox::init("main");
    const QStringList main = filesMatching(m_dir->path(), "bb_main_crash_*");
    QCOMPARE(main.size(), 5);
    // Seven old copies and the new one: the three oldest go.
    QVERIFY(!main.contains("bb_main_crash_2026-01-03T10-00-00.log"));
    QVERIFY(main.contains("bb_main_crash_2026-01-04T10-00-00.log"));
    QVERIFY(main.contains("bb_main_crash_2026-01-07T10-00-00.log"));
    QCOMPARE(filesMatching(m_dir->path(), "bb_display_crash_*").size(), 2);
}

void TestBlackBox::linesAreCutAndRecentKeeps40()
{
    QCOMPARE(BlackBox::recentTrace(), QString());
    BlackBox::init("display");
    BlackBox::currentScreen = "kds";
    BlackBox::add("socket", QString(500, 'x'));
    const QString first = BlackBox::recentTrace();
    QCOMPARE(first.size(), 300);
    QVERIFY(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} \[kds\] socket: x+$)").match(first).hasMatch());
    const QList<QByteArray> onDisk = readFile(path("bb_display_current.log")).split('\n');
    QCOMPARE(onDisk.at(1).size(), 300);

    for (int i = 2; i <= 41; ++i)
        BlackBox::add("tap", QString("(%1,0)").arg(i));
    const QStringList lines = BlackBox::recentTrace().split('\n');
    QCOMPARE(lines.size(), 40);
    QVERIFY(lines.first().endsWith("tap: (2,0)"));
    QVERIFY(lines.last().endsWith("tap: (41,0)"));
}

void TestBlackBox::cleanExitStaysLast()
{
    BlackBox::init("main");
    BlackBox::add("api", "GET /api/tables 200");
    BlackBox::markCleanExit();
    BlackBox::add("tap", "(5,5)");
    QVERIFY(BlackBox::recentTrace().endsWith("tap: (5,5)"));
    QVERIFY(readFile(path("bb_main_current.log")).endsWith("api: GET /api/tables 200\n## CLEAN-EXIT\n"));

    // The next start of the role sees a clean run.
    BlackBox::_reset();
    BlackBox::dirOverride = m_dir->path();
    BlackBox::init("main");
    QVERIFY(!BlackBox::previousRunUnclean());
}

// The trails tell what the staff did: a shared folder must not let others read them.
void TestBlackBox::trailsAreReadableByTheirUserOnly()
{
    const QString folder = m_dir->filePath("trails");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x7755))); // as a shared folder
    writeFile(folder + "/bb_main_current.log", "## START role=main app=0+0 os=x\n");
    QVERIFY(QFile::setPermissions(folder + "/bb_main_current.log", QFileDevice::Permissions(0x6644)));
    BlackBox::dirOverride = folder;
    BlackBox::init("main"); // the previous run ended without a clean exit: its trail is copied
    BlackBox::add("api", "GET /api/tables 200");
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(QFileInfo(folder).permissions() & (others | ownerOnly | QFileDevice::ExeOwner),
             ownerOnly | QFileDevice::ExeOwner);
    const QStringList files = QDir(folder).entryList(QDir::Files);
    QCOMPARE(files.size(), 2); // the trail and the copy of the previous one
    for (const QString &name : files)
        QCOMPARE(QFileInfo(folder + "/" + name).permissions() & (others | ownerOnly), ownerOnly);
}

void TestBlackBox::aFolderThatLeadsElsewhereIsNotUsed()
{
    const QString target = m_dir->filePath("elsewhere");
    QVERIFY(QDir().mkpath(target));
    QVERIFY(QFile::link(target, m_dir->filePath("planted")));
    BlackBox::dirOverride = m_dir->filePath("planted");
    BlackBox::init("main");
    BlackBox::add("api", "GET /api/tables 200");
    QVERIFY(QDir(target).isEmpty());
    QVERIFY(BlackBox::recentTrace().endsWith("api: GET /api/tables 200")); // kept in memory all the same
}

void TestBlackBox::trailIsEmptiedBeyond2MiB()
{
    BlackBox::init("main");
    const QString text(250, 'y');
    const QString file = path("bb_main_current.log");
    while (QFileInfo(file).size() <= 2097152)
        BlackBox::add("api", text);
    const qint64 before = QFileInfo(file).size();
    QVERIFY(before > 2097152);
    BlackBox::add("api", "after wrap");
    const QByteArray content = readFile(file);
    QVERIFY(content.size() < 400);
    QVERIFY(!content.startsWith("## START"));
    QVERIFY(content.endsWith("api: after wrap\n"));
}

void TestBlackBox::crashDumpsNearTheCrash()
{
    const QString dumps = m_dir->filePath("dumps");
    QDir().mkpath(dumps);
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QDateTime crash = QDateTime::currentDateTime().addSecs(-3600);
    struct Dump {
        QString name;
        int minutesAfterCrash;
    };
    const QList<Dump> files = {{program + ".1234.dmp", 2},
                               {program + ".1240.dmp", 10},
                               {"other.exe.1.dmp", 5},
                               {program + ".2000.dmp", 45},
                               {program + ".txt", 1}};
    for (const auto &d : files) {
        QFile f(dumps + "/" + d.name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("MDMP");
        f.flush();
        QVERIFY(f.setFileTime(crash.addSecs(d.minutesAfterCrash * 60), QFileDevice::FileModificationTime));
    }
    QCOMPARE(BlackBox::_findCrashDumps(crash),
             QDir(dumps).absoluteFilePath(program + ".1240.dmp") + ", "
                 + QDir(dumps).absoluteFilePath(program + ".1234.dmp"));

    BlackBox::crashDumpDir = m_dir->filePath("missing");
    QCOMPARE(BlackBox::_findCrashDumps(crash), QString());
}

void TestBlackBox::crashReportIsRedactedAndSentOnce()
{
    writeFile(path("bb_main_current.log"),
              "## START role=main\n2026-03-04T09:00:00.000 [login] api: POST /api/auth/pin?pin=1234 401\n"
              "2026-03-04T09:00:01.000 [login] error: Authorization: Bearer abc.def.ghi\n");
    BlackBox::init("main", m_api.get());
    QTRY_VERIFY(BlackBox::_reportFinished());
    QVERIFY(BlackBox::_reportDelivered());
    QCOMPARE(BlackBox::_reportAttempts(), 1);

    const Json requests = clientLogRequests();
    QCOMPARE(requests.size(), 1u);
    const Json body = requests[0]["json"];
    QStringList keys;
    for (auto it = body.begin(); it != body.end(); ++it)
        keys << qstr(it.key());
    QCOMPARE(keys, QStringList({"app", "version", "kind", "screen", "message", "stack"}));
    QCOMPARE(qstr(body["kind"]), QString("crash"));
    QCOMPARE(qstr(body["screen"]), QString("blackbox:main"));
    QCOMPARE(qstr(body["message"]), QString("App thoát bất thường lần chạy trước (nghi crash native)."));
    const QString stack = qstr(body["stack"]);
    QVERIFY(stack.contains("pin=[REDACTED] 401"));
    QVERIFY(stack.contains("Authorization: [REDACTED]"));
    QVERIFY(!stack.contains("1234"));
    QVERIFY(!stack.contains("abc.def"));
}

void TestBlackBox::crashReportTriesExactlyEightTimes()
{
    sandbox::script({{"method", "POST"}, {"path", "/api/client-log"}, {"status", 503}, {"times", 20}});
    writeFile(path("bb_main_current.log"), "## START role=main\nno clean exit\n");
    BlackBox::init("main", m_api.get());
    QTRY_VERIFY_WITH_TIMEOUT(BlackBox::_reportFinished(), 10000);
    QTest::qWait(200); // no ninth attempt comes later
    QCOMPARE(BlackBox::_reportAttempts(), 8);
    QVERIFY(!BlackBox::_reportDelivered());
    QCOMPARE(int(clientLogRequests().size()), 8);
}

QTEST_GUILESS_MAIN(TestBlackBox)
#include "tst_black_box.moc"
