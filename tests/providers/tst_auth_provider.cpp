// ctest-label: integration
// The session against the sandbox: the start-up migrations of the preferences file (read back from a
// temporary home), branches, sign-in with its roll-back, sign-out, server changes, language, PIN,
// permissions, modules and their real-time reload, and the agent start that sign-in triggers.
#include "api_client.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "services/session_services.h"
#include "services/api/auth_api.h"
#include "services/api_service.h"
#include "services/black_box.h"
#include "services/hardware_agent_launcher.h"
#include "services/local_store.h"
#include "services/socket_service.h"
#include "services/system_log.h"
#include "services/tenant_scope.h"
#include "support/fake_agent_process.h"
#include "support/run_task.h"
#include "support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <atomic>

// Json compared with both texts in the failure message.
#define JCOMPARE(a, b) QVERIFY2((a) == (b), ((a).dump() + " != " + (b).dump()).c_str())

namespace {

// Counts the cancellations the session asks for. The tests expect one for a change of branch, a
// sign-in, a sign-out or a move to another server, and none for choosing the branch that is
// already selected.
struct CountingPrintTracking : ReceiptPrintTracking
{
    int cancels = 0;
    void cancel() override { ++cancels; }
};

// Records what the session asks of the updater: a flush after a successful sign-in, and the pair
// of calls around a change of server origin. The counters show as well when nothing was asked, as
// after a failed sign-in or a new path on the same origin.
struct CountingUpdates : AppUpdates
{
    int flushes = 0;
    int notifies = 0;
    QStringList prepares; // "old -> new"
    void flushAfterAuth(ApiService &) override { ++flushes; }
    // Finishes without suspending, so a change of server does not wait here. The URLs are taken by
    // value, as a coroutine's parameters should be, since references could outlive what they refer
    // to.
    QCoro::Task<> prepareForServerOriginChange(QString oldUrl, QString newUrl) override
    {
        prepares << oldUrl + QStringLiteral(" -> ") + newUrl;
        co_return;
    }
    void notifyServerOriginChanged() override { ++notifies; }
};

// One run of the application's session, in its own temporary home.
struct Session
{
    // The order of the members matters. They are destroyed from the last to the first, so auth
    // goes before the store, API, socket, agent, print tracking and updates whose references it
    // was built with.
    std::unique_ptr<LocalStore> store;
    std::unique_ptr<ApiService> api;
    std::unique_ptr<SocketService> socket;
    // Shared with the launcher, which starts its processes through this fake, so a test can read
    // the log and the environments while the launcher still uses it.
    std::shared_ptr<FakeAgentProcess> agentProcess = std::make_shared<FakeAgentProcess>();
    std::unique_ptr<HardwareAgentLauncher> agent;
    CountingPrintTracking printTracking;
    CountingUpdates updates;
    std::unique_ptr<AuthProvider> auth;

    // The preferences file as it is on disk.
    Json prefs() const
    {
        // Reads the file anew on each call and bypasses the store, so a check sees what was really
        // written and not what the store holds in memory. A file that cannot be opened counts as
        // having no preferences.
        QFile file(store->file());
        if (!file.open(QIODevice::ReadOnly))
            return Json::object();
        return parseJson(file.readAll());
    }
    // Gives an empty string both for a missing key and for a value that is no string. Where the
    // absence itself matters, use hasPref().
    QString pref(const QString &key) const
    {
        const Json p = prefs();
        const std::string k = sstr(key);
        return p.contains(k) && p[k].is_string() ? qstr(p[k].get<std::string>()) : QString();
    }
    bool hasPref(const QString &key) const { return prefs().contains(sstr(key)); }
    // Looks for the name anywhere in a key, so it finds the plain "auth_token" as well as the
    // forms with an origin or host in front.
    bool anyTokenStored() const
    {
        const Json p = prefs();
        for (auto it = p.begin(); it != p.end(); ++it) {
            if (QString::fromStdString(it.key()).contains(QLatin1String("auth_token")))
                return true;
        }
        return false;
    }
    // Runs the sign-in to its end. An exception from login() comes out here, which
    // signInFailure_leavesNoSession depends on.
    void signIn(const QString &user, const QString &pin, const QString &branch)
    {
        runTask(auth->login(user, pin, branch));
    }
    // Opens the real-time connection for the current session (or under `token`, a session of another
    // device: the server lets in no connection without one) and waits until it stands.
    void connectSocket(const QString &token = {})
    {
        // A session without a branch connects under the default one. A token passed in wins over
        // the session's own, and that is how a test gets a connection while nobody is signed in
        // here.
        socket->connect(auth->serverUrl(), auth->branchId().isEmpty() ? QStringLiteral("sala") : auth->branchId(),
                        token.isEmpty() ? auth->token().value_or(QString()) : token);
        // Connecting goes on in the event loop. An event the sandbox emits before the connection
        // stands would have nobody to go to.
        QTRY_VERIFY_WITH_TIMEOUT(socket->client().connected(), 5000);
    }
};

// The payload that must make a signed-in session load its modules again. Tests also send it as a
// marker, since its effect is certain.
const Json kSalesModules = Json{{"keys", Json::array({"sales_modules"})}};

QString server() { return sandbox::baseUrl(); }
QString origin() { return TenantScope::originOf(server()); }
// The key of a preference kept per server, such as the last branch used there. Two servers so keep
// separate values in the same file.
QString originKey(const QString &name) { return TenantScope::tenantKey(origin(), name); }

// Counts in the sandbox's request log, which holds what came in since the last clearRequests() or
// reset(). Tests clear it first so that the requests of the start do not count.
int countRequests(const QString &method, const QString &path)
{
    int n = 0;
    for (const Json &r : sandbox::requests()) {
        if (qstr(r.value("method", "")) == method && qstr(r.value("path", "")) == path)
            ++n;
    }
    return n;
}

// Overwrites the match as it walks through the log, so the newest request to the path remains. The
// method is not compared, and the result is a null Json when nothing matched.
Json lastRequest(const QString &path)
{
    Json found;
    for (const Json &r : sandbox::requests()) {
        if (qstr(r.value("path", "")) == path)
            found = r;
    }
    return found;
}

// Whether the server still honours a session token.
bool tokenAccepted(const QString &token)
{
    // Asks through a separate ApiService carrying the token under test, so the session being
    // checked keeps its own token and state.
    ApiService probe(server(), QStringLiteral("sala"), token);
    try {
        runTask(probe.auth().getMe());
        return true;
    } catch (const ApiException &) {
        // Any ApiException counts as "not honoured", not just a reply about the token.
        return false;
    }
}

// The tokens that sign-out requests carried, in order.
QStringList signedOutTokens()
{
    // Keeps duplicates, so a token signed out twice appears twice and fails a comparison with a
    // list of one.
    QStringList out;
    for (const Json &r : sandbox::requests()) {
        if (r.value("method", "") == "POST" && r.value("path", "") == "/api/logout")
            out << qstr(r["headers"].value("x-auth-token", ""));
    }
    return out;
}

QStringList usernames(const QList<User> &users)
{
    QStringList out;
    for (const User &u : users)
        out << u.username;
    return out;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// A QSet has no fixed order, so the keys are sorted before they are compared as a list.
QStringList keysOf(const QSet<QString> &set) { return sorted(QStringList(set.cbegin(), set.cend())); }

} // namespace

// Each test builds a whole session with start(), acts on the AuthProvider, and then checks four
// sides of it: the provider's state, the services it feeds, the preferences file and the requests
// the sandbox received.
class TestAuthProvider : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Numbers the homes, so that two sessions in one run do not share a preferences file.
    int m_homes = 0;

