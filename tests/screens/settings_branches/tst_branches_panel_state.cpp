// ctest-label: integration
// The branches section against the sandbox: rows as the server lists them (modules on unless exactly
// false, open only as asFlag reads it), a failed reload keeping them, a saved sheet reloading; the
// sheet's module switches (table service off takes the kitchen display with it), the body it sends
// (no manager PIN, a stored "active" it does not understand left alone), the address split as it
// opens, a blank name refused, a failure kept in the sheet, and a create whose reply was lost read back.
#include "branch_form_dialog_state.h"
#include "branches_panel_state.h"
#include "screens/settings/staff_test_session.h"
#include "services/api/settings_api.h"

#include <QSignalSpy>
#include <QtTest/QTest>

using testjson::js;

namespace {

QVariant branchRole(QAbstractItemModel *model, int row, const QByteArray &name)
{
    return model->data(model->index(row, 0), model->roleNames().key(name, -1));
}

// The branch as the server holds it now (null when there is none).
Json serverBranch(ApiService &api, const std::string &id)
{
    const Json list = runTask(api.settings().getSettingsBranches());
    for (const Json &b : list) {
        if (b.value("id", std::string()) == id)
            return b;
    }
    return Json();
}

} // namespace

class TestBranchesPanelState : public QObject, protected StaffTestSession
{
    Q_OBJECT

    std::unique_ptr<BranchesPanelState> m_panel;

    BranchesPanelState &openPanel()
    {
        m_panel = std::make_unique<BranchesPanelState>(*m_api, *m_shell);
        m_panel->reload();
        [[maybe_unused]] const bool loaded = QTest::qWaitFor([this] { return !m_panel->loading(); }, 5000);
        return *m_panel;
    }
    std::unique_ptr<BranchFormDialogState> form(std::optional<Json> branch = std::nullopt)
    {
        return std::make_unique<BranchFormDialogState>(*m_api, std::move(branch));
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
        openStaffSession();
    }
    void cleanup()
    {
        m_panel.reset();
        releaseSignIn();
    }

    void listsBranchesWithModulesAndState()
    {
        BranchesPanelState &panel = openPanel();
        QVERIFY(!panel.failed());
        QVERIFY(panel.hasBranches());
        QAbstractItemModel *rows = panel.branches();
        QCOMPARE(rows->rowCount(), 2);
        QCOMPARE(branchRole(rows, 0, "title").toString(), QStringLiteral("Tillora Sala Thủ Đức  ·  SALA"));
        QVERIFY(branchRole(rows, 0, "address").toString().startsWith(QStringLiteral("12 Đường số 10")));
        QCOMPARE(branchRole(rows, 1, "retail").toBool(), false);
        QCOMPARE(branchRole(rows, 1, "kds").toBool(), false);
        QCOMPARE(branchRole(rows, 1, "fnb").toBool(), true);
        QCOMPARE(branchRole(rows, 1, "open").toBool(), true);
    }

    // Odd stored values: no modules map is all on, only exactly false is off, "true" as text is closed.
    void rowsFromOddValues()
    {
        sandbox::scriptReply("GET", QStringLiteral("/api/settings/branches"), js(R"([
            {"id": 7, "name": "Kho", "code": null, "active": "true"},
            "not a map",
            {"id": "b", "name": "B", "code": "B", "address": "", "active": 1, "sales_modules": {"kds": false, "fnb": "false", "retail": 0}}])"));
        BranchesPanelState &panel = openPanel();
        QAbstractItemModel *rows = panel.branches();
        QCOMPARE(rows->rowCount(), 2);
        QCOMPARE(branchRole(rows, 0, "title").toString(), QStringLiteral("Kho  ·  "));
        QCOMPARE(branchRole(rows, 0, "open").toBool(), false);
        for (const char *module : {"fnb", "retail", "kds"})
            QCOMPARE(branchRole(rows, 0, module).toBool(), true);
        QCOMPARE(branchRole(rows, 1, "open").toBool(), true);
        QCOMPARE(branchRole(rows, 1, "address").toString(), QString());
        QCOMPARE(branchRole(rows, 1, "fnb").toBool(), true);
        QCOMPARE(branchRole(rows, 1, "retail").toBool(), true);
        QCOMPARE(branchRole(rows, 1, "kds").toBool(), false);
    }

