/*
 * Keeps one Socket.IO connection for a server, branch and token, and turns what arrives on it into
 * sounds, rings, notices, log lines and listener calls. connect() gives the client two callbacks:
 * onConnection tracks the live state and outages, while onEvent takes a business event through
 * print reconciliation, sound, ring clearing and notice before _dispatch hands it to the
 * listeners. Sounds wait for a configuration that reloadSoundConfig reads over HTTP on connect, on
 * reconnect and on "settings:updated"; notices are filtered by role once the routing configuration
 * has been read. logoutDisconnect ends the session and raises m_session, so a read still under way
 * is thrown away. Hooks may be empty and are tested before use.
 */
#include "services/socket_service.h"

#include "platform/file_actions.h"
#include "services/black_box.h"
#include "services/connectivity_status.h"
#include "services/system_log.h"
#include "services/client_log.h"
#include "utils/json_read.h"
#include "utils/log_categories.h"

#include <QDateTime>
#include <QDebug>
#include <QJSEngine>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QCoroNetworkReply>

#include <memory>
#include <stdexcept>

// The subscription list that connect() hands to the client. An event that soundKeyOf or
// _notificationFor reacts to has to stand here as well, or the client is not asked for it.
// "connect_error" and the "realtime:" messages are handled in onEvent without being listed.
const QStringList SocketService::kEvents = {
    QStringLiteral("order:new"),         QStringLiteral("order:customer_pending"),
    QStringLiteral("order:confirmed"),   QStringLiteral("order:rejected"),
    QStringLiteral("order:pending"),     QStringLiteral("order:updated"),
    QStringLiteral("order:item"),        QStringLiteral("kds:refresh"),
    QStringLiteral("kds:alert"),         QStringLiteral("table:updated"),
    QStringLiteral("staff:call"),        QStringLiteral("payment:done"),
    QStringLiteral("payment:auto"),      QStringLiteral("payment:customer_claimed"),
    QStringLiteral("payment:config"),    QStringLiteral("print:done"),
    QStringLiteral("print:failed"),      QStringLiteral("shift:updated"),
    QStringLiteral("menu:updated"),      QStringLiteral("inventory:updated"),
    QStringLiteral("vouchers:updated"),  QStringLiteral("settings:updated"),
    QStringLiteral("retail:cart"),       QStringLiteral("inventory:short"),
    // Another till opening a counter tab shows at once, not at this till's next presence touch.
    QStringLiteral("retail:presence"),
    QStringLiteral("inventory:alert"),   QStringLiteral("invoice:issued"),
    QStringLiteral("online:new"),        QStringLiteral("online:order"),
    QStringLiteral("online:updated"),    QStringLiteral("omni:conversation.updated"),
    QStringLiteral("activity:new"),      QStringLiteral("document:new"),
    QStringLiteral("document:updated"),  QStringLiteral("staff:rights_changed"),
    // The retail counter's server-held orders.
    QStringLiteral("order.paid"),        QStringLiteral("order.lease.revoked"),
    QStringLiteral("order.changed"),
};

namespace {

const QString kSource = QStringLiteral("socket");

// Only a JSON boolean true passes; the text "true" or the number 1 counts as not true. The type
// test comes first because get<bool> throws on another type.
bool isTrue(const Json &value) { return value.is_boolean() && value.get<bool>(); }

// Only a real false switches off; a missing or odd value counts as on.
bool switchedOn(const Json &object, const char *key)
{
    const Json &v = at(object, key);
    return !(v.is_boolean() && !v.get<bool>());
}

// The channel of an order event: "order"."channel" when "order" is an object, else "channel".
QString channelOf(const Json &payload)
{
    // An "order" object wins even when it has no channel of its own; the top-level "channel" is
    // then not looked at.
    const Json &order = at(payload, "order");
    return jsonValueText(order.is_object() ? at(order, "channel") : at(payload, "channel"));
}

// "order:new" that waits for the guest's confirmation or belongs to the retail counter.
bool orderNewIsQuiet(const Json &payload)
{
    // Retail orders are quiet whatever their confirmation flags say, so this test comes first.
    if (channelOf(payload) == QLatin1String("retail"))
        return true;
    // {"pendingConfirm": true} is quiet; adding "confirmed": true makes it audible again. A
    // payload without "pendingConfirm" is not quiet.
    return isTrue(at(payload, "pendingConfirm")) && !isTrue(at(payload, "confirmed"));
}

// Links an event to its entry under "events" in the sound configuration (key) and to the sound
// used when that entry chooses none (defaultSound). Both point to string literals, so copies stay
// valid for the whole run.
struct SoundKey
{
    const char *key;
    const char *defaultSound;
};

// Events that share a key also share one switch and one chosen sound: turning off "kds_new_order"
// silences both "order:item" and "kds:alert". An event without a key makes no sound.
std::optional<SoundKey> soundKeyOf(const QString &event)
{
    if (event == QLatin1String("order:pending"))
        return SoundKey{"table_order", "Information_Bell"};
    if (event == QLatin1String("staff:call"))
        return SoundKey{"staff_call", "Alarmed"};
    if (event == QLatin1String("order:new") || event == QLatin1String("online:order"))
        return SoundKey{"online_order", "Doorbell"};
    if (event == QLatin1String("payment:done"))
        return SoundKey{"payment", "Glass"};
    if (event == QLatin1String("order:item") || event == QLatin1String("kds:alert"))
        return SoundKey{"kds_new_order", "Beeper"};
    return std::nullopt;
}

} // namespace

