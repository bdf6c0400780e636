// Large replies as their callers take them, while a 1 ms timer ticks on the UI thread: the longest gap
// between ticks is the longest the UI thread was held up, from the request to the caller done with the
// result. A frame is 16 ms; "frame_budget_ratio" is that gap over 16 ms and must stay below 1.
//
// BM_largeReplyUiThreadBlock, a catalogue of 48,000 rows (about 14 MB):
//   0: the decoded value handed to the caller, who drops it on the UI thread (any caller that takes a
//      large reply as Json pays this);
//   1: the reply shaped into rows where it was decoded and freed there; the caller drops the rows on the
//      UI thread;
//   2: the same, the caller handing the rows to a pool thread to free (as the till does with its menu).
// BM_menuLoadUiThreadBlock, the till's menu load of 48,000 dishes with the picker's tiles shown:
//   0: the dishes read into rows and indexed on the UI thread, as the till did before (for comparison);
//   1: the till's own load (PosProvider::loadMenu), each round replacing the previous menu.
//
// On a busy machine the wall gap also holds time given to other processes; "max_ui_busy_ms" is the UI
// thread's own CPU time in its busiest gap. The allocator is set as the start-up sets it (for the rest
// of the process).
//
// TILLORA_BENCH_GAP_TRACE=1 prints each round's longest gap to stderr: where it sat in the round (ms from
// the round's start, and CLOCK_MONOTONIC ns to match a `perf record -k CLOCK_MONOTONIC` profile), how it
// splits into the UI thread's CPU, its wait for a core (run queue) and the rest (blocked: a lock, a
// wait), its switches away (voluntary: blocked; forced: preempted), the whole process's CPU in it, and
// the menu's changes seen so far in the round. TILLORA_BENCH_GAP_TRACE=2 also prints the allocator's
// arenas every 10 ms of a round's first 60 ms (which holds up the UI thread itself: gaps then mean less).
#include "api_client.h"
#include "bootstrap.h"
#include "menu_tile_list_model.h"
#include "providers/pos_provider.h"
#include "services/api/pos_api.h"
#include "services/api_service.h"
#include "utils/free_off_thread.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <future>
#include <malloc.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kRows = 48000;

// CPU time of the calling thread: what it worked, without the time the machine gave to others.
qint64 threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// A catalogue of 48,000 rows, the size of a large stock report.
QByteArray catalogueReply()
{
    QByteArray body = "[";
    body.reserve(15 * 1024 * 1024);
    for (int i = 0; i < kRows; ++i) {
        if (i)
            body += ',';
        body += "{\"id\":\"sku-" + QByteArray::number(i) + "\",\"name\":\"C\xc3\xa0 ph\xc3\xaa s\xe1\xbb\xaf"
                "a \xc4\x91\xc3\xa1 " + QByteArray::number(i) + "\",\"price\":" + QByteArray::number(25000 + i)
            + ",\"qty\":" + QByteArray::number(i % 17) + ",\"active\":true,\"tags\":[\"drink\",\"cold\",\"milk\"],"
            "\"note\":\"" + QByteArray(120, 'x') + "\",\"variants\":[{\"size\":\"M\",\"delta\":0},"
            "{\"size\":\"L\",\"delta\":5000}]}";
    }
    body += ']';
    return body;
}

// The menu of a large chain as the server sends it: categories and 48,000 dishes with options,
// pictures and translations.
QByteArray menuReply()
{
    QByteArray body = "{\"categories\":[";
    for (int c = 0; c < 12; ++c)
        body += (c ? "," : "") + QByteArray("{\"id\":\"cat-") + QByteArray::number(c) + "\",\"name\":\"Nh\xc3\xb3m "
            + QByteArray::number(c) + "\"}";
    body += "],\"items\":[";
    body.reserve(16 * 1024 * 1024);
    for (int i = 0; i < kRows; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (i)
            body += ',';
        body += "{\"id\":\"m-" + n + "\",\"code\":\"M" + n + "\",\"name\":\"C\xc3\xa0 ph\xc3\xaa s\xe1\xbb\xaf"
                "a \xc4\x91\xc3\xa1 " + n + "\",\"description\":\"M\xc3\xb3n s\xe1\xbb\x91 " + n
            + "\",\"sale_price\":" + QByteArray::number(25000 + (i % 40) * 1000) + ",\"category_id\":\"cat-"
            + QByteArray::number(i % 12) + "\",\"image_url\":\"/assets/menu/m-" + n + ".png\",\"modifiers\":["
            "{\"name\":\"Size L\",\"price\":5000,\"group\":\"Size\"},{\"name\":\"Th\xc3\xaam topping\",\"price\":7000,"
            "\"group\":\"Th\xc3\xaam\"}],\"available\":" + (i % 17 ? "true" : "false")
            + ",\"availability_reason\":" + (i % 17 ? "null" : "\"manual\"")
            + ",\"translations\":{\"en\":{\"name\":\"Dish " + n + "\",\"description\":\"\"}}}";
    }
    body += "]}";
    return body;
}

