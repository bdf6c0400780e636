// ctest-label: integration
// The management screen's state against the sandbox, as Sala's manager: the private "admin"
// connection (its parameters, its address never logged, its guard against repeats, what raises the
// refresh counter, closing it), a sale at another till moving the KPI cards within one refresh, a
// burst of events costing few reloads, and the dashboard's loads (the first failing, a later one
// failing, the figures laid out).
#include "dashboard_tab_state.h"
#include "l10n.h"
#include "management_screen_state.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "realtime_client.h"
#include "services/api/pos_api.h"
#include "services/api_service.h"
#include "services/local_store.h"
#include "support/log_capture.h"
#include "support/sandbox.h"
#include "support/sandbox_sign_in.h"
#include "ui/app_shell.h"
#include "utils/fmt.h"
#include "utils/json_read.h"
#include "widgets/frame/frame_rules.h"

#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

QString mgmtKpiValue(const DashboardTabState &tab, int i)
{
    return tab.kpis().value(i).toMap().value(QStringLiteral("value")).toString();
}

int mgmtDashboardGets()
{
    return int(sandbox::logged("GET", QStringLiteral("/api/dashboard")).size());
}

// The sockets of the sandbox whose device is "admin".
QList<Json> mgmtAdminSockets()
{
    QList<Json> out;
    for (const Json &s : sandbox::request("GET", QStringLiteral("/__sandbox/sockets")).json) {
        const Json &auth = at(s, "auth");
        const Json &query = at(s, "query");
        if (textOf(query, "device") == u"admin" || textOf(auth, "device") == u"admin")
            out.append(s);
    }
    return out;
}

} // namespace

class TestManagementScreenState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    std::unique_ptr<ManagementScreenState> m_screen;

    ManagementScreenState &opened()
    {
        AuthProvider *session = m_scope->auth();
        auto where = [session] {
            return ManagementConnection{session->serverUrl(), session->branchId(), session->token().value_or(QString())};
        };
        m_screen = std::make_unique<ManagementScreenState>(m_api->management(), *m_shell, where);
        QSignalSpy done(m_screen->dashboard(), &DashboardTabState::loadFinished);
        m_screen->start();
        if (!done.wait(15000))
            qFatal("the first load never ended");
        return *m_screen;
    }

