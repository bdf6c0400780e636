// ctest-label: integration
// The floor plan editor against the sandbox, as Sala's manager: the document loaded into zones, canvas
// and tray; a tray drop converted from the dragged chip's corner, clamped and snapped; dragging and
// double-tapping placed tables; the save sending only the moved tables (none moved: no request), a
// failed save keeping every move, moves made while a save runs kept for the next one, no second save
// while one runs; zones created and deleted under a PIN (the deleted one's view back to "Tất cả").
#include "floor_plan_editor_state.h"
#include "services/api/settings_api.h"
#include "support/json_test_util.h"
#include "support/sandbox_sign_in.h"
#include "ui/app_messenger.h"
#include "widgets/confirm_dialog_state.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"
#include "zone_name_dialog_state.h"

#include <QSignalSpy>
#include <QtTest/QTest>

using testjson::js;

namespace {

const QString kFloorPositions = QStringLiteral("/api/settings/tables/positions");

struct EditorPlace {
    double x = 0;
    double y = 0;
    QString zone;
};

EditorPlace editorPlaceOf(const FloorPlanEditorState &editor, const QString &id)
{
    for (const Json &t : editor.tables()) {
        if (FloorPlanRules::idText(t, "id") == id)
            return {FloorPlanRules::dx(t), FloorPlanRules::dy(t), FloorPlanRules::idText(t, "zone_id")};
    }
    return {-100, -100, {}};
}

QString editorDump(const Json &v) { return QString::fromStdString(v.dump()); }

QStringList editorChipCodes(const FloorChipListModel *model)
{
    QStringList out;
    for (int i = 0; i < model->count(); ++i)
        out << model->at(i).code;
    return out;
}

} // namespace

