// ctest-label: unit
// The resizable pane's widths on a real preferences file: the ceilings of small, middling and wide
// layouts, the toggle and its threshold, a drag saved once at its end, and a stored width restored
// and clamped to the layout of the next start.
#include "resizable_pane_state.h"
#include "services/local_store.h"
#include "support/run_task.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace {

struct PaneFixture {
    QTemporaryDir dir;
    LocalStore store{dir.filePath(QStringLiteral("preferences.json"))};
    // Moves into place, counted on the store's worker.
    int moves = 0;

    PaneFixture()
    {
        LocalStore::setRenameForTests([this](const QString &from, const QString &to) {
            ++moves;
            QFile::remove(to);
            return QFile::rename(from, to);
        });
    }
    ~PaneFixture() { LocalStore::setRenameForTests(nullptr); }

    // The two panes of the application: the retail cart and the table-service bill pane.
    std::unique_ptr<ResizablePaneState> pane(const QString &id, double available)
    {
        auto pane = std::make_unique<ResizablePaneState>(store);
        pane->setPaneId(id);
        pane->setMinimumWidth(360);
        pane->setMaximumWidth(id == QLatin1String("retail") ? 760 : 720);
        pane->setInitialWidth(id == QLatin1String("retail") ? 500 : std::clamp(0.335 * available, 380.0, 632.0));
        pane->setAvailableWidth(available);
        return pane;
    }
    // The rewrites of the file, once the store has written what it holds.
    int writes()
    {
        store.flushNow();
        return moves;
    }
    // What the preferences file holds under the pane's key ("" when nothing).
    QString saved(const QString &id)
    {
        store.flushNow();
        LocalStore fresh(store.file());
        return runTask(fresh.getString(ResizablePaneState::keyFor(id))).value_or(QString());
    }
    void put(const QString &id, const QString &value)
    {
        runTask(store.setString(ResizablePaneState::keyFor(id), value));
        moves = 0;
    }
};

const QString kNarrowTip = QStringLiteral("Thu nhỏ giỏ hàng");
const QString kWidenTip = QStringLiteral("Mở rộng giỏ hàng");

} // namespace

class TestResizablePane : public QObject
{
    Q_OBJECT

private slots:
    void ceilings_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<double>("available");
        QTest::addColumn<double>("ceiling");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("widest");
        QTest::addColumn<QString>("tip");

