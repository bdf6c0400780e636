// The main process's side of the customer display: following the controller, 30 ms coalescing, one
// push at a time with the newest content, the back-off that never gives up and tells the cashier,
// opens one at a time, trusting only a display that proves it knows the token (which never travels),
// and the real display process started, reused and closed.
#include "platform/display_bridge_http.h"
#include "providers/customer_display_controller.h"
#include "providers/second_screen.h"
#include "services/api_service.h"
#include "services/black_box.h"
#include "services/socket_service.h"
#include "support/fake_debouncer_time.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest/QTest>

namespace {

const QByteArray kScreenToken = "second-screen-test-token";

QString hostDisplayProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../host/tillora_desktop"));
}

quint16 freeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

Json bodyJson(const QByteArray &body)
{
    return Json::parse(body.toStdString(), nullptr, false);
}

// A display played in this process: a real bridge server that records what reaches it, and a
// SecondScreen on fake time that already knows the display's token.
struct SecondScreenRig
{
    FakeDebouncerTime time;
    QList<QByteArray> updates;
    QList<QByteArray> paths;
    bool refuse = false;
    DisplayBridgeServer server{kScreenToken, [this](const QByteArray &body) {
                                   if (refuse)
                                       throw DisplayBridgeBadRequest("refused by the test");
                                   updates.append(body);
                               }};
    ApiService api{QStringLiteral("http://127.0.0.1:9"), std::nullopt, std::nullopt};
    SocketService socket;
    CustomerDisplayController display{&api, nullptr, &socket};
    std::unique_ptr<SecondScreen> screen;
    std::unique_ptr<QSignalSpy> pushes;

    SecondScreenRig()
    {
        server.listen(0);
        QObject::connect(&server, &DisplayBridgeServer::answered,
                         [this](const QByteArray &path, int) { paths.append(path); });
        screen = std::make_unique<SecondScreen>(SecondScreenOptions{
            .program = QStringLiteral("/nonexistent/tillora_desktop"),
            .port = server.port(),
            .timers = time.timers(),
            .token = kScreenToken,
        });
        pushes = std::make_unique<QSignalSpy>(screen.get(), &SecondScreen::pushed);
    }
    void showCart(const QString &name, double total)
    {
        display.showRetailCart({CustomerLine{name, {}, {}, 1, total, total}}, total, 0, QStringLiteral("Giảm giá"), 0,
                               total);
    }
    // Moves time on by `ms` and waits for the push that starts then; its outcome.
    bool pushAfter(qint64 ms)
    {
        const qsizetype before = pushes->count();
        time.advanceTo(time.now + ms);
        // The spy's own event loop: qWaitFor sleeps 10 ms between rounds, and a push takes several hops.
        if (pushes->count() == before && !pushes->wait(5000))
            return false;
        return pushes->last().at(0).toBool();
    }
};

// A display that proves itself as ours does and answers each update `delay` after its body came,
// counting how many it holds at once.
struct SlowDisplay
{
    QTcpServer server;
    std::chrono::milliseconds delay;
    QList<QByteArray> bodies;
    int inFlight = 0;
    int mostAtOnce = 0;

