// ctest-label: unit
// A shared sale tab on the wire, without a server: what a snapshot holds and in which order (never
// the PIN, never a request to pay), how a cart record is read when keys are missing or odd, what a
// record does to a tab and what it leaves, the offline copy's choice of tabs, the merge of one till's
// changes onto another's save, the preview request,
// and which refusals count as a version conflict.
#include "retail_cart_codec.h"
#include "support/json_test_util.h"

#include <QtTest/QTest>

namespace RCC = RetailCartCodec;

namespace {

// Leaves lot, voucher, combo, override and note unset, so a caller adds only what its case is
// about. Name and price follow from fixed rules, so two lines with the same id differ in quantity
// alone, which is what the merge rows rely on.
CartLine codecLine(const QString &sku, qint64 qty)
{
    CartLine l;
    l.sku.id = sku;
    l.sku.name = QStringLiteral("Tên ") + sku;
    l.sku.price = 25000;
    l.sku.vatRate = 8;
    l.qty = qty;
    return l;
}

// A tab with every field the snapshot carries.
RetailSaleTab codecFullTab()
{
    // The records applied to this tab further down carry slot 3 as well.
    RetailSaleTab tab(3);
    CartLine plain = codecLine(QStringLiteral("sku-a"), 2);
    plain.lotId = QStringLiteral("lot-1");
    // The fraction is deliberate: rounding gives 20000, where cutting it off would give 19999, so
    // the checks can tell the two apart.
    plain.priceOverride = 19999.6;
    plain.note = QStringLiteral("Gói quà");
    // The second line has a combo and a voucher but no lot, override or note, so between them the
    // two lines show each optional key both present and absent.
    CartLine combo = codecLine(QStringLiteral("sku-b"), 4);
    combo.voucherId = QStringLiteral("v-1");
    // The part after "#" matters to the preview: items keep the whole id, while the list of
    // selected combos holds only "v-combo".
    combo.comboId = QStringLiteral("v-combo#1");
    combo.comboName = QStringLiteral("Combo 2 món");
    combo.comboPer = 2;
    tab.lines = {plain, combo};
    RetailCustomer c;
    c.id = QStringLiteral("c-1");
    c.name = QStringLiteral("Chị Mai");
    c.phone = QStringLiteral("0901234567");
    tab.customer = c;
    tab.orderVoucherId = QStringLiteral("v-giam10");
    // This one rounds down to 10000, the opposite direction to the price override above, so
    // rounding up would fail the checks.
    tab.manualDiscount = 10000.4;
    tab.note = QStringLiteral("Giao chiều");
    tab.origin = QStringLiteral("catalogue");
    tab.deviceName = QStringLiteral("Kiosk 1");
    // Set to true so that the false expected in the snapshot shows the request being dropped, not
    // a default passing through.
    tab.payRequested = true;
    tab.payMethod = QStringLiteral("cash");
    tab.version = 5;
    // No other value in this tab contains these digits, so searching the dumped snapshot for them
    // is a real test that the PIN stays out.
    tab.securityPin = QStringLiteral("8642");
    return tab;
}

} // namespace

