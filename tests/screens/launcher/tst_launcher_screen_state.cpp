// ctest-label: integration
// The launcher's state against the sandbox: the catalogue as groups and tiles for the branch and the
// role, a failed reload that keeps the tiles, what a tile opens (a placeholder for modules without a
// screen, nothing for inactive ones, the guests' page muting notices), the banner's failed
// installation in red, and the sign-out.
#include "app_flavor.h"
#include "launcher_screen_state.h"
#include "native_module_placeholder_screen_state.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "services/api_service.h"
#include "services/app_notifier.h"
#include "services/app_updater.h"
#include "services/local_store.h"
#include "services/api/settings_api.h"
#include "services/socket_service.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "ui/app_shell.h"
#include "services/launch.h"
#include "ui/screen_registry.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace {

// The guests' self-order page, which this program does not have yet: a stand-in entry so the launcher
// can open it.
const ScreenRegistration selfOrderStandIn({
    .key = QStringLiteral("self_order_table"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Launcher/NativeModulePlaceholderScreen.qml")),
});

} // namespace

// Each test gets a fresh set of services from init(), signs in, and only then builds the
// launcher's state, which starts loading the catalogue by itself. The session has to exist first
// because the tiles depend on its user and branch.
class TestLauncherScreenState : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;
    // Declared in the order they depend on each other: the scope is given pointers to the API and
    // the store, and the shell one to the scope. Members are destroyed in reverse order, so none
    // outlives what it points to.
    std::unique_ptr<LocalStore> m_store;
    std::unique_ptr<ApiService> m_api;
    std::unique_ptr<RootScope> m_scope;
    std::unique_ptr<AppShell> m_shell;
    // Borrowed from m_scope, not owned: valid from init() until cleanup() drops the scope.
    AuthProvider *m_session = nullptr;

    void signIn(const QString &user, const QString &pin, const QString &branch = QStringLiteral("sala"))
    {
        runTask(m_session->login(user, pin, branch));
    }
    std::unique_ptr<LauncherScreenState> makeState()
    {
        auto state = std::make_unique<LauncherScreenState>(*m_api, *m_session, m_scope->updater(), m_scope->notifier(),
                                                           *m_shell);
        return state;
    }
    static QStringList groupKeys(LauncherGroupListModel &model)
    {
        QStringList out;
        for (int row = 0; row < model.rowCount(); ++row)
            out << model.data(model.index(row), LauncherGroupListModel::KeyRole).toString();
        return out;
    }
    // The keys are joined in row order, so one compare checks both which tiles there are and how
    // they are ordered. "<no group>" tells a missing group from one without tiles, which would
    // give an empty string.
    static QString tilesOf(LauncherGroupListModel &model, const QString &group)
    {
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.data(model.index(row), LauncherGroupListModel::KeyRole).toString() != group)
                continue;
            QStringList keys;
            for (const QVariant &tile : model.data(model.index(row), LauncherGroupListModel::TilesRole).toList())
                keys << tile.toMap().value(QStringLiteral("key")).toString();
            return keys.join(u',');
        }
        return QStringLiteral("<no group>");
    }

