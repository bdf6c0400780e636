// Low-end verdict and freeze reports from injected frame timings, and a real stall of the UI thread.
#include "services/black_box.h"
#include "services/local_store.h"
#include "services/perf_mode.h"
#include "services/system_log.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestPerfMode : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void storedVerdict_data();
    void storedVerdict();
    void verdictFromFrames_data();
    void verdictFromFrames();
    void freezesAreThrottled();
    void oneStallSeenTwiceCountsOnce();
    void blockedUiThreadIsAFrozenFrame();

private:
    QList<Json> entriesOfType(const QString &type) const;
    QStringList freezeLines() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LocalStore> m_store;
    QDateTime m_now;
    qint64 m_steady = 0;
};

void TestPerfMode::init()
{
    m_store.reset(); // writes what it still holds into its own folder, before that goes
    m_dir = std::make_unique<QTemporaryDir>();
    qputenv("APPDATA", m_dir->path().toUtf8());
    SystemLog::_reset();
    BlackBox::_reset();
    PerfMode::_reset();
    m_store = std::make_unique<LocalStore>(m_dir->filePath("preferences.json"));
    PerfMode::store = m_store.get();
    m_now = QDateTime(QDate(2026, 3, 4), QTime(9, 0, 0));
    SystemLog::clock = [this] { return m_now; };
    m_steady = 100000;
    SystemLog::steadyClock = [this] { return m_steady; };
}

void TestPerfMode::cleanup()
{
    PerfMode::_reset();
    SystemLog::_reset();
    SystemLog::clock = nullptr;
    SystemLog::steadyClock = nullptr;
    BlackBox::_reset();
}

QList<Json> TestPerfMode::entriesOfType(const QString &type) const
{
    QList<Json> out;
    for (const auto &e : SystemLog::_queued()) {
        if (qstr(e["eventType"]) == type)
            out << e;
    }
    return out;
}

QStringList TestPerfMode::freezeLines() const
{
    QStringList out;
    for (const auto &line : BlackBox::recentTrace().split('\n')) {
        if (line.contains("] freeze: "))
            out << line;
    }
    return out;
}

void TestPerfMode::storedVerdict_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("decided");
    QTest::addColumn<bool>("lowEnd");
    QTest::newRow("1: low-end at once") << "1" << true << true;
    QTest::newRow("0: normal, not measured again") << "0" << true << false;
    QTest::newRow("other: measure") << "yes" << false << false;
    QTest::newRow("missing: measure") << "" << false << false;
}

void TestPerfMode::storedVerdict()
{
    QFETCH(QString, stored);
    QFETCH(bool, decided);
    QFETCH(bool, lowEnd);
    if (!stored.isEmpty())
        QCoro::waitFor(m_store->setString("perf_low_end", stored));
    QSignalSpy changed(&PerfMode::instance(), &PerfMode::lowEndChanged);
    QCoro::waitFor(PerfMode::init());
    QCOMPARE(PerfMode::_decided(), decided);
    QCOMPARE(PerfMode::lowEnd(), lowEnd);
    QCOMPARE(changed.size(), lowEnd ? 1 : 0);
    QVERIFY(PerfMode::_listening());
    QVERIFY(entriesOfType("perf_mode").isEmpty());

    // A frozen frame is reported whatever the verdict.
    PerfMode::_onTimings({FrameTiming{400, 300, 700}});
    QCOMPARE(freezeLines().size(), 1);
    QVERIFY(freezeLines().first().endsWith("freeze: 700ms @boot"));
}

void TestPerfMode::verdictFromFrames_data()
{
    QTest::addColumn<int>("normalBefore");
    QTest::addColumn<int>("slow");
    QTest::addColumn<int>("normalAfter");
    QTest::addColumn<qint64>("slowMs");
    QTest::addColumn<QString>("stored"); // "" when undecided
    QTest::addColumn<QString>("message"); // of the perf_mode entry, "" when none

    const QString tail = " frame chậm (>64ms). Tắt hiệu ứng chuyển trang, hạ trần cache ảnh 48MB.";
    QTest::newRow("60 slow in the first 100") << 40 << 60 << 500 << qint64(64) << "1" << "60/100" + tail;
    QTest::newRow("39 of 2000: 1.95 %") << 0 << 39 << 1961 << qint64(90) << "0" << "";
    QTest::newRow("40 of 2000: 2 %") << 0 << 40 << 1960 << qint64(90) << "1" << "40/2000" + tail;
    QTest::newRow("63 ms is not slow") << 0 << 100 << 1900 << qint64(63) << "0" << "";
    QTest::newRow("1999 frames decide nothing") << 0 << 59 << 1940 << qint64(64) << "" << "";
}

