// ctest-label: unit
// The price book page's rules: the sale price of a book price by the SKU's VAT mode, the VAT column,
// the row filter (case but not accents ignored, stock norms, a price condition only with its column),
// the dialog's price and VAT reading (empty clears a named book's price, empty VAT is "not subject to
// VAT", unreadable ones refused) and the general book's row after a price change.
#include "warehouse_price_book_rules.h"
#include "support/json_test_util.h"

#include <QtTest/QTest>

using testjson::js;
namespace PB = PriceBookRules;

// Checks the PriceBookRules functions directly on small JSON rows and typed texts, with no window,
// server or sign-in. Apart from readVat, which checks inline, each test is a pair: the _data slot
// declares typed columns and named rows, and Qt Test runs the slot of the same name once per row,
// which fetches the values by column name. The slots share no state, so they can run in any order.
// A new case is usually just one more row, streamed in the order the columns were added.
class TestWarehousePriceBookRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void salePrice_data()
    {
        // The row travels as JSON text so that each case controls the exact type of its fields:
        // number, text, null, true/false or 0/1. The prices are written as 500.0 and the results
        // as qint64(...) because a streamed value must have exactly its column's type.
        QTest::addColumn<QString>("row");
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("sale");
        // VAT goes on top of the price: 500 x 1.08 = 540.
        QTest::newRow("8% before VAT") << R"({"vat": 8, "price_includes_vat": 0})" << 500.0 << qint64(540);
        QTest::newRow("8% with VAT") << R"({"vat": 8, "price_includes_vat": 1})" << 500.0 << qint64(500);
        // 125 x 1.10 = 137.5, so this row also pins rounding to a whole amount, with the half
        // going up to 138.
        QTest::newRow("false is before VAT") << R"({"vat": 10, "price_includes_vat": false})" << 125.0 << qint64(138);
        QTest::newRow("no flag includes VAT") << R"({"vat": 10})" << 125.0 << qint64(125);
        // A null rate adds nothing even though the flag says the price is before VAT.
        QTest::newRow("KCT before VAT") << R"({"vat": null, "price_includes_vat": false})" << 500.0 << qint64(500);
        QTest::newRow("rate as text") << R"({"vat": "5.5", "price_includes_vat": 0})" << 1000.0 << qint64(1055);
    }
    void salePrice()
    {
        QFETCH(QString, row);
        QFETCH(double, value);
        QFETCH(qint64, sale);
        // The UTF-8 bytes are a temporary that lives until the end of this statement; keeping
        // constData() in a variable for a later line would leave it dangling.
        QCOMPARE(PB::salePrice(js(row.toUtf8().constData()), value), sale);
    }

    void vatLabel_data()
    {
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("label");
        QTest::newRow("none") << "null" << "KCT";
        // This is JSON for an empty string, not an empty document, so it still parses and must
        // read the same as null.
        QTest::newRow("empty text") << R"("")" << "KCT";
        QTest::newRow("whole") << "10" << "10%";
        QTest::newRow("whole as real") << "8.0" << "8%";
        QTest::newRow("fraction") << "5.5" << "5.5%";
        QTest::newRow("zero is a rate") << "0" << "0%";
    }
    void vatLabel()
    {
        QFETCH(QString, vat);
        QFETCH(QString, label);
        QCOMPARE(PB::vatLabel(js(vat.toUtf8().constData())), label);
    }

    void filter_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("none") << "" << "all" << "" << "" << QStringList{"a", "b", "c"};
        QTest::newRow("case ignored") << "CÀ PHÊ" << "all" << "" << "" << QStringList{"a"};
        QTest::newRow("accents not") << "ca phe" << "all" << "" << "" << QStringList{};
        // Here the accents are separate code points after a and e, so the text matches "Cà phê"
        // only if both spellings are brought to one form before comparing.
        QTest::newRow("accents typed as combining marks") << QStringLiteral("ca\u0300 phe\u0302") << "all" << "" << "" << QStringList{"a"};
        // Part of a code is enough: 893 is found inside b's barcode 8936, and a and c, which have
        // no barcode field, simply don't match.
        QTest::newRow("by code and barcode") << "893" << "all" << "" << "" << QStringList{"b"};
        // b has no min_stock and gets in with stock 0; c gets in because its stock 3 is under its
        // norm of 5.
        QTest::newRow("below, no norm: stock at most 0") << "" << "below" << "" << "" << QStringList{"b", "c"};
        QTest::newRow("above") << "" << "above" << "" << "" << QStringList{"a"};
        QTest::newRow("in stock") << "" << "instock" << "" << "" << QStringList{"a", "c"};
        QTest::newRow("out") << "" << "out" << "" << "" << QStringList{"b"};
        QTest::newRow("condition alone does nothing") << "" << "all" << "lt" << "" << QStringList{"a", "b", "c"};
        // The row's price is the left side of the comparison: c sells at 30 against a cost of 40,
        // while b's 50 against 50 is not less.
        QTest::newRow("price below cost") << "" << "all" << "lt" << "cost" << QStringList{"c"};
        QTest::newRow("price equal to last purchase") << "" << "all" << "eq" << "last_in_cost" << QStringList{"b"};
        QTest::newRow("price above cost") << "" << "all" << "gt" << "cost" << QStringList{"a"};
    }
    void filter()
    {
        QFETCH(QString, search);
        QFETCH(QString, stock);
        QFETCH(QString, condition);
        QFETCH(QString, column);
        QFETCH(QStringList, ids);
        // The three rows differ on purpose: a is over its norm and priced above cost, b is out of
        // stock with price equal to cost, c is under its norm and priced below cost. c's stock is
        // the text "3", so the stock filters must read numbers sent as text. Changing a value here
        // can shift the expected ids of several cases.
        const QList<Json> rows{
            js(R"({"id": "a", "code": "CF1", "name": "Cà phê hạt", "stock": 20, "min_stock": 10, "price": 100, "cost": 60, "last_in_cost": 70})"),
            js(R"({"id": "b", "code": "TR1", "name": "Trà", "barcode": "8936", "stock": 0, "price": 50, "cost": 50, "last_in_cost": 50})"),
            js(R"({"id": "c", "code": "BK1", "name": "Bánh", "stock": "3", "min_stock": 5, "price": 30, "cost": 40, "last_in_cost": 35.5})"),
        };
        PB::Filters f;
        f.search = search;
        f.stock = stock;
        f.condition = condition;
        f.column = column;
        QStringList got;
        for (const Json &row : rows) {
            if (PB::passes(row, f))
                got << qstr(row["id"].get<std::string>());
        }
        // The order counts too: ids are gathered in the order of the rows above.
        QCOMPARE(got, ids);
    }

    void readInput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("clear");
        QTest::addColumn<double>("price");
        QTest::addColumn<bool>("refused");
        // Blanks alone count as empty. Clearing is a flag of its own, with price 0 and no error,
        // which keeps it apart from the typed "0" below, a real price of zero.
        QTest::newRow("named, empty clears") << "  " << true << true << 0.0 << false;
        QTest::newRow("general, empty refused") << "" << false << false << 0.0 << true;
        // Dots group thousands and are not decimal points: 1.234.000 reads as 1234000.
        QTest::newRow("grouped") << "1.234.000" << true << false << 1234000.0 << false;
        QTest::newRow("with đ") << "45.000đ" << false << false << 45000.0 << false;
        QTest::newRow("zero") << "0" << true << false << 0.0 << false;
        QTest::newRow("negative") << "-5" << true << false << 0.0 << true;
        QTest::newRow("not a number") << "abc" << false << false << 0.0 << true;
    }
    void readInput()
    {
        QFETCH(QString, text);
        QFETCH(bool, named);
        QFETCH(bool, clear);
        QFETCH(double, price);
        QFETCH(bool, refused);
        const PB::PriceInput in = PB::readPrice(text, named);
        // A refused text must also leave clear false and price 0, since the two checks below run
        // for those rows as well.
        QCOMPARE(!in.error.isEmpty(), refused);
        QCOMPARE(in.clear, clear);
        QCOMPARE(in.price, price);
    }

    void readVat()
    {
        // Empty gives neither a rate nor an error, so a caller has to look at error to tell "no
        // VAT" from unreadable text.
        QVERIFY(!PB::readVat(QString()).rate);
        QVERIFY(PB::readVat(QString()).error.isEmpty());
        // The fallback of -1 is no valid rate, so a missing rate fails the comparison; with 0 as
        // fallback the "0" case below would pass even when no rate was read.
        QCOMPARE(PB::readVat(QStringLiteral(" 8 ")).rate.value_or(-1), 8.0);
        QCOMPARE(PB::readVat(QStringLiteral("0")).rate.value_or(-1), 0.0);
        QCOMPARE(PB::readVat(QStringLiteral("5,5")).rate.value_or(-1), 5.5);
        // One unreadable text and one value on each side of the accepted range; the text doubles
        // as the failure message, showing which one got through.
        for (const char *bad : {"abc", "-1", "101"})
            QVERIFY2(!PB::readVat(QString::fromUtf8(bad)).error.isEmpty(), bad);
    }

    void generalRow_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("vat"); // "" none
        QTest::addColumn<bool>("includes");
        QTest::addColumn<qint64>("preTax");
        QTest::addColumn<qint64>("sale");
        // VAT is taken out of the price: 540 / 1.08 = 500 before tax, and the sale price stays as
        // typed.
        QTest::newRow("540 with 8% included") << 540.0 << "8" << true << qint64(500) << qint64(540);
        // VAT is added: 540 x 1.08 = 583.2, rounded to 583.
        QTest::newRow("540 before 8%") << 540.0 << "8" << false << qint64(540) << qint64(583);
        QTest::newRow("KCT") << 540.0 << "" << false << qint64(540) << qint64(540);
        // A rate of 0 leaves both amounts at 540 but must be stored as a rate, not as null like
        // the case above.
        QTest::newRow("0% included") << 540.0 << "0" << true << qint64(540) << qint64(540);
    }
    void generalRow()
    {
        QFETCH(double, price);
        QFETCH(QString, vat);
        QFETCH(bool, includes);
        QFETCH(qint64, preTax);
        QFETCH(qint64, sale);
        const std::optional<double> rate = vat.isEmpty() ? std::nullopt : std::optional<double>(vat.toDouble());
        // The starting row holds 10% with VAT included, values no case passes as a pair, so a rate
        // or flag left over from before the change shows up in the checks below.
        const Json row = PB::withGeneralPrice(js(R"({"id": "s", "vat": 10, "price_includes_vat": 1})"), price, rate, includes);
        QCOMPARE(row["price_pre_tax"].get<qint64>(), preTax);
        QCOMPARE(row["sale_price"].get<qint64>(), sale);
        QCOMPARE(row["price_includes_vat"].get<bool>(), includes);
        QCOMPARE(row["vat"].is_null(), vat.isEmpty());
        // The next dialog starts from what was saved.
        QCOMPARE(PB::pricesBeforeVat(row), !includes);
    }
};

// The guiless main creates a QCoreApplication, so the test runs without a display; a case needing
// windows or items would need QTEST_MAIN. The .moc include after it is required because a Q_OBJECT
// class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestWarehousePriceBookRules)
#include "tst_warehouse_price_book_rules.moc"
