#pragma once
// The program updates itself from the server it talks to: the server's version manifest offers a newer
// build, the user is told once per build on the desktop, and on request the installer is downloaded from
// the same server, checked for the publisher's signature, started silently, and this program ends.
// Everything is kept per release scope (server origin, channel, platform).
#include "services/session_services.h"
#include "services/release_scope.h"
#include "utils/json.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ApiService;
class AppNotifier;
class InstallerLauncher;
class InstallerVerifier;
class LocalStore;

struct UpdateInfo
{
    int buildNumber = 0;
    QString version;
    QString notes;
    QString url;
    bool mandatory = false;
    QString scopeKey;
    QString serverOrigin;
};

class AppUpdater : public QObject, public AppUpdates
{
    Q_OBJECT
    // Raised whenever the update context changes (a change of server): update views check again.
    Q_PROPERTY(int contextRevision READ contextRevision NOTIFY contextRevisionChanged)
public:
    using Wait = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

    static inline const QString kPlatform = QStringLiteral("windows");
    static inline const QString kInstallerName = QStringLiteral("tillora-update.exe");
    static inline const QStringList kInstallerArguments{QStringLiteral("/VERYSILENT"), QStringLiteral("/SUPPRESSMSGBOXES"),
                                                        QStringLiteral("/NORESTART"), QStringLiteral("/SP-"),
                                                        QStringLiteral("/FORCECLOSEAPPLICATIONS")};
    static constexpr std::chrono::milliseconds kExitPause{400};

    struct Deps
    {
        LocalStore *store = nullptr;       // null: the process-wide preferences
        AppNotifier *notifier = nullptr;   // the desktop notice; null: none
        std::shared_ptr<InstallerVerifier> verifier; // null: the build's verifier
        std::shared_ptr<InstallerLauncher> launcher; // null: QProcess and the application's exit
        QString downloadRoot;              // empty: <temporary folder>/tillora_update
        Wait wait;                         // empty: a timer on the event loop
        std::function<QString()> localeName; // empty: the system locale's name
    };

    explicit AppUpdater(Deps deps, QObject *parent = nullptr);
    ~AppUpdater() override;

    int contextRevision() const { return m_contextRevision; }

    // The offer of the API service's current server, or none (every failure is "no update").
    QCoro::Task<std::optional<UpdateInfo>> checkForUpdate(ApiService &api);
    // Downloads, checks and starts the installer, then ends the program. Otherwise the refusal or
    // failure text; the program keeps running.
    QCoro::Task<std::optional<QString>> downloadAndInstall(ApiService &api, UpdateInfo info);

    // AppUpdates
    void flushAfterAuth(ApiService &api) override;
    QCoro::Task<> prepareForServerOriginChange(QString oldUrl, QString newUrl) override;
    void notifyServerOriginChanged() override;

    QString notificationBody(const UpdateInfo &info) const;

    // Rules, open for tests.
    static QString _safeScopeDirectory(const QString &scopeKey);
    // Path and query of an address with a scheme (the host dropped); a path unchanged.
    static QString _downloadPath(const QString &url);
    QString _scopeDirectory(const ReleaseScope &scope) const;
    QSet<QString> _notifiedBuilds() const { return m_notifiedBuilds; }

signals:
    void contextRevisionChanged();

private:
    QCoro::Task<> persistManifest(ReleaseScope scope, Json manifest);
    QCoro::Task<> notifyAvailableOnce(UpdateInfo info);
    void raiseContextRevision();
    LocalStore &store() const;

    Deps m_deps;
    int m_contextRevision = 0;
    QSet<QString> m_notifiedBuilds;
};