SocketService::SocketService(QObject *parent) : QObject(parent)
{
    // A sound that fails to play is dropped without a log line; the empty error handler keeps the
    // exception from going further.
    hooks.playSound = [](const QString &serverUrl, const QString &sound, double volume) {
        playNotificationSound(serverUrl, sound, volume).then([] {}, [](const std::exception &) {});
    };
}

SocketService &SocketService::instance()
{
    // Held by pointer and never deleted, so no destructor of the service runs during the teardown
    // of static objects at exit.
    static SocketService *service = new SocketService();
    return *service;
}

SocketService *SocketService::create(QQmlEngine *, QJSEngine *)
{
    SocketService *service = &instance();
    // The QML engine would otherwise take ownership of the singleton and delete it with itself,
    // while C++ code still uses instance().
    QJSEngine::setObjectOwnership(service, QJSEngine::CppOwnership);
    return service;
}

qint64 SocketService::now() const
{
    return clock ? clock() : QDateTime::currentMSecsSinceEpoch();
}

// A new role counts from the next event on, because _roleReceivesCategory reads m_role at the
// moment a notice is due. Setting the same role again emits nothing.
void SocketService::setRole(const QString &role)
{
    if (m_role == role)
        return;
    m_role = role;
    emit roleChanged();
}

void SocketService::setConnected(bool connected)
{
    // Passed on before the comparison, so ConnectivityStatus hears every report, including one
    // that repeats the state held here.
    ConnectivityStatus::instance().setSocketConnected(connected);
    if (m_connected == connected)
        return;
    m_connected = connected;
    emit connectedChanged();
}

void SocketService::setRefusal(const QString &text)
{
    if (m_refusal == text)
        return;
    // Has to be read before m_refusal is overwritten. Going from no refusal to a text raises a
    // notice; going from one text to another only emits refusalChanged.
    const bool isNew = m_refusal.isEmpty();
    m_refusal = text;
    emit refusalChanged();
    // Told once per refusal, not at every retry of the back-off.
    if (isNew && !text.isEmpty() && hooks.notify) {
        try {
            // The flags make this an in-app notice without an operating system notification and
            // without a view action. A hook that throws is reported and ignored, so the connection
            // handling that called this method goes on.
            hooks.notify(SocketNotice{text, QString(), true, false, false});
        } catch (...) {
            ClientLog::reportIgnored(std::current_exception(), QStringLiteral("notice of a refused connection"));
        }
    }
}

