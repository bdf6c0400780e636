// ctest-label: unit
// The checkout's rules without a server: the payment methods read from the configuration, the switch
// of a covering line to another method, the amounts, the default card reference, the forced-print rule,
// and the typed amounts of the manual discount and line price dialogs.
#include "checkout_rules.h"
#include "l10n.h"
#include "line_price_dialog_state.h"
#include "manual_discount_dialog_state.h"
#include "support/json_test_util.h"

#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

using testjson::js;

// Flattens each method to key/label/kind so that one string comparison checks the content, the
// count and the order together. An empty list gives an empty string.
QString checkoutRulesMethodKeys(const QList<CheckoutPayMethod> &methods)
{
    QStringList out;
    for (const CheckoutPayMethod &m : methods)
        out << m.key + QLatin1Char('/') + m.label + QLatin1Char('/') + m.kind;
    return out.join(QStringLiteral(", "));
}

// Sets the method, amount and reference only; a test that needs a bank transaction sets bankTxId
// itself. The method is read as Latin-1 and so must be a plain ASCII key, while the reference may
// hold UTF-8.
PaymentLine checkoutRulesLine(const char *method, double amount, const char *reference = "")
{
    PaymentLine line;
    line.method = QString::fromLatin1(method);
    line.amount = amount;
    line.reference = QString::fromUtf8(reference);
    return line;
}

// Renders each line as method=amount/reference. A line without a reference ends in a bare slash,
// so "bank=80000/" also proves that an old reference was dropped. bankTxId is not part of the
// text.
QString checkoutRulesLinesText(const QList<PaymentLine> &lines)
{
    QStringList out;
    // QString::number writes a double with six significant digits: 80000 prints as it stands, but
    // an amount of a million or more would come out in exponent form, so the rows stay below that.
    for (const PaymentLine &l : lines)
        out << l.method + QLatin1Char('=') + QString::number(l.amount) + QLatin1Char('/') + l.reference;
    return out.join(QStringLiteral(", "));
}

// What the rules must return when the configuration yields no usable method. It is compared as a
// whole, so the order of the four counts too.
const QString kDefaults = QStringLiteral("cash/Tiền mặt/cash, bank/Chuyển khoản/qr, visa/Visa/pos, voucher/Voucher/voucher");

} // namespace

