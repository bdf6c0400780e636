// ctest-label: integration
// Signing in over real HTTP against the sandbox, and reading the request log back.
#include "support/sandbox.h"

#include <QtTest/QTest>

class TestSandboxSignIn : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { sandbox::reset(); }

    void signIn_withSeededPin_isLogged()
    {
        const Json body = {{"username", ""}, {"pin", "1357"}, {"branch_id", "sala"}};
        const sandbox::Reply reply = sandbox::request("POST", QStringLiteral("/api/login"), body);
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.json.contains("token"));
        QVERIFY(reply.json["user"].is_object());

        const Json log = sandbox::requests();
        QVERIFY(log.is_array());
        QCOMPARE(int(log.size()), 1);
        QCOMPARE(qstr(log[0]["method"].get<std::string>()), QStringLiteral("POST"));
        QCOMPARE(qstr(log[0]["path"].get<std::string>()), QStringLiteral("/api/login"));
        // Body keys reach the server in the order they were written.
        std::vector<std::string> keys;
        for (auto it = log[0]["json"].begin(); it != log[0]["json"].end(); ++it)
            keys.push_back(it.key());
        QCOMPARE(keys, (std::vector<std::string>{"username", "pin", "branch_id"}));
    }

    void signIn_wrongPin_isRefused()
    {
        const Json body = {{"username", ""}, {"pin", "0000"}, {"branch_id", "sala"}};
        const sandbox::Reply reply = sandbox::request("POST", QStringLiteral("/api/login"), body);
        QCOMPARE(reply.status, 401);
        QVERIFY(reply.json.contains("error"));
    }
};

QTEST_GUILESS_MAIN(TestSandboxSignIn)
#include "tst_sandbox_sign_in.moc"
