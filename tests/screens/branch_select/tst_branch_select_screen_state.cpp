// ctest-label: integration
// Branch selection's state against the sandbox: what the body shows (grey tiles, the reason of a
// failure, the tiles with the session's branch marked, the note that there are none), choosing a
// branch (confirmed even when its staff fail to load), and the server dialog: a blank address does
// nothing, a refused one keeps the dialog with its reason, a saved one loads the branches again. At
// start the screen's own load waits for the window's first frame.
#include "branch_select_screen_state.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "server_config_dialog_state.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "services/local_store.h"
#include "support/sandbox.h"
#include "support/scripted_dialog_host.h"
#include "ui/app_shell.h"
#include "ui/first_frame.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

// Drives the branch screen's state object without any QML, over a session, client and shell
// rebuilt for each test. The order of calls matters: replies are queued first, startSession() lets
// the session take one for its own load, and makeState() then begins the screen's load, which
// takes the next. Tests that need both loads to see the same answer therefore queue it twice.
// Checks read the state, its branch model and the session, since a choice or a new list lands in
// the session and the state follows it.
class TestBranchSelectScreenState : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;
    // Declared in order of dependence: the scope gets raw pointers to the store and the client, so
    // both must outlive it. Reverse destruction gives the same order as cleanup().
    std::unique_ptr<LocalStore> m_store;
    std::unique_ptr<ApiService> m_api;
    std::unique_ptr<RootScope> m_scope;
    std::unique_ptr<AppShell> m_shell;
    // Points into the host that m_shell owns, so it is valid from init() until the shell is reset.
    ScriptedDialogHost *m_dialogs = nullptr;
    // Owned by m_scope and null until startSession() has run; makeState() dereferences it.
    AuthProvider *m_session = nullptr;

    // The session reads its preferences and loads the branches (taking a scripted reply, if any).
    void startSession()
    {
        // Built here and not in init(), so that a test can queue replies before the session's
        // first load takes one.
        m_scope = std::make_unique<RootScope>(m_api.get(), m_store.get());
        m_session = m_scope->auth();
        QTRY_VERIFY(!m_session->loading());
    }
    std::unique_ptr<BranchSelectScreenState> makeState()
    {
        // Construction is enough to start the load: tests go straight from here to waiting on
        // status(). The state refers to the session and the shell, and so has to die before
        // cleanup() resets them.
        return std::make_unique<BranchSelectScreenState>(*m_session, *m_shell);
    }
    // Reads one role of every row through data(), as a view would. Values come back as text, which
    // is why SelectedRole is compared with "true" and "false".
    static QStringList column(BranchListModel &model, int role)
    {
        QStringList out;
        for (int row = 0; row < model.rowCount(); ++row)
            out.append(model.data(model.index(row), role).toString());
        return out;
    }
    // Queues an answer for one request, not for the rest of the test. Once the queued ones are
    // used up the sandbox answers with its own two branches, which the reload tests rely on.
    static void scriptBranches(int status, const Json &body, int delayMs = 0)
    {
        Json spec = {{"method", "GET"}, {"path", "/api/branches"}, {"status", status}, {"body", body}};
        if (delayMs > 0)
            spec["delay_ms"] = delayMs;
        sandbox::script(spec);
    }
    static int requestsTo(const std::string &method, const std::string &path)
    {
        int n = 0;
        // Comparison and && bind tighter than +=, so each matching request adds 1 and the others
        // add 0. The count starts at the last reset or clearRequests().
        for (const Json &r : sandbox::requests())
            n += r["method"] == method && r["path"] == path;
        return n;
    }

