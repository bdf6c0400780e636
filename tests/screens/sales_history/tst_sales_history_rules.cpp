// ctest-label: unit
// ctest-env: TZ=Asia/Ho_Chi_Minh
// How the sales history reads bills and receipts: the tolerant readers, method and place labels, the
// list row's texts and badges, the receipt card (seller, lines, promotions, totals, e-invoice), the
// copy text, and which lookup addresses may be opened.
#include "l10n.h"
#include "sales_history_rules.h"

#include <QtTest/QTest>

namespace {

using R = SalesHistoryRules;

// Raw string literals let a test write its JSON with plain quotes, so the text reads as the
// receipt itself.
Json shJson(const char *text) { return Json::parse(text); }

// The card's totals as "label=value" joined with "; ".
QString shTotals(const QVariantMap &card)
{
    // The rows are joined in card order, so a comparison checks the order as well as the texts. A
    // row with an empty value still shows its label and "=", and a card without "totals" gives an
    // empty string.
    QStringList out;
    for (const QVariant &row : card.value(QStringLiteral("totals")).toList()) {
        const QVariantMap m = row.toMap();
        out << m.value(QStringLiteral("label")).toString() + u'=' + m.value(QStringLiteral("value")).toString();
    }
    return out.join(QStringLiteral("; "));
}

// The bill's information tiles in the same "label=value" form as shTotals(), so one comparison
// covers which tiles exist, their order and their values.
QString shMetas(const QVariantMap &card)
{
    QStringList out;
    for (const QVariant &row : card.value(QStringLiteral("metas")).toList()) {
        const QVariantMap m = row.toMap();
        out << m.value(QStringLiteral("label")).toString() + u'=' + m.value(QStringLiteral("value")).toString();
    }
    return out.join(QStringLiteral("; "));
}

// QList::value() returns an empty QVariant for an index out of range, so a missing line gives an
// empty map and a failed comparison instead of a crash.
QVariantMap shLine(const QVariantMap &card, int i) { return card.value(QStringLiteral("lines")).toList().value(i).toMap(); }

} // namespace

