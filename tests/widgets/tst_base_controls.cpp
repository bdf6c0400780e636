// ctest-label: view
// The themed base controls: what presses, keys and typing do to them.
#include "support/view_harness.h"

#include <QtQuickTest/quicktest.h>
#include <QtTest/QTest>

namespace {
// The handlers reach the counters on the root through parent.parent: a control's parent is the
// Column and the Column's parent is the root, and the same holds for the frame inside
// dialogHolder. Wrapping a control in one more item would break that path. The holder starts
// hidden so that the frame, which lies over the whole root, takes no press meant for the controls
// below it.
const QByteArray kControls = R"(
import QtQuick
import Tillora.Core
import Tillora.Widgets
Item {
    width: 900; height: 600
    property int clicks: 0
    property int cardClicks: 0
    property int accepted: 0
    property int dismissed: 0
    property bool busy: false
    Column {
        spacing: 8
        AppButton { objectName: "button"; text: "Lưu"; busy: parent.parent.busy; onClicked: parent.parent.clicks += 1 }
        AppTextField { objectName: "field"; width: 300; label: "Địa chỉ Server"; onAccepted: parent.parent.accepted += 1 }
        AppCard { objectName: "card"; width: 200; height: 80; interactive: true; onClicked: parent.parent.cardClicks += 1 }
        AppIcon { objectName: "unknownIcon"; name: "no-such-icon" }
    }
    Item {
        objectName: "dialogHolder"
        anchors.fill: parent
        visible: false
        DialogFrame {
            objectName: "frame"
            title: "Xác nhận"
            dismissOnScrim: true
            onDismissed: parent.parent.dismissed += 1
            AppText { objectName: "frameBody"; text: "Nội dung" }
        }
    }
}
)";
} // namespace

