// ctest-label: unit
// The screen kit without views: request tickets, launch(), the messenger's banners, the navigator's
// stack and black-box tag, the registry, and dialogs awaited through a scripted host.
#include "confirm_dialog_state.h"
#include "services/black_box.h"
#include "services/launch.h"
#include "support/run_task.h"
#include "support/scripted_dialog_host.h"
#include "ui/app_shell.h"
#include "ui/request_slot.h"
#include "ui/screen_registry.h"

#include <QSignalSpy>
#include <QtTest/QTest>
#include <qcoro/qcorosignal.h>

#include <stdexcept>

namespace {

// Releases every coroutine waiting on it at once, like a reply that arrives.
class KitGate : public QObject
{
    Q_OBJECT
signals:
    // Carries no value: each waiting load() already holds its own reply number, so one emission
    // stands for all the replies arriving together.
    void opened();
};

// An owner with one kind of request, applying what its replies bring.
class KitLoader : public QObject
{
    Q_OBJECT
public:
    // Keeps a reference to the test's list, so the results can still be read after the loader is
    // destroyed; the list has to outlive the loader.
    explicit KitLoader(QList<int> &applied) : m_applied(applied) {}
    // Both the gate and the loader are used across a suspension. The gate must stay alive until
    // the coroutine has resumed, while the loader may go away, which is what the ticket check is
    // there for.
    QCoro::Task<> load(KitGate &gate, int reply)
    {
        // The ticket is taken before the first suspension, so the order of the calls decides which
        // request is the newest. Taken after the await, a request would only count once its reply
        // was already there.
        const auto ticket = m_slot.begin(this);
        co_await qCoro(&gate, &KitGate::opened);
        // The ticket lives in the coroutine's own frame and can be asked even when the loader is
        // gone. m_applied is reached through this, so nothing of the loader may be touched before
        // the check.
        if (!ticket)
            co_return;
        m_applied.append(reply);
    }
    // Makes the pending ticket stale without starting another request. The coroutine still resumes
    // when the gate opens, then ends at its ticket check.
    void cancel() { m_slot.cancel(); }

private:
    QList<int> &m_applied;
    // One slot serves all calls of load(), so beginning a newer request outdates the ticket of the
    // one before it.
    RequestSlot m_slot;
};

// Kind 0 completes, 1 throws a std::exception and 2 throws a plain int, so the two failures need
// different catch clauses in the hook.
QCoro::Task<> failWith(int kind)
{
    // Suspends even for zero milliseconds, so the failure escapes from the event loop after
    // launch() has returned and not during the call. The tests must therefore process events
    // before they look for it.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (kind == 1)
        throw std::runtime_error("broken reply");
    if (kind == 2)
        throw 42; // not a std::exception: QCoro's then() would drop it
}

} // namespace