void SocketService::connect(const QString &serverUrl, const QString &branchId, const QString &token)
{
    const bool same = m_serverUrl == serverUrl && m_branchId == branchId && m_token == token;
    // Up, or still opening or retrying, for the same three: every screen shares it. A second
    // handshake would drop the first half-way (the top bar opens it just before the till does).
    if (m_client.hasSocket() && same)
        return;
    if (!same) {
        // The cursor belongs to the old server, branch and token, so it must not be carried over
        // to new ones. When the same three values are connected again the cursor and the refusal
        // text both stay.
        m_client.resetResumeCursor();
        setRefusal(QString());
    }
    // The badge keeps its state through the handshake: it goes off when the new connection is
    // refused or fails, not because one starts.
    m_serverUrl = serverUrl;
    m_branchId = branchId;
    m_token = token;
    startReload();
    qCDebug(lcRealtime).noquote() << QStringLiteral("Connecting Socket.IO to %1 for branch %2...").arg(serverUrl, branchId);

    // The first connection of this call is not a reconnection.
    auto previous = std::make_shared<bool>(true);
    // The client keeps the callbacks, so they hold a QPointer and do nothing once the service is
    // gone. The flag starts as true and is shared by all reports of this connection: a first
    // "connected" is no reconnection, but "disconnected" followed by "connected" is one, even if
    // the very first attempt was the one that failed.
    QPointer<SocketService> self(this);
    m_client.connect(
        branchId, QStringLiteral("pos"), kEvents,
        [self, previous](bool connected) {
            if (self)
                self->onConnection(connected, *previous);
        },
        [self](const QString &event, const Json &payload) {
            if (self)
                self->onEvent(event, payload);
        },
        token, serverUrl);
}

// Handles a change of the link. The caller's flag is read before it is overwritten, so only a step
// from false to true reloads the configurations and sends kReconnected; a repeated "connected"
// does neither. Listeners use kReconnected to learn that events may have been missed, and get a
// null payload with it here.
void SocketService::onConnection(bool connected, bool &previous)
{
    BlackBox::add(kSource, connected ? QStringLiteral("connected") : QStringLiteral("DISCONNECTED"));
    setConnected(connected);
    if (connected)
        setRefusal(QString());
    _logTransition(connected);
    const bool wasConnected = previous;
    previous = connected;
    if (connected && !wasConnected) {
        startReload();
        _dispatch(kReconnected, Json());
    }
}

void SocketService::onEvent(const QString &event, const Json &payload)
{
    // A failed attempt is not a business event: it switches the live state off, is logged at most
    // once per outage, and ends here without reaching the listeners. An error that
    // realtimeRefusalText has no text for leaves an earlier refusal standing.
    if (event == QLatin1String("connect_error")) {
        setConnected(false);
        _logConnectErrorOnce(payload);
        if (const QString refused = realtimeRefusalText(payload); !refused.isEmpty())
            setRefusal(refused);
        return;
    }
    // Listeners get this as kReconnected, so one handler covers both a reconnection and a request
    // to resync. Here the payload of the message is passed along.
    if (event == QLatin1String("realtime:resync_required")) {
        _dispatch(kReconnected, payload);
        return;
    }
    if (event == QLatin1String("realtime:resume_complete"))
        return;

    qCDebug(lcRealtime).noquote() << "Realtime event received:" << event;
    BlackBox::add(kSource, event);
    // A failing side effect must not keep the event from its listeners.
    try {
        if (hooks.reconcilePrint)
            hooks.reconcilePrint(event, payload);
    } catch (...) {
        ClientLog::reportIgnored(std::current_exception(), QStringLiteral("print reconciliation of ") + event);
    }
    // The read runs in the background, so the sound and the notice of this event still follow the
    // configurations held before it.
    if (event == QLatin1String("settings:updated"))
        startReload();
    try {
        // The two calls complement each other for "order:pending": the first rings for a waiting
        // order and skips a resolved one, the second acts on the resolved one alone and stops its
        // ring.
        _handleSoundNotification(event, payload);
        _updateRingResolution(event, payload);
    } catch (...) {
        ClientLog::reportIgnored(std::current_exception(), QStringLiteral("sound notification of ") + event);
    }
    _notifyBusiness(event, payload);
    _dispatch(event, payload);
}

SocketService::ListenerHandle SocketService::addListener(Listener listener, ListenerScope scope)
{
    const ListenerHandle handle = m_nextHandle++;
    m_listeners.emplace(handle, Entry{std::move(listener), scope});
    return handle;
}

// An unknown or already removed handle is ignored. A removal during a delivery counts from the
// next event, because _dispatch walks a copy; what the listener captured must still be usable
// until that delivery ends.
void SocketService::removeListener(ListenerHandle handle)
{
    m_listeners.erase(handle);
}

void SocketService::_dispatch(const QString &event, const Json &payload)
{
    // A copy: listeners may add or remove listeners while this event is delivered.
    const auto listeners = m_listeners;
    for (const auto &[handle, entry] : listeners) {
        try {
            entry.listener(event, payload);
        } catch (...) {
            // One failing listener does not keep the event from the others.
            ClientLog::reportIgnored(std::current_exception(), QStringLiteral("socket listener of ") + event);
        }
    }
}

