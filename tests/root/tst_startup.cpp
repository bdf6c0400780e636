// The start-up's own rules: the record of a finished update and the logging of failed writes.
#include "api_client.h"
#include "app_flavor.h"
#include "bootstrap.h"
#include "services/connectivity_status.h"
#include "services/local_store.h"
#include "services/pending_update.h"
#include "services/system_log.h"

#include <QTemporaryDir>
#include <QtTest/QTest>
#include <qcoro/qcorotask.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#endif

namespace {
template<typename T>
T await(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

QStringList eventTypes()
{
    QStringList types;
    // Only the hook's own kinds: the connectivity state logs its transitions too.
    for (const Json &e : SystemLog::_queued()) {
        const QString type = qstr(e.value("eventType", std::string()));
        if (!type.startsWith(QLatin1String("network_")))
            types << type;
    }
    return types;
}

ApiTrace failedTrace(const QString &method, const QString &path, std::optional<QString> type = std::nullopt)
{
    ApiTrace trace;
    trace.method = method;
    trace.path = path;
    trace.status = 0;
    trace.durationMs = 8000;
    trace.error = QStringLiteral("Không kết nối được máy chủ");
    trace.exceptionType = std::move(type);
    return trace;
}

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
// Bytes the allocator holds from the system: its arenas and its mapped blocks.
qint64 heldByAllocator()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.arena + info.hblkhd);
}

// Keeps the compiler from dropping an allocation it can see is never read.
void keep(void *p) { asm volatile("" : : "r"(p) : "memory"); }

