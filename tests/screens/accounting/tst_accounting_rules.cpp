// ctest-label: unit
// The accounting panel's readers and checks: the drawer cash in Vietnamese grouping (and what it
// refuses), rates with a decimal comma, the revenue group read as a number, the bank's prefix, the
// wizard's start from a stored profile or from the branches, and the profile's key order.
#include "accounting_rules.h"
#include "support/json_test_util.h"
#include "utils/json_read.h"

#include <QtTest/QTest>

using testjson::js;
namespace R = AccountingRules;

// Checks the pure functions behind the accounting panel: text typed by the user goes in and a
// number or a refusal comes out, and loosely typed stored JSON goes in and a label, a wizard state
// or a profile comes out. The parsers and labels run from data tables. The wizard tests follow the
// data further, from branches or a stored profile through initWizard to buildProfile. The
// functions are called directly with literal input, so no test depends on another or on a set-up
// step.
class TestAccountingRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The point is taken only as a thousands separator, in groups of exactly three digits. A
    // refusal is written as -1, which no accepted amount can equal, since negative input is
    // refused.
    void drawerCash_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("expected"); // -1: refused
        QTest::newRow("plain") << "500000" << qint64(500000);
        QTest::newRow("grouped") << "500.000" << qint64(500000);
        QTest::newRow("grouped millions, blanks around") << " 2.000.000 " << qint64(2000000);
        QTest::newRow("zero") << "0" << qint64(0);
        QTest::newRow("comma grouping") << "500,000" << qint64(-1);
        QTest::newRow("exponent") << "1e5" << qint64(-1);
        QTest::newRow("negative") << "-500000" << qint64(-1);
        // Simply dropping the points would turn this into 5005, so the grouping has to be checked
        // before they are removed.
        QTest::newRow("decimal part") << "500.5" << qint64(-1);
        // Four digits follow the point; without its point this would read as 500000, ten times
        // what 50.000 means.
        QTest::newRow("broken grouping") << "50.0000" << qint64(-1);
        QTest::newRow("currency sign") << "500.000đ" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
    }
    void drawerCash()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, expected);
        const std::optional<qint64> got = R::parseDrawerCash(typed);
        QCOMPARE(got.value_or(-1), expected);
    }

    // Unlike the drawer cash, a rate takes comma and point alike as the decimal sign, and an empty
    // field counts as 0 instead of being refused.
    void rate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("expected"); // -1: refused
        QTest::newRow("comma") << "1,5" << 1.5;
        QTest::newRow("point") << "1.5" << 1.5;
        QTest::newRow("whole") << "2" << 2.0;
        QTest::newRow("empty is 0") << "" << 0.0;
        QTest::newRow("letters") << "abc" << -1.0;
        QTest::newRow("sign") << "-1" << -1.0;
        // Once both signs are read as points, the text is 1.5.2, which is no number.
        QTest::newRow("two separators") << "1,5.2" << -1.0;
    }
    void rate()
    {
        QFETCH(QString, typed);
        QFETCH(double, expected);
        QCOMPARE(R::parseRate(typed).value_or(-1.0), expected);
    }

    // The stored column is JSON text, so a row can hold a number, a string or null. 1, 2 and 3
    // have labels of their own, whether written as 2, "2" or 3.0; the other rows, 0 and null
    // included, fall to the last group.
    void revenueLabel_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("label");
        QTest::newRow("1") << "1" << "Nhóm 1 (< 1 tỷ/năm)";
        QTest::newRow("2 as text") << "\"2\"" << "Nhóm 2 (1 tỷ - 3 tỷ/năm)";
        QTest::newRow("3.0") << "3.0" << "Nhóm 3 (3 tỷ - 50 tỷ/năm)";
        QTest::newRow("0") << "0" << "Nhóm 4 (> 50 tỷ/năm)";
        QTest::newRow("5") << "5" << "Nhóm 4 (> 50 tỷ/năm)";
        QTest::newRow("missing") << "null" << "Nhóm 4 (> 50 tỷ/năm)";
    }
    void revenueLabel()
    {
        QFETCH(QString, stored);
        QFETCH(QString, label);
        QCOMPARE(R::revenueShortLabel(js(stored.toUtf8().constData())), label);
    }

    void prefixAndKinds()
    {
        // Blanks and the hyphen are dropped and the letters raised to capitals.
        QCOMPARE(R::effectivePrefix(QStringLiteral(" tt-01 ")), QStringLiteral("TT01"));
        // Letters with Vietnamese marks are dropped, not reduced to their base letter: of this
        // text only n, n and 9 remain.
        QCOMPARE(R::effectivePrefix(QStringLiteral("Đơn_ăn 9")), QStringLiteral("NN9"));
        QCOMPARE(R::kindLabel(QStringLiteral("qr")), QStringLiteral("Mã QR / chuyển khoản"));
        QCOMPARE(R::kindLabel(QStringLiteral("voucher")), QStringLiteral("Voucher"));
        // An empty kind still gets a label, so the panel has no blank entry.
        QCOMPARE(R::kindLabel(QString()), QStringLiteral("Khác"));
    }

    // No stored profile: one location per branch, the first the head office; the defaults. A stored
    // profile with locations ignores the branches and keeps the entries' other keys.
    void wizardStart()
    {
        // The three branches differ on purpose: a text id with an address, a numeric id with a
        // null address, and no address at all.
        const Json branches = js(R"([{"id": "sala", "name": "Sala", "address": "12 Đường 10"},
                                     {"id": 7, "name": "Q1", "address": null}, {"id": "q3", "name": "Q3"}])");
        const Json fresh = R::initWizard(Json::object(), branches);
        QCOMPARE(fresh["locations"].size(), std::size_t(3));
        // Compares the whole object, so a key added to or lost from a location fails here. The
        // branch's id serves as both id and branchId.
        QCOMPARE(fresh["locations"][0], js(R"({"id": "sala", "name": "Sala", "address": "12 Đường 10", "branchId": "sala", "isHeadquarters": true})"));
        // The numeric id 7 becomes text, so ids have one type whatever the branch list holds.
        QCOMPARE(fresh["locations"][1]["id"], Json("7"));
        QCOMPARE(fresh["locations"][2]["isHeadquarters"], Json(false));
        QCOMPARE(fresh["revenueGroup"], Json(1));
        QCOMPARE(fresh["productScope"], Json("all"));
        QCOMPARE(fresh["taxRates"].size(), std::size_t(4));
        // Compared as text because Json(1) and Json(1.0) are equal as values; the dump shows that
        // the rate stays a decimal number.
        QCOMPARE(fresh["taxRates"][0]["vat"].dump(), std::string("1.0"));
        QCOMPARE(fresh["confirmFinal"], Json(false));
        // Without a stored date the day passed in is used; further down, the stored date wins over
        // the same day.
        QCOMPARE(R::transitionDateOf(Json::object(), QDate(2026, 3, 9)), QStringLiteral("2026-03-09"));

        // Values in the wrong type on purpose: the group as text, a number among the scope values,
        // the confirmation as "1". initWizard has to bring each to the type the wizard works with.
        const Json stored = js(R"({"locations": [{"id": "x", "name": "Kho", "address": "", "extra": 1}], "revenueGroup": "2",
                                   "scopeValue": ["a", 3], "confirmNoTax": "1", "taxRates": [], "transitionDate": "2025-07-01"})");
        const Json again = R::initWizard(stored, branches);
        // Equal to the stored list as a whole: the extra key survives, and no head office flag is
        // added to a location that lacks one.
        QCOMPARE(again["locations"], stored["locations"]);
        QCOMPARE(again["revenueGroup"], Json(2));
        QCOMPARE(again["scopeValue"], js(R"(["a", "3"])"));
        QCOMPARE(again["confirmNoTax"], Json(true));
        QCOMPARE(again["taxRates"].size(), std::size_t(4)); // an empty list takes the defaults
        QCOMPARE(R::transitionDateOf(stored, QDate(2026, 3, 9)), QStringLiteral("2025-07-01"));
    }

    void headOfficeAndProfile()
    {
        // The flag may be stored as 1 instead of true. With no flag set the first location stands
        // in, and an empty list gives null, which callers have to expect.
        QCOMPARE(R::headOffice(js(R"([{"name": "a"}, {"name": "b", "isHeadquarters": 1}])"))["name"], Json("b"));
        QCOMPARE(R::headOffice(js(R"([{"name": "a"}, {"name": "b"}])"))["name"], Json("a"));
        QVERIFY(R::headOffice(Json::array()).is_null());

        const Json wizard = R::initWizard(Json::object(), js(R"([{"id": "sala", "name": "Sala"}])"));
        const Json profile = R::buildProfile(QStringLiteral(" 031 "), QStringLiteral(" Hộ Sala "), QStringLiteral("2026-01-01 "), wizard);
        // The keys are gathered by iteration because their order is part of what is checked;
        // looking them up by name would not show it.
        std::vector<std::string> keys;
        for (auto it = profile.begin(); it != profile.end(); ++it)
            keys.push_back(it.key());
        QCOMPARE(keys, (std::vector<std::string>{"hasProfile", "taxCode", "businessName", "transitionDate", "locations",
                                                 "revenueGroup", "productScope", "scopeValue", "confirmNoTax", "taxRates"}));
        // The blanks around the typed tax code and name are gone.
        QCOMPARE(profile["taxCode"], Json("031"));
        QCOMPARE(profile["businessName"], Json("Hộ Sala"));
        // The wizard does carry confirmFinal, as the fresh start above shows; it stays there and
        // is not stored with the profile.
        QVERIFY(!profile.contains("confirmFinal"));
    }
};

QTEST_GUILESS_MAIN(TestAccountingRules)
#include "tst_accounting_rules.moc"
