// ctest-label: integration
// The staff panel against the sandbox: users then permissions, in that order, stored only when both
// answered; rows and role cards as the server sent them; deleting with a manager PIN (cancelled:
// nothing sent; pressed twice: one prompt; reply lost: read back); the role commands with their
// messages, a label as the key of a new role, and role keys of any characters encoded in the path.
#include "l10n.h"
#include "role_permission_dialog_state.h"
#include "user_form_dialog_state.h"
#include "staff_test_session.h"
#include "users_panel_state.h"

#include <QSignalSpy>
#include <QtTest/QTest>

using testjson::js;
using testjson::text;

namespace {

// Finds the role number by its name in the model's roleNames(), so the tests don't depend on the
// numbers. A name the model lacks looks up as role -1. The value comes back as text, so a boolean
// role is compared with "true" or "false".
QString panelRole(QAbstractItemModel *model, int row, const QByteArray &name)
{
    return model->data(model->index(row, 0), model->roleNames().key(name, -1)).toString();
}

// The model shows user names with a leading "@", so "admin" is searched as "@admin". Returns -1
// when no row matches, which the delete tests use as the sign that an account has left the list.
int panelRowOf(QAbstractItemModel *model, const QString &username)
{
    for (int i = 0; i < model->rowCount(); ++i) {
        if (panelRole(model, i, "username") == QLatin1Char('@') + username)
            return i;
    }
    return -1;
}

} // namespace

// Each test works on a panel built by openPanel() over the session from StaffTestSession. Prompts
// are answered in advance through m_dialogs, messages are collected in m_staffToasts, and the
// sandbox's request log shows what was really sent. QObject has to stay the first base class,
// because moc requires it.
class TestUsersPanelState : public QObject, protected StaffTestSession
{
    Q_OBJECT

    std::unique_ptr<UsersPanelState> m_panel;

    // Replaces m_panel and waits up to five seconds for the first load to end, whether it
    // succeeded or failed. The result of the wait is not checked here, so a timeout shows up in
    // the test's own checks. The reference stays valid until the next openPanel() or cleanup(),
    // since m_panel owns the panel.
    UsersPanelState &openPanel()
    {
        m_panel = std::make_unique<UsersPanelState>(*m_api, *m_shell, m_scope->auth());
        m_panel->reload();
        [[maybe_unused]] const bool loaded = QTest::qWaitFor([this] { return !m_panel->loading(); }, 5000);
        return *m_panel;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        useSandboxHome();
    }
    void init()
    {
        // The tests delete accounts and change roles, so each one starts again from the sandbox's
        // initial accounts; otherwise a deleted "phucvu.minh" would be missing from the later rows
        // of the same table.
        sandbox::reset();
        openStaffSession();
    }
    void cleanup()
    {
        // The panel was built on the API client, the shell and the signed-in scope, so it is
        // destroyed before the sign-in is released.
        m_panel.reset();
        releaseSignIn();
    }

