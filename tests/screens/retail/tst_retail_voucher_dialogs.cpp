// ctest-label: unit
// "Voucher ngoài" and the line promotions list: what each way out answers (a voucher id, "" for no
// voucher, nothing to keep the current one), the code matching, and what the tiles show.
#include "l10n.h"
#include "retail_voucher_dialogs.h"

#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

// The order matters: tests start from offered.at(1), CHAO30, and tap tiles by place. The raw
// string pieces join into one JSON array, so a new voucher needs its comma inside the piece before
// it.
QList<RetailVoucher> externalOffered()
{
    QList<RetailVoucher> out;
    for (const Json &v : Json::parse(R"([)"
            R"({"id":"v-giam10","code":"GIAM10","name":"Giảm 10% toàn bill","type":"pct","value":10,"scope":"order","min_total":200000,"active":true},)"
            R"({"id":"v-chao30","code":"CHAO30","name":"Giảm 30.000đ","type":"amount","value":30000,"scope":"order","min_total":150000,"active":true},)"
            R"({"id":"v-free","code":"FREE5","name":"Giảm 5%","type":"pct","value":5,"scope":"order","active":true},)"
            R"({"id":"v-fix300","code":"FIX300","name":"Giảm 300.000đ","type":"fixed","value":300000,"scope":"order","active":true})"
            R"(])"))
        out << RetailVoucher::fromJson(v);
    return out;
}

// What the dialog answered: "nothing", "none" (""), or the voucher id; "open" while it is not done.
QString externalOutcome(const QSignalSpy &finished)
{
    if (finished.isEmpty())
        return QStringLiteral("open");
    const QVariant result = finished.first().first();
    // Validity comes before the text: an invalid QVariant also turns into an empty string, so
    // without this check a dismissed dialog would read as "none".
    if (!result.isValid())
        return QStringLiteral("nothing");
    return result.toString().isEmpty() ? QStringLiteral("none") : result.toString();
}

} // namespace

