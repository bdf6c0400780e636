// ctest-label: unit
// The table-service rules that need no server: the VAT spread, modifier equality and the merge rule,
// order lines read into the cart, what the order has paid, pairing a save reply's lines by content,
// combos, totals and the single-flight guard.
#include "providers/pos_order_lines.h"
#include "providers/pos_provider.h"
#include "providers/pos_totals.h"
#include "services/api_service.h"
#include "support/json_test_util.h"
#include "support/run_task.h"

#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

using testjson::js;

// The id doubles as the identity the cart and the order lines refer to, so two calls with the same
// id stand for the same dish. The rate defaults to 0, which leaves the dish without VAT unless a
// test asks for it.
MenuItem dish(const QString &id, double price, double vat = 0)
{
    MenuItem m;
    m.id = id;
    m.name = QStringLiteral("Món ") + id;
    m.price = price;
    m.vatRate = vat;
    return m;
}

// Every name gets the same price, so a test can build two lists with equal names and different
// prices, as modifierEquality and mergeRule do.
QList<Modifier> mods(const QStringList &names, double price = 5000)
{
    QList<Modifier> out;
    for (const QString &n : names)
        out.append(Modifier{n, price});
    return out;
}

// Built through Sku::fromJson, so the parser's field mapping is exercised as well. The barcode
// "BC" + id returns in combos() as the cart line's code, "BCs2" for s2.
Sku sku(const QString &id, double price)
{
    return Sku::fromJson(Json{{"id", sstr(id)}, {"barcode", sstr("BC" + id)}, {"name", sstr("SP " + id)}, {"price", price}});
}

} // namespace

using VatLines = QList<VatLine>;
// Lets the list travel as a test-data column. The macro specialises a Qt template, so it has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(VatLines)

class TestPosOrderRules : public QObject
{
    Q_OBJECT

    // Nothing here reaches a server; the address only has to be well formed.
    ApiService m_api{QStringLiteral("http://127.0.0.1:9"), std::nullopt, std::nullopt};

private Q_SLOTS:
    // Each line first gets its share of the total, in proportion to its part of the gross. The VAT
    // it holds is that share less the share divided by (1 + rate), rounded to whole đồng.
    void vatSpread_data()
    {
        QTest::addColumn<VatLines>("lines");
        QTest::addColumn<double>("gross");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("vat");
        // 90 000 spread as 54 000 and 36 000: 4 000 + 3 273.
        QTest::newRow("two rates, discount 10 000") << VatLines{{60000, 8}, {40000, 10}} << 100000.0 << 90000.0 << 7273.0;
        // With total equal to gross the shares are the line prices: 60 000 / 1.08 rounds to 55 556
        // and 40 000 / 1.1 to 36 364, so the lines hold 4 444 + 3 636 = 8 080.
        QTest::newRow("no discount") << VatLines{{60000, 8}, {40000, 10}} << 100000.0 << 100000.0
                                     << (60000.0 - 55556) + (40000.0 - 36364);
        // 10 000 over three equal lines: 3 333, 3 333 and the remainder 3 334 on the last.
        QTest::newRow("remainder on the last line") << VatLines{{10000, 0}, {10000, 0}, {10000, 10}} << 30000.0 << 10000.0
                                                    << 3334.0 - 3031;
        // The free line takes no share, even last: the last positive line absorbs the remainder.
        QTest::newRow("free line last") << VatLines{{10000, 10}, {20000, 10}, {0, 10}} << 30000.0 << 25000.0
                                        << (8333.0 - 7575) + (16667.0 - 15152);
        // The first line's share is 10 000 × 25 000 / 30 000 = 8 333, which holds 758. The free
        // line adds nothing in spite of its 8 %, and the last line takes the other 16 667 at no
        // rate.
        QTest::newRow("free line between") << VatLines{{10000, 10}, {0, 8}, {20000, 0}} << 30000.0 << 25000.0
                                           << 8333.0 - 7575;
        QTest::newRow("no rate") << VatLines{{50000, 0}} << 50000.0 << 50000.0 << 0.0;
        QTest::newRow("total 0") << VatLines{{50000, 10}} << 50000.0 << 0.0 << 0.0;
        // A gross of 0 leaves nothing to divide by, so the result has to be 0 even though the
        // total is 10.
        QTest::newRow("gross 0") << VatLines{{0, 10}} << 0.0 << 10.0 << 0.0;
        // 21 / (1 + 100 %) = 10.5 rounds to 11, not to the even 10.
        QTest::newRow("halves away from zero") << VatLines{{21, 100}} << 21.0 << 21.0 << 10.0;
    }
    void vatSpread()
    {
        QFETCH(VatLines, lines);
        QFETCH(double, gross);
        QFETCH(double, total);
        QFETCH(double, vat);
        // QCOMPARE allows doubles a tiny relative difference, which shrinks to nothing at zero:
        // the rows expecting 0.0 pass on an exact 0 only.
        QCOMPARE(containedVat(lines, gross, total), vat);
    }

