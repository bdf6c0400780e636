// ctest-env: TZ=Asia/Ho_Chi_Minh
// The cash-flow panel's rules: the period start at the edges of the local day, the figures read
// from loose replies, the category scale, the shortfall message and the dialogs' input checks.
#include "cash_flow_values.h"
#include "l10n.h"
#include "utils/json.h"

#include <QtTest/QTest>

#include <ctime>

using namespace CashFlowValues;

// Checks the free functions of CashFlowValues by value alone, with no window or server.
// Table-driven slots take their rows from the matching _data slot, and the remaining slots compare
// literals directly. The time zone and locale set in initTestCase are shared by every slot, since
// the expected period starts assume Vietnam time and the expected labels and messages are
// Vietnamese. Much of the table is input that is missing, mistyped or out of range, which has to
// end in a fallback value instead of an error.
class TestCashFlowValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The zone must be set before any local time is worked out, and tzset makes the C library
        // read the changed variable.
        qputenv("TZ", "Asia/Ho_Chi_Minh");
        tzset();
        L10n::setLocale(QStringLiteral("vi"));
    }

    // Local midnight of the machine's day, 6 or 29 days of 24 hours back, sent in UTC; today sends none.
    void periodStart_data()
    {
        QTest::addColumn<QString>("nowUtc");
        QTest::addColumn<int>("period");
        QTest::addColumn<QString>("from");
        // 23:30 on 12 Dec and 00:30 on 13 Dec, Vietnam time: two different local days.
        QTest::newRow("23:30 week") << "2026-12-12T16:30:00Z" << 1 << "2026-12-05T17:00:00.000Z";
        // 17:30 UTC is 00:30 on the 13th locally; six days back is the 7th, whose local midnight
        // is 17:00 UTC on the 6th.
        QTest::newRow("00:30 week") << "2026-12-12T17:30:00Z" << 1 << "2026-12-06T17:00:00.000Z";
        QTest::newRow("00:30 month") << "2026-12-12T17:30:00Z" << 2 << "2026-11-13T17:00:00.000Z";
        // Exactly 00:00 local already belongs to the new day, so the result equals the 00:30 row.
        QTest::newRow("midnight itself") << "2026-12-12T17:00:00Z" << 1 << "2026-12-06T17:00:00.000Z";
        QTest::newRow("today") << "2026-12-12T17:30:00Z" << 0 << "";
    }
    void periodStart()
    {
        QFETCH(QString, nowUtc);
        QFETCH(int, period);
        QFETCH(QString, from);
        // The trailing Z makes this a UTC time, so the function has to convert to local time
        // before it picks the day.
        const QDateTime now = QDateTime::fromString(nowUtc, Qt::ISODate);
        QVERIFY(now.isValid());
        // The qualifier is needed: inside the class the bare name finds the test slot, not the
        // function under test.
        QCOMPARE(CashFlowValues::periodStart(period, now), from);
    }

    void readers()
    {
        QCOMPARE(n(Json("250000")), 250000.0);
        QCOMPARE(n(Json("abc")), 0.0);
        QCOMPARE(n(Json()), 0.0);
        QCOMPARE(whole(Json(2.7)), qint64(2));
        // Truncation goes toward zero; rounding down would give -3.
        QCOMPARE(whole(Json(-2.7)), qint64(-2));
        QCOMPARE(s(Json()), QString());
        QCOMPARE(s(Json(12)), QStringLiteral("12"));
        // Only the two objects survive; the number, the string and the null are dropped, so
        // callers can read fields from each entry.
        QCOMPARE(list(Json::parse(R"([{"a":1}, 3, "x", null, {"b":2}])")).size(), size_t(2));
        QVERIFY(list(Json::object()).empty());
        QVERIFY(map(Json::array()).is_object());
        // Days are held within 1 to 31: 0 and a missing value become 1, and 40 becomes 31.
        QCOMPARE(dayOfMonth(Json(0)), 1);
        QCOMPARE(dayOfMonth(Json()), 1);
        QCOMPARE(dayOfMonth(Json(40)), 31);
        QCOMPARE(dayOfMonth(Json(15)), 15);
    }

    void categoryScale_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<double>("scale");
        // The text "1200" is read as a number and beats 500, so totals may arrive in either form.
        QTest::newRow("largest") << R"([{"total":500},{"total":"1200"},{"total":3}])" << 1200.0;
        // With no positive total the scale falls back to 1, which keeps it usable as a divisor.
        QTest::newRow("all zero") << R"([{"total":0},{"total":0}])" << 1.0;
        QTest::newRow("negative") << R"([{"total":-40}])" << 1.0;
        QTest::newRow("not a list") << R"({"total":9})" << 1.0;
    }
    void categoryScale()
    {
        QFETCH(QString, lines);
        QFETCH(double, scale);
        QCOMPARE(CashFlowValues::categoryScale(Json::parse(lines.toStdString())), scale);
    }

    void shortfallMessage()
    {
        QCOMPARE(CashFlowValues::shortfallMessage(Json::parse(R"([{"horizon_days":7,"shortfall":0}])")), QString());
        QCOMPARE(CashFlowValues::shortfallMessage(Json()), QString());
        // Both 14 and 30 days fall short, and the message names 14 with its 2,500,000 although the
        // later gap is larger; the 7-day entry is passed over because its shortfall is 0.
        const Json two = Json::parse(R"([{"horizon_days":7,"shortfall":0},{"horizon_days":14,"shortfall":2500000},
                                         {"horizon_days":30,"shortfall":9000000}])");
        QCOMPARE(CashFlowValues::shortfallMessage(two),
                 QStringLiteral("Cảnh báo: trong 14 ngày tới dự kiến THIẾU HỤT 2.500.000đ — cân đối thu/chi hoặc giãn thanh toán."));
    }

    void wholeAmount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<qint64>("value");
        QTest::newRow("plain") << "1000000" << true << qint64(1000000);
        QTest::newRow("blanks around") << " 250000 " << true << qint64(250000);
        QTest::newRow("sign") << "-5" << true << qint64(-5);
        // Grouping dots are refused, even though the shortfall message prints amounts with them.
        QTest::newRow("dots") << "1.000.000" << false << qint64(0);
        QTest::newRow("decimal") << "1500.5" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("sign only") << "-" << false << qint64(0);
        // Twenty digits exceed the qint64 maximum of 9223372036854775807, so the text is rejected,
        // not wrapped or clamped.
        QTest::newRow("too long") << "99999999999999999999" << false << qint64(0);
    }
    void wholeAmount()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(qint64, value);
        const auto got = CashFlowValues::wholeAmount(text);
        QCOMPARE(got.has_value(), accepted);
        // A rejected row holds no value to dereference; its value column is only a filler.
        if (accepted)
            QCOMPARE(*got, value);
    }

    void labels()
    {
        QCOMPARE(accountLabel(QStringLiteral("bank")), QStringLiteral("Ngân hàng / QR"));
        // An unknown account code is shown as it came, while an unknown direction below gets the
        // general label.
        QCOMPARE(accountLabel(QStringLiteral("crypto")), QStringLiteral("crypto"));
        QCOMPARE(statusTone(QStringLiteral("already_paid")), QStringLiteral("yellow"));
        QCOMPARE(statusTone(QStringLiteral("pending")), QStringLiteral("muted"));
        QCOMPARE(directionLabel(QStringLiteral("sideways")), QStringLiteral("Mọi chiều"));
        // The "Exception: " prefix is cut off, leaving the readable part.
        QCOMPARE(failureText(QStringLiteral("Exception: Không tải được")), QStringLiteral("Không tải được"));
    }
};

QTEST_GUILESS_MAIN(TestCashFlowValues)
#include "tst_cash_flow_values.moc"
