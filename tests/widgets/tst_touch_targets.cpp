// ctest-label: view
// Controls drawn smaller than a finger still take a press anywhere within the touch target around
// them (44 px), and no further: the segmented tabs' track, the retail quantity steps, the hotspot pills
// of the book editor and its page chips.
#include "support/view_harness.h"
#include "theme/tillora_theme.h"

#include <QQuickItem>
#include <QtTest/QTest>

namespace {

QRectF touchSceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

} // namespace

class TestTouchTargets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A press `inset` px inside the top edge of the 44 px target centred on the drawn shape (outside it
    // when negative), at the shape's centre column.
    void pressNearTheShape_data()
    {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("inset");
        QTest::addColumn<int>("presses");

        const QByteArray tabs = "import QtQuick\nimport Tillora.Widgets.Frame\n"
                                "SegmentedTabs { x: 20; y: 40; property int presses: 0\n"
                                "  labels: [\"Ngày\", \"Tuần\"]; onIndexTapped: presses++ }";
        const QByteArray step = "import QtQuick\nimport Tillora.Screens.Retail\n"
                                "Item { width: 200; height: 200; property int presses: 0\n"
                                "  RetailStepButton { objectName: \"step\"; x: 80; y: 80; iconName: \"add\"\n"
                                "    onTapped: parent.presses++ } }";
        const QByteArray pill = "import QtQuick\nimport Tillora.Screens.BookMenus\n"
                                "Item { width: 300; height: 300; property int presses: 0\n"
                                "  BookHotspotPill { hotspotId: \"a\"; drawnX: 50; drawnY: 50; angle: 0; fill: \"teal\"\n"
                                "    shown: true; selected: false; boxWidth: 300; boxHeight: 300\n"
                                "    onTapped: parent.presses++ } }";
        QTest::newRow("segmented tab: inside the target") << tabs << "segment_1" << 2 << 1;
        QTest::newRow("segmented tab: outside") << tabs << "segment_1" << -3 << 0;
        QTest::newRow("retail step: inside the target") << step << "step" << 2 << 1;
        QTest::newRow("retail step: outside") << step << "step" << -3 << 0;
        QTest::newRow("hotspot pill: inside the target") << pill << "bookHotspot_a" << 2 << 1;
        QTest::newRow("hotspot pill: outside") << pill << "bookHotspot_a" << -3 << 0;
    }
    void pressNearTheShape()
    {
        QFETCH(QByteArray, qml);
        QFETCH(QString, shape);
        QFETCH(int, inset);
        QFETCH(int, presses);
        ViewHarness view(QStringLiteral("http://127.0.0.1:9"), QSize(400, 300));
        QVERIFY2(view.loadQml(qml), qPrintable(view.lastError()));
        const QQuickItem *drawn = view.find(shape);
        QVERIFY(drawn);
        const QRectF rect = touchSceneRect(drawn);
        const QPointF at(rect.center().x(), rect.center().y() - ThemeConst::touchTarget / 2.0 + inset);
        // Off the drawn shape: the case shows the margin around it, not a large shape.
        QVERIFY(at.y() < rect.top());
        QTest::mouseClick(view.window(), Qt::LeftButton, {}, at.toPoint());
        QCOMPARE(view.item()->property("presses").toInt(), presses);
        QCOMPARE(view.takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestTouchTargets)
#include "tst_touch_targets.moc"
