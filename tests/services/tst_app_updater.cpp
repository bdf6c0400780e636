// ctest-label: integration
// The self-updater against the sandbox's manifest and installer: release scopes and their origins and
// channels, download address safety, the release decision, the check with its cache and its guard
// against a server switch, the desktop notice once per build, the installation (refusals, failures,
// the publisher signature, the exact installer start), the server-change clean-up, and the
// pending-update marker with its report after sign-in.
#include "app_defaults.h"
#include "app_flavor.h"
#include "platform/installer_launcher.h"
#include "platform/installer_verifier.h"
#include "services/api/auth_api.h"
#include "services/api/printing_api.h"
#include "services/api_service.h"
#include "services/app_notifier.h"
#include "services/app_updater.h"
#include "services/local_store.h"
#include "services/pending_update.h"
#include "services/system_log.h"
#include "services/tenant_scope.h"
#include "services/update_offer.h"
#include "support/json_metatype.h"
#include "support/recording_notices.h"
#include "support/run_task.h"
#include "support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest/QTest>

#include <openssl/evp.h>
#include <openssl/pem.h>

using namespace std::chrono_literals;

namespace {

// Records what it was asked to start, and what the file and its folder were at that moment.
struct FakeLauncher : InstallerLauncher
{
    // This list and the next three grow together, one entry per start, so the same index in each
    // belongs to the same start.
    QStringList programs;
    QList<QStringList> arguments;
    QList<QByteArray> startedBytes;
    QList<QFile::Permissions> folderPermissions;
    // Exit codes asked for. The process is not ended, so a test can go on checking after a
    // successful installation.
    QList<int> exits;
    // Set to false to play an installer that does not start. The attempt is still recorded, so
    // programs is not empty in that case.
    bool starts = true;
    bool startDetached(const QString &program, const QStringList &args) override
    {
        programs << program;
        arguments << args;
        QFile file(program);
        // Read at the moment of the start, because these are the bytes that would run; a look at
        // the file afterwards could not tell. An unreadable file gives an empty entry.
        startedBytes << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        folderPermissions << QFileInfo(QFileInfo(program).absolutePath()).permissions();
        return starts;
    }
    void quitApplication(int exitCode) override { exits << exitCode; }
};

// An Ed25519 key pair made for the test run.
struct TestPublisher
{
    // Generated by the member initialiser, so each TestPublisher object has a key of its own. A
    // temporary TestPublisher() therefore serves as a different signer.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free};

    // Returns the raw 32-byte key in Base64, 44 characters without any PEM or DER wrapping, the
    // form in which the tests hand it to DetachedSignatureVerifier.
    QByteArray publicKeyBase64() const
    {
        unsigned char raw[32];
        // Goes in as the room in raw and comes back as the number of bytes written.
        size_t len = sizeof raw;
        EVP_PKEY_get_raw_public_key(key.get(), raw, &len);
        return QByteArray(reinterpret_cast<const char *>(raw), int(len)).toBase64();
    }
    QByteArray privateKeyPem() const
    {
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
        // No cipher and no passphrase: the PEM text is unencrypted, so the sandbox can load it as
        // it is.
        PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
        char *data = nullptr;
        const long size = BIO_get_mem_data(bio.get(), &data);
        // BIO_get_mem_data only points into the BIO's own buffer, so the bytes are copied before
        // bio is freed on return.
        return QByteArray(data, int(size));
    }
    // The signature the publisher publishes for an installer of a build.
    QByteArray signInstaller(int build, const QByteArray &installer) const
    {
        // The signed statement covers the build number together with the installer. That is why an
        // installer signed as build 195 does not pass when it is offered as 197.
        return sign(DetachedSignatureVerifier::signedStatement(build, installer));
    }
    QByteArray sign(const QByteArray &data) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        // The digest argument has to be null for Ed25519, which does its own hashing. It also
        // needs all the data in a single EVP_DigestSign call and yields 64 bytes.
        EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get());
        unsigned char sig[64];
        size_t len = sizeof sig;
        EVP_DigestSign(ctx.get(), sig, &len, reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()));
        return QByteArray(reinterpret_cast<const char *>(sig), int(len));
    }
};

// Sets the manifest the sandbox serves from now on. Without a url the sandbox fills in its own
// path, for example /downloads/tillora-update-197.exe for build 197.
void publish(int build, bool available, bool mandatory, const QString &version, const QString &notes,
             const QString &url = {})
{
    Json body = Json::object();
    body["buildNumber"] = build;
    body["available"] = available;
    body["mandatory"] = mandatory;
    body["version"] = sstr(version);
    body["notes"] = sstr(notes);
    if (!url.isEmpty())
        body["url"] = sstr(url);
    // A failure here returns from this helper alone. The calling test runs on, though it is
    // already marked as failed.
    QCOMPARE(sandbox::request("POST", "/__sandbox/app-version", body).status, 200);
}

// Scripts a reply for one method and path. A status of 0, a null body or a delay of 0 is left out
// of the request to the sandbox; serverSwitchDuringCheck uses this to add a delay and nothing
// else.
void scriptReply(const char *method, const QString &path, int status, const Json &body, int delayMs = 0)
{
    Json spec = Json::object();
    spec["method"] = method;
    spec["path"] = sstr(path);
    if (status)
        spec["status"] = status;
    if (!body.is_null())
        spec["body"] = body;
    if (delayMs)
        spec["delay_ms"] = delayMs;
    sandbox::script(spec);
}

// Counts by exact path, whatever the method, so a request for the installer's .sig address is not
// counted as one for the installer.
int countRequestsTo(const QString &path)
{
    int n = 0;
    for (const Json &r : sandbox::requests())
        if (qstr(r["path"].get<std::string>()) == path)
            ++n;
    return n;
}

// The origin in the normalised spelling that an UpdateInfo carries, so the two can be compared as
// text.
QString sandboxOrigin() { return ReleaseScope::normalizedServerOrigin(sandbox::baseUrl()); }
// The same sandbox under another origin.
QString otherOriginOfSandbox()
{
    // A local copy, because replace() changes the string in place. Both names reach the same
    // server but give different origins, so one sandbox can play a server switch, provided its
    // address is spelled with 127.0.0.1.
    QString url = sandbox::baseUrl();
    return url.replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
}

} // namespace

