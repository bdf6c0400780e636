// The window channel's method table (the host's side, on a fake window), the application's window
// controls and the close confirmation.
#include "platform/window_channel.h"
#include "providers/ring_controller.h"
#include "services/black_box.h"
#include "window_buttons_state.h"
#include "window_controls.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace {

// Exercises three layers: the handler that turns a method name and argument into native window
// calls, the static controls that send such methods over the current channel, and the button state
// that asks for a second close press. A fake window and a recording channel stand at the two ends
// and log what reaches them. The channel pointer, the black box and the ring controller's close
// flag are global, so init sets them up before each test and cleanup takes the channel away again.
class FakeWindow : public NativeWindow
{
public:
    enum State { Normal, Maximized, Minimized };
    State state = Normal;
    QStringList calls;

    // A minimised window counts as not maximised, which is why maximizeOrRestore is expected to
    // maximise it.
    bool isMaximized() const override { return state == Maximized; }
    void minimize() override { calls << "minimize"; state = Minimized; }
    void showMaximized() override { calls << "showMaximized"; state = Maximized; }
    void restore() override { calls << "restore"; state = Normal; }
    void postClose() override { calls << "postClose"; }
    void startSystemMove() override { calls << "startSystemMove"; }
    // The edges are logged as their flag sum: bottom (8) and right (4) give "resize:12".
    void startSystemResize(Qt::Edges edges) override { calls << QStringLiteral("resize:%1").arg(int(edges)); }
};

class WindowRecordingChannel : public WindowChannel
{
public:
    QList<QPair<QString, QVariant>> calls;
    bool cleanExitWhenClosing = false;
    bool fail = false;
    MethodReply invokeMethod(const QString &method, const QVariant &argument) override
    {
        // The trail is read at the moment the close request arrives, so the flag is true only if
        // the clean-exit mark was on disk before the request. A trail that cannot be opened leaves
        // it false.
        if (method == QLatin1String("close")) {
            QFile trail(BlackBox::_currentPath());
            cleanExitWhenClosing = trail.open(QIODevice::ReadOnly) && trail.readAll().contains("## CLEAN-EXIT");
        }
        // Recorded before the throw, so a failing call still shows up in the list.
        calls.append({method, argument});
        if (fail)
            throw std::runtime_error("channel gone");
        // Even without `fail` the answer is an error, so the tests using this channel also show
        // that the controls carry on after an error reply.
        return MethodReply::error(QStringLiteral("boom"));
    }
};

} // namespace

// Lets the enum travel through the test table's columns. The macro has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(FakeWindow::State)

class TestWindowControls : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    WindowRecordingChannel m_channel;

