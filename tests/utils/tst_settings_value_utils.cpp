// The settings readers side by side: one JSON value per row, what asText, asInt and asFlag make of it
// (every panel and back-office screen relies on exactly these), and the same through QML's door.
#include "utils/settings_value_utils.h"

#include <QtTest/QTest>

// Two data-driven tests: one parses JSON text and calls the free readers, the other hands
// QVariants to the functions of the same names in SettingsValues. A slot fetches its columns by
// name and type, so a change to a column must be made in both the _data slot and its partner.
class TestSettingsValueUtils : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readers_data()
    {
        QTest::addColumn<QByteArray>("json"); // "" for an absent value
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("whole");
        QTest::addColumn<bool>("flag");
        // The typed parameters turn plain literals into the exact column types. A bare 0 streamed
        // into the row would be an int and not fit the qint64 column, which is why fromQml_data
        // spells out qint64(0).
        auto row = [](const char *name, const char *json, const QString &text, qint64 whole, bool flag) {
            QTest::newRow(name) << QByteArray(json) << text << whole << flag;
        };
        row("absent", "", "", 0, false);
        row("null", "null", "", 0, false);
        // A JSON true is a flag although its whole number is 0, so asFlag cannot be replaced by
        // asInt(value) == 1.
        row("true", "true", "true", 0, true);
        row("false", "false", "false", 0, false);
        row("integer 7", "7", "7", 7, false);
        row("integer -3", "-3", "-3", -3, false);
        row("integer 1", "1", "1", 1, true);
        row("integer 0", "0", "0", 0, false);
        row("integer 2", "2", "2", 2, false);
        row("real 7.0 keeps its point", "7.0", "7.0", 7, false);
        row("real 1.0 is a flag", "1.0", "1.0", 1, true);
        row("real 1.5", "1.5", "1.5", 1, false);
        row("real 99.99 truncates", "99.99", "99.99", 99, false);
        row("real 3.9 truncates", "3.9", "3.9", 3, false);
        // Truncation, not floor: flooring -2.5 would give -3.
        row("real -2.5 toward zero", "-2.5", "-2.5", -2, false);
        row("real 0.1 shortest", "0.1", "0.1", 0, false);
        row("real tiny", "1.5e-7", "1.5e-7", 0, false);
        // Beyond 64 bits the whole number is 0, not the nearest limit. The text has an exponent
        // here, while 1e20 below is still written out in digits.
        row("real huge", "1.5e21", "1.5e+21", 0, false);
        row("real 1e20 in digits", "1e20", "100000000000000000000.0", 0, false);
        row("text 42", R"("42")", "42", 42, false);
        row("text padded", R"(" 42 ")", " 42 ", 42, false);
        row("text untrimmed", R"(" a ")", " a ", 0, false);
        row("text -5", R"("-5")", "-5", -5, false);
        row("text +5", R"("+5")", "+5", 5, false);
        row("text hex", R"("0x1F")", "0x1F", 31, false);
        row("text signed hex", R"("-0x1f")", "-0x1f", -31, false);
        row("text 0x alone", R"("0x")", "0x", 0, false);
        // Text with a fraction is refused, not truncated: the number 1.5 reads as 1, but the text
        // "12.5" reads as 0.
        row("text fraction", R"("12.5")", "12.5", 0, false);
        row("text 4.0", R"("4.0")", "4.0", 0, false);
        row("text empty", R"("")", "", 0, false);
        row("text letters", R"("12a")", "12a", 0, false);
        row("text sign alone", R"("-")", "-", 0, false);
        row("text 1 is a flag", R"("1")", "1", 1, true);
        row("text 0", R"("0")", "0", 0, false);
        row("text true is no flag", R"("true")", "true", 0, false);
        row("text yes is no flag", R"("yes")", "yes", 0, false);
        // asInt ignores the padding and asFlag does not, so the same text is 1 as a number and no
        // flag.
        row("text padded 1 is no flag", R"(" 1")", " 1", 1, false);
        row("largest whole text", R"("9223372036854775807")", "9223372036854775807",
            std::numeric_limits<qint64>::max(), false);
        // The magnitude, 2^63, is one more than the largest qint64, so reading the digits as a
        // positive qint64 and negating afterwards would not reach this value.
        row("smallest whole text", R"("-9223372036854775808")", "-9223372036854775808",
            std::numeric_limits<qint64>::min(), false);
        row("text past 64 bits", R"("9223372036854775808")", "9223372036854775808", 0, false);
        // This is 2^63 as a bit pattern; it must read as 0 and not wrap round to the smallest
        // qint64.
        row("hex past 64 bits", R"("0x8000000000000000")", "0x8000000000000000", 0, false);
        row("number past 64 bits", "18446744073709551615", "18446744073709551615", 0, false);
        row("real past 64 bits", "9.3e18", "9300000000000000000.0", 0, false);
        // A null inside a list is written as null, though a null on its own gives empty text, and
        // texts inside lose their quotes.
        row("list", R"([1, "a", null, 2.0, true])", "[1, a, null, 2.0, true]", 0, false);
        row("list of one", "[1]", "[1]", 0, false);
        row("empty list", "[]", "[]", 0, false);
        // Keys are expected in the order they were written, b before a; a container that sorts its
        // keys would fail this row.
        row("map", R"({"b": 1, "a": {"c": "x"}, "n": null})", "{b: 1, a: {c: x}, n: null}", 0, false);
        row("empty map", "{}", "{}", 0, false);
    }
    void readers()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        QFETCH(qint64, whole);
        QFETCH(bool, flag);
        const Json value = json.isEmpty() ? Json() : Json::parse(json.toStdString());
        QCOMPARE(asText(value), text);
        QCOMPARE(asInt(value), whole);
        QCOMPARE(asFlag(value), flag);
    }

    // What QML hands over: its numbers, texts, flags and undefined.
    void fromQml_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("whole");
        QTest::addColumn<bool>("flag");
        QTest::newRow("undefined") << QVariant() << "" << qint64(0) << false;
        QTest::newRow("int 1") << QVariant(1) << "1" << qint64(1) << true;
        QTest::newRow("real 2.5") << QVariant(2.5) << "2.5" << qint64(2) << false;
        QTest::newRow("hex text") << QVariant(QStringLiteral(" 0x10 ")) << " 0x10 " << qint64(16) << false;
        QTest::newRow("text 1") << QVariant(QStringLiteral("1")) << "1" << qint64(1) << true;
        QTest::newRow("bool") << QVariant(true) << "true" << qint64(0) << true;
    }
    void fromQml()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QFETCH(qint64, whole);
        QFETCH(bool, flag);
        QCOMPARE(SettingsValues::asText(value), text);
        QCOMPARE(SettingsValues::asInt(value), whole);
        QCOMPARE(SettingsValues::asFlag(value), flag);
    }
};

QTEST_GUILESS_MAIN(TestSettingsValueUtils)
#include "tst_settings_value_utils.moc"
