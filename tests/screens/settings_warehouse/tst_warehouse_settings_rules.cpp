// ctest-label: unit
// The rules of "Kho & kênh bán": how a warehouse record reads into the form (a missing or textual
// `active` stays on, any type but "kitchen" is retail, unknown channel keys are kept) and what a save
// sends for it (keys in order, an empty sort left out, a sort that is no number sent as 0, the version
// of an update); the type's default channels and the tile toggle; how two managers' saves of one
// warehouse meet; and `retail_config` as the panel holds it.
#include "warehouse_settings_rules.h"
#include "support/json_test_util.h"

#include <QtTest/QTest>

using testjson::js;
using testjson::keysOf;
namespace WR = WarehouseSettingsRules;

class TestWarehouseSettingsRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The record as the form shows it, then the body of an untouched save of it.
    void recordToBody_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("body");
        QTest::newRow("full record, update with its version")
            << R"({"id": "wh-1", "name": " Kho A ", "code": "KA", "sort": 2, "type": "kitchen", "active": true,
                  "sales_channels": ["ipad", "pos"], "version": 3})"
            << R"({"name": "Kho A", "code": "KA", "type": "kitchen", "active": true, "sales_channels": ["ipad", "pos"],
                  "security_pin": "8642", "sort": 2, "version": 3})";
        QTest::newRow("no active, no sort: on, and no sort sent")
            << R"({"id": "wh-2", "name": "Kho B", "code": "", "type": "retail", "sales_channels": ["retail"]})"
            << R"({"name": "Kho B", "code": "", "type": "retail", "active": true, "sales_channels": ["retail"], "security_pin": "8642"})";
        QTest::newRow("active as the text true, odd type, unknown channel kept")
            << R"({"id": 7, "name": "Kho C", "active": "true", "type": "showroom", "sales_channels": ["website", "tiki", "tiki"]})"
            << R"({"name": "Kho C", "code": "", "type": "retail", "active": true, "sales_channels": ["website", "tiki"], "security_pin": "8642"})";
        QTest::newRow("stored off stays off")
            << R"({"name": "Kho D", "active": 0, "sales_channels": "retail"})"
            << R"({"name": "Kho D", "code": "", "type": "retail", "active": false, "sales_channels": [], "security_pin": "8642"})";
        QTest::newRow("off as a text")
            << R"({"name": "Kho E", "active": "false"})"
            << R"({"name": "Kho E", "code": "", "type": "retail", "active": false, "sales_channels": [], "security_pin": "8642"})";
    }
    void recordToBody()
    {
        QFETCH(QString, record);
        QFETCH(QString, body);
        const Json sent = WR::warehouseBody(WR::formOf(js(record.toUtf8().constData())), QStringLiteral("8642"));
        const Json expected = js(body.toUtf8().constData());
        QCOMPARE(qstr(sent.dump()), qstr(expected.dump()));
    }

    void sortText_data()
    {
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QString>("sent"); // "" for no key
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blanks") << "  " << "";
        QTest::newRow("whole") << " 12 " << "12";
        QTest::newRow("not a number") << "abc" << "0";
        QTest::newRow("a fraction") << "1.5" << "0";
    }
    void sortText()
    {
        QFETCH(QString, sort);
        QFETCH(QString, sent);
        WR::WarehouseForm form;
        form.name = QStringLiteral("Kho");
        form.sort = sort;
        const Json body = WR::warehouseBody(form, QStringLiteral("1"));
        QCOMPARE(body.contains("sort") ? qstr(body["sort"].dump()) : QString(), sent);
        // A new warehouse: no version, and the sort (when sent) last.
        QVERIFY(!body.contains("version"));
        QCOMPARE(keysOf(body).last(), sent.isEmpty() ? QStringLiteral("security_pin") : QStringLiteral("sort"));
    }

    void channels()
    {
        QCOMPARE(WR::defaultChannels(QStringLiteral("kitchen")), (QStringList{"ipad", "pos"}));
        QCOMPARE(WR::defaultChannels(QStringLiteral("retail")), (QStringList{"retail"}));
        QCOMPARE(WR::toggledChannel({"retail", "tiki"}, QStringLiteral("retail")), (QStringList{"tiki"}));
        QCOMPARE(WR::toggledChannel({"tiki"}, QStringLiteral("website")), (QStringList{"tiki", "website"}));
        QCOMPARE(WR::allChannels().size(), 9);
        QCOMPARE(WR::channelLabel(QStringLiteral("grabmerchant")), QStringLiteral("GrabFood / GrabMerchant"));
        QCOMPARE(WR::channelLabel(QStringLiteral("fnb_retail")), QStringLiteral("fnb_retail"));
    }

    // Two managers saving one warehouse: the fields only the other changed take theirs, channels meet
    // one by one, and the fields both changed to different values are named in words.
    void twoManagersMerge()
    {
        WR::WarehouseForm base;
        base.name = QStringLiteral("Kho A");
        base.code = QStringLiteral("KA");
        base.channels = {QStringLiteral("retail"), QStringLiteral("pos")};
        WR::WarehouseForm mine = base;
        mine.name = QStringLiteral("Kho A1");
        mine.sort = QStringLiteral("3");
        mine.channels = {QStringLiteral("retail"), QStringLiteral("website")}; // pos cleared, website ticked
        WR::WarehouseForm theirs = base;
        theirs.name = QStringLiteral("Kho A2");
        theirs.code = QStringLiteral("KA2");
        theirs.active = false;
        theirs.channels = {QStringLiteral("retail"), QStringLiteral("pos"), QStringLiteral("grabmart")};
        const WR::WarehouseForm merged = WR::mergeForm(base, mine, theirs);
        QCOMPARE(merged.name, QStringLiteral("Kho A1"));
        QCOMPARE(merged.code, QStringLiteral("KA2"));
        QCOMPARE(merged.sort, QStringLiteral("3"));
        QCOMPARE(merged.active, false);
        QCOMPARE(merged.channels, (QStringList{QStringLiteral("retail"), QStringLiteral("grabmart"), QStringLiteral("website")}));
        QCOMPARE(WR::clashes(base, mine, theirs), QStringList{QStringLiteral("Tên kho")});
        // The same value both ways is no clash.
        theirs.name = mine.name;
        QVERIFY(WR::clashes(base, mine, theirs).isEmpty());
    }

    void retailConfig_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("held");
        const char *defaults = R"({"sync": true, "standalone": {"warehouse_id": "", "price_book_id": "default"},
                                   "fnb": {"warehouse_id": "", "price_book_id": "default"}})";
        QTest::newRow("empty") << "{}" << defaults;
        QTest::newRow("sync as a text stays on") << R"({"sync": "false"})" << defaults;
        QTest::newRow("odd sections, extra keys dropped")
            << R"({"standalone": "wh-1", "fnb": ["x"], "extra": 1})" << defaults;
        QTest::newRow("stored choice")
            << R"({"fnb": {"price_book_id": "", "warehouse_id": 5, "x": 1}, "sync": false,
                   "standalone": {"warehouse_id": "wh-sala", "price_book_id": "pb-si"}})"
            << R"({"sync": false, "standalone": {"warehouse_id": "wh-sala", "price_book_id": "pb-si"},
                   "fnb": {"warehouse_id": "5", "price_book_id": "default"}})";
    }
    void retailConfig()
    {
        QFETCH(QString, stored);
        QFETCH(QString, held);
        const Json got = WR::normalizeRetailConfig(js(stored.toUtf8().constData()));
        QCOMPARE(qstr(got.dump()), qstr(js(held.toUtf8().constData()).dump()));
    }

    void bookRecords()
    {
        QVERIFY(WR::bookInactive(js(R"({"status": "inactive"})")));
        QVERIFY(!WR::bookInactive(js(R"({"status": "paused"})")));
        QVERIFY(!WR::bookInactive(js("{}")));
        QCOMPARE(WR::bookItemCount(js(R"({"item_count": 12})")), 12);
        QCOMPARE(WR::bookItemCount(js(R"({"item_count": "7"})")), 7);
        QCOMPARE(WR::bookItemCount(js(R"({"item_count": "many"})")), 0);
    }
};

QTEST_GUILESS_MAIN(TestWarehouseSettingsRules)
#include "tst_warehouse_settings_rules.moc"