    // A fresh home holding `prefs` as its preferences file, and a session started in it.
    std::unique_ptr<Session> start(const Json &prefs = Json::object(), bool awaitStart = true)
    {
        const QString home = m_dir.filePath(QStringLiteral("home%1").arg(++m_homes));
        QDir().mkpath(home);
        // Both variables are set, to serve the platforms that look at one or the other, and before
        // the LocalStore is built, since it is given no path of its own.
        qputenv("APPDATA", home.toUtf8());
        qputenv("HOME", home.toUtf8());
        auto s = std::make_unique<Session>();
        s->store = std::make_unique<LocalStore>();
        // Empty preferences write no file at all, so the session starts as on a machine where the
        // application has not run before.
        if (!prefs.empty()) {
            QDir().mkpath(QFileInfo(s->store->file()).path());
            QFile file(s->store->file());
            if (!file.open(QIODevice::WriteOnly))
                qFatal("cannot write preferences");
            // The file object closes at the end of this block and its content is then on disk,
            // before the AuthProvider is built below and its start reads the preferences.
            file.write(QByteArray::fromStdString(prefs.dump()));
        }
        // Begins with neither a branch nor a token. What the API client holds after the start was
        // put there by the AuthProvider, and firstStart checks exactly that.
        s->api = std::make_unique<ApiService>(TilloraApiClient::productionBaseUrl(), std::nullopt, std::nullopt);
        s->socket = std::make_unique<SocketService>();
        const std::shared_ptr<QStringList> log = s->agentProcess->log;
        // The launcher's pauses are written to the agent's log instead of being waited for.
        // Starts, ends and pauses so stand in one list in the order they happened, and the tests
        // do not lose the real time.
        s->agent = std::make_unique<HardwareAgentLauncher>(
            s->agentProcess, [log](std::chrono::milliseconds ms) -> QCoro::Task<> {
                log->append(QStringLiteral("wait:%1").arg(ms.count()));
                co_return;
            });
        s->auth = std::make_unique<AuthProvider>(*s->api, *s->store, *s->socket, *s->agent, s->printTracking,
                                                 s->updates);
        // With awaitStart false the session is returned while its start is still running. The
        // tests of what happens during the start need that, and they do their own waiting.
        if (awaitStart) {
            runTask(s->auth->loaded());
            // The start goes on while the disk takes its changes; the checks read the file.
            runTask(s->store->written());
        }
        return s;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Puts the black box's files into the temporary folder as well, so a test run leaves none
        // in the user's own.
        BlackBox::dirOverride = m_dir.filePath(QStringLiteral("bb"));
        // The build's default server is the sandbox.
        qputenv("TILLORA_DEFAULT_SERVER", server().toUtf8());
    }

    // The sandbox, its socket connections, the system log's fields and the locale are shared by
    // the whole run. They are put back before each test and each data row, so that no row depends
    // on the one before.
    void init()
    {
        sandbox::reset();
        sandbox::request("POST", "/__sandbox/sockets/disconnect", Json::object());
        SystemLog::_reset();
        L10n::setLocale(QStringLiteral("vi"));
    }

    // ---- start ----

    void firstStart_data()
    {
        QTest::addColumn<Json>("branches");
        QTest::addColumn<QString>("branch");
        // A null Json stands for "nothing scripted": the sandbox answers with its own two
        // branches, the default one among them.
        QTest::newRow("the default branch is listed") << Json() << "sala";
        QTest::newRow("the default branch is not listed: the first one")
            << Json::parse(R"([{"id":"hcm","name":"HCM"},{"id":"hn","name":"HN"}])") << "hcm";
        // An empty list offers no first branch to move to, so the default stays selected although
        // the list does not contain it.
        QTest::newRow("an empty list changes nothing") << Json::array() << "sala";
    }
    void firstStart()
    {
        QFETCH(Json, branches);
        QFETCH(QString, branch);
        if (!branches.is_null())
            sandbox::script({{"method", "GET"}, {"path", "/api/branches"}, {"status", 200}, {"body", branches}});
        auto s = start();
        AuthProvider &auth = *s->auth;
        // start() has waited for loaded(), so every flag of work in progress must be down by now,
        // and nobody is signed in.
        QVERIFY(!auth.isInitializing());
        QVERIFY(!auth.loading());
        QVERIFY(!auth.isLoading());
        QVERIFY(!auth.keepBranch());
        QVERIFY(!auth.hasToken());
        QCOMPARE(auth.serverUrl(), server());
        QCOMPARE(auth.branchId(), branch);
        QCOMPARE(auth.branches().size(), branches.is_null() ? 2 : int(branches.size()));
        QCOMPARE(s->api->baseUrl(), server());
        QCOMPARE(s->api->branchId(), std::optional<QString>(branch));
        QVERIFY(!s->api->token());
        // Even a first start stores the server and the branch it settled on, so the next start
        // finds them.
        QCOMPARE(s->pref(TenantScope::serverUrlKey(server())), server());
        QCOMPARE(s->pref(originKey(QStringLiteral("branch_id"))), branch);
        QCOMPARE(SystemLog::branchId, std::optional<QString>(branch));
        // The log's user name is an empty string, not an unset one: the start has set it to
        // "nobody".
        QCOMPARE(SystemLog::username, std::optional<QString>(QString()));
    }

    // The branch list is asked and the session read while the disk still takes the start's changes;
    // they reach it in one write, and a disk that refuses them stops nothing.
    void sessionReadDoesNotWaitForTheDisk_data()
    {
        QTest::addColumn<bool>("refuse");
        QTest::newRow("slow disk") << false;
        QTest::newRow("disk refuses") << true;
    }
    void sessionReadDoesNotWaitForTheDisk()
    {
        QFETCH(bool, refuse);
        // Declared before disk and so destroyed after it. The Disk destructor lets a blocked write
        // go on before the store that is waiting for it is torn down.
        std::unique_ptr<Session> s;
        struct Disk {
            // Starts without permits, so the first flush blocks until the test releases one. This
            // is the slow disk.
            QSemaphore open;
            // Atomic because the hook counts on the thread that writes, while the test's thread
            // reads the number.
            std::atomic<int> flushes = 0;
            ~Disk()
            {
                // Far more permits than there can be flushes, so a writer still waiting after a
                // failed check gets through. Then the hook is taken off again, because it is
                // static and captures this object by reference.
                open.release(1000);
                LocalStore::setSyncForTests({});
            }
        } disk;
        // Called in place of the real flush to disk. Returning false plays a disk that refuses;
        // otherwise the call holds the writer until a permit is released.
        LocalStore::setSyncForTests([&disk, refuse](QFile &) {
            ++disk.flushes;
            if (refuse)
                return false;
            disk.open.acquire();
            return true;
        });
        const Json prefs{{"app_lang", "en"}, {"auth_token", "t1"}};
        // The start must not be awaited here: start() would also wait for the store's writes, and
        // the blocked flush would not let them finish.
        s = start(prefs, false);
        QTRY_VERIFY(!s->auth->isInitializing());
        QCOMPARE(s->auth->branches().size(), 2);
        QCOMPARE(s->auth->branchId(), QStringLiteral("sala"));
        QCOMPARE(s->auth->language(), QStringLiteral("en"));
        QCOMPARE(s->api->baseUrl(), server());
        QCOMPARE(s->api->branchId(), std::optional<QString>(QStringLiteral("sala")));
        // The session is ready while the file still holds the old content, the old token included,
        // so none of the values above can have waited for the write.
        JCOMPARE(s->prefs(), prefs);
        if (refuse)
            return;
        // One permit lets one flush through. The start changes several keys, and a count of one
        // shows that they went to disk together.
        disk.open.release();
        runTask(s->store->written());
        QCOMPARE(disk.flushes.load(), 1);
        QCOMPARE(s->pref(originKey(QStringLiteral("branch_id"))), QStringLiteral("sala"));
        QCOMPARE(s->pref(TenantScope::serverUrlKey(server())), server());
        QVERIFY(!s->anyTokenStored());
    }

