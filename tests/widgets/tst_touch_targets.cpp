// ctest-label: view
// Controls drawn smaller than a finger still take a press anywhere within the touch target around
// them (44 px), and no further: the segmented tabs' track, the retail quantity steps and lot box, the
// top bars' icon buttons, small icon buttons, the hotspot pills of the book editor and its page chips.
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
    // A press `inset` px inside the top edge (the left edge when `across`) of the 44 px target centred
    // on the drawn shape (outside it when negative), on the shape's centre line.
    void pressNearTheShape_data()
    {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("across");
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
        // The lot box counts the times its list opens.
        const QByteArray lot = "import QtQuick\nimport Tillora.Screens.Retail\n"
                               "Item { id: root; width: 300; height: 200; property int presses: 0\n"
                               "  RetailLotBox { id: box; x: 40; y: 80; width: 200\n"
                               "    options: [{ id: \"\", text: \"FEFO\" }, { id: \"l1\", text: \"L1\" }] }\n"
                               "  Connections { target: box.popup; function onOpened() { root.presses++; box.popup.close() } } }";
        const QByteArray icon = "import QtQuick\nimport Tillora.Widgets.Frame\n"
                                "Item { width: 200; height: 200; property int presses: 0\n"
                                "  TilloraTopBarIconButton { objectName: \"icon\"; x: 80; y: 80; iconName: \"bell\"\n"
                                "    onClicked: parent.presses++ } }";
        const QByteArray reach = "import QtQuick\nimport Tillora.Widgets\n"
                                 "Item { width: 200; height: 200; property int presses: 0\n"
                                 "  AppIconButton { objectName: \"reach\"; x: 80; y: 80; width: 28; height: 28\n"
                                 "    fingerReach: true; iconName: \"close\"; onClicked: parent.presses++ } }";
        QTest::newRow("segmented tab: inside the target") << tabs << "segment_1" << false << 2 << 1;
        QTest::newRow("segmented tab: outside") << tabs << "segment_1" << false << -3 << 0;
        QTest::newRow("retail step: inside the target") << step << "step" << false << 2 << 1;
        QTest::newRow("retail step: outside") << step << "step" << false << -3 << 0;
        QTest::newRow("retail step: inside, from the side") << step << "step" << true << 2 << 1;
        QTest::newRow("lot box: inside the target") << lot << "lotBoxFrame" << false << 2 << 1;
        QTest::newRow("lot box: outside") << lot << "lotBoxFrame" << false << -3 << 0;
        QTest::newRow("top bar icon: inside, from the side") << icon << "icon" << true << 2 << 1;
        QTest::newRow("top bar icon: outside, beside it") << icon << "icon" << true << -3 << 0;
        QTest::newRow("top bar icon: inside the target") << icon << "icon" << false << 2 << 1;
        QTest::newRow("small icon button: inside the target") << reach << "reach" << false << 2 << 1;
        QTest::newRow("small icon button: inside, from the side") << reach << "reach" << true << 2 << 1;
        QTest::newRow("small icon button: outside") << reach << "reach" << true << -3 << 0;
        QTest::newRow("hotspot pill: inside the target") << pill << "bookHotspot_a" << false << 2 << 1;
        QTest::newRow("hotspot pill: outside") << pill << "bookHotspot_a" << false << -3 << 0;
    }
    void pressNearTheShape()
    {
        QFETCH(QByteArray, qml);
        QFETCH(QString, shape);
        QFETCH(bool, across);
        QFETCH(int, inset);
        QFETCH(int, presses);
        ViewHarness view(QStringLiteral("http://127.0.0.1:9"), QSize(400, 300));
        QVERIFY2(view.loadQml(qml), qPrintable(view.lastError()));
        const QQuickItem *drawn = view.find(shape);
        QVERIFY(drawn);
        const QRectF rect = touchSceneRect(drawn);
        const double reach = ThemeConst::touchTarget / 2.0 - inset;
        const QPointF at = across ? QPointF(rect.center().x() - reach, rect.center().y())
                                  : QPointF(rect.center().x(), rect.center().y() - reach);
        // Off a shape drawn smaller than a finger: the case shows the margin around it.
        if ((across ? rect.width() : rect.height()) < ThemeConst::touchTarget)
            QVERIFY(across ? at.x() < rect.left() : at.y() < rect.top());
        QTest::mouseClick(view.window(), Qt::LeftButton, {}, at.toPoint());
        QCOMPARE(view.item()->property("presses").toInt(), presses);
        QCOMPARE(view.takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestTouchTargets)
#include "tst_touch_targets.moc"