// Returns the service to its signed-out state. Lost-connection time and the logged flag are
// cleared too, so the time spent signed out is not reported as an outage at the next sign-in. The
// hooks are left installed for the next session.
void SocketService::logoutDisconnect()
{
    m_client.disconnect();
    // Must change whenever the token and configurations are dropped: reloadSoundConfig compares it
    // after its wait, and without the step a late reply would bring the old session's
    // configurations back.
    ++m_session;
    m_serverUrl.reset();
    m_branchId.reset();
    m_token.reset();
    m_soundConfig.reset();
    m_routingConfig.reset();
    m_lostAt.reset();
    m_outageLogged = false;
    setRefusal(QString());
    setRole(QString());
    // Objects made once for the whole run (the session, the customer display) register only at
    // creation, so their listeners stay; the screens' go.
    for (auto it = m_listeners.begin(); it != m_listeners.end();) {
        if (it->second.scope == ListenerScope::Screen)
            it = m_listeners.erase(it);
        else
            ++it;
    }
    // Comes last, so whoever reacts to connectedChanged already finds the role, refusal and
    // configurations cleared.
    setConnected(false);
}

// --- sounds, rings and notices ---

void SocketService::_handleSoundNotification(const QString &event, const Json &payload)
{
    // The flash stands before the configuration checks, so it also happens while sounds are
    // switched off or no configuration has been read yet.
    if (event == QLatin1String("kds:alert") && hooks.flashKds)
        hooks.flashKds();
    if (!m_soundConfig)
        return;
    const Json &config = *m_soundConfig;
    if (event == QLatin1String("order:new") && payload.is_object() && orderNewIsQuiet(payload))
        return;
    if (!switchedOn(config, "enabled"))
        return;
    const Json &volumeValue = at(config, "volume");
    // A missing or non-numeric volume means full volume, 1.0. The value reaches playSound only;
    // the two ring branches pass no volume on.
    const double volume = volumeValue.is_number() ? volumeValue.get<double>() : 1.0;
    const auto key = soundKeyOf(event);
    if (!key)
        return;
    QString sound = QString::fromLatin1(key->defaultSound);
    // Example: for "payment:done", {"events": {"payment": {"sound": "Beeper"}}} replaces the
    // default "Glass". If the entry is missing or is no object, the default sound is used.
    const Json &perEvent = at(at(config, "events"), key->key);
    if (perEvent.is_object()) {
        if (!switchedOn(perEvent, "enabled"))
            return;
        const QString chosen = jsonValueText(at(perEvent, "sound"));
        if (!chosen.isEmpty())
            sound = chosen;
    }
    if (!m_serverUrl || m_serverUrl->isEmpty())
        return;
    const QString server = *m_serverUrl;
    if (event == QLatin1String("order:pending")) {
        // The presence of either field marks a resolution, whatever its value, so {"confirmed":
        // false} does not ring either. _updateRingResolution uses the same test and the two must
        // stay alike, or a resolved order would start ringing again.
        if (payload.is_object() && (payload.contains("confirmed") || payload.contains("rejected")))
            return;
        if (hooks.configureRing)
            hooks.configureRing(server, sound);
        // configureRing has to run before this call so that the ring uses the server and sound
        // just worked out. The key lets a later resolution stop this ring.
        if (hooks.ring)
            hooks.ring(_ringKeyOf(payload));
    } else if (event == QLatin1String("staff:call")) {
        if (hooks.configureRing)
            hooks.configureRing(server, sound);
        if (hooks.ring)
            hooks.ring(_staffRingKeyOf(payload));
    } else if (hooks.playSound) {
        hooks.playSound(server, sound, volume);
    }
}

// Stops the ring of an order that staff confirmed or rejected. It does not depend on the sound
// configuration, so a ring can still be cleared after sounds were switched off. An empty key is
// never passed to clearRing.
void SocketService::_updateRingResolution(const QString &event, const Json &payload)
{
    if (event != QLatin1String("order:pending") || !payload.is_object())
        return;
    if (!payload.contains("confirmed") && !payload.contains("rejected"))
        return;
    const QString key = _ringKeyOf(payload);
    if (!key.isEmpty() && hooks.clearRing)
        hooks.clearRing(key);
}

