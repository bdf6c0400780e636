// ctest-label: unit
// Combo arithmetic (grouping, counting, pricing, the ids sent at checkout, the SKUs a combo takes),
// the combo picker's limits and result, the option dialog's toggles by name, and the picker's pure
// rules (SKU tiles, the local menu search, reason labels).
#include "combo_picker_dialog_state.h"
#include "menu_option_dialog_state.h"
#include "menu_tile_list_model.h"
#include "providers/combo_rules.h"
#include "providers/pos_provider.h"
#include "utils/json.h"

#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

// Checks the combo rules, the combo picker, the option dialog and the picker's parsing rules on
// hand-built values, with no server and no QML. Three small builders fill in the fields the rules
// need, and most rules are run through data tables whose rows hold the input and the expected
// result. The combo picker and the option dialog are driven through their state objects: a test
// bumps, toggles or searches, then reads back the model roles, the totals and the emitted result.
CartLine comboLine(const char *comboId, qint64 qty, qint64 per, JsonNumber price = JsonNumber(0))
{
    CartLine line;
    // The id comes from the quantity alone, so quantity 2 gives "s-2" and two lines of equal
    // quantity share a SKU id. These tests tell lines apart by position or quantity, not by SKU.
    line.sku.id = QStringLiteral("s-") + QString::number(qty);
    line.sku.price = price;
    line.qty = qty;
    line.comboPer = per;
    // A null pointer leaves the line's combo id untouched, while "" assigns an empty one. Both
    // kinds must count as plain lines.
    if (comboId)
        line.comboId = QString::fromUtf8(comboId);
    return line;
}

RetailVoucher comboVoucher(const QString &type, JsonNumber value, qint64 qty = 3)
{
    RetailVoucher v;
    v.id = QStringLiteral("v1");
    v.name = QStringLiteral("Combo");
    v.scope = QStringLiteral("combo");
    v.type = type;
    v.value = value;
    // The number of items one combo takes. The picker tests pass it explicitly, as their limits
    // depend on it; the pricing tests leave the default of 3.
    v.comboQty = qty;
    return v;
}

Sku comboSku(const char *id, const char *category, qint64 price = 10000)
{
    Sku s;
    s.id = QString::fromUtf8(id);
    // The name repeats the id, so a test that searches by name has to set a real one first.
    s.name = QString::fromUtf8(id);
    s.category = QString::fromUtf8(category);
    s.price = JsonNumber(price);
    return s;
}

} // namespace

