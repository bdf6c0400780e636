/*
 * Runs the online order list: tabs with counts, filters, selection, status steps, printing and
 * live updates. open() resets the state and starts two independent requests, load() for the rows
 * and loadSummary() for the counts; socket events, filters and finished actions start them again.
 * The raw reply stays in m_rows, and rebuildRows() turns it, with the selection and the orders in
 * progress, into the model shown. Status changes and prints go through one shared
 * OnlineOrderWrites, which outlasts closing and reopening the section. Since replies can arrive
 * after the user has left, coroutines take a Visit or a slot ticket and check it after waiting,
 * before showing anything.
 */
#include "online_orders_section_state.h"

#include "api_client.h"
#include "l10n.h"
#include "online_orders_detail_dialog_state.h"
#include "online_order_writes.h"
#include "online_orders_labels.h"
#include "online_shared.h"
#include "providers/auth_provider.h"
#include "services/api/online_api.h"
#include "services/socket_service.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "services/launch.h"
#include "utils/business_date_time.h"
#include "utils/fmt.h"
#include "utils/free_off_thread.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// `key` is what the list request sends; `statuses` are the summary buckets added up for the tab's
// count.
struct OrdersTab
{
    const char *key;
    const char16_t *label;
    std::initializer_list<const char *> statuses;
};

// The position matters: m_tab is an index into this table, and bulkActions() and runBulk() test it
// by number. Moving a row means changing them too.
const OrdersTab kOrdersTabs[] = {
    {"pending", u"Chờ xử lý", {"pending"}},
    {"processed", u"Đã xử lý", {"processed", "preparing", "ready_to_ship"}},
    {"shipping", u"Đang giao", {"shipping"}},
    {"delivered", u"Đã giao", {"delivered"}},
    {"cancelled", u"Đơn hủy", {"cancelled"}},
    {"return_refund", u"Trả hàng/Hoàn tiền", {"return_refund"}},
    {"product_attention", u"Cần xử lý hàng hóa", {"product_attention"}},
};
constexpr int kOrdersTabCount = int(std::size(kOrdersTabs));

const char *const kOrdersFilterProviders[] = {"haravan", "website", "shopee", "tiktokshop", "lazada", "tiki"};

struct OrdersQuickStep
{
    const char16_t *label;
    const char *action;
    const char16_t *success;
};

// The single source of a row's quick button: rebuildRows() takes the label from here and
// runQuick() the action, so both follow the same status. "preparing" gives "ready_to_ship";
// "shipping" or an unknown status gives nothing, hence no button.
std::optional<OrdersQuickStep> ordersQuickStepOf(const QString &status)
{
    if (status == u"pending")
        return OrdersQuickStep{u"Xác nhận đơn", "confirm", u"Đã xác nhận đơn"};
    if (status == u"processed" || status == u"preparing")
        return OrdersQuickStep{u"Sẵn sàng giao", "ready_to_ship", u"Đã chuyển sẵn sàng giao"};
    if (status == u"ready_to_ship")
        return OrdersQuickStep{u"Giao cho ĐVVC", "mark_shipping", u"Đã bàn giao vận chuyển"};
    return std::nullopt;
}

QString ordersCodeOf(const Json &row)
{
    const QString code = oStr(at(row, "external_order_code"));
    return code.isEmpty() ? oStr(at(row, "external_order_id")) : code;
}

// The colon belongs to the prefix, so "order:created" matches and "orders:created" does not. A
// reconnection counts too, because events sent while the connection was down may have been missed.
bool ordersEventReloads(const QString &event)
{
    return event.startsWith(u"online:") || event.startsWith(u"order:") || event == u"payment:done"
           || event == SocketService::kReconnected;
}

} // namespace

// Remembers which opening of the section started some work. `self` alone says the object still
// exists; the bool test also requires the section to be open in that same visit. Both open() and
// close() raise m_visit: work begun in visit 3 stays stale after a close (4) and a reopening (5),
// although the section is open again.
struct OnlineOrdersSectionState::Visit
{
    QPointer<OnlineOrdersSectionState> self;
    quint64 visit = 0;
    explicit operator bool() const { return self && self->m_open && self->m_visit == visit; }
};

OnlineOrdersSectionState::Visit OnlineOrdersSectionState::visit() { return Visit{this, m_visit}; }

