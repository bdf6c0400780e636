// ctest-label: journey
// ctest-env: TZ=Asia/Ho_Chi_Minh
// The owner's back office in the real application, and what reaches the floor: the owner signs in and,
// in the settings (live on the branch's connection), adds a dish with a side priced by the dish it
// links, a translation, a picture and a recipe; switches another dish off; moves a table on the floor
// plan and adds one; takes "void" from the cashier's role; gives the bill the store's line and a QR;
// hears a staff call ring, then switches that sound off. Then another till, a process of its own
// signed in as the cashier, meets each change: the zone's plan with the moved and the new table, the
// dish in the menu picker and its side at its price, the switched-off dish faded, a manager's PIN asked
// for a cancel, the new line on the printed receipt and in the sales history, a staff call without a
// ring. Each step leaves build/journey/owner-NN-<step>.png or till-NN-<step>.png and checks what the
// server holds.
#include "back_office_steps.h"
#include "peer.h"

#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace backoffice;

class TestJourneyBackOffice : public QObject, protected Steps
{
    Q_OBJECT

    QTemporaryDir m_files;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        // The second till runs this too, on the parent's sandbox.
        if (!journey::PeerLink::active())
            sandbox::reset();
    }

    void ownersChangesReachTheFloor()
    {
        {
            JourneyApp app(QStringLiteral("owner-"));
            QVERIFY(app.started());
            QVERIFY(signInAsOwner(app, true));
            QVERIFY(app.tap(QStringLiteral("tile_settings")));
            QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("settingsScreen")), 10000);
            // The settings open the branch's real-time connection: the bar says it is live.
            QTRY_COMPARE_WITH_TIMEOUT(app.textOf(QStringLiteral("topBarLive")), QStringLiteral("TRỰC TIẾP"), 10000);
            QVERIFY(app.shot(QStringLiteral("settings")));

            // The menu: a new dish with its price, an English name, a picture, a recipe line and a paid
            // option (a spring roll on the side, at the roll's own price).
            QVERIFY(openSection(app, "menu"));
            QVERIFY(app.tap(QStringLiteral("menuAddItem")));
            QVERIFY(sheetIn(app, QStringLiteral("menuItemFormSheet")));
            QVERIFY(app.type(QStringLiteral("menuFormName"), QStringLiteral("Mì xào hải sản")));
            QVERIFY(app.type(QStringLiteral("menuFormPrice"), QStringLiteral("85000")));
            QVERIFY(app.tap(QStringLiteral("menuFormTranslations")));
            QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("menuTranslationsDialog")), 10000);
            QVERIFY(app.typeInto(app.findIn(QStringLiteral("menuTranslation_en"), QStringLiteral("menuTranslationName")),
                                 QStringLiteral("Seafood fried noodles")));
            QVERIFY(app.shot(QStringLiteral("dish-translation")));
            QVERIFY(app.tap(QStringLiteral("menuTranslationsSave")));
            QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("menuTranslationsDialog")), 10000);

            QImage picture(64, 64, QImage::Format_RGB32);
            picture.fill(QColor(200, 120, 40));
            const QString picturePath = m_files.filePath(QStringLiteral("mi-xao.png"));
            QVERIFY(picture.save(picturePath));
            Machine::setFileDialogs(std::make_shared<BackOfficePicker>(picturePath));
            QVERIFY(app.tap(QStringLiteral("menuImagePick")));
            QTRY_VERIFY_WITH_TIMEOUT(app.textOf(QStringLiteral("menuImageAddress")).contains(QStringLiteral("/menu/images/")), 10000);

            QVERIFY(app.tap(QStringLiteral("menuRecipeAdd")));
            const QString recipe = app.waitShownBy(QStringLiteral("menuRecipe_"), "visible", true);
            QVERIFY(!recipe.isEmpty());
            QVERIFY(pickIn(app, app.findIn(recipe, QStringLiteral("menuRecipePick")), QStringLiteral("Bánh phở")));
            QVERIFY(app.typeInto(app.findIn(recipe, QStringLiteral("menuRecipeQty")), QStringLiteral("0.2")));

            QVERIFY(app.tap(QStringLiteral("menuGroupAdd")));
            const QString group = app.waitShownBy(QStringLiteral("menuGroup_"), "visible", true);
            QVERIFY(!group.isEmpty());
            QVERIFY(app.typeInto(app.findIn(group, QStringLiteral("menuGroupName")), QStringLiteral("Ăn kèm")));
            QQuickItem *choice = nullptr;
            QTRY_VERIFY((choice = ViewHarness::findIn(app.find(group), QStringLiteral("menuChoicePick"))) != nullptr);
            QVERIFY(pickIn(app, choice, QStringLiteral("Chả giò")));
            QTRY_COMPARE(app.findIn(group, QStringLiteral("menuChoicePrice"))->property("text").toString(), QStringLiteral("49000đ"));
            QVERIFY(app.shot(QStringLiteral("dish-form")));
            QVERIFY(app.tap(QStringLiteral("menuItemFormSave")));
            QVERIFY(confirmPin(app, kOwnerPin));
            QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("menuItemFormSheet")), 10000);
            {
                const Json dish = backOfficeMenuItem(QStringLiteral("Mì xào hải sản"));
                QVERIFY(dish.is_object());
                QCOMPARE(dish["sale_price"].get<qint64>(), 85000);
                QCOMPARE(qstr(dish["translations"]["en"]["name"].get<std::string>()), QStringLiteral("Seafood fried noodles"));
                QVERIFY(qstr(dish.value("image_url", std::string())).contains(QStringLiteral("/menu/images/")));
                QCOMPARE(dish["option_groups"].size(), size_t(1));
                const Json &option = dish["option_groups"][0]["options"][0];
                QCOMPARE(qstr(option.value("name", std::string())), QStringLiteral("Chả giò rế"));
                QCOMPARE(qstr(option.value("ref_item_id", std::string())), QStringLiteral("m-cha-gio"));
                QVERIFY2(dish.dump().find("ing-banh-pho") != std::string::npos, dish.dump().c_str());
            }

            // Another dish switched off for now.
            QVERIFY(app.type(QStringLiteral("menuSearch"), QStringLiteral("Bánh xèo")));
            QVERIFY(app.tapFound([&] { return app.findIn(QStringLiteral("menuRow_m-banh-xeo"), QStringLiteral("menuRowAvailable")); }));
            QTRY_VERIFY_WITH_TIMEOUT(!backOfficeMenuItem(QStringLiteral("Bánh xèo miền Tây")).value("available", true), 10000);
            QVERIFY(app.shot(QStringLiteral("menu")));

            // The floor plan: A8 two cells down, saved with the owner's PIN; a new table A9 of four seats.
            QVERIFY(openSection(app, "tables"));
            QVERIFY(app.tap(QStringLiteral("tablesShowPlan")));
            QVERIFY(app.tap(QStringLiteral("floorZone_z-trong")));
            QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("floorPlaced_A8")), 10000);
            const qreal cell = app.find(QStringLiteral("floorPlaced_A8"))->height();
            QVERIFY(app.drag(QStringLiteral("floorPlaced_A8"), QPointF(0, 2 * cell)));
            QTRY_VERIFY(app.prop(QStringLiteral("tablesSavePlan"), "enabled").toBool());
            QVERIFY(app.shot(QStringLiteral("floor-moved")));
            QVERIFY(app.tap(QStringLiteral("tablesSavePlan")));
            QVERIFY(confirmPin(app, kOwnerPin));
            QTRY_VERIFY_WITH_TIMEOUT(tablePlace(QStringLiteral("A8")) == QPoint(6, 4), 10000);
            QCOMPARE(tablePlace(QStringLiteral("A7")), QPoint(4, 2));
            QVERIFY(app.shot(QStringLiteral("floor-saved")));
            QCOMPARE(app.takeWarnings().filter(QStringLiteral("TypeError")), QStringList());
            QVERIFY(app.tap(QStringLiteral("settingsPanelAdd")));
            QVERIFY(sheetIn(app, QStringLiteral("tableFormSheet")));
            QVERIFY(app.type(QStringLiteral("tableFormZone"), QStringLiteral("Trong nhà")));
            QVERIFY(app.type(QStringLiteral("tableFormCode"), QStringLiteral("A9")));
            QVERIFY(app.type(QStringLiteral("tableFormSeats"), QStringLiteral("4")));
            QVERIFY(app.shot(QStringLiteral("table-form")));
            QVERIFY(app.tap(QStringLiteral("tableFormSave")));
            QVERIFY(confirmPin(app, kOwnerPin));
            QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("tableFormSheet")), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(tableOf(QStringLiteral("A9")).is_object(), 10000);
            QCOMPARE(qstr(tableOf(QStringLiteral("A9"))["zone_id"].get<std::string>()), QStringLiteral("z-trong"));
            QCOMPARE(tableOf(QStringLiteral("A9"))["seats"].get<int>(), 4);
            // Not yet placed: it waits in the plan's tray.
            QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("floorTray_A9")), 10000);
            QVERIFY(app.shot(QStringLiteral("floor")));

            // The cashier's role loses "void" (cancelling a line the kitchen has not started).
            QVERIFY(openSection(app, "users"));
            QVERIFY(app.tap(QStringLiteral("roleEdit_cashier")));
            QVERIFY(sheetIn(app, QStringLiteral("rolePermissionSheet")));
            QVERIFY(app.tapFound([&] { return app.find(shownNamed(app, QStringLiteral("permission_"), QStringLiteral("_void"))); }));
            QVERIFY(app.shot(QStringLiteral("role")));
            QVERIFY(app.tap(QStringLiteral("rolePermissionSave")));
            QVERIFY(confirmPin(app, kOwnerPin));
            QTRY_VERIFY_WITH_TIMEOUT(!rolePerms(QStringLiteral("cashier")).contains(QStringLiteral("void"))
                                         && rolePerms(QStringLiteral("cashier")).contains(QStringLiteral("pos.sell")), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("rolePermissionSheet")), 10000);
            QVERIFY2(rolePerms(QStringLiteral("cashier")).contains(QStringLiteral("refund")), qPrintable(rolePerms(QStringLiteral("cashier")).join(u',')));

            // The settings' pages go with the launcher, not at the process's end (where the fonts are gone).
            QVERIFY(app.tap(QStringLiteral("topBarBrand")));
            QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("launcherScreen")), 10000);
            QVERIFY(app.tap(QStringLiteral("tile_settings")));
            QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("settingsScreen")), 10000);

            // The bill: the store's description under its name (the designer's detailed layout has
            // that line) and the layout's QR pointing at the store's page. Each edit saves itself.
            QVERIFY(openSection(app, "print"));
            QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("printTemplateDesigner")), 10000);
            QVERIFY(app.type(QStringLiteral("printStore_storeSubtitle"), QStringLiteral("Mở cửa 6:00 - 22:00")));
            QVERIFY(!previewHolds(app, QStringLiteral("Mở cửa 6:00 - 22:00")));
            QVERIFY(app.tap(QStringLiteral("printPreset_detailed")));
            QTRY_VERIFY_WITH_TIMEOUT(previewHolds(app, QStringLiteral("Mở cửa 6:00 - 22:00")), 10000);
            const QString qrField = app.waitShownBy(QStringLiteral("printRowData_"), "text", QStringLiteral("{invoiceLookupUrl}"));
            QVERIFY(!qrField.isEmpty());
            QVERIFY(app.type(qrField, QStringLiteral("https://tillora.vn/sala")));
            // Back at the top of the editor (the store's texts) beside the preview's head with the new line.
            QVERIFY(app.reveal(app.find(QStringLiteral("printNumber_widthMm"))));
            QVERIFY(app.shot(QStringLiteral("bill-template")));
            QTRY_COMPARE_WITH_TIMEOUT(billQrTexts(), QStringList{"https://tillora.vn/sala"}, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(billTexts().value("storeSubtitle", std::string()) == "Mở cửa 6:00 - 22:00", 10000);
            QVERIFY2(billTemplateText().contains(QStringLiteral("{storeSubtitle}")), qPrintable(billTemplateText()));

            // A guest's staff call rings at the owner's machine; then she switches that sound off for
            // the branch.
            QVERIFY(staffCallRings(QStringLiteral("A3")));
            RingController::instance().acknowledge();
            QVERIFY(openSection(app, "notifications"));
            QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("notifyEventSwitch_staff_call")), 10000);
            QVERIFY(app.tap(QStringLiteral("notifyEventSwitch_staff_call")));
            QVERIFY(app.tap(QStringLiteral("notifySave")));
            QTRY_VERIFY_WITH_TIMEOUT(!soundOn("staff_call"), 10000);
            QVERIFY(soundOn("payment"));
            QTRY_VERIFY_WITH_TIMEOUT(!app.prop(QStringLiteral("notifySave"), "busy").toBool(), 10000);
            QVERIFY(app.shot(QStringLiteral("notifications")));
            QCOMPARE(app.takeWarnings(), QStringList());

            // Back to the launcher and signed out, as the owner leaves the till.
            QVERIFY(app.tap(QStringLiteral("topBarBrand")));
            QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("launcherScreen")), 10000);
            QVERIFY(app.tap(QStringLiteral("signOutButton")));
            QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("loginGateScreen")) || app.shown(QStringLiteral("branchSelectScreen")), 10000);
            QVERIFY(app.shot(QStringLiteral("signed-out")));
            QCOMPARE(app.takeWarnings(), QStringList());
        }

        // Another till of the branch, a process of its own as a second machine is, signed in as the
        // cashier after the owner has left.
        journey::Peer second(QStringLiteral("tst_journey_back_office"), QStringLiteral("cashierMeetsTheChanges"));
        QVERIFY(second.started());
        QVERIFY2(second.passed(200000), "the cashier's till failed: its messages are above");
    }

    // The cashier's till, started by the journey above as its second machine.
    void cashierMeetsTheChanges()
    {
        if (!journey::PeerLink::active())
            QSKIP("the back-office journey's second till");
        JourneyApp till(QStringLiteral("till-"));
        QVERIFY(till.started());
        QVERIFY(journey::openPosAsCashier(till, false));
        QTRY_VERIFY_WITH_TIMEOUT(till.shown(QStringLiteral("tableCard_A9")), 10000);
        // Live before the owner's changes are looked for (a staff call below must reach it).
        QTRY_COMPARE_WITH_TIMEOUT(till.textOf(QStringLiteral("topBarLive")), QStringLiteral("TRỰC TIẾP"), 10000);
        QVERIFY(till.shot(QStringLiteral("floor")));

        // The indoor zone's plan: A8 two cells below its old row (now under A7's row, to its right),
        // the new A9, not placed yet, among the loose tiles under the plan.
        QVERIFY(till.tap(QStringLiteral("zoneSelector")));
        QVERIFY(till.tap(QStringLiteral("zoneOption_1")));
        QTRY_COMPARE(till.prop(QStringLiteral("zoneSelector"), "displayText").toString(), QStringLiteral("Trong nhà"));
        QTRY_VERIFY_WITH_TIMEOUT(till.shown(QStringLiteral("planCanvas")) && till.shown(QStringLiteral("tableCard_A9")), 10000);
        {
            const auto box = [&](const char *code) {
                QQuickItem *card = till.find(QStringLiteral("tableCard_") + QLatin1String(code));
                return card ? QRectF(card->mapToScene(QPointF(0, 0)), card->size()) : QRectF();
            };
            const QRectF a7 = box("A7"), a8 = box("A8"), a4 = box("A4");
            const QRectF canvas(till.find(QStringLiteral("planCanvas"))->mapToScene(QPointF(0, 0)), till.find(QStringLiteral("planCanvas"))->size());
            QVERIFY(!a7.isEmpty() && !a8.isEmpty() && !a4.isEmpty());
            QVERIFY2(a8.top() >= a7.bottom() && a8.left() >= a7.right(), "A8 is not below and right of A7");
            QCOMPARE(a8.left(), a4.left()); // the column it kept
            QVERIFY2(box("A9").top() >= canvas.bottom(), "A9 is not among the loose tables");
        }
        QVERIFY(till.shot(QStringLiteral("floor-plan")));
        QVERIFY(till.tap(QStringLiteral("shiftButton")));
        QTRY_VERIFY_WITH_TIMEOUT(till.shown(QStringLiteral("denomField_0")), 10000);
        QVERIFY(till.type(QStringLiteral("denomField_0"), QStringLiteral("2")));
        QTRY_COMPARE(till.textOf(QStringLiteral("countTotal")), QStringLiteral("1.000.000đ"));
        QVERIFY(till.tap(QStringLiteral("openShiftButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!till.find(QStringLiteral("shiftDialog")), 10000);

        // The new dish in the picker, its side at the side's price; the switched-off dish faded.
        QVERIFY(till.tap(QStringLiteral("tableCard_A9")));
        QTRY_VERIFY_WITH_TIMEOUT(till.shown(QStringLiteral("billPane")), 10000);
        QVERIFY(till.tap(QStringLiteral("addFnb")));
        QTRY_VERIFY_WITH_TIMEOUT(till.shown(QStringLiteral("menuPickerPanel")), 10000);
        QVERIFY(searchPicker(till, QStringLiteral("Bánh xèo"), QStringLiteral("Bánh xèo miền Tây")));
        QVERIFY(!till.find(QStringLiteral("menuTile_0"))->property("available").toBool());
        QVERIFY(till.shot(QStringLiteral("dish-off")));
        QVERIFY(searchPicker(till, QStringLiteral("Mì xào"), QStringLiteral("Mì xào hải sản")));
        QCOMPARE(till.find(QStringLiteral("menuTile_0"))->property("priceText").toString(), QStringLiteral("85.000đ"));
        QVERIFY(till.shot(QStringLiteral("new-dish")));
        // At the counter the dish goes on the bill as it is (its side group is the guests' choice at
        // the self-order kiosk); the side the group links is sold at the price the owner's form showed.
        QVERIFY(till.tap(QStringLiteral("menuTile_0")));
        QTRY_VERIFY_WITH_TIMEOUT(till.shown(QStringLiteral("billLine_0")), 10000);
        QVERIFY(searchPicker(till, QStringLiteral("Chả giò"), QStringLiteral("Chả giò rế")));
        QCOMPARE(till.find(QStringLiteral("menuTile_0"))->property("priceText").toString(), QStringLiteral("49.000đ"));
        QVERIFY(till.tap(QStringLiteral("menuTile_0")));
        QTRY_VERIFY_WITH_TIMEOUT(till.shown(QStringLiteral("billLine_1")), 10000);
        QVERIFY(searchPicker(till, QStringLiteral("cam vắt"), QStringLiteral("Nước cam vắt")));
        QVERIFY(till.tap(QStringLiteral("menuTile_0")));
        QTRY_VERIFY_WITH_TIMEOUT(till.shown(QStringLiteral("billLine_2")), 10000);
        QVERIFY(till.shot(QStringLiteral("bill")));
        QVERIFY(till.tap(QStringLiteral("menuPickerBack")));
        QVERIFY(till.tap(QStringLiteral("sendKitchen")));
        QTRY_VERIFY_WITH_TIMEOUT(till.toastShown(QStringLiteral("Đã gửi món vào bếp/bar.")), 10000);
        const Json order = journey::onlyOrder(journey::ServerDay::read());
        QCOMPARE(order["total"].get<qint64>(), 85000 + 49000 + 39000);

        // Cancelling a line the kitchen has not started now asks for a manager's PIN; she lets it be.
        QVERIFY(till.tap(QStringLiteral("cancelLine_1")));
        QTRY_VERIFY_WITH_TIMEOUT(till.shown(QStringLiteral("managerPinDialog")), 10000);
        QVERIFY(till.shot(QStringLiteral("cancel-asks-pin")));
        QVERIFY(till.tap(QStringLiteral("cancelButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!till.find(QStringLiteral("managerPinDialog")), 10000);
        QCOMPARE(journey::ServerDay::linesOf(journey::onlyOrder(journey::ServerDay::read())).size(), qsizetype(3));

        // Paid in cash: the receipt carries the store's new line, in the printed text and the history.
        QVERIFY(till.tap(QStringLiteral("payButton")));
        QTRY_VERIFY_WITH_TIMEOUT(till.shown(QStringLiteral("checkoutDialog")), 10000);
        QVERIFY(till.tap(QStringLiteral("method_cash")));
        QVERIFY(till.tap(QStringLiteral("checkoutConfirmButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!till.find(QStringLiteral("checkoutDialog")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(journey::ServerDay::read().jobsOf("receipt").size() == 1, 10000);
        const QString printed = qstr(journey::ServerDay::read().jobsOf("receipt")[0].value("preview", std::string()));
        QVERIFY2(printed.contains(QStringLiteral("Mở cửa 6:00 - 22:00")), qPrintable(printed));
        const QString orderId = qstr(order["id"].get<std::string>());
        QVERIFY(till.tap(QStringLiteral("historyButton")));
        QTRY_VERIFY_WITH_TIMEOUT(till.shown(QStringLiteral("salesHistoryDialog")), 10000);
        QVERIFY(till.tap(QStringLiteral("historyRow_") + orderId));
        QTRY_VERIFY_WITH_TIMEOUT(till.shown(QStringLiteral("receiptPane")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(till.textShown(QStringLiteral("Mở cửa 6:00 - 22:00")), 10000);
        QVERIFY(till.shot(QStringLiteral("receipt")));
        QTest::keyClick(till.window(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!till.find(QStringLiteral("salesHistoryDialog")), 10000);

        // A guest's staff call still shows its notice, but rings no more and plays no sound (the
        // notice comes after the sound's turn, so once it shows the call has been handled).
        auto player = std::make_shared<BackOfficePlayer>();
        Machine::setAudioPlayer(player);
        RingController::instance().acknowledge();
        sandbox::emitEvent({{"event", "staff:call"}, {"payload", {{"table_id", "t-a3"}, {"table_code", "A3"}}}});
        QTRY_VERIFY_WITH_TIMEOUT(till.toastShown(QStringLiteral("Khách gọi nhân viên")), 10000);
        QVERIFY2(RingController::instance().ringKeys().isEmpty(), qPrintable(RingController::instance().ringKeys().join(u',')));
        QVERIFY2(player->played.isEmpty(), qPrintable(player->played.join(u',')));
        QVERIFY(till.shot(QStringLiteral("staff-call-silent")));
        Machine::setAudioPlayer(nullptr);
        QCOMPARE(till.takeWarnings(), QStringList());
    }

};

QTEST_MAIN(TestJourneyBackOffice)
#include "tst_journey_back_office.moc"
