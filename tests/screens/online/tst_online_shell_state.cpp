// ctest-label: integration
// The online module's shell and overview against the sandbox: the six sections with their group
// headings, switching sections (the overview left drops its reply; shown again it loads anew), the
// overview's counts and Haravan card read from the real summary and from odd replies, its error in
// place of the board (also after a success) and the retry, and a new marketplace order counted.
#include "l10n.h"
#include "online_overview_section_state.h"
#include "online_shell_state.h"
#include "services/api/online_api.h"
#include "support/finished_calls.h"
#include "support/sandbox_sign_in.h"

#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

QString onlineTileCount(const OnlineOverviewSectionState &overview, const QString &key)
{
    for (const QVariant &tile : overview.tiles()) {
        const QVariantMap m = tile.toMap();
        if (m.value(QStringLiteral("key")).toString() == key)
            return m.value(QStringLiteral("count")).toString();
    }
    return QStringLiteral("<none>");
}

int onlineSummaryReads()
{
    return int(sandbox::logged("GET", QStringLiteral("/api/online/operations/summary")).size());
}

} // namespace

class TestOnlineShellState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    std::unique_ptr<OnlineShellState> m_online;

    OnlineShellState &openOnline(const QString &section = QStringLiteral("overview"))
    {
        m_online = std::make_unique<OnlineShellState>(m_api->online(), section);
        return *m_online;
    }
    void waitLoaded()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!m_online->overview()->loading(), 15000);
    }