// Serves a body per path to every request from its own thread, so serving costs the UI thread nothing.
class BodyServer
{
public:
    explicit BodyServer(QHash<QByteArray, QByteArray> bodies) : m_bodies(std::move(bodies))
    {
        std::promise<quint16> port;
        auto ready = port.get_future();
        m_thread = std::thread([this, &port] { run(port); });
        m_port = ready.get();
    }
    ~BodyServer()
    {
        m_stop = true;
        m_thread.join();
    }
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    qint64 bytes(const QByteArray &path) const { return m_bodies.value(path).size(); }

private:
    void run(std::promise<quint16> &port)
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        port.set_value(server.serverPort());
        while (!m_stop) {
            if (!server.waitForNewConnection(50))
                continue;
            std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
            QByteArray request;
            while (!request.contains("\r\n\r\n") && socket->waitForReadyRead(5000))
                request += socket->readAll();
            // "GET /api/menu HTTP/1.1": the path without its query.
            const QByteArray path = request.split(' ').value(1).split('?').value(0);
            const QByteArray body = m_bodies.value(path, "[]");
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n");
            socket->write(body);
            while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(5000)) {
            }
            socket->disconnectFromHost();
            if (socket->state() != QAbstractSocket::UnconnectedState)
                socket->waitForDisconnected(5000);
        }
    }

    QHash<QByteArray, QByteArray> m_bodies;
    std::thread m_thread;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
};

qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool gapTraceOn()
{
    static const bool on = qEnvironmentVariableIntValue("TILLORA_BENCH_GAP_TRACE") != 0;
    return on;
}

// What the calling thread's scheduler counters say at one moment (for the gap trace).
struct ThreadSample {
    qint64 wallNs = 0;     // CLOCK_MONOTONIC
    qint64 cpuNs = 0;      // the thread's CPU
    qint64 runqNs = 0;     // waited for a core, runnable
    qint64 processNs = 0;  // the whole process's CPU
    long voluntary = 0;    // switched away blocked
    long involuntary = 0;  // switched away preempted

    static ThreadSample now()
    {
        ThreadSample s;
        s.wallNs = monotonicNs();
        s.cpuNs = threadCpuNs();
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        s.processNs = qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
        rusage ru{};
        getrusage(RUSAGE_THREAD, &ru);
        s.voluntary = ru.ru_nvcsw;
        s.involuntary = ru.ru_nivcsw;
        // "<on cpu ns> <run queue ns> <slices>"
        static thread_local const int fd = open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
        char buf[128] = {};
        if (fd >= 0 && pread(fd, buf, sizeof buf - 1, 0) > 0) {
            long long onCpu = 0, runq = 0;
            if (std::sscanf(buf, "%lld %lld", &onCpu, &runq) == 2)
                s.runqNs = runq;
        }
        return s;
    }
};

// The chunks waiting in each of the allocator's arenas' fast bins, as glibc reports them, the main
// arena first: the next large request made in an arena, on whatever thread, walks all of its own.
QByteArray arenaSummary()
{
#ifdef __GLIBC__
    // Written unbuffered into a fixed buffer: a stdio buffer would be a large request, which itself
    // empties the fast bins this reads.
    static char text[1 << 20];
    FILE *out = fmemopen(text, sizeof text - 1, "w");
    setvbuf(out, nullptr, _IONBF, 0);
    malloc_info(0, out);
    const long size = std::ftell(out);
    std::fclose(out);
    const QByteArray info(text, qsizetype(size));
    // Each arena's fast-bin chunk count, the main arena first.
    QByteArray summary = "fast chunks per arena:";
    for (qsizetype at = info.indexOf("<heap nr="); at >= 0; at = info.indexOf("<heap nr=", at + 1)) {
        const qsizetype fast = info.indexOf("<total type=\"fast\" count=\"", at);
        summary += ' ' + info.mid(fast + 26).split('"').value(0);
    }
    return summary;
#else
    return {};
#endif
}

// Marks of the round's steps, for the gap trace: what had happened when the longest gap began.
struct StepMarks {
    QList<std::pair<qint64, const char *>> marks; // monotonic ns, step