// Finds the key under which an order rings, from the most to the least specific field. With
// "order": {"id": "81"} and "table_id": "T5" the key is "81"; with the table alone it is "T5".
// Starting and clearing both go through here, so that a resolution with the same fields finds the
// ring it has to stop.
QString SocketService::_ringKeyOf(const Json &payload)
{
    const Json &order = at(payload, "order");
    if (present(order, "id"))
        return jsonValueText(order.at("id"));
    if (present(payload, "order_id"))
        return jsonValueText(payload.at("order_id"));
    if (present(payload, "id"))
        return jsonValueText(payload.at("id"));
    if (present(order, "table_id"))
        return jsonValueText(order.at("table_id"));
    if (present(payload, "table_id"))
        return jsonValueText(payload.at("table_id"));
    return {};
}

// The "staff:" prefix keeps a call apart from an order that rings under its table: table "T5"
// gives "staff:T5" here and "T5" in _ringKeyOf. "table" may be an object with an "id" or the plain
// value itself. Without a usable table the key is empty.
QString SocketService::_staffRingKeyOf(const Json &payload)
{
    if (present(payload, "table_id"))
        return QStringLiteral("staff:") + jsonValueText(payload.at("table_id"));
    if (!present(payload, "table"))
        return {};
    const Json &table = payload.at("table");
    if (table.is_object())
        return present(table, "id") ? QStringLiteral("staff:") + jsonValueText(table.at("id")) : QString();
    return QStringLiteral("staff:") + jsonValueText(table);
}

// Sorts events into the names under which the routing configuration lists roles. Every event that
// _notificationFor builds a notice for has a category here; a new kind of notice needs one too if
// it is to be routed by role.
QString SocketService::_notificationCategory(const QString &event)
{
    if (event == QLatin1String("payment:done") || event == QLatin1String("invoice:issued"))
        return QStringLiteral("invoice");
    if (event == QLatin1String("order:new") || event == QLatin1String("order:pending") ||
        event == QLatin1String("staff:call"))
        return QStringLiteral("fnb_order");
    if (event == QLatin1String("online:new") || event == QLatin1String("online:order"))
        return QStringLiteral("online_order");
    if (event == QLatin1String("inventory:short") || event == QLatin1String("inventory:alert"))
        return QStringLiteral("inventory");
    return {};
}

namespace {
std::function<bool(const QString &)> &socketOwnPaymentCheck()
{
    // Kept outside the class instances because _notificationFor is static; one check therefore
    // serves every SocketService.
    static std::function<bool(const QString &)> check;
    return check;
}
} // namespace

// Replaces the check set before. An empty function is allowed and means that no payment is taken
// for this till's own.
void SocketService::setOwnPaymentCheck(std::function<bool(const QString &orderId)> check)
{
    socketOwnPaymentCheck() = std::move(check);
}

