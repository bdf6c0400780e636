// ctest-env: TILLORA_DEFAULT_SERVER=http://127.0.0.1:9
// The root's routing by session state (through the navigator, by registry key), the opening of the
// saved customer display, the clean exit.
#include "providers/auth_provider.h"
#include "providers/customer_display_controller.h"
#include "providers/root_scope.h"
#include "services/api/auth_api.h"
#include "services/api_service.h"
#include "services/black_box.h"
#include "services/local_store.h"
#include "support/quick_retries.h"
#include "providers/second_screen.h"
#include "tillora_pos_app_state.h"
#include "ui/screen_registry.h"
#include "ui/app_shell.h"

#include <QFile>
#include <QQuickWindow>
#include <QSignalSpy>
#include <functional>
#include <QTemporaryDir>
#include <QtTest/QTest>

// Drives a real session, shell and navigator through the root state and checks which page is on
// top and whether the customer display is opened or closed. make() builds one fixture per case,
// with the root state's hooks replaced by fixed answers and counters, so no second monitor or
// display process is needed. The tests then change the session through AuthProvider's underscore
// setters and read the outcome from the state, the navigator's keys and signal spies. The display
// check runs later from the event loop, so those tests wait for displayCheckDone before they
// count. The black box trail and the splash delay are shared by the whole process.
class TestRootState : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Nothing listens at the client's address.
    QuickRetries m_quickRetries;

    // Members go in reverse order of declaration, so the state, which is built on references to
    // the scope and the shell, is destroyed before either of them, and the store and the client
    // last. Keep this order when adding a member.
    struct Fixture {
        std::unique_ptr<LocalStore> store;
        std::unique_ptr<ApiService> api;
        std::unique_ptr<RootScope> scope;
        std::unique_ptr<AppShell> shell;
        std::unique_ptr<TilloraPosAppState> state;
        int opens = 0;
        int closes = 0;
    };

    // Builds the objects in order of dependence. beforeState runs when the session and shell exist
    // but the root state does not, which lets a test put the session into loading or connect to
    // the navigator before the state's first reaction. The hooks are set after the state's
    // construction, yet in time, because control does not return to the event loop in between.
    std::unique_ptr<Fixture> make(bool enabled, bool unclean, bool secondMonitor,
                                  const std::function<void(Fixture &)> &beforeState = {})
    {
        auto f = std::make_unique<Fixture>();
        // Each fixture gets its own preferences file (prefs1.json, prefs2.json and so on), so a
        // branch or session saved by one case cannot be read by the next.
        static int n = 0;
        f->store = std::make_unique<LocalStore>(m_dir.filePath(QStringLiteral("prefs%1.json").arg(++n)));
        // The setting has to be in the store before the scope is built on it, hence the blocking
        // wait.
        QCoro::waitFor(f->store->setString(QStringLiteral("customer_display_enabled"),
                                           enabled ? QStringLiteral("true") : QStringLiteral("false")));
        f->api = std::make_unique<ApiService>(QStringLiteral("http://127.0.0.1:9"), std::nullopt, std::nullopt);
        f->scope = std::make_unique<RootScope>(f->api.get(), f->store.get());
        f->shell = std::make_unique<AppShell>(nullptr, f->scope.get());
        if (beforeState)
            beforeState(*f);
        f->state = std::make_unique<TilloraPosAppState>(*f->scope, *f->shell);
        // The hooks keep a plain pointer to the fixture. It stays valid when the unique_ptr is
        // returned, because the fixture itself does not move, and the state that holds the hooks
        // is owned by that same fixture.
        auto *raw = f.get();
        f->state->previousRunUnclean = [unclean] { return unclean; };
        f->state->secondMonitor = [secondMonitor] { return secondMonitor; };
        // The co_return is what makes this lambda a coroutine. It counts the call and finishes
        // without suspending, so the opening succeeds at once.
        f->state->openDisplay = [raw](CustomerDisplayController *) -> QCoro::Task<> {
            ++raw->opens;
            co_return;
        };
        f->state->closeDisplay = [raw] { ++raw->closes; };
        return f;
    }

    // The trace keeps growing over the rows of a test, so callers compare the counts before and
    // after rather than expect an absolute number.
    static int countOf(const QString &text, const QString &part) { return text.count(part); }

