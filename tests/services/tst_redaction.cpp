// Secrets never leave the process: the basic and strict redaction and the cleaning of extra data.
#include "services/log_redaction.h"
#include "services/system_log.h"

#include <QTest>

class TestRedaction : public QObject
{
    Q_OBJECT
private slots:
    void basic_data();
    void basic();
    void strict_data();
    void strict();
    void cut_data();
    void cut();
    void longKeyIsRedactedBeforeTheCut_data();
    void longKeyIsRedactedBeforeTheCut();
    void extra_data();
    void extra();
    void shownByKey_data();
    void shownByKey();
    void shownTextKeepsOrdinaryNumbers_data();
    void shownTextKeepsOrdinaryNumbers();
};

void TestRedaction::basic_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("json pin") << R"({"pin":"1234","name":"An"})" << R"({"pin":"***","name":"An"})";
    QTest::newRow("json pin number") << R"({"pin": 1234})" << R"({"pin": "***"})";
    QTest::newRow("security_pin") << R"({"security_pin": "9999"})" << R"({"security_pin": "***"})";
    QTest::newRow("manager_override_pin") << R"({"manager_override_pin":"4321"})"
                                          << R"({"manager_override_pin":"***"})";
    QTest::newRow("current_pin and new_pin") << R"({"current_pin":"1111","new_pin":"2222"})"
                                             << R"({"current_pin":"***","new_pin":"***"})";
    QTest::newRow("unquoted pin") << "pin=1234&x=1" << R"(pin="***"&x=1)";
    QTest::newRow("password single quotes") << "password: 'a b c'" << R"(password: "***")";
    QTest::newRow("otp and cvv") << "otp=123456; cvv=321" << R"(otp="***"; cvv="***")";
    QTest::newRow("integration secrets") << R"({"webhookSecret":"w1","secretKey":"k1","clientSecret":"c1","checksumKey":"s1"})"
                                         << R"({"webhookSecret":"***","secretKey":"***","clientSecret":"***","checksumKey":"***"})";
    QTest::newRow("token field kept at both ends") << "token=abcdefghijklmnop" << QString("token=abcdef\u2026mnop");
    QTest::newRow("json token") << R"({"token":"eyJhbGciOiJIUzI1NiJ9.abc"})"
                                << QString(R"({"token":"eyJhbG)") + QChar(0x2026) + R"(.abc"})";
    QTest::newRow("auth_token ends in token") << "auth_token: 0123456789abcdef"
                                              << QString("auth_token: 012345\u2026cdef");
    QTest::newRow("api key forms") << "api-key=ABCDEFGHIJKLMN apiKey:ABCDEFGHIJKLMN"
                                   << QString("api-key=ABCDEF\u2026KLMN apiKey:ABCDEF\u2026KLMN");
    QTest::newRow("access token and refresh token")
        << R"({"accessToken":"aaaaaaaaaaaa1234","refreshToken":"bbbbbbbbbbbb5678"})"
        << QString(R"({"accessToken":"aaaaaa)") + QChar(0x2026) + R"(1234","refreshToken":"bbbbbb)" + QChar(0x2026)
               + R"(5678"})";
    QTest::newRow("token of 11 left alone") << "token=abcdefghijk" << "token=abcdefghijk";
    QTest::newRow("card 16 digits") << "paid with 4111111111111111 ok" << "paid with 41***********1111 ok";
    QTest::newRow("card 19 digits") << "4111111111111111234" << "41***********1234";
    QTest::newRow("14 digits stay") << "ref 12345678901234" << "ref 12345678901234";
    QTest::newRow("20 digits stay") << "ref 12345678901234567890" << "ref 12345678901234567890";
    QTest::newRow("digits inside a word stay") << "id_4111111111111111" << "id_4111111111111111";
    QTest::newRow("plain text") << "Đã gửi bếp bàn 5" << "Đã gửi bếp bàn 5";
}

void TestRedaction::basic()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(SystemLog::sanitize(input, 4000), expected);
}

