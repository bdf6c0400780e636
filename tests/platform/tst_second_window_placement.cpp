// Where the customer display's window goes: parked beyond the primary screen, then covering the
// nearest screen; the full-screen tolerance, the window it returns to, dragging, and the same rules
// applied to a real window.
#include "platform/second_window_placement.h"
#include "support/run_task.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtTest/QTest>

#include <optional>

namespace P = SecondWindowPlacement;

namespace {
const QRect kPrimaryHd(0, 0, 1920, 1080);

using OptionalPoint = std::optional<QPoint>;
} // namespace

Q_DECLARE_METATYPE(OptionalPoint)

class TestSecondWindowPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The parking point, then the screen it leads to.
    void parksBeyondThePrimaryAndCoversThatScreen_data()
    {
        QTest::addColumn<QRect>("primary");
        QTest::addColumn<QList<QRect>>("others");
        QTest::addColumn<OptionalPoint>("park");
        QTest::addColumn<QRect>("covered");
        const QRect right(1920, 0, 1024, 768);
        const QRect left(-1280, 0, 1280, 1024);
        const QRect below(0, 1080, 1920, 1080);
        const QRect above(0, -768, 1024, 768);
        QTest::newRow("right of a 1920 x 1080 primary") << kPrimaryHd << QList<QRect>{right} << OptionalPoint(QPoint(1980, 60)) << right;
        QTest::newRow("left, desktop from x = -1280") << kPrimaryHd << QList<QRect>{left} << OptionalPoint(QPoint(-1220, 60)) << left;
        QTest::newRow("only below") << kPrimaryHd << QList<QRect>{below} << OptionalPoint(QPoint(60, 1140)) << below;
        QTest::newRow("above") << kPrimaryHd << QList<QRect>{above} << OptionalPoint(QPoint(60, -708)) << above;
        // Right wins over left when the desktop reaches both ways.
        QTest::newRow("right before left") << kPrimaryHd << QList<QRect>{left, right} << OptionalPoint(QPoint(1980, 60)) << right;
        // A primary that is not at the desktop's origin (as X11 allows).
        QTest::newRow("primary right of the other") << QRect(1024, 0, 1920, 1080) << QList<QRect>{QRect(0, 0, 1024, 768)}
                                                    << OptionalPoint(QPoint(60, 60)) << QRect(0, 0, 1024, 768);
        QTest::newRow("one screen: no parking, the primary") << kPrimaryHd << QList<QRect>{} << OptionalPoint() << kPrimaryHd;
        QTest::newRow("mirrored: no parking") << kPrimaryHd << QList<QRect>{kPrimaryHd} << OptionalPoint() << kPrimaryHd;
    }
    void parksBeyondThePrimaryAndCoversThatScreen()
    {
        QFETCH(QRect, primary);
        QFETCH(QList<QRect>, others);
        QFETCH(OptionalPoint, park);
        QFETCH(QRect, covered);
        const QList<QRect> screens = QList<QRect>{primary} + others;
        QRect desktop;
        for (const QRect &s : screens)
            desktop = desktop.united(s);
        QCOMPARE(P::parkingPoint(primary, desktop, int(screens.size())), park);
        const QRect window = park ? QRect(*park, P::kParkSize) : QRect(100, 100, 800, 600);
        QCOMPARE(P::nearestScreen(window, screens), covered);
    }

    void nearestScreen_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QRect>("nearest");
        const QRect right(1920, 0, 1024, 768);
        QTest::newRow("mostly on the right") << QRect(1700, 100, 800, 600) << right;
        QTest::newRow("mostly on the primary") << QRect(1300, 100, 800, 600) << kPrimaryHd;
        QTest::newRow("off every screen, closest right") << QRect(3000, 100, 100, 100) << right;
        QTest::newRow("off every screen, closest primary") << QRect(-500, 100, 100, 100) << kPrimaryHd;
    }
    void nearestScreen()
    {
        QFETCH(QRect, window);
        QFETCH(QRect, nearest);
        QCOMPARE(P::nearestScreen(window, {kPrimaryHd, QRect(1920, 0, 1024, 768)}), nearest);
    }

    void fullScreenTolerance_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<bool>("covers");
        const QRect screen(1920, 0, 1024, 768);
        QTest::newRow("exact") << screen << true;
        QTest::newRow("4 px off on every edge") << screen.adjusted(4, -4, -4, 4) << true;
        QTest::newRow("5 px off on the left") << screen.adjusted(5, 0, 0, 0) << false;
        QTest::newRow("5 px off at the top") << screen.adjusted(0, -5, 0, 0) << false;
        QTest::newRow("5 px off on the right") << screen.adjusted(0, 0, 5, 0) << false;
        QTest::newRow("5 px off at the bottom") << screen.adjusted(0, 0, 0, -5) << false;
    }
    void fullScreenTolerance()
    {
        QFETCH(QRect, window);
        QFETCH(bool, covers);
        QCOMPARE(P::coversScreen(window, QRect(1920, 0, 1024, 768)), covers);
    }

    void windowedRectAndDragAndCount()
    {
        const QRect screen(1920, 0, 1024, 768);
        QCOMPARE(P::windowedRect(std::nullopt, screen), QRect(2040, 120, 1024, 768));
        QCOMPARE(P::windowedRect(QRect(10, 20, 300, 200), screen), QRect(10, 20, 300, 200));
        QCOMPARE(P::dragPosition(QPoint(100, 50), QPoint(500, 500), QPoint(470, 530)), QPoint(70, 80));
        QCOMPARE(P::monitorCount(0), 1);
        QCOMPARE(P::monitorCount(-3), 1);
        QCOMPARE(P::monitorCount(2), 2);
    }

    // The rules on a real window, with the screens the placer sees replaced.
    void placerMovesAWindow()
    {
        QWindow window;
        window.setFlags(Qt::Window | Qt::FramelessWindowHint); // as the host's
        window.setGeometry(100, 100, 800, 600);
        const QRect right(1920, 0, 1024, 768);
        std::optional<QPoint> cursor = QPoint(500, 10);
        SecondWindowPlacer placer(&window, [&] { return cursor; },
                                  [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; });
        placer.screens = [&] { return QList<QRect>{kPrimaryHd, right}; };
        placer.primaryScreen = [] { return kPrimaryHd; };

        // Not shown yet: left alone after the searches.
        runTask(placer.makeFullscreen());
        QCOMPARE(window.geometry(), QRect(100, 100, 800, 600));

        window.show();
        runTask(placer.makeFullscreen());
        QCOMPARE(window.geometry(), right);
        QVERIFY(window.flags() & Qt::WindowStaysOnTopHint);
        QVERIFY(placer.isFullscreen());

        // Never toggled into full screen: the default window, not on top.
        QCOMPARE(placer.toggleFullscreen(), false);
        QCOMPARE(window.geometry(), QRect(2040, 120, 1024, 768));
        QVERIFY(!(window.flags() & Qt::WindowStaysOnTopHint));
        // Twice: back to the window it was before.
        window.setGeometry(2000, 50, 640, 480);
        QCOMPARE(placer.toggleFullscreen(), true);
        QCOMPARE(window.geometry(), right);
        QCOMPARE(placer.toggleFullscreen(), false);
        QCOMPARE(window.geometry(), QRect(2000, 50, 640, 480));

        // Dragging moves by the cursor's travel; before a begin and after the end nothing moves.
        placer.updateDrag();
        QCOMPARE(window.position(), QPoint(2000, 50));
        placer.beginDrag();
        cursor = QPoint(530, 0);
        placer.updateDrag();
        QCOMPARE(window.position(), QPoint(2030, 40));
        placer.endDrag();
        cursor = QPoint(900, 900);
        placer.updateDrag();
        QCOMPARE(window.position(), QPoint(2030, 40));
        // No cursor at the begin: updates do nothing until the next begin.
        cursor.reset();
        placer.beginDrag();
        cursor = QPoint(0, 0);
        placer.updateDrag();
        QCOMPARE(window.position(), QPoint(2030, 40));
    }
};

QTEST_MAIN(TestSecondWindowPlacement)
#include "tst_second_window_placement.moc"
