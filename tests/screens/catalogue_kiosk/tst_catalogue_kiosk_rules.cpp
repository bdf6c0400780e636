// The catalogue kiosk's readings of server data: a page's product (the details button shows only with
// one), the active category chip, the offered payment methods, the transfer QR's lines and the
// transfer's request id.
#include "catalogue_kiosk_rules.h"

#include <QtTest/QTest>

using namespace CatalogueKioskRules;

namespace {

// Products the hotspots can resolve to, keyed by their own id. "12" is present so that a numeric
// sku_id can match by its text; "sku-missing" is absent, so its hotspot counts as unknown.
QHash<QString, Sku> catalogueRulesSkus()
{
    QHash<QString, Sku> skus;
    for (const char *id : {"sku-a", "sku-b", "12"}) {
        Sku s;
        s.id = QString::fromLatin1(id);
        skus.insert(s.id, s);
    }
    return skus;
}

} // namespace

// Qt Test runs a slot once per row of the slot with the same name plus "_data"; a row's values
// must follow the order and types of its addColumn calls. The slots share no state, so a case can
// be added or run alone.
class TestCatalogueKioskRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void skuOfPage_data()
    {
        QTest::addColumn<QByteArray>("hotspots");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("expected");
        // Page 0 needs two skips, one unknown and one disabled, before sku-b answers. The bare
        // string checks that an entry which is not an object is passed over.
        const QByteArray mixed = R"([
            {"page": 0, "sku_id": "sku-missing"},
            {"page": 0, "sku_id": "sku-a", "enabled": false},
            {"page": 0, "sku_id": "sku-b"},
            {"page": 1.7, "sku_id": "sku-a", "enabled": "false"},
            {"page": "2", "sku_id": "sku-a"},
            "not a hotspot",
            {"page": 3, "sku_id": 12},
            {"page": 4, "sku_id": "sku-a", "enabled": false}
        ])";
        QTest::newRow("skips unknown and disabled, takes the next") << mixed << 0 << "sku-b";
        // 1.7 is read as page 1; rounding would make it 2 and leave this row empty. The text
        // "false" is not the boolean, so the hotspot stays enabled.
        QTest::newRow("page number truncated, only false disables") << mixed << 1 << "sku-a";
        QTest::newRow("page as text is no page") << mixed << 2 << "";
        QTest::newRow("numeric sku id by its text") << mixed << 3 << "12";
        QTest::newRow("only a disabled hotspot: no button") << mixed << 4 << "";
        QTest::newRow("page without hotspots") << mixed << 9 << "";
        QTest::newRow("no hotspot list") << QByteArray("null") << 0 << "";
    }
    void skuOfPage()
    {
        QFETCH(QByteArray, hotspots);
        QFETCH(int, page);
        QFETCH(QString, expected);
        Json book = Json::object();
        book["hotspots"] = Json::parse(hotspots.toStdString());
        const std::optional<Sku> found = CatalogueKioskRules::skuOfPage(book, catalogueRulesSkus(), page);
        // No product compares as an empty string, which is what "" in the expected column means.
        QCOMPARE(found ? found->id : QString(), expected);
    }

    void activeCategory_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("expected");
        // -1 stands for no active chip.
        QTest::newRow("before the first section") << -1 << -1;
        QTest::newRow("on the first page") << 0 << 0;
        QTest::newRow("page 3: first") << 3 << 0;
        QTest::newRow("page 5: second") << 5 << 1;
        QTest::newRow("page 9: third") << 9 << 2;
        QTest::newRow("past the end: last") << 40 << 2;
    }
    void activeCategory()
    {
        QFETCH(int, page);
        QFETCH(int, expected);
        // The sections start at pages 0 (A names none), 4 and 9 (9.5 cut down). The answer is the
        // index of the last start not past the page: 3 gives 0, 5 gives 1, 9 gives 2. Comparing
        // with 9.5 itself would give 1 for page 9.
        const Json categories = Json::parse(R"([{"name":"A"},{"name":"B","page":4},{"name":"C","page":9.5}])");
        QCOMPARE(CatalogueKioskRules::activeCategory(categories, page), expected);
    }

    void methods_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("none: transfer, then cash") << QByteArray("{}") << QStringList{"qr", "cash"};
        QTest::newRow("not a list") << QByteArray(R"({"methods":"card"})") << QStringList{"qr", "cash"};
        QTest::newRow("card only") << QByteArray(R"({"methods":["card"]})") << QStringList{"card"};
        QTest::newRow("own keys kept, in order") << QByteArray(R"({"methods":["voucher","qr",3]})")
                                                 << QStringList{"voucher", "qr", "3"};
        // Unlike a missing key or a value that is not a list, an empty list does not fall back to
        // transfer and cash.
        QTest::newRow("empty list offers nothing") << QByteArray(R"({"methods":[]})") << QStringList{};
    }
    void methods()
    {
        QFETCH(QByteArray, config);
        QFETCH(QStringList, expected);
        QCOMPARE(CatalogueKioskRules::methods(Json::parse(config.toStdString())), expected);
        // Independent of the row: a shop's own key serves as its own label.
        QCOMPARE(CatalogueKioskRules::methodLabel(QStringLiteral("voucher")), QStringLiteral("voucher"));
    }

    void transferQr_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("orderId");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("bank");
        QTest::addColumn<QString>("holder");
        // The base address ends in a slash and the path starts with one; the joined address keeps
        // just one. With both accounts in the reply, the masked one is shown.
        QTest::newRow("relative image joined, masked account first")
            << QByteArray(R"({"order_id":"ord-1","qr":{"imageUrl":"/assets/qr/1.png","bankName":"VCB","bankAccountMasked":"•••• 6789","bankAccount":"0123456789","userBankName":"TILLORA"}})")
            << "ord-1" << "http://srv:3000/assets/qr/1.png" << "VCB · •••• 6789" << "TILLORA";
        QTest::newRow("absolute image as it is, plain account")
            << QByteArray("{\"order_id\":42,\"qr\":{\"imageUrl\":\"https:/" "/qr.example/x.png\",\"bankAccount\":\"0123\"}}")
            << "42" << "https:/" "/qr.example/x.png" << " · 0123" << "";
        // The separator stays even when bank and account are both empty.
        QTest::newRow("no order id, qr not a map") << QByteArray(R"({"qr":"text"})") << "" << "" << " · " << "";
    }
    void transferQr()
    {
        QFETCH(QByteArray, reply);
        const TransferQr qr = CatalogueKioskRules::transferQr(Json::parse(reply.toStdString()), QStringLiteral("http://srv:3000/"));
        // QTEST fetches the expected value from the row's column itself, so the name must match
        // the one in transferQr_data.
        QTEST(qr.orderId, "orderId");
        QTEST(qr.imageUrl, "image");
        QTEST(qr.bankLine, "bank");
        QTEST(qr.holderLine, "holder");
    }

    void snapshotHasOnlyTheKioskKeys()
    {
        CartLine line;
        line.sku.id = QStringLiteral("sku-a");
        line.sku.price = JsonNumber(120000);
        line.qty = 2;
        line.voucherId = QStringLiteral("v1");  // never sent by the kiosk
        const Json anonymous = cartSnapshot({line}, std::nullopt);
        QVERIFY(anonymous["customer"].is_null());
        QCOMPARE(anonymous.size(), std::size_t(2));
        const Json &sent = anonymous["lines"][0];
        // The key count is what catches a leaked voucher id: only sku, qty and lot_id may go out.
        QCOMPARE(sent.size(), std::size_t(3));
        QCOMPARE(sent["qty"].get<int>(), 2);
        QVERIFY(sent["lot_id"].is_null());
        QCOMPARE(sent["sku"]["id"].get<std::string>(), std::string("sku-a"));
        RetailCustomer customer;
        customer.name = QStringLiteral("Lan");
        customer.perkValue = JsonNumber(2.6);
        const Json named = cartSnapshot({}, customer);
        QVERIFY(named["lines"].empty());
        // 2.6 must be rounded before it is sent; get<int>() on an unrounded 2.6 would yield 2.
        QCOMPARE(named["customer"]["perk_value"].get<int>(), 3);
    }

    void requestIdAndFailureText()
    {
        QCOMPARE(clientRequestId(1765800000123456), QStringLiteral("cat_1765800000123456"));
        QCOMPARE(failureText(QStringLiteral("Exception: Hết hàng")), QStringLiteral("Hết hàng"));
        // The prefix goes only from the very start of the text.
        QCOMPARE(failureText(QStringLiteral("Lỗi Exception: x")), QStringLiteral("Lỗi Exception: x"));
    }
};

// Runs without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestCatalogueKioskRules)
#include "tst_catalogue_kiosk_rules.moc"
