/*
 * Shows the shop connections of one marketplace and carries out the actions offered on them.
 * load() fills m_connections and applyRows turns it into display rows in the same order, because
 * the view sends back row numbers that index m_connections. Actions on a connection pass through
 * command(), which sends them under m_writeKey, reports the outcome and, where the state may have
 * changed, loads again. m_busy lets one connect, map, sync or reconcile run at a time, while
 * disconnects are tracked by id in m_disconnecting. Coroutines test a QPointer or a ticket after
 * waiting, since the panel may be gone by then.
 */
#include "marketplace_connect_panel_state.h"

#include "api_client.h"
#include "l10n.h"
#include "online_connect_dialogs_state.h"
#include "online_shared.h"
#include "platform/file_actions.h"
#include "services/api/online_api.h"
#include "services/launch.h"
#include "services/save_guard.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "widgets/confirm_dialog_state.h"

#include <QPointer>
#include <QUrl>

namespace {

// Plain RGB without alpha: QColor built from a QRgb ignores the alpha part and is opaque.
constexpr QRgb kWorkingGreen = 0x3FE08F;
constexpr QRgb kNotWorkingRed = 0xFF6B6B;

struct ConnectStatus
{
    const char *word;
    const char16_t *label;
    const char *action; // the one action of a status that is not working; null for none
};

// The two working statuses are not listed, as connectWorking handles them before this table is
// asked. Equal labels do not mean equal actions: "reauthorization_required" offers a reconnect,
// "auth_expired" offers nothing.
constexpr ConnectStatus kConnectStatuses[] = {
    {"pending_shop_selection", u"Chờ chọn gian hàng", "map"},
    {"pending_mapping", u"Chờ ánh xạ kho", "map"},
    {"pending_permissions", u"Chờ kiểm tra quyền", nullptr},
    {"initial_sync", u"Chờ đồng bộ lần đầu", "initial_sync"},
    {"degraded", u"Cần kiểm tra", "reconnect"},
    {"reauthorization_required", u"Cần kết nối lại", "reconnect"},
    {"auth_expired", u"Cần kết nối lại", nullptr},
    {"reauth_required", u"Cần kết nối lại", nullptr},
    {"error", u"Lỗi", nullptr},
    {"connecting", u"Đang kết nối", nullptr},
};

// Decides the pill's colour and label, and whether a card gets the reconcile actions or the single
// action from the table.
bool connectWorking(const QString &status) { return status == u"active" || status == u"connected"; }

const ConnectStatus *connectStatusOf(const QString &status)
{
    for (const ConnectStatus &s : kConnectStatuses) {
        if (status == QLatin1String(s.word))
            return &s;
    }
    return nullptr;
}

// The display order of the card's actions.
const QStringList kConnectActionOrder{QStringLiteral("map"), QStringLiteral("initial_sync"), QStringLiteral("reconcile"),
                                      QStringLiteral("map_more"), QStringLiteral("reconnect")};

// The last return serves "reconnect". A new action key needs its own test above it, or its button
// would carry that label.
QString connectActionLabel(const QString &key)
{
    if (key == u"map")
        return t(QStringLiteral("Chọn shop và ánh xạ kho"));
    if (key == u"initial_sync")
        return t(QStringLiteral("Đồng bộ lần đầu"));
    if (key == u"reconcile")
        return t(QStringLiteral("Đối soát ngay"));
    if (key == u"map_more")
        return t(QStringLiteral("Ánh xạ shop khác"));
    return t(QStringLiteral("Kết nối lại"));
}

// Only web addresses go to the browser: whatever else a server hands out is not opened.
bool connectIsWebAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

QString orDash(const QString &text) { return text.isEmpty() ? QStringLiteral("—") : text; }

} // namespace

