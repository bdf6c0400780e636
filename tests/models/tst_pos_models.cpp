#include "models/pos_models.h"
#include "models/model_fixtures.h"

#include <QtTest/QTest>

#include <functional>

class TestPosModels : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The sign-in readers stay strict: a value of the wrong JSON type fails the whole read.
    void strictReadersFail_data()
    {
        QTest::addColumn<QByteArray>("model");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("branch name number") << QByteArray("branch") << QByteArray(R"({"id":"b1","name":5})");
        QTest::newRow("user username number") << QByteArray("user") << QByteArray(R"({"username":12})");
        QTest::newRow("user branch_id number") << QByteArray("user") << QByteArray(R"({"username":"a","branch_id":3})");
        QTest::newRow("table not an object") << QByteArray("table") << QByteArray(R"("t1")");
        QTest::newRow("menu not an object") << QByteArray("menu") << QByteArray("[]");
        QTest::newRow("shift not an object") << QByteArray("shift") << QByteArray("12");
    }
    void strictReadersFail()
    {
        QFETCH(QByteArray, model);
        QFETCH(QByteArray, json);
        const Json j = parseJson(json);
        // The model column picks the reader by key. The lambdas hold j by reference and run before
        // it goes out of scope. An unknown key makes at() throw std::out_of_range, which is not a
        // ModelParseError, so a misspelled row fails instead of passing.
        const std::map<QByteArray, std::function<void()>> readers{
            {"branch", [&] { Branch::fromJson(j); }},     {"user", [&] { User::fromJson(j); }},
            {"menu", [&] { MenuItem::fromJson(j); }},     {"category", [&] { Category::fromJson(j); }},
            {"table", [&] { TableModel::fromJson(j); }},  {"shift", [&] { Shift::fromJson(j); }}};
        QVERIFY_THROWS_EXCEPTION(ModelParseError, readers.at(model)());
    }

    // One odd field in a floor, menu or shift row reads the way the retail readers read it, instead of
    // failing the row (and with it the whole floor or menu page).
    void oddFieldsReadTolerantly_data()
    {
        QTest::addColumn<QByteArray>("model");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("table zone number") << QByteArray("table") << QByteArray(R"({"id":"t","zone":7})")
                                           << "zoneId" << "7";
        QTest::newRow("table zone_id number") << QByteArray("table") << QByteArray(R"({"id":"t","zone_id":4})")
                                              << "zoneId" << "4";
        QTest::newRow("table order id number") << QByteArray("table") << QByteArray(R"({"id":"t","order_id":17})")
                                               << "orderId" << "17";
        // Blank text counts as no order, so a table is not tied to an order whose id is a space.
        QTest::newRow("table blank order id") << QByteArray("table") << QByteArray(R"({"id":"t","order_id":" "})")
                                              << "orderId" << "<none>";
        QTest::newRow("table id number") << QByteArray("table") << QByteArray(R"({"id":12,"code":5})")
                                         << "id" << "12";
        QTest::newRow("table status flag") << QByteArray("table") << QByteArray(R"({"id":"t","status":true})")
                                           << "status" << "true";
        QTest::newRow("menu price text") << QByteArray("menu") << QByteArray(R"({"id":"m","price":"35000"})")
                                         << "price" << "35000";
        QTest::newRow("menu available 1") << QByteArray("menu") << QByteArray(R"({"id":"m","available":0})")
                                          << "available" << "false";
        QTest::newRow("menu is_retail text") << QByteArray("menu") << QByteArray(R"({"id":"m","is_retail":"true"})")
                                             << "isRetail" << "true";
        // A null code counts as absent, so sku is read next, and its number 9 becomes the text
        // "9".
        QTest::newRow("menu code falls to sku number") << QByteArray("menu") << QByteArray(R"({"code":null,"sku":9})")
                                                       << "code" << "9";
        // The expected value packs name and price as "name=price": name 1 becomes "1" and the text
        // "500" becomes 500, giving "1=500".
        QTest::newRow("menu modifier name number") << QByteArray("menu")
                                                   << QByteArray(R"({"id":"m","modifiers":[{"name":1,"price":"500"}]})")
                                                   << "modifier" << "1=500";
        QTest::newRow("category id number") << QByteArray("category") << QByteArray(R"({"id":1})") << "id" << "1";
        QTest::newRow("shift id number") << QByteArray("shift") << QByteArray(R"({"id":5,"user_name":1})")
                                         << "id" << "5";
        QTest::newRow("shift closed_at number") << QByteArray("shift") << QByteArray(R"({"id":"s","closed_at":0})")
                                                << "closedAt" << "0";
    }
    // Turns the one field a row names into text, so fields of different types can share a single
    // expected column.
    void oddFieldsReadTolerantly()
    {
        QFETCH(QByteArray, model);
        QFETCH(QByteArray, json);
        QFETCH(QString, field);
        QFETCH(QString, value);
        const Json j = parseJson(json);
        QString got;
        if (model == "table") {
            const TableModel t = TableModel::fromJson(j);
            // QHash::value gives an empty text for an unknown key, so a misspelled field name
            // shows up as a mismatch with the expected value.
            const QHash<QString, QString> f{{"zoneId", t.zoneId}, {"orderId", t.orderId.value_or("<none>")},
                                            {"id", t.id}, {"status", t.status}};
            got = f.value(field);
        } else if (model == "menu") {
            const MenuItem m = MenuItem::fromJson(j);
            // Built for each menu row, including those without modifiers, so the empty check has
            // to come before index 0 is read.
            const QString mod = m.modifiers.isEmpty()
                ? QString()
                : m.modifiers[0].name + "=" + QString::number(m.modifiers[0].price);
            // QString::number keeps six significant digits by default: 35000 prints as "35000",
            // but 1200000 would print as "1.2e+06". Keep the prices in these rows short.
            const QHash<QString, QString> f{{"price", QString::number(m.price)},
                                            {"available", m.available ? "true" : "false"},
                                            {"isRetail", m.isRetail ? "true" : "false"},
                                            {"code", m.code},
                                            {"modifier", mod}};
            got = f.value(field);
        } else if (model == "category") {
            got = Category::fromJson(j).id;
        } else {
            const Shift s = Shift::fromJson(j);
            // A shift field other than "id" is taken as closedAt, so a row for another shift field
            // needs its own case here.
            got = field == "id" ? s.id : s.closedAt.value_or("<none>");
        }
        QCOMPARE(got, value);
    }

    // Separates a null key from a bad value. The null cashier falls through to user_name, while
    // "abc" in opening_cash stops the search and reads as 0, so the 9 in opening_balance is not
    // used. With no closing_cash key, closing_balance is read, but true is not a number and gives
    // 0.
    void shiftReadsFallbackKeys()
    {
        const Shift s = Shift::fromJson(parseJson(R"({"id":"s1","cashier":null,"user_name":"An","opening_cash":"abc",
                                       "opening_balance":9,"closing_balance":true,"expected_balance":"1200.5",
                                       "opened_at":"2024-05-01T08:00:00Z","closed_at":null})"));
        QCOMPARE(s.cashier, QStringLiteral("An"));
        QCOMPARE(s.openingCash, 0.0); // "opening_cash" is present, so its fallback is not read
        QCOMPARE(s.closingCash, 0.0);
        QCOMPARE(s.expectedCash, 1200.5);
        QCOMPARE(s.openedAt, QStringLiteral("2024-05-01T08:00:00Z"));
        QVERIFY(!s.closedAt);
        // An empty object must be readable without an exception, since the sign-in strictness
        // covers wrong types and not missing keys.
        Shift::fromJson(Json::object());
    }

    void tables_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("zoneId");
        QTest::addColumn<QString>("zone");
        // The -1 in posX and posY is compared with the model's own field, so it is the value the
        // model holds for a table without a position. In the total column -1 is only the test's
        // sign for an empty optional.
        QTest::addColumn<double>("posX");
        QTest::addColumn<double>("posY");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("orderId");  // "" for none
        QTest::addColumn<double>("total");     // -1 for none
        QTest::addColumn<qint64>("itemsCount");
        QTest::addColumn<qint64>("itemsDone");
        QTest::addColumn<bool>("prebill");
        // With only a zone given, the same text serves as both zoneId and zone.
        QTest::newRow("zone only") << "t-zone-only" << "A" << "A" << 120.0 << 80.5 << "empty" << "" << -1.0
                                   << qint64(0) << qint64(0) << false;
        // When both are present they stay apart: z9 is the id and Sân the name.
        QTest::newRow("zone id and zone") << "t-zone-id" << "z9" << "Sân" << -1.0 << -1.0 << "calling" << ""
                                          << -1.0 << qint64(0) << qint64(0) << false;
        // The total goes with the order: without an order id the table reports no total.
        QTest::newRow("total without order") << "t-total-no-order" << "A" << "A" << -1.0 << -1.0 << "paying" << ""
                                             << -1.0 << qint64(0) << qint64(0) << false;
        QTest::newRow("amount text zero") << "t-amount-zero" << "A" << "A" << -1.0 << -1.0 << "empty" << "o1"
                                          << -1.0 << qint64(0) << qint64(0) << false;
        // A total sent as text is still read, fraction included, as 120000.5.
        QTest::newRow("current total text") << "t-current-total" << "B" << "B" << -1.0 << -1.0 << "empty" << "o1"
                                            << 120000.5 << qint64(3) << qint64(7) << true;
        // A total below zero is dropped while the order id o2 is kept.
        QTest::newRow("negative total") << "t-negative-total" << "B" << "B" << -1.0 << -1.0 << "empty" << "o2"
                                        << -1.0 << qint64(0) << qint64(0) << false;
        QTest::newRow("unparsable numbers") << "t-bad-numbers" << "B" << "B" << -1.0 << -1.0 << "empty" << "o3"
                                            << -1.0 << qint64(0) << qint64(0) << false;
        // null keys count as absent; the text reader takes the number 7 as "7"
        QTest::newRow("null keys") << "t-null-keys" << "z7" << "7" << -1.0 << -1.0 << "empty" << "o4" << 99000.0
                                   << qint64(0) << qint64(0) << false;
    }
    void tables()
    {
        QFETCH(QString, id);
        // The id column selects the fixture table; the row title is only a label in the test
        // output.
        const Json tableJson = pick(loadFixture("pos_tables.json")["tables"], sstr(id));
        const TableModel t = TableModel::fromJson(tableJson);
        QFETCH(QString, zoneId);
        QFETCH(QString, zone);
        QFETCH(double, posX);
        QFETCH(double, posY);
        QFETCH(QString, status);
        QFETCH(QString, orderId);
        QFETCH(double, total);
        QFETCH(qint64, itemsCount);
        QFETCH(qint64, itemsDone);
        QFETCH(bool, prebill);
        QCOMPARE(t.id, id);
        QCOMPARE(t.zoneId, zoneId);
        QCOMPARE(t.zone, zone);
        QCOMPARE(t.posX, posX);
        QCOMPARE(t.posY, posY);
        QCOMPARE(t.status, status);
        QCOMPARE(t.orderId.value_or(QString()), orderId);
        // Needed beside the line above, where value_or turns a missing id into an empty text: a
        // model that stored an empty id would pass that line and fail here.
        QCOMPARE(t.orderId.has_value(), !orderId.isEmpty());
        QCOMPARE(t.orderTotal.value_or(-1.0), total);
        QCOMPARE(t.itemsCount, itemsCount);
        QCOMPARE(t.itemsDone, itemsDone);
        QCOMPARE(t.prebillPrinted, prebill);
    }

    // Each row gives the same JSON value to both readers, money and count, to show where they
    // differ. A fraction in a number is cut toward zero for a count, so 3.9 gives 3 and -2.5 gives
    // -2, while the text "12.5" is money but gives the count 0.
    void tableReaders_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("money");  // NaN for none
        QTest::addColumn<qint64>("count");
        // NaN marks "no amount" because real amounts here include a negative one, so -1 could be
        // mistaken for a value.
        const double none = qQNaN();
        QTest::newRow("whole") << QByteArray("7") << 7.0 << qint64(7);
        QTest::newRow("real truncates count") << QByteArray("3.9") << 3.9 << qint64(3);
        QTest::newRow("negative real") << QByteArray("-2.5") << -2.5 << qint64(-2);
        QTest::newRow("text real") << QByteArray(R"("12.5")") << 12.5 << qint64(0);
        QTest::newRow("text whole") << QByteArray(R"(" 7 ")") << 7.0 << qint64(7);
        QTest::newRow("text junk") << QByteArray(R"("abc")") << none << qint64(0);
        // A boolean is not read as 1 or 0: there is no amount at all, and the count falls back to
        // 0.
        QTest::newRow("flag") << QByteArray("true") << none << qint64(0);
        QTest::newRow("null") << QByteArray("null") << none << qint64(0);
    }
    void tableReaders()
    {
        QFETCH(QByteArray, json);
        QFETCH(double, money);
        QFETCH(qint64, count);
        const auto m = TableModel::money(parseJson(json));
        QCOMPARE(m.has_value(), !qIsNaN(money));
        // An empty optional must not be dereferenced; the check above has already confirmed that
        // it was expected to be empty.
        if (m)
            QCOMPARE(*m, money);
        QCOMPARE(TableModel::count(parseJson(json)), count);
    }

    // The flag accepts the number 1, the boolean true and the text "1". The text "true" and other
    // numbers such as 2 are refused.
    void prebillPrinted_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("printed");
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("1.0") << QByteArray("1.0") << true;
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("text 1") << QByteArray(R"("1")") << true;
        QTest::newRow("text true") << QByteArray(R"("true")") << false;
        QTest::newRow("2") << QByteArray("2") << false;
        QTest::newRow("yes") << QByteArray(R"("yes")") << false;
        QTest::newRow("false") << QByteArray("false") << false;
    }
    void prebillPrinted()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, printed);
        // The value is pasted into the document as raw JSON, so text rows must bring their own
        // quotes: "1" in quotes stays a text and a bare 1 a number.
        const Json j = parseJson(QByteArray(R"({"id":"t","prebill_printed":)") + value + "}");
        QCOMPARE(TableModel::fromJson(j).prebillPrinted, printed);
    }

    // Zones are built from the table list, one for each name, although several tables share A and
    // B. The id repeats the zone name: the table with zoneId z9 gives a zone whose id is Sân, so a
    // filter by zone id has to match the name.
    void zonesInOrderOfFirstAppearance()
    {
        const QList<Zone> zones = Zone::fromTables(loadFixture("pos_tables.json")["tables"]);
        QStringList names;
        for (const Zone &z : zones) {
            QCOMPARE(z.id, z.name);
            names << z.name;
        }
        QCOMPARE(names, (QStringList{"A", "Sân", "B", "7"}));
    }

    void menuItems()
    {
        const Json items = loadFixture("pos_menu.json")["items"];
        const MenuItem m = MenuItem::fromJson(pick(items, "m-mods"));
        QCOMPARE(m.code, QStringLiteral("TS01"));
        QCOMPARE(m.price, 30000.0);
        QCOMPARE(m.vatRate, 8.0);
        QCOMPARE(m.modifiers.size(), 1);
        QCOMPARE(m.modifiers[0].name, QStringLiteral("Trân châu"));
        QCOMPARE(m.modifiers[0].price, 5000.0);
        QVERIFY(!m.availabilityReason);

        // This item must reach the same fields through its fallback keys, including the name and
        // fractional price of its modifier.
        const MenuItem f = MenuItem::fromJson(pick(items, "m-fallback-keys"));
        QCOMPARE(f.code, QStringLiteral("CF02"));
        QCOMPARE(f.price, 35000.0);
        QCOMPARE(f.categoryId, QStringLiteral("coffee"));
        QCOMPARE(f.imageUrl, QStringLiteral("/img/cf.png"));
        QCOMPARE(f.modifiers.size(), 1);
        QCOMPARE(f.modifiers[0].name, QStringLiteral("Thêm sữa"));
        QCOMPARE(f.modifiers[0].price, 3000.5);
        QCOMPARE(f.available, false);
        QCOMPARE(f.availabilityReason.value_or(QString()), QStringLiteral("Hết hàng"));

        // Checks the defaults. Available is true by default, so an item that says nothing about
        // availability can still be sold.
        const MenuItem e = MenuItem::fromJson(pick(items, "m-empty"));
        QCOMPARE(e.price, 0.0);
        QCOMPARE(e.available, true);
        QCOMPARE(e.isRetail, false);
        QVERIFY(e.modifiers.isEmpty());
    }

    void users_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("perms");
        // Entries of perms are turned into text one by one: a number becomes "7" and a null
        // becomes the word "null" instead of being dropped, so list positions are kept.
        QTest::newRow("full") << 0 << "u1" << "Thu Ngân 1" << "zh" << QStringList{"pos.sell", "7", "null"};
        // The username stands in for both the id and the name, and the language is vi.
        QTest::newRow("username fallback") << 1 << "thu.ngan" << "thu.ngan" << "vi" << QStringList{};
        QTest::newRow("number id, permissions") << 2 << "42" << "Quản lý" << "en" << QStringList{"report.view"};
    }
    void users()
    {
        QFETCH(int, index);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, lang);
        QFETCH(QStringList, perms);
        // The index is the position in the fixture's users list, so new users belong at its end
        // unless the rows are renumbered.
        const User u = User::fromJson(loadFixture("pos_users.json")["users"][index]);
        QCOMPARE(u.id, id);
        QCOMPARE(u.name, name);
        QCOMPARE(u.lang, lang);
        QCOMPARE(u.perms, perms);
    }

    // Follows one cart line through its price states. Steps build on each other, since the same
    // line is changed in place.
    void cartLinePrices()
    {
        CartItem line;
        line.menuItem = MenuItem::fromJson(parseJson(R"({"id":"m1","code":"TS","name":"Trà","price":30000})"));
        line.qty = 2;
        line.mods = {Modifier{"Trân châu", 5000}, Modifier{"Thạch", 3000}};
        // The listed unit price includes the modifiers: 30000 + 5000 + 3000 = 38000.
        QCOMPARE(line.listedUnitPrice(), 38000.0);
        QCOMPARE(line.unitPrice(), 38000.0);
        QVERIFY(!line.hasPriceOverride());
        QVERIFY(!line.persisted());

        const Json j = line.toJson();
        // Comparing the dumped text fixes key order and number form as well as values: prices are
        // written as reals (30000.0) and qty as a whole number. Here unit_price is the bare menu
        // price, while line_total is 2 × 38000 = 76000 with modifiers.
        QCOMPARE(qstr(j.dump()),
                 QStringLiteral(R"({"id":"m1","sku":"TS","name":"Trà","qty":2,"unit_price":30000.0,)"
                                R"("line_total":76000.0,"notes":"","mods":[{"name":"Trân châu","price":5000.0},)"
                                R"({"name":"Thạch","price":3000.0}]})"));

        // A set price counts as an override only when it differs from the listed price, so 38000
        // changes nothing.
        line.price = 38000;
        QVERIFY(!line.hasPriceOverride());
        line.price = 35000;
        QVERIFY(line.hasPriceOverride());
        // An override replaces the price including modifiers: 2 × 35000 = 70000. The unit_price
        // written out stays the menu price of 30000.
        QCOMPARE(line.toJson()["line_total"].get<double>(), 70000.0);
        QCOMPARE(line.toJson()["unit_price"].get<double>(), 30000.0);
        // The line's own id is separate from the menu item's id m1, and having one is what makes
        // the line persisted.
        line.id = QStringLiteral("line-1");
        QVERIFY(line.persisted());
        QVERIFY(!line.toJson().contains("status"));
    }
};

// Supplies a main without a GUI application. The .moc include after it is needed because a
// Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestPosModels)
#include "tst_pos_models.moc"
