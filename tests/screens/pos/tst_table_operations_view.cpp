// ctest-label: integration
// The bill's buttons on the POS screen against the sandbox, through the real dialogs: moving a bill
// with the table picker, splitting lines off into the shared checkout dialog, and the pay button.
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/pos_provider.h"
#include "providers/root_scope.h"
#include "services/api/pos_api.h"
#include "services/api_service.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"
#include "ui/app_shell.h"

#include <QQuickItem>
#include <QtQuickTest/quicktest.h>
#include <QtTest/QTest>

namespace {

// Saves three lines on a table and sends them to the kitchen.
void opsViewOrderOn(ViewHarness &view, const QString &tableId)
{
    Json items = Json::array();
    items.push_back({{"menu_item_id", "m-cf-den"}, {"qty", 1}, {"note", ""}, {"mods", Json::array()}});
    items.push_back({{"menu_item_id", "m-tra-dao"}, {"qty", 2}, {"note", ""}, {"mods", Json::array()}});
    items.push_back({{"menu_item_id", "m-banh-mi"}, {"qty", 1}, {"note", ""}, {"mods", Json::array()}});
    const Json order = runTask(view.api().pos().createOrUpdateOrder(
        {{"table_id", sstr(tableId)}, {"source", "cashier"}, {"items", items}}));
    runTask(view.api().pos().confirmOrderItems(qstr(order["id"].get<std::string>())));
}

} // namespace

class TestTableOperationsView : public QObject
{
    Q_OBJECT

    // A signed-in cashier with an open shift, the screen on top and the bill of A3 open.
    std::unique_ptr<ViewHarness> openBill()
    {
        auto view = std::make_unique<ViewHarness>(sandbox::baseUrl(), QSize(1440, 900));
        AuthProvider *session = view->scope().auth();
        runTask(session->loaded());
        runTask(session->login(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala")));
        Json counts = Json::object();
        runTask(view->api().pos().openShiftCounts(false, counts, 1000000, QStringLiteral("morning")));
        opsViewOrderOn(*view, QStringLiteral("t-a3"));
        if (!view->load(QStringLiteral("pos")))
            qWarning() << view->lastError();
        return view;
    }

private Q_SLOTS:
    void init()
    {
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
    }

    void moveWithThePicker()
    {
        auto view = openBill();
        QTRY_VERIFY(view->find(QStringLiteral("tableCard_A3")));
        QVERIFY(view->click(QStringLiteral("tableCard_A3")));
        QTRY_VERIFY(view->find(QStringLiteral("billLine_2")));
        QVERIFY(view->click(QStringLiteral("moveTable")));
        QTRY_VERIFY(view->find(QStringLiteral("tablePickerDialog")));
        // "A1" sorts first among the free tables.
        QTRY_VERIFY(view->find(QStringLiteral("table_0")));
        QVERIFY(view->click(QStringLiteral("table_0")));
        QTRY_COMPARE(view->shell().messenger().title(), QStringLiteral("Đã chuyển bàn A3 sang A1."));
        QTRY_VERIFY(!view->find(QStringLiteral("tablePickerDialog")));
        QCOMPARE(view->scope().pos()->selectedTable()->code, QStringLiteral("A1"));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    void splitIntoTheCheckoutDialog()
    {
        auto view = openBill();
        QTRY_VERIFY(view->find(QStringLiteral("tableCard_A3")));
        QVERIFY(view->click(QStringLiteral("tableCard_A3")));
        QTRY_VERIFY(view->find(QStringLiteral("billLine_2")));
        const QString original = *view->scope().pos()->activeOrderId();
        QVERIFY(view->click(QStringLiteral("splitBill")));
        QTRY_VERIFY(view->find(QStringLiteral("splitItemsDialog")));
        QTRY_VERIFY(view->find(QStringLiteral("line_1")));
        QVERIFY(view->click(QStringLiteral("line_1")));
        QTRY_VERIFY(view->find(QStringLiteral("splitButton"))->isEnabled());
        QVERIFY(view->click(QStringLiteral("splitButton")));
        // The checkout of the split-off order.
        QTRY_VERIFY(view->find(QStringLiteral("checkoutDialog")));
        QVERIFY(!view->find(QStringLiteral("splitItemsDialog")));
        QVERIFY(*view->scope().pos()->activeOrderId() != original);
        QCOMPARE(view->scope().pos()->cartCount(), 1);
        QVERIFY(view->click(QStringLiteral("checkoutCloseButton")));
        QTRY_VERIFY(!view->find(QStringLiteral("checkoutDialog")));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    void payOpensTheCheckoutDialog()
    {
        auto view = openBill();
        QTRY_VERIFY(view->find(QStringLiteral("tableCard_A3")));
        QVERIFY(view->click(QStringLiteral("tableCard_A3")));
        QTRY_VERIFY(view->find(QStringLiteral("billLine_2")));
        // The footer is whole: the pay button is in reach without scrolling.
        QVERIFY(!view->find(QStringLiteral("billFooter"))->property("interactive").toBool());
        QQuickItem *pay = view->find(QStringLiteral("payButton"));
        QVERIFY(view->click(QStringLiteral("payButton")));
        // The press landed: the button waits for the checkout, which first saves and reloads the bill.
        QVERIFY(!pay->isEnabled());
        QTRY_VERIFY2_WITH_TIMEOUT(view->find(QStringLiteral("checkoutDialog")),
                                  qPrintable(view->shell().messenger().title()), 10000);
        QVERIFY(view->click(QStringLiteral("checkoutCloseButton")));
        QTRY_VERIFY(!view->find(QStringLiteral("checkoutDialog")));
        // Left without paying: the bill stays, the pay button is back.
        QTRY_VERIFY(view->find(QStringLiteral("payButton"))->isEnabled());
        QVERIFY(view->scope().pos()->selectedTable());
        QCOMPARE(view->takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestTableOperationsView)
#include "tst_table_operations_view.moc"
