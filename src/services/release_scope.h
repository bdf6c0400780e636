#pragma once
// The release channel of one server: updates, their cached manifest and downloaded installers are kept
// apart per server origin, channel and platform, so a production, a review and a private server never
// mix their offers or files.
#include <QString>

struct ReleaseScope
{
    QString serverOrigin;
    QString channel; // "production", "review" or "custom"
    QString platform;

    // origin + "|" + channel + "|" + platform
    QString key() const;
    // "release::" + key + "::"
    QString storagePrefix() const;
    QString storageKey(const QString &name) const { return storagePrefix() + name; }

    static ReleaseScope forServer(const QString &serverUrl, const QString &platform = QStringLiteral("windows"));
    // Of the normalised address: lower-case scheme and host, ":" + port only when not the scheme's default.
    static QString normalizedServerOrigin(const QString &url);
};

struct ReleaseDecision
{
    bool available = false;
    bool mandatory = false;
};

// Available when the offered build is newer than the running one; mandatory only when also available.
ReleaseDecision evaluateRelease(int runningBuild, int offeredBuild, bool mandatory);

// A download address belongs to the scope: a path starting with a single "/", or an http(s) address on
// the scope's own origin.
bool isDownloadUrlSafeForScope(const QString &url, const ReleaseScope &scope);
