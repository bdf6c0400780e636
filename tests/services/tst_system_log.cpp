// The system log without a server: entries, the rate limit, the queue and its file, the device identity,
// the request headers and the flow's correlation id across awaits.
#include "services/api_service.h"
#include "services/black_box.h"
#include "services/local_store.h"
#include "services/system_log.h"

#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <qcoro/qcorotimer.h>

using namespace std::chrono_literals;

namespace {

// An unreadable or absent file gives a null Json, so a later is_array() or size() check fails as
// an ordinary mismatch.
Json readJsonFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    return parseJson(f.readAll());
}

// An entry without a title comes back as an empty string, so the list keeps one element per entry
// and positions still match.
QStringList titles(const QList<Json> &entries)
{
    QStringList out;
    for (const auto &e : entries)
        out << qstr(e.value("title", ""));
    return out;
}

} // namespace

// SystemLog and BlackBox hold static state, so the tests share one log. They stay independent
// because Qt Test calls init() before and cleanup() after each test function, and for each data
// row as well.
class TestSystemLog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void entryCarriesContextAndCleansTexts();
    void rateLimitDropsAndSummarises();
    void rateWindowIgnoresWallClockChanges_data();
    void rateWindowIgnoresWallClockChanges();
    void queueKeepsNewest300();
    void burstIsWrittenOnceAfterTheDelay();
    void largeQueueFileIsHalved_data();
    void largeQueueFileIsHalved();
    void previousRunQueueComesFirstAndSurvivesEarlyWrites();
    void deviceIdentityFromPreferences();
    void newDeviceIdIsInUseWhileTheDiskTakesIt_data();
    void newDeviceIdIsInUseWhileTheDiskTakesIt();
    void requestHeadersArePrintable();
    void flowIdFollowsTheBodyAcrossAwaits();
    void flowFailurePropagates();

private:
    // Time passing: both clocks move on.
    void advance(qint64 ms)
    {
        m_now = m_now.addMSecs(ms);
        m_steady += ms;
    }

    // Declared before m_store on purpose: members are destroyed in reverse order, so the store can
    // still write its last data while the folder exists.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LocalStore> m_store;
    // Wall clock that stamps the entries, kept apart from m_steady so that a test can move one
    // without the other.
    QDateTime m_now;
    qint64 m_steady = 0;
};

void TestSystemLog::init()
{
    m_store.reset(); // writes what it still holds into its own folder, before that goes
    m_dir = std::make_unique<QTemporaryDir>();
    // The queue file's path is built under APPDATA, so pointing it at the temporary folder keeps a
    // test away from the real user's queue and gives each test an empty one.
    qputenv("APPDATA", m_dir->path().toUtf8());
    SystemLog::_reset();
    BlackBox::_reset();
    BlackBox::dirOverride = m_dir->filePath("bb");
    m_store = std::make_unique<LocalStore>(m_dir->filePath("prefs/preferences.json"));
    SystemLog::store = m_store.get();
    m_now = QDateTime(QDate(2026, 3, 4), QTime(9, 0, 0));
    // Both clock lambdas capture this, which is why cleanup() takes them out again.
    SystemLog::clock = [this] { return m_now; };
    m_steady = 5000;
    SystemLog::steadyClock = [this] { return m_steady; };
    SystemLog::persistDelay = 2000ms;
    // An hour is longer than a test lasts, so the periodic flush does not step in.
    SystemLog::flushInterval = 3600s;
}

void TestSystemLog::cleanup()
{
    // A test's sync hook refers to that test's local variables. Clearing it here also covers a
    // test that a failed check ended early, before the store writes again in the next init().
    LocalStore::setSyncForTests({});
    SystemLog::_reset();
    SystemLog::clock = nullptr;
    SystemLog::steadyClock = nullptr;
    BlackBox::_reset();
    BlackBox::dirOverride.clear();
}

