// ctest-env: TZ=America/Los_Angeles
// The machine sits far west of the store: every rule must still follow the store's clock.
#include "models/retail_models.h"
#include "models/model_fixtures.h"

#include "utils/business_date_time.h"

#include <QtTest/QTest>

namespace {

// Returns a new object by value, so a test can change its scope or lot without affecting the other
// tests.
RetailVoucher voucher(const char *id)
{
    return RetailVoucher::fromJson(pick(loadFixture("retail_vouchers.json")["vouchers"], id));
}

// A business date-time: the store's wall clock, flagged UTC.
QDateTime store(const QString &text)
{
    // fromString reads the text as the machine's local time. Setting the spec then relabels it
    // without moving the clock, so 18:00 stays 18:00. Converting with toUTC() instead would turn
    // 18:00 on 31 March in Los Angeles into 01:00 the next day.
    QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    dt.setTimeSpec(Qt::UTC);
    return dt;
}

} // namespace

// Covers a voucher from reading to use: how its JSON is read, when it may be used, how much it
// takes off, which products it covers and how it is labelled. The usability tests pass a fixed
// store time built by store(), apart from one that checks the default clock. Tests of a single
// rule build the voucher in code or change one field of a fixture voucher.
class TestRetailVoucher : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void reading()
    {
        // Shows the fallback for each of these fields; a voucher that does not say it is active
        // must not become usable.
        const RetailVoucher d = voucher("v-defaults");
        QCOMPARE(d.type, QStringLiteral("pct"));
        QCOMPARE(d.scope, QStringLiteral("order"));
        QCOMPARE(d.birthdayMode, QStringLiteral("off"));
        QCOMPARE(d.usageLimit, QStringLiteral("once"));
        QCOMPARE(d.active, false);
        QCOMPARE(d.usable, false);

        const RetailVoucher c = voucher("v-combo");
        // List entries end up as text, so product ids can be compared as strings.
        QCOMPARE(c.skus, (QStringList{"sku-1", "7"}));
        QCOMPARE(c.groups, QStringList());  // not an array
        QCOMPARE(c.comboQty, qint64(2));
        QCOMPARE(c.value.toDouble(), 49000.0);
        QVERIFY(c.value.isWhole());
        QVERIFY(c.months.isEmpty());  // schedule not an object reads as empty
        QCOMPARE(c.scheduleLabel, QStringLiteral("Mỗi sáng"));
        QVERIFY(c.isCombo());

        const RetailVoucher m = voucher("v-month-days");
        QCOMPARE(m.monthDays, (QList<qint64>{1, 15}));  // null "monthDays" falls through to "month_days"
        QCOMPARE(m.months, (QList<qint64>{3}));
        // Weekdays count from Monday as 1, as in Qt, so 6 and 7 are Saturday and Sunday.
        QCOMPARE(voucher("v-weekend").weekdays, (QList<qint64>{6, 7}));
        // Reading keeps a malformed time as it stands. It is refused later, when the voucher is
        // tested against a clock: see the "unreadable times" row of usableAt_data().
        QCOMPARE(voucher("v-bad-time").timeStart, QStringLiteral("9:5"));
        QCOMPARE(voucher("v-sku-lot").minTotal.toDouble(), 100000.0);
    }

    void usableFlag_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("usable");
        // When the usable key is missing, the flag follows active, here true.
        QTest::newRow("no usable key") << QByteArray(R"({"active":true})") << true << true;
        // A null is not the same as a missing key: it reads as false and does not fall back to
        // active.
        QTest::newRow("usable null") << QByteArray(R"({"active":true,"usable":null})") << true << false;
        QTest::newRow("texts") << QByteArray(R"({"active":"1","usable":"yes"})") << true << true;
        // The two flags are read independently, so an explicit "on" gives usable even though
        // active is 0.
        QTest::newRow("inactive, usable") << QByteArray(R"({"active":0,"usable":"on"})") << false << true;
    }
    void usableFlag()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, active);
        QFETCH(bool, usable);
        const RetailVoucher v = RetailVoucher::fromJson(parseJson(json));
        QCOMPARE(v.active, active);
        QCOMPARE(v.usable, usable);
    }

    void usableAt_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("now");  // store wall clock
        QTest::addColumn<bool>("usable");
        // Bounds given as bare dates cover whole days: from 00:00:00 on the first day up to and
        // including 23:59:59 on the last.
        QTest::newRow("march: first second") << "v-march" << "2026-03-01 00:00:00" << true;
        QTest::newRow("march: before") << "v-march" << "2026-02-28 23:59:59" << false;
        QTest::newRow("march: last second") << "v-march" << "2026-03-31 23:59:59" << true;
        QTest::newRow("march: after") << "v-march" << "2026-04-01 00:00:00" << false;
        // An end with a time of day is inclusive to the second: 18:00:00 still counts, 18:00:01
        // does not. The daily time window further down goes by the minute instead.
        QTest::newRow("ends 18:00: at 18:00:00") << "v-ends-1800" << "2026-03-31 18:00:00" << true;
        QTest::newRow("ends 18:00: at 18:00:01") << "v-ends-1800" << "2026-03-31 18:00:01" << false;
        // A bound that cannot be read runs the program never, rather than always.
        QTest::newRow("one-digit month: never") << "v-one-digit-month" << "2000-01-01 00:00:00" << false;
        // 2026-03-01T00:00:00Z is 07:00 in the store; 10:00+07:00 is 10:00 in the store
        QTest::newRow("zoned start: 06:59") << "v-zoned" << "2026-03-01 06:59:59" << false;
        QTest::newRow("zoned start: 07:00") << "v-zoned" << "2026-03-01 07:00:00" << true;
        QTest::newRow("zoned end: 10:00") << "v-zoned" << "2026-03-01 10:00:00" << true;
        QTest::newRow("zoned end: 10:00:01") << "v-zoned" << "2026-03-01 10:00:01" << false;
        // The window from 22:00 to 02:00 crosses midnight, so a time fits if it is at or after the
        // start or at or before the end. In minutes that is 1320 or later, or 120 or earlier:
        // 23:30 is 1410 and fits, 12:00 is 720 and does not.
        QTest::newRow("night: 23:30") << "v-night" << "2026-03-02 23:30:00" << true;
        QTest::newRow("night: 22:00") << "v-night" << "2026-03-02 22:00:00" << true;
        QTest::newRow("night: 01:59") << "v-night" << "2026-03-03 01:59:59" << true;
        // Seconds are ignored, so 02:00:59 still counts as minute 120 and the closing minute is
        // included in full.
        QTest::newRow("night: 02:00") << "v-night" << "2026-03-03 02:00:59" << true;
        QTest::newRow("night: 02:01") << "v-night" << "2026-03-03 02:01:00" << false;
        QTest::newRow("night: 12:00") << "v-night" << "2026-03-03 12:00:00" << false;
        QTest::newRow("night: 21:59") << "v-night" << "2026-03-03 21:59:59" << false;
        // A time that cannot be read shuts the voucher off altogether instead of lifting the time
        // limit.
        QTest::newRow("unreadable times: never") << "v-bad-time" << "2026-03-03 03:00:00" << false;
        // Equal start and end times open the window for that one minute, not for the whole day.
        QTest::newRow("same minute: 10:00:59") << "v-same-minute" << "2026-03-03 10:00:59" << true;
        QTest::newRow("same minute: 10:01") << "v-same-minute" << "2026-03-03 10:01:00" << false;
        QTest::newRow("same minute: 09:59") << "v-same-minute" << "2026-03-03 09:59:59" << false;
        QTest::newRow("weekend: saturday") << "v-weekend" << "2026-03-07 12:00:00" << true;
        QTest::newRow("weekend: sunday") << "v-weekend" << "2026-03-08 12:00:00" << true;
        QTest::newRow("weekend: monday") << "v-weekend" << "2026-03-09 12:00:00" << false;
        // Month and day of month must both match: 14 March fails on the day, 15 April on the
        // month.
        QTest::newRow("month days: 15 march") << "v-month-days" << "2026-03-15 12:00:00" << true;
        QTest::newRow("month days: 14 march") << "v-month-days" << "2026-03-14 12:00:00" << false;
        QTest::newRow("month days: 15 april") << "v-month-days" << "2026-04-15 12:00:00" << false;
        QTest::newRow("usable null") << "v-usable-null" << "2026-03-15 12:00:00" << false;
        QTest::newRow("inactive") << "v-inactive" << "2026-03-15 12:00:00" << false;
    }
    void usableAt()
    {
        QFETCH(QString, id);
        QFETCH(QString, now);
        QFETCH(bool, usable);
        // These vouchers are tested without a customer, so a null pointer has to be accepted.
        QCOMPARE(voucher(sstr(id).c_str()).usableForCustomer(nullptr, store(now)), usable);
    }

    void birthdays_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("birthday");  // "-" for no customer
        QTest::addColumn<QString>("now");
        QTest::addColumn<bool>("usable");
        // In month mode the day and the year do not matter: a birthday on the 12th already
        // qualifies on 1 May.
        QTest::newRow("month: year form, in may") << "v-bday-month" << "1990-05-12" << "2026-05-01 08:00:00" << true;
        // With slashes the day comes first. Read month first, 12/05 would be 5 December and the
        // row would fail.
        QTest::newRow("month: day first, in may") << "v-bday-month" << "12/05/1990" << "2026-05-31 08:00:00" << true;
        QTest::newRow("month: june") << "v-bday-month" << "1990-05-12" << "2026-06-12 08:00:00" << false;
        QTest::newRow("day: on the day") << "v-bday-day" << "1990-05-12" << "2026-05-12 08:00:00" << true;
        QTest::newRow("day: dashes day first") << "v-bday-day" << "12-05-1990" << "2026-05-12 08:00:00" << true;
        // A one-digit month is accepted, and the date counts as written. Shifted to this machine's
        // zone, midnight UTC would fall on 11 May.
        QTest::newRow("day: with a time") << "v-bday-day" << "1990-5-12T00:00:00Z" << "2026-05-12 08:00:00" << true;
        QTest::newRow("day: next day") << "v-bday-day" << "1990-05-12" << "2026-05-13 08:00:00" << false;
        // A birthday voucher needs a customer; without one it is refused, and so it is when the
        // birthday is blank or unreadable.
        QTest::newRow("day: no customer") << "v-bday-day" << "-" << "2026-05-12 08:00:00" << false;
        QTest::newRow("day: unreadable") << "v-bday-day" << "sinh nhật" << "2026-05-12 08:00:00" << false;
        QTest::newRow("day: empty") << "v-bday-day" << "  " << "2026-05-12 08:00:00" << false;
    }
    void birthdays()
    {
        QFETCH(QString, id);
        QFETCH(QString, birthday);
        QFETCH(QString, now);
        QFETCH(bool, usable);
        RetailCustomer c;
        c.birthday = birthday;
        // For "-" the customer is not passed at all, so the text stored in c.birthday plays no
        // part in that row.
        QCOMPARE(voucher(sstr(id).c_str()).usableForCustomer(birthday == u"-" ? nullptr : &c, store(now)), usable);
    }

    // Without an explicit time the store's clock decides, not the machine's (this test runs far west).
    void defaultClockIsStoreTime()
    {
        const QDateTime storeNow = BusinessDateTime::now();
        // With only active set, usable follows it and no date limit applies, so the time window
        // alone decides the outcome.
        RetailVoucher v = RetailVoucher::fromJson(parseJson(R"({"active":true})"));
        // The window opens a minute early and closes two minutes late, so a minute that turns
        // during the test does no harm. Close to midnight it wraps, for example 23:58 to 00:01,
        // and relies on the night rule tested above.
        v.timeStart = storeNow.addSecs(-60).toString(QStringLiteral("HH:mm"));
        v.timeEnd = storeNow.addSecs(120).toString(QStringLiteral("HH:mm"));
        QVERIFY(v.usableForCustomer(nullptr));
        // Depends on the TZ setting at the top. Los Angeles is 14 or 15 hours behind the store, so
        // a window around the machine's time cannot include the store's. On a machine in the
        // store's own zone the last check would fail.
        v.timeStart = QDateTime::currentDateTime().addSecs(-60).toString(QStringLiteral("HH:mm"));
        v.timeEnd = QDateTime::currentDateTime().addSecs(120).toString(QStringLiteral("HH:mm"));
        QVERIFY(!v.usableForCustomer(nullptr));  // the machine's own clock is hours away
    }

    void amountFor_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("base");
        QTest::addColumn<qint64>("qty");
        QTest::addColumn<double>("amount");
        // 9999.9 is cut to 9999, so the discount does not exceed the stated percentage.
        QTest::newRow("pct rounds down") << "pct" << "order" << 10.0 << 99999.0 << qint64(1) << 9999.0;
        QTest::newRow("pct over 100 gives the base") << "pct" << "order" << 150.0 << 100000.0 << qint64(1) << 100000.0;
        // A flat amount on a product voucher counts per item: 3 x 30000 is 90000, which is then
        // capped at the base of 60000.
        QTest::newRow("amount per item of a sku voucher") << "amount" << "sku" << 30000.0 << 60000.0 << qint64(3)
                                                          << 60000.0;
        QTest::newRow("amount per item under base") << "amount" << "sku" << 10000.0 << 60000.0 << qint64(3)
                                                    << 30000.0;
        // For an order the amount counts once; the quantity of 3 would otherwise make it 30000.
        QTest::newRow("order amount ignores qty") << "amount" << "order" << 10000.0 << 60000.0 << qint64(3)
                                                  << 10000.0;
        QTest::newRow("fixed capped") << "fixed" << "all_sku" << 90000.0 << 50000.0 << qint64(1) << 50000.0;
        QTest::newRow("negative value") << "amount" << "order" << -100.0 << 50000.0 << qint64(1) << 0.0;
        // This type yields no money here whatever its value and quantity, so a caller must not
        // expect the free item to show up as an amount.
        QTest::newRow("buy x get 1") << "buy_x_get_1" << "sku" << 2.0 << 50000.0 << qint64(3) << 0.0;
        QTest::newRow("zero base") << "pct" << "order" << 10.0 << 0.0 << qint64(1) << 0.0;
        QTest::newRow("negative base") << "amount" << "order" << 10.0 << -5.0 << qint64(1) << 0.0;
    }
    void amountFor()
    {
        QFETCH(QString, type);
        QFETCH(QString, scope);
        QFETCH(double, value);
        QFETCH(double, base);
        QFETCH(qint64, qty);
        QFETCH(double, amount);
        RetailVoucher v;
        v.type = type;
        v.scope = scope;
        v.value = value;
        // amountFor() gives the sum although the test sets no flag or schedule, so whether the
        // voucher may be used is a separate question for usableForCustomer().
        QCOMPARE(v.amountFor(base, qty), amount);
    }

    void appliesToSku_data()
    {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("sku");
        QTest::addColumn<QString>("lot");  // "-" for none
        QTest::addColumn<bool>("applies");
        // The fixture voucher is tied to product p1 and lot L2, and both have to match.
        QTest::newRow("p1 lot L2") << "sku" << "p1" << "L2" << true;
        QTest::newRow("p1 lot L1") << "sku" << "p1" << "L1" << false;
        // A line without a lot is refused when the voucher names one; an unknown lot is not given
        // the benefit of the doubt.
        QTest::newRow("p1 no lot") << "sku" << "p1" << "-" << false;
        QTest::newRow("p2") << "sku" << "p2" << "L2" << false;
        // This scope skips both restrictions: p9 without a lot passes although the voucher still
        // lists p1 and L2.
        QTest::newRow("all_sku") << "all_sku" << "p9" << "-" << true;
        // Order and combo vouchers do not apply to a single product, even one that matches the
        // list and the lot.
        QTest::newRow("order") << "order" << "p1" << "L2" << false;
        QTest::newRow("combo") << "combo" << "p1" << "L2" << false;
    }
    void appliesToSku()
    {
        QFETCH(QString, scope);
        QFETCH(QString, sku);
        QFETCH(QString, lot);
        QFETCH(bool, applies);
        RetailVoucher v = voucher("v-sku-lot");
        // Changes the scope alone; the product list and the lot stay as read from the fixture.
        v.scope = scope;
        QCOMPARE(v.appliesToSku(sku, lot == u"-" ? std::nullopt : std::optional<QString>(lot)), applies);
    }

    void anyLotWhenUnrestricted()
    {
        RetailVoucher v = voucher("v-sku-lot");
        // With no lot on the voucher the product alone decides, whether the caller leaves the lot
        // out or names one.
        v.lotNo.clear();
        QVERIFY(v.appliesToSku(QStringLiteral("p1")));
        QVERIFY(v.appliesToSku(QStringLiteral("p1"), QStringLiteral("L7")));
    }

    void labels_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("valueLabel");
        QTest::addColumn<QString>("displayName");
        QTest::newRow("buy x get 1") << QByteArray(R"({"type":"buy_x_get_1","value":2,"name":"Mua 2"})")
                                     << "Mua 2 tặng 1" << "Mua 2";
        // The label rounds 12.5 up to 13, whereas amountFor() rounds the money down. The name is
        // shown as given, even where its percentage differs from the value.
        QTest::newRow("pct half up") << QByteArray(R"({"type":"pct","value":12.5,"name":"Giảm 10%"})") << "13%"
                                     << "Giảm 10%";
        // A value given as text is labelled like a number, and a code is added to the name in
        // brackets; without a code the name stands alone.
        QTest::newRow("amount with code") << QByteArray(R"({"type":"amount","value":"20000","name":"Giảm 10%","code":"SALE"})")
                                          << "20000đ" << "Giảm 10% (SALE)";
    }
    void labels()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, valueLabel);
        QFETCH(QString, displayName);
        const RetailVoucher v = RetailVoucher::fromJson(parseJson(json));
        QCOMPARE(v.valueLabel(), valueLabel);
        QCOMPARE(v.displayName(), displayName);
    }

    void minutes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minutes");  // -1 for none
        // 9 x 60 + 5 = 545. The hour may have one digit, but the minute needs two, which is why
        // "9:5" below gives nothing.
        QTest::newRow("H:MM") << "9:05" << 545;
        QTest::newRow("padded") << " 22:00 " << 1320;
        // 1439 is the highest result; 24:00 is rejected and not taken as the end of the day or as
        // 0.
        QTest::newRow("23:59") << "23:59" << 1439;
        QTest::newRow("9:5") << "9:5" << -1;
        QTest::newRow("24:00") << "24:00" << -1;
        QTest::newRow("10:60") << "10:60" << -1;
        QTest::newRow("with seconds") << "10:00:00" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void minutes()
    {
        QFETCH(QString, text);
        QFETCH(int, minutes);
        // -1 can stand for "no value" because valid results start at 0 for midnight.
        QCOMPARE(RetailVoucher::minutes(text).value_or(-1), minutes);
    }
};

// Runs without a GUI application, though the slots still need the TZ setting from the top of the
// file to be in force.
QTEST_GUILESS_MAIN(TestRetailVoucher)
#include "tst_retail_voucher.moc"
