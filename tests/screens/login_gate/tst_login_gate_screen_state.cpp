// ctest-label: integration
// The staff sign-in's state against the sandbox: the grid (owner and "admin" accounts never shown,
// the accent- and case-free search on name and user name), what the staff area shows while loading,
// after a failure and with nobody to show, and signing in through the PIN and administrator dialogs
// (answered by a scripted host): by user name, by id for a person without one, and a refused PIN.
#include "admin_login_dialog_state.h"
#include "l10n.h"
#include "login_gate_screen_state.h"
#include "pin_dialog_state.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "services/api_service.h"
#include "services/local_store.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/scripted_dialog_host.h"
#include "ui/app_shell.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

// Tests the sign-in screen's state object without any QML. For each test init() builds the store,
// API, shell and scope around the sandbox, and the test then makes a LoginGateScreenState on that
// session and shell. Scripted user lists must be in place before the state is made, and dialog
// answers before the dialog is opened. Outcomes are read from the state's area and model, the
// session, the shell's messenger, the dialogs asked for and the login requests the sandbox
// recorded.
class TestLoginGateScreenState : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;
    // The scope works with raw pointers to the store and the API, so both must outlive it.
    // Declared in this order, the members would also be destroyed in a fitting order, scope before
    // API and store.
    std::unique_ptr<LocalStore> m_store;
    std::unique_ptr<ApiService> m_api;
    std::unique_ptr<RootScope> m_scope;
    std::unique_ptr<AppShell> m_shell;
    // Neither pointer owns anything: the dialog host belongs to the shell and the session is
    // reached through the scope, so both are valid only between init() and cleanup().
    ScriptedDialogHost *m_dialogs = nullptr;
    AuthProvider *m_session = nullptr;

    std::unique_ptr<LoginGateScreenState> makeState()
    {
        // A test holds the result in a local, so the state is gone before cleanup() destroys the
        // session and shell it refers to.
        return std::make_unique<LoginGateScreenState>(*m_session, *m_shell);
    }
    static QStringList ids(StaffListModel &model)
    {
        // Read through the model's IdRole in row order, so the result reflects both the current
        // filter and the sort order.
        QStringList out;
        for (int row = 0; row < model.rowCount(); ++row)
            out.append(model.data(model.index(row), StaffListModel::IdRole).toString());
        return out;
    }
    // The row in the list as currently filtered, which is what openPin() is given; -1 when the id
    // is not shown. Without a search "u-thungan" is row 2.
    static int rowOf(StaffListModel &model, const QString &id) { return int(ids(model).indexOf(id)); }
    static void scriptUsers(int status, const Json &body, int delayMs = 0)
    {
        Json spec = {{"method", "GET"}, {"path", "/api/users"}, {"status", status}, {"body", body}};
        // The delay is added only when asked for, so other scripts leave the key out.
        if (delayMs > 0)
            spec["delay_ms"] = delayMs;
        sandbox::script(spec);
    }
    static Json loginBodies()
    {
        // The JSON bodies of the logins sent so far, in order. The size therefore counts attempts,
        // refused ones included.
        Json out = Json::array();
        for (const Json &r : sandbox::requests()) {
            if (r["method"] == "POST" && r["path"] == "/api/login")
                out.push_back(r["json"]);
        }
        return out;
    }
    static Json staff(const char *id, const char *name, const char *username, const char *role)
    {
        return {{"id", id}, {"name", name}, {"username", username}, {"role", role}};
    }

