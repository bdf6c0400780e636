/*
 * Supplies the module top bar with its clock, branch name, connection badge, language menu and
 * update chip. It keeps no copy of the branch name or connection: their getters read the session
 * and the socket, whose signals are passed on. Update checks, installations and language changes
 * run as launched coroutines and test after the wait whether their result still counts, since the
 * bar may be gone or a newer run may have started. forScreen wires a bar to a screen's services
 * and, when no update source is given, makes one that the bar owns.
 */
#include "tillora_module_top_bar_state.h"

#include "api_client.h"
#include "app_updater_top_bar_source.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "services/launch.h"
#include "services/socket_service.h"
#include "ui/app_messenger.h"
#include "ui/app_navigator.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "ui/screen_context.h"
#include "utils/fmt.h"

#include <QPointer>

namespace {
QString withoutExceptionPrefix(QString text)
{
    static const QString prefix = QStringLiteral("Exception: ");
    if (text.startsWith(prefix))
        text.remove(0, prefix.size());
    return text;
}
} // namespace

TilloraModuleTopBarState::TilloraModuleTopBarState(AuthProvider &session, SocketService &socket,
                                                   AppMessenger &messenger, TopBarUpdateSource *updates,
                                                   std::function<void()> onBrand, Clock clock, QObject *parent)
    : QObject(parent), m_session(session), m_socket(socket), m_messenger(messenger), m_updates(updates),
      m_onBrand(std::move(onBrand)), m_clock(std::move(clock)), m_lastLanguage(session.language())
{
    connect(&m_session, &AuthProvider::changed, this, [this] {
        emit branchLabelChanged();
        // The session's signal covers more than the language, so the last value is kept to report
        // a language change only when there was one.
        if (m_session.language() != m_lastLanguage) {
            m_lastLanguage = m_session.language();
            emit languageIndexChanged();
        }
    });
    connect(&m_socket, &SocketService::connectedChanged, this, &TilloraModuleTopBarState::liveChanged);
    onLanguageChanged(this, [this] {
        // liveText and the update label are translated when read, so a new language needs their
        // signals although neither the connection nor the offer changed.
        emit liveChanged();
        emit updateChanged();
    });
    if (m_updates)
        m_updates->onContextChanged(this, [this] { onUpdateContextChanged(); });

    m_clockTimer.setInterval(1000);
    connect(&m_clockTimer, &QTimer::timeout, this, &TilloraModuleTopBarState::tick);
    m_clockTimer.start();
    tick();
}

TilloraModuleTopBarState *TilloraModuleTopBarState::forScreen(const ScreenContext &context,
                                                              TopBarUpdateSource *updates, QObject *parent,
                                                              Connection connection)
{
    // No session, no connection: the component gallery and the all-screens check run signed out.
    AuthProvider &session = context.session();
    if (connection == Connection::Session && session.token())
        SocketService::instance().connect(session.serverUrl(), session.branchId(), *session.token());
    // The tap can come after the navigator is gone, so the callback holds a guarded pointer and
    // then does nothing.
    QPointer<AppNavigator> navigator(&context.shell().navigator());
    std::unique_ptr<TopBarUpdateSource> owned;
    if (!updates) {
        owned = std::make_unique<AppUpdaterTopBarSource>(context.api(), context.updater());
        updates = owned.get();
    }
    auto *bar = new TilloraModuleTopBarState(
        session, SocketService::instance(), context.shell().messenger(), updates,
        [navigator] {
            if (navigator)
                navigator->back();
        },
        {}, parent);
    // The constructor already has the raw pointer; moving the unique_ptr leaves the object where
    // it is and ties its life to the bar.
    bar->m_ownedUpdates = std::move(owned);
    return bar;
}

QString TilloraModuleTopBarState::branchLabel() const { return m_session.selectedBranchName(); }

bool TilloraModuleTopBarState::live() const { return m_socket.connected(); }

QString TilloraModuleTopBarState::liveText() const
{
    return live() ? t(QStringLiteral("TRỰC TIẾP")) : t(QStringLiteral("MẤT KẾT NỐI"));
}

QStringList TilloraModuleTopBarState::languageNames() const
{
    // Each in its own language, never translated.
    return {QStringLiteral("Tiếng Việt"), QStringLiteral("English"), QStringLiteral("中文")};
}

