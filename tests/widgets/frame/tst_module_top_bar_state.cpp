// ctest-label: integration
// The module top bar's state: the live badge on the real-time connection to the sandbox, the update
// chip with its sequence of checks (a fake updater answers in the order a test picks), the
// installation's failure in the red snack bar, the language menu against the sandbox's language
// route, the branch, the clock and the brand.
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "services/api_service.h"
#include "services/app_updater.h"
#include "services/local_store.h"
#include "services/socket_service.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "tillora_module_top_bar_state.h"
#include "ui/app_messenger.h"
#include "ui/app_shell.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <coroutine>
#include <memory>

namespace {

// The build number goes in twice: as buildNumber, which the tooltip prints, and inside info, which
// FakeUpdates::install() reads back to prove that the same record came round.
TopBarUpdate offer(const QString &version, int build)
{
    TopBarUpdate update;
    update.version = version;
    update.buildNumber = build;
    // Must stay a plain int: install() unpacks it with std::any_cast<int>, which throws for
    // another stored type.
    update.info = build; // the updater's own record, handed back untouched
    return update;
}

// Completes an awaiting coroutine right inside answer(), so a test decides the order of replies.
template<typename T>
class Gate
{
public:
    // Lives in the waiting coroutine's frame and holds the gate by shared_ptr, so the gate lasts
    // at least as long as the wait.
    struct Awaiter {
        std::shared_ptr<Gate> gate;
        // A gate answered before it is awaited does not suspend the coroutine; the value is taken
        // straight away.
        bool await_ready() const noexcept { return gate->m_ready; }
        // One handle is kept, so a gate serves a single waiter: a second await before the answer
        // would overwrite the first.
        void await_suspend(std::coroutine_handle<> waiter) noexcept { gate->m_waiter = waiter; }
        T await_resume() { return gate->m_value; }
    };
    // The waiter runs inside this call up to its next suspension or its end. That is why tests can
    // check the bar on the line after answerCheck() without spinning the event loop.
    void answer(T value)
    {
        // Value and flag are set before the resume, because await_resume() reads m_value while
        // resume() is still running.
        m_value = std::move(value);
        m_ready = true;
        // Emptying m_waiter before resuming keeps a second answer() from resuming a handle that
        // has already run on.
        if (const auto waiter = std::exchange(m_waiter, {}))
            waiter.resume();
    }

private:
    T m_value{};
    bool m_ready = false;
    std::coroutine_handle<> m_waiter;
};

// An updater whose checks and installations wait until the test answers them, in any order.
class FakeUpdates : public QObject, public TopBarUpdateSource
{
    Q_OBJECT
public:
    using CheckGate = Gate<std::optional<TopBarUpdate>>;
    using InstallGate = Gate<std::optional<QString>>;
    QList<int> installedBuilds; // the `info` handed back, per installation started
    // Answered gates stay in the list, so this is the number of checks started, not the number
    // still waiting.
    int checks() const { return int(m_checks.size()); }

