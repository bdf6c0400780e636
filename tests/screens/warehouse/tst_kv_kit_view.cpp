// ctest-label: integration
// The document kit on screen: the gallery over Kho Sala's real items (typing lists, a tap and Enter
// add lines, a carton barcode adds a carton line that says the cans it moves), the meta panel's
// buttons (one over the full width without drafts, none taking a press while busy) and the sidebar's
// clear button (only with a filter set).
#include "kv_kit_gallery_state.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"

#include <QQuickItem>
#include <QtTest/QTest>

namespace {

// A missing item counts as hidden, so the negated checks hold both for an item that was not
// created and for one that is invisible. isVisible() also takes hidden parents into account.
bool kitShown(QQuickItem *item) { return item && item->isVisible(); }

} // namespace

// Each test builds its own harness, so no lines, counters or filters carry over. Only the gallery
// test signs in; the other two load small QML scenes whose root properties count the signals.
class TestKvKitView : public QObject
{
    Q_OBJECT

    std::unique_ptr<ViewHarness> keeperView(QSize size = QSize(1366, 768))
    {
        auto view = std::make_unique<ViewHarness>(sandbox::baseUrl(), size);
        AuthProvider *session = view->scope().auth();
        // The session's own loading is finished before the login starts, so that the two do not
        // overlap. The view is handed back with the storekeeper already signed in.
        runTask(session->loaded());
        runTask(session->login(QStringLiteral("kho.nam"), QStringLiteral("7531"), QStringLiteral("sala")));
        return view;
    }

private Q_SLOTS:
    // The texts compared below are Vietnamese, the default button label among them, so the locale
    // is set before each test.
    void init() { L10n::setLocale(QStringLiteral("vi")); }