// Nothing is loaded until open(). The role names given to m_orders must match the keys that
// rebuildRows() writes.
OnlineOrdersSectionState::OnlineOrdersSectionState(ApiServiceOnlineApi &api, ApiServiceAuthApi *users,
                                                   AuthProvider *session, SocketService *socket, AppShell *shell,
                                                   QObject *parent)
    : QObject(parent),
      m_api(api),
      m_users(users),
      m_session(session),
      m_socket(socket),
      m_shell(shell),
      m_writes(std::make_shared<OnlineOrderWrites>(api)),
      m_orders({"orderId", "providerKey", "shopDomain", "codeText", "code", "statusLabel", "statusColor",
                "billNo", "itemName", "qtyText", "thumb", "customerText", "totalText", "createdText",
                "paymentText", "trackingText", "tracking", "needsMapping", "quickLabel", "acting", "selected"})
{
    // Both debouncers exist from here on, and setHooks() replaces them only with others that are
    // not null; close() and the event handlers rely on that and use them unchecked.
    m_hooks.socketDebounce = std::make_unique<Debouncer>(std::chrono::milliseconds(1500), std::chrono::seconds(5));
    m_hooks.searchDebounce = std::make_unique<Debouncer>();
    // The rows hold texts already translated, so they have to be built again; the other texts are
    // translated when read and need just their signals.
    onLanguageChanged(this, [this] {
        emit textsChanged();
        emit tabsChanged();
        emit selectionChanged();
        emit statusChanged();
        rebuildRows();
    });
}

OnlineOrdersSectionState::~OnlineOrdersSectionState()
{
    // The listener goes first, so no new event can reach a debouncer that has been disposed.
    detachSocket();
    if (m_hooks.socketDebounce)
        m_hooks.socketDebounce->dispose();
    if (m_hooks.searchDebounce)
        m_hooks.searchDebounce->dispose();
}

// Takes over just the hooks that are set and leaves the rest as they were. A replaced debouncer is
// disposed first, which ends its use before the new one takes its place.
void OnlineOrdersSectionState::setHooks(Hooks hooks)
{
    if (hooks.copyText)
        m_hooks.copyText = std::move(hooks.copyText);
    if (hooks.socketDebounce) {
        m_hooks.socketDebounce->dispose();
        m_hooks.socketDebounce = std::move(hooks.socketDebounce);
    }
    if (hooks.searchDebounce) {
        m_hooks.searchDebounce->dispose();
        m_hooks.searchDebounce = std::move(hooks.searchDebounce);
    }
    if (hooks.openDetail)
        m_hooks.openDetail = std::move(hooks.openDetail);
    if (hooks.printLabel)
        m_hooks.printLabel = std::move(hooks.printLabel);
}

QString OnlineOrdersSectionState::errorMessage() const
{
    return m_error.isEmpty() ? QString() : t(QStringLiteral("Không tải được đơn (%1)")).arg(m_error);
}

// The error view is for a list that has not loaded in this visit. Once m_loaded is set, a failed
// reload leaves the existing rows, or the empty text, on screen.
QString OnlineOrdersSectionState::bodyView() const
{
    if (!m_loaded)
        return m_loading || m_error.isEmpty() ? QStringLiteral("loading") : QStringLiteral("error");
    return m_rows.empty() ? QStringLiteral("empty") : QStringLiteral("content");
}

QString OnlineOrdersSectionState::emptyText() const { return t(QStringLiteral("Không có đơn nào ở mục này")); }

// With 3 "processed", 2 "preparing" and 4 "ready_to_ship", tab 1 shows 9. Before the first summary
// arrives the buckets are empty and the counts are 0.
int OnlineOrdersSectionState::bucketCount(int tab) const
{
    if (tab < 0 || tab >= kOrdersTabCount)
        return 0;
    const Json buckets = oMap(at(m_summary, "buckets"));
    qint64 sum = 0;
    for (const char *status : kOrdersTabs[tab].statuses)
        sum += oInt(at(buckets, status));
    return int(sum);
}

QVariantList OnlineOrdersSectionState::tabs() const
{
    QVariantList out;
    for (int i = 0; i < kOrdersTabCount; ++i) {
        out.append(QVariantMap{{QStringLiteral("key"), QLatin1String(kOrdersTabs[i].key)},
                               {QStringLiteral("label"), t(QString::fromUtf16(kOrdersTabs[i].label))},
                               {QStringLiteral("count"), bucketCount(i)},
                               {QStringLiteral("selected"), i == m_tab}});
    }
    return out;
}

