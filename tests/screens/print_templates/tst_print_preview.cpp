// ctest-label: unit
// The print preview: paper width and characters per line, the fixed-width money, numeric and
// promotion lines, the kitchen items list, token replacement, what the standard templates draw, the
// ink of each density, and the QR code and Code 128 barcode read back by a real decoder.
#include "print_code_item.h"
#include "print_preview.h"
#include "support/json_test_util.h"

#include <QPainter>
#include <QtTest/QTest>

#ifdef TILLORA_HAVE_ZBAR
#include <zbar.h>
using namespace zbar;
#endif

using testjson::js;

namespace {

// Flattens what the preview draws into one string per item, in drawing order, so a test can
// compare the whole list at once. A text item gives its text; any other type gives its type and
// data in angle brackets, as in "<qr A01-023>". A QR code holding a single space therefore reads
// "<qr  >" with two spaces: the separator and the data.
QStringList previewTexts(const QVariantList &items)
{
    QStringList out;
    for (const QVariant &item : items) {
        const QVariantMap map = item.toMap();
        const QString type = map.value(QStringLiteral("type")).toString();
        out << (type == u"text" ? map.value(QStringLiteral("text")).toString()
                                : u'<' + type + u' ' + map.value(QStringLiteral("data")).toString() + u'>');
    }
    return out;
}

// The default of 80 mm gives 40 characters a line, which fixes the width of the rules and tables
// in the tests that draw whole templates.
Json previewTemplate(const Json &rows, double widthMm = 80)
{
    Json templ = Json::object();
    templ["widthMm"] = widthMm;
    templ["rows"] = rows;
    return templ;
}

#ifdef TILLORA_HAVE_ZBAR
// What a scanner reads off the drawing, set on white paper (the preview's own paper).
QStringList previewDecoded(const QImage &drawing)
{
    // The drawing gets 40 white pixels on every side, because the rendered codes have no margin of
    // their own and a scanner needs blank space around them. Grayscale8 keeps one byte a pixel,
    // the layout announced to zbar below.
    QImage paper(drawing.width() + 80, drawing.height() + 80, QImage::Format_Grayscale8);
    paper.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&paper);
        painter.drawImage(40, 40, drawing);
    }
    QByteArray raw;
    // QImage pads each scan line to a multiple of four bytes, while zbar expects rows packed
    // without gaps. Copying only width() bytes a row drops the padding: a paper 178 pixels wide
    // would be stored at 180 bytes a line, and passing its buffer whole would shear the picture.
    for (int y = 0; y < paper.height(); ++y)
        raw.append(reinterpret_cast<const char *>(paper.constScanLine(y)), paper.width());
    zbar_image_scanner_t *scanner = zbar_image_scanner_create();
    // ZBAR_NONE applies the setting to all symbologies, so one helper reads both QR codes and Code
    // 128.
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t *image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, unsigned(paper.width()), unsigned(paper.height()));
    // With no cleanup handler zbar does not free the pixels: raw keeps owning them and has to stay
    // alive and unchanged until the image is destroyed.
    zbar_image_set_data(image, raw.constData(), unsigned(raw.size()), nullptr);
    // The result is not looked at here: a scan that fails or finds nothing leaves the list empty,
    // and the caller's comparison then fails.
    zbar_scan_image(scanner, image);
    QStringList out;
    // The symbols belong to the image, so their text is copied out before the image is destroyed.
    // A code read twice or a stray extra symbol adds an entry, which the callers' one-element
    // lists would not match.
    for (const zbar_symbol_t *symbol = zbar_image_first_symbol(image); symbol; symbol = zbar_symbol_next(symbol))
        out << QString::fromUtf8(zbar_symbol_get_data(symbol), int(zbar_symbol_get_data_length(symbol)));
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return out;
}
#endif

} // namespace