    void mark(const char *step)
    {
        if (gapTraceOn())
            marks.append({monotonicNs(), step});
    }
};

// Ticks every millisecond on the UI thread and keeps the longest gap between ticks, in wall time and in
// the thread's own CPU time.
class GapMeter
{
public:
    GapMeter()
    {
        m_ticker.setTimerType(Qt::PreciseTimer);
        m_ticker.setInterval(1);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] { tick(); });
        m_clock.start();
        m_lastCpu = threadCpuNs();
        if (gapTraceOn())
            m_last = m_start = ThreadSample::now();
        m_ticker.start();
    }
    // Ends the round: the gap still open when the work ended counts too. Gives the round's wall time.
    qint64 stop()
    {
        tick();
        m_ticker.stop();
        return m_clock.nsecsElapsed();
    }
    qint64 worstNs() const { return m_worst; }
    qint64 busiestNs() const { return m_busiest; }

    void printWorst(int round, const StepMarks &steps) const
    {
        const ThreadSample &a = m_worstFrom, &b = m_worstTo;
        const auto ms = [](qint64 ns) { return double(ns) / 1e6; };
        const qint64 wall = b.wallNs - a.wallNs, cpu = b.cpuNs - a.cpuNs, runq = b.runqNs - a.runqNs;
        std::fprintf(stderr,
                     "gap round %d: at %.1f ms (mono %lld) wall %.1f cpu %.1f runq %.1f blocked %.1f ms; "
                     "switches vol %ld forced %ld; process cpu %.1f ms; after:",
                     round, ms(a.wallNs - m_start.wallNs), (long long)a.wallNs, ms(wall), ms(cpu), ms(runq),
                     ms(wall - cpu - runq), b.voluntary - a.voluntary, b.involuntary - a.involuntary,
                     ms(b.processNs - a.processNs));
        for (const auto &[at, step] : steps.marks) {
            if (at <= a.wallNs)
                std::fprintf(stderr, " %s(%.1f)", step, ms(at - m_start.wallNs));
        }
        std::fprintf(stderr, "\n");
    }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        if (gapTraceOn()) {
            const ThreadSample sample = ThreadSample::now();
            if (now - m_lastTick > m_worst) {
                m_worstFrom = m_last;
                m_worstTo = sample;
            }
            m_last = sample;
        }
        m_worst = std::max(m_worst, now - m_lastTick);
        m_busiest = std::max(m_busiest, cpu - m_lastCpu);
        m_lastTick = now;
        m_lastCpu = cpu;
    }

    QTimer m_ticker;
    QElapsedTimer m_clock;
    qint64 m_lastTick = 0;
    qint64 m_lastCpu = 0;
    qint64 m_worst = 0;
    qint64 m_busiest = 0;
    ThreadSample m_start, m_last, m_worstFrom, m_worstTo;
};

// Runs one round of `work` under the meter and folds its gaps into the run's worst.
struct RoundStats {
    qint64 worstNs = 0;
    qint64 busiestNs = 0;
    int rounds = 0;
    StepMarks steps;

    void run(benchmark::State &state, const std::function<QCoro::Task<>()> &work)
    {
        QEventLoop loop;
        bool done = false;
        auto round = [&]() -> QCoro::Task<> {
            auto working = work();
            co_await working;
            done = true;
            loop.quit();
        };
        steps.marks.clear();
        QTimer probe;
        int probes = 0;
        if (qEnvironmentVariableIntValue("TILLORA_BENCH_GAP_TRACE") >= 2) {
            std::fprintf(stderr, "round start: %s\n", arenaSummary().constData());
            QObject::connect(&probe, &QTimer::timeout, [&] {
                std::fprintf(stderr, "  +%d ms: %s\n", ++probes * 10, arenaSummary().constData());
                if (probes == 6)
                    probe.stop();
            });
            probe.start(10);
        }
        GapMeter meter;
        auto running = round();
        if (!done)
            loop.exec();
        state.SetIterationTime(double(meter.stop()) / 1e9);
        worstNs = std::max(worstNs, meter.worstNs());
        busiestNs = std::max(busiestNs, meter.busiestNs());
        if (gapTraceOn())
            meter.printWorst(++rounds, steps);
    }
    void report(benchmark::State &state, qint64 replyBytes, qint64 rows) const
    {
        state.counters["reply_mb"] = double(replyBytes) / (1024.0 * 1024.0);
        state.counters["rows"] = double(rows);
        state.counters["max_ui_block_ms"] = double(worstNs) / 1e6;
        state.counters["max_ui_busy_ms"] = double(busiestNs) / 1e6;
        state.counters["frame_budget_ratio"] = double(worstNs) / 1e6 / 16.0;
    }
};