    void galleryAddsLinesFromRealItems()
    {
        auto view = keeperView();
        // The "enter" argument hands the page a list of codes, here one carton barcode, which has
        // to become the first line without any typing.
        QVERIFY2(view->load(QStringLiteral("warehouse/kit"),
                            {{QStringLiteral("enter"), QStringList{QStringLiteral("18936012300113")}}}),
                 qPrintable(view->lastError()));
        auto *state = view->stateAs<KvKitGalleryState>();
        QVERIFY(state);
        // The line may come after load() has returned, so this waits; first() below needs a list
        // that is not empty.
        QTRY_COMPARE(state->lines().size(), 1);
        const QVariantMap carton = state->lines().first().toMap();
        QCOMPARE(carton.value(QStringLiteral("unit")).toString(), QStringLiteral("thùng"));
        QCOMPARE(carton.value(QStringLiteral("base")).toString(), QStringLiteral("= 24 lon"));
        QTRY_VERIFY(kitShown(view->find(QStringLiteral("kvKitUnit_0"))));

        // Typing lists the items; a tap on the second row adds it and closes the list.
        QVERIFY(view->type(QStringLiteral("kvItemSearchBox"), QStringLiteral("tra")));
        // The row has to be on screen before it can be tapped. Indexes start at 0: "tra" lists
        // TR-SEN100 first and TR-OL200 second, so row 1 adds TR-OL200.
        QTRY_VERIFY(kitShown(view->find(QStringLiteral("kvItemResult_1"))));
        QVERIFY(view->click(QStringLiteral("kvItemResult_1")));
        QTRY_COMPARE(state->lines().size(), 2);
        QCOMPARE(state->lines().at(1).toMap().value(QStringLiteral("code")).toString(), QStringLiteral("TR-OL200"));
        QTRY_VERIFY(!kitShown(view->find(QStringLiteral("kvItemResults"))));

        // Enter on a code in capitals.
        QVERIFY(view->type(QStringLiteral("kvItemSearchBox"), QStringLiteral("BK-PIA4")));
        // The key goes to the window, not to a named item, so it reaches the search box only while
        // the box keeps the focus it got from typing.
        QTest::keyClick(view->window(), Qt::Key_Return);
        QTRY_COMPARE(state->lines().size(), 3);
        QCOMPARE(state->lines().at(2).toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Bánh pía Sóc Trăng (hộp 4)"));

        // The carton's unit button switches the line to cans at the can's cost.
        QVERIFY(view->click(QStringLiteral("kvKitUnit_0")));
        QTRY_COMPARE(state->lines().first().toMap().value(QStringLiteral("unit")).toString(), QStringLiteral("lon"));
        // A can is the base unit itself, so there is no conversion left to show, where the carton
        // said "= 24 lon".
        QCOMPARE(state->lines().first().toMap().value(QStringLiteral("base")).toString(), QString());
        // Comes last so that a QML warning raised by one of the steps above fails the test too.
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    void metaPanelButtons()
    {
        ViewHarness view;
        // Both panels add to the same completes counter, but only the second one is pressed. The
        // busy alias lets the test switch that panel through the root item.
        QVERIFY2(view.loadQml(R"(
import QtQuick
import Tillora.Screens.Warehouse
Item {
    width: 900; height: 600
    property int completes: 0
    property int drafts: 0
    property alias busy: withDrafts.busy
    KvDocMetaPanel { objectName: "onlyMain"; height: 600; onComplete: parent.completes++ }
    KvDocMetaPanel {
        id: withDrafts
        objectName: "withDrafts"; x: 400; height: 600; canSaveTemp: true; completeLabel: "Nhập kho"
        onComplete: parent.completes++
        onSaveTemp: parent.drafts++
    }
}
)"), qPrintable(view.lastError()));
        QQuickItem *root = view.item();
        // Both panels hold buttons with the same object names, so each lookup starts from its own
        // panel; a search of the whole view could return the other panel's button.
        QQuickItem *only = ViewHarness::findIn(view.find(QStringLiteral("onlyMain")), QStringLiteral("kvMetaComplete"));
        QVERIFY(!kitShown(ViewHarness::findIn(view.find(QStringLiteral("onlyMain")), QStringLiteral("kvMetaSaveTemp"))));
        // The null check comes first because width() is read from the same pointer. The 2 pixels
        // leave room for rounding in a button about 300 wide.
        QVERIFY(only && only->width() > 300 - 2);
        QCOMPARE(only->property("text").toString(), QStringLiteral("Hoàn thành"));

        QQuickItem *panel = view.find(QStringLiteral("withDrafts"));
        QQuickItem *draft = ViewHarness::findIn(panel, QStringLiteral("kvMetaSaveTemp"));
        QQuickItem *main = ViewHarness::findIn(panel, QStringLiteral("kvMetaComplete"));
        QVERIFY(kitShown(draft));
        QCOMPARE(main->property("text").toString(), QStringLiteral("Nhập kho"));
        QCOMPARE(draft->width(), main->width());
        // A real press at the button's centre, in window coordinates, so it also shows that
        // nothing lies over the button. One press on each must give one draft and one completion:
        // neither button sets off the other's signal.
        QTest::mouseClick(view.window(), Qt::LeftButton, {}, draft->mapToScene(QPointF(draft->width() / 2, draft->height() / 2)).toPoint());
        QTest::mouseClick(view.window(), Qt::LeftButton, {}, main->mapToScene(QPointF(main->width() / 2, main->height() / 2)).toPoint());
        QCOMPARE(root->property("drafts").toInt(), 1);
        QCOMPARE(root->property("completes").toInt(), 1);

        // The same two presses again, now while busy: both counters must stay at 1.
        root->setProperty("busy", true);
        QTest::mouseClick(view.window(), Qt::LeftButton, {}, draft->mapToScene(QPointF(draft->width() / 2, draft->height() / 2)).toPoint());
        QTest::mouseClick(view.window(), Qt::LeftButton, {}, main->mapToScene(QPointF(main->width() / 2, main->height() / 2)).toPoint());
        QCOMPARE(root->property("drafts").toInt(), 1);
        QCOMPARE(root->property("completes").toInt(), 1);
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void sidebarClearOnlyWithAFilter()
    {
        ViewHarness view;
        // clearable is true from the start and hasFilter is left at its default, so the first
        // check shows that clearable alone does not bring up the button.
        QVERIFY2(view.loadQml(R"(
import QtQuick
import Tillora.Screens.Warehouse
Item {
    width: 600; height: 500
    property int clears: 0
    property alias filtered: side.hasFilter
    KvSidebar {
        id: side
        height: 500; width: 240; clearable: true
        onClear: parent.clears++
        KvFilterGroup {
            title: "Trạng thái"
            KvRadioOption { label: "Tất cả"; selected: true; count: 3 }
        }
    }
}
)"), qPrintable(view.lastError()));
        QVERIFY(!kitShown(view.find(QStringLiteral("kvSidebarClear"))));
        view.item()->setProperty("filtered", true);
        // The button has to be visible before it is clicked. The handler only counts and leaves
        // hasFilter set, so a single click gives exactly 1.
        QTRY_VERIFY(kitShown(view.find(QStringLiteral("kvSidebarClear"))));
        QVERIFY(view.click(QStringLiteral("kvSidebarClear")));
        QCOMPARE(view.item()->property("clears").toInt(), 1);
        QCOMPARE(view.takeWarnings(), QStringList());
    }
};

// Windows, key presses and mouse clicks need a GUI application, which the guiless main does not
// provide.
QTEST_MAIN(TestKvKitView)
#include "tst_kv_kit_view.moc"