// The role names given to the model must match the keys that applyRows fills. Nothing is loaded
// here; reload() starts that.
MarketplaceConnectPanelState::MarketplaceConnectPanelState(ApiServiceOnlineApi &api, AppShell &shell, QString provider,
                                                 bool embedded, Changed onChanged, QObject *parent)
    : QObject(parent), m_api(api), m_shell(shell), m_provider(std::move(provider)), m_embedded(embedded),
      m_onChanged(std::move(onChanged)),
      m_rows(new MapRowsModel({"id", "title", "idLine", "working", "pillLabel", "pillColor", "mappingLine",
                               "timesLine", "actions"},
                              this))
{
    // The rows hold finished, translated texts, so a change of language builds them again from
    // m_connections without asking the server.
    onLanguageChanged(this, [this] {
        emit textsChanged();
        emit connectLabelChanged();
        applyRows();
    });
}

QString MarketplaceConnectPanelState::label() const { return providerMeta(m_provider).name; }

QString MarketplaceConnectPanelState::helpText() const
{
    return t(QStringLiteral("Kết nối gian hàng")) + QLatin1Char(' ') + label() + QLatin1Char(' ')
         + t(QStringLiteral("để đồng bộ đơn hàng, hàng hóa, tồn kho và giá bán. Bạn chỉ cần đăng nhập và đồng ý — "
                            "không phải nhập Partner ID/Key hay token."));
}

// Idle counts as loading, so the panel does not claim to be empty before its first load. The list
// is looked at only once the status is neither loading nor failed.
QString MarketplaceConnectPanelState::bodyView() const
{
    if (m_status == LoadStatus::Loading || m_status == LoadStatus::Idle)
        return QStringLiteral("loading");
    if (m_status == LoadStatus::Failed)
        return QStringLiteral("error");
    return m_connections.empty() ? QStringLiteral("empty") : QStringLiteral("list");
}

QString MarketplaceConnectPanelState::connectLabel() const
{
    return m_connections.empty() ? t(QStringLiteral("Kết nối")) : t(QStringLiteral("Thêm gian hàng"));
}

// A status that is not in the table comes back as the server's own word, so the pill still says
// something.
QString MarketplaceConnectPanelState::statusLabel(const QString &status)
{
    if (connectWorking(status))
        return QStringLiteral("Hoạt động");
    if (const ConnectStatus *known = connectStatusOf(status))
        return QString::fromUtf16(known->label);
    return status;
}

// A working connection can be reconciled, and can map more while it has fewer mappings than shops:
// 1 mapping for 2 shops gives "reconcile" and "map_more", 2 for 2 only "reconcile". Other statuses
// give at most the one action of the table. act() asks again here before it runs anything.
QStringList MarketplaceConnectPanelState::actionsFor(const Json &connection)
{
    const QString status = oStr(at(connection, "status"));
    QStringList keys;
    if (connectWorking(status)) {
        keys << QStringLiteral("reconcile");
        if (oList(at(connection, "mappings")).size() < oList(at(connection, "shops")).size())
            keys << QStringLiteral("map_more");
    } else if (const ConnectStatus *known = connectStatusOf(status); known && known->action) {
        keys << QLatin1String(known->action);
    }
    // Sorting goes by picking from kConnectActionOrder, so a key missing from that list would
    // never reach the card.
    QStringList ordered;
    for (const QString &key : kConnectActionOrder) {
        if (keys.contains(key))
            ordered << key;
    }
    return ordered;
}