// The first entry has an empty value, the same as m_provider after open(), and so stands for no
// channel filter.
QVariantList OnlineOrdersSectionState::providers() const
{
    // The channels are brand names, in every language.
    QVariantList out{QVariantMap{{QStringLiteral("value"), QString()}, {QStringLiteral("label"), t(QStringLiteral("Tất cả kênh"))}}};
    for (const char *key : kOrdersFilterProviders) {
        out.append(QVariantMap{{QStringLiteral("value"), QLatin1String(key)},
                               {QStringLiteral("label"), providerMeta(QLatin1String(key)).name}});
    }
    return out;
}

QString OnlineOrdersSectionState::searchHint() const { return t(QStringLiteral("Tìm mã đơn, tên khách…")); }
QString OnlineOrdersSectionState::refreshTip() const { return t(QStringLiteral("Làm mới")); }
QString OnlineOrdersSectionState::clearLabel() const { return t(QStringLiteral("Bỏ chọn")); }

// Comparing the sizes is enough because load() removes selected ids that are no longer listed and
// setSelected() does not add an id twice.
bool OnlineOrdersSectionState::allSelected() const
{
    return !m_selected.isEmpty() && m_selected.size() == qsizetype(m_rows.size());
}

QString OnlineOrdersSectionState::selectionText() const
{
    if (m_selected.isEmpty())
        return t(QStringLiteral("Chọn tất cả"));
    return t(QStringLiteral("Đã chọn")) + QLatin1Char(' ') + QString::number(m_selected.size()) + QLatin1Char(' ')
         + t(QStringLiteral("đơn"));
}

// The keys come back through runBulk(), which checks them against the tab again. Tabs from 4 on
// offer nothing.
QVariantList OnlineOrdersSectionState::bulkActions() const
{
    const auto entry = [](const char *key, const char16_t *label, bool filled, const char *icon) {
        return QVariantMap{{QStringLiteral("key"), QLatin1String(key)},
                           {QStringLiteral("label"), t(QString::fromUtf16(label))},
                           {QStringLiteral("filled"), filled},
                           {QStringLiteral("icon"), QLatin1String(icon)}};
    };
    switch (m_tab) {
    case 0:
        return {entry("confirm", u"Xác nhận đơn", true, "check")};
    case 1:
        return {entry("print", u"In phiếu giao", false, "print"), entry("ready_to_ship", u"Sẵn sàng giao", true, "truck")};
    case 2:
    case 3:
        return {entry("print", u"In phiếu giao", false, "print")};
    default:
        return {};
    }
}

