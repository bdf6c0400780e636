// The picture-book document: reading defaults, lists that are not lists, every unknown key back as it
// came (also after edits through paths), the book the editor shows, the ids and creation times the
// client makes, and the small readers of pages and buttons.
#include "models/book_menu_document.h"
#include "support/json_metatype.h"
#include "support/json_test_util.h"

#include <QtTest/QTest>

#include <optional>

using testjson::js;
using namespace BookMenu;

// Table-driven checks of the BookMenu functions, from reading a server reply to parsing what a
// user types. A slot ending in _data fills rows, and Qt Test runs the slot of the same name once
// for each of them; QFETCH finds a value by column name and type, so both must match addColumn. No
// slot leaves state for another, so they can run alone or in any order. These declarations let
// optionals be column types: an empty one stands for no selection made, or for text that is not a
// number.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<double>)

class TestBookMenuDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The two kinds have opposite defaults: with its key absent, Fnb is on and Retail is off. A
    // document without either key therefore still shows the Fnb side.
    void switches_data()
    {
        QTest::addColumn<Json>("doc");
        QTest::addColumn<bool>("fnbOn");
        QTest::addColumn<bool>("retailOn");
        QTest::newRow("absent") << js("{}") << true << false;
        QTest::newRow("both true") << js(R"({"enabled": true, "retailEnabled": true})") << true << true;
        QTest::newRow("both false") << js(R"({"enabled": false, "retailEnabled": false})") << false << false;
        // Only a real boolean counts. The text "false" does not switch Fnb off and the number 1
        // does not switch Retail on; both fall back to the defaults, as null does.
        QTest::newRow("texts and numbers") << js(R"({"enabled": "false", "retailEnabled": 1})") << true << false;
        QTest::newRow("null") << js(R"({"enabled": null, "retailEnabled": null})") << true << false;
    }
    void switches()
    {
        QFETCH(Json, doc);
        QFETCH(bool, fnbOn);
        QFETCH(bool, retailOn);
        const Document d(doc);
        QCOMPARE(d.isOn(Kind::Fnb), fnbOn);
        QCOMPARE(d.isOn(Kind::Retail), retailOn);
    }

    // Lists that are not lists read as empty; entries that are not objects go; the rest stays as sent.
    void readingLists_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<Json>("held");
        // Whatever the reply was, the held document is an object with a "books" array, so code
        // that walks the books needs no check of its own.
        QTest::newRow("not an object") << js("[1]") << js(R"({"books": []})");
        QTest::newRow("no books") << js(R"({"enabled": false})") << js(R"({"enabled": false, "books": []})");
        QTest::newRow("books a map") << js(R"({"books": {"a": 1}})") << js(R"({"books": []})");
        // Cleaning goes down into each book: 1, "x" and null leave the books, 2 leaves the pages
        // of "b", and the text in "hotspots" becomes an empty array.
        QTest::newRow("odd entries") << js(R"({"books": [1, "x", null, {"id": "b", "pages": [2, {"id": "p"}], "hotspots": "none"}]})")
                                     << js(R"({"books": [{"id": "b", "pages": [{"id": "p"}], "hotspots": []}]})");
        // Unlike "books", a missing "pages" or "hotspots" is not filled in. Adding it would send
        // back a key the server never sent.
        QTest::newRow("absent pages stay absent") << js(R"({"books": [{"id": "b"}]})") << js(R"({"books": [{"id": "b"}]})");
    }
    void readingLists()
    {
        QFETCH(Json, reply);
        QFETCH(Json, held);
        QCOMPARE(Document(reply).json(), held);
    }

    // Edits through paths must touch only what they name. The same three changes (a value
    // replaced, a key added, an entry appended) are made by hand on a copy of the reply, and the
    // two must come out equal.
    void unknownKeysRoundTrip()
    {
        const Json reply = js(R"({
            "theme": {"paper": "kraft"}, "books": [
              {"id": "b1", "kind": "fnb", "binding": "spiral", "pageWidth": 500, "pages": [{"id": "p1", "src": "a.png", "dpi": 300}],
               "hotspots": [{"id": "h1", "page": 0, "x": 10, "sku_id": "kept", "menu_item_id": "m1", "note": {"a": [1, 2.5]}}]}],
            "activeBookId": "b1", "version": 7})");
        Document d(reply);
        QCOMPARE(d.json(), reply);
        d.set(Document::hotspotPath(0, 0) + QStringLiteral("/x"), 12.5);
        d.set(Document::bookPath(0) + QStringLiteral("/title"), "Mới");
        d.append(Document::bookPath(0) + QStringLiteral("/hotspots"), js(R"({"id": "h2"})"));
        Json expected = reply;
        expected["books"][0]["hotspots"][0]["x"] = 12.5;
        expected["books"][0]["title"] = "Mới";
        expected["books"][0]["hotspots"].push_back(js(R"({"id": "h2"})"));
        // Json equality takes 500 and 500.0 as the same number, so this comparison cannot tell
        // whether a whole number turned real. That is why the written text is looked at as well.
        QCOMPARE(d.json(), expected);
        // Whole and real numbers keep their kind.
        QCOMPARE(QString::fromStdString(d.json().dump()).contains(QStringLiteral("\"pageWidth\":500,")), true);
        // removeById returns how many entries it took out. Only "h1" goes; the appended "h2" and
        // the book's unknown "binding" stay.
        QCOMPARE(d.removeById(Document::bookPath(0) + QStringLiteral("/hotspots"), QStringLiteral("h1")), 1);
        QCOMPARE(d.json()["books"][0]["hotspots"], js(R"([{"id": "h2"}])"));
        QCOMPARE(d.json()["books"][0]["binding"], Json("spiral"));
    }

    void currentBook_data()
    {
        QTest::addColumn<Json>("doc");
        QTest::addColumn<bool>("retail");
        QTest::addColumn<std::optional<QString>>("selected");
        QTest::addColumn<QString>("shown");
        // The kind is matched to the letter: "RETAIL" is not "retail", so f2 counts as an Fnb book
        // and can be the active one there. The active retail id names no book on purpose.
        const Json doc = js(R"({"books": [{"id": "f1"}, {"id": "r1", "kind": "retail"}, {"id": "f2", "kind": "RETAIL"},
                                          {"id": "r2", "kind": "retail"}], "activeBookId": "f2", "activeRetailBookId": "gone"})");
        QTest::newRow("active id") << doc << false << std::optional<QString>() << QStringLiteral("f2");
        QTest::newRow("empty selection takes the active id") << doc << false << std::optional<QString>(QString()) << QStringLiteral("f2");
        QTest::newRow("selected") << doc << false << std::optional<QString>(QStringLiteral("f1")) << QStringLiteral("f1");
        // A selection that does not fit the kind skips the active id: r2 is retail, so the first
        // Fnb book, f1, is shown and not the active f2. Only an absent or empty selection leads to
        // the active id.
        QTest::newRow("selected of the other kind") << doc << false << std::optional<QString>(QStringLiteral("r2")) << QStringLiteral("f1");
        // "gone" matches no book, so the first retail book takes its place.
        QTest::newRow("active names none") << doc << true << std::optional<QString>() << QStringLiteral("r1");
        QTest::newRow("no book of the kind") << js(R"({"books": [{"id": "f1"}]})") << true << std::optional<QString>() << QString();
    }
    void currentBook()
    {
        QFETCH(Json, doc);
        QFETCH(bool, retail);
        QFETCH(std::optional<QString>, selected);
        QFETCH(QString, shown);
        const Document d(doc);
        const int index = d.currentBook(retail ? Kind::Retail : Kind::Fnb, selected);
        // The index is negative when the kind has no book, and bookId must accept that and give an
        // empty text.
        QCOMPARE(d.bookId(index), shown);
        QCOMPARE(index < 0, shown.isEmpty());
    }

    void idsAndTimes()
    {
        // Mid-December 2026.
        const qint64 ms = 1797325401042;
        // An id is its prefix followed by the milliseconds in base 36, so it follows from the time
        // alone.
        QCOMPARE(makeId(QStringLiteral("hs_"), ms), QStringLiteral("hs_") + QString::number(ms, 36));
        // 5 characters of "book_" and 8 of time: the value lies between 36^7 (about 78 thousand
        // million) and 36^8 (about 2.8 million million), which takes 8 digits in base 36.
        QCOMPARE(makeId(QStringLiteral("book_"), ms).size(), 5 + 8);
        const QDateTime local(QDate(2026, 12, 15), QTime(9, 3, 7, 5));
        // The stamp carries no zone or offset, and milliseconds are padded to three digits: 5
        // becomes "005".
        QCOMPARE(localStamp(local), QStringLiteral("2026-12-15T09:03:07.005"));

        const Json fnb = newBook(Kind::Fnb, QStringLiteral("Menu mới"), local);
        QCOMPARE(fnb["kind"], Json("fnb"));
        QCOMPARE(fnb["pageWidth"].get<double>(), 566.929016);
        QCOMPARE(fnb["pageHeight"].get<double>(), 850.394043);
        QCOMPARE(fnb["pages"], js(R"([{"id": "p_1", "src": "/assets/menu-book/01.webp", "label": "Trang 1"}])"));
        QCOMPARE(fnb["created_at"], Json("2026-12-15T09:03:07.005"));
        QCOMPARE(fnb["updated_at"], fnb["created_at"]);
        // A new retail book starts with no pages, where an Fnb one gets a first page; the key is
        // still there, as an empty array.
        QCOMPARE(newBook(Kind::Retail, QStringLiteral("Catalogue bán lẻ"), local)["pages"], Json::array());

        const Json hs = newHotspot(Kind::Retail, 2, 50, 25.5, QStringLiteral("sku-1"), local);
        Json expected = js(R"({"id": "", "page": 2, "x": 50.0, "y": 25.5, "angle": 0, "sku_id": "sku-1", "label": "", "enabled": true})");
        // The id cannot be written out as text: the milliseconds of a local time depend on the
        // time zone of the machine running the test.
        expected["id"] = sstr(makeId(QStringLiteral("hs_"), local.toMSecsSinceEpoch()));
        // Set apart: moc misreads a "#" inside a raw string.
        expected["color"] = kDefaultColor;
        QCOMPARE(hs, expected);
    }

    void hotspotReaders_data()
    {
        QTest::addColumn<Json>("hotspot");
        QTest::addColumn<int>("page");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("drawnX");
        QTest::addColumn<bool>("shown");
        QTest::newRow("absent") << js("{}") << 0 << 50.0 << 50.0 << true;
        // hotspotCoordinate gives the stored 150 unchanged, while drawnCoordinate holds it within
        // 0 to 100. Reading a button past the edge thus does not alter its data.
        QTest::newRow("beyond the page") << js(R"({"page": 1, "x": 150, "enabled": true})") << 1 << 150.0 << 100.0 << true;
        QTest::newRow("below zero") << js(R"({"page": 2.5, "x": -4, "enabled": false})") << 3 << -4.0 << 0.0 << false;
        // Page halves round away from zero: -0.5 gives -1, as 2.5 gives 3 above. The text "30" is
        // no number, so x takes its default of 50, and 0 is not the boolean false, so the button
        // stays shown.
        QTest::newRow("half below zero") << js(R"({"page": -0.5, "x": "30", "enabled": 0})") << -1 << 50.0 << 50.0 << true;
    }
    void hotspotReaders()
    {
        QFETCH(Json, hotspot);
        QFETCH(int, page);
        QFETCH(double, x);
        QFETCH(double, drawnX);
        QFETCH(bool, shown);
        QCOMPARE(hotspotPage(hotspot), page);
        QCOMPARE(hotspotCoordinate(hotspot, "x"), x);
        QCOMPARE(drawnCoordinate(hotspot, "x"), drawnX);
        QCOMPARE(hotspotEnabled(hotspot), shown);
    }

    void pageSize_data()
    {
        QTest::addColumn<Json>("book");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::newRow("absent") << js("{}") << 566.929016 << 850.394043;
        QTest::newRow("texts") << js(R"({"pageWidth": "600", "pageHeight": null})") << 566.929016 << 850.394043;
        // Numbers below 1 are raised to 1 rather than replaced by the default size, so a page
        // never has a zero or negative side. Texts and null do take the default.
        QTest::newRow("below one") << js(R"({"pageWidth": 0, "pageHeight": -20})") << 1.0 << 1.0;
        QTest::newRow("given") << js(R"({"pageWidth": 400, "pageHeight": 300.5})") << 400.0 << 300.5;
    }
    void pageSize()
    {
        QFETCH(Json, book);
        QFETCH(double, width);
        QFETCH(double, height);
        QCOMPARE(pageWidth(book), width);
        QCOMPARE(pageHeight(book), height);
    }

    void colours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("drawn");
        QTest::newRow("with #") << QStringLiteral("#b45309") << QStringLiteral("#b45309");
        QTest::newRow("without #") << QStringLiteral("0891b2") << QStringLiteral("#0891b2");
        QTest::newRow("capitals and blanks") << QStringLiteral(" #15803D ") << QStringLiteral("#15803d");
        // QColor itself would understand "blue" and "#abc", but parseColor gives the default
        // colour for both.
        QTest::newRow("a word") << QStringLiteral("blue") << QStringLiteral("#0891b2");
        QTest::newRow("three digits") << QStringLiteral("#abc") << QStringLiteral("#0891b2");
        QTest::newRow("eight digits") << QStringLiteral("#ff0891b2") << QStringLiteral("#0891b2");
        QTest::newRow("empty") << QString() << QStringLiteral("#0891b2");
    }
    void colours()
    {
        QFETCH(QString, text);
        QFETCH(QString, drawn);
        const QColor c = parseColor(text);
        QCOMPARE(c.name(), drawn);
        // name() leaves the alpha out, so opacity needs its own check.
        QCOMPARE(c.alpha(), 255);
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("src");
        QTest::addColumn<QString>("url");
        const QString server = QStringLiteral("http://10.0.0.5:3000");
        QTest::newRow("web") << QStringLiteral("https://cdn.x/p.png") << QStringLiteral("https://cdn.x/p.png");
        QTest::newRow("data") << QStringLiteral("data:image/png;base64,AA==") << QStringLiteral("data:image/png;base64,AA==");
        // The server address and the path are joined by exactly one slash, whether or not the path
        // begins with one.
        QTest::newRow("relative") << QStringLiteral("uploads/p1.webp") << server + QStringLiteral("/uploads/p1.webp");
        QTest::newRow("rooted") << QStringLiteral("/uploads/p1.webp") << server + QStringLiteral("/uploads/p1.webp");
    }
    void addresses()
    {
        QFETCH(QString, src);
        QFETCH(QString, url);
        QCOMPARE(assetUrl(src, QStringLiteral("http://10.0.0.5:3000")), url);
    }

    void imageTypes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::newRow("heic in capitals") << QStringLiteral("Scan.HEIC") << QStringLiteral("image/heic");
        QTest::newRow("jpeg") << QStringLiteral("menu.jpeg") << QStringLiteral("image/jpeg");
        // Without an ending the type falls back to JPEG. Otherwise the last ending decides, in
        // capitals or not: "a.b.PNG" is a PNG.
        QTest::newRow("no ending") << QStringLiteral("menu") << QStringLiteral("image/jpeg");
        QTest::newRow("tif") << QStringLiteral("a.tif") << QStringLiteral("image/tiff");
        QTest::newRow("png") << QStringLiteral("a.b.PNG") << QStringLiteral("image/png");
    }
    void imageTypes()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QCOMPARE(mimeOf(name), type);
        // The folder part mixes backslashes with a closing slash; just the name may remain, with
        // its capitals kept.
        QCOMPARE(fileNameOf(QStringLiteral("C:\\Ảnh\\trang/") + name), name);
    }

    // A comma is a decimal mark like the point ("12,5" was stored as 0); other texts are no number.
    void typedNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("value");
        QTest::newRow("comma") << QStringLiteral("12,5") << std::optional<double>(12.5);
        QTest::newRow("point") << QStringLiteral(" 12.5 ") << std::optional<double>(12.5);
        // An emptied field means 0, unlike a word, which gives no value at all.
        QTest::newRow("empty") << QString() << std::optional<double>(0.0);
        QTest::newRow("negative") << QStringLiteral("-90") << std::optional<double>(-90.0);
        // Parsing sets no range: 150 comes back whole, and keeping it on the page is left to the
        // drawing side.
        QTest::newRow("beyond the page") << QStringLiteral("150") << std::optional<double>(150.0);
        QTest::newRow("word") << QStringLiteral("abc") << std::optional<double>();
        QTest::newRow("two marks") << QStringLiteral("1,2,3") << std::optional<double>();
        // The usual number readers would take this as 100000; here an exponent is refused.
        QTest::newRow("exponent") << QStringLiteral("1e5") << std::optional<double>();
    }
    void typedNumbers()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, value);
        const std::optional<double> parsed = parseTypedNumber(text);
        // This comes first because QCOMPARE leaves the slot on a mismatch, so parsed is not
        // dereferenced below while empty.
        QCOMPARE(parsed.has_value(), value.has_value());
        if (value)
            QCOMPARE(*parsed, *value);
        // A small negative that rounds to zero must lose its sign, or the field would read "-0.0".
        QCOMPARE(oneDecimal(-0.04), QStringLiteral("0.0"));
        QCOMPARE(oneDecimal(12.26), QStringLiteral("12.3"));
    }
};

// Runs on a QCoreApplication, so the test needs no screen or platform plugin; QColor works without
// one.
QTEST_GUILESS_MAIN(TestBookMenuDocument)
#include "tst_book_menu_document.moc"
