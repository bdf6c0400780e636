// The promotion form without its view: what a scope change leaves of the type, SKU and batch, the
// checks before a save (whole numbers only, no percentage above 100), the body the server receives
// for each scope, a program read back (snake-case twins, defaults), the advisory threshold, and the
// pickers' summaries, addresses and id order.
#include "promotion_rules.h"
#include "support/json_metatype.h"
#include "support/json_test_util.h"

#include <QtTest/QTest>

using testjson::js;
namespace PR = PromotionRules;

// Drives the PromotionRules functions directly with forms and JSON built in each test and compares
// what comes back with literal text or JSON. A slot ending in _data fills a table, and Qt Test
// runs the slot of the same name once per row, reading the columns with QFETCH. Forms go out
// through changeScope, validate and body, and come in through formFromVoucher, whose result is
// also sent out again to check the round trip. Tests share no state, so their order does not
// matter. Messages and labels are compared word for word, so rewording one in the rules means
// changing its row here.
class TestPromotionRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Column names and types must match the QFETCH lines of the slot below, or the run aborts.
    // Plain literals in a row are stored as QString, so they fit the QString columns.
    void scopeChangeKeepsOnlyWhatTheScopeAllows_data()
    {
        QTest::addColumn<QString>("fromScope");
        QTest::addColumn<QString>("fromType");
        QTest::addColumn<QString>("toScope");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("skuKept");
        QTest::addColumn<QString>("valueLabel");
        // An order does not offer buy_x_get_1, so the type falls back to pct. The combo row below
        // falls back to fixed instead: the fallback depends on the new scope.
        QTest::newRow("sku→order: buy X becomes pct, SKU and batch go") << "sku" << "buy_x_get_1" << "order" << "pct" << false << "Giảm (%)";
        QTest::newRow("sku→sku keeps the SKU") << "sku" << "amount" << "sku" << "amount" << true << "Giá trị";
        QTest::newRow("sku→combo: buy X becomes fixed") << "sku" << "buy_x_get_1" << "combo" << "fixed" << false << "Giá combo (đ)";
        QTest::newRow("combo→all_sku: fixed becomes pct") << "combo" << "fixed" << "all_sku" << "pct" << false << "Giảm (%)";
        QTest::newRow("combo→order: fixed becomes pct") << "combo" << "fixed" << "order" << "pct" << false << "Giảm (%)";
        // The type survives but its label does not stay the same everywhere: amount reads "Giảm
        // (đ)" on a combo and "Giá trị" on a single SKU.
        QTest::newRow("order→combo keeps amount") << "order" << "amount" << "combo" << "amount" << false << "Giảm (đ)";
        QTest::newRow("all_sku→sku keeps buy X") << "all_sku" << "buy_x_get_1" << "sku" << "buy_x_get_1" << true << "Mua X";
        // An empty target scope must end as "order" in the form itself, not stay empty.
        QTest::newRow("none chosen is order") << "sku" << "pct" << "" << "pct" << false << "Giảm (%)";
    }
    void scopeChangeKeepsOnlyWhatTheScopeAllows()
    {
        QFETCH(QString, fromScope);
        QFETCH(QString, fromType);
        QFETCH(QString, toScope);
        QFETCH(QString, type);
        QFETCH(bool, skuKept);
        QFETCH(QString, valueLabel);
        // SKU and batch are filled for every row, even where the old scope would not use them, so
        // a row expecting them gone proves that changeScope emptied them.
        PR::Form f;
        f.scope = fromScope;
        f.type = fromType;
        f.skuId = QStringLiteral("sku-a");
        f.lotNo = QStringLiteral("L1");
        PR::changeScope(f, toScope);
        QCOMPARE(f.scope, toScope.isEmpty() ? QStringLiteral("order") : toScope);
        QCOMPARE(f.type, type);
        // Checks the row as well as the rule: whatever type is left must be one the new scope
        // offers.
        QVERIFY(PR::typeOptions(f.scope).contains(f.type));
        // One flag covers both fields, since a batch belongs to its SKU: they are kept together or
        // emptied together.
        QCOMPARE(f.skuId.isEmpty(), !skuKept);
        QCOMPARE(f.lotNo.isEmpty(), !skuKept);
        QCOMPARE(PR::valueLabel(f.scope, f.type), valueLabel);
    }

    // An empty message means the form may be saved. Each refused row has one fault, so the message
    // cannot come from another check.
    void validation_data()
    {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("minTotal");
        QTest::addColumn<QString>("extra"); // skuId | comboSkus | comboGroups | comboQty
        QTest::addColumn<QString>("message");
        QTest::newRow("plain pct") << "order" << "pct" << "10" << "0" << "" << "";
        // 100 is the last percentage accepted and 101 the first refused. The cap is for pct only,
        // which is why 50000 passes as an amount two rows on.
        QTest::newRow("pct 100") << "order" << "pct" << "100" << "0" << "" << "";
        QTest::newRow("pct 101") << "order" << "pct" << "101" << "0" << "" << "Phần trăm giảm không được quá 100";
        QTest::newRow("amount above 100 is money") << "order" << "amount" << "50000" << "0" << "" << "";
        QTest::newRow("decimal value") << "order" << "pct" << "12.5" << "0" << "" << "Giá trị khuyến mại phải là số nguyên, không có dấu chấm hay phẩy";
        // Thousands separators are refused, not stripped or parsed: a plain number parse would
        // take "500.000" as 500, a thousandth of what was meant.
        QTest::newRow("dotted thousands") << "order" << "amount" << "500.000" << "0" << "" << "Giá trị khuyến mại phải là số nguyên, không có dấu chấm hay phẩy";
        QTest::newRow("comma thousands") << "order" << "amount" << "1,000" << "0" << "" << "Giá trị khuyến mại phải là số nguyên, không có dấu chấm hay phẩy";
        QTest::newRow("empty value") << "order" << "amount" << " " << "0" << "" << "Giá trị khuyến mại phải là số nguyên, không có dấu chấm hay phẩy";
        QTest::newRow("negative value") << "order" << "amount" << "-5" << "0" << "" << "Giá trị khuyến mại phải là số nguyên, không có dấu chấm hay phẩy";
        QTest::newRow("dotted minimum") << "order" << "pct" << "10" << "500.000" << "" << "Bill tối thiểu phải là số nguyên, không có dấu chấm hay phẩy";
        // 0 is a whole number and passes that check, so buy X needs its own minimum of 1 and its
        // own message.
        QTest::newRow("buy 0 get 1") << "all_sku" << "buy_x_get_1" << "0" << "0" << "" << "\"Mua X\" phải từ 1";
        QTest::newRow("sku without SKU") << "sku" << "pct" << "10" << "0" << "" << "Chọn SKU áp dụng";
        QTest::newRow("sku with SKU") << "sku" << "pct" << "10" << "0" << "skuId" << "";
        QTest::newRow("combo with nothing") << "combo" << "fixed" << "50000" << "0" << "" << "Combo cần chọn ít nhất 1 SKU hoặc 1 nhóm hàng";
        QTest::newRow("combo with groups only") << "combo" << "fixed" << "50000" << "0" << "comboGroups" << "";
        QTest::newRow("combo with SKUs only") << "combo" << "fixed" << "50000" << "0" << "comboSkus" << "";
        // The row has a group as well, so the combo's "choose something" check passes and only the
        // quantity is at fault.
        QTest::newRow("combo quantity 1.5") << "combo" << "fixed" << "50000" << "0" << "comboQty" << "Số lượng cần mua (N) phải là số nguyên từ 1";
    }
    void validation()
    {
        QFETCH(QString, scope);
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(QString, minTotal);
        QFETCH(QString, extra);
        QFETCH(QString, message);
        PR::Form f;
        f.name = QStringLiteral("CT");
        f.scope = scope;
        f.type = type;
        f.value = value;
        f.minTotal = minTotal;
        if (extra == u"skuId")
            f.skuId = QStringLiteral("sku-a");
        if (extra == u"comboSkus")
            f.comboSkus = QStringLiteral("sku-a");
        // comboQty fills the group too. Without it the form would be refused for choosing nothing,
        // and the quantity message could not be expected.
        if (extra == u"comboGroups" || extra == u"comboQty")
            f.comboGroups = QStringLiteral("Bánh");
        if (extra == u"comboQty")
            f.comboQty = QStringLiteral("1.5");
        QCOMPARE(PR::validate(f), message);
        // The same form with a blank name must give the name message in every row, also in those
        // with another fault such as pct 101. This fixes the name check as the first one, and
        // blanks alone as no name.
        PR::Form unnamed = f;
        unnamed.name = QStringLiteral("   ");
        QCOMPARE(PR::validate(unnamed), QStringLiteral("Nhập tên chương trình khuyến mại"));
    }

    void datesAndHours_data()
    {
        QTest::addColumn<QString>("startsAt");
        QTest::addColumn<QString>("endsAt");
        QTest::addColumn<QString>("timeStart");
        QTest::addColumn<QString>("timeEnd");
        QTest::addColumn<QString>("message");
        const QString startForm = QStringLiteral("Từ ngày phải có dạng YYYY-MM-DD hoặc YYYY-MM-DD HH:mm");
        const QString endForm = QStringLiteral("Đến ngày phải có dạng YYYY-MM-DD hoặc YYYY-MM-DD HH:mm");
        const QString order = QStringLiteral("Đến ngày phải sau Từ ngày");
        // With only a name set, the form's defaults pass every check, so a message in the rows
        // below comes from the dates or hours alone.
        QTest::newRow("all empty") << "" << "" << "" << "" << "";
        QTest::newRow("dates and hours as shown") << "2027-01-01" << "2027-01-31 22:00" << "18:00" << "22:00" << "";
        // The same bare day at both ends is valid, while the same moment at both ends is refused
        // further down. A bare end day therefore must not be compared as its midnight, or one-day
        // programs could not be saved.
        QTest::newRow("one bare day") << "2027-01-01" << "2027-01-01" << "" << "" << "";
        // Hours get no order check: 22:00 to 02:00 is a window running past midnight.
        QTest::newRow("hours across midnight") << "" << "" << "22:00" << "02:00" << "";
        QTest::newRow("start typed day first") << "01/01/2027" << "" << "" << "" << startForm;
        // The shape is right but February has no 30th, so matching the pattern alone is not
        // enough.
        QTest::newRow("start no date") << "2027-02-30" << "" << "" << "" << startForm;
        QTest::newRow("start hour 24") << "2027-01-01 24:00" << "" << "" << "" << startForm;
        QTest::newRow("end typed day first") << "" << "31/01/2027" << "" << "" << endForm;
        QTest::newRow("end before start") << "2027-03-01" << "2027-02-01" << "" << "" << order;
        QTest::newRow("end at its start") << "2027-03-01 10:00" << "2027-03-01 10:00" << "" << "" << order;
        QTest::newRow("hour typed 18h") << "" << "" << "18h" << "22:00" << "Giờ bắt đầu phải có dạng HH:mm (VD: 18:00)";
        QTest::newRow("end hour 22h") << "" << "" << "18:00" << "22h" << "Giờ kết thúc phải có dạng HH:mm (VD: 22:00)";
        QTest::newRow("end hour past the day") << "" << "" << "18:00" << "24:30" << "Giờ kết thúc phải có dạng HH:mm (VD: 22:00)";
    }
    void datesAndHours()
    {
        QFETCH(QString, startsAt);
        QFETCH(QString, endsAt);
        QFETCH(QString, timeStart);
        QFETCH(QString, timeEnd);
        QFETCH(QString, message);
        PR::Form f;
        f.name = QStringLiteral("CT");
        f.startsAt = startsAt;
        f.endsAt = endsAt;
        f.timeStart = timeStart;
        f.timeEnd = timeEnd;
        QCOMPARE(PR::validate(f), message);
    }

    void bodyPerScope_data()
    {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<Json>("expected");
        // Keys in the order the server documents them.
        const auto body = [](const char *scopePart, const char *configExtra) {
            // %1 takes the scope's own keys and %2 what a combo adds to scope_config, hence the
            // leading comma in that argument. Both go in with one arg call, so inserted text is
            // not searched for markers again.
            return Json::parse(QStringLiteral(R"({"name": "Hè", "code": "HE", %1, "type": "pct", "value": 15, "min_total": 200000,
                "active": true, "starts_at": "2026-06-01", "ends_at": "", "note": "",
                "schedule": {"months": [6, 7], "monthDays": [], "weekdays": [1, 7], "timeStart": "18:00", "timeEnd": "",
                             "birthdayMode": "off", "usageLimit": "once"},
                "scope_config": {"branches": ["q1", "sala"], "customerGroups": ["VIP"], "staffIds": []%2},
                "is_internal_use": false, "security_pin": "8642"})")
                          .arg(QString::fromUtf8(scopePart), QString::fromUtf8(configExtra))
                                   .toStdString());
        };
        QTest::newRow("order: no SKU, no combo keys")
            << QStringLiteral("order") << body(R"("scope": "order", "sku_id": null, "lot_no": null)", "");
        // For a SKU the batch is sent as an empty text, where the other scopes send null.
        QTest::newRow("sku: the SKU, every batch")
            << QStringLiteral("sku") << body(R"("scope": "sku", "sku_id": "sku-a", "lot_no": "")", "");
        // The list left empty is still sent as [], and the typed "3" goes out as a number.
        QTest::newRow("combo: groups only")
            << QStringLiteral("combo")
            << body(R"("scope": "combo", "sku_id": null, "lot_no": null)", R"(, "skus": [], "groups": ["Bánh", "Trà"], "qty": 3)");
    }
    void bodyPerScope()
    {
        QFETCH(QString, scope);
        QFETCH(Json, expected);
        // Typed as a person might: stray blanks, a trailing comma, days and months out of order.
        // The expected body has "Hè", ["q1", "sala"], [6, 7] and [1, 7], so the trimming,
        // splitting and sorting are checked here too.
        PR::Form f;
        f.name = QStringLiteral("  Hè ");
        f.code = QStringLiteral("HE");
        f.value = QStringLiteral("15");
        f.minTotal = QStringLiteral(" 200000");
        f.startsAt = QStringLiteral("2026-06-01 ");
        f.timeStart = QStringLiteral("18:00");
        f.usageLimit = QStringLiteral("once");
        f.months = {7, 6};
        f.weekdays = {7, 1};
        f.branches = QStringLiteral("q1, sala,");
        f.customerGroups = QStringLiteral(" VIP ");
        f.complianceNote = QStringLiteral("   "); // blanks only: not sent
        // The combo fields are filled for every scope, so the order and SKU rows show that they do
        // not reach the body there.
        f.comboGroups = QStringLiteral("Bánh, Trà");
        f.comboQty = QStringLiteral("3");
        f.skuId = QStringLiteral("sku-a");
        PR::changeScope(f, scope);
        // Chosen again after the change, as the picker would do, so this row does not depend on
        // changeScope keeping the earlier SKU.
        if (scope == u"sku")
            f.skuId = QStringLiteral("sku-a");
        const Json body = PR::body(f, QStringLiteral("8642"));
        // Compares the text, not the values: 15.0 in place of 15 would pass a numeric comparison
        // but fails here.
        QCOMPARE(body.dump(), expected.dump());
    }

    void internalUseAndComplianceAreSentOnlyWhenSet()
    {
        PR::Form f;
        f.name = QStringLiteral("Dùng bếp");
        f.programType = QStringLiteral("KITCHEN_USE");
        QVERIFY(!PR::body(f, QStringLiteral("1")).contains("program_type")); // off: the choice is kept, not sent
        f.internalUse = true;
        f.complianceNote = QStringLiteral(" QĐ nội bộ ");
        f.approvalReference = QStringLiteral("QĐ-123");
        const Json b = PR::body(f, QStringLiteral("1"));
        QCOMPARE(b["is_internal_use"], Json(true));
        QCOMPARE(b["program_type"], Json("KITCHEN_USE"));
        QCOMPARE(b["compliance_note"], Json("QĐ nội bộ"));
        QCOMPARE(b["approval_reference"], Json("QĐ-123"));
        // A program read with a version sends it back, so a stale save is refused.
        f.version = 4;
        QCOMPARE(PR::body(f, QStringLiteral("1"))["version"], Json(4));
    }

    void programReadBack()
    {
        // Deliberately untidy input: numbers as text, a flag as 1, lists as text, repeats, blanks
        // and snake-case keys. Reading must give a form that can be saved, not fail.
        const PR::Form f = PR::formFromVoucher(js(R"({
            "id": "v1", "name": "Combo", "code": "C1", "scope": "order", "type": "buy_x_get_1", "value": 12.6,
            "min_total": "150000", "active": 1, "is_internal_use": 1, "version": 3,
            "schedule": {"months": "3, 1", "month_days": [5, "6", "x"], "weekdays": [7, 7]},
            "scope_config": {"branches": ["sala", " ", 2], "customer_groups": ["VIP", "Sỉ"], "staff_ids": "u1"}})"));
        QCOMPARE(f.type, QStringLiteral("pct")); // buy X on a whole bill
        // The form holds whole numbers only, so 12.6 is rounded to 13 when read; left as it was,
        // validate would refuse it.
        QCOMPARE(f.value, QStringLiteral("13"));
        QCOMPARE(f.minTotal, QStringLiteral("150000"));
        QCOMPARE(f.months, (QList<int>{1, 3}));
        // "6" is read as a number and "x" is dropped without losing the rest of the list.
        QCOMPARE(f.monthDays, (QList<int>{5, 6}));
        QCOMPARE(f.weekdays, (QList<int>{7}));
        QCOMPARE(f.branches, QStringLiteral("sala, 2"));
        QCOMPARE(f.customerGroups, QStringLiteral("VIP, Sỉ"));
        QCOMPARE(f.staffIds, QString()); // a text is no list
        // The program carries no qty, so this is the default; the odd program below, with qty 4,
        // shows that a given one wins.
        QCOMPARE(f.comboQty, QStringLiteral("2"));
        QVERIFY(f.internalUse);
        QCOMPARE(f.programType, QStringLiteral("PRODUCTION_USE"));
        QCOMPARE(f.version, Json(3));
        // Saving writes the camel-case keys.
        PR::Form g = f;
        g.name = QStringLiteral("x");
        const Json config = PR::body(g, QStringLiteral("1"))["scope_config"];
        // Ids are held in the form as one comma text, so the number 2 comes back as the text "2".
        QCOMPARE(config, js(R"({"branches": ["sala", "2"], "customerGroups": ["VIP", "Sỉ"], "staffIds": []})"));
        // Unknown scope and type fall back.
        const PR::Form odd = PR::formFromVoucher(js(R"({"scope": "bundle", "type": "bogo", "scope_config": {"qty": 4}})"));
        QCOMPARE(odd.scope, QStringLiteral("order"));
        QCOMPARE(odd.type, QStringLiteral("pct"));
        QCOMPARE(odd.comboQty, QStringLiteral("4"));
        // The number 1 counts as internal use above, but the text "1" does not.
        QVERIFY(!PR::formFromVoucher(js(R"({"is_internal_use": "1"})")).internalUse);
    }

    void advisory_data()
    {
        QTest::addColumn<Json>("promotions");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("shown");
        // The threshold may arrive as text and must be compared as a number: 31 is above 30. The
        // next row shows that reaching it is not enough.
        QTest::newRow("text spelling 30, value 31") << js(R"({"advisory_threshold_pct": "30"})") << "pct" << "31" << true;
        QTest::newRow("equal is no banner") << js(R"({"advisory_threshold_pct": "30"})") << "pct" << "30" << false;
        // 31.5 is above 30, yet a value that would not pass validation gives no banner.
        QTest::newRow("no whole number") << js(R"({"advisoryThresholdPct": 30})") << "pct" << "31.5" << false;
        // A null under the camel-case key counts as absent, so the snake-case 25 applies and 26 is
        // above it.
        QTest::newRow("camel null falls to snake 25") << js(R"({"advisoryThresholdPct": null, "advisory_threshold_pct": 25})") << "pct" << "26" << true;
        QTest::newRow("amount never") << js(R"({"advisoryThresholdPct": 30})") << "amount" << "50000" << false;
        QTest::newRow("no threshold") << js(R"({})") << "pct" << "90" << false;
        QTest::newRow("text no number") << js(R"({"advisoryThresholdPct": "cao"})") << "pct" << "90" << false;
    }
    void advisory()
    {
        QFETCH(Json, promotions);
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(bool, shown);
        PR::Form f;
        f.type = type;
        f.value = value;
        const QString text = PR::advisoryText(f, PR::advisoryThreshold(promotions));
        QCOMPARE(!text.isEmpty(), shown);
        // Only the start is compared, up to the word for the threshold. The arg call replaces %1
        // and leaves the percent sign after it, giving "(31% > ngưỡng".
        if (shown)
            QVERIFY(text.startsWith(QStringLiteral("Chương trình này có mức ưu đãi cao (%1% > ngưỡng").arg(value)));
    }

    void pickers()
    {
        // Days are numbered 1 to 7 from Monday, while the labels count Monday as T2, so 1 shows as
        // T2 and 7 as CN. The summary sorts by number: T3 comes before T12.
        QCOMPARE(PR::setSummary(QStringLiteral("weekdays"), {7, 1}), QStringLiteral("T2, CN"));
        QCOMPARE(PR::setSummary(QStringLiteral("months"), {12, 3}), QStringLiteral("T3, T12"));
        QCOMPARE(PR::setSummary(QStringLiteral("monthDays"), {}), QStringLiteral("Tất cả"));
        // Text order: 10 before 2.
        QCOMPARE(PR::joinIds({QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("2")}), QStringLiteral("10, 2"));
        QCOMPARE(PR::csv(QStringLiteral(" a, ,b ,")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        // Server and path are joined with exactly one slash, whichever side brings it. Full and
        // data addresses pass unchanged, and no image stays empty instead of becoming the server's
        // root.
        const struct {
            const char *server, *image, *url;
        } images[] = {{"http://h:1/", "/a.png", "http://h:1/a.png"},
                      {"http://h:1", "a.png", "http://h:1/a.png"},
                      {"http://h:1/", "data:image/png;base64,AA", "data:image/png;base64,AA"},
                      {"http://h:1/", "https://cdn/x.png", "https://cdn/x.png"},
                      {"http://h:1/", "", ""}};
        for (const auto &c : images)
            QCOMPARE(PR::imageUrl(QString::fromUtf8(c.server), QString::fromUtf8(c.image)), QString::fromUtf8(c.url));
        const QVariantMap sku{{"name", " "}, {"barcode", "893"}, {"price", 10000}, {"stock", 12}, {"unit", "chai"}};
        // Keys are tried in the order given and a blank value is passed over, so the name " "
        // yields to the barcode. With no option at all, the next line falls back to the id.
        QCOMPARE(PR::optionLabel(&sku, {QStringLiteral("name"), QStringLiteral("barcode")}, QStringLiteral("s1")), QStringLiteral("893"));
        QCOMPARE(PR::optionLabel(nullptr, {QStringLiteral("name")}, QStringLiteral("s1")), QStringLiteral("s1"));
        // Only the two ends are compared; what stands between barcode and stock is left unchecked
        // here.
        QVERIFY(PR::optionSubtitle(sku).startsWith(QStringLiteral("893 · ")));
        QVERIFY(PR::optionSubtitle(sku).endsWith(QStringLiteral("Tồn: 12 chai")));
    }
};

// Runs on a core application without a GUI, which is enough because these rules need no window.
// The moc include below is needed since the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestPromotionRules)
#include "tst_promotion_rules.moc"
