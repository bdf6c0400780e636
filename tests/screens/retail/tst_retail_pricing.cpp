// ctest-label: unit
// The retail tab's money as the owner checks it against the receipt: one table of carts with their
// totals (the local way in its order, and the server preview way only for the cart it was made
// for), then what a line or a tile offers, the combo edits, and the cart signature that tells one
// cart from another whatever its notes hold.
#include "l10n.h"
#include "retail_pricing.h"

#include <QTimeZone>
#include <QtTest/QTest>

namespace {

Json pricingJson(const char *text) { return Json::parse(text); }

// The shop: prices are VAT-inclusive; "V" is sold in three lots to make three lines of one SKU.
const QList<Sku> &pricingSkus()
{
    // The list is built once, on the first call, and shared by all the tests, so nothing may
    // change it. A test that needs another price changes the copy that pricingSku hands out.
    static const QList<Sku> skus = [] {
        QList<Sku> out;
        for (const Json &s : pricingJson(R"([)"
            R"({"id":"A","name":"Cà phê hạt","price":100000,"vat":10,"stock":10,"unit":"gói"},)"
            R"({"id":"B","name":"Trà sen","price":50000,"vat":0,"stock":10,"unit":"hộp"},)"
            R"({"id":"C","name":"Bánh pía","price":30000,"vat":8,"stock":4,"unit":"hộp"},)"
            R"({"id":"D","name":"Kẹo dừa","price":20000,"vat":8,"stock":9,"unit":"gói"},)"
            R"({"id":"G","name":"Nước suối","price":10000,"vat":8,"stock":20,"unit":"chai"},)"
            R"({"id":"K","name":"Kẹo gừng","price":4000,"vat":0,"stock":10,"unit":"gói"},)"
            R"({"id":"P","name":"Phin","price":123456,"vat":0,"stock":5,"unit":"cái"},)"
            R"({"id":"V","name":"Ly sứ","price":10000,"vat":10,"stock":30,"unit":"cái"})"
            R"(])"))
            out << Sku::fromJson(s);
        return out;
    }();
    return skus;
}

// Returns a copy, so callers may alter it. An id that is not in the shop gives a default Sku
// instead of a failure, so a typo in a row shows up only as wrong figures.
Sku pricingSku(const QString &id)
{
    for (const Sku &s : pricingSkus()) {
        if (s.id == id)
            return s;
    }
    return {};
}

const QList<RetailVoucher> &pricingVouchers()
{
    // The order of this list matters: lineOffersAndTexts expects the candidates in it, such as
    // "all5", "amin", "a20" for SKU A. A new active voucher for A or G, or one for all SKUs,
    // changes those expected lists.
    static const QList<RetailVoucher> vouchers = [] {
        QList<RetailVoucher> out;
        for (const Json &v : pricingJson(R"([)"
            R"({"id":"big","code":"BIG","name":"Giảm 50k","type":"amount","value":50000,"scope":"order","min_total":500000,"active":true},)"
            R"({"id":"bigpct","code":"BIGPCT","name":"Giảm 10% từ 500k","type":"pct","value":10,"scope":"order","min_total":500000,"active":true},)"
            R"({"id":"ten","code":"TEN","name":"Giảm 10%","type":"pct","value":10,"scope":"order","active":true},)"
            R"({"id":"k10","code":"K10","name":"Giảm 10k","type":"amount","value":10000,"scope":"order","active":true},)"
            R"({"id":"fix90","code":"FIX90","name":"Giảm 90k","type":"fixed","value":90000,"scope":"order","active":true},)"
            R"({"id":"almost","code":"","name":"Gần hết","type":"amount","value":29951,"scope":"order","active":true},)"
            R"({"id":"buy2","code":"B2G1","name":"Mua 2 tặng 1","type":"buy_x_get_1","value":2,"scope":"sku","sku_id":"G","active":true},)"
            R"({"id":"buy0","code":"","name":"Mua 1 tặng 1","type":"buy_x_get_1","value":0,"scope":"sku","sku_id":"G","active":true},)"
            R"({"id":"k5","code":"K5","name":"Giảm 5k mỗi gói","type":"amount","value":5000,"scope":"sku","sku_id":"K","active":true},)"
            R"({"id":"all5","code":"ALL5","name":"Giảm 5k mỗi dòng","type":"amount","value":5000,"scope":"all_sku","active":true},)"
            R"({"id":"amin","code":"AMIN","name":"Cà phê từ 100k","type":"pct","value":10,"scope":"sku","sku_id":"A","min_total":100000,"active":true},)"
            R"({"id":"a20","code":"A20","name":"Cà phê giảm 20%","type":"pct","value":20,"scope":"sku","sku_id":"A","active":true},)"
            R"({"id":"aold","code":"AOLD","name":"Hết hạn","type":"pct","value":50,"scope":"sku","sku_id":"A","ends_at":"2020-01-01","active":true},)"
            R"({"id":"cd20","code":"CD20","name":"Combo bánh kẹo","type":"pct","value":20,"scope":"combo","scope_config":{"qty":2,"skus":["C","D"]},"active":true},)"
            R"({"id":"bb","code":"BB","name":"Combo 2 trà","type":"fixed","value":120000,"scope":"combo","scope_config":{"qty":2,"skus":["B"]},"active":true},)"
            R"({"id":"paused","code":"","name":"Combo tạm dừng","type":"amount","value":10000,"scope":"combo","scope_config":{"qty":2,"skus":["C","D"]},"active":false})"
            R"(])"))
            out << RetailVoucher::fromJson(v);
        return out;
    }();
    return vouchers;
}

// Keeps the order of the shop's list, not that of the ids: {"a20","all5"} and {"all5","a20"} both
// give all5, then a20. An id that is not in the shop is skipped without a word.
QList<RetailVoucher> pricingVouchersNamed(const QStringList &ids)
{
    QList<RetailVoucher> out;
    for (const RetailVoucher &v : pricingVouchers()) {
        if (ids.contains(v.id))
            out << v;
    }
    return out;
}

// A Monday morning in the store's time.
QDateTime pricingNow() { return QDateTime(QDate(2026, 12, 14), QTime(10, 0), Qt::UTC); }

// Tells a missing key from an empty text: the first gives nullopt, the second a set but empty
// string. The value under the key must be a string.
std::optional<QString> pricingText(const Json &o, const char *key)
{
    return o.contains(key) ? std::optional<QString>(qstr(o[key].get<std::string>())) : std::nullopt;
}

// {"lines":[{"sku","qty","lot","voucher","combo","per","override","note"}], "order", "customer":
// {"id","perk_type","perk_value"}, "manual"}
RetailSaleTab pricingTab(const Json &cart)
{
    RetailSaleTab tab(1);
    // A cart without "lines" gives a tab with no lines. Each line must name its "sku"; the other
    // keys are optional.
    for (const Json &l : cart.value("lines", Json::array())) {
        CartLine line;
        line.sku = pricingSku(qstr(l["sku"].get<std::string>()));
        // Changes the price in this line's own copy of the SKU, as if the shop's price had moved
        // since. This is not the same as "override", which leaves the SKU's price as it is and
        // fills priceOverride.
        if (l.contains("price"))
            line.sku.price = JsonNumber(l["price"].get<qint64>());
        // A row that leaves out "qty" means one unit, which keeps the table short. Both this and
        // "per" are read as int.
        line.qty = l.value("qty", 1);
        line.lotId = pricingText(l, "lot");
        line.voucherId = pricingText(l, "voucher");
        // "cd20" stands for the combo id "cd20#0".
        if (const auto combo = pricingText(l, "combo"))
            line.comboId = *combo + QStringLiteral("#0");
        // Units of this SKU in one combo. The line's quantity is this times the number of combos,
        // so qty 2 with per 1 means 2 combos; a plain line keeps 0.
        line.comboPer = l.value("per", 0);
        if (l.contains("override"))
            line.priceOverride = l["override"].get<double>();
        line.note = pricingText(l, "note");
        tab.lines << line;
    }
    // Only the voucher's id is kept here, and nothing checks that such a voucher exists. The row
    // with the order voucher "gone" relies on that.
    tab.orderVoucherId = pricingText(cart, "order");
    if (cart.contains("customer"))
        tab.customer = RetailCustomer::fromJson(cart["customer"]);
    // A cart without "manual" gets 0, so leaving it out and writing 0 make the same tab.
    tab.manualDiscount = cart.value("manual", 0.0);
    return tab;
}

// The customer is taken from the tab when the pricing is made, while lines and tabs are passed to
// the later calls. Changing the tab's customer afterwards would not reach this pricing through its
// constructor argument. No seller is given, so branch and staff limits are tested only in
// programRestrictions, which builds its own.
RetailPricing pricingFor(const RetailSaleTab &tab, const QList<RetailVoucher> &vouchers = pricingVouchers(),
                         const QList<StockLot> &lots = {})
{
    return RetailPricing(vouchers, lots, tab.customer, pricingNow());
}

} // namespace