// init() rebuilds the store, client, notifier, launcher, verifier and updater for each test row,
// while m_dir and m_publisher last for the whole run. The updater is given plain pointers to the
// store and the notifier, so it has to be replaced or reset before either of them goes.
class TestAppUpdater : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<LocalStore> m_store;
    std::unique_ptr<ApiService> m_api;
    std::shared_ptr<RecordingDesktopNotifications> m_desktop;
    std::unique_ptr<AppMessenger> m_messenger;
    std::unique_ptr<AppNotifier> m_notifier;
    std::shared_ptr<FakeLauncher> m_launcher;
    std::shared_ptr<InstallerVerifier> m_verifier;
    std::unique_ptr<AppUpdater> m_updater;
    // The pauses the updater asked for, in order. They are recorded instead of slept through.
    QList<std::chrono::milliseconds> m_waits;
    TestPublisher m_publisher;
    QString m_token;

    // Builds a new updater over the current store, notifier, verifier and launcher. Calling it
    // again within a test plays a restart: what the old updater held in memory is gone, while
    // stored settings and downloaded files remain. It must also be called after m_verifier is
    // replaced, since the updater keeps the one it was given.
    void makeUpdater()
    {
        AppUpdater::Deps deps;
        deps.store = m_store.get();
        deps.notifier = m_notifier.get();
        deps.verifier = m_verifier;
        deps.launcher = m_launcher;
        // Below the temporary directory, so no test writes into the user's real download folder.
        deps.downloadRoot = m_dir.filePath(QStringLiteral("tmp/tillora_update"));
        // Stands in for the timer: it notes the length and completes at once, so an installation
        // test does not wait.
        deps.wait = [this](std::chrono::milliseconds ms) -> QCoro::Task<> {
            m_waits << ms;
            co_return;
        };
        // Fixed, so that the wording of the desktop notice does not depend on the machine's
        // language.
        deps.localeName = [] { return QStringLiteral("vi_VN"); };
        m_updater = std::make_unique<AppUpdater>(std::move(deps));
    }

    std::optional<QString> pref(const QString &key) { return runTask(m_store->getString(key)); }
    QString cached(const QString &name)
    {
        // Reads a value of the sandbox's scope. An absent key gets a visible substitute text,
        // which keeps it apart from a stored empty one; a refused download address, for example,
        // is cached as empty.
        return pref(ReleaseScope::forServer(sandbox::baseUrl()).storageKey(name)).value_or(QStringLiteral("<none>"));
    }
    // Rebuilds the path where the updater puts its download: the root, a folder named after the
    // scope, then a fixed file name. The scope is that of the sandbox's own address, even when
    // m_api has been switched to another.
    QString installerFile() const
    {
        return m_dir.filePath(QStringLiteral("tmp/tillora_update/")
                              + AppUpdater::_safeScopeDirectory(ReleaseScope::forServer(sandbox::baseUrl()).key())
                              + QStringLiteral("/tillora-update.exe"));
    }
    UpdateInfo offer197()
    {
        publish(197, true, false, QStringLiteral("1.9.7"), QStringLiteral("Sửa lỗi in"));
        const auto info = runTask(m_updater->checkForUpdate(*m_api));
        // The function returns a value, so it cannot leave through QVERIFY's plain return. Without
        // an offer the whole run is aborted.
        if (!info)
            qFatal("no offer for 197");
        return *info;
    }
    // Fetches the installer directly, past the updater, to have the genuine bytes for signing and
    // comparing. The request goes to the same sandbox and may have to be cleared before requests
    // are counted.
    QByteArray sandboxInstaller(int build)
    {
        return sandbox::request("GET", QStringLiteral("/downloads/tillora-update-%1.exe").arg(build)).body;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        AppFlavor flavor = AppFlavor::desktop();
        // The running build that the checks, installations and reports below compare with: 197 is
        // newer, 195 older.
        flavor.buildNumber = 196;
        AppFlavor::setCurrent(flavor);
        // Appears in the pending-update marker, whose full text installStartsTheSignedInstaller
        // compares.
        SystemLog::deviceId = QStringLiteral("dev-7");
    }

    // Runs before each data row too, so a row starts with no settings, no downloads and no memory
    // of earlier notices. The order of the steps matters, as the objects refer to one another.
    void init()
    {
        sandbox::reset();
        // The last test's store writes what it still holds when it goes: before the file is removed.
        m_updater.reset();
        // Goes after the updater, which points to it.
        m_store.reset();
        QFile::remove(m_dir.filePath(QStringLiteral("prefs.json")));
        QDir(m_dir.filePath(QStringLiteral("tmp"))).removeRecursively();
        m_store = std::make_unique<LocalStore>(m_dir.filePath(QStringLiteral("prefs.json")));
        m_api = std::make_unique<ApiService>(sandbox::baseUrl(), QStringLiteral("sala"), std::nullopt);
        m_desktop = std::make_shared<RecordingDesktopNotifications>();
        // The assignment destroys the previous notifier, which is still attached to the previous
        // messenger. That has to happen before the next line replaces the messenger.
        m_notifier = std::make_unique<AppNotifier>(m_desktop);
        m_messenger = std::make_unique<AppMessenger>();
        m_notifier->setMessenger(m_messenger.get());
        m_launcher = std::make_shared<FakeLauncher>();
        m_verifier = std::make_shared<DetachedSignatureVerifier>(m_publisher.publicKeyBase64());
        m_waits.clear();
        // Tests that fix the time leave their function in this static member; the next test must
        // not inherit it.
        SystemLog::clock = nullptr;
        // Last, because it takes over pointers to the objects made above.
        makeUpdater();
    }

    // Different spellings of one server have to give one origin, since the origin is part of the
    // key for cache and downloads. The first row lowers the case and drops the default port 443
    // and the slash; the plain spelling gives the same result.
    void scopes_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("channel");
        QTest::newRow("upper case, 443, slash") << "HTTPS://Shop.Example.COM:443/" << "https://shop.example.com" << "custom";
        QTest::newRow("plain") << "https://shop.example.com" << "https://shop.example.com" << "custom";
        // A port other than the scheme's default stays, which makes this a different origin from
        // the row above.
        QTest::newRow("other port") << "https://shop.example.com:8443" << "https://shop.example.com:8443" << "custom";
        // A private address without a scheme becomes http with port 3000.
        QTest::newRow("private address") << "192.168.1.20" << "http://192.168.1.20:3000" << "custom";
        // The path /x/ is dropped as well; an origin is only scheme, host and port.
        QTest::newRow("http 80") << "http://Shop.example.com:80/x/" << "http://shop.example.com" << "custom";
        QTest::newRow("review in the host") << "https://pos-review.shop.example" << "https://pos-review.shop.example" << "review";
        QTest::newRow("production") << TilloraApiClient::productionBaseUrl()
                                    << TenantScope::originOf(TilloraApiClient::productionBaseUrl()) << "production";
        QTest::newRow("empty is the production server") << "" << TenantScope::originOf(TilloraApiClient::productionBaseUrl())
                                                        << "production";
        // Ties the default address of the build to the review channel: this row has to change
        // along with that default.
        QTest::newRow("the build's default") << TilloraDefaults::baseUrl() << TenantScope::originOf(TilloraDefaults::baseUrl())
                                             << "review";
    }
    void scopes()
    {
        QFETCH(QString, url);
        QFETCH(QString, origin);
        QFETCH(QString, channel);
        // The platform name comes with blanks and a capital on purpose; the key below ends in
        // plain "windows".
        const ReleaseScope scope = ReleaseScope::forServer(url, QStringLiteral(" Windows "));
        QCOMPARE(scope.serverOrigin, origin);
        QCOMPARE(scope.channel, channel);
        QCOMPARE(scope.key(), origin + QLatin1Char('|') + channel + QStringLiteral("|windows"));
        // The whole scope key sits inside the storage key, so equal names from two servers never
        // overwrite each other.
        QCOMPARE(scope.storageKey(QStringLiteral("version")), QStringLiteral("release::") + scope.key() + QStringLiteral("::version"));
    }

    // Two forms are accepted: a path that starts with exactly one slash, or a full address whose
    // normalised origin equals that of the scope. All rows are judged against the https address in
    // downloadUrlSafety().
    void downloadUrlSafety_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("safe");
        QTest::newRow("path") << "/downloads/tillora-update-197.exe" << true;
        QTest::newRow("path with blanks around") << "  /downloads/x.exe " << true;
        // Begins with a slash but is not a path: two slashes introduce a host name and take over
        // the current scheme.
        QTest::newRow("two slashes") << "//evil.example/x.exe" << false;
        QTest::newRow("relative") << "downloads/x.exe" << false;
        QTest::newRow("empty") << "  " << false;
        QTest::newRow("same origin") << "https://shop.example.com/dl/x.exe?sig=1" << true;
        // Passes because origins are compared after normalising, not as text.
        QTest::newRow("same origin, other spelling") << "HTTPS://SHOP.example.com:443/dl/x.exe" << true;
        QTest::newRow("plain http") << "http://shop.example.com/dl/x.exe" << false;
        QTest::newRow("other host") << "https://evil.example/dl/x.exe" << false;
        QTest::newRow("other port") << "https://shop.example.com:8443/dl/x.exe" << false;
        // Everything before the @ is user info; the host that would be contacted is the one after
        // it. A comparison by prefix would accept this address.
        QTest::newRow("user info") << "https://shop.example.com@evil.example/x.exe" << false;
        QTest::newRow("ftp") << "ftp://shop.example.com/x.exe" << false;
        QTest::newRow("file") << "file:///tmp/x.exe" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
    }
    void downloadUrlSafety()
    {
        QFETCH(QString, url);
        QFETCH(bool, safe);
        QCOMPARE(isDownloadUrlSafeForScope(url, ReleaseScope::forServer(QStringLiteral("https://shop.example.com"))), safe);
    }

    // The mandatory flag counts only together with a newer build: 195 with the flag set yields
    // neither an offer nor a forced one.
    void decision_data()
    {
        QTest::addColumn<int>("offered");
        QTest::addColumn<bool>("mandatoryFlag");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("mandatory");
        QTest::newRow("newer") << 197 << false << true << false;
        QTest::newRow("newer, mandatory") << 197 << true << true << true;
        QTest::newRow("same") << 196 << false << false << false;
        QTest::newRow("older, mandatory") << 195 << true << false << false;
    }
    void decision()
    {
        QFETCH(int, offered);
        QFETCH(bool, mandatoryFlag);
        QFETCH(bool, available);
        QFETCH(bool, mandatory);
        const ReleaseDecision d = evaluateRelease(196, offered, mandatoryFlag);
        QCOMPARE(d.available, available);
        QCOMPARE(d.mandatory, mandatory);
    }

    // The running build is 196.
    void check_data()
    {
        QTest::addColumn<int>("build");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("mandatory");
        QTest::addColumn<QString>("url"); // "" the sandbox's own path; "@" an absolute address on the sandbox
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("offeredMandatory");
        QTest::addColumn<QString>("cachedUrl"); // "@" the published one
        QTest::newRow("197") << 197 << true << false << "" << true << false << "@";
        QTest::newRow("197 mandatory") << 197 << true << true << "" << true << true << "@";
        // The manifest can withhold a build: 197 is newer than 196 and still not offered, yet its
        // data is cached like that of an offered one.
        QTest::newRow("197 not available") << 197 << false << false << "" << false << false << "@";
        QTest::newRow("196") << 196 << true << false << "" << false << false << "@";
        QTest::newRow("195 mandatory") << 195 << true << true << "" << false << false << "@";
        QTest::newRow("absolute on the server") << 197 << true << false << "@" << true << false << "@";
        // The foreign address blocks the offer and is stored as an empty text, so the cache never
        // holds an address that was turned down.
        QTest::newRow("on another server") << 197 << true << false << "https://evil.example/x.exe" << false << false << "";
        QTest::newRow("two slashes") << 197 << true << false << "//evil.example/x.exe" << false << false << "";
    }
    void check()
    {
        QFETCH(int, build);
        QFETCH(bool, available);
        QFETCH(bool, mandatory);
        QFETCH(QString, url);
        QFETCH(bool, offered);
        QFETCH(bool, offeredMandatory);
        QFETCH(QString, cachedUrl);
        // The sandbox's address is known only at run time, so the row carries a sign that is
        // replaced here.
        if (url == u"@")
            url = sandbox::baseUrl() + QStringLiteral("/downloads/tillora-update-%1.exe").arg(build);
        publish(build, available, mandatory, QStringLiteral("1.9.7"), QStringLiteral("Sửa lỗi in"), url);
        // Repeats the path the sandbox fills in when no url is published.
        const QString published = url.isEmpty() ? QStringLiteral("/downloads/tillora-update-%1.exe").arg(build) : url;

        const std::optional<UpdateInfo> info = runTask(m_updater->checkForUpdate(*m_api));
        QCOMPARE(info.has_value(), offered);
        if (info) {
            QCOMPARE(info->buildNumber, build);
            QCOMPARE(info->version, QStringLiteral("1.9.7"));
            QCOMPARE(info->notes, QStringLiteral("Sửa lỗi in"));
            // The offer carries the address just as published: a path stays a path and is not
            // resolved against the server.
            QCOMPARE(info->url, published);
            QCOMPARE(info->mandatory, offeredMandatory);
            QCOMPARE(info->scopeKey, ReleaseScope::forServer(sandbox::baseUrl()).key());
            QCOMPARE(info->serverOrigin, sandboxOrigin());
        }
        // The manifest as seen, whatever was decided.
        QTRY_COMPARE(cached(QStringLiteral("checked_at_utc")).endsWith(u'Z'), true);
        // These values are read without waiting. That counts on checked_at_utc, awaited just
        // above, not being written before them.
        QCOMPARE(cached(QStringLiteral("latest_build")), QString::number(build));
        // The flag of the manifest, not the decision: the mandatory build 195 is cached as true
        // although nothing is offered.
        QCOMPARE(cached(QStringLiteral("mandatory")), mandatory ? QStringLiteral("true") : QStringLiteral("false"));
        QCOMPARE(cached(QStringLiteral("version")), QStringLiteral("1.9.7"));
        QCOMPARE(cached(QStringLiteral("notes")), QStringLiteral("Sửa lỗi in"));
        QCOMPARE(cached(QStringLiteral("download_url")), cachedUrl == u"@" ? published : cachedUrl);
    }

    // Manifests the sandbox would never publish, scripted.
    void oddManifests_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<Json>("body");
        QTest::addColumn<int>("offeredBuild"); // 0: none
        QTest::newRow("a list") << 200 << Json::parse(R"([{"buildNumber":197,"available":true}])") << 0;
        QTest::newRow("build as text") << 200 << Json::parse(R"({"buildNumber":"197","available":true,"url":"/d/x.exe"})") << 0;
        QTest::newRow("build null") << 200 << Json::parse(R"({"buildNumber":null,"available":true,"url":"/d/x.exe"})") << 0;
        QTest::newRow("no build") << 200 << Json::parse(R"({"available":true,"url":"/d/x.exe"})") << 0;
        // A fractional number is cut, not rounded: 197.9 counts as 197. A number written as text,
        // in the rows above, is not converted at all.
        QTest::newRow("real build") << 200 << Json::parse(R"({"buildNumber":197.9,"available":true,"url":"/d/x.exe"})") << 197;
        // Only a JSON true counts as available; the text "true" does not.
        QTest::newRow("available as text") << 200 << Json::parse(R"({"buildNumber":197,"available":"true","url":"/d/x.exe"})") << 0;
        QTest::newRow("no url") << 200 << Json::parse(R"({"buildNumber":197,"available":true})") << 0;
        QTest::newRow("server error") << 500 << Json::parse(R"({"error":"boom"})") << 0;
    }
    void oddManifests()
    {
        QFETCH(int, status);
        QFETCH(Json, body);
        QFETCH(int, offeredBuild);
        scriptReply("GET", QStringLiteral("/api/app/version"), status, body);
        const auto info = runTask(m_updater->checkForUpdate(*m_api));
        // 0 stands for no offer, matching the column of expected builds.
        QCOMPARE(info ? info->buildNumber : 0, offeredBuild);
    }

    // The server is switched while the manifest is on its way: nothing is offered or stored.
    void serverSwitchDuringCheck()
    {
        publish(197, true, false, QStringLiteral("1.9.7"), QString());
        // Scripts a delay and nothing else. The 300 ms are the window in which the switch has to
        // happen.
        scriptReply("GET", QStringLiteral("/api/app/version"), 0, nullptr, 300);
        // The outer optional tells whether the check has finished, the inner one whether it made
        // an offer.
        std::optional<std::optional<UpdateInfo>> result;
        // Started without waiting: runTask would return only after the reply, too late to switch
        // the server in between.
        m_updater->checkForUpdate(*m_api).then([&result](std::optional<UpdateInfo> info) { result = info; });
        // The switch must come after the request has gone out and before the reply is in, so the
        // request has to show up in the sandbox's log first.
        QTRY_COMPARE_WITH_TIMEOUT(countRequestsTo(QStringLiteral("/api/app/version")), 1, 5000);
        m_api->setBaseUrl(otherOriginOfSandbox());
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 5000);
        QVERIFY(!result->has_value());
        // Looks at the scope the request was sent to. The reply did arrive, but it is not stored
        // under the old server either.
        QCOMPARE(cached(QStringLiteral("latest_build")), QStringLiteral("<none>"));
        QVERIFY(m_desktop->posts.isEmpty());
    }

    // One desktop notice per build and scope, also across a restart; again once a server switch has
    // cleared the scope.
    void noticeOncePerBuild()
    {
        publish(197, true, false, QStringLiteral("1.9.7"), QString());
        runTask(m_updater->checkForUpdate(*m_api));
        runTask(m_updater->checkForUpdate(*m_api));
        // Two checks, one notice. The post may follow shortly after a check has returned, hence
        // the wait.
        QTRY_COMPARE(m_desktop->posts.size(), 1);
        QCOMPARE(m_desktop->posts[0].first, QStringLiteral("Tillora POS"));
        QCOMPARE(m_desktop->posts[0].second,
                 QStringLiteral("Phần mềm hiện tại có bản cập nhật mới số \"1.9.7\", hãy vào app để cập nhật ngay lập tức."));
        QCOMPARE(cached(QStringLiteral("notified_build")), QStringLiteral("197"));

        makeUpdater(); // the next run
        runTask(m_updater->checkForUpdate(*m_api));
        // Lets pending events run, so that an unwanted notice would be counted by the next line
        // and not slip past it.
        QTest::qWait(0);
        QCOMPARE(m_desktop->posts.size(), 1);

        // The guard remembers the build, not just that a notice was given, so 198 is announced
        // once more.
        publish(198, true, false, QStringLiteral("1.9.8"), QString());
        runTask(m_updater->checkForUpdate(*m_api));
        QTRY_COMPARE(m_desktop->posts.size(), 2);

        // Clears the stored guard and the one in memory for the sandbox's scope. m_api still
        // points to the sandbox, so the next check finds 198 as if for the first time.
        runTask(m_updater->prepareForServerOriginChange(sandbox::baseUrl(), otherOriginOfSandbox()));
        QCOMPARE(cached(QStringLiteral("notified_build")), QStringLiteral("<none>"));
        runTask(m_updater->checkForUpdate(*m_api));
        QTRY_COMPARE(m_desktop->posts.size(), 3);
        QCOMPARE(m_messenger->serial(), 0); // desktop only: no banner
    }

    void noticeText_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("text");
        QTest::newRow("vi") << "vi_VN" << "1.9.7"
                            << "Phần mềm hiện tại có bản cập nhật mới số \"1.9.7\", hãy vào app để cập nhật ngay lập tức.";
        // Only the leading language part decides, in either case and without a region.
        QTest::newRow("VI") << "VI" << "1.9.7"
                            << "Phần mềm hiện tại có bản cập nhật mới số \"1.9.7\", hãy vào app để cập nhật ngay lập tức.";
        QTest::newRow("en") << "en_US" << "1.9.7" << "A new software update \"1.9.7\" is available. Open the app to update now.";
        // Without a version the build number takes its place in the text.
        QTest::newRow("no version") << "en_GB" << "" << "A new software update \"197\" is available. Open the app to update now.";
    }
    void noticeText()
    {
        QFETCH(QString, locale);
        QFETCH(QString, version);
        QFETCH(QString, text);
        AppUpdater::Deps deps;
        deps.localeName = [locale] { return locale; };
        // The other dependencies stay empty: composing the text needs nothing but the locale.
        AppUpdater updater(std::move(deps));
        UpdateInfo info;
        info.buildNumber = 197;
        info.version = version;
        QCOMPARE(updater.notificationBody(info), text);
    }

    // A newer build from the sandbox, signed there by the test's publisher key: stored in a folder only
    // this user can write (a looser one left behind is narrowed), checked, marker written, the
    // checked bytes started with exactly the installer switches, then the program ends after the pause.
    void installStartsTheSignedInstaller()
    {
        // With the private key the sandbox can sign the installers it serves. It answers with the
        // matching public key, and comparing that first separates a failed key exchange from a
        // fault in the updater.
        const Json handed = sandbox::request("POST", "/__sandbox/update-signing-key",
                                             Json{{"private_key_pem", m_publisher.privateKeyPem().toStdString()}}).json;
        QCOMPARE(qstr(handed["publisher_key"].get<std::string>()).toLatin1(), m_publisher.publicKeyBase64());
        const QString root = m_dir.filePath(QStringLiteral("tmp/tillora_update"));
        QVERIFY(QDir().mkpath(root));
        // Each hex digit holds the read, write and run rights of one class: owner, current user,
        // group and others. 0x7777 opens the folder to all of them, so the check further down
        // shows that the updater narrowed it.
        QVERIFY(QFile::setPermissions(root, QFile::Permissions::fromInt(0x7777)));
        const UpdateInfo info = offer197();
        const QByteArray bytes = sandboxInstaller(197);
        // Windows programs begin with these two letters; an error page in place of the installer
        // would be noticed here.
        QVERIFY(bytes.startsWith("MZ"));
        // Set to a fixed local time, since the marker contains the time both as text and inside
        // its key.
        SystemLog::clock = [] { return QDateTime(QDate(2026, 3, 2), QTime(9, 30, 5, 250), Qt::LocalTime); };

        const std::optional<QString> failure = runTask(m_updater->downloadAndInstall(*m_api, info));
        QCOMPARE(failure, std::nullopt);
        QCOMPARE(m_launcher->programs, QStringList{installerFile()});
        QCOMPARE(m_launcher->arguments.value(0), (QStringList{"/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/SP-",
                                                              "/FORCECLOSEAPPLICATIONS"}));
        QCOMPARE(m_launcher->startedBytes, QList<QByteArray>{bytes});
        // Qt reports the rights of the owner and of the current user separately. The test owns the
        // folder, so both sets are expected, and no group or other rights.
        const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                               | QFile::WriteUser | QFile::ExeUser;
        // This is the scope's folder as the launcher saw it at the start; the next line checks the
        // root above it, which existed beforehand with open rights.
        QCOMPARE(m_launcher->folderPermissions.value(0), ownerOnly);
        QCOMPARE(QFileInfo(root).permissions(), ownerOnly);
        QVERIFY(!(QFileInfo(installerFile()).permissions() & (QFile::WriteGroup | QFile::WriteOther)));
        QCOMPARE(m_waits, (QList<std::chrono::milliseconds>{400ms}));
        // Exit code 0, asked for once; the recorded pause is the 400 ms one between start and
        // exit.
        QCOMPARE(m_launcher->exits, QList<int>{0});

        const Json marker = parseJson(pref(PendingUpdate::kMarkerKey).value_or(QString()).toUtf8());
        // Compared as text, so the order of the members counts as well. The key joins old build,
        // new build and the clock's milliseconds: 196_197_ and then the time.
        QCOMPARE(qstr(marker.dump()),
                 QStringLiteral(R"({"oldBuild":196,"expectedBuild":197,"version":"1.9.7","ts":"2026-03-02T09:30:05.250",)"
                                R"("deviceId":"dev-7","appId":"tillora_desktop","key":"196_197_%1"})")
                     .arg(SystemLog::clock().toMSecsSinceEpoch()));
    }

    // Nothing starts: the text the banner shows, the installer gone, no marker. The running build is
    // 196; the offer says 197 unless the row says otherwise.
    void installRefusedOrFailed_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("text");
        const QString invalid = QStringLiteral("Chữ ký của bản cập nhật không hợp lệ nên không cài đặt.");
        const QString notNewer = QStringLiteral("Bản cập nhật không mới hơn bản đang chạy nên không cài đặt.");
        QTest::newRow("server switched") << "switch" << "Máy chủ đã thay đổi. Hãy kiểm tra lại bản cập nhật từ máy chủ hiện tại.";
        QTest::newRow("offer of the running build") << "same" << notNewer;
        QTest::newRow("offer of an older build") << "older" << notNewer;
        QTest::newRow("download fails") << "404" << "Tải bản cập nhật thất bại";
        QTest::newRow("empty download") << "empty" << "Bản cập nhật tải về rỗng";
        // Has no branch in the test below: no signing key was handed to the sandbox and no
        // signature is scripted, so the request for the .sig address fails.
        QTest::newRow("unsigned (no signature published)") << "unsigned"
                                                           << "Không tải được chữ ký của bản cập nhật nên không cài đặt.";
        QTest::newRow("signed by someone else") << "foreign" << invalid;
        QTest::newRow("tampered installer") << "tampered" << invalid;
        QTest::newRow("older genuine installer offered as 197") << "replayed" << invalid;
        QTest::newRow("signature of the bytes alone") << "bytes only" << invalid;
        QTest::newRow("download folder is a link") << "linked folder" << "Thư mục tải bản cập nhật không an toàn nên không cài đặt.";
        QTest::newRow("no publisher configured") << "nokey" << "Bản dựng này chưa cấu hình nhà phát hành nên không cài bản cập nhật.";
        QTest::newRow("installer does not start") << "nostart" << "Không khởi động được trình cài đặt bản cập nhật";
    }
    void installRefusedOrFailed()
    {
        QFETCH(QString, setup);
        QFETCH(QString, text);
        // The updater keeps the verifier it was built with, so a new one takes effect only through
        // makeUpdater(). This has to come before the offer is fetched.
        if (setup == u"nokey") {
            m_verifier = std::make_shared<DetachedSignatureVerifier>(QByteArray());
            makeUpdater();
        }
        // The offer is fetched while everything is still in order. What the setups change
        // afterwards affects the installation alone.
        UpdateInfo info = offer197();
        const QByteArray bytes = sandboxInstaller(197);
        // Drops the requests of the check and of the direct download, so that the counts at the
        // end cover only the installation.
        sandbox::clearRequests();
        const QString installerPath = QStringLiteral("/downloads/tillora-update-197.exe");
        const QString sigPath = installerPath + QStringLiteral(".sig");
        // Serves the signature as Base64 text at the installer's address plus .sig, in place of
        // what the sandbox would answer there.
        auto publishSignature = [&](const QByteArray &signature) {
            scriptReply("GET", sigPath, 200, Json(signature.toBase64().toStdString()));
        };
        // Bytes the server hands out in place of the offered installer.
        auto serveInstaller = [&](const QByteArray &served) {
            Json spec{{"method", "GET"}, {"path", sstr(installerPath)}, {"status", 200},
                      {"body", served.toStdString()}, {"content_type", "application/octet-stream"}};
            sandbox::script(spec);
        };
        // Target of the link in the linked folder case; it must still be empty at the end.
        QTemporaryDir elsewhere;
        if (setup == u"switch") {
            m_api->setBaseUrl(otherOriginOfSandbox());
        } else if (setup == u"same" || setup == u"older") {
            // The signature is made for the very build that is claimed, so it would hold. The
            // refusal can come only from the build number.
            info.buildNumber = setup == u"same" ? 196 : 150;
            publishSignature(m_publisher.signInstaller(info.buildNumber, bytes));
        } else if (setup == u"404") {
            scriptReply("GET", installerPath, 404, Json::parse(R"({"error":"Not found"})"));
        } else if (setup == u"empty") {
            // The null body is left out of the script, so the download succeeds with no bytes.
            scriptReply("GET", installerPath, 200, nullptr);
        } else if (setup == u"foreign") {
            // A freshly made publisher: the signature is well formed and fits the statement, but
            // belongs to another key.
            publishSignature(TestPublisher().signInstaller(197, bytes));
        } else if (setup == u"tampered") {
            QByteArray altered = bytes;
            // One byte differs from what was signed. The installer has to be longer than 100 bytes
            // for this to stay within its length.
            altered[100] = 'X';
            serveInstaller(altered);
            publishSignature(m_publisher.signInstaller(197, bytes));
        } else if (setup == u"replayed") {
            // The publisher really signed this installer, as build 195.
            const QByteArray older("MZ genuine installer of build 195");
            serveInstaller(older);
            publishSignature(m_publisher.signInstaller(195, older));
        } else if (setup == u"bytes only") {
            // The right key and the right bytes, but without the statement that names the build.
            // It must not count as a signature for 197.
            publishSignature(m_publisher.sign(bytes));
        } else if (setup == u"linked folder") {
            QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("tmp"))));
            // The download root itself becomes a link, with its parent created first because the
            // updater has not made it yet.
            QVERIFY(QFile::link(elsewhere.path(), m_dir.filePath(QStringLiteral("tmp/tillora_update"))));
            // Signature and installer are valid here, which leaves the folder as the sole reason
            // for refusing.
            publishSignature(m_publisher.signInstaller(197, bytes));
        } else if (setup == u"nostart") {
            publishSignature(m_publisher.signInstaller(197, bytes));
            m_launcher->starts = false;
        }

        const std::optional<QString> failure = runTask(m_updater->downloadAndInstall(*m_api, info));
        QCOMPARE(failure.value_or(QString()), text);
        QVERIFY(m_launcher->exits.isEmpty());
        // In the nostart case the launcher was asked and has recorded the program, so the checks
        // for an untouched launcher do not apply.
        if (setup != u"nostart") {
            QVERIFY(m_launcher->programs.isEmpty());
            QVERIFY(!QFile::exists(installerFile()));
            QCOMPARE(pref(PendingUpdate::kMarkerKey), std::nullopt);
        }
        // These three are turned down before anything is fetched.
        if (setup == u"switch" || setup == u"same" || setup == u"older")
            QCOMPARE(countRequestsTo(installerPath), 0);
        // Proves that no byte was written through the link.
        if (setup == u"linked folder")
            QVERIFY(QDir(elsewhere.path()).isEmpty());
    }

    // A server switch clears both scopes' cache, downloads and notice guard, nothing else.
    void serverChangeCleanUp()
    {
        // a is the server being left, b the one being entered, and c an unrelated one that has to
        // survive the clean-up.
        const ReleaseScope a = ReleaseScope::forServer(sandbox::baseUrl());
        const ReleaseScope b = ReleaseScope::forServer(otherOriginOfSandbox());
        const ReleaseScope c = ReleaseScope::forServer(QStringLiteral("https://third.example"));
        for (const ReleaseScope &s : {a, b, c})
            runTask(m_store->setString(s.storageKey(QStringLiteral("notified_build")), QStringLiteral("197")));
        runTask(m_store->setString(QStringLiteral("app_lang"), QStringLiteral("en")));
        for (const ReleaseScope &s : {a, b, c})
            QVERIFY(QDir().mkpath(m_updater->_scopeDirectory(s)));
        publish(197, true, false, QStringLiteral("1.9.7"), QString());
        runTask(m_updater->checkForUpdate(*m_api));
        // The updater keeps a guard in memory besides the stored one. It is filled here, so that
        // the clean-up has something to clear.
        QTRY_COMPARE(m_updater->_notifiedBuilds().size(), 1);
        // Created just before the switch, so it counts only the signals from here on.
        QSignalSpy revisions(m_updater.get(), &AppUpdater::contextRevisionChanged);

        // The old address is passed with an extra slash and still has to meet scope a, whose key
        // was made without one.
        runTask(m_updater->prepareForServerOriginChange(sandbox::baseUrl() + QStringLiteral("/"), otherOriginOfSandbox()));
        QCOMPARE(pref(a.storageKey(QStringLiteral("notified_build"))), std::nullopt);
        // Written by the check above, unlike notified_build, which the test stored itself.
        QCOMPARE(pref(a.storageKey(QStringLiteral("latest_build"))), std::nullopt);
        QCOMPARE(pref(b.storageKey(QStringLiteral("notified_build"))), std::nullopt);
        QCOMPARE(pref(c.storageKey(QStringLiteral("notified_build"))), QStringLiteral("197"));
        QCOMPARE(pref(QStringLiteral("app_lang")), QStringLiteral("en"));
        QVERIFY(!QDir(m_updater->_scopeDirectory(a)).exists());
        QVERIFY(!QDir(m_updater->_scopeDirectory(b)).exists());
        QVERIFY(QDir(m_updater->_scopeDirectory(c)).exists());
        QVERIFY(m_updater->_notifiedBuilds().isEmpty());
        // Two scopes were cleared, yet the revision goes up by just one.
        QCOMPARE(revisions.count(), 1);
        QCOMPARE(m_updater->contextRevision(), 1);

        // The same scope spelled differently changes nothing.
        runTask(m_updater->prepareForServerOriginChange(QStringLiteral("https://third.example"),
                                                        QStringLiteral("HTTPS://THIRD.example:443/")));
        // Both spellings normalise to scope c, so its entry stays and no signal is sent.
        QCOMPARE(pref(c.storageKey(QStringLiteral("notified_build"))), QStringLiteral("197"));
        QCOMPARE(revisions.count(), 1);
        // Raises the revision from 1 to 2 without a change of address being passed; UpdateOffer
        // uses such a signal to check again.
        m_updater->notifyServerOriginChanged();
        QCOMPARE(m_updater->contextRevision(), 2);
    }

    void safeScopeDirectory()
    {
        // Colons, slashes and bars become underscores one for one, so "://" gives three of them;
        // dots stay. The result can serve as a single folder name.
        QCOMPARE(AppUpdater::_safeScopeDirectory(QStringLiteral("https://shop.example.com:8443|custom|windows")),
                 QStringLiteral("https___shop.example.com_8443_custom_windows"));
        // Scheme and host are cut off, while the escaped blank and the query stay exactly as they
        // were. An address that is already a path, as below, passes unchanged.
        QCOMPARE(AppUpdater::_downloadPath(QStringLiteral("https://h.example/dl/a%20b.exe?t=1&u=2")),
                 QStringLiteral("/dl/a%20b.exe?t=1&u=2"));
        QCOMPARE(AppUpdater::_downloadPath(QStringLiteral("/dl/x.exe")), QStringLiteral("/dl/x.exe"));
    }

    void signatureCheck_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("valid");
        QTest::newRow("good") << "good" << true;
        QTest::newRow("other data") << "data" << false;
        QTest::newRow("other key") << "key" << false;
        QTest::newRow("short signature") << "short" << false;
    }
    void signatureCheck()
    {
        QFETCH(QString, kind);
        QFETCH(bool, valid);
        const QByteArray data("MZ installer bytes");
        QByteArray signature = m_publisher.sign(data);
        // verify() takes the raw key bytes, so the Base64 form is undone first.
        QByteArray key = QByteArray::fromBase64(m_publisher.publicKeyBase64());
        QByteArray checked = data;
        // Each branch spoils one of the three inputs after signing: a byte of the data, the key,
        // or the length of the signature, 63 bytes in place of 64.
        if (kind == u"data")
            checked[3] = 'X';
        else if (kind == u"key")
            key = QByteArray::fromBase64(TestPublisher().publicKeyBase64());
        else if (kind == u"short")
            signature.chop(1);
        // Tests the bare signature check over the data as given. The statement with the build
        // number is added one level higher, in signedStatement().
        QCOMPARE(DetachedSignatureVerifier::verify(key, checked, signature), valid);
    }

    void markerOnlyForANewerBuild()
    {
        // The new build comes first, the old one second. 196 is not newer than 196, so nothing is
        // written.
        runTask(PendingUpdate::mark(196, 196, QStringLiteral("1.9.6"), m_store.get()));
        QCOMPARE(pref(PendingUpdate::kMarkerKey), std::nullopt);
        // An upgrade found at start gets a key that begins with boot_ and has no time in it,
        // unlike the key of an installation.
        runTask(PendingUpdate::recordBaselineUpgrade(196, 195, QStringLiteral("1.9.6"), m_store.get()));
        const Json marker = parseJson(pref(PendingUpdate::kMarkerKey)->toUtf8());
        QCOMPARE(qstr(marker["key"].get<std::string>()), QStringLiteral("boot_195_196"));
        // An upgrade noticed at start leaves an installation's marker in place.
        runTask(PendingUpdate::mark(197, 196, QStringLiteral("1.9.7"), m_store.get()));
        runTask(PendingUpdate::recordBaselineUpgrade(197, 196, QStringLiteral("1.9.7"), m_store.get()));
        // Only the beginning is compared, because the key ends in the current time. The prefix
        // shows that the boot_ marker was replaced by mark() and not put back by the second
        // baseline call.
        QVERIFY(parseJson(pref(PendingUpdate::kMarkerKey)->toUtf8())["key"].get<std::string>().starts_with("196_197_"));
    }

    // The banner's state: only the latest of two checks counts.
    void offerDropsAnOlderCheck()
    {
        UpdateOffer offer(*m_api, *m_updater);
        QSignalSpy changes(&offer, &UpdateOffer::updateChanged);
        // Holds the first check's answer back for 400 ms, long enough for the second check to
        // overtake it.
        scriptReply("GET", QStringLiteral("/api/app/version"), 200,
                    Json::parse(R"({"buildNumber":197,"available":true,"version":"1.9.7","url":"/downloads/tillora-update-197.exe"})"),
                    400);
        offer.check();
        // The first request has to reach the sandbox before the second is sent; otherwise the
        // second could take the slow scripted reply.
        QTRY_COMPARE_WITH_TIMEOUT(countRequestsTo(QStringLiteral("/api/app/version")), 1, 5000);
        publish(198, true, true, QStringLiteral("1.9.8"), QStringLiteral("Bắt buộc"));
        offer.check();
        QTRY_VERIFY_WITH_TIMEOUT(offer.offered(), 5000);
        QCOMPARE(offer.update()->buildNumber, 198);
        QCOMPARE(offer.title(), QStringLiteral("Có bản cập nhật mới 1.9.8"));
        QCOMPARE(offer.notes(), QStringLiteral("Bắt buộc"));
        // Build 198 was published as mandatory, and a mandatory update cannot be put off.
        QVERIFY(!offer.canPostpone());
        // The older reply lands afterwards (it records its manifest) and changes nothing on screen.
        QTRY_COMPARE_WITH_TIMEOUT(cached(QStringLiteral("latest_build")), QStringLiteral("197"), 5000);
        QCOMPARE(offer.update()->buildNumber, 198);
        // One change for 198 and none for the late 197: the overtaken check leaves no signal
        // behind.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(offer.checksStarted(), 2);
    }

    // A change of server clears the banner at once; the new server's offer shows when its check ends.
    void offerFollowsServerChange()
    {
        publish(197, true, false, QStringLiteral("1.9.7"), QString());
        UpdateOffer offer(*m_api, *m_updater);
        offer.check();
        QTRY_VERIFY_WITH_TIMEOUT(offer.offered(), 5000);
        QVERIFY(offer.canPostpone());
        const QString next = otherOriginOfSandbox();
        // Raises the updater's context revision. UpdateOffer reacts by dropping its offer,
        // although m_api still points to the old server.
        runTask(m_updater->prepareForServerOriginChange(m_api->baseUrl(), next));
        QVERIFY(!offer.offered());
        // As the session does it: the scopes cleared, the switch, then the context raised again.
        m_api->setBaseUrl(next);
        // No check() is called after this: the raised revision makes UpdateOffer start one itself,
        // now against the new address. Raised before setBaseUrl(), it would ask the old server.
        m_updater->notifyServerOriginChanged();
        QTRY_VERIFY_WITH_TIMEOUT(offer.offered(), 5000);
        QCOMPARE(offer.update()->serverOrigin, ReleaseScope::normalizedServerOrigin(next));
        // Possible here because 197 was not published as mandatory.
        offer.postpone();
        QVERIFY(!offer.offered());
    }

    // A failed installation leaves the banner with its buttons and reports the text.
    void offerInstallFailure()
    {
        publish(197, true, false, QStringLiteral("1.9.7"), QString());
        UpdateOffer offer(*m_api, *m_updater);
        offer.check();
        QTRY_VERIFY_WITH_TIMEOUT(offer.offered(), 5000);
        // Scripted after the offer is in place, so that only the download fails.
        scriptReply("GET", QStringLiteral("/downloads/tillora-update-197.exe"), 500, Json::parse(R"({"error":"Hỏng"})"));
        QSignalSpy failed(&offer, &UpdateOffer::installFailed);
        QSignalSpy downloading(&offer, &UpdateOffer::downloadingChanged);
        offer.install();
        // The flag is already set when install() returns, which is what lets the second press be
        // ignored.
        QVERIFY(offer.downloading());
        offer.install(); // a second press while downloading does nothing
        offer.postpone(); // nor can it be put off meanwhile
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 5000);
        QCOMPARE(failed[0][0].toString(), QStringLiteral("Tải bản cập nhật thất bại"));
        QVERIFY(!offer.downloading());
        QVERIFY(offer.offered());
        // Once on and once off. A second press that got through would add more changes and a
        // second request.
        QCOMPARE(downloading.count(), 2);
        QCOMPARE(countRequestsTo(QStringLiteral("/downloads/tillora-update-197.exe")), 1);
    }

    // After sign-in (running build 196): report and delete, keep, or drop the marker.
    void flushAfterSignIn_data()
    {
        QTest::addColumn<QString>("marker");
        QTest::addColumn<bool>("serverFails");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("reported");
        const QString now = QStringLiteral("2026-03-10T09:00:00.000");
        // Six days before the fixed time and so within the limit of seven. The next value is one
        // second past it: the limit falls on 3 March, 09:00:00.
        const QString recent = QStringLiteral("2026-03-04T09:00:00.000");
        const QString old = QStringLiteral("2026-03-03T08:59:59.000");
        // Starts a marker from 195 to 196. The running build is 196, so such an update counts as
        // arrived.
        const auto m = [](const QString &rest) { return QStringLiteral(R"({"oldBuild":195,"expectedBuild":196,)") + rest + u'}'; };
        // The time is unreadable on purpose: it matters only for an update that has not arrived.
        QTest::newRow("arrived: reported") << m(R"("version":"1.9.6","ts":"x","appId":"tillora_desktop","key":"195_196_1")")
                                          << false << false << true;
        QTest::newRow("arrived, no app id") << m(R"("version":"1.9.6","key":"195_196_2")") << false << false << true;
        // A marker left by another application stays for that application to report.
        QTest::newRow("another application") << m(R"("version":"1.9.6","appId":"tillora_kiosk","key":"195_196_3")")
                                             << false << true << false;
        QTest::newRow("report fails") << m(R"("version":"1.9.6","appId":"tillora_desktop","key":"195_196_4")") << true
                                      << true << false;
        QTest::newRow("not arrived, recent") << QStringLiteral(R"({"oldBuild":196,"expectedBuild":197,"key":"k","ts":"%1"})").arg(recent)
                                             << false << true << false;
        QTest::newRow("not arrived, older than 7 days")
            << QStringLiteral(R"({"oldBuild":196,"expectedBuild":197,"key":"k","ts":"%1"})").arg(old) << false << false << false;
        // Arrived, but without a key there is nothing to report it under, so the marker is neither
        // sent nor removed.
        QTest::newRow("no key") << m(QStringLiteral(R"("ts":"%1")").arg(now)) << false << true << false;
        // Not arrived and of unknown age: it is dropped, since the limit of seven days could never
        // be applied to it.
        QTest::newRow("unreadable time") << QStringLiteral(R"({"oldBuild":196,"expectedBuild":197,"ts":"yesterday"})")
                                         << false << false << false;
        QTest::newRow("not an object") << QStringLiteral("[195,196]") << false << false << false;
        QTest::newRow("not JSON") << QStringLiteral("{oops") << false << false << false;
    }
    void flushAfterSignIn()
    {
        QFETCH(QString, marker);
        QFETCH(bool, serverFails);
        QFETCH(bool, kept);
        QFETCH(bool, reported);
        // The same moment as in the data, so the ages of the markers do not depend on the day of
        // the run.
        SystemLog::clock = [] { return QDateTime(QDate(2026, 3, 10), QTime(9, 0), Qt::LocalTime); };
        // The report is sent as a signed-in user, so a real login supplies the token before the
        // flush.
        const Json login = runTask(m_api->auth().login("thungan.lan", "1357", "sala"));
        m_api->setToken(qstr(login["token"].get<std::string>()));
        if (serverFails)
            scriptReply("POST", QStringLiteral("/api/app/update-event"), 503, Json::parse(R"({"error":"down"})"));
        // Stored as plain text, past PendingUpdate, so that malformed markers get in as well.
        runTask(m_store->setString(PendingUpdate::kMarkerKey, marker));

        runTask(PendingUpdate::flushAfterAuth(*m_api, m_store.get()));
        QCOMPARE(pref(PendingUpdate::kMarkerKey).has_value(), kept);
        // Asks the sandbox what it recorded. In the failing case the scripted 503 answers in its
        // place, so no event may turn up there.
        const Json events = sandbox::request("GET", "/__sandbox/update-events").json;
        QCOMPARE(events.size(), size_t(reported ? 1 : 0));
        if (reported) {
            // Version and key are taken from the marker itself, so each reported row is compared
            // with its own values.
            const Json parsed = parseJson(marker.toUtf8());
            QCOMPARE(events[0]["fromBuild"].get<int>(), 195);
            QCOMPARE(events[0]["toBuild"].get<int>(), 196);
            QVERIFY(events[0]["version"] == parsed["version"]);
            QVERIFY(events[0]["key"] == parsed["key"]);
        }
    }
};

// A core application is enough: the replies and the waiting macros need the event loop, but no
// window is opened.
QTEST_GUILESS_MAIN(TestAppUpdater)
#include "tst_app_updater.moc"
