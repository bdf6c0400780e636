// ctest-label: integration
// The forced PIN change on screen against the sandbox: the fields take digits only and at most six,
// Enter in a field submits, the refusal shows in red, the buttons are off while the change runs, and
// the system's back request leaves the page where it is.
#include "force_change_pin_screen_state.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"
#include "ui/app_shell.h"

#include <QtTest/QTest>

// Loads the forced PIN change page in a window and works it by keyboard and mouse, reading back
// item properties and the request log. signInAsOwner() is used just where a change has to reach
// the server; the other tests load the page with nobody signed in. Items are found by name, and
// textOf() turns a missing one into a readable text so that the comparison fails with the name in
// it. Each test ends by checking that the page gave no warnings.
class TestForceChangePinScreenView : public QObject
{
    Q_OBJECT

    static QString textOf(ViewHarness &view, const QString &name)
    {
        QQuickItem *item = view.find(name);
        return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
    }
    static void signInAsOwner(ViewHarness &view)
    {
        AuthProvider &session = *view.scope().auth();
        // The session starts on its own with the view, so its loading is awaited before login().
        QTRY_VERIFY(!session.loading());
        runTask(session.login(QStringLiteral("admin"), QStringLiteral("1234"), QStringLiteral("sala")));
        QVERIFY(session.mustChangePin());
    }

private Q_SLOTS:
    void init() { sandbox::reset(); }

    void fieldsTakeDigitsOnly()
    {
        ViewHarness view(sandbox::baseUrl());
        QVERIFY2(view.load(QStringLiteral("force-change-pin")), qPrintable(view.lastError()));
        // Without the letters this is "123456789", and the cut to six leaves "123456". The field
        // and the state are both compared, as either could keep a longer text.
        QVERIFY(view.type(QStringLiteral("newPinField"), QStringLiteral("12ab3456789")));
        QCOMPARE(textOf(view, QStringLiteral("newPinField")), QStringLiteral("123456"));
        auto *state = view.stateAs<ForceChangePinScreenState>();
        QCOMPARE(state->newPin(), QStringLiteral("123456"));
        // In Qt Quick's TextInput, echo mode 2 is Password.
        QVERIFY(view.find(QStringLiteral("newPinField"))->property("echoMode").toInt() == 2); // hidden

        // Enter submits from any field: the first check fails.
        QTest::keyClick(view.window(), Qt::Key_Return);
        // The current PIN was left empty, so its message comes first although the repeat is
        // missing too. No request is needed, hence no waiting.
        QCOMPARE(textOf(view, QStringLiteral("pinChangeError")), QStringLiteral("Nhập mã PIN hiện tại."));
        QVERIFY(view.find(QStringLiteral("pinChangeError"))->isVisible());
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void whileChanging_theButtonsAreOff_thenTheLauncherFollows()
    {
        ViewHarness view(sandbox::baseUrl());
        signInAsOwner(view);
        QVERIFY(view.load(QStringLiteral("force-change-pin")));
        // Scripted before the click: the 300 ms delay leaves time to see the buttons off and to
        // press Enter again.
        sandbox::script({{"method", "POST"}, {"path", "/api/me/pin"}, {"delay_ms", 300}});
        QVERIFY(view.type(QStringLiteral("currentPinField"), QStringLiteral("1234")));
        QVERIFY(view.type(QStringLiteral("newPinField"), QStringLiteral("2468")));
        QVERIFY(view.type(QStringLiteral("repeatPinField"), QStringLiteral("2468")));
        QVERIFY(view.click(QStringLiteral("changePinButton")));
        // Read right after the click without waiting, because busy must be set by the press itself
        // and not by the reply.
        QVERIFY(view.find(QStringLiteral("changePinButton"))->property("busy").toBool());
        QVERIFY(!view.find(QStringLiteral("logoutButton"))->isEnabled());
        QTest::keyClick(view.window(), Qt::Key_Return); // nothing more is sent
        QTRY_VERIFY(!view.scope().auth()->mustChangePin());
        // Counted after the change has ended, so a request sent by the extra Enter would be in the
        // log by now.
        int sent = 0;
        for (const Json &r : sandbox::requests())
            sent += r["path"] == "/api/me/pin";
        QCOMPARE(sent, 1);
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void theBackRequestIsRefused()
    {
        ViewHarness view(sandbox::baseUrl());
        QVERIFY(view.load(QStringLiteral("force-change-pin")));
        QQuickItem *page = view.find(QStringLiteral("forceChangePinScreen"));
        // The page has to be built before the key is pressed; a field with no child items yet
        // means that it is not.
        QTRY_VERIFY(view.find(QStringLiteral("currentPinField"))->findChild<QQuickItem *>()); // built
        QTest::keyClick(view.window(), Qt::Key_Back);
        // The key press and a direct call are both tried; back() answering false is the refusal.
        QVERIFY(!view.shell().navigator().back());
        QCOMPARE(view.shell().navigator().currentKey(), QStringLiteral("force-change-pin"));
        // Compares the item itself, so a page that was closed and built anew under the same name
        // would fail here.
        QCOMPARE(view.find(QStringLiteral("forceChangePinScreen")), page);
        QCOMPARE(view.takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestForceChangePinScreenView)
#include "tst_force_change_pin_screen_view.moc"
