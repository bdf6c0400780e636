// ctest-label: integration
// A return tab on screen against the sandbox: the return panel takes the cart's place, the steps and
// the disposition toggle change the row, the refund and the button follow, the button is disabled
// with nothing to refund, and a sent return closes the tab and brings the cart back; beside the
// products at 1366 wide and under them when narrow.
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "retail_screen_state.h"
#include "services/api/pos_api.h"
#include "services/api/retail_api.h"
#include "services/api_service.h"
#include "support/json_test_util.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"
#include "utils/fmt.h"

#include <QQuickItem>
#include <QtTest/QTest>

namespace {

// A null item reads as an empty text, so a name that `find` does not resolve fails its comparison
// and shows the expected text instead of crashing the test.
QString returnsViewText(QQuickItem *item) { return item ? item->property("text").toString() : QString(); }

} // namespace

class TestRetailReturnsView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each data row as well, so both window sizes start from a reset
    // sandbox and can check out with the same `client_request_id`. The locale is set because the
    // expected texts are Vietnamese.
    void init()
    {
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
    }

    void theReturnPanelTakesTheCartsPlace_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366 wide") << QSize(1366, 768);
        QTest::newRow("narrow") << QSize(900, 900);
    }
    // Makes a real sale through the API first, then opens the screen and returns part of that bill
    // by clicking. The sale has to come first because the return tab is built from the bill's id
    // and its receipt items.
    void theReturnPanelTakesTheCartsPlace()
    {
        QFETCH(QSize, size);
        ViewHarness view(sandbox::baseUrl(), size);
        AuthProvider *session = view.scope().auth();
        runTask(session->loaded());
        runTask(session->login(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala")));
        Json counts = Json::object();
        runTask(view.api().pos().openShiftCounts(false, counts, 0, QStringLiteral("morning")));
        const Json sale = Json::parse(R"({"client_request_id":"sale-view",
            "items":[{"sku_id":"sku-cf-hat-250","qty":2},{"sku_id":"sku-tra-sen-hop","qty":1}],
            "payments":[{"method":"cash","amount":400000}]})");
        const QString bill = testjson::text(runTask(view.api().retail().retailCheckout(sale))["order_id"]);
        const Json receipt = runTask(view.api().getJson(QStringLiteral("/api/orders/") + bill + QStringLiteral("/receipt"),
                                                        QStringLiteral("receipt")));
        // The receipt's order decides the row numbers in the item names below: row 0 is the SKU
        // sold twice, row 1 the one sold once.
        QList<Json> lines;
        for (const Json &line : receipt["items"])
            lines.append(line);
        QVERIFY2(view.load(QStringLiteral("retail")), qPrintable(view.lastError()));
        auto *state = view.stateAs<RetailScreenState>();
        QVERIFY(ViewHarness::waitFor(state, "loading", false));
        QVERIFY(view.find(QStringLiteral("retailCartPane"))->isVisible());

        runTask(state->openReturnTabFor(bill, lines));
        // The pane may not exist yet when the task ends, so each try looks it up again and checks
        // it for null before asking whether it is visible.
        QTRY_VERIFY(view.find(QStringLiteral("retailReturnPane")) && view.find(QStringLiteral("retailReturnPane"))->isVisible());
        QVERIFY(!view.find(QStringLiteral("retailCartPane"))->isVisible());
        QCOMPARE(returnsViewText(view.find(QStringLiteral("retailReturnBill"))), QStringLiteral("Bill ") + bill);
        // Waiting for the second row's button means the rows are built before row 0 is read
        // without a wait.
        QTRY_VERIFY(view.find(QStringLiteral("returnPlus_1")));
        QCOMPARE(returnsViewText(view.find(QStringLiteral("returnCount_0"))), QStringLiteral("Đã bán 2 · Đã trả 0 · Còn 2"));
        QVERIFY(!view.find(QStringLiteral("retailReturnButton"))->isEnabled());

        // Plus stops at what is left.
        for (int i = 0; i < 3; ++i)
            QVERIFY(view.click(QStringLiteral("returnPlus_0")));
        // Three clicks with 2 left to return go 0, 1, 2, 2.
        QTRY_COMPARE(returnsViewText(view.find(QStringLiteral("returnQty_0"))), QStringLiteral("2"));
        QVERIFY(view.click(QStringLiteral("returnMinus_0")));
        QTRY_COMPARE(returnsViewText(view.find(QStringLiteral("returnQty_0"))), QStringLiteral("1"));
        QVERIFY(view.click(QStringLiteral("returnDamaged_0")));
        // The toggle is checked in the state's line, and waited for, before the totals are
        // compared at once.
        QTRY_COMPARE(state->returnLines().at(0)["disposition"], Json("damaged"));
        // One bag at 120000 is left selected after the minus, and row 1 was never raised, so the
        // refund is 1 × 120000. Marking the bag as damaged does not lower it.
        QCOMPARE(returnsViewText(view.find(QStringLiteral("retailReturnTotal"))), Fmt::money(120000));
        QCOMPARE(returnsViewText(view.find(QStringLiteral("retailReturnButton"))), QStringLiteral("Trả hàng  ") + Fmt::money(120000));
        QVERIFY(view.find(QStringLiteral("retailReturnButton"))->isEnabled());

        QVERIFY(view.click(QStringLiteral("retailReturnButton")));
        // The tab closes after the server's round trip, hence a limit longer than the default five
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!state->isReturnTab(), 10000);
        QTRY_VERIFY(view.find(QStringLiteral("retailCartPane"))->isVisible());
        QVERIFY(!view.find(QStringLiteral("retailReturnPane"))->isVisible());
        // One click must send exactly one return for this bill.
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/retail/") + bill + QStringLiteral("/return")).size(), 1);
        QVERIFY(view.takeWarnings().isEmpty());
    }
};

QTEST_MAIN(TestRetailReturnsView)
#include "tst_retail_returns_view.moc"