void TestSystemLog::entryCarriesContextAndCleansTexts()
{
    // Logged before any context is set, so this entry shows the null defaults. Its 350 characters
    // exceed the title limit: 300 are kept and an ellipsis is added.
    SystemLog::log("api_timeout", "warn", SystemLog::kAppSource, QString(350, 'x'));
    SystemLog::username = "an";
    // An empty string is not the same as unset: it must come out as "" in the second entry, while
    // the unset username in the first is null.
    SystemLog::userId = "";
    BlackBox::currentScreen = "pos";
    LogFields f;
    f.message = R"(body {"pin":"1234"} sent with Bearer abc.def)";
    f.endpoint = "/api/x?token=abcdefghijklmnop";
    f.statusCode = 504;
    f.durationMs = 8000;
    // Inside extra the key decides: security_pin has its whole value replaced, while table passes
    // through unchanged.
    f.extra = Json::parse(R"({"security_pin":"1111","table":"B2"})");
    SystemLog::log("api_offline", "warn", SystemLog::kAppSource, "Mất kết nối", f);

    const auto entries = SystemLog::_queued();
    QCOMPARE(entries.size(), 2);
    const Json &first = entries[0];
    // Walking the object checks the order of the keys as well as their presence, so adding or
    // moving a base field in an entry means changing this list.
    QStringList keys;
    for (auto it = first.begin(); it != first.end(); ++it)
        keys << qstr(it.key());
    QCOMPARE(keys, QStringList({"eventId", "timestamp", "level", "source", "eventType", "title", "message", "username",
                                "userId", "branchId", "branchName", "deviceId", "deviceName", "appVersion",
                                "buildNumber", "platform", "osVersion", "screen"}));
    QVERIFY(qstr(first["eventId"]).startsWith("evt_"));
    QCOMPARE(qstr(first["timestamp"]), m_now.toUTC().toString(Qt::ISODateWithMs));
    QVERIFY(qstr(first["timestamp"]).endsWith('Z'));
    QCOMPARE(qstr(first["title"]), QString(300, 'x') + QChar(0x2026));
    QVERIFY(first["username"].is_null());
    QVERIFY(first["deviceId"].is_null());
    QCOMPARE(qstr(first["platform"]), QString("windows"));
    QCOMPARE(qstr(first["source"]), QString("tillora_pos"));
    // Optional fields are left out altogether when they have no value, unlike username and
    // deviceId, which stay in as null.
    QVERIFY(!first.contains("correlationId"));

    const Json &second = entries[1];
    QCOMPARE(qstr(second["username"]), QString("an"));
    QCOMPARE(qstr(second["userId"]), QString(""));
    QCOMPARE(qstr(second["screen"]), QString("pos"));
    QCOMPARE(qstr(second["message"]), QString(R"(body {"pin":"***"} sent with Bearer [REDACTED])"));
    QCOMPARE(qstr(second["endpoint"]), QString("/api/x?token=[REDACTED]"));
    QCOMPARE(second["statusCode"].get<int>(), 504);
    QCOMPARE(second["durationMs"].get<int>(), 8000);
    QCOMPARE(QByteArray::fromStdString(second["extra"].dump()),
             QByteArray(R"({"security_pin":"[REDACTED]","table":"B2"})"));
    QVERIFY(!second.contains("method"));
    QVERIFY(!second.contains("stackTrace"));
}

