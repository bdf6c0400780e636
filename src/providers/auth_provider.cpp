/*
 * Keeps one till's session in memory and moves it between start-up, branch choice, sign-in,
 * sign-out and a change of server. Each step copies the server address, branch and token into the
 * shared API client, so a later request speaks for the current session. Most methods are
 * coroutines: after an await they check through a QPointer that the object still exists, then
 * compare tokens, counters or ids before they apply a reply. Sign-in waits for the start-up load
 * to end. Screens learn of new state through the changed signal, and socket events start reloads
 * of rights and modules.
 */
#include "providers/auth_provider.h"

#include "app_defaults.h"
#include "l10n.h"
#include "services/session_services.h"
#include "models/module_catalog.h"
#include "services/api/auth_api.h"
#include "services/api_service.h"
#include "services/client_log.h"
#include "services/hardware_agent_launcher.h"
#include "services/local_store.h"
#include "services/socket_service.h"
#include "services/system_log.h"
#include "services/tenant_scope.h"
#include "utils/log_categories.h"

#include <algorithm>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>
#include <qcoro/qcorosignal.h>

namespace {

// The branch and token names are combined with the server's origin before use, so each server
// keeps its own value. The language key is used as it is and holds for all servers.
const QString kBranchName = QStringLiteral("branch_id");
const QString kTokenName = QStringLiteral("auth_token");
const QString kLanguageKey = QStringLiteral("app_lang");
const QString kSettingsUpdated = QStringLiteral("settings:updated");
const QString kRightsChanged = QStringLiteral("staff:rights_changed");

// The normaliser puts "https://" before any text without a web scheme, so "ftp://host" would pass as a
// host named "ftp"; a scheme the user wrote must itself be http or https.
bool writtenSchemeIsWeb(const QString &address)
{
    static const QRegularExpression written(QStringLiteral("^\\s*([A-Za-z][A-Za-z0-9+.-]*)://"));
    const auto m = written.match(address);
    if (!m.hasMatch())
        return true;
    const QString scheme = m.captured(1).toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// Turns the permission list back into the JSON array form, so that it can be put into a reply
// before User::fromJson reads it.
Json permsJson(const QStringList &perms)
{
    Json list = Json::array();
    for (const QString &p : perms)
        list.push_back(sstr(p));
    return list;
}

} // namespace

AuthProvider::AuthProvider(ApiService &api, LocalStore &store, SocketService &socket, HardwareAgentLauncher &agent,
                           ReceiptPrintTracking &printTracking, AppUpdates &updates, QObject *parent)
    : QObject(parent), m_api(api), m_store(store), m_socket(socket), m_agent(agent),
      m_printTracking(printTracking), m_updates(updates), m_serverUrl(TilloraDefaults::baseUrl())
{
    // The session lives for the whole run, so its handler stays across sign-outs and server changes
    // and "settings:updated" keeps reaching it after the next sign-in.
    QPointer<AuthProvider> self(this);
    // The handler captures a QPointer, not this, so an event delivered after the object is gone
    // does nothing. The returned id is kept because removal needs it.
    m_listener = m_socket.addListener(
        [self](const QString &event, const Json &payload) {
            if (self)
                self->_onSocketEvent(event, payload);
        },
        SocketService::ListenerScope::App);
    // The task starts running at once, so the stored server, branch and language are normally in
    // place before the constructor returns; the first suspension comes with the branch request.
    ClientLog::watch(loadPreferences());
}

AuthProvider::~AuthProvider()
{
    // Empty after dispose(), so the handler is removed once, whichever of the two runs first.
    if (m_listener)
        m_socket.removeListener(*m_listener);
}

void AuthProvider::dispose()
{
    m_printTracking.cancel();
    if (m_listener) {
        m_socket.removeListener(*m_listener);
        m_listener.reset();
    }
}

QString AuthProvider::branchKey() const
{
    // Derived from m_serverUrl at the moment of the call. A caller that changes the server must
    // set m_serverUrl first, or the branch is filed under the previous origin.
    return TenantScope::tenantKey(TenantScope::originOf(m_serverUrl), kBranchName);
}

void AuthProvider::setLoadingFlag(bool on)
{
    m_loading = on;
    emit changed();
}

// ---- reading -------------------------------------------------------------------------------------

QVariantMap AuthProvider::user() const
{
    // An empty map stands for nobody signed in; _setSession reads it the same way.
    if (!m_user)
        return {};
    return {
        {QStringLiteral("id"), m_user->id},
        {QStringLiteral("name"), m_user->name},
        {QStringLiteral("username"), m_user->username},
        {QStringLiteral("role"), m_user->role},
        {QStringLiteral("lang"), m_user->lang},
        {QStringLiteral("perms"), m_user->perms},
    };
}

Branch AuthProvider::selectedBranch() const
{
    for (const Branch &b : m_branches) {
        if (b.id == m_branchId)
            return b;
    }
    // The branch id can be set before the list has loaded, or stay set when loading failed. The
    // placeholder gives screens and the log context a name even then.
    Branch placeholder;
    placeholder.id = m_branchId;
    placeholder.name = m_branchId;
    placeholder.code = m_branchId;
    return placeholder;
}

// The order of the checks matters: an empty key means no permission is needed and passes even with
// nobody signed in, while any other key needs a user. The owner role and the "*" entry pass every
// key.
bool AuthProvider::hasPermission(const QString &key) const
{
    if (key.isEmpty())
        return true;
    if (!m_user)
        return false;
    if (m_user->role == QLatin1String("owner"))
        return true;
    return m_user->perms.contains(QStringLiteral("*")) || m_user->perms.contains(key);
}

bool AuthProvider::moduleEnabled(const QString &key) const
{
    return m_enabledModules.isEmpty() || m_enabledModules.contains(key);
}

// ---- start ---------------------------------------------------------------------------------------

QCoro::Task<> AuthProvider::loadPreferences()
{
    // Turns null if the object is destroyed while the coroutine is suspended. Members may be
    // touched after an await only when this still holds.
    QPointer<AuthProvider> self(this);
    std::exception_ptr failure;
    try {
        m_initializing = true;
        // Picks the server (older forms of its key included), moves the branch to its origin-scoped
        // key, deletes the older branch keys and every stored token.
        // The branch list is asked while the disk takes these changes, as one write; a failed write is
        // reported and the next change writes them again.
        const RestoredScope restored = TenantScope::restoreAtStart(&m_store, TilloraDefaults::baseUrl());
        m_serverUrl = restored.serverUrl;
        const QString savedBranch = restored.branchId.value_or(QString()).trimmed();
        // A missing value and one of spaces only both become "sala", so the branch id is not blank
        // after start.
        m_branchId = savedBranch.isEmpty() ? kDefaultBranch : savedBranch;
        const std::optional<QString> savedLanguage = m_store.value(kLanguageKey);
        // No notification here: the changed signal at the end of the load covers the language
        // together with the rest.
        _setLanguage(savedLanguage.value_or(QStringLiteral("vi")), false);
        m_token.reset();
        const QString key = branchKey();
        m_store.put(key, m_branchId);
        ClientLog::watch(m_store.written());
        m_api.setBaseUrl(m_serverUrl);
        m_api.setToken(std::nullopt);
        m_api.setBranchId(m_branchId);
        try {
            // Silent, so the ordinary loading flag stays off while the splash flag is on. A
            // failure is swallowed, and the branch restored above stays selected.
            co_await loadBranches(true);
        } catch (...) {
            // Branch selection offers a reload.
        }
        if (!self)
            co_return;
        _syncLogContext();
    } catch (...) {
        // Held back, not thrown on at once, so the lines below still clear the flag and emit
        // loadFinished. Without that, a login() waiting in loaded() would never go on.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Cleared before loadFinished is emitted, so a call to loaded() made from then on returns at
    // once and does not wait for a signal that has already passed.
    m_initializing = false;
    emit changed();
    emit loadFinished();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> AuthProvider::loaded()
{
    if (!m_initializing)
        co_return;
    co_await qCoro(this, &AuthProvider::loadFinished);
}

// ---- branches and the login grid -----------------------------------------------------------------

QCoro::Task<> AuthProvider::loadBranches(bool silent)
{
    // The flag raised by a load that is not silent must be lowered on success and on failure, but
    // only while the object exists.
    QPointer<AuthProvider> self(this);
    if (!silent)
        setLoadingFlag(true);
    try {
        const Json list = co_await m_api.auth().getBranches();
        if (!self)
            co_return;
        QList<Branch> branches;
        for (const Json &entry : list) {
            if (entry.is_object())
                branches.append(Branch::fromJson(entry));
        }
        m_branches = branches;
        // Checks whether the current selection is among the received branches. With "sala"
        // selected and a list of "a" and "b", the code below moves to "a"; an empty list leaves
        // "sala" selected.
        const bool listed = std::any_of(branches.cbegin(), branches.cend(),
                                        [this](const Branch &b) { return b.id == m_branchId; });
        if (!branches.isEmpty() && !listed) {
            m_branchId = branches.first().id;
            // These users belong to the branch that was just dropped.
            m_loginUsers.clear();
            m_api.setBranchId(m_branchId);
            // In use at once; the list's callers do not wait for the disk.
            const QString key = branchKey();
            m_store.put(key, m_branchId);
            ClientLog::watch(m_store.written());
        }
    } catch (...) {
        if (self && !silent)
            setLoadingFlag(false);
        throw;
    }
    if (!silent)
        setLoadingFlag(false);
}

QCoro::Task<> AuthProvider::loadLoginUsers()
{
    QPointer<AuthProvider> self(this);
    // Each call takes the next number. If load 1 is still waiting when load 2 starts, reply 1
    // compares 1 with 2 and leaves without touching the list or the flag.
    const quint64 load = ++m_usersLoad;
    const QString branch = m_branchId;
    setLoadingFlag(true);
    // A newer load owns the loading flag; a reply for a branch no longer selected is another list.
    const auto newest = [&] { return self && load == m_usersLoad; };
    try {
        m_api.setBranchId(branch);
        const Json list = co_await m_api.auth().getUsers();
        if (!newest())
            co_return;
        // The selection can also move without a newer staff load, for example in loadBranches().
        // The list is then left alone, but the flag is still lowered, as this load owns it.
        if (branch == m_branchId) {
            QList<User> users;
            for (const Json &entry : list) {
                if (entry.is_object())
                    users.append(User::fromJson(entry));
            }
            m_loginUsers = users;
        }
    } catch (...) {
        if (!newest())
            co_return;
        setLoadingFlag(false);
        // The failure concerns a branch the user has left, so it is not reported to the caller.
        if (branch != m_branchId)
            co_return;
        throw;
    }
    setLoadingFlag(false);
}

// Memory and the API client switch before the write to disk, so requests made meanwhile already
// use the new branch. Choosing the same branch again keeps the shown staff but still reloads them.
QCoro::Task<> AuthProvider::selectBranch(QString branchId)
{
    QPointer<AuthProvider> self(this);
    if (branchId != m_branchId) {
        m_printTracking.cancel();
        // The staff of the branch left: the gate must not show them under the new branch's name.
        m_loginUsers.clear();
    }
    m_branchId = branchId;
    m_api.setBranchId(m_branchId);
    const QString key = branchKey();
    co_await m_store.setString(key, branchId);
    if (!self)
        co_return;
    emit changed();
    co_await loadLoginUsers();
}

void AuthProvider::confirmBranch()
{
    m_keepBranch = true;
    emit changed();
}

void AuthProvider::changeBranch()
{
    m_keepBranch = false;
    emit changed();
}

// ---- sign-in and sign-out ------------------------------------------------------------------------

QCoro::Task<> AuthProvider::login(QString username, QString pin, QString branchId)
{
    // Two sign-ins at once would leave the session to whichever reply lands last.
    if (m_signingIn)
        throw SignInBusyError();
    QPointer<AuthProvider> self(this);
    // Set before the wait below, so a second call is refused even while the first one is still
    // waiting for the start-up load.
    m_signingIn = true;
    // The start ends by clearing every stored token: a sign-in that landed before it would be wiped.
    co_await loaded();
    if (!self)
        co_return;
    m_printTracking.cancel();
    setLoadingFlag(true);
    // What a sign-in that fails half-way puts back: the root must not show the launcher (with every
    // module enabled) while the gate reports the failure.
    const std::optional<QString> previousToken = m_token;
    const std::optional<User> previousUser = m_user;
    const bool previousMustChange = m_mustChangePin;
    const QString previousLanguage = m_language;
    // Two separate marks for the failure path: issued says the server gave out a token, sessionSet
    // says the members were overwritten. A reply that fails to parse can leave the first set and
    // the second not.
    std::optional<QString> issued;
    bool sessionSet = false;
    try {
        const Json reply = co_await m_api.auth().login(username, pin, branchId);
        if (!self)
            co_return;
        std::optional<QString> token;
        const Json &tokenValue = reply.contains("token") ? reply["token"] : Json();
        if (tokenValue.is_string())
            token = qstr(tokenValue.get<std::string>());
        issued = token;
        const bool mustChange = reply.contains("security_warning") && reply["security_warning"] == "default_admin_pin";
        // A permission array at the top level of the reply replaces the one inside the user
        // object. A missing or malformed user becomes an empty object before parsing.
        Json userJson = reply.contains("user") && reply["user"].is_object() ? reply["user"] : Json::object();
        if (reply.contains("perms") && reply["perms"].is_array())
            userJson["perms"] = reply["perms"];
        const User user = User::fromJson(userJson);

        // Token and branch go to the API client before the modules are requested, because that
        // request must speak for the new session. If it fails, the handler below restores the
        // saved values.
        m_token = token;
        m_user = user;
        m_mustChangePin = mustChange;
        sessionSet = true;
        m_branchId = branchId;
        m_api.setToken(m_token);
        m_api.setBranchId(m_branchId);
        _setLanguage(user.lang, false);

        co_await _loadBranchModules();
        if (!self)
            co_return;
        _syncLogContext();

        const QString tokenKey = TenantScope::tenantKey(TenantScope::originOf(m_serverUrl), kTokenName);
        co_await m_store.remove(tokenKey);
        if (!self)
            co_return;
        const QString key = branchKey();
        co_await m_store.setString(key, branchId);
        if (!self)
            co_return;
        // Stores the language as cleaned by _setLanguage, not the raw text from the reply.
        const QString language = m_language;
        co_await m_store.setString(kLanguageKey, language);
        if (!self)
            co_return;
        // Started once the session is whole, so a sign-in that is rolled back reports nothing.
        m_updates.flushAfterAuth(m_api);
        m_agent.spawnIfNeeded(branchId, m_serverUrl, pin, username);
    } catch (...) {
        if (!self)
            throw;
        // When the login request itself failed, nothing was overwritten and there is nothing to
        // put back.
        if (sessionSet) {
            m_token = previousToken;
            m_user = previousUser;
            m_mustChangePin = previousMustChange;
            m_api.setToken(m_token);
            _setLanguage(previousLanguage, false);
            _syncLogContext();
        }
        // The server holds a session for the token just issued; nobody here will use it.
        if (issued && issued != previousToken)
            signOutReplaced(*issued);
        m_signingIn = false;
        setLoadingFlag(false);
        throw;
    }
    // With "A" held before and "B" now, "A" is ended on the server. The call is not awaited; it
    // handles its own failures, so the sign-in finishes without waiting for it.
    if (previousToken && previousToken != m_token)
        signOutReplaced(*previousToken);
    m_signingIn = false;
    setLoadingFlag(false);
}

// Takes the token by value, since the caller may finish before the request does. Nothing after the
// request touches the object, so no QPointer check is needed here.
QCoro::Task<> AuthProvider::signOutReplaced(QString token)
{
    // A client of its own carries the old token: the shared one already speaks for the new session.
    TilloraApiClient client(m_serverUrl, m_branchId, token);
    try {
        co_await client.postJson(QStringLiteral("/api/logout"), nullptr, QStringLiteral("Logout failed"));
    } catch (...) {
        qCInfo(lcSession) << "a replaced session was not signed out:" << ClientLog::_errorText(std::current_exception());
    }
}

QCoro::Task<> AuthProvider::logout(bool keepBranch)
{
    QPointer<AuthProvider> self(this);
    // Runs while the token is still set, so that pending work can reach the server under this
    // session. The callback may be unset.
    if (beforeLogout) {
        auto waiting = beforeLogout();
        co_await waiting;
        if (!self)
            co_return;
    }
    m_printTracking.cancel();
    setLoadingFlag(true);
    try {
        co_await m_api.auth().logout();
    } catch (...) {
        // Signed out here whatever the server says.
    }
    if (!self)
        co_return;
    // Dropped only after the logout request, which needs the token. From here the session is over
    // on this till, even if deleting the stored keys below throws.
    m_token.reset();
    m_user.reset();
    m_keepBranch = keepBranch;
    m_api.setToken(std::nullopt);
    m_socket.logoutDisconnect();
    _syncLogContext();
    try {
        // A token may have been stored under the server's origin or under the plain name, so both
        // keys are removed.
        const QString originKey = TenantScope::tenantKey(TenantScope::originOf(m_serverUrl), kTokenName);
        co_await m_store.remove(originKey);
        if (!self)
            co_return;
        const QString unscopedKey = kTokenName;
        co_await m_store.remove(unscopedKey);
    } catch (...) {
        if (self)
            setLoadingFlag(false);
        throw;
    }
    if (self)
        setLoadingFlag(false);
}

// Replaces the whole set once the reply is in. A failure passes to login(), which rolls the
// sign-in back. A catalogue without modules leaves the set empty, and moduleEnabled() then allows
// every key.
QCoro::Task<> AuthProvider::_loadBranchModules()
{
    QPointer<AuthProvider> self(this);
    const ModuleCatalog catalogue = co_await m_api.auth().getModules();
    if (!self)
        co_return;
    QSet<QString> keys;
    for (const AppModule &module : catalogue.modules)
        keys.insert(module.key);
    m_enabledModules = keys;
}

// ---- real time -----------------------------------------------------------------------------------

void AuthProvider::_onSocketEvent(const QString &event, const Json &payload)
{
    if (event == kRightsChanged && m_token && m_user) {
        // A manager changed this account's rights on another till: read them again, so the buttons
        // and the PIN questions here follow at once.
        const Json ids = payload.is_object() && payload.contains("user_ids") ? payload["user_ids"] : Json();
        // Without a list of ids the event is taken to concern everyone. For user "7", ids 3 and 7
        // cause a reload; ids 3 and 4, or an empty array, do not.
        bool mine = !ids.is_array();
        if (ids.is_array()) {
            for (const Json &id : ids)
                mine = mine || jsonValueText(id) == m_user->id;
        }
        if (mine)
            reloadRightsAfterChange(m_token);
        return;
    }
    if (event != kSettingsUpdated || !m_token || !m_user)
        return;
    QStringList keys;
    if (payload.is_object() && payload.contains("keys") && payload["keys"].is_array()) {
        for (const Json &k : payload["keys"])
            keys.append(jsonValueText(k));
    }
    // An event that names no keys reloads the modules to be sure. One that names keys reloads only
    // if "sales_modules" is among them.
    if (!keys.isEmpty() && !keys.contains(QStringLiteral("sales_modules")))
        return;
    reloadModulesAfterSettings(m_token);
}

QCoro::Task<> AuthProvider::reloadRightsAfterChange(std::optional<QString> token)
{
    QPointer<AuthProvider> self(this);
    try {
        const Json me = co_await m_api.auth().getMe();
        // A reply for a session that has ended since is not applied to the next one.
        if (!self || !m_token || m_token != token || !m_user || !me.is_object())
            co_return;
        const User user = User::fromJson(me);
        // The token matched, but a reply about another account must still not replace the
        // signed-in user and its rights.
        if (user.id != m_user->id)
            co_return;
        m_user = user;
        emit changed();
    } catch (...) {
        // The server checks every request against the account as it is now; the next change tries again.
    }
}

// The token is passed by value as a snapshot of the session that asked, to be compared with the
// one held when the reply arrives.
QCoro::Task<> AuthProvider::reloadModulesAfterSettings(std::optional<QString> token)
{
    QPointer<AuthProvider> self(this);
    try {
        const ModuleCatalog catalogue = co_await m_api.auth().getModules();
        // A reply for a session that has ended since is not applied to the next one.
        if (!self || !m_token || m_token != token)
            co_return;
        QSet<QString> keys;
        for (const AppModule &module : catalogue.modules)
            keys.insert(module.key);
        m_enabledModules = keys;
        emit changed();
    } catch (...) {
        // The next change of settings tries again.
    }
}

// ---- server --------------------------------------------------------------------------------------

QCoro::Task<> AuthProvider::updateServerUrl(QString address)
{
    QPointer<AuthProvider> self(this);
    const QString next = TilloraApiClient::normalizeBaseUrl(address);
    const QUrl url(next, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The last test looks at the text as typed, because the normalised form no longer shows a
    // foreign scheme.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.host().trimmed().isEmpty() || !writtenSchemeIsWeb(address))
        throw ServerAddressError(t(QStringLiteral("Địa chỉ máy chủ không hợp lệ")));
    // PINs and the session token must not cross the internet in clear.
    if (TenantScope::sendsInClear(next))
        throw ServerAddressError(t(QStringLiteral("Máy chủ trên Internet phải dùng https://")));

    const QString previous = m_serverUrl;
    // Worked out before m_serverUrl is overwritten. A change within the same origin keeps the
    // user, token and branch; only the address is replaced and stored.
    const bool changedOrigin = TenantScope::originChanged(previous, next);
    if (changedOrigin) {
        m_printTracking.cancel();
        co_await m_updates.prepareForServerOriginChange(previous, next);
        if (!self)
            co_return;
    }

    m_serverUrl = next;
    m_api.setBaseUrl(m_serverUrl);
    // The key comes from the built-in default address, not the new one, so it does not depend on
    // the value being stored.
    const QString serverKey = TenantScope::serverUrlKey(TilloraDefaults::baseUrl());
    co_await m_store.setString(serverKey, next);
    if (!self)
        co_return;

    if (changedOrigin) {
        m_socket.logoutDisconnect();
        // User, branches, staff and modules all belong to the previous server and mean nothing on
        // the next one.
        m_token.reset();
        m_user.reset();
        m_branches.clear();
        m_loginUsers.clear();
        m_enabledModules.clear();
        m_keepBranch = false;
        m_mustChangePin = false;
        m_api.setToken(std::nullopt);

        const QString originKey = TenantScope::tenantKey(TenantScope::originOf(next), kBranchName);
        const QString hostKey = TenantScope::tenantKey(TenantScope::hostOf(next), kBranchName);
        // Looks first under the new server's origin, then under its host alone, and falls back to
        // "sala" when neither holds a branch.
        std::optional<QString> branch = co_await m_store.getString(originKey);
        if (!self)
            co_return;
        if (!branch) {
            std::optional<QString> older = co_await m_store.getString(hostKey);
            if (!self)
                co_return;
            branch = older;
        }
        m_branchId = branch.value_or(kDefaultBranch);
        m_api.setBranchId(m_branchId);
        _syncLogContext();
        try {
            co_await loadBranches(true);
        } catch (...) {
            // Branch selection offers a reload.
        }
        if (!self)
            co_return;
        m_updates.notifyServerOriginChanged();
    }
    emit changed();
}

// ---- language and PIN ----------------------------------------------------------------------------

void AuthProvider::_setLanguage(const QString &language, bool notify)
{
    m_language = L10n::clean(language);
    L10n::setLocale(m_language);
    if (notify)
        emit changed();
}

QCoro::Task<> AuthProvider::updateMyLanguageNow(QString language)
{
    QPointer<AuthProvider> self(this);
    // Compared after cleaning, so two spellings that clean to the same language cause no request.
    if (L10n::clean(language) == m_language)
        co_return;
    const Json reply = co_await m_api.auth().updateMyLanguage(language);
    if (!self)
        co_return;
    if (m_user) {
        Json updated = reply.is_object() ? reply : Json::object();
        // The permissions already held overwrite whatever the reply carries, so a change of
        // language cannot alter or drop the user's rights.
        updated["perms"] = permsJson(m_user->perms);
        m_user = User::fromJson(updated);
    }
    _setLanguage(language, true);
}

// For a language edited elsewhere in the application: it takes effect here only when the edited
// account is the signed-in one and the language really differs. No request is sent.
void AuthProvider::syncOwnLanguageIfSelf(const QString &userId, const QString &language)
{
    if (!m_user || m_user->id != userId || L10n::clean(language) == m_language)
        return;
    _setLanguage(language, true);
}

QCoro::Task<> AuthProvider::changeOwnPin(QString currentPin, QString newPin)
{
    QPointer<AuthProvider> self(this);
    co_await m_api.auth().changeMyPin(currentPin, newPin);
    if (!self)
        co_return;
    // Reached only when the server accepted the change; a failure throws earlier and the demand
    // for a new PIN stays.
    m_mustChangePin = false;
    emit changed();
}

// ---- log context ---------------------------------------------------------------------------------

void AuthProvider::_syncLogContext()
{
    // These are copies, so this must run after the user or branch has been changed. With nobody
    // signed in, the name, id and role are emptied while the branch stays.
    SystemLog::username = m_user ? m_user->username : QString();
    SystemLog::userId = m_user ? m_user->id : QString();
    SystemLog::branchId = m_branchId;
    SystemLog::branchName = selectedBranch().name;
    m_socket.setRole(m_user ? m_user->role : QString());
}

// ---- for tests of the root -----------------------------------------------------------------------

void AuthProvider::_setLoading(bool loading)
{
    if (m_initializing == loading)
        return;
    m_initializing = loading;
    emit changed();
}

void AuthProvider::_setBranch(QString branchId, bool keepBranch)
{
    m_branchId = std::move(branchId);
    m_keepBranch = keepBranch;
    m_api.setBranchId(m_branchId);
    emit changed();
}

// Takes the map in the form user() returns, with an empty map meaning no user. The lang entry is
// not read, and the UI language is left as it is.
void AuthProvider::_setSession(std::optional<QString> token, QVariantMap user, bool mustChangePin)
{
    m_token = std::move(token);
    if (user.isEmpty()) {
        m_user.reset();
    } else {
        User u;
        u.id = user.value(QStringLiteral("id")).toString();
        u.name = user.value(QStringLiteral("name")).toString();
        u.username = user.value(QStringLiteral("username")).toString();
        u.role = user.value(QStringLiteral("role")).toString();
        u.perms = user.value(QStringLiteral("perms")).toStringList();
        m_user = u;
    }
    m_mustChangePin = mustChangePin;
    m_api.setToken(m_token);
    emit changed();
}
