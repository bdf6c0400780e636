/*
 * Checks the server's release manifest and, on request, downloads, verifies and starts the
 * installer. Stored values, the download folder and the record of announced builds are all kept
 * per release scope, which is derived from the server address and the platform. checkForUpdate()
 * yields an UpdateInfo tied to its scope, and downloadAndInstall() accepts it only while the
 * client still points at that scope. Work after a co_await may find objects gone or the server
 * changed, hence the guarded pointers and repeated scope checks. A change of server clears what
 * was kept for both the old and the new scope.
 */
#include "services/app_updater.h"
#include "utils/private_folder.h"

#include "app_flavor.h"
#include "l10n.h"
#include "platform/installer_launcher.h"
#include "platform/installer_verifier.h"
#include "services/api_service.h"
#include "services/app_notifier.h"
#include "services/black_box.h"
#include "services/local_store.h"
#include "services/pending_update.h"
#include "services/system_log.h"
#include "utils/json_read.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>
#include <qcoro/qcorotimer.h>

#include <cmath>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace std::chrono_literals;

namespace {

// A manifest value as text: a text unchanged, another value written out, absent or null as "".
QString manifestText(const Json &object, const char *key)
{
    const Json &value = at(object, key);
    if (value.is_null())
        return {};
    return jsonText(value);
}

// An updater failure whose text is shown as it is.
class UpdateFailure : public std::runtime_error
{
public:
    // The text is also kept as a QString, so the handler reads it directly instead of converting
    // what() back.
    explicit UpdateFailure(const QString &text) : std::runtime_error(text.toStdString()), text(text) {}
    QString text;
};

// The default for Deps::wait. The timer lives in the coroutine frame and so survives until it
// fires.
QCoro::Task<> timerWait(std::chrono::milliseconds delay)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
}

} // namespace

// Fills in the dependencies the caller left out, so later code can use the verifier, launcher,
// wait and localeName without null checks. The notifier may stay null and is tested where it is
// used; a missing store falls back to the shared instance in store().
AppUpdater::AppUpdater(Deps deps, QObject *parent) : QObject(parent), m_deps(std::move(deps))
{
    if (!m_deps.verifier)
        m_deps.verifier = InstallerVerifier::createDefault();
    if (!m_deps.launcher)
        m_deps.launcher = std::make_shared<QtInstallerLauncher>();
    if (m_deps.downloadRoot.isEmpty())
        m_deps.downloadRoot = QDir::tempPath() + QStringLiteral("/tillora_update");
    if (!m_deps.wait)
        m_deps.wait = timerWait;
    if (!m_deps.localeName)
        m_deps.localeName = [] { return QLocale::system().name(); };
}

AppUpdater::~AppUpdater() = default;

LocalStore &AppUpdater::store() const
{
    return m_deps.store ? *m_deps.store : LocalStore::instance();
}

// Turns a scope key into a single folder name by replacing every character outside A-Z, a-z, 0-9,
// ".", "_" and "-". For example, "a:b|c" becomes "a_b_c", so no separator can add a folder level.
QString AppUpdater::_safeScopeDirectory(const QString &scopeKey)
{
    QString out = scopeKey;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        const bool keep = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '.'
                          || u == '_' || u == '-';
        if (!keep)
            c = QLatin1Char('_');
    }
    return out;
}

QString AppUpdater::_scopeDirectory(const ReleaseScope &scope) const
{
    return m_deps.downloadRoot + QLatin1Char('/') + _safeScopeDirectory(scope.key());
}

// Reduces an absolute address to its path and query, still percent-encoded, because the request
// goes through the client with a path. An address ending in /files/app.exe?v=2 gives
// "/files/app.exe?v=2"; text without a scheme is returned trimmed.
QString AppUpdater::_downloadPath(const QString &url)
{
    const QString text = url.trimmed();
    const QUrl parsed(text);
    if (parsed.scheme().isEmpty())
        return text;
    QString path = parsed.path(QUrl::FullyEncoded);
    if (parsed.hasQuery())
        path += QLatin1Char('?') + parsed.query(QUrl::FullyEncoded);
    return path;
}

QString AppUpdater::notificationBody(const UpdateInfo &info) const
{
    // A release without a version text is announced by its build number.
    const QString v = info.version.isEmpty() ? QString::number(info.buildNumber) : info.version;
    if (m_deps.localeName().toLower().startsWith(QLatin1String("vi")))
        return QStringLiteral("Phần mềm hiện tại có bản cập nhật mới số \"") + v
               + QStringLiteral("\", hãy vào app để cập nhật ngay lập tức.");
    return QStringLiteral("A new software update \"") + v + QStringLiteral("\" is available. Open the app to update now.");
}

void AppUpdater::raiseContextRevision()
{
    ++m_contextRevision;
    emit contextRevisionChanged();
}