    // A QCoro task runs at once up to its first suspension, so the gate is in m_checks, and
    // checks() has grown, as soon as the bar has called this.
    QCoro::Task<std::optional<TopBarUpdate>> check() override
    {
        auto gate = std::make_shared<CheckGate>();
        m_checks.append(gate);
        CheckGate::Awaiter waiting{gate};
        std::optional<TopBarUpdate> answer = co_await waiting;
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> install(TopBarUpdate update) override
    {
        // Recorded before the wait, so a test sees that an installation started while its answer
        // is still open.
        installedBuilds.append(std::any_cast<int>(update.info));
        auto gate = std::make_shared<InstallGate>();
        m_installs.append(gate);
        InstallGate::Awaiter waiting{gate};
        std::optional<QString> answer = co_await waiting;
        co_return answer;
    }
    // The receiver is the connection's context object: Qt drops the connection when it is
    // destroyed, and the callback is not called after that.
    QMetaObject::Connection onContextChanged(QObject *receiver, std::function<void()> changed) override
    {
        return connect(this, &FakeUpdates::contextChanged, receiver, std::move(changed));
    }

    // Checks and installations count from 1.
    void answerCheck(int n, std::optional<TopBarUpdate> answer) { m_checks.at(n - 1)->answer(std::move(answer)); }
    // n must not exceed the installations started so far: answerInstall(1, ...) takes
    // m_installs.at(0), which has to exist.
    void answerInstall(int n, std::optional<QString> failure) { m_installs.at(n - 1)->answer(std::move(failure)); }
    // The signal is delivered directly within the same thread, so the bar has already reacted when
    // this returns.
    void changeServer() { emit contextChanged(); }

signals:
    void contextChanged();

private:
    // Gates are appended and not removed, which keeps number n at index n - 1 whatever the order
    // of the answers.
    QList<std::shared_ptr<CheckGate>> m_checks;
    QList<std::shared_ptr<InstallGate>> m_installs;
};

// Counts what the sandbox has logged since its log was last emptied, so a test calls
// clearRequests() just before the step it measures. An entry without a method or path reads as
// empty text and does not match.
int countRequests(const QString &method, const QString &path)
{
    int n = 0;
    for (const Json &r : sandbox::requests()) {
        if (qstr(r.value("method", "")) == method && qstr(r.value("path", "")) == path)
            ++n;
    }
    return n;
}

} // namespace

// Each test gets its own store, API, scope, shell and fake updater from init(). The socket service
// and the locale are shared by the whole process, so cleanup() has to put those two back or one
// test would colour the next.
class TestModuleTopBarState : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;
    std::unique_ptr<LocalStore> m_store;
    std::unique_ptr<ApiService> m_api;
    std::unique_ptr<RootScope> m_scope;
    std::unique_ptr<AppShell> m_shell;
    std::unique_ptr<FakeUpdates> m_updates;
    // Borrowed from m_scope, and null again before cleanup() destroys the scope.
    AuthProvider *m_session = nullptr;
    int m_brandTaps = 0;

    // The bar is handed references into the session and the shell's messenger, so it must be gone
    // before cleanup() resets them; tests hold it in a local unique_ptr for that. A null updates
    // pointer gives a bar without an updater.
    std::unique_ptr<TilloraModuleTopBarState> makeBar(TopBarUpdateSource *updates,
                                                      TilloraModuleTopBarState::Clock clock = {})
    {
        return std::make_unique<TilloraModuleTopBarState>(*m_session, SocketService::instance(), m_shell->messenger(),
                                                          updates, [this] { ++m_brandTaps; }, std::move(clock));
    }
    std::unique_ptr<TilloraModuleTopBarState> makeBar() { return makeBar(m_updates.get()); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Set once, before the first init() builds a scope, so the application objects start with
        // the sandbox as default server.
        qputenv("TILLORA_DEFAULT_SERVER", sandbox::baseUrl().toUtf8());
    }

    // The order follows the pointers: the scope takes the API and the store, and the shell takes
    // the scope.
    void init()
    {
        sandbox::reset();
        sandbox::request("POST", "/__sandbox/sockets/disconnect", Json::object());
        L10n::setLocale(QStringLiteral("vi"));
        m_store = std::make_unique<LocalStore>(m_home.filePath(QStringLiteral("preferences.json")));
        m_api = std::make_unique<ApiService>(sandbox::baseUrl(), std::nullopt, std::nullopt);
        m_scope = std::make_unique<RootScope>(m_api.get(), m_store.get());
        m_shell = std::make_unique<AppShell>(nullptr, m_scope.get());
        m_session = m_scope->auth();
        // The session must have finished loading its stored state before a test signs in or builds
        // a bar on it.
        runTask(m_session->loaded());
        m_updates = std::make_unique<FakeUpdates>();
        m_brandTaps = 0;
    }
    void cleanup()
    {
        // Closes the process-wide connection while the session and its scope still exist.
        SocketService::instance().logoutDisconnect();
        m_session = nullptr;
        // Reverse order of init(), so nothing is destroyed while a later object still points to
        // it.
        m_shell.reset();
        m_scope.reset();
        m_api.reset();
        m_store.reset();
        m_updates.reset();
        // The temporary folder lasts for the whole run, so a file left here would be read by the
        // next test's store.
        QFile::remove(m_home.filePath(QStringLiteral("preferences.json")));
        L10n::setLocale(QStringLiteral("vi"));
    }

