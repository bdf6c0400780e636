// ctest-label: integration
// The sign-in group against the sandbox's real sign-in routes.
#include "services/api/auth_api.h"
#include "services/api_service.h"
#include "support/sandbox.h"

#include <QtTest/QTest>
#include "support/json_test_util.h"
#include "support/run_task.h"

namespace {

// Returns the names in iteration order, so comparing the result checks the order of the fields as
// well as their presence. The login body is expected as username, pin, branch_id, which is not
// alphabetical, so a Json type that sorted its keys would fail that check.
std::vector<std::string> keysOf(const Json &object)
{
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// Gives the newest entry in the sandbox's log, or a null Json when nothing was sent. Call it
// straight after the request of interest, since any later call through api replaces the answer.
Json lastRequest()
{
    const Json log = sandbox::requests();
    return log.empty() ? Json() : log.back();
}

} // namespace

class TestAuthApi : public QObject
{
    Q_OBJECT
private:
    // Rebuilt by init() for each test function and data row, so a token or branch set by signIn()
    // never carries over to the next one.
    std::unique_ptr<ApiService> api;

    // Signs in with a seeded PIN and points the service at the session, as the session service does.
    Json signIn(const QString &pin = QStringLiteral("1357"))
    {
        // The username is left empty here, so the PIN and the branch alone must identify the user.
        const Json reply = runTask(api->auth().login(QString(), pin, QStringLiteral("sala")));
        api->setToken(qstr(reply["token"].get<std::string>()));
        api->setBranchId(QStringLiteral("sala"));
        return reply;
    }

private Q_SLOTS:
    void init()
    {
        // Tests read requests()[0] and compare exact request counts, so the log has to start empty
        // each time.
        sandbox::reset();
        api = std::make_unique<ApiService>(sandbox::baseUrl(), std::nullopt, std::nullopt);
    }
    void cleanup() { api.reset(); }

    void login_sendsItsBodyInOrder_andReturnsTheSession()
    {
        const Json reply = signIn();
        QVERIFY(reply["token"].is_string());
        QVERIFY(reply["user"].is_object());
        // Entry 0 is the login itself, because signIn() makes just one request after the reset in
        // init().
        const Json req = sandbox::requests()[0];
        QCOMPARE(testjson::text(req["method"]), QStringLiteral("POST"));
        QCOMPARE(testjson::text(req["path"]), QStringLiteral("/api/login"));
        QCOMPARE(keysOf(req["json"]), (std::vector<std::string>{"username", "pin", "branch_id"}));
        QCOMPARE(testjson::text(req["json"]["pin"]), QStringLiteral("1357"));
    }

    void login_defaultAdminPin_isFlagged()
    {
        const Json reply = runTask(api->auth().login(QStringLiteral("admin"), QStringLiteral("1234"),
                                                            QStringLiteral("sala")));
        QCOMPARE(testjson::text(reply["security_warning"]), QStringLiteral("default_admin_pin"));
    }

    void login_wrongPin_failsWithTheServersText()
    {
        // QFAIL returns from the test function, so a login that wrongly succeeds ends the test
        // there and the request count is not reached.
        try {
            runTask(api->auth().login(QString(), QStringLiteral("0000"), QStringLiteral("sala")));
            QFAIL("login with a wrong PIN succeeded");
        } catch (const ApiException &e) {
            QCOMPARE(e.statusCode, 401);
            QCOMPARE(e.message, QStringLiteral("Sai mã PIN"));
        }
        // A single logged request shows that the client does not retry a refused login.
        QCOMPARE(int(sandbox::requests().size()), 1);
    }

    void signedInReads()
    {
        signIn();
        const Json me = runTask(api->auth().getMe());
        QVERIFY(me["id"].is_string());
        QVERIFY(!me.contains("pin"));
        // The test passes no branch to getMe(); the header follows from the setBranchId() call in
        // signIn().
        QCOMPARE(testjson::text(lastRequest()["headers"]["x-branch-id"]), QStringLiteral("sala"));

        const Json branches = runTask(api->auth().getBranches());
        QVERIFY(branches.is_array());
        QVERIFY(branches.size() >= 2);
        QCOMPARE(testjson::text(branches[0]["id"]), QStringLiteral("sala"));

        const Json users = runTask(api->auth().getUsers());
        QVERIFY(users.is_array());
        QVERIFY(!users.empty());

        // Unlike the calls above, this one returns a parsed ModuleCatalog instead of raw Json, so
        // the path is read from the log to confirm the route.
        const ModuleCatalog catalogue = runTask(api->auth().getModules());
        QVERIFY(!catalogue.modules.isEmpty());
        QCOMPARE(testjson::text(lastRequest()["path"]), QStringLiteral("/api/modules"));
    }

