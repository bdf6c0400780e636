// ctest-label: integration
// The guests' first pages against the sandbox: the welcome page's language choice and the way on;
// the phone check-in's number rules, its greetings, a new and a returning member, a failure or a lost
// reply still leading to the menu, Enter pressed again while a check-in runs, skipping; and neither
// the number nor the staff PIN in any log line or black-box file.
#include "l10n.h"
#include "self_order_kiosk.h"
#include "self_order_phone_screen_state.h"
#include "self_order_welcome_screen_state.h"
#include "support/json_metatype.h"
#include "support/sandbox.h"
#include "support/sandbox_sign_in.h"
#include "ui/app_shell.h"

#include <QDirIterator>
#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

// The table that both pages are opened with; its name is later looked for in the next page's
// arguments to see that it was handed on.
SoTableModel checkInTable()
{
    SoTableModel t;
    t.id = QStringLiteral("t-a2");
    t.name = QStringLiteral("Bàn A2");
    t.zone = QStringLiteral("z-trong");
    return t;
}

// Every message the process writes while it lives.
QStringList checkInLogLines;
// The handler that was active before, kept so that messages still reach it and so that it can be
// put back at the end.
QtMessageHandler checkInPreviousHandler = nullptr;
// Records first and then passes the message on, so the test's normal output isn't swallowed.
void checkInMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    checkInLogLines << message;
    if (checkInPreviousHandler)
        checkInPreviousHandler(type, context, message);
}

} // namespace

// Drives the welcome and phone pages against the sandbox server and judges them by two things:
// where the navigator stands, with which arguments, and which requests the sandbox logged. A
// typical test calls openPhone(), then checkInAndWait(), then reads menuArgs() and checkIns().
// m_shell, m_scope and m_dir come from the SandboxSignIn base; QObject must stay the first base
// because moc requires it.
class TestSelfOrderCheckIn : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    std::unique_ptr<SelfOrderPhoneScreenState> m_phone;

    // Reads the token at the moment of the call, so it belongs after the sign-in in init().
    // Without a token the kiosk gets an empty string.
    SelfOrderKiosk kiosk() const
    {
        return {sandbox::baseUrl(), QStringLiteral("sala"), m_scope->auth()->token().value_or(QString())};
    }

    // Opens a fresh phone page. The returned reference is valid until the next openPhone() or
    // cleanup(), since either destroys the page.
    SelfOrderPhoneScreenState &openPhone(const QString &lang = QStringLiteral("en"))
    {
        m_phone.reset();
        // Leaves a single page on the navigator, so a depth of 1 means the guests are still here
        // and 2 means exactly one page was opened on top.
        m_shell->navigator().replaceAll(QStringLiteral("launcher"));
        m_phone = std::make_unique<SelfOrderPhoneScreenState>(kiosk(), checkInTable(), lang, *m_shell);
        return *m_phone;
    }

    // For numbers that are really sent. A number that is too short ends without a request, and
    // those tests call checkIn() directly instead.
    void checkInAndWait(SelfOrderPhoneScreenState &phone, const QString &typed)
    {
        // The spy must exist before checkIn(), or a quick signal could be missed.
        QSignalSpy done(&phone, &SelfOrderPhoneScreenState::checkInFinished);
        phone.editPhone(typed);
        phone.checkIn();
        // A QVERIFY that fails here returns from this helper only; the calling test goes on to its
        // own checks.
        QVERIFY(done.wait(5000));
    }

    // Counts what the server received since init() cleared the log, so a repeated or unwanted
    // request shows up even when the page looks right.
    int checkIns() const { return int(sandbox::logged("POST", QStringLiteral("/api/self-order/checkin")).size()); }
    // The arguments of whichever page is on top; the welcome test uses it for the phone page.
    QVariantMap menuArgs() const { return m_shell->navigator().currentArgs(); }

