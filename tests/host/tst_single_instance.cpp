// One main window per user session: a second ordinary start asks the first to come forward and ends
// with code 0; "--customer-display" takes no part in it, and a display that cannot serve its bridge
// ends. Also the host window's size rule and first show.
#include "host/first_show.h"
#include "platform/single_instance.h"
#include "platform/display_bridge_http.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLockFile>
#include <QProcess>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUuid>
#include <QWindow>
#include <QtTest/QTest>

namespace {
QString uniqueKey() { return QStringLiteral("tillora-test-") + QUuid::createUuid().toString(QUuid::Id128); }

QString hostProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../host/tillora_desktop"));
}
} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void secondGuardHandsOver()
    {
        const QString key = uniqueKey();
        SingleInstanceGuard first(key);
        QVERIFY(first.acquire());
        QSignalSpy raised(&first, &SingleInstanceGuard::raiseRequested);
        SingleInstanceGuard second(key);
        QVERIFY(!second.acquire());
        QTRY_COMPARE(raised.count(), 1);
    }

    void guardIsFreeAgainAfterTheFirstEnds()
    {
        const QString key = uniqueKey();
        {
            SingleInstanceGuard first(key);
            QVERIFY(first.acquire());
        }
        SingleInstanceGuard again(key);
        QVERIFY(again.acquire());
    }

    void secondProcessExitsZeroAndRaisesTheFirst()
    {
        QVERIFY2(QFile::exists(hostProgram()), qPrintable(hostProgram()));
        const QString key = uniqueKey();
        SingleInstanceGuard first(key);
        QVERIFY(first.acquire());
        QSignalSpy raised(&first, &SingleInstanceGuard::raiseRequested);

        QProcess second;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TILLORA_SINGLE_INSTANCE_KEY"), key);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        second.setProcessEnvironment(env);
        second.start(hostProgram(), {QStringLiteral("--some-flag")});
        QVERIFY(second.waitForStarted());
        // Keep the event loop running so the first can take the request.
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 20000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QTRY_COMPARE(raised.count(), 1);
    }

    // The running one holds the session but does not answer (it hangs, or its socket is gone): the
    // later start says so and ends with a failure, never silently.
    void secondProcessSaysWhenTheFirstDoesNotAnswer_data()
    {
        QTest::addColumn<bool>("listening"); // a socket that takes the request and never answers
        QTest::newRow("no socket") << false;
        QTest::newRow("no answer") << true;
    }
    void secondProcessSaysWhenTheFirstDoesNotAnswer()
    {
        QFETCH(bool, listening);
        const QString key = uniqueKey();
        QLockFile lock(QDir::temp().filePath(key + QStringLiteral(".lock")));
        QVERIFY(lock.tryLock(0));
        QLocalServer mute;
        if (listening)
            QVERIFY(mute.listen(key));

        QProcess second;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TILLORA_SINGLE_INSTANCE_KEY"), key);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        second.setProcessEnvironment(env);
        second.start(hostProgram(), {});
        QVERIFY(second.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 20000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QVERIFY(second.exitCode() != 0);
        QVERIFY2(QString::fromUtf8(second.readAllStandardError()).contains(QStringLiteral("không phản hồi")),
                 "the start said nothing");
    }

    // A display that cannot serve its bridge (the port is held, or it was started without the token
    // only its parent hands it) ends with a failure instead of running unseen.
    void displayProcessSkipsTheGuard_andEndsWhenItCannotServe_data()
    {
        QTest::addColumn<bool>("withToken");
        QTest::newRow("port taken") << true;
        QTest::newRow("no token") << false;
    }
    void displayProcessSkipsTheGuard_andEndsWhenItCannotServe()
    {
        QFETCH(bool, withToken);
        // The running display process is played by this test holding the bridge port.
        QTcpServer running;
        QVERIFY(running.listen(QHostAddress::LocalHost, 0));
        const QString key = uniqueKey();
        SingleInstanceGuard first(key);
        QVERIFY(first.acquire());
        QSignalSpy raised(&first, &SingleInstanceGuard::raiseRequested);

        QTemporaryDir tmp;
        QProcess display;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TILLORA_SINGLE_INSTANCE_KEY"), key);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TMPDIR"), tmp.path());
        env.insert(QStringLiteral("XDG_CACHE_HOME"), tmp.path()); // where the black box keeps its trails here
        env.insert(QString::fromLatin1(DisplayBridge::kPortVariable), QString::number(running.serverPort()));
        env.remove(QString::fromLatin1(DisplayBridge::kTokenVariable));
        if (withToken)
            env.insert(QString::fromLatin1(DisplayBridge::kTokenVariable), QStringLiteral("a-token"));
        display.setProcessEnvironment(env);
        display.start(hostProgram(), {QStringLiteral("--customer-display")});
        QVERIFY(display.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(display.state() == QProcess::NotRunning, 20000);
        QCOMPARE(display.exitStatus(), QProcess::NormalExit);
        QCOMPARE(display.exitCode(), 1);
        QCOMPARE(raised.count(), 0);
        // It did not open the black box of the running display.
        QVERIFY(!QDir(tmp.filePath(QStringLiteral("tillora_blackbox"))).exists()
                || QDir(tmp.filePath(QStringLiteral("tillora_blackbox"))).isEmpty());
    }

    void raiseRestoresAMinimisedWindow()
    {
        QWindow window;
        window.resize(300, 200);
        window.showMaximized();
        window.showMinimized();
        QVERIFY(window.windowStates() & Qt::WindowMinimized);
        raiseWindow(&window);
        QVERIFY(!(window.windowStates() & Qt::WindowMinimized));
        QVERIFY(window.isVisible());
    }

    // The window is maximised from the moment it is visible: its first frame is drawn at the size of the
    // work area, never at the restored size followed by a jump.
    void firstFrameIsDrawnMaximised()
    {
        QQuickWindow window;
        window.setFlags(window.flags() | Qt::FramelessWindowHint | Qt::Window); // as the host's
        window.setGeometry(initialWindowRect(QSize(1920, 1040)));
        Qt::WindowStates whenVisible;
        std::optional<QSize> firstFrameSize;
        Qt::WindowStates firstFrameStates;
        connect(&window, &QWindow::visibleChanged, this, [&](bool visible) {
            if (visible)
                whenVisible = window.windowStates();
        });
        connect(&window, &QQuickWindow::frameSwapped, this, [&] {
            if (!firstFrameSize) {
                firstFrameSize = window.size();
                firstFrameStates = window.windowStates();
            }
        });
        showFirstTime(&window);
        QVERIFY(window.isVisible());
        QVERIFY(whenVisible & Qt::WindowMaximized);
        QTRY_VERIFY(firstFrameSize.has_value());
        QVERIFY(firstFrameStates & Qt::WindowMaximized);
        QCOMPARE(*firstFrameSize, window.screen()->availableGeometry().size());
    }

    void windowSize_data()
    {
        QTest::addColumn<std::optional<QSize>>("workArea");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("large") << std::optional<QSize>(QSize(1920, 1040)) << QRect(10, 10, 1440, 900);
        QTest::newRow("exactly enough") << std::optional<QSize>(QSize(1460, 920)) << QRect(10, 10, 1440, 900);
        QTest::newRow("small") << std::optional<QSize>(QSize(1366, 728)) << QRect(10, 10, 1346, 708);
        QTest::newRow("wide but short") << std::optional<QSize>(QSize(1920, 800)) << QRect(10, 10, 1440, 780);
        QTest::newRow("unknown") << std::optional<QSize>() << QRect(10, 10, 1420, 880);
    }
    void windowSize()
    {
        QFETCH(std::optional<QSize>, workArea);
        QFETCH(QRect, rect);
        QCOMPARE(initialWindowRect(workArea), rect);
    }

    void minimumSizeIsInDevicePixels()
    {
        QCOMPARE(minimumWindowSize(1.0), QSize(940, 620));
        QCOMPARE(minimumWindowSize(2.0), QSize(470, 310));
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