void TestSystemLog::rateLimitDropsAndSummarises()
{
    // The window takes 60 entries, so n61 is the first one dropped and n60 stays last in the
    // queue.
    for (int i = 1; i <= 61; ++i)
        SystemLog::log("e", "info", SystemLog::kAppSource, QString("n%1").arg(i));
    QCOMPARE(SystemLog::_queued().size(), 60);
    QCOMPARE(titles(SystemLog::_queued()).last(), QString("n60"));

    // 60.9 s later is still the same window: dropped too.
    advance(60900);
    SystemLog::log("e", "info", SystemLog::kAppSource, "still dropped");
    QCOMPARE(SystemLog::_queued().size(), 60);

    // 62000 ms have now passed since the window began. The next entry opens a new one and is
    // preceded by a summary of the two drops, n61 and "still dropped", which makes 60 + 1 + 1 = 62
    // entries.
    advance(1100);
    SystemLog::log("e", "info", SystemLog::kAppSource, "next window");
    const auto entries = SystemLog::_queued();
    QCOMPARE(entries.size(), 62);
    QCOMPARE(qstr(entries[60]["eventType"]), QString("log_dropped"));
    QCOMPARE(qstr(entries[60]["level"]), QString("warn"));
    QCOMPARE(qstr(entries[60]["title"]), QString("Đã bỏ 2 dòng log do vượt trần tốc độ"));
    QCOMPARE(qstr(entries[60]["message"]), QString(""));
    QCOMPARE(qstr(entries[61]["title"]), QString("next window"));

    // The summary does not count against the new window: 59 more fit in it.
    for (int i = 0; i < 59; ++i)
        SystemLog::log("e", "info", SystemLog::kAppSource, "more");
    QCOMPARE(SystemLog::_queued().size(), 121);
    // "next window" and the 59 after it have filled the window's 60 places, so this one is dropped
    // and the queue stays at 62 + 59 = 121.
    SystemLog::log("e", "info", SystemLog::kAppSource, "over");
    QCOMPARE(SystemLog::_queued().size(), 121);
}

// The window is measured on the monotonic clock; entries keep the wall clock's time. Setting the
// machine's clock back must not silence the log, nor setting it forward let a burst through.
void TestSystemLog::rateWindowIgnoresWallClockChanges_data()
{
    QTest::addColumn<qint64>("wallJumpSecs");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<int>("queuedOf10");
    // The wall clock ends up 7139 s behind where it began, yet 61000 steady ms have passed, so a
    // new window is due and all ten entries fit.
    QTest::newRow("clock set back 2 h, a minute passes") << qint64(-7200) << qint64(61000) << 10;
    QTest::newRow("clock set forward 2 h, a second passes") << qint64(7200) << qint64(1000) << 0;
    QTest::newRow("clock untouched, a minute passes") << qint64(0) << qint64(61000) << 10;
}

void TestSystemLog::rateWindowIgnoresWallClockChanges()
{
    QFETCH(qint64, wallJumpSecs);
    QFETCH(qint64, elapsedMs);
    QFETCH(int, queuedOf10);
    // Exactly 60 entries fill the window without a drop. One more would add a summary line later
    // and upset the sum 60 + queuedOf10.
    for (int i = 0; i < 60; ++i)
        SystemLog::log("e", "info", SystemLog::kAppSource, "first window");
    QCOMPARE(SystemLog::_queued().size(), 60);

    advance(elapsedMs);
    m_now = m_now.addSecs(wallJumpSecs);
    for (int i = 0; i < 10; ++i)
        SystemLog::log("e", "info", SystemLog::kAppSource, "after the change");
    const auto entries = SystemLog::_queued();
    QCOMPARE(int(entries.size()), 60 + queuedOf10);
    // With nothing new queued, the last entry still belongs to the first window and carries the
    // old time, so the check applies only when entries were let in.
    if (queuedOf10 > 0)
        QCOMPARE(qstr(entries.last()["timestamp"]), m_now.toUTC().toString(Qt::ISODateWithMs));
}

void TestSystemLog::queueKeepsNewest300()
{
    for (int i = 1; i <= 301; ++i) {
        // Moving on 61 s at 60, 120, 180, 240 and 300 keeps each window to 60 entries or fewer.
        // The rate limit therefore drops nothing, and only the queue's own limit can remove n1.
        advance(i % 60 == 0 ? 61000 : 0);
        SystemLog::log("e", "info", SystemLog::kAppSource, QString("n%1").arg(i));
    }
    const auto entries = SystemLog::_queued();
    QCOMPARE(entries.size(), 300);
    QCOMPARE(qstr(entries.first()["title"]), QString("n2"));
    QCOMPARE(qstr(entries.last()["title"]), QString("n301"));
}

