// ctest-env: TZ=America/New_York
// The warehouse documents' value readers: numbers typed by people or read from spreadsheets in
// Vietnamese or English notation, numbers from server JSON (a different rule on purpose), the text an
// input shows for a number, the money plausibility rule, object lists and time stamps. The machine's
// zone is pinned west of UTC so that time stamps show store time, not the machine's.
#include "l10n.h"
#include "utils/kv_numbers.h"

#include <QtTest/QTest>

namespace {

// A number as written back ("1234" whole, "1234.5" real), "" for none: the kind shows.
QByteArray kvWritten(const std::optional<JsonNumber> &n)
{
    // No number becomes empty bytes while a zero becomes "0", so rows can tell unreadable input
    // from a real zero.
    return n ? QByteArray::fromStdString(n->toJson().dump()) : QByteArray();
}

} // namespace

class TestKvNumbers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Both notations are accepted without knowing which one was meant, so the separators decide.
    // With two kinds present, the last one is the decimal point: "1.234,5" and "1,234.5" both give
    // 1234.5. A single separator groups thousands when exactly three digits follow a first group
    // that is not zero.
    void parseTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("read");
        QTest::newRow("empty") << "" << QByteArray();
        QTest::newRow("blanks") << "   " << QByteArray();
        QTest::newRow("dot groups") << "1.234.567" << QByteArray("1234567");
        QTest::newRow("comma groups") << "1,234,567" << QByteArray("1234567");
        QTest::newRow("vi decimal after groups") << "1.234,5" << QByteArray("1234.5");
        QTest::newRow("en decimal after groups") << "1,234.5" << QByteArray("1234.5");
        QTest::newRow("vi million with cents") << "1.000.000,50" << QByteArray("1000000.5");
        QTest::newRow("decimal comma") << "12,5" << QByteArray("12.5");
        QTest::newRow("one comma group") << "1,234" << QByteArray("1234");
        QTest::newRow("one dot group") << "1.234" << QByteArray("1234");
        // The grouping rule wins even where a person may mean one and a quarter; "1,25" has two
        // digits after the comma and so stays a decimal.
        QTest::newRow("typed quantity 1.250") << "1.250" << QByteArray("1250");
        QTest::newRow("typed quantity 1,25") << "1,25" << QByteArray("1.25");
        QTest::newRow("decimal dot") << "1.5" << QByteArray("1.5");
        QTest::newRow("two decimals") << "12.50" << QByteArray("12.5");
        // Repeated dots are dropped whatever the group lengths, giving 123. Commas are stricter:
        // the same shape in the next row gives no number.
        QTest::newRow("dots only groups") << "1.2.3" << QByteArray("123");
        QTest::newRow("commas that are neither") << "1,2,3" << QByteArray();
        QTest::newRow("negative group") << "-1.234" << QByteArray("-1234");
        QTest::newRow("dong sign") << "15.000đ" << QByteArray("15000");
        QTest::newRow("dong symbol and blanks") << "30 000 ₫" << QByteArray("30000");
        QTest::newRow("percent") << "8%" << QByteArray("8");
        QTest::newRow("letters") << "abc" << QByteArray();
        // A first group of zeros is a whole part, never thousands: 0.125 kg stays 0.125.
        QTest::newRow("zero then three decimals") << "0.125" << QByteArray("0.125");
        QTest::newRow("zero then three decimals, comma") << "0,125" << QByteArray("0.125");
        QTest::newRow("minus zero then three decimals") << "-0.125" << QByteArray("-0.125");
        // Zero cannot lead thousands, so these dots are not grouping, and two decimal points make
        // no number.
        QTest::newRow("zero group before two separators") << "0.125.000" << QByteArray();
        QTest::newRow("zero group before a thousands dot") << "0.125,5" << QByteArray();
        QTest::newRow("zero with one decimal") << "0.5" << QByteArray("0.5");
        // Every blank goes: no-break, narrow no-break, tab, line break, zero-width.
        QTest::newRow("no-break space groups") << QStringLiteral("1\u00A0234\u00A0567") << QByteArray("1234567");
        QTest::newRow("narrow no-break before dong") << QStringLiteral("250.000\u202F₫") << QByteArray("250000");
        QTest::newRow("tab and line break") << "\t12,5\n" << QByteArray("12.5");
        QTest::newRow("zero-width space from a sheet") << QStringLiteral("\u200B42") << QByteArray("42");
        QTest::newRow("whole stays whole") << "42" << QByteArray("42");
        QTest::newRow("a real with zero fraction stays real") << "42.0" << QByteArray("42.0");
        // An exponent makes the result real even when its value is whole, hence 1000.0 and not
        // 1000.
        QTest::newRow("exponent") << "1e3" << QByteArray("1000.0");
        // Once signs and blanks are stripped nothing is left, which means no number rather than 0.
        QTest::newRow("only symbols") << "đ ₫ %" << QByteArray();
        QTest::newRow("hex is not a number") << "0x10" << QByteArray();
        // Twenty digits exceed the largest signed 64-bit value, 9223372036854775807, so the reader
        // falls back to a real and loses the last digits instead of overflowing.
        QTest::newRow("beyond whole range reads as real") << "99999999999999999999" << QByteArray("1e+20");
    }
    void parseTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, read);
        QCOMPARE(kvWritten(kvParseNum(typed)), read);
    }

    // Server numbers: no grouping rules, "." the only decimal point, 0 for what cannot be read.
    void serverNumbers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("read");
        QTest::newRow("whole") << QByteArray("35000") << QByteArray("35000");
        QTest::newRow("real") << QByteArray("12.5") << QByteArray("12.5");
        // kvParseNum reads this same text as 1234. Swapping the two readers would change server
        // amounts a thousandfold without any error.
        QTest::newRow("text with a dot is a decimal") << QByteArray(R"("1.234")") << QByteArray("1.234");
        QTest::newRow("text with blanks around") << QByteArray(R"(" 12 ")") << QByteArray("12");
        QTest::newRow("text with a comma") << QByteArray(R"("1,5")") << QByteArray("0");
        QTest::newRow("text with a dong sign") << QByteArray(R"("15000đ")") << QByteArray("0");
        QTest::newRow("null") << QByteArray("null") << QByteArray("0");
        QTest::newRow("flag") << QByteArray("true") << QByteArray("0");
        QTest::newRow("object") << QByteArray(R"({"a":1})") << QByteArray("0");
    }
    void serverNumbers()
    {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, read);
        QCOMPARE(kvWritten(kvn(parseJson(json))), read);
    }

    // These texts go back into an input and are parsed again by kvParseNum, so the format must
    // avoid whatever that parser would take as grouping.
    void inputTexts_data()
    {
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole real") << 5.0 << "5";
        QTest::newRow("large whole, no grouping") << 1234567.0 << "1234567";
        QTest::newRow("negative whole") << -3.0 << "-3";
        // The sign of a negative zero is dropped, so an input does not show "-0".
        QTest::newRow("minus zero") << -0.0 << "0";
        QTest::newRow("fraction") << 12.5 << "12.5";
        // The sum differs from 0.3 in its last bits, so the shorter "0.3" would read back as
        // another number.
        QTest::newRow("shortest that reads back") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("small, no exponent") << 0.0000125 << "0.0000125";
        // No zero is added here: a zero whole part is not taken as thousands, so "-0.125" already
        // reads back correctly.
        QTest::newRow("negative fraction") << -0.125 << "-0.125";
        // Three decimals after a small whole part would read back as thousands.
        QTest::newRow("three decimals after 1") << 1.125 << "1.1250";
        // 999 is the largest whole part that can pass for a first group. Without the added zero,
        // "-999.125" would read back as -999125; the sign does not change the rule.
        QTest::newRow("three decimals after 999, negative") << -999.125 << "-999.1250";
        // Four digits before the dot cannot be a first group, so the text is unambiguous and needs
        // no extra zero.
        QTest::newRow("three decimals after 1000") << 1000.125 << "1000.125";
    }
    void inputTexts()
    {
        QFETCH(double, number);
        QFETCH(QString, text);
        QCOMPARE(kvNumText(number), text);
        // The text reads back as the same number.
        QCOMPARE(kvParseNum(text).value().toDouble(), number + 0.0);
    }
    // This is 2^53 + 1, which a double cannot hold. Passing it through one would print
    // 9007199254740992, so whole numbers must keep their integer path.
    void inputTextOfWholeNumbers() { QCOMPARE(kvNumText(JsonNumber(qint64(9007199254740993))), QStringLiteral("9007199254740993")); }

    void implausibleAmounts_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("reason");
        QTest::newRow("zero") << 0.0 << "";
        QTest::newRow("ordinary") << 250000.0 << "";
        // The limit itself is still plausible; the next row, one higher, is the first amount
        // refused.
        QTest::newRow("exactly a billion") << 1e9 << "";
        QTest::newRow("one over a billion") << 1e9 + 1 << "Số tiền quá lớn bất thường — nghi lệch cột / mã vạch lọt vào cột giá";
        QTest::newRow("a barcode in the price column") << 8936012300017.0 << "Số tiền quá lớn bất thường — nghi lệch cột / mã vạch lọt vào cột giá";
        QTest::newRow("negative") << -1.0 << "Số tiền âm";
    }
    void implausibleAmounts()
    {
        QFETCH(double, amount);
        QFETCH(QString, reason);
        // An amount without a reason is turned into an empty text, to match the rows that expect
        // none.
        QCOMPARE(kvImplausibleAmountReason(amount).value_or(QString()), reason);
    }

    void objectLists()
    {
        // Each kind of item that is not an object appears once between the two objects, so the
        // check shows that the others are skipped and the order is kept.
        const Json list = parseJson(R"([{"id":"a"}, 3, "text", null, [1], {"id":"b","n":2}])");
        const Json objects = kvMapList(list);
        QCOMPARE(QByteArray::fromStdString(objects.dump()), QByteArray(R"([{"id":"a"},{"id":"b","n":2}])"));
        // A lone object is not wrapped into a one-item list.
        QVERIFY(kvMapList(parseJson(R"({"id":"a"})")).empty());
        // Null still gives an array, so a caller can loop over the result without checking its
        // type.
        QVERIFY(kvMapList(Json()).is_array());
    }

    void texts()
    {
        QCOMPARE(kvs(Json()), QString());
        QCOMPARE(kvs(parseJson("12")), QStringLiteral("12"));
        QCOMPARE(kvs(parseJson(R"("Gói")")), QStringLiteral("Gói"));
    }

    void timeStamps_data()
    {
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QString>("shown");
        // Store time is seven hours ahead of UTC here, so 17:30 on the 14th becomes 00:30 on the
        // 15th. Crossing midnight makes the date show the shift too; the pinned machine zone would
        // give 12:30 on the 14th.
        QTest::newRow("UTC instant in store time") << "2026-12-14T17:30:00Z" << "15/12/2026 00:30";
        QTest::newRow("empty") << "" << "—";
        QTest::newRow("unreadable shown as it came") << "abc" << "abc";
    }
    void timeStamps()
    {
        QFETCH(QString, stamp);
        QFETCH(QString, shown);
        // Set before the stamp is formatted, so the expected texts do not depend on the locale the
        // process started with.
        L10n::setLocale(QStringLiteral("vi"));
        QCOMPARE(kvDateTime(stamp), shown);
    }
};

QTEST_GUILESS_MAIN(TestKvNumbers)
#include "tst_kv_numbers.moc"
