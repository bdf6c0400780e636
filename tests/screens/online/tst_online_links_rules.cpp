// The products section's and the SKU picker's own rules: picture addresses, the SKU rows of a page,
// which SKUs the picker offers and how it filters them (folded words in any order over name, id, code
// and barcode, at most 60, in list order).
#include "online_links_rules.h"

#include <QtTest/QTest>

namespace {

// Code and barcode default to an empty string rather than a missing key, so each fixture SKU
// carries all four fields the filter searches.
Json onlineLinksSku(const std::string &id, const std::string &name, const std::string &code = "",
                    const std::string &barcode = "")
{
    Json sku = Json::object();
    sku["id"] = id;
    sku["name"] = name;
    sku["code"] = code;
    sku["barcode"] = barcode;
    return sku;
}

// The matches are positions in filter.skus(), not ids, so they are looked up there and not in the
// list handed to setSkus. The order of the matches is kept, so comparing the result also checks
// list order.
QStringList onlineLinksIdsOf(const OnlineLinksRules::SkuFilter &filter, const QList<int> &matched)
{
    QStringList ids;
    for (const int i : matched)
        ids << qstr(filter.skus().at(std::size_t(i)).at("id").get<std::string>());
    return ids;
}

} // namespace

class TestOnlineLinksRules : public QObject
{
    Q_OBJECT

private slots:
    void imageUrl_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("url");
        QTest::newRow("empty: the placeholder") << "" << "";
        // The base address in the test has no trailing slash, so a relative path needs one added,
        // while the next row's path must not end up with two.
        QTest::newRow("relative: a slash between") << "assets/a.png" << "http://srv:3000/assets/a.png";
        QTest::newRow("leading slash kept once") << "/assets/a.png" << "http://srv:3000/assets/a.png";
        QTest::newRow("web address unchanged") << "https://cdn.example/a.png" << "https://cdn.example/a.png";
    }
    void imageUrl()
    {
        QFETCH(QString, value);
        QFETCH(QString, url);
        QCOMPARE(OnlineLinksRules::imageUrl(QStringLiteral("http://srv:3000"), value), url);
    }

    void skuRowsOf_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("rows");
        // Both lists are present and only items is counted: 2, not 1 from rows or 3 from the two
        // together.
        QTest::newRow("items") << R"({"items":[{"id":"a"},{"id":"b"}],"rows":[{"id":"c"}]})" << 2;
        // A null items counts as absent, so the lookup moves on to rows.
        QTest::newRow("null items: rows") << R"({"items":null,"rows":[{"id":"c"}]})" << 1;
        // Of the four elements only the first is an object, so one row remains.
        QTest::newRow("skus last, non-objects skipped") << R"({"skus":[{"id":"d"},3,null,"x"]})" << 1;
        // An items value that is not null is taken even when it is no list.
        QTest::newRow("items not a list") << R"({"items":"none","rows":[{"id":"c"}]})" << 0;
        // A reply that is itself a list gives no rows, even though its element looks like a SKU.
        QTest::newRow("not an object") << R"([{"id":"a"}])" << 0;
    }
    void skuRowsOf()
    {
        QFETCH(QString, reply);
        QFETCH(int, rows);
        QCOMPARE(int(OnlineLinksRules::skuRowsOf(Json::parse(reply.toStdString())).size()), rows);
    }

    void pickerLeavesOutMarketplaceSkus()
    {
        Json items = Json::array();
        // The first four ids are left out. The other four are near misses that must stay: the
        // prefix in mid-id, in capitals, with a hyphen for the underscore, and a prefix that is
        // not on the list.
        for (const char *id : {"hvn_1", "shp_2", "lzd_3", "ttk_4", "sku-shp_5", "SHP_6", "shp-7", "tiki_8"})
            items.push_back(onlineLinksSku(id, "Cà phê"));
        OnlineLinksRules::SkuFilter filter;
        filter.setSkus(Json{{"items", items}});
        // Only a prefix at the very start counts, as written.
        QCOMPARE(onlineLinksIdsOf(filter, filter.match(QString())),
                 (QStringList{"sku-shp_5", "SHP_6", "shp-7", "tiki_8"}));
        // Typing the exact id of a left-out SKU does not bring it back.
        QVERIFY(filter.match(QStringLiteral("shp_2")).isEmpty());
    }

    void pickerMatches_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("no accents finds accents") << "tra o long" << QStringList{"s2"};
        QTest::newRow("words in any order") << "long tra" << QStringList{"s2"};
        QTest::newRow("inside a longer word") << "phe" << QStringList{"s1", "s3"};
        QTest::newRow("case and blanks") << "  CÀ   PHÊ  " << QStringList{"s1", "s3"};
        QTest::newRow("by code only") << "rb250" << QStringList{"s1"};
        // The query is the first 12 digits of s2's barcode, so part of a barcode is enough; s1's
        // barcode already differs at the twelfth digit.
        QTest::newRow("by barcode only") << "893601230004" << QStringList{"s2"};
        // Each word may match in a different field: "phin" is in s3's name, "al-01" in its code.
        QTest::newRow("words over two fields") << "phin al-01" << QStringList{"s3"};
        QTest::newRow("by id") << "s3" << QStringList{"s3"};
        // Every word has to be found: "ca phe" alone would give s1 and s3, but no SKU contains
        // "sua".
        QTest::newRow("a word nowhere") << "ca phe sua" << QStringList{};
    }
    void pickerMatches()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, ids);
        Json items = Json::array();
        items.push_back(onlineLinksSku("s1", "Cà phê hạt Robusta", "CF-RB250", "8936012300017"));
        items.push_back(onlineLinksSku("s2", "Trà ô long Bảo Lộc", "TR-OL", "8936012300048"));
        items.push_back(onlineLinksSku("s3", "Phin cà phê nhôm", "AL-01", ""));
        OnlineLinksRules::SkuFilter filter;
        // The list comes under rows here and under items in the other picker tests, so setSkus is
        // checked with both reply shapes.
        filter.setSkus(Json{{"rows", items}});
        QCOMPARE(onlineLinksIdsOf(filter, filter.match(query)), ids);
    }

    // A blank query shows the first 60; more than 60 matches show the first 60 in list order, and a
    // longer query narrows them.
    void pickerStopsAtSixty()
    {
        Json items = Json::array();
        // Even positions are coffee and odd ones tea, 75 of each, so either name alone has more
        // than 60 matches.
        for (int i = 0; i < 150; ++i)
            items.push_back(onlineLinksSku("s" + std::to_string(i), i % 2 ? "Trà đào" : "Cà phê sữa"));
        OnlineLinksRules::SkuFilter filter;
        filter.setSkus(Json{{"items", items}});
        const QList<int> blank = filter.match(QStringLiteral("   "));
        QCOMPARE(blank.size(), 60);
        QCOMPARE(blank.first(), 0);
        QCOMPARE(blank.last(), 59);
        const QList<int> coffee = filter.match(QStringLiteral("ca phe"));
        QCOMPARE(coffee.size(), 60);
        // Coffee sits at 0, 2, 4 and so on, so the sixtieth match is at 2 × 59 = 118.
        QCOMPARE(coffee.last(), 118);
        // Five of these ids lie beyond position 118, where the shorter query stopped: the limit
        // counts matches, not SKUs looked at. The odd ones, such as s141, are tea and drop out.
        QCOMPARE(onlineLinksIdsOf(filter, filter.match(QStringLiteral("ca phe s14"))),
                 (QStringList{"s14", "s140", "s142", "s144", "s146", "s148"}));
    }
};

// The rules need no window, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestOnlineLinksRules)
#include "tst_online_links_rules.moc"