private Q_SLOTS:
    // Runs once, ahead of the first init, so the black box already points into the temporary
    // directory when it is initialised.
    void initTestCase() { BlackBox::dirOverride = m_dir.filePath(QStringLiteral("bb")); }
    void init()
    {
        // Assigning a fresh object empties the call list and both flags while the address
        // registered on the next line stays the same.
        m_channel = WindowRecordingChannel();
        WindowChannel::setCurrent(&m_channel);
        BlackBox::init(QStringLiteral("main"));
        // The controller is a singleton; a confirmation left armed by one test would otherwise be
        // seen by the next.
        RingController::instance().setCloseConfirm(false);
    }
    void cleanup() { WindowChannel::setCurrent(nullptr); }

    // Each row gives a call and the window's state before it, then the native calls, reply kind
    // and reply value expected. For maximizeOrRestore the value is the new state: true after
    // maximising, false after restoring.
    void methodTable_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<FakeWindow::State>("before");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("value");
        const int ok = int(MethodReply::Kind::Success);
        const QString r = QStringLiteral("resize:%1");
        QTest::newRow("minimize") << "minimize" << QVariant() << FakeWindow::Normal << QStringList{"minimize"} << ok << QVariant();
        QTest::newRow("maximize a restored window") << "maximizeOrRestore" << QVariant() << FakeWindow::Normal
                                                    << QStringList{"showMaximized"} << ok << QVariant(true);
        QTest::newRow("maximize a minimised window") << "maximizeOrRestore" << QVariant() << FakeWindow::Minimized
                                                     << QStringList{"showMaximized"} << ok << QVariant(true);
        QTest::newRow("restore a maximised window") << "maximizeOrRestore" << QVariant() << FakeWindow::Maximized
                                                    << QStringList{"restore"} << ok << QVariant(false);
        QTest::newRow("close") << "close" << QVariant() << FakeWindow::Normal << QStringList{"postClose"} << ok << QVariant();
        QTest::newRow("isMaximized, minimised") << "isMaximized" << QVariant() << FakeWindow::Minimized << QStringList{}
                                                << ok << QVariant(false);
        QTest::newRow("isMaximized, maximised") << "isMaximized" << QVariant() << FakeWindow::Maximized << QStringList{}
                                                << ok << QVariant(true);
        QTest::newRow("startDrag") << "startDrag" << QVariant() << FakeWindow::Normal << QStringList{"startSystemMove"} << ok
                                   << QVariant();
        QTest::newRow("resize left") << "startResize" << QVariant("left") << FakeWindow::Normal
                                     << QStringList{r.arg(int(Qt::LeftEdge))} << ok << QVariant();
        QTest::newRow("resize bottomRight") << "startResize" << QVariant("bottomRight") << FakeWindow::Normal
                                            << QStringList{r.arg(int(Qt::BottomEdge | Qt::RightEdge))} << ok << QVariant();
        QTest::newRow("resize topLeft") << "startResize" << QVariant("topLeft") << FakeWindow::Normal
                                        << QStringList{r.arg(int(Qt::TopEdge | Qt::LeftEdge))} << ok << QVariant();
        // Edge names are case-sensitive. This row and the next three share one rule: an argument
        // that names no edge still succeeds, but the window is not touched.
        QTest::newRow("resize, other case") << "startResize" << QVariant("Left") << FakeWindow::Normal << QStringList{}
                                            << ok << QVariant();
        QTest::newRow("resize, empty") << "startResize" << QVariant("") << FakeWindow::Normal << QStringList{} << ok
                                       << QVariant();
        // As raw flags 10 would mean bottom (8) plus left (2); a number must not be taken for
        // edges.
        QTest::newRow("resize, number") << "startResize" << QVariant(10) << FakeWindow::Normal << QStringList{} << ok
                                        << QVariant();
        QTest::newRow("resize, no argument") << "startResize" << QVariant() << FakeWindow::Normal << QStringList{} << ok
                                             << QVariant();
        // Unlike a bad argument, an unknown method is reported as not implemented.
        QTest::newRow("unknown method") << "fullscreen" << QVariant() << FakeWindow::Normal << QStringList{}
                                        << int(MethodReply::Kind::NotImplemented) << QVariant();
    }
    void methodTable()
    {
        QFETCH(QString, method);
        QFETCH(QVariant, argument);
        QFETCH(FakeWindow::State, before);
        QFETCH(QStringList, calls);
        QFETCH(int, kind);
        QFETCH(QVariant, value);
        FakeWindow window;
        window.state = before;
        WindowCallHandler handler([&window] { return &window; });
        const MethodReply reply = handler.invokeMethod(method, argument);
        QCOMPARE(window.calls, calls);
        QCOMPARE(int(reply.kind), kind);
        QCOMPARE(reply.value, value);
    }

    // The missing window is decided before the method name: "fullscreen" succeeds here, though it
    // is not implemented when there is a window. The argument is a valid edge, so only the absent
    // window can stop startResize.
    void noWindow_everyMethodSucceedsWithNothing()
    {
        WindowCallHandler handler([] { return static_cast<NativeWindow *>(nullptr); });
        for (const char *method : {"minimize", "maximizeOrRestore", "isMaximized", "startResize", "fullscreen"}) {
            const MethodReply reply = handler.invokeMethod(QString::fromLatin1(method), QStringLiteral("left"));
            QCOMPARE(int(reply.kind), int(MethodReply::Kind::Success));
            QVERIFY(!reply.value.isValid());
        }
    }

    void controlsSendOneMethodEach()
    {
        WindowControls::minimize();
        WindowControls::maximizeOrRestore();
        WindowControls::startDrag();
        WindowControls::startResize(QStringLiteral("topRight"));
        QCOMPARE(m_channel.calls.size(), 4);
        QCOMPARE(m_channel.calls[0].first, QStringLiteral("minimize"));
        QCOMPARE(m_channel.calls[1].first, QStringLiteral("maximizeOrRestore"));
        QCOMPARE(m_channel.calls[2].first, QStringLiteral("startDrag"));
        // The edge name crosses the channel unchanged; turning it into flags is the handler's
        // work.
        QCOMPARE(m_channel.calls[3], (QPair<QString, QVariant>{"startResize", "topRight"}));
    }

    // The channel throws on close, yet the call must be recorded, the mark must already be written
    // and no exception may reach the test.
    void closeMarksCleanExitFirst_andFailuresAreSwallowed()
    {
        m_channel.fail = true;
        WindowControls::close();
        QCOMPARE(m_channel.calls.size(), 1);
        QVERIFY(m_channel.cleanExitWhenClosing);
        WindowChannel::setCurrent(nullptr);
        WindowControls::close(); // no host: nothing happens, nothing raised
        WindowControls::startResize(QStringLiteral("left"));
    }

    void secondCloseWithinThreeSeconds_data()
    {
        QTest::addColumn<int>("afterMs");
        QTest::addColumn<bool>("closes");
        QTest::newRow("2.9 s") << 2900 << true;
        QTest::newRow("3.1 s") << 3100 << false;
    }
    void secondCloseWithinThreeSeconds()
    {
        QFETCH(int, afterMs);
        QFETCH(bool, closes);
        QDateTime now = QDateTime::currentDateTimeUtc();
        WindowButtonsState state;
        // The clock reads the local variable by reference, so changing `now` moves the state's
        // time without any waiting.
        state.clock = [&now] { return now; };
        int closed = 0;
        state.closeWindow = [&closed] { ++closed; };

        state.pressClose();
        QVERIFY(state.confirming());
        QVERIFY(RingController::instance().closeConfirm());
        QCOMPARE(closed, 0);

        // No event loop runs between the two presses, so the expiry timer cannot fire and the
        // clock alone decides. At 2900 ms the press closes and disarms; at 3100 ms it counts as a
        // new first press.
        now = now.addMSecs(afterMs);
        state.pressClose();
        QCOMPARE(closed, closes ? 1 : 0);
        // A late press only arms the confirmation again.
        QCOMPARE(state.confirming(), !closes);
        QCOMPARE(RingController::instance().closeConfirm(), !closes);
    }

    // Here the real timer is under test, so no clock is injected and the wait below runs the event
    // loop until the flag drops.
    void confirmationRunsOutAfterThreeSeconds()
    {
        WindowButtonsState state;
        int closed = 0;
        state.closeWindow = [&closed] { ++closed; };
        // Started before the press, so the measured time cannot come out shorter than the time the
        // confirmation was armed.
        QElapsedTimer armed;
        armed.start();
        state.pressClose();
        QVERIFY(RingController::instance().closeConfirm());
        QTRY_VERIFY_WITH_TIMEOUT(!RingController::instance().closeConfirm(), 10000);
        // Not before its time: a stalled machine only makes it later. A coarse Qt timer may fire up to
        // 5 % early, and its wake-up is rounded to whole milliseconds (2,849 ms was seen), so the bound
        // leaves one more per cent.
        QVERIFY2(armed.elapsed() >= WindowButtonsState::kConfirmMs * 94 / 100, qPrintable(QString::number(armed.elapsed())));
        QVERIFY(!state.confirming());
        // Once the confirmation has run out, this press only arms it again.
        state.pressClose();
        QCOMPARE(closed, 0);
    }

    // With closeWindow left at its default, the second press has to reach the channel as a single
    // close, with the clean-exit mark written first.
    void confirmedCloseGoesThroughTheChannel()
    {
        WindowButtonsState state;
        state.pressClose();
        state.pressClose();
        QCOMPARE(m_channel.calls.size(), 1);
        QCOMPARE(m_channel.calls[0].first, QStringLiteral("close"));
        QVERIFY(m_channel.cleanExitWhenClosing);
        QVERIFY(!RingController::instance().closeConfirm());
    }
};

// Runs on a core application without a GUI; timers and the event loop still work.
QTEST_GUILESS_MAIN(TestWindowControls)
#include "tst_window_controls.moc"