void TestRedaction::strict_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("json pin keeps asterisks") << R"({"pin":"1234"})" << R"({"pin":"***"})";
    QTest::newRow("unquoted pin") << "pin=1234" << "pin=[REDACTED]";
    QTest::newRow("bearer header") << "Authorization: Bearer eyJhbGciOi.x.y"
                                   << "Authorization: [REDACTED] [REDACTED]";
    QTest::newRow("bearer alone") << "sent Bearer abc123, then" << "sent Bearer [REDACTED], then";
    QTest::newRow("basic credential") << "basic dXNlcjpwYXNz;" << "basic [REDACTED];";
    QTest::newRow("token 12+") << "token=abcdefghijklmnop" << "token=[REDACTED]";
    QTest::newRow("token 11") << "token=abcdefghijk" << "token=[REDACTED]";
    QTest::newRow("secret unquoted") << "client_secret=s3cr3t, ok" << "client_secret=[REDACTED], ok";
    QTest::newRow("password in query") << "/api/x?password=hunter2&y=1" << "/api/x?password=[REDACTED]&y=1";
    QTest::newRow("private key block")
        << "key -----BEGIN RSA PRIVATE KEY-----\nMIIEow\nAAAA\n-----END RSA PRIVATE KEY----- done"
        << "key [REDACTED_PRIVATE_KEY] done";
    QTest::newRow("private key without type") << "-----BEGIN PRIVATE KEY-----\nabc\n-----END PRIVATE KEY-----"
                                              << "[REDACTED_PRIVATE_KEY]";
    QTest::newRow("card still masked") << "card 5500000000000004" << "card 55***********0004";
}

void TestRedaction::strict()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(SystemLog::redactDiagnostic(input), expected);
}

void TestRedaction::cut_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("resultLength");
    QTest::addColumn<bool>("ellipsis");

    QTest::newRow("under") << 299 << 300 << 299 << false;
    QTest::newRow("at limit") << 300 << 300 << 300 << false;
    QTest::newRow("title of 350") << 350 << 300 << 301 << true;
    QTest::newRow("strict default") << 5000 << 4000 << 4001 << true;
}

void TestRedaction::cut()
{
    QFETCH(int, length);
    QFETCH(int, limit);
    QFETCH(int, resultLength);
    QFETCH(bool, ellipsis);
    const QString text(length, QLatin1Char('a'));
    for (const QString &out : {SystemLog::sanitize(text, limit), SystemLog::redactDiagnostic(text, limit)}) {
        QCOMPARE(out.size(), resultLength);
        QCOMPARE(out.endsWith(QChar(0x2026)), ellipsis);
        QVERIFY(out.startsWith(text.left(qMin(length, limit))));
    }
}

// A key block longer than the limit (or running past it) is redacted whole before the text is cut.
void TestRedaction::longKeyIsRedactedBeforeTheCut_data()
{
    QTest::addColumn<int>("before");   // characters in front of the block
    QTest::addColumn<int>("keyLines"); // 64-character lines of key material
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("expected"); // "" when the result is the first `limit` characters + "…"

    QTest::newRow("3 KB key, limit 4000") << 6 << 48 << 4000 << "error [REDACTED_PRIVATE_KEY] end";
    QTest::newRow("key longer than a 300 limit") << 6 << 48 << 300 << "error [REDACTED_PRIVATE_KEY] end";
    QTest::newRow("key starts just before the limit") << 3990 << 48 << 4000 << "";
    QTest::newRow("key in a stack limit") << 5990 << 200 << 6000 << "";
}

void TestRedaction::longKeyIsRedactedBeforeTheCut()
{
    QFETCH(int, before);
    QFETCH(int, keyLines);
    QFETCH(int, limit);
    QFETCH(QString, expected);
    const QString line = QStringLiteral("MIIEvQIBADANBgkqhkiG9w0BAQEFAASCBKcwggSjAgEAAoIBAQC7VJTUt9Us8cKB\n");
    QString key = QStringLiteral("-----BEGIN RSA PRIVATE KEY-----\n");
    for (int i = 0; i < keyLines; ++i)
        key += line;
    key += QStringLiteral("-----END RSA PRIVATE KEY-----");
    const QString prefix = before == 6 ? QStringLiteral("error ") : QString(before, QLatin1Char('x'));
    const QString text = prefix + key + QStringLiteral(" end");

    const QString out = SystemLog::redactDiagnostic(text, limit);
    QVERIFY2(!out.contains(QStringLiteral("MIIEvQ")), qPrintable(out.right(80)));
    QVERIFY(!out.contains(QStringLiteral("BEGIN RSA")));
    QVERIFY(out.size() <= limit + 1);
    if (!expected.isEmpty()) {
        QCOMPARE(out, expected);
    } else {
        const QString whole = prefix + QStringLiteral("[REDACTED_PRIVATE_KEY] end");
        QCOMPARE(out, whole.left(limit) + QChar(0x2026));
    }
}