    void loadsUsersThenPermissions()
    {
        UsersPanelState &panel = openPanel();
        QVERIFY(!panel.failed());
        // Comparing the whole list checks the order and also that nothing was requested twice.
        QCOMPARE(staffRequests(), (QStringList{"GET /api/settings/users", "GET /api/settings/permissions"}));
        QAbstractItemModel *users = panel.users();
        QVERIFY(users->rowCount() >= 10);
        const int owner = panelRowOf(users, QStringLiteral("admin"));
        QCOMPARE(panelRole(users, owner, "roleLabel"), QStringLiteral("Admin"));
        QCOMPARE(panelRole(users, owner, "deletable"), QStringLiteral("false"));
        const int lan = panelRowOf(users, QStringLiteral("thungan.lan"));
        QCOMPARE(panelRole(users, lan, "roleLabel"), QStringLiteral("Thu ngân"));
        QCOMPARE(panelRole(users, lan, "active"), QStringLiteral("true"));
        QCOMPARE(panelRole(users, lan, "customized"), QStringLiteral("false"));
        QCOMPARE(panelRole(users, lan, "deletable"), QStringLiteral("true"));
        QCOMPARE(panelRole(users, panelRowOf(users, QStringLiteral("quanly.duc")), "customized"), QStringLiteral("true"));
        // Every role the server has shows its label, not its key.
        QCOMPARE(panelRole(users, panelRowOf(users, QStringLiteral("phucvu.minh")), "roleLabel"), QStringLiteral("Phục vụ"));
        QCOMPARE(panelRole(users, panelRowOf(users, QStringLiteral("quantri.khoa")), "roleLabel"), QStringLiteral("Quản trị"));
        // The cards are read by position from here on, so these checks also fix the order in which
        // the roles appear: the owner's card first, the admin role's second.
        QCOMPARE(panel.roleCards().size(), 7);
        const QVariantMap ownerCard = panel.roleCards()[0].toMap();
        QCOMPARE(ownerCard.value("summary").toString(), QStringLiteral("Toàn quyền"));
        QCOMPARE(ownerCard.value("actionText").toString(), QStringLiteral("Xem"));
        // The admin role holds "*": every right, not "1 quyền".
        QCOMPARE(panel.roleCards()[1].toMap().value("summary").toString(), QStringLiteral("Toàn quyền"));
        QCOMPARE(panel.roleCards()[3].toMap().value("summary").toString(), QStringLiteral("8 quyền"));

        // Every right the server uses has its group: none is left in "Khác".
        QStringList groups;
        for (const StaffRules::PermissionGroup &g : StaffRules::groupCatalog(panel.catalog()))
            groups << g.label;
        QVERIFY2(!groups.contains(QStringLiteral("Khác")), qPrintable(groups.join(u',')));
        // The comparison includes the order of the groups. A right whose key falls outside these
        // six groups adds a seventh label and fails here as well.
        QCOMPARE(groups, (QStringList{"Bán hàng", "Bếp & online", "Kho & thực đơn", "Tài chính", "Báo cáo", "Cài đặt"}));
    }

