// ctest-label: unit
// ctest-env: TZ=Asia/Ho_Chi_Minh
// What the menu panel lists and shows of its data: the search (accents, case, words in any order)
// with the category filter, the names a row falls back to, the picture's address, the update time,
// whether a station is on, and a failure's shown text.
#include "menu_tab_rules.h"

#include <QtTest/QTest>

// QTest's addColumn and QFETCH move values by metatype, so the optional category needs one before
// it can be a column.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Sets the three fields the listing cases rely on; the others keep the defaults of AdminMenuItem.
AdminMenuItem menuRuleItem(const QString &id, const QString &name, const QString &categoryId)
{
    AdminMenuItem item;
    item.id = id;
    item.name = name;
    item.categoryId = categoryId;
    return item;
}

// The order matters, because listedItems() compares ids position by position. The names mix
// accents, capitals, unaccented text and a leading Đ, and "do" has an empty category.
QList<AdminMenuItem> menuRuleItems()
{
    return {menuRuleItem(QStringLiteral("pho"), QStringLiteral("Phở bò tái"), QStringLiteral("cat-nuoc")),
            menuRuleItem(QStringLiteral("bun"), QStringLiteral("Bún bò Huế"), QStringLiteral("cat-nuoc")),
            menuRuleItem(QStringLiteral("cf"), QStringLiteral("CÀ PHÊ SỮA ĐÁ"), QStringLiteral("cat-cf")),
            menuRuleItem(QStringLiteral("tra"), QStringLiteral("Tra dao cam sa"), QStringLiteral("cat-tra")),
            menuRuleItem(QStringLiteral("do"), QStringLiteral("Đồ chua"), QString())};
}

} // namespace

