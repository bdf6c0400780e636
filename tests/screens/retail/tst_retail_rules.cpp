// The retail counter's rules without a server: the shift requirement of the operations config, how
// a SKU page is read, what goes to the barcode lookup, adding to a tab's lines by SKU and lot, voucher
// references that outlive their vouchers, and the categories of the filter sheet.
#include "retail_rules.h"

#include <QtTest/QTest>

namespace {

// With exceptions turned off, nlohmann's parser gives a discarded value for malformed text instead
// of throwing, so a typo in a row shows up as a failed comparison.
Json rulesJson(const char *text) { return Json::parse(text, nullptr, false); }

// The default warehouse is the same as in `rulesLot`, so a SKU and a lot built with defaults
// belong together; tests about warehouses pass another one or an empty one.
Sku rulesSku(const QString &id, double stock = 5, const QString &warehouse = QStringLiteral("wh-sala"))
{
    Sku s;
    s.id = id;
    s.name = id;
    s.stock = stock;
    s.warehouseId = warehouse;
    return s;
}

// Builds a lot of type "sku"; a test that needs another kind of item changes `itemType`
// afterwards.
StockLot rulesLot(const QString &id, const QString &sku, double qty, const QString &warehouse = QStringLiteral("wh-sala"))
{
    StockLot l;
    l.id = id;
    l.itemType = QStringLiteral("sku");
    l.itemId = sku;
    l.qtyOnHand = qty;
    l.warehouseId = warehouse;
    return l;
}

// The order of the rows matters: tests load them in pages from the top, change row 3 ("tra") by
// its index and cut the list down to the first two. The texts carry the hard cases: capitals and a
// run of blanks in "keo2", an empty barcode and category in "tra", and a leading Đ in "dau".
QList<Sku> rulesSearchSkus()
{
    const struct
    {
        const char *id, *name, *barcode, *category;
    } rows[] = {
        {"keo", "Kẹo dừa Bến Tre", "8938000004001", "Bánh kẹo"},
        {"keo2", "KẸO   gừng", "8938000004002", "Bánh kẹo"},
        {"cafe", "Cà phê hạt Robusta 250g", "8936012300017", "Cà phê"},
        {"tra", "Trà sen Tây Hồ", "", ""},
        {"dau", "Đậu phộng rang", "8938000004903", "Hạt"},
    };
    QList<Sku> out;
    for (const auto &r : rows) {
        Sku s = rulesSku(QString::fromUtf8(r.id));
        s.name = QString::fromUtf8(r.name);
        s.barcode = QString::fromUtf8(r.barcode);
        s.category = QString::fromUtf8(r.category);
        out.append(s);
    }
    return out;
}

// Turns row positions into ids, keeping their order, so a failure names products. The positions
// must belong to the list passed in, which matters where a page is compared with the whole list.
QStringList rulesIds(const QList<Sku> &skus, const QList<qsizetype> &rows)
{
    QStringList ids;
    for (const qsizetype row : rows)
        ids << skus.at(row).id;
    return ids;
}

// The rows of `skus` that match `query`, by a search that saw nothing before.
QStringList rulesFreshSearch(const QList<Sku> &skus, const QString &query)
{
    RetailRules::SkuSearchIndex fresh;
    fresh.setRows(skus);
    return rulesIds(skus, fresh.filter(query));
}

} // namespace

class TestRetailRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The search folds accents, case and blanks, and every word must be found in one field.
    void theSearchFilter_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("ids");
        // A query of blanks has no words to look for, so the rows all match, in their own order.
        QTest::newRow("nothing") << "  " << QStringList{"keo", "keo2", "cafe", "tra", "dau"};
        QTest::newRow("without accents") << "keo" << QStringList{"keo", "keo2"};
        // Both words stand in the name "Kẹo dừa Bến Tre", in the opposite order.
        QTest::newRow("words in any order") << "tre dua" << QStringList{"keo"};
        // Row "keo" has the first two words in its name, but "cafe" is in neither its name,
        // barcode nor category, and one missing word is enough to reject the row.
        QTest::newRow("a word in no one field") << "keo ben cafe" << QStringList{};
        // The folded fields lie side by side: a word never runs from one field or row into the next.
        QTest::newRow("across two fields") << "tre8938" << QStringList{};
        // The category of "keo" ends in "keo" and the name of "keo2" begins with it, so the two
        // would join into a false match if nothing separated the rows.
        QTest::newRow("across two rows") << "keokeo" << QStringList{};
        QTest::newRow("upper case and blanks") << "  KEO  GUNG " << QStringList{"keo2"};
        // Đ has no Unicode decomposition into D and a mark, so stripping accents alone would leave
        // it as it is; it needs a folding of its own.
        QTest::newRow("d with a stroke") << "dau phong" << QStringList{"dau"};
        QTest::newRow("part of a barcode") << "4903" << QStringList{"dau"};
        QTest::newRow("the category") << "banh" << QStringList{"keo", "keo2"};
        QTest::newRow("no match") << "zzz" << QStringList{};
    }
    void theSearchFilter()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, ids);
        const QList<Sku> skus = rulesSearchSkus();
        RetailRules::SkuSearchIndex index;
        index.setRows(skus);
        QCOMPARE(rulesIds(skus, index.filter(query)), ids);
        // Asked again, from what it kept.
        QCOMPARE(rulesIds(skus, index.filter(query)), ids);
    }

    // Texts searched one after another, as a cashier types and erases while pages come: each answer
    // is the one a search from scratch gives over the rows loaded then, whether the text grew,
    // shrank or changed. "+N" loads the next N rows; "+N:" loads them and searches them alone with
    // the text typed, as a page that comes while the grid is searched.
    void theSearchKeyByKey_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("typed on") << QStringList{"+5", "k", "ke", "keo", "keo ", "keo g", "keo gu"};
        // Each shorter word finds more: "tra" matches one row, "tr" two ("keo" through "Tre") and
        // "t" four. Narrowing the previous answer would lose the added rows.
        QTest::newRow("erased back to a shorter word") << QStringList{"+5", "tra", "tr", "t"};
        // "banh" stands in categories and "dua" in a name, so the second word has to be looked for
        // in the other fields too.
        QTest::newRow("a word from another field") << QStringList{"+5", "banh", "banh ", "banh dua", "banh"};
        // None of these texts but "tras" extends the one before it, and "zzz" leaves an empty
        // answer that the following "tra" must not start from.
        QTest::newRow("replaced") << QStringList{"+5", "dau", "tra", "tras", "zzz", "tra"};
        QTest::newRow("blanks and case") << QStringList{"+5", "  KEO", "keo  ", "keo  G", "KEO"};
        QTest::newRow("emptied between") << QStringList{"+5", "keo", "", "keo g", " ", "k"};
        // The page of "keo2" and "cafe" is searched alone with "k" and gives "keo2"; the next key,
        // "ke", must then cover the old row and the page together.
        QTest::newRow("a page searched as it came, then a key")
            << QStringList{"+1", "k", "+2:", "ke", "keo", "+2:", "keo g"};
        // Here nothing has searched the new page when the next key comes. Although "ke" extends
        // "k", narrowing the kept answer alone would miss "keo2", which arrived in between.
        QTest::newRow("a page not searched, then a key") << QStringList{"+1", "k", "+2", "ke", "+2", "keo g"};
        // The last three rows come unsearched and the text then gets shorter, so neither the kept
        // rows nor the kept text can be relied on for "k".
        QTest::newRow("a page searched with an older text") << QStringList{"+1", "ke", "+1:", "+3", "k"};
    }
    void theSearchKeyByKey()
    {
        QFETCH(QStringList, steps);
        const QList<Sku> all = rulesSearchSkus();
        QList<Sku> loaded;
        // Outlives the page steps: a "+N:" step searches with the text of the latest typing step.
        QString typed;
        RetailRules::SkuSearchIndex index;
        for (const QString &step : std::as_const(steps)) {
            if (!step.startsWith(u'+')) {
                typed = step;
                // The expected answer comes from a new index over the same rows, which has no
                // earlier search to reuse, so a difference points at what `index` carried over.
                QCOMPARE(rulesIds(loaded, index.filter(typed)), rulesFreshSearch(loaded, typed));
                continue;
            }
            // For "+2:" this drops the plus and the colon and takes the 2 rows after those already
            // loaded. `mid` stops at the end of the list if fewer are left.
            const QList<Sku> page = all.mid(loaded.size(), step.mid(1).remove(u':').toInt());
            const qsizetype before = loaded.size();
            loaded.append(page);
            if (before == 0)
                index.setRows(page);
            else
                index.appendRows(page);
            // With `before` given, the answer covers the new rows alone but still counts positions
            // in the whole list. After one row, "keo2" is row 1 of `loaded` and row 0 of `page`,
            // so each side is mapped through its own list.
            if (step.endsWith(u':'))
                QCOMPARE(rulesIds(loaded, index.filter(typed, before)), rulesFreshSearch(page, typed));
        }
    }

    // A reload gives the rows again, renamed and recategorised: the old texts no longer find them.
    void theSearchFollowsReloadedRows()
    {
        QList<Sku> skus = rulesSearchSkus();
        RetailRules::SkuSearchIndex index;
        index.setRows(skus);
        QCOMPARE(rulesIds(skus, index.filter(QStringLiteral("tra sen"))), QStringList{"tra"});
        // Row 3 is "tra". Its id stays, so the checks below can tell that the new texts lead to
        // the same product.
        skus[3].name = QStringLiteral("Trà ô long");
        skus[3].category = QStringLiteral("Đồ uống");
        index.setRows(skus);
        QCOMPARE(rulesIds(skus, index.filter(QStringLiteral("tra sen"))), QStringList{});
        QCOMPARE(rulesIds(skus, index.filter(QStringLiteral("o long"))), QStringList{"tra"});
        QCOMPARE(rulesIds(skus, index.filter(QStringLiteral("do uong"))), QStringList{"tra"});
        // A reload to fewer rows: none of the places of the longer list comes back.
        index.setRows(skus.mid(0, 2));
        // The ids are read through the full five rows on purpose: a leftover position such as 4
        // would show up as "dau" in the failure rather than run past the end of a shorter list.
        QCOMPARE(rulesIds(skus, index.filter(QStringLiteral("k"))), (QStringList{"keo", "keo2"}));
        QCOMPARE(rulesIds(skus, index.filter(QStringLiteral("dau"))), QStringList{});
    }

    // The rule leans to requiring a shift: a JSON boolean false at `shifts.requireOpenShift` is
    // the one value here that lifts it. A missing, misplaced or wrongly typed value keeps the
    // requirement, so a broken config cannot open sales by accident.
    void shiftRequirement_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<bool>("required");
        QTest::newRow("false") << R"({"shifts":{"requireOpenShift":false}})" << false;
        QTest::newRow("true") << R"({"shifts":{"requireOpenShift":true}})" << true;
        QTest::newRow("null") << R"({"shifts":{"requireOpenShift":null}})" << true;
        // A text is not converted, so "false" in quotes still requires a shift, as does the number
        // 0 below.
        QTest::newRow("\"false\" as text") << R"({"shifts":{"requireOpenShift":"false"}})" << true;
        QTest::newRow("0") << R"({"shifts":{"requireOpenShift":0}})" << true;
        QTest::newRow("key missing") << R"({"shifts":{}})" << true;
        QTest::newRow("shifts not a map") << R"({"shifts":false})" << true;
        // The key here is `shift`, not `shifts`, so its false is not read.
        QTest::newRow("shifts missing") << R"({"shift":{"requireOpenShift":false}})" << true;
        QTest::newRow("empty config") << R"({})" << true;
        QTest::newRow("not a map") << R"([])" << true;
    }
    void shiftRequirement()
    {
        QFETCH(QString, config);
        QFETCH(bool, required);
        // The temporary byte array lives until the end of the full expression, so the pointer
        // stays valid while the text is parsed.
        QCOMPARE(RetailRules::shiftRequired(rulesJson(config.toUtf8().constData())), required);
    }

    // Reading a page is lenient: a part that is missing or of the wrong type falls back to an
    // empty or zero value, and the rest of the reply is still used.
    void skuPages_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QStringList>("categories");
        QTest::newRow("no items, no total") << "{}" << QStringList{} << qint64(0) << "" << QStringList{};
        // The total is the server's number and is not derived from the items, so it stays 3 with
        // no rows.
        QTest::newRow("items null") << R"({"items":null,"total":3})" << QStringList{} << qint64(3) << "" << QStringList{};
        // Entries that are not maps are dropped one by one; "a" and "c" around them keep their
        // order.
        QTest::newRow("non-maps skipped")
            << R"({"items":[{"id":"a"},7,"b",null,{"id":"c"}],"total":2})" << QStringList{"a", "c"} << qint64(2) << ""
            << QStringList{};
        // The reason shown is the `message`, not the `code`. Empty and null categories are left
        // out, and the rest keep the server's order; sorting belongs to `sheetCategories`.
        QTest::newRow("reason and categories")
            << R"({"items":[],"total":0,"empty_reason":{"code":"no_match","message":"Không khớp"},"categories":["Trà","",null,"Bánh"]})"
            << QStringList{} << qint64(0) << "Không khớp" << QStringList{"Trà", "Bánh"};
        QTest::newRow("categories not a list") << R"({"categories":"Trà"})" << QStringList{} << qint64(0) << ""
                                               << QStringList{};
    }
    void skuPages()
    {
        QFETCH(QString, reply);
        QFETCH(QStringList, ids);
        QFETCH(qint64, total);
        QFETCH(QString, reason);
        QFETCH(QStringList, categories);
        const RetailRules::SkuPage page = RetailRules::readSkuPage(rulesJson(reply.toUtf8().constData()));
        QStringList got;
        for (const Sku &s : page.items)
            got << s.id;
        QCOMPARE(got, ids);
        QCOMPARE(page.total, total);
        QCOMPARE(page.emptyReason, reason);
        QCOMPARE(page.categories, categories);
    }

    void onlyDigitsAreLookedUp_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("lookup");
        QTest::newRow("EAN-13") << "8936012300017" << true;
        // Length is no criterion: a single digit also counts as a barcode.
        QTest::newRow("one digit") << "7" << true;
        QTest::newRow("a letter") << "893601230001A" << false;
        QTest::newRow("a blank") << "893601 2300017" << false;
        QTest::newRow("a sign") << "-12" << false;
        // These are Arabic-Indic digits, which `QChar::isDigit` accepts, so the rule has to
        // compare with 0 to 9 itself.
        QTest::newRow("other digits") << QStringLiteral("١٢٣") << false;
        // A plain "every character is a digit" test holds for an empty text, so the empty case has
        // to be refused separately.
        QTest::newRow("empty") << "" << false;
    }
    void onlyDigitsAreLookedUp()
    {
        QFETCH(QString, text);
        QFETCH(bool, lookup);
        QCOMPARE(RetailRules::isBarcodeText(text), lookup);
    }

    void addingMergesBySkuAndLot_data()
    {
        QTest::addColumn<QString>("sku");
        QTest::addColumn<QString>("lot"); // "" for none
        QTest::addColumn<int>("row");
        QTest::addColumn<QList<qint64>>("qtys");
        // The tab holds: A in lot-1 ×1, A without a lot ×2, B in lot-9 ×1.
        QTest::newRow("same SKU, same lot") << "A" << "lot-1" << 0 << QList<qint64>{2, 2, 1};
        // Two absent lots count as equal, so the second line goes from 2 to 3 and the line in
        // lot-1 is left alone.
        QTest::newRow("same SKU, both without a lot") << "A" << "" << 1 << QList<qint64>{1, 3, 1};
        // No line holds A in lot-2, so a new one with quantity 1 goes to the end, at index 3.
        QTest::newRow("same SKU, other lot") << "A" << "lot-2" << 3 << QList<qint64>{1, 2, 1, 1};
        // The lot alone does not decide: lot-9 is already in the tab under B, so C gets its own
        // line.
        QTest::newRow("lot of another SKU") << "C" << "lot-9" << 3 << QList<qint64>{1, 2, 1, 1};
    }
    void addingMergesBySkuAndLot()
    {
        QFETCH(QString, sku);
        QFETCH(QString, lot);
        QFETCH(int, row);
        QFETCH(QList<qint64>, qtys);
        QList<CartLine> lines;
        const auto line = [](const QString &id, std::optional<QString> lotId, qint64 qty) {
            CartLine l;
            l.sku = rulesSku(id);
            l.lotId = std::move(lotId);
            l.qty = qty;
            return l;
        };
        lines << line(QStringLiteral("A"), QStringLiteral("lot-1"), 1) << line(QStringLiteral("A"), std::nullopt, 2)
              << line(QStringLiteral("B"), QStringLiteral("lot-9"), 1);
        // The data column is a plain string, so an empty one is turned into no lot here; an
        // optional holding an empty string would not equal the absent lot of the second line.
        const std::optional<QString> lotId = lot.isEmpty() ? std::nullopt : std::optional<QString>(lot);
        // `addOne` changes the list in place and returns the index of the line it raised or
        // appended, which the checks below use.
        QCOMPARE(RetailRules::addOne(lines, rulesSku(sku), lotId), row);
        QList<qint64> got;
        for (const CartLine &l : lines)
            got << l.qty;
        QCOMPARE(got, qtys);
        const CartLine &added = lines[row];
        QCOMPARE(added.sku.id, sku);
        QCOMPARE(added.lotId, lotId);
        // A plain add brings no voucher, combo, manual price or note with it.
        QVERIFY(!added.voucherId && !added.comboId && !added.priceOverride && !added.note);
    }

    // A price change reaches the lines already in a tab: every line of the SKU takes the new price, a
    // price set by hand stays the line's, and each moved SKU is named once.
    void linesTakeTheNewPrice()
    {
        QList<CartLine> lines;
        const auto line = [](const QString &id, double price, std::optional<double> override = std::nullopt) {
            CartLine l;
            l.sku = rulesSku(id);
            // Stored as an integer so that the whole-number check below also tells whether
            // repricing keeps whole prices whole.
            l.sku.price = JsonNumber(qint64(price));
            l.priceOverride = override;
            l.qty = 1;
            return l;
        };
        // A stands twice, the second time with a price set by hand, to show that both lines follow
        // the SKU's price while the override stays.
        lines << line(QStringLiteral("A"), 120000) << line(QStringLiteral("B"), 50000) << line(QStringLiteral("A"), 120000, 100000.0)
              << line(QStringLiteral("C"), 9000);
        // B is absent from the map and keeps 50000. C is present with the price it already has, so
        // it does not count as moved.
        const QHash<QString, double> prices{{QStringLiteral("A"), 125000}, {QStringLiteral("C"), 9000}};
        QCOMPARE(RetailRules::repriceLines(lines, prices), QStringList{QStringLiteral("A")});
        QList<double> got;
        for (const CartLine &l : lines)
            got << l.sku.price.toDouble();
        QCOMPARE(got, (QList<double>{125000, 50000, 125000, 9000}));
        QCOMPARE(lines[2].priceOverride, std::optional<double>(100000));
        QVERIFY(lines[0].sku.price.isWhole());
        // A second run with the same prices finds nothing moved, so it reports no SKU again.
        QVERIFY(RetailRules::repriceLines(lines, prices).isEmpty());
    }

    void lotsOfASku()
    {
        // The order carries the test: the lot in another warehouse comes first, so taking the
        // first lot of A without checking the warehouse would fail. Of the two that fit, l-a1 wins
        // by position although l-a2 holds more.
        const QList<StockLot> lots{rulesLot(QStringLiteral("l-other-wh"), QStringLiteral("A"), 9, QStringLiteral("wh-q1")),
                                   rulesLot(QStringLiteral("l-b"), QStringLiteral("B"), 4),
                                   rulesLot(QStringLiteral("l-a1"), QStringLiteral("A"), 3),
                                   rulesLot(QStringLiteral("l-a2"), QStringLiteral("A"), 7)};
        // The first lot of the SKU in its own warehouse.
        QCOMPARE(RetailRules::defaultLot(lots, rulesSku(QStringLiteral("A")))->id, QStringLiteral("l-a1"));
        // A SKU without a warehouse takes lots of any warehouse.
        QCOMPARE(RetailRules::defaultLot(lots, rulesSku(QStringLiteral("A"), 5, QString()))->id,
                 QStringLiteral("l-other-wh"));
        // With no fitting lot the result is empty, so callers must test it before reading the id.
        QVERIFY(!RetailRules::defaultLot(lots, rulesSku(QStringLiteral("Z"))));
        // Item id and warehouse both fit here; the item type alone rules the lot out.
        StockLot notSku = rulesLot(QStringLiteral("l-menu"), QStringLiteral("Z"), 1);
        notSku.itemType = QStringLiteral("menu_item");
        QVERIFY(!RetailRules::defaultLot({notSku}, rulesSku(QStringLiteral("Z"))));

        // What is available: the line's lot when it is loaded, else the SKU's stock.
        CartLine line;
        // A stock of 11 equals none of the lot quantities, so the number returned shows where it
        // came from.
        line.sku = rulesSku(QStringLiteral("A"), 11);
        line.lotId = QStringLiteral("l-a2");
        QCOMPARE(RetailRules::availableFor(lots, line), 7.0);
        // A lot id that is not among the loaded lots falls back to the SKU's stock of 11; it does
        // not count as nothing available.
        line.lotId = QStringLiteral("l-gone");
        QCOMPARE(RetailRules::availableFor(lots, line), 11.0);
    }

    void vouchersThatEndedAreForgotten()
    {
        RetailVoucher kept;
        kept.id = QStringLiteral("v-kept");
        RetailSaleTab tab(1);
        // The ended voucher is set on the order and on one line, since a tab can refer to vouchers
        // in both places.
        tab.orderVoucherId = QStringLiteral("v-ended");
        CartLine a;
        a.voucherId = QStringLiteral("v-kept");
        CartLine b;
        b.voucherId = QStringLiteral("v-ended");
        tab.lines << a << b;
        RetailSaleTab other(2);
        other.orderVoucherId = QStringLiteral("v-kept");
        // The list holds copies of the tabs, so the results have to be read from `tabs`; `tab` and
        // `other` stay as they were built.
        QList<RetailSaleTab> tabs{tab, other};
        RetailRules::pruneVouchers(tabs, {kept});
        QVERIFY(!tabs[0].orderVoucherId);
        QCOMPARE(tabs[0].lines[0].voucherId, std::optional<QString>(QStringLiteral("v-kept")));
        // Just the reference goes: the line itself stays in the tab, at the same index.
        QVERIFY(!tabs[0].lines[1].voucherId);
        QCOMPARE(tabs[1].orderVoucherId, std::optional<QString>(QStringLiteral("v-kept")));
    }

    void sheetCategories()
    {
        // The chosen category stays listed (so it can be cleared) when the server no longer reports it.
        QCOMPARE(RetailRules::sheetCategories({QStringLiteral("trà"), QStringLiteral("Bánh"), QStringLiteral("Trà")},
                                              QStringLiteral("Cũ")),
                 (QStringList{QStringLiteral("Bánh"), QStringLiteral("Cũ"), QStringLiteral("trà"), QStringLiteral("Trà")}));
        // The chosen category is already listed and is not added a second time. "a" comes before
        // "B", so the order ignores case; by character code the capital would come first.
        QCOMPARE(RetailRules::sheetCategories({QStringLiteral("B"), QStringLiteral("a")}, QStringLiteral("B")),
                 (QStringList{QStringLiteral("a"), QStringLiteral("B")}));
        // With no category chosen, no blank entry is added to the list.
        QVERIFY(RetailRules::sheetCategories({}, QString()).isEmpty());
    }
};

// These rules need no window, so the test runs on a `QCoreApplication` and does not need a
// display.
QTEST_GUILESS_MAIN(TestRetailRules)
#include "tst_retail_rules.moc"