    void changeMyPin_andLanguage()
    {
        signIn();
        // The refused change comes first, while 1357 is still the current PIN. It must leave both
        // PIN and session intact, because the next call succeeds only with 1357 as the current
        // PIN.
        try {
            runTask(api->auth().changeMyPin(QStringLiteral("9999"), QStringLiteral("9753")));
            QFAIL("a wrong current PIN was accepted");
        } catch (const ApiException &e) {
            QCOMPARE(e.statusCode, 400);
            QCOMPARE(e.message, QStringLiteral("Mã PIN hiện tại không đúng"));
        }
        const Json changed = runTask(api->auth().changeMyPin(QStringLiteral("1357"), QStringLiteral("9753")));
        QCOMPARE(testjson::text(changed["ok"]), QStringLiteral("true"));
        QCOMPARE(keysOf(lastRequest()["json"]), (std::vector<std::string>{"current_pin", "new_pin"}));

        // Runs on the token obtained before the PIN change, so changing the PIN must not end the
        // session.
        const Json user = runTask(api->auth().updateMyLanguage(QStringLiteral("en")));
        QCOMPARE(testjson::text(user["lang"]), QStringLiteral("en"));
        // Comparing the dumped text pins the whole body: an extra field beside lang would fail
        // here.
        QCOMPARE(lastRequest()["json"].dump(), std::string(R"({"lang":"en"})"));
    }

    void logout_endsTheSession()
    {
        signIn();
        runTask(api->auth().logout());
        const Json req = lastRequest();
        QCOMPARE(testjson::text(req["path"]), QStringLiteral("/api/logout"));
        QCOMPARE(testjson::text(req["body"]), QStringLiteral(""));
        try {
            // The test does not sign in again or set another token, so getMe() has to be refused
            // with 401 after the logout.
            runTask(api->auth().getMe());
            QFAIL("the token still works after sign-out");
        } catch (const ApiException &e) {
            QCOMPARE(e.statusCode, 401);
        }
    }

    // A reply of the wrong shape gives the empty value of the named shape.
    void shapes_ofTheWrongKind_areEmpty()
    {
        // Status 200 keeps these replies off the error path, so only the shape handling is tested.
        // An array where an object is expected becomes an empty object, and no exception is
        // thrown.
        sandbox::script({{"method", "GET"}, {"path", "/api/me"}, {"status", 200}, {"body", Json::array({1, 2})}});
        const Json me = runTask(api->auth().getMe());
        QVERIFY(me.is_object() && me.empty());
        // The reverse case: the nested braces build the object {"id":"x"}, and getBranches() must
        // turn it into an empty array.
        sandbox::script({{"method", "GET"}, {"path", "/api/branches"}, {"status", 200}, {"body", {{"id", "x"}}}});
        const Json branches = runTask(api->auth().getBranches());
        QVERIFY(branches.is_array() && branches.empty());
        sandbox::script({{"method", "GET"}, {"path", "/api/modules"}, {"status", 200}, {"body", "not json"}});
        const ModuleCatalog catalogue = runTask(api->auth().getModules());
        QVERIFY(catalogue.modules.isEmpty());
    }

    void failureTexts_nameTheOperation_data()
    {
        // Each row runs the test function once, with its own init() and cleanup(). The path column
        // both scripts the failing route and selects the call, so a new row needs a matching
        // branch below; otherwise it falls through to updateMyLanguage().
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("getMe") << "/api/me" << "Failed to load user";
        QTest::newRow("getBranches") << "/api/branches" << "Failed to load branches";
        QTest::newRow("getUsers") << "/api/users" << "Failed to load users";
        QTest::newRow("getModules") << "/api/modules" << "Failed to load modules";
        QTest::newRow("login") << "/api/login" << "Login failed";
        QTest::newRow("logout") << "/api/logout" << "Logout failed";
        QTest::newRow("changeMyPin") << "/api/me/pin" << "Không đổi được mã PIN";
        QTest::newRow("updateMyLanguage") << "/api/me/lang" << "Không lưu được ngôn ngữ";
    }
    void failureTexts_nameTheOperation()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        // The wildcard method lets one script entry serve every row, whatever verb the call uses.
        // The HTML body carries no JSON error text, so the message must come from the client's own
        // wording for the operation, unlike the wrong-PIN test, where the server's text is
        // expected.
        sandbox::script({{"method", "*"}, {"path", sstr(path)}, {"status", 503}, {"body", "<html>down</html>"}});
        auto &auth = api->auth();
        try {
            if (path == "/api/me")
                runTask(auth.getMe());
            else if (path == "/api/branches")
                runTask(auth.getBranches());
            else if (path == "/api/users")
                runTask(auth.getUsers());
            else if (path == "/api/modules")
                runTask(auth.getModules());
            else if (path == "/api/login")
                runTask(auth.login(QStringLiteral("u"), QStringLiteral("1"), QStringLiteral("sala")));
            else if (path == "/api/logout")
                runTask(auth.logout());
            else if (path == "/api/me/pin")
                runTask(auth.changeMyPin(QStringLiteral("1"), QStringLiteral("2")));
            else
                runTask(auth.updateMyLanguage(QStringLiteral("vi")));
            QFAIL("the call succeeded");
        } catch (const ApiException &e) {
            QCOMPARE(e.message, expected);
            QCOMPARE(e.statusCode, 503);
        }
        // One logged request per row shows that a 503 is not retried either.
        QCOMPARE(int(sandbox::requests().size()), 1);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc include that follows
// is required because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestAuthApi)
#include "tst_auth_api.moc"