// Builds the whole model anew from m_rows, m_acting, m_selected and the current language. Whoever
// changes one of these must call it, or the cards keep showing the old state.
void OnlineOrdersSectionState::rebuildRows()
{
    QList<QVariantMap> rows;
    for (const Json &row : m_rows) {
        const QString id = oStr(at(row, "id"));
        const Json items = oList(at(row, "items"));
        // An order without items gets an empty object, so the lookups below find nothing and the
        // fallback texts are used.
        const Json first = items.empty() ? Json::object() : items.front();
        const QString status = oStr(at(row, "workflow_status"));
        const WorkflowMeta meta = workflowMeta(status);
        const QString code = ordersCodeOf(row);

        QString itemName = oStr(at(first, "name"));
        if (itemName.isEmpty())
            itemName = t(QStringLiteral("(Không có tên hàng)"));
        QString qtyText = t(QStringLiteral("SL")) + QStringLiteral(": ") + onlineQuantityText(oNum(at(first, "qty")).toDouble());
        // The count comes from its own field, not from the length of `items`: 3 adds "+2", while 1
        // or a missing count adds nothing.
        const qint64 itemCount = oInt(at(row, "item_count"));
        if (itemCount >= 2)
            qtyText += QStringLiteral("  ·  +") + QString::number(itemCount - 1) + QLatin1Char(' ')
                     + t(QStringLiteral("sản phẩm khác"));
        // Used as the picture further down only if it starts with "http"; otherwise the thumb is
        // left blank.
        const QString image = oStr(at(row, "first_item_image"));

        const Json customer = oMap(at(row, "customer"));
        QString customerText = oStr(at(customer, "name"));
        if (customerText.isEmpty())
            customerText = t(QStringLiteral("Khách hàng"));
        const QString phone = oStr(at(customer, "phone"));
        if (!phone.isEmpty())
            customerText += QStringLiteral(" · ") + phone;

        // Empty when the time is missing or cannot be read; the card then shows no date.
        const auto created = BusinessDateTime::parseApi(toVariant(at(row, "created_at")));
        // Has to be a named local: `numbers` below refers to a value inside it.
        const Json tracking = oMap(at(row, "shipping"));
        const Json &numbers = at(tracking, "tracking_numbers");
        const QString firstTracking = numbers.is_array() && !numbers.empty() ? oStr(numbers.front()) : QString();
        const auto step = ordersQuickStepOf(status);

        rows.append(QVariantMap{
            {QStringLiteral("orderId"), id},
            {QStringLiteral("providerKey"), oStr(at(row, "provider"))},
            {QStringLiteral("shopDomain"), oStr(at(row, "shop_domain"))},
            {QStringLiteral("codeText"), code.isEmpty() ? QString() : QLatin1Char('#') + code},
            {QStringLiteral("code"), code},
            {QStringLiteral("statusLabel"), meta.label},
            {QStringLiteral("statusColor"), QColor(meta.color)},
            {QStringLiteral("billNo"), oStr(at(row, "bill_no"))},
            {QStringLiteral("itemName"), itemName},
            {QStringLiteral("qtyText"), qtyText},
            {QStringLiteral("thumb"), image.startsWith(u"http") ? image : QString()},
            {QStringLiteral("customerText"), customerText},
            {QStringLiteral("totalText"), Fmt::money(oNum(at(row, "total")).toDouble())},
            {QStringLiteral("createdText"), created ? Fmt::dmyHm(*created) : QString()},
            {QStringLiteral("paymentText"), oStr(at(row, "payment_method"))},
            {QStringLiteral("trackingText"), firstTracking.isEmpty() ? QString() : QStringLiteral("VĐ: ") + firstTracking},
            {QStringLiteral("tracking"), firstTracking},
            {QStringLiteral("needsMapping"), at(row, "needs_product_mapping").is_boolean() && at(row, "needs_product_mapping").get<bool>()},
            {QStringLiteral("quickLabel"), step ? t(QString::fromUtf16(step->label)) : QString()},
            {QStringLiteral("acting"), m_acting.contains(id)},
            {QStringLiteral("selected"), m_selected.contains(id)},
        });
    }
    m_orders.replaceAll(std::move(rows));
}

// Starts a new visit with nothing kept from the last one except m_writes, whose memory of
// unsettled requests must survive. Raising m_visit first makes work still waiting from before
// stale. m_loading is set before the signals, so the first thing shown is the loading view and not
// an empty list.
void OnlineOrdersSectionState::open()
{
    ++m_visit;
    m_open = true;
    m_tab = 0;
    m_provider.clear();
    m_q.clear();
    m_summary = Json::object();
    m_rows = Json::array();
    m_selected.clear();
    m_acting.clear();
    m_loading = true;
    m_loaded = false;
    m_error.clear();
    m_busy = false;
    rebuildRows();
    emit tabsChanged();
    emit filterChanged();
    emit selectionChanged();
    emit busyChanged();
    emit statusChanged();

    if (m_session && m_socket) {
        m_socket->connect(m_session->serverUrl(), m_session->branchId(), m_session->token().value_or(QString()));
        // Opening twice without closing must not add a second listener, or one event would be
        // handled twice.
        if (!m_listener) {
            const QPointer<OnlineOrdersSectionState> self(this);
            m_listener = m_socket->addListener([self](const QString &event, const Json &) {
                if (self)
                    self->onSocketEvent(event);
            });
        }
    }
    launch(loadSummary());
    launch(load(false));
}

// Makes running work stale, cancels both slots and drops waiting debounced calls. The old rows
// stay in memory until the next open() clears them.
void OnlineOrdersSectionState::close()
{
    ++m_visit;
    m_open = false;
    m_loadSlot.cancel();
    m_summarySlot.cancel();
    m_hooks.socketDebounce->cancelAll();
    m_hooks.searchDebounce->cancelAll();
    detachSocket();
}

// May be called repeatedly: close() and the destructor both do, and the second call finds no
// listener left.
void OnlineOrdersSectionState::detachSocket()
{
    if (m_socket && m_listener)
        m_socket->removeListener(*m_listener);
    m_listener.reset();
}

// Separates waiting reloads by server, branch and user, so a call for one is not mixed up with a
// call for another. Without a session the key is "|||online-orders".
QString OnlineOrdersSectionState::reloadKey() const
{
    QString server, branch, user;
    if (m_session) {
        server = m_session->serverUrl();
        branch = m_session->branchId();
        user = m_session->user().value(QStringLiteral("id")).toString();
    }
    return server + QLatin1Char('|') + branch + QLatin1Char('|') + user + QStringLiteral("|online-orders");
}

