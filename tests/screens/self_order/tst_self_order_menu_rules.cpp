// ctest-label: unit
// The kiosk menu page's rules without a server: the cart's merging, quantities and notes, what a send
// takes out of the cart (lines added or raised meanwhile stay), the order request's items and
// customer, how an order reply or event is taken; the item detail's choices, limits, prices, hints and
// picture addresses; the picture book's turns and buttons.
#include "l10n.h"
#include "self_order_book_state.h"
#include "self_order_cart.h"
#include "self_order_item_detail.h"
#include "self_order_strings.h"

#include <QtTest/QTest>

namespace {

// The id also ends the name, so a failed comparison shows which dish it was. Option groups,
// add-ons, codes and the emoji keep the type's defaults; tests that need them set them on the
// returned item.
SoMenuItem menuRulesItem(const char *id, qint64 price = 30000)
{
    SoMenuItem item;
    item.id = QString::fromUtf8(id);
    item.name = QStringLiteral("Món ") + item.id;
    item.price = price;
    return item;
}

// Keys, prices and references all follow the option's index: group "size" with three options gives
// size0 at 0, size1 at 5000 and size2 at 10000. The totals expected below are worked out from this
// step, so changing it changes them too. refItemId uses the index alone, so two groups on one dish
// name the same references.
SoOptionGroup menuRulesGroup(const char *key, qint64 min, qint64 max, const char *mode = "price", int options = 3)
{
    SoOptionGroup g;
    g.key = QString::fromUtf8(key);
    g.name = QStringLiteral("Nhóm ") + g.key;
    g.min = min;
    g.max = max;
    g.mode = QString::fromUtf8(mode);
    for (int i = 0; i < options; ++i) {
        SoOptionItem o;
        o.key = g.key + QString::number(i);
        o.name = QStringLiteral("Chọn ") + o.key;
        o.price = i * 5000;
        o.refItemId = QStringLiteral("m-ref-") + QString::number(i);
        g.options.append(o);
    }
    return g;
}

// Good and bad entries are mixed on purpose. The string among the pages is dropped, leaving three,
// and a button's "page" counts the pages that remain: 1 means p_2.png. The numeric menu_item_id
// has to come out as the text "7".
Json menuRulesBook()
{
    return Json::parse(R"({
      "pages": [{"src": "/assets/menu-book/p_1.png"}, "not a page", {"src": "p_2.png"}, {"src": "https:\/\/cdn.example\/p3.png"}],
      "hotspots": [
        {"page": 0, "x": 30, "y": 40, "menu_item_id": "m-cf-den"},
        {"page": 0, "menu_item_id": 7},
        {"page": 1, "x": 10, "y": 10, "menu_item_id": "m-tra-dao"},
        {"page": 1, "x": 60, "y": 70, "menu_item_id": "m-tra-vai", "enabled": false},
        {"x": 50, "y": 50, "menu_item_id": "m-no-page"}
      ]})");
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for its
// namesake. Column names and types there must match the QFETCH lines. Each test builds its own
// cart, order, detail or book, so the tests share no state but the locale and can run alone or in
// another order.
class TestSelfOrderMenuRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and before each data row. The group hints are compared with Vietnamese
    // sentences, so the locale has to be set here and not left to the machine.
    void init() { L10n::setLocale(QStringLiteral("vi")); }

    // ---- the cart

    void plainAddsMergeOnlyIntoPlainLinesOfTheDish()
    {
        SelfOrderCart cart;
        const SoMenuItem pho = menuRulesItem("m-pho", 65000);
        for (int i = 0; i < 3; ++i)
            cart.addPlain(pho);
        QCOMPARE(cart.size(), 1);
        QCOMPARE(cart.lines()[0].item.qty, qint64(3));
        // A note makes the next plain add a new line.
        QVERIFY(cart.setNote(0, QStringLiteral("ít hành")));
        cart.addPlain(pho);
        QCOMPARE(cart.size(), 2);
        // A configured line is never merged, not even with the same choices.
        SoCartItem configured(pho, 1, {SoModifierOption{QStringLiteral("Cỡ"), QStringLiteral("Lớn"), 10000}});
        // append does not look for a matching line, so the same object added twice makes two
        // lines. Each costs 75000: the dish's 65000 plus 10000 for the size.
        cart.append(configured);
        cart.append(configured);
        QCOMPARE(cart.size(), 4);
        cart.addPlain(pho);
        QCOMPARE(cart.size(), 4);
        QCOMPARE(cart.lines()[1].item.qty, qint64(2));
        QCOMPARE(cart.count(), qint64(3 + 2 + 1 + 1));
        // Five portions without choices make 325000 and the two configured ones 150000, so 475000
        // in all. The note changes how lines merge, not what they cost.
        QCOMPARE(cart.total(), qint64(5 * 65000 + 2 * 75000));
    }

