// ctest-label: unit
// ctest-env: TZ=Asia/Ho_Chi_Minh
// The rules behind the shift dialog and the cash drawer dialogs: counting by banknote, report and
// drawer entry texts, failure texts, idempotency keys, UTC times, and the payout and reimbursement
// checks and bodies.
#include "l10n.h"
#include "shift_rules.h"

#include <QRegularExpression>
#include <QtTest/QTest>

namespace {

// For JSON literals written in the tests; a bare value such as a quoted string or a number is
// accepted as well as an object.
Json js(const char *text) { return Json::parse(text); }
// Bodies are compared as text, so the order of the keys has to match as well as their values.
QString dump(const Json &v) { return qstr(v.dump()); }

// Highest note first. countCash writes its counts in the order of this list, so reordering it
// changes the text expected in countsAndTotal.
const QList<qint64> kDefaults{500000, 200000, 100000, 50000, 20000, 10000, 5000, 2000, 1000};

} // namespace

// The tests call ShiftRules directly with plain values, so no sandbox or sign-in is needed. The
// locale is the one state they share.
class TestShiftRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // failureTexts and times switch the language; without this reset, later tests would compare
    // Vietnamese texts against another locale.
    void cleanup() { L10n::setLocale(QStringLiteral("vi")); }

    // 2 of 500000 and 3 of 10000: every denomination in the object, in order, zeros included.
    void countsAndTotal()
    {
        // Blanks around a count are ignored, so " 3 " is 3. The 7000 entry is left out because
        // only listed denominations count; with it the total would be 1093000 instead of 1030000.
        QHash<qint64, QString> texts{{500000, QStringLiteral("2")}, {10000, QStringLiteral(" 3 ")},
                                     {7000, QStringLiteral("9")}}; // not a denomination any more
        const ShiftRules::CashCount c = ShiftRules::countCash(kDefaults, texts);
        QCOMPARE(c.total, qint64(1030000));
        QCOMPARE(ShiftRules::money(double(c.total)), QStringLiteral("1.030.000đ"));
        // Denominations without a text are written as 0 rather than omitted, and 7000 does not
        // appear.
        QCOMPARE(dump(c.counts), QStringLiteral(R"({"500000":2,"200000":0,"100000":0,"50000":0,"20000":0,)"
                                                R"("10000":3,"5000":0,"2000":0,"1000":0})"));
    }

    // Text that is not entirely a whole number counts as 0 instead of raising an error: "1a" does
    // not become 1, and the twenty-digit number, too large for qint64, does not become some other
    // value.
    void countOf_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("count");
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("blanks around") << " 12 " << qint64(12);
        QTest::newRow("letters") << "1a" << qint64(0);
        QTest::newRow("leading zeros") << "007" << qint64(7);
        QTest::newRow("too long for a number") << "99999999999999999999" << qint64(0);
    }
    void countOf()
    {
        QFETCH(QString, text);
        QFETCH(qint64, count);
        QCOMPARE(ShiftRules::countOf(text), count);
    }

    // 999999999999999 × 500000 is about 5 × 10^20, beyond the qint64 limit of about 9.2 × 10^18.
    // The total must stop at that limit, as a wrapped one could look like a small or negative
    // amount.
    void hugeCountDoesNotWrap()
    {
        const auto c = ShiftRules::countCash({500000}, {{500000, QStringLiteral("999999999999999")}});
        QCOMPARE(c.total, std::numeric_limits<qint64>::max());
    }

    // Two keys, card and pos_card, share one label. An unknown key is returned unchanged, so a new
    // payment method still shows something in the report.
    void methodLabels_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::newRow("cash") << "cash" << "Tiền mặt";
        QTest::newRow("card") << "card" << "Máy POS";
        QTest::newRow("pos card") << "pos_card" << "Máy POS";
        QTest::newRow("wallet") << "momo" << "MoMo";
        QTest::newRow("transfer") << "bank_transfer" << "Chuyển khoản";
        QTest::newRow("unknown shows its key") << "grab" << "grab";
    }
    void methodLabels()
    {
        QFETCH(QString, key);
        QFETCH(QString, label);
        QCOMPARE(ShiftRules::methodLabel(key), label);
    }

    // Amounts may arrive as numbers or as numeric strings; null and unreadable text count as 0.
    // money() rounds to whole đồng, with 2.5 going up to 3. A time is shown in local time, so
    // 01:30Z becomes 08:30; text that is no date is shown as it came, and null gives an empty
    // text.
    void reportValues()
    {
        QCOMPARE(ShiftRules::money(ShiftRules::num(js(R"("20000")"))), QStringLiteral("20.000đ"));
        QCOMPARE(ShiftRules::money(ShiftRules::num(Json())), QStringLiteral("0đ"));
        QCOMPARE(ShiftRules::money(ShiftRules::num(js(R"("n/a")"))), QStringLiteral("0đ"));
        QCOMPARE(ShiftRules::money(2.5), QStringLiteral("3đ"));
        QCOMPARE(ShiftRules::dateTime(js(R"("2026-03-02T01:30:00Z")")), QStringLiteral("02/03/2026 08:30"));
        QCOMPARE(ShiftRules::dateTime(js(R"("hôm qua")")), QStringLiteral("hôm qua"));
        QCOMPARE(ShiftRules::dateTime(Json()), QString());
    }

    // The detail joins only the parts that have text, so an empty counterparty leaves no stray
    // separator. The meta line keeps its separator even when both sides are empty, which is why
    // the last row expects " · ". Only the kind "expense" counts as a payout; the unknown "refill"
    // takes the reimbursement wording, and its null amount shows as 0đ.
    void drawerEntries_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<bool>("expense");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("meta");
        QTest::newRow("payout")
            << QByteArray(R"({"kind":"expense","amount":50000,"counterparty":"Chợ Bến Thành","reason":"Mua đá",
                             "note":"gấp","occurred_at":"2026-03-02T01:30:05Z","actor_name":"Lan"})")
            << true << "Chi 50.000đ" << "Chợ Bến Thành · Mua đá · gấp" << "08:30:05 · Lan";
        QTest::newRow("reimbursement of a payout")
            << QByteArray(R"({"kind":"reimbursement","amount":"20000","counterparty":"","reason":"Hoàn chi",
                             "linked_expense_title":"Mua đá","occurred_at":"2026-03-02T02:00:00Z","actor_name":"Hoa"})")
            << false << "Hoàn chi 20.000đ" << "Hoàn chi · Hoàn cho: Mua đá" << "09:00:00 · Hoa";
        QTest::newRow("any other kind, nothing to say")
            << QByteArray(R"({"kind":"refill","amount":null})") << false << "Hoàn chi 0đ" << "" << " · ";
    }
    void drawerEntries()
    {
        QFETCH(QByteArray, entry);
        QFETCH(bool, expense);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        QFETCH(QString, meta);
        // The entry goes through parseJson as raw bytes, and the times expected in meta depend on
        // the UTC+7 zone set for this test: 01:30:05Z reads 08:30:05.
        const auto e = ShiftRules::drawerEntry(parseJson(entry));
        QCOMPARE(e.expense, expense);
        QCOMPARE(e.title, title);
        QCOMPARE(e.detail, detail);
        QCOMPARE(e.meta, meta);
    }

    // Only the first "Exception: " is cut out, wherever it stands, so a second one stays in the
    // text. A compliance refusal is recognised by either of two marks: the upper-case name,
    // matched case-sensitively, or the phrase about unsent invoices.
    void failureTexts()
    {
        QCOMPARE(ShiftRules::failureText(QStringLiteral("Exception: Két không đủ")), QStringLiteral("Két không đủ"));
        QCOMPARE(ShiftRules::failureText(QStringLiteral("A Exception: B Exception: C")),
                 QStringLiteral("A B Exception: C"));
        QVERIFY(ShiftRules::isComplianceRefusal(QStringLiteral("Còn 2 hóa đơn chưa gửi được lên MISA.")));
        QVERIFY(ShiftRules::isComplianceRefusal(QStringLiteral("Lỗi MISA")));
        QVERIFY(!ShiftRules::isComplianceRefusal(QStringLiteral("lỗi misa")));
        QVERIFY(!ShiftRules::isComplianceRefusal(QStringLiteral("Chưa có ca đang mở")));
        // The phrase is looked for in the current language.
        L10n::setLocale(QStringLiteral("en"));
        QVERIFY(!ShiftRules::isComplianceRefusal(QStringLiteral("Còn 2 hóa đơn chưa gửi")));
        // The phrase is built with t() so that the check follows the English translation without
        // repeating its wording here.
        QVERIFY(ShiftRules::isComplianceRefusal(QStringLiteral("2 ") + t(QStringLiteral("hóa đơn chưa"))));
    }

    // With all three parts given, the key is exactly prefix, number, underscore, number. With the
    // prefix alone, the other two are generated: sixteen digits, then a number that does not start
    // with 0.
    void idempotencyKeys()
    {
        QCOMPARE(ShiftRules::idempotencyKey(QStringLiteral("cr_"), 1772419445678901, 42),
                 QStringLiteral("cr_1772419445678901_42"));
        const QString a = ShiftRules::idempotencyKey(QStringLiteral("ce_"));
        const QString b = ShiftRules::idempotencyKey(QStringLiteral("ce_"));
        static const QRegularExpression shape(QStringLiteral("^ce_\\d{16}_[1-9]\\d*$"));
        QVERIFY2(shape.match(a).hasMatch(), qPrintable(a));
        // Two keys made one right after the other must differ, or two separate payouts could pass
        // for a repeat of the same one.
        QVERIFY(a != b);
    }

    // A QDateTime built without a zone is local time, so the expected values hold only at UTC+7:
    // 10:04:05.678 becomes 03:04:05.678Z, and midnight on 2 March falls on 1 March in UTC.
    // Milliseconds are written even when they are zero.
    void times()
    {
        const QDateTime local(QDate(2026, 3, 2), QTime(10, 4, 5, 678));
        QCOMPARE(ShiftRules::isoUtc(local), QStringLiteral("2026-03-02T03:04:05.678Z"));
        QCOMPARE(ShiftRules::isoUtc(QDateTime(QDate(2026, 3, 2), QTime(0, 0))), QStringLiteral("2026-03-01T17:00:00.000Z"));
        QCOMPARE(ShiftRules::localDateTime(local), QStringLiteral("02/03/2026 10:04"));
        QCOMPARE(ShiftRules::localDayTime(local), QStringLiteral("02/03 10:04"));
        // Chinese puts year, month and day in a different order, so the locale changes the whole
        // pattern and not just the separators.
        L10n::setLocale(QStringLiteral("zh"));
        QCOMPARE(ShiftRules::localDateTime(local), QStringLiteral("2026年03月02日 10:04"));
        QCOMPARE(ShiftRules::localDayTime(local), QStringLiteral("03月02日 10:04"));
    }

    // Amount, payee, reason: only the first failing check is reported.
    void payoutChecks_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("payee");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("error");
        QTest::newRow("zero amount first") << "0" << "" << "" << "Nhập số tiền chi";
        // A blank amount is treated like 0, while blanks around a real number do no harm, as the
        // "complete" row shows.
        QTest::newRow("empty amount") << " " << "Chợ" << "Đá" << "Nhập số tiền chi";
        QTest::newRow("blank payee") << "50000" << "  " << "" << "Nhập bên nhận tiền / NCC";
        // A tab is blank too, so a reason made only of whitespace is refused.
        QTest::newRow("blank reason") << "50000" << "Chợ" << "\t" << "Nhập lý do chi";
        QTest::newRow("complete") << " 50000 " << "Chợ" << "Đá" << "";
    }
    void payoutChecks()
    {
        QFETCH(QString, amount);
        QFETCH(QString, payee);
        QFETCH(QString, reason);
        QFETCH(QString, error);
        ShiftRules::PayoutInput in;
        in.amount = amount;
        in.payee = payee;
        in.reason = reason;
        // An empty optional means the input passed; it is turned into an empty text so that it can
        // be compared with the table's error column.
        QCOMPARE(ShiftRules::payoutError(in).value_or(QString()), error);
    }

    // Texts are trimmed, so the blank note becomes "", and the amount is sent as a number although
    // it was typed as text. Product and invoice image are not set here and still appear as empty
    // strings: the body keeps all its keys.
    void payoutBody()
    {
        ShiftRules::PayoutInput in;
        in.amount = QStringLiteral(" 50000 ");
        in.occurredAt = QDateTime(QDate(2026, 3, 2), QTime(10, 4, 5, 678));
        in.payee = QStringLiteral(" Chợ ");
        in.reason = QStringLiteral("Mua đá ");
        in.note = QStringLiteral("  ");
        in.idempotencyKey = QStringLiteral("ce_1_2");
        QCOMPARE(dump(ShiftRules::payoutBody(in)),
                 QStringLiteral(R"({"amount":50000,"occurred_at":"2026-03-02T03:04:05.678Z","counterparty":"Chợ",)"
                                R"("reason":"Mua đá","product":"","invoice_image":"","note":"","idempotency_key":"ce_1_2"})"));
    }

    // Counting more than is due is refused only when payouts are chosen: 200000 against 150000 +
    // 30000 = 180000 fails, while exactly 180000 passes. The reversed ids in the second row show
    // that their order does not matter. A count of 0 has its own error.
    void reimbursementChecks_data()
    {
        QTest::addColumn<qint64>("counted");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<double>("due");
        QTest::addColumn<QString>("error");
        QTest::newRow("more than the chosen payouts")
            << qint64(200000) << QStringList{"e1", "e2"} << 180000.0 << "Tiền thực nhận lớn hơn số phải hoàn của các khoản đã chọn";
        QTest::newRow("exactly due") << qint64(180000) << QStringList{"e2", "e1"} << 180000.0 << "";
        QTest::newRow("nothing chosen takes any amount") << qint64(200000) << QStringList{} << 0.0 << "";
        QTest::newRow("nothing counted") << qint64(0) << QStringList{"e1"} << 150000.0 << "Vui lòng kiểm đếm số tiền thực nhận";
    }
    void reimbursementChecks()
    {
        QFETCH(qint64, counted);
        QFETCH(QStringList, chosen);
        QFETCH(double, due);
        QFETCH(QString, error);
        // The outstanding amount of e2 is a string on purpose, since both forms must add up. No
        // row chooses e3, so its 70000 must stay out of the sum due.
        const QList<Json> payouts{js(R"({"id":"e1","outstanding_amount":150000})"),
                                  js(R"({"id":"e2","outstanding_amount":"30000"})"),
                                  js(R"({"id":"e3","outstanding_amount":70000})")};
        const auto f = ShiftRules::reimbursementFigures(counted, payouts, chosen, 500000);
        QCOMPARE(f.due, due);
        // 500000 is the drawer before the money goes in, so a count of 200000 gives 700000.
        QCOMPARE(f.after, 500000.0 + double(counted)); // whatever is chosen
        // The flag tells "nothing chosen" apart from a due of 0; without it, the third row's
        // 200000 would be refused as more than 0.
        QCOMPARE(ShiftRules::reimbursementError(f, !chosen.isEmpty()).value_or(QString()), error);
    }

    // The ids keep the order they were given in, B before A, and are not sorted. 07:00 local time
    // becomes 00:00Z, the counterparty is trimmed, and a null note is sent as "" rather than as
    // null.
    void reimbursementBody()
    {
        const Json body = ShiftRules::reimbursementBody(20000, QDateTime(QDate(2026, 3, 2), QTime(7, 0)), QStringLiteral(" Kế toán "),
                                                        QString(), {QStringLiteral("B"), QStringLiteral("A")},
                                                        QStringLiteral("cr_1_2"));
        QCOMPARE(dump(body), QStringLiteral(R"({"amount":20000,"occurred_at":"2026-03-02T00:00:00.000Z","counterparty":"Kế toán",)"
                                            R"("note":"","reimburses_entry_ids":["B","A"],"idempotency_key":"cr_1_2"})"));
    }
};

// These rules need no window, so only a core application is created and the test can run without a
// display.
QTEST_GUILESS_MAIN(TestShiftRules)
#include "tst_shift_rules.moc"
