// ctest-label: integration
// Saves that never double and never overwrite: the merge keeps what others saved and names where two
// edits meet; a request key is reused for a retry after a lost reply and renewed after an answer or a
// change of body; the server's current copy of a stale save reaches the caller.
#include "services/save_guard.h"
#include "support/json_metatype.h"
#include "support/json_test_util.h"
#include "support/run_task.h"
#include "support/sandbox_sign_in.h"

#include <QTest>
#include <QTimer>
#include <qcoro/qcorotimer.h>
#include <qcoro/qcorosignal.h>

#include <map>
#include <memory>
#include <utility>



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
        QTest::newRow("rows by id, list empty when read: my new row and the other's both kept")
            << Json::parse(R"({"rows":[]})") << Json::parse(R"({"rows":[{"id":"n1","text":"mine"}]})")
            << Json::parse(R"({"rows":[{"id":"o1","text":"theirs"}]})")
            << Json::parse(R"({"rows":[{"id":"n1","text":"mine"},{"id":"o1","text":"theirs"}]})") << QStringList{};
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

    // The lower steps: one key per press, the same for each retry while the outcome is unknown; a
    // different body while a send is in doubt is refused outright (it must be settled first).
    void requestKeyFollowsTheOutcome()
    {
        RequestKey key(QStringLiteral("t_"));
        const Json body{{"name", "A"}};
        const QString first = key.forSend(body);
        QVERIFY(first.startsWith(QLatin1String("t_")));
        QVERIFY(key.inDoubt());
        key.settle(ApiException(QStringLiteral("lost"), 0, {}, true));
        QCOMPARE(key.forSend(body), first); // retry of the same press
        QVERIFY_THROWS_EXCEPTION(std::logic_error, key.forSend(Json{{"name", "B"}}));
        key.settle(ApiException(QStringLiteral("refused"), 400));
        QVERIFY(!key.inDoubt());
        const QString second = key.forSend(Json{{"name", "B"}});
        QVERIFY(second != first); // after an answer, a new press
        key.answered();
        QVERIFY(key.forSend(Json{{"name", "B"}}) != second);
    }

    // The rule, against a small server that keeps request keys as the real one does: each row presses
    // a form up to three times; `lose` lists the presses whose reply (after the server acted) is lost,
    // `refuse` the presses the server refuses outright; a press may change the form before it goes.
    // The server must end with exactly `records` records, the last holding `final`, at `version`, and no
    // key may ever have travelled with two bodies.
    void writeSettlesBeforeSending_data()
    {
        QTest::addColumn<QStringList>("presses"); // the name typed before each press
        QTest::addColumn<QList<int>>("lose");
        QTest::addColumn<QList<int>>("refuse");
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("final");
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("earlierLanded"); // said on the last press
        QTest::addColumn<int>("requests");

        QTest::newRow("plain create") << QStringList{"A"} << QList<int>{} << QList<int>{} << 1 << "A" << 1 << false << 1;
        QTest::newRow("lost create, pressed again unchanged")
            << QStringList{"A", "A"} << QList<int>{0} << QList<int>{} << 1 << "A" << 1 << false << 2;
        QTest::newRow("lost create, corrected, pressed again: the correction edits it")
            << QStringList{"A", "B"} << QList<int>{0} << QList<int>{} << 1 << "B" << 2 << true << 3;
        QTest::newRow("lost create, corrected twice with a second loss")
            << QStringList{"A", "B", "C"} << QList<int>{0, 1} << QList<int>{} << 1 << "C" << 3 << true << 5;
        QTest::newRow("lost then refused: the correction is a create of its own")
            << QStringList{"A", "B"} << QList<int>{} << QList<int>{0} << 1 << "B" << 1 << false << 2;
        QTest::newRow("edit after a landed create, its reply lost, corrected: one step per press")
            << QStringList{"A", "B", "C"} << QList<int>{1} << QList<int>{} << 1 << "C" << 3 << true << 4;
    }

    void writeSettlesBeforeSending()
    {
        QFETCH(QStringList, presses);
        QFETCH(QList<int>, lose);
        QFETCH(QList<int>, refuse);

        // The server: records by id with a version; answers kept by key; a key's first body kept.
        struct Record {
            QString name;
            int version = 1;
        };
        std::map<QString, Record> records;
        std::map<QString, std::string> bodyOfKey;
        std::map<QString, Json> answerOfKey;
        int requests = 0;
        int press = 0;
        bool reused = false;
        auto serve = [&](const Json &body, const QString &key, auto act) -> Json {
            ++requests;
            const std::string sent = body.dump();
            if (bodyOfKey.count(key) && bodyOfKey[key] != sent)
                reused = true;
            if (answerOfKey.count(key))
                return answerOfKey[key];
            if (refuse.contains(press))
                throw ApiException(QStringLiteral("refused"), 400);
            bodyOfKey[key] = sent;
            const Json answer = act();
            answerOfKey[key] = answer;
            if (lose.contains(press))
                throw ApiException(QStringLiteral("lost"), 0, {}, true);
            return answer;
        };
        auto recordJson = [&](const QString &id) {
            return Json{{"id", id.toStdString()}, {"name", records[id].name.toStdString()}, {"version", records[id].version}};
        };
        const KeyedWrite::Sender create = [&](Json body, QString key) -> QCoro::Task<Json> {
            co_return serve(body, key, [&] {
                const QString id = QStringLiteral("r%1").arg(records.size() + 1);
                records[id] = {jsonText(body["name"]), 1};
                return recordJson(id);
            });
        };
        const KeyedWrite::Sender update = [&](Json body, QString key) -> QCoro::Task<Json> {
            co_return serve(body, key, [&] {
                Record &r = records[jsonText(body["id"])];
                if (body["version"].get<int>() != r.version)
                    throw ApiException(QStringLiteral("vừa được người khác sửa"), 409);
                r.name = jsonText(body["name"]);
                ++r.version;
                return recordJson(jsonText(body["id"]));
            });
        };

        // The form: creating until a create is known to have landed, then editing that record.
        RequestKey key;
        Json saved; // what the form knows of the record
        auto editOf = [&](const Json &record, const QString &name) {
            return KeyedWrite{Json{{"id", record["id"]}, {"version", record["version"]}, {"name", name.toStdString()}}, update};
        };
        WriteOutcome last;
        for (press = 0; press < presses.size(); ++press) {
            const QString name = presses[press];
            KeyedWrite now = saved.is_null() ? KeyedWrite{Json{{"name", name.toStdString()}}, create} : editOf(saved, name);
            try {
                last = runTask(key.write(now, [&](const Json &, const Json &reply) -> std::optional<KeyedWrite> {
                    return editOf(reply, name);
                }));
                saved = last.reply;
            } catch (const ApiException &) {
                last = {};
            }
        }
        QVERIFY2(!reused, "a key travelled with two bodies");
        QTEST(int(records.size()), "records");
        QTEST(records.rbegin()->second.name, "final");
        QTEST(records.rbegin()->second.version, "version");
        QTEST(last.earlierLanded, "earlierLanded");
        QTEST(requests, "requests");
    }

    // One key serving two places (two records' endpoints) whose bodies are alike: the second write is
    // another request, so the one in doubt is settled first, at its own place, and the second then
    // goes under a key of its own.
    void writeToAnotherPlaceSettlesFirst()
    {
        RequestKey key;
        QList<std::pair<QString, QString>> sent; // place, key
        bool lose = true;
        const auto senderTo = [&](const QString &place) {
            return [&sent, &lose, place](Json, QString k) -> QCoro::Task<Json> {
                sent.append({place, k});
                if (std::exchange(lose, false))
                    throw ApiException(QStringLiteral("lost"), 0, {}, true);
                co_return Json{{"place", place.toStdString()}};
            };
        };
        const Json body{{"reason", "x"}, {"version", 1}};
        const auto asIs = [](const Json &, const Json &) -> std::optional<KeyedWrite> { return std::nullopt; };
        QVERIFY_THROWS_EXCEPTION(ApiException, runTask(key.write({body, senderTo(QStringLiteral("A")), QStringLiteral("A")}, asIs)));
        const Json landedAtA = Json{{"place", "A"}};
        bool rebased = false;
        const WriteOutcome out = runTask(key.write({body, senderTo(QStringLiteral("B")), QStringLiteral("B")},
                                                   [&](const Json &earlier, const Json &reply) -> std::optional<KeyedWrite> {
                                                       rebased = earlier == body && reply == landedAtA;
                                                       return KeyedWrite{body, senderTo(QStringLiteral("B")), QStringLiteral("B")};
                                                   }));
        QVERIFY(rebased);
        QVERIFY(out.earlierLanded);
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent[1].first, QStringLiteral("A"));
        QCOMPARE(sent[1].second, sent[0].second);
        QCOMPARE(sent[2].first, QStringLiteral("B"));
        QVERIFY(sent[2].second != sent[0].second);
        QVERIFY(!key.inDoubt());
    }

    // A repeat whose outcome is unknown again sends nothing else; a second press while one runs sends
    // nothing at all.
    void writeStopsWhileUnknown()
    {
        RequestKey key;
        int sends = 0;
        const KeyedWrite::Sender lost = [&](Json, QString) -> QCoro::Task<Json> {
            ++sends;
            throw ApiException(QStringLiteral("lost"), 0, {}, true);
            co_return Json();
        };
        const auto noRebase = [](const Json &, const Json &) -> std::optional<KeyedWrite> { return std::nullopt; };
        QVERIFY_THROWS_EXCEPTION(ApiException, runTask(key.write({Json{{"n", 1}}, lost}, noRebase)));
        QVERIFY_THROWS_EXCEPTION(ApiException, runTask(key.write({Json{{"n", 2}}, lost}, noRebase)));
        QCOMPARE(sends, 2); // the second press only repeated the first
        QVERIFY(key.inDoubt());

        RequestKey busy;
        QTimer never;
        const KeyedWrite::Sender slow = [&](Json, QString) -> QCoro::Task<Json> {
            co_await qCoro(&never, &QTimer::timeout); // stays in flight for the test
            co_return Json();
        };
        auto first = busy.write({Json{{"n", 1}}, slow}, noRebase);
        QVERIFY(busy.sending());
        try {
            runTask(busy.write({Json{{"n", 1}}, slow}, noRebase));
            QFAIL("a second press while the first runs went out");
        } catch (const ApiException &e) {
            QCOMPARE(e.statusCode, -1);
        }
    }

    // Two places of one key with equal bodies ("approve" and "cancel" both send the version) are two
    // writes: the second settles the first before it goes. A key may go while its write runs (the dialog
    // owning it closed): the write finishes on its own state.
    void writeTellsRoutesApartAndOutlivesItsOwner()
    {
        QStringList sent;
        bool lose = true;
        auto route = [&](QString name) -> KeyedWrite::Sender {
            return [&sent, &lose, name](Json, QString key) -> QCoro::Task<Json> {
                sent << name + QLatin1Char(' ') + key;
                if (std::exchange(lose, false))
                    throw ApiException(QStringLiteral("lost"), 0, {}, true);
                co_return Json{{"done", name.toStdString()}};
            };
        };
        const auto keepEarlier = [](const Json &, const Json &) -> std::optional<KeyedWrite> { return std::nullopt; };
        RequestKey key;
        const Json version{{"version", 3}};
        QVERIFY_THROWS_EXCEPTION(ApiException, runTask(key.write({version, route("approve"), "approve"}, keepEarlier)));
        const WriteOutcome outcome = runTask(key.write({version, route("cancel"), "cancel"}, keepEarlier));
        QVERIFY(outcome.earlierLanded);
        QCOMPARE(sent.size(), 2);
        QVERIFY(sent[1].startsWith(QLatin1String("approve ")));
        QCOMPARE(sent[0], sent[1]); // the approve repeated under its key; the cancel never went

        QTimer answer;
        answer.setSingleShot(true);
        const KeyedWrite::Sender slow = [&answer](Json, QString) -> QCoro::Task<Json> {
            co_await qCoro(&answer, &QTimer::timeout);
            co_return Json{{"ok", true}};
        };
        auto owner = std::make_unique<RequestKey>();
        auto running = owner->write({Json{{"n", 1}}, slow}, keepEarlier);
        owner.reset();
        answer.start(0);
        QCOMPARE(runTask(std::move(running)).reply["ok"], Json(true));
    }

    // Settling without sending anything new: the write in doubt repeated under its key, its reply when
    // it landed; nothing when none is in doubt or the repeat is refused; unknown again keeps it in doubt.
    void resolveRepeatsOnlyTheWriteInDoubt_data()
    {
        QTest::addColumn<QList<int>>("answers"); // per send: 0 lost, 200 landed, 400 refused
        QTest::addColumn<bool>("landed");
        QTest::addColumn<bool>("inDoubtAfter");
        QTest::addColumn<int>("sends");
        QTest::newRow("nothing in doubt") << QList<int>{200} << false << false << 1;
        QTest::newRow("lost, then landed") << QList<int>{0, 200} << true << false << 2;
        QTest::newRow("lost, then refused") << QList<int>{0, 400} << false << false << 2;
        QTest::newRow("lost twice") << QList<int>{0, 0} << false << true << 2;
    }
    void resolveRepeatsOnlyTheWriteInDoubt()
    {
        QFETCH(QList<int>, answers);
        RequestKey key;
        QStringList keys;
        std::vector<std::string> bodies;
        const KeyedWrite::Sender send = [&](Json body, QString k) -> QCoro::Task<Json> {
            const int answer = answers.at(int(keys.size()));
            keys << k;
            bodies.push_back(body.dump());
            if (answer == 0)
                throw ApiException(QStringLiteral("lost"), 0, {}, true);
            if (answer == 400)
                throw ApiException(QStringLiteral("refused"), 400);
            co_return Json{{"id", "r1"}};
        };
        try {
            runTask(key.write({Json{{"n", 1}}, send}, nullptr));
        } catch (const ApiException &) {
        }
        std::optional<Json> landed;
        try {
            landed = runTask(key.resolve());
        } catch (const ApiException &e) {
            QVERIFY(outcomeUnknown(e));
        }
        QTEST(landed.has_value(), "landed");
        QTEST(key.inDoubt(), "inDoubtAfter");
        QTEST(int(keys.size()), "sends");
        QCOMPARE(keys.size() > 1 ? keys[1] : keys[0], keys[0]);
        QCOMPARE(bodies.back(), bodies.front());
    }

    void conflictsInWords()
    {
        const QHash<QString, QString> labels{{"units", "Đơn vị tính"}, {"units.ratio", "Quy đổi"}, {"name", "Tên"}};
        QCOMPARE(SaveMerge::inWords({"units[u2].ratio", "units[u3]", "name", "units[u1].name", "barcode"}, labels),
                 (QStringList{"Quy đổi", "Đơn vị tính", "Tên", "một thông tin khác"}));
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
