// ctest-label: unit
// A settings document saved press after press against a server that keeps answers by request key and
// a version: a lost save is sent again first and what it carried becomes the person's own, so a
// correction (a field put back included) is sent as it stands and never named as another person's; a
// save overtaken between its read and its write goes again onto the copy the refusal carries; an
// unknown outcome twice sends nothing else; an edit inside a row another person removed is lost, not
// called a clash.
#include "services/settings_doc_save.h"
#include "api_client.h"
#include "support/json_metatype.h"
#include "support/run_task.h"

#include <QTest>

#include <map>

namespace {

// One press: the person's copy, and what happens to its request(s).
struct DocSavePress {
    Json edited;
    bool lose = false;         // its write lands, the reply is lost
    bool loseRepeat = false;   // the repeat of an earlier lost write is lost as well
    Json otherBetween;         // another person's copy saved between this press's read and its write
};

} // namespace

Q_DECLARE_METATYPE(QList<DocSavePress>)

class TestSettingsDocSave : public QObject
{
    Q_OBJECT

private slots:
    void pressAfterPress_data()
    {
        QTest::addColumn<Json>("base");
        QTest::addColumn<QList<DocSavePress>>("presses");
        QTest::addColumn<Json>("stored");
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("earlierLanded"); // on the last press
        QTest::addColumn<QStringList>("clashes");  // on the last press
        QTest::addColumn<QStringList>("lost");
        QTest::addColumn<bool>("lastFailed");

        const Json ab = Json::parse(R"({"a":1,"b":1})");
        QTest::newRow("lost, then a correction that puts a field back")
            << ab
            << QList<DocSavePress>{{Json::parse(R"({"a":2,"b":2})"), true}, {Json::parse(R"({"a":3,"b":1})")}}
            << Json::parse(R"({"a":3,"b":1})") << 3 << true << QStringList{} << QStringList{} << false;
        QTest::newRow("lost, pressed again unchanged: only the repeat")
            << ab << QList<DocSavePress>{{Json::parse(R"({"a":2,"b":1})"), true}, {Json::parse(R"({"a":2,"b":1})")}}
            << Json::parse(R"({"a":2,"b":1})") << 2 << true << QStringList{} << QStringList{} << false;
        QTest::newRow("lost, and the repeat lost again: nothing else goes")
            << ab
            << QList<DocSavePress>{{Json::parse(R"({"a":2,"b":1})"), true}, {Json::parse(R"({"a":3,"b":1})"), false, true}}
            << Json::parse(R"({"a":2,"b":1})") << 2 << false << QStringList{} << QStringList{} << true;
        QTest::newRow("another save between the read and the write is kept")
            << ab << QList<DocSavePress>{{Json::parse(R"({"a":2,"b":1})"), false, false, Json::parse(R"({"a":1,"b":5})")}}
            << Json::parse(R"({"a":2,"b":5})") << 2 << false << QStringList{} << QStringList{} << false;
        QTest::newRow("both changed one field in between: mine goes, named")
            << ab << QList<DocSavePress>{{Json::parse(R"({"a":2,"b":1})"), false, false, Json::parse(R"({"a":7,"b":1})")}}
            << Json::parse(R"({"a":2,"b":1})") << 2 << false << QStringList{"a"} << QStringList{} << false;
        const Json rows = Json::parse(R"({"rows":[{"id":"r1","t":"x"},{"id":"r2","t":"y"}]})");
        QTest::newRow("an edit inside a row removed elsewhere is lost, not a clash")
            << rows
            << QList<DocSavePress>{{Json::parse(R"({"rows":[{"id":"r1","t":"X"},{"id":"r2","t":"Y"}]})"), false, false,
                             Json::parse(R"({"rows":[{"id":"r1","t":"x"}]})")}}
            << Json::parse(R"({"rows":[{"id":"r1","t":"X"}]})") << 2 << false << QStringList{} << QStringList{"rows[r2].t"}
            << false;
    }

    void pressAfterPress()
    {
        QFETCH(Json, base);
        QFETCH(QList<DocSavePress>, presses);

        // The server: the document with its version; answers kept by key, a key's first body kept.
        Json doc = base;
        int version = 1;
        int requests = 0;
        bool reused = false;
        std::map<QString, std::string> bodyOfKey;
        std::map<QString, Json> answerOfKey;
        const DocSavePress *press = nullptr;
        bool repeating = false;
        SettingsDocSave::Way way;
        way.read = [&]() -> QCoro::Task<Json> {
            Json copy = Json::object();
            copy["doc"] = doc;
            copy["version"] = version;
            // Another person saves right after this read.
            if (!press->otherBetween.is_null()) {
                doc = press->otherBetween;
                ++version;
            }
            co_return copy;
        };
        way.view = [](const Json &fresh) { return fresh["doc"]; };
        way.body = [](const Json &merged, const Json &fresh) { return Json{{"doc", merged}, {"version", fresh["version"]}}; };
        way.send = [&](Json body, QString key) -> QCoro::Task<Json> {
            const bool isRepeat = repeating;
            repeating = false;
            ++requests;
            if (bodyOfKey.count(key) && bodyOfKey[key] != body.dump())
                reused = true;
            Json answer;
            if (answerOfKey.count(key)) {
                answer = answerOfKey[key];
            } else {
                bodyOfKey[key] = body.dump();
                if (body["version"].get<int>() != version) {
                    ApiException stale(QStringLiteral("cũ"), 409);
                    stale.current = Json::object();
                    stale.current["doc"] = doc;
                    stale.current["version"] = version;
                    throw stale;
                }
                doc = body["doc"];
                ++version;
                answer = Json{{"ok", true}};
                answerOfKey[key] = answer;
            }
            if ((isRepeat && press->loseRepeat) || (!isRepeat && press->lose))
                throw ApiException(QStringLiteral("lost"), 0, {}, true);
            co_return answer;
        };

        SettingsDocSave saver(QStringLiteral("t_"));
        Json read = base;
        SettingsDocSave::Outcome last;
        bool lastFailed = false;
        for (const DocSavePress &p : presses) {
            press = &p;
            // The first request of a press is a repeat when an earlier one is in doubt.
            repeating = saver.inDoubt();
            lastFailed = false;
            try {
                last = runTask(saver.save(read, p.edited, way));
                read = last.saved;
            } catch (const ApiException &e) {
                QCOMPARE(e.statusCode, 0);
                lastFailed = true;
            }
        }
        QVERIFY2(!reused, "a key travelled with two bodies");
        QTEST(doc, "stored");
        QTEST(requests, "requests");
        QTEST(lastFailed, "lastFailed");
        if (!lastFailed) {
            QTEST(last.earlierLanded, "earlierLanded");
            QTEST(last.clashes, "clashes");
            QTEST(last.lost, "lost");
        }
    }
};

QTEST_MAIN(TestSettingsDocSave)
#include "tst_settings_doc_save.moc"