    void startMigratesStoredKeys_data()
    {
        // Keys are tried in two scopes: the current form carries the server's whole origin, an
        // older one only its host. The rows build both from the sandbox's address.
        const std::string o = sstr(origin());
        const std::string host = sstr(TenantScope::hostOf(server()));
        QTest::addColumn<Json>("prefs");
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("gone");
        QTest::newRow("branch of this origin") << Json{{"t::" + o + "::branch_id", "q1"}} << "q1" << "vi" << QStringList{};
        QTest::newRow("older host-scoped branch moved")
            << Json{{"t::" + host + "::branch_id", "q1"}} << "q1" << "vi"
            << QStringList{qstr("t::" + host + "::branch_id")};
        // A plain "branch_id" belongs to the server named in the plain "server_url" beside it. It
        // is taken over here because the two servers match; in the next row they differ, so the
        // branch is dropped along with its key.
        QTest::newRow("unscoped branch of the same server")
            << Json{{"server_url", sstr(server())}, {"branch_id", "q1"}} << "q1" << "vi" << QStringList{"branch_id"};
        QTest::newRow("unscoped branch of another server ignored")
            << Json{{"server_url", "https://pos.other.example"}, {"branch_id", "q1"}} << "sala" << "vi"
            << QStringList{"branch_id"};
        // The stored branch is checked against the server's list. One that is no longer there
        // gives way to the default, which then replaces it in the file.
        QTest::newRow("saved branch no longer listed") << Json{{"t::" + o + "::branch_id", "gone"}} << "sala" << "vi"
                                                       << QStringList{};
        // Covers the three forms a token key has had. No token survives a start, so the user has
        // to sign in again after a restart.
        QTest::newRow("every stored token removed")
            << Json{{"auth_token", "t1"}, {"t::" + o + "::auth_token", "t2"}, {"t::" + host + "::auth_token", "t3"}}
            << "sala" << "vi"
            << QStringList{"auth_token", qstr("t::" + o + "::auth_token"), qstr("t::" + host + "::auth_token")};
        QTest::newRow("saved language") << Json{{"app_lang", "en"}} << "sala" << "en" << QStringList{};
        // PINs must not cross the internet in clear, also for an address saved by an older version.
        QTest::newRow("saved plain-http public server not used")
            << Json{{"server_url@" + o, "http://pos.other.example"}} << "sala" << "vi" << QStringList{};
        // A language the application does not have falls back to Vietnamese instead of being kept.
        QTest::newRow("unknown saved language") << Json{{"app_lang", "fr"}} << "sala" << "vi" << QStringList{};
    }
    void startMigratesStoredKeys()
    {
        QFETCH(Json, prefs);
        QFETCH(QString, branch);
        QFETCH(QString, language);
        QFETCH(QStringList, gone);
        auto s = start(prefs);
        // Holds for every row, also for those whose preferences name another server: the session
        // ends up on the build's default.
        QCOMPARE(s->auth->serverUrl(), server());
        QCOMPARE(s->api->baseUrl(), server());
        QCOMPARE(s->auth->branchId(), branch);
        QCOMPARE(s->auth->language(), language);
        QCOMPARE(L10n::locale(), language);
        QVERIFY(!s->auth->hasToken());
        // Wherever the branch came from, it is stored under the key of the current origin
        // afterwards, so a later start does not need the older forms.
        QCOMPARE(s->pref(originKey(QStringLiteral("branch_id"))), branch);
        QCOMPARE(s->pref(TenantScope::serverUrlKey(server())), server());
        for (const QString &key : gone)
            QVERIFY2(!s->hasPref(key), qPrintable(key));
        QVERIFY(!s->anyTokenStored());
    }

    // ---- branches ----

    void branchSelectionAndLoginUsers()
    {
        auto s = start();
        AuthProvider &auth = *s->auth;
        QSignalSpy changed(&auth, &AuthProvider::changed);

        // Choosing a branch also loads its staff, so the checks on loginUsers() below need no load
        // of their own.
        runTask(auth.selectBranch(QStringLiteral("q1")));
        QCOMPARE(auth.branchId(), QStringLiteral("q1"));
        QCOMPARE(s->api->branchId(), std::optional<QString>(QStringLiteral("q1")));
        QCOMPARE(s->pref(originKey(QStringLiteral("branch_id"))), QStringLiteral("q1"));
        // Receipt tracking belongs to the branch being left. One cancellation also shows that the
        // start itself made none.
        QCOMPARE(s->printTracking.cancels, 1);
        QStringList names;
        for (const User &u : auth.loginUsers())
            names << u.username;
        // The staff of Quận 1, not those of Sala alone.
        QVERIFY(names.contains(QStringLiteral("thungan.vy")));
        QVERIFY(!names.contains(QStringLiteral("thungan.lan")));
        // Remembered for the failing load further down, which must leave a list of this size in
        // place.
        const qsizetype q1Staff = names.size();
        QCOMPARE(qstr(lastRequest("/api/users")["headers"].value("x-branch-id", "")), QStringLiteral("q1"));
        QCOMPARE(auth.selectedBranch().name, QStringLiteral("Tillora Quận 1"));
        QVERIFY(!auth.isLoading());
        QVERIFY(changed.count() >= 3); // the branch, and the load's start and end

        // Selecting the branch that is already selected is no change, so the tracking goes on
        // undisturbed.
        runTask(auth.selectBranch(QStringLiteral("q1")));
        QCOMPARE(s->printTracking.cancels, 1);

        auth.confirmBranch();
        QVERIFY(auth.keepBranch());
        auth.changeBranch();
        QVERIFY(!auth.keepBranch());

        // Failures reach the caller; the lists keep what they held.
        sandbox::script({{"method", "GET"}, {"path", "/api/users"}, {"status", 500}, {"body", {{"error", "Hỏng"}}}});
        QVERIFY_THROWS_EXCEPTION(ApiException, runTask(auth.loadLoginUsers()));
        // A failed reload of the same branch keeps the staff already shown. When the branch itself
        // has changed the list is emptied instead, as staffOfTheSelectedBranchOnly checks.
        QCOMPARE(auth.loginUsers().size(), q1Staff);
        QVERIFY(!auth.isLoading());
        sandbox::script({{"method", "GET"}, {"path", "/api/branches"}, {"status", 500}, {"body", {{"error", "Hỏng"}}}});
        QVERIFY_THROWS_EXCEPTION(ApiException, runTask(auth.loadBranches()));
        QCOMPARE(auth.branches().size(), 2);
        QVERIFY(!auth.isLoading());

        // A branch id missing from the list stands for itself.
        runTask(auth.selectBranch(QStringLiteral("kho-9")));
        const Branch placeholder = auth.selectedBranch();
        QCOMPARE(placeholder.id, QStringLiteral("kho-9"));
        QCOMPARE(placeholder.name, QStringLiteral("kho-9"));
        QCOMPARE(placeholder.code, QStringLiteral("kho-9"));
        QVERIFY(placeholder.address.isEmpty());
    }

