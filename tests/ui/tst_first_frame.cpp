// ctest-label: view
// The first-frame gate: work that waits on it goes on at the watched window's first frame, and at once
// when no window is watched, once that window has rendered, or when it went away without a frame.
#include "ui/first_frame.h"

#include <QQuickWindow>
#include <QtTest/QTest>

#include <memory>

namespace {
// Awaits the gate and says when it opened.
QCoro::Task<> waitForFirstFrame(bool &passed)
{
    co_await FirstFrame::passed();
    passed = true;
}
} // namespace

class TestFirstFrame : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { FirstFrame::watch(nullptr); }

    void opensAtOnceWithoutAWindowToWaitFor_data()
    {
        QTest::addColumn<bool>("watchOne");
        QTest::newRow("none watched") << false;
        QTest::newRow("the watched one went away unrendered") << true;
    }
    void opensAtOnceWithoutAWindowToWaitFor()
    {
        QFETCH(bool, watchOne);
        if (watchOne) {
            auto window = std::make_unique<QQuickWindow>();
            FirstFrame::watch(window.get());
        }
        bool passed = false;
        auto waiting = waitForFirstFrame(passed);
        QVERIFY(passed);
    }

    void opensAtTheFirstFrameAndStaysOpen()
    {
        QQuickWindow window;
        window.resize(320, 200);
        FirstFrame::watch(&window);
        bool passed = false;
        auto waiting = waitForFirstFrame(passed);
        QCoreApplication::processEvents();
        QVERIFY(!passed); // not shown, so no frame yet

        bool passedBeforeTheFrame = true;
        connect(&window, &QQuickWindow::frameSwapped, this, [&] { passedBeforeTheFrame = passed; },
                Qt::SingleShotConnection);
        window.show();
        QTRY_VERIFY(passed);
        QVERIFY(!passedBeforeTheFrame);

        bool later = false;
        auto again = waitForFirstFrame(later);
        QVERIFY(later);
    }
};

QTEST_MAIN(TestFirstFrame)
#include "tst_first_frame.moc"
