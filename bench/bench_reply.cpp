// A 12 MB JSON reply fetched through the HTTP client while a 1 ms timer ticks on the UI thread, and
// the decoded value dropped by its caller: the longest gap between ticks is the longest the UI thread
// was blocked during the call and the free. A frame is 16 ms; "frame_budget_ratio" is that gap over
// 16 ms and must stay below 1. Argument 1: the reply read in pieces and the value freed on a worker
// (as the client does); 2: the same with the allocator's thresholds fixed as the start-up fixes them (set
// for the rest of the process, so it runs last); 0: one read of the whole buffer and the value freed on
// the UI thread. On a busy machine the wall gap also holds time given to other processes;
// "max_ui_busy_ms" is the UI thread's own work in its busiest gap.
#include "api_client.h"
#include "bootstrap.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <ctime>
#include <future>
#include <thread>

namespace {

// CPU time of the calling thread: what it worked, without the time the machine gave to others.
qint64 threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// About 12 MB: a catalogue of 48,000 rows, the size of a large menu or stock report.
QByteArray largeReply()
{
    QByteArray body = "[";
    body.reserve(13 * 1024 * 1024);
    for (int i = 0; i < 48000; ++i) {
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

// Serves one body to every request from its own thread, so serving costs the UI thread nothing.
class BodyServer
{
public:
    explicit BodyServer(QByteArray body) : m_body(std::move(body))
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

private:
    void run(std::promise<quint16> &port)
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        port.set_value(server.serverPort());
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n"
                                "Content-Length: " + QByteArray::number(m_body.size())
            + "\r\nConnection: close\r\n\r\n";
        while (!m_stop) {
            if (!server.waitForNewConnection(50))
                continue;
            std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
            QByteArray request;
            while (!request.contains("\r\n\r\n") && socket->waitForReadyRead(5000))
                request += socket->readAll();
            socket->write(head);
            socket->write(m_body);
            while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(5000)) {
            }
            socket->disconnectFromHost();
            if (socket->state() != QAbstractSocket::UnconnectedState)
                socket->waitForDisconnected(5000);
        }
    }

    QByteArray m_body;
    std::thread m_thread;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
};

// What an endpoint method does with such a reply: shape it and hand it on.
QCoro::Task<Json> fetchCatalogue(TilloraApiClient &client)
{
    co_return TilloraApiClient::listFrom(
        co_await client.getJson(QStringLiteral("/api/catalogue"), QStringLiteral("x"), std::chrono::seconds(60)));
}

void BM_largeReplyUiThreadBlock(benchmark::State &state)
{
    const bool bounded = state.range(0) != 0;
    if (state.range(0) == 2)
        keepAllocatorLean();
    const qint64 savedPiece = TilloraApiClient::readPieceBytes;
    TilloraApiClient::readPieceBytes = bounded ? savedPiece : 0;
    const QByteArray body = largeReply();
    BodyServer server(body);
    TilloraApiClient client(server.origin(), std::nullopt, std::nullopt);
    qint64 worstGapNs = 0;
    qint64 worstBusyNs = 0;
    size_t rows = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QElapsedTimer clock;
        qint64 lastTick = 0;
        qint64 lastCpu = threadCpuNs();
        qint64 worst = 0;
        qint64 busiest = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            const qint64 cpu = threadCpuNs();
            worst = std::max(worst, now - lastTick);
            busiest = std::max(busiest, cpu - lastCpu);
            lastTick = now;
            lastCpu = cpu;
        });
        Json result;
        bool done = false;
        auto call = [&]() -> QCoro::Task<> {
            result = co_await fetchCatalogue(client);
            rows = result.size();
            // The caller is done with the value.
            if (bounded)
                TilloraApiClient::release(std::move(result));
            else
                result = Json();
            done = true;
            loop.quit();
        };
        clock.start();
        ticker.start();
        auto running = call();
        if (!done)
            loop.exec();
        // The gap still open when the value arrived counts too.
        worst = std::max(worst, clock.nsecsElapsed() - lastTick);
        busiest = std::max(busiest, threadCpuNs() - lastCpu);
        ticker.stop();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        worstGapNs = std::max(worstGapNs, worst);
        worstBusyNs = std::max(worstBusyNs, busiest);
    }
    TilloraApiClient::readPieceBytes = savedPiece;
    state.counters["reply_mb"] = double(body.size()) / (1024.0 * 1024.0);
    state.counters["rows"] = double(rows);
    // Wall time between ticks (includes the machine running other work) and the UI thread's own
    // CPU time within its busiest gap (what this code made it do without returning to its loop).
    state.counters["max_ui_block_ms"] = double(worstGapNs) / 1e6;
    state.counters["max_ui_busy_ms"] = double(worstBusyNs) / 1e6;
    state.counters["frame_budget_ratio"] = double(worstGapNs) / 1e6 / 16.0;
}
BENCHMARK(BM_largeReplyUiThreadBlock)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