// QtTest runs a slot once for each row of the _data slot that shares its name, and a slot without
// one runs once. The cases call MenuTabRules with literal values and share no state, so they can
// run in any order.
class TestMenuTabRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void listedItems_data()
    {
        QTest::addColumn<std::optional<QString>>("category");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("ids");
        // An empty optional means no category filter, so even "do", which has no category, is
        // listed.
        const std::optional<QString> all;
        QTest::newRow("nothing asked: all, in order") << all << "" << QStringList{"pho", "bun", "cf", "tra", "do"};
        QTest::newRow("blanks only") << all << "   " << QStringList{"pho", "bun", "cf", "tra", "do"};
        QTest::newRow("plain letters find accents") << all << "pho" << QStringList{"pho"};
        // Both sides are folded, not just the item's name: the search becomes "tra dao", which the
        // unaccented "Tra dao cam sa" contains.
        QTest::newRow("accents and capitals find plain") << all << "TRÀ ĐÀO" << QStringList{"tra"};
        QTest::newRow("upper-case name, lower-case search") << all << "cà phê" << QStringList{"cf"};
        // Unicode gives đ no decomposition, so removing combining marks alone would leave it as it
        // is; it needs a mapping of its own.
        QTest::newRow("đ folds to d") << all << "do chua" << QStringList{"do"};
        // Each word must be found: "Phở bò tái" has "bo" but no "bun", while "Bún bò Huế" has
        // both. The doubled blank makes no difference.
        QTest::newRow("two words in any order") << all << "bo  bun" << QStringList{"bun"};
        QTest::newRow("word inside a word") << all << "hue" << QStringList{"bun"};
        QTest::newRow("one word missing") << all << "pho ga" << QStringList{};
        // "cf" is an item's id and also part of its category id, yet no name contains it, so the
        // result is empty.
        QTest::newRow("the code is not searched") << all << "cf" << QStringList{};
        QTest::newRow("filter alone") << std::optional<QString>(QStringLiteral("cat-nuoc")) << ""
                                      << QStringList{"pho", "bun"};
        // The filter leaves "pho" and "bun", and both contain "bo"; "tai" then keeps only "pho".
        QTest::newRow("filter and search together") << std::optional<QString>(QStringLiteral("cat-nuoc")) << "bo tai"
                                                    << QStringList{"pho"};
        // "ca phe" does match the item "cf", but that one is in cat-cf, so the filter removes it.
        QTest::newRow("search matching outside the filter") << std::optional<QString>(QStringLiteral("cat-nuoc"))
                                                            << "ca phe" << QStringList{};
        QTest::newRow("unknown category") << std::optional<QString>(QStringLiteral("cat-x")) << "" << QStringList{};
    }
    void listedItems()
    {
        QFETCH(std::optional<QString>, category);
        QFETCH(QString, search);
        QFETCH(QStringList, ids);
        QStringList got;
        for (const AdminMenuItem &item : MenuTabRules::listedItems(menuRuleItems(), category, search))
            got << item.id;
        QCOMPARE(got, ids);
    }

    void rowNames()
    {
        // Two stations share the code "kitchen" to show that the first match wins, and one code is
        // the number 7 to show that it is compared as text.
        const QList<Json> stations{Json{{"id", 1}, {"code", "kitchen"}, {"name", "Bếp nóng"}},
                                   Json{{"id", 2}, {"code", 7}, {"name", "Quầy 7"}},
                                   Json{{"id", 3}, {"code", "kitchen"}, {"name", "Bếp thứ hai"}}};
        QCOMPARE(MenuTabRules::stationName(stations, QStringLiteral("kitchen")), QStringLiteral("Bếp nóng"));
        QCOMPARE(MenuTabRules::stationName(stations, QStringLiteral("7")), QStringLiteral("Quầy 7"));
        // An unknown station code is shown as it is, whereas an unknown category id below gives an
        // empty name.
        QCOMPARE(MenuTabRules::stationName(stations, QStringLiteral("grill")), QStringLiteral("grill"));
        QCOMPARE(MenuTabRules::stationName({}, QStringLiteral("bar")), QStringLiteral("bar"));

        const QList<AdminCategory> categories{{QStringLiteral("c1"), QStringLiteral("Cà phê"), QStringLiteral("☕"), false},
                                              {QStringLiteral("c2"), QStringLiteral("Món nước"), QString(), false}};
        QCOMPARE(MenuTabRules::categoryName(categories, QStringLiteral("c2")), QStringLiteral("Món nước"));
        QCOMPARE(MenuTabRules::categoryName(categories, QStringLiteral("gone")), QString());
        QCOMPARE(MenuTabRules::categoryName({}, QString()), QString());
        QCOMPARE(MenuTabRules::categoryLabel(categories[0]), QStringLiteral("☕ Cà phê"));
        // Without an icon the label is the bare name, with no leading blank.
        QCOMPARE(MenuTabRules::categoryLabel(categories[1]), QStringLiteral("Món nước"));
    }

    void imageAddress_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("address");
        QTest::newRow("none") << "" << "";
        QTest::newRow("absolute http") << "http://cdn.vn/a.png" << "http://cdn.vn/a.png";
        QTest::newRow("absolute https") << "https://cdn.vn/a.png" << "https://cdn.vn/a.png";
        // The server address has no trailing slash: a rooted path is appended as it is, and the
        // bare path in the next row gets a slash in between.
        QTest::newRow("rooted path") << "/assets/menu/a.png" << "http://srv:3000/assets/menu/a.png";
        QTest::newRow("bare path") << "uploads/a.png" << "http://srv:3000/uploads/a.png";
    }
    void imageAddress()
    {
        QFETCH(QString, image);
        QFETCH(QString, address);
        QCOMPARE(MenuTabRules::imageAddress(image, QStringLiteral("http://srv:3000")), address);
    }

    void updatedAtLabel_data()
    {
        QTest::addColumn<QString>("updatedAt");
        QTest::addColumn<QString>("label");
        QTest::newRow("empty") << "" << "—";
        QTest::newRow("unreadable") << "hôm qua" << "—";
        // Read as UTC, this date would show 07:00 in the pinned zone, so 00:00 proves it is taken
        // as local time.
        QTest::newRow("date only, local midnight") << "2026-12-14" << "00:00 14/12/2026";
        // TZ is pinned to Asia/Ho_Chi_Minh for this test.
        QTest::newRow("UTC with milliseconds") << "2026-12-14T03:05:09.120Z" << "10:05 14/12/2026";
        // The offset equals the pinned zone's, so the clock time stays 23:30.
        QTest::newRow("with an offset") << "2026-12-14T23:30:00+07:00" << "23:30 14/12/2026";
    }
    void updatedAtLabel()
    {
        QFETCH(QString, updatedAt);
        QFETCH(QString, label);
        QCOMPARE(MenuTabRules::updatedAtLabel(updatedAt), label);
    }

    void stationActive_data()
    {
        QTest::addColumn<QByteArray>("station");
        QTest::addColumn<bool>("active");
        QTest::newRow("0") << QByteArray(R"({"active":0})") << false;
        QTest::newRow("1") << QByteArray(R"({"active":1})") << true;
        QTest::newRow("true") << QByteArray(R"({"active":true})") << true;
        QTest::newRow("false") << QByteArray(R"({"active":false})") << false;
        // A station counts as on unless its value is the number 0 or false; a missing or null
        // value leaves it on.
        QTest::newRow("missing") << QByteArray(R"({"name":"Bếp"})") << true;
        QTest::newRow("null") << QByteArray(R"({"active":null})") << true;
        // The text "0" is not the number 0, so the station stays on.
        QTest::newRow("text 0") << QByteArray(R"({"active":"0"})") << true;
    }
    void stationActive()
    {
        QFETCH(QByteArray, station);
        QFETCH(bool, active);
        // Parsing raw JSON keeps the value's type, which is what tells 0, "0", false and null
        // apart.
        QCOMPARE(MenuTabRules::stationActive(Json::parse(station.toStdString())), active);
    }

    void shownFailure()
    {
        QCOMPARE(MenuTabRules::shownFailure(QStringLiteral("Exception: Không tải được thực đơn")),
                 QStringLiteral("Không tải được thực đơn"));
        // "Exception: " is removed only at the very start; further inside, the text stays whole.
        QCOMPARE(MenuTabRules::shownFailure(QStringLiteral("Lỗi: Exception: x")), QStringLiteral("Lỗi: Exception: x"));
    }
};

// Runs on QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestMenuTabRules)
#include "tst_menu_tab_rules.moc"
