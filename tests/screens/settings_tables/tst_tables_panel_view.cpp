// ctest-label: view
// The tables section on screen, driven by the mouse as a manager would: a zone picked in the rail, a
// tray chip dragged onto the canvas (its corner, not the pointer, decides the cell), a placed chip
// dragged along, another double-tapped off the plan, then "Lưu *" with the manager PIN: the server
// holds the new places. The list view shows the cards by zone; the table sheet's preview follows
// the typing.
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "services/api/settings_api.h"
#include "services/api_service.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"
#include "tables_panel_state.h"

#include <QPointer>
#include <QtQuickTest/quicktest.h>
#include <QtTest/QTest>

namespace {

QPointF tablesViewSceneCentre(const QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

// Press, a few moves on the way, release: as a finger or a mouse drags.
void tablesViewDrag(QQuickWindow *window, QPointF from, QPointF to)
{
    QTest::mousePress(window, Qt::LeftButton, {}, from.toPoint());
    const int steps = 8;
    for (int i = 1; i <= steps; ++i) {
        const QPointF at = from + (to - from) * (double(i) / steps);
        QTest::mouseMove(window, at.toPoint(), 10);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, to.toPoint(), 10);
}

bool tablesViewShown(ViewHarness &view, const QString &name)
{
    QQuickItem *item = view.find(name);
    return item && item->isVisible() && item->width() > 0;
}

// The place the server holds for a table: x, y, zone id.
QString tablesViewServerPlace(ApiService &api, const QString &id)
{
    const Json doc = runTask(api.settings().getFloorPlan());
    for (const Json &t : doc["tables"]) {
        if (FloorPlanRules::idText(t, "id") == id)
            return QStringLiteral("%1,%2 %3").arg(FloorPlanRules::dx(t)).arg(FloorPlanRules::dy(t))
                .arg(FloorPlanRules::idText(t, "zone_id"));
    }
    return {};
}

} // namespace

class TestTablesPanelView : public QObject
{
    Q_OBJECT

