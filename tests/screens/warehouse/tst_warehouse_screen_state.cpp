// ctest-label: integration
// The warehouse screen's state against the sandbox, as Sala's storekeeper: the first warehouse and
// its four lists, retail and kitchen stock, the join of the four reads (one failing keeps every
// list, says why and retries the right load), a late reply for a warehouse left behind, ids sent
// encoded, the filters and columns across warehouses, and the features.
#include "l10n.h"
#include "services/api/warehouse_api.h"
#include "services/api_service.h"
#include "support/sandbox.h"
#include "support/sandbox_sign_in.h"
#include "ui/app_shell.h"
#include "utils/json_read.h"
#include "warehouse_screen_methods.h"
#include "warehouse_screen_state.h"

#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

// Keeps the order of the rows, which lets the tests check which record comes first.
QStringList stateIdsOf(const QList<Json> &rows)
{
    QStringList ids;
    for (const Json &row : rows)
        ids << whS(at(row, "id"));
    return ids;
}

// "METHOD url" of every logged request, query included.
QStringList urlLines()
{
    // Reads the log anew at each call, so a list taken earlier does not show requests sent since.
    QStringList out;
    for (const Json &r : sandbox::requests())
        out << whS(at(r, "method")) + QLatin1Char(' ') + whS(at(r, "url"));
    return out;
}

} // namespace