private Q_SLOTS:
    void initTestCase()
    {
        useSandboxHome();
        // Installed once for the whole run, and cleanupTestCase() puts the earlier handler back.
        checkInPreviousHandler = qInstallMessageHandler(checkInMessageHandler);
    }

    void cleanupTestCase() { qInstallMessageHandler(checkInPreviousHandler); }

    void init()
    {
        // Each row starts from the same sandbox data, so members created or scripts set by one row
        // don't reach the next.
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
        // The page holds on to the shell it was built with, so it goes before a new sign-in.
        m_phone.reset();
        signInAtSandbox(QStringLiteral("phucvu.minh"), QStringLiteral("2468"));
        // Comes last on purpose: the sign-in sends requests of its own, which must not count in
        // the tests.
        sandbox::clearRequests();
    }

    void cleanup() { m_phone.reset(); }

    void theWelcomePageSwitchesLanguageAndLeadsOn()
    {
        m_shell->navigator().replaceAll(QStringLiteral("launcher"));
        SelfOrderWelcomeScreenState welcome(kiosk(), checkInTable(), *m_shell);
        // Index 0 is Vietnamese, the language the guests see first.
        QCOMPARE(welcome.languageIndex(), 0);
        QCOMPARE(welcome.texts().value(QStringLiteral("welcomeTitle")).toString(), QStringLiteral("Chào mừng quý khách!"));
        QCOMPARE(welcome.languages().size(), 5);

        QSignalSpy changed(&welcome, &SelfOrderWelcomeScreenState::languageChanged);
        welcome.selectLanguage(0); // already chosen: nothing
        QCOMPARE(changed.count(), 0);
        welcome.selectLanguage(3);
        // One real change gives one signal; together with the check above, choosing the same
        // language again must stay silent.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(welcome.texts().value(QStringLiteral("startBtn")).toString(), QStringLiteral("次へ →"));

        welcome.proceed();
        QCOMPARE(m_shell->navigator().currentKey(), SelfOrderRoutes::kPhoneKey);
        QCOMPARE(m_shell->navigator().currentRouteName(), QStringLiteral("/so-phone"));
        // The chosen language travels as its code, "ja" for index 3, not as the index.
        QCOMPARE(menuArgs().value(QStringLiteral("lang")).toString(), QStringLiteral("ja"));
        QCOMPARE(menuArgs().value(QStringLiteral("table")).toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Bàn A2"));
        QVERIFY(sandbox::requestLines().filter(QStringLiteral("/api/")).isEmpty()); // the language is not stored
    }

    // Two rules act at different times: editing strips everything but digits and cuts at twelve,
    // while the minimum of eight is checked only on check-in.
    void theNumberIsDigitsOnlyEightToTwelve_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("sent");
        QTest::newRow("7 digits") << "0901234" << "0901234" << false;
        QTest::newRow("8 digits") << "09012345" << "09012345" << true;
        // The extra digit is cut off and the number is still sent; being too long is no error.
        QTest::newRow("a 13th digit") << "0901234567891" << "090123456789" << true;
        QTest::newRow("letters and blanks") << " 09a01-234 567" << "0901234567" << true;
        QTest::newRow("nothing") << "" << "" << false;
    }

    void theNumberIsDigitsOnlyEightToTwelve()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(bool, sent);
        auto &phone = openPhone();
        phone.editPhone(typed);
        QCOMPARE(phone.phone(), kept);
        // No request leaves, so there is nothing to wait for: the message is there as soon as
        // checkIn() returns.
        if (!sent) {
            phone.checkIn();
            QCOMPARE(phone.messageBar()->text(), QStringLiteral("That phone number doesn't look right, please check it"));
            QCOMPARE(phone.messageBar()->color(), SelfOrderMessageBar::kError);
            QVERIFY(!phone.busy());
            QCOMPARE(m_shell->navigator().depth(), 1); // the guests stay
            QCOMPARE(checkIns(), 0);
            return;
        }
        // Types the same text again. Editing replaces the number and doesn't append to it, so the
        // kept digits are the same as before.
        checkInAndWait(phone, typed);
        const auto logged = sandbox::logged("POST", QStringLiteral("/api/self-order/checkin"));
        QCOMPARE(int(logged.size()), 1);
        // The whole body is compared: the cleaned number and nothing else may be sent.
        QCOMPARE(sandbox::bodyOf(logged.first()), (Json{{"phone", sstr(kept)}}));
    }

    // The guests' language and the staff's language are separate columns, because the greeting
    // must follow the guests alone. The replies are handed straight to greeting(), without the
    // server.
    void greetings_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("staffLanguage");
        QTest::addColumn<Json>("reply");
        QTest::addColumn<QString>("message");
        const Json lan = {{"name", "Lan"}, {"loyalty_points", 120}};
        QTest::newRow("returning, English") << "en" << "vi" << Json{{"customer", lan}, {"is_new", false}}
                                            << "Hello Lan!  ·  Points: 120";
        // A missing is_new counts as returning, as long as the customer has a real name.
        QTest::newRow("returning, Vietnamese") << "vi" << "vi" << Json{{"customer", lan}}
                                               << "Xin chào Lan!  ·  Điểm tích lũy: 120";
        QTest::newRow("returning, Korean") << "ko" << "vi" << Json{{"customer", lan}} << "안녕하세요 Lan님!  ·  적립 포인트: 120";
        QTest::newRow("no points: 0") << "en" << "vi" << Json{{"customer", {{"name", "Lan"}}}} << "Hello Lan!  ·  Points: 0";
        // A true is_new decides before the name is looked at, so even Lan gets the new-card text.
        QTest::newRow("new, even with a name") << "en" << "vi" << Json{{"customer", lan}, {"is_new", true}}
                                               << "Your membership card is ready 🎉";
        QTest::newRow("is_new as text is not new") << "en" << "vi" << Json{{"customer", lan}, {"is_new", "true"}}
                                                   << "Hello Lan!  ·  Points: 120";
        QTest::newRow("unnamed placeholder") << "en" << "vi" << Json{{"customer", {{"name", "Khách hàng chưa đặt tên"}}}}
                                             << "Your membership card is ready 🎉";
        QTest::newRow("unregistered placeholder") << "en" << "vi"
                                                  << Json{{"customer", {{"name", "Khách hàng chưa đăng ký thành viên"}}}}
                                                  << "Your membership card is ready 🎉";
        // The placeholder comes from the server in Vietnamese, so it must be recognised even when
        // the staff's language isn't Vietnamese.
        QTest::newRow("placeholder, staff in English") << "ja" << "en"
                                                       << Json{{"customer", {{"name", "Khách hàng chưa đặt tên"}}}}
                                                       << "会員カードを作成しました 🎉";
        QTest::newRow("no name") << "en" << "vi" << Json{{"customer", {{"name", ""}}}} << "Your membership card is ready 🎉";
        // A customer that is plain text isn't read as a name; it counts as no customer.
        QTest::newRow("no customer") << "en" << "vi" << Json{{"customer", "Lan"}} << "Your membership card is ready 🎉";
    }

    void greetings()
    {
        QFETCH(QString, lang);
        QFETCH(QString, staffLanguage);
        QFETCH(Json, reply);
        QFETCH(QString, message);
        L10n::setLocale(staffLanguage);
        QCOMPARE(SelfOrderPhoneScreenState::greeting(selfOrderLangByCode(lang), reply), message);
    }

    void aCheckInOpensTheMenuWithTheMember_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("notice");
        // The sandbox gives an unknown number the placeholder name. The name is still handed on as
        // it is; only the notice treats it as new.
        QTest::newRow("new member") << "0987000111" << "Khách hàng chưa đặt tên" << "Your membership card is ready 🎉";
        QTest::newRow("returning member") << "0903123456" << "Trần Ngọc Anh" << "Hello Trần Ngọc Anh!  ·  Points: 295";
    }

    void aCheckInOpensTheMenuWithTheMember()
    {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, notice);
        auto &phone = openPhone();
        checkInAndWait(phone, number);
        QVERIFY(!phone.busy());
        QCOMPARE(m_shell->navigator().currentKey(), SelfOrderRoutes::kMenuKey);
        // The menu lies on top of the one page that openPhone() left.
        QCOMPARE(m_shell->navigator().depth(), 2);
        const QVariantMap args = menuArgs();
        QCOMPARE(args.value(QStringLiteral("lang")).toString(), QStringLiteral("en"));
        QCOMPARE(args.value(QStringLiteral("customer")).toMap().value(QStringLiteral("name")).toString(), name);
        QCOMPARE(args.value(QStringLiteral("customer")).toMap().value(QStringLiteral("phone")).toString(), number);
        // The type is checked and not the size: the menu must get a list even when the member has
        // no favourites.
        QCOMPARE(args.value(QStringLiteral("favorites")).typeId(), QMetaType::QVariantList);
        QVERIFY(!args.contains(QStringLiteral("order")));
        // The phone page doesn't show the greeting itself; text, colour and duration go along as
        // arguments for the menu to show.
        QCOMPARE(args.value(QStringLiteral("notice")).toString(), notice);
        QCOMPARE(args.value(QStringLiteral("noticeColor")).value<QColor>(), SelfOrderMessageBar::kAccent);
        QCOMPARE(args.value(QStringLiteral("noticeMs")).toInt(), 2000);
    }

    void aFailedCheckInStillLeadsToTheMenu_data()
    {
        QTest::addColumn<Json>("script");
        QTest::newRow("server error") << Json{{"status", 500}, {"body", {{"error", "Hệ thống tích điểm lỗi"}}}};
        // The request arrives but its answer doesn't, so the member may already be checked in on
        // the server. Sending it again would be a second check-in.
        QTest::newRow("lost reply") << Json{{"drop_reply", true}};
        QTest::newRow("not an object") << Json{{"status", 200}, {"body", "ok"}};
    }

    void aFailedCheckInStillLeadsToTheMenu()
    {
        QFETCH(Json, script);
        // The rows hold only the reply; the route is the same for all of them and is added here.
        script["method"] = "POST";
        script["path"] = "/api/self-order/checkin";
        sandbox::script(script);
        auto &phone = openPhone(QStringLiteral("zh"));
        checkInAndWait(phone, QStringLiteral("0903123456"));
        QCOMPARE(m_shell->navigator().currentKey(), SelfOrderRoutes::kMenuKey);
        const QVariantMap args = menuArgs();
        // Only the last row has status 200. The lost reply has no status at all, so the default 0
        // puts it with the failures.
        const bool replied = script.value("status", 0) == 200;
        // A reply that is not an object is an empty check-in: a new card, no customer.
        QCOMPARE(args.value(QStringLiteral("notice")).toString(),
                 replied ? QStringLiteral("已为您开通会员卡 🎉")
                         : QStringLiteral("Chưa kết nối được tích điểm — bạn vẫn có thể gọi món bình thường."));
        // An absent customer reads as an invalid QVariant, which is how the menu's arguments say
        // that there is no member.
        QVERIFY(!args.value(QStringLiteral("customer")).isValid());
        QCOMPARE(args.value(QStringLiteral("favorites")).toList().size(), 0);
        QCOMPARE(checkIns(), 1); // nothing sent again
    }

    void favouritesThatAreNotAListAreNone()
    {
        // The favourites are an object here. They must become an empty list without spoiling the
        // rest of the reply: the customer is still handed on.
        sandbox::scriptReply("POST", QStringLiteral("/api/self-order/checkin"),
                             {{"customer", {{"name", "Lan"}}}, {"favorites", {{"id", "m-1"}}}, {"is_new", false}});
        auto &phone = openPhone();
        checkInAndWait(phone, QStringLiteral("0903123456"));
        QCOMPARE(menuArgs().value(QStringLiteral("favorites")).toList().size(), 0);
        QCOMPARE(menuArgs().value(QStringLiteral("customer")).toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Lan"));
    }

    void enterAgainWhileCheckingInSendsNothingMore()
    {
        // The delay keeps the first check-in under way while the next calls are made.
        sandbox::delayRoute("POST", QStringLiteral("/api/self-order/checkin"), 300);
        auto &phone = openPhone();
        QSignalSpy done(&phone, &SelfOrderPhoneScreenState::checkInFinished);
        phone.editPhone(QStringLiteral("0903123456"));
        phone.checkIn();
        // Busy is set before checkIn() returns, which is what lets the repeated calls below be
        // ignored.
        QVERIFY(phone.busy());
        phone.checkIn(); // Enter again
        phone.checkIn();
        // If skipping worked now, it would open a menu at once and the reply would open a second
        // one, giving a depth of 3.
        phone.skip();    // the button waits too
        QVERIFY(done.wait(5000));
        QCOMPARE(done.count(), 1);
        QCOMPARE(checkIns(), 1);
        QCOMPARE(m_shell->navigator().depth(), 2); // one menu
        QVERIFY(!phone.busy());
    }

    void skippingOpensTheMenuWithoutAnyRequest()
    {
        auto &phone = openPhone(QStringLiteral("ko"));
        // Nothing is awaited: skipping opens the menu within the call itself.
        phone.skip();
        QCOMPARE(m_shell->navigator().currentKey(), SelfOrderRoutes::kMenuKey);
        const QVariantMap args = menuArgs();
        QVERIFY(!args.value(QStringLiteral("customer")).isValid());
        QCOMPARE(args.value(QStringLiteral("favorites")).toList().size(), 0);
        QCOMPARE(args.value(QStringLiteral("lang")).toString(), QStringLiteral("ko"));
        // The key is absent and not just empty, so the menu has no message to show.
        QVERIFY(!args.contains(QStringLiteral("notice")));
        QCOMPARE(checkIns(), 0);
    }

    void theNumberNeverReachesALog()
    {
        // Drops the lines of earlier tests, so only what these two check-ins write is searched.
        checkInLogLines.clear();
        const QString number = QStringLiteral("0977123987");
        auto &phone = openPhone();
        checkInAndWait(phone, number); // a new member
        // The second attempt is answered with an error, because failures are logged along a
        // different path than successes.
        sandbox::scriptReply("POST", QStringLiteral("/api/self-order/checkin"), {{"error", "down"}}, 0, 503);
        auto &again = openPhone();
        checkInAndWait(again, number); // and a failure

        for (const QString &line : std::as_const(checkInLogLines))
            QVERIFY2(!line.contains(number), qPrintable(line));
        // Searches the black-box folder with its subfolders, since that text is written to disk
        // and needn't pass through the message handler.
        QDirIterator files(m_dir.filePath(QStringLiteral("bb")), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The files are compared as raw bytes, so the number is found whatever the format
            // around it; a failure names the file.
            QVERIFY2(!file.readAll().contains(number.toUtf8()), qPrintable(file.fileName()));
        }
    }
};

QTEST_MAIN(TestSelfOrderCheckIn)
#include "tst_self_order_check_in.moc"
