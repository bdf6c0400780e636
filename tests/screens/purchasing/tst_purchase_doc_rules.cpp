// ctest-env: TZ=America/New_York
// The purchase list's rules: the buttons by mode and status, the time filter at the edges of the
// store's business day (UTC+7, read on a machine in another zone), the payment a dialog makes, the
// return prefilled from a receipt, the creators and the export's rows.
#include "l10n.h"
#include "purchase_doc_rules.h"

#include <QtTest/QTest>

namespace {

// A null pointer leaves the created_at key out altogether, so a document with no time can be
// tested apart from one whose time is unreadable text.
Json docAt(const char *createdAt)
{
    Json doc = Json::object();
    if (createdAt)
        doc["created_at"] = createdAt;
    return doc;
}

// Business "now": 15/06/2026 10:00 at the store.
QDateTime storeNow() { return QDateTime(QDate(2026, 6, 15), QTime(10, 0), Qt::UTC); }

} // namespace

// Plain functions are tested here, with no server or sign-in. Each function ending in _data fills
// the table for the test of the same name, which then runs once per row. The one state the tests
// share is the process-wide locale.
class TestPurchaseDocRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls this before each test function and each data row. defaultsAndLabels ends with
    // the locale on "en", so without this reset the tests after it would depend on the order they
    // run in.
    void init() { L10n::setLocale(QStringLiteral("vi")); }

    void actionsByModeAndStatus_data()
    {
        QTest::addColumn<bool>("isReturn");
        QTest::addColumn<QString>("status");
        // The amounts below are written as doubles (0.0, not 0) because QtTest requires each cell
        // to have exactly its column's type.
        QTest::addColumn<double>("due");
        QTest::addColumn<QStringList>("keys");
        const QStringList draft{"delete", "open", "complete"};
        QTest::newRow("receipt draft") << false << "draft" << 0.0 << draft;
        QTest::newRow("return draft") << true << "draft" << 0.0 << draft;
        QTest::newRow("confirmed, nothing due") << false << "confirmed" << 0.0 << QStringList{"cancel", "receive"};
        QTest::newRow("confirmed, owing") << false << "confirmed" << 250000.0 << QStringList{"cancel", "pay", "receive"};
        QTest::newRow("received, nothing due") << false << "received" << 0.0 << QStringList{"return"};
        // Any debt above zero adds payDebt, even 1.0. The next row, at -5, gets the same buttons
        // as nothing due, so the rule is "greater than zero" and not "other than zero".
        QTest::newRow("received, owing") << false << "received" << 1.0 << QStringList{"return", "payDebt"};
        QTest::newRow("received, overpaid") << false << "received" << -5.0 << QStringList{"return"};
        // This row and the next two carry a debt of 100 on purpose: a debt alone must not bring up
        // a pay button when the status offers none.
        QTest::newRow("cancelled receipt") << false << "cancelled" << 100.0 << QStringList{};
        QTest::newRow("unknown receipt status") << false << "archived" << 100.0 << QStringList{};
        QTest::newRow("returned return") << true << "returned" << 100.0 << QStringList{};
        QTest::newRow("cancelled return") << true << "cancelled" << 0.0 << QStringList{};
        // A return never offers a receipt's buttons, whatever its status says.
        QTest::newRow("return marked confirmed") << true << "confirmed" << 100.0 << QStringList{};
    }
    void actionsByModeAndStatus()
    {
        QFETCH(bool, isReturn);
        QFETCH(QString, status);
        QFETCH(double, due);
        QFETCH(QStringList, keys);
        QStringList got;
        // Only the keys are collected, and the list comparison below also checks their order, so
        // reordering the buttons fails this test.
        for (const PurchaseActionDef &a : purchaseActions(isReturn ? PurchaseDocMode::purchaseReturn : PurchaseDocMode::purchaseIn, status, due))
            got << a.key;
        QCOMPARE(got, keys);
    }

    void defaultsAndLabels()
    {
        QCOMPARE(purchaseDefaultStatuses(PurchaseDocMode::purchaseIn), (QStringList{"draft", "confirmed", "received"}));
        QCOMPARE(purchaseDefaultStatuses(PurchaseDocMode::purchaseReturn), (QStringList{"draft", "returned"}));
        QCOMPARE(purchaseStatusLabel(PurchaseDocMode::purchaseIn, QStringLiteral("cancelled")), QStringLiteral("Đã hủy"));
        // "received" is a receipt's status and has no label among the returns, so the raw key
        // comes back instead of an empty text.
        QCOMPARE(purchaseStatusLabel(PurchaseDocMode::purchaseReturn, QStringLiteral("received")), QStringLiteral("received"));
        // The same call as above now has to give the English label, so the label must be looked up
        // at each call and not kept from the first one.
        L10n::setLocale(QStringLiteral("en"));
        QCOMPARE(purchaseStatusLabel(PurchaseDocMode::purchaseIn, QStringLiteral("cancelled")), QStringLiteral("Voided"));
    }

    // Server instants (UTC) against the store's day: 00:00 at the store is 17:00 UTC the day before.
    void timeRangeAtBusinessDayEdges_data()
    {
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<bool>("passes");
        // 17:00 UTC on the 14th plus 7 hours is 00:00 on the 15th, the first instant of the
        // store's today, and it counts. One minute earlier is 23:59 on the 14th and falls out.
        QTest::newRow("today: 00:00 today") << "today" << "2026-06-14T17:00:00Z" << true;
        QTest::newRow("today: 23:59 yesterday") << "today" << "2026-06-14T16:59:00Z" << false;
        // "today" has a lower bound only: a document dated five days ahead still passes, so one
        // stamped by a fast clock is not hidden.
        QTest::newRow("today: later than now") << "today" << "2026-06-20T03:00:00Z" << true;
        // Today is one of the seven days: 15 June minus 6 is 9 June, whose 00:00 at the store is
        // 17:00 UTC on the 8th.
        QTest::newRow("7d: six days ago 00:00") << "7d" << "2026-06-08T17:00:00Z" << true;
        QTest::newRow("7d: seven days ago 23:59") << "7d" << "2026-06-08T16:59:00Z" << false;
        // The UTC date is still in May, but at the store it is 00:10 on 1 June. Comparing months
        // without shifting to store time first would drop this document.
        QTest::newRow("month: 00:10 on the 1st") << "month" << "2026-05-31T17:10:00Z" << true;
        QTest::newRow("month: 23:30 on the last of May") << "month" << "2026-05-31T16:30:00Z" << false;
        // The year has to match as well as the month.
        QTest::newRow("month: same month last year") << "month" << "2025-06-10T03:00:00Z" << false;
        QTest::newRow("all: years ago") << "all" << "2019-01-01T00:00:00Z" << true;
        QTest::newRow("unreadable time passes") << "today" << "hôm qua" << true;
        QTest::newRow("missing time passes") << "month" << "" << true;
        // The end day is included whole: this is 23:59:59 on 15 June at the store, and one second
        // later, in the next row, is already the 16th.
        QTest::newRow("custom: last second of the end day") << "custom" << "2026-06-15T16:59:59Z" << true;
        QTest::newRow("custom: the day after the end") << "custom" << "2026-06-15T17:00:00Z" << false;
        QTest::newRow("custom: first minute of the start day") << "custom" << "2026-06-09T17:00:00Z" << true;
        QTest::newRow("custom: before the start day") << "custom" << "2026-06-09T16:59:00Z" << false;
    }
    void timeRangeAtBusinessDayEdges()
    {
        QFETCH(QString, range);
        QFETCH(QString, createdAt);
        QFETCH(bool, passes);
        // The bytes need a named variable because docAt takes a bare pointer, which must stay
        // valid until the JSON has copied the text.
        const QByteArray at = createdAt.toUtf8();
        // Every row gets this range, 10 to 15 June, but it may count only under "custom": the
        // "today" row dated 20 June lies outside it and must still pass.
        const std::optional<PurchaseDateRange> custom = PurchaseDateRange{QDate(2026, 6, 10), QDate(2026, 6, 15)};
        QCOMPARE(purchaseInTimeRange(docAt(createdAt.isEmpty() ? nullptr : at.constData()), range, custom, storeNow()), passes);
    }
    void customWithoutRangePassesAll()
    {
        // With "custom" chosen but no dates picked yet, nothing is filtered out.
        QVERIFY(purchaseInTimeRange(docAt("2020-01-01T00:00:00Z"), QStringLiteral("custom"), std::nullopt, storeNow()));
    }

    void paymentBody_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("method");
        // An empty body means that the input must give no payment at all.
        QTest::addColumn<QByteArray>("body");
        // Dots are dropped as thousands separators, so "1.500.000" becomes 1500000, while the
        // comma in "1,5" further down is the decimal mark and gives 1.5.
        QTest::newRow("dots as thousands") << "1.500.000" << "direct" << "transfer"
                                           << QByteArray(R"({"amount":1500000,"source":"direct","method":"transfer","note":"ghi chú"})");
        QTest::newRow("blanks and đ") << "1 500 000đ" << "direct" << "cash"
                                      << QByteArray(R"({"amount":1500000,"source":"direct","method":"cash","note":"ghi chú"})");
        QTest::newRow("comma as decimal") << "1,5" << "direct" << "cash"
                                          << QByteArray(R"({"amount":1.5,"source":"direct","method":"cash","note":"ghi chú"})");
        // The drawer source overrides the chosen method: "transfer" goes in and "cash" comes out.
        QTest::newRow("drawer is always cash") << "200000" << "drawer" << "transfer"
                                               << QByteArray(R"({"amount":200000,"source":"drawer","method":"cash","note":"ghi chú"})");
        QTest::newRow("no digits") << "abc" << "direct" << "cash" << QByteArray();
        QTest::newRow("empty") << "" << "direct" << "cash" << QByteArray();
        QTest::newRow("zero") << "0" << "direct" << "cash" << QByteArray();
        // The minus sign must not be dropped along with the other non-digits, which would turn
        // this into a payment of 5000.
        QTest::newRow("negative") << "-5000" << "direct" << "cash" << QByteArray();
    }
    void paymentBody()
    {
        QFETCH(QString, amount);
        QFETCH(QString, source);
        QFETCH(QString, method);
        QFETCH(QByteArray, body);
        // The note is passed with blanks around it; the expected bodies hold it trimmed.
        const std::optional<Json> made = purchasePaymentBody(amount, source, method, QStringLiteral("  ghi chú "));
        QCOMPARE(made.has_value(), !body.isEmpty());
        // The body is compared as text, so key order and number form count too: 1500000 must not
        // turn into 1500000.0.
        if (made)
            QCOMPARE(QByteArray::fromStdString(made->dump()), body);
    }

    void returnFromReceipt()
    {
        // Of the five entries only "a" and "c" can be returned: "b" has received nothing, the
        // adhoc line is left out although 3 were received, and the last entry is no object and is
        // skipped.
        const Json receipt = Json::parse(R"({"code":"PN000003","supplier_id":"sup-1","warehouse_id":"wh-sala","lines":[
            {"item_type":"sku","item_id":"a","name":"A","unit":"gói","unit_cost":52000,"qty":5,"received_qty":5,"lot_no":"L1"},
            {"item_type":"sku","item_id":"b","name":"B","unit":"lon","unit_cost":9000,"qty":24,"received_qty":0},
            {"item_type":"adhoc","item_id":"","name":"Đá","unit":"bao","unit_cost":15000,"qty":3,"received_qty":3},
            {"item_type":"inventory","item_id":"c","name":"C","unit":"kg","unit_cost":1,"received_qty":"2.5"},
            "not a line"]})");
        const std::optional<Json> ret = purchaseReturnFromReceipt(receipt);
        QVERIFY(ret);
        // The returned qty is taken from received_qty, as "c" shows: it has no qty of its own, and
        // its "2.5" stays a string. The lot number of "a" is not carried over.
        QCOMPARE(QByteArray::fromStdString(ret->dump()),
                 QByteArray(R"({"supplier_id":"sup-1","warehouse_id":"wh-sala","note":"Trả hàng từ phiếu PN000003","lines":[)"
                            R"({"item_type":"sku","item_id":"a","name":"A","unit":"gói","unit_cost":52000,"qty":5},)"
                            R"({"item_type":"inventory","item_id":"c","name":"C","unit":"kg","unit_cost":1,"qty":"2.5"}]})"));
        // When no line can be returned there is no value, not a return with empty lines. Lines
        // that are not an array, as below, end the same way and do not throw.
        QVERIFY(!purchaseReturnFromReceipt(Json::parse(R"({"lines":[{"item_type":"adhoc","received_qty":3}]})")));
        QVERIFY(!purchaseReturnFromReceipt(Json::parse(R"({"lines":"none"})")));
    }

    void creatorsSortedByCharacterCode()
    {
        // "Bình" appears twice but is listed once, and the empty and missing names give no entry.
        const QList<Json> docs{Json::parse(R"({"created_by":"Ánh"})"), Json::parse(R"({"created_by":"Bình"})"),
                               Json::parse(R"({"created_by":"An"})"), Json::parse(R"({"created_by":"Bình"})"),
                               Json::parse(R"({"created_by":""})"), Json::parse(R"({})")};
        // "Á" (U+00C1) sorts after "B" by code, unlike by any language's rules.
        QCOMPARE(purchaseCreators(docs), (QStringList{"An", "Bình", "Ánh"}));
    }

    void exportRows()
    {
        L10n::setLocale(QStringLiteral("en"));
        const QList<Json> docs{Json::parse(R"({"code":"PN1","created_at":"2026-06-14T17:05:00Z","supplier_name":"NCC",)"
                                           R"("total":1500000,"vat_amount":"120000.5","status":"cancelled","created_by":"Nam","note":"n"})"),
                               Json::parse(R"({"created_at":"bad","total":"x","status":"weird"})")};
        const QList<QStringList> rows = purchaseExportRows(PurchaseDocMode::purchaseIn, docs);
        // The rows are already built in English; the heading checked below is expected in
        // Vietnamese.
        L10n::setLocale(QStringLiteral("vi"));
        // 17:05 UTC on the 14th is written as 00:05 on the 15th, the store's time. Amounts are
        // plain digits without grouping, whether they came as a number or as a string.
        QCOMPARE(rows.at(0), (QStringList{"PN1", "15/06/2026 00:05", "NCC", "1500000", "120000.5", "Voided", "Nam", "n"}));
        // Bad values do not stop the export: an unreadable time and an unknown status are written
        // as they came, a total that is no number and a missing VAT become "0", and missing texts
        // stay empty.
        QCOMPARE(rows.at(1), (QStringList{"", "bad", "", "0", "0", "weird", "", ""}));
        QCOMPARE(purchaseExportHeaders(PurchaseDocMode::purchaseReturn).at(4), QStringLiteral("VAT hoàn lại"));
        QCOMPARE(purchaseExportFileName(PurchaseDocMode::purchaseReturn), QStringLiteral("TraHangNhap.xlsx"));
    }
};

QTEST_GUILESS_MAIN(TestPurchaseDocRules)
#include "tst_purchase_doc_rules.moc"
