// ctest-label: unit
// The online module's vocabulary and readers: the channels (a key in capitals finds its entry, any
// other key is shown as given in grey, an empty one as "Kênh khác"), the workflow statuses (looked up
// exactly: capitals find nothing), and the tolerant readers over every JSON type.
#include "l10n.h"
#include "online_shared.h"

#include <QtTest/QTest>

#include <limits>

namespace {
// Parsing gives the readers the types a reply would carry: 3 is an integer, 3.7 a real, "3" a
// text.
Json onlineJs(const char *text) { return Json::parse(text); }
} // namespace

// Tables of inputs and expected results for plain functions: no server, no window and no state
// kept between tests.
class TestOnlineShared : public QObject
{
    Q_OBJECT

private slots:
    void providers_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        // Expected colours are written with full alpha, as 0xFFRRGGBB.
        QTest::addColumn<uint>("color");
        QTest::addColumn<QString>("icon");
        QTest::newRow("haravan") << "haravan" << "Haravan" << 0xFF2E7D32u << "globe";
        QTest::newRow("website") << "website" << "Website" << 0xFF0891B2u << "language";
        QTest::newRow("shopee") << "shopee" << "Shopee" << 0xFFEE4D2Du << "storefront";
        QTest::newRow("tiktokshop") << "tiktokshop" << "TikTok Shop" << 0xFF111111u << "musicNote";
        QTest::newRow("lazada") << "lazada" << "Lazada" << 0xFF0F146Du << "shoppingBag";
        QTest::newRow("tiki") << "tiki" << "Tiki" << 0xFF1A94FFu << "mall";
        QTest::newRow("grabfood") << "grabfood" << "GrabFood" << 0xFF00B14Fu << "fastFood";
        QTest::newRow("shopeefood") << "shopeefood" << "ShopeeFood" << 0xFFEE4D2Du << "fastFood";
        QTest::newRow("facebook") << "facebook" << "Facebook" << 0xFF1877F2u << "facebook";
        QTest::newRow("instagram") << "instagram" << "Instagram" << 0xFFC13584u << "camera";
        QTest::newRow("zalooa") << "zalooa" << "Zalo OA" << 0xFF0068FFu << "chatBubble";
        // Capitals are ignored for the lookup only. "Shopee" finds the entry of "shopee", while
        // "Sendo" in the row below finds none and has to come back with its capital S.
        QTest::newRow("capitals find the entry") << "Shopee" << "Shopee" << 0xFFEE4D2Du << "storefront";
        QTest::newRow("all capitals") << "TIKTOKSHOP" << "TikTok Shop" << 0xFF111111u << "musicNote";
        QTest::newRow("unknown: as given, not lower-cased") << "Sendo" << "Sendo" << 0xFF677084u << "globe";
        QTest::newRow("empty") << "" << "Kênh khác" << 0xFF677084u << "globe";
        // The leading space makes it another key: it gets the grey and the globe, and its name
        // keeps the space.
        QTest::newRow("spaces are not trimmed") << " shopee" << " shopee" << 0xFF677084u << "globe";
    }
    void providers()
    {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(uint, color);
        QFETCH(QString, icon);
        const ProviderMeta meta = providerMeta(key);
        QCOMPARE(meta.name, name);
        // Alpha is filled in before comparing, so the entry may be stored with or without it:
        // 0xEE4D2D and 0xFFEE4D2D both give 0xFFEE4D2D.
        QCOMPARE(uint(meta.color | 0xFF000000u), color);
        QCOMPARE(meta.icon, icon);
        // The views' form of it.
        const QVariantMap shown = OnlineVocabulary::provider(key);
        QCOMPARE(shown.value(QStringLiteral("name")).toString(), name);
        // No alpha is filled in here. The colour handed to the views has to be opaque already, or
        // it would be drawn transparent.
        QCOMPARE(shown.value(QStringLiteral("color")).value<QColor>().rgba(), color);
    }

    void workflow_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<uint>("color");
        QTest::newRow("pending") << "pending" << "Chờ xử lý" << 0xFFB45309u;
        QTest::newRow("processed") << "processed" << "Đã xác nhận" << 0xFF0891B2u;
        QTest::newRow("preparing") << "preparing" << "Đang chuẩn bị" << 0xFF7C3AEDu;
        QTest::newRow("ready_to_ship") << "ready_to_ship" << "Chờ lấy hàng" << 0xFF2563EBu;
        // Shares its blue with ready_to_ship, as return_refund shares its red with cancelled, so
        // the label is what tells such statuses apart.
        QTest::newRow("shipping") << "shipping" << "Đang giao" << 0xFF2563EBu;
        QTest::newRow("delivered") << "delivered" << "Đã giao" << 0xFF047857u;
        QTest::newRow("cancelled") << "cancelled" << "Đã hủy" << 0xFFB91C1Cu;
        QTest::newRow("return_refund") << "return_refund" << "Trả hàng/Hoàn tiền" << 0xFFB91C1Cu;
        // Unlike the channel keys, a status in capitals is unknown: it is shown as given, in grey.
        QTest::newRow("capitals find nothing") << "PENDING" << "PENDING" << 0xFF677084u;
        QTest::newRow("unknown") << "on_hold" << "on_hold" << 0xFF677084u;
        QTest::newRow("empty") << "" << "—" << 0xFF677084u;
    }
    void workflow()
    {
        QFETCH(QString, status);
        QFETCH(QString, label);
        QFETCH(uint, color);
        const WorkflowMeta meta = workflowMeta(status);
        QCOMPARE(meta.label, label);
        QCOMPARE(uint(meta.color | 0xFF000000u), color);
    }

    // Every status of the table shows translated in English and Chinese.
    void workflowLabelsAreTranslated()
    {
        // A status added to the table fails here first, a reminder to give it a row in
        // workflow_data and its translations.
        QCOMPARE(workflowStatuses().size(), 8);
        for (const QString &lang : {QStringLiteral("en"), QStringLiteral("zh")}) {
            // The translation table is read directly with the label as its key, so the locale need
            // not be switched. A label without an entry gives an empty text, and the message then
            // names the language and the status.
            for (const QString &status : workflowStatuses())
                QVERIFY2(!L10n::exactTable(lang).value(workflowMeta(status).label).isEmpty(), qPrintable(lang + u' ' + status));
        }
    }

    void readers_data()
    {
        // Each row gives one value and what the three readers make of it: oStr the text, oNum the
        // number, oInt the whole number.
        QTest::addColumn<QString>("json"); // the value, as JSON
        QTest::addColumn<QString>("str");
        QTest::addColumn<double>("num");
        QTest::addColumn<qint64>("whole");
        QTest::newRow("null") << "null" << "" << 0.0 << qint64(0);
        QTest::newRow("text") << R"("Shopee")" << "Shopee" << 0.0 << qint64(0);
        QTest::newRow("empty text") << R"("")" << "" << 0.0 << qint64(0);
        QTest::newRow("whole number") << "3" << "3" << 3.0 << qint64(3);
        QTest::newRow("real") << "3.7" << "3.7" << 3.7 << qint64(3);
        // The fraction is cut towards zero: -2.5 gives -2, where rounding down would give -3.
        QTest::newRow("negative real") << "-2.5" << "-2.5" << -2.5 << qint64(-2);
        // Text is read as a number first and cut afterwards, so "12.5" gives 12 and not 0.
        QTest::newRow("decimal text") << R"("12.5")" << "12.5" << 12.5 << qint64(12);
        QTest::newRow("whole text") << R"("12")" << "12" << 12.0 << qint64(12);
        // The whole text has to be a number; the leading 12 is not picked out.
        QTest::newRow("text that is no number") << R"("12 đơn")" << "12 đơn" << 0.0 << qint64(0);
        // A boolean has a text but counts as 0, so true never adds 1 to a sum.
        QTest::newRow("true") << "true" << "true" << 0.0 << qint64(0);
        QTest::newRow("false") << "false" << "false" << 0.0 << qint64(0);
        // Objects and arrays become their compact JSON text.
        QTest::newRow("object") << R"({"a":1})" << R"({"a":1})" << 0.0 << qint64(0);
        QTest::newRow("array") << "[1,2]" << "[1,2]" << 0.0 << qint64(0);
        // 1e300 is far above the largest qint64, about 9.2e18, and a plain cast would be
        // undefined, so the result has to stop at the maximum. The text is written anew from the
        // number, hence the plus sign.
        QTest::newRow("huge real saturates") << "1e300" << "1e+300" << 1e300 << std::numeric_limits<qint64>::max();
    }
    void readers()
    {
        QFETCH(QString, json);
        QFETCH(QString, str);
        QFETCH(double, num);
        QFETCH(qint64, whole);
        // The UTF-8 bytes are a temporary that lives to the end of this statement, long enough for
        // the parse.
        const Json value = onlineJs(json.toUtf8().constData());
        QCOMPARE(oStr(value), str);
        QCOMPARE(oNum(value).toDouble(), num);
        QCOMPARE(oInt(value), whole);
    }

    void mapsAndLists()
    {
        // Two objects, a number and a null: the two objects, in order.
        const Json mixed = onlineJs(R"([{"id":"a"}, 3, null, {"id":"b"}, "x", [1]])");
        QCOMPARE(oList(mixed), onlineJs(R"([{"id":"a"}, {"id":"b"}])"));
        // An object is not searched for a list inside it: the caller has to pass reply["rows"],
        // not the reply.
        QCOMPARE(oList(onlineJs(R"({"rows":[]})")), Json::array());
        QCOMPARE(oList(Json()), Json::array());
        // Anything but an object gives an empty object, never null, so a caller can look up keys
        // without checking the type first.
        QCOMPARE(oMap(onlineJs("[1,2]")), Json::object());
        QCOMPARE(oMap(Json()), Json::object());
        QCOMPARE(oMap(onlineJs(R"("text")")), Json::object());
        // Copies: changing what was read leaves the reply as it was.
        Json reply = onlineJs(R"({"buckets":{"pending":2},"rows":[{"id":"a"}]})");
        Json buckets = oMap(reply["buckets"]);
        buckets["pending"] = 9;
        Json rows = oList(reply["rows"]);
        // Writes into a nested object, so a copy of the outer list alone would not be enough.
        rows[0]["id"] = "z";
        QCOMPARE(reply, onlineJs(R"({"buckets":{"pending":2},"rows":[{"id":"a"}]})"));
    }

    void failureText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "Máy chủ đang bảo trì" << "Máy chủ đang bảo trì";
        // The prefix goes together with the space after it.
        QTest::newRow("leading") << "Exception: Hết giờ" << "Hết giờ";
        // One prefix is removed and the rest is left alone, even if it starts with the same word.
        QTest::newRow("only the first") << "Exception: Exception: x" << "Exception: x";
    }
    void failureText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(onlineFailureText(message), shown);
    }
};

// No GUI application is needed, as QColor is a plain value.
QTEST_GUILESS_MAIN(TestOnlineShared)
#include "tst_online_shared.moc"