void OnlineOrdersSectionState::onSocketEvent(const QString &event)
{
    if (!m_open || !ordersEventReloads(event))
        return;
    const Visit alive = visit();
    // The visit is checked when the delayed call fires, not only when the event arrives, since the
    // section may have closed in between. The reload is silent, so live updates do not switch the
    // list to its loading state.
    m_hooks.socketDebounce->call([alive] {
        if (!alive)
            return;
        launch(alive.self->loadSummary());
        launch(alive.self->load(true));
    }, reloadKey());
}

// The selection is dropped because the bulk actions depend on the tab. The rows of the previous
// tab stay until the reply comes, and are rebuilt here to lose their selection marks.
void OnlineOrdersSectionState::selectTab(int index)
{
    if (!m_open || index < 0 || index >= kOrdersTabCount || index == m_tab)
        return;
    m_tab = index;
    m_selected.clear();
    rebuildRows();
    emit tabsChanged();
    emit selectionChanged();
    launch(load(false));
}

// Keeps the selection for now; load() later removes the orders the new channel does not list.
void OnlineOrdersSectionState::chooseProvider(const QString &provider)
{
    if (!m_open)
        return;
    m_provider = provider;
    emit filterChanged();
    launch(load(false));
}

void OnlineOrdersSectionState::typeSearch(const QString &text)
{
    if (!m_open)
        return;
    const QString trimmed = text.trimmed();
    const Visit alive = visit();
    // The comparison happens when the delay ends: typing a letter and deleting it again in time
    // leaves m_q equal to the text, and no request is sent.
    m_hooks.searchDebounce->call([alive, trimmed] {
        if (!alive || trimmed == alive.self->m_q)
            return;
        alive.self->m_q = trimmed;
        emit alive.self->filterChanged();
        launch(alive.self->load(false));
    });
}

void OnlineOrdersSectionState::refresh()
{
    if (!m_open)
        return;
    launch(loadSummary());
    launch(load(false));
}

// Fetches the rows alone; refresh() also fetches the counts.
void OnlineOrdersSectionState::reload()
{
    if (m_open)
        launch(load(false));
}

// Fetches the rows for the current tab, channel and search text, then swaps them in. A silent load
// skips the loading state, but its result, or its error, is applied in the same way.
QCoro::Task<> OnlineOrdersSectionState::load(bool silent)
{
    // Only the newest reply is applied: a slow reply of the tab or filter left behind is dropped.
    const auto ticket = m_loadSlot.begin(this);
    if (!silent) {
        m_loading = true;
        m_status = LoadStatus::Loading;
        emit statusChanged();
    }
    // The rows are taken out of the reply where it was decoded.
    auto taken = std::make_shared<Json>(Json::array());
    // The callback shares ownership of the target, so the target exists for as long as either the
    // callback or this coroutine needs it.
    MapTake take = [taken](Json &&reply) { *taken = oListUnder(reply, "rows"); };
    QString failure;
    bool failed = false;
    try {
        auto reading = m_api.readOnlineOperations(m_provider, m_q, QLatin1String(kOrdersTabs[m_tab].key), std::move(take));
        co_await reading;
    } catch (const ApiException &e) {
        failed = true;
        failure = onlineFailureText(e.message);
    }
    // The ticket is tested before m_open is read, so a dropped reply touches no member. Its rows
    // may be many and are released on another thread.
    if (!ticket || !m_open) {
        freeOffThread(std::move(*taken));
        co_return;
    }
    m_loading = false;
    // A failure leaves the rows and the selection alone. The status returns to Ready if there was
    // a list to go back to, and becomes Failed otherwise.
    if (failed) {
        m_error = failure;
        m_status = m_loaded ? LoadStatus::Ready : LoadStatus::Failed;
    } else {
        // The new rows move in and the old ones are handed straight on to be freed away from this
        // thread.
        freeOffThread(std::exchange(m_rows, std::move(*taken)));
        // Orders that left the list also leave the selection: with A, B and C selected and B moved
        // to another tab, A and C remain. Without this a bulk action would send orders that are
        // not on screen. It has to precede rebuildRows(), which reads the selection.
        QSet<QString> listed;
        for (const Json &row : m_rows)
            listed.insert(oStr(at(row, "id")));
        m_selected.removeIf([&listed](const QString &id) { return !listed.contains(id); });
        m_loaded = true;
        m_error.clear();
        m_status = LoadStatus::Ready;
        rebuildRows();
        emit selectionChanged();
    }
    emit statusChanged();
}