private Q_SLOTS:
    void initTestCase()
    {
        useSandboxHome();
        L10n::setLocale(QStringLiteral("vi"));
        signInAtSandbox(QStringLiteral("quanly.hoa"), QStringLiteral("8642"));
    }
    void init()
    {
        sandbox::reset();
        runTask(m_scope->auth()->login(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala")));
        sandbox::clearRequests();
    }
    void cleanup() { m_screen.reset(); }
    void cleanupTestCase() { releaseSignIn(); }

    // The private connection: role "admin", the session's branch and token; its address (the token
    // in its query) is never written to the log; closing the screen closes it.
    void privateConnectionOpensAsAdminAndClosesWithTheScreen()
    {
        auto log = std::make_unique<LogCapture>();
        ManagementScreenState &screen = opened();
        QTRY_VERIFY_WITH_TIMEOUT(screen.realtime().connected(), 15000);
        const QStringList logLines = log->lines();
        log.reset();

        const QList<Json> sockets = mgmtAdminSockets();
        QCOMPARE(sockets.size(), 1);
        const Json &query = at(sockets.first(), "query");
        QCOMPARE(textOf(query, "branch"), QStringLiteral("sala"));
        const QString token = m_scope->auth()->token().value_or(QString());
        QVERIFY(!token.isEmpty());
        QCOMPARE(textOf(query, "token"), token);
        for (const QString &line : logLines)
            QVERIFY2(!line.contains(token), qPrintable(line));

        m_screen.reset();
        QTRY_VERIFY_WITH_TIMEOUT(mgmtAdminSockets().isEmpty(), 10000);
    }

    // What raises the counter: every accepted event, a resync request and a completed resume; not a
    // connection failure, not a repeat the connection's guard drops, nothing once the screen closed.
    void refreshCounterRaises_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<int>("raises");
        QTest::newRow("payment") << QStringLiteral("payment:done") << 1;
        QTest::newRow("resync") << QStringLiteral("realtime:resync_required") << 1;
        QTest::newRow("resumed") << QStringLiteral("realtime:resume_complete") << 1;
        QTest::newRow("connect error") << QStringLiteral("connect_error") << 0;
    }
    void refreshCounterRaises()
    {
        QFETCH(QString, event);
        QFETCH(int, raises);
        ManagementScreenState &screen = opened();
        screen.onRealtimeEvent(event);
        QCOMPARE(screen.refreshCount(), raises);
    }

    void aRepeatedEventRaisesOnceAndReloadsSilently()
    {
        ManagementScreenState &screen = opened();
        QTRY_VERIFY_WITH_TIMEOUT(screen.realtime().connected(), 15000);
        QSignalSpy view(screen.dashboard(), &DashboardTabState::viewChanged);
        QSignalSpy loaded(screen.dashboard(), &DashboardTabState::loadFinished);
        const Json rt = {{"event_id", "mgmt-ev-1"}, {"entity", "stats"}, {"version", 1}};
        sandbox::emitEvent({{"event", "stats:dirty"}, {"branch", "sala"}, {"payload", Json::object()}, {"rt", rt}});
        sandbox::emitEvent({{"event", "stats:dirty"}, {"branch", "sala"}, {"payload", Json::object()}, {"rt", rt}});
        // An event of another branch never reaches this connection.
        sandbox::emitEvent({{"event", "payment:done"}, {"branch", "q1"}, {"payload", Json::object()}});
        QTRY_COMPARE_WITH_TIMEOUT(screen.refreshCount(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 10000);
        QCOMPARE(screen.refreshCount(), 1);
        // Silent: the dashboard stayed on screen throughout, without the progress of a load.
        QCOMPARE(view.size(), 0);
        QCOMPARE(screen.dashboard()->view(), QStringLiteral("dashboard"));
        QVERIFY(!screen.dashboard()->loading());
    }

    // A sale at another till (a second app against the same server): the private connection hears it
    // and the KPI cards show it after that one refresh, without a load by hand.
    void aSaleAtATillMovesTheKpiCards()
    {
        ManagementScreenState &screen = opened();
        QTRY_VERIFY_WITH_TIMEOUT(screen.realtime().connected(), 15000);
        DashboardTabState &tab = *screen.dashboard();
        QCOMPARE(mgmtKpiValue(tab, 0), Fmt::money(0));
        QCOMPARE(mgmtKpiValue(tab, 1), QStringLiteral("0"));

        QTemporaryDir tillHome;
        LocalStore tillStore(tillHome.filePath(QStringLiteral("preferences.json")));
        ApiService tillApi(sandbox::baseUrl(), std::nullopt, std::nullopt);
        RootScope till(&tillApi, &tillStore);
        runTask(till.auth()->loaded());
        runTask(till.auth()->login(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala")));
        runTask(tillApi.pos().openShiftCounts(true, Json{{"500000", 2}}, 1000000, QStringLiteral("morning")));
        const Json order = runTask(tillApi.pos().createOrUpdateOrder(Json::parse(R"({"table_id":"t-a5","source":"cashier",
            "items":[{"menu_item_id":"m-pho-bo","qty":2,"note":"","mods":[]},{"menu_item_id":"m-cf-sua","qty":1,"note":"","mods":[]}]})")));
        const QString orderId = textOf(order, "id");
        runTask(tillApi.pos().confirmOrderItems(orderId));
        const int ticksBefore = screen.refreshCount();
        const Json paid = runTask(tillApi.pos().payOrder(orderId, Json::parse(
            R"({"lines":[{"method":"cash","amount":500000,"reference":""}],"idempotency_key":"mgmt-sale-1"})")));
        const double total = mgmtNum(at(paid, "total")).toDouble();
        QVERIFY(total > 0);

        QTRY_COMPARE_WITH_TIMEOUT(mgmtKpiValue(tab, 0), Fmt::money(total), 15000);
        QCOMPARE(mgmtKpiValue(tab, 1), QStringLiteral("1"));
        QCOMPARE(mgmtKpiValue(tab, 2), Fmt::money(total));
        QVERIFY(screen.refreshCount() > ticksBefore);
        QCOMPARE(tab.topItems()->count(), 2);
        QCOMPARE(tab.methodRows().size(), 1);
        QCOMPARE(tab.methodRows().first().toMap().value(QStringLiteral("fraction")).toDouble(), 1.0);
    }

    // The first connection raises nothing; one back after a loss does, since what was sent meanwhile
    // never reached it (a fresh socket asks for no replay): a bill paid while the server refused
    // connections is counted once the connection is back.
    void aConnectionBackAfterALossReadsTheFiguresAgain()
    {
        ManagementScreenState &screen = opened();
        QTRY_VERIFY_WITH_TIMEOUT(screen.realtime().connected(), 15000);
        QCOMPARE(screen.refreshCount(), 0);
        QCOMPARE(mgmtKpiValue(*screen.dashboard(), 1), QStringLiteral("0"));
        sandbox::request("POST", QStringLiteral("/__sandbox/socket-config"), Json{{"reject", "restarting"}});
        sandbox::request("POST", QStringLiteral("/__sandbox/sockets/disconnect"), Json::object());
        QTRY_VERIFY_WITH_TIMEOUT(!screen.realtime().connected(), 10000);
        sandbox::request("POST", QStringLiteral("/__sandbox/day/sales"), Json{{"branch", "sala"}, {"count", 1}});
        QCOMPARE(screen.refreshCount(), 0);
        sandbox::request("POST", QStringLiteral("/__sandbox/socket-config"), Json::object());
        QTRY_VERIFY_WITH_TIMEOUT(screen.realtime().connected(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(mgmtKpiValue(*screen.dashboard(), 1), QStringLiteral("1"), 10000);
        QVERIFY(screen.refreshCount() >= 1);
    }

    // 300 events in one burst raise the counter 300 times, but a tick during a load only asks for one
    // more load after it: a handful of reloads, not 300.
    void aBurstOfEventsMakesFewReloads()
    {
        ManagementScreenState &screen = opened();
        QTRY_VERIFY_WITH_TIMEOUT(screen.realtime().connected(), 15000);
        sandbox::clearRequests();
        sandbox::emitEvent({{"event", "stats:dirty"}, {"branch", "sala"}, {"payload", Json::object()}, {"count", 300}});
        QTRY_COMPARE_WITH_TIMEOUT(screen.refreshCount(), 300, 20000);
        // The last load started after the last tick has ended.
        QTRY_VERIFY_WITH_TIMEOUT(!screen.dashboard()->property("loading").toBool() && mgmtDashboardGets() >= 1, 10000);
        QSignalSpy loaded(screen.dashboard(), &DashboardTabState::loadFinished);
        loaded.wait(1500);
        const int gets = mgmtDashboardGets();
        QVERIFY2(gets >= 1 && gets <= 10, qPrintable(QString::number(gets)));
        QCOMPARE(int(sandbox::logged("GET", QStringLiteral("/api/dashboard/trends")).size()), gets);
    }

    // The server's low-stock list as it comes: its full count in the card and the title, 20 rows.
    void aLongLowStockListShowsItsFirstTwenty()
    {
        Json low = Json::array();
        for (int i = 0; i < 25; ++i)
            low.push_back({{"name", "Hàng " + std::to_string(i + 1)}, {"stock", i % 3}, {"min_stock", 10}, {"unit", "gói"}});
        Json day = Json::object();
        day["lowStock"] = low;
        sandbox::scriptReply("GET", QStringLiteral("/api/dashboard"), day);
        DashboardTabState &tab = *opened().dashboard();
        QCOMPARE(mgmtKpiValue(tab, 4), QStringLiteral("25"));
        QCOMPARE(tab.kpis().value(4).toMap().value(QStringLiteral("tone")).toString(), QStringLiteral("bad"));
        QCOMPARE(tab.lowStockTitle(), QStringLiteral("⚠️ Cảnh báo tồn kho (25)"));
        QCOMPARE(tab.lowStock()->count(), 20);
        QCOMPARE(tab.lowStock()->rows().last().value(QStringLiteral("name")).toString(), QStringLiteral("Hàng 20"));
        // Nothing low: the card turns green and the panel goes.
        sandbox::scriptReply("GET", QStringLiteral("/api/dashboard"), Json::parse(R"({"lowStock": []})"));
        QSignalSpy loaded(&tab, &DashboardTabState::loadFinished);
        tab.reload();
        QVERIFY(loaded.wait(10000));
        QCOMPARE(tab.kpis().value(4).toMap().value(QStringLiteral("tone")).toString(), QStringLiteral("good"));
        QCOMPARE(tab.lowStock()->count(), 0);
    }

    void theFirstLoadFailsThenTheRetryShowsTheDashboard()
    {
        sandbox::scriptReply("GET", QStringLiteral("/api/dashboard"), Json{{"error", "Máy chủ đang bảo trì"}}, 0, 503);
        ManagementScreenState &screen = opened();
        DashboardTabState &tab = *screen.dashboard();
        QCOMPARE(tab.view(), QStringLiteral("error"));
        QCOMPARE(tab.errorMessage(), QStringLiteral("Không tải được số liệu (Máy chủ đang bảo trì)"));

        QSignalSpy loaded(&tab, &DashboardTabState::loadFinished);
        tab.reload();
        QCOMPARE(tab.view(), QStringLiteral("loading")); // the progress shows while the retry runs
        QVERIFY(loaded.wait(10000));
        QCOMPARE(tab.view(), QStringLiteral("dashboard"));
        QCOMPARE(tab.errorText(), QString());
    }

    // A reload that fails after a good one (either document) keeps the figures and shows no message.
    void aFailedReloadKeepsTheFigures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("figures") << QStringLiteral("/api/dashboard");
        QTest::newRow("trends") << QStringLiteral("/api/dashboard/trends");
    }
    void aFailedReloadKeepsTheFigures()
    {
        QFETCH(QString, path);
        ManagementScreenState &screen = opened();
        DashboardTabState &tab = *screen.dashboard();
        const QVariantList kpis = tab.kpis();
        const QVariantList trend = tab.trendBars();
        QVERIFY(!trend.isEmpty());
        // The other document of the pair answers with other figures, which are dropped with it.
        if (path != QLatin1String("/api/dashboard"))
            sandbox::scriptReply("GET", QStringLiteral("/api/dashboard"),
                                 Json::parse(R"({"revenue": 999, "bills": 9, "lowStock": []})"));
        sandbox::scriptReply("GET", path, Json{{"error", "Hết giờ"}}, 0, 500);
        QSignalSpy loaded(&tab, &DashboardTabState::loadFinished);
        screen.onRealtimeEvent(QStringLiteral("payment:done"));
        QVERIFY(loaded.wait(10000));
        QCOMPARE(tab.view(), QStringLiteral("dashboard"));
        QCOMPARE(tab.kpis(), kpis);
        QCOMPARE(tab.trendBars(), trend);
    }

    // The figures as laid out from one reply pair: the hour bars under the chart kit's rules (only
    // values above 0 carry a label, a zero a stub, the highest the full accent), the trend range
    // switch from what was loaded, the stations and the low stock.
    void theFiguresAreLaidOutFromTheReplies()
    {
        sandbox::scriptReply("GET", QStringLiteral("/api/dashboard"), Json::parse(R"({
            "revenue": 1250000, "bills": "3", "avg": 416666.6, "openOrders": 2,
            "byHour": [0,0,0,0,0,0,0,0,0,1250000,0,300000],
            "methods": [{"method":"cash","amt":300000},{"method":"momo","amt":100000}],
            "byChannel": {"retail": 100, "online": 300, "dine_in": 600},
            "stations": [{"station":"grill","n":9},{"station":"bar","n":7}],
            "lowStock": [{"name":"Sữa","stock":0,"min_stock":5,"unit":"hộp"},{"name":"Đường","stock":2,"min_stock":5,"unit":"kg"}],
            "window": {"start":"2026-03-02T09:00:00","end":"2026-03-02T11:30:00","source":"shift","closed":true}})"));
        sandbox::scriptReply("GET", QStringLiteral("/api/dashboard/trends"), Json::parse(R"({
            "byDay": [{"label":"a","value":0},{"label":"b","value":300},{"label":"c","value":900}],
            "byWeek": [{"label":"w","value":0}]})"));
        ManagementScreenState &screen = opened();
        DashboardTabState &tab = *screen.dashboard();

        QCOMPARE(mgmtKpiValue(tab, 1), QStringLiteral("3"));
        QCOMPARE(mgmtKpiValue(tab, 2), QStringLiteral("416.667đ"));
        QCOMPARE(mgmtKpiValue(tab, 4), QStringLiteral("2"));
        QCOMPARE(tab.kpis().value(4).toMap().value(QStringLiteral("tone")).toString(), QStringLiteral("bad"));
        QCOMPARE(tab.windowNote(), QStringLiteral("Doanh thu được tính từ lúc mở ca đầu ngày 09:00 02/03/2026 đến 11:30 02/03/2026."));

        // Hours 4 to 11: the window's 9..11, widened to eight bars.
        const QVariantList hours = tab.hourBars();
        QCOMPARE(hours.size(), 8);
        QCOMPARE(hours.first().toMap().value(QStringLiteral("label")).toString(), QStringLiteral("4h"));
        const QVariantMap nine = hours.value(5).toMap();
        QCOMPARE(nine.value(QStringLiteral("valueLabel")).toString(), Fmt::moneyShort(1250000));
        QCOMPARE(nine.value(QStringLiteral("tooltip")).toString(), QStringLiteral("09:00 — 1.250.000đ"));
        QCOMPARE(hours.value(6).toMap().value(QStringLiteral("valueLabel")).toString(), QString());
        const QVariantMap layout = FrameRules::barChart(hours);
        const QVariantList bars = layout.value(QStringLiteral("bars")).toList();
        QVERIFY(bars.value(5).toMap().value(QStringLiteral("highlighted")).toBool());
        QCOMPARE(bars.value(5).toMap().value(QStringLiteral("share")).toDouble(), 1.0);
        QVERIFY(bars.value(6).toMap().value(QStringLiteral("stub")).toBool());
        QVERIFY(!bars.value(6).toMap().value(QStringLiteral("showsValueLabel")).toBool());
        QVERIFY(!bars.value(7).toMap().value(QStringLiteral("highlighted")).toBool());

        QCOMPARE(tab.trendTotal(), QStringLiteral("1.200đ"));
        QCOMPARE(tab.trendAverage(), Fmt::moneyShort(600));
        QCOMPARE(tab.trendHighest(), Fmt::moneyShort(900));
        QCOMPARE(tab.trendBars().size(), 3);
        tab.chooseTrend(1);
        QCOMPARE(tab.trendBars().size(), 1);
        QCOMPARE(tab.trendTotal(), QStringLiteral("0đ"));
        QCOMPARE(tab.trendHighest(), QStringLiteral("0"));
        tab.chooseTrend(4);
        QVERIFY(tab.trendBars().isEmpty());

        QCOMPARE(tab.paymentTitle(), QStringLiteral("Phương thức thanh toán  (Ca hôm nay)"));
        QCOMPARE(tab.lowStockTitle(), QStringLiteral("⚠️ Cảnh báo tồn kho (2)"));
        QCOMPARE(tab.lowStock()->rows().first().value(QStringLiteral("stockText")).toString(), QStringLiteral("0 / 5 hộp"));
        QVERIFY(tab.lowStock()->rows().first().value(QStringLiteral("critical")).toBool());
        QVERIFY(!tab.lowStock()->rows().last().value(QStringLiteral("critical")).toBool());
        // The channels in the server's key order, each scaled to their sum.
        QStringList channels;
        for (const QVariant &row : tab.channelRows())
            channels << row.toMap().value(QStringLiteral("label")).toString();
        QCOMPARE(channels, (QStringList{QStringLiteral("Retail"), QStringLiteral("Online"), QStringLiteral("Tại bàn")}));
        QCOMPARE(tab.channelRows().last().toMap().value(QStringLiteral("fraction")).toDouble(), 0.6);
        // The only request: the two documents; the trend switch asked for nothing.
        // A change of language lays the same figures out again in it, without asking the server.
        L10n::setLocale(QStringLiteral("en"));
        QCOMPARE(tab.kpis().first().toMap().value(QStringLiteral("caption")).toString(), QStringLiteral("Today's shift revenue"));
        QCOMPARE(tab.stationRows().first().toMap().value(QStringLiteral("valueText")).toString(), QStringLiteral("Idle"));
        L10n::setLocale(QStringLiteral("vi"));
        QStringList apiLines = sandbox::requestLines().filter(QStringLiteral("GET /api/"));
        apiLines.sort();
        QCOMPARE(apiLines, (QStringList{QStringLiteral("GET /api/dashboard"), QStringLiteral("GET /api/dashboard/trends")}));
    }
};

QTEST_MAIN(TestManagementScreenState)
#include "tst_management_screen_state.moc"