    void quantitiesAndNotes_data()
    {
        // The new quantity itself, not a step: the cart starts with 1, and pressing minus there
        // passes 0.
        QTest::addColumn<qint64>("qty");
        QTest::addColumn<int>("lines");
        QTest::newRow("raise") << qint64(5) << 1;
        QTest::newRow("minus on 1 removes") << qint64(0) << 0;
        QTest::newRow("below 0 removes") << qint64(-1) << 0;
    }
    void quantitiesAndNotes()
    {
        QFETCH(qint64, qty);
        QFETCH(int, lines);
        SelfOrderCart cart;
        cart.addPlain(menuRulesItem("m-a"));
        cart.changeQty(0, qty);
        QCOMPARE(cart.size(), lines);
        cart.changeQty(7, 3); // outside: nothing
        QCOMPARE(cart.size(), lines);
    }

    void notesAreTrimmedAndCut()
    {
        SelfOrderCart cart;
        // One component only, so component index 0 is valid and 1 is already outside.
        SoCartItem combo(menuRulesItem("m-combo"), 2, {}, {SoComboChild{QStringLiteral("m-1"), QStringLiteral("Phở"), 0, {}}});
        cart.append(combo);
        // The result says whether the line exists, not whether any text was kept: blanks are
        // accepted and leave an empty note.
        QVERIFY(cart.setNote(0, QStringLiteral("   ")));
        QCOMPARE(cart.lines()[0].item.note, QString());
        QVERIFY(cart.setNote(0, QString(250, u'x')));
        QCOMPARE(cart.lines()[0].item.note.size(), SelfOrderCart::kNoteMax);
        // A component's note is stored on the component, apart from the note of the whole line,
        // and is trimmed in the same way.
        QVERIFY(cart.setComboNote(0, 0, QStringLiteral("  không hành ")));
        QCOMPARE(cart.lines()[0].item.comboChildren[0].note, QStringLiteral("không hành"));
        // An index past the components, or past the lines as in the next check, is refused with
        // false.
        QVERIFY(!cart.setComboNote(0, 1, QStringLiteral("x")));
        QVERIFY(!cart.setNote(1, QStringLiteral("x")));
    }