    // ---- live badge ----

    // Red until the connection stands (also at the start of the run), green while it stands, red again
    // at once after a sign-out.
    void liveBadgeFollowsTheConnection()
    {
        SocketService &socket = SocketService::instance();
        auto bar = makeBar();
        QSignalSpy changed(bar.get(), &TilloraModuleTopBarState::liveChanged);
        QVERIFY(!bar->live());
        QCOMPARE(bar->liveText(), QStringLiteral("MẤT KẾT NỐI"));

        runTask(m_session->login(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala")));
        // Login comes first because the branch and the token are taken from the session. The bar
        // made by makeBar() is expected to follow a connection it did not open itself.
        socket.connect(m_session->serverUrl(), m_session->branchId(), m_session->token().value_or(QString()));
        QTRY_VERIFY_WITH_TIMEOUT(bar->live(), 5000);
        QCOMPARE(bar->liveText(), QStringLiteral("TRỰC TIẾP"));
        // The connection is untouched here; the same live state must simply read differently in
        // the new language.
        L10n::setLocale(QStringLiteral("en"));
        QCOMPARE(bar->liveText(), QStringLiteral("LIVE"));

        // Taken after the connect and the language change, so a higher count below can come only
        // from the sign-out.
        const int before = int(changed.count());
        runTask(m_session->logout());
        // No waiting: the bar must already be off when the logout task completes. The locale is
        // still English, hence OFFLINE for the state that read MẤT KẾT NỐI at the start.
        QVERIFY(!bar->live());
        QCOMPARE(bar->liveText(), QStringLiteral("OFFLINE"));
        QVERIFY(changed.count() > before);
    }

    // ---- update chip ----

    void checkShowsTheOffer()
    {
        auto bar = makeBar();
        QSignalSpy changed(bar.get(), &TilloraModuleTopBarState::updateChanged);
        QCOMPARE(m_updates->checks(), 0); // not before the view asks
        QVERIFY(!bar->updateOffered());

        bar->checkForUpdate();
        // Both counters move as soon as the check starts, with its reply still open.
        QCOMPARE(m_updates->checks(), 1);
        QCOMPARE(bar->checkSequence(), 1);
        m_updates->answerCheck(1, offer(QStringLiteral("2.4.0"), 240));
        QVERIFY(bar->updateOffered());
        QCOMPARE(bar->updateLabel(), QStringLiteral("Cập nhật"));
        QCOMPARE(bar->updateIcon(), QStringLiteral("update"));
        QCOMPARE(bar->updateToolTip(), QStringLiteral("Cập nhật 2.4.0 build 240"));
        L10n::setLocale(QStringLiteral("en"));
        QCOMPARE(bar->updateToolTip(), QStringLiteral("Update 2.4.0 build 240"));

        // A later check that finds nothing hides the chip.
        bar->checkForUpdate();
        m_updates->answerCheck(2, std::nullopt);
        QVERIFY(!bar->updateOffered());
        // Starting a check emits nothing: the two checkForUpdate() calls add no signal to the
        // three named here.
        QCOMPARE(changed.count(), 3); // offer, language, nothing
    }

    // A server change hides the offer at once and checks again; the reply of the check started before
    // it is dropped whenever it arrives.
    void staleCheckAfterServerChangeIsIgnored_data()
    {
        // staleFirst picks which of checks 2 and 3 is answered first; newerOffers picks whether
        // check 3 finds a build.
        QTest::addColumn<bool>("staleFirst");
        QTest::addColumn<bool>("newerOffers");
        QTest::newRow("stale reply first, newer offers nothing") << true << false;
        QTest::newRow("newer reply first, stale one after it") << false << false;
        QTest::newRow("stale reply first, newer offers another build") << true << true;
    }
    void staleCheckAfterServerChangeIsIgnored()
    {
        QFETCH(bool, staleFirst);
        QFETCH(bool, newerOffers);
        auto bar = makeBar();
        bar->checkForUpdate();
        // An offer must be on show first, otherwise hiding it at the server change would prove
        // nothing.
        m_updates->answerCheck(1, offer(QStringLiteral("2.4.0"), 240));
        QVERIFY(bar->updateOffered());

        bar->checkForUpdate(); // #2, in flight when the server changes
        // This starts check 3 by itself; the test does not call checkForUpdate() for it.
        m_updates->changeServer();
        QVERIFY(!bar->updateOffered()); // hidden at once
        QCOMPARE(m_updates->checks(), 3); // checked again
        // Build 300 against the stale 240, so the tooltip tells which reply won.
        const std::optional<TopBarUpdate> newer = newerOffers ? std::optional(offer(QStringLiteral("3.0.0"), 300))
                                                              : std::nullopt;
        if (staleFirst) {
            m_updates->answerCheck(2, offer(QStringLiteral("2.4.0"), 240));
            QVERIFY(!bar->updateOffered());
            m_updates->answerCheck(3, newer);
        } else {
            m_updates->answerCheck(3, newer);
            // The hard order: the dropped reply comes last, and must not bring build 240 back
            // after check 3 has found nothing.
            m_updates->answerCheck(2, offer(QStringLiteral("2.4.0"), 240));
        }
        QCOMPARE(bar->updateOffered(), newerOffers);
        if (newerOffers)
            QCOMPARE(bar->updateToolTip(), QStringLiteral("Cập nhật 3.0.0 build 300"));
    }

    // The updater's failure text in a red snack bar; the chip is ready for another tap. A tap while
    // installing does nothing.
    void installFailureShowsTheRedSnackBar()
    {
        auto bar = makeBar();
        bar->checkForUpdate();
        m_updates->answerCheck(1, offer(QStringLiteral("2.4.0"), 240));

        // The installation now hangs in its gate, so the bar stays in the installing state until
        // answerInstall(1, ...).
        bar->installUpdate();
        QVERIFY(bar->installing());
        QCOMPARE(bar->updateLabel(), QStringLiteral("Đang tải"));
        QCOMPARE(bar->updateIcon(), QStringLiteral("hourglass"));
        bar->installUpdate();
        // Still one entry after two taps: the second did not reach the updater.
        QCOMPARE(m_updates->installedBuilds, QList<int>{240});

        const QString refusal = QStringLiteral("Máy chủ đã thay đổi. Hãy kiểm tra lại bản cập nhật từ máy chủ hiện tại.");
        m_updates->answerInstall(1, refusal);
        QVERIFY(!bar->installing());
        // A failure keeps the offer, so the same build can be tried again without a new check.
        QVERIFY(bar->updateOffered());
        AppMessenger &messenger = m_shell->messenger();
        QVERIFY(messenger.shown());
        QVERIFY(messenger.isError());
        QCOMPARE(messenger.title(), refusal);

        bar->installUpdate();
        // The retry is a second installation with its own gate, answered below as number 2.
        QCOMPARE(m_updates->installedBuilds, (QList<int>{240, 240}));
        m_updates->answerInstall(2, std::nullopt); // came back without a text: nothing to show
        QVERIFY(!bar->installing());
    }

    // A server change ends the installing state and withdraws the offer, but the installation
    // already handed to the updater goes on, and its failure is still reported. Stale check
    // replies are treated differently: they are dropped.
    void serverChangeWhileInstalling()
    {
        auto bar = makeBar();
        bar->checkForUpdate();
        m_updates->answerCheck(1, offer(QStringLiteral("2.4.0"), 240));
        bar->installUpdate();
        m_updates->changeServer();
        QVERIFY(!bar->installing());
        QVERIFY(!bar->updateOffered());
        bar->installUpdate(); // nothing on offer
        // Still 1: without an offer the tap above started no installation.
        QCOMPARE(m_updates->installedBuilds.size(), 1);
        m_updates->answerInstall(1, QStringLiteral("Tải bản cập nhật thất bại"));
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Tải bản cập nhật thất bại"));
        // Check 2 was started by changeServer(); answering it leaves no coroutine suspended at the
        // end of the test.
        m_updates->answerCheck(2, std::nullopt);
    }

    // A module screen's bar on the application's updater: the sandbox's build is offered; a change of
    // server hides it at once and asks again.
    void screenBarOnTheApplicationsUpdater()
    {
        sandbox::request("POST", "/__sandbox/app-version",
                         Json{{"buildNumber", 999999}, {"version", "9.9.9"}, {"available", true}});
        // forScreen() returns a bare pointer, and the unique_ptr takes ownership of it.
        std::unique_ptr<TilloraModuleTopBarState> bar(TilloraModuleTopBarState::forScreen(m_shell->context()));
        bar->checkForUpdate();
        // Real HTTP this time, so the offer has to be waited for, unlike with the fake.
        QTRY_VERIFY_WITH_TIMEOUT(bar->updateOffered(), 5000);
        QCOMPARE(bar->updateToolTip(), QStringLiteral("Cập nhật 9.9.9 build 999999"));
        // Removes the first check from the log, so the count at the end covers the repeat alone.
        sandbox::clearRequests();
        m_scope->updater().notifyServerOriginChanged();
        // Checked without waiting: the old offer must go before the new reply can arrive.
        QVERIFY(!bar->updateOffered());
        QTRY_VERIFY_WITH_TIMEOUT(bar->updateOffered(), 5000);
        // One server change leads to exactly one request.
        QCOMPARE(countRequests("GET", "/api/app/version"), 1);
    }

    // Both calls must be harmless with a null updater, and the sequence stays at 0 because no
    // check is started.
    void withoutAnUpdaterThereIsNoChip()
    {
        auto bar = makeBar(nullptr);
        bar->checkForUpdate();
        bar->installUpdate();
        QVERIFY(!bar->updateOffered());
        QVERIFY(!bar->installing());
        QCOMPARE(bar->checkSequence(), 0);
    }

    // Replies that arrive after the bar went away change nothing and reach nothing.
    void repliesAfterTheBarWentAway()
    {
        auto bar = makeBar();
        bar->checkForUpdate();
        m_updates->answerCheck(1, offer(QStringLiteral("2.4.0"), 240));
        bar->installUpdate();
        bar->checkForUpdate();
        // Check 2 and installation 1 are still waiting here. Their gates belong to the fake, so
        // the answers below resume coroutines whose bar no longer exists.
        bar.reset();
        m_updates->answerCheck(2, offer(QStringLiteral("2.5.0"), 250));
        m_updates->answerInstall(1, QStringLiteral("Tải bản cập nhật thất bại"));
        m_updates->changeServer();
        // The messenger belongs to the shell and outlives the bar, so a late failure text would
        // show up here.
        QVERIFY(!m_shell->messenger().shown());
    }

    // ---- language menu ----

    void languageChangeIsBusyUntilSaved()
    {
        runTask(m_session->login(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala")));
        auto bar = makeBar();
        QCOMPARE(bar->languageNames(), (QStringList{"Tiếng Việt", "English", "中文"}));
        // The index follows the order of the names: 0 is vi, 1 is en.
        QCOMPARE(bar->languageIndex(), 0);
        QSignalSpy busy(bar.get(), &TilloraModuleTopBarState::languageBusyChanged);
        QSignalSpy index(bar.get(), &TilloraModuleTopBarState::languageIndexChanged);
        sandbox::clearRequests();
        // The 300 ms delay holds the request open long enough for the second choice to fall into
        // the busy time.
        sandbox::script({{"method", "POST"}, {"path", "/api/me/lang"}, {"delay_ms", 300}});

        bar->chooseLanguage(1);
        QVERIFY(bar->languageBusy());
        bar->chooseLanguage(2); // no choice while busy
        QTRY_VERIFY_WITH_TIMEOUT(!bar->languageBusy(), 5000);
        // One change to busy and one back; the refused choice added none.
        QCOMPARE(busy.count(), 2);
        QCOMPARE(bar->languageIndex(), 1);
        QCOMPARE(index.count(), 1);
        QCOMPARE(L10n::locale(), QStringLiteral("en"));
        QCOMPARE(countRequests("POST", "/api/me/lang"), 1);
        QVERIFY(!m_shell->messenger().shown());

        // The language in use goes through the session too, which has nothing to send.
        bar->chooseLanguage(1);
        QTRY_VERIFY(!bar->languageBusy());
        // Two more changes, 2 + 2: choosing the current language also goes busy and back, without
        // a request.
        QCOMPARE(busy.count(), 4);
        QCOMPARE(countRequests("POST", "/api/me/lang"), 1);
    }

    void languageFailureShowsTheMessage()
    {
        runTask(m_session->login(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala")));
        auto bar = makeBar();
        // The server's text carries an "Exception: " prefix, which the message shown below must no
        // longer have.
        sandbox::script({{"method", "POST"}, {"path", "/api/me/lang"}, {"status", 500},
                         {"body", {{"error", "Exception: Máy chủ đang bảo trì"}}}});
        bar->chooseLanguage(2);
        QVERIFY(bar->languageBusy());
        QTRY_VERIFY_WITH_TIMEOUT(!bar->languageBusy(), 5000);
        // Index and locale stay on Vietnamese, since the choice was not saved.
        QCOMPARE(bar->languageIndex(), 0);
        QCOMPARE(L10n::locale(), QStringLiteral("vi"));
        AppMessenger &messenger = m_shell->messenger();
        QVERIFY(messenger.shown());
        QVERIFY(messenger.isError());
        QCOMPARE(messenger.title(), QStringLiteral("Máy chủ đang bảo trì"));
    }

    // ---- brand, branch, clock ----

    void brandBranchAndClock()
    {
        QDateTime now(QDate(2026, 3, 14), QTime(9, 5, 7));
        // The clock captures now by reference, so moving the variable moves the bar's time without
        // waiting for a real second.
        auto bar = makeBar(nullptr, [&now] { return now; });
        QSignalSpy branch(bar.get(), &TilloraModuleTopBarState::branchLabelChanged);
        QSignalSpy clock(bar.get(), &TilloraModuleTopBarState::clockTextChanged);
        QCOMPARE(bar->clockText(), QStringLiteral("09:05:07"));
        now = now.addSecs(1);
        bar->tick();
        QCOMPARE(bar->clockText(), QStringLiteral("09:05:08"));
        bar->tick(); // same second: no change
        // Two ticks, one signal: 09:05:07 to 09:05:08 counts, the repeat does not.
        QCOMPARE(clock.count(), 1);

        runTask(m_session->loadBranches(true));
        QCOMPARE(bar->branchLabel(), QStringLiteral("Tillora Sala Thủ Đức"));
        // Drops whatever loading the branches emitted, so the count of 1 belongs to the switch to
        // q1.
        branch.clear();
        m_session->_setBranch(QStringLiteral("q1"), true);
        QCOMPARE(bar->branchLabel(), QStringLiteral("Tillora Quận 1"));
        QCOMPARE(branch.count(), 1);

        bar->tapBrand();
        QCOMPARE(m_brandTaps, 1);
    }

    // The bar of a module screen goes back (to the launcher) from its brand.
    void screenBarGoesBack()
    {
        AppNavigator &navigator = m_shell->navigator();
        QVERIFY(navigator.replaceAll(QStringLiteral("launcher")));
        // Leaves the launcher with branch-select on top, so going back once must leave the
        // launcher alone.
        QVERIFY(navigator.open(QStringLiteral("branch-select")));
        std::unique_ptr<TilloraModuleTopBarState> bar(TilloraModuleTopBarState::forScreen(m_shell->context()));
        bar->tapBrand();
        QCOMPARE(navigator.keys(), QStringList{QStringLiteral("launcher")});
    }
};

// Runs without a GUI application, so nothing in these tests may create a window or a Quick item.
QTEST_GUILESS_MAIN(TestModuleTopBarState)
#include "tst_module_top_bar_state.moc"
