// ctest-label: journey
// ctest-env: TZ=Asia/Ho_Chi_Minh
// The owner's back office when the network or the hand is quicker than the server: the bill
// template's save answered 500 once (the edit stays and reaches the server at the next save), the
// designer left for the launcher right after an edit (the edit is saved), a dish with paid options
// edited (its options keep their prices), the floor plan's save slow while another table is moved
// (both moves reach the server). Each step leaves build/journey/office-faults-NN-<step>.png.
#include "back_office_steps.h"

#include <QtTest/QTest>

using namespace backoffice;

class TestJourneyBackOfficeFaults : public QObject, protected Steps
{
    Q_OBJECT

private Q_SLOTS:
    // The back office when the network or the hand is quicker than the server.
    void ownersEditsSurviveTrouble()
    {
        sandbox::reset();
        JourneyApp app(QStringLiteral("office-faults-"));
        QVERIFY(app.started());
        QVERIFY(signInAsOwner(app));
        QVERIFY(app.tap(QStringLiteral("tile_settings")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("settingsScreen")), 10000);

        // The template's save is answered 500 once: the edit stays, and the next save brings it over.
        QVERIFY(openSection(app, "print"));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("printTemplateDesigner")), 10000);
        const QString savePath = QStringLiteral("/api/templates/auto-save");
        sandbox::scriptReply("POST", savePath, {{"error", "Máy chủ đang bận"}}, 0, 500);
        QVERIFY(app.type(QStringLiteral("printStore_storeSubtitle"), QStringLiteral("Ca sáng 6:00")));
        QTRY_VERIFY_WITH_TIMEOUT(sandbox::logged("POST", savePath).size() == 1, 10000);
        QVERIFY(app.shot(QStringLiteral("template-save-failed")));
        QCOMPARE(app.textOf(QStringLiteral("printStore_storeSubtitle")), QStringLiteral("Ca sáng 6:00"));
        QVERIFY(billTexts().value("storeSubtitle", std::string()).empty());
        QVERIFY(app.tap(QStringLiteral("printSave")));
        QTRY_VERIFY_WITH_TIMEOUT(billTexts().value("storeSubtitle", std::string()) == "Ca sáng 6:00", 10000);
        QVERIFY(app.shot(QStringLiteral("template-saved")));

        // An edit, and the settings left for the launcher before its save has started: saved.
        QVERIFY(app.type(QStringLiteral("printStore_footer"), QStringLiteral("Hẹn gặp lại buổi sáng")));
        QVERIFY(app.tap(QStringLiteral("topBarBrand")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("launcherScreen")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(billTexts().value("footer", std::string()) == "Hẹn gặp lại buổi sáng", 10000);
        QCOMPARE(billTexts().value("storeSubtitle", std::string()), std::string("Ca sáng 6:00"));
        QVERIFY(app.shot(QStringLiteral("left-designer-saved")));
        QVERIFY(app.tap(QStringLiteral("tile_settings")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("settingsScreen")), 10000);
        QVERIFY(openSection(app, "menu"));

        // A dish with paid options edited: its options keep their prices.
        QVERIFY(app.type(QStringLiteral("menuSearch"), QStringLiteral("Phở bò")));
        QVERIFY(app.tapFound([&] { return app.findIn(QStringLiteral("menuRow_m-pho-bo"), QStringLiteral("menuRowEdit")); }));
        QVERIFY(sheetIn(app, QStringLiteral("menuItemFormSheet")));
        const Json before = backOfficeMenuItem(QStringLiteral("Phở bò tái"));
        QVERIFY(app.type(QStringLiteral("menuFormPrice"), QStringLiteral("70000")));
        QVERIFY(app.shot(QStringLiteral("dish-with-options")));
        QVERIFY(app.tap(QStringLiteral("menuItemFormSave")));
        QVERIFY(confirmPin(app, kOwnerPin));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("menuItemFormSheet")), 10000);
        {
            const Json after = backOfficeMenuItem(QStringLiteral("Phở bò tái"));
            QCOMPARE(after["sale_price"].get<qint64>(), 70000);
            QCOMPARE(optionPrices(after), optionPrices(before));
            QCOMPARE(optionPrices(after), (QStringList{"Tô vừa 0", "Tô lớn 10000", "Tô đặc biệt 20000"}));
        }

        QCOMPARE(app.takeWarnings().filter(QStringLiteral("TypeError")), QStringList());
        // The floor plan's save is slow; meanwhile another table is moved and saved too: both
        // moves reach the server.
        QVERIFY(openSection(app, "tables"));
        QVERIFY(app.tap(QStringLiteral("tablesShowPlan")));
        QVERIFY(app.tap(QStringLiteral("floorZone_z-trong")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("floorPlaced_A8")), 10000);
        const qreal cell = app.find(QStringLiteral("floorPlaced_A8"))->height();
        const QString positions = QStringLiteral("/api/settings/tables/positions");
        sandbox::hold("POST", positions);
        QVERIFY(app.drag(QStringLiteral("floorPlaced_A8"), QPointF(0, 2 * cell)));
        QVERIFY(app.tap(QStringLiteral("tablesSavePlan")));
        QVERIFY(confirmPin(app, kOwnerPin));
        QTRY_VERIFY_WITH_TIMEOUT(sandbox::logged("POST", positions).size() == 1, 10000);
        QVERIFY(app.drag(QStringLiteral("floorPlaced_A7"), QPointF(0, 2 * cell)));
        QVERIFY(app.shot(QStringLiteral("floor-moved-while-saving")));
        QCOMPARE(journey::control(QStringLiteral("release"), {{"method", "POST"}, {"path", sstr(positions)}}).value("released", 0), 1);
        QTRY_VERIFY_WITH_TIMEOUT(tablePlace(QStringLiteral("A8")) == QPoint(6, 4), 10000);
        QVERIFY(app.tap(QStringLiteral("tablesSavePlan")));
        QVERIFY(confirmPin(app, kOwnerPin));
        QTRY_VERIFY_WITH_TIMEOUT(tablePlace(QStringLiteral("A7")) == QPoint(4, 4), 10000);
        QCOMPARE(tablePlace(QStringLiteral("A8")), QPoint(6, 4));
        QTRY_VERIFY(!app.prop(QStringLiteral("tablesSavePlan"), "enabled").toBool());
        QVERIFY(app.shot(QStringLiteral("floor-both-saved")));
        QCOMPARE(app.takeWarnings(), QStringList());
        // The settings' pages go with the launcher, not at the process's end (where the fonts are gone).
        QVERIFY(app.tap(QStringLiteral("topBarBrand")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("launcherScreen")), 10000);
    }
};

QTEST_MAIN(TestJourneyBackOfficeFaults)
#include "tst_journey_back_office_faults.moc"
