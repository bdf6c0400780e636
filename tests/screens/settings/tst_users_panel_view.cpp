// ctest-label: view
// The staff section on screen: the role cards and one row per account, the owner's row without
// "Xóa"; the account sheet's checklist in two columns from 560 wide and one below; the owner's sheet
// read-only.
#include "services/api_service.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"
#include "users_panel_state.h"

#include <QtTest/QTest>

namespace {

// A missing item counts as not shown, so a negated check passes whether the item was never created
// or is hidden. isVisible() also turns false when a parent is hidden.
bool staffViewShown(ViewHarness &view, const QString &name)
{
    QQuickItem *item = view.find(name);
    return item && item->isVisible();
}

} // namespace

// Each test builds its own ViewHarness, so no screen state passes between them, but the sandbox is
// reset once for the whole class, not before each test.
class TestUsersPanelView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { sandbox::reset(); }

    void rowsAndRoleCards()
    {
        ViewHarness view(sandbox::baseUrl(), QSize(1366, 768));
        runTask(view.scope().auth()->loaded());
        runTask(view.scope().auth()->login(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala")));
        QVERIFY2(view.load(QStringLiteral("settings")), qPrintable(view.lastError()));
        // Rows can arrive after load() returns, so this polls; the plain checks further down rely
        // on the wait.
        QTRY_VERIFY(view.find(QStringLiteral("staffUserRow_0")));
        QTRY_VERIFY(staffViewShown(view, QStringLiteral("roleCard_owner")));
        QVERIFY(staffViewShown(view, QStringLiteral("roleEdit_cashier")));
        // The cashier role can be edited but not deleted, and carries no custom pill.
        QVERIFY(!staffViewShown(view, QStringLiteral("roleDelete_cashier")));
        QVERIFY(!staffViewShown(view, QStringLiteral("roleCustomPill_cashier")));
        // The first account is the owner: "Sửa" but no "Xóa".
        QVERIFY(staffViewShown(view, QStringLiteral("staffEdit_0")));
        QVERIFY(!staffViewShown(view, QStringLiteral("staffDelete_0")));
        QVERIFY(staffViewShown(view, QStringLiteral("staffDelete_2")));
        // Dereferenced without a null check: the "Xóa" check just above has already shown that row
        // 2 exists.
        QCOMPARE(view.find(QStringLiteral("staffStatePill_2"))->property("text").toString(), QStringLiteral("Hoạt động"));
        // Kept last so that warnings raised by any step above fail the test.
        QVERIFY(view.takeWarnings().isEmpty());
    }

    void checklistColumns_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<bool>("twoColumns");
        QTest::newRow("1366") << 1366 << true;
        // The width is the window's, not the checklist's: a 560 window is expected to give one
        // column.
        QTest::newRow("560") << 560 << false;
    }
    void checklistColumns()
    {
        QFETCH(int, windowWidth);
        QFETCH(bool, twoColumns);
        ViewHarness view(sandbox::baseUrl(), QSize(windowWidth, 768));
        QVERIFY2(view.load(QStringLiteral("settings/user-form"), {{QStringLiteral("variant"), QStringLiteral("edit")}}),
                 qPrintable(view.lastError()));
        QTRY_VERIFY(staffViewShown(view, QStringLiteral("permission_0_sell")));
        // Positions are read and a click is sent further down, so the panel has to be at rest
        // first.
        QTRY_COMPARE(view.find(QStringLiteral("sideSheetPanel"))->x(), 0.0); // slid in
        QQuickItem *sell = view.find(QStringLiteral("permission_0_sell"));
        QQuickItem *pay = view.find(QStringLiteral("permission_0_pay"));
        QVERIFY(sell && pay);
        const double flowWidth = sell->parentItem()->width();
        // 8 is the gap between the columns: a flow 408 wide gives two items of 200.
        QCOMPARE(sell->width(), twoColumns ? (flowWidth - 8) / 2 : flowWidth);
        QCOMPARE(sell->y() == pay->y(), twoColumns); // side by side, or one under the other
        // One permission starts on and the other off, so the click below has to switch "discount"
        // on.
        QVERIFY(sell->property("checked").toBool());
        QVERIFY(!view.find(QStringLiteral("permission_0_discount"))->property("checked").toBool());
        // Scrolled to it first: one column runs below the window.
        QQuickItem *body = view.find(QStringLiteral("sideSheetBody"));
        QQuickItem *discount = view.find(QStringLiteral("permission_0_discount"));
        auto *content = body->property("contentItem").value<QQuickItem *>();
        // Mapping into the content item gives a position that doesn't depend on the current
        // scroll. Taking off 100 leaves the item 100 below the top of the body: at y 900, contentY
        // becomes 800.
        body->setProperty("contentY", discount->mapToItem(content, QPointF(0, 0)).y() - 100);
        QVERIFY(view.click(QStringLiteral("permission_0_discount")));
        QTRY_VERIFY(view.find(QStringLiteral("permission_0_discount"))->property("checked").toBool());
        QVERIFY(staffViewShown(view, QStringLiteral("permissionSelectAll")));
        // In the edit variant the username is locked while the checklist still takes clicks.
        QVERIFY(!view.find(QStringLiteral("userFormUsername"))->isEnabled());
        QVERIFY(view.takeWarnings().isEmpty());
    }

    void ownerSheetReadOnly()
    {
        ViewHarness view(sandbox::baseUrl(), QSize(1366, 768));
        QVERIFY2(view.load(QStringLiteral("settings/user-form"), {{QStringLiteral("variant"), QStringLiteral("owner")}}),
                 qPrintable(view.lastError()));
        QTRY_VERIFY(view.find(QStringLiteral("permissionEditorTitle")));
        QCOMPARE(view.find(QStringLiteral("permissionEditorTitle"))->property("text").toString(),
                 QStringLiteral("Phân quyền: Admin toàn quyền"));
        QVERIFY(!staffViewShown(view, QStringLiteral("permissionSelectAll")));
        // isEnabled() is also false when a parent is disabled, so these checks hold whether the
        // field itself or a container around it is locked.
        QVERIFY(!view.find(QStringLiteral("userFormRole"))->isEnabled());
        QVERIFY(!view.find(QStringLiteral("userFormActive"))->isEnabled());
        QVERIFY(!view.find(QStringLiteral("permission_0_sell"))->isEnabled());
        QVERIFY(view.takeWarnings().isEmpty());
    }
};

// The class has Q_OBJECT inside a .cpp, so its moc output must be included after the class
// definition.
QTEST_MAIN(TestUsersPanelView)
#include "tst_users_panel_view.moc"