    // A staff list belongs to the branch it was asked for: a slower reply for the branch left, or the
    // old branch's list when the new one's fails, must not fill the login grid.
    void staffOfTheSelectedBranchOnly()
    {
        auto s = start();
        AuthProvider &auth = *s->auth;
        sandbox::delayRoute("GET", QStringLiteral("/api/users"), 400);
        // Started but not waited for: the request for the first branch is still open when the next
        // line selects another.
        auto left = auth.selectBranch(QStringLiteral("q1"));
        runTask(auth.selectBranch(QStringLiteral("sala")));
        QVERIFY(!auth.isLoading()); // the newest load owns the flag
        // Lets the late reply arrive before the checks, so that they show it was ignored and not
        // merely still missing.
        runTask(std::move(left));
        QCOMPARE(auth.branchId(), QStringLiteral("sala"));
        QStringList names = usernames(auth.loginUsers());
        QVERIFY(names.contains(QStringLiteral("thungan.lan")));
        QVERIFY(!names.contains(QStringLiteral("thungan.vy")));
        QVERIFY(!auth.isLoading());

        sandbox::script({{"method", "GET"}, {"path", "/api/users"}, {"status", 500}, {"body", {{"error", "Hỏng"}}}});
        QVERIFY_THROWS_EXCEPTION(ApiException, runTask(auth.selectBranch(QStringLiteral("q1"))));
        // The change of branch stands although its staff could not be loaded. The list must be
        // empty then, since the names it held belong to the other branch.
        QCOMPARE(auth.branchId(), QStringLiteral("q1"));
        QVERIFY(auth.loginUsers().isEmpty());
        QVERIFY(!auth.isLoading());
    }

    // ---- sign-in ----

