// ctest-label: unit
// The item form's rules on their own: the starting station, how typed prices, VAT and quantities are
// read (Vietnamese forms taken, anything unreadable refused rather than sent as 0), the guests' price,
// the picture's address and type, the row keys, and the option-group and recipe parts of the body with
// stored modes, types and prices carried through.
#include "menu_item_form_rules.h"
#include "support/json_test_util.h"
#include "utils/fmt.h"

#include "utils/image_file_check.h"

#include <QBuffer>
#include <QImage>
#include <QtTest/QTest>

using namespace MenuItemFormRules;
using testjson::js;

namespace {

// Turns a literal JSON array into the list that initialStation() takes. The parsed temporary lives
// until the loop ends, so iterating over it directly is valid.
QList<Json> formRulesStations(const char *text)
{
    QList<Json> out;
    for (const Json &s : Json::parse(text))
        out.append(s);
    return out;
}

// Builds a choice as if it had been added in the form: the stored part stays at its default,
// unlike the choices that groupsFrom() reads. An empty ref makes an unlinked choice, which
// optionGroupsJson() leaves out when it is new.
ChoiceDraft formRulesChoice(const char *key, const char *ref, const char *name = "")
{
    ChoiceDraft c;
    c.key = QString::fromUtf8(key);
    c.refItemId = QString::fromUtf8(ref);
    c.name = QString::fromUtf8(name);
    return c;
}

} // namespace

