/*
 * Checks the path from JSON text through parseJson to a Json value, on to QVariant and back, and
 * the helpers that work on the raw text. Whole numbers and reals must stay apart all the way. A
 * parse that fails yields a discarded value and an error text instead of an exception. The text
 * helpers are held to the parser and the serializer: the nesting check must agree with what
 * parseJson refuses, and the spliced output with what dump() writes.
 */
#include "utils/json.h"

#include <QtTest/QTest>

class TestJson : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void toVariant_scalars_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QVariant>("expected");
        // The type has its own column because QVariant compares numbers by value: a double 5.0
        // would equal a qint64 5 and hide a lost type.
        QTest::addColumn<int>("typeId");
        QTest::newRow("whole") << QByteArray("5") << QVariant(qint64(5)) << int(QMetaType::LongLong);
        QTest::newRow("negative whole") << QByteArray("-12000") << QVariant(qint64(-12000))
                                        << int(QMetaType::LongLong);
        QTest::newRow("real zero stays real") << QByteArray("0.0") << QVariant(0.0) << int(QMetaType::Double);
        QTest::newRow("real") << QByteArray("2.5") << QVariant(2.5) << int(QMetaType::Double);
        // This is 2^53 + 1, which a double cannot hold; a detour through double would return
        // 9007199254740992.
        QTest::newRow("big money") << QByteArray("9007199254740993") << QVariant(qint64(9007199254740993LL))
                                   << int(QMetaType::LongLong);
        QTest::newRow("text") << QByteArray("\"Cà phê sữa\"") << QVariant(QStringLiteral("Cà phê sữa"))
                              << int(QMetaType::QString);
        QTest::newRow("bool") << QByteArray("true") << QVariant(true) << int(QMetaType::Bool);
        QTest::newRow("null") << QByteArray("null") << QVariant::fromValue(nullptr)
                              << int(QMetaType::Nullptr);
    }
    void toVariant_scalars()
    {
        QFETCH(QByteArray, json);
        QFETCH(QVariant, expected);
        QFETCH(int, typeId);
        const QVariant v = toVariant(parseJson(json));
        QCOMPARE(v.metaType().id(), typeId);
        // For null the type says it all; there is no value to compare.
        if (typeId != QMetaType::Nullptr)
            QCOMPARE(v, expected);
    }

    void toVariant_keepsArrayOrderAndNesting()
    {
        const Json j = parseJson(R"([{"z":1,"a":{"list":[3,1,2],"price":1.0}},"b",[]])");
        const QVariantList list = toVariant(j).toList();
        QCOMPARE(list.size(), 3);
        const QVariantMap first = list.at(0).toMap();
        // The 1 under "z" and the 1.0 under "price" are numerically equal, so only the type ids
        // show that each kept its own form.
        QCOMPARE(first.value("z").metaType().id(), int(QMetaType::LongLong));
        const QVariantMap nested = first.value("a").toMap();
        QCOMPARE(nested.value("list").toList(), (QVariantList{qint64(3), qint64(1), qint64(2)}));
        QCOMPARE(nested.value("price").metaType().id(), int(QMetaType::Double));
        QCOMPARE(list.at(1).toString(), QStringLiteral("b"));
        QVERIFY(list.at(2).toList().isEmpty());
    }

    void fromVariant_roundTripKeepsWholeAndReal()
    {
        const Json original = parseJson(R"({"b":2,"a":[1,2.0,"x",null,{"k":false}]})");
        const Json back = fromVariant(toVariant(original));
        QVERIFY(back["b"].is_number_integer());
        // 2.0 must come back as a float. As an integer it would be written "2", and the text
        // comparison below would fail too.
        QCOMPARE(back["a"][1].type(), Json::value_t::number_float);
        QCOMPARE(QByteArray::fromStdString(back["a"].dump()), QByteArray(R"([1,2.0,"x",null,{"k":false}])"));
    }

    void parseJson_failureIsDiscardedNotThrown()
    {
        QString error;
        QVERIFY(parseJson("{not json", &error).is_discarded());
        QCOMPARE(error, QStringLiteral("not valid JSON"));
        // The error argument may be left out. Empty text fails like malformed text instead of
        // giving null.
        QVERIFY(parseJson("").is_discarded());
        // The same string still holds the previous failure's text; a successful parse must clear
        // it, so that callers can reuse one variable.
        QVERIFY(!parseJson("[1]", &error).is_discarded());
        QCOMPARE(error, QString());
    }

    // Copying, converting and writing a value recurse per level: a peer's deeply nested text is
    // refused before it becomes a value.
    void parseJson_refusesDeepNesting_data()
    {
        // Wraps `inner` in the given number of levels: two levels of "[" around "1" give "[[1]]".
        const auto nest = [](int levels, const char *open, const char *inner, const char *close) {
            return QByteArray(open).repeated(levels) + inner + QByteArray(close).repeated(levels);
        };
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("refused");
        // The limit is inclusive: kMaxJsonDepth levels still parse, and one more is refused.
        QTest::newRow("arrays at the limit") << nest(kMaxJsonDepth, "[", "1", "]") << false;
        QTest::newRow("arrays one past the limit") << nest(kMaxJsonDepth + 1, "[", "1", "]") << true;
        QTest::newRow("objects one past the limit") << nest(kMaxJsonDepth + 1, "{\"a\":", "1", "}") << true;
        QTest::newRow("20,000 arrays") << nest(20000, "[", "", "]") << true;
        // This text is also malformed, yet the expected error is the one about nesting: depth is
        // reported ahead of the syntax error.
        QTest::newRow("unclosed, still refused") << QByteArray("[").repeated(kMaxJsonDepth + 1) << true;
        QTest::newRow("brackets in a string do not count")
            << "[\"" + QByteArray("[{").repeated(1000) + "\"]" << false;
        // The text opens with an escaped quote and ends with an escaped backslash before the real
        // closing quote. Misreading the first would count the thousand brackets as levels;
        // misreading the second would leave the string open.
        QTest::newRow("escaped quote keeps the string open")
            << "[\"\\\"" + QByteArray("[").repeated(1000) + "\\\\\"]" << false;
        // Each "[[]]" closes before the next opens, so the depth never passes 3 although there are
        // 2001 opening brackets.
        QTest::newRow("siblings do not add up") << "[" + QByteArray("[[]],").repeated(1000) + "1]" << false;
    }
    void parseJson_refusesDeepNesting()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, refused);
        QString error;
        const Json value = parseJson(text, &error);
        QCOMPARE(value.is_discarded(), refused);
        // Called with its default limit, the scan must give the same verdict as the parser, also
        // for the broken text.
        QCOMPARE(jsonNestsDeeperThan(text), refused);
        if (refused)
            QCOMPARE(error, QStringLiteral("JSON nested deeper than 256 levels"));
        else
            QCOMPARE(error, QString());
    }

    // Replies whose transport cannot say whether they arrived whole are judged by their shape.
    void jsonTextLooksWhole_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("whole");
        // The string holds a bracket, an escaped quote and a brace; none of them may close the
        // list, the text or the object.
        QTest::newRow("object") << QByteArray("{\"rows\":[1,2],\"s\":\"a]\\\"}\"}") << true;
        QTest::newRow("blank around") << QByteArray(" \n[1]\r\n") << true;
        QTest::newRow("lone text") << QByteArray("\"xin chào\"") << true;
        QTest::newRow("lone number") << QByteArray("42") << true;
        QTest::newRow("cut inside a list") << QByteArray("{\"rows\":[1,2") << false;
        QTest::newRow("cut inside a text") << QByteArray("{\"name\":\"Cà ph") << false;
        // The text stops right after a backslash, so the escape, the string and the array are all
        // still open.
        QTest::newRow("cut after an escape") << QByteArray("[\"a\\") << false;
        QTest::newRow("nothing") << QByteArray("") << false;
        // Having nothing left open is not enough: there must be a value as well.
        QTest::newRow("only blanks") << QByteArray(" \r\n") << false;
    }
    void jsonTextLooksWhole()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, whole);
        // The leading :: is needed because this slot has the same name as the function under test
        // and would be found first.
        QCOMPARE(::jsonTextLooksWhole(text), whole);
    }

    // An upload's body is sent as built without dump(): its bytes must be dump()'s, wherever the
    // text sits and whatever the other fields or the text hold.
    void dumpWithTextIsDump_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QByteArray>("text");
        const QByteArray upload("{\"original_name\":\"Phở bò \\\"đặc biệt\\\"\\\\1.jpg\",\"mime_type\":\"image/jpeg\",\"data\":null}");
        static const char picture[] = "\xff\xd8\xff\xe0 ảnh \x00\x01";
        // The explicit length keeps the NUL inside the bytes and drops only the terminator;
        // without it the array would be read up to that NUL.
        const QByteArray base64 = QByteArray(picture, sizeof picture - 1).toBase64();
        QTest::newRow("text last, quoted name") << upload << base64;
        QTest::newRow("text first") << QByteArray("{\"data\":\"old\",\"mime_type\":\"image/png\",\"original_name\":\"a.png\"}") << base64;
        // "data" sits between other fields here, replacing a number. The nested null and the real
        // before it and the escaped characters after it must come out as dump() writes them.
        QTest::newRow("text between, nested and numbers")
            << QByteArray("{\"a\":[1,2.5,{\"b\":null}],\"data\":0,\"tab\":\"x\\ty\\u0001\",\"z\":true}") << base64;
        QTest::newRow("no such key: appended") << QByteArray("{\"original_name\":\"🍜.heic\"}") << base64;
        QTest::newRow("no fields") << QByteArray("{}") << base64;
        // Empty text must be written as an empty string, not left as the null that the field held.
        QTest::newRow("empty text") << upload << QByteArray();
        QTest::newRow("text that needs escaping") << upload << QByteArray("a\"b\\c\nd\x01 cà phê");
        // The length of 9 is given because the text has a NUL after its first four characters.
        // JSON must escape it, so such text cannot be copied in as it stands.
        QTest::newRow("text with a NUL") << upload << QByteArray("QUJD\0REVG", 9);
        QTest::newRow("text of a plain but not base64 kind") << upload << QByteArray("data:image/png;base64,iVBO");
    }
    void dumpWithTextIsDump()
    {
        QFETCH(QByteArray, fields);
        QFETCH(QByteArray, text);
        const Json parsed = Json::parse(fields.toStdString());
        // The expected value is built on a copy, so dumpWithText still gets the fields with their
        // old "data", or with none, and has to replace or add it itself.
        Json whole = parsed;
        whole["data"] = text.toStdString();
        QCOMPARE(::dumpWithText(parsed, "data", text), QByteArray::fromStdString(whole.dump()));
    }
};

QTEST_GUILESS_MAIN(TestJson)
#include "tst_json.moc"