    explicit SlowDisplay(std::chrono::milliseconds wait) : delay(wait)
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket *s = server.nextPendingConnection())
                serve(s);
        });
    }
    quint16 port() const { return server.serverPort(); }

    void serve(QTcpSocket *s)
    {
        auto buffer = std::make_shared<QByteArray>();
        auto headEnd = std::make_shared<qsizetype>(-1);
        auto nonce = std::make_shared<QByteArray>();
        auto length = std::make_shared<qint64>(0);
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        QObject::connect(s, &QTcpSocket::readyRead, s, [=, this] {
            *buffer += s->readAll();
            if (*headEnd < 0) {
                *headEnd = buffer->indexOf("\r\n\r\n");
                if (*headEnd < 0)
                    return;
                bool expects = false;
                for (const QByteArray &line : buffer->left(*headEnd).split('\n')) {
                    const QByteArray l = line.trimmed();
                    if (l.toLower().startsWith("x-tillora-display-nonce:"))
                        *nonce = l.mid(l.indexOf(':') + 1).trimmed();
                    if (l.toLower().startsWith("content-length:"))
                        *length = l.mid(l.indexOf(':') + 1).trimmed().toLongLong();
                    if (l.toLower().startsWith("expect:"))
                        expects = true;
                }
                buffer->remove(0, *headEnd + 4);
                if (expects) {
                    s->write("HTTP/1.1 100 Continue\r\nX-Tillora-Display-Proof: "
                             + DisplayBridge::answerProof(kScreenToken, *nonce, 100) + "\r\n\r\n");
                }
                ++inFlight;
                mostAtOnce = std::max(mostAtOnce, inFlight);
            }
            if (buffer->size() < *length)
                return;
            const QByteArray body = buffer->left(*length);
            buffer->clear();
            *length = std::numeric_limits<qint64>::max(); // answered once
            QTimer::singleShot(delay, s, [=, this] {
                bodies.append(body);
                --inFlight;
                s->write("HTTP/1.1 200 OK\r\nX-Tillora-Display-Proof: " + DisplayBridge::answerProof(kScreenToken, *nonce, 200)
                         + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                s->disconnectFromHost();
            });
        });
    }
};

} // namespace

class TestSecondScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void openFollowsAndPushesAtOnce_thenCoalesces()
    {
        SecondScreenRig rig;
        rig.showCart(QStringLiteral("Trà đào"), 45000);
        runTask(rig.screen->open(&rig.display));
        QCOMPARE(rig.screen->following(), &rig.display);
        QVERIFY(rig.screen->windowOpen());
        QCOMPARE(rig.updates.size(), 1);
        Json first = bodyJson(rig.updates.at(0));
        QCOMPARE(first["data"]["items"][0]["name"], "Trà đào");
        // The playlist travels with the first push only.
        QVERIFY(first.contains("ads"));
        rig.pushes->clear();

        // Two changes within 30 ms: one push with the later one.
        rig.showCart(QStringLiteral("Cà phê"), 30000);
        rig.showCart(QStringLiteral("Bạc xỉu"), 35000);
        QCOMPARE(rig.time.pending(), 1);
        rig.time.advanceTo(29);
        QCOMPARE(rig.pushes->count(), 0);
        QVERIFY(rig.pushAfter(1));
        QCOMPARE(rig.updates.size(), 2);
        const Json second = bodyJson(rig.updates.at(1));
        QCOMPARE(second["data"]["items"].size(), 1u);
        QCOMPARE(second["data"]["items"][0]["name"], "Bạc xỉu");
        QVERIFY(!second.contains("ads"));
        QCOMPARE(rig.time.pending(), 0);
    }

    // A failed push is tried again with the content of that moment: 150 ms later, then twice as long
    // after each further failure (at most 5 s), never given up. The third failure in a row tells the
    // cashier; the next success says the display is back.
    void failuresBackOff_neverStop_andTellTheCashier()
    {
        SecondScreenRig rig;
        QSignalSpy told(rig.screen.get(), &SecondScreen::reachableChanged);
        runTask(rig.screen->open(&rig.display));
        rig.pushes->clear();
        rig.refuse = true;
        rig.showCart(QStringLiteral("A"), 1);
        QVERIFY(!rig.pushAfter(30));
        const QList<qint64> waits{150, 300, 600, 1200, 2400, 4800, 5000, 5000, 5000, 5000, 5000, 5000};
        for (int i = 0; i < waits.size(); ++i) {
            QCOMPARE(qint64(SecondScreen::retryDelay(i + 1).count()), waits[i]);
            // Not a moment early.
            rig.time.advanceTo(rig.time.now + waits[i] - 1);
            QCOMPARE(rig.pushes->count(), i + 1);
            QVERIFY(!rig.pushAfter(1));
            QCOMPARE(rig.screen->failures(), i + 2);
            if (i == 0)
                QCOMPARE(told.count(), 0);
        }
        // Told once, still following.
        QCOMPARE(told.count(), 1);
        QCOMPARE(told.at(0).at(0).toBool(), false);
        QVERIFY(!rig.screen->reachable());
        QCOMPARE(rig.screen->following(), &rig.display);
        QVERIFY(rig.screen->windowOpen());

        // The retry carries what changed meanwhile; the display takes it and the cashier hears so.
        rig.showCart(QStringLiteral("B"), 2);
        QCOMPARE(rig.time.pending(), 1);
        rig.refuse = false;
        QVERIFY(rig.pushAfter(5000));
        QCOMPARE(rig.screen->failures(), 0);
        QCOMPARE(bodyJson(rig.updates.last())["data"]["items"][0]["name"], "B");
        QCOMPARE(told.count(), 2);
        QCOMPARE(told.at(1).at(0).toBool(), true);
        // Counting starts again: the next failure waits 150 ms.
        rig.refuse = true;
        rig.showCart(QStringLiteral("C"), 3);
        QVERIFY(!rig.pushAfter(30));
        QVERIFY(!rig.pushAfter(150));
        QCOMPARE(told.count(), 2);
    }

    // A display that takes 300 ms for each update, fed a scan every 40 ms: one update at a time, and the
    // last one it gets is the last scan.
    void aSlowDisplayEndsOnTheNewestContent()
    {
        SlowDisplay slow(std::chrono::milliseconds(300));
        ApiService api{QStringLiteral("http://127.0.0.1:9"), std::nullopt, std::nullopt};
        SocketService socket;
        CustomerDisplayController display{&api, nullptr, &socket};
        SecondScreen screen(SecondScreenOptions{.program = QStringLiteral("/nonexistent/tillora_desktop"),
                                                .port = slow.port(),
                                                .timers = {},
                                                .token = kScreenToken});
        runTask(screen.open(&display));
        QSignalSpy pushes(&screen, &SecondScreen::pushed);
        int scans = 0;
        QTimer scanner;
        scanner.setInterval(40);
        connect(&scanner, &QTimer::timeout, this, [&] {
            ++scans;
            display.showRetailCart({CustomerLine{QStringLiteral("Món %1").arg(scans), {}, {}, scans, 1000, 1000.0 * scans}},
                                   1000.0 * scans, 0, QStringLiteral("Giảm giá"), 0, 1000.0 * scans);
            if (scans == 30)
                scanner.stop();
        });
        scanner.start();
        QTRY_VERIFY_WITH_TIMEOUT(scans == 30 && slow.inFlight == 0 && !pushes.isEmpty()
                                     && bodyJson(slow.bodies.last())["data"]["items"][0]["qty"] == 30,
                                 20000);
        QCOMPARE(slow.mostAtOnce, 1);
        // Far fewer updates than scans: the ones in between were never sent.
        QVERIFY2(slow.bodies.size() < 30, qPrintable(QString::number(slow.bodies.size())));
        QVERIFY(screen.reachable());
    }

    // A second open waits for the first, then runs whole: never two at once.
    void opensRunOneAtATime()
    {
        SecondScreenRig rig;
        bool firstDone = false;
        auto first = [&]() -> QCoro::Task<> {
            co_await rig.screen->open(&rig.display);
            firstDone = true;
        }();
        runTask(rig.screen->open(&rig.display));
        QVERIFY(firstDone);
        QCOMPARE(rig.paths, (QList<QByteArray>{"/health", "/update", "/health", "/update"}));
    }

    // The opens that waited fail with the error of the one they waited for.
    void waitingOpensShareTheFailure()
    {
        SecondScreenRig rig;
        auto screen = std::make_unique<SecondScreen>(SecondScreenOptions{
            .program = QStringLiteral("/nonexistent/tillora_desktop"), .port = rig.server.port(), .timers = rig.time.timers(),
            .token = {}});
        QString firstError;
        auto first = [&]() -> QCoro::Task<> {
            try {
                co_await screen->open(&rig.display);
            } catch (const std::exception &e) {
                firstError = QString::fromUtf8(e.what());
            }
        }();
        try {
            runTask(screen->open(&rig.display));
            QFAIL("the second open passed");
        } catch (const std::exception &e) {
            QVERIFY(!firstError.isEmpty());
            QCOMPARE(QString::fromUtf8(e.what()), firstError);
        }
        QVERIFY(rig.paths.isEmpty());
    }

    // A squatter on the port that answers 200 to anything and echoes back whatever it is sent, or a
    // display with another token: neither is taken for ours. The token never travels, and nothing of
    // the bill reaches them.
    void aSquatterOnThePortIsNeverFed()
    {
        SecondScreenRig rig;
        QTcpServer squatter;
        QVERIFY(squatter.listen(QHostAddress::LocalHost, 0));
        QByteArrayList received;
        connect(&squatter, &QTcpServer::newConnection, this, [&] {
            QTcpSocket *s = squatter.nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, s, [&received, s] {
                const QByteArray request = s->readAll();
                received.append(request);
                // Every header it was sent, sent back, under the proof's name too.
                QByteArray echo = "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n";
                for (const QByteArray &line : request.split('\n')) {
                    const qsizetype colon = line.indexOf(':');
                    if (colon > 0) {
                        echo += line.trimmed() + "\r\n";
                        echo += "X-Tillora-Display-Proof:" + line.mid(colon + 1).trimmed() + "\r\n";
                    }
                }
                s->write(echo + "Content-Length: 0\r\nConnection: close\r\n\r\n");
                s->disconnectFromHost();
            });
        });
        for (const quint16 port : {squatter.serverPort(), rig.server.port()}) {
            SecondScreen screen(SecondScreenOptions{.program = QStringLiteral("/nonexistent/tillora_desktop"),
                                                    .port = port,
                                                    .timers = rig.time.timers(),
                                                    .token = "another-token"});
            QVERIFY_THROWS_EXCEPTION(std::exception, runTask(screen.open(&rig.display)));
            QVERIFY(!screen.windowOpen());
        }
        // Our own screen, its display gone and a squatter on the port: its pushes fail, the bill is
        // never sent there, and the cashier is told.
        SecondScreen ours(SecondScreenOptions{.program = QStringLiteral("/nonexistent/tillora_desktop"),
                                              .port = rig.server.port(),
                                              .timers = rig.time.timers(),
                                              .token = kScreenToken});
        QSignalSpy told(&ours, &SecondScreen::reachableChanged);
        runTask(ours.open(&rig.display));
        QVERIFY(ours.windowOpen());
        const quint16 port = rig.server.port();
        rig.server.close();
        QTcpServer squatterOnOurPort;
        QVERIFY(squatterOnOurPort.listen(QHostAddress::LocalHost, port));
        connect(&squatterOnOurPort, &QTcpServer::newConnection, this, [&] {
            QTcpSocket *s = squatterOnOurPort.nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, s, [&received, s] {
                received.append(s->readAll());
                s->write("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
                s->disconnectFromHost();
            });
        });
        rig.showCart(QStringLiteral("Trà đào"), 45000);
        QSignalSpy pushes(&ours, &SecondScreen::pushed);
        rig.time.advanceTo(rig.time.now + 30);
        QTRY_COMPARE(pushes.count(), 1);
        for (qint64 wait : {150, 300})
        {
            rig.time.advanceTo(rig.time.now + wait);
            QTRY_COMPARE(pushes.count(), wait == 150 ? 2 : 3);
        }
        for (const QVariantList &push : pushes)
            QCOMPARE(push.at(0).toBool(), false);
        QCOMPARE(told.count(), 1);
        QVERIFY(!received.isEmpty());
        for (const QByteArray &request : received) {
            QVERIFY2(!request.contains(kScreenToken), request.constData());
            QVERIFY2(!request.contains("another-token"), request.constData());
            QVERIFY2(!request.contains("Tr\xc3\xa0 \xc4\x91\xc3\xa0o"), request.constData()); // no bill
        }
        QCOMPARE(rig.paths, (QList<QByteArray>{"/health", "/health", "/update"}));
    }

    // The real program: started once with "--customer-display", found again by the next open, ended
    // with code 0 by close().
    void startsTheRealDisplay_reusesIt_andClosesIt()
    {
        QVERIFY2(QFile::exists(hostDisplayProgram()), qPrintable(hostDisplayProgram()));
        ApiService api{QStringLiteral("http://127.0.0.1:9"), std::nullopt, std::nullopt};
        SocketService socket;
        CustomerDisplayController display{&api, nullptr, &socket};
        SecondScreen screen(
            SecondScreenOptions{.program = hostDisplayProgram(), .port = freeLoopbackPort(), .timers = {}, .token = {}});
        runTask(screen.open(&display));
        QVERIFY(screen.windowOpen());
        QProcess *process = screen.process();
        QVERIFY(process && process->state() == QProcess::Running);
        const qint64 pid = process->processId();
        QSignalSpy ended(process, &QProcess::finished);

        runTask(screen.open(&display));
        QCOMPARE(screen.process()->processId(), pid);
        // The guest reads the app's own typeface: the display process loaded it.
        const QString trail = BlackBox::_dir() + QStringLiteral("/bb_display_current.log");
        const auto trailText = [&] {
            QFile file(trail);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        QTRY_VERIFY2_WITH_TIMEOUT(trailText().contains(QStringLiteral("font Be Vietnam Pro")), qPrintable(trail), 10000);

        runTask(screen.close());
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended.at(0).at(0).toInt(), 0);
        QCOMPARE(ended.at(0).at(1).value<QProcess::ExitStatus>(), QProcess::NormalExit);
        QVERIFY(!screen.windowOpen());
        QCOMPARE(screen.process(), nullptr);
    }

    // A main process that goes without closing it (a crash) takes its display along: the bill and QR
    // it showed are stale, and it would hold the port against the next run's display.
    void theDisplayEndsWhenTheMainProcessGoes()
    {
        QVERIFY2(QFile::exists(hostDisplayProgram()), qPrintable(hostDisplayProgram()));
        ApiService api{QStringLiteral("http://127.0.0.1:9"), std::nullopt, std::nullopt};
        SocketService socket;
        CustomerDisplayController display{&api, nullptr, &socket};
        SecondScreen screen(
            SecondScreenOptions{.program = hostDisplayProgram(), .port = freeLoopbackPort(), .timers = {}, .token = {}});
        runTask(screen.open(&display));
        QProcess *process = screen.process();
        QVERIFY(process && process->state() == QProcess::Running);
        QSignalSpy ended(process, &QProcess::finished);
        QSignalSpy told(&screen, &SecondScreen::reachableChanged);
        // What the system does to the pipe when this process ends.
        process->closeWriteChannel();
        QVERIFY(ended.wait(10000));
        QCOMPARE(ended.at(0).at(0).toInt(), 0);
        QVERIFY(!screen.windowOpen());
        // A display that went by itself is not a silent stop: the cashier is told.
        QCOMPARE(told.count(), 1);
        QCOMPARE(told.at(0).at(0).toBool(), false);
    }

    // A display that cannot serve its port (another holds it) ends with a failure, and open() says so
    // at once instead of waiting out its pings.
    void aDisplayThatCannotBindEnds_andOpenFails()
    {
        QVERIFY2(QFile::exists(hostDisplayProgram()), qPrintable(hostDisplayProgram()));
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::LocalHost, 0));
        ApiService api{QStringLiteral("http://127.0.0.1:9"), std::nullopt, std::nullopt};
        SocketService socket;
        CustomerDisplayController display{&api, nullptr, &socket};
        SecondScreen screen(
            SecondScreenOptions{.program = hostDisplayProgram(), .port = holder.serverPort(), .timers = {}, .token = {}});
        try {
            runTask(screen.open(&display));
            QFAIL("open passed");
        } catch (const SecondScreenError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Màn hình phụ không khởi động được"));
        }
        QVERIFY(screen.process());
        QCOMPARE(screen.process()->state(), QProcess::NotRunning);
        QCOMPARE(screen.process()->exitCode(), 1);
    }
};

QTEST_MAIN(TestSecondScreen)
#include "tst_second_screen.moc"
