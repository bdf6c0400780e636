/*
 * Loads a branch's zones and tables, keeps them current, and sends a tapped table either to the
 * welcome page or back into its running order's menu. start() registers the socket listener and
 * runs the first full load; later socket events and a closing guest page only refetch the tables.
 * Each load replaces m_zones or m_tables and then rebuilds the zone model from both. The work runs
 * in coroutines that hold a ticket from their own request slot and test it after waiting, so
 * close() can cancel them before they touch the state.
 */
#include "self_order_table_screen_state.h"

#include "api_client.h"
#include "l10n.h"
#include "self_order_strings.h"
#include "services/api/pos_api.h"
#include "services/api/self_order_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "services/local_store.h"
#include "ui/app_shell.h"
#include "ui/language.h"

namespace {

// Cuts the first "Exception: " wherever it stands, keeping the text on both sides: "Load:
// Exception: timeout" becomes "Load: timeout".
QString messageOf(const ApiException &e)
{
    QString text = e.message;
    const QString prefix = QStringLiteral("Exception: ");
    if (const qsizetype at = text.indexOf(prefix); at >= 0)
        text.remove(at, prefix.size());
    return text;
}

// The open order's customer: its "customer_json" as an object, or as the text of one.
Json customerOfOrder(const Json &order)
{
    const auto it = order.find("customer_json");
    if (it == order.end())
        return Json();
    // Both forms end as an object; a missing field, empty text, text that doesn't parse or any
    // other type gives a null Json, so callers test is_object() before reading from it.
    if (it->is_object())
        return *it;
    if (it->is_string() && !it->get<std::string>().empty()) {
        const Json parsed = parseJson(QByteArray::fromStdString(it->get<std::string>()));
        if (!parsed.is_discarded() && parsed.is_object())
            return parsed;
    }
    return Json();
}

} // namespace

SelfOrderTableScreenState::SelfOrderTableScreenState(SelfOrderKiosk kiosk, LocalStore &store, AppShell &shell,
                                                     SocketService &socket, TilloraModuleTopBarState *topBar,
                                                     QObject *parent)
    : QObject(parent),
      m_kiosk(std::move(kiosk)),
      m_api(m_kiosk.makeApi()),
      m_store(store),
      m_shell(shell),
      m_socket(socket),
      m_topBar(topBar)
{
    if (m_topBar)
        m_topBar->setParent(this);
    AppNavigator &navigator = m_shell.navigator();
    connect(&navigator, &AppNavigator::depthChanged, this, [this, &navigator] {
        // With the table page at depth 1, a guest page opened on it records 1. Further pages at
        // depth 3 or a return to 2 are ignored; only falling back to 1 or lower counts as the
        // guests having left.
        if (m_guestDepth < 0 || navigator.depth() > m_guestDepth)
            return;
        // Cleared before the reload, so later depth changes don't count as the same guest page
        // closing again.
        m_guestDepth = -1;
        if (!m_closed)
            launch(silentReload());
    });
    // errorMessage() translates its first line on each read, so the error's signal must fire too,
    // though m_error itself is unchanged.
    onLanguageChanged(this, [this] {
        emit textsChanged();
        emit errorTextChanged();
        m_zoneModel.refreshTexts();
    });
}

SelfOrderTableScreenState::~SelfOrderTableScreenState() { close(); }

const QStringList &SelfOrderTableScreenState::reloadEvents()
{
    static const QStringList events{QStringLiteral("table:updated"), QStringLiteral("order:updated"),
                                    QStringLiteral("payment:done")};
    return events;
}

QString SelfOrderTableScreenState::title() const { return t(QStringLiteral("Khách tự gọi món")); }

QString SelfOrderTableScreenState::errorMessage() const
{
    return m_error ? t(QStringLiteral("Không tải được sơ đồ bàn")) + u'\n' + *m_error : QString();
}

void SelfOrderTableScreenState::start()
{
    if (m_started || m_closed)
        return;
    m_started = true;
    // The shared connection: opened here as the till's screens open it (nothing when it already is),
    // so that the guests' pages hear a bill paid at the counter even on a tablet that went straight
    // to the kiosk.
    m_socket.connect(m_kiosk.server, m_kiosk.branch, m_kiosk.token);
    m_listener = m_socket.addListener([this](const QString &event, const Json &) { onSocketEvent(event); });
    launch(fullLoad());
}

// Also run by the destructor, so a second call must do nothing. The listener's lambda captures
// this and has to be gone before the object is.
void SelfOrderTableScreenState::close()
{
    if (m_closed)
        return;
    m_closed = true;
    if (m_listener)
        m_socket.removeListener(*m_listener);
    m_listener.reset();
    m_loadSlot.cancel();
    m_silentSlot.cancel();
    m_openSlot.cancel();
}

void SelfOrderTableScreenState::reload()
{
    if (m_closed)
        return;
    launch(fullLoad());
}

void SelfOrderTableScreenState::onSocketEvent(const QString &event)
{
    if (m_closed || !reloadEvents().contains(event))
        return;
    launch(silentReload());
}