// Checks the print preview through its plain functions, without opening a screen. Small helpers
// such as charsPerLine, moneyLine and replaceVars are tested first, then draw(), which turns a
// template and the bill settings into a list of items, and finally the code images. A slot with a
// matching _data slot runs once for each row of that table. The class has no fields, so no test
// depends on another having run.
class TestPrintPreview : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The widths follow 3.6 pixels a millimetre, held between 200 and 440: 57 mm gives 205.2, 50
    // mm would give 180 and is raised to 200, 148 mm would give 532.8 and is lowered to 440. The
    // characters a line depend on the millimetres alone and step from 32 to 40 at exactly 70 mm.
    void paperWidth_data()
    {
        QTest::addColumn<Json>("widthMm");
        QTest::addColumn<int>("chars");
        QTest::addColumn<double>("pixels");
        QTest::newRow("80 mm") << Json(80) << 40 << 288.0;
        QTest::newRow("57 mm") << Json(57) << 32 << 205.2;
        QTest::newRow("70 mm: 40 a line") << Json(70) << 40 << 252.0;
        QTest::newRow("69.9 mm: 32 a line") << Json(69.9) << 32 << 251.64;
        QTest::newRow("50 mm: at least 200 px") << Json(50) << 32 << 200.0;
        QTest::newRow("148 mm: at most 440 px") << Json(148) << 40 << 440.0;
        QTest::newRow("missing: 80 mm") << Json() << 40 << 288.0;
        // A width stored as text with a decimal comma is read as 57.5 mm, hence 57.5 x 3.6 = 207
        // pixels.
        QTest::newRow("text with a comma") << Json("57,5") << 32 << 207.0;
    }
    void paperWidth()
    {
        QFETCH(Json, widthMm);
        QFETCH(int, chars);
        QFETCH(double, pixels);
        Json templ = Json::object();
        // A null in the table stands for a template without the key, so the fallback width is
        // tested on a missing value and not on a stored null.
        if (!widthMm.is_null())
            templ["widthMm"] = widthMm;
        const double mm = PrintPreview::paperWidthMm(templ);
        QCOMPARE(PrintPreview::charsPerLine(mm), chars);
        // The comparison allows for rounding, since 69.9 and 3.6 have no exact binary form. The
        // message prints the width actually returned.
        QVERIFY2(qFuzzyCompare(PrintPreview::paperPixels(mm), pixels), qPrintable(QString::number(PrintPreview::paperPixels(mm))));
    }

    // The spaces fill what label and value leave free. At 32, the 15 characters of the subtotal
    // label and the 6 of "83,333" leave 11; at 40 they leave 19. The payment method line has 21 +
    // 8 characters, so 3 remain.
    void fixedWidthLines_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("expected");
        QTest::newRow("subtotal at 32") << 32 << "subtotalLine"
                                        << QStringLiteral("Tổng tiền hàng:") + QString(11, u' ') + "83,333";
        QTest::newRow("subtotal at 40") << 40 << "subtotalLine"
                                        << QStringLiteral("Tổng tiền hàng:") + QString(19, u' ') + "83,333";
        QTest::newRow("method at 32") << 32 << "methodLine"
                                      << QStringLiteral("Hình thức thanh toán:") + QString(3, u' ') + QStringLiteral("Tiền mặt");
        QTest::newRow("solid line") << 32 << "solidLine" << QString(32, u'_');
    }
    void fixedWidthLines()
    {
        QFETCH(int, w);
        QFETCH(QString, token);
        QFETCH(QString, expected);
        const QString line = PrintPreview::billSample(Json::object(), w).value(token);
        QCOMPARE(line, expected);
        // Length is counted in UTF-16 units, so this holds only while each accented letter is a
        // single precomposed character.
        QCOMPARE(line.size(), w);
    }

    // The first value takes 18 of the 32 columns, so the label keeps its first 14 characters and
    // no space separates the two. In the second case 34 digits leave no room at all: the label
    // disappears and the line runs two characters past w.
    void moneyLineCutsItsLabel()
    {
        // A label longer than the room left is cut so the value still ends at column w.
        QCOMPARE(PrintPreview::moneyLine(QStringLiteral("Hình thức thanh toán:"), QStringLiteral("1.000.000.000.000đ"), 32),
                 QStringLiteral("Hình thức than1.000.000.000.000đ"));
        // A value wider than the line is not cut.
        QCOMPARE(PrintPreview::moneyLine(QStringLiteral("A"), QString(34, u'9'), 32), QString(34, u'9'));
    }

    void itemsTable_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("amounts");
        QTest::addColumn<QString>("promotion");
        // Columns 16 / 7 / 17 and 9 / 8 / 5 / 18 at 40; 13 / 5 / 14 and 7 / 7 / 4 / 14 at 32.
        const QString struck = PrintPreview::strike(QStringLiteral("23,333"));
        // The price is aligned left in its column, quantity and total are aligned right. In the
        // promotion line the reduced price has a column of its own after the struck one, so the
        // widths change but still add up: 9 + 8 + 5 + 18 = 40.
        QTest::newRow("40") << 40 << QStringLiteral("Đơn giá") + QString(9, u' ') + QString(5, u' ') + "SL" + QString(11, u' ') + "T.Tiền"
                            << QStringLiteral("30,000") + QString(10, u' ') + QString(6, u' ') + "2" + QString(11, u' ') + "60,000"
                            << struck + "   " + "20,000  " + "    1" + QString(12, u' ') + "20,000";
        QTest::newRow("32") << 32 << QStringLiteral("Đơn giá") + QString(6, u' ') + QString(3, u' ') + "SL" + QString(8, u' ') + "T.Tiền"
                            << QStringLiteral("30,000") + QString(7, u' ') + QString(4, u' ') + "2" + QString(8, u' ') + "60,000"
                            << struck + " " + "20,000 " + "   1" + QString(8, u' ') + "20,000";
    }
    void itemsTable()
    {
        QFETCH(int, w);
        QFETCH(QString, header);
        QFETCH(QString, amounts);
        QFETCH(QString, promotion);
        const QStringList lines = PrintPreview::sampleItems(w).split(u'\n');
        // A failed QCOMPARE leaves the test function, so checking the count first keeps the fixed
        // indexes below within the list.
        QCOMPARE(lines.size(), 9);
        QCOMPARE(lines[0], header);
        QCOMPARE(lines[1], QString(w, u'-'));
        QCOMPARE(lines[3], amounts);
        QCOMPARE(lines[4], QString());
        QCOMPARE(lines[7], promotion);
        QCOMPARE(lines[8], QString(w, u'-'));
        // The struck-through price counts as six characters: the line is w wide to the eye.
        QCOMPARE(PrintPreview::visibleLength(lines[7]), w);
        // U+0336 is a combining stroke that takes no column of its own. One follows each character
        // of "23,333", the comma included, so the string is six units longer than the w columns it
        // fills.
        QCOMPARE(lines[7].count(QChar(0x0336)), 6);
    }

    // An option missing from the row counts as on; both false and the text "0" switch it off. The
    // second row of the table leaves out showNote, so its note still appears. Each dish is closed
    // by a rule of full width, the last one too.
    void kitchenItems_data()
    {
        QTest::addColumn<Json>("row");
        QTest::addColumn<int>("w");
        QTest::addColumn<QStringList>("expected");
        const QString rule32(32, u'-');
        QTest::newRow("all on, 32") << js(R"({"type":"items"})") << 32
                                    << QStringList{"2 x Trà đào cam sả", "  + Ít đá, 50% đường", "  Ghi chú: không ống hút",
                                                   rule32, "1 x Mì Bò Kho Việt Nam", rule32};
        QTest::newRow("no quantity, no extras") << js(R"({"showQty":"0","showMods":false})") << 32
                                                << QStringList{"Trà đào cam sả", "  Ghi chú: không ống hút", rule32,
                                                               "Mì Bò Kho Việt Nam", rule32};
        QTest::newRow("only names, 40") << js(R"({"showQty":false,"showMods":"0","showNote":false})") << 40
                                        << QStringList{"Trà đào cam sả", QString(40, u'-'), "Mì Bò Kho Việt Nam",
                                                       QString(40, u'-')};
    }
    void kitchenItems()
    {
        QFETCH(Json, row);
        QFETCH(int, w);
        QFETCH(QStringList, expected);
        QCOMPARE(PrintPreview::kitchenItems(row, w).split(u'\n'), expected);
    }

    // With the quantity shown, the limit of w - 4 applies to the extras and the note as well as to
    // the name; without it, all three may use the full width. An empty row object shows the
    // quantity, as a missing option counts as on.
    void kitchenItemsAreCut_data()
    {
        QTest::addColumn<Json>("row");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("limit");
        QTest::newRow("quantity shown, 32: w - 4") << js(R"({})") << 32 << 28;
        QTest::newRow("quantity shown, 40: w - 4") << js(R"({})") << 40 << 36;
        QTest::newRow("no quantity: w") << js(R"({"showQty":false})") << 32 << 32;
    }
    void kitchenItemsAreCut()
    {
        QFETCH(Json, row);
        QFETCH(int, w);
        QFETCH(int, limit);
        const QString longName(70, u'M');
        const QString longNote(70, u'n');
        // The fields of an order line are name, quantity, extras and note, in that order.
        const QStringList lines = PrintPreview::kitchenItems(row, w, {{longName, QStringLiteral("3"), longNote, longNote}})
                                      .split(u'\n');
        QCOMPARE(lines.size(), 4);
        // The limit includes the prefix. At 28, "  + " leaves 24 characters of the extras and "
        // Ghi chú: " leaves 17 of the note. The closing rule is not shortened, so it is checked
        // apart.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(lines[i].size(), limit);
        QVERIFY(lines[1].startsWith(QStringLiteral("  + nnn")));
        QVERIFY(lines[2].startsWith(QStringLiteral("  Ghi chú: nnn")));
        QCOMPARE(lines[3], QString(w, u'-'));
    }

    // A token is a name directly between braces. One the sample does not know becomes empty text,
    // while braces around anything that is not a name are left as typed. In the unclosed and
    // nested cases only the innermost complete pair is replaced.
    void tokens_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("known") << "Bàn {table} lúc {time}" << "Bàn A01 lúc 19:28";
        QTest::newRow("unknown vanishes, text around stays") << "a{price}b {barcode}." << "ab .";
        QTest::newRow("braces around a blank stay") << "x { } y {}" << "x { } y {}";
        QTest::newRow("a hyphen is no name") << "{order-no} {orderNo}" << "{order-no} A01-023";
        QTest::newRow("unclosed") << "{orderNo {copy}" << "{orderNo 1/2";
        QTest::newRow("nested") << "{{copy}}" << "{1/2}";
    }
    void tokens()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(PrintPreview::replaceVars(text, PrintPreview::labelSample()), expected);
    }

    void standardTemplates_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Json>("rows");
        QTest::addColumn<QStringList>("expected");
        // The price token comes out empty, so its row draws no item. The barcode token is empty in
        // the plain label sample used by tokens(), yet a product label draws TILLORA for it.
        QTest::newRow("product label: no price, barcode TILLORA")
            << "product_label"
            << js(R"([{"type":"text","text":"{itemName}"},{"type":"text","text":"{price}"},{"type":"barcode","barcodeText":"{barcode}"}])")
            << QStringList{"Trà đào cam sả", "<barcode TILLORA>"};
        QTest::newRow("cup label")
            << "cup_label"
            << js("[{\"type\":\"text\",\"text\":\"#{orderNo} {copy}\"},{\"type\":\"qr\",\"qrText\":\"{orderNo}\"}]")
            << QStringList{"#A01-023 1/2", "<qr A01-023>"};
        QTest::newRow("kitchen: a QR of nothing is a space, the table follows its text")
            << "kitchen_ticket"
            << js(R"([{"type":"text","text":"- BÀN {table}"},{"type":"qr","qrText":"{billNo}"},{"type":"qr","qrText":""}])")
            << QStringList{"- BÀN A04", "<qr  >", "<qr  >"};
        // A text row gives one item for each line of its replaced text, without lines that are
        // empty or only spaces. The QR row has no qrText at all and takes the bill number, unlike
        // the empty qrText on the kitchen ticket above, which draws a space.
        QTest::newRow("bill: no title in the sample, blank lines dropped")
            << "bill"
            << js(R"([{"type":"text","text":"{billTitle}"},{"type":"text","text":"A\n\n   \n{billNo}"},{"type":"qr"}])")
            << QStringList{"A", "Orv0107260001", "<qr Orv0107260001>"};
        // A refused barcode drops only its own row; the text after it is still drawn.
        QTest::newRow("barcode Code 128 refuses: nothing drawn")
            << "product_label" << js(R"([{"type":"barcode","barcodeText":"Trà {itemName}"},{"type":"text","text":"x"}])")
            << QStringList{"x"};
        // The notice for an empty template depends on what was drawn, not on the number of rows:
        // one row whose text comes out empty gives the same result as no rows.
        QTest::newRow("nothing drawn: empty template")
            << "bill" << js(R"([{"type":"text","text":"{billTitle}"}])") << QStringList{"(mẫu trống)"};
        QTest::newRow("no rows") << "cup_label" << js("[]") << QStringList{"(mẫu trống)"};
    }
    void standardTemplates()
    {
        QFETCH(QString, kind);
        QFETCH(Json, rows);
        QFETCH(QStringList, expected);
        QCOMPARE(previewTexts(PrintPreview::draw(kind, previewTemplate(rows), Json::object())), expected);
    }

    // Covers the bill's store name, its fallback when none is stored, and which lines use the
    // monospace font. The first row stores bold as the text "true", which has to count as on.
    void storeTextsAndFonts()
    {
        const Json rows = js(R"([{"type":"text","text":"{storeName}","align":"center","bold":"true"},
                                 {"type":"text","text":"{items}"},{"type":"text","text":"Tổng {grandTotal}"}])");
        QVariantList items = PrintPreview::draw(QStringLiteral("bill"), previewTemplate(rows), Json::object());
        QCOMPARE(items[0].toMap().value("text").toString(), QStringLiteral("Tillora"));
        QCOMPARE(items[0].toMap().value("align").toString(), QStringLiteral("center"));
        QVERIFY(items[0].toMap().value("bold").toBool());
        // The items table: one monospace line a table line (the blank one dropped).
        QCOMPARE(items.size(), 1 + 8 + 1);
        // Only the lines that come from the items table are monospace, since their columns are
        // lined up with spaces. The total after them, at index 9, uses the normal font.
        for (int i = 1; i <= 8; ++i)
            QVERIFY(items[i].toMap().value("mono").toBool());
        QVERIFY(!items[9].toMap().value("mono").toBool());

        items = PrintPreview::draw(QStringLiteral("bill"), previewTemplate(rows), js(R"({"storeName":"Cơm Tấm Sala"})"));
        QCOMPARE(items[0].toMap().value("text").toString(), QStringLiteral("Cơm Tấm Sala"));
    }

    // Each density has one colour for normal text and one for bold. At "max" both are black; a
    // missing or unknown density falls back to the dark pair.
    void ink_data()
    {
        QTest::addColumn<Json>("bill");
        QTest::addColumn<QColor>("normal");
        QTest::addColumn<QColor>("bold");
        QTest::newRow("light") << js(R"({"printDensity":"light"})") << QColor("#6B7280") << QColor("#3A4250");
        QTest::newRow("max") << js(R"({"printDensity":"max"})") << QColor("#000000") << QColor("#000000");
        QTest::newRow("none stored: dark") << js("{}") << QColor("#1A1F27") << QColor("#000000");
        QTest::newRow("unknown: dark") << js(R"({"printDensity":"black"})") << QColor("#1A1F27") << QColor("#000000");
    }
    void ink()
    {
        QFETCH(Json, bill);
        QFETCH(QColor, normal);
        QFETCH(QColor, bold);
        const Json rows = js(R"([{"type":"text","text":"a"},{"type":"text","text":"b","bold":true}])");
        const QVariantList items = PrintPreview::draw(QStringLiteral("kitchen_ticket"), previewTemplate(rows), bill);
        QCOMPARE(items[0].toMap().value("color").value<QColor>(), normal);
        QCOMPARE(items[1].toMap().value("color").value<QColor>(), bold);
    }

    // The height is 56 times the scale, with the scale held between 0.5 and 2: 3 becomes 2 and
    // gives 112, 0.2 becomes 0.5 and gives 28, and the text "1,4" gives 78.4. The payload is too
    // short to be a picture, so the item's type and height do not depend on decoding it.
    void logo_data()
    {
        QTest::addColumn<Json>("row");
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("height");
        QTest::newRow("scale 3: at most 2") << js(R"({"type":"image","src":"data:image/png;base64,AA","logoScale":3})") << "image" << 112.0;
        QTest::newRow("scale 0.2: at least 0.5") << js(R"({"type":"image","src":"data:image/png;base64,AA","logoScale":0.2})") << "image" << 28.0;
        QTest::newRow("no scale") << js(R"({"type":"image","src":"data:image/png;base64,AA"})") << "image" << 56.0;
        QTest::newRow("scale as text") << js(R"({"type":"image","src":"data:image/png;base64,AA","logoScale":"1,4"})") << "image" << 78.4;
        // The height in this row is a filler: the test compares heights only for items of type
        // image.
        QTest::newRow("no picture: the placeholder") << js(R"({"type":"image","src":"logo.png"})") << "logo" << 0.0;
    }
    void logo()
    {
        QFETCH(Json, row);
        QFETCH(QString, type);
        QFETCH(double, height);
        Json rows = Json::array();
        rows.push_back(row);
        const QVariantMap item = PrintPreview::draw(QStringLiteral("bill"), previewTemplate(rows), Json::object())[0].toMap();
        QCOMPARE(item.value("type").toString(), type);
        if (type == u"image")
            QVERIFY(qFuzzyCompare(item.value("height").toDouble(), height));
        else
            QCOMPARE(item.value("label").toString(), QStringLiteral("Logo"));
    }

    void qrDecodesBack_data()
    {
        QTest::addColumn<QString>("data");
        QTest::newRow("invoice lookup") << PrintPreview::billSample(Json::object(), 40).value("invoiceLookupUrl");
        QTest::newRow("order number") << QStringLiteral("A01-023");
        // More data needs more modules in the same square, so each module gets fewer pixels and is
        // harder to read back.
        QTest::newRow("long text") << QString(300, u'x');
    }
    void qrDecodesBack()
    {
#ifndef TILLORA_HAVE_ZBAR
        QSKIP("no zbar to read the code back");
#else
        QFETCH(QString, data);
        // As drawn in the preview: 98 px square, no quiet zone of its own (the paper is white around it).
        const QImage drawn = PrintCodeItem::render(QStringLiteral("qr"), data, QSize(98, 98));
        QCOMPARE(drawn.pixelColor(0, 0), QColor(Qt::black)); // a finder pattern's corner: no margin
        // Decoding uses a 400 pixel rendering, which gives the scanner more pixels a module than
        // the 98 pixel one; the small one is checked only for its missing margin.
        const QImage large = PrintCodeItem::render(QStringLiteral("qr"), data, QSize(400, 400));
        QCOMPARE(previewDecoded(large), QStringList{data});
#endif
    }

    void barcode()
    {
        const Code128Bars bars = encodeCode128(QStringLiteral("Orv0107260001"));
        QVERIFY(!bars.isNull());
        // Start and stop patterns of Code 128 begin and end with a bar.
        QVERIFY(bars.dark.first() && bars.dark.last());
#ifdef TILLORA_HAVE_ZBAR
        const QImage drawn = PrintCodeItem::render(QStringLiteral("barcode"), QStringLiteral("Orv0107260001"), QSize(600, 46));
        QCOMPARE(previewDecoded(drawn), QStringList{QStringLiteral("Orv0107260001")});
#endif
        // What zint refuses draws nothing and says why.
        for (const QString &refused : {QStringLiteral("Bàn Đ01"), QStringLiteral("中文"), QString(300, u'9') + u'x'}) {
            const Code128Bars none = encodeCode128(refused);
            // A refused text has to give both signs together: no bars and a reason in error. The
            // three cases are two texts with letters the encoder does not take and one of 301
            // characters, which is too long.
            QVERIFY2(none.isNull(), qPrintable(refused));
            QVERIFY(!none.error.isEmpty());
            const QImage blank = PrintCodeItem::render(QStringLiteral("barcode"), refused, QSize(200, 46));
            QCOMPARE(blank.pixelColor(100, 20), QColor(Qt::white));
        }
    }
};

// Supplies main(), which creates the application object and runs the slots in the order they are
// declared. The moc file is included after it because a class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_MAIN(TestPrintPreview)
#include "tst_print_preview.moc"