    // Rows and cards from odd server values: "custom" only as true, "active" only as asFlag reads it.
    void rowsAndCardsFromOddValues()
    {
        // Each odd value stands for one rule. The entry that is not a map is dropped, so three
        // entries give two rows. The text "true" does not count as active while the text "1" does,
        // and the number 1 is enough for "customized".
        sandbox::scriptReply("GET", QStringLiteral("/api/settings/users"), js(R"([
            {"id": "a", "name": "", "username": "x", "role": "bar", "active": "true", "customized": 1, "avatar": "uploads/a.png"},
            {"id": "b", "name": "bình", "username": "y", "role": "owner", "active": "1"},
            "not a map"])"));
        // The number 5 is skipped, so four entries give three cards. Of the three "custom" values,
        // only the real boolean counts: true gives true, the text "true" and the number 1 give
        // false.
        sandbox::scriptReply("GET", QStringLiteral("/api/settings/permissions"), js(R"({"catalog": [{"key": "sell"}],
            "roles": [{"key": "bar", "label": "", "custom": true, "perms": ["sell"]},
                      {"key": "tea", "label": "Trà", "custom": "true"}, {"key": "one", "custom": 1}, 5]})"));
        UsersPanelState &panel = openPanel();
        QAbstractItemModel *users = panel.users();
        QCOMPARE(users->rowCount(), 2);
        // The letter is the first one of the name in upper case, "bình" giving "B", and "?" stands
        // in when the name is empty.
        QCOMPARE(panelRole(users, 0, "letter"), QStringLiteral("?"));
        QCOMPARE(panelRole(users, 0, "active"), QStringLiteral("false"));
        QCOMPARE(panelRole(users, 0, "customized"), QStringLiteral("true"));
        // The role "bar" has an empty label, so its key is shown instead, here in the row and
        // below on the card.
        QCOMPARE(panelRole(users, 0, "roleLabel"), QStringLiteral("bar"));
        // The server's path has no leading slash, and the panel has to put one between the base
        // address and "uploads/a.png".
        QCOMPARE(panelRole(users, 0, "avatarUrl"), sandbox::baseUrl() + QStringLiteral("/uploads/a.png"));
        QCOMPARE(panelRole(users, 1, "letter"), QStringLiteral("B"));
        QCOMPARE(panelRole(users, 1, "active"), QStringLiteral("true"));
        QCOMPARE(panelRole(users, 1, "deletable"), QStringLiteral("false"));
        QCOMPARE(panel.roleCards().size(), 3);
        QList<bool> custom;
        for (const QVariant &card : panel.roleCards())
            custom << card.toMap().value("custom").toBool();
        QCOMPARE(custom, (QList<bool>{true, false, false}));
        QCOMPARE(panel.roleCards()[0].toMap().value("label").toString(), QStringLiteral("bar"));
        QCOMPARE(panel.roleCards()[0].toMap().value("summary").toString(), QStringLiteral("1 quyền"));
        L10n::setLocale(QStringLiteral("en"));
        // The summary is read while English is on, but compared only after Vietnamese is back. A
        // failing QCOMPARE leaves the function at once, and init() does not set the locale, so
        // comparing earlier could leave the following tests in English.
        const QString englishOne = panel.roleCards()[0].toMap().value("summary").toString();
        L10n::setLocale(QStringLiteral("vi"));
        QCOMPARE(englishOne, QStringLiteral("1 permission"));
        // A custom-looking role that is not exactly custom cannot be deleted.
        panel.deleteRole(QStringLiteral("tea"), QStringLiteral("Trà"));
        QVERIFY(m_dialogs->asked.isEmpty());
    }

    // Users answered, permissions failed: nothing is stored. A failed reload keeps the shown lists.
    void failedLoadsStoreNothing()
    {
        // Only the second of the two requests fails, so the users have already arrived when the
        // load breaks. An empty panel afterwards shows that they were held back until the
        // permissions came too. The error text is the "error" field of the reply.
        sandbox::script({{"method", "GET"}, {"path", "/api/settings/permissions"}, {"status", 500},
                         {"body", {{"error", "Máy chủ bận"}}}});
        UsersPanelState &panel = openPanel();
        QVERIFY(panel.failed());
        QCOMPARE(panel.errorText(), QStringLiteral("Máy chủ bận"));
        QVERIFY(!panel.hasUsers());
        QVERIFY(panel.roleCards().isEmpty());

        panel.reload();
        // hasUsers() is part of the wait because the panel has no users until this reload has
        // stored both replies; an idle panel alone would not show that.
        QTRY_VERIFY(!panel.loading() && panel.hasUsers());
        QVERIFY(!panel.failed());
        const int rows = panel.users()->rowCount();
        const int cards = int(panel.roleCards().size());
        // This time the first request fails. The panel then reports the failure and still shows
        // the lists of the last good load, so failed() does not mean that the lists are empty.
        sandbox::script({{"method", "GET"}, {"path", "/api/settings/users"}, {"status", 503}, {"body", {{"error", "x"}}}});
        panel.reload();
        QTRY_VERIFY(!panel.loading());
        QVERIFY(panel.failed());
        QCOMPARE(panel.users()->rowCount(), rows);
        QCOMPARE(int(panel.roleCards().size()), cards);
    }

