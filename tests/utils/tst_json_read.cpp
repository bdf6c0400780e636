/*
 * Turns small JSON snippets into texts, numbers, flags, lists and maps through the retail and mgmt
 * readers, and pins where the two families agree and where they part. Qt Test runs a slot once per
 * row of the slot with the same name plus _data, or once if there is none. The row's bytes pass
 * through parseJson before a reader sees them. Numbers are compared as dumped text, because a
 * numeric comparison would take 35000 and 35000.0 as equal. Rows share no state, so they can run
 * in any order.
 */
#include "utils/json_read.h"

#include <QtTest/QTest>

namespace {

// A real dumps with its fraction, so a reader that turned 35000.0 into a whole number would give
// "35000" and fail.
QByteArray dumped(const JsonNumber &n) { return QByteArray::fromStdString(n.toJson().dump()); }

} // namespace

class TestJsonRead : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // One expected column serves both retailS and mgmtStr, so a change to either that breaks their
    // agreement fails here.
    void texts_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << QByteArray(R"("Cà phê")") << "Cà phê";
        QTest::newRow("whole") << QByteArray("12") << "12";
        QTest::newRow("real") << QByteArray("2.5") << "2.5";
        QTest::newRow("real zero fraction") << QByteArray("2.0") << "2.0";
        QTest::newRow("flag") << QByteArray("true") << "true";
        QTest::newRow("null") << QByteArray("null") << "";
        // The blank after the colon is gone: an object becomes text by being written out
        // compactly, not by copying the input.
        QTest::newRow("object") << QByteArray(R"({"a": 1})") << R"({"a":1})";
    }
    void texts()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        QCOMPARE(retailS(parseJson(json)), text);
        QCOMPARE(mgmtStr(parseJson(json)), text);
    }

    // The number as written back, so the kind (whole or real) shows.
    void numbers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("retail");
        QTest::addColumn<QByteArray>("mgmt");
        QTest::newRow("whole stays whole") << QByteArray("35000") << QByteArray("35000") << QByteArray("35000");
        QTest::newRow("real stays real") << QByteArray("35000.0") << QByteArray("35000.0") << QByteArray("35000.0");
        QTest::newRow("text whole") << QByteArray(R"("1200")") << QByteArray("1200") << QByteArray("1200");
        QTest::newRow("text real") << QByteArray(R"("12.5")") << QByteArray("12.5") << QByteArray("12.5");
        // Retail reads the comma as a decimal point even before three digits, giving 1.25 and not
        // 1250. Mgmt takes no comma and falls back to 0.
        QTest::newRow("comma is a decimal point") << QByteArray(R"("1,250")") << QByteArray("1.25") << QByteArray("0");
        QTest::newRow("comma real") << QByteArray(R"("12,5")") << QByteArray("12.5") << QByteArray("0");
        QTest::newRow("blanks") << QByteArray(R"(" 7 ")") << QByteArray("7") << QByteArray("7");
        QTest::newRow("negative text") << QByteArray(R"("-5")") << QByteArray("-5") << QByteArray("-5");
        QTest::newRow("junk") << QByteArray(R"("abc")") << QByteArray("0") << QByteArray("0");
        QTest::newRow("empty") << QByteArray(R"("")") << QByteArray("0") << QByteArray("0");
        QTest::newRow("null") << QByteArray("null") << QByteArray("0") << QByteArray("0");
        QTest::newRow("flag") << QByteArray("true") << QByteArray("0") << QByteArray("0");
        // Dots are not removed as grouping, so two of them make the text unreadable for both
        // readers: 0, not 1250000.
        QTest::newRow("thousands dots") << QByteArray(R"("1.250.000")") << QByteArray("0") << QByteArray("0");
    }
    void numbers()
    {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, retail);
        QFETCH(QByteArray, mgmt);
        QCOMPARE(dumped(retailN(parseJson(json))), retail);
        QCOMPARE(dumped(mgmtNum(parseJson(json))), mgmt);
    }

    // Rounding goes to the nearest whole with halves away from zero. Truncating would give 12 for
    // 12.5, and adding a half then flooring would give -2 for -2.5.
    void mgmtInt_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("value");
        QTest::newRow("12.5 up") << QByteArray(R"("12.5")") << qint64(13);
        QTest::newRow("12.4 down") << QByteArray("12.4") << qint64(12);
        QTest::newRow("-2.5 away from zero") << QByteArray("-2.5") << qint64(-3);
        QTest::newRow("whole") << QByteArray("7") << qint64(7);
        QTest::newRow("junk") << QByteArray(R"("x")") << qint64(0);
    }
    void mgmtInt()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, value);
        // The leading :: is required: inside the class the plain name finds the slot, which takes
        // no argument.
        QCOMPARE(::mgmtInt(parseJson(json)), value);
    }

    // JSON numbers count as true when they are not zero, while texts must be one of the accepted
    // words after trimming and ignoring case.
    void flags_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("flag");
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("2") << QByteArray("2") << true;
        QTest::newRow("0.0") << QByteArray("0.0") << false;
        QTest::newRow("-1") << QByteArray("-1") << true;
        QTest::newRow("Yes with blank") << QByteArray(R"("Yes ")") << true;
        QTest::newRow("ON") << QByteArray(R"("ON")") << true;
        QTest::newRow("text 1") << QByteArray(R"("1")") << true;
        // The number 2 is true but the text "2" is not, as the text is not read as a number first.
        QTest::newRow("text 2") << QByteArray(R"("2")") << false;
        QTest::newRow("no") << QByteArray(R"("no")") << false;
        QTest::newRow("null") << QByteArray("null") << false;
        QTest::newRow("object") << QByteArray("{}") << false;
    }
    void flags()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, flag);
        QCOMPARE(retailB(parseJson(json)), flag);
    }

    void intLists_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QList<qint64>>("list");
        // The result is sorted and free of duplicates: 3, 1, 3 becomes 1, 3, with the gap and the
        // "x" dropped.
        QTest::newRow("text with gaps") << QByteArray(R"("3, 1,3,,x")") << QList<qint64>{1, 3};
        // The real 2.9 is cut to 2, not rounded to 3, and then merges with the text "2".
        QTest::newRow("mixed array") << QByteArray(R"([7, "2", 2.9, null, "a"])") << QList<qint64>{2, 7};
        // A fraction inside a text drops the item, unlike the JSON real 2.9 above, which is cut.
        QTest::newRow("text real dropped") << QByteArray(R"(["2.5", -1])") << QList<qint64>{-1};
        QTest::newRow("number") << QByteArray("5") << QList<qint64>{5};
        QTest::newRow("null") << QByteArray("null") << QList<qint64>{};
        QTest::newRow("object") << QByteArray(R"({"a":1})") << QList<qint64>{};
    }
    void intLists()
    {
        QFETCH(QByteArray, json);
        QFETCH(QList<qint64>, list);
        QCOMPARE(retailIntList(parseJson(json)), list);
    }

    void maps()
    {
        // Keys come back in input order, b before a; a map sorted by key would fail here.
        QCOMPARE(retailMap(parseJson(R"({"b":1,"a":2})")).dump(), std::string(R"({"b":1,"a":2})"));
        QCOMPARE(retailMap(parseJson("[1]")).dump(), std::string("{}"));
        QCOMPARE(retailMap(parseJson("null")).dump(), std::string("{}"));
    }

    void strLists_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("list");
        QTest::newRow("text") << QByteArray(R"("đường, sữa , ,đá")") << QStringList{"đường", "sữa", "đá"};
        QTest::newRow("blank text") << QByteArray(R"("  ")") << QStringList{};
        // A null item stays as the word "null", though mgmtStr gives an empty text for a lone
        // null.
        QTest::newRow("array keeps null") << QByteArray(R"([1, null, "x"])") << QStringList{"1", "null", "x"};
        // A bare number gives no items here, whereas retailIntList makes a one-item list of it.
        QTest::newRow("number") << QByteArray("5") << QStringList{};
    }
    void strLists()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, list);
        QCOMPARE(mgmtStrList(parseJson(json)), list);
    }

    void firstPresentSkipsNull()
    {
        const Json j = parseJson(R"({"sale_price":null,"price":"45000"})");
        // A key holding null counts as absent, so the lookup moves on to the next one. The value
        // found keeps its type: the text "45000", not a number.
        QVERIFY(firstPresent(j, {"sale_price", "price"}) == Json("45000"));
        QVERIFY(firstPresent(j, {"nope"}).is_null());
        QVERIFY(firstPresent(Json::array(), {"price"}).is_null());
    }
};

QTEST_GUILESS_MAIN(TestJsonRead)
#include "tst_json_read.moc"
