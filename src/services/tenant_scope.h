#pragma once
// Rules that tie stored values to one server, so a branch or an address saved against one server is
// never applied to another.
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

class LocalStore;

// What the session restores at start: the server to use and its branch, if one was saved.
struct RestoredScope {
    QString serverUrl;
    std::optional<QString> branchId;
};

class TenantScope
{
public:
    // "scheme://host" plus ":port" when the port is not the scheme's default; "" when there is none.
    static QString originOf(const QString &url);
    // Lower-case host of the normalised address, "" when none.
    static QString hostOf(const QString &url);
    // "t::" + origin + "::" + key
    static QString tenantKey(const QString &origin, const QString &key);
    // "server_url@" + originOf(url)
    static QString serverUrlKey(const QString &url);
    static bool originChanged(const QString &a, const QString &b);
    // Hosts that plain http may reach: this machine and the private networks of the shop.
    static bool plainHttpAllowed(const QString &host);
    // Plain http to a public host: PINs and the session token would cross the internet in clear.
    static bool sendsInClear(const QString &url);
    // The server address to use at start; a saved address that sendsInClear is not used.
    static QString resolveServerUrl(const QString &defaultUrl, const QString &legacyGlobalUrl,
                                    const QString &scopedUrl);

    // Hosts never restored as a saved server: loopback names and the build's extra address.
    static QStringList localHosts();

    // Start-up migration of the stored keys: picks the server (older forms of the address included),
    // writes it under serverUrlKey of the default server, moves the branch to the origin-scoped key and
    // deletes the older branch keys and every stored session token. The store takes all of it as one
    // change, so the copy of the branch and the deletion of its older keys reach the disk together;
    // nothing here waits for the disk (LocalStore::written does).
    static RestoredScope restoreAtStart(LocalStore *store, const QString &defaultUrl);
    // Tokens of earlier versions ("auth_token" in all its forms) for the given server; run at start,
    // sign-in and sign-out.
    static void eraseStoredTokens(LocalStore *store, const QString &serverUrl);
    static QCoro::Task<> removeStoredTokens(LocalStore *store, QString serverUrl);
};