// ---- the check --------------------------------------------------------------------------------------

QCoro::Task<std::optional<UpdateInfo>> AppUpdater::checkForUpdate(ApiService &api)
{
    std::optional<UpdateInfo> none;
    try {
        // Both objects can be destroyed while the manifest is being fetched, so they are tested
        // after the await before any member is touched.
        QPointer<AppUpdater> self(this);
        QPointer<ApiService> service(&api);
        // Fixed before the request, so that the reply can be matched against the server it was
        // asked from.
        const ReleaseScope scope = ReleaseScope::forServer(api.baseUrl(), kPlatform);
        const int running = AppFlavor::current().buildNumber;
        const Json manifest = co_await api.getJson(QStringLiteral("/api/app/version?platform=windows"),
                                                   t(QStringLiteral("Không kiểm tra được cập nhật")));
        if (!self || !service || !manifest.is_object())
            co_return none;

        // A missing build number counts as 0, while one that is present but not a number ends the
        // check.
        int build = 0;
        const Json &rawBuild = at(manifest, "buildNumber");
        if (manifest.contains("buildNumber")) {
            if (!rawBuild.is_number())
                co_return none;
            // Fractions are cut off, so 12.9 becomes 12. The range is tested before the cast
            // because converting a double outside int's range is undefined behaviour.
            const double whole = std::trunc(rawBuild.get<double>());
            if (!std::isfinite(whole) || whole > 2147483647.0 || whole < -2147483648.0)
                co_return none;
            build = int(whole);
        }
        // Only a real JSON true counts; the text "true" or the number 1 is read as false.
        const bool available = at(manifest, "available").is_boolean() && at(manifest, "available").get<bool>();
        const bool mandatory = at(manifest, "mandatory").is_boolean() && at(manifest, "mandatory").get<bool>();
        const QString url = manifestText(manifest, "url");

        // The server was switched while the manifest was on its way.
        if (ReleaseScope::forServer(service->baseUrl(), kPlatform).key() != scope.key())
            co_return none;

        const bool safe = isDownloadUrlSafeForScope(url, scope);
        // A refused address is blanked in the stored copy, yet the other manifest values are still
        // saved.
        Json copy = manifest;
        if (!safe)
            copy["url"] = "";
        // Not awaited: the check goes on without waiting for the writes, and the empty handlers
        // consume the result or the failure.
        persistManifest(scope, copy).then([] {}, [](const std::exception &) {});

        const ReleaseDecision decision = evaluateRelease(running, build, mandatory);
        // The server must offer the release, the build comparison must agree and the address must
        // be accepted. The manifest was stored before this point, so a release that is not offered
        // still updates the saved values.
        if (!(available && decision.available && safe))
            co_return none;
        UpdateInfo info;
        info.buildNumber = build;
        info.version = manifestText(manifest, "version");
        info.notes = manifestText(manifest, "notes");
        info.url = url;
        info.mandatory = decision.mandatory;
        info.scopeKey = scope.key();
        info.serverOrigin = scope.serverOrigin;
        notifyAvailableOnce(info).then([] {}, [](const std::exception &) {});
        std::optional<UpdateInfo> result = info;
        co_return result;
    } catch (...) {
    }
    co_return none;
}

// Takes its arguments by value because checkForUpdate() does not wait for it and may finish first.
// The values are written one after another, so a failed write leaves the earlier ones stored and
// skips the rest.
QCoro::Task<> AppUpdater::persistManifest(ReleaseScope scope, Json manifest)
{
    try {
        LocalStore &prefs = store();
        const Json &rawBuild = at(manifest, "buildNumber");
        const qint64 build = rawBuild.is_number() ? qint64(std::trunc(rawBuild.get<double>())) : 0;
        const bool mandatory = at(manifest, "mandatory").is_boolean() && at(manifest, "mandatory").get<bool>();
        QList<std::pair<QString, QString>> entries;
        entries.append({QStringLiteral("latest_build"), QString::number(build)});
        entries.append({QStringLiteral("mandatory"), mandatory ? QStringLiteral("true") : QStringLiteral("false")});
        entries.append({QStringLiteral("version"), manifestText(manifest, "version")});
        entries.append({QStringLiteral("notes"), manifestText(manifest, "notes")});
        entries.append({QStringLiteral("download_url"), manifestText(manifest, "url")});
        entries.append({QStringLiteral("checked_at_utc"), SystemLog::now().toUTC().toString(Qt::ISODateWithMs)});
        for (const auto &[name, value] : entries) {
            const QString key = scope.storageKey(name);
            co_await prefs.setString(key, value);
        }
    } catch (...) {
    }
}