// Touched, then freed: the allocator had to find real memory for it.
void allocateAndFree(std::size_t blockBytes, std::size_t totalBytes)
{
    std::vector<void *> blocks;
    blocks.reserve(totalBytes / blockBytes);
    for (std::size_t done = 0; done < totalBytes; done += blockBytes) {
        void *block = std::malloc(blockBytes);
        std::memset(block, 1, blockBytes);
        keep(block);
        blocks.push_back(block);
    }
    for (void *block : blocks)
        std::free(block);
}
#endif
} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;
    QDateTime m_now;

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("HOME", m_home.path().toUtf8());
        qunsetenv("APPDATA");
        qunsetenv("LOCALAPPDATA");
        AppFlavor::setCurrent(AppFlavor::desktop());
    }
    void init()
    {
        SystemLog::_reset();
        ApiTraceLog::_reset();
        m_now = QDateTime(QDate(2026, 9, 14), QTime(9, 0));
        ApiTraceLog::clock = [this] { return m_now; };
    }

    void allocatorGivesAWorkersFreedMemoryBack_data()
    {
        QTest::addColumn<bool>("roomyStart");
        QTest::newRow("lean") << false;
        // The start's wide padding ends with keepAllocatorLean: a heap trims as closely as before.
        QTest::newRow("lean after the start's room") << true;
    }

    // After a large reply's body is freed, what a worker's decoding of the next one frees (its body and
    // its many small nodes) leaves the process with the worker, not stays in its arena for good.
    void allocatorGivesAWorkersFreedMemoryBack()
    {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
        QSKIP("glibc's own allocator only");
#else
        QFETCH(bool, roomyStart);
        if (roomyStart)
            roomyAllocatorForStart();
        keepAllocatorLean();
        allocateAndFree(std::size_t(24) << 20, std::size_t(24) << 20);
        const qint64 before = heldByAllocator();
        std::thread([] {
            allocateAndFree(std::size_t(4) << 20, std::size_t(4) << 20);
            allocateAndFree(1024, std::size_t(16) << 20);
        }).join();
        const qint64 kept = heldByAllocator() - before;
        QVERIFY2(kept < (2 << 20), qPrintable(QStringLiteral("%1 KiB of 20 MiB kept").arg(kept / 1024)));
#endif
    }

    // Small blocks a worker frees (a menu's tens of thousands of strings) are merged as they are freed.
    // Left in the fast bins, the next large request made in that arena, on whatever thread, merges them
    // all at once: tens of milliseconds on the UI thread when it grows a block the worker once held.
    void allocatorLeavesNoFreedSmallBlocksForLater()
    {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
        QSKIP("glibc's own allocator only");
#else
        keepAllocatorLean();
        const std::size_t waitingBefore = mallinfo2().smblks;
        std::thread([] { allocateAndFree(32, std::size_t(4) << 20); }).join();
        QCOMPARE(mallinfo2().smblks, waitingBefore);
#endif
    }

    void updateRecord_data()
    {
        QTest::addColumn<QString>("storedNew");
        QTest::addColumn<QString>("storedOld");
        QTest::addColumn<QString>("expectStored");
        QTest::addColumn<QStringList>("expectEvents");
        QTest::addColumn<bool>("expectMarker");
        QTest::newRow("first start") << QString() << QString() << "196" << QStringList{} << false;
        QTest::newRow("same build") << "196" << QString() << "196" << QStringList{} << false;
        QTest::newRow("updated") << "195" << QString() << "196" << QStringList{"update_success"} << true;
        QTest::newRow("updated, older key") << QString() << "195" << "196" << QStringList{"update_success"} << true;
        QTest::newRow("older build started") << "197" << QString() << "197" << QStringList{"old_build_started"} << false;
        QTest::newRow("not a number") << "abc" << QString() << "196" << QStringList{} << false;
        QTest::newRow("equal, written differently") << "0196" << QString() << "196" << QStringList{"update_success"}
                                                    << false;
    }
    void updateRecord()
    {
        QFETCH(QString, storedNew);
        QFETCH(QString, storedOld);
        QFETCH(QString, expectStored);
        QFETCH(QStringList, expectEvents);
        QFETCH(bool, expectMarker);

        QTemporaryDir dir;
        LocalStore store(dir.filePath(QStringLiteral("preferences.json")));
        const QString key = QStringLiteral("last_run_build::tillora_desktop");
        if (!storedNew.isNull())
            await(store.setString(key, storedNew));
        if (!storedOld.isNull())
            await(store.setString(QStringLiteral("last_run_build"), storedOld));

        await(logUpdateSuccessIfJustUpdated(&store));

        QCOMPARE(await(store.getString(key)), std::optional<QString>(expectStored));
        if (expectStored == QLatin1String("196"))
            QCOMPARE(await(store.getString(QStringLiteral("last_run_build"))), std::nullopt);
        QCOMPARE(eventTypes(), expectEvents);
        QCOMPARE(await(store.getString(PendingUpdate::kMarkerKey)).has_value(), expectMarker);
        if (!expectEvents.isEmpty()) {
            const Json entry = SystemLog::_queued().first();
            QCOMPARE(qstr(entry["source"].get<std::string>()), QStringLiteral("updater"));
            if (storedNew == QLatin1String("195"))
                QCOMPARE(qstr(entry["title"].get<std::string>()),
                         QStringLiteral("Cập nhật thành công: build 195 -> 196 (2026.09.14.01)"));
            if (storedNew == QLatin1String("197"))
                QCOMPARE(qstr(entry["title"].get<std::string>()),
                         QStringLiteral("Đang mở bản cũ: build 196 thấp hơn build đã chạy 197 (2026.09.14.01)"));
        }
        if (expectMarker) {
            const Json marker = parseJson(await(store.getString(PendingUpdate::kMarkerKey))->toUtf8());
            QCOMPARE(qstr(marker["key"].get<std::string>()), QStringLiteral("boot_195_196"));
        }
    }

    void failedWrites_loggedOnceAMinutePerKey()
    {
        ApiTraceLog::onTrace(failedTrace("POST", "/api/pos/orders"));
        m_now = m_now.addSecs(10);
        ApiTraceLog::onTrace(failedTrace("POST", "/api/pos/orders"));
        QCOMPARE(eventTypes(), QStringList{"api_offline"});

        // Another kind, method or path is its own key.
        ApiTraceLog::onTrace(failedTrace("POST", "/api/pos/orders", QStringLiteral("TimeoutException")));
        ApiTraceLog::onTrace(failedTrace("PATCH", "/api/pos/orders"));
        QCOMPARE(eventTypes(), (QStringList{"api_offline", "api_timeout", "api_offline"}));

        m_now = m_now.addSecs(49); // 59 s after the first
        ApiTraceLog::onTrace(failedTrace("POST", "/api/pos/orders"));
        QCOMPARE(eventTypes().size(), 3);
        m_now = m_now.addSecs(6); // 65 s after the first
        ApiTraceLog::onTrace(failedTrace("POST", "/api/pos/orders"));
        QCOMPARE(eventTypes().size(), 4);

        const auto all = SystemLog::_queued();
        const Json entry = *std::find_if(all.begin(), all.end(), [](const Json &e) {
            return e.value("eventType", std::string()) == "api_offline";
        });
        QCOMPARE(qstr(entry["title"].get<std::string>()), QStringLiteral("Không gọi được POST /api/pos/orders"));
        QCOMPARE(qstr(entry["level"].get<std::string>()), QStringLiteral("warn"));
        QCOMPARE(qstr(entry["source"].get<std::string>()), SystemLog::kAppSource);
    }

    void tracesThatLogNothing_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("failed read") << "GET" << "/api/pos/tables" << 0;
        QTest::newRow("log upload") << "POST" << "/api/system-logs" << 0;
        QTest::newRow("error report") << "POST" << "/api/client-log" << 0;
        QTest::newRow("answered write") << "POST" << "/api/pos/orders" << 500;
    }
    void tracesThatLogNothing()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        ApiTrace trace = failedTrace(method, path, QStringLiteral("TimeoutException"));
        trace.status = status;
        ApiTraceLog::onTrace(trace);
        QCOMPARE(eventTypes(), QStringList{});
    }

    void failedRead_stillCountsForConnectivity()
    {
        auto &status = ConnectivityStatus::instance();
        ApiTrace ok;
        ok.method = QStringLiteral("GET");
        ok.path = QStringLiteral("/api/pos/tables");
        ok.status = 200;
        ApiTraceLog::onTrace(ok);
        QVERIFY(status.serverReachable());
        // Two reads in a row without a response take the server for unreachable.
        ApiTraceLog::onTrace(failedTrace("GET", "/api/pos/tables"));
        ApiTraceLog::onTrace(failedTrace("GET", "/api/pos/tables"));
        QVERIFY(!status.serverReachable());
        QCOMPARE(eventTypes(), QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