    // A second sign-in while one runs is refused before anything is sent; the first one lands.
    void oneSignInAtATime()
    {
        auto s = start();
        AuthProvider &auth = *s->auth;
        // The delay keeps the first sign-in open long enough for the second to meet it.
        sandbox::delayRoute("POST", QStringLiteral("/api/login"), 300);
        sandbox::clearRequests();
        // The coroutine runs up to its first suspension as soon as it is called, so signingIn() is
        // already true on the next line.
        auto first = auth.login(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala"));
        QVERIFY(auth.signingIn());
        QVERIFY_THROWS_EXCEPTION(SignInBusyError,
                                 runTask(auth.login(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala"))));
        runTask(std::move(first));
        QCOMPARE(auth.user().value(QStringLiteral("username")).toString(), QStringLiteral("quanly.hoa"));
        // One request in the log proves that the second sign-in was turned away before it reached
        // the server.
        QCOMPARE(countRequests(QStringLiteral("POST"), QStringLiteral("/api/login")), 1);
        QVERIFY(!auth.signingIn());
        QVERIFY(!auth.isLoading());
        // Over: the next one may run.
        s->signIn(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala"));
        QCOMPARE(auth.user().value(QStringLiteral("username")).toString(), QStringLiteral("thungan.lan"));
    }

    // A cashier quick enough to sign in while the start is still reading the branches: the start's
    // clean-up of stored tokens must not wipe the session made meanwhile.
    void signInDuringTheStartIsKept()
    {
        // Slows down the branch list and with it the start, so the sign-in below begins while
        // isInitializing() still holds.
        sandbox::delayRoute("GET", QStringLiteral("/api/branches"), 300);
        auto s = start(Json::object(), false);
        AuthProvider &auth = *s->auth;
        QVERIFY(auth.isInitializing());
        runTask(auth.login(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala")));
        // The start is over as well when the sign-in returns, so its removal of stored tokens can
        // no longer come afterwards and spoil the checks below.
        QVERIFY(!auth.isInitializing());
        QVERIFY(auth.hasToken());
        QVERIFY(s->api->token());
        QCOMPARE(auth.user().value(QStringLiteral("username")).toString(), QStringLiteral("thungan.lan"));
        // Asks the server too: a token kept here but signed out there would leave the cashier with
        // a session that fails at the next request.
        QVERIFY(tokenAccepted(*s->api->token()));
    }

    // A sign-in over a session replaces its token: the server forgets the old one.
    void aReplacedTokenIsSignedOut()
    {
        auto s = start();
        AuthProvider &auth = *s->auth;
        s->signIn(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala"));
        // A copy, because the provider replaces its token in the next sign-in.
        const QString cashier = *auth.token();
        sandbox::clearRequests();
        s->signIn(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala"));
        const QString manager = *auth.token();
        QVERIFY(manager != cashier);
        // The old token's sign-out may reach the server after the new sign-in has returned, so the
        // check waits for it. The comparison with a list of one also shows that the new token was
        // not signed out.
        QTRY_COMPARE(signedOutTokens(), QStringList{cashier});
        QVERIFY(!tokenAccepted(cashier));
        QVERIFY(tokenAccepted(manager));
        QCOMPARE(s->api->token(), std::optional<QString>(manager));
    }

    // The rows differ in what the account brings along: a PIN that must be changed, the role, the
    // language and the number of modules open to it.
    void signIn_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("branch");
        QTest::addColumn<bool>("mustChangePin");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("modules");
        QTest::newRow("default administrator PIN") << "admin" << "1234" << "sala" << true << "owner" << "vi" << 15;
        // The modules the cashier's rights open: the selling ones, the guests' page, contacts, expenses,
        // invoices and the printers.
        QTest::newRow("cashier") << "thungan.lan" << "1357" << "sala" << false << "cashier" << "vi" << 7;
        QTest::newRow("English cashier of a branch with fewer modules")
            << "thungan.vy" << "5173" << "q1" << false << "cashier" << "en" << 5; // its list, less retail and kds switched off
    }
    // Follows one sign-in through everything it feeds: API client, preferences, system log, socket
    // role, print tracking, updates and the hardware agent. Something newly added to the sign-in
    // belongs here, and its undoing in signInFailure_leavesNoSession.
    void signIn()
    {
        QFETCH(QString, user);
        QFETCH(QString, pin);
        QFETCH(QString, branch);
        QFETCH(bool, mustChangePin);
        QFETCH(QString, role);
        QFETCH(QString, language);
        QFETCH(int, modules);
        auto s = start();
        AuthProvider &auth = *s->auth;
        // Drops the requests of the start, so those found below come from the sign-in.
        sandbox::clearRequests();
        s->signIn(user, pin, branch);

        QVERIFY(auth.hasToken());
        QCOMPARE(s->api->token(), auth.token());
        QCOMPARE(s->api->branchId(), std::optional<QString>(branch));
        QCOMPARE(auth.branchId(), branch);
        QCOMPARE(auth.currentUser()->username, user);
        QCOMPARE(auth.currentUser()->role, role);
        QCOMPARE(auth.user().value(QStringLiteral("role")).toString(), role);
        QCOMPARE(auth.mustChangePin(), mustChangePin);
        QCOMPARE(auth.language(), language);
        QCOMPARE(L10n::locale(), language);
        QCOMPARE(auth.enabledModules().size(), modules);
        QVERIFY(!auth.isLoading());

        const Json body = lastRequest("/api/login")["json"];
        JCOMPARE(body, (Json{{"username", sstr(user)}, {"pin", sstr(pin)}, {"branch_id", sstr(branch)}}));
        // The modules are asked for under the branch just signed in to, not the one selected
        // before. The row for the other branch would show the difference.
        QCOMPARE(qstr(lastRequest("/api/modules")["headers"].value("x-branch-id", "")), branch);

        // Kept: branch and language; never the token.
        QCOMPARE(s->pref(originKey(QStringLiteral("branch_id"))), branch);
        QCOMPARE(s->pref(QStringLiteral("app_lang")), language);
        QVERIFY(!s->anyTokenStored());

        QCOMPARE(SystemLog::username, std::optional<QString>(user));
        QCOMPARE(SystemLog::userId, std::optional<QString>(auth.currentUser()->id));
        QCOMPARE(SystemLog::branchId, std::optional<QString>(branch));
        QCOMPARE(SystemLog::branchName, std::optional<QString>(auth.selectedBranch().name));
        QCOMPARE(s->socket->role(), role);
        // One cancellation even in the row where the sign-in also changes the branch: the two
        // reasons do not add up.
        QCOMPARE(s->printTracking.cancels, 1);
        QCOMPARE(s->updates.flushes, 1);

        // Signing in starts one agent process, which gets the server, the branch and the user's
        // own credentials through its environment.
        QCOMPARE(s->agentProcess->environments.size(), 1);
        const QStringList env = s->agentProcess->environments.first();
        QCOMPARE(FakeAgentProcess::valueOf(env, QStringLiteral("BRANCH_ID")), branch);
        QCOMPARE(FakeAgentProcess::valueOf(env, QStringLiteral("CENTRAL_URL")), server());
        QCOMPARE(FakeAgentProcess::valueOf(env, QStringLiteral("AGENT_USERNAME")), user);
        QCOMPARE(FakeAgentProcess::valueOf(env, QStringLiteral("AGENT_PIN")), pin);
    }

    void forcedPinChange()
    {
        auto s = start();
        AuthProvider &auth = *s->auth;
        s->signIn(QStringLiteral("admin"), QStringLiteral("1234"), QStringLiteral("sala"));
        QVERIFY(auth.mustChangePin());
        // The server refuses a wrong current PIN, and the demand for a change must outlast that
        // refusal.
        QVERIFY_THROWS_EXCEPTION(ApiException, runTask(auth.changeOwnPin(QStringLiteral("0000"), QStringLiteral("9753"))));
        QVERIFY(auth.mustChangePin());
        // Set up after the refused attempt, so the single notification counted below belongs to
        // the successful change.
        QSignalSpy changed(&auth, &AuthProvider::changed);
        runTask(auth.changeOwnPin(QStringLiteral("1234"), QStringLiteral("9753")));
        QVERIFY(!auth.mustChangePin());
        QCOMPARE(changed.count(), 1);
        JCOMPARE(lastRequest("/api/me/pin")["json"], (Json{{"current_pin", "1234"}, {"new_pin", "9753"}}));
    }

    void signIn_topLevelPerms_data()
    {
        QTest::addColumn<Json>("perms");
        QTest::addColumn<QStringList>("expected");
        // Permissions can come inside the user and again at the top of the reply. A list at the
        // top wins, even an empty one, which takes every permission away; a value that is no list
        // is ignored and the user's "pos.sell" stays.
        QTest::newRow("a list replaces the user's") << Json::array({"refund", "void"}) << QStringList{"refund", "void"};
        QTest::newRow("an empty list too") << Json::array() << QStringList{};
        QTest::newRow("anything else leaves them") << Json("refund") << QStringList{"pos.sell"};
    }
    void signIn_topLevelPerms()
    {
        QFETCH(Json, perms);
        QFETCH(QStringList, expected);
        auto s = start();
        // A real session, so the module load that follows is answered.
        const Json real = sandbox::request("POST", "/api/login", {{"username", "thungan.lan"}, {"pin", "1357"}, {"branch_id", "sala"}}).json;
        // A made-up reply around a genuine token. The role is cashier because an owner passes
        // hasPermission() whatever the list says, which would hide the difference between the
        // rows.
        Json reply = {{"token", real["token"]},
                      {"user", {{"id", "u-thungan"}, {"username", "thungan.lan"}, {"role", "cashier"}, {"perms", Json::array({"pos.sell"})}}},
                      {"perms", perms}};
        sandbox::script({{"method", "POST"}, {"path", "/api/login"}, {"status", 200}, {"body", reply}});
        s->signIn(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala"));
        QCOMPARE(s->auth->currentUser()->perms, expected);
        QCOMPARE(s->auth->hasPermission(QStringLiteral("refund")), expected.contains(QStringLiteral("refund")));
    }

    // Three points of failure: before a token exists, after the token but before the modules, and
    // while the result is being stored. The later the failure, the more there is to roll back.
    void signInFailure_leavesNoSession_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QString>("failure"); // "", "modules" or "disk"
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong PIN") << "thungan.lan" << "0000" << "sala" << "" << "Sai mã PIN";
        QTest::newRow("module load fails after the token")
            << "thungan.vy" << "5173" << "q1" << "modules" << "Không tải được mô-đun";
        QTest::newRow("preferences cannot be written") << "thungan.vy" << "5173" << "q1" << "disk" << "";
    }
    void signInFailure_leavesNoSession()
    {
        QFETCH(QString, user);
        QFETCH(QString, pin);
        QFETCH(QString, branch);
        QFETCH(QString, failure);
        QFETCH(QString, message);
        auto s = start();
        AuthProvider &auth = *s->auth;
        // Taken after the start has been written, so any difference later on comes from the failed
        // sign-in.
        const Json before = s->prefs();
        if (failure == QLatin1String("modules"))
            sandbox::script({{"method", "GET"}, {"path", "/api/modules"}, {"status", 500}, {"body", {{"error", sstr(message)}}}});
        // A folder where the file's next version would be written: the disk refuses every change.
        if (failure == QLatin1String("disk"))
            QVERIFY(QDir().mkpath(s->store->file() + QStringLiteral(".tmp")));

        bool thrown = false;
        try {
            s->signIn(user, pin, branch);
        } catch (const ApiException &e) {
            thrown = true;
            QCOMPARE(e.message, message);
        } catch (const LocalStoreError &) {
            // A store error counts only in the row that provokes one. In the other rows thrown
            // stays false and the check below fails.
            thrown = failure == QLatin1String("disk");
        }
        QVERIFY(thrown);

        QVERIFY(!auth.hasToken());
        QVERIFY(!auth.hasUser());
        QVERIFY(!s->api->token());
        QVERIFY(!auth.mustChangePin());
        QVERIFY(!auth.isLoading());
        // Two of the rows use an account whose language is English, so this shows that the
        // language is rolled back or was not yet applied.
        QCOMPARE(auth.language(), QStringLiteral("vi"));
        QCOMPARE(L10n::locale(), QStringLiteral("vi"));
        QCOMPARE(SystemLog::username, std::optional<QString>(QString()));
        QCOMPARE(s->socket->role(), QString());
        // The steps that need a finished sign-in, the flush of updates and the start of the agent,
        // must not have begun.
        QCOMPARE(s->updates.flushes, 0);
        QVERIFY(s->agentProcess->environments.isEmpty());
        if (failure != QLatin1String("disk"))
            JCOMPARE(s->prefs(), before);
        // The token the server issued before the failure is signed out there.
        if (failure.isEmpty()) {
            // With a wrong PIN the server issued no token, so there is nothing to sign out.
            QCOMPARE(countRequests(QStringLiteral("POST"), QStringLiteral("/api/logout")), 0);
        } else {
            // The provider has already forgotten the token. The module request carried it, so it
            // is read from that request's headers.
            const QString issued = qstr(lastRequest("/api/modules")["headers"].value("x-auth-token", ""));
            QVERIFY(!issued.isEmpty());
            QTRY_COMPARE(signedOutTokens(), QStringList{issued});
            QVERIFY(!tokenAccepted(issued));
        }
    }

    void agentFollowsSignIns()
    {
        auto s = start();
        s->signIn(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala"));
        // Signing out leaves the agent running. The next user on the same branch finds it there,
        // which is why the log holds a single start after two sign-ins.
        runTask(s->auth->logout(true));
        s->signIn(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala"));
        QCOMPARE(*s->agentProcess->log, QStringList{QStringLiteral("start:100")});
        s->signIn(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("q1"));
        // Another branch needs an agent of its own: the old process is ended, a pause follows and
        // a new one starts. With the first start that makes four entries, and the last may come
        // after the sign-in has returned.
        QTRY_COMPARE(s->agentProcess->log->size(), 4);
        QCOMPARE(*s->agentProcess->log, (QStringList{"start:100", "end:100", "wait:900", "start:101"}));
        QCOMPARE(FakeAgentProcess::valueOf(s->agentProcess->environments.last(), QStringLiteral("BRANCH_ID")),
                 QStringLiteral("q1"));
        // An empty PIN (a sign-in the server accepted all the same) starts nothing, not even on
        // another branch.
        const Json real = sandbox::request("POST", "/api/login", {{"username", "thungan.lan"}, {"pin", "1357"}, {"branch_id", "sala"}}).json;
        QVERIFY(real["token"].is_string());
        // The sandbox would refuse an empty PIN, so its acceptance is scripted, with a genuine
        // token for the requests that follow.
        sandbox::script({{"method", "POST"}, {"path", "/api/login"}, {"status", 200},
                         {"body", {{"token", real["token"]}, {"user", {{"id", "u-thungan"}, {"username", "thungan.lan"}}}}}});
        s->signIn(QStringLiteral("thungan.lan"), QString(), QStringLiteral("sala"));
        QVERIFY(s->auth->hasToken());
        QCOMPARE(s->agentProcess->log->size(), 4);
        // The agent stays with the branch it was started for although the session is now on
        // another: without a PIN there are no credentials to start a new one.
        QCOMPARE(s->agent->startedBranch(), std::optional<QString>(QStringLiteral("q1")));
    }

    // ---- sign-out ----

    void signOut_data()
    {
        QTest::addColumn<bool>("keepBranch");
        QTest::addColumn<bool>("serverFails");
        QTest::newRow("back to branch selection") << false << false;
        QTest::newRow("back to the login gate of the branch") << true << false;
        QTest::newRow("the server refuses: signed out all the same") << true << true;
    }
    void signOut()
    {
        QFETCH(bool, keepBranch);
        QFETCH(bool, serverFails);
        auto s = start();
        AuthProvider &auth = *s->auth;
        // This account brings a PIN that must be changed and a branch other than the default, so
        // the checks on what outlasts the sign-out can tell kept values from initial ones.
        s->signIn(QStringLiteral("admin"), QStringLiteral("1234"), QStringLiteral("q1"));
        const QString token = *auth.token();
        // Plants tokens under the plain and the origin's key, which a sign-in itself does not
        // write, to show that signing out removes both.
        runTask(s->store->setString(QStringLiteral("auth_token"), QStringLiteral("left-over")));
        runTask(s->store->setString(originKey(QStringLiteral("auth_token")), QStringLiteral("left-over")));
        SocketService::Listener screen = [](const QString &, const Json &) {};
        // Added without a scope, as a screen would do it. The count taken next includes it
        // together with the session's own listener.
        s->socket->addListener(screen);
        const int listeners = s->socket->listenerCount();
        if (serverFails)
            sandbox::script({{"method", "POST"}, {"path", "/api/logout"}, {"status", 500}, {"body", {{"error", "x"}}}});
        sandbox::clearRequests();

        runTask(auth.logout(keepBranch));
        QVERIFY(!auth.hasToken());
        QVERIFY(!auth.hasUser());
        QVERIFY(!s->api->token());
        QCOMPARE(auth.keepBranch(), keepBranch);
        QVERIFY(!auth.isLoading());
        // What the next sign-in on this machine starts from stays.
        QCOMPARE(auth.branchId(), QStringLiteral("q1"));
        QCOMPARE(auth.enabledModules().size(), 7);
        QVERIFY(auth.mustChangePin());
        QCOMPARE(auth.branches().size(), 2);

        const Json logout = lastRequest("/api/logout");
        // The token is gone from the provider and the API client, yet the sign-out request must
        // still carry it, or the server could not tell which session to end.
        QCOMPARE(qstr(logout["headers"].value("x-auth-token", "")), token);
        QVERIFY(!s->anyTokenStored());
        QCOMPARE(SystemLog::username, std::optional<QString>(QString()));
        QCOMPARE(SystemLog::branchId, std::optional<QString>(QStringLiteral("q1")));
        QCOMPARE(s->socket->role(), QString());
        // The screens' listeners went with the connection; the session's own stays.
        QCOMPARE(s->socket->listenerCount(), listeners - 1);
        // One cancellation from the sign-in, which also changed the branch, and one from the
        // sign-out.
        QCOMPARE(s->printTracking.cancels, 2);
    }

    // ---- server ----

    void serverAddressRefused_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("message");
        const QString invalid = QStringLiteral("Địa chỉ máy chủ không hợp lệ");
        const QString clear = QStringLiteral("Máy chủ trên Internet phải dùng https://");
        // The first four rows cannot be read as a server address and share one message. The last
        // two are well formed but would send PINs unencrypted over the Internet, and they get a
        // message that says so.
        QTest::newRow("another scheme") << "ftp://pos.example" << invalid;
        QTest::newRow("no host") << "https://:8443" << invalid;
        QTest::newRow("blank host with a port") << "http://:8080" << invalid;
        QTest::newRow("blank inside the host") << "https://pos example.com" << invalid;
        QTest::newRow("plain http to a public name") << "http://pos.example.com" << clear;
        QTest::newRow("plain http to a public address") << "http://8.8.8.8:3000" << clear;
    }
    void serverAddressRefused()
    {
        QFETCH(QString, address);
        QFETCH(QString, message);
        auto s = start();
        AuthProvider &auth = *s->auth;
        // Signed in first, so the test also shows that a refused address costs the user nothing:
        // session, file and server stay, and no change is announced.
        s->signIn(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala"));
        const Json before = s->prefs();
        QSignalSpy changed(&auth, &AuthProvider::changed);
        bool thrown = false;
        try {
            runTask(auth.updateServerUrl(address));
        } catch (const ServerAddressError &e) {
            thrown = true;
            QCOMPARE(e.message, message);
        }
        QVERIFY(thrown);
        QCOMPARE(auth.serverUrl(), server());
        QCOMPARE(s->api->baseUrl(), server());
        QVERIFY(auth.hasToken());
        QCOMPARE(changed.count(), 0);
        JCOMPARE(s->prefs(), before);
        // The refusal comes before the updater is asked to prepare, so there is nothing to take
        // back.
        QVERIFY(s->updates.prepares.isEmpty());
    }

    // A branch belongs to its origin. Moving to another server takes up the branch stored for that
    // one, or the default when there is none.
    void serverOfAnotherOrigin_dropsSession_data()
    {
        QTest::addColumn<QString>("storedBranch");
        QTest::addColumn<QString>("branch");
        QTest::newRow("branch kept for that origin") << "q1" << "q1";
        QTest::newRow("none kept: the default") << "" << "sala";
    }
    void serverOfAnotherOrigin_dropsSession()
    {
        QFETCH(QString, storedBranch);
        QFETCH(QString, branch);
        auto s = start();
        AuthProvider &auth = *s->auth;
        // The same sandbox under another name is another origin.
        const QString other = QString(server()).replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
        if (!storedBranch.isEmpty())
            runTask(s->store->setString(TenantScope::tenantKey(TenantScope::originOf(other), QStringLiteral("branch_id")),
                                        storedBranch));
        // Leaves the old server on a branch that is not the default. In the row without a stored
        // branch the result must still be the default, so the old server's branch is not carried
        // over.
        runTask(auth.selectBranch(QStringLiteral("q1")));
        // Sets the flag that keeps the user at the branch's login, so its being false after the
        // move means something.
        auth.confirmBranch();
        s->signIn(QStringLiteral("admin"), QStringLiteral("1234"), QStringLiteral("q1"));
        sandbox::clearRequests();
        // Selecting the branch and signing in have already cancelled tracking, so the move is
        // measured as a difference.
        const int cancels = s->printTracking.cancels;

        runTask(auth.updateServerUrl(other));
        QCOMPARE(auth.serverUrl(), other);
        QCOMPARE(s->api->baseUrl(), other);
        QVERIFY(!auth.hasToken());
        QVERIFY(!auth.hasUser());
        QVERIFY(!s->api->token());
        QVERIFY(!auth.keepBranch());
        QVERIFY(!auth.mustChangePin());
        QVERIFY(auth.loginUsers().isEmpty());
        QVERIFY(auth.enabledModules().isEmpty());
        QCOMPARE(auth.branches().size(), 2); // loaded again from the new server
        QCOMPARE(auth.branchId(), branch);
        QCOMPARE(s->api->branchId(), std::optional<QString>(branch));
        // The new address is stored under the key made from the build's default server, the place
        // where the next start will look for it.
        QCOMPARE(s->pref(TenantScope::serverUrlKey(server())), other);
        // The updater hears both addresses once, the old one first, and is notified once after the
        // change.
        QCOMPARE(s->updates.prepares, QStringList{server() + QStringLiteral(" -> ") + other});
        QCOMPARE(s->updates.notifies, 1);
        QCOMPARE(s->printTracking.cancels, cancels + 1);
        QCOMPARE(s->socket->role(), QString());
        QCOMPARE(SystemLog::username, std::optional<QString>(QString()));
        // The old server is not told.
        QCOMPARE(countRequests("POST", "/api/logout"), 0);
    }

    void serverOfSameOrigin_keepsSession()
    {
        auto s = start();
        AuthProvider &auth = *s->auth;
        s->signIn(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala"));
        // Only the path differs, so scheme, host and port are the same and the session's token
        // stays valid. The slash at the end is dropped when the address is taken over.
        const QString next = server() + QStringLiteral("/v2/");
        runTask(auth.updateServerUrl(next));
        QCOMPARE(auth.serverUrl(), server() + QStringLiteral("/v2"));
        QCOMPARE(s->api->baseUrl(), auth.serverUrl());
        QVERIFY(auth.hasToken());
        QVERIFY(auth.hasUser());
        QCOMPARE(auth.enabledModules().size(), 7);
        QCOMPARE(s->pref(TenantScope::serverUrlKey(server())), auth.serverUrl());
        // The updater is concerned with origins alone, so a new path neither prepares nor notifies
        // it.
        QVERIFY(s->updates.prepares.isEmpty());
        QCOMPARE(s->updates.notifies, 0);
    }

    // ---- language ----

    void language()
    {
        auto s = start();
        AuthProvider &auth = *s->auth;
        s->signIn(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala"));
        // Kept to compare with later, because the scripted reply below offers "*" as the
        // permissions.
        const QStringList perms = auth.currentUser()->perms;
        QSignalSpy changed(&auth, &AuthProvider::changed);
        sandbox::clearRequests();

        // "fr" is Vietnamese here: nothing to send.
        runTask(auth.updateMyLanguageNow(QStringLiteral("fr")));
        QCOMPARE(countRequests("POST", "/api/me/lang"), 0);
        QCOMPARE(changed.count(), 0);

        sandbox::script({{"method", "POST"}, {"path", "/api/me/lang"}, {"status", 500}, {"body", {{"error", "x"}}}});
        QVERIFY_THROWS_EXCEPTION(ApiException, runTask(auth.updateMyLanguageNow(QStringLiteral("en"))));
        // The language changes only once the server has agreed, so after a failure there is
        // nothing to undo.
        QCOMPARE(auth.language(), QStringLiteral("vi"));

        // The reply's permissions are not taken; the session's stay.
        sandbox::script({{"method", "POST"}, {"path", "/api/me/lang"}, {"status", 200},
                         {"body", {{"id", "u-thungan"}, {"username", "thungan.lan"}, {"role", "cashier"},
                                   {"lang", "en"}, {"perms", Json::array({"*"})}}}});
        runTask(auth.updateMyLanguageNow(QStringLiteral("en")));
        JCOMPARE(lastRequest("/api/me/lang")["json"], (Json{{"lang", "en"}}));
        QCOMPARE(auth.language(), QStringLiteral("en"));
        QCOMPARE(L10n::locale(), QStringLiteral("en"));
        QCOMPARE(auth.currentUser()->lang, QStringLiteral("en"));
        QCOMPARE(auth.currentUser()->perms, perms);
        QCOMPARE(changed.count(), 1);
        // Stored at the next sign-in, not now.
        QCOMPARE(s->pref(QStringLiteral("app_lang")), QStringLiteral("vi"));

        // Used when an account has been edited elsewhere in the application: another user's id
        // changes nothing, the own one takes the new language over at once.
        auth.syncOwnLanguageIfSelf(QStringLiteral("u-other"), QStringLiteral("zh"));
        QCOMPARE(auth.language(), QStringLiteral("en"));
        auth.syncOwnLanguageIfSelf(auth.currentUser()->id, QStringLiteral("zh"));
        QCOMPARE(auth.language(), QStringLiteral("zh"));
        QCOMPARE(changed.count(), 2);
        // The two requests are the refused one and the accepted one. The "fr" call and both syncs
        // sent none.
        QCOMPARE(countRequests("POST", "/api/me/lang"), 2);
    }

    // ---- permissions and modules ----

    void hasPermission_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("perms");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("allowed");
        // An empty key means that no permission is needed, so it is allowed even with nobody
        // signed in. Otherwise the owner's role or a "*" opens everything, and after that the list
        // decides.
        QTest::newRow("empty key, nobody signed in") << false << "" << QStringList{} << "" << true;
        QTest::newRow("any key, nobody signed in") << false << "" << QStringList{} << "refund" << false;
        QTest::newRow("owner") << true << "owner" << QStringList{} << "refund" << true;
        QTest::newRow("star") << true << "cashier" << QStringList{"*"} << "refund" << true;
        QTest::newRow("held") << true << "cashier" << QStringList{"pos.sell", "refund"} << "refund" << true;
        QTest::newRow("not held") << true << "cashier" << QStringList{"pos.sell"} << "refund" << false;
        QTest::newRow("empty key, signed in") << true << "waiter" << QStringList{} << "" << true;
    }
    void hasPermission()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, role);
        QFETCH(QStringList, perms);
        QFETCH(QString, key);
        QFETCH(bool, allowed);
        auto s = start();
        if (signedIn)
            s->auth->_setSession(QStringLiteral("tok"),
                                 {{QStringLiteral("id"), QStringLiteral("u1")}, {QStringLiteral("role"), role},
                                  {QStringLiteral("perms"), perms}},
                                 false);
        QCOMPARE(s->auth->hasPermission(key), allowed);
    }

    void moduleEnabled()
    {
        auto s = start();
        AuthProvider &auth = *s->auth;
        QVERIFY(auth.enabledModules().isEmpty());
        // An empty module set means "not known yet" and hides nothing. Once a sign-in has brought
        // a list, a module missing from it is off.
        QVERIFY(auth.moduleEnabled(QStringLiteral("warehouse")));
        s->signIn(QStringLiteral("thungan.vy"), QStringLiteral("5173"), QStringLiteral("q1"));
        QVERIFY(auth.moduleEnabled(QStringLiteral("pos")));
        QVERIFY(!auth.moduleEnabled(QStringLiteral("warehouse")));
    }

    // ---- real-time reload of the module set ----

    void settingsUpdated_data()
    {
        QTest::addColumn<Json>("payload");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("sales modules among the keys") << Json{{"keys", Json::array({"printer", "sales_modules"})}} << true;
        QTest::newRow("other keys only") << Json{{"keys", Json::array({"printer"})}} << false;
        // Without a usable list of keys the session cannot tell what changed, so it reloads to be
        // sure. Only a list that has entries, none of them the sales modules, lets it skip the
        // reload.
        QTest::newRow("no keys") << Json::object() << true;
        QTest::newRow("an empty key list") << Json{{"keys", Json::array()}} << true;
        QTest::newRow("keys that are no list") << Json{{"keys", "printer"}} << true;
    }
    void settingsUpdated()
    {
        QFETCH(Json, payload);
        QFETCH(bool, reloads);
        auto s = start();
        AuthProvider &auth = *s->auth;
        s->signIn(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala"));
        s->connectSocket();
        QSignalSpy changed(&auth, &AuthProvider::changed);
        // The sign-in has loaded the modules once already. Clearing the log leaves just the loads
        // that the events cause.
        sandbox::clearRequests();

        sandbox::emitEvent({{"event", "settings:updated"}, {"payload", payload}});
        // A second event that reloads in any case marks the end of the first one's effects.
        sandbox::emitEvent({{"event", "settings:updated"}, {"payload", kSalesModules}});
        // Each reload announces one change: two when the first event counted, one when only the
        // marker did. A wrong extra reload would show in the request count below.
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), reloads ? 2 : 1, 5000);
        QCOMPARE(countRequests("GET", "/api/modules"), reloads ? 2 : 1);
    }

    void settingsUpdated_onlyWhileSignedIn_andAfterSignOut()
    {
        auto s = start();
        AuthProvider &auth = *s->auth;
        int heard = 0;
        // Shows that the event really arrived, so the missing module request afterwards means it
        // was ignored and not that it was late. The App scope marks it as a listener that does not
        // belong to a screen.
        s->socket->addListener([&heard](const QString &event, const Json &) {
            if (event == QLatin1String("settings:updated"))
                ++heard;
        }, SocketService::ListenerScope::App);
        // Signed out here; the connection stands on another device's session.
        const auto other = sandbox::request("POST", QStringLiteral("/api/login"),
                                            Json{{"username", "thungan.lan"}, {"pin", "1357"}, {"branch_id", "sala"}});
        QCOMPARE(other.status, 200);
        s->connectSocket(QString::fromStdString(other.json["token"].get<std::string>()));
        sandbox::clearRequests();
        sandbox::emitEvent({{"event", "settings:updated"}, {"payload", Json::object()}});
        QTRY_COMPARE_WITH_TIMEOUT(heard, 1, 5000);
        QCOMPARE(countRequests("GET", "/api/modules"), 0);

        // The second round begins after a sign-out, which removes the screens' listeners. It shows
        // that the session's own listener is still there and reloads again.
        for (int round = 0; round < 2; ++round) {
            s->signIn(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala"));
            s->connectSocket();
            Json modules = Json::object();
            modules["modules"] = Json::array({Json{{"key", "pos"}}});
            // Scripted after the sign-in, because the sign-in's own module request would otherwise
            // use up the reply. The single "pos" differs from the cashier's usual seven, so seeing
            // it proves the reload.
            sandbox::script({{"method", "GET"}, {"path", "/api/modules"}, {"status", 200}, {"body", modules}});
            sandbox::emitEvent({{"event", "settings:updated"}, {"payload", kSalesModules}});
            QTRY_COMPARE_WITH_TIMEOUT(keysOf(auth.enabledModules()), QStringList{QStringLiteral("pos")}, 5000);
            runTask(auth.logout(true));
        }
    }
};

// Nothing here draws or needs fonts, so the test runs on a QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(TestAuthProvider)
#include "tst_auth_provider.moc"
