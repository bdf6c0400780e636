// The e-invoice rules: the row's chip and badge, the detail's labels and lines as the server sends them
// loosely, which bills offer the VAT document, and which addresses may be read or opened.
#include "invoices_rules.h"
#include "l10n.h"

#include <QtTest/QTest>

namespace IR = InvoicesRules;

namespace {

// Feeds hand-written server JSON to the InvoicesRules functions and compares the view maps, labels
// and numbers they return, with no window and no server. The JSON is loose on purpose: numbers
// sent as text, capitals in status words, empty strings, and values of the wrong type where an
// object or a list belongs. invoicesRulesDetail() puts together the detail reply that the detail
// and VAT rules take, and invoicesRulesFact() picks one labelled line out of the resulting view.
// The expected texts are Vietnamese, so the locale is set once before the tests.
Json invoicesRulesDetail(const Json &bill, const Json &extra = Json::object())
{
    Json d = Json{{"bill", bill}};
    // The extra keys are laid over the reply one by one, so an extra key named "bill" would
    // replace the bill given first.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        d[it.key()] = it.value();
    return d;
}

QString invoicesRulesFact(const QVariantMap &view, const QString &label)
{
    for (const QVariant &f : view.value("facts").toList())
        if (f.toMap().value("label").toString() == label)
            return f.toMap().value("value").toString();
    // A marker that is not empty, so a line that is absent can be told from one that is there with
    // an empty value.
    return QStringLiteral("<none>");
}

} // namespace

