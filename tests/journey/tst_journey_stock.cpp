// ctest-label: journey
// ctest-env: TZ=Asia/Ho_Chi_Minh
// A shop's stock in the real application, from the supplier's van to the counter. Sala's storekeeper
// receives a delivery from the supplier's spreadsheet (written by another program: headers under
// their other names, a carton by its pack barcode, a code of the supplier's own matched in the
// dialog, a product never stocked before created from its row with its price in the "Giá sỉ" book),
// completes it and pays part of it; moves cans from the grocery store to the counter's warehouse;
// counts stock by pasting from a spreadsheet (one product counted to 0, a batch) and balances; raises
// the new product's general price in the price book. The counter, a till of its own (a peer process)
// signed in as the cashier, shows the server's stock after each step, the new product among its own;
// it scans the new product at its new price and the product counted to 0 after its notice, which the
// server refuses, and sells the rest. Each step leaves
// build/journey/stock-keeper-NN-<step>.png or stock-till-NN-<step>.png and checks what the server holds.
#include "counter_steps.h"
#include "peer.h"
#include "stock_steps.h"
#include "utils/fmt.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "support/spreadsheet_fixture.h"

using journey::JourneyApp;
using journey::Peer;
using journey::PeerLink;

namespace {

const QString kShelfCandy = QStringLiteral("Kẹo dừa Bến Tre 400g");
const QString kShelfCola = QStringLiteral("Coca-Cola lon 330ml");
const QString kShelfOolong = QStringLiteral("Trà ô long Bảo Lộc 200g");
const QString kShelfCashews = QStringLiteral("Hạt điều rang muối 200g");
const QString kShelfRobusta = QStringLiteral("Cà phê hạt Robusta 250g");
const QString kShelfBiscuits = QStringLiteral("Bánh quy bơ Đan Mạch 300g");

// The products whose stock the counter is compared on after each step.
const QStringList &stockWatched()
{
    static const QStringList names{kShelfCandy, kShelfCola, kShelfOolong, kShelfCashews, kShelfBiscuits};
    return names;
}

// The line of the stock text a counter tile shows for this stock and unit.
QString stockTileText(double stock, const QString &unit)
{
    return QStringLiteral("Tồn: ") + Fmt::int0(stock) + u' ' + unit;
}

// The counter's search narrowed to this one product; its tile's stock line (empty when it does not
// narrow to it).
QString counterStockText(JourneyApp &till, const QString &name)
{
    if (till.prop(QStringLiteral("retailSearch"), "text").toString() != name && !till.type(QStringLiteral("retailSearch"), name))
        return {};
    QString text;
    (void)QTest::qWaitFor([&] {
        QQuickItem *first = till.find(QStringLiteral("skuTile_0"));
        if (!first || first->property("name").toString() != name || !till.shown(QStringLiteral("skuTile_0"))
            || till.shown(QStringLiteral("skuTile_1")))
            return false;
        text = first->property("stockText").toString();
        return true;
    }, 10000);
    return text;
}

// Every watched product the server holds shows the server's stock at the counter (the counter
// reloads on the server's stock events); the mismatches, empty when there are none.
QStringList counterMismatches(JourneyApp &till)
{
    QStringList wrong;
    for (const QString &name : stockWatched()) {
        const Json item = stock::itemNamed(name);
        if (!item.is_object())
            continue;
        const QString want = stockTileText(item.value("stock", 0.0), qstr(item.value("unit", std::string())));
        QString shown;
        if (!QTest::qWaitFor([&] { return (shown = counterStockText(till, name)) == want; }, 15000))
            wrong << QStringLiteral("%1: counter %2, server %3").arg(name, shown, want);
    }
    return wrong;
}

// A purchase receipt's line for this item name: "qty unit @cost".
QString receiptLine(const Json &doc, const QString &name)
{
    for (const Json &line : doc.value("lines", Json::array())) {
        if (qstr(line.value("item_name", line.value("name", std::string()))) == name)
            return QStringLiteral("%1 %2 @%3")
                .arg(line.value("qty", 0.0))
                .arg(qstr(line.value("unit", std::string())))
                .arg(line.value("unit_cost", 0.0));
    }
    return {};
}

// The counter's sale after the new price: the new biscuits scanned at the price book's price,
// then the cashews the count found gone, added only after the notice that the counter shows none.
void sellNewAndCountedOut(JourneyApp &till)
{
    const Json biscuits = stock::itemNamed(kShelfBiscuits);
    QVERIFY(biscuits.is_object());
    const double price = stock::generalPriceOf(qstr(biscuits["id"].get<std::string>()));
    QVERIFY(price > 0);
    QVERIFY(journey::scan(till, "8936099900018"));
    QTRY_COMPARE_WITH_TIMEOUT(journey::cartNames(till), QStringList{kShelfBiscuits}, 10000);
    QCOMPARE(till.textOf(QStringLiteral("cartLinePriceText_0")), Fmt::money(price));
    QVERIFY(till.shot(QStringLiteral("new-item-scanned")));

    QCOMPARE(stock::stockOf(kShelfCashews), 0.0);
    QVERIFY(journey::scan(till, "8936012300093"));
    QTRY_VERIFY_WITH_TIMEOUT(till.toastShown(kShelfCashews + QStringLiteral(": tồn hiển thị 0 — kiểm tra lại nếu cần")), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(journey::cartNames(till), (QStringList{kShelfBiscuits, kShelfCashews}), 10000);
    QVERIFY(till.shot(QStringLiteral("counted-out-warned")));

    // The server holds none either and refuses the bill, saying which product is short: nothing
    // is sold and the cart stays as it was.
    QVERIFY(till.tap(QStringLiteral("retailPayButton")));
    QTRY_VERIFY_WITH_TIMEOUT(till.shown(QStringLiteral("checkoutDialog")), 10000);
    QVERIFY(till.tap(QStringLiteral("method_cash")));
    QVERIFY(till.tap(QStringLiteral("checkoutConfirmButton")));
    QTRY_COMPARE_WITH_TIMEOUT(sandbox::logged("POST", QStringLiteral("/api/retail/checkout")).size(), qsizetype(1), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(till.textShown(kShelfCashews + QStringLiteral(" chỉ còn 0")), 10000);
    QVERIFY(till.shot(QStringLiteral("counted-out-refused")));
    QVERIFY(journey::ServerDay::read().orders().empty());
    QVERIFY(till.tap(QStringLiteral("checkoutCancelButton")));
    QTRY_VERIFY_WITH_TIMEOUT(!till.find(QStringLiteral("checkoutDialog")), 10000);
    QCOMPARE(journey::cartNames(till), (QStringList{kShelfBiscuits, kShelfCashews}));

    // The cashews off the bill, the biscuits paid in cash.
    QVERIFY(till.tap(QStringLiteral("cartLineRemove_1")));
    QTRY_COMPARE_WITH_TIMEOUT(journey::cartNames(till), QStringList{kShelfBiscuits}, 10000);
    QVERIFY(till.tap(QStringLiteral("retailPayButton")));
    QTRY_VERIFY_WITH_TIMEOUT(till.shown(QStringLiteral("checkoutDialog")), 10000);
    QVERIFY(till.tap(QStringLiteral("method_cash")));
    QVERIFY(till.shot(QStringLiteral("checkout")));
    QVERIFY(till.tap(QStringLiteral("checkoutConfirmButton")));
    QTRY_VERIFY_WITH_TIMEOUT(!till.find(QStringLiteral("checkoutDialog")), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(till.find(QStringLiteral("retailCartEmpty"))
                                 && JourneyApp::visibleChain(till.find(QStringLiteral("retailCartEmpty"))),
                             10000);
    QVERIFY(till.shot(QStringLiteral("paid")));
}

} // namespace

class TestJourneyStock : public QObject
{
    Q_OBJECT

    QTemporaryDir m_files;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        if (PeerLink::active())
            return;
        sandbox::reset();
        // Earlier in the week a case of cans went to the grocery store.
        const Json moved = stock::keeperCall("POST", QStringLiteral("/api/warehouse/transfer"),
                                              {{"from_warehouse_id", "wh-sala"}, {"to_warehouse_id", "wh-sala-tap-hoa"},
                                               {"note", "Để bên tạp hóa"},
                                               {"lines", {{{"stock_type", "sku"}, {"item_id", "sku-coca"}, {"qty", 24}}}}},
                                              QByteArrayLiteral("journey-stock-transfer-1"));
        QVERIFY2(moved.is_object() && moved.contains("id"), moved.dump().c_str());
    }

    void deliveryCountAndPriceReachTheCounter()
    {
        if (PeerLink::active())
            QSKIP("the stock journey's own run");
        Peer till(QStringLiteral("tst_journey_stock"), QStringLiteral("counterFollowsTheStock"));
        QVERIFY(till.started());

        JourneyApp app(QStringLiteral("stock-keeper-"), QSize(1366, 768));
        QVERIFY(app.started());
        QVERIFY(journey::signIn(app, stock::kKeeper, stock::kKeeperPin, true));

        // The delivery: the supplier's spreadsheet read into a new receipt for Kho Sala.
        QVERIFY(stock::openModule(app, "purchase", "purchaseScreen"));
        QVERIFY(app.tap(QStringLiteral("createButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("purchaseDocFormPage")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(app.prop(QStringLiteral("warehouseBox"), "displayText").toString(), QStringLiteral("Kho Sala"), 10000);
        const QString sheet = m_files.filePath(QStringLiteral("PhieuGiao.xlsx"));
        {
            QFile file(sheet);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(spreadsheetFixture(QStringLiteral("delivery")));
        }
        Machine::setFileDialogs(std::make_shared<stock::StockFilePicker>(sheet));
        QVERIFY(app.tap(QStringLiteral("importButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("line_3")), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(app.toastShown(QStringLiteral("Đã nạp 4 dòng — 3 dòng CHƯA KHỚP MÃ, bấm \"Khớp mã\" trên từng dòng")), 10000);
        // The candy by its code under "Mã hàng"; the carton's pack barcode, the supplier's own code and
        // the new biscuits wait for a match.
        QVERIFY(!app.shown(QStringLiteral("match_0")));
        QVERIFY(app.shown(QStringLiteral("match_1")) && app.shown(QStringLiteral("match_2")) && app.shown(QStringLiteral("match_3")));
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/documents/import-upload")).size(), qsizetype(1));
        QVERIFY(app.shot(QStringLiteral("delivery-imported")));

        // The carton: the dialog offers the cans by their name; bought by the case of 24.
        QVERIFY(app.tap(QStringLiteral("match_1")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("purchaseMatchDialog")), 10000);
        QString option = app.waitShownBy(QStringLiteral("matchOption_"), "label", QStringLiteral("DU-COCA330 — ") + kShelfCola);
        QVERIFY(!option.isEmpty());
        QVERIFY(app.shot(QStringLiteral("match-carton")));
        QVERIFY(app.tap(option));
        QVERIFY(app.tap(QStringLiteral("matchConfirm")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("purchaseMatchDialog")) && !app.shown(QStringLiteral("match_1")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(app.prop(QStringLiteral("unit_1"), "enabled").toBool(), 10000);
        // Its unit button steps through the can, the pack of six and the case.
        const auto unitShown = [&] {
            QQuickItem *button = app.find(QStringLiteral("unit_1"));
            auto *label = button ? button->property("contentItem").value<QQuickItem *>() : nullptr;
            return label ? label->property("text").toString() : QString();
        };
        for (int tap = 0; tap < 3 && !unitShown().startsWith(QStringLiteral("thùng")); ++tap) {
            const QString before = unitShown();
            QVERIFY(app.tap(QStringLiteral("unit_1")));
            // The lines are laid out anew on each change: wait for the new row's button.
            QTRY_VERIFY(!unitShown().isEmpty() && unitShown() != before);
        }
        QVERIFY2(unitShown().startsWith(QStringLiteral("thùng")), qPrintable(unitShown()));
        QVERIFY(app.type(QStringLiteral("cost_1"), QStringLiteral("150000")));

        // The supplier's own code for the oolong, matched to the shop's item.
        QVERIFY(app.tap(QStringLiteral("match_2")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("purchaseMatchDialog")), 10000);
        option = app.waitShownBy(QStringLiteral("matchOption_"), "label", QStringLiteral("TR-OL200 — ") + kShelfOolong);
        QVERIFY(!option.isEmpty());
        QVERIFY(app.tap(option));
        QVERIFY(app.tap(QStringLiteral("matchConfirm")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("purchaseMatchDialog")) && !app.shown(QStringLiteral("match_2")), 10000);

        // The biscuits: a new item made from the row, with its "Giá sỉ" price.
        QVERIFY(app.tap(QStringLiteral("match_3")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("purchaseMatchDialog")), 10000);
        option = app.waitShownBy(QStringLiteral("matchOption_"), "label", QStringLiteral("Tạo mặt hàng mới từ dòng Excel"));
        QVERIFY(!option.isEmpty());
        QVERIFY(app.tap(option));
        QVERIFY(app.shot(QStringLiteral("match-new-item")));
        QVERIFY(app.tap(QStringLiteral("matchConfirm")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("purchaseMatchDialog")) && !app.shown(QStringLiteral("match_3")), 10000);
        const Json biscuits = stock::itemNamed(kShelfBiscuits);
        QVERIFY2(biscuits.is_object(), stock::warehouseItems().dump().c_str());
        const QString biscuitsId = qstr(biscuits["id"].get<std::string>());
        QCOMPARE(qstr(biscuits.value("barcode", std::string())), QStringLiteral("8936099900018"));
        QCOMPARE(biscuits.value("price", 0.0), 95000.0);
        {
            const Json book = stock::keeperCall("GET", QStringLiteral("/api/warehouse/price-book?book_id=pb-si"));
            QVERIFY2(book.dump().find(biscuitsId.toStdString()) != std::string::npos && book.dump().find("85000") != std::string::npos,
                     book.dump().substr(0, 2000).c_str());
        }

        // From the supplier whose van it was, under its invoice number; completed.
        QVERIFY(stock::chooseFirstSupplier(app));
        QVERIFY(app.type(QStringLiteral("invoiceNo"), QStringLiteral("HD-0912")));
        QVERIFY(app.shot(QStringLiteral("delivery-matched")));
        const double candyBefore = stock::stockOf(kShelfCandy), colaBefore = stock::stockOf(kShelfCola), oolongBefore = stock::stockOf(kShelfOolong);
        QVERIFY(app.tap(QStringLiteral("kvMetaComplete")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("purchaseDocFormPage")), 15000);
        Json receipt;
        {
            const Json orders = stock::purchaseReceipts()["orders"];
            for (const Json &doc : orders) {
                if (doc.value("invoice_no", std::string()) == "HD-0912")
                    receipt = doc;
            }
        }
        QVERIFY2(receipt.is_object(), stock::purchaseReceipts().dump().substr(0, 3000).c_str());
        QCOMPARE(qstr(receipt.value("status", std::string())), QStringLiteral("received"));
        QCOMPARE(receiptLine(receipt, kShelfCandy), QStringLiteral("20 gói @25000"));
        QCOMPARE(receiptLine(receipt, kShelfCola), QStringLiteral("2 thùng @150000"));
        QCOMPARE(receiptLine(receipt, kShelfOolong), QStringLiteral("10 gói @78000"));
        QCOMPARE(receiptLine(receipt, kShelfBiscuits), QStringLiteral("12 hộp @60000"));
        QCOMPARE(receipt.value("total", 0.0), 20 * 25000.0 + 2 * 150000.0 + 10 * 78000.0 + 12 * 60000.0);
        QCOMPARE(stock::stockOf(kShelfCandy), candyBefore + 20);
        QCOMPARE(stock::stockOf(kShelfCola), colaBefore + 48);
        QCOMPARE(stock::stockOf(kShelfOolong), oolongBefore + 10);
        QCOMPARE(stock::stockOf(kShelfBiscuits), 12.0);
        QVERIFY(app.shot(QStringLiteral("delivery-received")));
        till.say(QStringLiteral("check-received"));
        QVERIFY(till.heard(QStringLiteral("checked-received"), 90000));

        // A million paid now from the bank, the rest owed for later.
        const QString receiptId = qstr(receipt["id"].get<std::string>());
        QVERIFY(app.tap(QStringLiteral("docRowTap_") + receiptId));
        QVERIFY(app.tap(QStringLiteral("action_payDebt")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("purchasePaymentDialog")), 10000);
        QVERIFY(app.type(QStringLiteral("amountField"), QStringLiteral("1000000")));
        QVERIFY(app.shot(QStringLiteral("pay-part")));
        QVERIFY(app.tap(QStringLiteral("confirmButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("purchasePaymentDialog")), 10000);
        const auto paidPart = [&] {
            const Json orders = stock::purchaseReceipts()["orders"];
            for (const Json &doc : orders) {
                if (doc.value("id", std::string()) == receiptId.toStdString())
                    return doc.value("amount_paid", 0.0) == 1000000 && doc.value("amount_due", 0.0) == 1300000
                        && doc.value("payments", Json::array()).size() == 1;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(paidPart(), 10000);
        QVERIFY(app.shot(QStringLiteral("paid-part")));

        // The cans come back from the grocery store to the counter's warehouse.
        QVERIFY(stock::toLauncher(app));
        QVERIFY(stock::openModule(app, "warehouse", "warehouseScreen"));
        QVERIFY(app.tap(QStringLiteral("featureTab_transfer")));
        QVERIFY(app.tap(QStringLiteral("docNewButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("warehouseDocForm")), 10000);
        QVERIFY(stock::chooseIn(app, QStringLiteral("docFormSourceBox"), QStringLiteral("docFormSourceOption_"), "name",
                                QStringLiteral("Kho tạp hóa Sala")));
        QVERIFY(stock::chooseIn(app, QStringLiteral("docFormTargetBox"), QStringLiteral("docFormTargetOption_"), "name",
                                QStringLiteral("Kho Sala")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.shown(QStringLiteral("docFormLoading")), 10000);
        QVERIFY(app.type(QStringLiteral("kvItemSearchBox"), QStringLiteral("DU-COCA330")));
        QTest::keyClick(app.window(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("docFormQty_0")), 10000);
        QVERIFY(app.type(QStringLiteral("docFormQty_0"), QStringLiteral("24")));
        QVERIFY(app.shot(QStringLiteral("transfer-form")));
        const double colaInCounter = stock::stockOf(kShelfCola);
        const size_t transfersBefore = stock::stockDocuments(QStringLiteral("transfer")).size();
        QVERIFY(app.tap(QStringLiteral("kvMetaComplete")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("warehouseDocForm")), 15000);
        QCOMPARE(stock::stockOf(kShelfCola), colaInCounter + 24);
        QCOMPARE(stock::stockOf(kShelfCola, QStringLiteral("wh-sala-tap-hoa")), 0.0);
        QCOMPARE(stock::stockDocuments(QStringLiteral("transfer")).size(), transfersBefore + 1);
        QVERIFY(app.shot(QStringLiteral("transferred")));
        till.say(QStringLiteral("check-transferred"));
        QVERIFY(till.heard(QStringLiteral("checked-transferred"), 60000));

        // The count: pasted from the storekeeper's sheet (the cashews all gone, one batch of coffee
        // short by two), then balanced.
        const auto approvedCounts = [] {
            int approved = 0;
            for (const Json &st : stock::stocktakes())
                approved += st.value("status", std::string()) == "approved";
            return approved;
        };
        const int approvedBefore = approvedCounts();
        QVERIFY(app.tap(QStringLiteral("featureTab_stocktake")));
        QVERIFY(app.tap(QStringLiteral("stocktakeNew")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("stocktakeForm")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!app.shown(QStringLiteral("stocktakeItemsLoading")), 10000);
        QVERIFY(app.tap(QStringLiteral("stocktakeImportPaste")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("stocktakePasteDialog")), 10000);
        QGuiApplication::clipboard()->setText(QStringLiteral("Mã hàng\tSố lượng\tLô 1\tHạn sử dụng 1\tSố lượng 1\r\n"
                                                             "BK-HD200\t0\r\n"
                                                             "CF-RB250\t\tRB2608\t28/02/2027\t10\r\n"));
        auto *pasteInput = app.find(QStringLiteral("stocktakePasteText"))->property("input").value<QQuickItem *>();
        QVERIFY(pasteInput);
        pasteInput->forceActiveFocus();
        QTest::keyClick(app.window(), Qt::Key_V, Qt::ControlModifier);
        // Without a clipboard of the platform's own (offscreen), the text goes in as a paste puts it.
        if (!QTest::qWaitFor([&] { return pasteInput->property("text").toString().contains(QStringLiteral("RB2608")); }, 1000))
            QMetaObject::invokeMethod(pasteInput, "insert", Q_ARG(int, 0), Q_ARG(QString, QGuiApplication::clipboard()->text()));
        QTRY_VERIFY_WITH_TIMEOUT(app.prop(QStringLiteral("stocktakePasteText"), "text").toString().contains(QStringLiteral("RB2608")), 10000);
        QVERIFY(app.shot(QStringLiteral("count-paste")));
        QVERIFY(app.tap(QStringLiteral("stocktakePasteApply")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("stocktakePasteDialog")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("stocktakeLine_1")), 10000);
        QVERIFY(!app.shown(QStringLiteral("stocktakeLine_2")));
        QCOMPARE(app.textOf(QStringLiteral("stocktakeLineDelta_0")), QStringLiteral("-16"));
        // The batch's line: its difference is the server's to work out against the batch (checked below).
        QVERIFY(app.shown(QStringLiteral("stocktakeLot_1")));
        QVERIFY(app.shot(QStringLiteral("count-lines")));
        const double robustaBefore = stock::stockOf(kShelfRobusta);
        QVERIFY(app.tap(QStringLiteral("kvMetaComplete")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("confirmDialog")) || !app.find(QStringLiteral("stocktakeForm")), 10000);
        if (app.shown(QStringLiteral("confirmDialog")))
            QVERIFY(app.tap(QStringLiteral("confirmButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("stocktakeForm")), 15000);
        QCOMPARE(stock::stockOf(kShelfCashews), 0.0);
        QCOMPARE(stock::stockOf(kShelfRobusta), robustaBefore - 2);
        QCOMPARE(approvedCounts(), approvedBefore + 1);
        QVERIFY(app.shot(QStringLiteral("counted")));
        till.say(QStringLiteral("check-counted"));
        QVERIFY(till.heard(QStringLiteral("checked-counted"), 60000));

        // The biscuits sell dearer than the delivery's row said: the general price changed in the
        // price book, found by their name.
        QVERIFY(app.tap(QStringLiteral("featureTab_pricebook")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("priceBookTable")), 15000);
        QVERIFY(app.type(QStringLiteral("kvToolbarSearch"), QStringLiteral("bánh quy")));
        const QString biscuitsRow = QStringLiteral("priceRow_") + biscuitsId;
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(biscuitsRow) && !app.shown(QStringLiteral("priceRow_sku-hat-dieu")), 10000);
        QCOMPARE(app.textOf(QStringLiteral("priceSale_") + biscuitsId), Fmt::money(95000));
        QVERIFY(app.shot(QStringLiteral("price-book")));
        QVERIFY(app.tap(QStringLiteral("priceEdit_") + biscuitsId));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("priceBookPriceDialog")), 10000);
        QVERIFY(app.type(QStringLiteral("priceField"), QStringLiteral("99000")));
        QVERIFY(app.shot(QStringLiteral("price-edit")));
        QVERIFY(app.tap(QStringLiteral("priceSave")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("priceBookPriceDialog")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(app.textOf(QStringLiteral("priceSale_") + biscuitsId), Fmt::money(99000), 10000);
        QCOMPARE(stock::itemNamed(kShelfBiscuits).value("price", 0.0), 99000.0);
        QCOMPARE(stock::generalPriceOf(biscuitsId), 99000.0);
        QVERIFY(app.shot(QStringLiteral("priced")));
        const double biscuitsLeft = stock::stockOf(kShelfBiscuits), cashewsLeft = stock::stockOf(kShelfCashews);
        till.say(QStringLiteral("check-priced"));
        QVERIFY(till.heard(QStringLiteral("checked-priced"), 90000));

        // The counter's one sale, on the server: the biscuits at their new price; the cashews the
        // count found gone were refused and are still at 0.
        {
            const Json orders = journey::ServerDay::read().orders();
            QCOMPARE(orders.size(), size_t(1));
            const Json &sale = orders[0];
            QCOMPARE(qstr(sale.value("channel", std::string())), QStringLiteral("retail"));
            QCOMPARE(qstr(sale.value("status", std::string())), QStringLiteral("paid"));
            QStringList lines;
            for (const Json &line : sale["items"])
                lines << QStringLiteral("%1 x%2 @%3").arg(qstr(line.value("sku_id", std::string()))).arg(line.value("qty", 0)).arg(line.value("unit_price", 0));
            QCOMPARE(lines, QStringList{biscuitsId + QStringLiteral(" x1 @99000")});
        }
        QCOMPARE(stock::stockOf(kShelfBiscuits), biscuitsLeft - 1);
        QCOMPARE(stock::stockOf(kShelfCashews), cashewsLeft);
        till.say(QStringLiteral("check-sold"));
        QVERIFY(till.heard(QStringLiteral("checked-sold"), 60000));

        QVERIFY2(till.passed(60000), "the counter failed: its messages are above");
        QCOMPARE(app.takeWarnings(), QStringList());
    }

    // The counter, started by the journey above as a till of its own.
    void counterFollowsTheStock()
    {
        if (!PeerLink::active())
            QSKIP("the stock journey's counter");
        PeerLink link;
        JourneyApp till(QStringLiteral("stock-till-"), QSize(1366, 768));
        QVERIFY(till.started());
        QVERIFY(journey::signIn(till, QStringLiteral("Nguyễn Thị Lan"), QStringLiteral("1357")));
        QVERIFY(till.tap(QStringLiteral("tile_retail")));
        QTRY_VERIFY_WITH_TIMEOUT(till.shown(QStringLiteral("skuTile_0")), 15000);
        QVERIFY(till.tap(QStringLiteral("retailShiftButton")));
        QTRY_VERIFY_WITH_TIMEOUT(till.shown(QStringLiteral("denomField_0")), 10000);
        QVERIFY(till.type(QStringLiteral("denomField_0"), QStringLiteral("1")));
        QVERIFY(till.tap(QStringLiteral("openShiftButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!till.find(QStringLiteral("shiftDialog")), 10000);

        for (const char *step : {"received", "transferred", "counted", "priced", "sold"}) {
            QVERIFY(link.heard(QStringLiteral("check-") + QLatin1String(step), 120000));
            QCOMPARE(counterMismatches(till), QStringList());
            QVERIFY(till.shot(QLatin1String(step)));
            if (qstrcmp(step, "priced") == 0) {
                sellNewAndCountedOut(till);
                if (QTest::currentTestFailed())
                    return;
            }
            link.say(QStringLiteral("checked-") + QLatin1String(step));
        }

        QCOMPARE(till.takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestJourneyStock)
#include "tst_journey_stock.moc"
