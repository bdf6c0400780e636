// The print configuration document: the reading rules, the row normaliser (other keys dropped), rows
// from legacy `elements`, the standard templates with their limits, the kitchen ticket's replacement,
// row ids that never repeat a stored one, the presets, the printer entries and the tokens.
#include "models/print_config.h"
#include "support/json_metatype.h"
#include "support/json_test_util.h"

#include <QtTest/QTest>

using testjson::js;

namespace {

// Collects ids in row order. Each row must already have an id, because indexing a const JSON
// object cannot add a missing key.
QStringList printRowIdsOf(const Json &rows)
{
    QStringList out;
    for (const Json &row : rows)
        out << printText(row["id"]);
    return out;
}

// Gives the text of text rows and the type name of the others, so one list checks order, kind and
// wording together: a text row "A" followed by a line gives "A", "line".
QStringList printRowTextsOf(const Json &rows)
{
    QStringList out;
    for (const Json &row : rows)
        out << (row["type"] == "text" ? printText(row["text"]) : printText(row["type"]));
    return out;
}

} // namespace

// The slots share no state. Those that build rows create their own PrintRowIds, so expected ids
// such as text_0 do not depend on which tests ran before.
class TestPrintConfig : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void realValues_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("number") << js("72") << 72.0;
        QTest::newRow("real") << js("57.5") << 57.5;
        // Both a decimal comma and surrounding blanks are accepted in text, so "58,5" reads as
        // 58.5.
        QTest::newRow("decimal comma") << js(R"("58,5")") << 58.5;
        QTest::newRow("text") << js(R"(" 80 ")") << 80.0;
        QTest::newRow("words") << js(R"("rộng")") << -1.0;
        QTest::newRow("empty") << js(R"("")") << -1.0;
        QTest::newRow("null") << js("null") << -1.0;
        QTest::newRow("boolean") << js("true") << -1.0;
        QTest::newRow("object") << js("{}") << -1.0;
        // Qt's own text conversion accepts "inf" as a number, so the reader has to refuse it
        // separately; otherwise a paper size could become infinite.
        QTest::newRow("infinite") << js(R"("inf")") << -1.0;
    }
    void realValues()
    {
        QFETCH(Json, value);
        QFETCH(double, expected);
        // The -1 is the fallback handed to printReal. None of the readable values in the table is
        // negative, so getting -1 back means the value was refused.
        QCOMPARE(printReal(value, -1), expected);
    }

    // Covers the small readers the rest of the print configuration relies on. A flag is on for
    // true, 1, "1" and "true"; the match is exact, so "TRUE" and 2 are off.
    void flagsAndPrintSettings()
    {
        for (const char *yes : {"true", R"("1")", R"("true")", "1"})
            QVERIFY2(printFlag(js(yes)), yes);
        for (const char *no : {"false", R"("yes")", R"("0")", "0", "null", R"("TRUE")", "2"})
            QVERIFY2(!printFlag(js(no)), no);
        // Null becomes an empty text, not the word "null", so a cleared field does not print.
        QCOMPARE(printText(js("null")), QString());
        QCOMPARE(printText(js("12")), QStringLiteral("12"));
        // Anything that is not an object, such as a list, is replaced by an empty object, so
        // callers can look up keys without checking the type first.
        QCOMPARE(printCopyMap(js("[1]")), Json::object());
        QCOMPARE(printCopyMap(js(R"({"a": {"b": 1}})")), js(R"({"a": {"b": 1}})"));

        // The scale is held between 0 and 3: 7 becomes 3 and -4 becomes 0. Text that is not a
        // number also gives 0.
        QCOMPARE(printFontScale(js(R"({"fontScale": 7})")), 3);
        QCOMPARE(printFontScale(js(R"({"fontScale": "2"})")), 2);
        QCOMPARE(printFontScale(js(R"({"fontScale": -4})")), 0);
        QCOMPARE(printFontScale(js(R"({"fontScale": "to"})")), 0);
        QCOMPARE(printFontScale(js("{}")), 0);
        // The value black is another spelling of dark, and dark is also the default when the key
        // is missing.
        QCOMPARE(printDensity(js(R"({"printDensity": "black"})")), QStringLiteral("dark"));
        QCOMPARE(printDensity(js(R"({"printDensity": "light"})")), QStringLiteral("light"));
        QCOMPARE(printDensity(js("{}")), QStringLiteral("dark"));
    }

    // Each row keeps exactly the keys of its type; ids given, so the counter is not involved.
    void normaliser_data()
    {
        QTest::addColumn<Json>("row");
        QTest::addColumn<Json>("expected");
        // An unknown type falls back to a text row with the full set of text keys, and the
        // position x is dropped. The default font size is 3.2.
        QTest::newRow("unknown type, no text")
            << js(R"({"id": "a", "type": "logo", "x": 3})")
            << js(R"({"id": "a", "type": "text", "text": "", "align": "left", "bold": false, "fontSize": 3.2})");
        QTest::newRow("no type")
            << js(R"({"id": "a", "text": "Xin chào", "align": "center", "bold": "1", "fontSize": "4,5"})")
            << js(R"({"id": "a", "type": "text", "text": "Xin chào", "align": "center", "bold": true, "fontSize": 4.5})");
        QTest::newRow("bold true as text") << js(R"({"id": "a", "type": "text", "bold": "true"})")
                                           << js(R"({"id": "a", "type": "text", "text": "", "align": "left", "bold": true, "fontSize": 3.2})");
        // Unreadable values give the default of their own key: "yes" is not a flag, so bold is
        // false, and "to" is not a number, so the size is 3.2.
        QTest::newRow("bold yes") << js(R"({"id": "a", "type": "text", "bold": "yes", "fontSize": "to"})")
                                  << js(R"({"id": "a", "type": "text", "text": "", "align": "left", "bold": false, "fontSize": 3.2})");
        // The missing showMods becomes true, so the parts of an items row are shown unless they
        // are switched off; the text "0" switches one off.
        QTest::newRow("items") << js(R"({"id": "a", "type": "items", "showQty": "0", "showNote": false, "cols": 3})")
                               << js(R"({"id": "a", "type": "items", "showQty": false, "showMods": true, "showNote": false})");
        // An empty code would print nothing useful, so an empty qrText is replaced by a token. The
        // empty caption is allowed and stays empty.
        QTest::newRow("qr without data") << js(R"({"id": "a", "type": "qr", "qrText": "", "qrShowCaption": "1"})")
                                         << js(R"({"id": "a", "type": "qr", "qrText": "{invoiceLookupUrl}", "qrCaption": "", "qrShowCaption": true})");
        QTest::newRow("barcode without data") << js(R"({"id": "a", "type": "barcode", "barcodeText": ""})")
                                              << js(R"({"id": "a", "type": "barcode", "barcodeText": "{billNo}"})");
        // The scale is the one optional key of an image: it is copied when present and, as the
        // next row shows, not invented when absent.
        QTest::newRow("image keeps its scale") << js(R"({"id": "a", "type": "image", "logoScale": 1.4, "w": 30})")
                                               << js(R"({"id": "a", "type": "image", "label": "Logo", "src": "", "logoScale": 1.4})");
        QTest::newRow("image without scale") << js(R"({"id": "a", "type": "image", "label": "LOGO", "src": "data:image/png;base64,AA"})")
                                             << js(R"({"id": "a", "type": "image", "label": "LOGO", "src": "data:image/png;base64,AA"})");
        // Only solid is written down. A line without lineStyle is the dashed one, so dashed rows
        // carry no style key.
        QTest::newRow("solid line") << js(R"({"id": "a", "type": "line", "lineStyle": "solid", "color": "red"})")
                                    << js(R"({"id": "a", "type": "line", "lineStyle": "solid"})");
        QTest::newRow("dashed line") << js(R"({"id": "a", "type": "line", "text": "x"})") << js(R"({"id": "a", "type": "line"})");
    }
    void normaliser()
    {
        QFETCH(Json, row);
        QFETCH(Json, expected);
        PrintRowIds ids;
        // Whole objects are compared, so a leftover key such as x or cols fails just as a wrong
        // value does.
        QCOMPARE(PrintTemplates::normalizeRow(ids, row), expected);
        // A row that brings its own id must not use up a number, or opening a stored template
        // would shift the ids given to new rows.
        QCOMPARE(ids.counter(), qint64(0));
    }

    // An empty configuration: the standard bill, its ids the counter 0 to 8 in row order.
    void emptyConfigurationOpensTheStandardBill()
    {
        PrintRowIds ids;
        // Both media arguments are empty here, so the sizes checked below are the built-in
        // defaults.
        const Json templ = PrintTemplates::templateFor(ids, Json::object(), QStringLiteral("bill"), {}, {});
        QCOMPARE(templ["standard"], "tillora_payment_receipt");
        QCOMPARE(templ["version"], 10);
        QCOMPARE(templ["paper"], "K80");
        QCOMPARE(templ["widthMm"], 72.0);
        QCOMPARE(templ["heightMm"], 320.0);
        // Text and line rows draw from one counter, so the numbers run on across the prefixes:
        // line_1 is followed by text_2, not text_0.
        QCOMPARE(printRowIdsOf(templ["rows"]),
                 (QStringList{"text_0", "line_1", "text_2", "text_3", "line_4", "text_5", "text_6", "line_7", "text_8"}));
        QCOMPARE(templ["rows"][0]["align"], "center");
        QCOMPARE(templ["rows"][0]["bold"], true);
        QCOMPARE(templ["rows"][1]["lineStyle"], "solid");
        // One row may hold several tokens separated by line breaks; the whole block is stored as a
        // single text.
        QCOMPARE(templ["rows"][8]["text"], "{noteBlock}\n{solidLine}\n{thanksC}");
    }

    // Standard templates take their sizes from the media within limits; a stored template keeps its own.
    void standardSizes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Json>("media");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("rows");
        // The width "58,5" lies within the limits and is kept as 58.5, while the height 100 is
        // raised to the bill's minimum of 120.
        QTest::newRow("bill, comma") << "bill" << js(R"({"widthMm": "58,5", "heightMm": 100})") << 58.5 << 120.0 << 9;
        QTest::newRow("bill, too wide") << "bill" << js(R"({"widthMm": 200, "heightMm": 900})") << 120.0 << 520.0 << 9;
        QTest::newRow("kitchen, defaults") << "kitchen_ticket" << js("{}") << 80.0 << 200.0 << 6;
        // The kitchen ticket has its own minimums: 20 × 50 becomes 48 × 80.
        QTest::newRow("kitchen, narrow") << "kitchen_ticket" << js(R"({"widthMm": 20, "heightMm": 50})") << 48.0 << 80.0 << 6;
        QTest::newRow("cup label, defaults") << "cup_label" << js("{}") << 50.0 << 30.0 << 5;
        QTest::newRow("product label, big") << "product_label" << js(R"({"widthMm": 500, "heightMm": 500})") << 120.0 << 100.0 << 3;
        // The limits apply after reading, so the text "5" is first read as 5 and then raised to
        // the label minimum of 20.
        QTest::newRow("product label, small") << "product_label" << js(R"({"widthMm": "5", "heightMm": 1})") << 20.0 << 10.0 << 3;
    }
    void standardSizes()
    {
        QFETCH(QString, kind);
        QFETCH(Json, media);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(int, rows);
        PrintRowIds ids;
        const bool bill = kind == u"bill";
        // The third argument is the media for bills and the fourth the media for other kinds. The
        // one that does not apply is left empty, so a reader using the wrong argument would return
        // default sizes and fail the rows with other sizes.
        const Json templ = PrintTemplates::defaultFor(ids, kind, bill ? media : Json::object(), bill ? Json::object() : media);
        QCOMPARE(templ["kind"], sstr(kind));
        QCOMPARE(templ["widthMm"], width);
        QCOMPARE(templ["heightMm"], height);
        QCOMPARE(int(templ["rows"].size()), rows);
        // Only the bill and the kitchen ticket name a paper; labels are described by their width
        // and height alone.
        QCOMPARE(templ.contains("paper"), kind == u"bill" || kind == u"kitchen_ticket");

        // The same sizes on a stored template are kept as they are.
        Json stored = Json::object();
        // Indexing a non-const JSON object creates the missing levels, so templates need not be
        // added first. The size 200 × 900 exceeds the bill limits, so clamping a stored bill would
        // show.
        stored["templates"][sstr(kind)] = js(R"({"widthMm": 200, "heightMm": 900, "standard": "tillora_kitchen_template",
                                                  "rows": [{"type": "items"}]})");
        // The media goes into both arguments to prove that neither one overrides the stored sizes.
        const Json read = PrintTemplates::templateFor(ids, stored, kind, media, media);
        QCOMPARE(read["widthMm"], 200);
        QCOMPARE(read["heightMm"], 900);
    }

    void standardRows()
    {
        PrintRowIds ids;
        // Only texts and types are compared here, so it does not matter that all these templates
        // draw from the same counter.
        QCOMPARE(printRowTextsOf(PrintTemplates::defaultKitchen(ids, {})["rows"]),
                 (QStringList{"{zone}", "- BÀN {table}", "Giờ: {time}    Ngày: {date}", "Nhân viên: {staff}", "Số TT: {seq}", "items"}));
        QCOMPARE(PrintTemplates::defaultKitchen(ids, {})["rows"][0]["fontSize"], 7.0);
        const Json product = PrintTemplates::defaultLabel(ids, QStringLiteral("product_label"), {})["rows"];
        QCOMPARE(printRowTextsOf(product), (QStringList{"{itemName}", "{price}", "barcode"}));
        // The product label sets its own token; without it the normaliser would fill in {billNo},
        // which belongs to a bill.
        QCOMPARE(product[2]["barcodeText"], "{barcode}");
        const Json cup = PrintTemplates::defaultLabel(ids, QStringLiteral("cup_label"), {})["rows"];
        QCOMPARE(printRowTextsOf(cup), (QStringList{"{itemName}", "{options}", "{note}", "#{orderNo} {copy}", "qr"}));
        // As with the barcode, the cup label sets its own QR content instead of the normaliser's
        // {invoiceLookupUrl}.
        QCOMPARE(cup[4]["qrText"], "{orderNo}");
        QCOMPARE(cup[4]["qrShowCaption"], false);
    }

    // Rows: stored ones normalised, else legacy elements by y then x (kept), else the standard.
    void rowsOfAStoredTemplate_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Json>("templ");
        QTest::addColumn<QStringList>("texts");
        // The number, the text and the null are dropped without failing the template, and the
        // first row, which has no type, reads as text.
        QTest::newRow("rows, non-objects dropped")
            << "bill" << js(R"({"rows": [{"id": "t1", "text": "A"}, 5, "x", null, {"id": "t2", "type": "line"}]})")
            << QStringList{"A", "line"};
        // The order is A (y "2" read as 2), then the three at y 10 by x: B has no x and comes
        // first, C is at 7 and D at "40,5", read as 40.5. The stray 3 is dropped.
        QTest::newRow("elements by y then x")
            << "bill" << js(R"({"elements": [{"type": "text", "text": "B", "y": 10}, {"type": "text", "text": "A", "y": "2"},
                                             {"type": "text", "text": "D", "y": 10, "x": "40,5"}, {"text": "C", "y": 10, "x": 7}, 3]})")
            << QStringList{"A", "B", "C", "D"};
        QTest::newRow("rows empty, elements used") << "bill" << js(R"({"rows": [], "elements": [{"text": "E"}]})") << QStringList{"E"};
        QTest::newRow("rows empty, no elements") << "product_label" << js(R"({"rows": []})")
                                                 << QStringList{"{itemName}", "{price}", "barcode"};
        // An object in rows is not taken as a list, and the empty elements offer nothing, so the
        // standard cup label is used.
        QTest::newRow("rows not a list") << "cup_label" << js(R"({"rows": {"a": 1}, "elements": []})")
                                         << QStringList{"{itemName}", "{options}", "{note}", "#{orderNo} {copy}", "qr"};
    }
    void rowsOfAStoredTemplate()
    {
        QFETCH(QString, kind);
        QFETCH(Json, templ);
        QFETCH(QStringList, texts);
        // ensureRows changes templ in place, so a copy is kept to show afterwards that the legacy
        // elements were left alone.
        const Json before = templ;
        PrintRowIds ids;
        PrintTemplates::ensureRows(ids, templ, kind, {}, {});
        QCOMPARE(printRowTextsOf(templ["rows"]), texts);
        // The legacy elements stay for what still reads them.
        QCOMPARE(templ.contains("elements"), before.contains("elements"));
        if (before.contains("elements"))
            QCOMPARE(templ["elements"], before["elements"]);
    }

    void legacyElementsWithoutIdsTakeTheCounter()
    {
        PrintRowIds ids;
        Json templ = js(R"({"elements": [{"type": "text", "text": "B", "y": 10}, {"type": "text", "text": "A", "y": 2}]})");
        PrintTemplates::ensureRows(ids, templ, QStringLiteral("bill"), {}, {});
        // Numbers are given after sorting: A, second in the list but higher on the page with y 2,
        // gets text_0, and B gets text_1.
        QCOMPARE(printRowIdsOf(templ["rows"]), (QStringList{"text_0", "text_1"}));
        QCOMPARE(printRowTextsOf(templ["rows"]), (QStringList{"A", "B"}));
    }

    // Stored rows keep ids like "text_3" while the counter starts at 0 on every opening: a new id
    // must never equal one in use, and rows saved sharing an id are told apart.
    void newIdsNeverRepeatStoredOnes()
    {
        PrintRowIds ids;
        // The row without an id comes before the one holding text_0. Ids already in use therefore
        // have to be collected before any new one is given, or the first row would take text_0
        // from the counter and clash with the second.
        Json templ = js(R"({"rows": [{"type": "text", "text": "no id"}, {"id": "text_0", "text": "a"},
                                    {"id": "text_3", "text": "b"}, {"id": "line_1", "type": "line"},
                                    {"id": "text_3", "text": "same id"}, {"id": "logo", "type": "image"}]})");
        PrintTemplates::ensureRows(ids, templ, QStringLiteral("bill"), {}, {});
        const QStringList stored = printRowIdsOf(templ["rows"]);
        QCOMPARE(stored.size(), 6);
        QCOMPARE(QSet<QString>(stored.begin(), stored.end()).size(), 6);
        // Of the two rows sharing text_3, the earlier keeps it and the later one gets a new id, so
        // references to the first still hold.
        QCOMPARE(stored.mid(1, 3), (QStringList{"text_0", "text_3", "line_1"}));
        QCOMPARE(stored[5], QStringLiteral("logo"));

        QStringList made;
        // Uses the same PrintRowIds again, which must still remember the stored ids. Twelve new
        // rows take the counter past 3, the highest number in the stored ids, so a clash would
        // have had its chance to appear.
        for (int i = 0; i < 6; ++i) {
            made << printText(PrintTemplates::textRow(ids, QString())["id"]) << printText(PrintTemplates::lineRow(ids)["id"]);
        }
        made << printText(PrintTemplates::imageRow(ids)["id"]);
        for (const QString &id : made)
            QVERIFY2(!stored.contains(id), qPrintable(id));
        // The first loop compares new ids with stored ones; this compares the new ids with each
        // other.
        QCOMPARE(QSet<QString>(made.begin(), made.end()).size(), made.size());
    }

    // A stored kitchen ticket gives way to the standard one only when it has no items row and is
    // not marked as the standard, since a custom ticket without items would not list what to cook.
    void kitchenTicketReplacement_data()
    {
        QTest::addColumn<Json>("stored");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("custom without items") << js(R"({"standard": "custom", "name": "Riêng", "rows": [{"text": "{table}"}]})") << true;
        QTest::newRow("custom with items") << js(R"({"standard": "custom", "name": "Riêng", "rows": [{"type": "items"}]})") << false;
        // Legacy elements count as well: the items element is found although the template has no
        // rows yet.
        QTest::newRow("no standard, legacy items")
            << js(R"({"name": "Riêng", "elements": [{"type": "items", "y": 1}]})") << false;
        QTest::newRow("the standard without items")
            << js(R"({"standard": "tillora_kitchen_template", "name": "Riêng", "rows": [{"text": "x"}]})") << false;
    }
    void kitchenTicketReplacement()
    {
        QFETCH(Json, stored);
        QFETCH(bool, replaced);
        Json config = Json::object();
        config["templates"]["kitchen_ticket"] = stored;
        PrintRowIds ids;
        const Json templ = PrintTemplates::templateFor(ids, config, QStringLiteral("kitchen_ticket"), {}, js(R"({"widthMm": 72})"));
        // The name Riêng exists only in the stored template, so finding it tells whether that
        // template survived.
        QCOMPARE(templ["name"] == "Riêng", !replaced);
        if (replaced) {
            QCOMPARE(templ["standard"], "tillora_kitchen_template");
            // The replacement takes its width from the media: 72 is within the limits and differs
            // from the default of 80.
            QCOMPARE(templ["widthMm"], 72.0);
            QCOMPARE(templ["rows"].size(), std::size_t(6));
        }
    }

    // Wrong types read as empty objects: the standard template applies.
    void wrongTypesReadAsEmpty()
    {
        PrintRowIds ids;
        // The wrong type sits at a different depth each time: the templates list, the bill itself,
        // and the whole configuration as a list and as a text.
        for (const char *config : {R"({"templates": []})", R"({"templates": {"bill": "x"}})", R"([1, 2])", R"("x")"}) {
            const Json templ = PrintTemplates::templateFor(ids, js(config), QStringLiteral("bill"), {}, {});
            QCOMPARE(templ["standard"], "tillora_payment_receipt");
            QCOMPARE(templ["rows"].size(), std::size_t(9));
        }
    }

    // The presets are plain row lists built from the same counter. The compact list follows the
    // detailed one, so its ids continue from there, and only its texts are compared.
    void presets()
    {
        PrintRowIds ids;
        const Json detailed = PrintTemplates::detailedBillRows(ids);
        QCOMPARE(detailed.size(), std::size_t(16));
        // Image ids use the prefix img, not the type name, and the preset writes the scale of 1.0
        // explicitly.
        QCOMPARE(detailed[0], js(R"({"id": "img_0", "type": "image", "src": "", "label": "Logo", "logoScale": 1.0})"));
        QCOMPARE(detailed[14]["qrText"], "{invoiceLookupUrl}");
        QCOMPARE(detailed[14]["qrCaption"], "Quét để tra cứu hóa đơn");
        QCOMPARE(detailed[14]["qrShowCaption"], true);
        QVERIFY(!detailed[4].contains("lineStyle"));
        const Json compact = PrintTemplates::compactBillRows(ids);
        QCOMPARE(printRowTextsOf(compact), (QStringList{"{storeName}", "line", "{billNo} · {time}", "line", "{items}", "line",
                                                        "{grandTotalLine}", "{footer}"}));
        QCOMPARE(compact[6]["bold"], true);
        QVERIFY(PrintTemplates::paperSize(QStringLiteral("K57")));
        // The size is reached through ->, so callers must test the result first, because an
        // unknown name such as A4 gives none.
        QCOMPARE(PrintTemplates::paperSize(QStringLiteral("A5"))->widthMm, 148.0);
        QVERIFY(!PrintTemplates::paperSize(QStringLiteral("A4")));
    }

    void printerEntries()
    {
        // The number passed in becomes the end of the id, so 3 gives printer_3. The entry starts
        // active and belongs to the given device.
        const Json fresh = PrintPrinters::newEntry(3, QStringLiteral("dev-1"));
        QCOMPARE(fresh["id"], "printer_3");
        QCOMPARE(fresh["connection"], "system");
        QCOMPARE(fresh["port"], 9100);
        QCOMPARE(fresh["output"], "custom");
        QCOMPARE(fresh["active"], true);
        QCOMPARE(fresh["primaryDeviceId"], "dev-1");
        QVERIFY(!fresh.contains("stations"));

        // An id made only of blanks is empty after trimming, and the entry is refused. The second
        // argument is the row number shown in the message.
        const auto refused = PrintPrinters::forSave(js(R"({"id": "  "})"), 2);
        QCOMPARE(refused.error, QStringLiteral("Vui lòng nhập ID cho dòng máy in thứ 2"));

        // Mixes repairable values in one entry: texts are trimmed, the port "abc" becomes 9100,
        // "DRIVER" becomes escpos and stations that are not a list become an empty one.
        const auto saved = PrintPrinters::forSave(
            js(R"({"id": " p1 ", "name": " Bếp ", "ip": " 10.0.0.5 ", "port": "abc", "label": " Bếp ", "stations": "bar",
                   "active": "true", "auto": true, "priority": "2", "renderMode": "DRIVER", "widthMm": null, "extra": 1})"),
            1);
        QVERIFY(saved.error.isEmpty());
        const Json &e = saved.entry;
        QCOMPARE(e["id"], "p1");
        // An entry saved without a connection becomes browser, whereas a new entry starts as
        // system.
        QCOMPARE(e["connection"], "browser");
        QCOMPARE(e["name"], "Bếp");
        // The trimmed name also fills the missing systemName, just as the label fills the type.
        QCOMPARE(e["systemName"], "Bếp");
        QCOMPARE(e["ip"], "10.0.0.5");
        QCOMPARE(e["port"], 9100);
        QCOMPARE(e["type"], "Bếp");
        QCOMPARE(e["output"], "custom");
        QCOMPARE(e["stations"], Json::array());
        // Here the text "true" does not switch a printer on, unlike in printFlag; auto came as a
        // real boolean and stays true.
        QCOMPARE(e["active"], false);
        QCOMPARE(e["auto"], true);
        QCOMPARE(e["priority"], 2);
        QCOMPARE(e["charset"], "auto");
        QCOMPARE(e["renderMode"], "escpos");
        QCOMPARE(e["driverFont"], "Segoe UI");
        QCOMPARE(e["paper"], "");
        // Unknown keys pass through a save unchanged, in contrast to normalizeRow, which drops
        // them.
        QCOMPARE(e["extra"], 1);
    }

    void tokens()
    {
        // A token is recognised by its form: letters, digits and underscores in braces. The hyphen
        // rules out {bad-name}, {} is empty, and two adjacent tokens are returned separately in
        // text order.
        QCOMPARE(PrintTokens::find(QStringLiteral("Số {billNo} {bad-name} {place}{x_1} {}")),
                 (QStringList{"{billNo}", "{place}", "{x_1}"}));
        QVERIFY(PrintTokens::forKind(QStringLiteral("bill")).contains(QStringLiteral("{invoiceLookupUrl}")));
        QVERIFY(PrintTokens::forKind(QStringLiteral("kitchen_ticket")).contains(QStringLiteral("{seq}")));
        QVERIFY(PrintTokens::forKind(QStringLiteral("product_label")).contains(QStringLiteral("{barcode}")));
        // The token lists differ by kind: {barcode} is offered for product labels but not for
        // cups, whose standard layout encodes {orderNo} in a QR code.
        QVERIFY(!PrintTokens::forKind(QStringLiteral("cup_label")).contains(QStringLiteral("{barcode}")));
    }
};

QTEST_GUILESS_MAIN(TestPrintConfig)
#include "tst_print_config.moc"
