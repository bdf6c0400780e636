// ctest-label: unit
// The customer display's content and playlist as JSON: the lenient readers, the one failure (a line
// that is not an object) and the writers read back unchanged.
#include "l10n.h"
#include "models/customer_display_models.h"
#include "support/json_test_util.h"

#include <QtTest/QTest>

// Puts the type into Qt's meta-type system so that QTest::addColumn and QFETCH can carry the
// expected content in a QVariant. The macro has to stand outside the anonymous namespace below.
Q_DECLARE_METATYPE(CustomerDisplayData)

namespace {

CustomerDisplayData readContent(const char *text) { return CustomerDisplayData::fromJson(testjson::js(text)); }

// Starts from a default content and applies the edit, so a row names just the fields that differ
// from the defaults. The expected side is built without the reader, which keeps a reader mistake
// from hiding itself.
CustomerDisplayData withContent(const std::function<void(CustomerDisplayData &)> &edit)
{
    CustomerDisplayData data;
    edit(data);
    return data;
}

} // namespace

// Checks the two JSON readers, for the display content and for the ad playlist, against values
// built by hand, then sends what was read through the writers and back. Reader and writer are
// therefore tested as a pair: a key renamed in one of them breaks the comparison. The default
// discount label depends on the global locale, so init() sets the language before a test body
// runs.
class TestCustomerDisplayModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this before each test row. Without it the switch to English in
    // absentDiscountLabelIsTranslated would stay in force for the test bodies that run later.
    void init() { L10n::setLocale(QStringLiteral("vi")); }

    void readsContentLeniently_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<CustomerDisplayData>("expected");

        // A default-constructed content is what the next rows expect: a value of the wrong kind
        // costs that one field and does not fail the read.
        CustomerDisplayData idle;
        QTest::newRow("empty object is idle with defaults") << "{}" << idle;
        // The mode is compared with its case: "order" is read as Order in a row further down,
        // while "ORDER" falls back to idle.
        QTest::newRow("unknown mode is idle") << R"({"mode":"ORDER"})" << idle;
        QTest::newRow("items not a list") << R"({"items":{"name":"x"}})" << idle;
        QTest::newRow("null keys take their defaults")
            << R"({"storeName":null,"discountLabel":null,"total":null,"qrData":null})" << idle;
        QTest::newRow("paid as text stays false") << R"({"paid":"true"})" << idle;
        QTest::newRow("paid as 1 stays false") << R"({"paid":1})" << idle;
        // The whole text has to be numeric. "12k" gives 0 and not 12, and a list in place of an
        // amount gives 0 as well.
        QTest::newRow("amount not a number is 0") << R"({"total":"12k","tax":[1]})" << idle;

        // Spaces around a numeric text are ignored, so " 300 " is 300, and an exponent is
        // understood, so "1e3" is 1000.
        QTest::newRow("amounts as numbers and numeric texts")
            << R"({"mode":"payment","subtotal":"1200","discount":" 300 ","tax":2.5,"total":"1e3","paid":true})"
            << withContent([](CustomerDisplayData &d) {
                   d.mode = CustomerDisplayMode::Payment;
                   d.subtotal = 1200;
                   d.discount = 300;
                   d.tax = 2.5;
                   d.total = 1000;
                   d.paid = true;
               });
        // Numbers become their text, 5 turning into "5". An empty discountLabel that was sent
        // stays empty; the default label is for a key that is absent or null.
        QTest::newRow("texts in their text form")
            << R"({"storeName":5,"paymentMethod":"QR","qrData":12,"qrImageUrl":"http://x/q.png","discountLabel":""})"
            << withContent([](CustomerDisplayData &d) {
                   d.storeName = QStringLiteral("5");
                   d.paymentMethod = QStringLiteral("QR");
                   d.qrData = QStringLiteral("12");
                   d.qrImageUrl = QStringLiteral("http://x/q.png");
                   d.discountLabel = QString();
               });
        // Quantities are stricter than amounts. The number 2.7 is cut to 2, but the text "3" is
        // not read and leaves the default 1, while the text "30000" is accepted as a unit price.
        QTest::newRow("lines: quantity truncated, defaults, amounts as texts")
            << R"({"mode":"order","items":[{"name":"Trà","qty":2.7,"unitPrice":"30000","lineTotal":60000},
                                           {"qty":"3","options":"Ít đá","promoText":null}]})"
            << withContent([](CustomerDisplayData &d) {
                   d.mode = CustomerDisplayMode::Order;
                   d.items = {{QStringLiteral("Trà"), {}, {}, 2, 30000, 60000},
                              {{}, QStringLiteral("Ít đá"), {}, 1, 0, 0}};
               });
        // Truncation goes toward zero, so -1.9 becomes -1 and not -2, and no lower limit is
        // applied.
        QTest::newRow("a negative quantity is kept as sent")
            << R"({"items":[{"qty":-1.9}]})"
            << withContent([](CustomerDisplayData &d) { d.items = {{{}, {}, {}, -1, 0, 0}}; });
    }
    void readsContentLeniently()
    {
        QFETCH(QString, json);
        QFETCH(CustomerDisplayData, expected);
        const CustomerDisplayData read = CustomerDisplayData::fromJson(Json::parse(json.toStdString()));
        // The dumps compare both contents as the writer puts them out; the == below compares the
        // structs themselves.
        QCOMPARE(read.toJson().dump(), expected.toJson().dump());
        QVERIFY(read == expected);
    }

    // A line that is not an object fails the whole read; so does a content that is not an object.
    void refusesBadLines_data()
    {
        QTest::addColumn<QString>("json");
        // The valid line in front does not rescue the read: one bad element discards the whole
        // content.
        QTest::newRow("a number among the lines") << R"({"items":[{"name":"a"},3]})";
        // Null is lenient for a key of the content but not for a line, which must be an object.
        QTest::newRow("a null line") << R"({"items":[null]})";
        QTest::newRow("a list as the content") << R"([{"mode":"order"}])";
    }
    void refusesBadLines()
    {
        QFETCH(QString, json);
        QVERIFY_THROWS_EXCEPTION(CustomerDisplayReadError, CustomerDisplayData::fromJson(Json::parse(json.toStdString())));
    }

    // The absent discount label is the source text in the reader's language.
    void absentDiscountLabelIsTranslated()
    {
        // The label is looked up when the content is read, not once at start: the same "{}" gives
        // another text after setLocale. A label that was sent is kept even under another language.
        QCOMPARE(readContent("{}").discountLabel, QStringLiteral("Khuyến mãi / giảm giá"));
        L10n::setLocale(QStringLiteral("en"));
        QCOMPARE(readContent("{}").discountLabel, QStringLiteral("Promotion / discount"));
        QCOMPARE(readContent(R"({"discountLabel":"Giảm giá"})").discountLabel, QStringLiteral("Giảm giá"));
    }

    void writesWhatItReads()
    {
        CustomerDisplayData data;
        data.mode = CustomerDisplayMode::Order;
        // The values follow the member order of a line: name, options, promo text, quantity, unit
        // price, line total.
        data.items = {{QStringLiteral("Bánh mì"), QStringLiteral("Không hành · Ít cay"), QStringLiteral("-10%"), 3, 25000,
                       67500}};
        // The half checks that a fraction survives the dump and the parse.
        data.subtotal = 67500.5;
        data.discount = 7500;
        data.discountLabel = QStringLiteral("Giảm giá");
        data.tax = 5000;
        data.total = 60000;
        // The leading zeros show that the payload has to stay a text; read as a number it would
        // lose them.
        data.qrData = QStringLiteral("0002010102");
        const Json written = data.toJson();
        // Fields left at their defaults here, such as storeName and paid, are expected in the
        // output too.
        QCOMPARE(testjson::keysOf(written),
                 (QStringList{"mode", "storeName", "items", "subtotal", "discount", "tax", "total", "discountLabel",
                              "paymentMethod", "qrData", "qrImageUrl", "paid"}));
        QCOMPARE(testjson::keysOf(written["items"][0]),
                 (QStringList{"name", "options", "promoText", "qty", "unitPrice", "lineTotal"}));
        QCOMPARE(testjson::text(written["mode"]), QStringLiteral("order"));
        QVERIFY(CustomerDisplayData::fromJson(Json::parse(written.dump())) == data);
    }

    void readsPlaylist_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("images");
        QTest::addColumn<int>("seconds");
        QTest::newRow("empty") << "{}" << QStringList{} << 20;
        // Unlike the amounts of the content, the seconds are not read from a text: "15" gives the
        // default 20, whereas the number 15.9 in the next row gives 15.
        QTest::newRow("seconds as text") << R"({"secondsPerImage":"15"})" << QStringList{} << 20;
        QTest::newRow("seconds truncated") << R"({"secondsPerImage":15.9})" << QStringList{} << 15;
        QTest::newRow("seconds out of range kept (the screen clamps)") << R"({"secondsPerImage":600})" << QStringList{}
                                                                       << 600;
        QTest::newRow("images not a list") << R"({"images":"a.png"})" << QStringList{} << 20;
        // An empty entry is kept, so the list read has as many entries as the list sent.
        QTest::newRow("images as texts") << R"({"images":["http://x/a.png",5,""]})"
                                         << QStringList{"http://x/a.png", "5", ""} << 20;
    }
    void readsPlaylist()
    {
        QFETCH(QString, json);
        QFETCH(QStringList, images);
        QFETCH(int, seconds);
        const CustomerAdConfig ads = CustomerAdConfig::fromJson(Json::parse(json.toStdString()));
        QCOMPARE(ads.images, images);
        QCOMPARE(ads.secondsPerImage, seconds);
        // Holds for the odd rows as well: 600 seconds and an empty image entry must come back
        // unchanged.
        QVERIFY(CustomerAdConfig::fromJson(ads.toJson()) == ads);
    }
};

QTEST_GUILESS_MAIN(TestCustomerDisplayModels)
#include "tst_customer_display_models.moc"