// Row i must describe m_connections[i], because act() and disconnectShop() use the row number as
// an index. Filtering or sorting here would send commands to the wrong shop.
void MarketplaceConnectPanelState::applyRows()
{
    QList<QVariantMap> rows;
    for (const Json &c : m_connections) {
        const QString status = oStr(at(c, "status"));
        const QString shopId = oStr(at(c, "shop_id"));
        const QString name = oStr(at(c, "shop_name"));
        const Json mappings = oList(at(c, "mappings"));
        // Only the first mapping's warehouse is shown, even when the connection has several.
        const QString warehouse = mappings.empty() ? t(QStringLiteral("Chưa ánh xạ")) : oStr(at(mappings[0], "warehouse_id"));
        QVariantList actions;
        for (const QString &key : actionsFor(c))
            actions.append(QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("label"), connectActionLabel(key)}});
        const bool working = connectWorking(status);
        rows.append(QVariantMap{
            {QStringLiteral("id"), oStr(at(c, "id"))},
            {QStringLiteral("title"), name.isEmpty() ? t(QStringLiteral("Gian hàng")) + QLatin1Char(' ') + shopId : name},
            {QStringLiteral("idLine"), QStringLiteral("Shop ID: ") + shopId + QStringLiteral(" · ")
                                           + t(QStringLiteral("Chi nhánh")) + QStringLiteral(": ")
                                           + oStr(at(c, "branch_id"))},
            {QStringLiteral("working"), working},
            {QStringLiteral("pillLabel"), statusLabel(status)},
            {QStringLiteral("pillColor"), QColor(working ? kWorkingGreen : kNotWorkingRed)},
            {QStringLiteral("mappingLine"), t(QStringLiteral("Môi trường")) + QStringLiteral(": ")
                                                + oStr(at(c, "environment")) + QStringLiteral("  ·  ")
                                                + t(QStringLiteral("Kho")) + QStringLiteral(": ") + warehouse},
            {QStringLiteral("timesLine"), t(QStringLiteral("Sự kiện cuối")) + QStringLiteral(": ")
                                              + orDash(oStr(at(c, "last_event_at"))) + QStringLiteral("  ·  ")
                                              + t(QStringLiteral("Đối soát cuối")) + QStringLiteral(": ")
                                              + orDash(oStr(at(c, "last_reconciliation_at")))},
            {QStringLiteral("actions"), actions}});
    }
    m_rows->replaceAll(std::move(rows));
}

void MarketplaceConnectPanelState::reload() { launch(load()); }

// Reads the connections again. Starting a newer load makes the older ticket false, so a late
// reply, good or failed, changes nothing.
QCoro::Task<> MarketplaceConnectPanelState::load()
{
    const auto ticket = m_loadSlot.begin(this);
    m_status = LoadStatus::Loading;
    emit statusChanged();
    // The shops still connected, taken out of the reply where it was decoded.
    auto listed = std::make_shared<Json>(Json::array());
    // The callback holds its own share of the list, so the list stays valid for as long as the
    // request needs it. Rows are moved out of the reply, not copied, and disconnected ones never
    // reach m_connections.
    MapTake take = [listed](Json &&reply) {
        for (Json &c : oListUnder(reply, "connections")) {
            if (oStr(at(c, "status")) != u"disconnected")
                listed->push_back(std::move(c));
        }
    };
    try {
        auto reading = m_api.readMarketplaceConnections(m_provider, std::move(take));
        co_await reading;
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        // The list stays in the state, hidden while the error stands.
        m_error = onlineFailureText(e.message);
        m_status = LoadStatus::Failed;
        emit statusChanged();
        co_return;
    }
    if (!ticket)
        co_return;
    // Set before the rows and the signals, because applyRows, connectLabel and bodyView all read
    // it.
    m_connections = std::move(*listed);
    m_error.clear();
    m_status = LoadStatus::Ready;
    applyRows();
    emit connectLabelChanged();
    emit statusChanged();
}

// Claims the panel for one operation. Whoever gets true must launch a coroutine that ends with
// setBusy(false), or the later actions stay blocked.
bool MarketplaceConnectPanelState::startBusy()
{
    if (m_busy)
        return false;
    setBusy(true);
    return true;
}

void MarketplaceConnectPanelState::setBusy(bool on)
{
    if (m_busy == on)
        return;
    m_busy = on;
    emit busyChanged();
}

void MarketplaceConnectPanelState::fail(const QString &message) { m_shell.messenger().toast(onlineFailureText(message), true); }

void MarketplaceConnectPanelState::changedDone()
{
    if (m_onChanged)
        m_onChanged();
}

void MarketplaceConnectPanelState::connectShop()
{
    if (startBusy())
        launch(doConnect());
}

void MarketplaceConnectPanelState::act(int row, const QString &action)
{
    if (row < 0 || row >= int(m_connections.size()))
        return;
    // The view may have been drawn before the last reload, so the action is checked against the
    // connection as it is now. startBusy comes last: a press that is turned away must not leave
    // the panel busy.
    if (!actionsFor(m_connections[row]).contains(action) || !startBusy())
        return;
    // A copy, since a reload replaces m_connections while the command is still running.
    const Json connection = m_connections[row];
    // "reconnect" falls to the last branch and runs the same authorization as a new shop, with no
    // connection passed along.
    if (action == u"map" || action == u"map_more")
        launch(doMap(connection));
    else if (action == u"initial_sync")
        launch(doInitialSync(connection));
    else if (action == u"reconcile")
        launch(doReconcile(connection));
    else
        launch(doConnect());
}