    void deleteAccount_data()
    {
        // In the toast column "" means that no message is expected. The cashier's PIN is a real
        // one without the right to delete, so that row tests the server's refusal and not a
        // mistyped PIN.
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("pin");       // "" cancels the prompt, "-" expects no prompt
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("toast");
        QTest::newRow("manager PIN") << "phucvu.minh" << "8642" << true << "Đã xóa nhân viên";
        QTest::newRow("prompt cancelled") << "phucvu.minh" << "" << false << "";
        QTest::newRow("cashier's PIN refused") << "phucvu.minh" << "1357" << false
                                               << "Mã PIN không đúng hoặc không có quyền xóa nhân viên";
        QTest::newRow("owner: never") << "admin" << "-" << false << "";
    }
    void deleteAccount()
    {
        QFETCH(QString, username);
        QFETCH(QString, pin);
        QFETCH(bool, deleted);
        QFETCH(QString, toast);
        UsersPanelState &panel = openPanel();
        sandbox::clearRequests();
        // The answer has to be in place before deleteUser(), because the prompt takes it when it
        // opens. For "-" nothing is prepared, as the owner's row must not open a prompt at all.
        if (pin.isEmpty())
            m_dialogs->dismiss(ManagerPinDialogState::kKey);
        else if (pin != QLatin1String("-"))
            m_dialogs->answer(ManagerPinDialogState::kKey, pin);
        const int row = panelRowOf(panel.users(), username);
        panel.deleteUser(row);
        panel.deleteUser(row); // a second press while the first runs does nothing
        // A successful delete is followed by a reload, so both waits are needed before the rows
        // are read: first the command, then the load it started.
        QTRY_VERIFY(!panel.busy());
        QTRY_VERIFY(!panel.loading());
        QCOMPARE(askedDialogs().size(), pin == QLatin1String("-") ? 0 : 1);
        if (pin != QLatin1String("-"))
            QCOMPARE(askedMessage(0), QStringLiteral("Xóa nhân viên \"Lê Văn Minh\"."));
        const QList<Json> sent = sandbox::logged("POST", QStringLiteral("/api/settings/users/u-phucvu/delete"));
        // The condition covers both sides of the "||": a cancelled prompt and the owner send
        // nothing. The cashier's refused PIN still counts as one request, because it is the server
        // that judges the PIN.
        QCOMPARE(sent.size(), pin.isEmpty() || pin == QLatin1String("-") ? 0 : 1);
        if (!sent.isEmpty())
            QCOMPARE(sandbox::bodyOf(sent[0]), (Json{{"security_pin", sstr(pin)}}));
        QCOMPARE(staffAccount(username).is_null(), deleted);
        QCOMPARE(m_staffToasts.isEmpty() ? QString() : m_staffToasts.last().first, toast);
        // panelRowOf() gives -1 for a missing row, so "below zero" has to match "deleted". After a
        // refusal or a cancel the row must still be there.
        QCOMPARE(panelRowOf(panel.users(), username) < 0, deleted); // reloaded after success only
    }

    // The delete went through but its reply was lost: the panel reads the list back and says so.
    void deleteWithLostReply()
    {
        UsersPanelState &panel = openPanel();
        sandbox::script({{"method", "POST"}, {"path", "/api/settings/users/u-phucvu/delete"}, {"drop_reply", true}});
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        panel.deleteUser(panelRowOf(panel.users(), QStringLiteral("phucvu.minh")));
        QTRY_VERIFY(!panel.busy());
        QTRY_VERIFY(!panel.loading());
        // One request only: after the lost reply the panel must find out by reading, not by
        // sending the delete a second time. The false in the toast below marks it as a normal
        // message, not an error.
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/settings/users/u-phucvu/delete")).size(), 1);
        QCOMPARE(m_staffToasts.last(), std::make_pair(QStringLiteral("Đã xóa nhân viên"), false));
        QCOMPARE(panelRowOf(panel.users(), QStringLiteral("phucvu.minh")), -1);
    }