// QObject has to stay the first base, as moc requires. The API, the shell and the signed-in scope
// are used here as members of the other base; m_state is made anew by each test through opened().
class TestWarehouseScreenState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    std::unique_ptr<WarehouseScreenState> m_state;

    // Builds the screen's state and returns once its first load has ended, whether it worked or
    // failed. Replies scripted for that first load must therefore be set before this call.
    WarehouseScreenState &opened()
    {
        m_state = std::make_unique<WarehouseScreenState>(m_api->warehouse(), *m_shell);
        // Listens before start(), so an end of loading signalled early is not missed.
        QSignalSpy done(m_state.get(), &WarehouseScreenState::loadFinished);
        m_state->start();
        // Stops the whole run, because QVERIFY returns without a value and cannot be used in a
        // function that has to return a reference.
        if (!done.wait(15000))
            qFatal("the first load never ended");
        return *m_state;
    }
    // Waits for `n` more loads to end.
    static bool settles(WarehouseScreenState &state, int n, const std::function<void()> &act)
    {
        // The spy is made before the action runs and so counts only loads ending from here on,
        // including one that ends during the action itself.
        QSignalSpy done(&state, &WarehouseScreenState::loadFinished);
        act();
        // Each wait returns as soon as a load ends, or after half a second; 40 rounds give about
        // 20 seconds before the test fails.
        for (int i = 0; i < 40 && done.size() < n; ++i)
            done.wait(500);
        return done.size() >= n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        useSandboxHome();
        L10n::setLocale(QStringLiteral("vi"));
        signInAtSandbox(QStringLiteral("kho.nam"), QStringLiteral("7531"));
    }
    // Runs before each test. The login comes after the reset, and the log is emptied last, so that
    // urlLines() shows the screen's own requests and not those of signing in.
    void init()
    {
        sandbox::reset();
        runTask(m_scope->auth()->login(QStringLiteral("kho.nam"), QStringLiteral("7531"), QStringLiteral("sala")));
        sandbox::clearRequests();
    }
    // Runs after a failed test too, so no state with replies still pending is alive when the next
    // test resets the sandbox.
    void cleanup() { m_state.reset(); }
    void cleanupTestCase() { releaseSignIn(); }

    void opensOnTheFirstWarehouseWithItsFourLists()
    {
        auto &state = opened();
        QCOMPARE(state.currentWarehouseId(), QStringLiteral("wh-sala"));
        QVERIFY(state.retail());
        QCOMPARE(state.bodyView(), QStringLiteral("stock"));
        QCOMPARE(state.stockRecords().size(), 16);
        QCOMPARE(state.stockRows()->count(), 16);
        QVERIFY(state.lots()->count() > 0);
        QCOMPARE(state.documents()->count(), 7);
        // The upper bound is the limit sent in the request below, limit=80.
        QVERIFY(state.movements()->count() > 0 && state.movements()->count() <= 80);
        QCOMPARE(state.warehouses().size(), 3);
        QVERIFY(state.warehouses().at(0).toMap().value("selected").toBool());
        const QStringList lines = urlLines();
        for (const char *line : {"GET /api/skus?warehouse_id=wh-sala", "GET /api/warehouse/lots?warehouse_id=wh-sala",
                                 "GET /api/movements?limit=80&warehouse_id=wh-sala",
                                 "GET /api/warehouse/documents?warehouse_id=wh-sala"})
            QVERIFY2(lines.contains(QString::fromUtf8(line)), line);
    }

    void kitchenStockComesFromTheInventory()
    {
        auto &state = opened();
        // One load ends per switch, not one per list: the four reads are joined before
        // loadFinished is sent.
        QVERIFY(settles(state, 1, [&] { state.selectWarehouse(QStringLiteral("wh-sala-bep")); }));
        QVERIFY(!state.retail());
        QVERIFY(!state.showPreTax() && !state.showVat() && !state.showBrand());
        QCOMPARE(stateIdsOf(state.stockRecords()).first(), QStringLiteral("ing-ca-phe"));
        QVERIFY(urlLines().contains(QStringLiteral("GET /api/inventory?warehouse_id=wh-sala-bep")));
    }

    // One read failing keeps all four lists and offers the load that failed again.
    void oneFailingReadKeepsEveryList_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("stock") << "/api/skus";
        QTest::newRow("lots") << "/api/warehouse/lots";
        QTest::newRow("movements") << "/api/movements";
        QTest::newRow("documents") << "/api/warehouse/documents";
    }
    void oneFailingReadKeepsEveryList()
    {
        QFETCH(QString, path);
        auto &state = opened();
        // Taken before the failure, as the number to compare with afterwards.
        const int lots = state.lots()->count();
        // Scripted after opening, so the first load fills the lists and only the reload meets the
        // 503. The retry below is answered normally again, without another reset.
        sandbox::scriptReply("GET", path, Json{{"error", "Máy chủ đang bảo trì"}}, 0, 503);
        QVERIFY(settles(state, 1, [&] { state.reloadWarehouse(); }));
        QCOMPARE(state.bodyView(), QStringLiteral("error"));
        // The text sent by the server is put in brackets after the screen's own sentence.
        QCOMPARE(state.errorMessage(), QStringLiteral("Không tải được dữ liệu kho (Máy chủ đang bảo trì)"));
        QCOMPARE(state.stockRecords().size(), 16);
        QCOMPARE(state.lots()->count(), lots);
        QCOMPARE(state.documents()->count(), 7);
        // The retry reads the warehouse's lists again, not the warehouse list.
        sandbox::clearRequests();
        QVERIFY(settles(state, 1, [&] { state.retry(); }));
        QCOMPARE(state.bodyView(), QStringLiteral("stock"));
        QCOMPARE(state.errorText(), QString());
        QVERIFY(!urlLines().contains(QStringLiteral("GET /api/warehouses")));
    }

    void noWarehouseListSaysSoAndRetriesAll()
    {
        // Set before opened(), because the list of warehouses is the first thing the screen reads.
        sandbox::scriptReply("GET", QStringLiteral("/api/warehouses"), Json{{"error", "Hết giờ"}}, 0, 500);
        auto &state = opened();
        QCOMPARE(state.bodyView(), QStringLiteral("error"));
        QCOMPARE(state.errorMessage(), QStringLiteral("Không tải được kho (Hết giờ)"));
        // Here the retry starts from the warehouse list and goes on to the four lists, and still
        // ends as one load.
        QVERIFY(settles(state, 1, [&] { state.retry(); }));
        QCOMPARE(state.currentWarehouseId(), QStringLiteral("wh-sala"));
        QCOMPARE(state.bodyView(), QStringLiteral("stock"));
    }

    // A quick switch: the grocery store's slow reply must never land under the kitchen's pill.
    void aLateReplyForAWarehouseLeftBehindIsDropped()
    {
        auto &state = opened();
        // Only the stock route of retail stores is slowed, and only after opening. The kitchen
        // reads its stock from the inventory route, so its reply overtakes the slow one.
        sandbox::delayRoute("GET", QStringLiteral("/api/skus"), 1500);
        // Waits for both loads to end. With only one, the checks below could run before the slow
        // reply had arrived and would prove nothing.
        QVERIFY(settles(state, 2, [&] {
            state.selectWarehouse(QStringLiteral("wh-sala-tap-hoa"));
            // The first request must really be on its way before the second switch; otherwise
            // there might be no late reply to drop.
            QTRY_VERIFY(urlLines().contains(QStringLiteral("GET /api/skus?warehouse_id=wh-sala-tap-hoa")));
            state.selectWarehouse(QStringLiteral("wh-sala-bep"));
        }));
        QCOMPARE(state.currentWarehouseId(), QStringLiteral("wh-sala-bep"));
        // The kitchen has 6 records and the grocery store 240, so a late reply that got through
        // would show here at once.
        QCOMPARE(state.stockRecords().size(), 6);
        QCOMPARE(stateIdsOf(state.stockRecords()).first(), QStringLiteral("ing-ca-phe"));
        for (const Json &lot : state.lotRecords())
            QCOMPARE(whS(at(lot, "warehouse_id")), QStringLiteral("wh-sala-bep"));
        // The load that was dropped must not leave the screen marked as loading.
        QVERIFY(!state.loading());
    }

    void idsGoIntoRequestsEncoded()
    {
        // The id holds a slash, a blank and an ampersand, which have to go out as %2F, %20 and
        // %26. A bare ampersand would end the value and start another parameter. Its kitchen type
        // sends the stock read to the inventory.
        const Json listed = Json::array({Json{{"id", "kho/1 &x"}, {"name", "Kho lạ"}, {"type", "kitchen"}}});
        sandbox::scriptReply("GET", QStringLiteral("/api/warehouses"), listed);
        sandbox::scriptReply("GET", QStringLiteral("/api/inventory"), Json::array());
        auto &state = opened();
        QCOMPARE(state.currentWarehouseId(), QStringLiteral("kho/1 &x"));
        const QStringList lines = urlLines();
        QVERIFY2(lines.contains(QStringLiteral("GET /api/inventory?warehouse_id=kho%2F1%20%26x")), qPrintable(lines.join('\n')));
        QVERIFY(lines.contains(QStringLiteral("GET /api/movements?limit=80&warehouse_id=kho%2F1%20%26x")));
    }

    void noWarehouseAtAllReadsWithoutAFilter()
    {
        sandbox::scriptReply("GET", QStringLiteral("/api/warehouses"), Json::array());
        auto &state = opened();
        // An empty id leaves the parameter out altogether, instead of sending warehouse_id with no
        // value. With no warehouse the screen is not retail, so the stock is read from the
        // inventory.
        QCOMPARE(state.currentWarehouseId(), QString());
        QVERIFY(!state.retail());
        const QStringList lines = urlLines();
        QVERIFY2(lines.contains(QStringLiteral("GET /api/inventory")), qPrintable(lines.join('\n')));
        QVERIFY(lines.contains(QStringLiteral("GET /api/movements?limit=80")));
        QVERIFY(lines.contains(QStringLiteral("GET /api/warehouse/documents")));
    }

    void filtersStayAcrossWarehousesAndClear()
    {
        auto &state = opened();
        QVERIFY(settles(state, 1, [&] { state.selectWarehouse(QStringLiteral("wh-sala-tap-hoa")); }));
        QCOMPARE(state.stockRows()->count(), 240);
        // The sidebar's VAT values: the rate-less first, counts over every item.
        const QVariantList vats = state.vatOptions();
        // The first option is the one that clears the choice, so the real values start at position
        // 1.
        QCOMPARE(vats.at(0).toMap().value("label").toString(), QStringLiteral("Tất cả"));
        QCOMPARE(vats.at(1).toMap().value("value").toString(), QStringLiteral("KCT"));
        state.chooseFilter(QStringLiteral("category"), QStringLiteral("Sữa"));
        const int milk = state.filteredCount();
        QVERIFY(milk > 0 && milk < 240);
        QVERIFY(state.anyFilter());
        state.setSearchText(QStringLiteral("vinamilk"));
        // The search works on top of the chosen category, so fewer rows are left than with the
        // category alone.
        QVERIFY(state.filteredCount() < milk);
        // The kitchen has no such category: its table is empty, and clearing brings it back.
        QVERIFY(settles(state, 1, [&] { state.selectWarehouse(QStringLiteral("wh-sala-bep")); }));
        QCOMPARE(state.filteredCount(), 0);
        // The search text and the sidebar filters are cleared by separate calls, and both have to
        // go before all 6 kitchen items are listed again.
        state.setSearchText(QString());
        state.resetFilters();
        QCOMPARE(state.filteredCount(), 6);
        QVERIFY(!state.anyFilter());
    }

    void columnsShowOnlyWhereTheyApply()
    {
        auto &state = opened();
        // The starting set in a retail store: the three price and tax columns on, brand and
        // created off.
        QVERIFY(state.showPreTax() && state.showVat() && state.showAfterTax() && !state.showBrand() && !state.showCreated());
        state.setColumn(QStringLiteral("brand"), true);
        state.setColumn(QStringLiteral("created"), true);
        state.setColumn(QStringLiteral("vat"), false);
        QVERIFY(state.showBrand() && state.showCreated() && !state.showVat());
        // The choices are kept over the switch; what is shown depends on the choice and on the
        // kind of store together.
        QVERIFY(settles(state, 1, [&] { state.selectWarehouse(QStringLiteral("wh-sala-bep")); }));
        // A kitchen store shows no brand or price columns, but the created date still.
        QVERIFY(!state.showBrand() && !state.showPreTax() && state.showCreated());
    }

    void featuresAndTheSupplierPage()
    {
        auto &state = opened();
        state.selectFeature(QStringLiteral("lots"));
        QCOMPARE(state.bodyView(), QStringLiteral("lots"));
        state.selectFeature(QStringLiteral("transfer"));
        QCOMPARE(state.bodyView(), QStringLiteral("page"));
        QCOMPARE(state.pageKey(), QStringLiteral("transfer"));
        QCOMPARE(state.pageTitle(), QStringLiteral("Chuyển hàng"));
        // Suppliers open over the screen (the view test follows the page); the transfer page stays chosen.
        state.selectFeature(QStringLiteral("suppliers"));
        // The feature remains what it was before, so closing the suppliers leaves the user on the
        // transfer page.
        QCOMPARE(state.feature(), QStringLiteral("transfer"));
        // An unknown key is not refused: the body falls back to the stock.
        state.selectFeature(QStringLiteral("nope"));
        QCOMPARE(state.bodyView(), QStringLiteral("stock"));
    }
};

QTEST_MAIN(TestWarehouseScreenState)
#include "tst_warehouse_screen_state.moc"
