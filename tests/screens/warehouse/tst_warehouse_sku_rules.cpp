// The item actions' rules: the VAT flag reader (a boolean false must not flip the price to
// VAT-inclusive), the SKU form from a row, typed numbers (the app's own "25.000", a comma, text that
// is not a number), the unit rows' checks, the save's body and endpoint, label copies, move
// quantities and bodies, the rest of a move whose earlier press landed, the unit rows' ids and how two
// people's unit edits meet, the picture's media type, the purchase prefill and the suggestion lists.
#include "l10n.h"
#include "services/save_guard.h"
#include "utils/json_read.h"
#include "warehouse_sku_rules.h"
#include "warehouse_stock_table.h"

#include <QtTest/QTest>

namespace {

// Parsing runs with exceptions off, so malformed text gives a discarded value instead of throwing,
// and a typo in a test's JSON shows as a failed check further on.
Json skuJs(const char *text) { return Json::parse(text, nullptr, false); }

// A valid form to start each body case from.
Json skuBaseForm()
{
    // An empty object gives the form its defaults, among them the unit "cái", the VAT flag on and
    // no unit rows. Name and price are then set as typed text, so "5.400" has to be read as 5400
    // by the save; saveBody checks that number.
    Json form = whSkuForm(Json::object());
    form["name"] = "Nước suối";
    form["price"] = "5.400";
    return form;
}

} // namespace

