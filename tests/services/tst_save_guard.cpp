// ctest-label: integration
// Saves that never double and never overwrite: the merge keeps what others saved and names where two
// edits meet; a request key is reused for a retry after a lost reply and renewed after an answer or a
// change of body; the server's current copy of a stale save reaches the caller.
#include "services/save_guard.h"
#include "support/json_metatype.h"
#include "support/json_test_util.h"
#include "support/sandbox_sign_in.h"

#include <QTest>



class TestSaveGuard : public QObject, protected SandboxSignIn
{
    Q_OBJECT

private slots:
    void initTestCase() { useSandboxHome(); }
    void cleanup() { releaseSignIn(); }

    // base: what the screen read; edited: the person's copy; fresh: the server's copy just before the
    // save (another person saved in between); merged: what is sent; clash: where the two edits meet.
    void mergeKeepsOthersWork_data()
    {
        QTest::addColumn<Json>("base");
        QTest::addColumn<Json>("edited");
        QTest::addColumn<Json>("fresh");
        QTest::addColumn<Json>("merged");
        QTest::addColumn<QStringList>("clash");
        const Json bill = Json::parse(R"({"bill":{"store_name":"A","footer":"x"},"width":80})");
        QTest::newRow("other keys kept, nested")
            << bill << Json::parse(R"({"bill":{"store_name":"B","footer":"x"},"width":80})")
            << Json::parse(R"({"bill":{"store_name":"A","footer":"y"},"width":58})")
            << Json::parse(R"({"bill":{"store_name":"B","footer":"y"},"width":58})") << QStringList{};
        QTest::newRow("both changed one key: mine sent, named")
            << bill << Json::parse(R"({"bill":{"store_name":"B","footer":"x"},"width":80})")
            << Json::parse(R"({"bill":{"store_name":"C","footer":"x"},"width":80})")
            << Json::parse(R"({"bill":{"store_name":"B","footer":"x"},"width":80})") << QStringList{"bill.store_name"};
        QTest::newRow("same change by both is no clash")
            << bill << Json::parse(R"({"bill":{"store_name":"B","footer":"x"},"width":80})")
            << Json::parse(R"({"bill":{"store_name":"B","footer":"x"},"width":80})")
            << Json::parse(R"({"bill":{"store_name":"B","footer":"x"},"width":80})") << QStringList{};
        QTest::newRow("a key removed, a key added by the other")
            << bill << Json::parse(R"({"bill":{"store_name":"A"},"width":80})")
            << Json::parse(R"({"bill":{"store_name":"A","footer":"x","phone":"09"},"width":80})")
            << Json::parse(R"({"bill":{"store_name":"A","phone":"09"},"width":80})") << QStringList{};
        const Json rows = Json::parse(R"({"rows":[{"id":"r1","text":"a"},{"id":"r2","text":"b"}]})");
        QTest::newRow("rows by id: my edit and the other's new row")
            << rows << Json::parse(R"({"rows":[{"id":"r1","text":"A"},{"id":"r2","text":"b"}]})")
            << Json::parse(R"({"rows":[{"id":"r1","text":"a"},{"id":"r2","text":"b"},{"id":"r9","text":"z"}]})")
            << Json::parse(R"({"rows":[{"id":"r1","text":"A"},{"id":"r2","text":"b"},{"id":"r9","text":"z"}]})")
            << QStringList{};
        QTest::newRow("rows by id: my new row after its neighbour, the other's removal kept")
            << rows << Json::parse(R"({"rows":[{"id":"r1","text":"a"},{"id":"n","text":"new"},{"id":"r2","text":"b"}]})")
            << Json::parse(R"({"rows":[{"id":"r2","text":"b"},{"id":"r1","text":"a"}]})")
            << Json::parse(R"({"rows":[{"id":"r2","text":"b"},{"id":"r1","text":"a"},{"id":"n","text":"new"}]})")
            << QStringList{};
        QTest::newRow("an edit inside a row the other removed is dropped, named")
            << rows << Json::parse(R"({"rows":[{"id":"r1","text":"a"},{"id":"r2","text":"B"}]})")
            << Json::parse(R"({"rows":[{"id":"r1","text":"a"}]})")
            << Json::parse(R"({"rows":[{"id":"r1","text":"a"}]})") << QStringList{"rows[r2].text"};
        QTest::newRow("my new order is the whole list")
            << rows << Json::parse(R"({"rows":[{"id":"r2","text":"b"},{"id":"r1","text":"a"}]})")
            << Json::parse(R"({"rows":[{"id":"r1","text":"a"},{"id":"r2","text":"b"},{"id":"r9","text":"z"}]})")
            << Json::parse(R"({"rows":[{"id":"r2","text":"b"},{"id":"r1","text":"a"}]})") << QStringList{"rows"};
        QTest::newRow("a list without ids is one value")
            << Json::parse(R"({"tags":["a","b"],"n":1})") << Json::parse(R"({"tags":["a","c"],"n":1})")
            << Json::parse(R"({"tags":["a","b"],"n":2})") << Json::parse(R"({"tags":["a","c"],"n":2})") << QStringList{};
        QTest::newRow("key order and 1 vs 1.0 are no change")
            << Json::parse(R"({"a":1,"b":{"x":1,"y":2}})") << Json::parse(R"({"b":{"y":2,"x":1},"a":1.0})")
            << Json::parse(R"({"a":5,"b":{"x":1,"y":3}})") << Json::parse(R"({"a":5,"b":{"x":1,"y":3}})") << QStringList{};
    }
    void mergeKeepsOthersWork()
    {
        QFETCH(Json, base);
        QFETCH(Json, edited);
        QFETCH(Json, fresh);
        QFETCH(Json, merged);
        QFETCH(QStringList, clash);
        const SaveMerge::Changes changes = SaveMerge::diff(base, edited);
        QCOMPARE(SaveMerge::apply(fresh, changes).dump(), merged.dump());
        QCOMPARE(SaveMerge::conflicts(base, fresh, changes), clash);
        // Laid onto the copy it was made from, a diff gives the edit back.
        QVERIFY(SaveMerge::diff(SaveMerge::apply(base, changes), edited).empty());
    }

