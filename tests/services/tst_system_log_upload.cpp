// ctest-label: integration
// Uploads to the sandbox: batches of 40, back-off, immediate upload of errors, entries logged during an
// upload, and the flow's correlation id on real requests.
#include "services/api_service.h"
#include "services/black_box.h"
#include "services/local_store.h"
#include "services/system_log.h"
#include "support/sandbox.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <qcoro/qcorotimer.h>

#include <set>

using namespace std::chrono_literals;

namespace {

Json uploadRequestsTo(const std::string &path)
{
    Json out = Json::array();
    for (const auto &r : sandbox::requests()) {
        if (r.value("path", "") == path)
            out.push_back(r);
    }
    return out;
}

Json uploaded() { return sandbox::request("GET", "/__sandbox/system-logs").json; }

Json entry(const QString &title)
{
    Json e = Json::object();
    e["eventId"] = sstr(SystemLog::_newEventId());
    e["title"] = sstr(title);
    return e;
}

} // namespace

class TestSystemLogUpload : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void uploadsInBatchesOf40();
    void backOffSkipsCalls();
    void errorUploadsAtOnceWarnWaitsForTick();
    void entriesLoggedDuringUploadAreKept();
    void correlationIdOnlyOnTheFlowsRequests();

private:
    void attach();
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LocalStore> m_store;
    std::unique_ptr<ApiService> m_api;
};

void TestSystemLogUpload::init()
{
    m_store.reset(); // writes what it still holds into its own folder, before that goes
    m_dir = std::make_unique<QTemporaryDir>();
    qputenv("APPDATA", m_dir->path().toUtf8());
    SystemLog::_reset();
    BlackBox::_reset();
    BlackBox::dirOverride = m_dir->filePath("bb");
    m_store = std::make_unique<LocalStore>(m_dir->filePath("preferences.json"));
    SystemLog::store = m_store.get();
    SystemLog::flushInterval = 3600s;
    SystemLog::persistDelay = 50ms;
    sandbox::reset();
    sandbox::clearRequests();
    m_api = std::make_unique<ApiService>(sandbox::baseUrl(), std::nullopt, std::nullopt);
}

void TestSystemLogUpload::cleanup()
{
    ApiHooks::correlationId = nullptr;
    SystemLog::_reset();
    BlackBox::_reset();
    BlackBox::dirOverride.clear();
    m_api.reset();
}

void TestSystemLogUpload::attach() { QCoro::waitFor(SystemLog::attach(m_api.get())); }

void TestSystemLogUpload::uploadsInBatchesOf40()
{
    for (int i = 0; i < 100; ++i)
        SystemLog::_enqueue(entry(QString("n%1").arg(i)));
    // Nothing is sent before attach.
    QCoro::waitFor(SystemLog::_flush());
    QCOMPARE(uploadRequestsTo("/api/system-logs").size(), 0u);

    attach();
    QCoro::waitFor(SystemLog::_flush());
    const Json posts = uploadRequestsTo("/api/system-logs");
    QCOMPARE(posts.size(), 3u);
    QCOMPARE(posts[0]["json"]["entries"].size(), 40u);
    QCOMPARE(posts[1]["json"]["entries"].size(), 40u);
    QCOMPARE(posts[2]["json"]["entries"].size(), 20u);
    QCOMPARE(qstr(posts[2]["json"]["entries"][19]["title"]), QString("n99"));
    QVERIFY(SystemLog::_queued().isEmpty());
    // The emptied queue is written to its file too.
    QTRY_COMPARE(QFile(SystemLog::_resolveQueueFile()).size(), qint64(2));
}

void TestSystemLogUpload::backOffSkipsCalls()
{
    attach();
    SystemLog::_enqueue(entry("kept"));
    sandbox::script({{"method", "POST"}, {"path", "/api/system-logs"}, {"status", 500}, {"times", 100}});

    int sent = 0;
    const auto flushSent = [&] {
        QCoro::waitFor(SystemLog::_flush());
        const int now = int(uploadRequestsTo("/api/system-logs").size());
        const bool tried = now > sent;
        sent = now;
        return tried;
    };
    // After the n-th failure in a row the next min(n, 8) calls are skipped.
    for (int failure = 1; failure <= 10; ++failure) {
        QVERIFY2(flushSent(), qPrintable(QString("attempt after %1 failures").arg(failure - 1)));
        QCOMPARE(SystemLog::_failureCount(), failure);
        QCOMPARE(SystemLog::_skipCount(), qMin(failure, 8));
        for (int skipped = 0; skipped < qMin(failure, 8); ++skipped)
            QVERIFY(!flushSent());
    }
    QCOMPARE(SystemLog::_queued().size(), 1);

    sandbox::reset();
    sent = 0; // the reset also empties the request log
    QVERIFY(flushSent());
    QCOMPARE(SystemLog::_failureCount(), 0);
    QVERIFY(SystemLog::_queued().isEmpty());
    QCOMPARE(qstr(uploaded()[0]["title"]), QString("kept"));
}