class TestComboRules : public QObject
{
    Q_OBJECT

private slots:
    void groupsKeepFirstSeenOrderAndSkipPlainLines()
    {
        // Two plain lines, one with no combo id and one with an empty id, sit between the combo
        // lines, and the second "A#0" line comes after "B#1". Grouping therefore has to go back to
        // an earlier group instead of only joining neighbours.
        const QList<CartLine> lines{comboLine("A#0", 2, 1), comboLine(nullptr, 1, 0), comboLine("B#1", 3, 1),
                                    comboLine("A#0", 4, 2), comboLine("", 1, 0)};
        const QList<ComboGroup> groups = comboGroups(lines);
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups[0].first, QStringLiteral("A#0"));
        QCOMPARE(groups[0].second.size(), 2);
        // Within a group the lines keep their cart order: the second "A#0" line is the one with
        // quantity 4.
        QCOMPARE(groups[0].second[1].qty, 4);
        QCOMPARE(groups[1].first, QStringLiteral("B#1"));
    }

    void countUsesTheFirstLine_data()
    {
        QTest::addColumn<QList<CartLine>>("group");
        QTest::addColumn<qint64>("count");
        // 5 / 2 gives 2 whole combos. The second line alone would give 1 / 1 = 1, so taking the
        // smallest count over the group would fail here.
        QTest::newRow("5 / 2 rounds down") << QList<CartLine>{comboLine("A#0", 5, 2), comboLine("A#0", 1, 1)} << qint64(2);
        QTest::newRow("empty") << QList<CartLine>{} << qint64(0);
        // A per-combo quantity of 0 or less must give a count of 0, before any division is done.
        QTest::newRow("per 0") << QList<CartLine>{comboLine("A#0", 5, 0)} << qint64(0);
        QTest::newRow("per negative") << QList<CartLine>{comboLine("A#0", 5, -1)} << qint64(0);
    }
    void countUsesTheFirstLine()
    {
        QFETCH(QList<CartLine>, group);
        QFETCH(qint64, count);
        QCOMPARE(comboCount(group), count);
    }

    void grossSumsPricePerCombo()
    {
        // Each price is multiplied by the per-combo quantity, not the line quantity: 2 × 12000 + 1
        // × 8000 = 32000. The line quantities 4 and 2 would give 64000, the sum for two combos.
        const QList<CartLine> group{comboLine("A#0", 4, 2, JsonNumber(12000)), comboLine("A#0", 2, 1, JsonNumber(8000))};
        const JsonNumber gross = comboGrossPerCombo(group);
        // Whole prices must add up to a whole number, not to a fractional one that merely has the
        // same value.
        QVERIFY(gross.isWhole());
        QCOMPARE(gross.toDouble(), 32000.0);
        QCOMPARE(comboGrossPerCombo({}).toDouble(), 0.0);
    }

    void unitPriceByType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("gross");
        QTest::addColumn<double>("price");
        QTest::newRow("pct 10 of 450") << "pct" << 10.0 << 450.0 << 405.0;
        QTest::newRow("pct 15 of 101 rounds 85.85 up") << "pct" << 15.0 << 101.0 << 86.0;
        // 30 less 15 % is 25.5, which becomes 26; cutting off the fraction would give 25.
        QTest::newRow("pct 15 of 30: the half away from zero") << "pct" << 15.0 << 30.0 << 26.0;
        // 100 less 150 % is -50. The percent type has no floor, unlike the amount type below,
        // where 32000 - 50000 ends at 0.
        QTest::newRow("pct above 100 is not capped") << "pct" << 150.0 << 100.0 << -50.0;
        QTest::newRow("amount") << "amount" << 5000.0 << 32000.0 << 27000.0;
        QTest::newRow("amount above the gross floors at 0") << "amount" << 50000.0 << 32000.0 << 0.0;
        QTest::newRow("fixed, even above the gross") << "fixed" << 199000.0 << 120000.0 << 199000.0;
        // A type the pricing does not know gives no discount, so the value of 10 is ignored.
        QTest::newRow("unknown type prices at the gross") << "buy_x_get_1" << 10.0 << 32000.0 << 32000.0;
    }
    void unitPriceByType()
    {
        QFETCH(QString, type);
        QFETCH(double, value);
        QFETCH(double, gross);
        QFETCH(double, price);
        // Value and gross are turned into whole numbers here, so a fraction written in a data row
        // would be cut off. Fractional input is covered by the next test.
        const RetailVoucher v = comboVoucher(type, JsonNumber(qint64(value)));
        QCOMPARE(comboUnitPrice(v, JsonNumber(qint64(gross))).toDouble(), price);
    }

    void fixedAndAmountKeepTheNumberType()
    {
        QVERIFY(comboUnitPrice(comboVoucher("fixed", JsonNumber(199000)), JsonNumber(1000)).isWhole());
        // 2500.5 - 1000 = 1500.5: subtracting an amount keeps the fraction and does not round.
        QVERIFY(!comboUnitPrice(comboVoucher("amount", JsonNumber(1000)), JsonNumber(2500.5)).isWhole());
        QCOMPARE(comboUnitPrice(comboVoucher("amount", JsonNumber(1000)), JsonNumber(2500.5)).toDouble(), 1500.5);
        // The percent type rounds even when the gross is fractional: 2500.5 less 10 % is 2250.45,
        // and the result is whole.
        QVERIFY(comboUnitPrice(comboVoucher("pct", JsonNumber(10)), JsonNumber(2500.5)).isWhole());
    }

    void selectedIdsTakeTheVoucherPart()
    {
        // "V1#0" and "V1#1" are two combos in the cart from one voucher, so V1 is listed once.
        // "V3" has no "#" part and is taken as it stands.
        const QList<CartLine> lines{comboLine("V1#0", 1, 1), comboLine(nullptr, 1, 0), comboLine("V1#1", 1, 1),
                                    comboLine("V2#0", 1, 1), comboLine("V3", 1, 1)};
        QCOMPARE(selectedComboIds(lines), (QStringList{"V1", "V2", "V3"}));
    }

    void eligibleSkus_data()
    {
        QTest::addColumn<QStringList>("skus");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QStringList>("expected");
        // Empty lists mean that no SKU fits, not that every SKU does.
        QTest::newRow("nothing listed gives nothing") << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("one group") << QStringList{} << QStringList{"Nước"} << QStringList{"a", "c"};
        // The voucher names c before b, but the result follows the offered list, so b comes first.
        QTest::newRow("by id, in offered order") << QStringList{"c", "b"} << QStringList{} << QStringList{"b", "c"};
        // A SKU fits if either list names it: b by its id, a and c by their category.
        QTest::newRow("id or group") << QStringList{"b"} << QStringList{"Nước"} << QStringList{"a", "b", "c"};
    }
    void eligibleSkus()
    {
        QFETCH(QStringList, skus);
        QFETCH(QStringList, groups);
        QFETCH(QStringList, expected);
        RetailVoucher v = comboVoucher("fixed", JsonNumber(1));
        v.skus = skus;
        v.groups = groups;
        const QList<Sku> offered{comboSku("a", "Nước"), comboSku("b", "Bánh"), comboSku("c", "Nước")};
        QStringList ids;
        for (const Sku &s : comboEligibleSkus(v, offered))
            ids << s.id;
        QCOMPARE(ids, expected);
    }

    void imageUrls_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("url");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("http") << "https://cdn/x.png" << "https://cdn/x.png";
        QTest::newRow("data") << "data:image/png;base64,AA" << "data:image/png;base64,AA";
        // The base address ends in a slash and this path begins with one; the result must have a
        // single slash between them. The relative path below has to give the same address.
        QTest::newRow("rooted") << "/assets/x.png" << "http://srv:8/assets/x.png";
        QTest::newRow("relative") << "assets/x.png" << "http://srv:8/assets/x.png";
    }
    void imageUrls()
    {
        QFETCH(QString, image);
        QFETCH(QString, url);
        QCOMPARE(comboImageUrl(QStringLiteral("http://srv:8/"), image), url);
    }

    // ---- The combo picker

    void pickerLimitsAndConfirm()
    {
        const QList<Sku> skus{comboSku("a", "x", 12000), comboSku("b", "x", 8000)};
        // No initial picks and a count of 0: the picker still starts at one combo and labels its
        // button as adding to the cart.
        ComboPickerDialogState picker(comboVoucher("amount", JsonNumber(5000), 3), skus, std::nullopt, 0, {});
        QCOMPARE(picker.count(), 1);
        QCOMPARE(picker.confirmLabel(), QStringLiteral("Thêm vào giỏ"));
        // The limits are read through the model's roles, so these checks cover what a view bound
        // to the rows would get.
        auto canAdd = [&](int row) { return picker.rows()->data(picker.rows()->index(row), ComboSkuListModel::CanAddRole).toBool(); };
        auto canRemove = [&](int row) { return picker.rows()->data(picker.rows()->index(row), ComboSkuListModel::CanRemoveRole).toBool(); };
        // Nothing is chosen yet, so the minus of a row is off.
        QVERIFY(!canRemove(0));
        picker.bump(0, 1);
        picker.bump(0, 1);
        // Two of three chosen: every plus still on, confirm off.
        QVERIFY(canAdd(0) && canAdd(1));
        QVERIFY(!picker.canConfirm());
        QCOMPARE(picker.progressText(), QStringLiteral("Chọn đủ 3 món — đã chọn 2/3"));
        picker.bump(1, 1);
        // The third item fills the combo, which turns off every plus, also on the row that holds
        // only one item.
        QVERIFY(!canAdd(0) && !canAdd(1));
        QVERIFY(picker.canConfirm());
        picker.bump(1, 1); // full: nothing happens
        QCOMPARE(picker.chosenSum(), 3);
        // Row 0 was chosen twice and row 1 once: 2 × 12000 + 8000 = 32000, and the voucher takes
        // off 5000.
        QCOMPARE(picker.gross(), 32000.0);
        QCOMPARE(picker.comboPrice(), 27000.0);

        // The count never goes below 1 through its minus.
        QVERIFY(!picker.canDecreaseCount());
        picker.decreaseCount();
        QCOMPARE(picker.count(), 1);
        picker.increaseCount();
        // Two combos at 27000 each.
        QCOMPARE(picker.totalText(), QStringLiteral("54.000đ"));

        QSignalSpy finished(&picker, &DialogState::finished);
        picker.confirm();
        QCOMPARE(finished.size(), 1);
        const QVariantMap result = finished[0][0].toMap();
        QCOMPARE(result.value("count").toInt(), 2);
        // The dialog's result is a plain map, so the picks are rebuilt from it with the same SKU
        // list that was offered.
        const auto picks = ComboPickerDialogState::picksOf(result, skus);
        QCOMPARE(picks.size(), 2);
        QCOMPARE(picks[0].first.id, QStringLiteral("a"));
        QCOMPARE(picks[0].second, 2);
        QCOMPARE(picks[1].second, 1);
    }

    void pickerMinusRemovesAndSearchFilters()
    {
        QList<Sku> skus{comboSku("a", "Nước"), comboSku("b", "Bánh")};
        skus[1].barcode = QStringLiteral("8931234");
        skus[0].name = QStringLiteral("Nước suối");
        ComboPickerDialogState picker(comboVoucher("fixed", JsonNumber(1), 2), skus, std::nullopt, 1, {});
        picker.bump(0, 1);
        // Taking the last unit off returns the quantity to 0 but leaves the row in the list.
        picker.bump(0, -1);
        QCOMPARE(picker.chosenQty("a"), 0);
        QCOMPARE(picker.rows()->rowCount(), 2);
        // The search folds accents, so plain "nuoc suoi" finds "Nước suối". The start of a barcode
        // finds its row too, and so does a text typed with its accents.
        picker.setSearch(QStringLiteral("nuoc suoi"));
        QCOMPARE(picker.rows()->rowCount(), 1);
        picker.setSearch(QStringLiteral("8931"));
        QCOMPARE(picker.rows()->data(picker.rows()->index(0), ComboSkuListModel::SkuIdRole).toString(), QStringLiteral("b"));
        picker.setSearch(QStringLiteral("bánh"));
        QCOMPARE(picker.rows()->rowCount(), 1);
    }

    void editingKeepsOfferedInitialPicksOnly()
    {
        const QList<Sku> skus{comboSku("a", "x"), comboSku("b", "x")};
        // Of the three initial picks only "a" survives: "gone" is not among the offered SKUs and
        // "b" has quantity 0. That leaves a sum of 1.
        const ComboPickerDialogState::Picks initial{{comboSku("a", "x"), 1}, {comboSku("gone", "x"), 1}, {comboSku("b", "x"), 0}};
        ComboPickerDialogState picker(comboVoucher("fixed", JsonNumber(1), 2), skus, initial, 3, {});
        // Passing initial picks switches the dialog to editing: the button saves and the given
        // count of 3 is kept.
        QCOMPARE(picker.confirmLabel(), QStringLiteral("Lưu"));
        QCOMPARE(picker.count(), 3);
        QCOMPARE(picker.chosenSum(), 1);
        QCOMPARE(picker.chosenQty("gone"), 0);
    }

    // ---- The option dialog

    void optionsToggleByName()
    {
        PosProvider pos(nullptr);
        MenuItem item;
        item.id = QStringLiteral("m1");
        item.name = QStringLiteral("Trà");
        // Rows 0 and 2 share a name but differ in price, which shows whether the ticked row or
        // merely the first row of that name supplies the price.
        item.modifiers = {Modifier{QStringLiteral("Trân châu"), 5000}, Modifier{QStringLiteral("Size L"), 6000},
                          Modifier{QStringLiteral("Trân châu"), 7000}};
        MenuOptionDialogState dialog(pos, item, []() -> QCoro::Task<bool> { co_return true; });
        dialog.toggle(1);
        dialog.toggle(2);
        // The same name on two rows: both shown ticked; the chosen list keeps the tick order.
        QVERIFY(dialog.isTicked(0) && dialog.isTicked(1) && dialog.isTicked(2));
        // Three rows look ticked but only two choices are stored, as a tick is matched by name.
        // The price kept is 7000, from row 2, which was the one toggled.
        QCOMPARE(dialog.chosen().size(), 2);
        QCOMPARE(dialog.chosen()[0].name, QStringLiteral("Size L"));
        QCOMPARE(dialog.chosen()[1].price, 7000.0);
        // Row 0 was never toggled itself, yet it counts as ticked through row 2, so this toggle
        // removes the stored choice.
        dialog.toggle(0); // unticks every "Trân châu"
        QVERIFY(!dialog.isTicked(0) && !dialog.isTicked(2));
        QCOMPARE(dialog.chosen().size(), 1);
        QCOMPARE(dialog.options()[1].toMap().value("priceText").toString(), QStringLiteral("+6.000đ"));
    }

    // ---- Picker rules

    void skuTiles_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<double>("price");
        QTest::newRow("number") << QByteArray(R"({"id":7,"barcode":"893","name":"Nước","price":12000,"category":"N"})") << false << 12000.0;
        QTest::newRow("no price") << QByteArray(R"({"id":"a"})") << false << 0.0;
        // A missing price is read as 0, but a price given as text is an error and is not
        // converted.
        QTest::newRow("price as text fails") << QByteArray(R"({"id":"a","price":"12000"})") << true << 0.0;
    }
    void skuTiles()
    {
        QFETCH(QByteArray, row);
        QFETCH(bool, fails);
        QFETCH(double, price);
        const Json json = parseJson(row);
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(MenuPickerPageError, MenuPickerRules::skuTile(json));
            return;
        }
        const MenuItem item = MenuPickerRules::skuTile(json);
        QCOMPARE(item.price, price);
        // A retail tile has no options to ask about and can always be sold, and its VAT rate is 0.
        QVERIFY(item.isRetail && item.available && item.modifiers.isEmpty());
        QCOMPARE(item.vatRate, 0.0);
    }

    void aPageWithOneBadPriceFailsWhole()
    {
        // Starts at -1 so that the 0 checked at the end can only have been written by skuPage.
        qint64 total = -1;
        const Json page = parseJson(R"({"items":[{"id":"a","price":1},{"id":"b","price":"2"}],"total":2})");
        // The first row is valid, but the text price in the second makes the whole page throw; no
        // partial list comes back.
        QVERIFY_THROWS_EXCEPTION(MenuPickerPageError, MenuPickerRules::skuPage(page, total));
        const Json noTotal = parseJson(R"({"items":[{"id":"a","price":1}]})");
        QCOMPARE(MenuPickerRules::skuPage(noTotal, total).size(), 1);
        QCOMPARE(total, 0);
    }

    void localSearchFoldsAndKeepsTheCategory()
    {
        // Each row matches through a different field: names with accents, a translated name and a
        // code. The "zh" entry that is not an object and the last row that is plain text must be
        // passed over without an error.
        const Json menu = parseJson(R"({"items":[
            {"id":"1","name":"Cà phê sữa đá","category_id":"cf"},
            {"id":"2","name":"Trà sữa","category_id":"tra"},
            {"id":"3","name":"Latte","category_id":"cf","translations":{"en":{"name":"Milk coffee"},"zh":"x"}},
            {"id":"4","name":"Bạc xỉu","code":"SUA-01","category_id":"cf"},
            "not a row"]})");
        auto ids = [](const QList<Json> &rows) {
            QStringList out;
            for (const Json &r : rows)
                out << qstr(r["id"].get<std::string>());
            return out;
        };
        // Folding works on both sides: "SUA" finds "sữa" in the names of 1 and 2 and "SUA-01" in
        // the code of 4.
        QCOMPARE(ids(MenuPickerRules::localSearch(menu, QStringLiteral("SUA"), std::nullopt)), (QStringList{"1", "2", "4"}));
        // Row 2 matches the text but belongs to "tra", so the category filter leaves it out.
        QCOMPARE(ids(MenuPickerRules::localSearch(menu, QStringLiteral("sữa"), QStringLiteral("cf"))), (QStringList{"1", "4"}));
        QCOMPARE(ids(MenuPickerRules::localSearch(menu, QStringLiteral("milk"), std::nullopt)), (QStringList{"3"}));
    }

    void reasonLabels()
    {
        QCOMPARE(MenuPickerRules::reasonLabel(QStringLiteral("hidden")), QStringLiteral("Ẩn"));
        QCOMPARE(MenuPickerRules::reasonLabel(QStringLiteral("manual")), QStringLiteral("Tạm hết"));
        QCOMPARE(MenuPickerRules::reasonLabel(QStringLiteral("schedule")), QStringLiteral("Ngoài lịch"));
        // An unknown reason gives an empty label, the same as no reason at all.
        QCOMPARE(MenuPickerRules::reasonLabel(QStringLiteral("other")), QString());
        QCOMPARE(MenuPickerRules::reasonLabel(std::nullopt), QString());
    }
};

QTEST_GUILESS_MAIN(TestComboRules)
#include "tst_combo_rules.moc"