// Builds the notice text without touching the service's state, and returns nothing for events that
// call for no notice. A payload that is no object is treated as an empty one, so an odd message
// can still give a notice with its title.
std::optional<SocketNotice> SocketService::_notificationFor(const QString &event, const Json &rawPayload)
{
    const Json payload = rawPayload.is_object() ? rawPayload : Json::object();
    SocketNotice notice;
    // "order:pending" is the one event not shown inside the app; its osNotify flag keeps the
    // default of true.
    notice.inApp = event != QLatin1String("order:pending");
    notice.showViewAction = event == QLatin1String("order:pending") || event == QLatin1String("staff:call") ||
                            event == QLatin1String("online:new") || event == QLatin1String("online:order");
    if (event == QLatin1String("payment:done")) {
        const Json &receiptValue = at(payload, "receipt");
        const Json receipt = receiptValue.is_object() ? receiptValue : Json::object();
        // "The guest paid" only for a payment that settles the bill and that this till did not make.
        if (at(receipt, "fully_settled") == Json(false) || at(payload, "fully_settled") == Json(false))
            return std::nullopt;
        // The order id may stand at the top level or in the receipt. If neither has it, the
        // own-payment check cannot be asked and the notice is shown.
        QString paidOrder = jsonValueText(at(payload, "order_id"));
        if (paidOrder.isEmpty())
            paidOrder = jsonValueText(at(receipt, "order_id"));
        if (const auto &own = socketOwnPaymentCheck(); own && !paidOrder.isEmpty() && own(paidOrder))
            return std::nullopt;
        QString table = jsonValueText(at(receipt, "table_code"));
        // The receipt of an order without a table has no table code; this label takes its place in
        // the body.
        if (table.isEmpty())
            table = QStringLiteral("Mang về");
        QString body = QStringLiteral("Bàn ") + table;
        const QString bill = jsonValueText(at(receipt, "bill_no"));
        if (!bill.isEmpty())
            body += QStringLiteral(" · HĐ ") + bill;
        // With table_code "A3", bill_no "102" and total "150000" the body reads "Bàn A3 · HĐ 102 —
        // 150000đ". The total is used as it arrives, without digit grouping.
        body += QStringLiteral(" — ") + jsonValueText(at(receipt, "total")) + QStringLiteral("đ");
        notice.title = QStringLiteral("Khách đã thanh toán");
        notice.body = body;
    } else if (event == QLatin1String("order:new")) {
        if (orderNewIsQuiet(payload))
            return std::nullopt;
        notice.title = QStringLiteral("Đơn mới tại bàn / POS");
    } else if (event == QLatin1String("order:pending")) {
        notice.title = QStringLiteral("Khách tự gọi món (iPad)");
        notice.body = QStringLiteral("Có món chờ nhân viên xác nhận");
    } else if (event == QLatin1String("online:new") || event == QLatin1String("online:order")) {
        notice.title = QStringLiteral("Đơn hàng online mới");
    } else if (event == QLatin1String("staff:call")) {
        notice.title = QStringLiteral("Khách gọi nhân viên");
        const QString code = jsonValueText(at(payload, "table_code"));
        if (!code.isEmpty())
            notice.body = QStringLiteral("Bàn ") + code;
        else if (present(payload, "table_id"))
            notice.body = QStringLiteral("Bàn ") + jsonValueText(payload.at("table_id"));
    } else if (event == QLatin1String("invoice:issued")) {
        notice.title = QStringLiteral("Đã xuất hóa đơn điện tử");
        notice.body = jsonValueText(at(payload, "invoice_no"));
    } else if (event == QLatin1String("inventory:short") || event == QLatin1String("inventory:alert")) {
        notice.title = QStringLiteral("Cảnh báo tồn kho thấp");
        const QString name = jsonValueText(at(payload, "name"));
        notice.body = name.isEmpty() ? jsonValueText(at(payload, "sku_name")) : name;
    } else {
        return std::nullopt;
    }
    return notice;
}

// Lets a notice through unless the configuration clearly excludes the role. No role, no
// configuration, no "roles" object or no list for the category all mean yes. With "inventory":
// ["manager"] a "cashier" gets no stock notices but still gets those of unlisted categories. An
// empty list shuts out every role.
bool SocketService::_roleReceivesCategory(const QString &category) const
{
    if (m_role.isEmpty() || !m_routingConfig)
        return true;
    const Json &roles = at(*m_routingConfig, "roles");
    if (!roles.is_object())
        return true;
    const Json &list = at(roles, sstr(category).c_str());
    if (!list.is_array())
        return true;
    for (const Json &role : list) {
        if (jsonValueText(role) == m_role)
            return true;
    }
    return false;
}

// Handles its own errors so that a notice that cannot be built or shown does not stop onEvent
// before _dispatch.
void SocketService::_notifyBusiness(const QString &event, const Json &payload)
{
    try {
        const auto notice = _notificationFor(event, payload);
        if (!notice || !_roleReceivesCategory(_notificationCategory(event)))
            return;
        if (hooks.notify)
            hooks.notify(*notice);
    } catch (const std::exception &e) {
        qCWarning(lcRealtime) << "notifyBusiness error: " << e.what();
    }
}

// --- connection health in the system log ---

void SocketService::_logConnectErrorOnce(const Json &error)
{
    // This flag is shared with _logTransition: whichever sees the outage first writes the one
    // warning, and the retries that follow add none. It is cleared by the next successful
    // connection or at sign-out.
    if (m_outageLogged)
        return;
    m_outageLogged = true;
    const Json &message = at(error, "message");
    const QString text = message.is_null() ? jsonValueText(error) : jsonValueText(message);
    LogFields fields;
    fields.message = text;
    SystemLog::log(QStringLiteral("socket_error"), QStringLiteral("warn"), kSource,
                   QStringLiteral("Socket.IO connect_error"), fields);
}

