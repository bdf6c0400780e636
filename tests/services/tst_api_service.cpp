// Query strings, encodings and result shapes shared by the endpoint groups (no network).
#include "services/api_service.h"

#include <QtTest/QTest>
#include "support/run_task.h"

using Params = QList<std::pair<QString, QString>>;
// QTest keeps column values in a QVariant, so the list type must be registered as a metatype. The
// alias is needed because the comma inside std::pair would split the macro's argument.
Q_DECLARE_METATYPE(Params)

static QCoro::Task<Json> replyOf(Json value)
{
    // co_return makes this a coroutine. The parameter is taken by value, so the coroutine frame
    // holds its own copy while the task runs.
    co_return value;
}

// QTest runs each slot once for every row that its matching _data slot adds, so the names and
// types in QFETCH must agree with the columns.
class TestApiService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void qs_data()
    {
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("expected");
        // Null and the empty string drop the key altogether, while 0 counts as a real value and
        // stays.
        QTest::newRow("absent, empty and zero") << R"({"a":null,"b":"","c":0})" << "?c=0";
        QTest::newRow("empty map") << "{}" << "";
        QTest::newRow("all absent or empty") << R"({"a":null,"b":""})" << "";
        // Sorting the keys would give ?a=2&z=1, so this row fails if parsing or output stops
        // keeping insertion order.
        QTest::newRow("map order kept") << R"({"z":"1","a":"2"})" << "?z=1&a=2";
        QTest::newRow("space as plus, comma encoded") << R"({"q":"a b,c"})" << "?q=a+b%2Cc";
        QTest::newRow("key encoded too") << R"({"a b":"x"})" << "?a+b=x";
        QTest::newRow("unreserved kept") << R"({"q":"A-z_0.9~"})" << "?q=A-z_0.9~";
        QTest::newRow("others encoded") << "{\"q\":\"!*'()&=/?\"}" << "?q=%21%2A%27%28%29%26%3D%2F%3F";
        QTest::newRow("utf-8 bytes upper-case hex") << R"({"q":"Phở"})" << "?q=Ph%E1%BB%9F";
        QTest::newRow("flags and reals") << R"({"on":true,"r":1.5})" << "?on=true&r=1.5";
    }
    void qs()
    {
        QFETCH(QString, params);
        QFETCH(QString, expected);
        QCOMPARE(queryString(parseJson(params.toUtf8())), expected);
    }

    void standardQuery_data()
    {
        QTest::addColumn<Params>("params");
        QTest::addColumn<QString>("expected");
        using P = Params;
        QTest::newRow("none") << P{} << "";
        QTest::newRow("order kept") << P{{"page", "2"}, {"lang", "vi"}} << "?page=2&lang=vi";
        // Unlike queryString, which drops an empty value, this keeps the bare key without an
        // equals sign.
        QTest::newRow("empty value written alone") << P{{"q", ""}, {"lang", "en"}} << "?q&lang=en";
        QTest::newRow("same encoding as queryString") << P{{"q", "a b,c"}} << "?q=a+b%2Cc";
    }
    void standardQuery()
    {
        QFETCH(Params, params);
        QFETCH(QString, expected);
        // The leading :: is required, because the slot of the same name hides the free function
        // here.
        QCOMPARE(::standardQuery(params), expected);
    }

    void encodeComponent_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ordinary id unchanged") << "ord-2024_01.5" << "ord-2024_01.5";
        QTest::newRow("space as %20") << "cà phê sữa" << "c%C3%A0%20ph%C3%AA%20s%E1%BB%AFa";
        // Dots stay as they are but each slash becomes %2F, so the id remains one path segment.
        QTest::newRow("slash cannot reach another path") << "../admin/x" << "..%2Fadmin%2Fx";
        QTest::newRow("query delimiters") << "a?b=c&d#e" << "a%3Fb%3Dc%26d%23e";
        // queryString percent-encodes all of these except the tilde, so the two encoders are not
        // interchangeable.
        QTest::newRow("marks kept") << "!~*'()" << "!~*'()";
        QTest::newRow("plus and comma") << "a+b,c" << "a%2Bb%2Cc";
    }
    void encodeComponent()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(::encodeComponent(text), expected);
    }

    void shapes_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("asMap");
        QTest::addColumn<QString>("asList");
        QTest::addColumn<QString>("listFromItems");
        QTest::addColumn<QString>("textFromName");
        QTest::newRow("object") << R"({"name":"A","items":[1]})" << R"({"name":"A","items":[1]})" << "[]" << "[1]"
                                << "A";
        QTest::newRow("array") << "[1,2]" << "{}" << "[1,2]" << "[]" << "";
        QTest::newRow("text") << R"("hello")" << "{}" << "[]" << "[]" << "";
        QTest::newRow("empty body") << "null" << "{}" << "[]" << "[]" << "";
        // A numeric name is turned into text, 7 to "7", but an object under items is not wrapped
        // and gives an empty list.
        QTest::newRow("items not a list, number name") << R"({"name":7,"items":{"a":1}})"
                                                       << R"({"name":7,"items":{"a":1}})" << "[]" << "[]" << "7";
        QTest::newRow("null name") << R"({"name":null})" << R"({"name":null})" << "[]" << "[]" << "";
    }
    void shapes()
    {
        QFETCH(QString, reply);
        QFETCH(QString, asMap);
        QFETCH(QString, asList);
        QFETCH(QString, listFromItems);
        QFETCH(QString, textFromName);
        const Json value = parseJson(reply.toUtf8());
        // The comparison is on dumped text, so expected JSON must be compact and keep the key
        // order of the reply.
        QCOMPARE(qstr(runTask(::asMap(replyOf(value))).dump()), asMap);
        QCOMPARE(qstr(runTask(::asList(replyOf(value))).dump()), asList);
        QCOMPARE(qstr(runTask(::listFromKey(replyOf(value), "items")).dump()), listFromItems);
        QCOMPARE(runTask(::textFromKey(replyOf(value), "name")), textFromName);
        // asMap turns a non-object into {}, whereas objectOnly must throw, for null as well as for
        // arrays and text.
        if (value.is_object()) {
            QCOMPARE(runTask(::objectOnly(replyOf(value))).dump(), value.dump());
        } else {
            QVERIFY_THROWS_EXCEPTION(JsonShapeError, runTask(::objectOnly(replyOf(value))));
        }
    }

    void shapes_passFailuresOn()
    {
        // The unreachable co_return still makes the lambda a coroutine, so the exception is stored
        // in the task and surfaces when it is awaited, not when failing() is called.
        auto failing = []() -> QCoro::Task<Json> {
            throw ApiException(QStringLiteral("Không tải được"), 500);
            co_return Json();
        };
        QVERIFY_THROWS_EXCEPTION(ApiException, runTask(::asMap(failing())));
        QVERIFY_THROWS_EXCEPTION(ApiException, runTask(::nothing(failing())));
        // An array reply is accepted and discarded; the check is simply that no exception escapes.
        runTask(::nothing(replyOf(Json::array({1}))));
    }
};

QTEST_GUILESS_MAIN(TestApiService)
#include "tst_api_service.moc"