void TestSystemLog::burstIsWrittenOnceAfterTheDelay()
{
    // Each entry starts the wait again: the first four wait an hour, the last one a short while, and
    // only the last one's wait can bring the file within the test. No stall of the machine decides.
    SystemLog::persistDelay = 3600s;
    const QString file = SystemLog::_resolveQueueFile();
    QCOMPARE(file, m_dir->filePath("Tillora POS ERP/syslog_queue.json"));
    for (int i = 0; i < 4; ++i) {
        SystemLog::log("e", "info", SystemLog::kAppSource, QString("n%1").arg(i));
        // qWait runs the event loop, so a write that was due too early would really happen here
        // and show up in the check below.
        QTest::qWait(20);
    }
    QVERIFY(!QFile::exists(file));
    SystemLog::persistDelay = 150ms;
    SystemLog::log("e", "info", SystemLog::kAppSource, QStringLiteral("n4"));
    QVERIFY(!QFile::exists(file));
    QVERIFY(SystemLog::_persistPending());
    QTRY_VERIFY(QFile::exists(file));
    const Json written = readJsonFile(file);
    QVERIFY(written.is_array());
    QCOMPARE(written.size(), 5u);
    QCOMPARE(qstr(written[4]["title"]), QString("n4"));
}

void TestSystemLog::largeQueueFileIsHalved_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("written");
    // Twelve blobs of 30000 bytes come to about 360000 and are cut to the newest half, n6 to n11.
    // Ten come to about 300000 and are written whole.
    QTest::newRow("12 large entries keep the newest 6") << 12 << 6;
    QTest::newRow("10 entries are written whatever their size") << 10 << 10;
}

void TestSystemLog::largeQueueFileIsHalved()
{
    QFETCH(int, entries);
    QFETCH(int, written);
    for (int i = 0; i < entries; ++i) {
        Json e = Json::object();
        e["title"] = sstr(QString("n%1").arg(i));
        e["blob"] = std::string(30000, 'a');
        // log() shortens long titles, so the bulk goes in as a ready-made entry through _enqueue
        // instead.
        SystemLog::_enqueue(e);
    }
    // Writes at once instead of waiting for persistDelay, so the file can be read on the next
    // line.
    SystemLog::_persistNow();
    const Json file = readJsonFile(SystemLog::_resolveQueueFile());
    QCOMPARE(int(file.size()), written);
    QCOMPARE(qstr(file.back()["title"]), QString("n%1").arg(entries - 1));
    QCOMPARE(qstr(file.front()["title"]), QString("n%1").arg(entries - written));
}

void TestSystemLog::previousRunQueueComesFirstAndSurvivesEarlyWrites()
{
    const QString file = SystemLog::_resolveQueueFile();
    // QFile does not create missing folders, so the open below would fail without this.
    QDir().mkpath(QFileInfo(file).absolutePath());
    {
        // The inner scope closes the file, and so flushes it, before SystemLog reads it.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The string in the middle is valid JSON but not an entry. It must be skipped without
        // losing old2 behind it.
        f.write(R"([{"title":"old1"},"not a map",{"title":"old2"}])");
    }
    // Entries logged before attach, and their file write, must not lose the previous run's queue.
    SystemLog::log("e", "info", SystemLog::kAppSource, "new1");
    SystemLog::_persistNow();
    QCOMPARE(titles(SystemLog::_queued()), QStringList({"old1", "old2", "new1"}));
    QCOMPARE(readJsonFile(file).size(), 3u);

    ApiService api("http://127.0.0.1:9", std::nullopt, std::nullopt);
    // The file now holds old1, old2 and new1, which are also in memory. If attach took them in a
    // second time, the titles below would appear twice.
    QCoro::waitFor(SystemLog::attach(&api));
    SystemLog::log("e", "info", SystemLog::kAppSource, "new2");
    QCOMPARE(titles(SystemLog::_queued()), QStringList({"old1", "old2", "new1", "new2"}));
}