void TestRedaction::extra_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("secret keys") << QByteArray(R"({"x-auth-token":"t","apiKey":{"a":1},"Authorization":"B","order":"A1"})")
                                 << QByteArray(R"({"x-auth-token":"[REDACTED]","apiKey":"[REDACTED]","Authorization":"[REDACTED]","order":"A1"})");
    QTest::newRow("pin keys") << QByteArray(R"({"security_pin":"1","manager_override_pin":2,"private_key":null})")
                              << QByteArray(R"({"security_pin":"[REDACTED]","manager_override_pin":"[REDACTED]","private_key":"[REDACTED]"})");
    QTest::newRow("scalars pass") << QByteArray(R"({"n":1,"r":2.5,"b":true,"z":null})")
                                  << QByteArray(R"({"n":1,"r":2.5,"b":true,"z":null})");
    QTest::newRow("texts strictly redacted") << QByteArray(R"(["Bearer abc", {"note":"pin=1234"}])")
                                             << QByteArray(R"(["Bearer [REDACTED]",{"note":"pin=[REDACTED]"}])");
    QTest::newRow("depth 6") << QByteArray(R"({"a":{"b":[{"c":{"d":{"e":1,"f":{"g":2}}}}]},"h":{"i":3}})")
                             << QByteArray(R"({"a":{"b":[{"c":{"d":{"e":"[REDACTED_DEPTH]","f":"[REDACTED_DEPTH]"}}}]},"h":{"i":3}})");
    QTest::newRow("depth 6 in lists") << QByteArray(R"([[[[[[7]]]]]])")
                                      << QByteArray(R"([[[[[["[REDACTED_DEPTH]"]]]]]])");
    QTest::newRow("scalar at top") << QByteArray("42") << QByteArray("42");
}

void TestRedaction::extra()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(SystemLog::_sanitizeExtra(parseJson(input)).dump()), expected);
}

// What a log row shows: members masked by their key's words, in objects and in texts holding JSON.
void TestRedaction::shownByKey_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("secrets by key") << R"({"accessToken":"abc","x-auth-token":"t","security_pin":"9","password":"p","pin":1234})"
                                    << R"({"accessToken":"***","x-auth-token":"***","security_pin":"***","password":"***","pin":"***"})";
    QTest::newRow("numbers to their last four") << R"({"account_number":"0071001234567","cardNumber":"4111111111111111"})"
                                                << R"({"account_number":"***4567","cardNumber":"***1111"})";
    QTest::newRow("look-alike keys stay") << R"({"ping":3,"shipping":"12 Lê Lợi","pinned":true,"opinion":"ok"})"
                                          << R"({"ping":3,"shipping":"12 Lê Lợi","pinned":true,"opinion":"ok"})";
    QTest::newRow("nested and in a JSON text") << R"({"extra_json":"{\"nested\":{\"token\":\"abcdefghijklmnop\"}}"})"
                                               << R"({"extra_json":"{\"nested\":{\"token\":\"***\"}}"})";
    QTest::newRow("empty secret stays empty") << R"({"password":""})" << R"({"password":""})";
}

void TestRedaction::shownByKey()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    const Json value = Json::parse(input.toStdString());
    QCOMPARE(qstr(LogRedaction::maskValue(value).dump()), expected);
}

void TestRedaction::shownTextKeepsOrdinaryNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("duration") << "GET /api/reports/sales mất 3200ms";
    QTest::newRow("order and amount") << "order 20260101 total 245000";
    QTest::newRow("phone") << "khách 0903123456";
    QTest::newRow("ping") << "ping 35ms";
}

void TestRedaction::shownTextKeepsOrdinaryNumbers()
{
    QFETCH(QString, text);
    QCOMPARE(LogRedaction::maskText(text), text);
}

QTEST_GUILESS_MAIN(TestRedaction)
#include "tst_redaction.moc"