class TestScreenKit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The hook outlives a single test, and one test installs a lambda that captures its locals by
    // reference. Left in place, a later failure would write to variables that no longer exist.
    void cleanup()
    {
        Launch::onFailure = nullptr;
    }

    void ticketsApplyOnlyTheNewestReplyOfALiveOwner_data()
    {
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("ownerGone");
        QTest::addColumn<QList<int>>("applied");
        QTest::newRow("one request") << 1 << false << false << QList<int>{1};
        // All three requests wait on the same gate. When it opens, only the third ticket is still
        // current, so replies 1 and 2 are dropped and the list is {3}, not {1, 2, 3}.
        QTest::newRow("a newer request wins") << 3 << false << false << QList<int>{3};
        QTest::newRow("cancelled") << 1 << true << false << QList<int>{};
        // Two suspended coroutines outlive their owner here, and neither may write, not even the
        // newest.
        QTest::newRow("owner gone before the reply") << 2 << false << true << QList<int>{};
    }
    void ticketsApplyOnlyTheNewestReplyOfALiveOwner()
    {
        QFETCH(int, requests);
        QFETCH(bool, cancel);
        QFETCH(bool, ownerGone);
        QFETCH(QList<int>, applied);
        QList<int> seen;
        KitGate gate;
        // Held by pointer so that the test can destroy the owner while its requests are still
        // suspended.
        auto owner = std::make_unique<KitLoader>(seen);
        // Each launched load() runs up to its await at once, so the tickets are taken in the order
        // 1, 2, 3 before the gate opens.
        for (int i = 1; i <= requests; ++i)
            launch(owner->load(gate, i));
        if (cancel)
            owner->cancel();
        if (ownerGone)
            owner.reset();
        emit gate.opened();
        // Where the expected list is empty this passes immediately, without proving anything yet.
        // The wait and the second comparison below catch a reply that is applied late.
        QTRY_COMPARE(seen, applied);
        QTest::qWait(20);
        QCOMPARE(seen, applied);
    }

    void launchReportsEveryEscapingFailure_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("reports");
        QTest::newRow("completes") << 0 << 0;
        QTest::newRow("std exception") << 1 << 1;
        QTest::newRow("anything else") << 2 << 1;
    }
    // Counts the reports as well as reading them, so a failure that is swallowed and one that is
    // reported twice both fail the test.
    void launchReportsEveryEscapingFailure()
    {
        QFETCH(int, kind);
        QFETCH(int, reports);
        int reported = 0;
        QString text;
        // The hook gets an exception_ptr, which has to be rethrown to learn its type. The int of
        // kind 2 ends in the catch-all branch and becomes "other".
        Launch::onFailure = [&](std::exception_ptr error) {
            ++reported;
            try {
                std::rethrow_exception(error);
            } catch (const std::exception &e) {
                text = QString::fromUtf8(e.what());
            } catch (...) {
                text = QStringLiteral("other");
            }
        };
        launch(failWith(kind));
        // The coroutine resumes only while events are processed. The wait also leaves time for a
        // second, unwanted report before the count is checked.
        QTest::qWait(30);
        QCOMPARE(reported, reports);
        if (kind == 1)
            QCOMPARE(text, QStringLiteral("broken reply"));
        if (kind == 2)
            QCOMPARE(text, QStringLiteral("other"));
    }

    // By the time the hook throws there is no caller left to catch anything, so launch() itself
    // has to contain the second exception.
    void launchSurvivesAFailingHook()
    {
        Launch::onFailure = [](std::exception_ptr) { throw std::runtime_error("hook"); };
        launch(failWith(1));
        QTest::qWait(30); // reaching here without terminate is the test
    }

    void messengerDurations_data()
    {
        QTest::addColumn<bool>("isError");
        QTest::addColumn<bool>("withAction");
        // -1 leaves the banner's own durationMs untouched, which shows the defaults: 3000 for a
        // plain banner and 5000 for an error.
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("duration");
        QTest::newRow("plain") << false << false << -1 << 3000;
        QTest::newRow("error") << true << false << -1 << 5000;
        QTest::newRow("given duration") << true << false << 1500 << 1500;
        // A duration of 0 means the banner does not close by itself. An action forces it, even
        // over a given 1500, so the user has time to press.
        QTest::newRow("with an action it stays") << false << true << -1 << 0;
        QTest::newRow("with an action a duration is ignored") << false << true << 1500 << 0;
    }
    void messengerDurations()
    {
        QFETCH(bool, isError);
        QFETCH(bool, withAction);
        QFETCH(int, given);
        QFETCH(int, duration);
        AppMessenger messenger;
        AppBanner banner;
        banner.title = QStringLiteral("Đã lưu");
        banner.isError = isError;
        // Set only when the row gives a value, because assigning -1 would test a given duration
        // and not the default.
        if (given >= 0)
            banner.durationMs = given;
        if (withAction) {
            banner.actionLabel = QStringLiteral("Xem");
            banner.action = [] {};
        }
        messenger.show(banner);
        QVERIFY(messenger.shown());
        QCOMPARE(messenger.durationMs(), duration);
        QCOMPARE(messenger.actionLabel(), withAction ? QStringLiteral("Xem") : QString());
    }

    void messengerShowsOneBannerAtATime()
    {
        AppMessenger messenger;
        // Each show() must change the serial, also when it replaces a banner that is still up and
        // shown() stays true throughout.
        QSignalSpy serial(&messenger, &AppMessenger::serialChanged);
        int actions = 0;
        AppBanner first;
        first.title = QStringLiteral("Có 2 đơn chờ");
        first.actionLabel = QStringLiteral("Xem");
        first.action = [&] { ++actions; };
        messenger.show(first);
        // The toast has no action of its own, so the label of the banner it replaces must be
        // cleared as well.
        messenger.toast(QStringLiteral("Không gọi được máy chủ"), true);
        QCOMPARE(serial.count(), 2);
        QCOMPARE(messenger.title(), QStringLiteral("Không gọi được máy chủ"));
        QVERIFY(messenger.isError());
        QCOMPARE(messenger.actionLabel(), QString());
        messenger.triggerAction(); // the replaced banner's action is gone with it
        QCOMPARE(actions, 0);

        messenger.show(first);
        // The first call runs the action and closes the banner, the second finds none to act on,
        // so the count stops at 1.
        messenger.triggerAction();
        messenger.triggerAction();
        QCOMPARE(actions, 1);
        QVERIFY(!messenger.shown());

        AppBanner brief;
        brief.title = QStringLiteral("Đã lưu");
        // One millisecond makes the banner expire almost at once; the closing still needs the
        // event loop, hence the polling check below.
        brief.durationMs = 1;
        messenger.show(brief);
        QTRY_VERIFY(!messenger.shown());
        QCOMPARE(messenger.title(), QStringLiteral("Đã lưu")); // kept for the way out
    }

    void navigatorKeepsTheStackAndTheBlackBoxTag()
    {
        AppShell shell; // no engine: the navigator records keys only
        AppNavigator &nav = shell.navigator();
        QSignalSpy top(&nav, &AppNavigator::currentKeyChanged);
        // A start value that none of the pages uses, so the first comparison proves that the
        // navigator wrote the tag.
        BlackBox::currentScreen = QStringLiteral("boot");

        // The tag is not the key: the page login-gate is recorded as "login".
        QVERIFY(nav.replaceAll(QStringLiteral("login-gate")));
        QCOMPARE(BlackBox::currentScreen, QStringLiteral("login"));
        QVERIFY(nav.open(QStringLiteral("launcher"), {{QStringLiteral("from"), 1}}));
        QCOMPARE(BlackBox::currentScreen, QStringLiteral("launcher"));
        QCOMPARE(nav.currentArgs().value(QStringLiteral("from")).toInt(), 1);
        QVERIFY(nav.open(QStringLiteral("splash"))); // no tag: the last one stays
        QCOMPARE(BlackBox::currentScreen, QStringLiteral("launcher"));
        QCOMPARE(nav.keys(), (QStringList{"login-gate", "launcher", "splash"}));

        // Closes splash and then launcher. The tag has to follow the page that comes back on top,
        // so it returns to "login".
        QVERIFY(nav.back());
        QVERIFY(nav.back());
        QCOMPARE(BlackBox::currentScreen, QStringLiteral("login"));
        QVERIFY(!nav.back()); // the last page stays
        QCOMPARE(nav.depth(), 1);

        // Unknown keys and views that are not pages leave the stack as it is.
        QVERIFY(!nav.open(QStringLiteral("no-such-screen")));
        // The key of a dialog is refused although a view exists for it, since only pages may go on
        // the stack.
        QVERIFY(!nav.open(ConfirmDialogState::kKey));
        QVERIFY(!nav.replaceAll(QStringLiteral("widgets/gallery")));
        QCOMPARE(nav.keys(), QStringList{QStringLiteral("login-gate")});
        // One change each for replaceAll, the two opens and the two backs makes 5. The refused
        // calls must not signal.
        QCOMPARE(top.count(), 5);
    }

    void navigatorClosesPagesUpToANamedRoute()
    {
        AppShell shell; // no engine: the navigator records keys only
        AppNavigator &nav = shell.navigator();
        QVERIFY(nav.replaceAll(QStringLiteral("launcher")));
        // Keys and route names are separate: self_order_welcome, for example, has the route
        // /so-lang. popUntil() hands its test the route, not the key.
        const QStringList kiosk{QStringLiteral("self_order_table"), QStringLiteral("self_order_welcome"),
                                QStringLiteral("self_order_phone"), QStringLiteral("self_order_menu")};
        for (const QString &key : kiosk)
            QVERIFY(nav.open(key));
        // Listed from the bottom up. The launcher has an empty route name, which the test for the
        // /so- prefix below relies on.
        QCOMPARE(nav.routeNames(), (QStringList{"", "/so-table", "/so-lang", "/so-phone", "/so-menu"}));
        const auto toTables = [](const QString &route) { return route == u"/so-table"; };

        QSignalSpy depth(&nav, &AppNavigator::depthChanged);
        // Closes from the top until the test accepts a route: menu, phone and welcome go, and the
        // depth falls from 5 to 2.
        QVERIFY(nav.popUntil(toTables));
        QCOMPARE(nav.currentRouteName(), QStringLiteral("/so-table"));
        QCOMPARE(depth.count(), 1); // three pages in one step
        QVERIFY(!nav.popUntil(toTables)); // already on top: nothing closes
        QCOMPARE(depth.count(), 1);

        // Every kiosk page, and a name that is nowhere on the stack stops at the first page.
        QVERIFY(nav.open(kiosk[1]));
        // The table and welcome pages both match the prefix. The launcher's empty route does not,
        // so closing stops there.
        QVERIFY(nav.popUntil([](const QString &route) { return !route.startsWith(u"/so-"); }));
        QCOMPARE(nav.keys(), QStringList{QStringLiteral("launcher")});
        QVERIFY(nav.open(kiosk[0]));
        // No route is ever accepted, yet the first page stays. The call still returns true because
        // the table page was closed.
        QVERIFY(nav.popUntil([](const QString &) { return false; }));
        QCOMPARE(nav.depth(), 1);
    }

    void registryRefusesATakenKey()
    {
        const QStringList keys = ScreenRegistry::keys();
        QVERIFY(std::is_sorted(keys.begin(), keys.end()));
        // The view registered first under the key, kept to show that the later add() does not
        // replace it.
        const QUrl first = ScreenRegistry::find(QStringLiteral("splash"))->view;
        ScreenRegistry::add({.key = QStringLiteral("splash"), .view = QUrl(QStringLiteral("qrc:/elsewhere.qml"))});
        ScreenRegistry::add({.key = QString(), .view = QUrl(QStringLiteral("qrc:/nameless.qml"))});
        QCOMPARE(ScreenRegistry::find(QStringLiteral("splash"))->view, first);
        // Refused keys are kept in the order they came. The exact comparison also fails if an
        // earlier registration had already been refused.
        QCOMPARE(ScreenRegistry::rejected(), (QStringList{QStringLiteral("splash"), QString()}));
        QCOMPARE(ScreenRegistry::keys(), keys);
    }

    void dialogsAnswerThroughTheHost_data()
    {
        // The expected answer separates two outcomes that are easily mixed up: an invalid variant
        // is no answer at all, while false is an answer.
        QTest::addColumn<int>("how"); // 0 confirm, 1 cancel, 2 answer a value, 3 not scripted
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected"); // invalid: nothing
        QTest::newRow("confirmed") << 0 << QVariant() << QVariant(true);
        QTest::newRow("cancelled") << 1 << QVariant() << QVariant();
        QTest::newRow("answered false") << 2 << QVariant(false) << QVariant(false);
        QTest::newRow("answered a convertible value") << 2 << QVariant(QStringLiteral("true")) << QVariant(true);
        QTest::newRow("nothing scripted") << 3 << QVariant() << QVariant();
    }
    void dialogsAnswerThroughTheHost()
    {
        QFETCH(int, how);
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        AppShell shell;
        auto host = std::make_unique<ScriptedDialogHost>();
        // Taken before the pointer is moved into the shell. The host object itself stays where it
        // is, so the reference holds as long as the shell keeps this host.
        ScriptedDialogHost &scripted = *host;
        shell.setDialogHost(std::move(host));
        const QString key = QString(ConfirmDialogState::kKey);
        // Works on the dialog's real state, so this row also covers the value that confirm()
        // itself produces.
        if (how == 0)
            scripted.script(key, [](DialogState &state) { state.confirm(); });
        if (how == 1)
            scripted.dismiss(key);
        if (how == 2)
            scripted.answer(key, value);

        // Runs the event loop until the dialog is answered, which must also happen when nothing
        // was scripted for the key.
        const auto answer = runTask(shell.dialogs().ask(
            ConfirmDialogState::request(QStringLiteral("Xoá món?"), QStringLiteral("Món đã gửi bếp"))));
        QCOMPARE(answer.has_value(), expected.isValid());
        if (answer)
            QCOMPARE(*answer, expected.toBool());
        // The host notes each request, scripted or not, so these checks hold for all the rows.
        QCOMPARE(scripted.asked.size(), 1);
        QCOMPARE(scripted.asked[0].key, key);
        QCOMPARE(scripted.asked[0].state.value(QStringLiteral("title")).toString(), QStringLiteral("Xoá món?"));
    }

    // Values are converted where that works: "12" becomes 12. Text that is no number gives nothing
    // and not 0, and digits asked for as text stay text.
    void dialogValueOfTheWrongTypeIsNothing()
    {
        QCOMPARE(DialogHost::valueOf<int>(QVariant(QStringLiteral("12"))), std::optional<int>(12));
        QCOMPARE(DialogHost::valueOf<int>(QVariant(QStringLiteral("mười hai"))), std::nullopt);
        QCOMPARE(DialogHost::valueOf<QString>(QVariant(QStringLiteral("1234"))), std::optional<QString>("1234"));
    }

    // The first ending wins: the cancel() after confirm() neither signals again nor changes the
    // true already sent.
    void dialogStateEndsOnce()
    {
        ConfirmDialogState state(QStringLiteral("T"), QString());
        QSignalSpy finished(&state, &DialogState::finished);
        state.confirm();
        state.cancel();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished[0][0], QVariant(true));
        QVERIFY(state.done());
    }

    // With nowhere to show the dialog the request has to finish empty; waiting for an answer that
    // cannot come would leave the caller suspended for good.
    void withoutAViewDialogsGiveNothing()
    {
        AppShell shell; // the running host, but no layer to show dialogs on
        const auto answer = runTask(shell.dialogs().ask(ConfirmDialogState::request(QStringLiteral("T"), {})));
        QVERIFY(!answer);
    }
};

// A core application without a GUI is enough, since the tests create no window.
QTEST_GUILESS_MAIN(TestScreenKit)
#include "tst_screen_kit.moc"