private Q_SLOTS:
    void init()
    {
        sandbox::reset();
        qputenv("TILLORA_DEFAULT_SERVER", sandbox::baseUrl().toUtf8());
        m_store = std::make_unique<LocalStore>(m_home.filePath(QStringLiteral("preferences.json")));
        m_api = std::make_unique<ApiService>(sandbox::baseUrl(), std::nullopt, std::nullopt);
        m_shell = std::make_unique<AppShell>();
        auto dialogs = std::make_unique<ScriptedDialogHost>();
        // The raw pointer is taken before the move, as the unique_ptr is empty afterwards.
        m_dialogs = dialogs.get();
        m_shell->setDialogHost(std::move(dialogs));
    }
    void cleanup()
    {
        // The watched window and the failure hook are global and would reach into the next test.
        // The hook may also hold a lambda that refers to a local of the test just ended.
        FirstFrame::watch(nullptr);
        Launch::onFailure = nullptr;
        m_session = nullptr;
        m_dialogs = nullptr;
        // The scope has to go before the client and the store it was given pointers to.
        m_shell.reset();
        m_scope.reset();
        m_api.reset();
        m_store.reset();
        // The temporary directory lives as long as the test object, so without this the next
        // test's session would start from the preferences left here.
        QFile::remove(m_home.filePath(QStringLiteral("preferences.json")));
    }

    void showsTheBranchesWithTheSavedOneMarked()
    {
        startSession();
        auto state = makeState();
        // The session's list from its own load is shown at once, while status() turns Ready only
        // when the screen's load has ended.
        QCOMPARE(state->body(), BranchSelectScreenState::Tiles); // known from the start, kept while loading
        QTRY_COMPARE(state->status(), LoadStatus::Ready);
        BranchListModel &rows = *state->branches();
        QCOMPARE(column(rows, BranchListModel::IdRole), (QStringList{"sala", "q1"}));
        QCOMPARE(column(rows, BranchListModel::NameRole), (QStringList{"Tillora Sala Thủ Đức", "Tillora Quận 1"}));
        QVERIFY(column(rows, BranchListModel::DetailRole).at(1).startsWith(QStringLiteral("45 Lê Thánh Tôn")));
        QCOMPARE(column(rows, BranchListModel::SelectedRole), (QStringList{"true", "false"}));

        // The mark follows the session.
        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
        // Set on the session directly, not through choose(), to show that the model listens to the
        // session. Two rows change their mark, yet a single dataChanged is expected.
        m_session->_setBranch(QStringLiteral("q1"), false);
        QCOMPARE(column(rows, BranchListModel::SelectedRole), (QStringList{"false", "true"}));
        QCOMPARE(changed.count(), 1);
    }

    // The detail falls back from address to code to id, and the name falls back to the id. With
    // everything blank but the id "b9", both lines of the tile read "b9".
    void tileTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<QString>("shownDetail");
        QTest::newRow("all known") << "Quận 1" << "Q1" << "45 Lê Thánh Tôn" << "Quận 1" << "45 Lê Thánh Tôn";
        QTest::newRow("no address: the code") << "Quận 1" << "Q1" << "" << "Quận 1" << "Q1";
        QTest::newRow("nothing but the id, twice") << "" << "" << "" << "b9" << "b9";
    }
    void tileTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(QString, address);
        QFETCH(QString, shownName);
        QFETCH(QString, shownDetail);
        const Json list = Json::array({{{"id", "b9"}, {"name", sstr(name)}, {"code", sstr(code)}, {"address", sstr(address)}}});
        // One reply for the session's load at start and the same one for the screen's, so the
        // second load does not replace the row under test.
        scriptBranches(200, list);
        scriptBranches(200, list);
        startSession();
        auto state = makeState();
        QTRY_COMPARE(state->status(), LoadStatus::Ready);
        QCOMPARE(column(*state->branches(), BranchListModel::NameRole), QStringList{shownName});
        QCOMPARE(column(*state->branches(), BranchListModel::DetailRole), QStringList{shownDetail});
        // The saved branch is not listed: the session takes the first, which is marked.
        QCOMPARE(column(*state->branches(), BranchListModel::SelectedRole), QStringList{"true"});
    }

    void firstStartWithoutServer_greyTilesThenTheReason()
    {
        // Taken by startSession(), which leaves the session with no branches; that is what makes
        // the screen start on grey tiles instead of known ones.
        scriptBranches(503, {{"error", "Máy chủ đang bảo trì"}});
        startSession();
        QVERIFY(m_session->branches().isEmpty());
        // The 300 ms delay keeps the load open long enough for the Skeleton check to see it.
        scriptBranches(503, {{"error", "Máy chủ đang bảo trì"}}, 300);
        auto state = makeState();
        QCOMPARE(state->body(), BranchSelectScreenState::Skeleton);
        QTRY_COMPARE(state->body(), BranchSelectScreenState::Error);
        QCOMPARE(state->status(), LoadStatus::Failed);
        QCOMPARE(state->errorText(), QStringLiteral("Máy chủ đang bảo trì"));

        // "Tải lại": grey tiles again, then the branches.
        state->reload();
        QCOMPARE(state->body(), BranchSelectScreenState::Skeleton);
        // The old reason goes when the reload begins, not when it ends.
        QCOMPARE(state->errorText(), QString());
        QTRY_COMPARE(state->body(), BranchSelectScreenState::Tiles);
        QCOMPARE(state->branches()->count(), 2);
    }

    // Shows what decides the body: a failed load shows Error even though the session still knows
    // two branches, while a running load shows Tiles if branches are known and Skeleton if not.
    void aFailureReplacesTheTilesUntilAReloadWorks()
    {
        startSession();
        auto state = makeState();
        QTRY_COMPARE(state->status(), LoadStatus::Ready);
        scriptBranches(503, {{"error", "Máy chủ đang bảo trì"}});
        state->reload();
        QTRY_COMPARE(state->body(), BranchSelectScreenState::Error);
        QCOMPARE(m_session->branches().size(), 2); // still known to the session
        state->reload();
        QCOMPARE(state->body(), BranchSelectScreenState::Tiles); // the known tiles, while it loads
        QTRY_COMPARE(state->status(), LoadStatus::Ready);
        QCOMPARE(state->body(), BranchSelectScreenState::Tiles);
    }

    void atStartTheOwnLoadWaitsForTheFirstFrame()
    {
        startSession();
        QQuickWindow window; // the start-up's window, not painted yet
        // Has to be watched before the state is made, because the state starts its load on
        // construction. The window is never shown, so the frame comes from the emit below.
        FirstFrame::watch(&window);
        // Drops the session's own branch request from the log, so that the final count of 1 is the
        // screen's.
        sandbox::clearRequests();
        auto state = makeState();
        QCOMPARE(state->body(), BranchSelectScreenState::Tiles); // the session's list meanwhile
        // Gives a load that did not wait a chance to start, which the next check would then catch.
        QCoreApplication::processEvents();
        QVERIFY(!m_session->isLoading());
        // Waiting for the frame already counts as loading, though no request is under way.
        QCOMPARE(state->status(), LoadStatus::Loading);

        emit window.frameSwapped();
        QTRY_COMPARE(state->status(), LoadStatus::Ready);
        QCOMPARE(requestsTo("GET", "/api/branches"), 1);
    }

    void anEmptyListSaysSo()
    {
        scriptBranches(200, Json::array());
        scriptBranches(200, Json::array());
        startSession();
        auto state = makeState();
        QTRY_COMPARE(state->status(), LoadStatus::Ready);
        QCOMPARE(state->body(), BranchSelectScreenState::Empty);
        // Unlike in tileTexts(), where a list without the saved branch makes the session take its
        // first row, an empty list offers nothing to move to and "sala" stays.
        QCOMPARE(m_session->branchId(), QStringLiteral("sala")); // an empty list changes no branch
    }

    void aReplyOfTheWrongShapeFailsAndIsReported()
    {
        startSession();
        int reported = 0;
        Launch::onFailure = [&](std::exception_ptr) { ++reported; };
        // Queued after startSession(), so the session starts normally and the malformed row, a
        // number where the id should be text, meets the screen's load.
        scriptBranches(200, Json::array({{{"id", 5}, {"name", "Sai kiểu"}}}));
        auto state = makeState();
        QTRY_COMPARE(state->status(), LoadStatus::Failed);
        // The reply is a 200 without an error text of its own, so the screen falls back to a
        // general message.
        QCOMPARE(state->errorText(), QStringLiteral("Không đọc được dữ liệu từ máy chủ."));
        // Waited for, since the report need not arrive at the same moment as the failed status.
        QTRY_COMPARE(reported, 1);
    }

    void aStateGoneBeforeItsReplyIsLeftAlone()
    {
        startSession();
        scriptBranches(200, Json::array(), 300);
        auto state = makeState();
        // The state is dropped once its request is under way; dropped earlier, the test might
        // never reach the case of a reply that finds its state gone.
        QTRY_VERIFY(m_session->isLoading());
        state.reset();
        QTRY_VERIFY(!m_session->isLoading()); // the reply reached the session, and nothing else
    }

    void choosingABranchSelectsAndConfirmsIt()
    {
        startSession();
        auto state = makeState();
        QTRY_COMPARE(state->status(), LoadStatus::Ready);
        state->choose(QStringLiteral("q1"));
        QTRY_VERIFY(m_session->keepBranch());
        QCOMPARE(m_session->branchId(), QStringLiteral("q1"));
        // Checked without waiting: keepBranch() must turn true after the staff have arrived, not
        // before.
        QVERIFY(!m_session->loginUsers().isEmpty()); // the staff of q1, loaded before the confirmation
        for (const User &u : m_session->loginUsers())
            QVERIFY2(u.username != QLatin1String("thungan.lan"), "a cashier of sala in the list of q1");
    }

    // A second tile tapped while the first choice waits on a slow staff list changes nothing: the
    // branch chosen first is confirmed with its own staff.
    void tapsWhileAChoiceRunsAreIgnored()
    {
        startSession();
        auto state = makeState();
        QTRY_COMPARE(state->status(), LoadStatus::Ready);
        // Sets a delay alone, with no status or body. The 400 ms keep the first choice running
        // while the second tile is tapped.
        sandbox::script({{"method", "GET"}, {"path", "/api/users"}, {"delay_ms", 400}});
        state->choose(QStringLiteral("q1"));
        // True as soon as choose() returns, which is what lets the very next tap be refused.
        QVERIFY(state->choosing());
        state->choose(QStringLiteral("sala"));
        QTRY_VERIFY(m_session->keepBranch());
        QVERIFY(!state->choosing());
        QCOMPARE(m_session->branchId(), QStringLiteral("q1"));
        // Counted since init(), so one request also means that the ignored tap asked for no staff.
        QCOMPARE(requestsTo("GET", "/api/users"), 1);
        for (const User &u : m_session->loginUsers())
            QVERIFY2(u.username != QLatin1String("thungan.lan"), "a cashier of sala in the list of q1");
    }

    void aBranchWhoseStaffFailToLoadIsStillConfirmed()
    {
        startSession();
        auto state = makeState();
        QTRY_COMPARE(state->status(), LoadStatus::Ready);
        sandbox::script({{"method", "GET"}, {"path", "/api/users"}, {"status", 503}, {"body", {{"error", "Lỗi"}}}});
        state->choose(QStringLiteral("q1"));
        QTRY_VERIFY(m_session->keepBranch());
        QCOMPARE(m_session->branchId(), QStringLiteral("q1"));
        // After the failure the list is empty and does not show another branch's staff.
        QVERIFY(m_session->loginUsers().isEmpty());
    }

    void aSavedServerAddressLoadsAgain_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::addColumn<int>("loads"); // branch loads after the dialog
        QTest::newRow("saved") << true << 1;
        QTest::newRow("dismissed") << false << 0;
    }
    void aSavedServerAddressLoadsAgain()
    {
        QFETCH(bool, saved);
        QFETCH(int, loads);
        startSession();
        auto state = makeState();
        QTRY_COMPARE(state->status(), LoadStatus::Ready);
        sandbox::clearRequests();
        // The answer is laid down before configureServer() asks, as the scripted host has nobody
        // to wait for.
        if (saved)
            m_dialogs->answer(ServerConfigDialogState::kKey, true);
        else
            m_dialogs->dismiss(ServerConfigDialogState::kKey);
        state->configureServer();
        QTRY_COMPARE(m_dialogs->asked.size(), 1);
        // The dialog starts with the address in use.
        QCOMPARE(m_dialogs->asked.first().state.value(QStringLiteral("address")).toString(), m_session->serverUrl());
        // The status is still Ready from the first load, so waiting on it alone would pass before
        // the new load starts. The request is awaited first; after a dismissal there is none to
        // wait for.
        if (saved)
            QTRY_COMPARE(requestsTo("GET", "/api/branches"), loads);
        QTRY_COMPARE(state->status(), LoadStatus::Ready);
        // Counted again once the load has ended, to catch a second request that came later.
        QCOMPARE(requestsTo("GET", "/api/branches"), loads);
    }

    void serverDialog_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("banner"); // the refusal shown; "" for none
        const QString origin = sandbox::baseUrl();
        // The same sandbox under another host name, hence a different origin that still answers.
        // The copy is needed because replace() changes its string in place.
        const QString byName = QString(origin).replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
        QTest::newRow("blank: nothing happens") << "   " << false << "";
        QTest::newRow("no web scheme") << "ftp://192.168.1.10" << false << "Địa chỉ máy chủ không hợp lệ";
        QTest::newRow("not an address") << "http://quay thu ngan" << false << "Địa chỉ máy chủ không hợp lệ";
        QTest::newRow("same server, another path") << " " + origin + "/pos " << true << "";
        QTest::newRow("another origin") << byName << true << "";
    }
    void serverDialog()
    {
        QFETCH(QString, typed);
        QFETCH(bool, closes);
        QFETCH(QString, banner);
        startSession();
        const QString before = m_session->serverUrl();
        // Built directly on the session, without the dialog host, so that the real input handling
        // and saving run.
        ServerConfigDialogState dialog(*m_session, m_shell->messenger());
        QSignalSpy finished(&dialog, &DialogState::finished);
        dialog.setAddress(typed);
        dialog.confirm();
        if (closes) {
            QTRY_COMPARE(finished.count(), 1);
            QCOMPARE(finished.first().first(), QVariant(true));
            QVERIFY(m_session->serverUrl() != before);
            QVERIFY(!m_shell->messenger().shown());
        } else {
            // For a blank address no banner is expected, so this passes at once; for a refused one
            // it waits for the banner to appear.
            QTRY_COMPARE(m_shell->messenger().shown(), !banner.isEmpty());
            QCOMPARE(m_shell->messenger().title(), banner);
            QCOMPARE(m_shell->messenger().isError(), !banner.isEmpty());
            // A refusal has to release the dialog: neither saving nor done, so that a corrected
            // address can be confirmed.
            QVERIFY(!dialog.saving());
            QVERIFY(!dialog.done());
            QCOMPARE(dialog.address(), typed); // the text stays for correcting
            QCOMPARE(m_session->serverUrl(), before);
        }
    }
};

// Creates the application object that the window and the event loop need. The .moc is included
// below because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestBranchSelectScreenState)
#include "tst_branch_select_screen_state.moc"