// The rules are called directly as functions, with no server and no window. A slot ending in _data
// fills the table for the slot of the same name, which then runs once per row. Forms hold numbers
// as the text a person types, while bodies hold what is sent, so many tests build a form with
// whSkuForm and follow it through whSkuBody.
class TestWarehouseSkuRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other slots. The expected errors, field labels and move messages are
    // Vietnamese texts, so the locale has to be set before a rule builds one.
    void initTestCase() { L10n::setLocale(QStringLiteral("vi")); }

    void vatIncludedFlag_data()
    {
        // The value is JSON source pasted into the row, which lets one column carry a boolean, a
        // number, a quoted text or null.
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("on");
        QTest::newRow("false (the price book's)") << "false" << false;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("0.0") << "0.0" << false;
        QTest::newRow("text 0") << R"("0")" << false;
        // This case puts a JSON null under the key. A key that is missing altogether is covered by
        // formFromRow, and it reads as on too.
        QTest::newRow("absent") << "null" << true;
        QTest::newRow("true") << "true" << true;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("text 1") << R"("1")" << true;
    }
    void vatIncludedFlag()
    {
        QFETCH(QString, value);
        QFETCH(bool, on);
        // The same literal goes into the SKU and into its one unit row, because both carry the
        // flag and both must read it alike. For the text case both places hold "0" in quotes, and
        // both must come out off.
        const Json row = skuJs(("{\"price_includes_vat\": " + value.toStdString() + ", \"units\": [{\"name\": \"lốc\", \"factor\": 6, "
                                "\"price_includes_vat\": " + value.toStdString() + "}]}").c_str());
        const Json form = whSkuForm(row);
        QCOMPARE(form["price_includes_vat"].get<bool>(), on);
        QCOMPARE(form["units"][0]["price_includes_vat"].get<bool>(), on);
        // Saved unchanged, the flag stays what it was read as.
        Json named = form;
        // The row has no name and the save refuses a blank one, so a name is filled in to get a
        // body whose flag can be checked.
        named["name"] = "X";
        QCOMPARE(whSkuBody(named, "wh").body["price_includes_vat"].get<bool>(), on);
    }

    void formFromRow()
    {
        const Json fresh = whSkuForm(Json::object());
        // A new SKU opens from an empty object, so these are the defaults the dialog starts with.
        QCOMPARE(kvsText(fresh, "unit"), QStringLiteral("cái"));
        QVERIFY(fresh["price_includes_vat"].get<bool>());
        QVERIFY(!fresh["track_lot"].get<bool>() && !fresh["expiry_required"].get<bool>());
        QVERIFY(fresh["units"].empty());

        // An empty unit stays empty (the save refuses it); a missing one is "cái".
        QCOMPARE(kvsText(whSkuForm(skuJs(R"({"unit": ""})")), "unit"), QString());
        // The row has both price 4167 and sale_price 4500, to show which one the form takes, and
        // its units list holds a text among the objects.
        const Json row = skuJs(R"({"name": "Mì", "price": 4167, "sale_price": 4500, "price_includes_vat": false,
            "track_lot": 1, "expiry_required": true, "cost": 3000, "vat": 8,
            "units": [{"name": "thùng", "factor": 24}, "junk", {"name": "lốc", "price_includes_vat": false}]})");
        const Json form = whSkuForm(row);
        // The stored price is in the switch's mode: off, the field shows it before VAT as stored, so an
        // unchanged save adds no VAT.
        QCOMPARE(kvsText(form, "price"), QStringLiteral("4167"));
        QCOMPARE(kvsText(form, "cost"), QStringLiteral("3000"));
        QVERIFY(form["track_lot"].get<bool>() && form["expiry_required"].get<bool>());
        // "junk" is not an object and is dropped, so three entries become two and the form's index
        // 1 is the row's index 2, "lốc".
        QCOMPARE(form["units"].size(), std::size_t(2));
        QCOMPARE(kvsText(form["units"][0], "factor"), QStringLiteral("24"));
        QCOMPARE(kvsText(form["units"][0], "barcode"), QString());
        // A unit's flag does not follow the SKU's: this SKU is before VAT, yet "thùng", which has
        // no flag of its own, reads as with VAT.
        QVERIFY(form["units"][0]["price_includes_vat"].get<bool>());
        QVERIFY(!form["units"][1]["price_includes_vat"].get<bool>());
        // A units value that is an object and not a list counts as no units, rather than its
        // members being taken for rows.
        QVERIFY(whSkuForm(skuJs(R"({"units": {"name": "x"}})"))["units"].empty());
    }

    // Unit rows carry ids, so two people's unit edits merge row by row: the server's id is kept; a
    // record without ids gets the same id at every read (from the name); a new row gets its own.
    void unitRowIds()
    {
        // One unit has the server's id and the other only a name with blanks and a capital. The id
        // made for the second is "u:" with the name trimmed and in lower case: " Lốc " gives
        // "u:lốc".
        const Json row = skuJs(R"({"name": "Bia", "unit": "lon",
            "units": [{"id": "sku-1-u1", "name": "thùng", "factor": 24}, {"name": " Lốc ", "factor": 6}]})");
        const Json form = whSkuForm(row);
        QCOMPARE(kvsText(form["units"][0], "id"), QStringLiteral("sku-1-u1"));
        QCOMPARE(kvsText(form["units"][1], "id"), QStringLiteral("u:lốc"));
        // Two reads of one record have to agree on the ids, or the merge below could not pair this
        // person's rows with the other's.
        QCOMPARE(whSkuForm(row)["units"], form["units"]);
        // Without a name there is nothing to derive an id from, so a fresh one starting "u-" is
        // made. It differs at the next call, which keeps two newly added blank rows apart.
        const QString made = kvsText(whSkuUnitForm(Json::object()), "id");
        QVERIFY(made.startsWith(QStringLiteral("u-")));
        QVERIFY(made != kvsText(whSkuUnitForm(Json::object()), "id"));
        // The ids go to the server with the rows.
        Json edited = form;
        // This person changes the factor of "u:lốc" from 6 to 12.
        edited["units"][1]["factor"] = "12";
        const Json sent = whSkuBody(edited, "wh").body["units"];
        QCOMPARE(sent[0]["id"], Json("sku-1-u1"));
        QCOMPARE(sent[1]["id"], Json("u:lốc"));
        // Another person's added row and this person's edit of another row both stay; a clash inside a
        // row is named in words, never by its key.
        Json theirs = form;
        // The other person adds a third unit and also sets the factor of "u:lốc", to 10, so one
        // change stands beside this person's edit and one collides with it.
        theirs["units"].push_back(whSkuUnitForm(skuJs(R"({"id": "sku-1-u9", "name": "két", "factor": 20})")));
        theirs["units"][1]["factor"] = "10";
        // The diff is taken against the form as it was opened, so it holds this person's edit and
        // not the whole form. Applied to the other person's version it keeps their added row,
        // making three, and puts 12 over their 10.
        const SaveMerge::Changes changes = SaveMerge::diff(form, edited);
        const Json merged = SaveMerge::apply(theirs, changes);
        QCOMPARE(merged["units"].size(), std::size_t(3));
        QCOMPARE(kvsText(merged["units"][1], "factor"), QStringLiteral("12"));
        // The factor was 6 at the start, 10 on their side and 12 on this one, so it is reported as
        // a conflict even though the merge has already settled on 12. The label comes from
        // whSkuFieldLabels.
        QCOMPARE(SaveMerge::inWords(SaveMerge::conflicts(form, theirs, changes), whSkuFieldLabels()),
                 QStringList{QStringLiteral("Số đơn vị gốc của đơn vị quy đổi")});
    }

    void typedNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        // The expected value is the number's JSON text, so it pins the number's form too: a whole
        // amount must print as 25000, not 25000.0.
        QTest::addColumn<QString>("value");
        QTest::newRow("the app's own money text") << "25.000" << true << "25000";
        QTest::newRow("thousands with a comma") << "25,000" << true << "25000";
        // A lone comma is read by what follows it: three digits make it a thousands mark, as in
        // "25,000", while the single digit here makes it a decimal mark.
        QTest::newRow("decimal comma") << "12,5" << true << "12.5";
        QTest::newRow("both separators") << "1.234,5" << true << "1234.5";
        QTest::newRow("with đ") << "35.000đ" << true << "35000";
        QTest::newRow("blank is 0") << "  " << true << "0";
        QTest::newRow("text") << "abc" << false << "";
        QTest::newRow("negative") << "-5" << false << "";
    }
    void typedNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, value);
        // The first argument is the field's label. A refusal has to begin with it, so the message
        // tells which field to correct.
        const WhTypedNumber read = whTypedNumber(QStringLiteral("Giá bán"), text);
        QCOMPARE(read.ok, ok);
        if (ok)
            QCOMPARE(QString::fromStdString(read.value.dump()), value);
        else
            QVERIFY(read.error.startsWith(QStringLiteral("Giá bán")));
        // A price that cannot be read is refused by the save, never sent as 0.
        Json form = skuBaseForm();
        // The same text then goes through the whole save. The rest of the form is valid, so an
        // error here can come from the price alone and must appear exactly when whTypedNumber
        // refuses the text.
        form["price"] = sstr(text);
        const WhSkuBody body = whSkuBody(form, "wh");
        QCOMPARE(body.error.isEmpty(), ok);
        if (ok)
            QCOMPARE(QString::fromStdString(body.body["price"].dump()), value);
    }

    void unitRows_data()
    {
        QTest::addColumn<QString>("units");
        QTest::addColumn<bool>("ok");
        QTest::newRow("two distinct units") << R"([{"name": "lốc", "factor": "6"}, {"name": "thùng", "factor": "24"}])" << true;
        // A factor may be below 1, and it may be typed with a decimal comma.
        QTest::newRow("decimal factor") << R"([{"name": "kg", "factor": "0,5"}])" << true;
        QTest::newRow("same name, other case and blanks") << R"([{"name": "Lốc", "factor": "6"}, {"name": " lốc ", "factor": "12"}])" << false;
        // The base unit takes part in the check for equal names. The form's unit is "cái", so
        // "CÁI" clashes with it once case is ignored.
        QTest::newRow("the base unit in capitals") << R"([{"name": "CÁI", "factor": "6"}])" << false;
        QTest::newRow("no name") << R"([{"name": "  ", "factor": "6"}])" << false;
        QTest::newRow("factor 0") << R"([{"name": "lốc", "factor": "0"}])" << false;
        QTest::newRow("factor -1") << R"([{"name": "lốc", "factor": "-1"}])" << false;
        QTest::newRow("factor text") << R"([{"name": "lốc", "factor": "abc"}])" << false;
        // A blank price is accepted as 0, but a blank factor is refused, since a factor has to be
        // greater than 0.
        QTest::newRow("factor empty") << R"([{"name": "lốc", "factor": ""}])" << false;
    }
    void unitRows()
    {
        QFETCH(QString, units);
        QFETCH(bool, ok);
        Json form = skuBaseForm();
        form["units"] = Json::array();
        // Rows go through whSkuUnitForm first, so the save gets them in the shape the dialog
        // holds, ids included.
        for (const Json &u : skuJs(units.toUtf8().constData()))
            form["units"].push_back(whSkuUnitForm(u));
        // One message covers bad names and bad factors alike, so the check below expects the same
        // text from each refused case.
        const WhSkuBody body = whSkuBody(form, "wh");
        QCOMPARE(body.error.isEmpty(), ok);
        if (!ok)
            QCOMPARE(body.error, QStringLiteral("Tên đơn vị phải khác nhau và hệ số quy đổi phải lớn hơn 0"));
    }

    void saveBody()
    {
        Json form = skuBaseForm();
        // The lambda blanks the name in a copy, leaving the form valid for the cases that follow.
        // Two blanks count as no name.
        QCOMPARE(whSkuBody([&] { Json f = form; f["name"] = "  "; return f; }(), "wh").error,
                 QStringLiteral("Tên sản phẩm và đơn vị gốc là bắt buộc"));
        // Blanks around a typed code are cut, so " NS-1 " is sent as "NS-1".
        form["code"] = " NS-1 ";
        // An empty VAT field is sent as null, not subject to VAT, while "0" further down is sent
        // as the number 0. The two must not be merged into one value.
        form["vat"] = "";
        form["track_lot"] = false;
        // An expiry date cannot be required while lots are not tracked: with track_lot off, the
        // true set here is sent as false.
        form["expiry_required"] = true;
        // The unit's VAT 0 and its flag off must come through unchanged although the SKU has null
        // and on.
        form["units"] = Json::array({whSkuUnitForm(skuJs(R"({"name": " thùng ", "factor": 24, "vat": 0, "price_includes_vat": false})"))});
        const WhSkuBody built = whSkuBody(form, "wh-1", "2026-01-01T00:00:00.000Z");
        QVERIFY2(built.error.isEmpty(), qPrintable(built.error));
        // The comparison is on the dumped text, so it fixes the order of the keys and the type of
        // the numbers as well as their values. A field added to the body or moved within it needs
        // the same change here.
        QCOMPARE(QString::fromStdString(built.body.dump()),
                 QStringLiteral(R"({"name":"Nước suối","code":"NS-1","barcode":"","brand":"","category":"","unit":"cái",)"
                                R"("cost":0,"price":5400,"price_includes_vat":true,"vat":null,"min_stock":0,"track_lot":false,)"
                                R"("expiry_required":false,"warehouse_id":"wh-1","description":"","image":"",)"
                                R"("units":[{"id":"u:thùng","name":"thùng","factor":24,"barcode":"","cost":0,"price":0,"price_includes_vat":false,"vat":0}],)"
                                R"("updated_at":"2026-01-01T00:00:00.000Z"})"));
        form["vat"] = "0";
        QCOMPARE(whSkuBody(form, "wh").body["vat"], Json(0));
        // The last argument is sent as updated_at. When it is left out the key is absent, not
        // empty.
        QVERIFY(!whSkuBody(form, "wh").body.contains("updated_at"));
    }

    void endpoint_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("retail");
        // The enum is carried as an int, which a test column can hold without registering the
        // type.
        QTest::addColumn<int>("endpoint");
        QTest::newRow("new SKU") << false << true << int(WhSkuEndpoint::CreateSku);
        QTest::newRow("retail row") << true << true << int(WhSkuEndpoint::UpdateSku);
        // For an edit the row's kind picks the endpoint: a retail row updates a SKU, a kitchen row
        // an inventory item.
        QTest::newRow("kitchen row") << true << false << int(WhSkuEndpoint::UpdateInventoryItem);
    }
    void endpoint()
    {
        QFETCH(bool, editing);
        QFETCH(bool, retail);
        QFETCH(int, endpoint);
        QCOMPARE(int(whSkuEndpoint(editing, retail)), endpoint);
    }

    void vatPreview()
    {
        // With the flag on, the typed price already holds the tax and is divided: 108000 / 1.08 =
        // 100000. With it off the price is multiplied: 100000 x 1.08 = 108000. At a rate of 0 both
        // sides are equal.
        const WhVatPreview with = whVatPreview(QStringLiteral("108.000"), QStringLiteral("8"), true);
        QCOMPARE(with.before, 100000.0);
        QCOMPARE(with.after, 108000.0);
        const WhVatPreview without = whVatPreview(QStringLiteral("100000"), QStringLiteral("8"), false);
        QCOMPARE(without.after, 108000.0);
        const WhVatPreview none = whVatPreview(QStringLiteral("5000"), QStringLiteral("0"), true);
        QCOMPARE(none.before, none.after);
    }

    void labelCopies_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("copies"); // 0: refused
        QTest::newRow("3") << "3" << 3;
        QTest::newRow("blanks around") << " 7 " << 7;
        QTest::newRow("the cap") << "999" << 999;
        // More than 999 copies are refused outright, not cut down to 999.
        QTest::newRow("above the cap") << "1000" << 0;
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("negative") << "-2" << 0;
        QTest::newRow("text") << "abc" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("decimal") << "2.5" << 0;
    }
    void labelCopies()
    {
        QFETCH(QString, text);
        QFETCH(int, copies);
        // A refused text gives an empty optional, which value_or turns into the 0 the table uses
        // for it.
        QCOMPARE(whLabelCopies(text).value_or(0), copies);
    }

    void moveQty_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("qty"); // 0: refused
        QTest::newRow("1.5") << "1.5" << 1.5;
        QTest::newRow("whole") << " 12 " << 12.0;
        QTest::newRow("decimal comma") << "1,5" << 1.5;
        // A dot followed by three digits is a thousands mark, so "1.000" is 1000 and "12.500" is
        // 12500, whereas "1.5" stays a decimal. A leading 0 cannot head a thousands group, which
        // is why "0.125" below keeps its decimal reading.
        QTest::newRow("thousands dot") << "1.000" << 1000.0;
        QTest::newRow("thousands dot with a half") << "12.500" << 12500.0;
        QTest::newRow("thousands and decimal") << "1.234,5" << 1234.5;
        QTest::newRow("zero group is a decimal") << "0.125" << 0.125;
        QTest::newRow("0") << "0" << 0.0;
        QTest::newRow("negative") << "-1" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("text") << "abc" << 0.0;
        // The whole text has to be a number: a leading 12 is not picked out of it.
        QTest::newRow("number with a word") << "12 gói" << 0.0;
    }
    void moveQty()
    {
        QFETCH(QString, text);
        QFETCH(double, qty);
        QCOMPARE(whMoveQty(text).value_or(0), qty);
    }

    void moveBodies()
    {
        WhMoveInput input;
        input.qty = 2;
        input.unitCost = 320;
        // This item names its kind in item_type and the one further down in stock_type; both end
        // up in the body's stock_type.
        const Json item = skuJs(R"({"id": "ing-1", "item_type": "ingredient"})");
        // With true the body is a receipt, carrying lot, expiry date, cost and supplier. The
        // quantity is a double in the input but 2 is written without a decimal part.
        QCOMPARE(QString::fromStdString(whMoveBody(item, "wh-bep", true, input).dump()),
                 QStringLiteral(R"({"warehouse_id":"wh-bep","stock_type":"ingredient","item_id":"ing-1","qty":2,)"
                                R"("lot_no":"","expiry_date":null,"unit_cost":320,"supplier":""})"));
        // The input still holds the cost of 320, yet an issue's body has a reason and no cost. The
        // numeric id 7 is sent as the text "7".
        input.qty = 1.5;
        input.reason = QStringLiteral("manual_issue");
        QCOMPARE(QString::fromStdString(whMoveBody(skuJs(R"({"id": 7, "stock_type": "inventory"})"), "wh", false, input).dump()),
                 QStringLiteral(R"({"warehouse_id":"wh","stock_type":"inventory","item_id":"7","qty":1.5,"reason":"manual_issue"})"));
        // An item that names no kind gives an empty stock_type, so the key is still there.
        QCOMPARE(whMoveBody(skuJs("{}"), "wh", false, input)["stock_type"], Json(""));
        // With no warehouse given the key is left out instead of being sent empty.
        QVERIFY(!whNewItemBody("Ống hút", "cái", 0, "supply", {}).contains("warehouse_id"));
        QCOMPARE(whNewItemBody(" Ống hút ", "cái", 200, "supply", "wh-bep")["name"], Json("Ống hút"));
    }

    // A move whose earlier press landed: only the rest of a larger quantity with the same entries goes.
    void moveRest_data()
    {
        // The total that has already reached the stock, which may come from more than one press.
        QTest::addColumn<double>("landed");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("rest"); // the rest's quantity, "" for none
        QTest::addColumn<bool>("same");
        QTest::addColumn<QString>("told");
        const QString received = QStringLiteral(R"({"warehouse_id":"wh","stock_type":"inventory","item_id":"i","qty":%1,"lot_no":"%2"})");
        QTest::newRow("corrected up") << 40.0 << received.arg(45).arg("") << "5" << true
                                      << QStringLiteral("Lần bấm trước đã nhập 40 g vào kho; vừa nhập thêm 5 g cho đủ 45 g.");
        QTest::newRow("the same quantity") << 40.0 << received.arg(40).arg("") << "" << true
                                           << QStringLiteral("Lần bấm trước đã nhập đủ 40 g vào kho; không gửi thêm.");
        // A smaller quantity sends nothing, because a receipt cannot take stock back; the message
        // points to an issue instead. The entries still count as the same, since the quantity is
        // not one of them.
        QTest::newRow("corrected down") << 40.0 << received.arg(35).arg("") << "" << true
                                        << QStringLiteral("Lần bấm trước đã nhập 40 g vào kho, nhiều hơn 35 g vừa sửa; không gửi thêm. Cần bớt thì lập phiếu xuất.");
        // The lot differs, so nothing is sent although 45 is more than 40: a rest of 5 under the
        // new lot would leave the first 40 under the old one.
        QTest::newRow("another lot") << 40.0 << received.arg(45).arg("L2") << "" << false
                                     << QStringLiteral("Lần bấm trước đã nhập 40 g vào kho với thông tin cũ; phần sửa không gửi thêm. Cần chỉnh thì lập phiếu nhập hoặc xuất mới.");
        // Two presses landed before (40 and a top-up of 5).
        QTest::newRow("after a top-up") << 45.0 << received.arg(47.5).arg("") << "2.5" << true
                                        << QStringLiteral("Lần bấm trước đã nhập 45 g vào kho; vừa nhập thêm 2.5 g cho đủ 47.5 g.");
    }
    void moveRest()
    {
        QFETCH(double, landed);
        QFETCH(QString, now);
        QFETCH(QString, rest);
        QFETCH(bool, same);
        QFETCH(QString, told);
        // The landed body says 40 in every case, even where 45 has landed. The rest must therefore
        // be counted from the landed total: 47.5 - 45 = 2.5, not 7.5.
        const Json landedBody = skuJs(R"({"warehouse_id":"wh","stock_type":"inventory","item_id":"i","qty":40,"lot_no":""})");
        const Json pressed = skuJs(now.toUtf8().constData());
        const WhMoveRest r = whMoveRest(landed, landedBody, pressed);
        QCOMPARE(r.sameEntries, same);
        QCOMPARE(r.rest ? QString::fromStdString(at(*r.rest, "qty").dump()) : QString(), rest);
        if (r.rest) {
            // Apart from its quantity the rest has to equal the body just pressed, so both are
            // compared with qty taken out.
            Json others = *r.rest;
            others.erase("qty");
            Json expected = pressed;
            expected.erase("qty");
            QCOMPARE(others, expected);
        }
        // The first argument picks the wording of a receipt.
        QCOMPARE(whMoveRestText(true, r, QStringLiteral("g")), told);
    }

    void imageMime_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("mime");
        // The type is taken from the extension, whatever its case; no picture is opened, as these
        // paths are mere text.
        QTest::newRow("PNG in capitals") << "/x/photo.PNG" << "image/png";
        QTest::newRow("jfif") << "photo.jfif" << "image/jpeg";
        QTest::newRow("tiff") << "a.tiff" << "image/tiff";
        QTest::newRow("heif") << "a.heif" << "image/heic";
        QTest::newRow("webp") << "a.webp" << "image/webp";
    }
    void imageMime()
    {
        QFETCH(QString, path);
        QFETCH(QString, mime);
        QCOMPARE(whImageMime(path), mime);
    }

    void purchasePrefillAndSuggestions()
    {
        // The cost is a text in the row but has to reach the purchase line as the number 3000. The
        // line starts with a quantity of 1.
        const Json doc = whPurchasePrefill(skuJs(R"({"id": "sku-1", "name": "Mì", "unit": "gói", "cost": "3000"})"), "wh-1");
        QCOMPARE(QString::fromStdString(doc.dump()),
                 QStringLiteral(R"({"warehouse_id":"wh-1","lines":[{"item_type":"sku","item_id":"sku-1","name":"Mì","unit":"gói","qty":1,"unit_cost":3000}]})"));
        const QList<Json> rows{skuJs(R"({"brand": "Omachi"})"), skuJs(R"({"brand": "Cung Đình"})"), skuJs(R"({"brand": ""})"),
                               skuJs(R"({"brand": "Omachi"})"), skuJs(R"({"brand": "Ánh"})"), skuJs("{}")};
        // Six rows give three values: the repeated "Omachi", the empty brand and the missing one
        // drop out. The order goes by character code, which puts "Ánh" after "Omachi".
        QCOMPARE(whDistinctValues(rows, "brand"), (QStringList{"Cung Đình", "Omachi", "Ánh"}));
    }

    // The row's money cells show a dash for no price, its stock colour follows "low" before "none left".
    void stockRowCells_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("preTax");
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("low");
        QTest::addColumn<bool>("out");
        // 4500 / 1.08 = 4166.67, shown as 4.167đ. The next case goes the other way: 4167 x 1.08 =
        // 4500.36, shown as 4.500đ.
        QTest::newRow("priced with VAT, in stock") << R"({"price": 4500, "vat": 8, "stock": 8})" << "4.167đ" << "4.500đ" << false << false;
        QTest::newRow("priced before VAT") << R"({"price": 4167, "vat": 8, "price_includes_vat": false, "stock": 8})" << "4.167đ" << "4.500đ" << false << false;
        QTest::newRow("not subject to VAT") << R"({"price": 4500, "vat": null, "stock": 8})" << "4.500đ" << "4.500đ" << false << false;
        QTest::newRow("unreadable prices") << R"({"price_pre_tax": "abc", "price": -1, "stock": 0})" << "—" << "—" << false << true;
        QTest::newRow("low above 0") << R"({"price": 1, "stock": 3, "low": true})" << "1đ" << "1đ" << true << false;
        // Stock below 0 counts as none left, just as 0 does.
        QTest::newRow("negative stock") << R"({"stock": -2})" << "—" << "—" << false << true;
    }
    void stockRowCells()
    {
        QFETCH(QString, row);
        QFETCH(QString, preTax);
        QFETCH(QString, price);
        QFETCH(bool, low);
        QFETCH(bool, out);
        const QVariantMap cells = whStockRow(skuJs(row.toUtf8().constData()));
        QCOMPARE(cells.value("preTaxText").toString(), preTax);
        QCOMPARE(cells.value("priceText").toString(), price);
        QCOMPARE(cells.value("low").toBool(), low);
        QCOMPARE(cells.value("out").toBool(), out);
    }

private:
    // Reading the value as a string throws when the field holds another type, so a use of this
    // helper also checks that the form keeps the field as text. The key has to exist, because a
    // const object cannot add it.
    static QString kvsText(const Json &form, const char *key) { return QString::fromStdString(form[key].get<std::string>()); }
};

QTEST_GUILESS_MAIN(TestWarehouseSkuRules)
#include "tst_warehouse_sku_rules.moc"
