// ctest-label: integration
// The tables section against the sandbox, as Sala's manager: the list grouped by zone name ("Khác"
// for none; a failed reload keeps the cards); the table sheet refusing seats that are not a whole
// number instead of saving 4, refusing a blank code before any PIN, and creating and editing under a
// PIN (a lost reply read back); deleting with a PIN; the plan's save control following the editor,
// one PIN prompt for a double press, a failed save leaving "Lưu *"; leaving the plan drops its moves.
#include "services/api/pos_api.h"
#include "support/json_test_util.h"
#include "support/sandbox_sign_in.h"
#include "floor_chip_list_model.h"
#include "floor_plan_editor_state.h"
#include "table_form_dialog_state.h"
#include "tables_panel_state.h"
#include "ui/app_messenger.h"
#include "widgets/confirm_dialog_state.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

#include <QSignalSpy>
#include <QtTest/QTest>

using testjson::js;

namespace {

// Turns the groups into "title:count" texts, so that one comparison checks the titles, their order
// and the sizes together.
QStringList tablesPanelGroupTitles(const TableGroupListModel *groups)
{
    QStringList out;
    for (const FloorPlanRules::TableGroup &g : groups->groups())
        out << g.title + u':' + QString::number(g.tables.size());
    return out;
}

// Lists the table codes in model order; the tests use it to see which tables lie in the editor's
// tray.
QStringList panelChipCodes(const FloorChipListModel *model)
{
    QStringList out;
    for (int i = 0; i < model->count(); ++i)
        out << model->at(i).code;
    return out;
}

} // namespace