// Each test loads its QML into a ViewHarness of its own, so the counters start at zero and no
// focus or typed text carries over. Controls are found by objectName, driven through the harness
// or with raw QTest events, and judged by the properties their handlers change on the root item.
class TestBaseControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buttonTakesNoPressWhileBusy()
    {
        ViewHarness view;
        QVERIFY2(view.loadQml(kControls), qPrintable(view.lastError()));
        QVERIFY(view.click(QStringLiteral("button")));
        QCOMPARE(view.item()->property("clicks").toInt(), 1);
        // The button's busy is bound to this root property, so setting it here reaches the button
        // without touching the button itself.
        view.item()->setProperty("busy", true);
        QVERIFY(!view.click(QStringLiteral("button"))); // disabled while busy
        // The harness has just refused the click, which says nothing about a real press. This one
        // goes straight to the window, at a point 10 by 10 inside the button mapped to scene
        // coordinates, and the count must stay at 1.
        QTest::mouseClick(view.window(), Qt::LeftButton, {},
                          view.find(QStringLiteral("button"))->mapToScene(QPointF(10, 10)).toPoint());
        QCOMPARE(view.item()->property("clicks").toInt(), 1);
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void fieldTakesTypingAndEnter()
    {
        ViewHarness view;
        QVERIFY(view.loadQml(kControls));
        QVERIFY(view.type(QStringLiteral("field"), QStringLiteral("http://192.168.1.10:3000")));
        QQuickItem *field = view.find(QStringLiteral("field"));
        QVERIFY(ViewHarness::waitFor(field, "text", QStringLiteral("http://192.168.1.10:3000")));
        QVERIFY(view.type(QStringLiteral("field"), QStringLiteral("đổi"))); // replaces what it held
        QCOMPARE(field->property("text").toString(), QStringLiteral("đổi"));
        // The key is sent to the window, not to the field, so it arrives only because typing left
        // the field with the active focus.
        QTest::keyClick(view.window(), Qt::Key_Return);
        QCOMPARE(view.item()->property("accepted").toInt(), 1);
    }

    void interactiveCardClicksAndKeys()
    {
        ViewHarness view;
        QVERIFY(view.loadQml(kControls));
        QVERIFY(view.click(QStringLiteral("card")));
        // Keys go to whichever item has the active focus, so the card is given it explicitly
        // before Space and Return are sent.
        view.find(QStringLiteral("card"))->forceActiveFocus();
        QTest::keyClick(view.window(), Qt::Key_Space);
        QTest::keyClick(view.window(), Qt::Key_Return);
        // One mouse click, one Space and one Return make 3. A key that fired on both its press and
        // its release would push the count higher.
        QCOMPARE(view.item()->property("cardClicks").toInt(), 3);
        QCOMPARE(view.takeWarnings(), QStringList()); // the unknown icon draws nothing, quietly
    }

    void dialogFrameDismissesOnlyOutsideItsCard()
    {
        ViewHarness view;
        QVERIFY(view.loadQml(kControls));
        view.find(QStringLiteral("dialogHolder"))->setVisible(true);
        QVERIFY(view.click(QStringLiteral("frameBody")));
        QCOMPARE(view.item()->property("dismissed").toInt(), 0);
        // This point lies near the bottom left corner of the 900 by 600 root, on the scrim and
        // clear of the card.
        QTest::mouseClick(view.window(), Qt::LeftButton, {}, QPoint(5, 590));
        QCOMPARE(view.item()->property("dismissed").toInt(), 1);
        // The handler only counts and nothing hides the frame, so it is still up after the scrim
        // press and Escape can dismiss it a second time, from 1 to 2.
        view.find(QStringLiteral("frame"))->forceActiveFocus();
        QTest::keyClick(view.window(), Qt::Key_Escape);
        QCOMPARE(view.item()->property("dismissed").toInt(), 2);
    }

    // A button shown by the same change that the test waits for is clicked where its row places it,
    // not where it lay before the row's next layout (under its neighbour).
    void clickLandsOnAButtonJustShown()
    {
        ViewHarness view;
        QVERIFY(view.loadQml(R"(
import QtQuick
import Tillora.Widgets
Item {
    width: 600; height: 300
    property string pressed
    Row {
        AppButton { objectName: "newcomer"; visible: false; text: "Mới"; onClicked: parent.parent.pressed = "newcomer" }
        AppButton { objectName: "neighbour"; text: "Cũ"; onClicked: parent.parent.pressed = "neighbour" }
    }
})"));
        // The row has to settle first with the newcomer hidden, which puts the neighbour at the
        // row's start. Showing the newcomer then leaves both at the same place until the next
        // layout, with the neighbour on top as the later sibling.
        QVERIFY(QQuickTest::qWaitForPolish(view.window()));
        view.find(QStringLiteral("newcomer"))->setVisible(true);
        QVERIFY(view.click(QStringLiteral("newcomer")));
        QCOMPARE(view.item()->property("pressed").toString(), QStringLiteral("newcomer"));
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    // Content taller than the card scrolls with its bar in the card's margin: the bar never covers
    // the right edge (border, text) of a full-width field.
    void dialogScrollBarStandsBesideTheContent()
    {
        // The window is only 420 high so that eight labelled fields cannot fit in the card and the
        // scroll bar has to appear.
        ViewHarness view(QStringLiteral("http://127.0.0.1:9"), QSize(700, 420));
        QVERIFY2(view.loadQml("import QtQuick\nimport Tillora.Widgets\n"
                              "Item { anchors.fill: parent\n"
                              "  DialogFrame { title: \"Chi\"\n"
                              "    Repeater { model: 8\n"
                              "      AppTextField { required property int index; objectName: \"field_\" + index\n"
                              "        width: parent.width; label: \"Lý do\" } } } }"),
                 qPrintable(view.lastError()));
        QVERIFY(QQuickTest::qWaitForPolish(view.window()));
        const QQuickItem *bar = view.find(QStringLiteral("scrollBar"));
        QVERIFY(bar);
        QTRY_VERIFY(bar->isVisible());
        // The bar and the field have different parents, so both rectangles are mapped to the scene
        // before their edges are compared.
        const QRectF barAt = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
        const QQuickItem *field = view.find(QStringLiteral("field_0"));
        const QRectF fieldAt = field->mapRectToScene(QRectF(0, 0, field->width(), field->height()));
        QVERIFY2(barAt.left() >= fieldAt.right(), qPrintable(QStringLiteral("bar at %1, field ends at %2")
                                                                 .arg(barAt.left()).arg(fieldAt.right())));
        const QQuickItem *card = view.find(QStringLiteral("dialogCard"));
        // Standing right of the field is not enough, since a bar outside the card would pass that
        // too. Both checks together place it in the card's margin.
        QVERIFY(card->mapRectToScene(QRectF(0, 0, card->width(), card->height())).contains(barAt));
        QCOMPARE(view.takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestBaseControls)
#include "tst_base_controls.moc"