// Has its own slot, so a newer summary request replaces an older one without disturbing a running
// list load.
QCoro::Task<> OnlineOrdersSectionState::loadSummary()
{
    const auto ticket = m_summarySlot.begin(this);
    try {
        auto reading = m_api.getOnlineOperationsSummary();
        Json reply = co_await reading;
        if (!ticket || !m_open)
            co_return;
        m_summary = oMap(reply);
        emit tabsChanged();
    } catch (const ApiException &) {
        // The previous counts stay.
    }
}

void OnlineOrdersSectionState::setSelected(const QString &orderId, bool selected)
{
    // Leaving when nothing changes also keeps an id from being added twice.
    if (!hasBulk() || selected == m_selected.contains(orderId))
        return;
    if (selected)
        m_selected.append(orderId);
    else
        m_selected.removeAll(orderId);
    rebuildRows();
    emit selectionChanged();
}

void OnlineOrdersSectionState::setAllSelected(bool selected)
{
    if (m_busy || !hasBulk())
        return;
    m_selected.clear();
    if (selected) {
        for (const Json &row : m_rows)
            m_selected.append(oStr(at(row, "id")));
    }
    rebuildRows();
    emit selectionChanged();
}

// Goes through setAllSelected(), so it does nothing while a bulk action is running.
void OnlineOrdersSectionState::clearSelection() { setAllSelected(false); }

// Returns a copy, which stays valid when a reload replaces m_rows; an unknown id gives a null Json
// that callers test for.
Json OnlineOrdersSectionState::rowById(const QString &orderId) const
{
    for (const Json &row : m_rows) {
        if (oStr(at(row, "id")) == orderId)
            return row;
    }
    return Json();
}

// Works from the status in the last loaded row. An order already in m_acting is refused, so a
// double press starts one step.
void OnlineOrdersSectionState::runQuick(const QString &orderId)
{
    const Json row = rowById(orderId);
    if (!m_open || row.is_null() || m_acting.contains(orderId))
        return;
    const auto step = ordersQuickStepOf(oStr(at(row, "workflow_status")));
    if (!step)
        return;
    launch(act(orderId, QLatin1String(step->action), t(QString::fromUtf16(step->success))));
}

// Moves one order a step, then settles what is known. After success, a lost reply that could be
// looked up, or a change made elsewhere, the list and counts are reloaded; after a plain failure,
// or a lookup that failed too, they are left as they are.
QCoro::Task<> OnlineOrdersSectionState::act(QString orderId, QString action, QString success)
{
    const Visit alive = visit();
    // Copied before the wait, because the change message further down compares the order as the
    // user saw it with the one now on the server.
    const Json had = rowById(orderId);
    m_acting.insert(orderId);
    rebuildRows();
    // The failure is kept for later because C++ does not allow co_await inside a catch block, and
    // a lost reply needs another request.
    std::optional<ApiException> failure;
    try {
        auto moving = OnlineOrderWrites::step(m_writes, orderId, action, m_writes->versionOf(orderId, at(had, "version")));
        co_await moving;
    } catch (const ApiException &e) {
        failure = e;
    }
    // Only the object's existence matters here: the mark is removed even if the section was closed
    // meanwhile. The full visit check follows before anything is shown.
    if (!alive.self)
        co_return;
    m_acting.remove(orderId);
    rebuildRows();
    if (!alive)
        co_return;
    if (!failure) {
        toast(success, false);
    } else if (outcomeUnknown(*failure)) {
        // The reply was lost: the order as the server has it now; the next press settles this one first.
        std::optional<Json> now;
        try {
            auto reading = m_api.getOnlineOperation(orderId);
            now = co_await reading;
        } catch (const ApiException &) {
        }
        if (!alive)
            co_return;
        // The step counts as made if the order now has the status the action leads to. Without an
        // answer it stays unknown, and the toast says so as an error.
        const bool made = now && oStr(at(*now, "workflow_status")) == onlineStepTarget(action);
        if (now)
            m_writes->learnOrder(*now);
        toast(made ? success : onlineStepUnknownText(), !made);
        if (!now)
            co_return;
    } else if (isStaleSave(*failure)) {
        // Takes in the order the server sent with its refusal, so a further press starts from that
        // version and not from the outdated one.
        m_writes->learnOrder(failure->current);
        toast(onlineOrderChangedText(had, failure->current), true);
    } else {
        toast(onlineFailureText(failure->message), true);
        co_return;
    }
    launch(loadSummary());
    launch(load(true));
}

