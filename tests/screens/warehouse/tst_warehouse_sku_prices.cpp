// ctest-label: unit
// One SKU, one price: a stored price is read with or without VAT by the SKU's own flag, and the stock
// row, the SKU dialog, the price book page and the counter all show what the customer pays from it.
#include "models/retail_models.h"
#include "models/sku_price.h"
#include "utils/fmt.h"
#include "warehouse_price_book_rules.h"
#include "warehouse_sku_rules.h"
#include "warehouse_stock_table.h"
#include "support/json_test_util.h"

#include <QtTest/QTest>

using testjson::js;

class TestWarehouseSkuPrices : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyScreenSellsAlike_data()
    {
        QTest::addColumn<QString>("sku");
        QTest::addColumn<QString>("bookPrice");  // "" when the SKU is not in the book
        QTest::addColumn<qint64>("sale");        // the general price with VAT
        QTest::addColumn<qint64>("preTax");
        QTest::addColumn<qint64>("bookSale");    // what the book sells it for
        QTest::newRow("before VAT 8%") << R"({"price": 540, "vat": 8, "price_includes_vat": false})" << "" << qint64(583) << qint64(540) << qint64(583);
        QTest::newRow("before VAT, 0 as the flag") << R"({"price": 540, "vat": 8, "price_includes_vat": 0})" << "500" << qint64(583) << qint64(540) << qint64(540);
        QTest::newRow("with VAT 8%") << R"({"price": 540, "vat": 8, "price_includes_vat": true})" << "" << qint64(540) << qint64(500) << qint64(540);
        QTest::newRow("with VAT, in the book") << R"({"price": 15000, "vat": 10, "price_includes_vat": 1})" << "9000" << qint64(15000) << qint64(13636) << qint64(9000);
        QTest::newRow("no flag is with VAT") << R"({"price": 20000, "vat": 10})" << "" << qint64(20000) << qint64(18182) << qint64(20000);
        QTest::newRow("not subject to VAT") << R"({"price": 60000, "vat": null, "price_includes_vat": false})" << "55000" << qint64(60000) << qint64(60000) << qint64(55000);
    }
    void everyScreenSellsAlike()
    {
        QFETCH(QString, sku);
        QFETCH(QString, bookPrice);
        QFETCH(qint64, sale);
        QFETCH(qint64, preTax);
        QFETCH(qint64, bookSale);
        const Json row = js(sku.toUtf8().constData());
        QCOMPARE(SkuPrice::saleOf(row), sale);
        QCOMPARE(SkuPrice::preTaxOf(row), preTax);

        // The stock list's row and the SKU's detail.
        const QVariantMap stock = whStockRow(row);
        QCOMPARE(stock.value(QStringLiteral("priceText")).toString(), Fmt::money(double(sale)));
        QCOMPARE(stock.value(QStringLiteral("preTaxText")).toString(), Fmt::money(double(preTax)));

        // The SKU dialog opens with the stored price in the switch's mode and previews the same sale.
        const Json form = whSkuForm(row);
        QCOMPARE(form["price"].get<std::string>(), QString::number(row["price"].get<double>()).toStdString());
        const WhVatPreview preview = whVatPreview(QString::fromStdString(form["price"].get<std::string>()),
                                                  QString::fromStdString(form["vat"].get<std::string>()),
                                                  form["price_includes_vat"].get<bool>());
        QCOMPARE(qint64(preview.after), sale);
        QCOMPARE(qint64(preview.before), preTax);

        // The price book page: a book's price is stored in the SKU's mode too.
        if (!bookPrice.isEmpty())
            QCOMPARE(PriceBookRules::salePrice(row, bookPrice.toDouble()), bookSale);

        // The counter: a SKU read without the server's "sale_price" sells at the same price, and the
        // server's "sale_price" (the book's) wins when sent.
        QCOMPARE(qint64(Sku::fromJson(row).price.toDouble()), sale);
        Json sold = row;
        sold["sale_price"] = bookSale;
        QCOMPARE(qint64(Sku::fromJson(sold).price.toDouble()), bookSale);
    }
};

QTEST_GUILESS_MAIN(TestWarehouseSkuPrices)
#include "tst_warehouse_sku_prices.moc"
