// Money, counts and wall-clock texts: half-away-from-zero rounding, Vietnamese grouping, the
// compact chart amounts and the date patterns of each language.
#include "l10n.h"
#include "utils/fmt.h"

#include <QtTest/QTest>

#include <limits>

class TestFmt : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The locale outlives a single test, and dates() changes it. Resetting it here runs after each
    // data row, also when a comparison failed and left the test early.
    void cleanup() { L10n::setLocale(QStringLiteral("vi")); }

    void money_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("money");
        QTest::addColumn<QString>("int0");
        QTest::newRow("grouped, rounded down") << 1234567.4 << "1.234.567đ" << "1.234.567";
        QTest::newRow("negative") << -2500.0 << "-2.500đ" << "-2.500";
        QTest::newRow("count") << 15320.0 << "15.320đ" << "15.320";
        QTest::newRow("zero") << 0.0 << "0đ" << "0";
        QTest::newRow("half up") << 0.5 << "1đ" << "1";
        QTest::newRow("half away from zero") << -2.5 << "-3đ" << "-3";
        QTest::newRow("2.5") << 2.5 << "3đ" << "3";
        // The value rounds to zero, and the sign must go with it: no "-0đ".
        QTest::newRow("no negative zero") << -0.4 << "0đ" << "0";
        // Rounding comes before grouping: 999.5 becomes 1000 and only then gets its separator.
        // Grouping first would miss the fourth digit.
        QTest::newRow("999.5 carries a group") << 999.5 << "1.000đ" << "1.000";
        QTest::newRow("three digits") << 999.0 << "999đ" << "999";
        QTest::newRow("exact thousand") << 1000.0 << "1.000đ" << "1.000";
        QTest::newRow("billions") << -12345678901.0 << "-12.345.678.901đ" << "-12.345.678.901";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "0đ" << "0";
    }
    void money()
    {
        QFETCH(double, value);
        QFETCH(QString, money);
        QFETCH(QString, int0);
        QCOMPARE(Fmt::money(value), money);
        // The QVariant overload must give the same text as the plain double, including the zero
        // for NaN.
        QCOMPARE(Fmt::money(QVariant(value)), money);
        QCOMPARE(Fmt::int0(value), int0);
    }

    void money_ofNothing()
    {
        // An invalid QVariant and one holding nullptr are different variants, but both mean no
        // amount and show as zero.
        QCOMPARE(Fmt::money(QVariant()), QStringLiteral("0đ"));
        QCOMPARE(Fmt::money(QVariant::fromValue(nullptr)), QStringLiteral("0đ"));
        QCOMPARE(Fmt::money(qint64(25000)), QStringLiteral("25.000đ"));
    }

    void moneyShort_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1B") << 1e9 << "1.0B";
        QTest::newRow("1.5B") << 1.5e9 << "1.5B";
        // The unit and the decimal are chosen from the unrounded value. This one is below 10B, so
        // it keeps a decimal and rounds to "10.0B", while exactly 10B shows none.
        QTest::newRow("just below 10B") << 9999999999.0 << "10.0B";
        QTest::newRow("10B, no decimal") << 1e10 << "10B";
        QTest::newRow("12B") << 12.4e9 << "12B";
        QTest::newRow("B half away") << 1.25e9 << "1.3B";
        // Still below 1B, so it counts in millions: 999.999999 rounds to 1000, and the text does
        // not move up to "1.0B".
        QTest::newRow("just below 1B") << 999999999.0 << "1000M";
        QTest::newRow("1M") << 1e6 << "1.0M";
        QTest::newRow("2.3M") << 2.3e6 << "2.3M";
        QTest::newRow("just below 10M") << 9999999.0 << "10.0M";
        QTest::newRow("45M") << 45e6 << "45M";
        QTest::newRow("M half away") << 12.5e6 << "13M";
        // 999.6 thousand rounds to 1000 and stays in K, by the same rule.
        QTest::newRow("999600") << 999600.0 << "1000K";
        QTest::newRow("950K") << 950000.0 << "950K";
        QTest::newRow("1K") << 1000.0 << "1K";
        // Thousands carry no decimal even when small: 1.5 becomes "2K", where 1.5 billion becomes
        // "1.5B".
        QTest::newRow("K half away") << 1500.0 << "2K";
        // Below 1000 the number is rounded but neither scaled nor grouped, hence "1000" and not
        // "1K" or "1.000".
        QTest::newRow("999.5 stays plain") << 999.5 << "1000";
        QTest::newRow("plain") << 999.0 << "999";
        QTest::newRow("zero") << 0.0 << "0";
        // Negative amounts are not shortened, whatever their size; they come out plain and
        // ungrouped.
        QTest::newRow("negative millions") << -5e6 << "-5000000";
        QTest::newRow("negative half") << -0.5 << "-1";
    }
    void moneyShort()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(Fmt::moneyShort(value), expected);
    }

    void dates_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("dmyHm");
        QTest::addColumn<QString>("hm");
        QTest::addColumn<QString>("hms");
        // Single-digit hour, minute, day and month make a missing leading zero visible.
        const QDateTime morning(QDate(2024, 3, 5), QTime(8, 7, 0));
        QTest::newRow("vi") << "vi" << morning << "08:07 05/03/2024" << "08:07" << "08:07:00";
        QTest::newRow("en same as vi") << "en" << morning << "08:07 05/03/2024" << "08:07" << "08:07:00";
        // Only the combined text depends on the language: the date moves to the front, year first.
        // The two time-only texts stay the same.
        QTest::newRow("zh") << "zh" << morning << "2024年03月05日 08:07" << "08:07" << "08:07:00";
        QTest::newRow("every field padded") << "vi" << QDateTime(QDate(2024, 1, 2), QTime(7, 5, 9)) << "07:05 02/01/2024"
                                            << "07:05" << "07:05:09";
        // A business date-time is flagged UTC: its fields show as they are.
        QTest::newRow("business value") << "vi" << QDateTime(QDate(2024, 3, 5), QTime(23, 59, 58), Qt::UTC)
                                        << "23:59 05/03/2024" << "23:59" << "23:59:58";
    }
    void dates()
    {
        QFETCH(QString, lang);
        QFETCH(QDateTime, value);
        L10n::setLocale(lang);
        // QTEST compares with the data column of the given name, which is why the three expected
        // texts are not fetched above.
        QTEST(Fmt::dmyHm(value), "dmyHm");
        QTEST(Fmt::hm(value), "hm");
        QTEST(Fmt::hms(value), "hms");
    }
};

QTEST_GUILESS_MAIN(TestFmt)
#include "tst_fmt.moc"
