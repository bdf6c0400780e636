// ctest-label: journey
// ctest-env: TZ=Asia/Ho_Chi_Minh
// Online sales and the admin's tools in the real application. The owner works Sala's online shop:
// a Shopee order arrives (the sandbox plays the marketplace) and shows in its bucket by the event;
// she confirms it, makes it ready, prints the marketplace's waybill (the PDF the system was asked to
// open, drawn back by pdftoppm) and hands it to the carrier; she confirms three more orders at once,
// links one listing automatically and one by hand, reads a customer's new message (the channel's
// connector lets her answer only on the channel), sees the order settled once the channel reports it
// delivered, and connects the Lazada shop through the connect flow (the sandbox agrees as the seller
// would). Then, as the admin, she finds the day's actions in the activity log (a line a waiter
// cancelled with the manager's PIN, a fault from a till's system log), decrypts an audit detail with
// her PIN, opens the storekeeper's archived import in the documents library (read back by openpyxl)
// and runs the integrity check. Each step leaves build/journey/online-sales-NN-<step>.png and checks what
// the server holds.
#include "marketplace_connect_panel_state.h"
#include "online_steps.h"

#include <QTemporaryDir>
#include <QtTest/QTest>

#include "support/spreadsheet_fixture.h"

using backoffice::Steps;
using journey::JourneyApp;

namespace {

const QString kJourneyOrderCode = QStringLiteral("261216SPXJ0001");
const QString kCustomerMessage = QStringLiteral("Shop ơi, đơn cà phê Robusta của mình giao hôm nay được không?");
const QString kImportName = QStringLiteral("PhieuGiao-1612.xlsx");

} // namespace

class TestJourneyOnline : public QObject, protected Steps
{
    Q_OBJECT

