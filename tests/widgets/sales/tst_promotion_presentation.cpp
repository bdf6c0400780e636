// ctest-label: unit
// Promotion texts of order and invoice lines, as one table: the loose server value (a text, an
// object, a list of both, junk) and the line's discount in, the display texts out.
#include "promotion_presentation.h"

#include <QtTest/QTest>

// Table-driven check of the display texts. Rows hold JSON text that presentation() parses and
// hands to promotionPresentation() with a discount; fromQml() takes the second entrance,
// PromotionTexts::of(), where the same data arrives as QVariant maps and lists.
class TestPromotionPresentation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before presentation() and then calls that slot once per row. QFETCH finds
    // the columns by name and type, so both slots must change together.
    void presentation_data()
    {
        QTest::addColumn<QString>("promotion"); // JSON text, ' for "
        QTest::addColumn<double>("discount");
        QTest::addColumn<QStringList>("texts");

        QTest::newRow("one text") << "'Giảm giá sinh nhật'" << 0.0 << QStringList{"Giảm giá sinh nhật"};
        QTest::newRow("text trimmed, blanks dropped")
            << "['  Giờ vàng ', '   ', '']" << 0.0 << QStringList{"Giờ vàng"};
        // Both texts start with a brace or bracket once trimmed, and that look is enough: the
        // first is not even valid JSON. With no text left, the discount supplies the line.
        QTest::newRow("raw JSON text dropped, discount fallback")
            << "['{ type: combo }', ' [1,2]']" << 20000.0 << QStringList{"Khuyến mãi\nGiảm: 20.000đ"};
        QTest::newRow("combo with quantity and price")
            << "{'type':'combo','name':'Combo trưa','combo_qty':3,'combo_price':20000}" << 0.0
            << QStringList{"Combo: Combo trưa\n3 sản phẩm – 20.000đ"};
        // The type matches despite blanks and capitals, quantity and value stand in for combo_qty
        // and combo_price, and 45000.4 rounds to 45.000đ.
        QTest::newRow("combo from the second keys, figures as text")
            << "{'type':' COMBO ','quantity':' 2 ','value':'45000.4'}" << 0.0
            << QStringList{"Combo\n2 sản phẩm – 45.000đ"};
        QTest::newRow("combo without price has no combo line")
            << "{'type':'combo','name':'Combo sáng','combo_qty':2}" << 0.0 << QStringList{"Combo: Combo sáng"};
        QTest::newRow("buy x get y without name, with code")
            << "{'type':'buy_x_get_y','buy_x':2,'free_units':1,'code':'MUA2'}" << 0.0
            << QStringList{"Mua hàng tặng quà\nMua 2 tặng 1\nMã: MUA2"};
        // With a code present the name is left out, and no separate "Mã:" line follows.
        QTest::newRow("voucher code not repeated")
            << "{'type':'voucher','code':'VC10','name':'Tri ân','percent':10}" << 0.0
            << QStringList{"Voucher VC10\nGiảm 10%"};
        QTest::newRow("voucher without code shows its name")
            << "{'type':'voucher','name':'Tri ân','amount':15000}" << 0.0
            << QStringList{"Tri ân\nGiảm: 15.000đ"};
        QTest::newRow("voucher with nothing") << "{'type':'voucher'}" << 0.0 << QStringList{"Voucher"};
        // 12.5 becomes 13, and the amount of 5000 is ignored once a percent is there.
        QTest::newRow("percent wins over amount, halves away from zero")
            << "{'name':'Khai trương','percent':12.5,'amount':5000}" << 0.0
            << QStringList{"Khuyến mãi: Khai trương\nGiảm 13%"};
        QTest::newRow("other type with only a code")
            << "{'type':'happy_hour','code':'HH'}" << 0.0 << QStringList{"Mã: HH"};
        QTest::newRow("other type: name, amount and code")
            << "{'display_name':'Cuối tuần','discount_amount':'7500','code':'CT'}" << 0.0
            << QStringList{"Khuyến mãi: Cuối tuần\nGiảm: 7.500đ\nMã: CT"};
        QTest::newRow("null name falls to display_name")
            << "{'name':null,'display_name':'Thành viên','discount_percent':5}" << 0.0
            << QStringList{"Khuyến mãi: Thành viên\nGiảm 5%"};
        QTest::newRow("gift with free product")
            << "{'type':'gift','free_units':2,'free_product_name':'Bánh flan'}" << 0.0
            << QStringList{"Quà tặng\nTặng: Bánh flan × 2"};
        // The product line depends on free_units, not on the gift type; 1.5 rounds to 2.
        QTest::newRow("free units of any type, unnamed product")
            << "{'name':'Tặng kèm','free_units':1.5}" << 0.0
            << QStringList{"Khuyến mãi: Tặng kèm\nTặng: Sản phẩm × 2"};
        // Neither the word nor the boolean true is taken as a number, so both the "Tặng" and the
        // "Giảm" line stay away.
        QTest::newRow("unreadable figures count as 0")
            << "{'type':'gift','name':'Ly sứ','free_units':'một','percent':true}" << 0.0
            << QStringList{"Ly sứ"};
        QTest::newRow("list in order, junk skipped, discount not added")
            << "['Giờ vàng', 5, null, true, {'type':'combo'}, [1]]" << 30000.0
            << QStringList{"Giờ vàng", "Combo"};
        QTest::newRow("nothing and no discount") << "null" << 0.0 << QStringList{};
        // The fallback rounds halves up here: 1234.5 shows as 1.235đ.
        QTest::newRow("empty list with discount") << "[]" << 1234.5 << QStringList{"Khuyến mãi\nGiảm: 1.235đ"};
        QTest::newRow("negative discount") << "[]" << -5000.0 << QStringList{};
    }
    void presentation()
    {
        QFETCH(QString, promotion);
        QFETCH(double, discount);
        QFETCH(QStringList, texts);
        // The quote swap hits every apostrophe, so a row's texts can't contain one. The last
        // argument makes a bad parse return a discarded value instead of throwing.
        const Json value = Json::parse(promotion.replace(u'\'', u'"').toStdString(), nullptr, false);
        QVERIFY(!value.is_discarded());
        QCOMPARE(promotionPresentation(value, discount), texts);
    }

    // QML hands in what the engine made of the line's JSON.
    void fromQml()
    {
        const QVariantMap combo{{"type", "combo"}, {"name", "Combo trưa"}, {"combo_qty", 3}, {"combo_price", 20000}};
        QCOMPARE(PromotionTexts::of(QVariantList{combo}, 0), QStringList{"Combo: Combo trưa\n3 sản phẩm – 20.000đ"});
        // An invalid QVariant counts as no promotion, so the discount fallback applies.
        QCOMPARE(PromotionTexts::of(QVariant(), 20000), QStringList{"Khuyến mãi\nGiảm: 20.000đ"});
    }
};

// Creates a QCoreApplication, no GUI. The moc include below is needed because the Q_OBJECT class
// lives in a .cpp.
QTEST_GUILESS_MAIN(TestPromotionPresentation)
#include "tst_promotion_presentation.moc"
