// ctest-label: integration
// Inserted ids and query values reach the server exactly as encoded, as one path segment.
#include "services/api_service.h"
#include "support/sandbox.h"

#include <QtTest/QTest>
#include "support/json_test_util.h"
#include "support/run_task.h"

// Drives ApiService::postJson against the sandbox server and checks what arrives on the wire. The
// caller encodes the path segment and the query beforehand; the client must neither encode them
// again nor decode them. Each row holds the encoded pieces and the expected wire text, and the
// test scripts a reply for that path, posts, then reads the sandbox's request log. The log has to
// be empty at the start of a row, because entry 0 is taken as the request under test.
class TestApiServiceHttp : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { sandbox::reset(); }

    void encodedValues_reachTheServerUnchanged_data()
    {
        QTest::addColumn<QString>("segment");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("wirePath");
        QTest::addColumn<QString>("wireQuery");
        // encodeComponent writes a space as %20 and the slash as %2F, so the id stays one segment;
        // â becomes its two UTF-8 bytes, %C3%A2.
        QTest::newRow("slash and space in an id") << encodeComponent(QStringLiteral("thu ngân/ca 1"))
                                                  << QStringLiteral("?q=") + encodeComponent(QStringLiteral("a b"))
                                                  << "/api/roles/thu%20ng%C3%A2n%2Fca%201/delete" << "q=a%20b";
        // queryString brings its own question mark and writes a space as +, where encodeComponent
        // gives %20.
        QTest::newRow("plus and comma from queryString") << QStringLiteral("r1") << queryString(Json{{"q", "a b,c"}, {"page", 2}})
                                                 << "/api/roles/r1/delete" << "q=a+b%2Cc&page=2";
        QTest::newRow("dot segments stay inside") << encodeComponent(QStringLiteral("../../admin"))
                                                  << QString() << "/api/roles/..%2F..%2Fadmin/delete" << "";
    }
    void encodedValues_reachTheServerUnchanged()
    {
        QFETCH(QString, segment);
        QFETCH(QString, query);
        QFETCH(QString, wirePath);
        QFETCH(QString, wireQuery);
        ApiService api(sandbox::baseUrl(), std::nullopt, std::nullopt);
        sandbox::script({{"method", "POST"}, {"path", sstr(wirePath)}, {"status", 200}, {"body", {{"ok", true}}}});
        const Json reply = runTask(
            api.postJson(QStringLiteral("/api/roles/") + segment + QStringLiteral("/delete") + query, Json::object(),
                         QStringLiteral("Không xoá được vai trò")));
        QCOMPARE(testjson::text(reply["ok"]), QStringLiteral("true"));
        const Json req = sandbox::requests()[0];
        QCOMPARE(qstr(req["path"].get<std::string>()), wirePath);
        QCOMPARE(qstr(req["query"].get<std::string>()), wireQuery);
    }
};

QTEST_GUILESS_MAIN(TestApiServiceHttp)
#include "tst_api_service_http.moc"