    void modifierEquality_data()
    {
        QTest::addColumn<QStringList>("a");
        QTest::addColumn<QStringList>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("both empty") << QStringList{} << QStringList{} << true;
        QTest::newRow("same names, other order") << QStringList{"Đá", "Đường"} << QStringList{"Đường", "Đá"} << true;
        QTest::newRow("other name") << QStringList{"Đá"} << QStringList{"Nóng"} << false;
        // The lengths have to be compared before the names: every name of the first list is found
        // in the second here, so a lookup alone would call them equal.
        QTest::newRow("other length") << QStringList{"Đá"} << QStringList{"Đá", "Đá"} << false;
        // Only names of the first are looked up in the second.
        QTest::newRow("repeated name") << QStringList{"Đá", "Đá"} << QStringList{"Đá", "Đường"} << true;
    }
    void modifierEquality()
    {
        QFETCH(QStringList, a);
        QFETCH(QStringList, b);
        QFETCH(bool, equal);
        // Prices never count.
        QCOMPARE(_areModifiersEqual(mods(a, 5000), mods(b, 7000)), equal);
    }

    // Order lines become cart lines: cancelled ones skipped, a dish gone from the menu kept under the
    // order's name and price, and every loaded line priced as the order stores it.
    void orderLinesIntoCart()
    {
        // The menu's price and rate (30 000, 8 %) differ on purpose from those on the order line
        // (32 000, 10 %), so the checks below show which source each value came from.
        MenuItem tea = dish(QStringLiteral("m-tea"), 30000, 8);
        tea.categoryId = QStringLiteral("drinks");
        tea.modifiers = mods({QStringLiteral("Trân châu")});
        // Numbers arrive both as numbers and as text, one modifier and one line are not objects,
        // and L3 and L4 lack fields the others have. None of this may throw or shift the remaining
        // lines.
        const Json order = js(R"({"id":"O1","items":[
            {"id":"L1","menu_item_id":"m-tea","qty":2.7,"unit_price":"32000","vat_rate":10,
             "mods":[{"name":"Trân châu","price":"5000"},"x"],"note":"ít đá","status":"pending_confirm"},
            {"id":"L2","menu_item_id":"m-tea","qty":1,"unit_price":30000,"status":"cancelled"},
            {"id":"L3","menu_item_id":"m-gone","name":"Bánh cũ","unit_price":15000,"image":"/i.png","qty":"3"},
            {"id":"L4","sku_id":"sku-9","name":"Nước suối","unit_price":10000,"status":"sent"},
            "not a line"]})");
        // Five entries give three lines: the cancelled L2 and the bare text drop out, and L1, L3
        // and L4 keep their order.
        const QList<CartItem> lines = cartLinesFromOrder(order, {tea});
        QCOMPARE(lines.size(), 3);

        const CartItem &a = lines[0];
        QCOMPARE(a.id, QStringLiteral("L1"));
        // The fraction is cut off, not rounded: 2.7 becomes 2.
        QCOMPARE(a.qty, 2);
        QCOMPARE(a.note, QStringLiteral("ít đá"));
        QCOMPARE(a.status, QStringLiteral("pending_confirm"));
        QCOMPARE(a.menuItem.categoryId, QStringLiteral("drinks")); // from the menu
        // 32 000 stored less the 5 000 option gives 27 000. Keeping the menu's 30 000 would make
        // the listed price 35 000, and the line would look as if its price had been changed by
        // hand.
        QCOMPARE(a.menuItem.price, 27000.0);                        // the order's price less the options
        // The order's rate wins over the menu's 8 %.
        QCOMPARE(a.menuItem.vatRate, 10.0);
        // The entry "x" is not an object and is dropped.
        QCOMPARE(a.mods.size(), 1);
        QCOMPARE(a.mods[0].price, 5000.0);
        // The loaded price stands as the set price: 32 000 with its options, charged as stored and
        // not shown as a changed price.
        QCOMPARE(a.price.value_or(-1), 32000.0);
        QCOMPARE(a.unitPrice(), 32000.0);
        QCOMPARE(a.listedUnitPrice(), 32000.0);
        // An override means a set price that differs from the listed one. Here both are 32 000 (27
        // 000 + 5 000), although a set price is present.
        QVERIFY(!a.hasPriceOverride());

        const CartItem &gone = lines[1];
        QCOMPARE(gone.menuItem.id, QStringLiteral("m-gone"));
        QCOMPARE(gone.menuItem.name, QStringLiteral("Bánh cũ"));
        QCOMPARE(gone.menuItem.imageUrl, QStringLiteral("/i.png"));
        QCOMPARE(gone.unitPrice(), 15000.0);
        QCOMPARE(gone.qty, 1); // a quantity that is not a number reads as 1
        // Retail is decided by which id the line carries, menu_item_id or sku_id, not by whether
        // the dish is found on the menu.
        QVERIFY(!gone.menuItem.isRetail);

        const CartItem &retail = lines[2];
        // A line with a sku_id has no dish to look up, so that id serves as both the item's id and
        // its code.
        QCOMPARE(retail.menuItem.id, QStringLiteral("sku-9"));
        QCOMPARE(retail.menuItem.code, QStringLiteral("sku-9"));
        QVERIFY(retail.menuItem.isRetail);
        // Neither the line nor a menu dish supplies a rate, so it falls back to 0.
        QCOMPARE(retail.menuItem.vatRate, 0.0);
    }

    // An object under "customer" comes first; otherwise the text in "customer_json" is parsed.
    // Anything that does not yield an object with content counts as no customer.
    void customerOfOrder_data()
    {
        QTest::addColumn<QByteArray>("order");
        QTest::addColumn<QByteArray>("customer"); // "" for none
        QTest::newRow("object") << QByteArray(R"({"customer":{"name":"Lan"},"customer_json":"{\"name\":\"X\"}"})")
                                << QByteArray(R"({"name":"Lan"})");
        // A "customer" that is plain text is passed over, not taken as a name, so the JSON text
        // decides.
        QTest::newRow("json text") << QByteArray(R"({"customer":"Lan","customer_json":"{\"name\":\"X\"}"})")
                                   << QByteArray(R"({"name":"X"})");
        QTest::newRow("empty object text") << QByteArray(R"({"customer_json":"{}"})") << QByteArray();
        QTest::newRow("blank text") << QByteArray(R"({"customer_json":"  "})") << QByteArray();
        // Text that does not parse has to end as no customer, without an exception reaching the
        // caller.
        QTest::newRow("broken text") << QByteArray(R"({"customer_json":"{name"})") << QByteArray();
        QTest::newRow("absent") << QByteArray("{}") << QByteArray();
    }
    void customerOfOrder()
    {
        QFETCH(QByteArray, order);
        QFETCH(QByteArray, customer);
        const auto got = _readCustomer(parseJson(order));
        QCOMPARE(got.has_value(), !customer.isEmpty());
        // The comparison above has already ended the test on a mismatch, so a customer found here
        // has an expected text to parse.
        if (got)
            QCOMPARE(qstr(got->dump()), qstr(parseJson(customer).dump()));
    }

    // The index points into the list of sent lines, three of them here, so 0 to 2 are valid.
    // Whatever cannot be read as one of these gives no index, so that no wrong line is taken for
    // the skipped one.
    void skippedIndexes_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<int>("index"); // -1 for none
        QTest::newRow("number") << QByteArray(R"({"index":1})") << 1;
        QTest::newRow("whole real") << QByteArray(R"({"index":2.0})") << 2;
        // Blanks around a number given as text are ignored.
        QTest::newRow("text") << QByteArray(R"({"index":" 0 "})") << 0;
        // Unlike a quantity, a fraction is not cut down: 1.5 names no line, while 2.0 is a whole
        // number and does.
        QTest::newRow("fraction") << QByteArray(R"({"index":1.5})") << -1;
        // With three lines the last index is 2, so 3 is already one past the end.
        QTest::newRow("out of range") << QByteArray(R"({"index":3})") << -1;
        QTest::newRow("negative") << QByteArray(R"({"index":-1})") << -1;
        QTest::newRow("junk") << QByteArray(R"({"index":"x"})") << -1;
        QTest::newRow("missing") << QByteArray(R"({"reason":"Hết"})") << -1;
    }
    void skippedIndexes()
    {
        QFETCH(QByteArray, entry);
        QFETCH(int, index);
        QCOMPARE(skippedIndex(parseJson(entry), 3).value_or(-1), index);
    }

    // The reply's new lines are claimed by content, never by position.
    void pairing_data()
    {
        // The "pairs" column has one entry per sent line: the position of its reply line, or -1
        // when none fits. "unmatched" lists the reply positions that no sent line claimed.
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QList<int>>("pairs");
        QTest::addColumn<QList<int>>("unmatched");
        // The first and third lines are the same dish in the same quantity and differ only in note
        // and modifier, so both must be part of the comparison for the ids to land on the right
        // lines.
        const QByteArray threeSent = R"([{"menu_item_id":"A","qty":1,"note":"ít đá","mods":[]},
                                         {"sku_id":"S","qty":2,"note":"","mods":[]},
                                         {"menu_item_id":"A","qty":1,"note":"","mods":[{"name":"Nóng","price":0}]}])";
        // The two sides write the same content differently: blanks around the note, 2.0 for 2, a
        // null menu_item_id beside a sku_id, and mods or note left out when empty. All of these
        // still have to pair, giving 2, 1, 0.
        QTest::newRow("reply in another order")
            << threeSent
            << QByteArray(R"([{"id":"n3","menu_item_id":"A","qty":1,"mods":[{"name":"Nóng","price":0}]},
                             {"id":"n2","menu_item_id":null,"sku_id":"S","qty":2.0},
                             {"id":"n1","menu_item_id":"A","qty":1,"note":" ít đá "}])")
            << QList<int>{2, 1, 0} << QList<int>{};
        // Another device's line sits first: by position it would hand its id to our first line.
        QTest::newRow("another device's line in between")
            << threeSent
            << QByteArray(R"([{"id":"d1","menu_item_id":"A","qty":1,"note":"không hành"},
                             {"id":"n1","menu_item_id":"A","qty":1,"note":"ít đá"},
                             {"id":"n2","sku_id":"S","qty":2},
                             {"id":"n3","menu_item_id":"A","qty":1,"mods":[{"name":"Nóng"}]}])")
            << QList<int>{1, 2, 3} << QList<int>{0};
        QTest::newRow("quantity differs")
            << QByteArray(R"([{"menu_item_id":"A","qty":1,"note":"","mods":[]}])")
            << QByteArray(R"([{"id":"n1","menu_item_id":"A","qty":2}])") << QList<int>{-1} << QList<int>{0};
        QTest::newRow("modifier differs")
            << QByteArray(R"([{"menu_item_id":"A","qty":1,"note":"","mods":[{"name":"Nóng","price":0}]}])")
            << QByteArray(R"([{"id":"n1","menu_item_id":"A","qty":1,"mods":[{"name":"Đá"}]}])") << QList<int>{-1}
            << QList<int>{0};
        // A reply line can be claimed once only. The first sent line takes position 0, so its twin
        // moves on to 1; otherwise two cart lines would share one id.
        QTest::newRow("equal lines take reply lines in order")
            << QByteArray(R"([{"menu_item_id":"A","qty":1,"note":"","mods":[]},{"menu_item_id":"A","qty":1,"note":"","mods":[]}])")
            << QByteArray(R"([{"id":"n1","menu_item_id":"A","qty":1},{"id":"n2","menu_item_id":"A","qty":1}])")
            << QList<int>{0, 1} << QList<int>{};
        // An id and a status alone say nothing about the content, so the line stays unclaimed
        // instead of being guessed by position.
        QTest::newRow("reply without content")
            << QByteArray(R"([{"menu_item_id":"A","qty":1,"note":"","mods":[]}])")
            << QByteArray(R"([{"id":"n1","status":"pending_confirm"}])") << QList<int>{-1} << QList<int>{0};
    }
    void pairing()
    {
        QFETCH(QByteArray, sent);
        QFETCH(QByteArray, reply);
        QFETCH(QList<int>, pairs);
        QFETCH(QList<int>, unmatched);
        QList<Json> sentItems;
        for (const Json &j : parseJson(sent))
            sentItems.append(j);
        QList<Json> replyLines;
        for (const Json &j : parseJson(reply))
            replyLines.append(j);
        const LinePairing p = pairByContent(sentItems, replyLines);
        QCOMPARE(p.replyIndexOf, pairs);
        QCOMPARE(p.unmatchedReply, unmatched);
    }

    // What is sent for a cart line: the id under a key chosen by the kind of item, and a price
    // only when it departs from the listed one.
    void submissionItems()
    {
        CartItem line;
        line.menuItem = dish(QStringLiteral("m1"), 30000);
        line.qty = 2;
        line.note = QStringLiteral("ít đá");
        line.mods = mods({QStringLiteral("Trân châu")});
        // The whole text is compared, so the order of the keys counts too, as does the option
        // price being written as a real number.
        QCOMPARE(qstr(submissionItem(line).dump()),
                 QStringLiteral(R"({"menu_item_id":"m1","qty":2,"note":"ít đá","mods":[{"name":"Trân châu","price":5000.0}]})"));
        // Listed price: 30 000 + 5 000 for the option = 35 000.
        line.price = 35000; // equals the listed price: no override
        QVERIFY(!submissionItem(line).contains("price"));
        line.price = 20000;
        // Turning the line into a stock item changes the key from menu_item_id to sku_id; the id
        // itself stays. With the options cleared the listed price is 30 000, so 20 000 is an
        // override and is sent.
        line.menuItem.isRetail = true;
        line.mods.clear();
        QCOMPARE(qstr(submissionItem(line).dump()), QStringLiteral(R"({"sku_id":"m1","qty":2,"note":"ít đá","price":20000.0,"mods":[]})"));
    }

    // Adding merges only into an equal unsaved line: same dish, same modifier names, same note.
    void mergeRule()
    {
        PosProvider pos(&m_api);
        QSignalSpy inserted(&pos, &PosProvider::cartLineInserted);
        QSignalSpy changedRows(&pos, &PosProvider::cartLineChanged);
        const MenuItem tea = dish(QStringLiteral("tea"), 30000);
        // The cart hands out shared line pointers, so comparing the pointers below tells whether
        // an add grew an existing line or made a new one.
        const auto first = pos.addToCart(tea);
        QCOMPARE(pos.addToCart(tea), first);
        QCOMPARE(first->qty, 2);
        QCOMPARE(pos.cartCount(), 1);
        // The first add reports a new row, the second only a change to that row.
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(changedRows.count(), 1);

        const auto noted = pos.addToCart(tea, {}, QStringLiteral("ít đá"));
        QVERIFY(noted != first);
        const auto topped = pos.addToCart(tea, mods({QStringLiteral("Trân châu")}, 5000));
        QVERIFY(topped != first);
        // Same names at other prices count as equal.
        QCOMPARE(pos.addToCart(tea, mods({QStringLiteral("Trân châu")}, 9000)), topped);
        QCOMPARE(topped->qty, 2);
        QCOMPARE(pos.cartCount(), 3);

        // A saved line never grows: its quantity was sent.
        Json order = js(R"({"id":"O1","items":[{"id":"L1","menu_item_id":"tea","qty":1,"unit_price":30000}]})");
        // Reading an order puts its saved lines in front and keeps the unsaved lines as the same
        // objects, which is why the pointer "first" can still be compared afterwards.
        pos._applyOrderDetails(order);
        QCOMPARE(pos.cartCount(), 4); // the saved line, then the three unsaved ones
        QCOMPARE(pos.cartLine(0)->id, QStringLiteral("L1"));
        const auto again = pos.addToCart(tea);
        QCOMPARE(again, first); // the unsaved line of the same dish takes it
        QCOMPARE(pos.cartLine(0)->qty, 1);
    }

    // What earlier payments settled follows the order it belongs to: a read without it keeps the figure
    // of the same order, another order or a closed bill starts from nothing.
    void paidTotalOfTheOpenOrder()
    {
        // Each call below stands for one read of an order. The order's id decides whether an
        // absent paid_total means "unchanged" or "nothing paid yet".
        PosProvider pos(&m_api);
        QCOMPARE(pos.paidTotal(), 0.0);
        pos._applyOrderDetails(js(R"({"id":"O1","paid_total":50000,"items":[]})"));
        QCOMPARE(pos.paidTotal(), 50000.0);
        pos._applyOrderDetails(js(R"({"id":"O1","items":[]})"));
        QCOMPARE(pos.paidTotal(), 50000.0);
        // A figure given as text is read as a number and replaces the one kept.
        pos._applyOrderDetails(js(R"({"id":"O1","paid_total":"70000","items":[]})"));
        QCOMPARE(pos.paidTotal(), 70000.0);
        // O2 names no figure, so the 70 000 of O1 must not carry over; it would lower what is
        // asked for on a different bill.
        pos._applyOrderDetails(js(R"({"id":"O2","items":[]})"));
        QCOMPARE(pos.paidTotal(), 0.0);
        pos._applyOrderDetails(js(R"({"id":"O2","paid_total":30000,"items":[]})"));
        runTask(pos.selectTable(std::nullopt));
        QCOMPARE(pos.paidTotal(), 0.0);
    }

    // A list model that only follows the row signals stays equal to the cart.
    void rowSignalsKeepAMirror()
    {
        PosProvider pos(&m_api);
        // The raw pointers serve only to compare identity and are not followed, so an entry for a
        // removed line does no harm.
        QList<const CartItem *> mirror;
        int stale = 0;
        // The slot looks the line up by its row, so the cart must already hold it when the signal
        // is sent.
        connect(&pos, &PosProvider::cartLineInserted, this,
                [&](int row) { mirror.insert(row, pos.cartLine(row).get()); });
        // The row is the one the line had before it was taken out; a later index would remove the
        // wrong entry.
        connect(&pos, &PosProvider::cartLineRemoved, this, [&](int row) { mirror.removeAt(row); });
        // A change signal with a wrong row shows up here as a pointer mismatch. value() gives null
        // for a row outside the list instead of failing on it.
        connect(&pos, &PosProvider::cartLineChanged, this, [&](int row) {
            if (mirror.value(row) != pos.cartLine(row).get())
                ++stale;
        });
        connect(&pos, &PosProvider::cartReset, this, [&] {
            mirror.clear();
            for (const CartItemPtr &line : pos.cart())
                mirror.append(line.get());
        });
        const auto same = [&] {
            QList<const CartItem *> now;
            for (const CartItemPtr &line : pos.cart())
                now.append(line.get());
            return now == mirror;
        };

        const auto a = pos.addToCart(dish(QStringLiteral("a"), 1000));
        const auto b = pos.addToCart(dish(QStringLiteral("b"), 2000));
        pos.addToCart(dish(QStringLiteral("a"), 1000));
        // The line holds 2 by now; a quantity of 0 removes it instead of keeping an empty row.
        pos.updateQty(a, 0);
        QVERIFY(same());
        RetailVoucher combo;
        combo.id = QStringLiteral("V1");
        pos.applyCombo(combo, {{sku(QStringLiteral("s1"), 500), 1}, {sku(QStringLiteral("s2"), 500), 1}}, 1);
        pos.setLineNote(b, QStringLiteral("ít"));
        pos.removeFromCart(b);
        QVERIFY(same());
        // The order's line goes in front of the unsaved ones. The dish was "x", which no menu
        // knows, and it still gets a row.
        pos._applyOrderDetails(js(R"({"id":"O1","items":[{"id":"L1","menu_item_id":"x","qty":1}]})"));
        QVERIFY(same());
        QCOMPARE(mirror.size(), 3); // the saved line, then the combo's two unsaved lines
        runTask(pos.selectTable(std::nullopt));
        QVERIFY(same());
        QVERIFY(mirror.isEmpty());
        QCOMPARE(stale, 0);
    }

    void linePricesAndPin()
    {
        PosProvider pos(&m_api);
        const auto a = pos.addToCart(dish(QStringLiteral("a"), 30000));
        const auto b = pos.addToCart(dish(QStringLiteral("b"), 20000));
        // The PIN given with a changed price is kept for the whole cart, and a later price change
        // without one leaves it in place.
        pos.setLinePrice(a, 25000.0, QStringLiteral("9999"));
        QCOMPARE(pos.priceOverridePin().value_or(QString()), QStringLiteral("9999"));
        pos.setLinePrice(b, 15000.0);
        // The set prices count, not the listed ones: 25 000 + 15 000.
        QCOMPARE(pos.cartSubtotal(), 40000.0);
        pos.setLinePrice(a, std::nullopt);
        QVERIFY(pos.priceOverridePin()); // b still has an override
        // With b goes the last override, so the PIN is forgotten and cannot be applied to a later,
        // unrelated price change.
        pos.removeFromCart(b);
        QVERIFY(!pos.priceOverridePin());
        pos.setLineNote(a, QStringLiteral("  ít đá  "));
        QCOMPARE(a->note, QStringLiteral("ít đá"));
        pos.updateQty(a, 3);
        // Back at its listed price, three at 30 000 make 90 000.
        QCOMPARE(pos.cartSubtotal(), 90000.0);
        pos.updateQty(a, 0);
        QCOMPARE(pos.cartCount(), 0);
    }

    // The cart is 2 × 30 000 at 8 %, 40 000 at 10 % and a free dish, 100 000 in all. The first row
    // thus repeats the spread of vatSpread(), 4 000 + 3 273, this time through the provider.
    void totals_data()
    {
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("vat");
        QTest::newRow("example of two rates") << 10000.0 << 90000.0 << 7273.0;
        QTest::newRow("discount equals subtotal") << 100000.0 << 0.0 << 0.0;
        // The total stops at 0 and does not turn negative.
        QTest::newRow("discount above subtotal") << 150000.0 << 0.0 << 0.0;
    }
    void totals()
    {
        QFETCH(double, discount);
        QFETCH(double, total);
        QFETCH(double, vat);
        PosProvider pos(&m_api);
        const auto a = pos.addToCart(dish(QStringLiteral("a"), 30000, 8));
        pos.updateQty(a, 2);
        pos.addToCart(dish(QStringLiteral("b"), 40000, 10));
        pos.addToCart(dish(QStringLiteral("free"), 0, 10));
        // Set up after the cart is filled, so it counts only what the discount causes.
        QSignalSpy totalsSpy(&pos, &PosProvider::totalsChanged);
        pos.setDiscount(discount);
        QCOMPARE(totalsSpy.count(), 1);
        QCOMPARE(pos.cartSubtotal(), 100000.0);
        QCOMPARE(pos.cartTotal(), total);
        QCOMPARE(pos.cartVat(), vat);
        // No preview: what is shown is the local figure.
        QCOMPARE(pos.displayTotal(), total);
        // The discount is shown as entered, even at 150 000 on a bill of 100 000; only the total
        // is limited.
        QCOMPARE(pos.displayDiscount(), discount);
    }

    void combos()
    {
        PosProvider pos(&m_api);
        RetailVoucher combo = RetailVoucher::fromJson(
            js(R"({"id":"V7","code":"CB1","name":"Combo sáng","scope":"combo","scope_config":{"qty":2}})"));
        QSignalSpy changed(&pos, &PosProvider::changed);
        // Zero sets, or items whose quantities are all zero or below, leave nothing to add. Such a
        // call must not use up a combo number or announce a change.
        pos.applyCombo(combo, {{sku(QStringLiteral("s1"), 10000), 1}}, 0);
        pos.applyCombo(combo, {{sku(QStringLiteral("s1"), 10000), 0}, {sku(QStringLiteral("s2"), 5000), -1}}, 2);
        QCOMPARE(pos.cartCount(), 0);
        QCOMPARE(pos.comboSeq(), 0);
        QCOMPARE(changed.count(), 0);

        // The quantity per set is multiplied by the number of sets: 1 × 3 = 3 of s1 and 2 × 3 = 6
        // of s2.
        pos.applyCombo(combo, {{sku(QStringLiteral("s1"), 10000), 1}, {sku(QStringLiteral("s2"), 5000), 2}}, 3);
        // Without a code the label is the bare name, with no empty brackets behind it.
        combo.code.clear();
        pos.applyCombo(combo, {{sku(QStringLiteral("s3"), 7000), 1}}, 1);
        QCOMPARE(pos.comboSeq(), 2);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(pos.cartCount(), 3);
        const auto s2 = pos.cartLine(1);
        QCOMPARE(s2->qty, 6);
        QCOMPARE(s2->menuItem.code, QStringLiteral("BCs2"));
        QVERIFY(s2->menuItem.isRetail);
        // The key is the voucher's id and the running number before this combo was counted: "V7#0"
        // here, "V7#1" for the next. The number keeps two uses of one voucher apart.
        QCOMPARE(s2->comboKey.value_or(QString()), QStringLiteral("V7#0"));
        QCOMPARE(s2->comboLabel.value_or(QString()), QStringLiteral("Combo sáng (CB1)"));
        QCOMPARE(pos.cartLine(2)->comboLabel.value_or(QString()), QStringLiteral("Combo sáng"));
        QCOMPARE(pos.cartSubtotal(), 3 * 10000.0 + 6 * 5000.0 + 7000.0);

        const auto groups = pos.comboItemGroups();
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups[0].first, QStringLiteral("V7#0"));
        QCOMPARE(groups[0].second.size(), 2);
        // Two groups come from the same voucher, so its id is listed once.
        QCOMPARE(pos.selectedComboIds(), QStringList{QStringLiteral("V7")});
        QVERIFY(pos._hasActivePromoSelection());

        // A plain add of the same product never grows a combo's line.
        MenuItem plain;
        plain.id = QStringLiteral("s1");
        plain.isRetail = true;
        pos.addToCart(plain);
        QCOMPARE(pos.cartCount(), 4);
        QCOMPARE(pos.cartLine(0)->qty, 3);

        // Removing a combo of unsaved lines only drops them.
        runTask(pos.removeCombo(QStringLiteral("V7#0"), std::nullopt, QStringLiteral("Khách đổi ý")));
        // Both lines of "V7#0" are gone; the line of the second combo and the plain s1 stay.
        QCOMPARE(pos.cartCount(), 2);
    }

    void voucherOptions()
    {
        PosProvider pos(&m_api);
        // Without an open order nothing is previewed; the choice is kept.
        pos.setOrderVoucher(QStringLiteral("V1"));
        QCOMPARE(pos.orderVoucherId().value_or(QString()), QStringLiteral("V1"));
        QVERIFY(!pos.isPreviewingDiscount());
        const auto unsaved = pos.addToCart(dish(QStringLiteral("a"), 1000));
        // The line has no id from the server yet, so the choice is dropped instead of being
        // stored.
        pos.setLineVoucher(unsaved, QStringLiteral("V2"));
        QVERIFY(pos.lineVouchers().empty()); // only saved lines take a line voucher
        QVERIFY(pos.lineVoucherOptionsFor(unsaved).isEmpty()); // not a stock item
    }

    // The guard the shift operations use: one operation per key at a time.
    void singleFlight()
    {
        PosProvider pos(&m_api);
        Completer release;
        // The closure has to outlive the tasks it starts: a coroutine lambda reads its captures
        // from the closure object, not from its own frame. That is why it is a named variable
        // here.
        auto body = [&release]() -> QCoro::Task<int> {
            auto wait = release.wait();
            co_await wait;
            co_return 7;
        };
        // The task runs at once up to its first wait, so the key is already taken when the call
        // returns.
        auto first = pos.singleFlight(QStringLiteral("shift:close"), body);
        QVERIFY(pos.isInFlight(QStringLiteral("shift:close")));
        try {
            runTask(pos.singleFlight(QStringLiteral("shift:close"), body));
            QFAIL("a second operation with a running key must fail");
        } catch (const PosBusyError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Đang xử lý, vui lòng chờ trong giây lát."));
        }
        // Another key is not held up.
        Completer other;
        // Completed beforehand, so this body ends without waiting while "shift:close" is still
        // held.
        other.complete();
        auto otherBody = [&other]() -> QCoro::Task<> {
            auto wait = other.wait();
            co_await wait;
        };
        runTask(pos.singleFlight(QStringLiteral("shift:open"), otherBody));

        // Must come before the first task is awaited, since that task finishes only once released.
        release.complete();
        QCOMPARE(runTask(std::move(first)), 7);
        QVERIFY(!pos.isInFlight(QStringLiteral("shift:close")));

        // A failing body frees its key too.
        auto failing = []() -> QCoro::Task<> {
            // This wait makes the lambda a coroutine, so the exception below is carried by the
            // task and surfaces when it is awaited.
            co_await QCoro::Task<>([]() -> QCoro::Task<> { co_return; }());
            throw std::runtime_error("server down");
        };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(pos.singleFlight(QStringLiteral("shift:close"), failing)));
        QVERIFY(!pos.isInFlight(QStringLiteral("shift:close")));
        // The freed key can be used again after the failure, and the new body's result comes
        // through.
        QCOMPARE(runTask(pos.singleFlight(QStringLiteral("shift:close"), [] () -> QCoro::Task<int> { co_return 8; })), 8);

        QSignalSpy changed(&pos, &PosProvider::changed);
        pos.dispose();
        // After dispose an operation is refused with a state error, not the busy error, although
        // its key is free.
        QVERIFY_THROWS_EXCEPTION(PosStateError, runTask(pos.singleFlight(QStringLiteral("shift:open"), otherBody)));
        pos.addToCart(dish(QStringLiteral("a"), 1000));
        QCOMPARE(changed.count(), 0); // the notifier has ended
    }
};

// No widgets or windows are needed, only an event loop for the coroutines, so the test runs
// without a display.
QTEST_GUILESS_MAIN(TestPosOrderRules)
#include "tst_pos_order_rules.moc"
