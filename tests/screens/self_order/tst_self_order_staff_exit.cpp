// ctest-label: integration
// The staff's way out of the kiosk against the sandbox: three taps within 3 s of the first open one
// prompt (slower taps start again); a cancelled prompt sends nothing; the PIN goes without its blanks;
// a refused PIN, a reply without "ok": true and a lost connection each say why and leave the guests'
// page; the right PIN closes every guest page above the table selection; five wrong PINs lock the
// prompt out for 30 s, the wait doubling after each further five, and the sandbox counts as well. The
// PIN is never logged.
#include "l10n.h"
#include "self_order_kiosk.h"
#include "self_order_message_bar.h"
#include "self_order_staff_exit.h"
#include "api_client.h"
#include "services/api/pos_api.h"
#include "services/api_service.h"
#include "support/run_task.h"
#include "support/json_metatype.h"
#include "support/sandbox.h"
#include "support/sandbox_sign_in.h"
#include "ui/app_shell.h"

#include <QDirIterator>
#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

QStringList exitLogLines;
QtMessageHandler exitPreviousHandler = nullptr;
void exitMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    exitLogLines << message;
    if (exitPreviousHandler)
        exitPreviousHandler(type, context, message);
}

} // namespace

class TestSelfOrderStaffExit : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    qint64 m_nowMs = 0;
    std::unique_ptr<ApiService> m_kioskApi;
    std::unique_ptr<SelfOrderMessageBar> m_bar;
    std::unique_ptr<SelfOrderStaffLogoState> m_logo;
    std::unique_ptr<GuestPinLock> m_lock;

    // The guests' phone page on top of the kiosk, with its logo on the page's own client.
    SelfOrderStaffLogoState &openLogo()
    {
        m_logo.reset();
        AppNavigator &nav = m_shell->navigator();
        nav.replaceAll(QStringLiteral("launcher"));
        for (const QString &key : {SelfOrderRoutes::kTableKey, SelfOrderRoutes::kWelcomeKey, SelfOrderRoutes::kPhoneKey})
            nav.open(key);
        const SelfOrderKiosk kiosk{sandbox::baseUrl(), QStringLiteral("sala"), m_scope->auth()->token().value_or(QString())};
        m_kioskApi = kiosk.makeApi();
        m_bar = std::make_unique<SelfOrderMessageBar>();
        m_logo = std::make_unique<SelfOrderStaffLogoState>(*m_kioskApi, *m_shell, *m_bar, [this] { return m_nowMs; },
                                                            m_lock.get());
        return *m_logo;
    }

    void answerPin(const QString &typed)
    {
        m_dialogs->script(SelfOrderRoutes::kStaffPinKey, [typed](DialogState &state) {
            auto &pin = static_cast<SelfOrderStaffPinDialogState &>(state);
            pin.editPin(typed);
            pin.confirm();
        });
    }

    void tapThrice(SelfOrderStaffLogoState &logo)
    {
        for (int i = 0; i < 3; ++i) {
            m_nowMs += 200;
            logo.tap();
        }
    }

    int unlocks() const { return int(sandbox::logged("POST", QStringLiteral("/api/device/ipad/unlock")).size()); }