void MarketplaceConnectPanelState::disconnectShop(int row)
{
    if (row < 0 || row >= int(m_connections.size()))
        return;
    const QString id = oStr(at(m_connections[row], "id"));
    // A second press while the first is asked or sent does nothing.
    if (m_disconnecting.contains(id))
        return;
    // Kept by id, because row numbers shift after a reload. m_busy is not involved, so a
    // disconnect can run beside another action; doDisconnect takes the id out again.
    m_disconnecting.insert(id);
    launch(doDisconnect(m_connections[row]));
}

namespace {

// What a command of a connection came to.
struct ConnectCommand
{
    Json reply;
    bool alreadyDone = false; // an earlier press whose reply was lost had made it: nothing more was sent
};

// A mapping names the shop "external_shop_id", a choice names it "shop_id". Shop, branch and
// warehouse must all agree: the same shop with another warehouse is a move that still has to be
// made.
bool connectMapped(const Json &connection, const Json &choice)
{
    for (const Json &m : oList(at(connection, "mappings"))) {
        if (oStr(at(m, "external_shop_id")) == oStr(at(choice, "shop_id")) && oStr(at(m, "branch_id")) == oStr(at(choice, "branch_id"))
            && oStr(at(m, "warehouse_id")) == oStr(at(choice, "warehouse_id")))
            return true;
    }
    return false;
}

// One command of a connection ("map" with its choice, "initial_sync", "reconcile", "disconnect"),
// carrying the version the connection was read at, under the panel's key: after a lost reply the next
// press first repeats that one and goes on from the connection as it left it, sending nothing when it
// already did what this press asks.
QCoro::Task<ConnectCommand> connectSend(std::shared_ptr<RequestKey> key, ApiServiceOnlineApi *api, QString kind,
                                        Json had, Json choice)
{
    const QString id = oStr(at(had, "id"));
    KeyedWrite now;
    now.body = Json::object();
    if (kind == u"map") {
        now.body["shop_id"] = at(choice, "shop_id");
        now.body["branch_id"] = at(choice, "branch_id");
        now.body["warehouse_id"] = at(choice, "warehouse_id");
    }
    now.body["version"] = at(had, "version");
    // Shop, branch, warehouse and version are read from the body passed in, not captured, so the
    // same function also serves a rebased write that carries a newer version. "disconnect" is the
    // kind left over at the end.
    now.send = [api, id, kind](Json body, QString requestKey) {
        if (kind == u"map")
            return api->mapMarketplaceShop(id, jsonText(at(body, "shop_id")), jsonText(at(body, "branch_id")),
                                           jsonText(at(body, "warehouse_id")), at(body, "version"), requestKey);
        if (kind == u"initial_sync")
            return api->initialSyncMarketplace(id, at(body, "version"), requestKey);
        if (kind == u"reconcile")
            return api->reconcileMarketplace(id, at(body, "version"), requestKey);
        return api->disconnectMarketplace(id, at(body, "version"), requestKey);
    };
    now.to = kind + QLatin1Char('|') + id;
    ConnectCommand out;
    // `now` is moved into the write below, so the rebase needs its own copy of what was pressed.
    const KeyedWrite asPressed = now;
    // Decides what this press still has to send once the reply to an earlier command is known.
    // Capturing `out` by reference works because this coroutine waits for the write and keeps
    // `out` in its frame.
    const RequestKey::Rebase rebase = [asPressed, id, kind, had, choice, &out](const Json &,
                                                                              const Json &earlierReply) -> std::optional<KeyedWrite> {
        const Json landed = oMap(at(earlierReply, "connection"));
        // An earlier reply about another connection says nothing about this one, so the press goes
        // out unchanged.
        if (oStr(at(landed, "id")) != id)
            return asPressed;
        const QString status = oStr(at(landed, "status"));
        // Does the connection already show what this press wants? For "map" the choice is among
        // its mappings, for "initial_sync" the status has moved on, for "reconcile" the last
        // reconciliation time differs from the one read before the press, and for "disconnect" the
        // status says so.
        bool made = false;
        if (kind == u"map")
            made = connectMapped(landed, choice);
        else if (kind == u"initial_sync")
            made = status != u"initial_sync";
        else if (kind == u"reconcile")
            made = oStr(at(landed, "last_reconciliation_at")) != oStr(at(had, "last_reconciliation_at"));
        else
            made = status == u"disconnected";
        // No write in return means that nothing more is sent.
        if (made) {
            out.alreadyDone = true;
            return std::nullopt;
        }
        KeyedWrite next = asPressed;
        // The earlier command may have moved the version. If the list was read at 4 and the
        // connection now stands at 5, this press goes out with 5, where 4 would be out of date.
        next.body["version"] = at(landed, "version");
        return next;
    };
    // `key` is this coroutine's own shared pointer, so the key outlives a panel that is destroyed
    // during the write.
    auto writing = key->write(std::move(now), rebase);
    WriteOutcome written = co_await writing;
    out.reply = std::move(written.reply);
    co_return out;
}

} // namespace