QCoro::Task<> AppUpdater::notifyAvailableOnce(UpdateInfo info)
{
    const QString build = QString::number(info.buildNumber);
    const QString entry = info.scopeKey + QLatin1Char('|') + build;
    if (m_notifiedBuilds.contains(entry))
        co_return;
    // Recorded before the first await, so a second check that arrives during the store read
    // returns at once instead of announcing the build again.
    m_notifiedBuilds.insert(entry);
    try {
        QPointer<AppUpdater> self(this);
        // The platform is the part after the last "|" of the scope key, which lets the scope be
        // rebuilt from the UpdateInfo alone.
        const QString platform = info.scopeKey.section(QLatin1Char('|'), -1);
        const ReleaseScope scope = ReleaseScope::forServer(info.serverOrigin, platform);
        const QString key = scope.storageKey(QStringLiteral("notified_build"));
        LocalStore &prefs = store();
        const std::optional<QString> stored = co_await prefs.getString(key);
        // The stored build covers earlier runs of the application, which the set in memory knows
        // nothing about.
        if (!self || stored == build)
            co_return;
        // Stored before the notice is shown; if the write throws, the notice is skipped. Another
        // await means the updater must be tested again.
        co_await prefs.setString(key, build);
        if (!self || !m_deps.notifier)
            co_return;
        NoticeOptions options;
        options.body = notificationBody(info);
        // Leaves the desktop notice as the sole channel for this message.
        options.inApp = false;
        m_deps.notifier->show(QStringLiteral("Tillora POS"), options);
    } catch (...) {
    }
}

// ---- the installation -------------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> AppUpdater::downloadAndInstall(ApiService &api, UpdateInfo info)
{
    const ReleaseScope scope = ReleaseScope::forServer(api.baseUrl(), kPlatform);
    // The UpdateInfo may have been obtained before a server switch, so its key, origin and address
    // are all compared with the client's present scope.
    if (scope.key() != info.scopeKey || scope.serverOrigin != info.serverOrigin
        || !isDownloadUrlSafeForScope(info.url, scope)) {
        std::optional<QString> refusal = t(QStringLiteral("Máy chủ đã thay đổi. Hãy kiểm tra lại bản cập nhật từ máy chủ hiện tại."));
        co_return refusal;
    }
    // The signature binds the build number, so an older genuine installer offered as newer fails its
    // check; one offered as what it is stops here.
    if (info.buildNumber <= AppFlavor::current().buildNumber) {
        std::optional<QString> refusal = t(QStringLiteral("Bản cập nhật không mới hơn bản đang chạy nên không cài đặt."));
        co_return refusal;
    }
    const QString build = QString::number(info.buildNumber);
    QString failure;
    try {
        QPointer<ApiService> service(&api);
        const QString path = _downloadPath(info.url);
        const QByteArray bytes = co_await api.getBytes(path, t(QStringLiteral("Tải bản cập nhật thất bại")), 480s);
        if (bytes.isEmpty())
            throw UpdateFailure(t(QStringLiteral("Bản cập nhật tải về rỗng")));

        // The copy that is checked is the one started: it sits in a folder nobody else can write.
        const QString folder = _scopeDirectory(scope);
        // The parent is created as an ordinary folder, then the download root and the scope folder
        // are each made private. Any failure stops the installation before the installer is
        // written.
        if (!QDir().mkpath(QFileInfo(m_deps.downloadRoot).absolutePath()) || !makePrivateFolder(m_deps.downloadRoot)
            || !makePrivateFolder(folder))
            throw UpdateFailure(t(QStringLiteral("Thư mục tải bản cập nhật không an toàn nên không cài đặt.")));
        const QString file = folder + QLatin1Char('/') + kInstallerName;
        {
            // QSaveFile writes to a temporary file and puts it under the final name in commit(),
            // so an incomplete write never appears as the installer. The braces end its life
            // before the file is verified and started.
            QSaveFile out(file);
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()
                || !QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
                throw UpdateFailure(t(QStringLiteral("Không lưu được bản cập nhật")));
        }

        // The signature sits beside the installer on the same server, fetched the same way.
        const QUrl pathUrl(path);
        // The suffix goes on the path, ahead of the query: "/files/app.exe?v=2" becomes
        // "/files/app.exe.sig?v=2".
        QString signaturePath = pathUrl.path(QUrl::FullyEncoded) + QStringLiteral(".sig");
        if (pathUrl.hasQuery())
            signaturePath += QLatin1Char('?') + pathUrl.query(QUrl::FullyEncoded);
        // A coroutine lambda reads its captures through the lambda object, so it is kept as a
        // named local that lives in this frame across the await below. The service is guarded
        // because it may vanish before the signature is requested.
        auto fetchSignature = [service, signaturePath]() -> QCoro::Task<QByteArray> {
            if (!service)
                throw UpdateFailure(QStringLiteral("no server"));
            QByteArray signature = co_await service->getBytes(
                signaturePath, t(QStringLiteral("Tải bản cập nhật thất bại")), 60s);
            co_return signature;
        };
        // An empty result lets the installation go on; a text is the reason for refusing and
        // becomes the failure shown. The build number is passed along so the check covers the
        // offered build as well as the file.
        const std::optional<QString> refusal = co_await m_deps.verifier->refusal(file, info.buildNumber, fetchSignature);
        if (refusal) {
            QFile::remove(file);
            throw UpdateFailure(*refusal);
        }

        // Awaited before the launch, because the application quits soon after the installer starts
        // and could lose a later write.
        co_await PendingUpdate::mark(info.buildNumber, AppFlavor::current().buildNumber, info.version, m_deps.store);
        LogFields started;
        started.action = QStringLiteral("app_update");
        SystemLog::log(QStringLiteral("update_started"), QStringLiteral("info"), QStringLiteral("updater"),
                       QStringLiteral("Bắt đầu cài bản cập nhật ") + info.version + QStringLiteral(" (build ") + build
                           + QLatin1Char(')'),
                       started);
        if (!m_deps.launcher->startDetached(file, kInstallerArguments))
            throw UpdateFailure(t(QStringLiteral("Không khởi động được trình cài đặt bản cập nhật")));
        // Reached only when the launcher reported a start, so a failed launch does not mark the
        // run as cleanly ended.
        BlackBox::markCleanExit();
        co_await m_deps.wait(kExitPause);
        m_deps.launcher->quitApplication(0);
        // No value means success; each failure path returns a text for the user instead.
        co_return std::nullopt;
    } catch (const UpdateFailure &e) {
        failure = e.text;
    } catch (const ApiException &e) {
        failure = e.message;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = t(QStringLiteral("Cập nhật thất bại"));
    }
    // Cuts the first "Exception: " out of the text, 11 characters with the space, wherever it
    // stands: "Exception: timeout" becomes "timeout".
    const qsizetype prefix = failure.indexOf(QLatin1String("Exception: "));
    if (prefix >= 0)
        failure.remove(prefix, 11);
    LogFields fields;
    fields.message = failure;
    fields.action = QStringLiteral("app_update");
    SystemLog::log(QStringLiteral("update_failed"), QStringLiteral("error"), QStringLiteral("updater"),
                   QStringLiteral("Cập nhật bản ") + info.version + QStringLiteral(" (build ") + build
                       + QStringLiteral(") thất bại"),
                   fields);
    std::optional<QString> result = failure;
    co_return result;
}