void TestPerfMode::verdictFromFrames()
{
    QFETCH(int, normalBefore);
    QFETCH(int, slow);
    QFETCH(int, normalAfter);
    QFETCH(qint64, slowMs);
    QFETCH(QString, stored);
    QFETCH(QString, message);

    QCoro::waitFor(PerfMode::init());
    QList<FrameTiming> frames;
    for (int i = 0; i < normalBefore; ++i)
        frames << FrameTiming{10, 6, 16};
    for (int i = 0; i < slow; ++i)
        frames << FrameTiming{slowMs / 2, slowMs / 2, slowMs};
    for (int i = 0; i < normalAfter; ++i)
        frames << FrameTiming{10, 6, 16};
    // Delivered in engine-sized batches.
    for (qsizetype i = 0; i < frames.size(); i += 16)
        PerfMode::_onTimings(frames.mid(i, 16));

    QCOMPARE(PerfMode::_decided(), !stored.isEmpty());
    QCOMPARE(PerfMode::lowEnd(), stored == "1");
    const auto entries = entriesOfType("perf_mode");
    QCOMPARE(entries.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        QCOMPARE(qstr(entries[0]["message"]), message);
        QCOMPARE(qstr(entries[0]["title"]), QString("Máy yếu — đã tự bật chế độ tiết kiệm hiệu năng"));
        QCOMPARE(qstr(entries[0]["level"]), QString("info"));
    }
    const std::optional<QString> expectedStored =
        stored.isEmpty() ? std::nullopt : std::optional<QString>(stored);
    QTRY_COMPARE(QCoro::waitFor(m_store->getString("perf_low_end")), expectedStored);
}

void TestPerfMode::freezesAreThrottled()
{
    QCoro::waitFor(m_store->setString("perf_low_end", "0"));
    QCoro::waitFor(PerfMode::init());
    BlackBox::currentScreen = "pos";
    const qint64 start = m_steady;
    for (int i = 0; i < 5; ++i) {
        m_steady = start + i * 2500;
        m_now = m_now.addMSecs(2500);
        PerfMode::_onTimings({FrameTiming{500, 300, 800 + i}});
    }
    QCOMPARE(freezeLines().size(), 5);
    QVERIFY(freezeLines().last().endsWith("] freeze: 804ms @pos"));
    auto entries = entriesOfType("ui_freeze");
    QCOMPARE(entries.size(), 1);
    QCOMPARE(qstr(entries[0]["title"]), QString("Đứng hình 800ms"));
    QCOMPARE(qstr(entries[0]["message"]), QString("build 500ms · raster 300ms"));
    QCOMPARE(entries[0]["durationMs"].get<int>(), 800);
    QCOMPARE(qstr(entries[0]["level"]), QString("warn"));

    // The gap runs on the monotonic clock: the wall clock set back two hours changes nothing.
    m_now = m_now.addSecs(-7200);
    m_steady = start + 29900; // 29.9 s: still within the 30 s
    PerfMode::_onTimings({FrameTiming{600, 200, 900}});
    QCOMPARE(entriesOfType("ui_freeze").size(), 1);

    m_steady = start + 30000;
    PerfMode::_onTimings({FrameTiming{600, 250, 950}});
    entries = entriesOfType("ui_freeze");
    QCOMPARE(entries.size(), 2);
    QCOMPARE(qstr(entries[1]["message"]), QString("build 600ms · raster 250ms · +5 lần khựng khác trong 30s trước"));
}

// A stall inside a frame is reported by the frame timing and by the watcher of the UI thread; the
// later report of the same span is dropped, a later stall is not.
void TestPerfMode::oneStallSeenTwiceCountsOnce()
{
    QCoro::waitFor(PerfMode::init());
    PerfMode::_onStall(10000, 11200);                           // the watcher: 1200 ms
    PerfMode::_onTimings({FrameTiming{1150, 60, 1230, 11190}}); // the frame around it
    QCOMPARE(freezeLines().size(), 1);
    QVERIFY(freezeLines().first().contains("freeze: 1200ms"));
    PerfMode::_onTimings({FrameTiming{700, 100, 800, 12500}}); // starts after the first ended
    QCOMPARE(freezeLines().size(), 2);
}

// A UI thread kept busy for 1.2 s draws no frame at all; the watcher notices it: it is logged and
// counts as a slow frame (here the 60th, which decides for low-end mode).
void TestPerfMode::blockedUiThreadIsAFrozenFrame()
{
    QCoro::waitFor(PerfMode::init());
    PerfMode::_onTimings(QList<FrameTiming>(59, FrameTiming{40, 40, 80}));
    QVERIFY(!PerfMode::lowEnd());
    SystemLog::steadyClock = nullptr; // the real monotonic clock, as the watcher uses
    PerfMode::watchUiThread();
    QTRY_VERIFY(PerfMode::_heartbeatAnswers() > 0);

    QElapsedTimer busy; // the stall itself
    busy.start();
    while (busy.elapsed() < 1200) {
    }

    QTRY_COMPARE(entriesOfType("ui_freeze").size(), 1);
    const Json entry = entriesOfType("ui_freeze").first();
    const qint64 ms = entry["durationMs"].get<qint64>();
    QVERIFY2(ms >= 1200 - PerfMode::kHeartbeatMs - 20 && ms < 3000, qPrintable(QString::number(ms)));
    QCOMPARE(qstr(entry["title"]), QStringLiteral("Đứng hình %1ms").arg(ms));
    QCOMPARE(freezeLines().size(), 1);
    QVERIFY(PerfMode::lowEnd());
    const auto decided = entriesOfType("perf_mode");
    QCOMPARE(decided.size(), 1);
    QVERIFY(qstr(decided[0]["message"]).startsWith("60/60 frame chậm"));
}

QTEST_GUILESS_MAIN(TestPerfMode)
#include "tst_perf_mode.moc"