void TestSystemLog::deviceIdentityFromPreferences()
{
    QCoro::waitFor(SystemLog::_initDeviceIdentity());
    const QString made = SystemLog::deviceId;
    QVERIFY(QRegularExpression("^dev_[0-9a-z]+$").match(made).hasMatch());
    QCOMPARE(QCoro::waitFor(m_store->getString("device_id")), std::optional<QString>(made));
    QVERIFY(!SystemLog::deviceName.isEmpty());

    // Stands for a new start with the same preferences: the id must be read back from the store,
    // not made anew.
    SystemLog::deviceId.clear();
    QCoro::waitFor(SystemLog::_initDeviceIdentity());
    QCOMPARE(SystemLog::deviceId, made);

    SystemLog::log("e", "info", SystemLog::kAppSource, "t");
    QCOMPARE(qstr(SystemLog::_queued().last()["deviceId"]), made);
}

void TestSystemLog::newDeviceIdIsInUseWhileTheDiskTakesIt_data()
{
    QTest::addColumn<bool>("diskTakesIt");
    QTest::newRow("written") << true;
    QTest::newRow("disk refuses the write") << false;
}

// The start goes on (and its requests carry the id) while a new id is being flushed; the id in use is
// the one the store holds, and a refused write leaves it to the store's next write, never to another id.
void TestSystemLog::newDeviceIdIsInUseWhileTheDiskTakesIt()
{
    QFETCH(bool, diskTakesIt);
    QSemaphore flushes;
    // The hook captures this by reference, so the test can let the disk recover halfway through.
    bool refuse = !diskTakesIt;
    LocalStore::setSyncForTests([&flushes, &refuse](QFile &) {
        // Holds the flush until the test releases a permit. The 5 s limit keeps a check that fails
        // before the release from hanging the run.
        flushes.tryAcquire(1, 5000);
        return !refuse;
    });
    auto identity = SystemLog::_initDeviceIdentity();
    const QString made = SystemLog::deviceId;
    QVERIFY(QRegularExpression("^dev_[0-9a-z]+$").match(made).hasMatch());
    QVERIFY(!SystemLog::deviceName.isEmpty());
    QCOMPARE(SystemLog::requestHeaders().value("x-device-id"), made);
    // Must be checked before the release: it proves that the id and the header above were in use
    // while the flush was still held.
    QVERIFY(!identity.isReady());
    flushes.release();
    QCoro::waitFor(identity);
    QCOMPARE(SystemLog::deviceId, made);
    const QString file = m_store->file();
    if (diskTakesIt) {
        QCOMPARE(qstr(readJsonFile(file).value("device_id", "")), made);
        return;
    }
    const Json refused = readJsonFile(file);
    // After a refused write the file may be missing, which reads as null, or may exist without the
    // id. Both are accepted.
    QVERIFY(!refused.is_object() || !refused.contains("device_id"));
    // Set before the release, so that the hook finds the new value when it wakes.
    refuse = false;
    flushes.release();
    // Saving an unrelated key must carry the pending device_id to disk too, since the store still
    // holds it in memory.
    QCoro::waitFor(m_store->setString("app_lang", "en"));
    QCOMPARE(qstr(readJsonFile(file).value("device_id", "")), made);
}