int TilloraModuleTopBarState::languageIndex() const
{
    // The position in kLanguageCodes is also the menu row, so languageNames must keep the same
    // order; an unlisted code shows the first.
    const qsizetype at = kLanguageCodes.indexOf(m_session.language());
    return at < 0 ? 0 : int(at);
}

QString TilloraModuleTopBarState::updateLabel() const
{
    return m_installing ? t(QStringLiteral("Đang tải")) : t(QStringLiteral("Cập nhật"));
}

QString TilloraModuleTopBarState::updateIcon() const
{
    return m_installing ? QStringLiteral("hourglass") : QStringLiteral("update");
}

QString TilloraModuleTopBarState::updateToolTip() const
{
    if (!m_update)
        return {};
    return t(QStringLiteral("Cập nhật")) + QLatin1Char(' ') + m_update->version + QStringLiteral(" build ")
           + QString::number(m_update->buildNumber);
}

void TilloraModuleTopBarState::tapBrand()
{
    if (m_onBrand)
        m_onBrand();
}

void TilloraModuleTopBarState::tick()
{
    const QString text = Fmt::hms(m_clock ? m_clock() : QDateTime::currentDateTime());
    if (text == m_clockText)
        return;
    m_clockText = text;
    emit clockTextChanged();
}

// ---- update chip ----

void TilloraModuleTopBarState::checkForUpdate()
{
    if (m_updates)
        launch(runCheck());
}

QCoro::Task<> TilloraModuleTopBarState::runCheck()
{
    QPointer<TilloraModuleTopBarState> self(this);
    // Each check takes the next number: if check 1 is still waiting when a change of context
    // starts check 2, reply 1 finds 2 in the counter and is dropped.
    const int mine = ++m_checkSequence;
    auto checking = m_updates->check();
    std::optional<TopBarUpdate> offer = co_await checking;
    // Gone, or overtaken by a check after a change of server: the reply is stale.
    if (!self || mine != m_checkSequence)
        co_return;
    // An empty reply is stored too and removes an earlier offer.
    m_update = std::move(offer);
    emit updateChanged();
}

void TilloraModuleTopBarState::onUpdateContextChanged()
{
    // Cleared and announced before the new check, so the chip does not show the old context's
    // offer while the reply is on its way.
    m_update.reset();
    m_installing = false;
    emit updateChanged();
    checkForUpdate();
}

void TilloraModuleTopBarState::installUpdate()
{
    if (!m_updates || !m_update || m_installing)
        return;
    m_installing = true;
    emit updateChanged();
    // Passed by value, so a context change that resets m_update cannot take the offer away from
    // the running installation.
    launch(runInstall(*m_update));
}

QCoro::Task<> TilloraModuleTopBarState::runInstall(TopBarUpdate update)
{
    const auto ticket = m_installSlot.begin(this);
    std::optional<QString> failure;
    try {
        auto installing = m_updates->install(std::move(update));
        failure = co_await installing;
    } catch (...) {
        // The bar may no longer exist, so its members are touched only with a valid ticket; the
        // exception goes on either way.
        if (ticket) {
            m_installing = false;
            emit updateChanged();
        }
        throw;
    }
    if (!ticket)
        co_return;
    m_installing = false;
    emit updateChanged();
    if (failure && !failure->isEmpty())
        m_messenger.toast(*failure, true);
}

// ---- language menu ----

void TilloraModuleTopBarState::chooseLanguage(int index)
{
    // The busy flag turns away a second choice until the first is saved or has failed.
    if (m_languageBusy || index < 0 || index >= kLanguageCodes.size())
        return;
    launch(runLanguage(kLanguageCodes.at(index)));
}

QCoro::Task<> TilloraModuleTopBarState::runLanguage(QString code)
{
    const auto ticket = m_languageSlot.begin(this);
    setLanguageBusy(true);
    QString failure;
    try {
        auto saving = m_session.updateMyLanguageNow(code);
        co_await saving;
    } catch (const ApiException &e) {
        // The prefix goes before the translation, which is given the bare message; the text waits
        // in failure until the ticket has been tested.
        failure = t(withoutExceptionPrefix(e.message));
    } catch (...) {
        if (ticket)
            setLanguageBusy(false);
        throw;
    }
    if (!ticket)
        co_return;
    if (!failure.isEmpty())
        m_messenger.toast(failure, true);
    setLanguageBusy(false);
}

void TilloraModuleTopBarState::setLanguageBusy(bool busy)
{
    if (m_languageBusy == busy)
        return;
    m_languageBusy = busy;
    emit languageBusyChanged();
}