private Q_SLOTS:
    void initTestCase()
    {
        // The directory must be set before init, so that the trail is written to the temporary
        // directory, where the disposal test reads it back.
        BlackBox::dirOverride = m_dir.filePath(QStringLiteral("bb"));
        BlackBox::init(QStringLiteral("main"));
    }

    // The rows follow the order of precedence: loading outranks a complete session, a session
    // needs both token and user, a forced PIN change comes before the launcher, and without a
    // session the kept branch decides between login-gate and branch-select.
    void homeFollowsSession_data()
    {
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("token");
        QTest::addColumn<bool>("user");
        QTest::addColumn<bool>("keepBranch");
        QTest::addColumn<bool>("mustChangePin");
        QTest::addColumn<QString>("home");
        // Everything but the PIN flag is set here, so splash can only come from loading taking
        // precedence.
        QTest::newRow("loading") << true << true << true << true << false << "splash";
        QTest::newRow("no session, branch not kept") << false << false << false << false << false << "branch-select";
        QTest::newRow("no session, branch kept") << false << false << false << true << false << "login-gate";
        QTest::newRow("token without user") << false << true << false << true << false << "login-gate";
        QTest::newRow("default PIN") << false << true << true << true << true << "force-change-pin";
        QTest::newRow("signed in") << false << true << true << true << false << "launcher";
    }
    void homeFollowsSession()
    {
        QFETCH(bool, loading);
        QFETCH(bool, token);
        QFETCH(bool, user);
        QFETCH(bool, keepBranch);
        QFETCH(bool, mustChangePin);
        QFETCH(QString, home);
        auto f = make(false, false, false);
        AuthProvider *auth = f->scope->auth();
        // The provider starts with a read of its own. It has to be over before the setters run, or
        // its result could arrive after the values set here.
        QTRY_VERIFY(!auth->loading());
        auth->_setBranch(QStringLiteral("b1"), keepBranch);
        // An absent user is an empty map, an absent token is nullopt; the two vary separately so
        // that a token alone can be tried.
        auth->_setSession(token ? std::optional<QString>(QStringLiteral("tok")) : std::nullopt,
                          user ? QVariantMap{{QStringLiteral("id"), 7}} : QVariantMap{}, mustChangePin);
        // Set last, so in the loading row the home has to go back to splash from a session that is
        // already complete.
        auth->_setLoading(loading);
        QCOMPARE(f->state->homeKey(), home);
        // The home page is the navigator's only page, and a registered one.
        QCOMPARE(f->shell->navigator().keys(), QStringList{home});
        QVERIFY(ScreenRegistry::find(home));
    }

    // Every comparison follows its setter directly, with no wait: after the first page, the home
    // has to change within the setter call itself.
    void homeWalksThroughTheEntryStates()
    {
        auto f = make(false, false, false);
        AuthProvider *auth = f->scope->auth();
        QTRY_VERIFY(!auth->loading());
        // The spies start after the first load has ended, so the branch-select page that is
        // already up is not in their counts.
        QSignalSpy changed(f->state.get(), &TilloraPosAppState::homeKeyChanged);
        QSignalSpy top(&f->shell->navigator(), &AppNavigator::currentKeyChanged);
        auth->_setLoading(true);
        QCOMPARE(f->state->homeKey(), QStringLiteral("splash"));
        auth->_setLoading(false);
        QCOMPARE(f->state->homeKey(), QStringLiteral("branch-select"));
        auth->_setBranch(QStringLiteral("b1"), true);
        QCOMPARE(f->state->homeKey(), QStringLiteral("login-gate"));
        auth->_setSession(QStringLiteral("tok"), {{QStringLiteral("id"), 1}}, true);
        QCOMPARE(f->state->homeKey(), QStringLiteral("force-change-pin"));
        auth->_setSession(QStringLiteral("tok"), {{QStringLiteral("id"), 1}}, false);
        QCOMPARE(f->state->homeKey(), QStringLiteral("launcher"));
        // A module opened from the launcher goes with the sign-out.
        QVERIFY(f->shell->navigator().open(QStringLiteral("splash")));
        // The branch was kept above, so the way out leads to login-gate and not back to
        // branch-select.
        auth->_setSession(std::nullopt, {}, false); // sign-out
        QCOMPARE(f->state->homeKey(), QStringLiteral("login-gate"));
        QCOMPARE(f->shell->navigator().keys(), QStringList{QStringLiteral("login-gate")});
        // The six are splash, branch-select, login-gate, force-change-pin, launcher and login-gate
        // again. Opening a module leaves the home key alone.
        QCOMPARE(changed.count(), 6);
        // One more than the home changes, for the page opened over the launcher. The sign-out
        // counts once, although it removes two pages and puts up another.
        QCOMPARE(top.count(), 7);
    }

    // At the start the splash waits: a session read within the delay opens its page at once and the
    // splash is never made; one read later shows the splash first. Later loads show it at once.
    void splashOnlyWhenTheSessionIsSlow_data()
    {
        // 60000 ms is far longer than the test runs, so the splash timer cannot fire; 0 lets it
        // fire as soon as the event loop turns.
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<QStringList>("pages");
        QTest::newRow("read in time") << 60000 << QStringList{"branch-select"};
        QTest::newRow("read late") << 0 << QStringList{"splash", "branch-select"};
    }
    void splashOnlyWhenTheSessionIsSlow()
    {
        QFETCH(int, delayMs);
        QFETCH(QStringList, pages);
        const auto saved = TilloraPosAppState::splashDelay;
        TilloraPosAppState::splashDelay = std::chrono::milliseconds(delayMs);
        // Declared before the fixture because the connection below writes to it by reference; this
        // way it outlives the navigator.
        QStringList shown;
        auto f = make(false, false, false, [&shown](Fixture &fx) {
            // The session's own read ends first; the state then meets one still loading.
            QTRY_VERIFY(!fx.scope->auth()->loading());
            AppNavigator *nav = &fx.shell->navigator();
            // Connected before the state exists, so the very first page is recorded as well.
            connect(nav, &AppNavigator::currentKeyChanged, nav, [nav, &shown] { shown << nav->currentKey(); });
            fx.scope->auth()->_setLoading(true);
        });
        // The delay is static, so it is put back at once for the other tests; the changed value is
        // in force only while make runs.
        TilloraPosAppState::splashDelay = saved;
        QCOMPARE(f->state->homeKey(), QStringLiteral("splash"));
        // The home is already decided, but no page is made yet. This holds for a delay of 0 too,
        // since the event loop has not run since the state was built.
        QCOMPARE(f->shell->navigator().depth(), 0);
        if (delayMs == 0)
            QTRY_COMPARE(shown, QStringList{QStringLiteral("splash")});
        f->scope->auth()->_setLoading(false);
        QCoreApplication::processEvents();
        QCOMPARE(shown, pages);

        // Loading again later: the splash at once.
        f->scope->auth()->_setLoading(true);
        // Checked without a wait: once a first page has been shown, the delay no longer applies.
        QCOMPARE(shown.last(), QStringLiteral("splash"));
    }

    // The start shows its window once the first page is made: until then the splash delay counts
    // without frames, and the display check waits for the window's first frame.
    void windowNotShownYet()
    {
        QStringList shown;
        // Setting on, clean previous run and a second monitor: nothing but the missing frame can
        // hold the display back.
        auto f = make(true, false, true, [&shown](Fixture &fx) {
            QTRY_VERIFY(!fx.scope->auth()->loading());
            AppNavigator *nav = &fx.shell->navigator();
            connect(nav, &AppNavigator::currentKeyChanged, nav, [nav, &shown] { shown << nav->currentKey(); });
            fx.scope->auth()->_setLoading(true);
        });
        QSignalSpy done(f->state.get(), &TilloraPosAppState::displayCheckDone);
        QQuickWindow window;
        window.resize(200, 150);
        const auto saved = TilloraPosAppState::splashDelay;
        TilloraPosAppState::splashDelay = std::chrono::milliseconds(20);
        f->state->setWindow(&window);
        TilloraPosAppState::splashDelay = saved;
        QTRY_COMPARE(shown, QStringList{QStringLiteral("splash")});

        f->scope->auth()->_setLoading(false);
        QCOMPARE(shown.last(), QStringLiteral("branch-select"));
        // Gives a check that did not wait for the frame the time to show itself, so the zero below
        // means something.
        QTest::qWait(50);
        QCOMPARE(done.count(), 0);
        window.show();
        QTRY_COMPARE(done.count(), 1);
        QCOMPARE(f->opens, 1);
    }

    void displayOpensAfterLoadAndOnBranchChange()
    {
        auto f = make(true, false, true);
        QSignalSpy done(f->state.get(), &TilloraPosAppState::displayCheckDone);
        QTRY_COMPARE(done.count(), 1);
        QCOMPARE(f->opens, 1);
        // The fresh store holds no branch, so sala is the provider's own fallback; the check
        // handles it although no branch has been chosen yet.
        QCOMPARE(f->state->lastHandledBranch(), std::optional<QString>(QStringLiteral("sala")));

        f->scope->auth()->_setBranch(QStringLiteral("b2"), true);
        QTRY_COMPARE(done.count(), 2);
        QCOMPARE(f->opens, 2);

        // Other session changes on the same branch run no further check.
        f->scope->auth()->_setSession(QStringLiteral("tok"), {{QStringLiteral("id"), 1}}, false);
        QTest::qWait(50);
        QCOMPARE(done.count(), 2);
        QCOMPARE(f->opens, 2);
    }

    // Each row differs from the opening case (setting on, clean run, second monitor) in one
    // condition, so each condition has to stop the opening alone. The check still reports itself
    // done.
    void displayNotOpened_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("unclean");
        QTest::addColumn<bool>("secondMonitor");
        QTest::addColumn<int>("suppressedLines");
        QTest::newRow("setting off") << false << false << true << 0;
        // Two lines, because the check runs twice, at the start and on the branch change, and each
        // run writes its own.
        QTest::newRow("unclean previous run") << true << true << true << 2;
        QTest::newRow("one monitor") << true << false << false << 0;
    }
    void displayNotOpened()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, unclean);
        QFETCH(bool, secondMonitor);
        QFETCH(int, suppressedLines);
        const QString line = QStringLiteral("display: auto-open suppressed after unclean exit");
        const int before = countOf(BlackBox::recentTrace(), line);
        auto f = make(enabled, unclean, secondMonitor);
        QSignalSpy done(f->state.get(), &TilloraPosAppState::displayCheckDone);
        QTRY_COMPARE(done.count(), 1);
        f->scope->auth()->_setBranch(QStringLiteral("b2"), true);
        QTRY_COMPARE(done.count(), 2);
        QCOMPARE(f->opens, 0);
        QCOMPARE(countOf(BlackBox::recentTrace(), line) - before, suppressedLines);
    }

    // The guest's screen that does not come up, stops taking the bill, or comes back: the cashier reads
    // it, in red while it is wrong.
    void theCashierHearsOfTheDisplay()
    {
        auto f = make(true, false, true);
        QList<std::pair<QString, bool>> toasts;
        f->shell->messenger().setToastRoute([&toasts](const QString &text, bool isError) { toasts.append({text, isError}); });
        // Replaces the counting hook before the event loop turns, so the first check meets the
        // failure too. The co_return after the throw keeps this a coroutine: the exception travels
        // in the task to whoever awaits it instead of leaving the call itself.
        f->state->openDisplay = [](CustomerDisplayController *) -> QCoro::Task<> {
            throw SecondScreenError("Màn hình phụ không khởi động được");
            co_return;
        };
        QSignalSpy done(f->state.get(), &TilloraPosAppState::displayCheckDone);
        f->scope->auth()->_setBranch(QStringLiteral("b2"), true);
        // The number of checks is left open, since the branch changes while the first one may
        // still be pending.
        QTRY_VERIFY(done.count() >= 1 && !toasts.isEmpty());
        QCOMPARE(toasts.last(), (std::pair<QString, bool>{QStringLiteral("Màn hình phụ không khởi động được"), true}));

        toasts.clear();
        // Emitted by hand on the shared instance, in place of a display that stops answering and
        // returns. The toasts are counted right after, without a wait.
        emit SecondScreen::instance().reachableChanged(false);
        emit SecondScreen::instance().reachableChanged(true);
        QCOMPARE(toasts.size(), 2);
        QVERIFY(toasts[0].first.startsWith(QStringLiteral("Màn hình phụ không phản hồi")));
        QVERIFY(toasts[0].second);
        QCOMPARE(toasts[1], (std::pair<QString, bool>{QStringLiteral("Màn hình phụ đã hoạt động lại"), false}));
    }

    void disposalMarksCleanExitAndClosesDisplay()
    {
        auto f = make(false, false, false);
        QTRY_VERIFY(!f->scope->auth()->loading());
        f->state.reset();
        // The close hook runs on disposal even though this fixture never opened a display.
        QCOMPARE(f->closes, 1);
        QFile trail(BlackBox::_currentPath());
        QVERIFY(trail.open(QIODevice::ReadOnly));
        QVERIFY(trail.readAll().contains("## CLEAN-EXIT"));
        BlackBox::init(QStringLiteral("main"));
    }
};

// The window test needs a GUI application object, which the guiless variant does not create.
QTEST_MAIN(TestRootState)
#include "tst_root_state.moc"