void TestSystemLogUpload::errorUploadsAtOnceWarnWaitsForTick()
{
    // No tick within the test at first, so no stall of a loaded machine can bring one early.
    attach();
    SystemLog::log("network_offline", "warn", SystemLog::kAppSource, "warn entry");
    QTest::qWait(150);
    QCOMPARE(uploaded().size(), 0u);
    // Attached again with a short tick: the next tick sends it.
    SystemLog::flushInterval = 50ms;
    attach();
    QTRY_COMPARE(uploaded().size(), 1u);

    SystemLog::flushInterval = 3600s;
    attach();
    SystemLog::log("uncaught_exception", "error", SystemLog::kAppSource, "error entry");
    QTRY_COMPARE(uploaded().size(), 2u);
    QCOMPARE(qstr(uploaded()[1]["title"]), QString("error entry"));
}

void TestSystemLogUpload::entriesLoggedDuringUploadAreKept()
{
    attach();
    for (int i = 0; i < 300; ++i)
        SystemLog::_enqueue(entry(QString("n%1").arg(i)));
    // The first batch is slow; meanwhile the full queue takes one more entry and drops its oldest,
    // which is part of the batch in flight.
    sandbox::script({{"method", "POST"}, {"path", "/api/system-logs"}, {"passThrough", true}, {"delay_ms", 300}});
    auto flush = SystemLog::_flush();
    QTimer::singleShot(100, [] { SystemLog::_enqueue(entry("late")); });
    QCoro::waitFor(std::move(flush));

    QVERIFY(SystemLog::_queued().isEmpty());
    const Json got = uploaded();
    std::set<std::string> titles;
    for (const auto &e : got)
        titles.insert(e["title"].get<std::string>());
    QCOMPARE(got.size(), 301u);
    QCOMPARE(titles.size(), 301u);
    QVERIFY(titles.count("late"));
    QVERIFY(titles.count("n40"));
}

void TestSystemLogUpload::correlationIdOnlyOnTheFlowsRequests()
{
    ApiHooks::correlationId = [] { return SystemLog::currentCorrelationId(); };
    sandbox::script({{"method", "GET"}, {"path", "/api/flow/first"}, {"status", 200}, {"body", {{"ok", true}}},
                     {"delay_ms", 250}});
    sandbox::script({{"method", "GET"}, {"path", "/api/flow/second"}, {"status", 200}, {"body", {{"ok", true}}}});
    sandbox::script({{"method", "GET"}, {"path", "/api/outside"}, {"status", 200}, {"body", {{"ok", true}}}});

    ApiService *api = m_api.get();
    std::optional<QCoro::Task<Json>> outside;
    // Started by the event loop while the flow waits for its first reply.
    QTimer::singleShot(80, [&] { outside.emplace(api->getJson("/api/outside", "x")); });
    const QString id = QCoro::waitFor(SystemLog::runFlow("send_kitchen", [api]() -> FlowTask<QString> {
        co_await api->getJson("/api/flow/first", "x");
        co_await api->getJson("/api/flow/second", "x");
        co_return SystemLog::currentCorrelationId().value_or("");
    }));
    QVERIFY(outside.has_value());
    QCoro::waitFor(std::move(*outside));

    QVERIFY(id.startsWith("co_send_kitchen_"));
    const auto header = [](const char *path) {
        const Json r = uploadRequestsTo(path);
        return r.size() == 1 && r[0]["headers"].contains("x-correlation-id")
                   ? qstr(r[0]["headers"]["x-correlation-id"])
                   : QString("<none>");
    };
    QCOMPARE(header("/api/flow/first"), id);
    QCOMPARE(header("/api/flow/second"), id);
    QCOMPARE(header("/api/outside"), QString("<none>"));
}

QTEST_GUILESS_MAIN(TestSystemLogUpload)
#include "tst_system_log_upload.moc"