    void topKeysNameWhatChanged()
    {
        const auto changes = SaveMerge::diff(Json::parse(R"({"a":{"x":1},"b":2,"c":3})"),
                                             Json::parse(R"({"a":{"x":2},"b":2,"d":4})"));
        QCOMPARE(SaveMerge::topKeys(changes), (QStringList{"a", "d", "c"}));
    }

    // A request key: one per press, the same for each retry while the outcome is unknown.
    void requestKeyFollowsTheOutcome()
    {
        RequestKey key(QStringLiteral("t_"));
        const Json body{{"name", "A"}};
        const QString first = key.forSend(body);
        QVERIFY(first.startsWith(QLatin1String("t_")));
        QVERIFY(key.inDoubt());
        key.settle(ApiException(QStringLiteral("lost"), 0, {}, true));
        QCOMPARE(key.forSend(body), first); // retry of the same press
        QVERIFY(key.forSend(Json{{"name", "B"}}) != first); // what is sent changed
        const QString second = key.current();
        key.settle(ApiException(QStringLiteral("refused"), 400));
        QVERIFY(!key.inDoubt());
        const QString third = key.forSend(Json{{"name", "B"}});
        QVERIFY(third != second); // after an answer, a new press
        key.answered();
        QVERIFY(key.forSend(Json{{"name", "B"}}) != third);
    }

    // Against the server: a create whose reply is lost, retried with the key it was sent with, is one
    // record; the retry after a change is another request.
    void aLostCreateRetriedIsOneRecord()
    {
        signInAtSandbox(QStringLiteral("quanly.hoa"), QStringLiteral("8642"));
        const auto count = [this] {
            return runTask(m_api->getJson(QStringLiteral("/api/settings/branches"), QStringLiteral("x"))).size();
        };
        const size_t before = count();
        const Json body = Json::parse(R"({"name":"Thảo Điền","code":"TD","address":"","active":true})");
        RequestKey key;
        sandbox::script({{"method", "POST"}, {"path", "/api/settings/branches"}, {"drop_reply", true}});
        try {
            runTask(m_api->writeKeyed(QStringLiteral("POST"), QStringLiteral("/api/settings/branches"), body,
                                      key.forSend(body)));
            QFAIL("the reply was dropped");
        } catch (const ApiException &e) {
            QVERIFY(outcomeUnknown(e));
            key.settle(e);
        }
        const Json reply = runTask(m_api->writeKeyed(QStringLiteral("POST"), QStringLiteral("/api/settings/branches"),
                                                     body, key.forSend(body)));
        key.answered();
        QCOMPARE(jsonText(reply["code"]), QStringLiteral("TD"));
        QCOMPARE(count(), before + 1);
        const auto sent = sandbox::logged("POST", QStringLiteral("/api/settings/branches"));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0]["headers"]["idempotency-key"], sent[1]["headers"]["idempotency-key"]);
    }

    void aStaleSaveCarriesTheCurrentCopy()
    {
        signInAtSandbox(QStringLiteral("quanly.hoa"), QStringLiteral("8642"));
        const Json current{{"id", "m1"}, {"price", 30000}, {"updated_at", "2026-12-16T05:00:00Z"}};
        sandbox::scriptReply("PUT", QStringLiteral("/api/x/m1"),
                             Json{{"error", "Đã thay đổi"}, {"code", "stale_version"}, {"current", current}}, 0, 409);
        try {
            runTask(m_api->writeKeyed(QStringLiteral("PUT"), QStringLiteral("/api/x/m1"), Json::object(), {}));
            QFAIL("the save was refused");
        } catch (const ApiException &e) {
            QVERIFY(isStaleSave(e));
            QVERIFY(!outcomeUnknown(e));
            QCOMPARE(e.current.dump(), current.dump());
        }
    }
};

QTEST_MAIN(TestSaveGuard)
#include "tst_save_guard.moc"
