// ctest-label: integration
// The SKU picker against the sandbox: one read of up to 5,000 retail SKUs, the marketplace connectors'
// own left out, the lines as typed, the chosen SKU's whole object, and a failed read shown as an error
// with a retry (not as "no items found").
#include "l10n.h"
#include "online_sku_picker_dialog_state.h"
#include "services/api/retail_api.h"
#include "support/sandbox_sign_in.h"

#include <QSignalSpy>
#include <QtTest/QTest>

// Drives the picker's state object directly, without a window, against sandbox replies. Before
// each test the sandbox is reset and signed in again, so the request counts and scripted replies
// belong to that test alone. openPicker builds the picker and waits until its first read is no
// longer loading; the tests then type queries and compare the rows, the body view and the logged
// requests. The closing test builds its picker itself, because it has to act while the read is
// still under way.
class TestOnlineSkuPickerDialogState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    std::unique_ptr<OnlineSkuPickerDialogState> openPicker()
    {
        auto picker = std::make_unique<OnlineSkuPickerDialogState>(m_api->retail(), [] { return QStringLiteral("http://srv"); });
        (void)QTest::qWaitFor([&picker] { return picker->status() != LoadStatus::Loading; }, 15000);
        return picker;
    }
    static QStringList namesOf(const OnlineSkuPickerDialogState &picker)
    {
        QStringList names;
        for (const QVariantMap &row : picker.results()->rows())
            names << row.value(QStringLiteral("name")).toString();
        return names;
    }

private slots:
    void initTestCase() { useSandboxHome(); }
    void init()
    {
        L10n::setLocale(QStringLiteral("vi"));
        sandbox::reset();
        signInAtSandbox(QStringLiteral("admin"), QStringLiteral("1234"));
    }

    void readsOncePicksWholeObject()
    {
        auto picker = openPicker();
        QCOMPARE(picker->bodyView(), QStringLiteral("list"));
        const QList<Json> reads = sandbox::logged("GET", QStringLiteral("/api/skus"));
        QCOMPARE(reads.size(), 1);
        QCOMPARE(qstr(reads.first().value("query", std::string())), QStringLiteral("page=1&limit=5000&q=&channel=retail"));

        // Typed without diacritics, this still has to match. Filtering works on the rows already
        // read, so the request count at the end of the test stays at one despite three queries.
        picker->setQuery(QStringLiteral("tra sen"));
        QCOMPARE(namesOf(*picker).size(), 1);
        const QVariantMap line = picker->results()->rows().first();
        QVERIFY2(line.value(QStringLiteral("subtitle")).toString().startsWith(QStringLiteral("SKU sku-tra-sen-hop · Tồn ")),
                 qPrintable(line.value(QStringLiteral("subtitle")).toString()));
        QCOMPARE(line.value(QStringLiteral("image")).toString(), QStringLiteral("http://srv/assets/skus/sku-tra-sen-hop.png"));
        picker->setQuery(QStringLiteral("khong co dau"));
        QCOMPARE(picker->bodyView(), QStringLiteral("empty"));
        // A barcode narrows the list to one SKU, so index 0 of the filtered rows is the one
        // chosen.
        picker->setQuery(QStringLiteral("8936012300017"));
        QSignalSpy finished(picker.get(), &DialogState::finished);
        picker->choose(0);
        QCOMPARE(finished.size(), 1);
        const QVariantMap chosen = finished.first().first().toMap();
        QCOMPARE(chosen.value(QStringLiteral("id")).toString(), QStringLiteral("sku-cf-hat-250"));
        // Every key the server sent, not only the ones shown.
        QVERIFY(chosen.contains(QStringLiteral("channels")));
        QVERIFY(chosen.contains(QStringLiteral("unit")));
        QCOMPARE(sandbox::logged("GET", QStringLiteral("/api/skus")).size(), 1);
    }

    void leavesOutMarketplaceSkus()
    {
        // The prefixes shp_ and ttk_ count only at the start of an id: x-shp_2 stays in the list.
        // The stock of 2.9 is shown as 2, cut down rather than rounded to 3.
        sandbox::scriptReply("GET", QStringLiteral("/api/skus"), Json::parse(R"({"items":[
            {"id":"shp_100","name":"Cà phê Shopee","stock":1},
            {"id":"sku-1","name":"Cà phê nhà","stock":2.9,"price":10000},
            {"id":"ttk_9","name":"Cà phê TikTok"},
            {"id":"x-shp_2","name":"Cà phê khác"}]})"));
        auto picker = openPicker();
        QCOMPARE(namesOf(*picker), (QStringList{"Cà phê nhà", "Cà phê khác"}));
        QCOMPARE(picker->results()->rows().first().value(QStringLiteral("subtitle")).toString(),
                 QStringLiteral("SKU sku-1 · Tồn 2"));
        // Even the exact name of a left-out SKU finds nothing, so the query does not search the
        // unfiltered reply.
        picker->setQuery(QStringLiteral("Cà phê Shopee"));
        QCOMPARE(picker->bodyView(), QStringLiteral("empty"));
    }

    // A failed read is shown as the failure with a retry; the retry reads again.
    void failedReadOffersRetry()
    {
        sandbox::scriptReply("GET", QStringLiteral("/api/skus"), Json{{"error", "Máy chủ đang bảo trì"}}, 0, 503);
        auto picker = openPicker();
        QCOMPARE(picker->bodyView(), QStringLiteral("error"));
        QVERIFY(picker->errorText().contains(QStringLiteral("Máy chủ đang bảo trì")));
        // Typing after a failure must not turn the error into an empty result.
        picker->setQuery(QStringLiteral("ca phe"));
        QCOMPARE(picker->bodyView(), QStringLiteral("error"));
        picker->retry();
        QTRY_COMPARE_WITH_TIMEOUT(picker->bodyView(), QStringLiteral("list"), 15000);
        QVERIFY(namesOf(*picker).size() > 0);
        QCOMPARE(picker->errorText(), QString());
    }

    // Closed before the reply: nothing is applied.
    void replyAfterCloseIgnored()
    {
        sandbox::delayRoute("GET", QStringLiteral("/api/skus"), 300);
        OnlineSkuPickerDialogState picker(m_api->retail(), {});
        picker.cancel();
        // Twice the 300 ms delay, so the reply has had time to arrive before the state is
        // compared.
        QTest::qWait(600);
        QCOMPARE(picker.bodyView(), QStringLiteral("loading"));
        QCOMPARE(picker.results()->count(), 0);
    }
};

// No window is needed here, so a core application with its event loop is enough.
QTEST_GUILESS_MAIN(TestOnlineSkuPickerDialogState)
#include "tst_online_sku_picker_dialog_state.moc"
