// ctest-label: integration
// Settlement reconciliation against the sandbox: the totals are the server's settled and unsettled
// money of the branch's orders (no sum of the client's), the filters and the queries they send, the
// 100-row page while the totals cover more, the rows read from odd replies, and the error in place of
// everything with the filters kept for the retry; a reply after the section closed changes nothing.
#include "l10n.h"
#include "online_recon_section_state.h"
#include "services/api/online_api.h"
#include "support/finished_calls.h"
#include "support/sandbox_sign_in.h"
#include "utils/fmt.h"

#include <QtTest/QTest>

namespace {

QString reconTotal(const OnlineReconSectionState &recon, const QString &key)
{
    for (const QVariant &v : recon.totals()) {
        const QVariantMap m = v.toMap();
        if (m.value(QStringLiteral("key")).toString() == key)
            return m.value(QStringLiteral("value")).toString();
    }
    return QStringLiteral("<none>");
}

QStringList reconColumn(const OnlineReconSectionState &recon, const char *role)
{
    QStringList out;
    for (const QVariantMap &row : recon.rows()->rows())
        out << row.value(QLatin1String(role)).toString();
    return out;
}

QSet<QString> reconDistinct(const OnlineReconSectionState &recon, const char *role)
{
    const QStringList column = reconColumn(recon, role);
    return QSet<QString>(column.begin(), column.end());
}

QStringList reconQueries(const QString &path)
{
    QStringList out;
    for (const Json &entry : sandbox::logged("GET", path))
        out << qstr(entry.value("query", std::string()));
    return out;
}

const QString kReconSummary = QStringLiteral("/api/online/operations/reconciliation/summary");
const QString kReconOrders = QStringLiteral("/api/online/operations/reconciliation/orders");

} // namespace

class TestOnlineReconSectionState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    std::unique_ptr<OnlineReconSectionState> m_recon;

    OnlineReconSectionState &openRecon()
    {
        m_recon = std::make_unique<OnlineReconSectionState>(m_api->online());
        m_recon->open();
        waitRecon();
        return *m_recon;
    }
    void waitRecon() { QTRY_VERIFY_WITH_TIMEOUT(m_recon->bodyView() != u"loading", 15000); }

