/*
 * Keeps the kitchen board in step with the server. Loads, socket events and card actions all end
 * in load(), which replaces the full ticket list; rebuild() then derives the visible cards and
 * station counts from it. start() must run for the socket listener to exist, and close() ends the
 * object's work for good, since the entry points test m_closed. Status and view are computed from
 * the loading, loaded and error fields, and notifyBoard() signals them when they differ from what
 * was last announced.
 */
#include "kds_screen_state.h"

#include "api_client.h"
#include "kds_rules.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "services/api/pos_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "ui/app_shell.h"
#include "ui/language.h"

#include <QPointer>

namespace {

// Rows that are not objects are skipped, so one odd row does not cost the rest of the board.
QList<KdsTicket> ticketsOf(const Json &reply)
{
    QList<KdsTicket> out;
    if (!reply.is_array())
        return out;
    for (const Json &row : reply) {
        if (row.is_object())
            out.append(KdsTicket::fromJson(row));
    }
    return out;
}

} // namespace

KdsScreenState::KdsScreenState(ApiService &api, AuthProvider &session, AppShell &shell, SocketService &socket,
                               KdsScreenTiming timing, TilloraModuleTopBarState *topBar, QObject *parent)
    : QObject(parent),
      m_api(api),
      m_session(session),
      m_shell(shell),
      m_socket(socket),
      m_topBar(topBar),
      m_clock(timing.now ? std::move(timing.now) : [] { return QDateTime::currentDateTime(); }),
      m_debouncer(std::chrono::milliseconds(350), std::chrono::milliseconds(2000), timing.clock, timing.timers)
{
    // Takes ownership: the top bar is deleted together with this object.
    if (m_topBar)
        m_topBar->setParent(this);
    m_now = m_clock();
    // m_loading starts true, so this is "loading"; recording it now keeps notifyBoard() from
    // announcing a change that never happened.
    m_shownView = boardView();
    m_ticker.setInterval(1000);
    connect(&m_ticker, &QTimer::timeout, this, &KdsScreenState::tick);
    m_ticker.start();
    // Labels are translated when read, so a language change needs just these signals and
    // refreshes, not a new load.
    onLanguageChanged(this, [this] {
        emit textsChanged();
        emit errorTextChanged();
        emit emptyTitleChanged();
        m_stations.refreshTexts();
        m_visible.refreshTexts();
    });
}

KdsScreenState::~KdsScreenState() { close(); }

const QStringList &KdsScreenState::reloadEvents()
{
    // "kds:refresh" too: the server sends it alone when a ticket leaves the board.
    static const QStringList events{QStringLiteral("order:item"),      QStringLiteral("order:updated"),
                                    QStringLiteral("order:confirmed"), QStringLiteral("table:updated"),
                                    QStringLiteral("kds:refresh"),     SocketService::kReconnected};
    return events;
}

// Runs once, and not after close(). The listener is added before the first load, so an event
// arriving while that load runs still schedules a reload.
void KdsScreenState::start()
{
    if (m_started || m_closed)
        return;
    m_started = true;
    m_socket.connect(m_session.serverUrl(), m_session.branchId(), m_session.token().value_or(QString()));
    m_listener = m_socket.addListener([this](const QString &event, const Json &payload) {
        onSocketEvent(event, payload);
    });
    launch(load(false));
}

// Safe to repeat: the destructor calls it again after an explicit close. The flag is set first so
// that anything triggered by the steps below already sees the screen as closed.
void KdsScreenState::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_ticker.stop();
    m_debouncer.dispose();
    // The connection stays open: the application shares it.
    if (m_listener)
        m_socket.removeListener(*m_listener);
    m_listener.reset();
    // A load still waiting for its answer then finds its ticket invalid and leaves without
    // touching the board.
    m_loadSlot.cancel();
}

// ---- Texts

QString KdsScreenState::title() const { return t(QStringLiteral("Màn hình bếp (KDS)")); }

LoadStatus::Value KdsScreenState::status() const
{
    // Tested first, so neither a later failure nor a manual reload takes the board out of Ready.
    if (m_loaded)
        return LoadStatus::Ready;
    if (m_loading)
        return LoadStatus::Loading;
    return m_error ? LoadStatus::Failed : LoadStatus::Idle;
}

QString KdsScreenState::errorMessage() const
{
    return m_error ? t(QStringLiteral("Không tải được phiếu bếp (%1)")).arg(*m_error) : QString();
}

QString KdsScreenState::boardView() const
{
    if (m_loading && !m_loaded)
        return QStringLiteral("loading");
    if (m_error && !m_loaded)
        return QStringLiteral("error");
    // Counts the filtered cards: a station without tickets reads "empty" even while others have
    // some.
    return m_visible.count() == 0 ? QStringLiteral("empty") : QStringLiteral("grid");
}

QString KdsScreenState::emptyTitle() const
{
    return m_station == u"all" ? t(QStringLiteral("Không có món nào đang chờ"))
                               : t(QStringLiteral("Không có món nào đang chờ ở station này"));
}

QString KdsScreenState::emptyHint() const { return t(QStringLiteral("Order mới sẽ hiện ở đây realtime")); }