private slots:
    void initTestCase() { useSandboxHome(); }
    void init()
    {
        L10n::setLocale(QStringLiteral("vi"));
        sandbox::reset();
        signInAtSandbox(QStringLiteral("admin"), QStringLiteral("1234"));
    }
    void cleanup()
    {
        m_online.reset();
        L10n::setLocale(QStringLiteral("vi"));
    }

    // "BÁN ONLINE", then THƯƠNG MẠI ĐIỆN TỬ above "Tổng quan", four entries without a heading, and
    // MẠNG XÃ HỘI above "Chat đa kênh"; in English the translated headings in capitals.
    void sidebarEntries()
    {
        OnlineShellState &online = openOnline();
        QCOMPARE(online.sidebarTitle(), QStringLiteral("BÁN ONLINE"));
        QStringList keys, labels, headings;
        for (const QVariant &v : online.navItems()) {
            const QVariantMap m = v.toMap();
            keys << m.value(QStringLiteral("key")).toString();
            labels << m.value(QStringLiteral("label")).toString();
            headings << m.value(QStringLiteral("heading")).toString();
        }
        QCOMPARE(keys, (QStringList{"overview", "orders", "products", "reconciliation", "channels", "chat"}));
        QCOMPARE(labels, (QStringList{"Tổng quan", "Đơn hàng", "Hàng hóa", "Đối soát", "Thiết lập kênh", "Chat đa kênh"}));
        QCOMPARE(headings, (QStringList{"THƯƠNG MẠI ĐIỆN TỬ", "", "", "", "", "MẠNG XÃ HỘI"}));
        QSignalSpy retold(&online, &OnlineShellState::navItemsChanged);
        L10n::setLocale(QStringLiteral("en"));
        QVERIFY(retold.count() >= 1);
        const QVariantList english = online.navItems();
        QCOMPARE(english.first().toMap().value(QStringLiteral("heading")).toString(), QStringLiteral("E-COMMERCE"));
        QCOMPARE(english.last().toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Multichannel chat"));
        QCOMPARE(online.sidebarTitle(), QStringLiteral("ONLINE SALES"));
    }

    // Sections come and go through `go`: the current one again does nothing; a key that is no section
    // shows the overview. The overview left drops its reply; shown again it starts empty and loads.
    void switchingSections()
    {
        sandbox::delayRoute("GET", QStringLiteral("/api/online/operations/summary"), 600);
        FinishedCalls calls;
        OnlineShellState &online = openOnline();
        OnlineOverviewSectionState *overview = online.overview();
        QCOMPARE(online.section(), QStringLiteral("overview"));
        QCOMPARE(overview->bodyView(), QStringLiteral("loading"));
        QSignalSpy switched(&online, &OnlineShellState::sectionChanged);
        online.go(QStringLiteral("overview"));
        QCOMPARE(switched.count(), 0);

        online.go(QStringLiteral("orders"));
        QCOMPARE(online.section(), QStringLiteral("orders"));
        QCOMPARE(online.sectionLabel(), QStringLiteral("Đơn hàng"));
        QCOMPARE(switched.count(), 1);
        // The reply arrives while the orders are in front: nothing of it is taken.
        QTRY_COMPARE_WITH_TIMEOUT(onlineSummaryReads(), 1, 5000);
        QVERIFY(calls.waitFor(QStringLiteral("GET"), QStringLiteral("/api/online/operations/summary"), 1));
        QCOMPARE(overview->status(), LoadStatus::Loading);
        QCOMPARE(onlineTileCount(*overview, QStringLiteral("pending")), QStringLiteral("0"));

        online.go(QStringLiteral("somewhere"));
        QCOMPARE(online.section(), QStringLiteral("overview"));
        waitLoaded();
        QCOMPARE(onlineSummaryReads(), 2);
        QCOMPARE(overview->bodyView(), QStringLiteral("content"));
        QCOMPARE(onlineTileCount(*overview, QStringLiteral("pending")), QStringLiteral("5"));

        // Every tile opens the order list; the card's button the channel set-up.
        overview->openOrders();
        QCOMPARE(online.section(), QStringLiteral("orders"));
        online.go(QStringLiteral("overview"));
        overview->openChannels();
        QCOMPARE(online.section(), QStringLiteral("channels"));
        bool current = false;
        for (const QVariant &v : online.navItems()) {
            const QVariantMap m = v.toMap();
            if (m.value(QStringLiteral("current")).toBool())
                current = m.value(QStringLiteral("key")).toString() == u"channels";
        }
        QVERIFY(current);
    }

    // The sandbox's day at Sala: "Đã xử lý" is the processed count alone; Haravan sends its orders
    // in, so it counts as connected; a new marketplace order shows after a reload.
    void countsOfTheDay()
    {
        OnlineShellState &online = openOnline();
        OnlineOverviewSectionState &overview = *online.overview();
        waitLoaded();
        QCOMPARE(overview.status(), LoadStatus::Ready);
        QStringList counts;
        for (const char *key : {"pending", "processed", "shipping", "delivered", "product_attention"})
            counts << onlineTileCount(overview, QLatin1String(key));
        QCOMPARE(counts, (QStringList{"5", "3", "4", "6", "2"}));
        QVERIFY(overview.connected());
        QCOMPARE(overview.connectorLabel(), QStringLiteral("Đã kết nối"));
        QCOMPARE(overview.totalText(), QStringLiteral("Tổng đơn online: 25"));

        sandbox::request("POST", QStringLiteral("/__sandbox/online/orders"), Json{{"provider", "shopee"}, {"unlinked", true}});
        overview.reload();
        QCOMPARE(overview.bodyView(), QStringLiteral("loading"));
        waitLoaded();
        QCOMPARE(onlineTileCount(overview, QStringLiteral("pending")), QStringLiteral("6"));
        QCOMPARE(onlineTileCount(overview, QStringLiteral("product_attention")), QStringLiteral("3"));
        QCOMPARE(overview.totalText(), QStringLiteral("Tổng đơn online: 26"));
    }

    // Odd replies never fail: missing buckets count 0, numeric text counts, a real is cut to its
    // integer part; Haravan is connected only for the JSON value true.
    void oddSummaries_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("counts"); // pending, processed, shipping, delivered, attention
        QTest::addColumn<QString>("total");
        QTest::addColumn<bool>("connected");
        QTest::newRow("no buckets") << R"({"total":0})" << QStringList{"0", "0", "0", "0", "0"} << "0" << false;
        QTest::newRow("not an object") << R"([1,2])" << QStringList{"0", "0", "0", "0", "0"} << "0" << false;
        QTest::newRow("text and real counts")
            << R"({"buckets":{"pending":"12","processed":3.7,"preparing":9,"shipping":null,"delivered":"x"},"total":"12345"})"
            << QStringList{"12", "3", "0", "0", "0"} << "12.345" << false;
        QTest::newRow("grouped counts") << R"({"buckets":{"delivered":12345},"total":12345.6})"
                                        << QStringList{"0", "0", "0", "12.345", "0"} << "12.346" << false;
        QTest::newRow("active") << R"({"capabilities":{"haravan":{"active":true,"inbound":false}}})"
                                << QStringList{"0", "0", "0", "0", "0"} << "0" << true;
        QTest::newRow("inbound") << R"({"capabilities":{"haravan":{"inbound":true}}})"
                                 << QStringList{"0", "0", "0", "0", "0"} << "0" << true;
        QTest::newRow("text true") << R"({"capabilities":{"haravan":{"active":"true","inbound":1}}})"
                                   << QStringList{"0", "0", "0", "0", "0"} << "0" << false;
        QTest::newRow("haravan not an object") << R"({"capabilities":{"haravan":true}})"
                                               << QStringList{"0", "0", "0", "0", "0"} << "0" << false;
    }
    void oddSummaries()
    {
        QFETCH(QString, reply);
        QFETCH(QStringList, counts);
        QFETCH(QString, total);
        QFETCH(bool, connected);
        sandbox::script({{"method", "GET"}, {"path", "/api/online/operations/summary"}, {"status", 200},
                         {"body", Json::parse(reply.toStdString())}});
        OnlineShellState &online = openOnline();
        OnlineOverviewSectionState &overview = *online.overview();
        waitLoaded();
        QCOMPARE(overview.bodyView(), QStringLiteral("content"));
        QStringList shown;
        for (const char *key : {"pending", "processed", "shipping", "delivered", "product_attention"})
            shown << onlineTileCount(overview, QLatin1String(key));
        QCOMPARE(shown, counts);
        QCOMPARE(overview.totalText(), QStringLiteral("Tổng đơn online: ") + total);
        QCOMPARE(overview.connected(), connected);
        QCOMPARE(overview.connectorLabel(), connected ? QStringLiteral("Đã kết nối") : QStringLiteral("Chờ cấp quyền"));
        QCOMPARE(overview.connectorColor().rgb(), connected ? 0xFF3FE08Fu : 0xFFFFC24Du);
    }

    // A failed load shows its error in place of the board, also after a success; the retry brings the
    // board back. A refused right is the server's own words.
    void failuresAndRetry()
    {
        OnlineShellState &online = openOnline();
        OnlineOverviewSectionState &overview = *online.overview();
        waitLoaded();
        QCOMPARE(overview.bodyView(), QStringLiteral("content"));

        sandbox::script({{"method", "GET"}, {"path", "/api/online/operations/summary"}, {"status", 503},
                         {"body", {{"error", "Máy chủ đang bảo trì"}}}});
        overview.reload();
        waitLoaded();
        QCOMPARE(overview.status(), LoadStatus::Failed);
        QCOMPARE(overview.bodyView(), QStringLiteral("error"));
        QCOMPARE(overview.errorMessage(), QStringLiteral("Không tải được tổng quan (Máy chủ đang bảo trì)"));
        // The last counts stay behind the error.
        QCOMPARE(onlineTileCount(overview, QStringLiteral("pending")), QStringLiteral("5"));
        L10n::setLocale(QStringLiteral("en"));
        QCOMPARE(overview.errorMessage(), QStringLiteral("Could not load the overview (Máy chủ đang bảo trì)"));
        L10n::setLocale(QStringLiteral("vi"));

        overview.reload();
        waitLoaded();
        QCOMPARE(overview.bodyView(), QStringLiteral("content"));
        QCOMPARE(overview.errorText(), QString());

        // The cashier may not read the online orders.
        signInAtSandbox();
        OnlineShellState &refused = openOnline();
        waitLoaded();
        QCOMPARE(refused.overview()->bodyView(), QStringLiteral("error"));
        QCOMPARE(refused.overview()->errorText(), QStringLiteral("Tài khoản không có quyền xem đơn online"));
    }

    // A section opened first by its key (the other sections' placeholders): the overview loads
    // nothing until it is shown.
    void startingElsewhere()
    {
        OnlineShellState &online = openOnline(QStringLiteral("chat"));
        QCOMPARE(online.section(), QStringLiteral("chat"));
        QCOMPARE(online.sectionIcon(), QStringLiteral("forum"));
        QTest::qWait(200);
        QCOMPARE(onlineSummaryReads(), 0);
        online.go(QStringLiteral("overview"));
        waitLoaded();
        QCOMPARE(onlineSummaryReads(), 1);
    }
};

QTEST_GUILESS_MAIN(TestOnlineShellState)
#include "tst_online_shell_state.moc"