void SelfOrderTableScreenState::setStatus(LoadStatus::Value status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void SelfOrderTableScreenState::setOpening(bool opening)
{
    if (m_opening == opening)
        return;
    m_opening = opening;
    emit openingChanged();
}

void SelfOrderTableScreenState::rebuild() { m_zoneModel.replaceAll(SelfOrderTableLayout::sections(m_zones, m_tables)); }

QCoro::Task<> SelfOrderTableScreenState::fullLoad()
{
    const auto ticket = m_loadSlot.begin(this);
    setStatus(LoadStatus::Loading);
    // The old reason is dropped as soon as a retry begins, not when it ends.
    if (m_error) {
        m_error.reset();
        emit errorTextChanged();
    }
    // Both reads go out at once.
    auto zonesRead = m_api->selfOrder().fetchSoZones();
    auto tablesRead = m_api->selfOrder().fetchSoTables();
    std::optional<QString> failure;
    // Each read has its own try, so a failure of the zones doesn't keep the tables from being
    // stored. If both fail, the zones' message is the one reported.
    try {
        QList<SoZone> zones = co_await zonesRead;
        if (ticket)
            m_zones = std::move(zones);
    } catch (const ApiException &e) {
        failure = messageOf(e);
    }
    try {
        QList<SoTableModel> tables = co_await tablesRead;
        if (ticket)
            m_tables = std::move(tables);
    } catch (const ApiException &e) {
        if (!failure)
            failure = messageOf(e);
    }
    if (!ticket)
        co_return;
    // Runs after a failure as well: whichever list did arrive is shown with the older copy of the
    // other. The model is filled before the status changes, so a view reacting to Ready finds the
    // new sections.
    rebuild();
    if (failure) {
        m_error = failure;
        emit errorTextChanged();
        setStatus(LoadStatus::Failed);
    } else {
        setStatus(LoadStatus::Ready);
    }
    emit loadFinished();
}

// Leaves status and error alone, so the view shows no loading state. Zones aren't refetched: a
// table moved to a zone unknown to m_zones stays out of the sections until the next full load.
QCoro::Task<> SelfOrderTableScreenState::silentReload()
{
    const auto ticket = m_silentSlot.begin(this);
    try {
        auto reading = m_api->selfOrder().fetchSoTables();
        QList<SoTableModel> tables = co_await reading;
        if (!ticket)
            co_return;
        m_tables = std::move(tables);
        rebuild();
    } catch (const ApiException &) {
        // Silent: the tables shown stay.
        if (!ticket)
            co_return;
    }
    emit silentReloadFinished();
}

void SelfOrderTableScreenState::tapTable(const QString &tableId)
{
    if (m_closed || m_opening)
        return;
    const auto found = std::find_if(m_tables.cbegin(), m_tables.cend(),
                                    [&tableId](const SoTableModel &t) { return t.id == tableId; });
    if (found == m_tables.cend())
        return;
    launch(openTable(*found));
}

// The depth is read before opening, since the new page raises it, and recorded only when the
// navigator reports success; otherwise an unrelated depth change would trigger a reload.
void SelfOrderTableScreenState::openGuestPage(const QString &key, const QVariantMap &args)
{
    AppNavigator &navigator = m_shell.navigator();
    const int below = navigator.depth();
    if (navigator.open(key, args))
        m_guestDepth = below;
}

// Takes the table by value: a silent reload may replace m_tables while this waits, and a reference
// into the list would then dangle.
QCoro::Task<> SelfOrderTableScreenState::openTable(SoTableModel table)
{
    const auto ticket = m_openSlot.begin(this);
    setOpening(true);
    Json order;
    if (SelfOrderTableLayout::isBusy(table.status)) {
        try {
            auto looking = m_api->pos().getTable(table.id);
            const Json reply = co_await looking;
            if (const auto it = reply.find("order"); it != reply.end() && it->is_object())
                order = *it;
        } catch (const ApiException &) {
            // No order: the table starts a new visit.
        }
        if (!ticket)
            co_return;
    }
    QVariantMap args = m_kiosk.args();
    args.insert(QStringLiteral("table"), SelfOrderRoutes::tableArgs(table));
    // The object test must come first, as value() throws on a null Json. Order stays null for a
    // free table, a failed lookup or a reply without an order object; these, like an order with an
    // empty id, lead to the welcome page.
    const bool resume = order.is_object() && !soText(order.value("id", Json())).isEmpty();
    if (!resume) {
        openGuestPage(SelfOrderRoutes::kWelcomeKey, args);
        setOpening(false);
        emit tapFinished();
        co_return;
    }

    auto storedRead = m_store.getString(QStringLiteral("so_lang_") + table.id);
    const std::optional<QString> stored = co_await storedRead;
    if (!ticket)
        co_return;
    // The reference may be held across the next wait because the language list is kept for the
    // whole run.
    const SelfOrderLang &lang = selfOrderLangByCode(stored.value_or(QString()));
    Json customer = customerOfOrder(order);
    Json favorites = Json::array();
    const QString phone = customer.is_object() ? soText(customer.value("phone", Json())) : QString();
    // Without a phone number there is no check-in: the order's own customer goes on, with an empty
    // favorites list. A successful check-in replaces either one only if the reply has it in the
    // expected type.
    if (!phone.isEmpty()) {
        try {
            auto checking = m_api->selfOrder().selfOrderCheckin(phone);
            const Json reply = co_await checking;
            if (!ticket)
                co_return;
            if (const auto it = reply.find("customer"); it != reply.end() && it->is_object())
                customer = *it;
            if (const auto it = reply.find("favorites"); it != reply.end() && it->is_array())
                favorites = *it;
        } catch (const ApiException &) {
            // The stored customer stays.
        }
        if (!ticket)
            co_return;
    }
    // The code of the entry found, not the stored text, so an unknown stored code reaches the menu
    // as the fallback language's.
    args.insert(QStringLiteral("lang"), lang.code);
    args.insert(QStringLiteral("customer"), SelfOrderRoutes::jsonArg(customer));
    args.insert(QStringLiteral("favorites"), SelfOrderRoutes::jsonArg(favorites));
    args.insert(QStringLiteral("order"), SelfOrderRoutes::jsonArg(order));
    openGuestPage(SelfOrderRoutes::kMenuKey, args);
    // Taps stay blocked until the guest page has been opened.
    setOpening(false);
    emit tapFinished();
}
