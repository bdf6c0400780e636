// ctest-label: integration
// The forced PIN change against the sandbox: the checks in their order (current PIN present, new PIN
// of 4 to 6 digits, not an easy one, repeated alike) with nothing sent while one fails, the list of
// easy PINs, the fields keeping digits only, a change the server takes (the session lets go of the
// screen), a refusal shown without "Exception: ", Enter while a change runs, and signing out.
#include "force_change_pin_screen_state.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "services/api_service.h"
#include "services/local_store.h"
#include "support/run_task.h"
#include "support/sandbox.h"

#include <QTemporaryDir>
#include <QtTest/QTest>

// Drives ForceChangePinScreenState without a window, over a real session that talks to the
// sandbox. startSession() builds the store, the API and the scope in that order and waits for the
// session to settle; signInAsOwner() goes on to a login that leaves mustChangePin() set. A test
// then makes a state on that session, fills its three fields, calls submit() or logout(), and
// reads the outcome from the state, the session and the request log. Both helpers end by clearing
// that log, so pinChangesSent() counts what the test itself caused.
class TestForceChangePinScreenState : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;
    // RootScope gets plain pointers to the API and the store while ownership stays in these
    // members, so both must outlive the scope.
    std::unique_ptr<LocalStore> m_store;
    std::unique_ptr<ApiService> m_api;
    std::unique_ptr<RootScope> m_scope;
    // Borrowed from m_scope and set by startSession(); null between tests.
    AuthProvider *m_session = nullptr;

    static int pinChangesSent()
    {
        int n = 0;
        // Each comparison adds 0 or 1, so two POSTs and one GET on the path count as 2.
        for (const Json &r : sandbox::requests())
            n += r["method"] == "POST" && r["path"] == "/api/me/pin";
        return n;
    }
    // A session that has read its preferences; nobody signed in.
    void startSession()
    {
        sandbox::reset();
        // Set before the store and the scope are made, so that code reading the variable as it
        // starts finds the sandbox.
        qputenv("TILLORA_DEFAULT_SERVER", sandbox::baseUrl().toUtf8());
        m_store = std::make_unique<LocalStore>(m_home.filePath(QStringLiteral("preferences.json")));
        m_api = std::make_unique<ApiService>(sandbox::baseUrl(), std::nullopt, std::nullopt);
        m_scope = std::make_unique<RootScope>(m_api.get(), m_store.get());
        m_session = m_scope->auth();
        // The session is still reading its preferences when the scope has just been built; a login
        // begun now would run into that.
        QTRY_VERIFY(!m_session->loading());
        // Requests made while starting are forgotten here, or they would be mixed with those the
        // test looks at.
        sandbox::clearRequests();
    }
    // The owner, still on the default PIN.
    void signInAsOwner()
    {
        startSession();
        runTask(m_session->login(QStringLiteral("admin"), QStringLiteral("1234"), QStringLiteral("sala")));
        // The precondition of the tests that use this helper: without a pending change, a later
        // !mustChangePin() would prove nothing.
        QVERIFY(m_session->mustChangePin());
        sandbox::clearRequests();
    }
    static void fill(ForceChangePinScreenState &state, const QString &current, const QString &next, const QString &repeat)
    {
        state.setCurrentPin(current);
        state.setNewPin(next);
        state.setRepeatPin(repeat);
    }