void OnlineOrdersSectionState::printLabel(const QString &orderId)
{
    const Json row = rowById(orderId);
    if (!m_open || row.is_null())
        return;
    // A hook replaces the real printing entirely. With neither hook nor shell, nothing happens.
    if (m_hooks.printLabel) {
        launch(m_hooks.printLabel(row));
    } else if (m_shell) {
        launch(printOrderLabel(m_writes, *m_shell, row, QPointer<QObject>(this)));
    }
}

// A status action is accepted only on the tab that offers it, so a key left over from another tab
// is ignored. Printing is accepted on any tab with bulk actions.
void OnlineOrdersSectionState::runBulk(const QString &key)
{
    if (!m_open || m_busy || m_selected.isEmpty() || !hasBulk())
        return;
    if (key == u"print") {
        launch(bulkPrint());
    } else if (key == u"confirm" && m_tab == 0) {
        launch(bulk(key, QStringLiteral("xác nhận")));
    } else if (key == u"ready_to_ship" && m_tab == 1) {
        launch(bulk(key, QStringLiteral("sẵn sàng giao")));
    }
}

void OnlineOrdersSectionState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void OnlineOrdersSectionState::toast(const QString &text, bool isError)
{
    if (m_shell)
        m_shell->messenger().toast(text, isError);
}

// Moves the selected orders in one request and reports how many succeeded and which did not.
// m_busy stays set until the list has been reloaded, so the next bulk press works on fresh rows.
QCoro::Task<> OnlineOrdersSectionState::bulk(QString action, QString verb)
{
    const Visit alive = visit();
    // A copy, because the user can still change the selection during the request; the counting
    // below must refer to what was sent.
    const QStringList ids = m_selected;
    // The codes shown when an order fails, as the cards show them, and the versions read.
    QHash<QString, QString> codes;
    Json versions = Json::object();
    // Codes are kept for all rows and versions for the chosen ones, both read before the wait
    // since a live reload can replace m_rows.
    for (const Json &row : m_rows) {
        const QString id = oStr(at(row, "id"));
        codes.insert(id, ordersCodeOf(row));
        if (ids.contains(id))
            versions[sstr(id)] = m_writes->versionOf(id, at(row, "version"));
    }
    setBusy(true);
    std::optional<OnlineOrderWrites::Result> result;
    std::optional<ApiException> failure;
    try {
        auto moving = OnlineOrderWrites::bulk(m_writes, ids, action, versions);
        result = co_await moving;
    } catch (const ApiException &e) {
        failure = e;
    }
    // A section left meanwhile was reset on its next opening: nothing to show or clear.
    if (!alive)
        co_return;
    if (failure && outcomeUnknown(*failure)) {
        // The reply was lost: the list as the server has it now (the orders moved leave the tab and
        // the selection); the next press sends this very request again first, so nothing moves twice.
        toast(t(QStringLiteral("Chưa rõ các đơn đã được xử lý chưa: đã tải lại danh sách. Bấm lại sẽ gửi lại đúng yêu cầu này, không xử lý trùng.")),
              true);
        launch(loadSummary());
        auto reloading = load(true);
        co_await reloading;
        // Checked again after the second wait: a later visit has its own busy state, which this
        // one must not clear.
        if (alive)
            setBusy(false);
        co_return;
    }
    // The selection is kept, so the same orders can be tried again.
    if (failure) {
        toast(onlineFailureText(failure->message), true);
        setBusy(false);
        co_return;
    }
    const Json &reply = result->reply;
    // If the whole request had already been carried out, the reply's counts are ignored and 5
    // selected orders count as 5 done. Otherwise an ok_count of 3 with 1 order done before gives
    // 4.
    qint64 ok = result->alreadyDone ? 0 : oInt(at(reply, "ok_count"));
    qint64 fail = result->alreadyDone ? 0 : oInt(at(reply, "fail_count"));
    // Orders an earlier press whose reply was lost had already moved count as done.
    ok += result->alreadyDone ? ids.size() : result->doneBefore.size();
    QString text = t(QStringLiteral("Đã")) + QLatin1Char(' ') + t(verb) + QLatin1Char(' ') + QString::number(ok)
                 + QLatin1Char(' ') + t(QStringLiteral("đơn"));
    if (fail >= 1) {
        text += QStringLiteral(" · ") + QString::number(fail) + QLatin1Char(' ') + t(QStringLiteral("lỗi"));
        // Which orders failed and why, when the server says so; another device's change in words.
        QStringList named;
        for (const Json &one : oList(at(reply, "results"))) {
            // An entry counts as done only with a true boolean; a missing or different flag puts
            // it among the failures.
            const Json &okFlag = at(one, "ok");
            if (okFlag.is_boolean() && okFlag.get<bool>())
                continue;
            const QString id = oStr(at(one, "id"));
            QString code = codes.value(id, id);
            QString line = code.isEmpty() ? id : QLatin1Char('#') + code;
            QString why = oStr(at(one, "error"));
            if (oStr(at(one, "code")) == u"stale_version") {
                why = t(QStringLiteral("vừa được cập nhật ở máy khác (%1)"))
                          .arg(t(workflowMeta(oStr(at(one, "workflow_status"))).label));
            }
            if (!why.isEmpty())
                line += QStringLiteral(": ") + why;
            named << line;
        }
        // Names at most three orders: five failures show the first three followed by "; …)".
        if (!named.isEmpty())
            text += QStringLiteral(" (") + named.mid(0, 3).join(QStringLiteral("; "))
                  + (named.size() > 3 ? QStringLiteral("; …)") : QStringLiteral(")"));
    }
    // Shown as an error only if nothing succeeded; 4 done and 1 failed is an ordinary message that
    // includes the failure.
    toast(text, fail >= 1 && ok == 0);
    // The selection is cleared after a partial failure too, so failed orders have to be selected
    // again.
    m_selected.clear();
    rebuildRows();
    emit selectionChanged();
    launch(loadSummary());
    auto reloading = load(true);
    co_await reloading;
    if (alive)
        setBusy(false);
}