    static TablesPanelState *panelOf(ViewHarness &view)
    {
        QQuickItem *panel = view.find(QStringLiteral("tablesPanel"));
        return panel ? qobject_cast<TablesPanelState *>(panel->property("state").value<QObject *>()) : nullptr;
    }
    static void signIn(ViewHarness &view)
    {
        runTask(view.scope().auth()->loaded());
        runTask(view.scope().auth()->login(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala")));
    }

private Q_SLOTS:
    void init() { sandbox::reset(); }

    void dragDropAndSaveWithTheMouse()
    {
        ViewHarness view(sandbox::baseUrl(), QSize(1366, 768));
        signIn(view);
        QVERIFY2(view.load(QStringLiteral("settings"), {{QStringLiteral("shotSection"), QStringLiteral("tables")}}),
                 qPrintable(view.lastError()));
        QTRY_VERIFY(tablesViewShown(view, QStringLiteral("floorZone_z-san")));
        TablesPanelState *panel = panelOf(view);
        QVERIFY(panel && panel->editor());
        FloorPlanEditorState *editor = panel->editor();
        QVERIFY(!tablesViewShown(view, QStringLiteral("tablesSavePlan")) || !view.find(QStringLiteral("tablesSavePlan"))->isEnabled());
        QCOMPARE(view.find(QStringLiteral("tablesSavePlan"))->property("text").toString(), QStringLiteral("Lưu"));
        // "Tất cả" first: every table by zone, read-only.
        QVERIFY(tablesViewShown(view, QStringLiteral("floorAllTables")));

        QVERIFY(view.click(QStringLiteral("floorZone_z-san")));
        QTRY_VERIFY(tablesViewShown(view, QStringLiteral("floorTray_S5")));
        QVERIFY(QQuickTest::qWaitForPolish(view.window()));
        QQuickItem *canvas = view.find(QStringLiteral("floorCanvas"));
        QVERIFY(canvas && canvas->isVisible());
        const double cell = editor->cell();
        QVERIFY(cell >= 60);
        QCOMPARE(canvas->width(), 16 * cell);

        // Grabbed 20 px right and 15 px down of its corner, let go so that the corner lies at cell
        // (5, 1) plus a little: the snapped table stands at (5, 1), not where the pointer was.
        QQuickItem *chip = view.find(QStringLiteral("floorTray_S5"));
        const QPointF grab = chip->mapToScene(QPointF(20, 15));
        const QPointF corner = canvas->mapToScene(QPointF(5 * cell + 6, 1 * cell + 4));
        tablesViewDrag(view.window(), grab, corner + QPointF(20, 15));
        QTRY_VERIFY(tablesViewShown(view, QStringLiteral("floorPlaced_S5")));
        QVERIFY(!view.find(QStringLiteral("floorTray_S5")));
        QQuickItem *placed = view.find(QStringLiteral("floorPlaced_S5"));
        QCOMPARE(placed->position(), QPointF(5 * cell, 1 * cell));
        QCOMPARE(placed->width(), 1.4 * cell);
        QTRY_COMPARE(view.find(QStringLiteral("tablesSavePlan"))->property("text").toString(), QStringLiteral("Lưu *"));
        QVERIFY(view.find(QStringLiteral("tablesSavePlan"))->isEnabled());

        // A placed chip dragged two cells right and a little down: it snaps to (2, 0)... of S1 at (0, 0).
        QQuickItem *s1 = view.find(QStringLiteral("floorPlaced_S1"));
        const QPointF s1From = tablesViewSceneCentre(s1);
        tablesViewDrag(view.window(), s1From, s1From + QPointF(2 * cell + 10, 0.3 * cell));
        QTRY_COMPARE(view.find(QStringLiteral("floorPlaced_S1"))->position(), QPointF(2 * cell, 0));

        // S4 double-tapped: back in the tray.
        QTest::mouseDClick(view.window(), Qt::LeftButton, {}, tablesViewSceneCentre(view.find(QStringLiteral("floorPlaced_S4"))).toPoint());
        QTRY_VERIFY(tablesViewShown(view, QStringLiteral("floorTray_S4")));
        QVERIFY(!view.find(QStringLiteral("floorPlaced_S4")));

        QVERIFY(view.click(QStringLiteral("tablesSavePlan")));
        QTRY_VERIFY(view.find(QStringLiteral("managerPinDialog")));
        QVERIFY(view.type(QStringLiteral("pinField"), QStringLiteral("8642")));
        QVERIFY(view.click(QStringLiteral("confirmButton")));
        QTRY_COMPARE(view.find(QStringLiteral("tablesSavePlan"))->property("text").toString(), QStringLiteral("Lưu"));
        QCOMPARE(tablesViewServerPlace(view.api(), QStringLiteral("t-s5")), QStringLiteral("5,1 z-san"));
        QCOMPARE(tablesViewServerPlace(view.api(), QStringLiteral("t-s1")), QStringLiteral("2,0 z-san"));
        QCOMPARE(tablesViewServerPlace(view.api(), QStringLiteral("t-s4")), QStringLiteral("-1,-1 z-san"));
        QCOMPARE(tablesViewServerPlace(view.api(), QStringLiteral("t-s2")), QStringLiteral("3,0 z-san"));
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    // Unsaved moves on the plan are never dropped without a word: leaving the section or the plan
    // asks "Bỏ thay đổi chưa lưu?", and crossing the rail's width keeps the panel as it is.
    void unsavedMovesAreAskedAbout()
    {
        ViewHarness view(sandbox::baseUrl(), QSize(1366, 768));
        signIn(view);
        QVERIFY2(view.load(QStringLiteral("settings"), {{QStringLiteral("shotSection"), QStringLiteral("tables")}}),
                 qPrintable(view.lastError()));
        QTRY_VERIFY(tablesViewShown(view, QStringLiteral("floorZone_z-san")));
        QPointer<TablesPanelState> panel = panelOf(view);
        QVERIFY(panel);
        QObject *tab = view.find(QStringLiteral("settingsTab"))->property("state").value<QObject *>();
        QVERIFY(tab);
        QVERIFY(view.click(QStringLiteral("floorZone_z-san")));
        QTRY_VERIFY(tablesViewShown(view, QStringLiteral("floorPlaced_S4")));
        QTest::mouseDClick(view.window(), Qt::LeftButton, {},
                           tablesViewSceneCentre(view.find(QStringLiteral("floorPlaced_S4"))).toPoint());
        QTRY_VERIFY(panel->planDirty());
        const auto question = [&view]() -> QString {
            QQuickItem *dialog = view.find(QStringLiteral("confirmDialog"));
            QObject *state = dialog ? dialog->property("state").value<QObject *>() : nullptr;
            return state ? state->property("title").toString() : QString();
        };

        // Another section: asked; staying keeps the plan and its move.
        QVERIFY(view.click(QStringLiteral("settingsRailEntry_branches")));
        QTRY_COMPARE(question(), QStringLiteral("Bỏ thay đổi chưa lưu?"));
        QVERIFY(view.click(QStringLiteral("cancelButton")));
        QTRY_VERIFY(!view.find(QStringLiteral("confirmDialog")));
        QCOMPARE(tab->property("currentKey").toString(), QStringLiteral("tables"));
        QVERIFY(panel && panel->planDirty());

        // The list view: asked as well.
        QVERIFY(view.click(QStringLiteral("tablesShowList")));
        QTRY_COMPARE(question(), QStringLiteral("Bỏ thay đổi chưa lưu?"));
        QVERIFY(view.click(QStringLiteral("cancelButton")));
        QTRY_VERIFY(!view.find(QStringLiteral("confirmDialog")));
        QCOMPARE(panel->viewKey(), QStringLiteral("plan"));
        QVERIFY(panel->planDirty());

        // Narrower than the rail's width and back: the same panel, the move still there.
        view.window()->setWidth(760);
        QTRY_VERIFY(tablesViewShown(view, QStringLiteral("settingsChipStrip")));
        QCOMPARE(panelOf(view), panel.data());
        view.window()->setWidth(1366);
        QTRY_VERIFY(tablesViewShown(view, QStringLiteral("settingsRail")));
        QCOMPARE(panelOf(view), panel.data());
        QVERIFY(panel->planDirty());
        QVERIFY(tablesViewShown(view, QStringLiteral("floorTray_S4")));

        // Let go on purpose: the section changes and the panel goes.
        QVERIFY(view.click(QStringLiteral("settingsRailEntry_branches")));
        QTRY_COMPARE(question(), QStringLiteral("Bỏ thay đổi chưa lưu?"));
        QVERIFY(view.click(QStringLiteral("confirmButton")));
        QTRY_COMPARE(tab->property("currentKey").toString(), QStringLiteral("branches"));
        QTRY_VERIFY(panel.isNull());
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void listViewAndTheSheet()
    {
        ViewHarness view(sandbox::baseUrl(), QSize(1366, 768));
        signIn(view);
        QVERIFY2(view.load(QStringLiteral("settings"), {{QStringLiteral("shotSection"), QStringLiteral("tables")}}),
                 qPrintable(view.lastError()));
        QTRY_VERIFY(tablesViewShown(view, QStringLiteral("tablesShowList")));
        QVERIFY(view.click(QStringLiteral("tablesShowList")));
        QTRY_VERIFY(tablesViewShown(view, QStringLiteral("tableCard_A1")));
        QVERIFY(!tablesViewShown(view, QStringLiteral("tablesSavePlan")));
        QCOMPARE(view.find(QStringLiteral("tablesGroupTitle_0"))->property("text").toString(), QStringLiteral("TRONG NHÀ"));
        QVERIFY(view.click(QStringLiteral("tableEdit_S5")));
        QTRY_VERIFY(tablesViewShown(view, QStringLiteral("tableFormSave")));
        QCOMPARE(view.find(QStringLiteral("tablePreviewCode"))->property("text").toString(), QStringLiteral("Bàn S5"));
        QVERIFY(view.type(QStringLiteral("tableFormSeats"), QStringLiteral("6.5")));
        QTRY_COMPARE(view.find(QStringLiteral("tablePreviewSeats"))->property("text").toString(), QStringLiteral("6.5 chỗ"));
        QVERIFY(view.click(QStringLiteral("tableFormSave")));
        QTRY_VERIFY(tablesViewShown(view, QStringLiteral("tableFormError")));
        QCOMPARE(view.find(QStringLiteral("tableFormError"))->property("text").toString(),
                 QStringLiteral("Số chỗ ngồi phải là số nguyên, ví dụ 4"));
        QVERIFY(!view.find(QStringLiteral("managerPinDialog")));
        QCOMPARE(view.takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestTablesPanelView)
#include "tst_tables_panel_view.moc"