// ---- the session's hooks ----------------------------------------------------------------------------

void AppUpdater::flushAfterAuth(ApiService &api)
{
    PendingUpdate::flushAfterAuth(api, m_deps.store).then([] {}, [](const std::exception &) {});
}

// The addresses are taken by value since they must outlast the caller's expression. Two addresses
// that yield the same scope key change nothing, so saved values and downloads stay.
QCoro::Task<> AppUpdater::prepareForServerOriginChange(QString oldUrl, QString newUrl)
{
    const ReleaseScope before = ReleaseScope::forServer(oldUrl, kPlatform);
    const ReleaseScope after = ReleaseScope::forServer(newUrl, kPlatform);
    if (before.key() == after.key())
        co_return;
    QPointer<AppUpdater> self(this);
    const QString prefixA = before.storagePrefix();
    const QString prefixB = after.storagePrefix();
    // Built apart from the co_await: g++ 12 destroys a capturing lambda in the operand twice.
    std::function<bool(const QString &)> ofEitherScope = [prefixA, prefixB](const QString &key) {
        return key.startsWith(prefixA) || key.startsWith(prefixB);
    };
    try {
        // A store failure is swallowed here so that the folders and the announced builds are still
        // cleared.
        co_await store().removeWhere(std::move(ofEitherScope));
    } catch (...) {
    }
    // The removal above may outlast the updater, and everything below uses its members.
    if (!self)
        co_return;
    QDir(_scopeDirectory(before)).removeRecursively();
    QDir(_scopeDirectory(after)).removeRecursively();
    // Entries have the form key, "|", build. The closing "|" keeps a scope whose key merely begins
    // with this one from matching.
    const QString keyA = before.key() + QLatin1Char('|');
    const QString keyB = after.key() + QLatin1Char('|');
    for (auto it = m_notifiedBuilds.begin(); it != m_notifiedBuilds.end();) {
        // erase() returns the next entry, so the iterator advances by hand only when nothing was
        // removed.
        if (it->startsWith(keyA) || it->startsWith(keyB))
            it = m_notifiedBuilds.erase(it);
        else
            ++it;
    }
    raiseContextRevision();
}

// Raises the revision without comparing scopes, unlike prepareForServerOriginChange(), which stops
// early when the key is unchanged.
void AppUpdater::notifyServerOriginChanged()
{
    raiseContextRevision();
}
