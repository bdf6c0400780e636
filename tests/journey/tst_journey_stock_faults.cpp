// ctest-label: journey
// ctest-env: TZ=Asia/Ho_Chi_Minh
// The shop's stock when the network fails the storekeeper, in the real application: a receipt's
// completion answered 500 and pressed again; a transfer whose reply is lost after the server moved
// the goods, saved again; a kitchen receipt of 40 whose reply is lost, corrected to 45 and pressed
// again; a stocktake balanced while the reply is lost, and balanced again by a second device. Each is
// recorded once: one receipt received, one transfer, 45 into the kitchen, one balance, and the stock
// moved once. Each step leaves build/journey/stock-faults-NN-<step>.png.
#include "journey_app.h"
#include "stock_steps.h"

#include <QtTest/QTest>

using journey::JourneyApp;

namespace {

int stockFaultCountOf(const Json &list, const char *key, const std::string &value)
{
    int n = 0;
    for (const Json &row : list)
        n += row.value(key, std::string()) == value;
    return n;
}

} // namespace

class TestJourneyStockFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachRecordedOnce()
    {
        sandbox::reset();
        JourneyApp app(QStringLiteral("stock-faults-"), QSize(1366, 768));
        QVERIFY(app.started());
        QVERIFY(journey::signIn(app, stock::kKeeper, stock::kKeeperPin));

        // A receipt of 5 bags of candy; its completion is answered 500 once, then pressed again.
        QVERIFY(stock::openModule(app, "purchase", "purchaseScreen"));
        QVERIFY(app.tap(QStringLiteral("createButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("purchaseDocFormPage")), 10000);
        QVERIFY(app.type(QStringLiteral("kvItemSearchBox"), QStringLiteral("BK-KD400")));
        // Enter takes the code from the form's items, which load as the form opens: the candy listed
        // under the box shows they are there.
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("kvItemResult_0"))
                                     && app.prop(QStringLiteral("kvItemResult_0"), "code").toString() == QStringLiteral("BK-KD400"),
                                 10000);
        QTest::keyClick(app.window(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("qty_0")), 10000);
        QVERIFY(app.type(QStringLiteral("qty_0"), QStringLiteral("5")));
        QVERIFY(stock::chooseFirstSupplier(app));
        QVERIFY(app.type(QStringLiteral("invoiceNo"), QStringLiteral("HD-500")));
        // Kept as a draft first, then completed from the list, where the 500 comes.
        QVERIFY(app.tap(QStringLiteral("kvMetaSaveTemp")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("purchaseDocFormPage")), 15000);
        QString draft;
        {
            const Json receipts = stock::purchaseReceipts()["orders"];
            for (const Json &doc : receipts) {
                if (doc.value("invoice_no", std::string()) == "HD-500")
                    draft = qstr(doc.value("id", std::string()));
            }
        }
        QVERIFY(!draft.isEmpty());
        const QString completePath = QStringLiteral("/api/purchase/%1/complete").arg(draft);
        sandbox::script({{"method", "POST"}, {"path", completePath.toStdString()}, {"status", 500},
                         {"body", {{"error", "Máy chủ đang bận"}}}});
        const double candy = stock::stockOf(QStringLiteral("Kẹo dừa Bến Tre 400g"));
        QVERIFY(app.tap(QStringLiteral("docRowTap_") + draft));
        QVERIFY(app.tap(QStringLiteral("action_complete")));
        QTRY_COMPARE_WITH_TIMEOUT(sandbox::logged("POST", completePath).size(), qsizetype(1), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(app.toastShown(QStringLiteral("Máy chủ đang bận")), 10000);
        QCOMPARE(stock::stockOf(QStringLiteral("Kẹo dừa Bến Tre 400g")), candy);
        QVERIFY(app.shot(QStringLiteral("complete-refused")));
        QVERIFY(app.tap(QStringLiteral("action_complete")));
        QTRY_COMPARE_WITH_TIMEOUT(sandbox::logged("POST", completePath).size(), qsizetype(2), 10000);
        const auto received = [&] {
            const Json receipts = stock::purchaseReceipts()["orders"];
            int n = 0;
            for (const Json &doc : receipts)
                n += doc.value("invoice_no", std::string()) == "HD-500" && doc.value("status", std::string()) == "received";
            return n;
        };
        QTRY_COMPARE_WITH_TIMEOUT(received(), 1, 10000);
        {
            const Json receipts = stock::purchaseReceipts()["orders"];
            QCOMPARE(stockFaultCountOf(receipts, "invoice_no", "HD-500"), 1);
        }
        QCOMPARE(stock::stockOf(QStringLiteral("Kẹo dừa Bến Tre 400g")), candy + 5);
        QVERIFY(app.shot(QStringLiteral("completed-once")));

        // A transfer of 10 bottles to the grocery store whose reply is lost after the server moved
        // them: the form says it does not know, and the second press sends the same document again.
        QVERIFY(stock::toLauncher(app));
        QVERIFY(stock::openModule(app, "warehouse", "warehouseScreen"));
        QVERIFY(app.tap(QStringLiteral("featureTab_transfer")));
        QVERIFY(app.tap(QStringLiteral("docNewButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("warehouseDocForm")), 10000);
        QVERIFY(stock::chooseIn(app, QStringLiteral("docFormSourceBox"), QStringLiteral("docFormSourceOption_"), "name",
                                QStringLiteral("Kho Sala")));
        QVERIFY(stock::chooseIn(app, QStringLiteral("docFormTargetBox"), QStringLiteral("docFormTargetOption_"), "name",
                                QStringLiteral("Kho tạp hóa Sala")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.shown(QStringLiteral("docFormLoading")), 10000);
        QVERIFY(app.type(QStringLiteral("kvItemSearchBox"), QStringLiteral("DU-LAVIE500")));
        QTest::keyClick(app.window(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("docFormQty_0")), 10000);
        QVERIFY(app.type(QStringLiteral("docFormQty_0"), QStringLiteral("10")));
        const QString water = QStringLiteral("Nước suối Lavie 500ml");
        const double waterHere = stock::stockOf(water);
        const size_t transfersBefore = stock::stockDocuments(QStringLiteral("transfer")).size();
        const QString transferPath = QStringLiteral("/api/warehouse/transfer");
        sandbox::script({{"method", "POST"}, {"path", transferPath.toStdString()}, {"drop_reply", true}});
        QVERIFY(app.tap(QStringLiteral("kvMetaComplete")));
        QTRY_VERIFY_WITH_TIMEOUT(app.textShown(QStringLiteral("Chưa rõ phiếu đã lưu chưa: bấm lại để gửi lại đúng phiếu này.")), 20000);
        QVERIFY(app.shown(QStringLiteral("warehouseDocForm")));
        QCOMPARE(stock::stockOf(water), waterHere - 10);
        QVERIFY(app.shot(QStringLiteral("transfer-reply-lost")));
        QVERIFY(app.tap(QStringLiteral("kvMetaComplete")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("warehouseDocForm")), 15000);
        {
            const auto sent = sandbox::logged("POST", transferPath);
            QCOMPARE(sent.size(), qsizetype(2));
            QCOMPARE(stock::stockDocuments(QStringLiteral("transfer")).size(), transfersBefore + 1);
        }
        QCOMPARE(stock::stockOf(water), waterHere - 10);
        QCOMPARE(stock::stockOf(water, QStringLiteral("wh-sala-tap-hoa")), 10.0);
        QVERIFY(app.shot(QStringLiteral("transferred-once")));

        // A kitchen receipt of 40 whose reply is lost after the server took it, corrected to 45 in the
        // same dialog and pressed again: the receipt of 40 is sent again under its key, then only the 5
        // still missing; the kitchen moves by 45, not 85, and the storekeeper is told so.
        const auto kitchenTotal = [] {
            double total = 0;
            for (const Json &row : stock::keeperCall("GET", QStringLiteral("/api/inventory?warehouse_id=wh-sala-bep")))
                total += row.value("stock", 0.0);
            return total;
        };
        QVERIFY(app.tap(QStringLiteral("featureTab_stock")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("stockCount")), 10000);
        const QString salaCount = app.textOf(QStringLiteral("stockCount"));
        QVERIFY(app.tap(QStringLiteral("warehousePill_wh-sala-bep")));
        // The kitchen's rows are listed (ingredients, which are received by hand).
        QTRY_VERIFY_WITH_TIMEOUT(app.textOf(QStringLiteral("stockCount")) != salaCount, 10000);
        QVERIFY(app.tap(QStringLiteral("stockRowTap")));
        QVERIFY(app.tap(QStringLiteral("skuReceive")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("moveDialog")), 10000);
        const double kitchenBefore = kitchenTotal();
        const QString receivePath = QStringLiteral("/api/warehouse/receive");
        sandbox::script({{"method", "POST"}, {"path", receivePath.toStdString()}, {"drop_reply", true}});
        QVERIFY(app.type(QStringLiteral("moveQty"), QStringLiteral("40")));
        QVERIFY(app.tap(QStringLiteral("moveConfirm")));
        QTRY_VERIFY_WITH_TIMEOUT(app.textShown(QStringLiteral("Chưa rõ máy chủ đã ghi nhận chưa")), 20000);
        QVERIFY(app.shot(QStringLiteral("receipt-reply-lost")));
        QVERIFY(app.type(QStringLiteral("moveQty"), QStringLiteral("45")));
        QVERIFY(app.tap(QStringLiteral("moveConfirm")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("moveDialog")), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(app.textShown(QStringLiteral("Lần bấm trước đã nhập 40")), 10000);
        QCOMPARE(kitchenTotal(), kitchenBefore + 45);
        {
            const auto sent = sandbox::logged("POST", receivePath);
            QCOMPARE(sent.size(), qsizetype(3));
            QCOMPARE(sent.at(1)["headers"]["idempotency-key"], sent.at(0)["headers"]["idempotency-key"]);
            QCOMPARE(sandbox::bodyOf(sent.at(2))["qty"], Json(5));
        }
        QVERIFY(app.shot(QStringLiteral("receipt-topped-up")));

        // A count of the aluminium filters (40 on the books, 37 on the shelf), balanced while the
        // reply is lost; then a second device balances the same count.
        const Json count = stock::keeperCall("POST", QStringLiteral("/api/warehouse/stocktakes"),
                                              {{"warehouse_id", "wh-sala"}, {"note", "Quầy phin"},
                                               {"lines", {{{"stock_type", "sku"}, {"item_id", "sku-phin-nhom"}, {"counted_qty", 37}}}}},
                                              QByteArrayLiteral("journey-count-phin"));
        QVERIFY2(count.is_object() && count.contains("code"), count.dump().c_str());
        const QString code = qstr(count["code"].get<std::string>());
        const QString id = qstr(count["id"].get<std::string>());
        const QString movesPath = QStringLiteral("/api/movements?warehouse_id=wh-sala&item_id=sku-phin-nhom");
        const int countedBefore = stockFaultCountOf(stock::keeperCall("GET", movesPath), "type", "stocktake");
        QVERIFY(app.tap(QStringLiteral("featureTab_stocktake")));
        QVERIFY(app.tap(QStringLiteral("stocktakeRow_") + code));
        QVERIFY(app.tap(QStringLiteral("stocktakeApprove")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("confirmDialog")), 10000);
        const QString approvePath = QStringLiteral("/api/warehouse/stocktakes/%1/approve").arg(id);
        sandbox::script({{"method", "POST"}, {"path", approvePath.toStdString()}, {"drop_reply", true}});
        QVERIFY(app.tap(QStringLiteral("confirmButton")));
        QTRY_COMPARE_WITH_TIMEOUT(sandbox::logged("POST", approvePath).size(), qsizetype(1), 10000);
        // The page reads the list back: the count shows balanced, with nothing left to press.
        QTRY_VERIFY_WITH_TIMEOUT(!app.shown(QStringLiteral("stocktakeApprove")), 20000);
        QVERIFY(app.shot(QStringLiteral("balance-reply-lost")));
        const QString filters = QStringLiteral("Phin nhôm pha cà phê");
        QCOMPARE(stock::stockOf(filters), 37.0);
        // The second device decided on the count as it read it, before the first balance landed.
        const Json again = stock::keeperCall("POST", approvePath, {{"version", count["version"]}},
                                             QByteArrayLiteral("journey-count-phin-device-2"));
        QVERIFY2(again.is_object() && again.contains("error"), again.dump().c_str());
        QCOMPARE(stock::stockOf(filters), 37.0);
        {
            const Json all = stock::stocktakes();
            int approved = 0;
            for (const Json &st : all)
                approved += st.value("code", std::string()) == code.toStdString() && st.value("status", std::string()) == "approved";
            QCOMPARE(approved, 1);
            QCOMPARE(stockFaultCountOf(stock::keeperCall("GET", movesPath), "type", "stocktake"), countedBefore + 1);
        }
        QCOMPARE(app.takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestJourneyStockFaults)
#include "tst_journey_stock_faults.moc"