// Qt Test runs each slot once per row of the slot with the same name plus "_data"; the names and
// types in QFETCH must match the addColumn calls, or the run aborts. The locale set through L10n
// outlives a slot, so a slot that changes it has to put Vietnamese back for the dialog tests
// further down.
class TestCheckoutRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The first five rows leave no usable method and must give the defaults. The last three keep
    // at least one entry and must give exactly what was configured, with no default mixed in.
    void methodList_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no payment section") << R"({})" << kDefaults;
        QTest::newRow("payment not a map") << R"({"payment":[1,2]})" << kDefaults;
        QTest::newRow("methods not a list") << R"({"payment":{"methods":{"key":"cash"}}})" << kDefaults;
        QTest::newRow("empty list") << R"({"payment":{"methods":[]}})" << kDefaults;
        // The text "off" disables an entry just as false does. With both entries gone the result
        // is the same as for an empty list.
        QTest::newRow("all disabled") << R"({"payment":{"methods":[{"key":"cash","enabled":false},)"
                                         R"({"key":"bank","enabled":"off"}]}})"
                                      << kDefaults;
        // The text and the number in the list are skipped without spoiling the rest, and the one
        // map left replaces the defaults instead of joining them.
        QTest::newRow("only maps count")
            << R"({"payment":{"methods":["cash",3,{"key":"momo","label":"MoMo","kind":"wallet"}]}})"
            << QStringLiteral("momo/MoMo/wallet");
        // On are true, 1, "1", "yes", "ON" in capitals, and a key that is absent; off are 0, "no"
        // and null. Null and absent therefore differ: h drops out while i stays. None of the
        // entries has a label or kind, so each shows its key and "other".
        QTest::newRow("enabled read as retail flags")
            << R"({"payment":{"methods":[{"key":"a","enabled":true},{"key":"b","enabled":1},)"
               R"({"key":"c","enabled":"1"},{"key":"d","enabled":"yes"},{"key":"e","enabled":"ON"},)"
               R"({"key":"f","enabled":0},{"key":"g","enabled":"no"},{"key":"h","enabled":null},)"
               R"({"key":"i"}]}})"
            << QStringLiteral("a/a/other, b/b/other, c/c/other, d/d/other, e/e/other, i/i/other");
        // An empty label falls back to the key. A missing kind becomes "other" even for "cash", so
        // the kind is not derived from the key. Visa stays ahead of cash because the configured
        // order wins over that of the defaults.
        QTest::newRow("label and kind fallbacks, order kept")
            << R"({"payment":{"methods":[{"key":"visa","label":"","kind":"pos"},{"key":"cash","label":"Tiền"}]}})"
            << QStringLiteral("visa/visa/pos, cash/Tiền/other");
    }
    void methodList()
    {
        QFETCH(QString, config);
        QFETCH(QString, expected);
        // The bytes from toUtf8() are a temporary that lives until the end of this full
        // expression, so the pointer stays valid while js() reads it. Keeping the pointer in a
        // variable first would leave it dangling.
        QCOMPARE(checkoutRulesMethodKeys(CheckoutRules::methods(js(config.toUtf8().constData()))), expected);
    }

    // The store's method names are Vietnamese: in another language the codes the app knows read in
    // that language (chips and payment lines alike); a code it does not know keeps the store's name.
    void methodLabelsFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        // The label may itself hold a slash: "visa/Visa/Mastercard" is the key "visa" with the
        // label "Visa/Mastercard". "points" has no translation and keeps the store's words, and
        // "blank" has no label at all and shows its key.
        QTest::newRow("en") << "en"
                            << QStringLiteral("cash/Cash, bank/Bank transfer, bank_transfer/Bank transfer, "
                                              "qr/QR bank transfer, pos_card/Card, visa/Visa/Mastercard, "
                                              "voucher/Gift voucher, momo/MoMo, points/Điểm thưởng, blank/blank");
        QTest::newRow("zh") << "zh"
                            << QStringLiteral("cash/现金, bank/银行转账, bank_transfer/银行转账, qr/二维码转账, "
                                              "pos_card/银行卡, visa/Visa/万事达卡, voucher/礼品券, momo/MoMo, "
                                              "points/Điểm thưởng, blank/blank");
        // In Vietnamese the configured label wins even for a known code: cash reads "Tiền mặt
        // quầy", not the default "Tiền mặt".
        QTest::newRow("vi keeps the store's names")
            << "vi"
            << QStringLiteral("cash/Tiền mặt quầy, bank/Chuyển khoản, bank_transfer/CK, qr/QR, pos_card/Quẹt thẻ, "
                              "visa/Thẻ Visa/Master, voucher/Phiếu quà tặng, momo/MoMo, points/Điểm thưởng, "
                              "blank/blank");
    }
    void methodLabelsFollowTheLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        // Mixes codes that have a translation, codes that have none (momo, points) and one with an
        // empty label, so each way of choosing a label is met in every locale.
        const Json config = js(R"({"payment":{"methods":[{"key":"cash","label":"Tiền mặt quầy"},)"
                               R"({"key":"bank","label":"Chuyển khoản"},{"key":"bank_transfer","label":"CK"},)"
                               R"({"key":"qr","label":"QR"},{"key":"pos_card","label":"Quẹt thẻ"},)"
                               R"({"key":"visa","label":"Thẻ Visa/Master"},{"key":"voucher","label":"Phiếu quà tặng"},)"
                               R"({"key":"momo","label":"MoMo"},{"key":"points","label":"Điểm thưởng"},)"
                               R"({"key":"blank","label":""}]}})");
        // Must come before methods() is called, because the labels are read from its result while
        // this locale is in force.
        L10n::setLocale(locale);
        QStringList labels;
        for (const CheckoutPayMethod &m : CheckoutRules::methods(config))
            labels << m.key + QLatin1Char('/') + m.label;
        // Restored before the comparison, since a failing QCOMPARE returns from the slot at once.
        // Placed after it, one failed row would leave English or Chinese in force for the later
        // tests that expect Vietnamese texts.
        L10n::setLocale(QStringLiteral("vi"));
        QCOMPARE(labels.join(QStringLiteral(", ")), expected);
    }

    // Two separate rules share these rows: whether a method is paid by QR depends on its key or
    // its kind, while the icon is looked up by the key alone.
    void qrMethods_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("qr");
        QTest::addColumn<QString>("icon");
        // The key is enough here: "bank" counts as QR although its kind says "other".
        QTest::newRow("bank key, other kind") << "bank" << "other" << true << "qrcode";
        QTest::newRow("zalopay key") << "zalopay" << "other" << true << "qrcode";
        // Here the kind decides. The key has no icon of its own, so the method is a QR method and
        // still gets the general circle; "vietqr" in the next row behaves the same way.
        QTest::newRow("wallet kind") << "shopeepay" << "wallet" << true << "circle";
        QTest::newRow("qr kind") << "vietqr" << "qr" << true << "circle";
        QTest::newRow("cash") << "cash" << "cash" << false << "banknote";
        QTest::newRow("card") << "pos_card" << "pos" << false << "card";
        QTest::newRow("voucher") << "voucher" << "voucher" << false << "ticket";
        QTest::newRow("unknown") << "points" << "other" << false << "circle";
    }
    void qrMethods()
    {
        QFETCH(QString, key);
        QFETCH(QString, kind);
        QFETCH(bool, qr);
        QFETCH(QString, icon);
        CheckoutPayMethod m;
        m.key = key;
        m.kind = kind;
        QCOMPARE(CheckoutRules::isQrMethod(m), qr);
        QCOMPARE(CheckoutRules::methodIcon(key), icon);
    }

    // One cash line covering the bill becomes one line of the new method for exactly the amount due;
    // anything else stays as it is.
    void methodSwitch_data()
    {
        // The amount due is 80000 in every row; it is passed in methodSwitch() and is not a
        // column.
        QTest::addColumn<QList<PaymentLine>>("lines");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("expected");
        // Used by two rows. Switching to bank drops both the 20000 above the due and the reference
        // "x"; tapping cash again must keep both.
        const QList<PaymentLine> overpaid{checkoutRulesLine("cash", 100000, "x")};
        QTest::newRow("cash over the due -> bank for the due") << overpaid << "cash" << "bank" << "bank=80000/";
        QTest::newRow("cash exactly the due") << QList<PaymentLine>{checkoutRulesLine("cash", 80000)} << "cash"
                                              << "bank" << "bank=80000/";
        QTest::newRow("cash below the due stays") << QList<PaymentLine>{checkoutRulesLine("cash", 50000)} << "cash"
                                                  << "bank" << "cash=50000/";
        // Together the lines make 100000, more than the 80000 due, yet nothing switches: the rule
        // asks for one single covering line, not for a covering sum.
        QTest::newRow("two lines stay")
            << QList<PaymentLine>{checkoutRulesLine("cash", 50000), checkoutRulesLine("cash", 50000)} << "cash"
            << "bank" << "cash=50000/, cash=50000/";
        QTest::newRow("same method tapped again") << overpaid << "cash" << "cash" << "cash=100000/x";
        // The 90000 would cover the due, but the line is not of the method being left (cash), so
        // it is not touched.
        QTest::newRow("line of another method stays") << QList<PaymentLine>{checkoutRulesLine("visa", 90000)}
                                                      << "cash" << "bank" << "visa=90000/";
        QTest::newRow("no lines") << QList<PaymentLine>{} << "cash" << "bank" << "";
        // This line is alone, of the method being left, and exactly the due, so only its bank
        // transaction keeps it from turning into cash. Both the reference and bankTxId name the
        // transaction; the row does not tell which of the two decides.
        PaymentLine confirmed = checkoutRulesLine("bank", 80000, "bank_tx:vcb:tx-9");
        confirmed.bankTxId = QStringLiteral("tx-9");
        QTest::newRow("a bank transaction stays") << QList<PaymentLine>{confirmed} << "bank" << "cash"
                                                  << "bank=80000/bank_tx:vcb:tx-9";
    }
    void methodSwitch()
    {
        QFETCH(QList<PaymentLine>, lines);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, expected);
        // The new method comes before the amount due and the old one last. Both methods are
        // strings, so swapping them would compile and silently test the opposite switch.
        QCOMPARE(checkoutRulesLinesText(paymentLinesAfterMethodSelection(lines, to, 80000, from)), expected);
    }

    // The relations the rows pin: the adjustment is held between 0 and total + manual, payable is
    // total - adjustment but not below 0, and remain and change are the two sides of payable
    // against the sum paid. Pending is the typed amount if above 0, else what remains, else the
    // payable.
    void amounts_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("manual");
        QTest::addColumn<QString>("adjustment");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QList<double>>("paid");
        QTest::addColumn<QList<double>>("expected"); // adjustment, payable, remain, change, pending
        // The manual discount is not subtracted a second time: 100000 - 20000 of adjustment gives
        // 80000, not 60000. It only raises the ceiling of the adjustment, as the next row shows.
        QTest::newRow("20,000 off 100,000") << 100000.0 << 20000.0 << "20000" << "" << QList<double>{}
                                            << QList<double>{20000, 80000, 80000, 0, 80000};
        // The ceiling is 100000 + 20000 = 120000, so 500000 becomes 120000. The total less that
        // would be -20000, which is why payable stops at 0.
        QTest::newRow("adjustment above total + manual is that bound")
            << 100000.0 << 20000.0 << "500000" << "" << QList<double>{} << QList<double>{120000, 0, 0, 0, 0};
        QTest::newRow("negative and unreadable adjustments are 0")
            << 100000.0 << 0.0 << "-5000" << "abc" << QList<double>{} << QList<double>{0, 100000, 100000, 0, 100000};
        // Blanks around the number are ignored and "1,5" is 1.5, leaving 99998.5 without rounding.
        // The two dialogs tested below read a comma differently, as a thousands mark.
        QTest::newRow("comma is a decimal point") << 100000.0 << 0.0 << " 1,5 " << "" << QList<double>{}
                                                  << QList<double>{1.5, 99998.5, 99998.5, 0, 99998.5};
        // "1e4" must not become 10000, nor "0x10" 16. Both read as 0, and an amount of 0 lets
        // pending fall back to what remains.
        QTest::newRow("exponent and hex are no amounts")
            << 100000.0 << 0.0 << "1e4" << "0x10" << QList<double>{} << QList<double>{0, 100000, 100000, 0, 100000};
        // 50000 of 100000 is still open, but pending is the 30000 typed, not the 50000 that
        // remains.
        QTest::newRow("typed amount wins while above 0") << 100000.0 << 0.0 << "" << "30000" << QList<double>{50000}
                                                         << QList<double>{0, 100000, 50000, 0, 30000};
        // Change is 100000 - 80000 = 20000, measured against the adjusted payable. Nothing
        // remains, so pending falls back to the payable, 80000, instead of to 0.
        QTest::newRow("20,000 off 100,000, 100,000 paid: change against the amount due")
            << 100000.0 << 0.0 << "20000" << "" << QList<double>{100000}
            << QList<double>{20000, 80000, 0, 20000, 80000};
        QTest::newRow("part paid, amount left empty: pending is what is still to pay")
            << 100000.0 << 0.0 << "" << "" << QList<double>{30000} << QList<double>{0, 100000, 70000, 0, 70000};
        QTest::newRow("part paid after an adjustment: pending is the adjusted remainder")
            << 100000.0 << 0.0 << "20000" << "" << QList<double>{30000} << QList<double>{20000, 80000, 50000, 0, 50000};
        // 60000 + 50000 exceeds the payable by 10000, which is the change. A typed "0" is not
        // above 0 and so counts like an empty field.
        QTest::newRow("covered: change, pending is the payable")
            << 100000.0 << 0.0 << "" << "0" << QList<double>{60000, 50000}
            << QList<double>{0, 100000, 0, 10000, 100000};
    }
    void amounts()
    {
        QFETCH(double, total);
        QFETCH(double, manual);
        QFETCH(QString, adjustment);
        QFETCH(QString, amount);
        QFETCH(QList<double>, paid);
        QFETCH(QList<double>, expected);
        QList<PaymentLine> lines;
        for (double p : paid)
            lines << checkoutRulesLine("cash", p);
        // The third argument is the VAT amount, left at 0 here because vatShare() covers it.
        const auto a = CheckoutRules::Amounts::of(total, manual, 0, adjustment, amount, lines);
        // The outer parentheses keep the commas of the braced list from being taken as separators
        // of macro arguments.
        QCOMPARE((QList<double>{a.adjustment, a.payable, a.remain, a.change, a.pending}), expected);
    }

    // The VAT share follows the adjusted amount, rounded half away from zero.
    void vatShare()
    {
        // Half of the total is left to pay, so half of the VAT is: 8000 * 50000 / 100000 = 4000.
        QCOMPARE(CheckoutRules::Amounts::of(100000, 0, 8000, QStringLiteral("50000"), {}, {}).vatPayable, 4000.0);
        QCOMPARE(CheckoutRules::Amounts::of(3, 0, 1, QStringLiteral("1.5"), {}, {}).vatPayable, 1.0); // 0.5 -> 1
        // A total of 0 offers no ratio to scale by; the share must come out as 0 and not as the
        // result of a division by zero.
        QCOMPARE(CheckoutRules::Amounts::of(0, 0, 8000, {}, {}, {}).vatPayable, 0.0);
    }

    // Only the card methods get a reference, "POS-" followed by the bill code without its blanks;
    // the others get an empty one.
    void defaultReference_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("bill");
        QTest::addColumn<QString>("expected");
        QTest::newRow("card, sale tab 3") << "card" << "RT03" << "POS-RT03";
        // Blanks inside the code go as well, the tab included, so trimming the two ends would not
        // be enough.
        QTest::newRow("visa, blanks removed") << "visa" << " HD 0012\t3 " << "POS-HD00123";
        QTest::newRow("pos_card") << "pos_card" << "B7" << "POS-B7";
        QTest::newRow("bank has none") << "bank" << "RT03" << "";
        QTest::newRow("cash has none") << "cash" << "RT03" << "";
    }
    void defaultReference()
    {
        QFETCH(QString, method);
        QFETCH(QString, bill);
        QFETCH(QString, expected);
        QCOMPARE(CheckoutRules::defaultReference(method, bill), expected);
    }

    // Printing is forced unless the reply speaks against it, either by an explicit false in
    // fully_settled or by a true idempotent_replay.
    void forcedPrint_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("forced");
        QTest::newRow("plain success") << R"({"id":"o1"})" << true;
        QTest::newRow("settled") << R"({"fully_settled":true,"idempotent_replay":false})" << true;
        // The replay flag wins over a settled bill, so repeating a request does not force a second
        // print.
        QTest::newRow("replay") << R"({"fully_settled":true,"idempotent_replay":true})" << false;
        QTest::newRow("partial") << R"({"fully_settled":false})" << false;
        // Null is treated like a missing field, not like false.
        QTest::newRow("settled null counts as settled") << R"({"fully_settled":null})" << true;
    }
    void forcedPrint()
    {
        QFETCH(QString, reply);
        QFETCH(bool, forced);
        QCOMPARE(CheckoutRules::wantsForcedPrint(js(reply.toUtf8().constData())), forced);
    }

    // ---- The amount dialogs

    void manualDiscount_data()
    {
        // The expected value is always the discount in money, in percent mode too, because that is
        // what the dialog hands back.
        QTest::addColumn<double>("total");
        QTest::addColumn<bool>("percent");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("expected");
        QTest::newRow("10 % of 200,000") << 200000.0 << true << "10" << 20000.0;
        QTest::newRow("150 % is the total") << 200000.0 << true << "150" << 200000.0;
        // The dot is dropped as a thousands mark, so 12.5 becomes 125 %. That would be 250000,
        // which is then capped at the total.
        QTest::newRow("12.5 % reads as 125 %") << 200000.0 << true << "12.5" << 200000.0;
        QTest::newRow("percent rounds half away") << 5.0 << true << "10" << 1.0; // 0.5
        QTest::newRow("50.000 typed") << 200000.0 << false << "50.000" << 50000.0;
        QTest::newRow("50,000 with blanks") << 200000.0 << false << " 50, 000 " << 50000.0;
        QTest::newRow("above the total") << 200000.0 << false << "900000" << 200000.0;
        QTest::newRow("empty") << 200000.0 << false << "" << 0.0;
        QTest::newRow("not a number") << 200000.0 << false << "abc" << 0.0;
        // Neither 100000 nor the bare digits 15: text with a letter in it is refused as a whole
        // and gives 0.
        QTest::newRow("an exponent is not an amount") << 200000.0 << false << "1e5" << 0.0;
        QTest::newRow("negative") << 200000.0 << false << "-5" << 0.0;
    }
    void manualDiscount()
    {
        QFETCH(double, total);
        QFETCH(bool, percent);
        QFETCH(QString, typed);
        QFETCH(double, expected);
        ManualDiscountDialogState state(total, 0);
        state.setPercentMode(percent);
        state.setText(typed);
        // The spy must exist before confirm(), since it records only what is emitted after it was
        // made. No event loop runs in between, so the signal has to come from within confirm()
        // itself.
        QSignalSpy finished(&state, &DialogState::finished);
        state.confirm();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toDouble(), expected);
    }

    // The field starts with the discount in force; "Bỏ giảm" only then, giving 0; switching the mode
    // keeps the text and the shown discount follows.
    void manualDiscountStartAndModes()
    {
        // A discount of 0 means none is in force: the field starts empty, not with "0", so that
        // the hint has a place to show.
        ManualDiscountDialogState none(200000, 0);
        QCOMPARE(none.text(), QString());
        QVERIFY(!none.removable());
        QVERIFY(!none.percentMode());
        QCOMPARE(none.suffix(), QStringLiteral("đ"));
        QCOMPARE(none.hint(), QStringLiteral("vd 50000"));

        // The discount in force is shown in whole đồng, so 15000.4 starts the field with 15000.
        ManualDiscountDialogState current(200000, 15000.4);
        QCOMPARE(current.text(), QStringLiteral("15000"));
        QVERIFY(current.removable());
        // The same text "10" is first 10 đ and, once the mode changes, 10 % of 200000 = 20000 đ.
        current.setText(QStringLiteral("10"));
        QCOMPARE(current.discountText(), QStringLiteral("-10đ"));
        current.setPercentMode(true);
        QCOMPARE(current.text(), QStringLiteral("10"));
        QCOMPARE(current.discountText(), QStringLiteral("-20.000đ"));
        QCOMPARE(current.suffix(), QStringLiteral("%"));
        QSignalSpy finished(&current, &DialogState::finished);
        // Gives 0 although "10" is still typed; the text plays no part in removing a discount.
        current.removeDiscount();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0), QVariant(0.0));
    }

    // Dots and commas are thousands marks, and text that is not a plain amount gives 0. "-5" must
    // give 0 as well: a negative result is how this dialog reports a return to the list price.
    void linePrice_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("expected");
        QTest::newRow("12,000") << "12,000" << 12000.0;
        QTest::newRow("12.000") << "12.000" << 12000.0;
        QTest::newRow("0") << "0" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("-5") << "-5" << 0.0;
        QTest::newRow("letters") << "mười" << 0.0;
        QTest::newRow("an exponent") << "1e5" << 0.0;
    }
    void linePrice()
    {
        QFETCH(QString, typed);
        QFETCH(double, expected);
        Sku sku;
        sku.name = QStringLiteral("Nước suối");
        sku.price = 10000;
        // nullopt stands for a line without an override, which is different from an override of 0.
        LinePriceDialogState state(sku, std::nullopt);
        state.setText(typed);
        QSignalSpy finished(&state, &DialogState::finished);
        state.confirm();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toDouble(), expected);
    }

    // Without an override: the list price and no "Về giá gốc"; with one: its price, and "Về giá gốc"
    // gives -1.
    void linePriceStartAndRevert()
    {
        Sku sku;
        sku.name = QStringLiteral("Nước suối");
        sku.price = 10000;
        LinePriceDialogState plain(sku, std::nullopt);
        QCOMPARE(plain.text(), QStringLiteral("10000"));
        QVERIFY(!plain.revertible());
        QCOMPARE(plain.listPriceText(), QStringLiteral("Giá niêm yết: 10.000đ"));

        // An override is rounded to whole đồng for the field, so 8500.6 shows as 8501.
        LinePriceDialogState overridden(sku, 8500.6);
        QCOMPARE(overridden.text(), QStringLiteral("8501"));
        QVERIFY(overridden.revertible());
        QSignalSpy finished(&overridden, &DialogState::finished);
        overridden.revert();
        // -1 is a marker and not a price. It cannot be 0, because 0 is a price that may be typed,
        // as linePrice_data() shows.
        QCOMPARE(finished.at(0).at(0), QVariant(-1.0));
    }
};

// Runs the tests on a QCoreApplication without a GUI. The .moc include below is needed because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCheckoutRules)
#include "tst_checkout_rules.moc"