    // A note is cut on whole characters: an emoji (two UTF-16 units, or a joined family) or a letter
    // with its marks never reaches the kitchen halved.
    void notesAreCutOnWholeCharacters_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("kept");
        // The limit is 200 UTF-16 units, so these two fillers leave room for one unit and for two.
        const QString a199(199, u'a');
        const QString a198(198, u'a');
        QTest::newRow("fits") << QString(200, u'a') << QString(200, u'a');
        // The first coconut would take units 200 and 201, one too many, so neither coconut is
        // kept.
        QTest::newRow("emoji across the limit") << a199 + QStringLiteral("🥥🥥") << a199;
        // The first coconut takes units 199 and 200 and just fits; the second is dropped.
        QTest::newRow("emoji ending at the limit") << a198 + QStringLiteral("🥥🥥") << a198 + QStringLiteral("🥥");
        // The family is three two-unit emoji held together by two joiners, 8 units. Its first
        // member alone would fit in the two units left, but that would show another picture, so
        // the whole group goes.
        QTest::newRow("a joined family across the limit") << a198 + QStringLiteral("👨‍👩‍👧") << a198;
        // The "e" alone would fit as unit 200, but its accent is a separate unit after it. Keeping
        // the bare letter would change the word, so both go.
        QTest::newRow("a letter with its mark across the limit") << a199 + QStringLiteral("e\u0301") << a199;
        // A high surrogate without its second half is dropped even though the note is far below
        // the limit. The space before it stays, because cutting does not trim.
        QTest::newRow("half an emoji typed at the end") << QStringLiteral("ít đá ") + QChar(0xD83E) << QStringLiteral("ít đá ");
    }
    void notesAreCutOnWholeCharacters()
    {
        QFETCH(QString, note);
        QFETCH(QString, kept);
        QCOMPARE(SelfOrderCart::cutNote(note), kept);
        SelfOrderCart cart;
        cart.addPlain(menuRulesItem("m-a"));
        QVERIFY(cart.setNote(0, note));
        // setNote trims as well as cuts, so the row with the trailing space is stored without it;
        // cutNote above returned it with the space.
        QCOMPARE(cart.lines()[0].item.note, kept.trimmed());
        // back() may not be called on an empty string, so the emptiness check has to come first.
        QVERIFY(!cart.lines()[0].item.note.isEmpty() && !cart.lines()[0].item.note.back().isHighSurrogate());
    }

    // The lines of a send leave the cart by identity: what the guest added or raised meanwhile stays.
    void aSendTakesOutOnlyWhatItCarried()
    {
        SelfOrderCart cart;
        cart.addPlain(menuRulesItem("m-a"));
        cart.addPlain(menuRulesItem("m-b"));
        cart.addPlain(menuRulesItem("m-c"));
        // The snapshot holds the quantities at this moment, one of each dish. Later changes to the
        // cart must not alter it, since removeSent takes away exactly what it records.
        const auto sent = cart.snapshot();
        // While the send runs: one more of m-a (merged), a new dish, m-c removed, m-b lowered is sent anyway.
        cart.addPlain(menuRulesItem("m-a"));
        cart.addPlain(menuRulesItem("m-d"));
        cart.changeQty(2, 0);
        // The sent quantity is subtracted, not the line deleted outright: m-a goes from 2 to 1,
        // m-b from 1 to 0 and disappears, m-c is already gone and is passed over, and m-d was not
        // in the snapshot.
        cart.removeSent(sent);
        QCOMPARE(cart.size(), 2);
        QCOMPARE(cart.lines()[0].item.item.id, QStringLiteral("m-a"));
        QCOMPARE(cart.lines()[0].item.qty, qint64(1));
        QCOMPARE(cart.lines()[1].item.item.id, QStringLiteral("m-d"));
        // Cleared and refilled meanwhile: the new lines are not the sent ones.
        const auto sent2 = cart.snapshot();
        // The new m-a has the same dish and quantity as the sent one, so matching by content would
        // remove it. This holds only while clear() does not let line identities be used again.
        cart.clear();
        cart.addPlain(menuRulesItem("m-a"));
        cart.removeSent(sent2);
        QCOMPARE(cart.size(), 1);
    }

    void theRequestCarriesModifiersAndComboComponents()
    {
        SoCartItem line(menuRulesItem("m-combo", 89000), 2,
                        {SoModifierOption{QStringLiteral("Size"), QStringLiteral("Size L"), 5000},
                         SoModifierOption{QStringLiteral("__addon__"), QStringLiteral("Quẩy"), 5000}},
                        {SoComboChild{QStringLiteral("m-pho"), QStringLiteral("Phở"), 0, QStringLiteral("ít bánh")},
                         SoComboChild{QStringLiteral("m-tra"), QStringLiteral("Trà"), 0, {}}});
        line.note = QStringLiteral("mang ra trước");
        // The leading 1 and 2 identify the lines inside the cart and do not appear in the request.
        const QList<SelfOrderCartLine> lines{{1, line}, {2, SoCartItem(menuRulesItem("m-plain"), 1, {})}};
        const Json items = SelfOrderCart::orderItems(lines);
        // Choices go by name and components by id, with no price anywhere. An empty note is sent
        // as "" and empty lists as [], not left out.
        const Json expected = Json::parse(R"([
          {"menu_item_id": "m-combo", "qty": 2, "note": "mang ra trước",
           "mods": [{"group": "Size", "name": "Size L"}, {"group": "__addon__", "name": "Quẩy"}],
           "combo": [{"ref_item_id": "m-pho", "note": "ít bánh"}, {"ref_item_id": "m-tra", "note": ""}]},
          {"menu_item_id": "m-plain", "qty": 1, "note": "", "mods": [], "combo": []}])");
        // Both sides are compared as text so that a failure prints the two requests.
        QCOMPARE(QString::fromStdString(items.dump()), QString::fromStdString(expected.dump()));
    }

    void theCustomerGoesOnlyWithAnId_data()
    {
        QTest::addColumn<QByteArray>("customer");
        // Empty means that no customer is expected in the request.
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("skipped") << QByteArray("null") << QByteArray();
        QTest::newRow("no id") << QByteArray(R"({"name":"Lan","phone":"0903"})") << QByteArray();
        QTest::newRow("empty id") << QByteArray(R"({"id":"","name":"Lan"})") << QByteArray();
        // Only id, name and phone go out; the loyalty points are left behind.
        QTest::newRow("member") << QByteArray(R"({"id":"c-1","name":"Lan","phone":"0903","loyalty_points":5})")
                                << QByteArray(R"({"id":"c-1","name":"Lan","phone":"0903"})");
        // The id keeps its JSON type, a number here, and the absent name and phone are filled with
        // empty text.
        QTest::newRow("numeric id, no name or phone") << QByteArray(R"({"id":12})")
                                                      << QByteArray(R"({"id":12,"name":"","phone":""})");
    }
    void theCustomerGoesOnlyWithAnId()
    {
        QFETCH(QByteArray, customer);
        QFETCH(QByteArray, sent);
        const auto out = SelfOrderCart::orderCustomer(Json::parse(customer.toStdString()));
        // A mismatch ends the test here. Past this point a returned customer means that the
        // expected text is not empty and can be parsed.
        QCOMPARE(out.has_value(), !sent.isEmpty());
        if (out)
            QCOMPARE(QString::fromStdString(out->dump()), QString::fromStdString(Json::parse(sent.toStdString()).dump()));
    }

    void ordersAreReadTolerantly_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("items");
        // Before each row: order "o-1", total 50000, two items.
        QTest::newRow("number total, items") << QByteArray(R"({"id":"o-1","total":120000.9,"items":[{"id":"i"},3]})") << true << qint64(120000) << 1;
        // Without an "items" key the two earlier items stay; the empty list in the next row
        // replaces them with none.
        QTest::newRow("text total") << QByteArray(R"({"id":"o-1","total":"120000"})") << true << qint64(120000) << 2;
        // The fields are judged one by one: a total that cannot be read keeps 50000 while the
        // items are still replaced.
        QTest::newRow("unreadable total keeps") << QByteArray(R"({"id":"o-1","total":"abc","items":[]})") << true << qint64(50000) << 0;
        // apply does not compare the id with the order already held, so 77 takes the place of
        // "o-1". Only events are checked against the current order.
        QTest::newRow("numeric id") << QByteArray(R"({"id":77,"total":1})") << true << qint64(1) << 2;
        // A reply without a usable id is refused as a whole, so its readable total and items are
        // not applied either.
        QTest::newRow("empty id changes nothing") << QByteArray(R"({"id":"","total":1,"items":[]})") << false << qint64(50000) << 2;
        QTest::newRow("no id changes nothing") << QByteArray(R"({"total":1})") << false << qint64(50000) << 2;
    }
    void ordersAreReadTolerantly()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, applied);
        QFETCH(qint64, total);
        QFETCH(int, items);
        SelfOrderOrderState order;
        QVERIFY(order.apply(Json::parse(R"({"id":"o-1","total":50000,"items":[{"id":"a"},{"id":"b"}]})")));
        QCOMPARE(order.apply(Json::parse(reply.toStdString())), applied);
        QCOMPARE(order.total, total);
        QCOMPARE(int(order.items.size()), items);
    }

    void eventsOfThisOrderOnly_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("taken");
        QTest::newRow("payload is the order") << "order:updated" << QByteArray(R"({"id":"o-1","total":9})") << true;
        QTest::newRow("nested order") << "order:new" << QByteArray(R"({"order":{"id":"o-1"}})") << true;
        // The order's id is looked for in "order_id" first: here it matches although the nested
        // order names another.
        QTest::newRow("order_id wins") << "order:pending" << QByteArray(R"({"order_id":"o-1","order":{"id":"x"}})") << true;
        QTest::newRow("another order") << "order:updated" << QByteArray(R"({"id":"o-2","total":9})") << false;
        // The same precedence the other way round: the matching "id" does not help once "order_id"
        // names another order.
        QTest::newRow("another order by order_id") << "order:item" << QByteArray(R"({"order_id":"o-2","id":"o-1"})") << false;
        // An "order" that is present but not a map spoils the event, even with a matching
        // "order_id".
        QTest::newRow("order not a map") << "order:confirmed" << QByteArray(R"({"order":"o-1","order_id":"o-1"})") << false;
        QTest::newRow("not an order event") << "payment:config" << QByteArray(R"({"id":"o-1"})") << false;
        QTest::newRow("kitchen refresh") << "kds:refresh" << QByteArray(R"({"order_id":"o-1"})") << false;
    }
    void eventsOfThisOrderOnly()
    {
        QFETCH(QString, event);
        QFETCH(QByteArray, payload);
        QFETCH(bool, taken);
        QCOMPARE(SelfOrderOrderState::orderOfEvent(event, Json::parse(payload.toStdString()), QStringLiteral("o-1")).has_value(),
                 taken);
        // With no current order, no event is taken, including those that the rows above accept for
        // "o-1".
        QVERIFY(!SelfOrderOrderState::orderOfEvent(event, Json::parse(payload.toStdString()), QString()).has_value());
    }

    // An item event names only the item that changed: the others stay.
    void anItemEventUpdatesItsItemOnly()
    {
        SelfOrderOrderState order;
        order.apply(Json::parse(R"({"id":"o-1","total":100,"items":[{"id":"a","name":"Phở","status":"new"},{"id":"b","name":"Trà","status":"new"}]})"));
        // Unlike apply, which replaces the list, applyEvent merges items by id. Item b takes the
        // new status and keeps its name, a stays though the event does not mention it, and the
        // missing total leaves 100.
        QVERIFY(order.applyEvent(Json::parse(R"({"id":"o-1","items":[{"id":"b","status":"ready"}]})")));
        QCOMPARE(int(order.items.size()), 2);
        QCOMPARE(order.items[1]["status"].get<std::string>(), "ready");
        QCOMPARE(order.items[1]["name"].get<std::string>(), "Trà");
        QCOMPARE(order.total, qint64(100));
    }

    void amountsArePlainDigits() { QCOMPARE(selfOrderAmount(950), QStringLiteral("đ950")); }

    // ---- the item detail

    void singleChoiceStartsOnItsFirstOptionAndMoves()
    {
        SoMenuItem item = menuRulesItem("m-cf", 25000);
        // A minimum and maximum of 1 make the group a single choice.
        item.optionGroups = {menuRulesGroup("size", 1, 1)};
        SelfOrderItemDetail detail;
        detail.open(item);
        QVERIFY(detail.optionChosen(QStringLiteral("size"), QStringLiteral("size0")));
        // Pressing the chosen option again leaves it chosen; clearing it would put the group below
        // its minimum.
        detail.toggleOption(QStringLiteral("size"), QStringLiteral("size0"));
        QVERIFY(detail.optionChosen(QStringLiteral("size"), QStringLiteral("size0")));
        detail.toggleOption(QStringLiteral("size"), QStringLiteral("size2"));
        QVERIFY(!detail.optionChosen(QStringLiteral("size"), QStringLiteral("size0")));
        // size2 costs 2 × 5000 and replaces the free size0, so the price is 35000.
        QCOMPARE(detail.unitPrice(), qint64(25000 + 10000));
    }

    void aLimitOfTwoIgnoresAThird()
    {
        SoMenuItem item = menuRulesItem("m-tra");
        item.optionGroups = {menuRulesGroup("top", 0, 2, "price", 4)};
        SelfOrderItemDetail detail;
        detail.open(item);
        // The third press is ignored; it does not push out the oldest choice.
        for (const char *key : {"top0", "top1", "top2"})
            detail.toggleOption(QStringLiteral("top"), QString::fromUtf8(key));
        QVERIFY(!detail.optionChosen(QStringLiteral("top"), QStringLiteral("top2")));
        // Pressing a chosen option here removes it, which frees the place that top3 then takes.
        detail.toggleOption(QStringLiteral("top"), QStringLiteral("top0"));
        detail.toggleOption(QStringLiteral("top"), QStringLiteral("top3"));
        QVERIFY(detail.optionChosen(QStringLiteral("top"), QStringLiteral("top3")));
        // top1 and top3 remain: 5000 + 15000 = 20000.
        QCOMPARE(detail.optionsTotal(), qint64(5000 + 15000));
        QVERIFY(!detail.missingGroup());
    }

    void aMinimumBlocksTheAdd()
    {
        SoMenuItem item = menuRulesItem("m-salad");
        item.optionGroups = {menuRulesGroup("rau", 2, 3)};
        SelfOrderItemDetail detail;
        detail.open(item);
        // Nothing is chosen in advance in this group. If the first option were, this press would
        // already reach the minimum of 2 and no group would be missing.
        detail.toggleOption(QStringLiteral("rau"), QStringLiteral("rau1"));
        // The group itself is returned, not just a yes or no, so that the page can name it to the
        // guest.
        const auto missing = detail.missingGroup();
        QVERIFY(missing);
        QCOMPARE(missing->name, QStringLiteral("Nhóm rau"));
        detail.toggleOption(QStringLiteral("rau"), QStringLiteral("rau2"));
        QVERIFY(!detail.missingGroup());
    }

    void comboChoicesBecomeComponentsAndAddOnsModifiers()
    {
        SoMenuItem item = menuRulesItem("m-combo", 89000);
        item.optionGroups = {menuRulesGroup("size", 1, 1), menuRulesGroup("mon", 2, 2, "combo")};
        item.addons = {SoAddon{QStringLiteral("quay"), QStringLiteral("Quẩy"), 5000, true}};
        SelfOrderItemDetail detail;
        detail.open(item);
        // Replaces size0, chosen on opening, and adds 5000.
        detail.toggleOption(QStringLiteral("size"), QStringLiteral("size1"));
        detail.toggleOption(QStringLiteral("mon"), QStringLiteral("mon0"));
        detail.toggleOption(QStringLiteral("mon"), QStringLiteral("mon2"));
        detail.toggleAddon(QStringLiteral("quay"));
        // The quantity does not go below 1 here, unlike in the cart, where 0 removes the line.
        detail.setQty(0);
        QCOMPARE(detail.qty(), qint64(1));
        detail.setQty(2);
        const SoCartItem line = detail.line();
        QCOMPARE(line.qty, qint64(2));
        // The size and the add-on. The two combo picks are not repeated here; they travel as
        // components.
        QCOMPARE(line.modifiers.size(), 2);
        QCOMPARE(line.modifiers[0].group, QStringLiteral("Nhóm size"));
        // Add-ons belong to no option group, so this fixed marker stands where a choice has its
        // group's name.
        QCOMPARE(line.modifiers[1].group, QStringLiteral("__addon__"));
        QCOMPARE(line.comboChildren.size(), 2);
        QCOMPARE(line.comboChildren[0].refItemId, QStringLiteral("m-ref-0"));
        QCOMPARE(line.comboChildren[1].refItemId, QStringLiteral("m-ref-2"));
        // The cart and the detail page must reach the same price for one portion, or the amount
        // would change when the dish is added.
        QCOMPARE(line.singlePrice(), detail.unitPrice());
        // One portion is 89000 + 5000 for size1 + 10000 for mon2 + 5000 for the add-on = 109000,
        // and two make 218000.
        QCOMPARE(detail.grandTotal(), qint64(2 * (89000 + 5000 + 10000 + 5000)));
    }

    void groupHints_data()
    {
        QTest::addColumn<qint64>("min");
        QTest::addColumn<qint64>("max");
        QTest::addColumn<QString>("hint");
        QTest::newRow("1-1") << qint64(1) << qint64(1) << QStringLiteral("(bắt buộc chọn 1)");
        QTest::newRow("0-0") << qint64(0) << qint64(0) << QStringLiteral("(tùy chọn)");
        QTest::newRow("0-2") << qint64(0) << qint64(2) << QStringLiteral("(tùy chọn, tối đa 2)");
        QTest::newRow("2-3") << qint64(2) << qint64(3) << QStringLiteral("(chọn tối thiểu 2, tối đa 3)");
        QTest::newRow("1-3") << qint64(1) << qint64(3) << QStringLiteral("(chọn tối thiểu 1, tối đa 3)");
        // A maximum of 0 means no upper limit, so the hint leaves it out.
        QTest::newRow("2-0") << qint64(2) << qint64(0) << QStringLiteral("(chọn tối thiểu 2)");
    }
    void groupHints()
    {
        QFETCH(qint64, min);
        QFETCH(qint64, max);
        QFETCH(QString, hint);
        QCOMPARE(SelfOrderItemDetail::groupHint(menuRulesGroup("g", min, max)), hint);
    }

    void pictureAddresses_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("url");
        // One slash joins the two parts, whether the server address ends in one, the picture path
        // starts with one, or both do.
        QTest::newRow("relative") << "http://h:3000/" << "img/a.png" << "http://h:3000/img/a.png";
        QTest::newRow("leading slash") << "http://h:3000/" << "/img/a.png" << "http://h:3000/img/a.png";
        QTest::newRow("absolute") << "http://h:3000" << "https://cdn/a.png" << "https://cdn/a.png";
        QTest::newRow("data") << "http://h" << "data:image/png;base64,AAA" << "data:image/png;base64,AAA";
        QTest::newRow("none") << "http://h" << "" << "";
    }
    void pictureAddresses()
    {
        QFETCH(QString, server);
        QFETCH(QString, image);
        QFETCH(QString, url);
        // The empty image column stands for a dish without a picture and is passed as nullopt.
        QCOMPARE(SelfOrderItemDetail::imageUrl(server, image.isEmpty() ? std::nullopt : std::optional<QString>(image)), url);
    }

    void informationRowsAndTheEmoji()
    {
        // The rows follow the language passed in, not the locale set in init().
        const SelfOrderLang &en = kSelfOrderLangs()[1];
        SoMenuItem item = menuRulesItem("m-pho");
        item.addons = {SoAddon{QStringLiteral("q"), QStringLiteral("Quẩy"), 0, true}};
        SelfOrderItemDetail detail;
        detail.open(item);
        // A dish with no details and no category gives no rows at all; its add-on does not make
        // one.
        QVERIFY(detail.infoRows(en, QString()).isEmpty());
        QCOMPARE(SelfOrderItemDetail::emojiOf(item), QStringLiteral("\U0001F37D\uFE0F"));
        item.code = QStringLiteral("  ");
        item.barcode = QStringLiteral(" 893 ");
        // An ingredient may be a plain text or a map with "name" or "label". The map with neither
        // and the null are skipped, and the names are trimmed before they are joined.
        item.ingredients = Json::parse(R"([{"name":" bò "},{"label":"bánh"},"hành",{"other":1},null])");
        item.slaMinutes = 12;
        item.emoji = QStringLiteral("🍜");
        detail.open(item);
        const auto rows = detail.infoRows(en, QStringLiteral("Noodles"));
        // Category, barcode, ingredients and preparation time; the code of blanks gets no row.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].second, QStringLiteral("Noodles"));
        QCOMPARE(rows[1].second, QStringLiteral("893"));
        QCOMPARE(rows[2].second, QStringLiteral("bò, bánh, hành"));
        QCOMPARE(rows[3].second, QStringLiteral("12 ") + en.minutesSuffix);
        QCOMPARE(SelfOrderItemDetail::emojiOf(item), QStringLiteral("🍜"));
    }

    // ---- the picture book

    void pagesAndButtons()
    {
        SelfOrderBookState book;
        book.setBook(menuRulesBook(), QStringLiteral("http://h:3000/"));
        book.setViewWidth(624);
        book.setViewHeight(1000);
        QCOMPARE(book.pageCount(), 3);
        QCOMPARE(book.pageWidth(), 600.0);  // min(624 - 24, 720)
        QCOMPARE(book.pageHeight(), 900.0); // min(980, 1.5 × 600)
        QCOMPARE(book.currentSource(), QStringLiteral("http://h:3000/assets/menu-book/p_1.png"));
        // Without "x" and "y" a button sits in the middle; one without "page" never shows.
        const QVariantList first = book.hotspots();
        QCOMPARE(first.size(), 2);
        // Button positions are percentages of the page: 30% of 600 is 180, and 40% of 900 is 360.
        QCOMPARE(first[0].toMap().value("x").toDouble(), 180.0);
        QCOMPARE(first[0].toMap().value("y").toDouble(), 360.0);
        QCOMPARE(first[1].toMap().value("x").toDouble(), 300.0);
        QCOMPARE(first[1].toMap().value("y").toDouble(), 450.0);
        QCOMPARE(first[1].toMap().value("itemId").toString(), QStringLiteral("7"));
        // The drag starts right of the middle, so it turns forward. Moving 400 of 600 pixels to
        // the left brings it to about 0.68, well past the threshold.
        book.startDrag(500);
        book.updateDrag(-400);
        book.endDrag();
        QCOMPARE(book.page(), 1);
        // The second page: only its enabled button; its picture joined without a separator.
        QCOMPARE(book.hotspots().size(), 1);
        QCOMPARE(book.hotspots()[0].toMap().value("itemId").toString(), QStringLiteral("m-tra-dao"));
        QCOMPARE(book.currentSource(), QStringLiteral("http://h:3000p_2.png"));
        book.reset();
        QCOMPARE(book.page(), 0);
    }

    void dragsTurnPastTheThresholdOnly_data()
    {
        QTest::addColumn<int>("startPage");
        QTest::addColumn<double>("startX");
        QTest::addColumn<double>("dx");
        QTest::addColumn<int>("page");
        // Page width 600: half is 300. Forward drags go left.
        // A drag starts at 0.01.
        QTest::newRow("forward at 0.34 stays") << 0 << 400.0 << -(0.33 * 600) << 0;
        // 0.01 + 0.36 = 0.37 turns while 0.34 in the row above does not, so the threshold lies
        // between them.
        QTest::newRow("forward at 0.37 turns") << 0 << 400.0 << -(0.36 * 600) << 1;
        // Moving right takes back a forward drag; it stops at 0 and does not become a backward
        // turn.
        QTest::newRow("forward the wrong way stays") << 0 << 400.0 << 400.0 << 0;
        QTest::newRow("forward on the last page stays") << 2 << 400.0 << -600.0 << 2;
        QTest::newRow("back on the first page stays") << 0 << 100.0 << 600.0 << 0;
        // 300 of 600 pixels is half a page, so the drag reaches 0.51.
        QTest::newRow("back turns") << 2 << 100.0 << 300.0 << 1;
        QTest::newRow("back at 0.34 stays") << 1 << 100.0 << 0.33 * 600 << 1;
    }
    void dragsTurnPastTheThresholdOnly()
    {
        QFETCH(int, startPage);
        QFETCH(double, startX);
        QFETCH(double, dx);
        QFETCH(int, page);
        SelfOrderBookState book;
        book.setBook(menuRulesBook(), QStringLiteral("http://h"));
        book.setViewWidth(624);
        book.setViewHeight(1000);
        // Reaches the starting page by real turns, each dragged a full page width to the left.
        for (int i = 0; i < startPage; ++i) {
            book.startDrag(500);
            book.updateDrag(-600);
            book.endDrag();
        }
        QCOMPARE(book.page(), startPage);
        book.startDrag(startX);
        // The direction is fixed by where the drag starts, before any movement.
        QCOMPARE(book.forward(), startX > 300);
        // Two moves, the way a pan reports them.
        book.updateDrag(dx / 2);
        // updateDrag takes the step since the last call, not the distance from the start. Read as
        // a distance, the 0.36 row would reach only 0.19 and not turn.
        book.updateDrag(dx / 2);
        // Holds for the rows that move a full page width or the wrong way too, so the progress is
        // kept within 0 to 1.
        QVERIFY(book.drag() >= 0 && book.drag() <= 1);
        QVERIFY(book.neighbourOpacity() >= 0.08);
        book.endDrag();
        QCOMPARE(book.page(), page);
        // The progress goes back to 0 whether or not the page turned, so the next drag starts
        // afresh.
        QCOMPARE(book.drag(), 0.0);
    }
};

// Runs with a QCoreApplication, so no display is needed. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSelfOrderMenuRules)
#include "tst_self_order_menu_rules.moc"