// Sends one command and reports how it ended. After success, an unknown outcome, a stale version
// or a 404 the list is loaded again; any other refusal shows its message and leaves the list
// alone. True means that the server's state changed or may have changed and that the panel still
// exists, so the caller may go on to changedDone().
QCoro::Task<bool> MarketplaceConnectPanelState::command(QString kind, Json connection, Json choice, QString success)
{
    QPointer<MarketplaceConnectPanelState> self(this);
    std::optional<ApiException> failure;
    try {
        auto sending = connectSend(m_writeKey, &m_api, kind, connection, choice);
        co_await sending;
    } catch (const ApiException &e) {
        // Kept for later, because C++ does not allow co_await inside a catch handler and several
        // outcomes end in an awaited reload.
        failure = e;
    }
    if (!self)
        co_return false;
    // Made, or maybe made (a lost reply): the embedding panel follows what the server now has.
    bool changed = true;
    if (!failure) {
        // doMap passes an empty text, so a successful mapping shows no toast.
        if (!success.isEmpty())
            m_shell.messenger().toast(success);
    } else if (outcomeUnknown(*failure)) {
        m_shell.messenger().toast(t(QStringLiteral("Chưa rõ máy chủ đã ghi nhận chưa: đã tải lại trạng thái kết nối. Bấm lại: yêu cầu đã gửi sẽ không lặp lại.")),
                                  true);
    } else if (isStaleSave(*failure)) {
        const Json now = oMap(failure->current);
        m_shell.messenger().toast(t(QStringLiteral("Kết nối vừa được cập nhật ở máy khác: %1. Đã tải lại, hãy xem rồi bấm lại."))
                                      .arg(t(statusLabel(oStr(at(now, "status"))))),
                                  true);
        // The refused press wrote nothing, so the embedding panel is not told; the list is still
        // loaded to show the newer state.
        changed = false;
    } else {
        fail(failure->message);
        // Gone elsewhere (disconnected on another device): the list follows the server.
        if (failure->statusCode != 404)
            co_return false;
        changed = false;
    }
    auto reloading = load();
    co_await reloading;
    // The panel may also have gone during the reload, so it is tested once more.
    co_return self && changed;
}