    // The error shows while nothing is held; a failed reload keeps the rows; a saved sheet reloads.
    void failuresAndTheSheet()
    {
        sandbox::script({{"method", "GET"}, {"path", "/api/settings/branches"}, {"status", 500},
                         {"body", {{"error", "Exception: Máy chủ bận"}}}});
        BranchesPanelState &panel = openPanel();
        QVERIFY(panel.failed());
        QCOMPARE(panel.errorText(), QStringLiteral("Máy chủ bận"));
        QVERIFY(!panel.hasBranches());
        panel.reload();
        QTRY_VERIFY(!panel.loading() && panel.hasBranches());
        QVERIFY(!panel.failed());
        sandbox::script({{"method", "GET"}, {"path", "/api/settings/branches"}, {"status", 503}, {"body", {{"error", "x"}}}});
        panel.reload();
        QTRY_VERIFY(!panel.loading());
        QCOMPARE(panel.branches()->rowCount(), 2);

        // Cancelled: nothing is read again. Saved: the list is.
        sandbox::clearRequests();
        m_dialogs->dismiss(QString(BranchFormDialogState::kKey));
        panel.editBranch(1);
        QTRY_COMPARE(m_dialogs->asked.size(), 1);
        QCOMPARE(m_dialogs->asked[0].state.value("title").toString(), QStringLiteral("Sửa chi nhánh"));
        QCOMPARE(m_dialogs->asked[0].state.value("primaryText").toString(), QStringLiteral("Lưu"));
        QTest::qWait(50);
        QVERIFY(staffRequests().isEmpty());
        m_dialogs->answer(QString(BranchFormDialogState::kKey), true);
        panel.addBranch();
        QTRY_COMPARE(staffRequests(), QStringList{"GET /api/settings/branches"});
        QCOMPARE(m_dialogs->asked[1].state.value("title").toString(), QStringLiteral("Thêm chi nhánh"));
        QCOMPARE(m_dialogs->asked[1].state.value("primaryText").toString(), QStringLiteral("Tạo"));
        // A row that is not there opens nothing.
        panel.editBranch(5);
        QTest::qWait(20);
        QCOMPARE(m_dialogs->asked.size(), 2);
    }