// QTest runs each private slot as a test of its own. A slot ending in _data fills a table, and the
// slot of the same name then runs once per row. The class holds no state and needs no order: each
// test builds its tabs and records afresh from the two helpers above or from JSON text.
class TestRetailCartCodec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theSnapshotKeepsItsKeysAndLeavesThePinAndThePayRequestOut()
    {
        const Json snap = RCC::snapshot(codecFullTab());
        // The lists are compared in order, so moving a key fails as surely as losing one. Slot,
        // device and version are not part of a snapshot; the round trip below has to add them
        // before it has a full record.
        QCOMPARE(testjson::keysOf(snap), QStringList({"lines", "customer", "order_voucher_id", "manual_discount", "note", "origin",
                                            "device_name", "pay_requested", "pay_method"}));
        // A request to pay came from the sender; saving it back would ask every till again.
        QCOMPARE(snap["pay_requested"], Json(false));
        QCOMPARE(snap["manual_discount"], Json(10000));
        QVERIFY(snap.dump().find("8642") == std::string::npos);
        const Json plain = snap["lines"][0];
        // lot_id and voucher_id are written even when unset, as null. price_override, note and the
        // combo keys appear only on a line that has them, as comparing this list with the combo
        // line's shows.
        QCOMPARE(testjson::keysOf(plain), QStringList({"sku", "qty", "lot_id", "voucher_id", "price_override", "note"}));
        QCOMPARE(plain["price_override"], Json(20000));
        QCOMPARE(plain["voucher_id"], Json(nullptr));
        QCOMPARE(testjson::keysOf(plain["sku"]).first(), QStringLiteral("id"));
        QCOMPARE(plain["sku"]["vat_rate"], Json(8));
        const Json combo = snap["lines"][1];
        QCOMPARE(testjson::keysOf(combo), QStringList({"sku", "qty", "lot_id", "voucher_id", "combo_id", "combo_name", "combo_per"}));
        QCOMPARE(combo["lot_id"], Json(nullptr));
        QCOMPARE(combo["combo_per"], Json(2));
        QCOMPARE(snap["customer"]["name"], Json("Chị Mai"));
    }

    void aSnapshotReadBackRebuildsTheSameTab()
    {
        const RetailSaleTab sent = codecFullTab();
        Json record = RCC::snapshot(sent);
        // These three keys turn the snapshot into a record. Version 6 differs from the sender's 5,
        // so finding 6 in the received tab proves it came from the record.
        record["slot"] = 3;
        record["device"] = "rt-b";
        record["version"] = 6;
        RetailSaleTab received(3);
        RCC::applyRecord(received, RCC::readRecord(record));
        QCOMPARE(received.version, 6);
        // The override travels rounded; everything else as it was.
        QCOMPARE(received.lines[0].priceOverride, std::optional<double>(20000));
        QCOMPARE(received.lines[0].sku.vatRate.toDouble(), 8.0);
        QCOMPARE(received.customer->name, QStringLiteral("Chị Mai"));
        // The expected tab is the sent one with the three values a snapshot alters. Comparing
        // through snapshot covers the carried fields in one go, but it hides whatever snapshot
        // drops or rounds, which is why version and override are checked directly above.
        RetailSaleTab expected = sent;
        expected.lines[0].priceOverride = 20000;
        expected.manualDiscount = 10000;
        expected.payRequested = false;
        QCOMPARE(RCC::snapshot(received), RCC::snapshot(expected));
    }

    // After the full row, each row bends one part of a record, and the other columns hold what a
    // missing key reads as: slot 0, no device, not cleared, no lines, no version, origin "staff",
    // no request to pay and nobody present.
    void aRecordIsReadTolerantly_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<qint64>("slot");
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<QList<qint64>>("qtys");
        QTest::addColumn<qint64>("version");  // -1: none, the tab keeps its own
        QTest::addColumn<QString>("origin");
        QTest::addColumn<bool>("payRequested");
        QTest::addColumn<QStringList>("active");

        // A table cell must have exactly its column's type, hence this typed empty list and the
        // qint64 casts in the rows. Plain string literals are the exception: QTest stores them as
        // QString.
        const QList<qint64> none;
        QTest::newRow("full") << R"({"slot":2,"device":"rtA","version":4,"lines":[{"sku":{"id":"a"},"qty":3}],
                                     "origin":"catalogue","pay_requested":true,
                                     "active_devices":[{"device":"rtA"},{"device":"rtB"}]})"
                              << qint64(2) << "rtA" << false << QList<qint64>{3} << qint64(4) << "catalogue" << true
                              << QStringList{"rtA", "rtB"};
        QTest::newRow("slot missing is 0") << R"({"device":"rtA"})" << qint64(0) << "rtA" << false << none << qint64(-1)
                                           << "staff" << false << QStringList{};
        // Numbers are read leniently, so the text "7" becomes 7. The flags below are not: only a
        // JSON true counts there.
        QTest::newRow("slot as text") << R"({"slot":"7"})" << qint64(7) << "" << false << none << qint64(-1) << "staff"
                                      << false << QStringList{};
        // A negative slot comes through as it is; readRecord neither clamps nor rejects it, so a
        // range check is up to the caller.
        QTest::newRow("negative slot") << R"({"slot":-2})" << qint64(-2) << "" << false << none << qint64(-1) << "staff"
                                       << false << QStringList{};
        QTest::newRow("cleared true") << R"({"slot":1,"cleared":true})" << qint64(1) << "" << true << none << qint64(-1)
                                      << "staff" << false << QStringList{};
        // Reading this text as true would empty a tab that still has goods in it, so anything but
        // a real true leaves the lines to decide.
        QTest::newRow("cleared as text is no clearing") << R"({"slot":1,"cleared":"true"})" << qint64(1) << "" << false
                                                        << none << qint64(-1) << "staff" << false << QStringList{};
        QTest::newRow("cleared 1 is no clearing") << R"({"slot":1,"cleared":1})" << qint64(1) << "" << false << none
                                                  << qint64(-1) << "staff" << false << QStringList{};
        QTest::newRow("version null keeps") << R"({"slot":1,"version":null})" << qint64(1) << "" << false << none
                                            << qint64(-1) << "staff" << false << QStringList{};
        // Zero is a version like any other and must stay distinct from none, which is why the
        // record holds an optional and the table uses -1 for its absence.
        QTest::newRow("version 0") << R"({"slot":1,"version":0})" << qint64(1) << "" << false << none << qint64(0)
                                   << "staff" << false << QStringList{};
        QTest::newRow("qty missing is 1, null is 1") << R"({"slot":1,"lines":[{"sku":{"id":"a"}},{"sku":{"id":"b"},"qty":null}]})"
                                                    << qint64(1) << "" << false << QList<qint64>{1, 1} << qint64(-1)
                                                    << "staff" << false << QStringList{};
        // Of the five entries, the number, the text, the one without a sku and the one whose sku
        // is not an object are dropped one by one. The last survives with its quantity "5" read as
        // 5, so one bad entry does not cost the whole cart.
        QTest::newRow("bad entries skipped") << R"({"slot":1,"lines":[1,"x",{"qty":2},{"sku":"a","qty":2},{"sku":{"id":"c"},"qty":"5"}]})"
                                             << qint64(1) << "" << false << QList<qint64>{5} << qint64(-1) << "staff"
                                             << false << QStringList{};
        QTest::newRow("lines not a list") << R"({"slot":1,"lines":{"sku":{"id":"a"}}})" << qint64(1) << "" << false
                                          << none << qint64(-1) << "staff" << false << QStringList{};
        QTest::newRow("pay requested as text is not") << R"({"slot":1,"pay_requested":"true"})" << qint64(1) << ""
                                                      << false << none << qint64(-1) << "staff" << false << QStringList{};
        // The empty name, the bare text and the entry without a device key are dropped; the number
        // 7 is kept as the text "7". The order of the rest is unchanged.
        QTest::newRow("odd presence entries") << R"({"slot":1,"active_devices":[{"device":"rtA"},{"device":""},"rtB",{"id":"x"},{"device":7}]})"
                                              << qint64(1) << "" << false << none << qint64(-1) << "staff" << false
                                              << QStringList{"rtA", "7"};
        // The slot inside the list is not looked at: the result is the same as for an empty
        // object, with no exception thrown.
        QTest::newRow("not an object") << R"([{"slot":2}])" << qint64(0) << "" << false << none << qint64(-1) << "staff"
                                       << false << QStringList{};
    }
    void aRecordIsReadTolerantly()
    {
        QFETCH(QString, record);
        QFETCH(qint64, slot);
        QFETCH(QString, device);
        QFETCH(bool, cleared);
        QFETCH(QList<qint64>, qtys);
        QFETCH(qint64, version);
        QFETCH(QString, origin);
        QFETCH(bool, payRequested);
        QFETCH(QStringList, active);
        // With exceptions off, bad JSON gives a discarded value, so a typing mistake in a row
        // fails at the check below instead of throwing.
        const Json parsed = Json::parse(record.toStdString(), nullptr, false);
        QVERIFY(!parsed.is_discarded());
        const RCC::CartRecord read = RCC::readRecord(parsed);
        QCOMPARE(read.slot, slot);
        QCOMPARE(read.device, device);
        QCOMPARE(read.cleared, cleared);
        QList<qint64> readQtys;
        for (const CartLine &l : read.lines)
            readQtys << l.qty;
        QCOMPARE(readQtys, qtys);
        // Maps a record without a version onto the table's -1.
        QCOMPARE(read.version.value_or(-1), version);
        QCOMPARE(read.origin, origin);
        QCOMPARE(read.payRequested, payRequested);
        QCOMPARE(read.activeDevices, active);
    }

    void aLineReadsEmptyIdsAsNoneAndKeepsItsPrice()
    {
        // The fraction survives reading: rounding belongs to writing, in the snapshot and the
        // preview. Ids behave differently from the note, since an empty id means none just as null
        // does.
        const auto line = RCC::readLine(testjson::js(R"({"sku":{"id":"a","price":10000},"lot_id":"","voucher_id":null,"combo_id":"",
                                         "combo_name":null,"price_override":12345.6,"note":""})"));
        // QVERIFY leaves the function on failure, so the dereferences below are reached only with
        // a line in hand.
        QVERIFY(line);
        QVERIFY(!line->lotId && !line->voucherId && !line->comboId && !line->comboName);
        QVERIFY(!line->isCombo());
        QCOMPARE(line->comboPer, 0);
        QCOMPARE(line->priceOverride, std::optional<double>(12345.6));
        // An empty note is a note; a missing one is none.
        QCOMPARE(line->note, std::optional<QString>(QString()));
        QVERIFY(!RCC::readLine(testjson::js(R"({"sku":{"id":"a"}})"))->note);
    }

    void aRecordReplacesTheContentButNotThePinNorTheReturn()
    {
        // Starting from a full tab gives every field that the short record leaves out a value to
        // lose.
        RetailSaleTab tab = codecFullTab();
        tab.returnOfOrderId = QStringLiteral("ord-9");
        RCC::applyRecord(tab, RCC::readRecord(testjson::js(R"({"slot":3,"lines":[{"sku":{"id":"z"},"qty":1}],"note":"mới"})")));
        QCOMPARE(tab.lines.size(), 1);
        QCOMPARE(tab.lines[0].sku.id, QStringLiteral("z"));
        // A key missing from the record resets its field; it does not mean "unchanged". Version is
        // the exception, so a record must carry the whole content of the tab, not just what
        // changed.
        QVERIFY(!tab.customer && !tab.orderVoucherId);
        QCOMPARE(tab.manualDiscount, 0.0);
        QCOMPARE(tab.note, QStringLiteral("mới"));
        QCOMPARE(tab.origin, QStringLiteral("staff"));
        QVERIFY(!tab.payRequested);
        QVERIFY(tab.activeDevices.isEmpty());
        QCOMPARE(tab.version, 5);  // the record had none
        QCOMPARE(tab.securityPin, std::optional<QString>(QStringLiteral("8642")));
        QCOMPARE(tab.returnOfOrderId, std::optional<QString>(QStringLiteral("ord-9")));
    }

    void aClearingEmptiesTheTabAndKeepsItsVersionAndDevices()
    {
        RetailSaleTab tab = codecFullTab();
        // The full tab has no devices listed, so one is added to show that clearing keeps it.
        // Applying a record without active_devices empties the list instead.
        tab.activeDevices = {QStringLiteral("rtA")};
        RCC::clearTab(tab);
        QVERIFY(tab.lines.isEmpty() && !tab.customer && !tab.orderVoucherId);
        QCOMPARE(tab.manualDiscount, 0.0);
        QVERIFY(tab.note.isEmpty() && tab.deviceName.isEmpty() && tab.payMethod.isEmpty());
        QCOMPARE(tab.origin, QStringLiteral("staff"));
        QVERIFY(!tab.payRequested);
        QCOMPARE(tab.version, 5);
        QCOMPARE(tab.activeDevices, QStringList{QStringLiteral("rtA")});
    }

    void theOfflineCopyKeepsOnlyTabsWithSomethingInThem()
    {
        RetailSaleTab withLine(1);
        withLine.lines = {codecLine(QStringLiteral("a"), 1)};
        RetailSaleTab empty(2);
        // A note and a discount alone do not count as content, so this tab must be left out.
        empty.note = QStringLiteral("chỉ có ghi chú");
        empty.manualDiscount = 5000;
        RetailSaleTab withCustomer(3);
        // A customer with no id or name is enough: what counts is that one is set, not what it
        // holds.
        withCustomer.customer = RetailCustomer();
        RetailSaleTab withVoucher(4);
        withVoucher.orderVoucherId = QStringLiteral("v-giam10");
        const Json copy = RCC::offlineCopy({withLine, empty, withCustomer, withVoucher}, QStringLiteral("rt1"));
        QCOMPARE(copy.size(), std::size_t(3));
        QList<qint64> slotNumbers;
        for (const Json &entry : copy)
            slotNumbers << entry["slot"].get<qint64>();
        // Entries keep the tabs' order and their own slot numbers. Slot 2 is left out and the
        // later ones are not renumbered, so an entry's position says nothing about its slot.
        QCOMPARE(slotNumbers, QList<qint64>({1, 3, 4}));
        QCOMPARE(testjson::keysOf(copy[0]).mid(0, 3), QStringList({"slot", "device", "lines"}));
        QCOMPARE(copy[0]["device"], Json("rt1"));
        // The version it was made from comes back with it; who else looked does not.
        QCOMPARE(copy[0]["version"], Json(0));
        QVERIFY(!copy[0].contains("active_devices") && !copy[0].contains("unsaved"));
        QVERIFY(RCC::offlineCopy({empty}, QStringLiteral("rt1")).empty());
        // A tab whose change is not on the server keeps the server's copy it was made from.
        RCC::OfflineState pending;
        // Both the unsaved set and the bases go by slot number, not by position: 3 marks the
        // second entry of the copy made below.
        pending.unsaved = {3};
        pending.bases.insert(3, RCC::snapshot(RetailSaleTab(3)));
        const Json marked = RCC::offlineCopy({withLine, withCustomer}, QStringLiteral("rt1"), pending);
        QVERIFY(!marked[0].contains("unsaved"));
        QCOMPARE(marked[1]["unsaved"], Json(true));
        QCOMPARE(marked[1]["base"], RCC::snapshot(RetailSaleTab(3)));
        // The text is pinned because a copy stored under one key is not found under another.
        QCOMPARE(RCC::offlineKey(QStringLiteral("sala")), QStringLiteral("retail_offline_carts_v1_sala"));
    }

    // "sku×qty" lines, then the note: the three copies of a merge and what comes out.
    void aMergeKeepsThisTillsChangesOnTheServersCopy_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("merged");
        // The server's lines come first, in its order, and lines new here are added after them.
        QTest::newRow("a scan here, another line there") << "a×1" << "a×1,b×1" << "a×1,c×2" << "a×1,c×2,b×1";
        // Quantities merge by difference, not by taking one side: here 1 became 2, a change of +1,
        // and the server's 3 plus 1 gives 4.
        QTest::newRow("the same product scanned on both") << "a×1" << "a×2" << "a×3" << "a×4";
        // The same +1 lands on a line the server no longer has, counted as 0, so the result is 1
        // and not the 2 seen here.
        QTest::newRow("removed there, scanned again here") << "a×1" << "a×2" << "" << "a×1";
        // Removing the line here is a change of -1, so the server's 3 becomes 2. The line
        // disappears only if nothing is left of it.
        QTest::newRow("removed here, changed there") << "a×1,b×1" << "b×1" << "a×3,b×1" << "a×2,b×1";
        QTest::newRow("nothing changed here") << "a×1" << "a×1" << "c×1" << "c×1";
        // a×2 is unchanged since the base, so it does not come back after the clearing; only the
        // newly added b×1 is carried over.
        QTest::newRow("the server's copy was paid and cleared") << "a×2" << "a×2,b×1" << "" << "b×1";
        QTest::newRow("a new tab here onto a new tab there") << "" << "a×1" << "b×1" << "b×1,a×1";
        // The bar separates the lines from the note. A note that differs from the base wins here;
        // the next row shows that an unchanged one gives way to the server's.
        QTest::newRow("the note changed here, a line there") << "a×1|" << "a×1|gói quà" << "a×1,b×1|" << "a×1,b×1|gói quà";
        QTest::newRow("the note changed there only") << "a×1|" << "a×2|" << "a×1|giao chiều" << "a×2|giao chiều";
    }
    void aMergeKeepsThisTillsChangesOnTheServersCopy()
    {
        QFETCH(QString, base);
        QFETCH(QString, local);
        QFETCH(QString, server);
        QFETCH(QString, merged);
        const auto tabOf = [](const QString &text) {
            RetailSaleTab tab(1);
            const QStringList parts = text.split(u'|');
            // Skipping empty parts turns "" into a tab without lines. Otherwise the split would
            // yield one empty text, and at(1) below would be out of range.
            for (const QString &line : parts.first().split(u',', Qt::SkipEmptyParts)) {
                const QStringList skuQty = line.split(QStringLiteral("×"));
                tab.lines.append(codecLine(skuQty.at(0), skuQty.at(1).toLongLong()));
            }
            // value() gives an empty note when the text has no bar, where at(1) would be out of
            // range.
            tab.note = parts.value(1);
            return RCC::snapshot(tab);
        };
        // The merge takes three snapshots and must return something readRecord accepts, so its
        // result can be applied like any other record.
        const RCC::CartRecord out = RCC::readRecord(RCC::mergeOnto(tabOf(base), tabOf(local), tabOf(server)));
        QStringList lines;
        for (const CartLine &l : out.lines)
            lines << l.sku.id + QStringLiteral("×") + QString::number(l.qty);
        QString text = lines.join(u',');
        // Rows without a bar compare lines only and say nothing about the note.
        if (merged.contains(u'|'))
            text += u'|' + out.note;
        QCOMPARE(text, merged);
    }

    void thePreviewAsksForTheLinesTheVouchersAndTheCombos()
    {
        const Json body = RCC::previewBody(codecFullTab());
        QCOMPARE(testjson::keysOf(body), QStringList({"items", "order_voucher_id", "customer", "selected_combos"}));
        // An item is the snapshot's line with the sku object reduced to its id; the keys after it
        // follow the same present-or-null rules. The tab's note and manual discount are not part
        // of the request.
        QCOMPARE(testjson::keysOf(body["items"][0]), QStringList({"sku_id", "qty", "lot_id", "voucher_id", "price_override", "note"}));
        QCOMPARE(testjson::keysOf(body["items"][1]), QStringList({"sku_id", "qty", "lot_id", "voucher_id", "combo_id", "combo_per"}));
        QCOMPARE(body["items"][1]["combo_id"], Json("v-combo#1"));
        QCOMPARE(body["items"][1]["combo_per"], Json(2));
        QCOMPARE(body["items"][0]["price_override"], Json(20000));
        QCOMPARE(body["order_voucher_id"], Json("v-giam10"));
        // Cut at the "#", unlike the item's combo_id, which keeps "#1".
        QCOMPARE(body["selected_combos"], testjson::js(R"(["v-combo"])"));
    }

    // Either sign is enough: status 409 whatever the code, or the exact code whatever the status.
    void onlyAnOutdatedVersionIsAConflict_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("conflict");
        QTest::newRow("409") << 409 << "" << true;
        QTest::newRow("409 with the code") << 409 << "CART_VERSION_CONFLICT" << true;
        QTest::newRow("the code alone") << 400 << "CART_VERSION_CONFLICT" << true;
        QTest::newRow("server error") << 500 << "" << false;
        QTest::newRow("validation") << 400 << "" << false;
        QTest::newRow("unprocessable") << 422 << "" << false;
        // Status 0 stands for no answer at all, which says nothing about the version on the
        // server.
        QTest::newRow("time-out or no network") << 0 << "" << false;
        // The code is matched whole, so sharing the ending VERSION_CONFLICT is not enough.
        QTest::newRow("another code") << 400 << "ORDER_VERSION_CONFLICT" << false;
    }
    void onlyAnOutdatedVersionIsAConflict()
    {
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(bool, conflict);
        QCOMPARE(RCC::isVersionConflict(status, code), conflict);
    }
};

// Runs on a QCoreApplication, so no display is needed. The .moc include after it is required
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestRetailCartCodec)
#include "tst_retail_cart_codec.moc"
