/*
 * Runs the staff sign-in gate: it filters the session's users into the grid, picks what the staff
 * area shows, and takes a tap through a dialog to a login. Session changes, search edits and load
 * results all end in refresh(), which works out the rows and the area again from the session, the
 * search and the error text. Each command first checks the busy flags, then launches a coroutine
 * that asks for the PIN and hands name and PIN to signIn(). Each coroutine takes a ticket from a
 * request slot and, after a wait, touches members only while that ticket still holds.
 */
#include "login_gate_screen_state.h"

#include "admin_login_dialog_state.h"
#include "api_client.h"
#include "l10n.h"
#include "pin_dialog_state.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/local_store.h"
#include "role_labels.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "services/launch.h"
#include "utils/search.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

namespace {

// A failure that is not the server's answer, in words for the person at the till.
QString signInFailureText(const std::exception_ptr &error)
{
    try {
        // The pointer must not be null, which holds because the caller passes the exception it is
        // just handling. Rethrowing lets the handlers below sort it by type, with the catch-all
        // last.
        std::rethrow_exception(error);
    } catch (const LocalStoreError &e) {
        // The detail names the file and the system's reason, for whoever fixes the machine.
        return t(QStringLiteral("Không ghi được tệp cài đặt trên máy này")) + QStringLiteral(" (")
            + QString::fromUtf8(e.what()) + QLatin1Char(')');
    } catch (const JsonShapeError &) {
        return t(QStringLiteral("Không đọc được dữ liệu từ máy chủ."));
    } catch (...) {
        return t(QStringLiteral("Lỗi không xác định trên máy này"));
    }
}

} // namespace

LoginGateScreenState::LoginGateScreenState(AuthProvider &session, AppShell &shell, PinTimerFactory timers,
                                           QObject *parent)
    : QObject(parent), m_session(session), m_shell(shell), m_timers(std::move(timers)), m_staff(this)
{
    connect(&session, &AuthProvider::changed, this, [this] {
        emit branchNameChanged();
        refresh();
    });
    // The branch name may fall back to an id but is not translated here; the signal makes bindings
    // read it again after a language change.
    onLanguageChanged(this, [this] { emit branchNameChanged(); });
    refresh();
    // A session that already holds users fills the grid through the refresh() above, without
    // another request.
    if (m_session.loginUsers().isEmpty())
        launch(loadStaff());
}

QString LoginGateScreenState::branchName() const
{
    const Branch branch = m_session.selectedBranch();
    return branch.name.isEmpty() ? branch.id : branch.name;
}

void LoginGateScreenState::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    emit searchTextChanged();
    refresh();
}

bool LoginGateScreenState::searchVisible() const { return m_searchVisible; }

void LoginGateScreenState::refresh()
{
    const QList<User> &all = m_session.loginUsers();
    // Folded once, outside the loop. An empty result lets each allowed person through, so clearing
    // the search brings back the full grid.
    const QString query = foldSearch(m_searchText);
    // Two lists tell "nobody to show" from "nobody found". With an owner and four cashiers,
    // allowed holds four; a search that matches none of them leaves shown empty and gives NoMatch.
    // With the owner alone, allowed is empty and the area is NoStaff.
    QList<User> allowed;
    QList<User> shown;
    for (const User &user : all) {
        if (isHiddenFromGrid(user))
            continue;
        allowed.append(user);
        if (query.isEmpty() || searchMatches(user.name, query) || searchMatches(user.username, query))
            shown.append(user);
    }
    m_staff.replaceAll(shown);

    // Only a load with no users yet counts as the first; a later reload keeps the current tiles
    // instead of going back to the skeleton.
    const bool firstLoad = m_session.isLoading() && all.isEmpty();
    Area next = NoMatch;
    // The order of the tests is the priority: an error hides even a list that is already loaded,
    // and loading comes before NoStaff, as an empty list says nothing until the load ends.
    if (!m_errorText.isEmpty())
        next = Error;
    else if (firstLoad)
        next = Skeleton;
    else if (allowed.isEmpty())
        next = NoStaff;
    else if (!shown.isEmpty())
        next = Grid;
    // Search stays on offer in the NoMatch area, so the person can change the text that matched
    // nobody.
    const bool searchable = m_errorText.isEmpty() && !firstLoad;
    if (next != m_area || searchable != m_searchVisible) {
        m_area = next;
        m_searchVisible = searchable;
        emit areaChanged();
    }
}