// The tests drive the dialogs' state objects directly and read answers from the finished signal;
// each test builds its own dialogs, so no choice carries over.
class TestRetailVoucherDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected error and tile texts are Vietnamese, so the locale is set before any row runs.
    void initTestCase() { L10n::setLocale(QStringLiteral("vi")); }

    // Starting from CHAO30 chosen (its code already in the field), the cashier does `act`.
    void externalVoucherAnswers_data()
    {
        // Steps are joined by '|' and run left to right. "type:" replaces the whole field, and
        // "tap:" counts among the tiles shown at that moment.
        QTest::addColumn<QString>("act");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("error");
        const QString noSuch = QStringLiteral("Mã voucher không tồn tại hoặc chưa đủ điều kiện.");
        QTest::newRow("apply as opened keeps it") << "apply" << "v-chao30" << "";
        // The field gets " giam10 ", blanks included, so trimming and case are the dialog's work.
        // The bill of 180000 is under GIAM10's minimum of 200000, yet the offered code is
        // accepted.
        QTest::newRow("lower case with blanks") << "type: giam10 |apply" << "v-giam10" << "";
        QTest::newRow("Enter with an empty field: no voucher") << "type:|apply" << "none" << "";
        QTest::newRow("blanks only: no voucher") << "type:   |apply" << "none" << "";
        QTest::newRow("Không dùng") << "none" << "none" << "";
        QTest::newRow("the close button") << "close" << "none" << "";
        QTest::newRow("dismissed: keeps the current one") << "dismiss" << "nothing" << "";
        QTest::newRow("a code nobody offers stays open") << "type:TET2026|apply" << "open" << noSuch;
        // HAT15 is not among the offered vouchers, so it takes the same path as an unknown code.
        QTest::newRow("a product promotion's code is not an order voucher") << "type:HAT15|apply" << "open" << noSuch;
        QTest::newRow("editing clears the error") << "type:XX|apply|type:XXY" << "open" << "";
        // Emptying the field first brings back the full list, where place 2 is FREE5; with CHAO30
        // still typed there would be one tile only.
        QTest::newRow("a suggested tile fills in its code and applies") << "type:|tap:2" << "v-free" << "";
        // Here place 0 is CHAO30 because the typed code leaves a single tile; in the full list
        // place 0 is GIAM10.
        QTest::newRow("the matching tile applies") << "type:chao30|tap:0" << "v-chao30" << "";
    }
    void externalVoucherAnswers()
    {
        QFETCH(QString, act);
        QFETCH(QString, outcome);
        QFETCH(QString, error);
        const QList<RetailVoucher> offered = externalOffered();
        ExternalVoucherDialogState dialog(offered, offered.at(1), 180000);
        // The spy is attached before the first step, since it records only signals sent after it
        // exists.
        QSignalSpy finished(&dialog, &DialogState::finished);
        for (const QString &step : act.split(u'|')) {
            if (step.startsWith(QLatin1String("type:")))
                dialog.setCode(step.mid(5));
            else if (step == u"apply")
                dialog.apply();
            else if (step == u"none")
                dialog.chooseNone();
            else if (step == u"close")
                dialog.chooseNone();
            else if (step == u"dismiss")
                dialog.cancel();
            else if (step.startsWith(QLatin1String("tap:")))
                dialog.tapTile(step.mid(4).toInt());
        }
        QCOMPARE(externalOutcome(finished), outcome);
        QCOMPARE(dialog.errorText(), error);
        // externalOutcome reads the first answer only, so a second one would go unnoticed without
        // this check.
        QVERIFY(finished.size() <= 1);
    }

    void externalVoucherShows()
    {
        const QList<RetailVoucher> offered = externalOffered();
        // Opened with CHAO30: only its tile, marked.
        ExternalVoucherDialogState dialog(offered, offered.at(1), 180000);
        QCOMPARE(dialog.code(), QStringLiteral("CHAO30"));
        QCOMPARE(dialog.content(), QStringLiteral("match"));
        QCOMPARE(dialog.tiles().size(), 1);
        QVERIFY(dialog.tiles().first().toMap().value("selected").toBool());

        // Cleared: the heading and every tile, CHAO30 still marked. On 180.000đ GIAM10's minimum of
        // 200.000đ is not met, so it shows its value; the others their estimate, never above the bill.
        QSignalSpy tilesChanged(&dialog, &ExternalVoucherDialogState::tilesChanged);
        dialog.setCode(QString());
        // Going from one match to the full list is told once, not once per tile.
        QCOMPARE(tilesChanged.size(), 1);
        QCOMPARE(dialog.content(), QStringLiteral("list"));
        QStringList shown;
        // Each tile becomes one "name|minimum|amount|selected" string, so a single comparison
        // covers both the texts and the order.
        for (const QVariant &t : dialog.tiles()) {
            const QVariantMap tile = t.toMap();
            shown << tile.value("name").toString() + u'|' + tile.value("minText").toString() + u'|'
                         + tile.value("amountText").toString() + u'|' + tile.value("selected").toString();
        }
        // On 180000, FREE5 takes 5%, which is 9000, and FIX300's 300000 is cut to 180000.
        QCOMPARE(shown, (QStringList{
                            QStringLiteral("Giảm 10% toàn bill (GIAM10)|Tối thiểu 200.000đ|10%|false"),
                            QStringLiteral("Giảm 30.000đ (CHAO30)|Tối thiểu 150.000đ|-30.000đ|true"),
                            QStringLiteral("Giảm 5% (FREE5)|Không yêu cầu bill tối thiểu|-9.000đ|false"),
                            QStringLiteral("Giảm 300.000đ (FIX300)|Không yêu cầu bill tối thiểu|-180.000đ|false"),
                        }));
        // Typing that matches nothing changes nothing shown.
        dialog.setCode(QStringLiteral("G"));
        // The count is still the one from clearing the field. "G" begins GIAM10, yet a partial
        // code does not narrow the list.
        QCOMPARE(tilesChanged.size(), 1);

        // With nothing offered, even a well-formed code is refused: the dialog stays open and
        // shows an error.
        ExternalVoucherDialogState none({}, std::nullopt, 0);
        QCOMPARE(none.code(), QString());
        QCOMPARE(none.content(), QStringLiteral("empty"));
        QSignalSpy finished(&none, &DialogState::finished);
        none.setCode(QStringLiteral("GIAM10"));
        none.apply();
        QVERIFY(finished.isEmpty());
        QVERIFY(!none.errorText().isEmpty());
    }

    void lineVoucherListAnswers()
    {
        LineVoucherDialogState dialog({{QStringLiteral("v-a"), QStringLiteral("A (A1)"), QStringLiteral("-0đ")},
                                       {QStringLiteral("v-b"), QStringLiteral("B"), QStringLiteral("Mua 2 tặng 1")}});
        QCOMPARE(dialog.options().size(), 2);
        QSignalSpy picked(&dialog, &DialogState::finished);
        dialog.choose(0);
        QCOMPARE(picked.first().first().toString(), QStringLiteral("v-a"));

        LineVoucherDialogState cleared({{QStringLiteral("v-a"), QStringLiteral("A"), QStringLiteral("-0đ")}});
        QSignalSpy none(&cleared, &DialogState::finished);
        cleared.chooseNone();
        // Checked apart from the text, because an invalid answer would also read as empty but
        // means the current promotion is kept.
        QVERIFY(none.first().first().isValid());
        QCOMPARE(none.first().first().toString(), QString());
    }
};

// Only state objects are used, so the test runs without a GUI application or a display.
QTEST_GUILESS_MAIN(TestRetailVoucherDialogs)
#include "tst_retail_voucher_dialogs.moc"