// Asks the server for an authorization address, opens it in the browser and waits in a dialog
// until the attempt is finished. The caller has already set m_busy, and each way out with the
// panel still alive clears it.
QCoro::Task<> MarketplaceConnectPanelState::doConnect()
{
    QPointer<MarketplaceConnectPanelState> self(this);
    // The same start under its key while its reply is lost: the server answers with that attempt.
    const std::shared_ptr<RequestKey> key = m_connectKey;
    WriteOutcome started;
    try {
        ApiServiceOnlineApi *api = &m_api;
        const QString provider = m_provider;
        KeyedWrite now;
        now.body = Json::object();
        // Captures the service pointer and a copy of the provider instead of `this`, so sending
        // does not depend on the panel.
        now.send = [api, provider](Json, QString requestKey) { return api->startMarketplaceConnect(provider, requestKey); };
        now.to = provider;
        auto starting = key->write(std::move(now), nullptr);
        started = co_await starting;
    } catch (const ApiException &e) {
        if (!self)
            co_return;
        // An unknown outcome gets its own message, because pressing again continues the same
        // attempt under the key; a plain refusal shows the server's reason.
        if (outcomeUnknown(e))
            m_shell.messenger().toast(t(QStringLiteral("Chưa nhận được liên kết uỷ quyền: bấm lại để tiếp tục đúng phiên kết nối này.")), true);
        else
            fail(e.message);
        setBusy(false);
        co_return;
    }
    if (!self)
        co_return;
    try {
        const Json &reply = started.reply;
        const QString url = oStr(at(reply, "url"));
        const QString attemptId = oStr(at(reply, "attempt_id"));
        // Both values are needed further on: the address for the browser and the attempt id for
        // the waiting dialog. The throw lands in the handler below, which shows the message and
        // lets busy be cleared.
        if (url.isEmpty() || attemptId.isEmpty() || !connectIsWebAddress(url))
            throw ApiException(t(QStringLiteral("Không lấy được liên kết uỷ quyền")));
        auto opening = openExternalUrl(url);
        // A browser that did not open is not an error here: the dialog is shown all the same and
        // is given both the address and `opened`.
        const bool opened = co_await opening;
        if (!self)
            co_return;
        auto waiting = m_shell.dialogs().ask(
            OnlineConnectWaitDialogState::request(m_api, m_shell, m_provider, label(), attemptId, url, opened, m_pollPeriod));
        const std::optional<bool> done = co_await waiting;
        if (!self)
            co_return;
        // A dialog that was closed or ended with false leaves the list as it was and shows no
        // message.
        if (done && *done) {
            m_shell.messenger().toast(t(QStringLiteral("Đã cấp quyền")) + QLatin1Char(' ') + label() + QStringLiteral(" — ")
                                      + t(QStringLiteral("tiếp tục chọn gian hàng và ánh xạ kho")));
            auto reloading = load();
            co_await reloading;
            if (!self)
                co_return;
            // Called after the reload, so this panel already shows the new connection when the
            // embedding one reacts.
            changedDone();
        }
    } catch (const ApiException &e) {
        if (!self)
            co_return;
        fail(e.message);
    }
    setBusy(false);
}

