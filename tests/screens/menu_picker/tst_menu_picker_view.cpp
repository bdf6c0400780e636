// ctest-label: integration
// The picker on screen in the POS screen against the sandbox: the bill's "add" button opens it in
// the floor's place, a dish with options goes through the option dialog (a tick, a note, "Thêm
// món"), a search finds a dish that a tap adds, and the back arrow brings the floor back.
#include "l10n.h"
#include "menu_picker_state.h"
#include "pos_screen_state.h"
#include "providers/auth_provider.h"
#include "providers/pos_provider.h"
#include "providers/root_scope.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"

#include <QQuickItem>
#include <QtTest/QTest>

namespace {

QString pickerViewText(QQuickItem *item) { return item ? item->property("text").toString() : QString(); }

bool pickerViewShown(ViewHarness &view, const char *name)
{
    QQuickItem *item = view.find(QString::fromLatin1(name));
    return item && item->isVisible();
}

} // namespace

class TestMenuPickerView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { sandbox::reset(); }

    void addDishesThroughThePicker()
    {
        ViewHarness view(sandbox::baseUrl(), QSize(1280, 800));
        AuthProvider *session = view.scope().auth();
        runTask(session->loaded());
        runTask(session->login(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala")));
        QVERIFY2(view.load(QStringLiteral("pos")), qPrintable(view.lastError()));
        PosProvider &pos = *view.scope().pos();

        QTRY_VERIFY(view.find(QStringLiteral("tableCard_A1")));
        QVERIFY(view.click(QStringLiteral("tableCard_A1")));
        QTRY_VERIFY(pickerViewShown(view, "addFnb"));
        QTRY_VERIFY(!pos.menuItems().isEmpty());
        QVERIFY(view.click(QStringLiteral("addFnb")));
        QTRY_VERIFY(pickerViewShown(view, "menuPickerPanel"));
        QVERIFY(!pickerViewShown(view, "floorMap"));
        QCOMPARE(pickerViewText(view.find(QStringLiteral("menuPickerTitle"))), QStringLiteral("Thêm món FnB"));

        // The first dish has options: the dialog, a tick, a note, "Thêm món".
        QTRY_VERIFY(pickerViewShown(view, "menuTile_0"));
        QVERIFY(view.click(QStringLiteral("menuTile_0")));
        QTRY_VERIFY(pickerViewShown(view, "menuOptionDialog"));
        QVERIFY(view.click(QStringLiteral("menuOption_0")));
        QVERIFY(view.type(QStringLiteral("menuOptionNote"), QStringLiteral("Ít đá")));
        QVERIFY(view.click(QStringLiteral("menuOptionAdd")));
        QTRY_VERIFY(!view.find(QStringLiteral("menuOptionDialog")));
        QCOMPARE(pos.cartCount(), 1);
        QTRY_VERIFY(pos.cartLine(0)->persisted());
        QCOMPARE(pos.cartLine(0)->menuItem.id, QStringLiteral("m-cf-den"));
        QCOMPARE(pos.cartLine(0)->mods.size(), 1);
        QCOMPARE(pos.cartLine(0)->note, QStringLiteral("Ít đá"));

        // A search, then a tap on a dish without options: added and saved at once. The spinner shows
        // while the page loads.
        sandbox::delayRoute("GET", QStringLiteral("/api/menu"), 1500);
        QVERIFY(view.type(QStringLiteral("menuPickerSearch"), QStringLiteral("nuoc cam")));
        auto *picker = qobject_cast<MenuPickerState *>(view.stateAs<PosScreenState>()->menuPickerObject());
        QVERIFY(picker);
        QTRY_VERIFY(picker->loading());
        QVERIFY(pickerViewShown(view, "menuPickerSpinner"));
        QTRY_COMPARE(picker->tiles()->rowCount(), 1);
        QTRY_VERIFY(pickerViewShown(view, "menuTile_0"));
        QVERIFY(view.click(QStringLiteral("menuTile_0")));
        QTRY_COMPARE(pos.cartCount(), 2);
        QTRY_VERIFY(pos.cartLine(1)->persisted());
        QCOMPARE(pos.cartLine(1)->menuItem.id, QStringLiteral("m-nuoc-cam"));

        QVERIFY(view.click(QStringLiteral("menuPickerBack")));
        QTRY_VERIFY(pickerViewShown(view, "floorMap"));
        QVERIFY(!view.find(QStringLiteral("menuPickerPanel")));

        // Open again: a fresh picker (empty search); Escape closes it with the bill.
        QVERIFY(view.click(QStringLiteral("addFnb")));
        QTRY_VERIFY(pickerViewShown(view, "menuPickerPanel"));
        QCOMPARE(pickerViewText(view.find(QStringLiteral("menuPickerSearch"))), QString());
        QTest::keyClick(view.window(), Qt::Key_Escape);
        QTRY_VERIFY(!view.find(QStringLiteral("menuPickerPanel")));
        QTRY_VERIFY(!pos.selectedTable());
        QVERIFY(!view.stateAs<PosScreenState>()->menuPickerObject());
        QCOMPARE(view.takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestMenuPickerView)
#include "tst_menu_picker_view.moc"