// Tests of the static reading rules, which take JSON or text and return display values. Qt Test
// calls each "_data" slot first and then runs the slot of the same name once for each row. The
// rows carry JSON as source text and the slot parses it, so a new case usually needs only a new
// row. The display language is the one state the tests share.
class TestSalesHistoryRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test and each data row, also after a failed one, so a test that switches to
    // English can't change the Vietnamese texts expected by the next. There is no init(), so the
    // very first row runs in the start-up language, which doesn't matter for reading a number.
    void cleanup() { L10n::setLocale(QStringLiteral("vi")); }

    // The value column is JSON source: 25000 is a JSON number, while "\"2\"" is a JSON string
    // holding the digit 2.
    void numbers_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("whole") << QByteArray("25000") << 25000.0;
        QTest::newRow("real") << QByteArray("2.5") << 2.5;
        QTest::newRow("whole text") << QByteArray("\"2\"") << 2.0;
        QTest::newRow("decimal text") << QByteArray("\"1.25\"") << 1.25;
        // Text that isn't a number, null and a list all read as 0, so callers get a usable amount
        // without checking the type first.
        QTest::newRow("not a number") << QByteArray("\"hai\"") << 0.0;
        QTest::newRow("null") << QByteArray("null") << 0.0;
        QTest::newRow("list") << QByteArray("[1]") << 0.0;
    }
    void numbers()
    {
        QFETCH(QByteArray, value);
        QFETCH(double, expected);
        // QCOMPARE allows doubles a small relative tolerance, but against 0.0 that tolerance
        // shrinks to nothing, so the fallback rows need an exact zero.
        QCOMPARE(R::n(Json::parse(value.toStdString())), expected);
    }

    void readers()
    {
        // Null becomes an empty string and a number becomes its own text, so a numeric id can be
        // shown like any other.
        QCOMPARE(R::s(Json()), QString());
        QCOMPARE(R::s(shJson("12")), QStringLiteral("12"));
        // Only objects survive: of the four entries, 2 and "x" are dropped, which leaves two. An
        // object where a list is expected counts as an empty list.
        QCOMPARE(R::list(shJson(R"([{"a":1}, 2, "x", {"b":2}])")).size(), 2);
        QCOMPARE(R::list(shJson(R"({"a":1})")).size(), 0);
        // The counterpart for objects: a list where an object is expected gives an empty object,
        // so later lookups simply find nothing.
        QVERIFY(R::map(shJson("[1]")).empty());
        // The input is UTC and the result is local time: 01:30Z plus seven hours is 08:30. This
        // holds only with the time zone that the ctest-env line sets.
        QCOMPARE(R::date(shJson(R"("2026-03-02T01:30:00Z")")), QStringLiteral("02/03/2026 08:30"));
        QCOMPARE(R::date(shJson(R"("")")), QStringLiteral("-"));
        // An empty paid_at counts as missing, so the creation time is used instead.
        QCOMPARE(R::dateOf(shJson(R"({"paid_at":"","created_at":"2026-03-02T01:30:00Z"})")),
                 QStringLiteral("02/03/2026 08:30"));
    }

    void methods_data()
    {
        QTest::addColumn<QByteArray>("methods");
        QTest::addColumn<QString>("expected");
        QTest::newRow("translated and brand") << QByteArray(R"([{"method":"cash"},{"method":"momo"}])") << "Tiền mặt, MoMo";
        // Both keys have the same label, and the list isn't merged: two payments give the label
        // twice.
        QTest::newRow("both transfer keys") << QByteArray(R"([{"method":"bank"},{"method":"bank_transfer"}])")
                                            << "Chuyển khoản, Chuyển khoản";
        QTest::newRow("unknown shows itself") << QByteArray(R"([{"method":"payos"}])") << "payos";
        // An entry with an empty or missing method leaves no gap or stray comma. Only "qr" remains
        // of the three.
        QTest::newRow("empty method dropped") << QByteArray(R"([{"method":""},{"x":1},{"method":"qr"}])") << "QR";
        // A bare string isn't read as a single payment; anything other than a list gives an empty
        // text.
        QTest::newRow("not a list") << QByteArray(R"("cash")") << "";
    }
    void methods()
    {
        QFETCH(QByteArray, methods);
        QFETCH(QString, expected);
        QCOMPARE(R::paymentMethods(Json::parse(methods.toStdString())), expected);
    }

    void rowTexts()
    {
        // With an empty number, the row falls back to the id and still gets the "#" in front.
        const Json row = shJson(R"({"id":"o-9","number":"","item_count":"3.6","methods":[]})");
        QCOMPARE(R::rowNumber(row), QStringLiteral("#o-9"));
        QCOMPARE(R::rowItemsLine(row), QStringLiteral("4 món · )-"));
        // The filled-in case: the bill number is preferred, and the payment labels follow the item
        // count.
        const Json paid = shJson(R"({"number":"HD-12","item_count":2,"methods":[{"method":"cash"},{"method":"card"}]})");
        QCOMPARE(R::rowNumber(paid), QStringLiteral("#HD-12"));
        QCOMPARE(R::rowItemsLine(paid), QStringLiteral("2 món · Tiền mặt, Thẻ"));
        // The count is translated as a whole, not assembled around the Vietnamese word.
        L10n::setLocale(QStringLiteral("en"));
        QCOMPARE(R::rowItemsLine(paid), QStringLiteral("2 items · Cash, Card"));
    }

    void badges_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("expected");
        // These are the values that must add no badge: a paid status, "NONE" as return status, a
        // false lock and an empty invoice number.
        QTest::newRow("none") << QByteArray(R"({"status":"paid","return_status":"NONE","locked":false,"invoice_no":""})") << "";
        // The order is fixed by the rule and not by the JSON keys: return, closed shift, void,
        // then invoice. Here status comes first in the input, yet its badge is third.
        QTest::newRow("every badge, in order")
            << QByteArray(R"({"status":"void","return_status":"full","locked":true,"invoice_no":"00000007"})")
            << "Đã trả hết/red, Đã kết ca/slate, Đã hủy/red, HĐ 00000007/teal";
        // The capital letter in "Partial" must not matter, and missing keys add nothing.
        QTest::newRow("partly returned") << QByteArray(R"({"status":"paid","return_status":"Partial"})")
                                         << "Đã trả một phần/amber";
        // The lock needs a real JSON true. This is stricter than the number reader, which accepts
        // numeric text.
        QTest::newRow("locked only when true") << QByteArray(R"({"status":"paid","locked":"true"})") << "";
    }
    void badges()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, expected);
        QStringList out;
        for (const QVariant &badge : R::rowBadges(Json::parse(row.toStdString()))) {
            const QVariantMap m = badge.toMap();
            // Text and tone are compared together, so a badge with the right words in the wrong
            // colour fails too.
            out << m.value(QStringLiteral("text")).toString() + u'/' + m.value(QStringLiteral("tone")).toString();
        }
        QCOMPARE(out.join(QStringLiteral(", ")), expected);
    }

    // The rows follow the order of precedence: a named online channel beats the channel, retail
    // beats a table code, and the counter is what remains when there is no table.
    void places_data()
    {
        QTest::addColumn<QByteArray>("receipt");
        QTest::addColumn<QString>("expected");
        QTest::newRow("online channel first") << QByteArray(R"({"online_channel":"GrabFood","channel":"retail"})") << "GrabFood";
        // The table code is ignored for a retail sale, even though it is filled in.
        QTest::newRow("retail") << QByteArray(R"({"channel":"retail","table_code":"A1"})") << "Bán lẻ";
        QTest::newRow("takeaway") << QByteArray(R"({"channel":"takeaway"})") << "Mang đi";
        QTest::newRow("table") << QByteArray(R"({"channel":"dine_in","table_code":"A1"})") << "Bàn A1";
        QTest::newRow("counter") << QByteArray(R"({"channel":"dine_in"})") << "Tại quầy";
    }
    void places()
    {
        QFETCH(QByteArray, receipt);
        QFETCH(QString, expected);
        QCOMPARE(R::placeLabel(Json::parse(receipt.toStdString())), expected);
    }

    void statuses()
    {
        QCOMPARE(R::statusLabel(QStringLiteral("paid")), QStringLiteral("Đã thanh toán"));
        QCOMPARE(R::statusLabel(QStringLiteral("void")), QStringLiteral("Đã hủy"));
        QCOMPARE(R::statusLabel(QStringLiteral("open")), QStringLiteral("Đang mở"));
        // An unknown status shows its own key, while an empty one shows a dash, so the label is
        // not blank in either case.
        QCOMPARE(R::statusLabel(QStringLiteral("held")), QStringLiteral("held"));
        QCOMPARE(R::statusLabel(QString()), QStringLiteral("-"));
        // The label is looked up at each call, so the switch takes effect at once and needs no new
        // object.
        L10n::setLocale(QStringLiteral("en"));
        QCOMPARE(R::statusLabel(QStringLiteral("paid")), QStringLiteral("Paid"));
    }

    void promotions_data()
    {
        QTest::addColumn<QByteArray>("promo");
        QTest::addColumn<QString>("expected");
        // A null name lets the code stand in as the prefix, giving "KM10: ". Compare the row with
        // an empty name below.
        QTest::newRow("code and amount") << QByteArray(R"({"name":null,"code":"KM10","amount":10000})") << "KM10: giảm 10.000đ";
        // Without name and code there is no prefix or colon, and a generic word replaces the
        // missing product name.
        QTest::newRow("free unit without product") << QByteArray(R"({"free_units":1})") << "tặng 1 sản phẩm";
        // The unit count may arrive as text; "1" works like 1.
        QTest::newRow("free units of a product") << QByteArray(R"({"name":"Mua 2 tặng 1","free_units":"1","free_product_name":"Trà đào"})")
                                                 << "Mua 2 tặng 1: tặng 1 Trà đào";
        // One prefix serves both parts, with the money first and the free units second, separated
        // by a comma.
        QTest::newRow("both parts") << QByteArray(R"({"name":"Combo","amount":5000,"free_units":2})")
                                    << "Combo: giảm 5.000đ, tặng 2 sản phẩm";
        // With neither an amount nor free units, the description is the whole text, and the code
        // is not put in front of it.
        QTest::newRow("description alone") << QByteArray(R"({"code":"X","description":"Giờ vàng"})") << "Giờ vàng";
        QTest::newRow("name alone") << QByteArray(R"({"name":"Sinh nhật"})") << "Sinh nhật";
        // Only a missing or null name falls back to the code. An empty string counts as given, so
        // "KM5" isn't shown and the prefix disappears altogether.
        QTest::newRow("empty name stays empty") << QByteArray(R"({"name":"","code":"KM5","amount":5000})") << "giảm 5.000đ";
        QTest::newRow("no promo") << QByteArray("null") << "";
    }
    void promotions()
    {
        QFETCH(QByteArray, promo);
        QFETCH(QString, expected);
        // promoText() reads the promotion from inside a bill line, so each row's JSON is wrapped
        // under "promo" first.
        Json line = Json::object();
        line["promo"] = Json::parse(promo.toStdString());
        QCOMPARE(R::promoText(line), expected);
    }

    void modifiers()
    {
        // Each entry can take several forms: label wins over name, name serves when there is no
        // label, and a bare string is its own text. An empty label and null are dropped, so five
        // entries give three texts.
        const Json line = shJson(R"({"mods":[{"label":"Size L","name":"size_l"},{"name":"Trân châu"},"Ít đá",{"label":""},null]})");
        QCOMPARE(R::modsText(line), QStringLiteral("Size L, Trân châu, Ít đá"));
        // A plain string in place of the list gives nothing; it isn't taken as a single modifier.
        QCOMPARE(R::modsText(shJson(R"({"mods":"Size L"})")), QString());
    }

    // The card of a receipt with nothing but lines: the fallback seller, amounts from quantity and
    // price unless a numeric line total is given.
    void cardLines()
    {
        // One line for each case. 2 x 25.000 gives 50.000; a numeric line_total of 50000 beats 1 x
        // 55.000; and 1.5 x 20.000 gives 30.000 because "99" is text. Quantity and unit price,
        // unlike line_total, may be text.
        const Json receipt = shJson(R"({"items":[
            {"name":"Trà đào","qty":"2","unit_price":25000},
            {"name":"Phở bò","qty":1,"unit_price":55000,"line_total":50000},
            {"name":"Bánh","qty":1.5,"unit_price":"20000","line_total":"99"}]})");
        const QVariantMap card = R::card(receipt);
        // Without a company the seller has a fixed name, and the contact line is empty, with no
        // bare labels in it.
        QCOMPARE(card.value(QStringLiteral("sellerName")).toString(), QStringLiteral("TILLORA"));
        QCOMPARE(card.value(QStringLiteral("sellerContact")).toString(), QString());
        QCOMPARE(shLine(card, 0).value(QStringLiteral("qtyPrice")).toString(), QStringLiteral("2 x 25.000đ"));
        QCOMPARE(shLine(card, 0).value(QStringLiteral("amount")).toString(), QStringLiteral("50.000đ"));
        QCOMPARE(shLine(card, 1).value(QStringLiteral("amount")).toString(), QStringLiteral("50.000đ"));
        // A line total given as text is no number: quantity x price.
        QCOMPARE(shLine(card, 2).value(QStringLiteral("qtyPrice")).toString(), QStringLiteral("1.5 x 20.000đ"));
        QCOMPARE(shLine(card, 2).value(QStringLiteral("amount")).toString(), QStringLiteral("30.000đ"));
        QCOMPARE(card.value(QStringLiteral("taxCode")).toString(), QString());
        // The basic tiles stay and show a dash when their value is missing. The invoice and
        // customer tiles are left out entirely.
        QCOMPARE(shMetas(card), QStringLiteral("Số Bill nội bộ=-; Transaction ID=-; Ngày lập=-; Thu ngân=-; Quầy / Bàn=Tại quầy"));
    }

    // Line numbers are padded to at least two digits, and longer ones aren't cut: 1 becomes "01"
    // and 100 stays "100".
    void numbering_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("twelve") << 12 << "01" << "12";
        QTest::newRow("a hundred") << 100 << "01" << "100";
    }
    void numbering()
    {
        QFETCH(int, count);
        QFETCH(QString, first);
        QFETCH(QString, last);
        Json items = Json::array();
        for (int i = 0; i < count; ++i)
            items.push_back(Json{{"name", "x"}, {"qty", 1}, {"unit_price", 1000}});
        Json receipt = Json::object();
        receipt["items"] = items;
        const QVariantMap card = R::card(receipt);
        QCOMPARE(shLine(card, 0).value(QStringLiteral("number")).toString(), first);
        // Index 9 is the first number that needs no padding. Each row's count must be at least
        // ten, or this line doesn't exist.
        QCOMPARE(shLine(card, 9).value(QStringLiteral("number")).toString(), QStringLiteral("10"));
        QCOMPARE(shLine(card, count - 1).value(QStringLiteral("number")).toString(), last);
    }

    void totals_data()
    {
        QTest::addColumn<QByteArray>("receipt");
        QTest::addColumn<QString>("expected");
        // The receipt's "lines" are its payments, while the card's "lines" are the goods, read
        // from "items". The VAT is contained in the total and not added: 120.000 - 20.000 =
        // 100.000, and 100.000 x 8 / 108 is about 7.407. The amount in words is a label with an
        // empty value.
        QTest::newRow("VAT 8 %, discount, words, change")
            << QByteArray(R"({"subtotal":120000,"discount":20000,"vat_rate":8,"vat_amount":7407,"total":100000,
                             "total_words":"Một trăm nghìn đồng","lines":[{"method":"cash"}],"status":"paid","change":50000})")
            << "Tạm tính=120.000đ; Giảm giá=-20.000đ; Trong đó VAT (8%)=7.407đ; TỔNG THANH TOÁN=100.000đ; "
               "Bằng chữ: Một trăm nghìn đồng=; Hình thức TT=Tiền mặt; Trạng thái=Đã thanh toán; Tiền thối=50.000đ";
        // A rate alone doesn't bring up the VAT line; a zero amount hides it. Missing discount,
        // words and change are hidden too, but the payment method row stays with an empty value.
        QTest::newRow("no VAT amount hides the line")
            << QByteArray(R"({"subtotal":50000,"vat_rate":8,"vat_amount":0,"total":50000,"status":"void"})")
            << "Tạm tính=50.000đ; TỔNG THANH TOÁN=50.000đ; Hình thức TT=; Trạng thái=Đã hủy";
        // Amounts given as text are formatted like numbers. Without a rate the VAT label loses its
        // bracket, and an empty status shows a dash.
        QTest::newRow("VAT without a rate")
            << QByteArray(R"({"subtotal":"54000","vat_amount":"4000","total":54000,"status":""})")
            << "Tạm tính=54.000đ; Trong đó VAT=4.000đ; TỔNG THANH TOÁN=54.000đ; Hình thức TT=; Trạng thái=-";
    }
    void totals()
    {
        QFETCH(QByteArray, receipt);
        QFETCH(QString, expected);
        QCOMPARE(shTotals(R::card(Json::parse(receipt.toStdString()))), expected);
    }

    // The e-invoice adds its two tiles and the tax authority's code; the customer adds its own.
    void invoiceBlock()
    {
        // Number, bill number and id all differ here, which shows the choice: the bill tile takes
        // bill_no over number, and the transaction tile takes the id.
        const Json receipt = shJson(R"({"bill_no":"HD-3","number":"N-3","id":"o-3","cashier":"Lan","channel":"dine_in","table_code":"A4",
            "paid_at":"2026-03-02T01:30:00Z","company":{"name":"Tillora F&B","address":"12 Đường số 10","tax_code":"0316789012","phone":"028 3744 6688"},
            "customer":{"name":"Công ty An Phát","tax_code":"0312345678"},
            "invoice":{"invoice_no":"00000001","invoice_series":"1C26TTL","lookup_code":"TLR26A7F3K9Q2"}})");
        const QVariantMap card = R::card(receipt);
        QCOMPARE(card.value(QStringLiteral("sellerContact")).toString(), QStringLiteral("MST: 0316789012 · ĐT: 028 3744 6688"));
        // The invoice tiles sit between the transaction and the date, and the customer tiles come
        // last, so the basic tiles keep their order among themselves.
        QCOMPARE(shMetas(card), QStringLiteral("Số Bill nội bộ=HD-3; Transaction ID=o-3; Số HĐĐT=00000001; Ký hiệu HĐ=1C26TTL; "
                                               "Ngày lập=02/03/2026 08:30; Thu ngân=Lan; Quầy / Bàn=Bàn A4; "
                                               "Khách hàng=Công ty An Phát; MST khách=0312345678"));
        // Heading and code are one string with a line break in it, so the view needs no label of
        // its own.
        QCOMPARE(card.value(QStringLiteral("taxCode")).toString(), QStringLiteral("MÃ CỦA CƠ QUAN THUẾ:\nTLR26A7F3K9Q2"));
        QCOMPARE(card.value(QStringLiteral("lines")).toList().size(), 0);

        // The copy is changed and the original receipt stays as it is. Replacing the whole invoice
        // also removes the series.
        Json partial = receipt;
        partial["invoice"] = Json{{"invoice_no", ""}, {"lookup_code", "C1"}};
        // An empty invoice number removes its tile, but the lookup code alone is enough for the
        // tax block: the two don't depend on each other.
        QVERIFY(!shMetas(R::card(partial)).contains(QStringLiteral("Số HĐĐT")));
        QCOMPARE(R::card(partial).value(QStringLiteral("taxCode")).toString(), QStringLiteral("MÃ CỦA CƠ QUAN THUẾ:\nC1"));
    }

    void copyText()
    {
        // There is no bill_no, so the bill line uses the number, and the empty paid_at makes the
        // date come from created_at.
        const Json receipt = shJson(R"({"number":"HD-7","paid_at":"","created_at":"2026-03-02T01:30:00Z","cashier":"Lan",
            "channel":"takeaway","items":[{"name":"Trà đào","qty":2,"unit_price":25000,"promo":{"code":"KM10","amount":10000}},
            {"name":"Bánh mì","qty":"1","unit_price":20000,"line_total":18000}],"total":58000,
            "lines":[{"method":"cash"},{"method":"visa"}],"status":"paid"})");
        // A line shows its amount before the promotion, which gets an indented line of its own: 2
        // x 25.000 stays 50.000. The given total fits with the discount taken off: 50.000 - 10.000
        // + 18.000 = 58.000.
        const QString expected = QStringLiteral("HOA DON BAN HANG\n"
                                                "Bill: HD-7\n"
                                                "Ngay: 02/03/2026 08:30\n"
                                                "Thu ngan: Lan\n"
                                                "Ban/Kenh: Mang đi\n"
                                                "------------------------------\n"
                                                "2 x Trà đào = 50.000đ\n"
                                                "  KM: KM10: giảm 10.000đ\n"
                                                "1 x Bánh mì = 18.000đ\n"
                                                "------------------------------\n"
                                                "Tong: 58.000đ\n"
                                                "Thanh toan: Tiền mặt, Visa\n"
                                                "Trang thai: Đã thanh toán\n");
        QCOMPARE(R::receiptText(receipt), expected);
        // The fixed words stay; the labels follow the language.
        L10n::setLocale(QStringLiteral("en"));
        const QString english = R::receiptText(receipt);
        QVERIFY(english.startsWith(QStringLiteral("HOA DON BAN HANG\nBill: HD-7\n")));
        // The third argument prints the whole text when the check fails; a bare contains() would
        // report only false.
        QVERIFY2(english.contains(QStringLiteral("Ban/Kenh: Takeaway\n")), qPrintable(english));
        QVERIFY2(english.endsWith(QStringLiteral("Trang thai: Paid\n")), qPrintable(english));
    }

    // An address opens only with an http or https scheme and a host. Everything else is refused,
    // including schemes that would start another program.
    void webAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://hoadon.example.vn/tra-cuu?ma=TLR1" << true;
        // The scheme is recognised in any letter case.
        QTest::newRow("http, upper-case scheme") << "HTTP://hoadon.example.vn/x" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("another program") << "ms-settings:privacy" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        // Three slashes leave the host empty, so the right scheme alone isn't enough.
        QTest::newRow("no host") << "https:///x" << false;
        QTest::newRow("relative") << "/tra-cuu?ma=1" << false;
    }
    void webAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        QCOMPARE(R::isWebAddress(address), opens);
    }

    void exceptionPrefix()
    {
        QCOMPARE(R::withoutExceptionPrefix(QStringLiteral("Exception: Hết giờ")), QStringLiteral("Hết giờ"));
        // The prefix is removed only at the very start; the same word later in a message is part
        // of the text and stays.
        QCOMPARE(R::withoutExceptionPrefix(QStringLiteral("Lỗi Exception: x")), QStringLiteral("Lỗi Exception: x"));
    }
};

// The rules need no window or GUI, so a core application is enough. The .moc include below is
// needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestSalesHistoryRules)
#include "tst_sales_history_rules.moc"