void TestSystemLog::requestHeadersArePrintable()
{
    auto headers = SystemLog::requestHeaders();
    QVERIFY(!headers.contains("x-device-id"));
    QCOMPARE(headers.value("x-platform"), QString("windows"));
    QVERIFY(headers.contains("x-app-version"));
    QVERIFY(headers.contains("x-build-number"));
    QVERIFY(headers.contains("x-os-version"));

    // The outer spaces are trimmed, and the accented letter and the tab each become one question
    // mark, which gives dev_b?n?1.
    SystemLog::deviceId = " dev_bàn\t1 ";
    headers = SystemLog::requestHeaders();
    QCOMPARE(headers.value("x-device-id"), QString("dev_b?n?1"));
}

namespace {

// A separate coroutine with its own wait, to show that the id also reaches nested tasks after they
// resume. A lost id would return "none".
FlowTask<QString> helperAfterAwait()
{
    co_await QCoro::sleepFor(20ms);
    co_return SystemLog::currentCorrelationId().value_or("none");
}

} // namespace

void TestSystemLog::flowIdFollowsTheBodyAcrossAwaits()
{
    QStringList seen;
    // Starts with a value the flow never produces, so ending as nullopt proves both that the timer
    // ran and that it saw no id.
    std::optional<QString> seenByTimer = QString("unset");
    // Work the event loop runs while the flow waits must not see the flow.
    QTimer::singleShot(10, [&] { seenByTimer = SystemLog::currentCorrelationId(); });

    // The body runs at once up to its first co_await, so it has already recorded the id when
    // runFlow returns here.
    auto flow = SystemLog::runFlow("checkout", [&]() -> FlowTask<QString> {
        const QString id = SystemLog::currentCorrelationId().value_or("none");
        seen << id;
        co_await QCoro::sleepFor(40ms);
        seen << SystemLog::currentCorrelationId().value_or("none");
        SystemLog::log("e", "info", SystemLog::kAppSource, "inside");
        seen << co_await helperAfterAwait();
        co_return id;
    });
    // The caller goes on outside the flow as soon as the body waits.
    QVERIFY(!SystemLog::currentCorrelationId());
    SystemLog::log("e", "info", SystemLog::kAppSource, "outside");

    // Runs the event loop until the flow ends. The timer and the rest of the body get their turn
    // only now, which is why "outside" is queued before "inside".
    const QString id = QCoro::waitFor(std::move(flow));
    QVERIFY(QRegularExpression("^co_checkout_[0-9a-z]+$").match(id).hasMatch());
    QCOMPARE(seen, QStringList({id, id, id}));
    QCOMPARE(seenByTimer, std::nullopt);
    QVERIFY(!SystemLog::currentCorrelationId());

    const auto entries = SystemLog::_queued();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(qstr(entries[0]["title"]), QString("outside"));
    QVERIFY(!entries[0].contains("correlationId"));
    QCOMPARE(qstr(entries[1]["correlationId"]), id);
    QVERIFY(BlackBox::recentTrace().endsWith("flow: checkout start (" + id + ")"));
}

void TestSystemLog::flowFailurePropagates()
{
    QString caught;
    auto caller = [&]() -> QCoro::Task<> {
        try {
            co_await SystemLog::runFlow("send_kitchen", []() -> FlowTask<> {
                // Waiting first makes the exception arise in a resumed coroutine, so it has to
                // travel through the awaited task and not straight out of the call.
                co_await QCoro::sleepFor(5ms);
                throw std::runtime_error("bếp không nhận");
            });
        } catch (const std::runtime_error &e) {
            caught = QString::fromUtf8(e.what());
        }
    };
    QCoro::waitFor(caller());
    QCOMPARE(caught, QString("bếp không nhận"));
    // The id must be cleared on the failure path as well, or later entries would be tied to a flow
    // that has ended.
    QVERIFY(!SystemLog::currentCorrelationId());
}

// The tests need an event loop for timers and waitFor but no windows, so a core application is
// enough.
QTEST_GUILESS_MAIN(TestSystemLog)
#include "tst_system_log.moc"