    QTemporaryDir m_files;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        sandbox::reset();
        // The server lists the database module on the owner's launcher.
        journey::control(QStringLiteral("modules/database"), {{"visible", true}});
    }

    void onlineSalesAndTheAdminsTools()
    {
        auto opened = std::make_shared<online::OpenedByTheSystem>();
        Machine::setDefaultHandler(opened);
        JourneyApp app(QStringLiteral("online-sales-"), QSize(1366, 768));
        QVERIFY(app.started());
        QVERIFY(signInAsOwner(app));
        QVERIFY(owner::openModule(app, QStringLiteral("tile_online"), QStringLiteral("onlineShell")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("onlineTile_pending")), 15000);
        QVERIFY(app.shot(QStringLiteral("overview")));

        // The marketplace order arrives while the pending bucket is on screen: the event brings it.
        QVERIFY(online::openSection(app, "orders", QStringLiteral("onlineOrders")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.findShownBy(QStringLiteral("onlineOrderCard_"), "visible", true).isEmpty(), 15000);
        // The till's connection is open, so the channel's event reaches it.
        QTRY_VERIFY_WITH_TIMEOUT(!sandbox::request("GET", QStringLiteral("/__sandbox/sockets")).json.empty(), 15000);
        const Json arrived = journey::control(QStringLiteral("online/orders"),
                                              {{"provider", "shopee"},
                                               {"external_order_id", kJourneyOrderCode.toStdString()},
                                               {"customer", {{"name", "Nguyễn Thảo Vy"}, {"phone", "0903 412 887"},
                                                             {"address", "12 Nguyễn Văn Bảo, Phường Hạnh Thông, TP. Hồ Chí Minh"}}},
                                               {"items", {{{"sku_id", "sku-cf-hat-250"}, {"qty", 2}}}}});
        QVERIFY2(arrived.value("created", false), arrived.dump().c_str());
        const QString id = qstr(arrived["order"]["id"].get<std::string>());
        const QString card = QStringLiteral("onlineOrderCard_") + id;
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(card), 20000);
        QCOMPARE(app.textOf(QStringLiteral("onlineOrderCode_") + id), QLatin1Char('#') + kJourneyOrderCode);
        QCOMPARE(online::serverStatus(id), QStringLiteral("pending"));
        QVERIFY(app.shot(QStringLiteral("order-arrived")));

        // Confirmed from its card: it leaves the pending bucket.
        QVERIFY(app.tap(QStringLiteral("onlineOrderQuick_") + id));
        QTRY_VERIFY_WITH_TIMEOUT(app.toastShown(QStringLiteral("Đã xác nhận đơn")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(card), 15000);
        QCOMPARE(online::serverStatus(id), QStringLiteral("processed"));
        QVERIFY(app.shot(QStringLiteral("confirmed")));

        // Ready to ship in the processed bucket: the marketplace hands out its tracking number.
        QVERIFY(online::openOrdersTab(app, "processed"));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(card), 15000);
        QVERIFY(app.tap(QStringLiteral("onlineOrderQuick_") + id));
        QTRY_VERIFY_WITH_TIMEOUT(app.toastShown(QStringLiteral("Đã chuyển sẵn sàng giao")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(online::serverStatus(id), QStringLiteral("ready_to_ship"), 10000);
        const Json ready = online::serverOrder(id);
        QCOMPARE(ready["shipping"]["tracking_numbers"].size(), std::size_t(1));
        const QString tracking = qstr(ready["shipping"]["tracking_numbers"][0].get<std::string>());

        // The waybill: the marketplace's PDF, opened by the system, read back.
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("onlineOrderPrint_") + id), 10000);
        QVERIFY(app.tap(QStringLiteral("onlineOrderPrint_") + id));
        QTRY_COMPARE_WITH_TIMEOUT(opened->files().size(), qsizetype(1), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(app.toastShown(QStringLiteral("Đã tải tem vận đơn của sàn")), 10000);
        {
            const QString pdf = opened->files().constFirst();
            QVERIFY2(pdf.endsWith(QStringLiteral("waybill-shopee-") + kJourneyOrderCode + QStringLiteral(".pdf")), qPrintable(pdf));
            const QString text = owner::pdfText(pdf);
            QVERIFY2(text.contains(kJourneyOrderCode) && text.contains(tracking), qPrintable(text));
            const QString picture = QCoreApplication::applicationDirPath() + QStringLiteral("/../journey/online-sales-waybill.png");
            QVERIFY(online::pdfPicture(pdf, picture));
        }
        QVERIFY(app.shot(QStringLiteral("waybill")));

        // Handed to the carrier: the card's next step.
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("onlineOrderQuick_") + id), 10000);
        QVERIFY(app.tap(QStringLiteral("onlineOrderQuick_") + id));
        QTRY_VERIFY_WITH_TIMEOUT(app.toastShown(QStringLiteral("Đã bàn giao vận chuyển")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(online::serverStatus(id), QStringLiteral("shipping"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(card), 15000);
        QCOMPARE(online::serverOrder(id).value("version", 0), 4);
        QVERIFY(app.shot(QStringLiteral("shipped")));

        // Three pending orders confirmed at once.
        QVERIFY(online::openOrdersTab(app, "pending"));
        const Json pendingNow = online::managerRead(QStringLiteral("/api/online/operations/orders?status=pending"))["rows"];
        QVERIFY2(pendingNow.size() >= 4, pendingNow.dump().c_str());
        QStringList three;
        for (int i = 0; i < 3; ++i)
            three << qstr(pendingNow[i]["id"].get<std::string>());
        for (const QString &each : three) {
            QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("onlineOrderCard_") + each), 15000);
            QVERIFY(app.tap(QStringLiteral("onlineOrderTick_") + each));
        }
        QTRY_VERIFY_WITH_TIMEOUT(app.textShown(QStringLiteral("Đã chọn 3 đơn")), 10000);
        QVERIFY(app.shot(QStringLiteral("bulk-selected")));
        QVERIFY(app.tap(QStringLiteral("onlineOrdersBulk_confirm")));
        QTRY_VERIFY_WITH_TIMEOUT(app.toastShown(QStringLiteral("Đã xác nhận 3 đơn")), 10000);
        for (const QString &each : three) {
            QCOMPARE(online::serverStatus(each), QStringLiteral("processed"));
            QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("onlineOrderCard_") + each), 15000);
        }
        QCOMPARE(online::serverStatus(qstr(pendingNow[3]["id"].get<std::string>())), QStringLiteral("pending"));
        QVERIFY(app.shot(QStringLiteral("bulk-confirmed")));

        // Listings: the Shopee tea box linked by its barcode, the Tết combo by hand.
        const QString tea = QStringLiteral("Trà sen Tây Hồ hộp quà 100g");
        const QString combo = QStringLiteral("Combo quà tặng Tết: cà phê + ly giữ nhiệt");
        QCOMPARE(online::linkedSku(QStringLiteral("shopee"), tea), QString());
        QVERIFY(online::openSection(app, "products", QStringLiteral("onlineLinks")));
        QVERIFY(app.tap(QStringLiteral("onlineLinksTab_1")));
        const auto listing = [&](const QString &name) {
            return online::shownIndexed(app, QStringLiteral("onlineListing_"), [&](QQuickItem *item) {
                auto *row = item->property("row").value<QObject *>();
                return row && row->property("title").toString() == name && row->property("provider").toString() == u"shopee";
            });
        };
        QString teaCard;
        QTRY_VERIFY_WITH_TIMEOUT(!(teaCard = listing(tea)).isEmpty(), 15000);
        QVERIFY(app.tapFound([&] { return app.findIn(teaCard, QStringLiteral("onlineAutoLink")); }));
        QTRY_COMPARE_WITH_TIMEOUT(online::linkedSku(QStringLiteral("shopee"), tea), QStringLiteral("sku-tra-sen-hop"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(app.findIn(listing(tea), QStringLiteral("onlineLinkedMark")) && JourneyApp::visibleChain(app.findIn(listing(tea), QStringLiteral("onlineLinkedMark"))), 10000);
        QVERIFY(app.shot(QStringLiteral("auto-linked")));
        QString comboCard;
        QTRY_VERIFY_WITH_TIMEOUT(!(comboCard = listing(combo)).isEmpty(), 15000);
        QVERIFY(app.tapFound([&] { return app.findIn(comboCard, QStringLiteral("onlineManualLink")); }, 20000,
                             QStringLiteral("the combo's manual link")));
        if (!app.waitShown(QStringLiteral("onlineSkuPicker"))) {
            QQuickItem *card = app.find(comboCard);
            auto *row = card ? card->property("row").value<QObject *>() : nullptr;
            (void)app.shot(QStringLiteral("no-picker"));
            QFAIL(qPrintable(QStringLiteral("no picker after the tap on %1 (now \"%2\", busy %3)")
                                 .arg(comboCard, row ? row->property("title").toString() : QStringLiteral("<no row>"),
                                      card ? card->property("busy").toString() : QStringLiteral("?"))));
        }
        QVERIFY(app.type(QStringLiteral("onlineSkuPickerSearch"), QStringLiteral("Ly giữ nhiệt")));
        QTRY_VERIFY_WITH_TIMEOUT(app.prop(QStringLiteral("onlineSkuPick_0"), "name").toString() == QStringLiteral("Ly giữ nhiệt Tillora 500ml")
                                     && !app.shown(QStringLiteral("onlineSkuPick_1")), 10000);
        QVERIFY(app.shot(QStringLiteral("link-by-hand")));
        QVERIFY(app.tap(QStringLiteral("onlineSkuPick_0")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("onlineSkuPicker")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(online::linkedSku(QStringLiteral("shopee"), combo), QStringLiteral("sku-ly-giu-nhiet"), 10000);
        QVERIFY(app.shot(QStringLiteral("linked-by-hand")));

        // A customer writes on Facebook: her conversation comes first with its unread badge. The
        // channel would take a reply, this till cannot send one: it says where to answer. Zalo's
        // connector has no right to send: that conversation shows it locked.
        QVERIFY(online::openSection(app, "chat", QStringLiteral("onlineSection_chat")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("chatRow_omni-0001")), 15000);
        journey::control(QStringLiteral("online/chat/incoming"), {{"conversation_id", "omni-0001"}, {"body", kCustomerMessage.toStdString()}});
        QTRY_VERIFY_WITH_TIMEOUT(app.findIn(QStringLiteral("chatRow_omni-0001"), QStringLiteral("chatRowLastMessage"))
                                     && app.findIn(QStringLiteral("chatRow_omni-0001"), QStringLiteral("chatRowLastMessage"))->property("text").toString() == kCustomerMessage,
                                 20000);
        QVERIFY(app.shot(QStringLiteral("chat-message")));
        QVERIFY(app.tap(QStringLiteral("chatRow_omni-0001")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.findShownBy(QStringLiteral("chatBubbleIn"), "visible", true).isEmpty()
                                     && online::containsText(app.find(QStringLiteral("chatMessageList")), kCustomerMessage), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(app.textOf(QStringLiteral("chatComposerText")),
                                  QStringLiteral("Máy này chưa gửi được tin ra kênh — hãy trả lời khách trên Facebook."), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(online::managerRead(QStringLiteral("/api/omni/conversations/omni-0001")).value("unread_count", -1) == 0, 10000);
        QVERIFY(app.shot(QStringLiteral("chat-answer-on-channel")));
        QVERIFY(app.tap(QStringLiteral("chatRow_omni-0002")));
        QTRY_COMPARE_WITH_TIMEOUT(app.textOf(QStringLiteral("chatComposerText")),
                                  QStringLiteral("Gửi tin ra kênh này mở khi connector được cấp quyền (Zalo OA)."), 10000);
        QVERIFY(app.shot(QStringLiteral("chat-locked")));

        // The carrier delivers the parcel: the settlement shows the order settled.
        QVERIFY(online::settlementRow(id).is_object());
        QCOMPARE(online::settlementRow(id).value("settled", true), false);
        journey::control(QStringLiteral("online/orders/") + id + QStringLiteral("/status"), {{"workflow_status", "delivered"}});
        QCOMPARE(online::settlementRow(id).value("settled", false), true);
        QVERIFY(online::openSection(app, "reconciliation", QStringLiteral("onlineRecon")));
        QString settledRow;
        QTRY_VERIFY_WITH_TIMEOUT(!(settledRow = online::shownIndexed(app, QStringLiteral("onlineReconRow_"), [&](QQuickItem *row) {
                                       return online::holdsText(row, kJourneyOrderCode);
                                   })).isEmpty(), 15000);
        QVERIFY(online::holdsText(app.find(settledRow), QStringLiteral("Đã TT")));
        QVERIFY(app.shot(QStringLiteral("settled")));

        // The Lazada shop connected: the seller agrees on the marketplace (the sandbox moves the
        // attempt), the shop is mapped to Sala's warehouse and synchronised a first time.
        QVERIFY(online::serverConnections(QStringLiteral("lazada")).empty());
        QVERIFY(online::openSection(app, "channels", QStringLiteral("onlineConnectSection")));
        QVERIFY(app.tap(QStringLiteral("integrationRow_lazada")));
        QCOMPARE(app.textOf(QStringLiteral("integrationStatus_lazada")), QStringLiteral("Chưa kết nối"));
        {
            // The wait dialog asks the server for the seller's answer every 2 s; a fifth of that here.
            QQuickItem *panel = app.find(QStringLiteral("marketplaceConnectPanel"));
            auto *connect = panel ? panel->property("state").value<MarketplaceConnectPanelState *>() : nullptr;
            QVERIFY(connect && connect->provider() == u"lazada");
            connect->setPollPeriod(std::chrono::milliseconds(400));
        }
        QVERIFY(app.tap(QStringLiteral("onlineConnectButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("onlineConnectWaitDialog")), 15000);
        QCOMPARE(opened->urls.size(), qsizetype(2));
        const QString authorise = opened->urls.last().toString();
        QVERIFY2(authorise.contains(QStringLiteral("/__sandbox/marketplace/authorize/")), qPrintable(authorise));
        QVERIFY(app.shot(QStringLiteral("connect-waiting")));
        const QString attempt = authorise.section(u'/', -1);
        journey::control(QStringLiteral("marketplace/attempts/") + attempt, {{"status", "done"}});
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("onlineConnectWaitDialog")), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("onlineConnectAction_map")), 15000);
        QCOMPARE(qstr(online::serverConnections(QStringLiteral("lazada"))[0].value("status", std::string())),
                 QStringLiteral("pending_shop_selection"));
        QVERIFY(app.shot(QStringLiteral("connect-authorised")));
        QVERIFY(app.tap(QStringLiteral("onlineConnectAction_map")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("onlineConnectMapDialog")), 10000);
        QVERIFY(app.shot(QStringLiteral("connect-map")));
        QVERIFY(app.tapFound([&] { return app.findIn(QStringLiteral("onlineConnectMapDialog"), QStringLiteral("confirmButton")); }));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("onlineConnectMapDialog")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(qstr(online::serverConnections(QStringLiteral("lazada"))[0].value("status", std::string())),
                                  QStringLiteral("initial_sync"), 10000);
        {
            const Json mapping = online::serverConnections(QStringLiteral("lazada"))[0]["mappings"][0];
            QCOMPARE(qstr(mapping.value("branch_id", std::string())), QStringLiteral("sala"));
            QCOMPARE(qstr(mapping.value("warehouse_id", std::string())), QStringLiteral("wh-sala"));
        }
        QVERIFY(app.tap(QStringLiteral("onlineConnectAction_initial_sync")));
        QTRY_COMPARE_WITH_TIMEOUT(qstr(online::serverConnections(QStringLiteral("lazada"))[0].value("status", std::string())),
                                  QStringLiteral("active"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!app.shown(QStringLiteral("onlineConnectAction_initial_sync")), 10000);
        // The channel list reads the connection back: Lazada is connected.
        QTRY_COMPARE_WITH_TIMEOUT(app.textOf(QStringLiteral("integrationStatus_lazada")), QStringLiteral("Đã kết nối"), 10000);
        QVERIFY(app.shot(QStringLiteral("connected")));

        // Meanwhile at the tills: a waiter cancels a line the kitchen has, with the manager's PIN, and
        // a till's kitchen printer fails into its system log; the storekeeper imports a delivery sheet.
        const Json added = journey::control(QStringLiteral("tables/other-device"), {{"table_code", "A3"}, {"send", true}});
        QVERIFY2(added.value("added_item_ids", Json::array()).size() == 1, added.dump().c_str());
        const QString cancelledLine = qstr(added["added_item_ids"][0].get<std::string>());
        const Json cancelled = online::callAs(QStringLiteral("phucvu.minh"), QStringLiteral("2468"), "POST",
                                              QStringLiteral("/api/orders/items/%1/cancel").arg(cancelledLine),
                                              {{"reason", "Khách đổi ý"}, {"pin", "8642"}});
        QVERIFY2(cancelled.value("ok", false), cancelled.dump().c_str());
        const Json fault = {{"entries",
                             {{{"level", "error"}, {"source", "printer"}, {"eventType", "print_failed"},
                               {"title", "Máy in bếp mất kết nối"}, {"message", "Lệnh in món bàn A3 hết thời gian chờ sau 15s"},
                               {"branchId", "sala"}, {"deviceName", "POS Quầy 2"}, {"username", "thungan.lan"}}}}};
        QCOMPARE(sandbox::request("POST", QStringLiteral("/api/system-logs"), fault).status, 200);
        const Json imported = online::callAs(QStringLiteral("kho.nam"), QStringLiteral("7531"), "POST",
                                             QStringLiteral("/api/documents/import-upload"),
                                             {{"data", spreadsheetFixture(QStringLiteral("delivery")).toBase64().toStdString()},
                                              {"original_name", kImportName.toStdString()},
                                              {"mime_type", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
                                              {"source_screen", "purchase"}});
        QVERIFY2(imported.contains("id"), imported.dump().c_str());

        // The admin's tools: the activity log shows both, newest first.
        QVERIFY(owner::backToLauncher(app));
        QVERIFY(owner::openModule(app, QStringLiteral("tile_database"), QStringLiteral("databaseScreen")));
        QVERIFY(app.tap(QStringLiteral("databaseTab_1")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("activityList")), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!online::logRowWith(app, QStringLiteral("Khách đổi ý")).isEmpty(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!online::logRowWith(app, QStringLiteral("Máy in bếp mất kết nối")).isEmpty(), 20000);
        QVERIFY(app.shot(QStringLiteral("activity-log")));

        // Each found by the search (which holds the list still while she reads): the cancelled line
        // names the manager whose PIN allowed it, the till's fault its device.
        QVERIFY(online::searchLog(app, QStringLiteral("Khách đổi ý"), QStringLiteral("Khách đổi ý")));
        QVERIFY(app.tap(QStringLiteral("logRow_0")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("auditDetailDialog")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(online::containsText(app.find(QStringLiteral("auditDetailDialog")), QStringLiteral("Trần Thị Hoa")), 10000);
        QVERIFY(app.shot(QStringLiteral("cancelled-line")));
        QVERIFY(app.tapFound([&] { return app.findIn(QStringLiteral("auditDetailDialog"), QStringLiteral("closeButton")); }));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("auditDetailDialog")), 10000);
        QVERIFY(online::searchLog(app, QStringLiteral("Máy in bếp mất kết nối"), QStringLiteral("Máy in bếp mất kết nối")));
        QVERIFY(app.tap(QStringLiteral("logRow_0")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("systemLogDetailDialog")), 10000);
        QVERIFY(online::containsText(app.find(QStringLiteral("systemLogDetailDialog")), QStringLiteral("POS Quầy 2")));
        QVERIFY(app.shot(QStringLiteral("till-fault")));
        QVERIFY(app.tapFound([&] { return app.findIn(QStringLiteral("systemLogDetailDialog"), QStringLiteral("closeButton")); }));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("systemLogDetailDialog")), 10000);

        // An encrypted detail (a refund of the afternoon) read with her PIN.
        QVERIFY(online::searchLog(app, QStringLiteral("retail.refund"), QStringLiteral("Mã hóa")));
        {
            QQuickItem *badge = app.findIn(QStringLiteral("logRow_0"), QStringLiteral("encryptedBadge"));
            QVERIFY(badge && !badge->property("text").toString().isEmpty());
        }
        QVERIFY(app.tap(QStringLiteral("logRow_0")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("decryptButton")), 10000);
        QVERIFY(!online::containsText(app.find(QStringLiteral("auditDetailDialog")), QStringLiteral("Khách đổi size")));
        QVERIFY(app.tap(QStringLiteral("decryptButton")));
        QVERIFY(confirmPin(app, kOwnerPin));
        QTRY_VERIFY_WITH_TIMEOUT(online::containsText(app.find(QStringLiteral("auditDetailDialog")), QStringLiteral("Khách đổi size")), 10000);
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/database/decrypt-audit")).size(), qsizetype(1));
        QVERIFY(app.shot(QStringLiteral("decrypted")));
        QVERIFY(app.tapFound([&] { return app.findIn(QStringLiteral("auditDetailDialog"), QStringLiteral("closeButton")); }));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("auditDetailDialog")), 10000);

        // The storekeeper's import, archived in the documents library, opened and read back.
        QVERIFY(app.tap(QStringLiteral("databaseTab_2")));
        const QString doc = app.waitShownBy(QStringLiteral("documentCard_"), "name", kImportName, 15000);
        QVERIFY(!doc.isEmpty());
        QVERIFY(app.shot(QStringLiteral("documents")));
        QVERIFY(app.tapFound([&] { return app.findIn(doc, QStringLiteral("documentOpen")); }));
        QTRY_COMPARE_WITH_TIMEOUT(opened->files().size(), qsizetype(2), 15000);
        {
            const QString sheet = opened->files().last();
            QVERIFY2(sheet.endsWith(kImportName), qPrintable(sheet));
            const Json rows = owner::workbookRows(sheet);
            QVERIFY2(rows.is_array() && !rows.empty() && rows.dump().find("Kẹo dừa Bến Tre 400g") != std::string::npos,
                     rows.dump().substr(0, 2000).c_str());
        }

        // The integrity check.
        QVERIFY(app.tap(QStringLiteral("databaseTab_0")));
        QVERIFY(app.tap(QStringLiteral("integrityButton")));
        // The press reached the server (a press lost under a moving page would only show as no answer).
        QTRY_COMPARE_WITH_TIMEOUT(sandbox::logged("POST", QStringLiteral("/api/database/integrity-check")).size(), qsizetype(1), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(app.toastShown(QStringLiteral("CSDL toàn vẹn")), 15000);
        QVERIFY(app.shot(QStringLiteral("integrity")));
        Machine::setDefaultHandler(nullptr);
        QCOMPARE(app.takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestJourneyOnline)
#include "tst_journey_online.moc"