// ---- Commands

void KdsScreenState::selectStation(const QString &key)
{
    if (key == m_station || m_closed)
        return;
    const QList<KdsRules::Station> stations = KdsRules::stations();
    const bool known = std::any_of(stations.cbegin(), stations.cend(),
                                   [&key](const KdsRules::Station &s) { return s.key == key; });
    // An unknown key leaves the selection as it was, rather than filtering the board down to
    // nothing.
    if (!known)
        return;
    // Must be set before rebuild(), which filters by it. No request is sent, as m_tickets holds
    // all stations.
    m_station = key;
    m_stations.setSelected(key);
    emit stationChanged();
    emit emptyTitleChanged();
    rebuild();
}

void KdsScreenState::reload()
{
    if (!m_closed)
        launch(load(false));
}

void KdsScreenState::act(const QString &ticketId, const QString &action)
{
    // A second press while the first is on its way sends nothing more.
    if (m_closed || ticketId.isEmpty() || !KdsRules::isAction(action) || m_acting.contains(ticketId))
        return;
    // The move starts from the status the card shows: when another board moved the dish since, the
    // server refuses it instead of sending the dish backwards.
    QString shown;
    for (const KdsTicket &t : m_tickets) {
        if (t.id == ticketId)
            shown = t.status;
    }
    launch(runAction(ticketId, action, shown));
}

void KdsScreenState::onSocketEvent(const QString &event, const Json &)
{
    if (m_closed || !reloadEvents().contains(event))
        return;
    // The callback runs later, when the screen may be gone or closed; both are tested before
    // anything is touched.
    QPointer<KdsScreenState> self(this);
    m_debouncer.call([self] {
        if (!self || self->m_closed)
            return;
        emit self->silentReloadStarted();
        launch(self->load(true));
    });
}

// Time alone neither adds nor removes a card, so the list is not filtered again; just the timers
// and the late counts can change.
void KdsScreenState::tick()
{
    if (m_closed)
        return;
    m_now = m_clock();
    m_visible.setNow(m_now);
    m_stations.recount(m_tickets, m_now);
}

// ---- Loading

QCoro::Task<> KdsScreenState::load(bool silent)
{
    // Tested after the await, on success and failure alike, before any member is used.
    const auto ticket = m_loadSlot.begin(this);
    // The first load skips this, as m_loading is already true. After a failed first load, a manual
    // reload passes through here and swaps the error view for the spinner.
    if (!silent && !m_loading) {
        m_loading = true;
        notifyBoard();
    }
    std::optional<QString> failure;
    QList<KdsTicket> rows;
    try {
        const Json reply = co_await m_api.pos().getKdsTickets();
        if (!ticket)
            co_return;
        rows = ticketsOf(reply);
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        failure = KdsRules::cleanError(e.message);
    }
    // Compared before m_error is overwritten, so the same failure twice in a row signals once.
    const bool errorChanges = failure != m_error;
    m_error = failure;
    m_loading = false;
    // On failure the old tickets stay in place, and m_loaded is left as it was.
    if (!failure) {
        m_tickets = rows;
        m_loaded = true;
        rebuild();
    }
    if (errorChanges)
        emit errorTextChanged();
    // After a success rebuild() has already announced the change and this finds nothing new; after
    // a failure it is what brings up the error view.
    notifyBoard();
    emit loadFinished();
}

QCoro::Task<> KdsScreenState::runAction(QString ticketId, QString action, QString shownStatus)
{
    QPointer<KdsScreenState> self(this);
    // Blocks further presses on this card until the answer arrives; other cards stay usable.
    m_acting.insert(ticketId);
    std::optional<QString> failure;
    try {
        // "dismiss" is not a status, so it has its own call; the others send the target status
        // with the one the card showed.
        if (action == u"dismiss")
            co_await m_api.pos().kdsDismiss(ticketId);
        else
            co_await m_api.pos().setItemStatus(ticketId, action, shownStatus);
    } catch (const ApiException &e) {
        failure = KdsRules::cleanError(e.message);
    }
    // The object may have been destroyed during the await, so this comes before any member is
    // used.
    if (!self)
        co_return;
    m_acting.remove(ticketId);
    if (m_closed)
        co_return;
    if (failure)
        m_shell.messenger().toast(*failure, true);
    // Not awaited; after a failure too, as the change may have reached the server without its answer.
    launch(load(true));
    emit actionFinished();
}

// Reads the clock once, so the order, the timers and the counts all refer to the same moment.
void KdsScreenState::rebuild()
{
    m_now = m_clock();
    m_visible.replaceAll(KdsRules::visibleTickets(m_tickets, m_station, m_now), m_now);
    m_stations.recount(m_tickets, m_now);
    notifyBoard();
}

// Each value is stored before its signal, so a handler that leads back here does not signal twice.
// When the last card leaves, the view goes from "grid" to "empty" while the status stays Ready,
// and one signal is sent.
void KdsScreenState::notifyBoard()
{
    if (status() != m_shownStatus) {
        m_shownStatus = status();
        emit statusChanged();
    }
    if (boardView() != m_shownView) {
        m_shownView = boardView();
        emit boardViewChanged();
    }
}