class TestInvoicesRules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { L10n::setLocale(QStringLiteral("vi")); }

    void rowChipAndBadge_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("returnStatus");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<QString>("badge");
        QTest::newRow("issued") << "issued" << "none" << "Đã phát hành" << "green" << "";
        // The return status is read without regard to case: "FULL" gives the badge for a full
        // return.
        QTest::newRow("failed, fully returned") << "failed" << "FULL" << "Phát hành lỗi" << "red" << "Đã trả hết";
        QTest::newRow("processing, partly") << "processing" << "partial" << "Đang xử lý" << "amber" << "Đã trả một phần";
        // The row's status is matched exactly, so "ISSUED" falls back to the label for not yet
        // issued, while "None" still means no return.
        QTest::newRow("capitals are not keys") << "ISSUED" << "None" << "Chưa phát hành" << "amber" << "";
        // An unknown status gets the same fallback label and tone, so a status new to the client
        // still shows a chip.
        QTest::newRow("unknown, empty return") << "rejected" << "" << "Chưa phát hành" << "amber" << "";
    }
    void rowChipAndBadge()
    {
        QFETCH(QString, status);
        QFETCH(QString, returnStatus);
        QFETCH(QString, label);
        QFETCH(QString, tone);
        QFETCH(QString, badge);
        QCOMPARE(IR::rowStatusLabel(status), label);
        QCOMPARE(IR::rowStatusTone(status), tone);
        QCOMPARE(IR::returnBadge(returnStatus), badge);
    }

    void rowView()
    {
        // The bill code and the invoice number are empty and the total is text: the row falls back
        // to the order id and a placeholder, and the total is still formatted.
        const Json row = Json::parse(R"({"order_id":"o-9","bill_code":"","invoice_no":"","status":"issued","total":"125000",
            "created_at":"2026-12-15T03:05:00Z","customer":{"name":"Lan","tax_code":"0312345678"}})");
        const QVariantMap v = IR::rowView(row, true);
        QCOMPARE(v.value("billText").toString(), QStringLiteral("Bill o-9"));
        QCOMPARE(v.value("invoiceText").toString(), QStringLiteral("(chưa cấp số)"));
        // The server's 03:05 UTC is shown as 10:05, seven hours later. The parts of the subtitle
        // are joined by a dot between double spaces.
        QCOMPARE(v.value("subtitle").toString(), QStringLiteral("Lan  ·  MST 0312345678  ·  15/12/2026 10:05"));
        QCOMPARE(v.value("totalText").toString(), QStringLiteral("125.000đ"));
        // A customer that is not an object counts as none.
        const QVariantMap bare = IR::rowView(Json::parse(R"({"order_id":"o-1","bill_code":"B1","invoice_no":"7","customer":"x"})"), false);
        QCOMPARE(bare.value("billText").toString(), QStringLiteral("Bill B1"));
        QCOMPARE(bare.value("invoiceText").toString(), QStringLiteral("#7"));
        // With neither customer nor date to show, the subtitle is empty and has no stray
        // separators.
        QCOMPARE(bare.value("subtitle").toString(), QString());
    }

    void pagesAndFilter()
    {
        QCOMPARE(IR::pagesOf(Json::object()), 1);
        // A page count of 0 or a missing one becomes 1, so there is always a first page.
        QCOMPARE(IR::pagesOf(Json{{"pages", 0}}), 1);
        // A count sent as text is read as a number.
        QCOMPARE(IR::pagesOf(Json{{"pages", "3"}}), 3);
        const QList<Json> rows{Json::parse(R"({"order_id":"a","status":"issued","customer":{"company":"Công ty An Phát"}})"),
                               Json::parse(R"({"order_id":"b","status":"failed","lookup_code":"TLR9"})")};
        // Case and accents are ignored: "an phat" finds "Công ty An Phát".
        QCOMPARE(IR::filtered(rows, QString(), QStringLiteral("an phat")).size(), 1);
        QCOMPARE(IR::filtered(rows, QString(), QStringLiteral("tlr9")).size(), 1);
        // The status and the search must both hold: "tlr9" is found in the failed row, which the
        // "issued" filter leaves out.
        QCOMPARE(IR::filtered(rows, QStringLiteral("issued"), QStringLiteral("tlr9")).size(), 0);
        // Every word in one value: "an" in one and "tlr9" in another row's value is no match.
        QCOMPARE(IR::filtered(rows, QString(), QStringLiteral("phat tlr9")).size(), 0);
        // A search made of blanks alone counts as no search, so both rows stay.
        QCOMPARE(IR::filtered(rows, QString(), QStringLiteral("   ")).size(), 2);
    }

    void detailLines()
    {
        // One reply carries many loose values at once; the checks below go through them part by
        // part.
        const Json d = invoicesRulesDetail(
            Json::parse(R"({"bill_no":"B-7","paid_at":"2026-12-15T03:05:09Z","einvoice_status":"Rejected","return_status":"partial"})"),
            Json::parse(R"({"buyer_snapshot":{"name":""},
              "item_snapshot":[{"name":"Cà phê","sku_id":"s1","item_barcode":"893","qty":2.9,"unit_price":50000,"vat_rate":8,
                                "vat_amount":7407.4,"line_total":100000,"returned_qty":0},
                               {"name":"Trà","sku_id":"s2","returned_qty":"2"}, "not an object"],
              "totals":{"gross":100000,"discount":0,"vat":"7407","total":100000},
              "payment_history":[{"amount":-50000,"method":"cash"},{"amount":0,"method":"momo"},{"amount":150000,"method":"qrcode"}],
              "returns":"not a list","timeline":[{"created_at":"nonsense","action":"einvoice.issued","new_status":"issued"}]})"));
        const QVariantMap v = IR::detailView(d);
        QCOMPARE(invoicesRulesFact(v, QStringLiteral("Số bill")), QStringLiteral("B-7"));
        QCOMPARE(invoicesRulesFact(v, QStringLiteral("Ngày giờ")), QStringLiteral("15/12/2026 10:05:09"));
        // The buyer's name is empty, so the fact shows the text for an ordinary consumer.
        QCOMPARE(invoicesRulesFact(v, QStringLiteral("Khách hàng")), QStringLiteral("Người tiêu dùng"));
        // A line with nothing to say is left out altogether, not shown empty.
        QCOMPARE(invoicesRulesFact(v, QStringLiteral("MST")), QStringLiteral("<none>"));
        // The detail shows an unknown status as the server wrote it, unlike the row's chip, which
        // falls back to a label.
        QCOMPARE(invoicesRulesFact(v, QStringLiteral("Trạng thái HĐĐT")), QStringLiteral("Rejected"));
        QCOMPARE(v.value("returnBadge").toString(), QStringLiteral("Đã trả một phần"));

        const QVariantList items = v.value("items").toList();
        // The third entry of the list is a plain string and is skipped, leaving two items.
        QCOMPARE(items.size(), 2);
        // A quantity of 2.9 is cut to 2, not rounded to 3.
        QCOMPARE(items[0].toMap().value("qty").toString(), QStringLiteral("2"));
        // The rate and the amount share one cell: 8 becomes "8%", and 7407.4 loses its fraction to
        // give 7.407đ.
        QCOMPARE(items[0].toMap().value("vat").toString(), QStringLiteral("8% · 7.407đ"));
        QCOMPARE(items[0].toMap().value("code").toString(), QStringLiteral("893"));
        // A returned quantity of 0 shows a dash, while the text "2" in the second item is read as
        // a quantity.
        QCOMPARE(items[0].toMap().value("returned").toString(), QStringLiteral("—"));
        QCOMPARE(items[1].toMap().value("returned").toString(), QStringLiteral("2"));
        // With no barcode, the item's code falls back to its SKU id.
        QCOMPARE(items[1].toMap().value("code").toString(), QStringLiteral("s2"));

        QStringList totals;
        for (const QVariant &line : v.value("totals").toList())
            totals << line.toMap().value("label").toString() + u'=' + line.toMap().value("value").toString();
        // The discount of 0 gets no line, so three lines remain, in this order.
        QCOMPARE(totals, QStringList({"Tạm tính=100.000đ", "VAT=7.407đ", "TỔNG CỘNG=100.000đ"}));
        // The sign of the amount decides the list: 0 and 150000 are payments, and -50000 is a
        // refund shown as 50.000đ without its minus. A method with no label of its own, here
        // "momo", keeps the server's word.
        QCOMPARE(v.value("payments").toStringList(), QStringList({"momo: 0đ", "Chuyển khoản: 150.000đ"}));
        QCOMPARE(v.value("refunds").toStringList(), QStringList({"Tiền mặt: 50.000đ"}));
        // A text where a list belongs counts as an empty list.
        QCOMPARE(v.value("returns").toList().size(), 0);
        // A time that cannot be read is shown as it came, so the entry is not lost.
        QCOMPARE(v.value("timeline").toStringList(), QStringList({"nonsense · einvoice.issued issued"}));

        const Json discounted = invoicesRulesDetail(Json::object(), Json{{"totals", Json{{"gross", 115000}, {"discount", 15000}, {"total", 100000}}}});
        // The discount line comes second, after the subtotal. The server's positive 15000 is shown
        // with a minus.
        const QVariantMap line = IR::detailView(discounted).value("totals").toList().at(1).toMap();
        QCOMPARE(line.value("value").toString(), QStringLiteral("-15.000đ"));
        QCOMPARE(line.value("tone").toString(), QStringLiteral("discount"));
        // A detail whose parts are not objects still gives a pane.
        QCOMPARE(invoicesRulesFact(IR::detailView(Json::array()), QStringLiteral("Trạng thái HĐĐT")), QStringLiteral("Chưa phát hành"));
    }

    void vatOfferAndAddresses()
    {
        QVERIFY(IR::offersVat(invoicesRulesDetail(Json{{"einvoice_status", "issued"}, {"lookup_url", "https://x.vn/a"}})));
        // The VAT document needs an issued invoice and at least one of the two addresses. Here
        // "Issued" with a capital does count, unlike in the row's chip.
        QVERIFY(IR::offersVat(invoicesRulesDetail(Json{{"einvoice_status", "Issued"}, {"pdf_url", "https://x.vn/a.pdf"}})));
        QVERIFY(!IR::offersVat(invoicesRulesDetail(Json{{"einvoice_status", "issued"}})));
        QVERIFY(!IR::offersVat(invoicesRulesDetail(Json{{"einvoice_status", "processing"}, {"pdf_url", "https://x.vn/a.pdf"}})));
        QCOMPARE(IR::vatTitle(Json{{"invoice_no", "00000012"}}), QStringLiteral("Hóa đơn VAT 00000012"));
        QCOMPARE(IR::vatTitle(Json::object()), QStringLiteral("Hóa đơn VAT"));

        // Plain http passes as well as https, also with a port or a query.
        for (const char *ok : {"https://hoadon.example.vn/tra-cuu?ma=1", "http://127.0.0.1:4000/a.pdf"})
            QVERIFY2(IR::isWebAddress(QString::fromUtf8(ok)), ok);
        // Refused are other schemes, an address without a host, a bare path and the empty text.
        for (const char *bad : {"file:///etc/passwd", "qrc:/a.pdf", "ftp://x.vn/a.pdf", "javascript:alert(1)", "https://", "/api/a.pdf", ""})
            QVERIFY2(!IR::isWebAddress(QString::fromUtf8(bad)), bad);
        // One prefix is taken off, not each one: the second "Exception: " stays as part of the
        // message.
        QCOMPARE(IR::withoutExceptionPrefix(QStringLiteral("Exception: Exception: x")), QStringLiteral("Exception: x"));
    }
};

QTEST_GUILESS_MAIN(TestInvoicesRules)
#include "tst_invoices_rules.moc"
