// The main process's side of the customer display: following the controller, 30 ms coalescing, the
// retry and the detach after ten failures, opens one at a time, trusting only its own display, and
// the real display process started, reused and closed.
#include "platform/display_bridge_http.h"
#include "providers/customer_display_controller.h"
#include "providers/second_screen.h"
#include "services/api_service.h"
#include "services/socket_service.h"
#include "support/fake_debouncer_time.h"
#include "support/run_task.h"

#include <QDir>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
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
        if (!QTest::qWaitFor([&] { return pushes->count() > before; }, 5000))
            return false;
        return pushes->last().at(0).toBool();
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

    // A failed push is tried again 150 ms later with the content of that moment; a success in between
    // counts from 0 again, and the tenth failure in a row lets the display go until the next open.
    void failuresRetry_thenDetachAtTheTenth()
    {
        SecondScreenRig rig;
        runTask(rig.screen->open(&rig.display));
        rig.refuse = true;
        rig.showCart(QStringLiteral("A"), 1);
        QVERIFY(!rig.pushAfter(30));
        for (int failed = 2; failed <= 9; ++failed) {
            QVERIFY(!rig.pushAfter(150));
            QCOMPARE(rig.screen->failures(), failed);
        }
        rig.showCart(QStringLiteral("B"), 2);
        QCOMPARE(rig.time.pending(), 1); // the retry carries the change
        rig.refuse = false;
        QVERIFY(rig.pushAfter(150));
        QCOMPARE(rig.screen->failures(), 0);
        QCOMPARE(bodyJson(rig.updates.last())["data"]["items"][0]["name"], "B");

        rig.refuse = true;
        rig.showCart(QStringLiteral("C"), 3);
        QVERIFY(!rig.pushAfter(30));
        for (int failed = 2; failed <= 10; ++failed)
            QVERIFY(!rig.pushAfter(150));
        QCOMPARE(rig.screen->following(), nullptr);
        QVERIFY(!rig.screen->windowOpen());
        QCOMPARE(rig.time.pending(), 0);
        rig.showCart(QStringLiteral("D"), 4);
        QCOMPARE(rig.time.pending(), 0);

        // Only an open resumes it, with the latest content.
        rig.refuse = false;
        const qsizetype before = rig.updates.size();
        runTask(rig.screen->open(&rig.display));
        QCOMPARE(rig.updates.size(), before + 1);
        QCOMPARE(bodyJson(rig.updates.last())["data"]["items"][0]["name"], "D");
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
            .program = QStringLiteral("/nonexistent/tillora_desktop"), .port = rig.server.port(), .timers = rig.time.timers()});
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

    // Something else on the port that answers 200 to anything, or a display with another token, is not
    // taken for ours: nothing of the bill is posted to it.
    void trustsOnlyAHealthAnswerWithItsToken()
    {
        SecondScreenRig rig;
        QTcpServer impostor;
        QVERIFY(impostor.listen(QHostAddress::LocalHost, 0));
        QByteArrayList received;
        connect(&impostor, &QTcpServer::newConnection, this, [&] {
            QTcpSocket *s = impostor.nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, s, [&received, s] {
                received.append(s->readAll());
                s->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                s->disconnectFromHost();
            });
        });
        for (const quint16 port : {impostor.serverPort(), rig.server.port()}) {
            SecondScreen screen(SecondScreenOptions{.program = QStringLiteral("/nonexistent/tillora_desktop"),
                                                    .port = port,
                                                    .timers = rig.time.timers(),
                                                    .token = "another-token"});
            QVERIFY_THROWS_EXCEPTION(std::exception, runTask(screen.open(&rig.display)));
            QVERIFY(!screen.windowOpen());
        }
        QVERIFY(!received.isEmpty());
        for (const QByteArray &request : received)
            QVERIFY2(request.startsWith("POST /health "), request.constData());
        QCOMPARE(rig.paths, QList<QByteArray>{"/health"});
        QVERIFY(rig.updates.isEmpty());
    }

    // The real program: started once with "--customer-display", found again by the next open, ended
    // with code 0 by close().
    void startsTheRealDisplay_reusesIt_andClosesIt()
    {
        QVERIFY2(QFile::exists(hostDisplayProgram()), qPrintable(hostDisplayProgram()));
        ApiService api{QStringLiteral("http://127.0.0.1:9"), std::nullopt, std::nullopt};
        SocketService socket;
        CustomerDisplayController display{&api, nullptr, &socket};
        SecondScreen screen(SecondScreenOptions{.program = hostDisplayProgram(), .port = freeLoopbackPort()});
        runTask(screen.open(&display));
        QVERIFY(screen.windowOpen());
        QProcess *process = screen.process();
        QVERIFY(process && process->state() == QProcess::Running);
        const qint64 pid = process->processId();
        QSignalSpy ended(process, &QProcess::finished);

        runTask(screen.open(&display));
        QCOMPARE(screen.process()->processId(), pid);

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
        SecondScreen screen(SecondScreenOptions{.program = hostDisplayProgram(), .port = freeLoopbackPort()});
        runTask(screen.open(&display));
        QProcess *process = screen.process();
        QVERIFY(process && process->state() == QProcess::Running);
        QSignalSpy ended(process, &QProcess::finished);
        // What the system does to the pipe when this process ends.
        process->closeWriteChannel();
        QVERIFY(ended.wait(10000));
        QCOMPARE(ended.at(0).at(0).toInt(), 0);
        QVERIFY(!screen.windowOpen());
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
        SecondScreen screen(SecondScreenOptions{.program = hostDisplayProgram(), .port = holder.serverPort()});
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