private slots:
    void initTestCase() { useSandboxHome(); }
    void init()
    {
        L10n::setLocale(QStringLiteral("vi"));
        sandbox::reset();
        signInAtSandbox(QStringLiteral("admin"), QStringLiteral("1234"));
        sandbox::clearRequests();
    }
    void cleanup() { m_recon.reset(); }

    // The four figures are the server's: the money the channels paid out for the delivered orders,
    // what they still owe for the rest, and the count, as the sandbox's own orders give them.
    void totalsAreTheSettledOrders()
    {
        OnlineReconSectionState &recon = openRecon();
        QCOMPARE(recon.bodyView(), QStringLiteral("content"));
        // All channels, both states: only the page is asked for.
        QCOMPARE(reconQueries(kReconSummary), QStringList{QString()});
        QCOMPARE(reconQueries(kReconOrders), QStringList{QStringLiteral("limit=100&offset=0")});
        const Json rows = runTask(m_api->online().getOnlineReconciliationOrders(QString(), QString()))["rows"];
        double settled = 0, unsettled = 0, revenue = 0;
        int delivered = 0;
        for (const Json &row : rows) {
            revenue += row["customer_pays"].get<double>();
            if (row["settled"].get<bool>()) {
                settled += row["platform_pays"].get<double>();
                ++delivered;
            } else {
                unsettled += row["platform_pays"].get<double>();
            }
        }
        QVERIFY(delivered > 0 && unsettled > 0);
        // Delivered orders are the settled ones.
        const Json deliveredOrders = runTask(m_api->online().getOnlineOperations({}, {}, QStringLiteral("delivered")))["rows"];
        QCOMPARE(int(deliveredOrders.size()), delivered);
        QCOMPARE(reconTotal(recon, "settled"), Fmt::money(settled));
        QCOMPARE(reconTotal(recon, "unsettled"), Fmt::money(unsettled));
        QCOMPARE(reconTotal(recon, "revenue"), Fmt::money(revenue));
        QCOMPARE(reconTotal(recon, "orders"), QString::number(rows.size()));
        QCOMPARE(recon.rows()->count(), int(rows.size()));
        QVERIFY(!recon.noteText().isEmpty());
        QStringList cards;
        for (const QVariant &v : recon.providerCards())
            cards << v.toMap().value(QStringLiteral("provider")).toString();
        QCOMPARE(cards, (QStringList{"haravan", "lazada", "shopee", "tiktokshop"}));

        // An order delivered meanwhile is settled at the next load.
        const Json arrived = sandbox::request("POST", QStringLiteral("/__sandbox/online/orders"),
                                              Json{{"provider", "lazada"}, {"workflow_status", "delivered"}})
                                 .json;
        QCOMPARE(qstr(arrived["order"]["workflow_status"].get<std::string>()), QStringLiteral("delivered"));
        const QString before = reconTotal(recon, "settled");
        recon.reload();
        waitRecon();
        QVERIFY(reconTotal(recon, "settled") != before);
        QCOMPARE(reconTotal(recon, "orders"), QString::number(rows.size() + 1));
    }

    // The settlement filter narrows the table only; the channel filter reloads both, and its totals
    // are that channel's. Empty filters are left out of the queries.
    void filters()
    {
        OnlineReconSectionState &recon = openRecon();
        const QString allSettled = reconTotal(recon, "settled");
        sandbox::clearRequests();

        recon.chooseSettled(int(OnlineReconSectionState::kSettledKeys.indexOf(QStringLiteral("unpaid"))));
        waitRecon();
        QCOMPARE(recon.settledIndex(), 2);
        QCOMPARE(reconTotal(recon, "settled"), allSettled);
        QVERIFY(recon.rows()->count() > 0);
        QCOMPARE(reconDistinct(recon, "pillLabel"), QSet<QString>{QStringLiteral("Chưa TT")});
        QCOMPARE(reconQueries(kReconSummary), QStringList{QString()});
        QCOMPARE(reconQueries(kReconOrders), QStringList{QStringLiteral("settled=unpaid&limit=100&offset=0")});

        sandbox::clearRequests();
        recon.chooseProvider(int(OnlineReconSectionState::kProviderKeys.indexOf(QStringLiteral("shopee"))));
        waitRecon();
        QCOMPARE(reconQueries(kReconSummary), QStringList{QStringLiteral("provider=shopee")});
        QCOMPARE(reconQueries(kReconOrders), QStringList{QStringLiteral("provider=shopee&settled=unpaid&limit=100&offset=0")});
        QCOMPARE(reconDistinct(recon, "providerLabel"), QSet<QString>{QStringLiteral("Shopee")});
        QVERIFY(reconTotal(recon, "settled") != allSettled);
        QCOMPARE(recon.providerCards().size(), 1);

        // Choices in order, brand names untranslated; leaving and coming back starts with empty filters.
        L10n::setLocale(QStringLiteral("en"));
        QStringList labels;
        for (const QVariant &v : recon.providerChoices())
            labels << v.toMap().value(QStringLiteral("label")).toString();
        QCOMPARE(labels, (QStringList{"All marketplaces", "Haravan", "Website", "Shopee", "TikTok Shop", "Lazada", "Tiki"}));
        L10n::setLocale(QStringLiteral("vi"));
        recon.close();
        recon.open();
        waitRecon();
        QCOMPARE(recon.providerIndex(), 0);
        QCOMPARE(recon.settledIndex(), 0);
    }

    // More than 100 orders: exactly 100 rows, while the count covers them all.
    void hundredRowsAtMost()
    {
        for (int i = 0; i < 90; ++i) {
            const auto r = sandbox::request("POST", QStringLiteral("/__sandbox/online/orders"),
                                            Json{{"provider", "shopee"}, {"external_order_id", "MANY" + std::to_string(i)}});
            QCOMPARE(r.status, 200);
        }
        OnlineReconSectionState &recon = openRecon();
        QCOMPARE(recon.rows()->count(), 100);
        QVERIFY(reconTotal(recon, "orders").toInt() > 100);
    }

    // Rows as odd replies give them: only the JSON true is paid out; the bill number stands in for a
    // missing code; a channel outside the table shows its own key, an empty one "Kênh khác"; entries
    // that are not objects are dropped. A summary that is not an object shows zeros.
    void oddRows()
    {
        sandbox::scriptReply("GET", kReconSummary, Json::array());
        sandbox::scriptReply("GET", kReconOrders, Json::parse(R"({"rows": [
            {"external_order_code": "A1", "provider": "shopee", "customer_pays": "120000", "platform_pays": 100000, "settled": true},
            {"external_order_code": "", "bill_no": "ONL-7", "provider": "Grab Mart", "settled": 1},
            {"bill_no": "ONL-8", "provider": "", "settled": "true"},
            42, null, "x"
        ]})"));
        OnlineReconSectionState &recon = openRecon();
        QCOMPARE(reconColumn(recon, "code"), (QStringList{"A1", "ONL-7", "ONL-8"}));
        QCOMPARE(reconColumn(recon, "providerLabel"), (QStringList{"Shopee", "Grab Mart", "Kênh khác"}));
        QCOMPARE(reconColumn(recon, "pillLabel"), (QStringList{"Đã TT", "Chưa TT", "Chưa TT"}));
        QCOMPARE(reconColumn(recon, "customerPays").first(), Fmt::money(120000));
        QCOMPARE(reconColumn(recon, "platformPays").at(1), Fmt::money(0));
        QCOMPARE(reconTotal(recon, "revenue"), Fmt::money(0));
        QCOMPARE(reconTotal(recon, "orders"), QStringLiteral("0"));
        QVERIFY(recon.providerCards().isEmpty());
    }

    // Either request refused: the server's words with a retry, nothing else; the filters keep their
    // values, so the retry asks the same.
    void errorThenRetry_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("summary") << kReconSummary;
        QTest::newRow("orders") << kReconOrders;
    }
    void errorThenRetry()
    {
        QFETCH(QString, path);
        OnlineReconSectionState &recon = openRecon();
        recon.chooseProvider(int(OnlineReconSectionState::kProviderKeys.indexOf(QStringLiteral("lazada"))));
        waitRecon();
        sandbox::scriptReply("GET", path, Json{{"error", "Máy chủ đang bảo trì"}}, 0, 503);
        recon.chooseSettled(1);
        waitRecon();
        QCOMPARE(recon.bodyView(), QStringLiteral("error"));
        QCOMPARE(recon.errorText(), QStringLiteral("Máy chủ đang bảo trì"));
        sandbox::clearRequests();
        recon.reload();
        waitRecon();
        QCOMPARE(recon.bodyView(), QStringLiteral("content"));
        QCOMPARE(recon.errorText(), QString());
        QCOMPARE(reconQueries(kReconOrders), QStringList{QStringLiteral("provider=lazada&settled=paid&limit=100&offset=0")});
    }

    // Closed while its reply is on the way: the reply changes nothing.
    void lateReplyDropped()
    {
        sandbox::delayRoute("GET", kReconSummary, 600);
        FinishedCalls calls;
        m_recon = std::make_unique<OnlineReconSectionState>(m_api->online());
        m_recon->open();
        m_recon->close();
        QVERIFY(calls.waitFor(QStringLiteral("GET"), kReconSummary, 1));
        QCOMPARE(m_recon->rows()->count(), 0);
        QCOMPARE(m_recon->bodyView(), QStringLiteral("loading"));
        QCOMPARE(sandbox::logged("GET", kReconOrders).size(), 0);
    }
};

QTEST_MAIN(TestOnlineReconSectionState)
#include "tst_online_recon_section_state.moc"