class TestTablesPanelState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    std::unique_ptr<TablesPanelState> m_panel;
    // Each toast as its title and whether it is an error, in the order shown. The messenger only
    // holds the current one, so the list is filled from its signal in init().
    QList<std::pair<QString, bool>> m_panelToasts;

    // Builds a fresh panel and waits until both the panel's list and the plan editor have loaded.
    // A timeout is not reported here; the checks of the calling test then fail instead. A test
    // that scripts the tables reply has to do so before this call, since the reload starts here.
    TablesPanelState &openPanel()
    {
        m_panel = std::make_unique<TablesPanelState>(*m_api, *m_shell);
        m_panel->reload();
        [[maybe_unused]] const bool loaded = QTest::qWaitFor(
            [this] { return !m_panel->loading() && m_panel->editor() && !m_panel->editor()->loading(); }, 5000);
        return *m_panel;
    }
    // Asks the server again rather than looking at the panel's copy, so a test can tell what was
    // really stored. Returns nothing when no table has this code, which is how the tests see a
    // deletion.
    std::optional<Json> serverTable(const QString &code)
    {
        for (const Json &t : runTask(m_api->pos().getTables())) {
            if (FloorPlanRules::idText(t, "code") == code)
                return t;
        }
        return std::nullopt;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        useSandboxHome();
    }
    // Each test starts from a reset sandbox and its own manager sign-in, so tables created, moved
    // or deleted by one test do not reach the next.
    void init()
    {
        sandbox::reset();
        signInAtSandbox(QStringLiteral("quanly.hoa"), QStringLiteral("8642"));
        m_panelToasts.clear();
        AppMessenger &messenger = m_shell->messenger();
        // The shell is the connection's context, so the connection ends with the shell and cannot
        // outlive the messenger it reads.
        connect(&messenger, &AppMessenger::serialChanged, m_shell.get(),
                [this, &messenger] { m_panelToasts.append({messenger.title(), messenger.isError()}); });
        // Clears the log after the sign-in, so the counts of logged requests below start with the
        // test's own.
        sandbox::clearRequests();
    }
    void cleanup()
    {
        // The panel works on the api and the shell it was given by reference, so it goes before
        // the sign-in that holds them is released.
        m_panel.reset();
        releaseSignIn();
    }

    void listGroupsByZoneName()
    {
        sandbox::scriptReply("GET", QStringLiteral("/api/tables"), js(R"([
            {"id": "1", "code": "A1", "zone": "Trong nhà", "seats": 4}, "not a map",
            {"id": "2", "code": "X1", "zone": null, "seats": 2}, {"id": "3", "code": "S1", "zone": "Sân"},
            {"id": "4", "code": "A2", "zone": "Trong nhà"}, {"id": "5", "code": "X2", "zone": ""}])"));
        TablesPanelState &panel = openPanel();
        // Six entries were sent, but the one that is not a map is dropped.
        QCOMPARE(panel.tables().size(), 5);
        // X1 has a null zone and X2 an empty one; both count as no zone and fall under "Khác",
        // placed where the first of them appeared.
        QCOMPARE(tablesPanelGroupTitles(panel.groups()), (QStringList{"Trong nhà:2", "Khác:2", "Sân:1"}));
        QCOMPARE(panel.viewKey(), QStringLiteral("plan"));

        // A failed reload keeps the cards; with none held, the error shows.
        sandbox::script({{"method", "GET"}, {"path", "/api/tables"}, {"status", 500}, {"body", {{"error", "Máy chủ bận"}}}});
        panel.reload();
        QTRY_VERIFY(!panel.loading());
        // The failure and the old cards stand side by side: failed() is true while hasTables()
        // stays true, so the view can show the error without emptying the list.
        QVERIFY(panel.failed());
        QCOMPARE(panel.errorText(), QStringLiteral("Máy chủ bận"));
        QVERIFY(panel.hasTables());
        QCOMPARE(panel.groups()->count(), 3);
    }

    // Seats are saved as typed or refused with a word; nothing is asked or sent on a refusal.
    void tableSheetSeats_data()
    {
        QTest::addColumn<QString>("seats");
        QTest::addColumn<int>("saved"); // -1: refused
        QTest::newRow("fraction") << "6.5" << -1;
        QTest::newRow("letters") << "abc" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("blanks around") << " 12 " << 12;
    }
    void tableSheetSeats()
    {
        QFETCH(QString, seats);
        QFETCH(int, saved);
        // Without a table the sheet is in create mode: it starts with 4 seats and carries the
        // create title and button. Given a table, as in the edit tests below, it starts from that
        // table's values.
        TableFormDialogState form(*m_api, *m_shell, std::nullopt);
        QCOMPARE(form.seats(), QStringLiteral("4"));
        QCOMPARE(form.title(), QStringLiteral("Thêm bàn"));
        QCOMPARE(form.primaryText(), QStringLiteral("Tạo"));
        form.setZone(QStringLiteral(" Sân vườn "));
        form.setCode(QStringLiteral(" S9 "));
        form.setSeats(seats);
        QCOMPARE(form.previewCode(), QStringLiteral("Bàn S9"));
        // The preview follows the typed text, not the parsed number: " 12 " shows "12 chỗ", "abc"
        // shows "abc chỗ", and only an empty field falls back to 0.
        QCOMPARE(form.previewSeats(), (seats.trimmed().isEmpty() ? QStringLiteral("0") : seats.trimmed()) + QStringLiteral(" chỗ"));
        QCOMPARE(form.previewZone(), QStringLiteral("Sân vườn"));
        QSignalSpy finished(&form, &DialogState::finished);
        // A valid PIN is ready even for the rows that are refused, so an empty list of asked
        // dialogs proves that the sheet stopped before the prompt and not at it.
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        form.confirm();
        // A refusal has to leave no trace: no prompt, no request, no table on the server, and the
        // sheet still open with its message.
        if (saved < 0) {
            QTRY_COMPARE(form.errorText(), QStringLiteral("Số chỗ ngồi phải là số nguyên, ví dụ 4"));
            QVERIFY(m_dialogs->asked.isEmpty());
            QVERIFY(sandbox::logged("POST", QStringLiteral("/api/settings/tables")).isEmpty());
            QVERIFY(finished.isEmpty());
            QVERIFY(!serverTable(QStringLiteral("S9")));
            return;
        }
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].toBool(), true);
        QCOMPARE(m_dialogs->asked[0].state.value("message").toString(), QStringLiteral("Tạo bàn \"S9\"."));
        const Json body = sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/settings/tables")).value(0));
        // The exact text shows three things at once: zone and code are trimmed, the seats go out
        // as a number and not as the typed text, and the PIN travels in the same request.
        QCOMPARE(QString::fromStdString(body.dump()),
                 QStringLiteral(R"({"zone":"Sân vườn","code":"S9","seats":%1,"security_pin":"8642"})").arg(saved));
        QCOMPARE((*serverTable(QStringLiteral("S9")))["seats"].get<int>(), saved);
    }

    void tableSheetRefusals()
    {
        // A blank code: the message, no PIN.
        TableFormDialogState blank(*m_api, *m_shell, std::nullopt);
        blank.setZone(QStringLiteral("Sân vườn"));
        blank.setCode(QStringLiteral("   "));
        QCOMPARE(blank.previewCode(), QStringLiteral("Bàn —"));
        blank.confirm();
        QTRY_COMPARE(blank.errorText(), QStringLiteral("Cần nhập khu vực và số bàn"));
        QVERIFY(m_dialogs->asked.isEmpty());

        // The server's refusal stays in the sheet, the fields as typed; a cancelled PIN sends nothing.
        TableFormDialogState twin(*m_api, *m_shell, std::nullopt);
        twin.setZone(QStringLiteral("Sân vườn"));
        twin.setCode(QStringLiteral("A1"));
        // First round: the manager closes the PIN prompt.
        m_dialogs->dismiss(ManagerPinDialogState::kKey);
        twin.confirm();
        QTRY_COMPARE(m_dialogs->asked.size(), 1);
        // That nothing is sent cannot be waited for as an event, so this leaves a moment in which
        // a wrong request would show up in the log.
        QTest::qWait(50);
        QVERIFY(sandbox::logged("POST", QStringLiteral("/api/settings/tables")).isEmpty());
        // Second round on the same sheet, which shows that a cancelled prompt leaves it usable.
        // The sandbox already has a table A1, so now the server refuses.
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        twin.confirm();
        QTRY_COMPARE(twin.errorText(), QStringLiteral("Bàn A1 đã có"));
        // Neither saving nor done: the manager can correct the code and press again.
        QVERIFY(!twin.saving());
        QVERIFY(!twin.done());
        QCOMPARE(twin.code(), QStringLiteral("A1"));
    }

    // Two managers on one table: another one gives A1 six seats after this sheet opened; this one
    // renames it. Both hold: the sheet sends only the code.
    void anotherManagersSeatsSurvive()
    {
        // The order matters: the sheet takes its copy of A1 before the other change reaches the
        // server, so its own seat count is out of date from then on.
        const Json a1 = *serverTable(QStringLiteral("A1"));
        TableFormDialogState form(*m_api, *m_shell, a1);
        runTask(m_api->settings().updateTable(QString::fromStdString(a1["id"].get<std::string>()),
                                              Json{{"seats", 6}, {"security_pin", "8642"}}));
        form.setCode(QStringLiteral("A1B"));
        QSignalSpy finished(&form, &DialogState::finished);
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        form.confirm();
        QTRY_COMPARE(finished.size(), 1);
        // The other manager's update is sent to the same table, so the last request is the one
        // from this sheet.
        const Json sent = sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/settings/tables/%1/update")
                                                                      .arg(QString::fromStdString(a1["id"].get<std::string>())))
                                              .last());
        // Only fields that differ from what the sheet opened with are sent. Were the seats
        // included, the old count would overwrite the six just stored.
        QCOMPARE(QString::fromStdString(sent.dump()), QStringLiteral(R"({"code":"A1B","security_pin":"8642"})"));
        QCOMPARE((*serverTable(QStringLiteral("A1B")))["seats"].get<int>(), 6);
    }

    // A new table whose reply is lost: read back, the sheet ends saved, nothing sent twice; the panel
    // reloads after a saved sheet only. Then the table edited.
    void createAndEditATable()
    {
        TablesPanelState &panel = openPanel();
        TableFormDialogState form(*m_api, *m_shell, std::nullopt);
        form.setZone(QStringLiteral("Sân thượng"));
        form.setCode(QStringLiteral("T1"));
        form.setSeats(QStringLiteral("6"));
        QSignalSpy finished(&form, &DialogState::finished);
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        // The reply is dropped, so the sheet cannot know from the request itself whether the table
        // was created; it has to look it up on the server.
        sandbox::script({{"method", "POST"}, {"path", "/api/settings/tables"}, {"drop_reply", true}});
        form.confirm();
        form.confirm(); // a second press while the first runs
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].toBool(), true);
        // One request and one prompt cover both risks: the second press is ignored, and the lost
        // reply does not lead to a second POST, which would create the table twice or be refused
        // as a duplicate.
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/settings/tables")).size(), 1);
        QCOMPARE(m_dialogs->asked.size(), 1);

        // The number of list reads so far; a dismissed sheet must not add to it.
        const int reads = int(sandbox::logged("GET", QStringLiteral("/api/tables")).size());
        m_dialogs->dismiss(TableFormDialogState::kKey);
        panel.addTable();
        // The first dialog asked was the PIN prompt of the sheet above; the second is the table
        // sheet opened by the panel.
        QTRY_COMPARE(m_dialogs->asked.size(), 2);
        QTest::qWait(50);
        QCOMPARE(int(sandbox::logged("GET", QStringLiteral("/api/tables")).size()), reads);
        // The answer stands in for a saved sheet and creates nothing itself. T1 is already on the
        // server from above, so the reload that follows brings it in as a fourth group.
        m_dialogs->answer(TableFormDialogState::kKey, true);
        panel.addTable();
        QTRY_VERIFY(panel.groups()->count() == 4 && !panel.loading());
        QCOMPARE(tablesPanelGroupTitles(panel.groups()).last(), QStringLiteral("Sân thượng:1"));

        // Takes T1 from the panel's own list, as an edit from the panel would, and copies it so
        // that it does not depend on the list after a later reload.
        std::optional<Json> t1;
        for (const Json &t : panel.tables()) {
            if (FloorPlanRules::idText(t, "code") == QLatin1String("T1"))
                t1 = t;
        }
        QVERIFY(t1);
        TableFormDialogState edit(*m_api, *m_shell, t1);
        QCOMPARE(edit.title(), QStringLiteral("Sửa bàn"));
        QCOMPARE(edit.primaryText(), QStringLiteral("Lưu"));
        QCOMPARE(edit.zone(), QStringLiteral("Sân thượng"));
        QCOMPARE(edit.seats(), QStringLiteral("6"));
        edit.setSeats(QStringLiteral("8"));
        QSignalSpy edited(&edit, &DialogState::finished);
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        edit.confirm();
        QTRY_COMPARE(edited.size(), 1);
        QCOMPARE((*serverTable(QStringLiteral("T1")))["seats"].get<int>(), 8);
        QCOMPARE(m_dialogs->asked.last().state.value("message").toString(), QStringLiteral("Cập nhật bàn \"T1\"."));
    }

    // An empty pin means a dismissed prompt, and an empty toast means that none is expected. The
    // cashier's PIN gets as far as a request but is not allowed to delete.
    void deleteATable_data()
    {
        QTest::addColumn<QString>("pin"); // "": the prompt is cancelled
        QTest::addColumn<QString>("toast");
        QTest::newRow("deleted") << "8642" << "Đã xóa bàn";
        QTest::newRow("cancelled") << "" << "";
        QTest::newRow("cashier's PIN") << "1357" << "Mã PIN không đúng hoặc không có quyền xóa bàn";
    }
    void deleteATable()
    {
        QFETCH(QString, pin);
        QFETCH(QString, toast);
        TablesPanelState &panel = openPanel();
        if (pin.isEmpty())
            m_dialogs->dismiss(ManagerPinDialogState::kKey);
        else
            m_dialogs->answer(ManagerPinDialogState::kKey, pin);
        panel.deleteTable(QStringLiteral("t-s5"));
        // Only one prompt may come of the two presses, which the size check below confirms.
        panel.deleteTable(QStringLiteral("t-s5")); // a second press while the first runs
        QTRY_COMPARE(m_dialogs->asked.size(), 1);
        QCOMPARE(m_dialogs->asked[0].state.value("message").toString(), QStringLiteral("Xóa bàn \"S5\"."));
        if (toast.isEmpty()) {
            QTest::qWait(50);
            QVERIFY(m_panelToasts.isEmpty());
            QVERIFY(sandbox::logged("POST", QStringLiteral("/api/settings/tables/t-s5/delete")).isEmpty());
            return;
        }
        QTRY_VERIFY(!m_panelToasts.isEmpty());
        // The expected toast also decides the rest: on success the table is gone and the toast is
        // no error; otherwise the table is still there and the toast is one.
        const bool deleted = toast == QStringLiteral("Đã xóa bàn");
        QCOMPARE(m_panelToasts.last(), (std::pair<QString, bool>{toast, !deleted}));
        QCOMPARE(serverTable(QStringLiteral("S5")).has_value(), !deleted);
        // The panel reloads on its own after a deletion, so both conditions are waited for
        // together: the reload has ended and one table fewer, 19, is held.
        if (deleted)
            QTRY_VERIFY(!panel.loading() && panel.tables().size() == 19);
    }

    // A deleted table leaves the plan at once; moves not yet saved are kept (the plan is not read
    // again over them).
    void thePlanFollowsADeletedTable()
    {
        TablesPanelState &panel = openPanel();
        FloorPlanEditorState *editor = panel.editor();
        QVERIFY(editor);
        editor->selectZone(QStringLiteral("z-san"));
        // S5 has no place on the plan, so it starts in the tray of its zone.
        QTRY_VERIFY(panelChipCodes(editor->tray()).contains(QStringLiteral("S5")));
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        panel.deleteTable(QStringLiteral("t-s5"));
        QTRY_VERIFY(!serverTable(QStringLiteral("S5")));
        QTRY_VERIFY(!panelChipCodes(editor->tray()).contains(QStringLiteral("S5")) && !editor->loading());
        // Only the deleted table goes; its neighbour in the tray stays.
        QVERIFY(panelChipCodes(editor->tray()).contains(QStringLiteral("S6")));

        // From here on the editor holds a move the server does not know. On the server S1 is still
        // placed, so reading the plan again would put it back on the canvas.
        editor->unplace(QStringLiteral("t-s1"));
        QVERIFY(editor->hasChanges());
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        panel.deleteTable(QStringLiteral("t-s6"));
        QTRY_VERIFY(!serverTable(QStringLiteral("S6")));
        QTRY_VERIFY(!panel.loading());
        QVERIFY(editor->hasChanges());
        QVERIFY(panel.planDirty());
        // S1 still lies in the tray, so the move itself has survived and not just the flag that
        // says something changed.
        QVERIFY(panelChipCodes(editor->tray()).contains(QStringLiteral("S1")));
    }

    // "Lưu *" follows the editor; a double press asks once; a failed save leaves it; a good one clears it.
    void savingThePlan()
    {
        TablesPanelState &panel = openPanel();
        FloorPlanEditorState *editor = panel.editor();
        QVERIFY(editor);
        QVERIFY(!panel.planDirty());
        // With no changes the call returns before any prompt, so this can be checked without
        // waiting.
        panel.savePlan(); // nothing to save: no prompt
        QVERIFY(m_dialogs->asked.isEmpty());

        editor->selectZone(QStringLiteral("z-san"));
        editor->unplace(QStringLiteral("t-s1"));
        QVERIFY(panel.planDirty());
        // The error meets the first save only; the second one further down goes through to the
        // sandbox.
        sandbox::script({{"method", "POST"}, {"path", "/api/settings/tables/positions"}, {"status", 500}, {"body", {{"error", "Máy chủ bận"}}}});
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        panel.savePlan();
        panel.savePlan();
        // The flag is already set when savePlan() returns, before the PIN is dealt with, and so
        // can hold off the second press.
        QVERIFY(panel.savingPlan());
        QTRY_VERIFY(!panel.savingPlan());
        QCOMPARE(m_dialogs->asked.size(), 1);
        QCOMPARE(m_dialogs->asked[0].state.value("message").toString(), QStringLiteral("Lưu sơ đồ bàn."));
        // The editor keeps its moves when the save fails, so the manager can try again without
        // moving the tables once more.
        QVERIFY(panel.planDirty());
        QCOMPARE(m_panelToasts.last(), (std::pair<QString, bool>{QStringLiteral("Máy chủ bận"), true}));

        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        panel.savePlan();
        QTRY_VERIFY(!panel.planDirty());
        // One request for the failed save and one for the good one; the double press added none.
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/settings/tables/positions")).size(), 2);
    }

    // The list view asks before it lets the editor and its moves go (kept when the manager stays);
    // the plan view comes back with a fresh one.
    void leavingThePlanDropsItsMoves()
    {
        TablesPanelState &panel = openPanel();
        // A QPointer becomes null when its object is destroyed, so it can show below that the old
        // editor was really deleted and not merely replaced.
        QPointer<FloorPlanEditorState> first = panel.editor();
        first->unplace(QStringLiteral("t-a1"));
        QVERIFY(panel.planDirty());
        QVERIFY(panel.hasUnsavedWork());
        QSignalSpy viewChanged(&panel, &TablesPanelState::viewKeyChanged);
        // The manager answers no: the view does not change, and the very same editor stays with
        // its moves.
        m_dialogs->answer(QString(ConfirmDialogState::kKey), false);
        panel.showView(QStringLiteral("list"));
        QTRY_COMPARE(m_dialogs->asked.size(), 1);
        QCOMPARE(m_dialogs->asked[0].key, QString(ConfirmDialogState::kKey));
        QCOMPARE(viewChanged.count(), 0);
        QCOMPARE(panel.editor(), first.data());
        QVERIFY(panel.planDirty());
        m_dialogs->answer(QString(ConfirmDialogState::kKey), true);
        panel.showView(QStringLiteral("list"));
        QTRY_COMPARE(viewChanged.count(), 1);
        QVERIFY(!panel.editor());
        // The panel lets go of the editor at once, but the object itself may be deleted a little
        // later, so this is waited for.
        QTRY_VERIFY(!first);
        panel.showView(QStringLiteral("plan"));
        QVERIFY(panel.editor());
        QTRY_VERIFY(!panel.editor()->loading());
        // The new editor starts from what the server holds; the dropped move of A1 does not come
        // back with it.
        QVERIFY(!panel.editor()->hasChanges());
        QVERIFY(!panel.planDirty());
        // Taking A1 off the plan would have stored -1; the server still has 0, so the move was
        // dropped and not quietly saved.
        QCOMPARE(serverTable(QStringLiteral("A1")).value()["pos_x"].get<double>(), 0.0);
        // An unknown view name is ignored and the current view stays.
        panel.showView(QStringLiteral("map")); // no such view
        QCOMPARE(panel.viewKey(), QStringLiteral("plan"));
    }
};

QTEST_MAIN(TestTablesPanelState)
#include "tst_tables_panel_state.moc"
