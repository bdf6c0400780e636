// Server addresses, request headers and the request scope of the HTTP client (no network).
#include "api_client.h"

#include <QtTest/QTest>

using Headers = QList<std::pair<QString, QString>>;

// The first entry whose name matches wins, compared without regard to case as HTTP header names
// are. A missing header and one with an empty value both give an empty string, so tests for
// absence use hasHeader instead.
static QString headerValue(const Headers &headers, const QString &name)
{
    for (const auto &[k, v] : headers) {
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return QString();
}

// Tells a header that is absent from one sent with an empty value, which headerValue cannot do.
static bool hasHeader(const Headers &headers, const QString &name)
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Qt Test runs the private slots in turn. A slot whose name ends in _data fills a table, and the
// slot of the same name without that ending runs once per row, reading the row's columns with
// QFETCH by the column names.
class TestApiClient : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The hooks belong to the process, not to a client, so one left set would add its headers to
    // the clients of later tests. This slot runs after every test and row, also after a failed
    // one.
    void cleanup()
    {
        ApiHooks::extraHeaders = nullptr;
        ApiHooks::correlationId = nullptr;
    }

    void normalizeBaseUrl_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty gives production") << "" << TilloraApiClient::productionBaseUrl();
        QTest::newRow("blank gives production") << "   " << TilloraApiClient::productionBaseUrl();
        // A private address typed without scheme or port gets plain http and port 3000, while a
        // public host gets https and no port.
        QTest::newRow("private ip gets http and 3000") << "192.168.1.5" << "http://192.168.1.5:3000";
        // For a private host the typed https is overruled, whereas a public host keeps the scheme
        // it was given.
        QTest::newRow("https private becomes http") << "HTTPS://10.0.0.2/" << "http://10.0.0.2:3000";
        QTest::newRow("localhost keeps its port") << "localhost:8080" << "http://localhost:8080";
        // Port 80 is the default of http, but because it was written out it must not be taken for
        // a missing port and replaced by 3000.
        QTest::newRow("written default port kept") << "http://192.168.1.5:80" << "http://192.168.1.5:80";
        QTest::newRow("public host gets https, loses slash") << "api.example.vn/" << "https://api.example.vn";
        // The private block runs from 172.16 to 172.31, so this row and the next stand on either
        // side of its upper edge.
        QTest::newRow("172.32 is public") << "172.32.0.1" << "https://172.32.0.1";
        QTest::newRow("172.31 is private") << "172.31.0.1" << "http://172.31.0.1:3000";
        QTest::newRow("group over 255 is public") << "10.0.0.256" << "https://10.0.0.256";
        QTest::newRow("public https kept") << "https://pos.example.vn" << "https://pos.example.vn";
        // Lower-casing touches the scheme alone: the host keeps its capitals, and a written http
        // on a public host is not raised to https.
        QTest::newRow("public scheme lower-cased") << "HTTP://Pos.Example.vn/" << "http://Pos.Example.vn";
        QTest::newRow("only one trailing slash removed") << "https://pos.example.vn//" << "https://pos.example.vn/";
        QTest::newRow("local path kept, query dropped") << "http://127.0.0.1:4000/base/?x=1#f"
                                                       << "http://127.0.0.1:4000/base";
        QTest::newRow("link-local is private") << "169.254.1.1" << "http://169.254.1.1:3000";
        // The port has to go between the host and the path, not at the end of the text.
        QTest::newRow("private ip with path") << "192.168.1.5/api" << "http://192.168.1.5:3000/api";
    }
    void normalizeBaseUrl()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(TilloraApiClient::normalizeBaseUrl(input), expected);
    }

    // The rows pair the edges of the private ranges with malformed texts. Anything that is not
    // exactly four groups of digits, each at most 255, is not private, even when it starts with
    // 10.
    void isPrivateIPv4_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("expected");
        QTest::newRow("0.x") << "0.1.2.3" << true;
        QTest::newRow("10.x") << "10.255.255.255" << true;
        QTest::newRow("127.x") << "127.0.0.1" << true;
        QTest::newRow("172.16") << "172.16.0.1" << true;
        QTest::newRow("172.15") << "172.15.0.1" << false;
        QTest::newRow("192.168") << "192.168.0.1" << true;
        QTest::newRow("192.169") << "192.169.0.1" << false;
        QTest::newRow("169.254") << "169.254.0.1" << true;
        QTest::newRow("public") << "8.8.8.8" << false;
        QTest::newRow("three groups") << "10.0.0" << false;
        QTest::newRow("four digits") << "10.0.0.1000" << false;
        QTest::newRow("trailing text") << "10.0.0.1x" << false;
        QTest::newRow("trailing dot") << "10.0.0.1." << false;
        QTest::newRow("empty group") << "10..0.1" << false;
        QTest::newRow("group over 255") << "10.256.0.1" << false;
        // A plain integer conversion would read +1 as 1, so this row holds the parser to digits
        // alone.
        QTest::newRow("sign") << "10.+1.0.1" << false;
        QTest::newRow("host name") << "localhost" << false;
        QTest::newRow("ipv6") << "::1" << false;
    }
    void isPrivateIPv4()
    {
        QFETCH(QString, host);
        QFETCH(bool, expected);
        QCOMPARE(TilloraApiClient::isPrivateIPv4(host), expected);
    }

    void headers_emptyTokenAndBranch_areLeftOut()
    {
        // Empty strings are passed here, not std::nullopt: an empty branch or token must count as
        // none, or the server would receive headers without a value.
        TilloraApiClient client(QStringLiteral("localhost"), QString(), QString());
        const Headers h = client.headers();
        QCOMPARE(h.first().first, QStringLiteral("Content-Type"));
        QCOMPARE(h.first().second, QStringLiteral("application/json; charset=utf-8"));
        QVERIFY(!hasHeader(h, QStringLiteral("x-auth-token")));
        QVERIFY(!hasHeader(h, QStringLiteral("Authorization")));
        QVERIFY(!hasHeader(h, QStringLiteral("x-branch-id")));
    }

    void headers_tokenBranchAndHooks_inOrder()
    {
        // The branch comes second and the token third. Both are texts, so swapping them would
        // still compile.
        TilloraApiClient client(QStringLiteral("localhost"), QStringLiteral("sala"), QStringLiteral("tok"));
        // The hook names x-branch-id as well, so that it collides with the branch the client adds
        // itself.
        ApiHooks::extraHeaders = [] {
            return QHash<QString, QString>{{QStringLiteral("x-device-id"), QStringLiteral("dev-1")},
                                           {QStringLiteral("x-branch-id"), QStringLiteral("from-hook")}};
        };
        const Headers h = client.headers({{QStringLiteral("x-correlation-id"), QStringLiteral("c-1")}});
        QStringList names;
        for (const auto &p : h)
            names << p.first;
        // Order is checked for the first four names only, because the hook's entries come from a
        // QHash, which has no fixed order. The x-branch-id overridden by the hook still holds the
        // fourth place.
        QCOMPARE(names.mid(0, 4), (QStringList{"Content-Type", "x-auth-token", "Authorization", "x-branch-id"}));
        QCOMPARE(headerValue(h, QStringLiteral("Authorization")), QStringLiteral("Bearer tok"));
        QCOMPARE(headerValue(h, QStringLiteral("x-auth-token")), QStringLiteral("tok"));
        // A later entry replaces an earlier one of the same name, in its place.
        QCOMPARE(headerValue(h, QStringLiteral("x-branch-id")), QStringLiteral("from-hook"));
        QCOMPARE(headerValue(h, QStringLiteral("x-device-id")), QStringLiteral("dev-1"));
        QCOMPARE(headerValue(h, QStringLiteral("x-correlation-id")), QStringLiteral("c-1"));
        // Headers given to the call itself are added after the client's own and the hook's.
        QCOMPARE(names.last(), QStringLiteral("x-correlation-id"));
    }

    void headers_failingProvider_addsNothing()
    {
        TilloraApiClient client(QStringLiteral("localhost"), std::nullopt, std::nullopt);
        // The provider throws instead of returning. headers() must swallow that and still deliver
        // its own entries, so a failing hook cannot stop a request.
        ApiHooks::extraHeaders = []() -> QHash<QString, QString> { throw std::runtime_error("no identity"); };
        const Headers h = client.headers();
        QVERIFY(!hasHeader(h, QStringLiteral("x-device-id")));
        QCOMPARE(h.first().first, QStringLiteral("Content-Type"));
    }

    void headers_deviceName_isPrintableAscii()
    {
        TilloraApiClient client(QStringLiteral("localhost"), std::nullopt, std::nullopt);
        const QString name = headerValue(client.headers(), QStringLiteral("x-device-name"));
        // The name depends on the machine, so its form is checked and not a fixed text: 0x20 to
        // 0x7E is printable ASCII, which a header value can carry unencoded.
        for (const QChar c : name)
            QVERIFY(c.unicode() >= 0x20 && c.unicode() <= 0x7E);
        QCOMPARE(name, name.trimmed());
    }

    void scope_changesOnlyOnDifferentValues()
    {
        TilloraApiClient client(QStringLiteral("localhost:3000"), std::nullopt, std::nullopt);
        // The generation starts at 0 and rises by one for each setter that really changes
        // something. The three calls below repeat the present state and leave it at 0; the three
        // real changes after them bring it to 3.
        QCOMPARE(client.requestScopeGeneration(), 0);
        client.setBaseUrl(QStringLiteral("http://localhost:3000/")); // same after normalising
        client.setBranchId(std::nullopt);
        client.setToken(std::nullopt);
        QCOMPARE(client.requestScopeGeneration(), 0);
        client.setBranchId(QStringLiteral("sala"));
        client.setToken(QStringLiteral("t"));
        client.setBaseUrl(QStringLiteral("10.0.0.2"));
        QCOMPARE(client.requestScopeGeneration(), 3);
        QCOMPARE(client.baseUrl(), QStringLiteral("http://10.0.0.2:3000"));
        client.setToken(std::nullopt); // sign-out is a change too
        QCOMPARE(client.requestScopeGeneration(), 4);
    }

    void uri_addsMissingSlash()
    {
        TilloraApiClient client(QStringLiteral("localhost"), std::nullopt, std::nullopt);
        QCOMPARE(client.uri(QStringLiteral("api/me")).toString(), QStringLiteral("http://localhost:3000/api/me"));
        // An existing leading slash is not doubled, and the question mark stays the start of the
        // query instead of being encoded into the path.
        QCOMPARE(client.uri(QStringLiteral("/api/me?x=1")).toString(),
                 QStringLiteral("http://localhost:3000/api/me?x=1"));
    }

    void shapes_mapFromAndListFrom()
    {
        const Json obj = {{"b", 1}, {"a", 2}};
        QCOMPARE(TilloraApiClient::mapFrom(obj).dump(), obj.dump());
        // A reply of the wrong shape becomes an empty object, or an empty list for listFrom, so
        // callers can look up or loop without testing the type first.
        QVERIFY(TilloraApiClient::mapFrom(Json::array({1})).is_object());
        QVERIFY(TilloraApiClient::mapFrom(Json::array({1})).empty());
        QVERIFY(TilloraApiClient::mapFrom(nullptr).is_object());
        QCOMPARE(TilloraApiClient::listFrom(Json::array({1, 2})).dump(), std::string("[1,2]"));
        QVERIFY(TilloraApiClient::listFrom(obj).is_array());
        QVERIFY(TilloraApiClient::listFrom(obj).empty());
        QVERIFY(TilloraApiClient::listFrom("text").empty());
    }

    // Endpoint groups shape replies as `mapFrom(co_await ...)`: a large reply must not be copied.
    void shapes_takeAHandedOverReplyWithoutCopying()
    {
        Json list = Json::array({1, 2, 3});
        // Moving a JSON list hands over its storage, so the first element keeps its address. A
        // copy anywhere on the way would put it elsewhere and fail the comparison.
        const Json *first = &list[0];
        const Json shapedList = TilloraApiClient::listFrom(std::move(list));
        QCOMPARE(&shapedList[0], first);
        Json map = {{"rows", Json::array({1})}};
        const Json *rows = &map["rows"];
        const Json shapedMap = TilloraApiClient::mapFrom(std::move(map));
        QCOMPARE(&shapedMap["rows"], rows);
    }

    void normalizedGetKey_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        // Two addresses have the same key when they ask for the same thing: the order of
        // parameters does not count, not even among repeated values of one name.
        QTest::newRow("order of names") << "/api/x?b=2&a=1" << "/api/x?a=1&b=2" << true;
        QTest::newRow("order of values") << "/api/x?a=2&a=1" << "/api/x?a=1&a=2" << true;
        // Both %20 and + stand for a space in a query, so the values are compared decoded.
        QTest::newRow("encoding of values") << "/api/x?q=a%20b" << "/api/x?q=a+b" << true;
        QTest::newRow("different values") << "/api/x?a=1" << "/api/x?a=2" << false;
        QTest::newRow("different paths") << "/api/x" << "/api/y" << false;
    }
    void normalizedGetKey()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        // Keys are compared only with each other, which leaves their exact text free to change.
        QCOMPARE(TilloraApiClient::normalizedGetKey(a) == TilloraApiClient::normalizedGetKey(b), same);
    }
};

// Builds a main with a core application and no GUI, so the test runs without a display. The moc
// file must be included after it because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestApiClient)
#include "tst_api_client.moc"