// Qt Test runs the private slots in the order declared and pairs each test with the slot of the
// same name plus "_data", calling the test once for each row. A renamed test must have its data
// slot renamed too, or QFETCH finds no columns.
class TestRetailPricing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the other slots. The expected texts are Vietnamese with
    // amounts like "20.000đ", so the locale has to be set before any of them is compared.
    void initTestCase() { L10n::setLocale(QStringLiteral("vi")); }

    // "preview": the server's reply, with "for": "this" (made for this cart) or "other".
    // Expected figures: only the keys given are checked.
    void totals_data()
    {
        // Both columns are JSON text, parsed in totals(). A row can then leave out whatever it
        // does not care about, in the cart as well as in the figures.
        QTest::addColumn<QString>("cart");
        QTest::addColumn<QString>("expected");

        // 499,999 is one short of the minimum of 500,000, so nothing is taken off, yet the voucher
        // stays in the result. The VAT inside the price is 499,999 × 10 / 110 = 45,454.45,
        // expected as 45,454.
        QTest::newRow("order voucher minimum missed by 1 đồng: no discount, still shown")
            << R"({"lines":[{"sku":"A","override":499999}],"order":"big"})"
            << R"({"sub":499999,"order":0,"total":499999,"vat":45454,"voucher":"big"})";
        // The minimum is inclusive: at exactly 500,000 the 50,000 comes off.
        QTest::newRow("order voucher minimum met exactly")
            << R"({"lines":[{"sku":"A","override":500000}],"order":"big"})"
            << R"({"order":50000,"total":450000,"voucher":"big"})";
        // At order scope "fixed" is an amount to take off, not a price to pay: min(90,000, 50,000)
        // = 50,000. For a combo the same type is the price of the set, as the row on a fixed combo
        // price shows.
        QTest::newRow("a fixed order voucher above its base takes the base")
            << R"({"lines":[{"sku":"B"}],"order":"fix90"})" << R"({"sub":50000,"order":50000,"total":0,"vat":0})";
        // 10 % of 123,456 is 12,345.6. Rounding to the nearest would give 12,346, so this row
        // settles the direction.
        QTest::newRow("10 % of 123,456 rounds down to 12,345")
            << R"({"lines":[{"sku":"P"}],"order":"ten"})" << R"({"order":12345,"total":111111,"vat":0})";
        // The lines come to 100,000 + 450,000 + 30,000 + 20,000 = 600,000, less 20,000 on A and
        // 10,000 on the combo: 570,000 meets the minimum of 500,000. The base is B's 450,000
        // alone, which gives 45,000. Testing the minimum against that base would wrongly refuse
        // the voucher.
        QTest::newRow("minimum on the amount after lines, discount on the base without promoted or combo lines")
            << R"({"lines":[{"sku":"A","voucher":"a20"},{"sku":"B","qty":9},)"
            R"({"sku":"C","combo":"cd20","per":1},{"sku":"D","combo":"cd20","per":1}],)"
            R"("order":"bigpct"})"
            << R"({"sub":600000,"line":20000,"combo":10000,"order":45000,"total":525000})";
        // The base is P's 123,456. The order voucher takes 12,345 and leaves 111,111, of which the
        // 10 % perk is 11,111. The total is 223,456 - 20,000 - 12,345 - 11,111 = 180,000. Taking
        // the perk before the voucher would give other figures.
        QTest::newRow("perk on the base after the order voucher, promoted line left out")
            << R"({"lines":[{"sku":"P"},{"sku":"A","voucher":"a20"}],"order":"ten",)"
            R"("customer":{"id":"c1","perk_type":"pct","perk_value":10}})"
            << R"({"sub":223456,"line":20000,"order":12345,"perk":11111,"total":180000})";
        // The perk of 50,000 is cut to the 4,000 the cart is worth, so the total stops at 0
        // instead of going negative.
        QTest::newRow("cash perk limited to its base")
            << R"({"lines":[{"sku":"K"}],"customer":{"id":"c2","perk_type":"cash","perk_value":50000}})"
            << R"({"perk":4000,"total":0,"vat":0})";
        // Units go in groups of three, two paid and one free: 7 / 3 = 2 whole groups, so 2 ×
        // 10,000 is taken off and the seventh unit is paid.
        QTest::newRow("buy 2 get 1 on 7 units: 2 free at the SKU's price")
            << R"({"lines":[{"sku":"G","qty":7,"voucher":"buy2"}]})" << R"({"sub":70000,"line":20000,"total":50000})";
        // A value of 0 acts as buy 1 get 1: groups of two, 7 / 2 = 3 free units, 30,000 off.
        QTest::newRow("buy-x value 0: every second unit free")
            << R"({"lines":[{"sku":"G","qty":7,"voucher":"buy0"}]})" << R"({"line":30000,"total":40000})";
        // One unit of three is free and counts at the SKU's price of 10,000, not at the override
        // of 1,000. That is more than the line's 3 × 1,000, so the discount is cut to 3,000.
        QTest::newRow("buy-x under a lower override: no more than the line's gross")
            << R"({"lines":[{"sku":"G","qty":3,"override":1000,"voucher":"buy2"}]})"
            << R"({"sub":3000,"line":3000,"total":0,"vat":0})";
        // 5,000 on each of 3 units is 15,000, cut to the line's 12,000. The next row has the same
        // line and the same 5,000, but from a voucher for all SKUs, which is not multiplied by the
        // quantity.
        QTest::newRow("amount per unit of a SKU voucher, capped at the gross")
            << R"({"lines":[{"sku":"K","qty":3,"voucher":"k5"}]})" << R"({"sub":12000,"line":12000,"total":0})";
        QTest::newRow("amount of an all-SKU voucher once per line")
            << R"({"lines":[{"sku":"K","qty":3,"voucher":"all5"}]})" << R"({"line":5000,"total":7000})";
        // 99,000 is below the voucher's own minimum of 100,000. Carrying a voucher id is therefore
        // not enough to leave the order base; the voucher has to take effect. The order voucher
        // then gives 10 % of 99,000 = 9,900.
        QTest::newRow("line voucher minimum missed by 1,000: the line stays in the order base")
            << R"({"lines":[{"sku":"A","override":99000,"voucher":"amin"}],"order":"ten"})"
            << R"({"line":0,"order":9900,"total":89100})";
        QTest::newRow("a line voucher that expired gives nothing and the line counts in the base")
            << R"({"lines":[{"sku":"A","voucher":"aold"}],"order":"ten"})" << R"({"line":0,"order":10000,"total":90000})";
        QTest::newRow("an order voucher id of a voucher not loaded: none")
            << R"({"lines":[{"sku":"A"}],"order":"gone"})" << R"({"order":0,"total":100000,"voucher":null})";
        // The discount is spread over the lines in proportion. A has 60 % of the cart, so 54,000
        // of the 90,000, and the VAT in it is 54,000 × 10 / 110 = 4,909.09. Working from the
        // undiscounted 60,000 would give 5,454.
        QTest::newRow("VAT 60,000 at 10 % and 40,000 at 0 % in a total of 90,000")
            << R"({"lines":[{"sku":"A","override":60000},{"sku":"B","override":40000}],"order":"k10"})"
            << R"({"sub":100000,"total":90000,"vat":4909})";
        // A total of 49 over three equal lines makes shares of 16, 16 and 17. The VAT in them is
        // 1.45, 1.45 and 1.55; to the nearest đồng that is 1 + 1 + 2 = 4, where a third share of
        // 16 would leave only 3. The three lots keep the lines apart though the SKU is the same.
        QTest::newRow("VAT shares: the last line takes the remainder")
            << R"({"lines":[{"sku":"V","lot":"L1"},{"sku":"V","lot":"L2"},{"sku":"V","lot":"L3"}],"order":"almost"})"
            << R"({"sub":30000,"order":29951,"total":49,"vat":4})";
        // One set is 30,000 + 20,000 = 50,000, and 20 % of it is 10,000. Two sets make 20,000,
        // reported as combo discount and not as line discount.
        QTest::newRow("combo 20 %: 30,000 + 20,000 counted 2")
            << R"({"lines":[{"sku":"C","qty":2,"combo":"cd20","per":1},{"sku":"D","qty":2,"combo":"cd20","per":1}]})"
            << R"({"sub":100000,"combo":20000,"line":0,"total":80000})";
        // Two units with 2 per set make one combo. Its price of 120,000 is above the gross of
        // 100,000, so the discount is negative and must not be clamped at 0.
        QTest::newRow("combo at a fixed price above its gross raises the total")
            << R"({"lines":[{"sku":"B","qty":2,"combo":"bb","per":2}]})" << R"({"sub":100000,"combo":-20000,"total":120000})";
        QTest::newRow("combo whose voucher is gone: full price")
            << R"({"lines":[{"sku":"C","combo":"gone","per":1},{"sku":"D","combo":"gone","per":1}]})"
            << R"({"sub":50000,"combo":0,"total":50000})";
        // The voucher is inactive but in the list, and the combo already in the cart still gets
        // its 10,000 off 50,000. Pricing a combo must therefore not look it up among the usable
        // vouchers only.
        QTest::newRow("combo whose voucher stopped but is still loaded keeps its price")
            << R"({"lines":[{"sku":"C","combo":"paused","per":1},{"sku":"D","combo":"paused","per":1}]})"
            << R"({"combo":10000,"total":40000})";
        // The total stays at 100,000 and only amountToPay() takes the 20,000 off. Code that
        // deducted it from the total as well would count it twice.
        QTest::newRow("manual discount copied, not deducted")
            << R"({"lines":[{"sku":"A"}],"manual":20000})" << R"({"total":100000,"manual":20000,"pay":80000})";
        // The server's lineDiscount of 30,000 includes the combo part, so 10,000 is split off and
        // 20,000 stays. The perk is what is left of the discount: 45,000 - 30,000 - 5,000 =
        // 10,000. The entry "junk" is not an object and must be skipped. The local way would have
        // made the order discount 10,000, so 5,000 shows which way was used.
        QTest::newRow("preview for this cart: the server's figures")
            << R"({"lines":[{"sku":"A"}],"order":"ten","preview":{"for":"this","subtotal":100000,"lineDiscount":30000,)"
            R"("appliedSkuPromos":[{"type":"combo","amount":10000},{"type":"sku","amount":20000},"junk"],)"
            R"("orderDiscount":5000,"discount":45000,"total":55000}})"
            << R"({"sub":100000,"combo":10000,"line":20000,"order":5000,"perk":10000,"total":55000,"voucher":"ten"})";
        QTest::newRow("preview of another cart: ignored")
            << R"({"lines":[{"sku":"A"}],"preview":{"for":"other","subtotal":999,"discount":1,"total":998}})"
            << R"({"sub":100000,"total":100000})";
        // A subtotal of 0 falls back to the cart's own 100,000, and a total of 0 is worked out as
        // 100,000 - 30,000 = 70,000. Zeros in the reply are thus not taken as figures.
        QTest::newRow("preview with total 0: subtotal less the discount")
            << R"({"lines":[{"sku":"A"}],"preview":{"for":"this","subtotal":0,"discount":30000,"total":0}})"
            << R"({"sub":100000,"total":70000})";
    }
    // Builds the tab, gives a preview the signature of either this cart or a changed one, and
    // compares the result with the figures the row names.
    void totals()
    {
        QFETCH(QString, cart);
        QFETCH(QString, expected);
        const Json c = Json::parse(cart.toStdString());
        const Json want = Json::parse(expected.toStdString());
        const RetailSaleTab tab = pricingTab(c);
        // Without a "preview" key both this and the signature stay empty, and the totals come from
        // the local way.
        std::optional<Json> preview;
        QString signature;
        if (c.contains("preview")) {
            preview = c["preview"];
            // A copy with one more unit in its first line stands for the other cart, and tab
            // itself is untouched. A row with a preview needs at least one line, since first() may
            // not be called on an empty list.
            RetailSaleTab other = tab;
            other.lines.first().qty += 1;
            signature = RetailPricing::cartSignature(c["preview"]["for"] == "this" ? tab : other);
        }
        const RetailTotals got = pricingFor(tab).totals(tab, preview, signature);
        // Pairs the short keys used in the rows with the result's fields. A new figure has to be
        // added here, or a row naming it would pass unchecked.
        const std::pair<const char *, double> figures[] = {
            {"sub", got.subtotal},           {"line", got.lineDiscount}, {"combo", got.comboDiscount},
            {"order", got.orderDiscount},    {"perk", got.perkDiscount}, {"total", got.total},
            {"vat", got.vatAmount},          {"manual", got.manualDiscount}, {"pay", got.amountToPay()},
        };
        // The figures are compared exactly, without a tolerance, because whole đồng amounts of
        // this size are exact in a double. The message gives the key and the value found.
        for (const auto &[key, value] : figures) {
            if (want.contains(key))
                QVERIFY2(value == want[key].get<double>(), qPrintable(QStringLiteral("%1: %2").arg(key).arg(value)));
        }
        // null in a row means that no order voucher is expected. It becomes an empty id, as does a
        // result without a voucher, so the two compare equal.
        if (want.contains("voucher")) {
            const QString id = want["voucher"].is_null() ? QString() : qstr(want["voucher"].get<std::string>());
            QCOMPARE(got.orderVoucher ? got.orderVoucher->id : QString(), id);
        }
    }

    // What a line offers and says, and the tile's label.
    void lineOffersAndTexts()
    {
        // Three cases in one cart: G with a buy-x voucher, A with a percentage, and A at 99,000
        // with a voucher whose minimum is 100,000.
        const RetailSaleTab tab = pricingTab(pricingJson(R"({"lines":[)"
            R"({"sku":"G","qty":7,"voucher":"buy2"},{"sku":"A","voucher":"a20"},{"sku":"A","override":99000,"voucher":"amin"}]})"));
        const RetailPricing pricing = pricingFor(tab);
        auto ids = [](const QList<RetailVoucher> &list) {
            QStringList out;
            for (const RetailVoucher &v : list)
                out << v.id;
            return out;
        };
        // Order, combo and expired vouchers are never candidates; all-SKU ones always are.
        QCOMPARE(ids(pricing.lineVoucherCandidates(tab.lines[0])), (QStringList{"buy2", "buy0", "all5"}));
        // The order is that of the shop's list, not of the discount: "all5" takes 5,000 and still
        // comes before "a20", which takes 20,000. "aold" is missing because it ended in 2020.
        QCOMPARE(ids(pricing.lineVoucherCandidates(tab.lines[1])), (QStringList{"all5", "amin", "a20"}));
        // A buy-x voucher is told in free units with the SKU's unit, here 7 / 3 = 2 "chai", where
        // the percentage on the next line is told in money.
        QCOMPARE(pricing.lineAppliedPromoText(tab.lines[0]), QStringLiteral("Mua 2 tặng 1 (B2G1): tặng 2 chai"));
        QCOMPARE(pricing.lineAppliedPromoText(tab.lines[1]), QStringLiteral("Cà phê giảm 20% (A20): giảm 20.000đ"));
        QCOMPARE(pricing.lineAppliedPromoText(tab.lines[2]), QString()); // its minimum is not met

        // A lot-bound voucher applies to its lot only, and never to a tile.
        const QList<RetailVoucher> lotBound{RetailVoucher::fromJson(pricingJson(
            R"({"id":"lot","name":"Cận date","type":"pct","value":20,"scope":"sku","sku_id":"C","lot_no":"BP1","active":true})"))};
        // The voucher names the lot by its number, "BP1", but a cart line holds the lot's id,
        // "lot-bp1". The pricing can match the two only through the lots it is given.
        StockLot bp1;
        bp1.id = "lot-bp1";
        bp1.lotNo = "BP1";
        RetailSaleTab lotTab = pricingTab(pricingJson(R"({"lines":[{"sku":"C","lot":"lot-bp1"},{"sku":"C"}]})"));
        const RetailPricing byLot(lotBound, {bp1}, std::nullopt, pricingNow());
        QCOMPARE(byLot.lineVoucherCandidates(lotTab.lines[0]).size(), 1);
        QCOMPARE(byLot.lineVoucherCandidates(lotTab.lines[1]).size(), 0);
        QCOMPARE(byLot.promoLabelForSku(pricingSku("C")), QString());

        struct Label {
            const char *sku;
            QStringList vouchers;
            QString label;
        };
        // The label shows the winning voucher's own value, "20%" or "30000đ" without grouping, and
        // not what it comes to on this SKU. For K that means "5000đ", although the unit costs only
        // 4,000. A buy-x voucher shows its name, and only when no other voucher is there to win.
        const Label labels[] = {
            // A: 20 % is 20,000, as much as an all-SKU 20,000: the SKU's own voucher wins the tie.
            {"A", {"all20k", "a20"}, QStringLiteral("20%")},
            {"A", {"a20", "all30k"}, QStringLiteral("30000đ")},
            // Buy-x counts as 0 on a tile.
            {"G", {"buy2", "all5"}, QStringLiteral("5000đ")},
            {"G", {"buy2"}, QStringLiteral("Mua 2 tặng 1")},
            {"B", {"a20"}, QString()},
            // K costs 4,000: a fixed all-SKU 90,000 counts as 4,000 there, as much as K's own 5,000 a unit.
            {"K", {"allfix90k", "k5"}, QStringLiteral("5000đ")},
        };
        // The all-SKU ones come first, so the tie is decided by the scope, not by the list's order.
        QList<RetailVoucher> extra;
        extra << RetailVoucher::fromJson(pricingJson(
            R"({"id":"all20k","name":"20k","type":"amount","value":20000,"scope":"all_sku","active":true})"));
        extra << RetailVoucher::fromJson(pricingJson(
            R"({"id":"all30k","name":"30k","type":"amount","value":30000,"scope":"all_sku","active":true})"));
        extra << RetailVoucher::fromJson(pricingJson(
            R"({"id":"allfix90k","name":"90k","type":"fixed","value":90000,"scope":"all_sku","active":true})"));
        extra << pricingVouchers();
        // Walks the whole list and picks the named vouchers from it, so the order of the names in
        // a case has no effect. Each case gets a pricing of its own that knows only those
        // vouchers.
        for (const Label &l : labels) {
            QList<RetailVoucher> chosen;
            for (const RetailVoucher &v : extra) {
                if (l.vouchers.contains(v.id))
                    chosen << v;
            }
            const RetailPricing tile(chosen, {}, std::nullopt, pricingNow());
            QVERIFY2(tile.promoLabelForSku(pricingSku(l.sku)) == l.label, l.sku);
        }
    }

    // A cart of combo "cd20#0" (C ×2, D ×2 at 1 each) and a plain line; C has 4 in stock.
    // The hint under a cart line: what is applied, else the best suggestion, else a buy-x offer.
    void linePromoHint_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("vouchers");
        QTest::addColumn<QString>("hint");
        // The voucher on the line is told as it is, without the "Gợi ý" prefix, and the other
        // voucher is not mentioned.
        QTest::newRow("applied") << R"({"sku":"A","voucher":"a20"})" << QStringList{"a20", "all5"}
                                 << QStringLiteral("Cà phê giảm 20% (A20): giảm 20.000đ");
        // On 100,000, "all5" takes 5,000 and "a20" takes 20,000. The weaker one comes first in the
        // shop's list, so taking the first candidate would fail.
        QTest::newRow("the one taking most") << R"({"sku":"A"})" << QStringList{"all5", "a20"}
                                             << QStringLiteral("Gợi ý: Cà phê giảm 20% (A20) giảm 20.000đ");
        // Both take the whole 4.000đ: the earlier candidate.
        QTest::newRow("a tie keeps the earlier") << R"({"sku":"K"})" << QStringList{"k5", "all5"}
                                                 << QStringLiteral("Gợi ý: Giảm 5k mỗi gói (K5) giảm 4.000đ");
        // Three units earn one free, so the voucher is suggested, though without an amount. With
        // one unit, in the next row, it takes nothing yet and is only announced with "Có CTKM".
        QTest::newRow("a buy-x that gives") << R"({"sku":"G","qty":3})" << QStringList{"buy2"}
                                            << QStringLiteral("Gợi ý: Mua 2 tặng 1 (B2G1)");
        QTest::newRow("a buy-x not reached") << R"({"sku":"G","qty":1})" << QStringList{"buy2"}
                                             << QStringLiteral("Có CTKM: Mua 2 tặng 1 (B2G1)");
        // 99,000 is under the minimum of 100,000, and the hint stays empty: only buy-x vouchers
        // are announced before they give something.
        QTest::newRow("a minimum not met") << R"({"sku":"A","override":99000})" << QStringList{"amin"} << QString();
        QTest::newRow("none for the product") << R"({"sku":"B"})" << QStringList{"a20"} << QString();
    }
    void linePromoHint()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, vouchers);
        QFETCH(QString, hint);
        // Wraps the single line into a cart, so that it is read by the same pricingTab as
        // everywhere else. The explicit Json::array keeps "lines" a list.
        const RetailSaleTab tab = pricingTab(Json{{"lines", Json::array({Json::parse(line.toStdString())})}});
        QCOMPARE(pricingFor(tab, pricingVouchersNamed(vouchers)).linePromoHint(tab.lines[0]), hint);
    }

    void comboEdits_data()
    {
        // A short code for the edit, read by the chain of branches in comboEdits(). A code that no
        // branch knows would leave the cart as it was.
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("lines"); // sku:qty:comboId after the edit
        QTest::addColumn<QString>("shortOf");
        // The combo counter after the edit. It starts at 5, and only a new combo may move it.
        QTest::addColumn<int>("seq");
        QTest::newRow("one more within stock") << "+" << "C:3:cd20#0 D:3:cd20#0 B:1:" << "" << 5;
        // The counts go 2, 3, 4, and then 5 is refused because C has 4 in stock. "Bánh pía" is C's
        // name; D, with 9, would still be enough. Both lines stay at 4, so the check must cover
        // the whole combo before any line is changed.
        QTest::newRow("one more beyond stock names the first short SKU, changes nothing")
            << "++" << "C:4:cd20#0 D:4:cd20#0 B:1:" << "Bánh pía" << 5;
        QTest::newRow("one less") << "-" << "C:1:cd20#0 D:1:cd20#0 B:1:" << "" << 5;
        QTest::newRow("down to 0 removes the combo") << "--" << "B:1:" << "" << 5;
        // 10 of each down to 9 is still far above C's stock of 4, and no shortage is reported.
        // Otherwise a cashier could not reduce a combo that has outgrown the stock.
        QTest::newRow("a step down never checks stock") << "stock-" << "C:9:cd20#0 D:9:cd20#0 B:1:" << "" << 5;
        QTest::newRow("remove") << "x" << "B:1:" << "" << 5;
        // The id is the voucher's id, "#" and the counter, here "cd20#5", and the counter moves on
        // to 6. D was chosen with 0 per set and gets no line; C and G get 3 × 1 units each.
        QTest::newRow("a new combo takes the next number and the first lot")
            << "new" << "C:2:cd20#0 D:2:cd20#0 B:1: C:3:cd20#5 G:3:cd20#5" << "" << 6;
        // The old lines are removed and the new one is added at the end, so it now stands after B.
        // It has 2 sets × 2 units = 4, keeps the id "cd20#0" and leaves the counter alone.
        QTest::newRow("editing replaces the combo's lines") << "edit" << "B:1: D:4:cd20#0" << "" << 5;
        QTest::newRow("editing to nothing removes it") << "edit0" << "B:1:" << "" << 5;
    }
    void comboEdits()
    {
        QFETCH(QString, op);
        QFETCH(QString, lines);
        QFETCH(QString, shortOf);
        QFETCH(int, seq);
        // The plain line B has to come through every edit unchanged. Its place in the result also
        // shows whether new lines are put at the end.
        RetailSaleTab tab = pricingTab(pricingJson(R"({"lines":[)"
            R"({"sku":"C","qty":2,"combo":"cd20","per":1},{"sku":"D","qty":2,"combo":"cd20","per":1},{"sku":"B"}]})"));
        // The only lot in stock belongs to G. In the "new" case G's line must therefore get a lot
        // and C's must not.
        StockLot lotG;
        lotG.id = "lot-g";
        lotG.itemType = "sku";
        lotG.itemId = "G";
        const RetailPricing pricing = pricingFor(tab, pricingVouchers(), {lotG});
        // The combo id leads back to its voucher "cd20". It is dereferenced without a check, so
        // that voucher has to be in the shop's list.
        const RetailVoucher combo = *pricing.comboVoucherFor("cd20#0");
        int comboSeq = 5;
        // Stays empty unless an edit is refused for lack of stock; then it holds the name of the
        // SKU that is short.
        std::optional<QString> short_;
        if (op == "+" || op == "-") {
            short_ = pricing.changeComboCount(tab.lines, "cd20#0", op == "+" ? 1 : -1);
        } else if (op == "++" || op == "--") {
            // Up: 3, 4, then 5 is more than the 4 in stock. Down: 1, then 0.
            for (int i = 0; i < 3 && !short_ && !tab.lines.isEmpty() && tab.lines.first().isCombo(); ++i)
                short_ = pricing.changeComboCount(tab.lines, "cd20#0", op == "++" ? 1 : -1);
        } else if (op == "stock-") {
            // Sets the quantities directly, past the stock check, to get a cart that an ordinary
            // step up could not reach.
            for (CartLine &l : tab.lines)
                l.qty = l.isCombo() ? 10 : l.qty;
            short_ = pricing.changeComboCount(tab.lines, "cd20#0", -1);
        } else if (op == "x") {
            // Static: taking a combo out of the lines needs neither vouchers nor stock.
            RetailPricing::removeCombo(tab.lines, "cd20#0");
        } else if (op == "new") {
            // std::nullopt as the combo id asks for a new combo, which takes its number from
            // comboSeq. The edit branch passes the existing id instead, and comboSeq stays at 5.
            pricing.applyCombo(tab.lines, combo, {{pricingSku("C"), 1}, {pricingSku("D"), 0}, {pricingSku("G"), 1}}, 3,
                               std::nullopt, comboSeq);
        } else if (op == "edit" || op == "edit0") {
            // Reads the combo back from its lines: 2 sets of two SKUs. The edit must exist before
            // it is dereferenced; QVERIFY leaves the test if it does not.
            const auto edit = pricing.comboEdit(tab.lines, "cd20#0");
            QVERIFY(edit);
            QCOMPARE(edit->count, qint64(2));
            QCOMPARE(edit->initial.size(), 2);
            // With 0 units per set no line is left to add, so applying the edit amounts to
            // removing the combo.
            const qint64 per = op == "edit" ? 2 : 0;
            pricing.applyCombo(tab.lines, edit->voucher, {{pricingSku("D"), per}}, 2, QStringLiteral("cd20#0"),
                               comboSeq);
        }
        // Writes the lines as one text, so their order and number are checked as well. A plain
        // line has no combo id and ends in a bare colon, like "B:1:".
        QStringList got;
        for (const CartLine &l : tab.lines)
            got << QStringLiteral("%1:%2:%3").arg(l.sku.id).arg(l.qty).arg(l.comboId.value_or(QString()));
        QCOMPARE(got.join(u' '), lines);
        QCOMPARE(short_.value_or(QString()), shortOf);
        QCOMPARE(comboSeq, seq);
        // The comparison above has already left the test if the lines differ, so indexes 3 and 4
        // exist here: C without a lot and G with one. The name carries the voucher's code in
        // brackets, and nothing else may be set on a combo line.
        if (op == "new") {
            QVERIFY(!tab.lines[3].lotId);
            QCOMPARE(tab.lines[4].lotId.value_or(QString()), QStringLiteral("lot-g"));
            QCOMPARE(tab.lines[4].comboName.value_or(QString()), QStringLiteral("Combo bánh kẹo (CD20)"));
            QCOMPARE(tab.lines[4].comboPer, qint64(1));
            QVERIFY(!tab.lines[4].voucherId && !tab.lines[4].priceOverride && !tab.lines[4].note);
        }
    }

    // Two carts share a signature only when they are the same cart.
    void cartSignature_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        // The two tabs are built separately, so equal signatures must come from the contents and
        // not from the objects. Were they to differ, no preview would be accepted for its own
        // cart.
        QTest::newRow("the same cart") << R"({"lines":[{"sku":"A","qty":2,"note":"gói quà"}],"order":"ten"})"
                                       << R"({"lines":[{"sku":"A","qty":2,"note":"gói quà"}],"order":"ten"})" << true;
        // Joined with ":" and "|", the first reads "A:1:::::n|B:1:::::" like the second.
        QTest::newRow("a note holding another line")
            << R"({"lines":[{"sku":"A","note":"n|B:1:::::"}]})" << R"({"lines":[{"sku":"A","note":"n"},{"sku":"B"}]})"
            << false;
        QTest::newRow("a note holding the next field") << R"({"lines":[{"sku":"A","note":"x:"}]})"
                                                       << R"({"lines":[{"sku":"A","note":"x"}]})" << false;
        // Lot and voucher hold the same text "v", so the signature has to show which field a value
        // is in, not only which values occur.
        QTest::newRow("a line voucher or a lot of the same text")
            << R"({"lines":[{"sku":"A","lot":"v"}]})" << R"({"lines":[{"sku":"A","voucher":"v"}]})" << false;
        QTest::newRow("another customer") << R"({"lines":[{"sku":"A"}],"customer":{"id":"c1"}})"
                                          << R"({"lines":[{"sku":"A"}],"customer":{"id":"c2"}})" << false;
        // Leaving out "manual" means 0, so this compares 1,000 with 0.
        QTest::newRow("another manual discount") << R"({"lines":[{"sku":"A"}],"manual":1000})"
                                                 << R"({"lines":[{"sku":"A"}]})" << false;
        QTest::newRow("another override") << R"({"lines":[{"sku":"A","override":90000}]})"
                                          << R"({"lines":[{"sku":"A"}]})" << false;
        // A preview priced at the old price is not this cart's.
        QTest::newRow("another price") << R"({"lines":[{"sku":"A","price":90000}]})"
                                       << R"({"lines":[{"sku":"A"}]})" << false;
    }

    // A program kept to some branches, staff or customer groups, or to dates and hours, is offered
    // only to a sale that meets them; one whose dates or hours cannot be read is offered to none.
    void programRestrictions_data()
    {
        // Merged by top-level key, so a row states only its restriction, and "{}" leaves the
        // programme open to every sale.
        QTest::addColumn<QString>("program");  // merged into an active order program
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QString>("staff");
        QTest::addColumn<QString>("customer");  // "" for none
        QTest::addColumn<bool>("offered");
        // The branch and cashier of the sale. Rows that test something else pass both, so that
        // only their own restriction can decide.
        const QString here = QStringLiteral("sala");
        const QString lan = QStringLiteral("u-lan");
        QTest::newRow("no restriction") << R"({})" << here << lan << "" << true;
        QTest::newRow("this branch") << R"({"scope_config":{"branches":["sala"]}})" << here << lan << "" << true;
        QTest::newRow("another branch") << R"({"scope_config":{"branches":["q1"]}})" << here << lan << "" << false;
        // A limited programme is refused when the branch is not known, not let through.
        QTest::newRow("branch unknown") << R"({"scope_config":{"branches":["sala"]}})" << "" << lan << "" << false;
        QTest::newRow("the cashier") << R"({"scope_config":{"staffIds":["u-lan"]}})" << here << lan << "" << true;
        // The key is written "staff_ids" here and "staffIds" in the row before. If this spelling
        // were ignored, the programme would count as unrestricted and be offered, so the false
        // also shows that it is read.
        QTest::newRow("other staff") << R"({"scope_config":{"staff_ids":["u-hoa"]}})" << here << lan << "" << false;
        // "VIP" in the programme matches "vip" on the customer: the case of a group's name does
        // not count.
        QTest::newRow("the customer's group") << R"({"scope_config":{"customerGroups":["VIP"]}})" << here << lan
                                              << R"({"id":"c1","group":"vip"})" << true;
        QTest::newRow("another group") << R"({"scope_config":{"customer_groups":["VIP"]}})" << here << lan
                                       << R"({"id":"c1","group":"Thường"})" << false;
        QTest::newRow("a group without a customer") << R"({"scope_config":{"customerGroups":["VIP"]}})" << here << lan << "" << false;
        // Weekdays count from 1 for Monday, the day pricingNow() falls on. These rows and the ones
        // on hours and dates depend on that fixed moment, Monday 14 December 2026 at 10:00.
        QTest::newRow("Monday") << R"({"schedule":{"weekdays":[1]}})" << here << lan << "" << true;
        QTest::newRow("Tuesday") << R"({"schedule":{"weekdays":[2]}})" << here << lan << "" << false;
        QTest::newRow("these hours") << R"({"schedule":{"timeStart":"09:00","timeEnd":"11:00"}})" << here << lan << "" << true;
        QTest::newRow("evening hours") << R"({"schedule":{"timeStart":"18:00","timeEnd":"22:00"}})" << here << lan << "" << false;
        QTest::newRow("hours typed 18h") << R"({"schedule":{"timeStart":"18h","timeEnd":"22h"}})" << here << lan << "" << false;
        // The time in starts_at counts, not just the day: 09:00 has passed at 10:00, while noon in
        // the next row is still to come on the same date.
        QTest::newRow("started today") << R"({"starts_at":"2026-12-14 09:00"})" << here << lan << "" << true;
        QTest::newRow("starts at noon") << R"({"starts_at":"2026-12-14 12:00"})" << here << lan << "" << false;
        QTest::newRow("start typed day first") << R"({"starts_at":"01/01/2027"})" << here << lan << "" << false;
        QTest::newRow("ended yesterday") << R"({"ends_at":"2026-12-13"})" << here << lan << "" << false;
    }
    void programRestrictions()
    {
        QFETCH(QString, program);
        QFETCH(QString, branch);
        QFETCH(QString, staff);
        QFETCH(QString, customer);
        QFETCH(bool, offered);
        // An active order voucher with no limits, so it is offered unless the row's keys forbid
        // it.
        Json raw = Json::parse(R"({"id":"p","name":"CT","type":"amount","value":5000,"scope":"order","active":true})");
        raw.update(Json::parse(program.toStdString()));
        std::optional<RetailCustomer> who;
        if (!customer.isEmpty())
            who = RetailCustomer::fromJson(Json::parse(customer.toStdString()));
        // The only test that names a seller. It builds the pricing itself because pricingFor has
        // no argument for one.
        const RetailPricing pricing({RetailVoucher::fromJson(raw)}, {}, who, pricingNow(), RetailSeller{branch, staff});
        // Just one voucher is loaded, so the size is 1 when it is offered and 0 when it is not.
        QCOMPARE(pricing.usableVouchers().size() == 1, offered);
    }
    // Compares only whether the two signatures are equal, never their text, so the format may
    // change as long as different carts stay apart.
    void cartSignature()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        const QString sa = RetailPricing::cartSignature(pricingTab(Json::parse(a.toStdString())));
        const QString sb = RetailPricing::cartSignature(pricingTab(Json::parse(b.toStdString())));
        QCOMPARE(sa == sb, same);
    }
};

// Runs the tests on a QCoreApplication, so they need no display. The .moc file is included below
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestRetailPricing)
#include "tst_retail_pricing.moc"
