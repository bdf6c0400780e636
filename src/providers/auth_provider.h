#pragma once
// The session: which server, which branch, the UI language, the signed-in user with role, permissions
// and token, the lists the entry screens show and the modules the branch enables. One object for the
// whole run, made by the root scope; the root routes between the entry screens by its state.
//
// The token lives in memory only: tokens found in the preferences are deleted at start, sign-in and
// sign-out. The server address and the branch persist, scoped to the server's origin.
#include "models/pos_models.h"
#include "utils/json.h"

#include <QObject>
#include <QSet>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <stdexcept>

class ApiService;
class AppUpdates;
class HardwareAgentLauncher;
class LocalStore;
class ReceiptPrintTracking;
class SocketService;

// An address the session refuses as a server; `message` is ready to show.
class ServerAddressError : public std::runtime_error
{
public:
    explicit ServerAddressError(const QString &message)
        : std::runtime_error(message.toStdString()), message(message)
    {
    }
    QString message;
};

// A sign-in asked for while another one runs.
class SignInBusyError : public std::runtime_error
{
public:
    SignInBusyError() : std::runtime_error("a sign-in is already running") {}
};

class AuthProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the root")
    // The root's splash flag: the preferences are not loaded yet (same as isInitializing).
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool isInitializing READ isInitializing NOTIFY changed)
    // A branch load (not silent), a load of the login users, a sign-in or a sign-out is running.
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString serverUrl READ serverUrl NOTIFY changed)
    Q_PROPERTY(QString branchId READ branchId NOTIFY changed)
    Q_PROPERTY(bool hasToken READ hasToken NOTIFY changed)
    Q_PROPERTY(QVariantMap user READ user NOTIFY changed)
    Q_PROPERTY(bool keepBranch READ keepBranch NOTIFY changed)
    Q_PROPERTY(bool mustChangePin READ mustChangePin NOTIFY changed)
    Q_PROPERTY(QString language READ language NOTIFY changed)
public:
    static inline const QString kDefaultBranch = QStringLiteral("sala");

    // Registers its real-time handler (for the whole run) and starts loading the preferences; a
    // failure of that load reaches the top-level error handler.
    AuthProvider(ApiService &api, LocalStore &store, SocketService &socket, HardwareAgentLauncher &agent,
                 ReceiptPrintTracking &printTracking, AppUpdates &updates, QObject *parent = nullptr);
    ~AuthProvider() override;

    bool loading() const { return m_initializing; }
    bool isInitializing() const { return m_initializing; }
    bool isLoading() const { return m_loading; }
    QString serverUrl() const { return m_serverUrl; }
    QString branchId() const { return m_branchId; }
    QString language() const { return m_language; }
    bool keepBranch() const { return m_keepBranch; }
    bool mustChangePin() const { return m_mustChangePin; }
    std::optional<QString> token() const { return m_token; }
    bool hasToken() const { return m_token.has_value(); }
    bool hasUser() const { return m_user.has_value(); }
    const std::optional<User> &currentUser() const { return m_user; }
    // The signed-in user for views: id, name, username, role, lang, perms; empty when none.
    QVariantMap user() const;
    const QList<Branch> &branches() const { return m_branches; }
    const QList<User> &loginUsers() const { return m_loginUsers; }
    const QSet<QString> &enabledModules() const { return m_enabledModules; }

    // The listed branch of branchId, else a placeholder whose id, name and code are branchId.
    Branch selectedBranch() const;
    Q_INVOKABLE QString selectedBranchName() const { return selectedBranch().name; }
    Q_INVOKABLE bool hasPermission(const QString &key) const;
    // True for every key while the branch's module set is empty.
    Q_INVOKABLE bool moduleEnabled(const QString &key) const;

    // Completes when the start-up load of the preferences has ended (also when it failed).
    QCoro::Task<> loaded();

    // Server work; failures are ApiException (the lists keep their values), except where said.
    QCoro::Task<> loadBranches(bool silent = false);
    QCoro::Task<> loadLoginUsers();
    QCoro::Task<> selectBranch(QString branchId);
    Q_INVOKABLE void confirmBranch();
    Q_INVOKABLE void changeBranch();
    // One sign-in at a time: a call while one runs fails with SignInBusyError and sends nothing. A
    // failure after the server accepted the PIN puts the previous session back and signs the new
    // token out on the server; a token replaced by a sign-in is signed out too.
    QCoro::Task<> login(QString username, QString pin, QString branchId);
    bool signingIn() const { return m_signingIn; }
    // Never fails on the server's account: the session ends in any case, after beforeLogout.
    QCoro::Task<> logout(bool keepBranch = false);
    // Work that needs the session to its end (saves still out); never fails.
    std::function<QCoro::Task<>()> beforeLogout;
    QCoro::Task<> changeOwnPin(QString currentPin, QString newPin);
    // Throws ServerAddressError, changing nothing, for an address that is no server address or that
    // would send PINs and the token in clear over the internet (plain http to a public host).
    QCoro::Task<> updateServerUrl(QString address);
    QCoro::Task<> updateMyLanguageNow(QString language);
    void syncOwnLanguageIfSelf(const QString &userId, const QString &language);
    // Cancels receipt print tracking and removes the real-time handler.
    void dispose();

    // Session changes for tests of the root's routing.
    void _setLoading(bool loading);
    void _setBranch(QString branchId, bool keepBranch);
    void _setSession(std::optional<QString> token, QVariantMap user, bool mustChangePin);

signals:
    // Every change a screen shows.
    void changed();
    void loadFinished();

private:
    QCoro::Task<> loadPreferences();
    QCoro::Task<> _loadBranchModules();
    QCoro::Task<> reloadModulesAfterSettings(std::optional<QString> token);
    QCoro::Task<> reloadRightsAfterChange(std::optional<QString> token);
    // Ends a session the server issued that this one no longer holds; failures are only logged.
    QCoro::Task<> signOutReplaced(QString token);
    void _setLanguage(const QString &language, bool notify = true);
    void _syncLogContext();
    void _onSocketEvent(const QString &event, const Json &payload);
    void setLoadingFlag(bool on);
    QString branchKey() const;

    ApiService &m_api;
    LocalStore &m_store;
    SocketService &m_socket;
    HardwareAgentLauncher &m_agent;
    ReceiptPrintTracking &m_printTracking;
    AppUpdates &m_updates;
    std::optional<quint64> m_listener;

    bool m_initializing = true;
    bool m_loading = false;
    bool m_signingIn = false;
    // Counts staff-list loads: only the newest one, for the branch still selected, is applied.
    quint64 m_usersLoad = 0;
    bool m_keepBranch = false;
    QString m_serverUrl;
    QString m_branchId = kDefaultBranch;
    QString m_language = QStringLiteral("vi");
    std::optional<User> m_user;
    std::optional<QString> m_token;
    QList<Branch> m_branches;
    QList<User> m_loginUsers;
    QSet<QString> m_enabledModules;
    bool m_mustChangePin = false;
};