// Writes one line when the connection is lost and one when it returns. The start of the outage is
// kept even if _logConnectErrorOnce has already logged it, so the closing line still gets its
// duration.
void SocketService::_logTransition(bool connected)
{
    if (connected) {
        m_outageLogged = false;
        if (m_lostAt) {
            // The time comes from the wall clock, which can be set back during an outage; the
            // lower bound keeps the duration from going negative. The text shows whole seconds, so
            // 4700 ms reads as 4 s, while durationMs keeps the full value.
            const qint64 outage = std::max<qint64>(0, now() - *m_lostAt);
            m_lostAt.reset();
            LogFields fields;
            fields.durationMs = outage;
            SystemLog::log(QStringLiteral("socket_reconnect"), QStringLiteral("info"), kSource,
                           QStringLiteral("Realtime đã nối lại sau %1s gián đoạn").arg(outage / 1000), fields);
        }
        return;
    }
    // Repeated "disconnected" reports must not move the start, or the outage would be measured
    // from the last report instead of the first.
    if (!m_lostAt)
        m_lostAt = now();
    if (m_outageLogged)
        return;
    m_outageLogged = true;
    LogFields fields;
    fields.message = QStringLiteral("Server %1 · chi nhánh %2 — dữ liệu trên màn có thể cũ tới khi nối lại.")
                         .arg(m_serverUrl.value_or(QString()), m_branchId.value_or(QString()));
    SystemLog::log(QStringLiteral("socket_disconnect"), QStringLiteral("warn"), kSource,
                   QStringLiteral("Mất kết nối realtime (Socket.IO)"), fields);
}

// --- configuration ---

void SocketService::startReload()
{
    // Starts the read without waiting for it. The error handler is for exceptions that leave
    // reloadSoundConfig outside its own try block.
    reloadSoundConfig().then([] {}, [](const std::exception &e) {
        qCWarning(lcRealtime) << "Failed to fetch sound config in SocketService: " << e.what();
    });
}

// Reads both configurations with one request and replaces each only by a valid object. After a
// failure, a status other than 200 or a missing field, the value held so far stays in use. Without
// a server address or token it ends without a request.
QCoro::Task<> SocketService::reloadSoundConfig()
{
    if (!m_serverUrl || m_serverUrl->isEmpty() || !m_token || m_token->isEmpty())
        co_return;
    if (!m_nam) {
        m_nam = new QNetworkAccessManager(this);
        // The token must not follow a redirect to another host; a redirect is just not a 200.
        m_nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    QString base = *m_serverUrl;
    if (base.endsWith(u'/'))
        base.chop(1);
    QNetworkRequest request(QUrl(base + QStringLiteral("/api/settings/app")));
    request.setRawHeader("Authorization", "Bearer " + m_token->toUtf8());
    request.setRawHeader("Accept", "application/json");
    // Taken before the wait and compared after it. A sign-out in between changes m_session, and
    // the reply is then dropped instead of filling the next session with old settings.
    const int session = m_session;
    QPointer<SocketService> self(this);
    QNetworkReply *reply = m_nam->get(request);
    co_await reply;
    reply->deleteLater();
    if (!self || session != m_session)
        co_return;
    try {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Status 0 together with an error means that no HTTP answer came at all, which is worth a
        // warning. An answer such as 401 also sets an error but has a status, and ends quietly at
        // the next test.
        if (reply->error() != QNetworkReply::NoError && status == 0)
            throw std::runtime_error(reply->errorString().toStdString());
        if (status != 200)
            co_return;
        const Json body = parseJson(reply->readAll());
        if (!body.is_object())
            throw std::runtime_error("settings reply is not a JSON object");
        if (body.contains("notification_sound_config")) {
            const Json &sound = body.at("notification_sound_config");
            if (!sound.is_object())
                throw std::runtime_error("notification_sound_config is not an object");
            // Stored before the routing part is looked at, so an invalid routing configuration
            // does not undo a valid sound configuration.
            m_soundConfig = sound;
        }
        if (body.contains("notification_routing_config")) {
            const Json &routing = body.at("notification_routing_config");
            if (!routing.is_object())
                throw std::runtime_error("notification_routing_config is not an object");
            m_routingConfig = routing;
        }
    } catch (const std::exception &e) {
        qCWarning(lcRealtime) << "Failed to fetch sound config in SocketService: " << e.what();
    }
}
