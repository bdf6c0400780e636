/*
 * Loads the module catalogue, derives the tile groups from it and opens the module behind a tile.
 * load() stores the catalogue, and rebuild() combines it with the session's enabled modules, the
 * role and the build's flavour into m_groups. A session or language change therefore needs only
 * rebuild(), while a changed set of enabled modules also loads again. Coroutines check their
 * slot's ticket after each await before touching members. Opening the self-order page silences the
 * notifier, and endSelfOrderPage() is the one place that lifts this.
 */
#include "launcher_screen_state.h"

#include "app_flavor.h"
#include "providers/auth_provider.h"
#include "services/api/auth_api.h"
#include "services/api_service.h"
#include "services/app_notifier.h"
#include "services/launch.h"
#include "services/module_launcher.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "ui/screen_registry.h"

LauncherScreenState::LauncherScreenState(ApiService &api, AuthProvider &session, AppUpdater &updater,
                                         AppNotifier &notifier, AppShell &shell, QObject *parent)
    : QObject(parent), m_api(api), m_session(session), m_notifier(notifier), m_shell(shell), m_update(api, updater)
{
    // The starting set is recorded before connecting, so the first session change does not look
    // like a module switch and load twice.
    m_modulesSeen = session.enabledModules();
    connect(&session, &AuthProvider::changed, this, [this] {
        // The branch's modules were switched (on another device too): read the catalogue again, so
        // a module switched back on comes back.
        if (m_session.enabledModules() != m_modulesSeen) {
            m_modulesSeen = m_session.enabledModules();
            reload();
        }
        // Runs at once with the catalogue already held; a reload started above rebuilds again when
        // its reply arrives.
        rebuild();
        emit branchNameChanged();
    });
    // Group titles are stored as text in the rows, so a new language needs the groups made again.
    onLanguageChanged(this, [this] { rebuild(); });
    // A refused or failed installation: the banner stays, the reason shows in red.
    connect(&m_update, &UpdateOffer::installFailed, this,
            [this](const QString &text) { m_shell.messenger().toast(text, true); });
    reload();
    m_update.check();
}

LauncherScreenState::~LauncherScreenState()
{
    // The self-order page goes with the launcher (a sign-out replaces every page).
    endSelfOrderPage();
}

QString LauncherScreenState::branchName() const
{
    const Branch branch = m_session.selectedBranch();
    return branch.name.isEmpty() ? branch.id : branch.name;
}

void LauncherScreenState::reload() { launch(load()); }

QCoro::Task<> LauncherScreenState::load()
{
    const auto ticket = m_loadSlot.begin(this);
    setStatus(LoadStatus::Loading);
    setErrorText({});
    try {
        ModuleCatalog catalog = co_await m_api.auth().getModules();
        // A false ticket means this load no longer counts; leaving here keeps its reply from
        // overwriting newer state.
        if (!ticket)
            co_return;
        // m_catalog is never cleared, so hasCatalogue turns true once and later loads need no
        // signal.
        const bool first = !m_catalog;
        m_catalog = std::move(catalog);
        if (first)
            emit hasCatalogueChanged();
        // The groups are filled before the status turns Ready, so a view reacting to the status
        // finds its tiles.
        rebuild();
        setStatus(LoadStatus::Ready);
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        // The previous catalogue stays.
        setErrorText(e.message);
        setStatus(LoadStatus::Failed);
    }
}

void LauncherScreenState::rebuild()
{
    // Session and language changes can arrive before the first catalogue does.
    if (!m_catalog) {
        m_groups.replaceAll({});
        return;
    }
    const std::optional<User> &user = m_session.currentUser();
    const QString role = user ? user->role : QString();
    AuthProvider &session = m_session;
    m_groups.replaceAll(ModuleLauncher::groups(
        *m_catalog, [&session](const QString &key) { return session.moduleEnabled(key); }, AppFlavor::current(),
        role));
}

void LauncherScreenState::setStatus(LoadStatus::Value status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void LauncherScreenState::setErrorText(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

void LauncherScreenState::openModule(const QString &key)
{
    if (!m_catalog)
        return;
    const auto found = std::find_if(m_catalog->modules.cbegin(), m_catalog->modules.cend(),
                                    [&key](const AppModule &m) { return m.key == key; });
    if (found == m_catalog->modules.cend() || !found->isActive())
        return;
    // A copy, because found points into m_catalog, which a finished load replaces.
    const AppModule module = *found;
    const ModuleScreen screen = ModuleLauncher::screenFor(module.key);
    // A module counts as built only if it names a screen and that screen is registered; otherwise
    // its label and icon go to the placeholder.
    const bool built = !screen.screenKey.isEmpty() && ScreenRegistry::find(screen.screenKey);
    if (!built) {
        QVariantMap args;
        args.insert(QStringLiteral("label"), ModuleLauncher::moduleLabel(module));
        args.insert(QStringLiteral("icon"), module.icon.isEmpty() ? QStringLiteral("•") : module.icon);
        m_shell.navigator().open(kPlaceholderKey, args);
        return;
    }
    QVariantMap args;
    if (!screen.section.isEmpty())
        args.insert(QStringLiteral("section"), screen.section);
    if (screen.kind == ModuleScreenKind::SelfOrderPage) {
        // Notices stay silent while the guests' page is up, from before it opens until it closes.
        args.insert(QStringLiteral("serverUrl"), m_session.serverUrl());
        args.insert(QStringLiteral("branchId"), m_session.branchId());
        args.insert(QStringLiteral("token"), m_session.token().value_or(QString()));
        m_notifier.setSelfOrderScreenOpen(true);
        // Set before the page opens, because endSelfOrderPage() lifts the silence only when this
        // flag is set, and the failure path just below depends on it.
        m_selfOrderOpen = true;
        if (!m_shell.navigator().open(screen.screenKey, args)) {
            endSelfOrderPage();
            return;
        }
        watchSelfOrderPage(screen.screenKey);
        return;
    }
    m_shell.navigator().open(screen.screenKey, args);
}

void LauncherScreenState::watchSelfOrderPage(const QString &screenKey)
{
    AppNavigator &navigator = m_shell.navigator();
    // Looks for the page anywhere in the navigator's keys, so another page opened on top of it
    // does not end the silence.
    m_selfOrderWatch = connect(&navigator, &AppNavigator::depthChanged, this, [this, &navigator, screenKey] {
        if (!navigator.keys().contains(screenKey))
            endSelfOrderPage();
    });
}

void LauncherScreenState::endSelfOrderPage()
{
    // May be called repeatedly or with no page open: an empty connection is simply not
    // disconnected, and the flag stops the rest.
    disconnect(m_selfOrderWatch);
    if (!m_selfOrderOpen)
        return;
    m_selfOrderOpen = false;
    m_notifier.setSelfOrderScreenOpen(false);
}

void LauncherScreenState::signOut()
{
    // A second tap while signing out is ignored; runSignOut() raises the flag before its first
    // await.
    if (m_signingOut)
        return;
    launch(runSignOut());
}

QCoro::Task<> LauncherScreenState::runSignOut()
{
    const auto ticket = m_signOutSlot.begin(this);
    m_signingOut = true;
    emit signingOutChanged();
    co_await m_session.logout(false);
    // A sign-out replaces the pages, so this object may be gone by now; a false ticket leaves
    // without touching it.
    if (!ticket)
        co_return;
    m_signingOut = false;
    emit signingOutChanged();
}