class TestFloorPlanEditorState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    std::unique_ptr<FloorPlanEditorState> m_editor;
    QList<std::pair<QString, bool>> m_editorToasts;

    FloorPlanEditorState &openEditor(const QString &zone = QStringLiteral("z-san"))
    {
        m_editor = std::make_unique<FloorPlanEditorState>(*m_api, *m_shell, QStringLiteral("Thay đổi khu vực."));
        // The canvas area of a 1228 x 328 body: 1200 x 300 inside its margins, a 75-pixel cell.
        m_editor->setCanvasArea(1228, 328);
        m_editor->selectZone(zone);
        m_editor->reload();
        [[maybe_unused]] const bool loaded = QTest::qWaitFor([this] { return !m_editor->loading(); }, 5000);
        return *m_editor;
    }
    // The places the server holds now, by table id.
    QHash<QString, EditorPlace> serverPlaces()
    {
        const Json doc = runTask(m_api->settings().getFloorPlan());
        QHash<QString, EditorPlace> out;
        for (const Json &t : doc["tables"])
            out.insert(FloorPlanRules::idText(t, "id"), {FloorPlanRules::dx(t), FloorPlanRules::dy(t), FloorPlanRules::idText(t, "zone_id")});
        return out;
    }
    QList<Json> sentPositions()
    {
        QList<Json> out;
        for (const Json &entry : sandbox::logged("POST", kFloorPositions))
            out << sandbox::bodyOf(entry)["positions"];
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        useSandboxHome();
    }
    void init()
    {
        sandbox::reset();
        signInAtSandbox(QStringLiteral("quanly.hoa"), QStringLiteral("8642"));
        m_editorToasts.clear();
        AppMessenger &messenger = m_shell->messenger();
        connect(&messenger, &AppMessenger::serialChanged, m_shell.get(),
                [this, &messenger] { m_editorToasts.append({messenger.title(), messenger.isError()}); });
        sandbox::clearRequests();
    }
    void cleanup()
    {
        m_editor.reset();
        releaseSignIn();
    }

    void loadsZonesCanvasAndTray()
    {
        FloorPlanEditorState &editor = openEditor();
        QVERIFY(!editor.failed());
        QCOMPARE(editor.zones().size(), 3);
        QCOMPARE(editor.zones()[1].toMap().value("name").toString(), QStringLiteral("Sân vườn"));
        QCOMPARE(editorChipCodes(editor.placed()), (QStringList{"S1", "S2", "S3", "S4"}));
        QCOMPARE(editorChipCodes(editor.tray()), (QStringList{"S5", "S6"}));
        QCOMPARE(editor.trayTitle(), QStringLiteral("Bàn chưa xếp vị trí (2)"));
        // S3 at y 1: two rows, the 1200 x 300 area gives a 75-pixel cell, no scrolling.
        QCOMPARE(editor.cell(), 75.0);
        QCOMPARE(editor.canvasWidth(), 1200.0);
        QCOMPARE(editor.canvasHeight(), 300.0);
        QVERIFY(!editor.scrollsHorizontally() && !editor.scrollsVertically());
        QVERIFY(!editor.hasChanges());

        editor.setCanvasArea(828, 328);
        QCOMPARE(editor.cell(), 60.0);
        QCOMPARE(editor.canvasWidth(), 960.0);
        QVERIFY(editor.scrollsHorizontally());

        editor.selectZone(QString());
        QCOMPARE(editor.placed()->count(), 18);
        QCOMPARE(editor.allTables()->count(), 3);
        QCOMPARE(editor.allTables()->data(editor.allTables()->index(1), TableGroupListModel::TableCountRole).toInt(), 6);
    }

    void aFailedLoadKeepsWhatWasThere()
    {
        FloorPlanEditorState &editor = openEditor();
        editor.unplace(QStringLiteral("t-s1"));
        sandbox::script({{"method", "GET"}, {"path", "/api/settings/floor-plan"}, {"status", 500}, {"body", {{"error", "Máy chủ bận"}}}});
        editor.reload();
        QTRY_VERIFY(!editor.loading());
        QVERIFY(editor.failed());
        QCOMPARE(editor.errorText(), QStringLiteral("Không tải được sơ đồ (Máy chủ bận)"));
        QVERIFY(editor.hasChanges());
        QCOMPARE(editor.tables().size(), 20);
        editor.reload();
        QTRY_VERIFY(!editor.loading());
        QVERIFY(!editor.failed());
        QVERIFY(!editor.hasChanges()); // a load forgets the moves
    }

    // The table's corner lands where the dragged chip's corner was let go, in cells; then clamp and snap.
    void trayDrop_data()
    {
        QTest::addColumn<double>("cornerX");
        QTest::addColumn<double>("cornerY");
        QTest::addColumn<bool>("snap");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::newRow("snapped") << 112.5 << 37.5 << true << 2.0 << 1.0;
        QTest::newRow("free") << 112.5 << 37.5 << false << 1.5 << 0.5;
        QTest::newRow("left and above the canvas") << -20.0 << -5.0 << true << 0.0 << 0.0;
        QTest::newRow("past the right edge") << 1190.0 << 0.0 << false << 14.6 << 0.0;
        QTest::newRow("past the right edge, snapped") << 1190.0 << 0.0 << true << 15.0 << 0.0;
        QTest::newRow("far below") << 0.0 << 75.0 * 300 << true << 0.0 << 200.0;
    }
    void trayDrop()
    {
        QFETCH(double, cornerX);
        QFETCH(double, cornerY);
        QFETCH(bool, snap);
        QFETCH(double, x);
        QFETCH(double, y);
        FloorPlanEditorState &editor = openEditor();
        editor.setSnap(snap);
        QSignalSpy changed(&editor, &FloorPlanEditorState::changed);
        editor.dropTrayTable(QStringLiteral("t-s5"), cornerX, cornerY);
        const EditorPlace at = editorPlaceOf(editor, QStringLiteral("t-s5"));
        QVERIFY2(qFuzzyCompare(1 + at.x, 1 + x) && qFuzzyCompare(1 + at.y, 1 + y),
                 qPrintable(QStringLiteral("%1,%2").arg(at.x).arg(at.y)));
        QCOMPARE(at.zone, QStringLiteral("z-san"));
        QVERIFY(editor.hasChanges());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(editorChipCodes(editor.tray()), QStringList{"S6"});
        QVERIFY(editor.placed()->rowOf(QStringLiteral("t-s5")) >= 0);
        // Switching snapping on later leaves a fractional place as it is.
        editor.setSnap(true);
        QCOMPARE(editorPlaceOf(editor, QStringLiteral("t-s5")).x, at.x);
        // An unknown id, or no zone chosen, drops nothing.
        editor.dropTrayTable(QStringLiteral("t-nowhere"), 10, 10);
        editor.selectZone(QString());
        editor.dropTrayTable(QStringLiteral("t-s6"), 10, 10);
        QCOMPARE(editorPlaceOf(editor, QStringLiteral("t-s6")).x, -1.0);
        QCOMPARE(changed.count(), 1);
    }

    // Drag updates add up (each clamped), the end snaps; a double tap takes the table off keeping
    // its zone; the save sends exactly those tables, -1 for the one taken off.
    void dragsUnplaceAndTheSaveBody()
    {
        FloorPlanEditorState &editor = openEditor();
        editor.dragPlacedBy(QStringLiteral("t-s2"), 75, 30);
        editor.dragPlacedBy(QStringLiteral("t-s2"), 37.5, 0);
        EditorPlace s2 = editorPlaceOf(editor, QStringLiteral("t-s2"));
        QCOMPARE(s2.x, 4.5);
        QCOMPARE(s2.y, 0.4);
        editor.dragPlacedBy(QStringLiteral("t-s2"), 0, -300); // above the top: 0
        editor.endDrag(QStringLiteral("t-s2"));
        s2 = editorPlaceOf(editor, QStringLiteral("t-s2"));
        QCOMPARE(s2.x, 5.0); // 4.5 rounds away from zero
        QCOMPARE(s2.y, 0.0);

        QSignalSpy changed(&editor, &FloorPlanEditorState::changed);
        editor.unplace(QStringLiteral("t-s3"));
        QCOMPARE(changed.count(), 1);
        const EditorPlace s3 = editorPlaceOf(editor, QStringLiteral("t-s3"));
        QCOMPARE(s3.x, -1.0);
        QCOMPARE(s3.zone, QStringLiteral("z-san"));
        QVERIFY(editor.tray()->rowOf(QStringLiteral("t-s3")) >= 0);
        // S3 (y 1) left the canvas: one row again.
        QCOMPARE(editor.canvasHeight(), 300.0);

        QVERIFY(runTask(editor.saveChanges(QStringLiteral("8642"))));
        QCOMPARE(sentPositions().size(), 1);
        QCOMPARE(editorDump(sentPositions()[0]), editorDump(js(R"([
            {"id": "t-s2", "pos_x": 5.0, "pos_y": 0.0, "zone_id": "z-san"},
            {"id": "t-s3", "pos_x": -1.0, "pos_y": -1.0, "zone_id": "z-san"}])")));
        QVERIFY(!editor.hasChanges());
        QCOMPARE(m_editorToasts.last(), (std::pair<QString, bool>{QStringLiteral("Đã lưu sơ đồ bàn"), false}));
        const QHash<QString, EditorPlace> server = serverPlaces();
        QCOMPARE(server.value(QStringLiteral("t-s2")).x, 5.0);
        QCOMPARE(server.value(QStringLiteral("t-s3")).x, -1.0);
        QCOMPARE(server.value(QStringLiteral("t-s1")).x, 0.0);
    }

    void nothingMovedSendsNothing()
    {
        FloorPlanEditorState &editor = openEditor();
        QVERIFY(runTask(editor.saveChanges(QStringLiteral("8642"))));
        QVERIFY(sandbox::logged("POST", kFloorPositions).isEmpty());
        QVERIFY(m_editorToasts.isEmpty());
    }

    void aFailedSaveKeepsTheMoves_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("toast");
        QTest::newRow("wrong PIN") << "1357" << 403 << "Mã PIN không đúng hoặc không có quyền lưu sơ đồ bàn";
        QTest::newRow("server down") << "8642" << 500 << "Máy chủ bận";
    }
    void aFailedSaveKeepsTheMoves()
    {
        QFETCH(QString, pin);
        QFETCH(int, status);
        QFETCH(QString, toast);
        FloorPlanEditorState &editor = openEditor();
        if (status == 500)
            sandbox::script({{"method", "POST"}, {"path", sstr(kFloorPositions)}, {"status", 500}, {"body", {{"error", "Máy chủ bận"}}}});
        editor.dropTrayTable(QStringLiteral("t-s5"), 150, 75);
        QVERIFY(!runTask(editor.saveChanges(pin)));
        QVERIFY(editor.hasChanges());
        QVERIFY(!editor.saving());
        QCOMPARE(editorPlaceOf(editor, QStringLiteral("t-s5")).x, 2.0);
        QCOMPARE(m_editorToasts.last(), (std::pair<QString, bool>{toast, true}));
        QCOMPARE(serverPlaces().value(QStringLiteral("t-s5")).x, -1.0);
        // Saving again resends the same places.
        QVERIFY(runTask(editor.saveChanges(QStringLiteral("8642"))));
        const QList<Json> sent = sentPositions();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(editorDump(sent.last()), editorDump(sent.first()));
        QVERIFY(!editor.hasChanges());
    }

    // While the save runs: S1 moves again and S6 moves for the first time. Both stay marked; the next
    // save sends them (S1 where it stands now). A second save in the meantime starts nothing.
    void movesDuringASaveSurviveIt()
    {
        FloorPlanEditorState &editor = openEditor();
        editor.dragPlacedBy(QStringLiteral("t-s1"), 75, 0);
        editor.endDrag(QStringLiteral("t-s1"));
        editor.dragPlacedBy(QStringLiteral("t-s2"), 75, 0);
        editor.endDrag(QStringLiteral("t-s2"));
        sandbox::delayRoute("POST", kFloorPositions, 400);
        QCoro::Task<bool> first = editor.saveChanges(QStringLiteral("8642"));
        QTRY_VERIFY(editor.saving());
        editor.dragPlacedBy(QStringLiteral("t-s1"), 150, 0);
        editor.endDrag(QStringLiteral("t-s1"));
        editor.dropTrayTable(QStringLiteral("t-s6"), 0, 150);
        QVERIFY(!runTask(editor.saveChanges(QStringLiteral("8642"))));
        QVERIFY(runTask(std::move(first)));
        QCOMPARE(sentPositions().size(), 1);
        QCOMPARE(sentPositions()[0].size(), std::size_t(2));
        QStringList kept(editor.moved().cbegin(), editor.moved().cend());
        kept.sort();
        QCOMPARE(kept, (QStringList{"t-s1", "t-s6"}));
        QVERIFY(editor.hasChanges());

        QVERIFY(runTask(editor.saveChanges(QStringLiteral("8642"))));
        QCOMPARE(editorDump(sentPositions().last()), editorDump(js(R"([
            {"id": "t-s1", "pos_x": 3.0, "pos_y": 0.0, "zone_id": "z-san"},
            {"id": "t-s6", "pos_x": 0.0, "pos_y": 2.0, "zone_id": "z-san"}])")));
        QVERIFY(!editor.hasChanges());
        QCOMPARE(serverPlaces().value(QStringLiteral("t-s1")).x, 3.0);
    }

    // Another till deleted a zone holding one of the moved tables: the save is refused whole, so the
    // plan is read again with the moves that still apply, and the next save carries them.
    void aRefusedSaveKeepsTheMovesThatStillApply()
    {
        FloorPlanEditorState &editor = openEditor();
        QString lau;
        for (const Json &table : editor.tables()) {
            if (FloorPlanRules::idText(table, "zone_id") == QLatin1String("z-lau") && lau.isEmpty())
                lau = FloorPlanRules::idText(table, "id");
        }
        QVERIFY(!lau.isEmpty());
        editor.selectZone(QStringLiteral("z-san"));
        editor.dragPlacedBy(QStringLiteral("t-s1"), 150, 0);
        editor.endDrag(QStringLiteral("t-s1"));
        editor.selectZone(QStringLiteral("z-lau"));
        editor.unplace(lau);
        QCOMPARE(editor.moved().size(), 2);
        runTask(m_api->settings().deleteZone(QStringLiteral("z-lau"), QStringLiteral("8642")));

        QVERIFY(!runTask(editor.saveChanges(QStringLiteral("8642"))));
        QVERIFY(m_editorToasts.last().second);
        QVERIFY2(m_editorToasts.last().first.contains(QStringLiteral("Sơ đồ đã được tải lại")),
                 qPrintable(m_editorToasts.last().first));
        QCOMPARE(editor.moved(), QSet<QString>{QStringLiteral("t-s1")});
        QCOMPARE(editor.selectedZoneId(), QString()); // the chosen zone is gone
        QCOMPARE(editor.zones().size(), 2);

        QVERIFY(runTask(editor.saveChanges(QStringLiteral("8642"))));
        QVERIFY(!editor.hasChanges());
        QCOMPARE(serverPlaces().value(QStringLiteral("t-s1")).x, 2.0);
    }

    void createZone_data()
    {
        QTest::addColumn<QString>("name");  // "-": the name dialog is cancelled
        QTest::addColumn<QString>("pin");   // "": the PIN prompt is cancelled
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("toast");
        QTest::newRow("created") << " Ban công " << "8642" << true << "Đã tạo khu vực";
        QTest::newRow("name cancelled") << "-" << "8642" << false << "";
        QTest::newRow("blank name") << "   " << "8642" << false << "";
        QTest::newRow("PIN cancelled") << "Ban công" << "" << false << "";
        QTest::newRow("refused") << "sân vườn" << "8642" << true << "Khu vực \"sân vườn\" đã có";
    }
    void createZone()
    {
        QFETCH(QString, name);
        QFETCH(QString, pin);
        QFETCH(bool, sent);
        QFETCH(QString, toast);
        FloorPlanEditorState &editor = openEditor();
        editor.unplace(QStringLiteral("t-s1"));
        if (name == QLatin1String("-")) {
            m_dialogs->dismiss(ZoneNameDialogState::kKey);
        } else {
            m_dialogs->script(ZoneNameDialogState::kKey, [name](DialogState &s) {
                auto &d = static_cast<ZoneNameDialogState &>(s);
                d.editName(name);
                d.confirm();
            });
        }
        if (pin.isEmpty())
            m_dialogs->dismiss(ManagerPinDialogState::kKey);
        else
            m_dialogs->answer(ManagerPinDialogState::kKey, pin);
        editor.createZone();
        QTRY_VERIFY(!m_dialogs->asked.isEmpty());
        if (sent) {
            QTRY_VERIFY(!m_editorToasts.isEmpty());
            QTRY_VERIFY(!editor.loading());
        } else {
            QTest::qWait(100);
        }
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/settings/zones")).size(), sent ? 1 : 0);
        if (!sent) {
            QVERIFY(m_editorToasts.isEmpty());
            return;
        }
        QCOMPARE(m_editorToasts.last().first, toast);
        const bool made = toast == QStringLiteral("Đã tạo khu vực");
        QCOMPARE(m_editorToasts.last().second, !made);
        QCOMPARE(editor.zones().size(), made ? 4 : 3);
        if (made) {
            QCOMPARE(editor.zones().last().toMap().value("name").toString(), QStringLiteral("Ban công"));
            QCOMPARE(m_dialogs->asked[1].state.value("message").toString(), QStringLiteral("Thay đổi khu vực."));
        }
        // A new zone reloads the plan and the unsaved move stays on it; a refusal keeps it too.
        QVERIFY(editor.hasChanges());
        QCOMPARE(editor.moved(), QSet<QString>{QStringLiteral("t-s1")});
        for (const Json &table : editor.tables()) {
            if (FloorPlanRules::idText(table, "id") == QLatin1String("t-s1"))
                QCOMPARE(FloorPlanRules::dx(table), -1.0); // still off the plan, as moved
        }
    }

    // The chosen zone deleted: back to "Tất cả"; its tables come back without a zone, in every tray,
    // and one dropped on another zone's canvas joins that zone.
    void deletingTheChosenZone()
    {
        FloorPlanEditorState &editor = openEditor();
        m_dialogs->dismiss(ConfirmDialogState::kKey);
        editor.deleteZone(QStringLiteral("z-san"));
        QTRY_COMPARE(m_dialogs->asked.size(), 1);
        QTest::qWait(50);
        QVERIFY(sandbox::logged("POST", QStringLiteral("/api/settings/zones/z-san/delete")).isEmpty());

        m_dialogs->answer(ConfirmDialogState::kKey, true);
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        editor.deleteZone(QStringLiteral("z-san"));
        QTRY_COMPARE(editor.selectedZoneId(), QString());
        QTRY_VERIFY(!editor.loading() && editor.zones().size() == 2);
        QCOMPARE(m_dialogs->asked[1].state.value("title").toString(), QStringLiteral("Xóa khu vực \"Sân vườn\"?"));
        QCOMPARE(m_editorToasts.last(), (std::pair<QString, bool>{QStringLiteral("Đã xóa khu vực"), false}));

        editor.selectZone(QStringLiteral("z-lau"));
        QCOMPARE(editorChipCodes(editor.tray()), (QStringList{"S1", "S2", "S3", "S4", "S5", "S6"}));
        editor.dropTrayTable(QStringLiteral("t-s4"), 75, 0);
        QCOMPARE(editorPlaceOf(editor, QStringLiteral("t-s4")).zone, QStringLiteral("z-lau"));
        QVERIFY(runTask(editor.saveChanges(QStringLiteral("8642"))));
        QCOMPARE(serverPlaces().value(QStringLiteral("t-s4")).zone, QStringLiteral("z-lau"));
    }
};

QTEST_MAIN(TestFloorPlanEditorState)
#include "tst_floor_plan_editor_state.moc"