private Q_SLOTS:
    void initTestCase()
    {
        useSandboxHome();
        exitPreviousHandler = qInstallMessageHandler(exitMessageHandler);
    }

    void cleanupTestCase() { qInstallMessageHandler(exitPreviousHandler); }

    void init()
    {
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
        m_logo.reset();
        signInAtSandbox(QStringLiteral("phucvu.minh"), QStringLiteral("2468"));
        sandbox::clearRequests();
        m_nowMs = 100000;
        m_lock = std::make_unique<GuestPinLock>([this] { return m_nowMs; });
    }

    void cleanup()
    {
        m_logo.reset();
        m_bar.reset();
        m_kioskApi.reset();
        m_lock.reset();
    }

    // One prompt answered with `pin` (an empty one: no answer ready, the prompt is not expected);
    // false when no prompt opened (locked out).
    bool tryPin(SelfOrderStaffLogoState &logo, const QString &pin = {})
    {
        QSignalSpy opened(&logo, &SelfOrderStaffLogoState::promptOpened);
        QSignalSpy finished(&logo, &SelfOrderStaffLogoState::exitFinished);
        if (!pin.isEmpty())
            answerPin(pin);
        m_nowMs += 5000; // a new tap window
        tapThrice(logo);
        if (finished.isEmpty())
            [&] { QVERIFY(finished.wait(5000)); }();
        return opened.count() == 1;
    }

    void tapsWithinThreeSecondsOpenThePrompt_data()
    {
        QTest::addColumn<QList<int>>("taps"); // ms after the first
        QTest::addColumn<int>("prompts");
        QTest::newRow("two, a pause, two") << QList<int>{0, 500, 3600, 3900} << 0;
        QTest::newRow("three within the window") << QList<int>{0, 1000, 2999} << 1;
        QTest::newRow("the third at 3 s starts again") << QList<int>{0, 1000, 3000} << 0;
        QTest::newRow("two, a pause, three") << QList<int>{0, 500, 3600, 3900, 4100} << 1;
        QTest::newRow("six quick taps") << QList<int>{0, 100, 200, 300, 400, 500} << 2;
    }

    void tapsWithinThreeSecondsOpenThePrompt()
    {
        QFETCH(QList<int>, taps);
        QFETCH(int, prompts);
        auto &logo = openLogo();
        QSignalSpy opened(&logo, &SelfOrderStaffLogoState::promptOpened);
        QSignalSpy finished(&logo, &SelfOrderStaffLogoState::exitFinished);
        const qint64 start = m_nowMs;
        for (const int at : taps) {
            m_nowMs = start + at;
            logo.tap();
            // Each prompt is cancelled before the next tap.
            if (opened.count() > finished.count())
                QVERIFY(finished.wait(5000));
        }
        QCOMPARE(opened.count(), prompts);
        QCOMPARE(int(m_dialogs->asked.size()), prompts);
        QCOMPARE(unlocks(), 0); // cancelled prompts send nothing
        QCOMPARE(m_shell->navigator().currentRouteName(), QStringLiteral("/so-phone"));
    }

    void aTapWhileThePromptIsOpenIsIgnored()
    {
        auto &logo = openLogo();
        QSignalSpy opened(&logo, &SelfOrderStaffLogoState::promptOpened);
        QSignalSpy finished(&logo, &SelfOrderStaffLogoState::exitFinished);
        tapThrice(logo);
        tapThrice(logo); // the prompt covers the logo
        QVERIFY(finished.wait(5000));
        QCOMPARE(opened.count(), 1);
        QCOMPARE(logo.tapCount(), 0);
    }

    void thePinDecides_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Json>("script"); // null: the real route
        QTest::addColumn<QString>("message"); // "": unlocked
        QTest::newRow("right PIN, a blank before it") << " 2580" << Json() << "";
        QTest::newRow("wrong PIN: the server's reason") << "1111" << Json() << "PIN không đúng";
        QTest::newRow("refused without a reason") << "1111" << Json{{"status", 403}, {"body", Json::object()}} << "PIN không đúng";
        QTest::newRow("ok false") << "2580" << Json{{"status", 200}, {"body", {{"ok", false}}}} << "Mật khẩu không đúng";
        QTest::newRow("no ok") << "2580" << Json{{"status", 200}, {"body", Json::object()}} << "Mật khẩu không đúng";
        QTest::newRow("ok as text") << "2580" << Json{{"status", 200}, {"body", {{"ok", "true"}}}} << "Mật khẩu không đúng";
        QTest::newRow("empty field") << "" << Json() << "PIN không đúng";
    }

    void thePinDecides()
    {
        QFETCH(QString, typed);
        QFETCH(Json, script);
        QFETCH(QString, message);
        if (!script.is_null()) {
            script["method"] = "POST";
            script["path"] = "/api/device/ipad/unlock";
            sandbox::script(script);
        }
        auto &logo = openLogo();
        answerPin(typed);
        QSignalSpy finished(&logo, &SelfOrderStaffLogoState::exitFinished);
        tapThrice(logo);
        QVERIFY(finished.wait(5000));
        const auto sent = sandbox::logged("POST", QStringLiteral("/api/device/ipad/unlock"));
        QCOMPARE(int(sent.size()), 1);
        QCOMPARE(sandbox::bodyOf(sent.first()), (Json{{"pin", sstr(typed.trimmed())}}));
        QCOMPARE(m_bar->text(), message);
        if (message.isEmpty()) {
            // Every guest page closed; the table selection is on top.
            QCOMPARE(m_shell->navigator().currentRouteName(), QStringLiteral("/so-table"));
            QCOMPARE(m_shell->navigator().depth(), 2);
        } else {
            QCOMPARE(m_bar->color(), SelfOrderMessageBar::kError);
            QCOMPARE(m_shell->navigator().currentRouteName(), QStringLiteral("/so-phone"));
        }
        QVERIFY(!logo.unlocking());
    }

    // Guessing the PIN: 5 wrong tries, then 30 s without a prompt; 5 more, 60 s; the right PIN after
    // the wait unlocks and starts the count again. Quick guesses are refused by the sandbox too.
    void wrongPinsLockThePromptOut()
    {
        auto &logo = openLogo();
        for (int i = 0; i < 5; ++i)
            QVERIFY(tryPin(logo, QStringLiteral("1111")));
        QCOMPARE(unlocks(), 5);
        QCOMPARE(m_bar->text(), QStringLiteral("Nhập sai quá nhiều lần, vui lòng thử lại sau 30 giây"));
        // Locked: taps open nothing and nothing is sent, on this page or another of the device.
        m_dialogs->asked.clear();
        QVERIFY(!tryPin(logo));
        QVERIFY(m_dialogs->asked.isEmpty());
        QCOMPARE(unlocks(), 5);
        QVERIFY(m_bar->text().startsWith(QStringLiteral("Nhập sai quá nhiều lần")));
        SelfOrderMessageBar otherBar;
        SelfOrderStaffLogoState otherPage(*m_kioskApi, *m_shell, otherBar, [this] { return m_nowMs; }, m_lock.get());
        QVERIFY(!tryPin(otherPage));
        QCOMPARE(unlocks(), 5);

        // The sandbox counted the same five and refuses even the right PIN before the wait is over.
        int refused = 0;
        try {
            runTask(m_kioskApi->pos().ipadUnlock(QStringLiteral("2580")));
        } catch (const ApiException &e) {
            refused = e.statusCode;
        }
        QCOMPARE(refused, 429);

        // After the wait (this test's clock, and the sandbox's moved on as far).
        m_nowMs += 31000;
        QCOMPARE(sandbox::request("POST", QStringLiteral("/__sandbox/pin-locks/pass"), {{"ms", 31000}}).status, 200);
        for (int i = 0; i < 5; ++i)
            QVERIFY(tryPin(logo, QStringLiteral("1111")));
        QCOMPARE(m_lock->waitSeconds(), 60);
        m_nowMs += 61000;
        QCOMPARE(sandbox::request("POST", QStringLiteral("/__sandbox/pin-locks/pass"), {{"ms", 61000}}).status, 200);
        QVERIFY(tryPin(logo, QStringLiteral("2580")));
        QCOMPARE(m_shell->navigator().currentRouteName(), QStringLiteral("/so-table"));
        QCOMPARE(m_lock->failures(), 0);
    }

    // The rule of the wait itself.
    void theWaitDoublesEveryFive_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<qint64>("waitMs");
        QTest::newRow("four") << 4 << qint64(0);
        QTest::newRow("five") << 5 << qint64(30000);
        QTest::newRow("six") << 6 << qint64(0);
        QTest::newRow("ten") << 10 << qint64(60000);
        QTest::newRow("fifteen") << 15 << qint64(120000);
    }
    void theWaitDoublesEveryFive()
    {
        QFETCH(int, failures);
        QFETCH(qint64, waitMs);
        QCOMPARE(GuestPinLock::waitAfter(failures), waitMs);
    }

    void noConnectionSaysSoAndStays()
    {
        sandbox::script({{"method", "POST"}, {"path", "/api/device/ipad/unlock"}, {"drop", true}});
        auto &logo = openLogo();
        answerPin(QStringLiteral("2580"));
        QSignalSpy finished(&logo, &SelfOrderStaffLogoState::exitFinished);
        tapThrice(logo);
        QVERIFY(finished.wait(10000));
        QVERIFY(!m_bar->text().isEmpty());
        QVERIFY(!m_bar->text().startsWith(QStringLiteral("Exception: ")));
        QCOMPARE(m_shell->navigator().currentRouteName(), QStringLiteral("/so-phone"));
    }

    void thePinNeverReachesALog()
    {
        exitLogLines.clear();
        for (const QString &pin : {QStringLiteral("97531"), QStringLiteral(" 97531")}) {
            auto &logo = openLogo();
            answerPin(pin);
            QSignalSpy finished(&logo, &SelfOrderStaffLogoState::exitFinished);
            tapThrice(logo);
            QVERIFY(finished.wait(5000));
        }
        for (const QString &line : std::as_const(exitLogLines))
            QVERIFY2(!line.contains(QStringLiteral("97531")), qPrintable(line));
        QDirIterator files(m_dir.filePath(QStringLiteral("bb")), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray text = file.readAll();
            QVERIFY2(!text.contains("97531"), qPrintable(file.fileName()));
        }
    }
};

QTEST_MAIN(TestSelfOrderStaffExit)
#include "tst_self_order_staff_exit.moc"
