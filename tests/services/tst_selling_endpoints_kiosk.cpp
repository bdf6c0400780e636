// The self-order kiosk's readers and the shaping of its tables, zones and menu; and which print job
// counts as a bill's receipt. Pure functions: no server.
#include "models/self_order_models.h"
#include "services/api/printing_api.h"
#include "services/api/self_order_api.h"

#include <QtTest/QTest>

namespace {
// Encodes as UTF-8 before parsing, so the Vietnamese names in the rows reach the readers intact. A
// bare value such as 45000, null or "45k" in quotes is a whole document here, which lets a row
// hold a single JSON value as well as an object or a list.
Json kioskJson(const QString &text) { return parseJson(text.toUtf8()); }
// A member without outer braces, to be spliced into a larger object. Its entries cover three
// cases: an id with a name, a name with no id, and an id with no name.
const char *const kCategories = R"("categories":[{"id":7,"name":"Trà"},{"name":"no id"},{"id":8}])";
} // namespace

// Qt Test runs the private slots. Where a slot has a partner ending in _data, that partner fills a
// table first and the slot then runs once per row. QFETCH finds a column by the variable's name
// and type, and the values in a row must follow the order and types of the addColumn calls, hence
// the explicit qint64(...) in the rows. Renaming a column means renaming the fetched variable too.
class TestSellingEndpointsKiosk : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // ---- the two integer readers

    void integerReaders_data()
    {
        QTest::addColumn<QString>("value"); // a JSON value; "absent" for none
        QTest::addColumn<qint64>("option"); // soIntValue: prices of options, add-ons, min and max
        QTest::addColumn<qint64>("menu"); // soMenuIntValue: menu item price and SLA minutes
        QTest::newRow("whole number") << "45000" << qint64(45000) << qint64(45000);
        QTest::newRow("real truncated") << "45000.9" << qint64(45000) << qint64(45000);
        // Tells truncation from flooring: -2.7 must give -2, where rounding down would give -3.
        QTest::newRow("negative real toward zero") << "-2.7" << qint64(-2) << qint64(-2);
        QTest::newRow("text whole") << R"("25000")" << qint64(25000) << qint64(25000);
        // Here the two readers part. Text with a decimal point is read and truncated by
        // soIntValue, but counts as unreadable for soMenuIntValue and gives 0. A real JSON number
        // such as 45000.9 is truncated by both, so swapping one reader for the other changes
        // prices only for text input.
        QTest::newRow("text with decimals") << R"("25000.0")" << qint64(25000) << qint64(0);
        QTest::newRow("text decimals truncated") << R"("49.9")" << qint64(49) << qint64(0);
        QTest::newRow("text signed") << R"("-15")" << qint64(-15) << qint64(-15);
        // Leading digits are not enough: the whole text must be a number, so "45k" gives 0 and not
        // 45.
        QTest::newRow("text not a number") << R"("45k")" << qint64(0) << qint64(0);
        QTest::newRow("empty text") << R"("")" << qint64(0) << qint64(0);
        QTest::newRow("null") << "null" << qint64(0) << qint64(0);
        QTest::newRow("boolean") << "true" << qint64(0) << qint64(0);
        QTest::newRow("list") << "[1]" << qint64(0) << qint64(0);
        // Converting an infinite double to an integer is undefined in C++, so the expected 0
        // requires that such a value never reaches the cast.
        QTest::newRow("text infinite") << R"("inf")" << qint64(0) << qint64(0);
    }
    void integerReaders()
    {
        QFETCH(QString, value);
        QFETCH(qint64, option);
        QFETCH(qint64, menu);
        const Json v = kioskJson(value);
        QCOMPARE(soIntValue(v), option);
        QCOMPARE(soMenuIntValue(v), menu);
        // The same readers behind the models.
        QCOMPARE(SoAddon::fromJson(Json{{"price", v}}).price, option);
        QCOMPARE(SoMenuItem::fromJson(Json{{"price", v}}).price, menu);
    }

    // ---- tables

    void tableModel_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<double>("posX");
        QTest::addColumn<QString>("status");
        // Both zone fields are present and differ, which shows that zone_id wins over the zone
        // text.
        QTest::newRow("full row") << R"({"id":"t1","name":"Bàn 1","zone_id":"z1","zone":"Sân","pos_x":2,"status":"busy"})"
                                  << "Bàn 1" << "z1" << 2.0 << "busy";
        // A numeric code becomes the text "12". The row also fixes the defaults for missing
        // fields: empty zone, position -1 and status "empty".
        QTest::newRow("code as a number names the table") << R"({"code":12})" << "12" << "" << -1.0 << "empty";
        QTest::newRow("null name falls to code") << R"({"name":null,"code":"A1"})" << "A1" << "" << -1.0 << "empty";
        QTest::newRow("neither name nor code") << R"({})" << "" << "" << -1.0 << "empty";
        QTest::newRow("zone text when zone_id absent") << R"({"zone":"Sân","pos_x":"3.5"})" << "" << "Sân" << 3.5
                                                       << "empty";
        QTest::newRow("position null") << R"({"pos_x":null})" << "" << "" << -1.0 << "empty";
        QTest::newRow("position not a number") << R"({"pos_x":"left"})" << "" << "" << -1.0 << "empty";
        // A boolean must not turn into 1.0; it gets the same -1 as a missing position.
        QTest::newRow("position flag") << R"({"pos_x":true})" << "" << "" << -1.0 << "empty";
        QTest::newRow("real position") << R"({"pos_x":1.25})" << "" << "" << 1.25 << "empty";
    }
    void tableModel()
    {
        QFETCH(QString, row);
        QFETCH(QString, name);
        QFETCH(QString, zone);
        QFETCH(double, posX);
        QFETCH(QString, status);
        const SoTableModel t = SoTableModel::fromJson(kioskJson(row));
        QCOMPARE(t.name, name);
        QCOMPARE(t.zone, zone);
        // QCOMPARE compares doubles with a relative tolerance, which works poorly around 0. No row
        // expects 0; the default is -1.
        QCOMPARE(t.posX, posX);
        QCOMPARE(t.status, status);
    }

    void tables_skipNonObjects_keepOrder()
    {
        const auto tables = ApiServiceSelfOrderApi::tablesFromReply(kioskJson(R"([{"id":"b"},7,null,{"id":5}])"));
        // A failed QCOMPARE returns from the slot, so checking the size first also keeps the
        // indexing below within bounds. Of the four entries, 7 and null are dropped and the
        // numeric id 5 becomes "5".
        QCOMPARE(tables.size(), 2);
        QCOMPARE(tables[0].id, QStringLiteral("b"));
        QCOMPARE(tables[1].id, QStringLiteral("5"));
        // Only a bare list is accepted for tables. A list wrapped in an object gives no tables,
        // unlike the menu, whose list may sit under "items".
        QVERIFY(ApiServiceSelfOrderApi::tablesFromReply(kioskJson(R"({"tables":[{"id":"a"}]})")).isEmpty());
    }

    void zones_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("zones");
        QTest::newRow("first appearance order") << R"([{"zone_id":"A"},{"zone_id":"B"},{"zone_id":"A"},{},{"zone_id":"B"}])"
                                                << QStringList{"A", "B"};
        // A null zone_id counts as missing, so both rows fall back to the same zone text and yield
        // one zone.
        QTest::newRow("zone text when zone_id absent") << R"([{"zone_id":null,"zone":"Sân"},{"zone":"Sân"}])"
                                                       << QStringList{"Sân"};
        // An empty zone_id is present, unlike null, so it does not fall back to "Sân". The table
        // then adds no zone, and only the numeric 3 remains, as "3".
        QTest::newRow("empty zone adds nothing") << R"([{"zone_id":"","zone":"Sân"},{"zone_id":3}])"
                                                 << QStringList{"3"};
        QTest::newRow("not a list") << R"({"zone_id":"A"})" << QStringList{};
    }
    void zones()
    {
        QFETCH(QString, reply);
        QFETCH(QStringList, zones);
        QStringList got;
        for (const SoZone &z : ApiServiceSelfOrderApi::zonesFromReply(kioskJson(reply))) {
            // A zone has no label of its own: its name must equal its id.
            QCOMPARE(z.name, z.id);
            got << z.id;
        }
        QCOMPARE(got, zones);
    }

    // ---- menu

    void menuCategory_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("category"); // "none" when absent
        QTest::newRow("category text wins") << R"({"category":"Cà phê","category_id":7})" << "Cà phê";
        // An empty category text counts as not given, so id 7 is looked up in the category list
        // and yields its name.
        QTest::newRow("empty category, id with a name") << R"({"category":"","category_id":7})" << "Trà";
        QTest::newRow("id as text matches") << R"({"category_id":"7"})" << "Trà";
        // An id that the list lacks is shown as its own text, so 9 becomes "9".
        QTest::newRow("id without a name entry") << R"({"category_id":9})" << "9";
        // Id 8 is in the list but has no name. The result is a present, empty category, neither
        // the text "8" nor an absent value.
        QTest::newRow("entry without a name") << R"({"category_id":8})" << "";
        QTest::newRow("neither") << R"({})" << "none";
    }
    void menuCategory()
    {
        QFETCH(QString, item);
        QFETCH(QString, category);
        // Both parts go into one arg call, which replaces the markers in a single pass, so text
        // inserted for %1 is not searched for %2. The first part lands inside the items list, the
        // second becomes a sibling member.
        const QString reply = QStringLiteral(R"({"items":[%1],%2})").arg(item, QString::fromUtf8(kCategories));
        const auto menu = ApiServiceSelfOrderApi::menuFromReply(kioskJson(reply));
        QCOMPARE(menu.size(), 1);
        QCOMPARE(menu[0].category.value_or(QStringLiteral("none")), category);
    }

    void menu_shapesAndDefaults()
    {
        const auto fromArray = ApiServiceSelfOrderApi::menuFromReply(kioskJson(R"([{"id":1,"name":"Phở"},"x"])"));
        QCOMPARE(fromArray.size(), 1);
        QCOMPARE(fromArray[0].id, QStringLiteral("1"));
        // "items" must be a list; a single object there is not taken as a menu of one item.
        QVERIFY(ApiServiceSelfOrderApi::menuFromReply(kioskJson(R"({"items":{"id":1}})")).isEmpty());

        // Fields of the wrong type do not fail the item: ingredients given as text become an empty
        // list, a null code becomes an absent value, and the numeric barcode becomes "893".
        const SoMenuItem m = SoMenuItem::fromJson(kioskJson(R"({"id":"m1","sla_minutes":"12","ingredients":"bò",
            "allergens":["đậu phộng"],"code":null,"barcode":893})"));
        QCOMPARE(m.slaMinutes, qint64(12));
        QVERIFY(m.ingredients.is_array() && m.ingredients.empty());
        QCOMPARE(m.allergens.size(), size_t(1));
        QVERIFY(!m.code.has_value());
        QCOMPARE(m.barcode.value_or(QString()), QStringLiteral("893"));
        QVERIFY(!m.image.has_value() && !m.emoji.has_value());
    }

    // "available": only the boolean false hides; add-ons also need a name; a group needs an option.
    void availability_data()
    {
        QTest::addColumn<QString>("available"); // JSON value, "absent" for none
        QTest::addColumn<bool>("shown");
        QTest::newRow("absent") << "absent" << true;
        QTest::newRow("true") << "true" << true;
        QTest::newRow("false") << "false" << false;
        QTest::newRow("text false") << R"("false")" << true;
        QTest::newRow("number 0") << "0" << true;
        QTest::newRow("null") << "null" << true;
    }
    void availability()
    {
        QFETCH(QString, available);
        QFETCH(bool, shown);
        // The same entry serves as add-on and as option. It has a name, so the add-on is not
        // dropped for lacking one and only "available" decides the outcome.
        Json entry = {{"key", "k"}, {"name", "Trân châu"}, {"price", 5000}};
        if (available != QLatin1String("absent"))
            entry["available"] = kioskJson(available);
        Json item = {{"id", "m1"}, {"addons", Json::array({entry})}};
        // The group holds this one option, so hiding the option empties the group and the group
        // count falls from 1 to 0 with it.
        item["option_groups"] = Json::array({Json{{"name", "Topping"}, {"options", Json::array({entry})}}});
        const SoMenuItem m = SoMenuItem::fromJson(item);
        QCOMPARE(m.addons.size(), shown ? 1 : 0);
        QCOMPARE(m.optionGroups.size(), shown ? 1 : 0);
        // Parsed on its own, a hidden option is still returned with its flag set to false; the
        // dropping shows only when a whole item is parsed.
        QCOMPARE(SoOptionItem::fromJson(entry).available, shown);
    }

    void menu_dropsNamelessAddonsAndEmptyGroups()
    {
        // Add-on "a" has an empty name and "x" is no object, so one add-on is left. "Size" loses
        // its only option and "Đá" has text instead of a list, so both groups go. "Đường" keeps
        // "Vừa" after losing the unavailable "Ít" and the stray 3. Its limits "1" and 1.9 both
        // read as 1.
        const SoMenuItem m = SoMenuItem::fromJson(kioskJson(R"({"id":"m1",
            "addons":[{"key":"a","name":""},"x",{"key":"b","name":"Thêm phô mai"}],
            "option_groups":[{"name":"Size","options":[{"name":"L","available":false}]},
                             {"name":"Đá","options":"none"},
                             {"name":"Đường","mode":"combo","position":"bottom","min":"1","max":1.9,
                              "options":[{"name":"Ít","available":false},{"name":"Vừa","ref_item_id":42},3]}]})"));
        QCOMPARE(m.addons.size(), 1);
        QCOMPARE(m.addons[0].name, QStringLiteral("Thêm phô mai"));
        QCOMPARE(m.optionGroups.size(), 1);
        const SoOptionGroup &g = m.optionGroups[0];
        QCOMPARE(g.name, QStringLiteral("Đường"));
        QCOMPARE(g.mode, QStringLiteral("combo"));
        QCOMPARE(g.position, QStringLiteral("bottom"));
        QCOMPARE(g.min, qint64(1));
        QCOMPARE(g.max, qint64(1));
        QCOMPARE(g.options.size(), 1);
        QCOMPARE(g.options[0].refItemId, QStringLiteral("42"));

        // Mode and position match by exact case, so "COMBO" and "Bottom" fall back to "price" and
        // "top". A group parsed alone is returned even without options, so emptiness is judged at
        // item level.
        const SoOptionGroup plain = SoOptionGroup::fromJson(kioskJson(R"({"mode":"COMBO","position":"Bottom"})"));
        QCOMPARE(plain.mode, QStringLiteral("price"));
        QCOMPARE(plain.position, QStringLiteral("top"));
    }

    void salePricePrecedence_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<qint64>("price");
        // The choice rests on whether sale_price is present, not on its value: 0 makes the entry
        // free instead of falling back to 20000.
        QTest::newRow("sale price 0 is a price") << R"({"sale_price":0,"price":20000})" << qint64(0);
        QTest::newRow("sale price null falls to price") << R"({"sale_price":null,"price":20000})" << qint64(20000);
        QTest::newRow("no sale price") << R"({"price":"12000.0"})" << qint64(12000);
        QTest::newRow("sale price text") << R"({"sale_price":"15000","price":20000})" << qint64(15000);
        // An unreadable sale price still counts as present, so the result is 0 and not the 20000
        // from price.
        QTest::newRow("sale price unreadable") << R"({"sale_price":"free","price":20000})" << qint64(0);
        QTest::newRow("neither") << R"({})" << qint64(0);
    }
    void salePricePrecedence()
    {
        QFETCH(QString, row);
        QFETCH(qint64, price);
        QCOMPARE(SoOptionItem::fromJson(kioskJson(row)).price, price);
        QCOMPARE(SoAddon::fromJson(kioskJson(row)).price, price);
    }

    void cartLine_prices()
    {
        SoMenuItem item;
        item.price = 30000;
        SoCartItem line(item, 2,
                        {SoModifierOption{QStringLiteral("Size"), QStringLiteral("L"), 5000},
                         SoModifierOption{QStringLiteral("__addon__"), QStringLiteral("Trân châu"), 10000}},
                        {SoComboChild{QStringLiteral("m9"), QStringLiteral("Khoai"), 0, QString()}});
        QCOMPARE(line.note, QString());
        // One unit is the item price plus its modifiers, 30000 + 5000 + 10000 = 45000; the
        // "__addon__" entry is summed like any other and the combo child adds nothing here.
        QCOMPARE(line.singlePrice(), qint64(45000));
        QCOMPARE(line.totalPrice(), qint64(90000));
        // The total follows the current quantity and is not fixed at construction: 3 x 45000 =
        // 135000.
        line.qty = 3;
        QCOMPARE(line.totalPrice(), qint64(135000));
        QVERIFY(SoCartItem(item, 1, {}).comboChildren.isEmpty());
    }

    // ---- which job is a bill's receipt

    void receiptJobMatch_data()
    {
        QTest::addColumn<QString>("jobs");
        QTest::addColumn<QString>("bill");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("found"); // the job id, "" for none
        QTest::newRow("title token") << R"([{"id":"a","type":"receipt","title":"Bill 12 - Bàn 3"}])" << "12" << ""
                                     << "a";
        // Punctuation ends a token, so "12" is found between # and the colon. Letters and digits
        // do not, which is why "120" and "HD12" in the next rows fail to match.
        QTest::newRow("title with punctuation") << R"([{"id":"a","type":"receipt","title":"HĐ#12:"}])" << "12" << ""
                                                << "a";
        QTest::newRow("longer number in title") << R"([{"id":"a","type":"receipt","title":"Bill 120"}])" << "12" << ""
                                                << "";
        QTest::newRow("number inside a code") << R"([{"id":"a","type":"receipt","title":"Bill HD12"}])" << "12" << ""
                                              << "";
        // An exact payload match beats a title match even when the title's job comes earlier in
        // the list, so returning the first job that matches in either way would give "a" here. The
        // numeric bill_no 12 also matches the text "12".
        QTest::newRow("payload exact before title")
            << R"([{"id":"a","type":"receipt","title":"Bill 12"},{"id":"b","type":"receipt","payload":{"bill_no":12}}])"
            << "12" << "" << "b";
        QTest::newRow("payload prefix is not a match")
            << R"([{"id":"a","type":"receipt","payload":{"bill_no":"120"}}])" << "12" << "" << "";
        QTest::newRow("order id exact") << R"([{"id":"a","type":"receipt","payload":{"order_id":"O1"}}])" << "" << "O1"
                                        << "a";
        QTest::newRow("order id in a title is not enough")
            << R"([{"id":"a","type":"receipt","title":"Đơn O1"}])" << "" << "O1" << "";
        // Once bill_no is present, number is not consulted, so the job belongs to bill 5 although
        // its number is "12".
        QTest::newRow("bill_no before number") << R"([{"id":"a","type":"receipt","payload":{"bill_no":"5","number":"12"}}])"
                                               << "12" << "" << "";
        QTest::newRow("not a receipt") << R"([{"id":"a","type":"kitchen","payload":{"bill_no":"12"}}])" << "12" << ""
                                       << "";
        QTest::newRow("non-object entries skipped") << R"([3,"x",{"id":"a","type":"receipt","title":"12"}])" << "12"
                                                    << "" << "a";
        // An empty bill must be ruled out before titles are searched, since an empty string is
        // contained in every title and any receipt would match.
        QTest::newRow("empty bill matches no title") << R"([{"id":"a","type":"receipt","title":"Bill"}])" << "" << "O9"
                                                     << "";
    }
    void receiptJobMatch()
    {
        QFETCH(QString, jobs);
        QFETCH(QString, bill);
        QFETCH(QString, order);
        QFETCH(QString, found);
        const std::optional<Json> job = ApiServicePrintingApi::findReceiptJob(kioskJson(jobs), bill, order);
        // The id is read only when a job was found. No match becomes a null QString, which
        // compares equal to the empty text in the rows.
        QCOMPARE(job ? qstr((*job)["id"].get<std::string>()) : QString(), found);
    }
};

// Generates a main with a QCoreApplication and no GUI, so the tests run without a display. The
// .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSellingEndpointsKiosk)
#include "tst_selling_endpoints_kiosk.moc"