    // The panel reloads while an account sheet is open (another till changed the waiters' defaults):
    // the sheet keeps what it shows, and its save keeps the other manager's change (the right the
    // role gave the account since) along with its own.
    void reloadWhileTheSheetIsOpen()
    {
        UsersPanelState &panel = openPanel();
        // The sheet gets its own copy of the lists and the account as they are now, when waiters
        // have only "pos.sell". That copy is what grows old when the role changes below.
        UserFormInput input;
        input.catalog = panel.catalog();
        input.roles = panel.roles();
        input.rolePerms = panel.rolePerms();
        input.account = *panel.users()->account(panelRowOf(panel.users(), QStringLiteral("phucvu.minh")));
        UserFormDialogState sheet(*m_api, *m_shell, nullptr, input);
        sheet.setName(QStringLiteral("Lê Văn Minh Anh"));

        // Goes straight through the API, past the panel and the sheet, as a change from another
        // till would. The waiters' defaults go from "pos.sell" to "pos.sell" and "void".
        runTask(m_api->settings().setRolePermissionsWithPin(QStringLiteral("waiter"), {QStringLiteral("pos.sell"), QStringLiteral("void")},
                                                            QStringLiteral("8642")));
        panel.reload();
        QTRY_VERIFY(!panel.loading());
        QCOMPARE(panel.rolePerms().value(QStringLiteral("waiter")), (StaffRules::PermSet{"pos.sell", "void"}));
        QCOMPARE(sheet.editor()->selected(), StaffRules::PermSet{"pos.sell"}); // what it showed
        QCOMPARE(sheet.name(), QStringLiteral("Lê Văn Minh Anh"));

        // Empties the log so that entry 0 below is the sheet's own save.
        sandbox::clearRequests();
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        QSignalSpy finished(&sheet, &DialogState::finished);
        sheet.confirm();
        QTRY_COMPARE(finished.size(), 1);
        const Json body = sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/settings/users/u-phucvu/update"))[0]);
        QCOMPARE(body["name"], Json("Lê Văn Minh Anh"));
        // The sheet still showed only "pos.sell", and its user touched no right. Sending that
        // selection as it stood would have taken "void" away again; the save has to start from the
        // rights the server holds now.
        QCOMPARE(body["perms"], js(R"(["pos.sell", "void"])"));
    }

    void roleCommands()
    {
        UsersPanelState &panel = openPanel();
        panel.editRole(QStringLiteral("owner"));
        QCOMPARE(m_staffToasts.last(), std::make_pair(QStringLiteral("Admin luôn có toàn quyền, không cần chỉnh."), false));
        QVERIFY(m_dialogs->asked.isEmpty());

        // An empty label is refused before any PIN is asked for.
        m_dialogs->answer(CreateRoleDialogState::kKey, QVariantMap{{"label", "  "}, {"key", "bar"}, {"note", ""}});
        // The label of two spaces is trimmed to nothing, and the key "bar" does not stand in for
        // it.
        panel.createRole();
        QTRY_VERIFY(!panel.busy());
        QCOMPARE(m_staffToasts.last(), std::make_pair(QStringLiteral("Vai trò cần có tên hiển thị"), true));
        QCOMPARE(askedDialogs(), QStringList{CreateRoleDialogState::kKey});

        // No key: the label is the key.
        m_dialogs->answer(CreateRoleDialogState::kKey,
                          QVariantMap{{"label", " Thu ngân ca tối "}, {"key", " "}, {"note", " tối "}});
        // Creating a role opens two dialogs in turn, the form and then the PIN, so both answers
        // are prepared before the command starts.
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        panel.createRole();
        QTRY_VERIFY(!panel.busy());
        QTRY_VERIFY(!panel.loading());
        // askedMessage() counts every dialog since the start of the test: 0 is the form with the
        // empty label, 1 the second form, 2 this PIN prompt and 3 the PIN prompt for the delete
        // below.
        QCOMPARE(askedMessage(2), QStringLiteral("Tạo vai trò \"Thu ngân ca tối\"."));
        const QList<Json> created = sandbox::logged("POST", QStringLiteral("/api/settings/roles"));
        QCOMPARE(created.size(), 1);
        QCOMPARE(sandbox::bodyOf(created[0]),
                 js(R"({"key": "Thu ngân ca tối", "label": "Thu ngân ca tối", "note": "tối", "security_pin": "8642"})"));
        QCOMPARE(m_staffToasts.last(), std::make_pair(QStringLiteral("Đã tạo vai trò"), false));
        QCOMPARE(panel.roleCards().last().toMap().value("custom").toBool(), true);

        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        // The first argument is the key, which goes into the path, and the second the label, which
        // the prompt shows. Here they are the same text, because the role was created without a
        // key.
        panel.deleteRole(QStringLiteral("Thu ngân ca tối"), QStringLiteral("Thu ngân ca tối"));
        QTRY_VERIFY(!panel.busy());
        QTRY_VERIFY(!panel.loading());
        QCOMPARE(askedMessage(3), QStringLiteral("Xóa vai trò \"Thu ngân ca tối\"."));
        // The key is encoded as UTF-8 and then percent-encoded: a space becomes %20, "â" becomes
        // %C3%A2 and "ố" becomes %E1%BB%91.
        QCOMPARE(sandbox::logged("DELETE", QStringLiteral("/api/settings/roles/Thu%20ng%C3%A2n%20ca%20t%E1%BB%91i")).size(), 1);
        QCOMPARE(m_staffToasts.last(), std::make_pair(QStringLiteral("Đã xóa vai trò"), false));
        QCOMPARE(panel.roleCards().size(), 7);
    }