        QTest::newRow("900: the cart starts at 500 and widens to 540") << "retail" << 900.0 << 540.0 << 500.0 << 540.0 << kWidenTip;
        QTest::newRow("600: fixed at 360") << "retail" << 600.0 << 360.0 << 360.0 << 360.0 << kNarrowTip;
        QTest::newRow("2000: the bill starts at 632 and widens to 720") << "fnb" << 2000.0 << 720.0 << 632.0 << 720.0 << kWidenTip;
        QTest::newRow("1200: the bill at a third") << "fnb" << 1200.0 << 720.0 << 402.0 << 720.0 << kWidenTip;
        QTest::newRow("2000: the cart up to its maximum") << "retail" << 2000.0 << 760.0 << 500.0 << 760.0 << kWidenTip;
        QTest::newRow("no layout yet: 360") << "fnb" << 0.0 << 360.0 << 360.0 << 360.0 << kNarrowTip;
    }
    void ceilings()
    {
        QFETCH(QString, id);
        QFETCH(double, available);
        QFETCH(double, ceiling);
        QFETCH(double, start);
        QFETCH(double, widest);
        QFETCH(QString, tip);

        PaneFixture f;
        auto pane = f.pane(id, available);
        QCOMPARE(pane->ceiling(), ceiling);
        QCOMPARE(pane->effectiveWidth(), start);
        QCOMPARE(pane->toggleToolTip(), tip);
        // Dragging never leaves 360 … ceiling.
        pane->beginDrag();
        pane->dragBy(-5000);
        QCOMPARE(pane->effectiveWidth(), widest);
        pane->dragBy(5000);
        QCOMPARE(pane->effectiveWidth(), 360.0);
        pane->endDrag();
        // The toggle goes to the widest, and from there back to the start.
        pane->toggle();
        QCOMPARE(pane->effectiveWidth(), widest);
        pane->toggle();
        QCOMPARE(pane->effectiveWidth(), start);
    }

    void toggleThreshold_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<double>("toggled");
        QTest::newRow("535: widen to the ceiling") << 535.0 << kWidenTip << 540.0;
        QTest::newRow("536: back to the initial width") << 536.0 << kNarrowTip << 500.0;
        QTest::newRow("540: back to the initial width") << 540.0 << kNarrowTip << 500.0;
        QTest::newRow("360: widen") << 360.0 << kWidenTip << 540.0;
    }
    void toggleThreshold()
    {
        QFETCH(double, width);
        QFETCH(QString, tip);
        QFETCH(double, toggled);

        PaneFixture f;
        auto pane = f.pane(QStringLiteral("retail"), 900);
        pane->setWidth(width);
        QCOMPARE(f.writes(), 0);
        QCOMPARE(pane->toggleToolTip(), tip);
        QCOMPARE(pane->atCeiling(), tip == kNarrowTip);
        pane->toggle();
        QCOMPARE(pane->effectiveWidth(), toggled);
        // A toggle is saved at once, without decimals.
        QCOMPARE(f.writes(), 1);
        QCOMPARE(f.saved(QStringLiteral("retail")), QString::number(toggled));
    }

    // Every movement changes the width; only the end of the drag writes it.
    void dragSavedOnceAtTheEnd()
    {
        PaneFixture f;
        auto pane = f.pane(QStringLiteral("fnb"), 2000);
        pane->setWidth(500.4);
        pane->beginDrag();
        QVERIFY(pane->dragging());
        QVERIFY(pane->active());
        for (int i = 0; i < 10; ++i)
            pane->dragBy(-10);
        QCOMPARE(pane->effectiveWidth(), 600.4);
        QCOMPARE(f.writes(), 0);
        QCOMPARE(f.saved(QStringLiteral("fnb")), QString());
        pane->endDrag();
        QVERIFY(!pane->dragging());
        QCOMPARE(f.writes(), 1);
        QCOMPARE(f.saved(QStringLiteral("fnb")), QStringLiteral("600"));
        // A second end (a cancelled gesture after the release) writes nothing more.
        pane->endDrag();
        QCOMPARE(f.writes(), 1);

        // Dragging to the right narrows; a drag past the ceiling stops there and saves that.
        pane->beginDrag();
        pane->dragBy(80);
        QCOMPARE(pane->effectiveWidth(), 520.4);
        pane->dragBy(-900);
        pane->endDrag();
        QCOMPARE(pane->effectiveWidth(), 720.0);
        QCOMPARE(f.saved(QStringLiteral("fnb")), QStringLiteral("720"));
        QCOMPARE(f.writes(), 2);
    }

    void restore_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<double>("shown");
        QTest::newRow("a width that fits") << "512" << 512.0;
        QTest::newRow("a width with decimals") << "512.6" << 512.6;
        QTest::newRow("wider than the layout: the ceiling") << "9999" << 540.0;
        QTest::newRow("narrower than 360: 360") << "200" << 360.0;
        QTest::newRow("not a number: the initial width") << "wide" << 500.0;
        QTest::newRow("empty: the initial width") << "" << 500.0;
        QTest::newRow("infinite: the initial width") << "inf" << 500.0;
    }
    void restore()
    {
        QFETCH(QString, stored);
        QFETCH(double, shown);

        PaneFixture f;
        f.put(QStringLiteral("retail"), stored);
        // Another pane's width is another key.
        f.put(QStringLiteral("fnb"), QStringLiteral("700"));
        auto pane = f.pane(QStringLiteral("retail"), 900);
        pane->restore();
        QTRY_COMPARE(pane->effectiveWidth(), shown);
        // Shown clamped, saved back only after the next drag or toggle.
        QCOMPARE(f.writes(), 0);
        QCOMPARE(f.saved(QStringLiteral("retail")), stored);
    }

    // Widest on a wide screen, then a start on a smaller one: the saved width, clamped to the new layout.
    void restartOnAnotherLayout()
    {
        PaneFixture f;
        {
            auto wide = f.pane(QStringLiteral("fnb"), 2000);
            wide->restore();
            wide->toggle();
            QCOMPARE(wide->effectiveWidth(), 720.0);
        }
        QCOMPARE(f.saved(QStringLiteral("fnb")), QStringLiteral("720"));
        auto smaller = f.pane(QStringLiteral("fnb"), 1000);
        QCOMPARE(smaller->effectiveWidth(), 380.0);
        smaller->restore();
        QTRY_COMPARE(smaller->effectiveWidth(), 640.0);
        QCOMPARE(smaller->toggleToolTip(), kNarrowTip);
        // The layout grows again: the stored width comes back whole.
        smaller->setAvailableWidth(1600);
        QCOMPARE(smaller->effectiveWidth(), 720.0);
    }
};

QTEST_GUILESS_MAIN(TestResizablePane)
#include "tst_resizable_pane.moc"