// Asks which shop belongs to which branch and warehouse and sends the choice. With shops A, B and
// C and a mapping for A, the dialog offers B and C.
QCoro::Task<> MarketplaceConnectPanelState::doMap(Json connection)
{
    QPointer<MarketplaceConnectPanelState> self(this);
    try {
        auto reading = m_api.getMarketplaceMappingOptions();
        const Json options = co_await reading;
        if (!self)
            co_return;
        QStringList mapped;
        const Json mappings = oList(at(connection, "mappings"));
        for (const Json &m : mappings)
            mapped << oStr(at(m, "external_shop_id"));
        const Json allShops = oList(at(connection, "shops"));
        QVariantList shops, everyShop;
        for (const Json &s : allShops) {
            const QString id = oStr(at(s, "external_shop_id"));
            const QString name = oStr(at(s, "shop_name"));
            // A shop without a name is listed under its id, so that no choice is blank.
            const QVariantMap choice{{QStringLiteral("key"), id}, {QStringLiteral("label"), name.isEmpty() ? id : name}};
            everyShop.append(choice);
            if (!mapped.contains(id))
                shops.append(choice);
        }
        // Every shop mapped already: all of them are offered again (to move one).
        if (shops.isEmpty())
            shops = everyShop;
        const auto choicesOf = [](const Json &list) {
            QVariantList out;
            for (const Json &row : oList(list))
                out.append(QVariantMap{{QStringLiteral("key"), oStr(at(row, "id"))},
                                       {QStringLiteral("label"), oStr(at(row, "name"))}});
            return out;
        };
        const QVariantList branches = choicesOf(at(options, "branches"));
        const QVariantList warehouses = choicesOf(at(options, "warehouses"));
        // With one of the lists empty the dialog could not be completed. The error goes to the
        // handler below and appears as a toast.
        if (shops.isEmpty() || branches.isEmpty() || warehouses.isEmpty())
            throw ApiException(t(QStringLiteral("Cần ít nhất một gian hàng, chi nhánh và kho đang hoạt động.")));
        auto asking = m_shell.dialogs().ask(OnlineConnectMapDialogState::request(shops, branches, warehouses));
        const std::optional<QVariantMap> chosen = co_await asking;
        if (!self)
            co_return;
        if (chosen) {
            Json choice = Json::object();
            // The keys must be those that connectSend and connectMapped read from the choice.
            choice["shop_id"] = sstr(chosen->value(QStringLiteral("shop_id")).toString());
            choice["branch_id"] = sstr(chosen->value(QStringLiteral("branch_id")).toString());
            choice["warehouse_id"] = sstr(chosen->value(QStringLiteral("warehouse_id")).toString());
            // The connection is passed as it was at the press, with its version. If it changed
            // while the dialog was open and the server refuses the old version, command() reports
            // that and loads the list again.
            auto mapping = command(QStringLiteral("map"), connection, choice, QString());
            const bool changed = co_await mapping;
            if (!self)
                co_return;
            if (changed)
                changedDone();
        }
    } catch (const ApiException &e) {
        if (!self)
            co_return;
        fail(e.message);
    }
    setBusy(false);
}

// Needs no try block, since command() catches ApiException from the write and load() from the
// reading. Busy is cleared after the reload, so the buttons come back together with the new
// status.
QCoro::Task<> MarketplaceConnectPanelState::doInitialSync(Json connection)
{
    QPointer<MarketplaceConnectPanelState> self(this);
    auto syncing = command(QStringLiteral("initial_sync"), connection, Json(), t(QStringLiteral("Đồng bộ shadow lần đầu hoàn tất")));
    const bool changed = co_await syncing;
    if (!self)
        co_return;
    if (changed)
        changedDone();
    setBusy(false);
}

// The result is not used: a reconciliation refreshes this panel's list but does not call
// changedDone().
QCoro::Task<> MarketplaceConnectPanelState::doReconcile(Json connection)
{
    QPointer<MarketplaceConnectPanelState> self(this);
    auto reconciling = command(QStringLiteral("reconcile"), connection, Json(), t(QStringLiteral("Đối soát sàn hoàn tất")));
    co_await reconciling;
    if (!self)
        co_return;
    setBusy(false);
}

// Asks for confirmation, then sends the command. It never touches m_busy; its own guard is the id
// in m_disconnecting, which is removed on both ways out while the panel exists.
QCoro::Task<> MarketplaceConnectPanelState::doDisconnect(Json connection)
{
    QPointer<MarketplaceConnectPanelState> self(this);
    const QString id = oStr(at(connection, "id"));
    const QString title = t(QStringLiteral("Ngắt kết nối")) + QLatin1Char(' ') + label() + QLatin1Char('?');
    auto asking = m_shell.dialogs().ask(ConfirmDialogState::request(
        title, t(QStringLiteral("Gian hàng sẽ ngừng đồng bộ. Lịch sử đơn được giữ lại. Có thể kết nối lại sau.")),
        t(QStringLiteral("Ngắt kết nối")), t(QStringLiteral("Hủy")), true));
    const std::optional<bool> sure = co_await asking;
    if (!self)
        co_return;
    // Closing the dialog without an answer counts as no. The id is released so that the button
    // works again.
    if (!sure || !*sure) {
        m_disconnecting.remove(id);
        co_return;
    }
    auto removing = command(QStringLiteral("disconnect"), connection, Json(), t(QStringLiteral("Đã ngắt kết nối")));
    const bool changed = co_await removing;
    if (!self)
        co_return;
    if (changed)
        changedDone();
    // Released last, after a refusal as well, so that presses during the command are ignored and a
    // later one can try again.
    m_disconnecting.remove(id);
}