private Q_SLOTS:
    void init()
    {
        sandbox::reset();
        // Set before the store and scope are built, so the default server is already the sandbox
        // while the session starts up.
        qputenv("TILLORA_DEFAULT_SERVER", sandbox::baseUrl().toUtf8());
        m_store = std::make_unique<LocalStore>(m_home.filePath(QStringLiteral("preferences.json")));
        m_api = std::make_unique<ApiService>(sandbox::baseUrl(), std::nullopt, std::nullopt);
        m_shell = std::make_unique<AppShell>();
        auto dialogs = std::make_unique<ScriptedDialogHost>();
        // The pointer has to be taken before the move, which leaves the unique_ptr empty.
        m_dialogs = dialogs.get();
        m_shell->setDialogHost(std::move(dialogs));
        m_scope = std::make_unique<RootScope>(m_api.get(), m_store.get());
        m_session = m_scope->auth();
        // The session's start-up has to finish before the branch is confirmed; the tests then
        // begin at the staff sign-in with a settled branch.
        QTRY_VERIFY(!m_session->loading());
        m_session->confirmBranch();
    }
    void cleanup()
    {
        L10n::setLocale(QStringLiteral("vi"));
        // The borrowed pointers are cleared before their owners go. The scope is destroyed ahead
        // of the API and the store because it refers to both.
        m_session = nullptr;
        m_dialogs = nullptr;
        m_shell.reset();
        m_scope.reset();
        m_api.reset();
        m_store.reset();
    }

    void theGrid_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("area");
        // The seven people shown when nothing is filtered out, in the server's order; the tests
        // expect the same order after a search.
        const QStringList all{"u-quantri", "u-quanly", "u-thungan", "u-phucvu", "u-phucvu-thu", "u-bep", "u-kho"};
        QTest::newRow("everyone but the owner, in the server's order") << "" << all << int(LoginGateScreenState::Grid);
        QTest::newRow("blanks only") << "   " << all << int(LoginGateScreenState::Grid);
        QTest::newRow("name without accents") << "nguyen thi" << QStringList{"u-thungan"} << int(LoginGateScreenState::Grid);
        // Đ is a letter of its own in Unicode and does not decompose into D plus a mark, so
        // removing accents alone is not enough: both "ĐẶNG" and "Đăng" have to become "dang".
        QTest::newRow("accents and case ignored: Đặng finds Đăng") << "ĐẶNG" << QStringList{"u-quantri", "u-phucvu-thu"}
                                                                   << int(LoginGateScreenState::Grid);
        // The two hits come from different fields: "thungan.lan" matches by user name, while
        // u-phucvu-thu has no user name and matches by name.
        QTest::newRow("name or user name") << "thu" << QStringList{"u-thungan", "u-phucvu-thu"} << int(LoginGateScreenState::Grid);
        // Each word is looked for on its own, so their order does not matter: "tri" and "quan"
        // both occur in a user name like "quantri.khoa", though the phrase "tri quan" does not.
        QTest::newRow("every word, in the user name") << "tri quan" << QStringList{"u-quantri"} << int(LoginGateScreenState::Grid);
        // Hidden accounts are left out of the search too. The area is NoMatch, not NoStaff,
        // because there are other people to show.
        QTest::newRow("the hidden owner is not found") << "admin" << QStringList() << int(LoginGateScreenState::NoMatch);
        QTest::newRow("nobody") << "xyz" << QStringList() << int(LoginGateScreenState::NoMatch);
    }
    void theGrid()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, shown);
        QFETCH(int, area);
        auto state = makeState();
        QTRY_COMPARE(state->area(), LoginGateScreenState::Grid);
        // The filter is applied at once: the ids and the area are compared right after this call
        // without polling.
        state->setSearchText(search);
        QCOMPARE(ids(*state->staff()), shown);
        QCOMPARE(int(state->area()), area);
        // The search field stays even with no match, so the text can be changed again.
        QVERIFY(state->searchVisible());
    }

    void onlyHiddenAccounts_pointToTheAdministratorSignIn()
    {
        // The two are hidden for different reasons: the first by the role "owner", the second by
        // the user name "admin" in any case, although its role is "manager".
        scriptUsers(200, Json::array({staff("u1", "Chủ quán", "chu", "owner"), staff("u2", "Quản trị", "ADMIN", "manager")}));
        auto state = makeState();
        QTRY_COMPARE(state->area(), LoginGateScreenState::NoStaff);
        QCOMPARE(state->staff()->count(), 0);
        QVERIFY(state->searchVisible()); // still offered
        // "chu" fits the hidden owner's user name. The area must stay NoStaff, since NoMatch would
        // suggest that another search could find someone.
        state->setSearchText(QStringLiteral("chu"));
        QCOMPARE(state->area(), LoginGateScreenState::NoStaff);
    }

    void loading_thenAFailure()
    {
        // The 300 ms delay leaves time to see the skeleton before the failure arrives.
        scriptUsers(503, {{"error", "Máy chủ đang bảo trì"}}, 300);
        auto state = makeState();
        QTRY_COMPARE(state->area(), LoginGateScreenState::Skeleton);
        // Unlike the grid and the empty areas, loading and failure offer no search field.
        QVERIFY(!state->searchVisible());
        QTRY_COMPARE(state->area(), LoginGateScreenState::Error);
        QCOMPARE(state->errorText(), QStringLiteral("Máy chủ đang bảo trì"));
        QVERIFY(!state->searchVisible());
    }

    void usersKnownFromBranchSelection_areNotLoadedAgain()
    {
        // Waits for the session to be idle, then loads the users the way branch selection would
        // have, before the screen's state exists.
        QTRY_VERIFY(!m_session->isLoading());
        runTask(m_session->loadLoginUsers());
        // Cleared after that load, so the count below covers just what the new state asks for.
        sandbox::clearRequests();
        auto state = makeState();
        // Compared without polling: with the users already known there must be no skeleton in
        // between.
        QCOMPARE(state->area(), LoginGateScreenState::Grid);
        QCOMPARE(state->staff()->count(), 7);
        QCOMPARE(int(sandbox::requests().size()), 0);
    }

    void branchName()
    {
        auto state = makeState();
        QCOMPARE(state->branchName(), QStringLiteral("Tillora Sala Thủ Đức"));
        // An id that is not among the known branches is shown as it is, in place of a name.
        m_session->_setBranch(QStringLiteral("b-unknown"), true);
        QCOMPARE(state->branchName(), QStringLiteral("b-unknown"));
        state->changeBranch();
        // changeBranch() withdraws the confirmation made in init().
        QVERIFY(!m_session->keepBranch());
    }

    void signInWithAPin_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("sentName");
        QTest::newRow("by user name") << "u-thungan" << "1357" << "thungan.lan";
        // A person without a user name signs in with the id in the request's "username" field.
        QTest::newRow("no user name: by id") << "u-phucvu-thu" << "4826" << "u-phucvu-thu";
    }
    void signInWithAPin()
    {
        QFETCH(QString, id);
        QFETCH(QString, pin);
        QFETCH(QString, sentName);
        auto state = makeState();
        QTRY_COMPARE(state->area(), LoginGateScreenState::Grid);
        // The answer is queued first, as the scripted host needs it when openPin() asks for the
        // dialog.
        m_dialogs->answer(PinDialogState::kKey, QVariantMap{{"pin", pin}});
        state->openPin(rowOf(*state->staff(), id));
        QTRY_VERIFY(m_session->hasToken());
        QCOMPARE(m_session->user().value(QStringLiteral("id")).toString(), id);
        const Json sent = loginBodies();
        // Exactly one request per sign-in, with the PIN as typed and the confirmed branch.
        QCOMPARE(int(sent.size()), 1);
        QCOMPARE(qstr(sent[0]["username"].get<std::string>()), sentName);
        QCOMPARE(qstr(sent[0]["pin"].get<std::string>()), pin);
        QCOMPARE(qstr(sent[0]["branch_id"].get<std::string>()), QStringLiteral("sala"));
        // Success is silent; a message appears only for a failure.
        QVERIFY(!m_shell->messenger().shown());
    }

    void aRefusedPinSaysWhy()
    {
        auto state = makeState();
        QTRY_COMPARE(state->area(), LoginGateScreenState::Grid);
        m_dialogs->answer(PinDialogState::kKey, QVariantMap{{"pin", "0000"}});
        state->openPin(rowOf(*state->staff(), QStringLiteral("u-thungan")));
        QTRY_VERIFY(m_shell->messenger().shown());
        // The message is a fixed opening followed by the server's own reason, here "Sai mã PIN".
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("PIN không đúng hoặc không đăng nhập được: Sai mã PIN"));
        QVERIFY(m_shell->messenger().isError());
        QVERIFY(!m_session->hasToken());
        QCOMPARE(state->area(), LoginGateScreenState::Grid); // the grid stays
        // The dialog was asked for the person tapped.
        QCOMPARE(m_dialogs->asked.size(), 1);
        // The dialog's state carries the person's name, which shows that the row was turned into
        // the right person.
        QCOMPARE(m_dialogs->asked.first().state.value(QStringLiteral("signInLine")).toString(),
                 QStringLiteral("Đăng nhập Nguyễn Thị Lan"));
    }

    void aClosedDialogSignsNobodyIn()
    {
        auto state = makeState();
        QTRY_COMPARE(state->area(), LoginGateScreenState::Grid);
        sandbox::clearRequests();
        // Both dialogs are set to close without an answer, so neither may lead to a login.
        m_dialogs->dismiss(PinDialogState::kKey);
        m_dialogs->dismiss(AdminLoginDialogState::kKey);
        state->openPin(0);
        QTRY_COMPARE(m_dialogs->asked.size(), 1);
        // Refused while the PIN dialog is still open; taken once it has closed.
        state->openAdminLogin();
        QCOMPARE(m_dialogs->asked.size(), 1);
        // The comma expression calls openAdminLogin() again on each poll until the PIN dialog has
        // closed and the call is taken. A further evaluation is refused while the administrator
        // dialog is open, so the count stays at 2.
        QTRY_VERIFY((state->openAdminLogin(), m_dialogs->asked.size() == 2));
        QVERIFY(!m_session->isLoading());
        QCOMPARE(int(loginBodies().size()), 0);
    }

    void theAdministratorSignsIn_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("mustChangePin");
        QTest::newRow("default PIN: the change is forced") << "admin" << "1234" << true << true;
        QTest::newRow("another administrator") << "quantri.khoa" << "9012" << true << false;
        // The screen does not check the length: "12" still goes to the server, and the refusal
        // comes from there.
        QTest::newRow("a short PIN is sent as typed") << "admin" << "12" << false << false;
    }
    void theAdministratorSignsIn()
    {
        QFETCH(QString, username);
        QFETCH(QString, pin);
        QFETCH(bool, signedIn);
        QFETCH(bool, mustChangePin);
        auto state = makeState();
        QTRY_COMPARE(state->area(), LoginGateScreenState::Grid);
        m_dialogs->answer(AdminLoginDialogState::kKey, QVariantMap{{"username", username}, {"pin", pin}});
        state->openAdminLogin();
        // The sandbox records the request before the session has dealt with the reply, so the test
        // waits for the request first and then for the session to be idle.
        QTRY_COMPARE(int(loginBodies().size()), 1);
        QTRY_VERIFY(!m_session->isLoading());
        QCOMPARE(qstr(loginBodies()[0]["pin"].get<std::string>()), pin);
        QCOMPARE(m_session->hasToken(), signedIn);
        // A forced change is not a failed sign-in: with the default PIN the session has its token
        // and the flag is set as well.
        QCOMPARE(m_session->mustChangePin(), mustChangePin);
        QCOMPARE(m_shell->messenger().shown(), !signedIn);
    }

    // A slow server: the person tapped first signs in; taps meanwhile (another tile, the administrator
    // sign-in, "Đổi cơ sở") do nothing.
    void oneSignInAtATime()
    {
        auto state = makeState();
        QTRY_COMPARE(state->area(), LoginGateScreenState::Grid);
        // Keeps the login pending for 400 ms, so the taps below fall inside it.
        sandbox::delayRoute("POST", QStringLiteral("/api/login"), 400);
        m_dialogs->answer(PinDialogState::kKey, QVariantMap{{"pin", "8642"}});
        // The second and third answers should stay unused. They are queued so that a tap wrongly
        // let through would go on to a login and be noticed in the counts below.
        m_dialogs->answer(PinDialogState::kKey, QVariantMap{{"pin", "1357"}});
        m_dialogs->answer(AdminLoginDialogState::kKey, QVariantMap{{"username", "admin"}, {"pin", "1234"}});
        QSignalSpy signingIn(state.get(), &LoginGateScreenState::signingInChanged);
        state->openPin(rowOf(*state->staff(), QStringLiteral("u-quanly")));
        state->openPin(rowOf(*state->staff(), QStringLiteral("u-thungan"))); // the first dialog is still open
        QTRY_VERIFY(state->signingIn());
        // From here the dialog has closed and the login is on its way, so these three calls test
        // the second stage of the lock.
        state->openPin(rowOf(*state->staff(), QStringLiteral("u-thungan")));
        state->openAdminLogin();
        state->changeBranch();
        QTRY_VERIFY(!state->signingIn());
        // One change to true and one back to false; a second sign-in would make it four.
        QCOMPARE(signingIn.count(), 2);
        QCOMPARE(m_dialogs->asked.size(), 1);
        QCOMPARE(int(loginBodies().size()), 1);
        QCOMPARE(m_session->user().value(QStringLiteral("id")).toString(), QStringLiteral("u-quanly"));
        // The refused changeBranch() left the branch confirmed, whereas the idle state in
        // branchName() gives it up.
        QVERIFY(m_session->keepBranch());
    }

    // A failure that is not the server's answer still says why (here the preferences cannot be written).
    void aFailureOffTheServerSaysWhy()
    {
        auto state = makeState();
        QTRY_COMPARE(state->area(), LoginGateScreenState::Grid);
        // Makes the store's writes fail while the sandbox still accepts the PIN. The hook is
        // static, so it affects the other tests until it is taken out.
        LocalStore::setSyncForTests([](QFile &) { return false; });
        m_dialogs->answer(PinDialogState::kKey, QVariantMap{{"pin", "1357"}});
        state->openPin(rowOf(*state->staff(), QStringLiteral("u-thungan")));
        QTRY_VERIFY(m_shell->messenger().shown());
        // Taken out before the comparisons below, since a failing one returns from the test at
        // once.
        LocalStore::setSyncForTests(nullptr);
        // Only the start is compared, up to the bracket; the detail after it is left open and
        // printed if the check fails.
        QVERIFY2(m_shell->messenger().title().startsWith(
                     QStringLiteral("PIN không đúng hoặc không đăng nhập được: Không ghi được tệp cài đặt trên máy này (")),
                 qPrintable(m_shell->messenger().title()));
        QVERIFY(m_shell->messenger().isError());
        // A sign-in that could not be saved does not count: there is no token, and signingIn() is
        // false again so that another try is possible.
        QVERIFY(!m_session->hasToken());
        QVERIFY(!state->signingIn());
        QCOMPARE(state->area(), LoginGateScreenState::Grid);
    }
};

// Runs with a plain QCoreApplication, so nothing used here may need a window or a screen.
QTEST_GUILESS_MAIN(TestLoginGateScreenState)
#include "tst_login_gate_screen_state.moc"