private Q_SLOTS:
    void cleanup()
    {
        // The reverse of the building order: the borrowed pointer is dropped first, then the
        // scope, then the API and the store it points to.
        m_session = nullptr;
        m_scope.reset();
        m_api.reset();
        m_store.reset();
    }

    void checksInOrder_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("error");
        // Each text belongs to one check, so the text shown tells which check stopped the submit.
        const QString present = QStringLiteral("Nhập mã PIN hiện tại.");
        const QString digits = QStringLiteral("PIN mới phải gồm 4–6 chữ số.");
        const QString weak = QStringLiteral("PIN mới quá dễ đoán. Hãy chọn dãy số khác.");
        const QString differ = QStringLiteral("Hai lần nhập PIN mới không khớp.");
        // The new PIN "12" is too short and the repeat is empty, yet the missing current PIN is
        // what gets reported.
        QTest::newRow("no current PIN, before anything else") << "" << "12" << "" << present;
        QTest::newRow("no new PIN") << "1234" << "" << "" << digits;
        QTest::newRow("three digits") << "1234" << "123" << "123" << digits;
        QTest::newRow("one digit four times") << "1234" << "7777" << "7777" << weak;
        QTest::newRow("six-digit run from 1") << "1234" << "123456" << "123456" << weak;
        // Both later checks would fail here, as "1111" is easy and "2222" differs from it; the
        // text shown fixes their order.
        QTest::newRow("easy, and repeated otherwise: easy first") << "1234" << "1111" << "2222" << weak;
        // A PIN that passes the easy check leaves no error of its own, so the repeat is made to
        // differ: reaching the last message proves that "7778" got through.
        QTest::newRow("the last digit one more: passes, then differs") << "1234" << "7778" << "7779" << differ;
        // "2222" is on the easy list but "222222" is not, so this row gets as far as the
        // comparison with the five-digit repeat.
        QTest::newRow("six 2s: passes, then differs") << "1234" << "222222" << "22222" << differ;
    }
    void checksInOrder()
    {
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(QString, repeat);
        QFETCH(QString, error);
        startSession();
        ForceChangePinScreenState state(*m_session);
        fill(state, current, next, repeat);
        state.submit();
        // Read straight after submit() with no waiting: a failing check answers at once, and
        // busy() is never left set.
        QCOMPARE(state.errorText(), error);
        QVERIFY(!state.busy());
        QCOMPARE(pinChangesSent(), 0);
    }

    void easyPins_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("easy");
        // The PINs that must be refused. The text also serves as the row's name, so a failure
        // names the PIN.
        for (const char *pin : {"0000", "1111", "2222", "3333", "4444", "5555", "6666", "7777", "8888", "9999", "0123",
                                "1234", "2345", "3456", "4567", "5678", "4321", "1212", "2580", "000000", "111111",
                                "123456", "654321", "121212"})
            QTest::newRow(pin) << QString::fromLatin1(pin) << true;
        // Near misses that must pass, showing that easiness is a matter of particular PINs and not
        // of a pattern: "999999" passes although "111111" does not, "5432" although "4321" does
        // not, and "12345" although "1234" and "123456" do not.
        for (const char *pin : {"6789", "5432", "2121", "0258", "222222", "999999", "234567", "1112", "12345", "9876"})
            QTest::newRow(pin) << QString::fromLatin1(pin) << false;
    }
    void easyPins()
    {
        QFETCH(QString, pin);
        QFETCH(bool, easy);
        QCOMPARE(ForceChangePinScreenState::isWeakPin(pin), easy);
    }

    void fieldsKeepDigitsOnly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("letters dropped") << "12a4b" << "124";
        // Seven digits are cut to the first six rather than refused.
        QTest::newRow("a seventh digit") << "1234567" << "123456";
        QTest::newRow("blanks") << " 12 34 " << "1234";
        // These are digits to Unicode but not 0 to 9, so a test for digits in general would
        // wrongly keep them.
        QTest::newRow("digits of another script") << QString::fromUtf8("١٢٣٤") << "";
    }
    void fieldsKeepDigitsOnly()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        startSession();
        ForceChangePinScreenState state(*m_session);
        // The same text goes into the three fields, so one row checks the filter of each setter.
        fill(state, typed, typed, typed);
        QCOMPARE(state.currentPin(), kept);
        QCOMPARE(state.newPin(), kept);
        QCOMPARE(state.repeatPin(), kept);
    }

    void aChangeTheServerTakesEndsTheScreen()
    {
        signInAsOwner();
        ForceChangePinScreenState state(*m_session);
        fill(state, QStringLiteral("1234"), QStringLiteral("2468"), QStringLiteral("2468"));
        state.submit();
        // submit() sets busy before the server has answered, which is what shuts out a second
        // press.
        QVERIFY(state.busy());
        QCOMPARE(state.errorText(), QString());
        QTRY_VERIFY(!m_session->mustChangePin());
        QVERIFY(state.busy()); // the root replaces the screen; nothing to re-enable
        QCOMPARE(pinChangesSent(), 1);
        // The last request in the log must be the change itself, since its body is read from
        // there.
        const Json body = sandbox::requests().back()["json"];
        QCOMPARE(qstr(body["current_pin"].get<std::string>()), QStringLiteral("1234"));
        QCOMPARE(qstr(body["new_pin"].get<std::string>()), QStringLiteral("2468"));
    }

    void aRefusalIsShownAndTheButtonsComeBack_data()
    {
        QTest::addColumn<bool>("scripted");
        QTest::addColumn<QString>("error");
        // This row types 4321 as the current PIN and lets the sandbox refuse it; the other types
        // the right one and gets a scripted 400.
        QTest::newRow("wrong current PIN") << false << "Mã PIN hiện tại không đúng";
        QTest::newRow("a reason written as an exception") << true << "PIN này đã được dùng gần đây";
    }
    void aRefusalIsShownAndTheButtonsComeBack()
    {
        signInAsOwner();
        QFETCH(bool, scripted);
        QFETCH(QString, error);
        if (scripted)
            sandbox::script({{"method", "POST"}, {"path", "/api/me/pin"}, {"status", 400},
                             {"body", {{"error", "Exception: PIN này đã được dùng gần đây"}}}});
        ForceChangePinScreenState state(*m_session);
        fill(state, scripted ? QStringLiteral("1234") : QStringLiteral("4321"), QStringLiteral("2468"),
             QStringLiteral("2468"));
        state.submit();
        QTRY_VERIFY(!state.busy());
        QCOMPARE(state.errorText(), error);
        // A refused change must leave the duty to change the PIN in place, or the user would get
        // past the screen on the old one.
        QVERIFY(m_session->mustChangePin());
        QCOMPARE(state.newPin(), QStringLiteral("2468")); // the fields keep what was typed
    }

    void enterWhileAChangeRunsDoesNothing()
    {
        signInAsOwner();
        // The 300 ms delay keeps the first change running while the calls below are made.
        sandbox::script({{"method", "POST"}, {"path", "/api/me/pin"}, {"delay_ms", 300}});
        ForceChangePinScreenState state(*m_session);
        fill(state, QStringLiteral("1234"), QStringLiteral("2468"), QStringLiteral("2468"));
        state.submit();
        // With "1" as the repeat, a second submit that got as far as the checks would report a
        // mismatch. The empty error text below shows that it stopped before them.
        state.setRepeatPin(QStringLiteral("1"));
        state.submit();
        state.logout(); // off too
        QVERIFY(state.busy());
        QCOMPARE(state.errorText(), QString());
        QTRY_VERIFY(!m_session->mustChangePin());
        QCOMPARE(pinChangesSent(), 1);
        // A sign-out that had gone through would have dropped the token, so its presence shows
        // that logout() did nothing during the change.
        QVERIFY(m_session->hasToken());
    }

    void signingOutLeadsBackToBranchSelection()
    {
        signInAsOwner();
        // The branch is confirmed first, so the sign-out starts from a session with a confirmed
        // branch and keepBranch() has to be false after it.
        m_session->confirmBranch();
        ForceChangePinScreenState state(*m_session);
        state.logout();
        QTRY_VERIFY(!m_session->hasToken());
        QVERIFY(!m_session->keepBranch());
        QVERIFY(m_session->mustChangePin()); // left set, and without effect while nobody is signed in
    }
};

QTEST_GUILESS_MAIN(TestForceChangePinScreenState)
#include "tst_force_change_pin_screen_state.moc"