    void moduleSwitches_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QList<bool>>("opened");   // fnb, retail, kds, kdsEnabled
        QTest::newRow("new branch") << QString() << QList<bool>{true, true, true, true};
        QTest::newRow("no modules map") << R"({"id": "x"})" << QList<bool>{true, true, true, true};
        QTest::newRow("kds off") << R"({"id": "x", "sales_modules": {"kds": false}})" << QList<bool>{true, true, false, true};
        QTest::newRow("fnb off, kds left on") << R"({"id": "x", "sales_modules": {"fnb": false}})"
                                              << QList<bool>{false, true, true, false};
    }
    // Table service off turns the kitchen display off and holds it; on again leaves it off.
    void moduleSwitches()
    {
        QFETCH(QString, stored);
        QFETCH(QList<bool>, opened);
        auto f = form(stored.isEmpty() ? std::nullopt : std::optional<Json>(Json::parse(stored.toStdString())));
        QCOMPARE((QList<bool>{f->fnb(), f->retail(), f->kds(), f->property("kdsEnabled").toBool()}), opened);
        // Opened as stored: a new branch sends them all, an edit none (the server keeps them).
        if (stored.isEmpty())
            QCOMPARE(f->body()["sales_modules"], (Json{{"fnb", opened[0]}, {"retail", opened[1]}, {"kds", opened[2]}}));
        else
            QVERIFY(!f->body().contains("sales_modules"));

        QSignalSpy changed(f.get(), &BranchFormDialogState::modulesChanged);
        f->setFnb(true);
        f->setFnb(false);
        QVERIFY(!f->kds());
        QVERIFY(!f->property("kdsEnabled").toBool());
        f->setKds(true);
        QVERIFY(!f->kds());
        f->setFnb(true);
        QVERIFY(f->fnb());
        QVERIFY(!f->kds());
        QVERIFY(f->property("kdsEnabled").toBool());
        f->setKds(true);
        QVERIFY(f->kds());
        f->setRetail(false);
        // An edit sends only the switches changed from what it opened.
        Json expected = Json::object();
        const Json now = {{"fnb", true}, {"retail", false}, {"kds", true}};
        const QList<bool> was{opened[0], opened[1], opened[2]};
        int i = 0;
        for (auto it = now.begin(); it != now.end(); ++it, ++i) {
            if (stored.isEmpty() || it.value().get<bool>() != was[i])
                expected[it.key()] = it.value();
        }
        QCOMPARE(f->body()["sales_modules"], expected);
        QVERIFY(changed.count() >= 4);
    }

    // Two managers: another one switches Sala's kitchen display off after this sheet opened; this
    // one renames the branch. Both hold: the sheet sends only the name.
    void anotherManagersSwitchSurvives()
    {
        auto f = form(serverBranch(*m_api, "sala"));
        runTask(m_api->settings().updateBranch(QStringLiteral("sala"), Json{{"sales_modules", {{"kds", false}}}}));
        f->name()->setText(QStringLiteral("Tillora Sala"));
        runTask(f->save());
        QVERIFY(f->done());
        const Json sent = sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/settings/branches/sala/update")).last());
        QCOMPARE(testjson::keysOf(sent), QStringList{"name"});
        const Json now = serverBranch(*m_api, "sala");
        QCOMPARE(now["name"], "Tillora Sala");
        QCOMPARE(now["sales_modules"]["kds"], false);
    }

    // A new branch: a blank name is refused before anything is sent; the body carries no PIN, its texts
    // trimmed, empty code and address as empty texts; the new branch is listed.
    void createsABranch()
    {
        auto f = form();
        QVERIFY(f->active());
        f->name()->setText(QStringLiteral("   "));
        runTask(f->save());
        QCOMPARE(f->errorText(), QStringLiteral("Cần nhập tên chi nhánh"));
        QVERIFY(sandbox::logged("POST", QStringLiteral("/api/settings/branches")).isEmpty());

        QSignalSpy finished(f.get(), &DialogState::finished);
        f->name()->setText(QStringLiteral(" Tillora Thảo Điền "));
        f->setFnb(false);
        runTask(f->save());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished[0][0], QVariant(true));
        const QList<Json> posts = sandbox::logged("POST", QStringLiteral("/api/settings/branches"));
        QCOMPARE(posts.size(), 1);
        const Json body = sandbox::bodyOf(posts[0]);
        QCOMPARE(testjson::keysOf(body), (QStringList{"name", "code", "address", "address_detail", "address_ward",
                                                      "address_province", "ward_code", "province_code", "active",
                                                      "sales_modules"}));
        QCOMPARE(body["name"], "Tillora Thảo Điền");
        QCOMPARE(body["code"], "");
        QCOMPARE(body["active"], true);
        QCOMPARE(body["sales_modules"], (Json{{"fnb", false}, {"retail", true}, {"kds", false}}));
        QCOMPARE(runTask(m_api->settings().getSettingsBranches()).size(), 3u);
    }

    // "active" stored as the text "true": the sheet shows it unknown and a save leaves it as it is;
    // switching it sends the new state.
    void activeAsTextIsNotDowngraded()
    {
        Json stored = serverBranch(*m_api, "q1");
        stored["active"] = "true";
        // Stored so by another client of the server.
        sandbox::scriptReply("GET", QStringLiteral("/api/settings/branches"), Json::array({stored}));
        BranchesPanelState &panel = openPanel();
        QCOMPARE(branchRole(panel.branches(), 0, "open").toBool(), false);

        auto f = form(stored);
        QVERIFY(f->activeUnknown());
        QVERIFY(!f->active());
        f->name()->setText(QStringLiteral("Tillora Quận Một"));
        runTask(f->save());
        QVERIFY(f->done());
        Json sent = sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/settings/branches/q1/update")).last());
        QVERIFY(!sent.contains("active"));
        QVERIFY(!sent.contains("security_pin"));
        QCOMPARE(serverBranch(*m_api, "q1")["name"], "Tillora Quận Một");
        QCOMPARE(serverBranch(*m_api, "q1")["active"], true); // the sandbox's own value stayed

        auto g = form(stored);
        g->setActive(false);
        QVERIFY(!g->activeUnknown());
        runTask(g->save());
        sent = sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/settings/branches/q1/update")).last());
        QCOMPARE(sent["active"], false);
        QCOMPARE(serverBranch(*m_api, "q1")["active"], false);
    }

    // A saved whole address without its parts is split into them as the sheet opens; a save sends
    // only the parts the manager changed.
    void addressSplitOnOpen()
    {
        auto f = form(js(R"({"id": "q1", "name": "Q1", "address": "45 Lê Thánh Tôn, Phường Sài Gòn, Thành phố Hồ Chí Minh"})"));
        QTRY_VERIFY(f->addressFields()->bookLoaded());
        QTRY_COMPARE(f->addressProvince()->text(), QStringLiteral("Thành phố Hồ Chí Minh"));
        QCOMPARE(f->addressDetail()->text(), QStringLiteral("45 Lê Thánh Tôn"));
        QCOMPARE(f->addressWard()->text(), QStringLiteral("Phường Sài Gòn"));
        QVERIFY(!f->provinceCode()->text().isEmpty());
        QTest::qWait(0);
        Json body = f->body();
        for (const char *key : {"address", "address_detail", "address_ward", "address_province", "ward_code", "province_code"})
            QVERIFY2(!body.contains(key), key);
        f->addressDetail()->setText(QStringLiteral("47 Lê Thánh Tôn"));
        body = f->body();
        QCOMPARE(body["address_detail"], "47 Lê Thánh Tôn");
        QCOMPARE(body["address"], "47 Lê Thánh Tôn, Phường Sài Gòn, Thành phố Hồ Chí Minh");
        QVERIFY(!body.contains("address_province"));

        // Parts already stored are not split again.
        auto g = form(js(R"({"id": "q1", "address": "1 A, Phường Sài Gòn, Thành phố Hồ Chí Minh", "address_detail": "1 A"})"));
        QTRY_VERIFY(g->addressFields()->bookLoaded());
        QTest::qWait(20);
        QCOMPARE(g->addressProvince()->text(), QString());
    }

    // Sala's stored address writes its units as "TP.": opening leaves no debris, and a name change
    // leaves the stored address as it is.
    void openingLeavesTheAddressAsStored()
    {
        const Json sala = serverBranch(*m_api, "sala");
        auto f = form(sala);
        QTRY_VERIFY(f->addressFields()->bookLoaded());
        QTRY_COMPARE(f->addressProvince()->text(), QStringLiteral("Thành phố Hồ Chí Minh"));
        QVERIFY2(!f->addressDetail()->text().contains(QStringLiteral("TP. ,")) && !f->addressDetail()->text().endsWith(QStringLiteral("TP.")),
                 qPrintable(f->addressDetail()->text()));
        QVERIFY2(!f->address()->text().contains(QStringLiteral("TP. ,")), qPrintable(f->address()->text()));
        f->name()->setText(QStringLiteral("Tillora Sala"));
        runTask(f->save());
        QVERIFY(f->done());
        const Json sent = sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/settings/branches/sala/update")).last());
        QVERIFY(!sent.contains("address"));
        QCOMPARE(serverBranch(*m_api, "sala")["address"], sala["address"]);
    }

    // A refusal stays in the sheet with the typed fields; a create whose reply was lost is read back.
    void failuresStayInTheSheet()
    {
        auto f = form();
        f->name()->setText(QStringLiteral("Trùng mã"));
        f->code()->setText(QStringLiteral("sala"));
        runTask(f->save());
        QVERIFY(!f->done());
        QVERIFY(!f->saving());
        QCOMPARE(f->errorText(), QStringLiteral("Mã chi nhánh \"sala\" đã có"));
        QCOMPARE(f->name()->text(), QStringLiteral("Trùng mã"));

        f->code()->setText(QStringLiteral("TM"));
        sandbox::script({{"method", "POST"}, {"path", "/api/settings/branches"}, {"drop_reply", true}});
        runTask(f->save());
        QVERIFY(f->done());
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/settings/branches")).size(), 2);
        QCOMPARE(runTask(m_api->settings().getSettingsBranches()).size(), 3u);

        // Lost, and not made: the sheet says so and stays.
        auto g = form();
        g->name()->setText(QStringLiteral("Không tới"));
        sandbox::script({{"method", "POST"}, {"path", "/api/settings/branches"}, {"drop", true}});
        runTask(g->save());
        QVERIFY(!g->done());
        QVERIFY(!g->errorText().isEmpty());
    }

    // A branch without a code whose reply was lost, and whose read-back failed too: the next press
    // sends the same request key, and the server makes one branch.
    void aRetriedCreateMakesOneBranch()
    {
        auto f = form();
        f->name()->setText(QStringLiteral("Tillora Thảo Điền"));
        sandbox::script({{"method", "POST"}, {"path", "/api/settings/branches"}, {"drop_reply", true}});
        sandbox::script({{"method", "GET"}, {"path", "/api/settings/branches"}, {"status", 503}, {"body", {{"error", "Bận"}}}});
        runTask(f->save());
        QVERIFY(!f->done());
        QVERIFY(!f->errorText().isEmpty());
        runTask(f->save());
        QVERIFY(f->done());
        const QList<Json> posts = sandbox::logged("POST", QStringLiteral("/api/settings/branches"));
        QCOMPARE(posts.size(), 2);
        QVERIFY(!testjson::text(posts[0]["headers"]["idempotency-key"]).isEmpty());
        QCOMPARE(posts[1]["headers"]["idempotency-key"], posts[0]["headers"]["idempotency-key"]);
        int made = 0;
        for (const Json &b : runTask(m_api->settings().getSettingsBranches()))
            made += b["name"] == "Tillora Thảo Điền" ? 1 : 0;
        QCOMPARE(made, 1);
    }
};

QTEST_MAIN(TestBranchesPanelState)
#include "tst_branches_panel_state.moc"