// Prints the selected orders in list order, not in the order they were ticked. The rows are copied
// first, because a live update can replace m_rows while a label dialog is open. The selection is
// left as it was.
QCoro::Task<> OnlineOrdersSectionState::bulkPrint()
{
    const Visit alive = visit();
    QList<Json> chosen;
    for (const Json &row : m_rows) {
        if (m_selected.contains(oStr(at(row, "id"))))
            chosen.append(row);
    }
    if (chosen.isEmpty())
        co_return;
    setBusy(true);
    // One label after the other: each waybill opens, or its dialog closes, before the next.
    for (const Json &row : chosen) {
        // Leaving the section stops the remaining labels; the one in progress is not interrupted.
        if (!alive)
            break;
        if (m_hooks.printLabel) {
            auto printing = m_hooks.printLabel(row);
            co_await printing;
        } else if (m_shell) {
            auto printing = printOrderLabel(m_writes, *m_shell, row, QPointer<QObject>(this));
            co_await printing;
        }
    }
    if (alive) {
        toast(t(QStringLiteral("Đã gửi in")) + QLatin1Char(' ') + QString::number(chosen.size()) + QLatin1Char(' ')
                  + t(QStringLiteral("phiếu giao")),
              false);
    }
    if (alive)
        setBusy(false);
}

void OnlineOrdersSectionState::openDetail(const QString &orderId)
{
    if (m_open && !orderId.isEmpty())
        launch(detail(orderId));
}

// Waits until the detail dialog closes, then reloads silently, since the order may have been
// changed in it. The dialog gets the list's own m_writes, so both know the same versions and
// unsettled requests.
QCoro::Task<> OnlineOrdersSectionState::detail(QString orderId)
{
    const Visit alive = visit();
    if (m_hooks.openDetail) {
        auto showing = m_hooks.openDetail(orderId);
        co_await showing;
    } else if (m_shell && m_session) {
        auto request = OnlineOrdersDetailDialogState::request(m_api, m_users, *m_shell, *m_session, orderId, m_writes);
        auto showing = m_shell->dialogs().ask(std::move(request));
        co_await showing;
    }
    if (!alive)
        co_return;
    launch(loadSummary());
    launch(load(true));
}

// The value is copied as it stands, while the description is translated for the toast. Without a
// hook or a GUI application there is no clipboard to write to.
void OnlineOrdersSectionState::copy(const QString &value, const QString &description)
{
    if (m_hooks.copyText) {
        m_hooks.copyText(value);
    } else if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        app->clipboard()->setText(value);
    }
    if (m_open)
        toast(t(QStringLiteral("Đã sao chép")) + QLatin1Char(' ') + t(description), false);
}