// A catalogue row as a list screen holds it.
struct CatalogueRow {
    QString id;
    QString name;
    double price = 0;
    int qty = 0;
    bool active = false;
};

QList<CatalogueRow> catalogueRows(Json &&reply)
{
    const Json list = TilloraApiClient::listFrom(std::move(reply));
    QList<CatalogueRow> rows;
    rows.reserve(qsizetype(list.size()));
    for (const Json &r : list) {
        CatalogueRow row;
        row.id = qstr(r.value("id", std::string()));
        row.name = qstr(r.value("name", std::string()));
        row.price = r.value("price", 0.0);
        row.qty = r.value("qty", 0);
        row.active = r.value("active", false);
        rows.append(std::move(row));
    }
    return rows;
}

void BM_largeReplyUiThreadBlock(benchmark::State &state)
{
    keepAllocatorLean();
    const bool shaped = state.range(0) != 0;
    const bool freedOffThread = state.range(0) == 2;
    BodyServer server({{"/api/catalogue", catalogueReply()}});
    TilloraApiClient client(server.origin(), std::nullopt, std::nullopt);
    const QString path = QStringLiteral("/api/catalogue");
    qint64 rows = 0;
    RoundStats stats;
    for (auto _ : state) {
        stats.run(state, [&]() -> QCoro::Task<> {
            if (shaped) {
                std::function<QList<CatalogueRow>(Json &&)> shape = catalogueRows;
                auto reading = client.getShaped(path, QStringLiteral("x"), std::move(shape), std::chrono::seconds(60));
                QList<CatalogueRow> result = co_await reading;
                rows = result.size();
                // The caller is done with the rows.
                if (freedOffThread)
                    freeOffThread(std::move(result));
                else
                    result = {};
            } else {
                auto reading = client.getJson(path, QStringLiteral("x"), std::chrono::seconds(60));
                Json reply = co_await reading;
                Json result = TilloraApiClient::listFrom(std::move(reply));
                rows = qint64(result.size());
                result = Json(); // the caller is done with the value
            }
        });
    }
    stats.report(state, server.bytes("/api/catalogue"), rows);
}
BENCHMARK(BM_largeReplyUiThreadBlock)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The picker's first page of tiles, shown while the menu is read again.
QList<MenuItem> shownTiles()
{
    QList<MenuItem> tiles;
    for (int i = 0; i < 40; ++i) {
        MenuItem item;
        item.id = QStringLiteral("m-%1").arg(i);
        item.name = item.id;
        tiles.append(item);
    }
    return tiles;
}

void BM_menuLoadUiThreadBlock(benchmark::State &state)
{
    keepAllocatorLean();
    const bool provider = state.range(0) == 1;
    BodyServer server({{"/api/menu", menuReply()}, {"/api/categories", "[{\"id\":\"cat-0\",\"name\":\"Nh\xc3\xb3m 0\"}]"}});
    ApiService api(server.origin(), QStringLiteral("b1"), QStringLiteral("token"));
    PosProvider pos(&api);
    MenuTileListModel tiles;
    tiles.append(shownTiles());
    RoundStats stats;
    QObject::connect(&pos, &PosProvider::menuChanged, &tiles, [&] {
        stats.steps.mark("menuChanged");
        tiles.refreshFrom([&pos](const QString &id) { return pos.menuItem(id); });
        stats.steps.mark("tilesRefreshed");
    });
    // The rows of the earlier way, kept as the till kept them and replaced on the next round.
    QList<MenuItem> kept;
    for (auto _ : state) {
        stats.run(state, [&]() -> QCoro::Task<> {
            if (provider) {
                auto loading = pos.loadMenu();
                co_await loading;
            } else {
                auto reading = api.pos().getMenu();
                const Json items = co_await reading;
                QList<MenuItem> parsed;
                for (const Json &row : items) {
                    if (row.is_object())
                        parsed.append(MenuItem::fromJson(row));
                }
                kept = parsed;
                QHash<QString, const MenuItem *> byId;
                for (const MenuItem &item : kept)
                    byId.insert(item.id, &item);
                tiles.refreshFrom([&byId](const QString &id) { return byId.value(id); });
            }
        });
    }
    const qint64 rows = provider ? pos.menuItems().size() : kept.size();
    if (rows != kRows || tiles.rowCount() != 40)
        state.SkipWithError("the menu did not load whole");
    freeOffThread(std::move(kept));
    stats.report(state, server.bytes("/api/menu"), rows);
}
BENCHMARK(BM_menuLoadUiThreadBlock)->Arg(0)->Arg(1)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