// The rules are plain functions, so most tests are tables of typed text and expected reading. The
// one state they share is the row key counter, which init() puts back before each row.
class TestMenuItemFormRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The counter belongs to the RowKeys type and not to one object, so without this the expected
    // keys would depend on which tests ran earlier.
    void init() { RowKeys::resetCounter(); }

    void initialStation_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("stations");
        QTest::addColumn<QString>("expected");
        // The inactive station comes first on purpose: a rule that simply took the first entry
        // would give "grill" where "bar" is expected.
        const QString three = R"([{"code": "grill", "active": 0}, {"code": "bar", "active": 1}, {"code": "kitchen", "active": 1}])";
        QTest::newRow("new item: first active") << "" << three << "bar";
        QTest::newRow("item's active station stays") << "kitchen" << three << "kitchen";
        QTest::newRow("item's inactive station moves") << "grill" << three << "bar";
        QTest::newRow("unknown station moves") << "salad" << three << "bar";
        // With no active station the answer is the fixed "kitchen", even though the list does not
        // contain it.
        QTest::newRow("none active") << "grill" << R"([{"code": "grill", "active": 0}])" << "kitchen";
        QTest::newRow("no stations") << "" << "[]" << "kitchen";
        // The number 0 marks a station inactive, while an absent "active" or a false one does not.
        // Here "a" has no such field and so keeps its place.
        QTest::newRow("missing or false counts active") << "a"
            << R"([{"code": "b", "active": false}, {"code": "a"}])" << "a";
        QTest::newRow("false first counts active") << "" << R"([{"code": "b", "active": false}])" << "b";
        // The station's code is the number 5 and the item's is the text "5"; they match, and the
        // result is text.
        QTest::newRow("code compared as text") << "5" << R"([{"code": 5, "active": 1}])" << "5";
    }
    void initialStation()
    {
        QFETCH(QString, item);
        QFETCH(QString, stations);
        QFETCH(QString, expected);
        // The test slot has the same name as the function it checks and hides it inside the class,
        // so the namespace must be spelled out. The same holds for the other qualified calls here.
        QCOMPARE(MenuItemFormRules::initialStation(item, formRulesStations(stations.toUtf8().constData())), expected);
    }

    void readPrice_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("expected"); // -1: refused
        QTest::newRow("plain") << "65000" << qint64(65000);
        // Dots, commas and blanks are read as marks between groups of three digits, so "100.000"
        // is one hundred thousand and not one hundred.
        QTest::newRow("dots") << " 100.000 " << qint64(100000);
        QTest::newRow("millions") << "1.250.000" << qint64(1250000);
        QTest::newRow("commas") << "100,000" << qint64(100000);
        QTest::newRow("blanks") << "1 250 000" << qint64(1250000);
        // An empty price is accepted as 0, unlike an empty quantity in readDecimal(), which is
        // refused.
        QTest::newRow("empty") << "" << qint64(0);
        // The last group has one digit, so the point cannot be a grouping mark. Dropping it would
        // turn 100.5 into 1005, hence the refusal; "12,5" fails in the same way.
        QTest::newRow("decimal point") << "100.5" << qint64(-1);
        QTest::newRow("decimal comma") << "12,5" << qint64(-1);
        // The middle group has two digits, so the text is refused although it ends in a proper
        // group of three.
        QTest::newRow("bad grouping") << "1.00.000" << qint64(-1);
        QTest::newRow("letters") << "abc" << qint64(-1);
        QTest::newRow("negative") << "-1000" << qint64(-1);
        QTest::newRow("currency sign") << "45.000đ" << qint64(-1);
    }
    void readPrice()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, expected);
        // A refusal is an empty optional, shown here as -1. No accepted price can be mistaken for
        // it, since a minus sign is itself refused.
        QCOMPARE(MenuItemFormRules::readPrice(typed).value_or(-1), expected);
    }

    void readDecimal_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("expected"); // -1: refused
        // Here a comma and a point both mark decimals, the opposite of readPrice(), where they
        // separate thousands.
        QTest::newRow("comma") << "0,5" << 0.5;
        QTest::newRow("point") << "0.5" << 0.5;
        QTest::newRow("whole") << "8" << 8.0;
        QTest::newRow("blanks around") << " 8,5 " << 8.5;
        // The digits before the mark may be left out, so ",25" reads as 0.25.
        QTest::newRow("leading comma") << ",25" << 0.25;
        QTest::newRow("empty") << "" << -1.0;
        // Two marks are refused even in a form that could be understood as 1000.5; grouping is not
        // part of this reading.
        QTest::newRow("grouped and decimal") << "1.000,5" << -1.0;
        QTest::newRow("two points") << "1.2.3" << -1.0;
        QTest::newRow("letters") << "1/2" << -1.0;
        QTest::newRow("sign") << "-2" << -1.0;
    }
    void readDecimal()
    {
        QFETCH(QString, typed);
        QFETCH(double, expected);
        QCOMPARE(MenuItemFormRules::readDecimal(typed).value_or(-1), expected);
    }

    void readSla_data()
    {
        QTest::addColumn<QString>("typed");
        // This reading has no refusal: whatever is not a whole number gives the default of 10
        // minutes.
        QTest::addColumn<qint64>("expected");
        QTest::newRow("whole") << " 12 " << qint64(12);
        QTest::newRow("empty") << "" << qint64(10);
        // "7,5" is neither cut to 7 nor rounded to 8; it falls back to 10 like any other
        // unreadable text.
        QTest::newRow("decimal") << "7,5" << qint64(10);
        QTest::newRow("letters") << "abc" << qint64(10);
    }
    void readSla()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, expected);
        QCOMPARE(MenuItemFormRules::readSla(typed), expected);
    }

    void shownPrice_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<bool>("included");
        QTest::addColumn<QString>("shown");
        // 100000 plus 8 percent is 108000. With the tax already included, as in the next row, the
        // price is shown unchanged.
        QTest::newRow("100,000 @ 8 added") << "100000" << "8" << false << "108.000đ";
        QTest::newRow("100,000 @ 8 included") << "100000" << "8" << true << "100.000đ";
        // 12345 plus 10 percent is 13579.5, and the half goes up to 13580.
        QTest::newRow("12,345 @ 10 half rounds up") << "12345" << "10" << false << "13.580đ";
        // Price and tax use different readings: the dot in "100.000" groups thousands while the
        // comma in "8,5" marks a decimal, so the result is 100000 × 1.085 = 108500.
        QTest::newRow("grouped price, comma VAT") << "100.000" << "8,5" << false << "108.500đ";
        // The preview has to show something while the person types, so an unreadable price counts
        // as 0 and an unreadable VAT as no tax. Refusing such text is left to refusalOf().
        QTest::newRow("unreadable price") << "abc" << "8" << false << "0đ";
        QTest::newRow("unreadable VAT") << "50000" << "x" << false << "50.000đ";
    }
    void shownPrice()
    {
        QFETCH(QString, price);
        QFETCH(QString, vat);
        QFETCH(bool, included);
        QFETCH(QString, shown);
        // The amount is compared after formatting, so a row covers the sum and its rounding
        // together with the dots and the currency sign.
        QCOMPARE(Fmt::money(MenuItemFormRules::shownPrice(price, vat, included)), shown);
    }

    void mimeForFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mime");
        // The extension is matched without regard to case, as camera files often carry capitals.
        QTest::newRow("JPG in capitals") << "PHO.JPG" << "image/jpeg";
        QTest::newRow("jpeg") << "a.jpeg" << "image/jpeg";
        QTest::newRow("png") << "a.png" << "image/png";
        QTest::newRow("webp") << "a.webp" << "image/webp";
        QTest::newRow("gif") << "a.Gif" << "image/gif";
        QTest::newRow("bmp") << "a.bmp" << "image/bmp";
        QTest::newRow("tif") << "a.tif" << "image/tiff";
        QTest::newRow("tiff") << "scan.tiff" << "image/tiff";
        QTest::newRow("heic") << "a.heic" << "image/heic";
        // Both extensions of this format give the same type, "image/heic".
        QTest::newRow("HEIF is heic") << "IMG_1.HEIF" << "image/heic";
        // A name without an extension and one with an unlisted extension both fall back to JPEG.
        // The type says nothing about the content, which is examined separately by
        // imageFileProblem().
        QTest::newRow("no extension") << "picture" << "image/jpeg";
        QTest::newRow("other") << "a.svg" << "image/jpeg";
    }
    void mimeForFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, mime);
        QCOMPARE(MenuItemFormRules::mimeForFileName(name), mime);
    }

    void fileNameAndAddress()
    {
        // Backslashes and slashes both end a folder name, whichever system the test runs on.
        QCOMPARE(fileNameOf(QStringLiteral("C:\\Users\\lan\\Ảnh\\pho.png")), QStringLiteral("pho.png"));
        QCOMPARE(fileNameOf(QStringLiteral("/home/lan/menu/bun.jpg")), QStringLiteral("bun.jpg"));
        const QString server = QStringLiteral("http://10.0.0.2:3000");
        // The server's address and the path are joined with exactly one slash, whether or not the
        // path brings its own; blanks around the path are cut first.
        QCOMPARE(absoluteImageUrl(QStringLiteral("uploads/a.png"), server), server + QStringLiteral("/uploads/a.png"));
        QCOMPARE(absoluteImageUrl(QStringLiteral(" /uploads/a.png "), server), server + QStringLiteral("/uploads/a.png"));
        // An address that carries its own scheme is returned untouched, be it a web address or
        // picture data written inline.
        QCOMPARE(absoluteImageUrl(QStringLiteral("https://cdn.x/a.png"), server), QStringLiteral("https://cdn.x/a.png"));
        QCOMPARE(absoluteImageUrl(QStringLiteral("data:image/png;base64,AA"), server),
                 QStringLiteral("data:image/png;base64,AA"));
        // A blank address stays empty. Joined to the server it would point at the server's root,
        // as if the item had a picture.
        QCOMPARE(absoluteImageUrl(QStringLiteral("  "), server), QString());
    }

    void parseList()
    {
        // Text is split at commas, each part is trimmed and empty parts are dropped. The blank
        // inside "thịt bò" stays, since only the ends are trimmed.
        QCOMPARE(MenuItemFormRules::parseList(QStringLiteral(" thịt bò ,, sả,hành , ,")),
                 (QStringList{QStringLiteral("thịt bò"), QStringLiteral("sả"), QStringLiteral("hành")}));
        QCOMPARE(MenuItemFormRules::parseList(QString()), QStringList());
    }

    // Keys never restart at g1/o1 and never equal a stored key; the counter only grows.
    void rowKeysStartPastStoredKeys()
    {
        GroupDraft stored;
        stored.key = QStringLiteral("g3");
        stored.choices = {formRulesChoice("o7", "m-a"), formRulesChoice("size-l", "")};
        RowKeys keys(QList<GroupDraft>{stored});
        // Group and choice keys draw on one counter. The highest stored number is 7, from "o7", so
        // the next group is g8 and the choice after it is o9; "size-l" has no number of this kind
        // and plays no part.
        QCOMPARE(keys.nextGroupKey(), QStringLiteral("g8"));
        QCOMPARE(keys.nextChoiceKey(), QStringLiteral("o9"));
        // Another opening of a form with fewer keys goes on from there.
        RowKeys again(QList<GroupDraft>{});
        QCOMPARE(again.nextChoiceKey(), QStringLiteral("o10"));
        RowKeys::resetCounter();
        RowKeys fresh(QList<GroupDraft>{});
        // With the counter reset and no stored keys, numbering begins at 1.
        QCOMPARE(fresh.nextGroupKey(), QStringLiteral("g1"));
    }

    // Stored groups and options go back exactly as they came, keys the form does not know included,
    // with only the person's edits laid on them; new groups are combos with bare choices; unlinked new
    // choices, nameless groups and groups with nothing to send are left out.
    void optionGroupsCarryStoredValues()
    {
        // The three groups cover shapes the form cannot edit: modes "note" and "price", a position
        // "middle", an unknown "note" field, a name with blanks around it, "available",
        // "sale_price" and a choice with an empty link.
        const Json stored = js(R"([
          {"key": "duong", "name": "Đường", "position": "bottom", "mode": "note", "min": 0, "max": 1, "options": [
            {"key": "100", "name": "100% đường", "price": 0}, {"key": "0", "name": "Không đường", "available": false}]},
          {"key": "top", "name": " Topping ", "position": "middle", "mode": "price", "min": 0, "max": 2, "note": "x", "options": [
            {"key": "tc", "name": "Trân châu", "sale_price": 8000}]},
          {"key": "g2", "name": "Đồ uống", "position": "bottom", "mode": "combo", "min": 0, "max": 2, "options": [
            {"key": "o3", "name": "Trà đào", "ref_item_id": "m-tra-dao", "type": "paid", "price": 10000},
            {"key": "o4", "name": "Cũ", "ref_item_id": ""}]}])");
        QList<GroupDraft> groups = groupsFrom(stored);
        // The draft shows "middle" as "top", yet the body must still say "middle". A field
        // therefore goes out from the draft only if the person changed it, not because its shown
        // value differs from the stored one.
        QCOMPARE(groups[1].position, QStringLiteral("top"));
        QCOMPARE(storedOptionPrice(groups[1].choices[0].stored), 8000.0);
        {
            const auto untouched = optionGroupsJson(groups);
            QVERIFY(std::holds_alternative<Json>(untouched));
            // Equality of the whole array rules out any tidying on the way: the blanks around "
            // Topping " survive, and so does the stored choice with an empty link, which would be
            // dropped if it were new.
            QCOMPARE(std::get<Json>(untouched), stored);
        }
        // Edits: the combo group renamed and its max raised, one choice linked anew, a choice added.
        groups[2].name = QStringLiteral(" Nước ");
        // Counts are held as typed text in the draft and sent as numbers, so "3" becomes 3 in the
        // expected body.
        groups[2].max = QStringLiteral("3");
        groups[2].choices[1].refItemId = QStringLiteral("m-cf-den");
        groups[2].choices[1].name = QStringLiteral("Cà phê đen đá");
        // The first added choice has a link and is sent; the second has none and disappears
        // without making the save fail.
        groups[2].choices << formRulesChoice("o20", "m-bac-xiu", "Bạc xỉu") << formRulesChoice("o21", "");
        GroupDraft added;
        added.key = QStringLiteral("g9");
        added.name = QStringLiteral("Topping");
        added.choices = {formRulesChoice("o10", "m-tran-chau", "Trân châu"), formRulesChoice("o11", "")};
        GroupDraft nameless;
        // This group has a linked choice but no name, and the next one a name but no linked
        // choice. Each lacks one thing, so the two reasons for leaving a group out are tested
        // separately.
        nameless.key = QStringLiteral("g12");
        nameless.choices = {formRulesChoice("o13", "m-a")};
        GroupDraft unlinked;
        unlinked.key = QStringLiteral("g14");
        unlinked.name = QStringLiteral("Trống");
        unlinked.choices = {formRulesChoice("o15", "")};
        groups << added << nameless << unlinked;
        const auto read = optionGroupsJson(groups);
        QVERIFY(std::holds_alternative<Json>(read));
        Json expected = stored;
        // The first two groups stay equal to the stored ones. In the third, the new name is
        // trimmed, "o3" keeps its type and price, and the choices linked in the form carry just
        // key, name and link.
        expected[2] = js(R"({"key": "g2", "name": "Nước", "position": "bottom", "mode": "combo", "min": 0, "max": 3, "options": [
            {"key": "o3", "name": "Trà đào", "ref_item_id": "m-tra-dao", "type": "paid", "price": 10000},
            {"key": "o4", "name": "Cà phê đen đá", "ref_item_id": "m-cf-den"},
            {"key": "o20", "name": "Bạc xỉu", "ref_item_id": "m-bac-xiu"}]})");
        // A new group goes out with the draft's defaults, position "top", mode "combo" and 0 for
        // both counts, because the test set none of them.
        expected.push_back(js(R"({"key": "g9", "name": "Topping", "position": "top", "mode": "combo", "min": 0, "max": 0, "options": [
            {"key": "o10", "name": "Trân châu", "ref_item_id": "m-tran-chau"}]})"));
        QCOMPARE(std::get<Json>(read), expected);
    }

    // Stored recipe lines go back as stored (a quantity the form could not read back as typed is not
    // refused); a quantity the person typed is read, and refused when it cannot be.
    void recipeKeepsStoredQuantities_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("third") << R"({"inventory_item_id": "i1", "qty": 0.3333333})" << "0.3333333";
        // The number is stored with an exponent but shown as plain decimals, the form a person
        // would type. The next row, 1e-15, is too small for that and keeps its exponent.
        QTest::newRow("tiny") << R"({"inventory_item_id": "i1", "qty": 1e-7, "unit": "kg"})" << "0.0000001";
        QTest::newRow("below the places shown") << R"({"inventory_item_id": "i1", "qty": 1e-15})" << "1e-15";
        QTest::newRow("whole") << R"({"inventory_item_id": "i1", "qty": 2})" << "2";
    }
    void recipeKeepsStoredQuantities()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        const Json line = js(stored.toUtf8().constData());
        QList<RecipeDraft> rows = recipeFrom(Json::array({line}));
        QCOMPARE(rows[0].qty, shown);
        auto read = recipeJson(rows);
        QVERIFY(std::holds_alternative<Json>(read));
        QCOMPARE(std::get<Json>(read), Json::array({line}));
        // Changing the text ends the protection of the stored number: from here the quantity is
        // read like any typed one, and a word is refused.
        rows[0].qty = QStringLiteral("nửa");
        QVERIFY(std::holds_alternative<Refusal>(recipeJson(rows)));
        rows[0].qty = QStringLiteral("0,25");
        read = recipeJson(rows);
        Json typed = line;
        // The expected line starts as a copy of the stored one, so fields beside the quantity,
        // such as "unit" in the second row, must survive the edit.
        typed["qty"] = 0.25;
        QCOMPARE(std::get<Json>(read), Json::array({typed}));
    }

    // What counts as a picture file: its first bytes, and a decode where this build can.
    void imageFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<bool>("taken");
        // Encodes a small plain picture in memory, so the test needs no picture files on disk.
        const auto picture = [](const char *format) {
            QImage image(4, 4, QImage::Format_RGB32);
            image.fill(Qt::yellow);
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, format);
            return buffer.data();
        };
        QTest::newRow("png") << picture("PNG") << QByteArray("png") << true;
        QTest::newRow("jpeg") << picture("JPEG") << QByteArray("jpeg") << true;
        // A PNG begins with an 8-byte signature and a 25-byte header chunk. Thirty bytes keep the
        // signature, so the kind is still recognised, but end inside the header, so decoding fails
        // and the file is refused.
        QTest::newRow("png cut short") << picture("PNG").left(30) << QByteArray("png") << false;
        QTest::newRow("text") << QByteArray("<html>menu</html>") << QByteArray() << false;
        QTest::newRow("empty") << QByteArray() << QByteArray() << false;
        // The length is given because the bytes contain zeros, at which a plain string would end.
        // The literal is split after \x18 because the following "f" is a hex digit and would be
        // taken into the escape. No picture data follows the header, so it is accepted on its
        // header alone.
        QTest::newRow("heic by its box") << QByteArray("\0\0\0\x18" "ftypheic" "\0\0\0\0", 16) << QByteArray("heic") << true;
        // The layout is the same as in the row above and only the brand after "ftyp" differs, so
        // the brand decides.
        QTest::newRow("mp4 box is not heic") << QByteArray("\0\0\0\x18" "ftypisom" "\0\0\0\0", 16) << QByteArray() << false;
    }
    void imageFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, kind);
        QFETCH(bool, taken);
        QCOMPARE(imageKindOf(bytes), kind);
        // An empty problem text means the file is accepted. Kind and verdict are compared
        // separately, since a cut-off PNG has a kind and is still refused.
        QCOMPARE(imageFileProblem(bytes).isEmpty(), taken);
    }

    void optionGroupCounts_data()
    {
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("max");
        QTest::addColumn<bool>("refused");
        QTest::newRow("blank reads 0") << " " << "" << false;
        QTest::newRow("whole") << "1" << " 3 " << false;
        // Counts must be whole numbers: "1,5" is refused here although readDecimal() would take
        // it.
        QTest::newRow("decimal") << "1,5" << "2" << true;
        QTest::newRow("letters") << "0" << "nhiều" << true;
    }
    void optionGroupCounts()
    {
        QFETCH(QString, min);
        QFETCH(QString, max);
        QFETCH(bool, refused);
        GroupDraft g;
        g.key = QStringLiteral("g1");
        g.name = QStringLiteral("Size");
        g.min = min;
        g.max = max;
        // With a name and a linked choice this is a group that would really be sent, so the
        // outcome of each row depends on the counts alone.
        g.choices = {formRulesChoice("o2", "m-a")};
        const auto read = optionGroupsJson({g});
        QCOMPARE(std::holds_alternative<Refusal>(read), refused);
    }

    void recipe_data()
    {
        QTest::addColumn<QString>("qty");
        QTest::addColumn<double>("sent"); // -1: refused
        QTest::newRow("comma") << "0,5" << 0.5;
        QTest::newRow("point") << "0.5" << 0.5;
        QTest::newRow("whole") << "1" << 1.0;
        // Once an ingredient is chosen, an empty quantity is refused and not sent as 0.
        QTest::newRow("empty") << "" << -1.0;
        QTest::newRow("letters") << "nửa" << -1.0;
    }
    void recipe()
    {
        QFETCH(QString, qty);
        QFETCH(double, sent);
        // The second row has no ingredient and a quantity that cannot be read. If quantities were
        // read before such rows are dropped, every case here would end in a refusal.
        const QList<RecipeDraft> rows{{QStringLiteral("ing-banh-pho"), qty, {}}, {QString(), QStringLiteral("abc"), {}}};
        const auto read = recipeJson(rows);
        // The variant holds a refusal in this case, and asking it for the JSON below would throw,
        // so the test ends here.
        if (sent < 0) {
            QVERIFY(std::holds_alternative<Refusal>(read));
            return;
        }
        const Json lines = std::get<Json>(read);
        QCOMPARE(lines.size(), std::size_t(1)); // the row without an ingredient is dropped, whatever its quantity
        // The comparison of values cannot tell 1 from 1.0, so the type is checked on its own: a
        // whole quantity must also go out as a decimal number.
        QVERIFY(lines[0]["qty"].is_number_float());
        QCOMPARE(lines[0]["qty"].get<double>(), sent);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("message");
        // An empty message stands for an accepted form. The VAT is left empty here, so an empty
        // VAT is not refused, although readDecimal() refuses empty text.
        QTest::newRow("fine") << "Phở" << "c" << "65.000" << "" << "";
        // A name made of blanks counts as no name. The name and the category share one message, so
        // the next row expects the same text.
        QTest::newRow("blank name") << "  " << "c" << "1" << "8" << "Cần nhập tên món và chọn nhóm";
        QTest::newRow("no category") << "Phở" << "" << "1" << "8" << "Cần nhập tên món và chọn nhóm";
        QTest::newRow("decimal price") << "Phở" << "c" << "65000.5" << "8" << "Giá phải là số tiền, ví dụ 45000 hoặc 45.000";
        QTest::newRow("bad VAT") << "Phở" << "c" << "65000" << "8%" << "VAT phải là số, ví dụ 8 hoặc 8,5";
    }
    void refusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, category);
        QFETCH(QString, price);
        QFETCH(QString, vat);
        QFETCH(QString, message);
        FormDraft d;
        d.name = name;
        d.categoryId = category;
        d.price = price;
        d.vatRate = vat;
        const auto refused = refusalOf(d);
        // No refusal is mapped to an empty text, which lets accepted and refused forms share one
        // comparison.
        QCOMPARE(refused ? refused->message : QString(), message);
    }

    // The whole body: key order, trims, readings, the PIN last.
    void itemBody()
    {
        FormDraft d;
        d.code = QStringLiteral(" BB01 ");
        d.name = QStringLiteral(" Bún bò ");
        d.price = QStringLiteral("65.000");
        d.vatRate = QStringLiteral("8,5");
        d.emoji = QStringLiteral(" 🍜 ");
        d.sla = QString();
        d.image = QStringLiteral(" /a.png ");
        d.description = QStringLiteral(" Cay ");
        d.ingredients = QStringLiteral("bún, , bò,");
        d.allergens = QString();
        d.priceIncludesVat = false;
        // Only English is given, and its description is empty; copyTranslations() fills in the
        // other four languages with empty texts, as the expected body shows.
        d.translations = copyTranslations({{QStringLiteral("en"), {QStringLiteral("Beef noodles"), QString()}}});
        d.categoryId = QStringLiteral("cat-mon-nuoc");
        d.station = QStringLiteral("kitchen");
        d.schedMode = QStringLiteral("always");
        d.start = QStringLiteral(" 08:00 ");
        d.end = QStringLiteral("21:00");
        // The days are deliberately out of order: the body sends them as the draft holds them and
        // does not sort them.
        d.days = {QStringLiteral("3"), QStringLiteral("1")};
        d.recipe = {{QStringLiteral("ing-banh-pho"), QStringLiteral("1"), {}}};
        const Json body = MenuItemFormRules::itemBody(d, QStringLiteral("8642"));
        // The empty waiting time becomes 10, and the settings not touched above show the draft's
        // defaults: not hidden, offered both for dining in and for takeaway, and shown for
        // self-ordering.
        QCOMPARE(body, js(R"({"code": "BB01", "name": "Bún bò", "price": 65000, "vat_rate": 8.5,
            "price_includes_vat": false, "emoji": "🍜", "sla_minutes": 10, "image": "/a.png", "description": "Cay",
            "translations": {"vi": {"name": "", "description": ""}, "en": {"name": "Beef noodles", "description": ""},
              "zh": {"name": "", "description": ""}, "ja": {"name": "", "description": ""}, "ko": {"name": "", "description": ""}},
            "category_id": "cat-mon-nuoc", "station": "kitchen", "ingredients": ["bún", "bò"], "allergens": [],
            "hidden": false, "available_dine_in": true, "available_takeaway": true,
            "schedule": {"mode": "always", "start": "08:00", "end": "21:00", "days": ["3", "1"], "date": ""},
            "recipe": [{"inventory_item_id": "ing-banh-pho", "qty": 1.0}], "self_order_hidden": false,
            "option_groups": [], "security_pin": "8642"})"));
        // JSON comparison treats 65000 and 65000.0 as equal, so the check above cannot see the
        // number's type. The price must be whole, while a recipe quantity must be a decimal
        // number.
        QVERIFY(body["price"].is_number_integer());
        QVERIFY(body["recipe"][0]["qty"].is_number_float());
        // A VAT without decimals is sent as a whole number, so 8 goes out as 8 and not as 8.0,
        // whereas 8,5 stays a decimal.
        d.vatRate = QStringLiteral("8");
        QVERIFY(MenuItemFormRules::itemBody(d, QString())["vat_rate"].is_number_integer());
    }
};

// No window is opened and QImage works without a GUI application, so the plain core application is
// enough here.
QTEST_GUILESS_MAIN(TestMenuItemFormRules)
#include "tst_menu_item_form_rules.moc"
