// The loyalty programme's document without a server: the tolerant readers of what was stored, the
// defaults of a missing key against a stored empty list, numbers typed as people type them (and
// refused by name when they cannot be read), and the keys a save keeps or drops.
#include "l10n.h"
#include "loyalty_config_rules.h"
#include "support/json_test_util.h"

#include <QtTest/QTest>

using testjson::js;
using testjson::keysOf;
namespace L = LoyaltyConfig;

namespace {

// Joins the messages with "|" so that one string comparison checks both their wording and their
// number: a second, unexpected error shows up in the text, and no error gives the empty string the
// tables expect.
QString loyaltyErrors(const L::Built &built) { return built.errors.join(u'|'); }

} // namespace

// Runs the rules in memory. L::read turns a stored document into a Form, whose values are keyed by
// dotted path and whose row lists keep typed text beside the stored rows; a test may edit that
// form; L::build turns it into a Built with the document to save and the errors found. Most tests
// go round that path once or twice, and the rest call a single helper. Slots ending in _data fill
// the table for the slot of the same name, which runs once per table row.
class TestLoyaltyConfigRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and each table row. The default action labels,
    // the error messages and the place names are compared as Vietnamese text, so the locale has to
    // be set before any of them is made.
    void init() { L10n::setLocale(QStringLiteral("vi")); }

    // Each row gives one stored value to all three readers. The defaults 7 and 0.5 are held by
    // none of the values, so seeing them in a row means that the reader fell back.
    void readers_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("flag");     // flagOf with the default false
        QTest::addColumn<qint64>("whole");  // wholeOf with the default 7
        QTest::addColumn<double>("real");   // realOf with the default 0.5
        QTest::newRow("true") << "true" << true << qint64(7) << 0.5;
        QTest::newRow("text true") << R"("true")" << true << qint64(7) << 0.5;
        QTest::newRow("text 1") << R"("1")" << true << qint64(1) << 1.0;
        QTest::newRow("number 1") << "1" << true << qint64(1) << 1.0;
        // Of the values here only true, "true", 1 and "1" switch a flag on; other text, other
        // numbers and objects leave it off.
        QTest::newRow("text yes") << R"("yes")" << false << qint64(7) << 0.5;
        QTest::newRow("number 0") << "0" << false << qint64(0) << 0.0;
        QTest::newRow("2 is not on") << "2" << false << qint64(2) << 2.0;
        QTest::newRow("half up") << "10000.6" << false << qint64(10001) << 10000.6;
        // Halves go away from zero: -2.5 becomes -3, where rounding halves upwards would give -2.
        // The real reader keeps the fraction.
        QTest::newRow("half away from zero") << "-2.5" << false << qint64(-3) << -2.5;
        QTest::newRow("digits as text") << R"(" 20000 ")" << false << qint64(20000) << 20000.0;
        // Stored text is not read like typed text. Here the dot is a decimal point, so "10.000" is
        // 10.0 as a real and no whole number at all, while typedNumbers expects "20.000" typed
        // into a money field to mean 20000.
        QTest::newRow("grouped text is no number") << R"("10.000")" << false << qint64(7) << 10.0;
        QTest::newRow("comma is no decimal point") << R"("1,5")" << false << qint64(7) << 0.5;
        QTest::newRow("letters") << R"("abc")" << false << qint64(7) << 0.5;
        QTest::newRow("object") << R"({"a": 1})" << false << qint64(7) << 0.5;
    }
    void readers()
    {
        QFETCH(QString, value);
        QFETCH(bool, flag);
        QFETCH(qint64, whole);
        QFETCH(double, real);
        // The column holds JSON source, so the quotes inside the raw strings count: "1" with
        // quotes is parsed as text and 1 without them as a number.
        const Json v = Json::parse(value.toStdString());
        QCOMPARE(L::flagOf(v), flag);
        QCOMPARE(L::wholeOf(v, 7), whole);
        QCOMPARE(L::realOf(v, 0.5), real);
    }

    // A missing value takes the default, on or off.
    void missingFlagsTakeTheirDefault()
    {
        QCOMPARE(L::flagOf(Json(), true), true);
        QCOMPARE(L::flagOf(Json(), false), false);
        // A stored false wins over a default of true. Without this, a switch that is on by
        // default, such as phoneRequired, would come back on after being turned off.
        QCOMPARE(L::flagOf(Json(false), true), false);
    }

    void realTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // A whole value keeps one decimal, so a real field never looks like a whole one: 2 is
        // shown as "2.0".
        QTest::newRow("whole") << 2.0 << "2.0";
        QTest::newRow("fifty") << 50.0 << "50.0";
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("fraction") << 1.25 << "1.25";
        // 1.125 needs more than two decimals. It is shown as "1.1250", since a text cut to two
        // would change the number when the form is saved again.
        QTest::newRow("three decimals read back as typed") << 1.125 << "1.1250";
    }
    void realTexts()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(L::realText(value), text);
    }

    // A document without the programme: every default, and the document written back with the keys
    // in their order.
    void anAbsentProgrammeShowsTheDefaults()
    {
        // A null document stands for a programme that was never stored.
        const L::Form form = L::read(Json());
        const QVariantMap v = form.values;
        QCOMPARE(v.value("enabled").toBool(), false);
        QCOMPARE(v.value("phoneRequired").toBool(), true);
        QCOMPARE(v.value("earn.amount.enabled").toBool(), true);
        // Numbers sit in the form as text, ready for an input field, which is why the reals below
        // are expected with their decimal, such as "2.0" and "50.0".
        QCOMPARE(v.value("earn.amount.spend").toString(), QStringLiteral("10000"));
        QCOMPARE(v.value("earn.amount.points").toString(), QStringLiteral("1"));
        QCOMPARE(v.value("earn.amount.rounding").toString(), QStringLiteral("floor"));
        QCOMPARE(v.value("earn.birthday.multiplier").toString(), QStringLiteral("2.0"));
        QCOMPARE(v.value("redeem.pointValue").toString(), QStringLiteral("1000"));
        QCOMPARE(v.value("redeem.minPoints").toString(), QStringLiteral("10"));
        QCOMPARE(v.value("redeem.maxPercent").toString(), QStringLiteral("50.0"));
        QCOMPARE(v.value("cashback.percent").toString(), QStringLiteral("0.0"));
        QCOMPARE(v.value("cashback.as").toString(), QStringLiteral("points"));
        QCOMPARE(form.tiers.rows.size(), 3);
        // The default rows already carry ids when they are read, made from the list and the place
        // counted from 1, so the third tier is tier_3.
        QCOMPARE(form.tiers.rows[2], js(R"({"name": "Platinum", "fromPoints": 600, "earnMultiplier": 1.25, "discountPct": 5.0, "id": "tier_3"})"));
        QVERIFY(form.products.rows.isEmpty());
        QCOMPARE(form.actions.rows.size(), 3);
        QCOMPARE(form.actions.rows[0], js(R"({"key": "signup", "label": "Đăng ký số điện thoại", "points": 10, "enabled": true, "id": "signup"})"));
        QCOMPARE(form.actions.rows[1]["enabled"], Json(false));

        // Building the untouched form must succeed, so the defaults have to pass the same checks
        // as typed numbers.
        const L::Built built = L::build(form);
        QVERIFY(built.errors.isEmpty());
        // The expected names are not in alphabetical order, so this also checks that the document
        // keeps the order in which its keys are written.
        QCOMPARE(keysOf(built.config), (QStringList{"enabled", "phoneRequired", "earn", "redeem", "cashback", "tiers", "actions"}));
        // productBonus is written even though it has no rows.
        QCOMPARE(keysOf(built.config["earn"]), (QStringList{"amount", "order", "birthday", "productBonus"}));
        QCOMPARE(built.config["earn"]["amount"],
                 js(R"({"enabled": true, "spend": 10000, "points": 1, "rounding": "floor", "minSpend": 0})"));
        // Compared as dumped text because Json treats 2 and 2.0 as equal; only the text shows that
        // the multiplier was written as a real.
        QCOMPARE(built.config["earn"]["birthday"]["multiplier"].dump(), std::string("2.0"));
        QCOMPARE(built.config["redeem"], js(R"({"enabled": false, "pointValue": 1000, "minPoints": 10, "maxPercent": 50.0})"));
        QCOMPARE(built.config["cashback"], js(R"({"enabled": false, "percent": 0.0, "as": "points", "minSpend": 0})"));
    }

    // Each row stores a single value and names the path where the form shows it. Every result is
    // compared as text, so a switch that is on reads "true".
    void storedChoicesAndNumbers_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        QTest::newRow("spend as a real") << R"({"earn": {"amount": {"spend": 10000.6}}})" << "earn.amount.spend" << "10001";
        QTest::newRow("spend as text") << R"({"earn": {"amount": {"spend": "20000"}}})" << "earn.amount.spend" << "20000";
        // A section of the wrong type counts as missing: the array has no amount, so the spend
        // shows its default of 10000.
        QTest::newRow("earn not an object") << R"({"earn": [1, 2]})" << "earn.amount.spend" << "10000";
        QTest::newRow("rounding in capitals") << R"({"earn": {"amount": {"rounding": "FLOOR"}}})" << "earn.amount.rounding" << "floor";
        // An unknown choice falls back to the default instead of being shown or reported.
        QTest::newRow("rounding unknown") << R"({"earn": {"amount": {"rounding": "up"}}})" << "earn.amount.rounding" << "floor";
        QTest::newRow("rounding ceil") << R"({"earn": {"amount": {"rounding": "ceil"}}})" << "earn.amount.rounding" << "ceil";
        // Choices are matched with their exact capitals. "Voucher" falls back to points, while
        // "voucher" in the next row is accepted.
        QTest::newRow("cashback Voucher") << R"({"cashback": {"as": "Voucher"}})" << "cashback.as" << "points";
        QTest::newRow("cashback voucher") << R"({"cashback": {"as": "voucher"}})" << "cashback.as" << "voucher";
        QTest::newRow("multiplier as text") << R"({"earn": {"birthday": {"multiplier": "1.5"}}})" << "earn.birthday.multiplier" << "1.5";
        QTest::newRow("enabled as text 1") << R"({"enabled": "1"})" << "enabled" << "true";
        QTest::newRow("phoneRequired missing") << R"({})" << "phoneRequired" << "true";
    }
    void storedChoicesAndNumbers()
    {
        QFETCH(QString, stored);
        QFETCH(QString, path);
        QFETCH(QString, shown);
        const L::Form form = L::read(Json::parse(stored.toStdString()));
        QCOMPARE(form.values.value(path).toString(), shown);
        // What is shown is what is written back.
        QVERIFY(L::build(form).errors.isEmpty());
    }

    // Numbers as people type them; what cannot be read is named, never saved as a default.
    void typedNumbers_data()
    {
        // Each row types one text into a form of defaults and expects either the JSON that is
        // saved or the message that refuses it.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved"); // JSON; empty when refused
        QTest::addColumn<QString>("error");
        // In a whole-number field a dot or comma before three digits groups thousands, so "20.000"
        // and "20,000" both save 20000.
        QTest::newRow("money with a thousands dot") << "earn.amount.spend" << "20.000" << "20000" << "";
        QTest::newRow("money with a thousands comma") << "earn.amount.spend" << "20,000" << "20000" << "";
        QTest::newRow("money with the sign") << "redeem.pointValue" << "1.500đ" << "1500" << "";
        // A blank field is not an error. Spaces count as blank, and the field's default is saved:
        // 10000 here, 0 for the minimum in the next row.
        QTest::newRow("empty takes the default") << "earn.amount.spend" << " " << "10000" << "";
        QTest::newRow("empty minimum is 0") << "earn.amount.minSpend" << "" << "0" << "";
        QTest::newRow("letters") << "earn.amount.spend" << "abc" << "" << R"("Chi tiêu": không đọc được số "abc")";
        // One digit after the comma makes a fraction, not a thousands group, so "1,5" is refused
        // instead of being saved as 15 or 1.
        QTest::newRow("a fraction in a whole field") << "earn.amount.points" << "1,5" << "" << R"("Điểm" cần một số nguyên: "1,5")";
        // The same "1,5" is accepted in a real field, where the comma is the decimal sign. The
        // kind of field decides how a text is read.
        QTest::newRow("a decimal comma") << "earn.birthday.multiplier" << "1,5" << "1.5" << "";
        QTest::newRow("a decimal point") << "earn.birthday.multiplier" << "1.25" << "1.25" << "";
        QTest::newRow("a whole real stays real") << "earn.birthday.multiplier" << "3" << "3.0" << "";
        QTest::newRow("percent sign") << "redeem.maxPercent" << "30%" << "30.0" << "";
        QTest::newRow("cashback label untranslated") << "cashback.percent" << "x" << "" << R"("% cashback": không đọc được số "x")";
    }
    void typedNumbers()
    {
        QFETCH(QString, path);
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QFETCH(QString, error);
        // An empty document gives a form of valid defaults, so any error in the result comes from
        // the one field typed next.
        L::Form form = L::read(Json::object());
        form.values.insert(path, typed);
        const L::Built built = L::build(form);
        QCOMPARE(loyaltyErrors(built), error);
        // A refused number has no saved value to compare; the message checked above is the whole
        // result.
        if (saved.isEmpty())
            return;
        Json at = built.config;
        // Walks the dotted path one key at a time on a copy. A key that is not there becomes null
        // in that copy, so a wrong path fails the comparison below with "null".
        for (const QString &step : path.split(u'.'))
            at = at[step.toStdString()];
        QCOMPARE(at.dump(), saved.toStdString());
    }

    // The same typing rules, applied to the first row of a default list. Messages about a row add
    // its number, counted from 1, to the column's label.
    void typedRowNumbers_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("error");
        // The raw string uses the delimiter x because the message itself contains a closing
        // parenthesis followed by a quote, which would end a plain R"( string early.
        QTest::newRow("tier from 1.5 points") << "tiers" << "fromPoints" << "1.5" << "" << R"x("Từ điểm (dòng 1)" cần một số nguyên: "1.5")x";
        QTest::newRow("tier from 1.000 points") << "tiers" << "fromPoints" << "1.000" << "1000" << "";
        QTest::newRow("tier multiplier with a comma") << "tiers" << "earnMultiplier" << "1,25" << "1.25" << "";
        // An empty multiplier is saved as 1.0, which leaves the points as they are.
        QTest::newRow("tier multiplier empty") << "tiers" << "earnMultiplier" << "" << "1.0" << "";
        QTest::newRow("action points unreadable") << "actions" << "points" << "mười" << "" << R"x("Điểm (dòng 1)": không đọc được số "mười")x";
    }
    void typedRowNumbers()
    {
        QFETCH(QString, list);
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QFETCH(QString, error);
        L::Form form = L::read(Json::object());
        // form.rows returns a reference, so the text typed below lands in the form that is built.
        // The result of listNamed is dereferenced unchecked, so the table may only use names it
        // knows.
        L::Rows &rows = form.rows(*L::listNamed(list));
        // Typed text is kept per row and column beside the stored row, which stays unchanged until
        // build reads the two together. Index 0 exists because the default lists are not empty.
        rows.typed[0].insert(column, typed);
        const L::Built built = L::build(form);
        QCOMPARE(loyaltyErrors(built), error);
        // A refused row skips only this comparison. The one after it runs in every case, so build
        // must write the other rows even when it reports an error.
        if (!saved.isEmpty())
            QCOMPARE(built.config[list.toStdString()][0][column.toStdString()].dump(), saved.toStdString());
        // The other rows are written as they came.
        QCOMPARE(built.config[list.toStdString()][1], form.rows(*L::listNamed(list)).rows[1]);
    }

    // Defaults stand for a list never stored: one stored empty stays empty, or the next save would
    // switch the sign-up points back on.
    void storedListsAgainstDefaults_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("tiers");
        QTest::addColumn<int>("actions");
        QTest::newRow("absent") << R"({})" << 3 << 3;
        QTest::newRow("stored empty") << R"({"tiers": [], "actions": []})" << 0 << 0;
        // A value that is not a list counts as never stored, so the three default rows appear.
        QTest::newRow("not lists") << R"({"tiers": "gold", "actions": 5})" << 3 << 3;
        // Entries that are not objects are dropped. A list left with nothing, such as [null],
        // still counts as stored and gives 0 rows, not the 3 defaults.
        QTest::newRow("objects only") << R"({"tiers": [1, {"name": "A"}, "x"], "actions": [null]})" << 1 << 0;
    }
    void storedListsAgainstDefaults()
    {
        QFETCH(QString, stored);
        QFETCH(int, tiers);
        QFETCH(int, actions);
        const L::Form form = L::read(Json::parse(stored.toStdString()));
        QCOMPARE(form.tiers.rows.size(), tiers);
        QCOMPARE(form.actions.rows.size(), actions);
        const Json built = L::build(form).config;
        QCOMPARE(int(built["tiers"].size()), tiers);
        // Reading the built document again proves that an empty list was really written: had build
        // left the key out, the three default actions would be back here.
        QCOMPARE(L::read(built).actions.rows.size(), actions);
    }

    // Keys the form does not know: kept inside rows, dropped everywhere else.
    void unknownKeys()
    {
        // Unknown keys are placed at three levels: points_per_10000 at the top, cap inside a
        // section, and note, badge and channel inside rows.
        Json stored = js(R"({"enabled": true, "points_per_10000": 1})");
        stored["earn"] = js(R"({"amount": {"spend": 5000, "cap": 9}})");
        stored["earn"]["productBonus"] = js(R"([{"key": "p1", "match": "brand", "value": "Trung Nguyên", "note": "tết"}])");
        stored["tiers"] = js(R"([{"name": "Vàng", "fromPoints": 100, "earnMultiplier": 1.5, "discountPct": 2, "badge": "gold"}])");
        stored["actions"] = js(R"([{"key": "signup", "label": "Đăng ký", "points": 10, "channel": "zalo"}])");
        const Json built = L::build(L::read(stored)).config;
        QVERIFY(!built.contains("points_per_10000"));
        QVERIFY(!built["earn"]["amount"].contains("cap"));
        QCOMPARE(built["earn"]["amount"]["spend"], Json(5000));
        // Each row also carries the id it is merged by.
        const auto withId = [](Json rows, const char *id) {
            // The rows are passed by value, so the id is added to a copy and the stored document
            // stays as it was.
            rows[0]["id"] = id;
            return rows;
        };
        // The whole list is compared, so the id is the only thing a save may add. The product and
        // action rows here have no enabled key, and none may be filled in for them.
        QCOMPARE(built["tiers"], withId(stored["tiers"], "tier_1"));
        QCOMPARE(built["earn"]["productBonus"], withId(stored["earn"]["productBonus"], "p1"));
        QCOMPARE(built["actions"], withId(stored["actions"], "signup"));
    }

    // Rows stored without an id get the same one on every device that reads them (a product's or
    // action's key, else the list and the place), unique in the list; a stored id is kept.
    void rowIds_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("tiers by place") << "tiers" << R"([{"name": "A"}, {"name": "B"}])" << QStringList{"tier_1", "tier_2"};
        // Numbering follows the place, not the count of missing ids: the second tier is tier_2
        // although it is the first to need one.
        QTest::newRow("a stored id kept") << "tiers" << R"([{"id": "t-x", "name": "A"}, {"name": "B"}])" << QStringList{"t-x", "tier_2"};
        // Stored ids are reserved before new ones are made, even those further down. The first row
        // would be tier_1, but the second holds that id, so the first becomes tier_1_1 and the
        // stored one is not touched.
        QTest::newRow("a place another row holds") << "tiers" << R"([{"name": "A"}, {"id": "tier_1", "name": "B"}])"
                                                   << QStringList{"tier_1_1", "tier_1"};
        // An empty key counts as none, so the second row is named by its place. The third repeats
        // signup and gets its place as a suffix, signup_3.
        QTest::newRow("actions by key") << "actions" << R"([{"key": "signup"}, {"key": ""}, {"key": "signup"}])"
                                        << QStringList{"signup", "action_2", "signup_3"};
        QTest::newRow("products by key") << "earn.productBonus" << R"([{"key": "p1"}, {"match": "sku"}])" << QStringList{"p1", "product_2"};
    }
    void rowIds()
    {
        QFETCH(QString, list);
        QFETCH(QString, stored);
        QFETCH(QStringList, ids);
        // The product list lies under earn while the other lists are at the top level, so both
        // storing and reading it need a branch of their own.
        Json config = Json::object();
        if (list == u"earn.productBonus")
            config["earn"]["productBonus"] = Json::parse(stored.toStdString());
        else
            config[list.toStdString()] = Json::parse(stored.toStdString());
        const Json built = L::build(L::read(config)).config;
        const Json &rows = list == u"earn.productBonus" ? built["earn"]["productBonus"] : built[list.toStdString()];
        QStringList got;
        for (const Json &row : rows)
            got << QString::fromStdString(row["id"].get<std::string>());
        QCOMPARE(got, ids);
        // Read again, the same ids: two managers' copies merge row by row.
        QCOMPARE(L::build(L::read(config)).config, built);
        // Once saved, the ids are stored ones, and another round must neither rename them nor add
        // a second suffix.
        QCOMPARE(L::build(L::read(built)).config, built);
    }

    // What two managers both changed, named as the form shows it, never by a key or a row id.
    void placesInWords_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("a number") << QStringList{"earn.amount.spend"} << QStringList{"Chi tiêu"};
        QTest::newRow("a switch") << QStringList{"redeem.enabled"} << QStringList{"Cho phép đổi điểm thành giảm giá"};
        // The id in brackets is looked up in the document to find the row's name: tier_2 is the
        // default tier called Gold. The list's title comes before the name and the column's label
        // after it.
        QTest::newRow("a tier's field") << QStringList{"tiers[tier_2].fromPoints"} << QStringList{"Hạng thành viên \"Gold\": Từ điểm"};
        QTest::newRow("an action's switch") << QStringList{"actions[signup].enabled"}
                                            << QStringList{"Điểm hành vi ngoài mua hàng \"Đăng ký số điện thoại\": Bật/tắt"};
        QTest::newRow("a whole row") << QStringList{"tiers[tier_3]"} << QStringList{"Hạng thành viên \"Platinum\""};
        QTest::newRow("a list") << QStringList{"actions"} << QStringList{"Điểm hành vi ngoài mua hàng"};
        // A path given twice is named once, so a message does not repeat itself.
        QTest::newRow("each once") << QStringList{"earn.amount.spend", "earn.amount.spend"} << QStringList{"Chi tiêu"};
    }
    void placesInWords()
    {
        QFETCH(QStringList, paths);
        QFETCH(QStringList, words);
        // Built from the form because the paths refer to rows by id, and the built defaults carry
        // those ids, such as tier_2 and signup.
        const Json config = L::build(L::read(Json::object())).config; // the defaults
        QCOMPARE(L::placesInWords(paths, config), words);
    }

    // A product row without its switch shows on and is written without the key; an action row
    // without it shows off; a match the form does not know is offered as it is.
    void rowViews()
    {
        // The last argument is the text typed into the row; empty braces mean that nothing was
        // typed and the stored values are shown.
        const QVariantMap product = L::rowView(L::List::Products, js(R"({"key": "p1", "match": "supplier", "multiplier": 2})"), {});
        QCOMPARE(product.value("on").toBool(), true);
        QCOMPARE(product.value("match").toString(), QStringLiteral("supplier"));
        // The four known matches plus "supplier", which is added at the end so that the row's own
        // value can still be selected.
        QCOMPARE(product.value("matchChoices").toList().size(), 5);
        QCOMPARE(product.value("matchChoices").toList().last().toMap().value("label").toString(), QStringLiteral("supplier"));
        QCOMPARE(product.value("multiplier").toString(), QStringLiteral("2.0"));
        // An empty match shows as sku and adds no choice, so the list below stays at four.
        QCOMPARE(L::rowView(L::List::Products, js(R"({"match": ""})"), {}).value("match").toString(), QStringLiteral("sku"));
        QCOMPARE(L::rowView(L::List::Products, js(R"({"match": ""})"), {}).value("matchChoices").toList().size(), 4);
        QCOMPARE(L::rowView(L::List::Actions, js(R"({"key": "x"})"), {}).value("on").toBool(), false);
        // Typed text is shown as typed.
        QCOMPARE(L::rowView(L::List::Tiers, js(R"({"fromPoints": 5})"), {{QStringLiteral("fromPoints"), QStringLiteral("1.5")}})
                     .value("fromPoints").toString(),
                 QStringLiteral("1.5"));

        L::Form form = L::read(js(R"({"earn": {"productBonus": [{"key": "p1", "match": "sku", "value": "A"}]}})"));
        // The switch is shown on only by default. Writing it out would change a row that nobody
        // edited.
        QVERIFY(!L::build(form).config["earn"]["productBonus"][0].contains("enabled"));
    }
};

QTEST_MAIN(TestLoyaltyConfigRules)
#include "tst_loyalty_config_rules.moc"