void LoginGateScreenState::setErrorText(const QString &text)
{
    if (m_errorText != text) {
        m_errorText = text;
        emit errorTextChanged();
    }
    // Runs even when the text is unchanged: after a first load that succeeds the error goes from
    // empty to empty, yet the rows and the area must still be worked out.
    refresh();
}

QCoro::Task<> LoginGateScreenState::loadStaff()
{
    const auto ticket = m_loadSlot.begin(this);
    try {
        co_await m_session.loadLoginUsers();
        if (!ticket)
            co_return;
        setErrorText({});
    } catch (const ApiException &e) {
        if (ticket)
            setErrorText(t(e.message));
    } catch (...) {
        if (ticket)
            setErrorText(t(QStringLiteral("Không đọc được dữ liệu từ máy chủ.")));
        // The message is on screen, but the exception still goes on to launch(), unlike a server
        // error, which ends here.
        throw;
    }
}

void LoginGateScreenState::openPin(int row)
{
    // The row counts within the filtered model, not the session's list, so it is checked against
    // the tiles now shown.
    if (busy() || row < 0 || row >= m_staff.count())
        return;
    launch(signInWithPin(m_staff.at(row)));
}

// The user is taken by value: the coroutine keeps its own copy, so a refresh that replaces the
// rows while the dialog is open can't change who signs in.
QCoro::Task<> LoginGateScreenState::signInWithPin(User user)
{
    const auto ticket = m_dialogSlot.begin(this);
    // A refusal returns before m_asking is raised, so there is no flag to lower.
    if (pinGateRefuses(m_shell))
        co_return;
    m_asking = true;
    auto request = PinDialogState::request(user, m_timers);
    const auto result = co_await m_shell.dialogs().ask(std::move(request));
    if (!ticket)
        co_return;
    // Lowered before the result is looked at, so a dialog closed without a PIN leaves the gate
    // ready for the next tap.
    m_asking = false;
    if (!result)
        co_return;
    // A person without a user name signs in by id.
    const QString name = user.username.isEmpty() ? user.id : user.username;
    const QString pin = result->value(QStringLiteral("pin")).toString();
    launch(signIn(name, pin));
}

void LoginGateScreenState::openAdminLogin()
{
    if (busy())
        return;
    launch(signInAsAdmin());
}

QCoro::Task<> LoginGateScreenState::signInAsAdmin()
{
    const auto ticket = m_dialogSlot.begin(this);
    if (pinGateRefuses(m_shell))
        co_return;
    m_asking = true;
    auto request = AdminLoginDialogState::request(m_shell.messenger(), m_timers);
    // The administrator types the user name too, so it comes back in the result beside the PIN
    // instead of from a tile.
    const auto result = co_await m_shell.dialogs().ask(std::move(request));
    if (!ticket)
        co_return;
    m_asking = false;
    if (!result)
        co_return;
    const QString name = result->value(QStringLiteral("username")).toString();
    const QString pin = result->value(QStringLiteral("pin")).toString();
    launch(signIn(name, pin));
}

QCoro::Task<> LoginGateScreenState::signIn(QString name, QString pin)
{
    const auto ticket = m_signInSlot.begin(this);
    // The branch is read before the wait, so the login goes to the branch that was selected when
    // it started.
    const QString branchId = m_session.branchId();
    const QString prefix = t(QStringLiteral("PIN không đúng hoặc không đăng nhập được")) + QStringLiteral(": ");
    setSigningIn(true);
    try {
        co_await m_session.login(name, pin, branchId);
        if (ticket)
            setSigningIn(false);
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        setSigningIn(false);
        m_shell.messenger().toast(prefix + t(e.message), true);
    } catch (const SignInBusyError &) {
        // Another screen's sign-in runs; this one was never sent.
        if (ticket)
            setSigningIn(false);
    } catch (...) {
        // Not the server's answer (the preferences could not be written, ...): said here, reported by launch().
        if (ticket) {
            // The flag falls before the message appears, so the tiles take taps again as soon as
            // the reason is shown.
            setSigningIn(false);
            m_shell.messenger().toast(prefix + signInFailureText(std::current_exception()), true);
        }
        throw;
    }
}

void LoginGateScreenState::setSigningIn(bool on)
{
    if (m_signingIn == on)
        return;
    m_signingIn = on;
    emit signingInChanged();
}

void LoginGateScreenState::changeBranch()
{
    // A login carries the branch it started with, so the branch can't be changed until it has
    // ended.
    if (m_signingIn)
        return;
    m_session.changeBranch();
}