private Q_SLOTS:
    void init()
    {
        sandbox::reset();
        // The flavour is a setting of the whole process, so it is set anew for each test, and
        // before the objects that may read it are built.
        AppFlavor::setCurrent(AppFlavor::desktop());
        // Set before the scope and its session are built, so that the sandbox is what they find if
        // they look for a default server.
        qputenv("TILLORA_DEFAULT_SERVER", sandbox::baseUrl().toUtf8());
        m_store = std::make_unique<LocalStore>(m_home.filePath(QStringLiteral("preferences.json")));
        m_api = std::make_unique<ApiService>(sandbox::baseUrl(), std::nullopt, std::nullopt);
        m_scope = std::make_unique<RootScope>(m_api.get(), m_store.get());
        m_shell = std::make_unique<AppShell>(nullptr, m_scope.get());
        m_session = m_scope->auth();
        // The session begins loading on its own. Waiting here keeps a test's login from running
        // into it.
        QTRY_VERIFY(!m_session->loading());
    }
    void cleanup()
    {
        // This hook is static and outlives the test's objects, so it is cleared before the shell
        // and the scope are destroyed.
        Launch::onFailure = nullptr;
        m_session = nullptr;
        // Taken down in the reverse of the order in init(): the shell points to the scope, and the
        // scope to the API and the store.
        m_shell.reset();
        m_scope.reset();
        m_api.reset();
        m_store.reset();
        // The folder lasts for the whole class and each test uses the same file name, so settings
        // saved by one test would otherwise be read by the next.
        QFile::remove(m_home.filePath(QStringLiteral("preferences.json")));
    }

    // The sandbox's catalogue for a branch and a role.
    void groupsAndTiles_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QStringList>("groups");
        // The last two columns hold the tile keys of one group joined by commas, in the order
        // shown, as tilesOf() returns them.
        QTest::addColumn<QString>("sales");
        QTest::addColumn<QString>("settings");
        // Every branch module enabled at sala, each listed to those whose rights open it; "ipad" is
        // never a tile, the database module only the administrators'.
        QTest::newRow("cashier at sala") << "thungan.lan" << "1357" << "sala"
                                         << QStringList{"essentials", "sales", "settings", "finance"} << "pos,retail"
                                         << "printing";
        // The cook may open only kds of the selling modules, and the finance group disappears
        // because no tile is left in it.
        QTest::newRow("kitchen at sala") << "bep.tuan" << "3690" << "sala"
                                         << QStringList{"essentials", "sales", "settings"} << "kds" << "printing";
        QTest::newRow("manager at sala") << "quanly.hoa" << "8642" << "sala"
                                         << QStringList{"essentials", "sales", "settings", "supply", "finance"}
                                         << "pos,retail,kds,online" << "settings,printing";
        QTest::newRow("owner at sala") << "admin" << "1234" << "sala"
                                       << QStringList{"essentials", "sales", "settings", "supply", "finance"}
                                       << "pos,retail,kds,online" << "settings,printing,database";
        // q1 enables a set of its own: nothing of the supply group is in it, and its switches turn
        // retail and the kitchen display off.
        QTest::newRow("cashier at q1") << "thungan.vy" << "5173" << "q1"
                                       << QStringList{"essentials", "sales", "settings", "finance"} << "pos"
                                       << "printing";
    }
    void groupsAndTiles()
    {
        QFETCH(QString, user);
        QFETCH(QString, pin);
        QFETCH(QString, branch);
        QFETCH(QStringList, groups);
        QFETCH(QString, sales);
        QFETCH(QString, settings);
        signIn(user, pin, branch);
        auto state = makeState();
        // No event loop has run since the state was built, so the reply can't have arrived and
        // Loading is certain here.
        QCOMPARE(state->status(), LoadStatus::Loading);
        QVERIFY(!state->hasCatalogue());
        QTRY_COMPARE(state->status(), LoadStatus::Ready);
        QCOMPARE(groupKeys(*state->groups()), groups);
        QCOMPARE(tilesOf(*state->groups(), QStringLiteral("sales")), sales);
        QCOMPARE(tilesOf(*state->groups(), QStringLiteral("settings")), settings);
        QCOMPARE(state->branchName(), branch == u"sala" ? QStringLiteral("Tillora Sala Thủ Đức") : QStringLiteral("Tillora Quận 1"));
    }

    // A failed reload shows its reason and keeps the catalogue; the next load clears it.
    void failedReloadKeepsTheCatalogue()
    {
        signIn(QStringLiteral("thungan.lan"), QStringLiteral("1357"));
        auto state = makeState();
        QTRY_COMPARE(state->status(), LoadStatus::Ready);
        // Scripted only after the first load is done; set earlier, the 503 would have been used up
        // by that load instead of the reload.
        sandbox::script({{"method", "GET"}, {"path", "/api/modules"}, {"status", 503}, {"body", {{"error", "Máy chủ đang bảo trì"}}}});
        state->reload();
        QTRY_COMPARE(state->status(), LoadStatus::Failed);
        QCOMPARE(state->errorText(), QStringLiteral("Máy chủ đang bảo trì"));
        QVERIFY(state->hasCatalogue());
        // The same four groups the cashier at sala has in groupsAndTiles: essentials, sales,
        // settings and finance.
        QCOMPARE(state->groups()->rowCount(), 4);
        state->reload();
        // Checked without waiting: the old reason goes when the reload starts, not when its reply
        // arrives.
        QCOMPARE(state->errorText(), QString());
        QTRY_COMPARE(state->status(), LoadStatus::Ready);
    }

    // The session's changes rebuild the tiles at once: another role orders them anew.
    void followsTheSession()
    {
        signIn(QStringLiteral("quanly.hoa"), QStringLiteral("8642"));
        auto state = makeState();
        QTRY_COMPARE(state->status(), LoadStatus::Ready);
        QSignalSpy branch(state.get(), &LauncherScreenState::branchNameChanged);
        // A copy of the signed-in user with just the role changed. The token stays the same, so
        // what follows comes from the role and not from a new login.
        QVariantMap cook = m_session->user();
        cook.insert(QStringLiteral("role"), QStringLiteral("kitchen"));
        m_session->_setSession(m_session->token(), cook, false);
        // A plain compare, without polling: the tiles must be rebuilt from the loaded catalogue
        // within the call. The manager's pos,retail,kds,online becomes kds,pos,retail,online, so
        // tiles are reordered and none is lost.
        QCOMPARE(tilesOf(*state->groups(), QStringLiteral("sales")), QStringLiteral("kds,pos,retail,online"));
        QVERIFY(branch.count() >= 1);
    }

    // A module switched off for the branch in the settings, on another device: the launcher drops
    // its tile at once, and brings it back when it is switched on again.
    void followsTheBranchSwitches()
    {
        signIn(QStringLiteral("quanly.hoa"), QStringLiteral("8642"));
        // The one socket shared by the whole process, and the one the launcher listens to here: it
        // is not handed to the state's constructor.
        SocketService &live = SocketService::instance();
        live.connect(sandbox::baseUrl(), QStringLiteral("sala"), m_session->token().value_or(QString()));
        // The connection must stand before the switch is changed, or the event could be sent while
        // nobody is listening.
        QTRY_VERIFY_WITH_TIMEOUT(live.connected(), 5000);
        auto state = makeState();
        QTRY_COMPARE(state->status(), LoadStatus::Ready);
        QCOMPARE(tilesOf(*state->groups(), QStringLiteral("sales")), QStringLiteral("pos,retail,kds,online"));

        const sandbox::Reply login = sandbox::request(
            "POST", QStringLiteral("/api/login"), {{"username", "quanly.hoa"}, {"pin", "8642"}, {"branch_id", "sala"}});
        // A second client with a token from its own login plays the other device, so the change
        // does not pass through the API object the launcher uses.
        ApiService manager(sandbox::baseUrl(), QStringLiteral("sala"), QString::fromStdString(login.json["token"].get<std::string>()));
        // Only the retail switch is sent. The tiles expected next show that the branch's other
        // modules keep their state.
        runTask(manager.settings().updateBranch(QStringLiteral("sala"), Json{{"sales_modules", {{"retail", false}}}}));
        // reload() is not called, so the tile can only go because the launcher heard of the
        // change. The five seconds allow for the event and a new load.
        QTRY_COMPARE_WITH_TIMEOUT(tilesOf(*state->groups(), QStringLiteral("sales")), QStringLiteral("pos,kds,online"), 5000);
        runTask(manager.settings().updateBranch(QStringLiteral("sala"), Json{{"sales_modules", {{"retail", true}}}}));
        QTRY_COMPARE_WITH_TIMEOUT(tilesOf(*state->groups(), QStringLiteral("sales")), QStringLiteral("pos,retail,kds,online"), 5000);
        // The shared socket outlives this test, so it is disconnected here to keep later tests
        // from receiving events.
        live.logoutDisconnect();
    }

    // Modules without a screen here open the placeholder named after them; inactive ones open nothing.
    void openModule_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("opened"); // "" nothing
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("icon");
        QTest::newRow("pos: its own screen") << "pos" << "pos" << "" << "";
        QTest::newRow("retail: its own screen") << "retail" << "retail" << "" << "";
        QTest::newRow("kds: its own screen") << "kds" << "kds" << "" << "";
        // The module's key and the screen's key differ here: "printing" opens "printers".
        QTest::newRow("printing: its own screen") << "printing" << "printers" << "" << "";
        QTest::newRow("warehouse: its own screen") << "warehouse" << "warehouse" << "" << "";
        QTest::newRow("contacts: its own screen") << "contacts" << "contacts" << "" << "";
        QTest::newRow("database: its own screen") << "database" << "database" << "" << "";
        QTest::newRow("online: its own screen") << "online" << "online" << "" << "";
        // screenFor() has a placeholder for this key, yet nothing opens: openModule() does not act
        // on a module the loaded catalogue does not offer.
        QTest::newRow("not in the catalogue") << "inventory" << "" << "" << "";
    }
    void openModule()
    {
        QFETCH(QString, key);
        QFETCH(QString, opened);
        QFETCH(QString, label);
        QFETCH(QString, icon);
        // The administrator is used because the rows include the database module, which the other
        // roles do not get.
        signIn(QStringLiteral("admin"), QStringLiteral("1234"));
        auto state = makeState();
        QTRY_COMPARE(state->status(), LoadStatus::Ready);
        AppNavigator &navigator = m_shell->navigator();
        // Leaves the launcher as the single page, so a depth of 1 afterwards means that nothing
        // was opened.
        navigator.replaceAll(QStringLiteral("launcher"));
        state->openModule(key);
        if (opened.isEmpty()) {
            QCOMPARE(navigator.depth(), 1);
            return;
        }
        QCOMPARE(navigator.currentKey(), opened);
        // Modules with a screen of their own get no label or icon passed along, so both arguments
        // are expected to be empty.
        QCOMPARE(navigator.currentArgs().value(QStringLiteral("label")).toString(), label);
        QCOMPARE(navigator.currentArgs().value(QStringLiteral("icon")).toString(), icon);
        QVERIFY(!m_scope->notifier().selfOrderScreenOpen());
    }

    // The guests' page: notices are muted from before it opens until it closes, and with the launcher.
    void selfOrderPageMutesNotices()
    {
        signIn(QStringLiteral("thungan.lan"), QStringLiteral("1357"));
        auto state = makeState();
        QTRY_COMPARE(state->status(), LoadStatus::Ready);
        AppNavigator &navigator = m_shell->navigator();
        navigator.replaceAll(QStringLiteral("launcher"));
        AppNotifier &notifier = m_scope->notifier();
        bool mutedWhenOpened = false;
        // Looks at the mute at the very moment the page changes, so muting just after the page
        // opened would fail. The flag is rewritten on each change of page, so it has to be read
        // before going back.
        connect(&navigator, &AppNavigator::currentKeyChanged, this,
                [&] { mutedWhenOpened = navigator.currentKey() == u"self_order_table" && notifier.selfOrderScreenOpen(); });
        // "ipad" is not shown as a tile, yet openModule() takes its key and opens the guests'
        // page.
        state->openModule(QStringLiteral("ipad"));
        QVERIFY(mutedWhenOpened);
        const QVariantMap args = navigator.currentArgs();
        // The page receives the server, the branch and the token as arguments, each equal to what
        // the session holds at that moment.
        QCOMPARE(args.value(QStringLiteral("serverUrl")).toString(), m_session->serverUrl());
        QCOMPARE(args.value(QStringLiteral("branchId")).toString(), QStringLiteral("sala"));
        QCOMPARE(args.value(QStringLiteral("token")).toString(), *m_session->token());
        navigator.back();
        QVERIFY(!notifier.selfOrderScreenOpen());

        state->openModule(QStringLiteral("ipad"));
        QVERIFY(notifier.selfOrderScreenOpen());
        state.reset(); // a sign-out replaces every page, the launcher included
        QVERIFY(!notifier.selfOrderScreenOpen());
    }

    // "Cập nhật ngay" that fails: the banner stays and the reason shows in red.
    void failedInstallationShowsInRed()
    {
        Json version = {{"buildNumber", 197}, {"available", true}, {"version", "1.9.7"}};
        // The sandbox must offer the new build before the state is made, because the test asks for
        // no further check for updates.
        QCOMPARE(sandbox::request("POST", "/__sandbox/app-version", version).status, 200);
        // The download answers 200 but no body is scripted, so the request succeeds and the file
        // is empty. That is the reason the message gives.
        sandbox::script({{"method", "GET"}, {"path", "/downloads/tillora-update-197.exe"}, {"status", 200}});
        signIn(QStringLiteral("thungan.lan"), QStringLiteral("1357"));
        auto state = makeState();
        QTRY_VERIFY(state->update()->offered());
        state->update()->install();
        QTRY_VERIFY(m_shell->messenger().shown());
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Bản cập nhật tải về rỗng"));
        QVERIFY(m_shell->messenger().isError());
        QVERIFY(state->update()->offered());
        // The download has ended while the offer still stands, so the user can try again.
        QVERIFY(!state->update()->downloading());
    }

    void signOut()
    {
        signIn(QStringLiteral("thungan.lan"), QStringLiteral("1357"));
        auto state = makeState();
        // The spy is attached before signOut(), because the flag goes up within that call and the
        // first change would be missed later.
        QSignalSpy busy(state.get(), &LauncherScreenState::signingOutChanged);
        state->signOut();
        QVERIFY(state->signingOut());
        QTRY_VERIFY(!m_session->hasToken());
        // Signing out from the launcher also gives up the branch, so the next sign-in is not tied
        // to it.
        QVERIFY(!m_session->keepBranch());
        // Two changes, on and off again. The second may come after the token is gone, so it is
        // waited for.
        QTRY_COMPARE(busy.count(), 2);
    }

    void placeholderClosesBackToTheLauncher()
    {
        AppNavigator &navigator = m_shell->navigator();
        navigator.replaceAll(QStringLiteral("launcher"));
        navigator.open(QStringLiteral("module-placeholder"));
        // The state is built by hand with an empty icon, and it shows the same bullet that
        // moduleIcon() falls back to. No sign-in is needed, as close() works on the shell's
        // navigator alone.
        NativeModulePlaceholderScreenState placeholder(QStringLiteral("Tồn kho"), QString(), *m_shell);
        QCOMPARE(placeholder.icon(), QStringLiteral("•"));
        placeholder.close();
        QCOMPARE(navigator.currentKey(), QStringLiteral("launcher"));
    }
};

QTEST_MAIN(TestLauncherScreenState)
#include "tst_launcher_screen_state.moc"
