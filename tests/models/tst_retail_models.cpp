/*
 * Feeds the retail models JSON from the fixture file or from inline literals, then compares their
 * fields, labels and re-serialised JSON with fixed expectations. Qt Test runs the slots, and a
 * slot with a `_data` partner runs once per row of that partner. Number kinds are checked on
 * dumped JSON, since 5 and 5.0 are equal as doubles but differ as text. The tests share no fixture
 * object. The one thing that outlives a slot is the process-wide locale, which the tab title test
 * sets and puts back.
 */
#include "models/retail_models.h"
#include "models/model_fixtures.h"

#include "l10n.h"

#include <QtTest/QTest>

class TestRetailModels : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void skus_data()
    {
        // Column names and types must match the QFETCH lines in skus(), which look the values up
        // by name at run time.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("price");  // as JSON, so the kind shows
        QTest::addColumn<QByteArray>("vat");
        QTest::addColumn<QByteArray>("stock");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<bool>("trackLot");
        QTest::addColumn<bool>("expiryRequired");
        // The expected bytes have no decimal point, so a price that turned into 5000.0 on the way
        // through fromJson would fail here.
        QTest::newRow("whole numbers, sale_price wins") << "sku-whole" << QByteArray("5000") << QByteArray("8")
                                                        << QByteArray("120") << "chai" << true << true;
        // Numbers given as text must come out as JSON numbers, without quotes: whole when they
        // have no fraction (45000), real when they do (2.5). A blank unit falls back to "cái".
        QTest::newRow("texts, null sale_price, blank unit") << "sku-text" << QByteArray("45000") << QByteArray("10")
                                                            << QByteArray("2.5") << "cái" << false << false;
        // A real with a zero fraction keeps its kind: the rate must dump as 5.0, not collapse to
        // 5.
        QTest::newRow("reals stay real") << "sku-real" << QByteArray("12500.5") << QByteArray("5.0")
                                         << QByteArray("0.25") << "cái" << true << false;
        // Values that cannot be read become a whole 0 or false, so a bad record still gives a
        // complete Sku instead of an error.
        QTest::newRow("junk gives defaults") << "sku-junk" << QByteArray("0") << QByteArray("0") << QByteArray("0")
                                             << "3" << false << false;
    }
    void skus()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, price);
        QFETCH(QByteArray, vat);
        QFETCH(QByteArray, stock);
        QFETCH(QString, unit);
        QFETCH(bool, trackLot);
        QFETCH(bool, expiryRequired);
        const Sku s = Sku::fromJson(pick(loadFixture("retail_skus.json")["items"], sstr(id)));
        QCOMPARE(QByteArray::fromStdString(s.price.toJson().dump()), price);
        QCOMPARE(QByteArray::fromStdString(s.vatRate.toJson().dump()), vat);
        QCOMPARE(QByteArray::fromStdString(s.stock.toJson().dump()), stock);
        QCOMPARE(s.unit, unit);
        QCOMPARE(s.trackLot, trackLot);
        QCOMPARE(s.expiryRequired, expiryRequired);
    }

    // A product travels to another device inside a shared tab's snapshot and must keep its VAT rate.
    void skuSnapshotRoundTrip_data()
    {
        QTest::addColumn<QString>("id");
        // One row for each source kind. In the "texts" row the numbers start as strings, so what
        // is compared is the converted number after a second trip.
        QTest::newRow("whole") << "sku-whole";
        QTest::newRow("reals") << "sku-real";
        QTest::newRow("texts") << "sku-text";
    }
    void skuSnapshotRoundTrip()
    {
        QFETCH(QString, id);
        const Sku original = Sku::fromJson(pick(loadFixture("retail_skus.json")["items"], sstr(id)));
        // The price written here is already the one that fromJson chose, so the snapshot needs a
        // single price key.
        const Json snapshot = original.toJson();
        QVERIFY(snapshot.contains("vat_rate"));
        QVERIFY(!snapshot.contains("vat"));
        // A leftover sale_price would compete with price when the other side reads the snapshot,
        // because sale_price wins there.
        QVERIFY(!snapshot.contains("sale_price"));
        // Goes through real text rather than handing the Json object over, so the number kind has
        // to survive being written and parsed: a rate of 5.0 must keep its point.
        const Sku rebuilt = Sku::fromJson(parseJson(QByteArray::fromStdString(snapshot.dump())));
        QCOMPARE(rebuilt.vatRate.toDouble(), original.vatRate.toDouble());
        // The comparison as doubles above would pass for 5 against 5.0; this one catches a change
        // of kind.
        QCOMPARE(rebuilt.vatRate.isWhole(), original.vatRate.isWhole());
        // Equal dumps also cover the remaining keys of the snapshot, and show that a second trip
        // changes nothing.
        QCOMPARE(rebuilt.toJson().dump(), snapshot.dump());
    }

    void skuSnapshotKeyOrder()
    {
        const Sku s = Sku::fromJson(pick(loadFixture("retail_skus.json")["items"], "sku-whole"));
        // Compares the whole text, so a key that is added, renamed or moved fails, and so does a
        // number that changes kind. The raw literals are joined into one string at compile time,
        // and non-ASCII text is expected unescaped.
        QCOMPARE(qstr(s.toJson().dump()),
                 QStringLiteral(R"({"id":"sku-whole","barcode":"8930001","name":"Nước suối","emoji":"💧",)"
                                R"("image":"","price":5000,"vat_rate":8,"stock":120,"unit":"chai",)"
                                R"("category":"drinks","warehouse_id":"wh1","track_lot":true,)"
                                R"("expiry_required":true,"description":"500ml"})"));
    }

    void stockLot()
    {
        // Takes the lot by position, so the first entry of "lots" in the fixture has to stay lot
        // L2 of sku-whole.
        const StockLot l = StockLot::fromJson(loadFixture("retail_skus.json")["lots"][0]);
        QCOMPARE(l.itemId, QStringLiteral("sku-whole"));
        QCOMPARE(l.lotNo, QStringLiteral("L2"));
        QCOMPARE(l.expiryDate, QStringLiteral("2026-12-31"));
        // Quantities may be fractional; reading this one as an integer would lose the half.
        QCOMPARE(l.qtyOnHand.toDouble(), 12.5);
    }

    void customers_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("perkType");
        QTest::addColumn<QString>("perkLabel");
        QTest::addColumn<QString>("subtitle");
        // The title takes the name when there is one, although phone and tax code are present too.
        // The subtitle joins phone, tax code and perk in that order.
        QTest::newRow("full") << "c-full" << "Chị Lan" << "pct" << "Ưu đãi 5%"
                              << "0901000111 · MST 0312345678 · Ưu đãi 5%";
        // Without a name the company becomes the title. The missing phone and perk leave no stray
        // separator in the subtitle, and an empty perk type reads as "none".
        QTest::newRow("company, empty perk type") << "c-company" << "Công ty Hoa" << "none" << ""
                                                  << "MST 0311111111";
        // With neither name nor company the phone serves as title, and it still appears in the
        // subtitle.
        QTest::newRow("phone, amount perk rounded") << "c-phone" << "0902000222" << "amount" << "Ưu đãi 20000đ"
                                                    << "0902000222 · Ưu đãi 20000đ";
        QTest::newRow("empty") << "c-empty" << "" << "none" << "" << "";
    }
    void customers()
    {
        QFETCH(QString, id);
        QFETCH(QString, title);
        QFETCH(QString, perkType);
        QFETCH(QString, perkLabel);
        QFETCH(QString, subtitle);
        const RetailCustomer c = RetailCustomer::fromJson(pick(loadFixture("retail_skus.json")["customers"], sstr(id)));
        QCOMPARE(c.title(), title);
        QCOMPARE(c.perkType, perkType);
        QCOMPARE(c.perkLabel(), perkLabel);
        QCOMPARE(c.subtitle(), subtitle);
    }

    void perkAmount_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("amount");
        // 10% of 99999 is 9999.9, which is cut to 9999 and not rounded to 10000.
        QTest::newRow("pct rounds down") << "pct" << 10.0 << 99999.0 << 9999.0;
        // 150% would be 150000; the discount is held to the base, so a bill cannot go below zero.
        QTest::newRow("pct over 100 capped") << "pct" << 150.0 << 100000.0 << 100000.0;
        // -10% would be -5000, which would raise the price, so the result stops at 0.
        QTest::newRow("pct negative") << "pct" << -10.0 << 50000.0 << 0.0;
        QTest::newRow("amount capped at base") << "amount" << 150000.0 << 100000.0 << 100000.0;
        QTest::newRow("cash negative") << "cash" << -5.0 << 100000.0 << 0.0;
        // "cash" gives a flat sum just as "amount" does: 20000 off, whatever the base, as long as
        // the base covers it.
        QTest::newRow("cash") << "cash" << 20000.0 << 100000.0 << 20000.0;
        QTest::newRow("zero base") << "amount" << 20000.0 << 0.0 << 0.0;
        // A negative base gives 0, not the -10 that plain arithmetic would produce.
        QTest::newRow("negative base") << "pct" << 10.0 << -100.0 << 0.0;
        // The value of 10 is ignored when the type is "none".
        QTest::newRow("none") << "none" << 10.0 << 100000.0 << 0.0;
    }
    void perkAmount()
    {
        QFETCH(QString, type);
        QFETCH(double, value);
        QFETCH(double, base);
        QFETCH(double, amount);
        RetailCustomer c;
        c.perkType = type;
        c.perkValue = value;
        QCOMPARE(c.perkAmount(base), amount);
    }

    void checkoutCustomerLeavesOutCodeAndInvoiceFlag()
    {
        RetailCustomer c = RetailCustomer::fromJson(pick(loadFixture("retail_skus.json")["customers"], "c-phone"));
        // Both fields get non-default values first, so their absence from the output shows that
        // they are dropped and not merely left out for being empty.
        c.code = QStringLiteral("KH9");
        c.autoInvoice = true;
        const Json out = c.toCheckoutCustomer();
        QVERIFY(!out.contains("code"));
        QVERIFY(!out.contains("auto_invoice"));
        // The text comparison demands a whole number; 20000.0 would fail.
        QCOMPARE(out["perk_value"].dump(), std::string("20000"));
        QStringList keys;
        // Collects the keys in iteration order. The expected list is not alphabetical, so this
        // relies on Json keeping insertion order.
        for (auto it = out.begin(); it != out.end(); ++it)
            keys << qstr(it.key());
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(keys, (QStringList{"id", "name", "phone", "email", "tax_code", "company", "address",
                                    "address_detail", "address_ward", "address_province", "ward_code",
                                    "province_code", "birthday", "preferences", "allergies", "perk_type",
                                    "perk_value"}));
        // Reading the reduced object back must work, with the dropped fields at their defaults.
        const RetailCustomer back = RetailCustomer::fromJson(out);
        QCOMPARE(back.code, QString());
        QCOMPARE(back.autoInvoice, false);
        QCOMPARE(back.phone, c.phone);
    }

    void cartLine()
    {
        CartLine line;
        line.sku = Sku::fromJson(parseJson(R"({"id":"p","price":100})"));
        QVERIFY(!line.isCombo());
        // The sku price is a whole 100 and the override a real 100.0. They are compared by value,
        // so an override equal to the price does not count as one.
        line.priceOverride = 100.0;
        QVERIFY(!line.hasPriceOverride());  // 100 equals 100.0
        line.priceOverride = 90.0;
        QVERIFY(line.hasPriceOverride());
        // A null combo id means the same as one that was never set.
        line.comboId = QString();
        QVERIFY(!line.isCombo());
        line.comboId = QStringLiteral("cb1");
        QVERIFY(line.isCombo());
        // The copy must carry the combo id and the override along with the product, or a copied
        // line would lose its special price.
        const CartLine copy = line.copy();
        QCOMPARE(copy.comboId, line.comboId);
        QCOMPARE(copy.priceOverride, line.priceOverride);
        QCOMPARE(copy.sku.id, line.sku.id);
    }

    void saleTabTitles_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<qint64>("slot");
        QTest::addColumn<bool>("isReturn");
        QTest::addColumn<QString>("device");
        QTest::addColumn<qint64>("sequence");  // -1 for none
        QTest::addColumn<QString>("title");
        // Slot numbers are padded to two digits: 3 gives "03", while 12 stays as it is.
        QTest::newRow("slot 3") << "vi" << qint64(3) << false << "" << qint64(-1) << "Hóa đơn 03";
        QTest::newRow("slot 12") << "vi" << qint64(12) << false << "" << qint64(-1) << "Hóa đơn 12";
        QTest::newRow("return slot 4") << "vi" << qint64(4) << true << "" << qint64(-1) << "Trả hàng 04";
        // A return keeps its numbered title even when a device name is set.
        QTest::newRow("return ignores device") << "vi" << qint64(4) << true << "Kiosk" << qint64(-1) << "Trả hàng 04";
        // The device name beats both numbers: neither sequence 5 nor slot 2 shows.
        QTest::newRow("device name") << "vi" << qint64(2) << false << "Kiosk sảnh" << qint64(5) << "Kiosk sảnh";
        // Without a device name the display sequence replaces the slot, so slot 2 with sequence 7
        // reads "07".
        QTest::newRow("display sequence") << "vi" << qint64(2) << false << "" << qint64(7) << "Hóa đơn 07";
        QTest::newRow("english") << "en" << qint64(3) << false << "" << qint64(-1) << "Bill 03";
        QTest::newRow("chinese return") << "zh" << qint64(4) << true << "" << qint64(-1) << "退货 04";
    }
    void saleTabTitles()
    {
        QFETCH(QString, lang);
        QFETCH(qint64, slot);
        QFETCH(bool, isReturn);
        QFETCH(QString, device);
        QFETCH(qint64, sequence);
        QFETCH(QString, title);
        L10n::setLocale(lang);
        // The mere presence of the third argument makes the tab a return; the title does not show
        // its text "o9".
        RetailSaleTab tab(slot, {}, isReturn ? std::optional<QString>(QStringLiteral("o9")) : std::nullopt);
        tab.deviceName = device;
        if (sequence >= 0)
            tab.displaySequence = sequence;
        QCOMPARE(tab.title(), title);
        // The locale belongs to the process, so it is put back to keep the last row's language out
        // of the slots that follow.
        L10n::setLocale(QStringLiteral("vi"));
    }

    void saleTabDefaults()
    {
        RetailSaleTab tab(1);
        QCOMPARE(tab.origin, QStringLiteral("staff"));
        QVERIFY(!tab.fromCatalogue());
        QCOMPARE(tab.subtitle(), QString());
        // The padded name must show trimmed in the subtitle.
        tab.customer = RetailCustomer::fromJson(parseJson(R"({"name":"  Anh Minh "})"));
        QCOMPARE(tab.subtitle(), QStringLiteral("Anh Minh"));
        tab.origin = QStringLiteral("catalogue");
        QVERIFY(tab.fromCatalogue());
    }

    void paymentLine_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("bankTxId");  // "-" for none
        QTest::addColumn<QString>("reason");    // "-" for none
        QTest::addColumn<QByteArray>("json");
        // "-" leaves the optional field unset, which is different from setting it to an empty
        // string. Amounts are written as whole numbers: 50000.4 becomes 50000.
        QTest::newRow("cash rounds") << 50000.4 << "-" << "-"
                                     << QByteArray(R"({"method":"cash","amount":50000,"reference":""})");
        // 50000.5 becomes 50001, where rounding half to even would give 50000. The empty bank id
        // is set here, yet no bank_tx_id key is written.
        QTest::newRow("half rounds away") << 50000.5 << "" << "-"
                                          << QByteArray(R"({"method":"cash","amount":50001,"reference":""})");
        // An empty reason, unlike an empty bank id, is still written: a reason that is set marks a
        // confirmation by hand, even with no text.
        QTest::newRow("bank confirmed by hand") << 120000.0 << "tx-9" << ""
                                                << QByteArray(R"({"method":"cash","amount":120000,"reference":"",)"
                                                              R"("bank_tx_id":"tx-9","manual_confirm":{"reason":""}})");
    }
    void paymentLine()
    {
        QFETCH(double, amount);
        QFETCH(QString, bankTxId);
        QFETCH(QString, reason);
        QFETCH(QByteArray, json);
        PaymentLine p{QStringLiteral("cash"), amount, QString(), std::nullopt, std::nullopt};
        if (bankTxId != u"-")
            p.bankTxId = bankTxId;
        if (reason != u"-")
            p.reason = reason;
        QCOMPARE(QByteArray::fromStdString(p.toJson().dump()), json);
    }
};

// Supplies main() with a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestRetailModels)
#include "tst_retail_models.moc"