    // A role key with a space, "/", "?" and "#" reaches its own role, never another path.
    void roleKeyEncodedInThePath()
    {
        // Unencoded, "/" would start a new path segment, "?" a query and "#" a fragment, so the
        // request would go to another address. Encoded they are %2F, %3F and %23, and the space is
        // %20.
        const QString key = QStringLiteral("bar/khu?vip #2");
        runTask(m_api->settings().createRole(key, QStringLiteral("Bar"), QString(), QStringLiteral("8642")));
        UsersPanelState &panel = openPanel();
        RolePermissionDialogState sheet(*m_api, *m_shell, key, panel.catalog(), panel.rolePerms().value(key));
        QCOMPARE(sheet.title(), QStringLiteral("Phân quyền vai trò bar/khu?vip #2"));
        // The new role has no rights yet, so each toggle switches one on. They are pressed in the
        // opposite order to the one expected in the body, which shows that the save does the
        // sorting.
        sheet.editor()->toggle(QStringLiteral("void"));
        sheet.editor()->toggle(QStringLiteral("pos.sell"));
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        QSignalSpy finished(&sheet, &DialogState::finished);
        sheet.confirm();
        // A second press while the first is under way; a single entry in the log below shows that
        // it was ignored.
        sheet.confirm();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0], QVariant(true));
        QCOMPARE(askedMessage(0), QStringLiteral("Cập nhật quyền mặc định vai trò \"bar/khu?vip #2\"."));
        const QList<Json> sent = sandbox::logged("POST", QStringLiteral("/api/settings/roles/bar%2Fkhu%3Fvip%20%232/permissions"));
        QCOMPARE(sent.size(), 1);
        // Sorted by code unit.
        QCOMPARE(sandbox::bodyOf(sent[0]), js(R"({"perms": ["pos.sell", "void"], "security_pin": "8642"})"));
        panel.reload();
        QTRY_VERIFY(!panel.loading());
        QCOMPARE(panel.rolePerms().value(key), (StaffRules::PermSet{"pos.sell", "void"}));
    }

    // Who may change whom, through the sheets and the panel: the approver's PIN × the account or role ×
    // the change. A refusal keeps the sheet open with the server's reason and changes nothing.
    void rightsTable_data()
    {
        // "lock" switches the account off, "demote" makes it a cashier, "delete" removes it
        // through the panel, and "empty" takes every right from a role. The rows pair the same
        // change with different approvers, so that the PIN decides the result and not the
        // signed-in user.
        QTest::addColumn<QString>("approverPin");
        QTest::addColumn<QString>("target"); // a user name, or "role:<key>"
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("manager locks the administrator") << "8642" << "quantri.khoa" << "lock" << false;
        QTest::newRow("manager demotes the administrator") << "8642" << "quantri.khoa" << "demote" << false;
        QTest::newRow("manager deletes the administrator") << "8642" << "quantri.khoa" << "delete" << false;
        QTest::newRow("manager empties the admin role") << "8642" << "role:admin" << "empty" << false;
        QTest::newRow("manager locks a cashier") << "8642" << "thungan.lan" << "lock" << true;
        QTest::newRow("manager deletes a waiter") << "8642" << "phucvu.minh" << "delete" << true;
        QTest::newRow("manager empties the waiter role") << "8642" << "role:waiter" << "empty" << true;
        QTest::newRow("administrator demotes a manager") << "9012" << "quanly.duc" << "demote" << true;
        QTest::newRow("administrator empties the admin role") << "9012" << "role:admin" << "empty" << true;
        QTest::newRow("owner locks the administrator") << "1234" << "quantri.khoa" << "lock" << true;
    }
    void rightsTable()
    {
        QFETCH(QString, approverPin);
        QFETCH(QString, target);
        QFETCH(QString, change);
        QFETCH(bool, allowed);
        UsersPanelState &panel = openPanel();
        m_dialogs->answer(ManagerPinDialogState::kKey, approverPin);
        if (target.startsWith(QLatin1String("role:"))) {
            // Cuts off the five characters of "role:", so "role:waiter" gives "waiter". Targets of
            // this kind have a single change, emptying the role.
            const QString key = target.mid(5);
            const StaffRules::PermSet before = panel.rolePerms().value(key);
            RolePermissionDialogState sheet(*m_api, *m_shell, key, panel.catalog(), before);
            QSignalSpy finished(&sheet, &DialogState::finished);
            sheet.editor()->selectNone();
            sheet.confirm();
            // Waits for either outcome: a save that succeeds finishes the sheet, a refused one
            // shows a message. Waiting for only one of them would run into the timeout on half of
            // the rows.
            QTRY_VERIFY(finished.size() == 1 || !m_staffToasts.isEmpty());
            QCOMPARE(finished.size(), allowed ? 1 : 0);
            // The reload makes the comparison run against what the server holds, not what the
            // sheet shows: an empty set if allowed, the earlier set if refused.
            panel.reload();
            QTRY_VERIFY(!panel.loading());
            QCOMPARE(panel.rolePerms().value(key), allowed ? StaffRules::PermSet{} : before);
            return;
        }
        // The account as it was before the change. After a refusal the whole of it is compared
        // again, so a partly applied change would be noticed too.
        const Json account = staffAccount(target);
        if (change == QLatin1String("delete")) {
            panel.deleteUser(panelRowOf(panel.users(), target));
            QTRY_VERIFY(!panel.busy());
            // Deleting shows a message in both cases, so the flag of the last one tells success
            // from refusal.
            QTRY_VERIFY(!m_staffToasts.isEmpty());
            QCOMPARE(m_staffToasts.last().second, !allowed);
            QCOMPARE(staffAccount(target).is_null(), allowed);
            return;
        }
        UserFormInput input;
        input.catalog = panel.catalog();
        input.roles = panel.roles();
        input.rolePerms = panel.rolePerms();
        input.account = account;
        UserFormDialogState sheet(*m_api, *m_shell, nullptr, input);
        QSignalSpy finished(&sheet, &DialogState::finished);
        if (change == QLatin1String("lock"))
            sheet.setActive(false);
        else
            sheet.chooseRole(QStringLiteral("cashier"));
        sheet.confirm();
        QTRY_VERIFY(finished.size() == 1 || !m_staffToasts.isEmpty());
        QCOMPARE(finished.size(), allowed ? 1 : 0);
        if (!allowed) {
            QVERIFY(m_staffToasts.last().second);
            QVERIFY2(m_staffToasts.last().first.contains(QStringLiteral("không có quyền")), qPrintable(m_staffToasts.last().first));
            QVERIFY(!sheet.saving());
            QCOMPARE(staffAccount(target), account);
        } else {
            const Json now = staffAccount(target);
            // Only the field that was changed is compared: "active" must be false after a lock,
            // "role" must be "cashier" after a demotion.
            QCOMPARE(change == QLatin1String("lock") ? now["active"] : now["role"],
                     change == QLatin1String("lock") ? Json(false) : Json("cashier"));
        }
    }

    // Two managers meet on the waiters' role: another one gives it "void" after this sheet opened;
    // this one adds the discount. The role ends with both.
    void roleSheetKeepsAnotherManagersChange()
    {
        UsersPanelState &panel = openPanel();
        RolePermissionDialogState sheet(*m_api, *m_shell, QStringLiteral("waiter"), panel.catalog(),
                                        panel.rolePerms().value(QStringLiteral("waiter")));
        runTask(m_api->settings().setRolePermissionsWithPin(QStringLiteral("waiter"),
                                                            {QStringLiteral("pos.sell"), QStringLiteral("void")},
                                                            QStringLiteral("8642")));
        // The sheet opened with "pos.sell" and now shows "pos.sell" and "pos.discount"; it has not
        // heard of "void". The save must add its one change to the server's current set, giving
        // all three, since sending the selection alone would drop "void".
        sheet.editor()->toggle(QStringLiteral("pos.discount"));
        QSignalSpy finished(&sheet, &DialogState::finished);
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        sheet.confirm();
        QTRY_COMPARE(finished.size(), 1);
        panel.reload();
        QTRY_VERIFY(!panel.loading());
        QCOMPARE(panel.rolePerms().value(QStringLiteral("waiter")), (StaffRules::PermSet{"pos.sell", "void", "pos.discount"}));
    }

    // The role sheet: a refused save keeps it open with the selection; a lost reply is read back.
    void roleSheetFailureAndLostReply()
    {
        UsersPanelState &panel = openPanel();
        RolePermissionDialogState sheet(*m_api, *m_shell, QStringLiteral("waiter"), panel.catalog(),
                                        panel.rolePerms().value(QStringLiteral("waiter")));
        QSignalSpy finished(&sheet, &DialogState::finished);
        sheet.editor()->toggle(QStringLiteral("void"));
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("1357"));
        sheet.confirm();
        QTRY_VERIFY(!m_staffToasts.isEmpty());
        QVERIFY(m_staffToasts.last().second);
        QVERIFY(m_staffToasts.last().first.startsWith(QStringLiteral("Mã PIN không đúng")));
        // The sheet must leave its saving state after a refusal, because confirm() is pressed
        // again below on the same sheet.
        QVERIFY(!sheet.saving());
        QCOMPARE(finished.size(), 0);
        QCOMPARE(sheet.editor()->selected(), (StaffRules::PermSet{"pos.sell", "void"}));

        sandbox::script({{"method", "POST"}, {"path", "/api/settings/roles/waiter/permissions"}, {"drop_reply", true}});
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        sheet.confirm();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0], QVariant(true));
        // The refused save and the one whose reply was lost make two. A third would mean that the
        // sheet had sent the change again instead of reading it back.
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/settings/roles/waiter/permissions")).size(), 2);
        // This waiter has no rights of his own and follows the role, so his account shows that the
        // change reached the server even though its reply never arrived.
        QCOMPARE(text(staffAccount(QStringLiteral("phucvu.minh"))["perms"]), QStringLiteral(R"(["pos.sell","void"])"));
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included at its end, after the class.
QTEST_MAIN(TestUsersPanelState)
#include "tst_users_panel_state.moc"
