// ctest-label: journey
// ctest-env: TZ=Asia/Ho_Chi_Minh
// The owner's back office when the network or the hand is quicker than the server: the dashboard's
// own connection dropped, and refused while a bill is paid, then back (the bill is counted without a
// reload by hand); an expense saved by a double press while the server is slow, and one whose reply
// was lost, corrected and saved again (each recorded once, the second holding the correction); the
// report export refused by the server (said plainly, no file opened). Each step leaves
// build/journey/month-faults-NN-<step>.png.
#include "owner_steps.h"

#include <QtTest/QTest>

using namespace backoffice;

namespace {

// The day's expenses at Sala paid to this payee, as the server holds them.
QList<Json> faultExpensesOf(const QString &payee)
{
    const Json listed = owner::managerGet(QStringLiteral("/api/expenses"));
    QList<Json> out;
    for (const Json &e : listed.value("expenses", Json::array()))
        if (qstr(e.value("payee_name", std::string())) == payee)
            out.append(e);
    return out;
}
int faultExpensesTo(const QString &payee) { return int(faultExpensesOf(payee).size()); }

} // namespace

class TestJourneyOwnerMonthFaults : public QObject, protected Steps
{
    Q_OBJECT

private Q_SLOTS:
    void ownersBackOfficeSurvivesTrouble()
    {
        sandbox::reset();
        JourneyApp app(QStringLiteral("month-faults-"), QSize(1366, 768));
        QVERIFY(app.started());
        QVERIFY(signInAsOwner(app));
        QVERIFY(app.tap(QStringLiteral("tile_admin")));
        QTRY_COMPARE_WITH_TIMEOUT(owner::kpiValue(app, 1), QStringLiteral("0"), 15000);
        // The dashboard's own connection is up: its first events would otherwise be the ones missed.
        QTRY_VERIFY_WITH_TIMEOUT(owner::dashboardConnected(), 10000);

        // Every connection dropped, and new ones refused while a bill is paid: its event reaches
        // nobody. Once the server takes connections again the dashboard counts the bill.
        journey::control(QStringLiteral("socket-config"), {{"reject", "server restarting"}});
        journey::control(QStringLiteral("sockets/disconnect"));
        QTRY_VERIFY_WITH_TIMEOUT(sandbox::request("GET", QStringLiteral("/__sandbox/sockets")).json.empty(), 10000);
        journey::control(QStringLiteral("day/sales"), {{"branch", "sala"}, {"count", 1}});
        QVERIFY(app.shot(QStringLiteral("dashboard-offline")));
        QCOMPARE(owner::kpiValue(app, 1), QStringLiteral("0"));
        journey::control(QStringLiteral("socket-config"), Json::object());
        QTRY_COMPARE_WITH_TIMEOUT(owner::kpiValue(app, 1), QStringLiteral("1"), 30000);
        QVERIFY(app.shot(QStringLiteral("dashboard-resumed")));
        // And it keeps listening: the next bill is counted too.
        journey::control(QStringLiteral("day/sales"), {{"branch", "sala"}, {"count", 1}});
        QTRY_COMPARE_WITH_TIMEOUT(owner::kpiValue(app, 1), QStringLiteral("2"), 15000);

        // The report export refused: said plainly, and nothing is opened.
        auto caught = std::make_shared<owner::CaughtFiles>();
        Machine::setDefaultHandler(caught);
        QVERIFY(app.tap(QStringLiteral("reportsButton")));
        QVERIFY(app.tap(QStringLiteral("reportTile_sales_by_item"), 15000));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("sectionRow_0")), 15000);
        sandbox::scriptReply("GET", QStringLiteral("/api/reports/export"), {{"error", "Máy chủ báo cáo đang bận"}}, 0, 503);
        QVERIFY(app.tap(QStringLiteral("export_xlsx")));
        QTRY_VERIFY_WITH_TIMEOUT(app.textShown(QStringLiteral("Không xuất được")), 15000);
        QVERIFY(app.shot(QStringLiteral("export-failed")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.prop(QStringLiteral("export_xlsx"), "busy").toBool(), 10000);
        QVERIFY(caught->paths.isEmpty());
        // The next press works.
        QTRY_VERIFY_WITH_TIMEOUT(app.prop(QStringLiteral("export_xlsx"), "enabled").toBool(), 10000);
        QVERIFY(app.tap(QStringLiteral("export_xlsx")));
        QTRY_COMPARE_WITH_TIMEOUT(caught->paths.size(), 1, 15000);
        QCOMPARE(sandbox::logged("GET", QStringLiteral("/api/reports/export")).size(), 2);
        Machine::setDefaultHandler(nullptr);

        // An expense saved with a double press while the server is slow: one is recorded.
        QVERIFY(owner::backToLauncher(app));
        QVERIFY(owner::openModule(app, QStringLiteral("tile_expenses"), QStringLiteral("expensesScreen")));
        QVERIFY(app.tap(QStringLiteral("addExpenseButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("expenseFormDialog")), 10000);
        QVERIFY(app.tap(QStringLiteral("formSource_direct")));
        QVERIFY(app.type(QStringLiteral("amountField"), QStringLiteral("450000")));
        QVERIFY(app.type(QStringLiteral("payeeField"), QStringLiteral("Gas Phú Mỹ")));
        sandbox::delayRoute("POST", QStringLiteral("/api/expenses"), 1500);
        {
            QQuickItem *save = app.find(QStringLiteral("saveButton"));
            const QPoint at = save->mapToScene(QPointF(save->width() / 2, save->height() / 2)).toPoint();
            QTest::mouseClick(app.window(), Qt::LeftButton, {}, at);
            QTest::mouseClick(app.window(), Qt::LeftButton, {}, at);
        }
        QVERIFY(app.shot(QStringLiteral("expense-double-press")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("expenseFormDialog")), 10000);
        QCOMPARE(faultExpensesTo(QStringLiteral("Gas Phú Mỹ")), 1);
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/expenses")).size(), 1);

        // The reply of a save lost: the form says the outcome is unknown and keeps what was typed; the
        // amount corrected, the next press repeats the lost request under its key first, then sends the
        // correction as an edit of the expense it made: one expense, holding the correction.
        QVERIFY(app.tap(QStringLiteral("addExpenseButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("expenseFormDialog")), 10000);
        QVERIFY(app.tap(QStringLiteral("formSource_direct")));
        QVERIFY(app.type(QStringLiteral("amountField"), QStringLiteral("90000")));
        QVERIFY(app.type(QStringLiteral("payeeField"), QStringLiteral("Giấy in bill")));
        sandbox::script({{"method", "POST"}, {"path", "/api/expenses"}, {"drop_reply", true}});
        QVERIFY(app.tap(QStringLiteral("saveButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.textOf(QStringLiteral("formMessage")).startsWith(QStringLiteral("Chưa rõ khoản chi")), 15000);
        QCOMPARE(faultExpensesTo(QStringLiteral("Giấy in bill")), 1);
        QVERIFY(app.shot(QStringLiteral("expense-reply-lost")));
        QVERIFY(app.type(QStringLiteral("amountField"), QStringLiteral("95000")));
        QVERIFY(app.tap(QStringLiteral("saveButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("expenseFormDialog")), 10000);
        QCOMPARE(faultExpensesTo(QStringLiteral("Giấy in bill")), 1);
        QCOMPARE(faultExpensesOf(QStringLiteral("Giấy in bill")).first().value("amount", 0), 95000);
        {
            const QList<Json> sent = sandbox::logged("POST", QStringLiteral("/api/expenses"));
            QVERIFY(sent.size() >= 3);
            const auto keyOf = [](const Json &entry) {
                const Json headers = entry.value("headers", Json::object());
                return headers.value("idempotency-key", headers.value("x-idempotency-key", std::string()));
            };
            QVERIFY(!keyOf(sent.last()).empty());
            QCOMPARE(keyOf(sent.last()), keyOf(sent[sent.size() - 2]));
        }
        QVERIFY(app.shot(QStringLiteral("expenses")));
        QCOMPARE(app.takeWarnings(), QStringList());
        QVERIFY(owner::backToLauncher(app));
    }
};

QTEST_MAIN(TestJourneyOwnerMonthFaults)
#include "tst_journey_owner_month_faults.moc"
