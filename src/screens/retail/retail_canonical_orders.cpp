/*
 * Runs the retail tabs whose order lives on the server, with one session per tab slot.
 * ensureSession takes up the order remembered for the slot or creates one, and adoptSession ties
 * it to this object, after which each session change refreshes the panel. Edits go through mutate
 * to sendVia, while scans made during a running command wait in m_pendingAdds until the session
 * reports a change. Checkout hands the order to the payment dialog, and a confirmed payment ends
 * the session and its tab. The coroutines can outlast the screen or a tab switch, so after a wait
 * they check again that this object, the screen and often the slot are still the ones they began
 * with.
 */
#include "retail_canonical_orders.h"
#include "utils/log_categories.h"
#include "services/local_store.h"

#include "api_client.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "retail_rules.h"
#include "retail_screen_state.h"
#include "retail_voucher_dialogs.h"
#include "screens/checkout/checkout_dialog_state.h"
#include "screens/checkout/manual_discount_dialog_state.h"
#include "services/api/retail_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "services/retail_order_session.h"
#include "ui/app_shell.h"
#include "utils/fmt.h"
#include "utils/json_read.h"
#include "widgets/confirm_dialog_state.h"
#include "widgets/customer/customer_picker_dialog_state.h"
#include "widgets/dialogs/order_note_dialog_state.h"

#include <QPointer>

namespace {

// Not awaited: the other tills drop the paid tab's slot; a failure changes nothing here.
QCoro::Task<> canonicalClearSlot(QPointer<ApiService> api, qint64 slot, QString device)
{
    // The coroutine owns its arguments, and the guarded pointer tells whether the service still
    // exists when it runs.
    if (!api)
        co_return;
    try {
        auto clearing = api->retail().clearRetailCart(int(slot), device);
        co_await clearing;
    } catch (const std::exception &) {
    }
}

} // namespace

RetailCanonicalOrders::RetailCanonicalOrders(RetailScreenState &screen) : QObject(&screen), m_screen(screen)
{
    // A tab switch, a cart push or the shift's state: the panel follows the current tab.
    connect(&screen, &RetailScreenState::cartChanged, this, &RetailCanonicalOrders::refresh);
    connect(&screen, &RetailScreenState::salesLockedChanged, this, &RetailCanonicalOrders::refresh);
}

RetailCanonicalOrders::~RetailCanonicalOrders()
{
    // The sessions are children; their listeners must not call back into a half-destroyed object.
    for (RetailOrderSession *session : std::as_const(m_sessions))
        disconnect(session, nullptr, this, nullptr);
}

// This object can still exist after its screen has closed, so coroutines test their guarded
// pointer first and this second; calling it on a deleted object would read freed memory.
bool RetailCanonicalOrders::alive() const { return !m_screen.isClosed(); }

bool RetailCanonicalOrders::enabledIn(const Json &opsConfig)
{
    // Only a JSON true turns the feature on; a number 1 or the text "true" leaves it off.
    const Json &flag = at(at(opsConfig, "retail"), "canonicalOrders");
    return flag.is_boolean() && flag.get<bool>();
}

bool RetailCanonicalOrders::enabled() const { return enabledIn(m_screen.opsConfig()); }

RetailOrderSession *RetailCanonicalOrders::activeSession() const { return m_sessions.value(m_screen.activeSlot()); }

// Rendered from the session's snapshot on each call, so a caller that needs several matching
// figures should keep one result. A tab without a session renders as an empty order.
CanonicalRender RetailCanonicalOrders::render() const
{
    const RetailOrderSession *session = activeSession();
    return session ? RetailCanonical::render(session->snapshot()) : CanonicalRender();
}

// ---- What the panel shows

bool RetailCanonicalOrders::readOnly() const
{
    const RetailOrderSession *session = activeSession();
    return session && session->readOnly();
}

// A finished order is read-only too, but there is no editing right left to take, so it is not
// offered.
bool RetailCanonicalOrders::canTakeover() const
{
    const RetailOrderSession *session = activeSession();
    return session && session->readOnly() && !session->finished();
}

QString RetailCanonicalOrders::lockText() const
{
    const RetailOrderSession *session = activeSession();
    return session && session->readOnly() ? session->lockReason().value_or(QString()) : QString();
}

bool RetailCanonicalOrders::busy() const
{
    const RetailOrderSession *session = activeSession();
    if (m_asking || m_screen.checkingOut() || (session && session->commandRunning()))
        return true;
    // A queued scan keeps its tab busy, so no other edit or payment can slip in before it is sent.
    for (const PendingAdd &pending : m_pendingAdds) {
        if (pending.session == session)
            return true;
    }
    return false;
}

QString RetailCanonicalOrders::title() const
{
    const RetailOrderSession *session = activeSession();
    return session ? session->label() : t(QStringLiteral("Giỏ hàng"));
}

QString RetailCanonicalOrders::countText() const
{
    return QString::number(render().itemCount()) + u' ' + t(QStringLiteral("mặt hàng"));
}

QString RetailCanonicalOrders::customerText() const { return m_screen.customerText(); }

QString RetailCanonicalOrders::noteText() const { return m_screen.noteText(); }

QString RetailCanonicalOrders::subtotalText() const { return Fmt::money(render().subtotal); }

bool RetailCanonicalOrders::hasDiscount() const { return render().discount > 0; }

QString RetailCanonicalOrders::discountText() const { return QStringLiteral("-") + Fmt::money(render().discount); }

QString RetailCanonicalOrders::totalText() const { return Fmt::money(render().total); }

QString RetailCanonicalOrders::payButtonText() const
{
    return t(QStringLiteral("Thanh toán")) + QStringLiteral("  ") + totalText();
}

bool RetailCanonicalOrders::canPay() const
{
    return hasLines() && !m_screen.salesLocked() && !readOnly() && !busy();
}

// The lines are replaced before the signal, so whoever reacts to changed() finds rows that match
// the totals.
void RetailCanonicalOrders::refresh()
{
    m_lines.replaceAll(render().lines);
    emit changed();
}

// ---- Sessions

void RetailCanonicalOrders::ensureSession()
{
    if (alive())
        launch(ensureSessionNow());
}

// Finds an order for the current tab in three steps: the remembered id, a takeover of that order
// if it is still open, else a new order. A failure in the first two just leads to the next; a
// failure to create is shown to the user.
QCoro::Task<> RetailCanonicalOrders::ensureSessionNow()
{
    // The slot current when this began: a tab switch while the server answers does not move the order.
    const qint64 slot = m_screen.activeSlot();
    // m_sessions is filled only at the very end, so m_creating is what stops a second call from
    // opening another order for the slot during the waits.
    if (!alive() || !enabled() || m_sessions.contains(slot) || m_creating.contains(slot))
        co_return;
    // A return tab takes goods back from a paid bill: it never holds an order of its own.
    if (const RetailSaleTab *tab = m_screen.tabOfSlot(slot); tab && tab->returnOfOrderId)
        co_return;
    const QPointer<RetailCanonicalOrders> self(this);
    m_creating.insert(slot);
    const QString device = m_screen.deviceId();
    RetailOrderSession *created = nullptr;
    // The order this tab held when the counter was last open, still open on the server with its
    // lines: taken up again rather than left behind for a new empty one.
    auto remembering = rememberedOrder(slot);
    const QString earlier = co_await remembering;
    if (!self || !alive())
        co_return;
    if (!earlier.isEmpty()) {
        try {
            auto reading = m_screen.m_api.retail().getRetailOrder(earlier);
            const Json reply = co_await reading;
            if (!self || !alive())
                co_return;
            const RetailOrderSession::Fields fields = RetailOrderSession::fieldsOf(reply);
            // An order in another status, or a reply about another id, is left alone and a new
            // order is created.
            if (fields.status == u"open" && fields.orderId == earlier) {
                auto *again = new RetailOrderSession(m_screen.m_api, device, fields);
                // The session has no parent yet and belongs to this coroutine, so each way out
                // must adopt or delete it. The guarded pointer also covers its being deleted
                // during the takeover, and deleting null does nothing.
                const QPointer<RetailOrderSession> held(again);
                auto taking = again->takeover();
                const bool mine = co_await taking;
                if (!self || !alive()) {
                    delete held.data();
                    co_return;
                }
                // Without the editing right the old order would be of no use to this tab, so it is
                // dropped here and the creation below runs.
                if (mine && held)
                    created = held.data();
                else
                    delete held.data();
            }
        } catch (const std::exception &) {
            // Gone or unreadable: a new order.
        }
    }
    bool failed = false;
    if (!created) {
        try {
            auto creating = RetailOrderSession::create(m_screen.m_api, device, m_screen.m_session.branchId(), device);
            created = co_await creating;
        } catch (const std::exception &) {
            failed = true;
        }
    }
    // Nothing owns the session before adoptSession, so leaving here without the delete would leak
    // it.
    if (!self || !alive()) {
        delete created;
        co_return;
    }
    // Cleared before the failure test, so a later ensureSession can try this slot again.
    m_creating.remove(slot);
    if (failed || !created) {
        m_screen.toast(t(QStringLiteral("Chưa mở được hóa đơn đồng bộ, đang dùng chế độ cũ")), true);
        co_return;
    }
    // Not awaited: the tab can be used at once, and a failed save only means that the order is not
    // found next time.
    launch(rememberOrder(slot, created->orderId()));
    adoptSession(slot, created);
}

// One entry per branch, holding a JSON object from slot number to order id.
QString RetailCanonicalOrders::rememberKey() const
{
    return QStringLiteral("retail_canonical_orders_") + m_screen.m_session.branchId();
}

QCoro::Task<QString> RetailCanonicalOrders::rememberedOrder(qint64 slot)
{
    try {
        auto reading = m_screen.m_store.getString(rememberKey());
        const std::optional<QString> stored = co_await reading;
        // Parsing with exceptions off turns broken text into a value that is not an object, which
        // ends as an empty id, the same as nothing remembered.
        const Json map = stored ? Json::parse(stored->toStdString(), nullptr, false) : Json();
        if (map.is_object())
            co_return RetailCanonical::str(at(map, std::to_string(slot).c_str()));
    } catch (const std::exception &) {
    }
    co_return QString();
}

QCoro::Task<> RetailCanonicalOrders::rememberOrder(qint64 slot, QString orderId)
{
    // The store outlives the screen; this may finish after it.
    const QPointer<LocalStore> store(&m_screen.m_store);
    // Worked out before the first wait, because it reads members and this object may be gone
    // afterwards. Past that point only locals are used.
    const QString key = rememberKey();
    try {
        auto reading = store->getString(key);
        const std::optional<QString> stored = co_await reading;
        if (!store)
            co_return;
        // The whole map is read and written back so that the other slots keep their orders; text
        // that does not parse to an object is replaced by an empty map.
        Json map = stored ? Json::parse(stored->toStdString(), nullptr, false) : Json::object();
        if (!map.is_object())
            map = Json::object();
        // An empty id forgets the slot: {"1":"A","2":"B"} with slot 1 becomes {"2":"B"}.
        if (orderId.isEmpty())
            map.erase(std::to_string(slot));
        else
            map[std::to_string(slot)] = sstr(orderId);
        auto writing = store->setString(key, qstr(map.dump()));
        co_await writing;
    } catch (const std::exception &e) {
        qCDebug(lcUi) << "retail: the tab's order was not remembered:" << e.what();
    }
}

// Takes ownership of the session, which from here on is deleted with this object unless a payment
// ends it sooner. It is in the map before refresh runs, since refresh finds the active session
// there.
void RetailCanonicalOrders::adoptSession(qint64 slot, RetailOrderSession *session)
{
    session->setParent(this);
    m_sessions.insert(slot, session);
    connect(session, &RetailOrderSession::changed, this, &RetailCanonicalOrders::onSessionChanged);
    project(slot, *session);
    emit m_screen.tabsChanged();
    refresh();
}

// Copies the order's display number onto the local tab. The tab may have been closed meanwhile, in
// which case nothing happens.
void RetailCanonicalOrders::project(qint64 slot, const RetailOrderSession &session)
{
    if (RetailSaleTab *tab = m_screen.tabOfSlot(slot))
        tab->displaySequence = session.displaySequence();
}

void RetailCanonicalOrders::onSessionChanged()
{
    if (!alive())
        return;
    if (const RetailOrderSession *session = activeSession())
        project(m_screen.activeSlot(), *session);
    emit m_screen.tabsChanged();
    refresh();
    // A finished command reaches this object as a change of its session, and that is what sets the
    // waiting scans moving.
    if (!m_pendingAdds.isEmpty())
        sendPendingAdds();
}

// Only the session of the tab in front sends a heartbeat.
void RetailCanonicalOrders::heartbeat()
{
    if (!enabled())
        return;
    if (RetailOrderSession *session = activeSession())
        launch(session->heartbeat());
}

// Each event goes to the sessions of all tabs, not just the one in front, because another device
// may change an order that is in the background here.
void RetailCanonicalOrders::onSocketEvent(const QString &event, const Json &payload)
{
    if (m_sessions.isEmpty() || !payload.is_object())
        return;
    for (RetailOrderSession *session : std::as_const(m_sessions))
        launch(session->onServerEvent(event, payload));
}

void RetailCanonicalOrders::releaseAll()
{
    for (RetailOrderSession *session : std::as_const(m_sessions)) {
        // Disconnected first, so that changes made while releasing do not come back through
        // onSessionChanged. The sessions stay in the map and are still owned.
        disconnect(session, nullptr, this, nullptr);
        session->release();
    }
}

// ---- Commands

QCoro::Task<bool> RetailCanonicalOrders::mutate(QString command, Json payload)
{
    // The session is picked at the moment of the call, so a tab switch while the command travels
    // does not redirect it.
    auto sending = sendVia(activeSession(), command, payload);
    const bool applied = co_await sending;
    co_return applied;
}

// Gives true only when the order took the command. A missing session, a locked order, a refusal
// and an ApiException all give false, the lock and the exception with a message for the user.
QCoro::Task<bool> RetailCanonicalOrders::sendVia(QPointer<RetailOrderSession> session, QString command, Json payload)
{
    if (!session)
        co_return false;
    if (session->readOnly()) {
        m_screen.toast(session->lockReason().value_or(t(QStringLiteral("Hóa đơn đang khóa chỉnh sửa"))), true);
        co_return false;
    }
    const QPointer<RetailCanonicalOrders> self(this);
    const bool scan = command == u"ADD_LINE";
    try {
        auto sending = session->applyCommand(command, payload);
        bool applied = co_await sending;
        // A scan refused because the order moved on (another device, or a reply this till never saw)
        // goes once more on the revision just read: a scan is never dropped without a word.
        if (!applied && scan && self && session && !session->readOnly()
            && session->lastRefusal() == RetailOrderSession::versionConflictCode()) {
            auto again = session->applyCommand(command, payload);
            applied = co_await again;
        }
        // Reached after the second try as well, so one lost scan gives one message. A session that
        // turned read-only is left out, since asking for another scan would not help there.
        if (!applied && scan && self && alive() && session && !session->readOnly())
            m_screen.toast(t(QStringLiteral("Sản phẩm vừa quét chưa vào hóa đơn. Vui lòng quét lại.")), true);
        co_return applied;
    } catch (const ApiException &e) {
        if (self && alive())
            m_screen.toast(RetailRules::cleanError(e.message), true);
    }
    co_return false;
}

QCoro::Task<> RetailCanonicalOrders::add(Sku sku)
{
    auto locking = m_screen.lockedForSale();
    if (co_await locking)
        co_return;
    // The default lot is settled at scan time and travels in the payload, also when the scan has
    // to wait in the queue.
    const std::optional<StockLot> lot = RetailRules::defaultLot(m_screen.lots(), sku);
    const std::optional<QString> lotId = lot ? std::optional<QString>(lot->id) : std::nullopt;
    RetailOrderSession *session = activeSession();
    // Scanned while a command travels: sent once it has settled, on the revision it leaves.
    if (session && session->commandRunning() && !session->readOnly()) {
        // The entry keeps its own session, so the goods land in the order they were scanned for
        // even if another tab is in front when it is sent. A read-only session is not queued but
        // goes on to sendVia, which shows the lock reason.
        m_pendingAdds.append({QPointer<RetailOrderSession>(session), RetailCanonical::addLinePayload(sku.id, lotId)});
        // Nothing in the session changed, but busy() now counts this entry, so the panel has to
        // read it again.
        emit changed();
        co_return;
    }
    // g++ 12: no temporaries as a coroutine's arguments inside a coroutine.
    const QString command = QStringLiteral("ADD_LINE");
    const Json payload = RetailCanonical::addLinePayload(sku.id, lotId);
    auto sending = mutate(command, payload);
    co_await sending;
}

void RetailCanonicalOrders::sendPendingAdds()
{
    for (qsizetype i = 0; i < m_pendingAdds.size(); ++i) {
        const QPointer<RetailOrderSession> session = m_pendingAdds[i].session;
        if (!session) {
            // Stepping back makes up for the removal: taking out index 0 sets i to -1, and the
            // loop's increment returns to 0, where the next entry now stands.
            m_pendingAdds.removeAt(i--);
            continue;
        }
        if (session->commandRunning())
            continue;
        // Copied and removed before sending. If the sending makes the session report a change,
        // this method runs again and must not find the same entry a second time.
        const Json payload = m_pendingAdds[i].payload;
        m_pendingAdds.removeAt(i--);
        // One at a time per session: the next waits for this one.
        launch(sendVia(session, QStringLiteral("ADD_LINE"), payload));
    }
}

void RetailCanonicalOrders::changeQty(int row, int step)
{
    const CanonicalLine *line = m_lines.at(row);
    // The row comes from the view and may be out of date; at() gives null for one outside the
    // list. A line without a server id cannot be named in a command.
    if (!alive() || !line || !line->lineId || readOnly() || busy() || (step != 1 && step != -1))
        return;
    // The resulting quantity is passed, not the step: a line of 2 with step 1 passes 3. That is
    // why no other command may be running, as the 2 could then be outdated.
    launch(mutate(QStringLiteral("CHANGE_QTY"), RetailCanonical::changeQtyPayload(*line->lineId, line->qty + step)));
}

void RetailCanonicalOrders::removeLine(int row)
{
    const CanonicalLine *line = m_lines.at(row);
    if (!alive() || !line || !line->lineId || readOnly() || busy())
        return;
    launch(mutate(QStringLiteral("REMOVE_LINE"), RetailCanonical::removeLinePayload(*line->lineId)));
}

// The footer's rows do nothing while read-only or while a command travels.
void RetailCanonicalOrders::editNote()
{
    if (alive() && active() && !readOnly() && !busy())
        launch(noteAsked());
}

void RetailCanonicalOrders::editManualDiscount()
{
    if (alive() && active() && !readOnly() && !busy())
        launch(manualDiscountAsked());
}

void RetailCanonicalOrders::pickVoucher()
{
    if (alive() && active() && !readOnly() && !busy())
        launch(voucherAsked());
}

void RetailCanonicalOrders::pickCustomer()
{
    if (alive() && active() && !readOnly() && !busy())
        launch(customerAsked());
}

QCoro::Task<> RetailCanonicalOrders::noteAsked()
{
    const QPointer<RetailCanonicalOrders> self(this);
    const qint64 slot = m_screen.activeSlot();
    auto asking = m_screen.m_shell.dialogs().ask(OrderNoteDialogState::request(m_screen.tab().note));
    const std::optional<QString> text = co_await asking;
    // mutate sends to the tab in front, so an answer given after a tab switch would change the
    // wrong order and is dropped. An empty note is still an answer and is sent.
    if (!self || !alive() || !text || m_screen.activeSlot() != slot)
        co_return;
    const QString command = QStringLiteral("SET_NOTE");
    const Json payload = RetailCanonical::setNotePayload(*text);
    auto sending = mutate(command, payload);
    const bool applied = co_await sending;
    // The footer, the note editor and the checkout read the tab's note: it follows the order's.
    if (!self || !alive() || !applied)
        co_return;
    // Looked up again by slot, because the list of tabs may have changed while the command
    // travelled.
    if (RetailSaleTab *tab = m_screen.tabOfSlot(slot))
        tab->note = *text;
    m_screen.m_realtime.pushCustomerDisplay();
}

QCoro::Task<> RetailCanonicalOrders::manualDiscountAsked()
{
    const QPointer<RetailCanonicalOrders> self(this);
    const qint64 slot = m_screen.activeSlot();
    auto asking = m_screen.m_shell.dialogs().ask(ManualDiscountDialogState::request(render().subtotal, 0));
    const std::optional<double> amount = co_await asking;
    if (!self || !alive() || !amount || m_screen.activeSlot() != slot)
        co_return;
    const QString command = QStringLiteral("SET_MANUAL_DISCOUNT");
    // An amount below zero is sent as 0, so a discount cannot raise the total.
    const Json payload = RetailCanonical::setManualDiscountPayload(std::max(0.0, *amount));
    auto sending = mutate(command, payload);
    co_await sending;
}

QCoro::Task<> RetailCanonicalOrders::voucherAsked()
{
    const QPointer<RetailCanonicalOrders> self(this);
    const qint64 slot = m_screen.activeSlot();
    QList<RetailVoucher> offered;
    // Held here: the list is a member of the pricing, which is made on each call.
    const RetailPricing pricing = m_screen.pricing();
    for (const RetailVoucher &v : pricing.usableVouchers()) {
        // A voucher is applied by its code, so those with a blank code are not offered, nor are
        // those not meant for the whole order.
        if (v.isOrder() && !v.code.trimmed().isEmpty())
            offered.append(v);
    }
    auto asking =
        m_screen.m_shell.dialogs().ask(ExternalVoucherDialogState::request(offered, std::nullopt, render().subtotal));
    const std::optional<QString> answer = co_await asking;
    if (!self || !alive() || !answer || m_screen.activeSlot() != slot)
        co_return;
    // No answer at all ended above; an empty code is a choice, and takes the present promotion
    // off.
    const QString command = answer->isEmpty() ? QStringLiteral("REMOVE_PROMOTION") : QStringLiteral("APPLY_PROMOTION");
    const Json payload = answer->isEmpty() ? RetailCanonical::removePromotionPayload()
                                           : RetailCanonical::applyPromotionPayload(*answer);
    auto sending = mutate(command, payload);
    co_await sending;
}

QCoro::Task<> RetailCanonicalOrders::customerAsked()
{
    const QPointer<RetailCanonicalOrders> self(this);
    const qint64 slot = m_screen.activeSlot();
    auto asking = m_screen.m_shell.dialogs().ask(CustomerPickerDialogState::request(
        m_screen.m_api, m_screen.m_shell, m_screen.customers(), m_screen.tab().customer));
    const std::optional<CustomerChoice> choice = co_await asking;
    if (!self || !alive() || !choice || m_screen.activeSlot() != slot)
        co_return;
    // A choice without a customer is sent as no customer, whereas closing the picker without
    // choosing has already returned.
    const std::optional<Json> customer =
        choice->customer ? std::optional<Json>(choice->customer->toCheckoutCustomer()) : std::nullopt;
    const QString command = QStringLiteral("SET_CUSTOMER");
    const Json payload = RetailCanonical::setCustomerPayload(customer);
    auto sending = mutate(command, payload);
    const bool applied = co_await sending;
    if (!self || !alive())
        co_return;
    // The footer and the checkout read the tab's customer: it follows the order's.
    if (applied) {
        if (RetailSaleTab *tab = m_screen.tabOfSlot(slot))
            tab->customer = choice->customer;
        m_screen.m_realtime.pushCustomerDisplay();
    }
    // The customer list is read again whether or not the command was applied. If that fails, the
    // list already held stays.
    Json reply = Json::array();
    try {
        auto reading = m_screen.m_api.retail().getCustomers();
        reply = co_await reading;
    } catch (const std::exception &) {
        co_return;
    }
    if (self && alive())
        m_screen.m_customers = RetailRules::readCustomers(reply);
}

// ---- Takeover

void RetailCanonicalOrders::takeover()
{
    if (alive() && active() && !m_asking)
        launch(takeoverAsked());
}

QCoro::Task<> RetailCanonicalOrders::takeoverAsked()
{
    // Held from before the question, so the confirmation applies to the order that was in front
    // when it was asked, even after a tab switch.
    const QPointer<RetailOrderSession> session(activeSession());
    if (!session)
        co_return;
    const QPointer<RetailCanonicalOrders> self(this);
    auto asking = m_screen.m_shell.dialogs().ask(ConfirmDialogState::request(
        t(QStringLiteral("Tiếp quản quyền sửa?")),
        t(QStringLiteral("Hóa đơn đang được mở/sửa ở thiết bị khác. Tiếp quản sẽ thu quyền sửa về máy này; thiết bị "
                         "kia chuyển sang chỉ xem. Tiếp tục?")),
        t(QStringLiteral("Tiếp quản")), t(QStringLiteral("Hủy"))));
    const std::optional<bool> sure = co_await asking;
    // m_asking is set only after the user agrees, so two questions could be open together; testing
    // it again lets just one takeover run.
    if (!self || !alive() || !session || !sure || !*sure || m_asking)
        co_return;
    m_asking = true;
    emit changed();
    auto taking = session->takeover();
    const bool ok = co_await taking;
    if (!self)
        co_return;
    // Reset before the test for a closed screen, so busy() does not stay true because of a
    // takeover that has ended.
    m_asking = false;
    emit changed();
    if (!alive())
        co_return;
    if (ok)
        m_screen.toast(t(QStringLiteral("Đã tiếp quản quyền sửa hóa đơn")));
    else
        m_screen.toast(session && session->lockReason() ? *session->lockReason()
                                                         : t(QStringLiteral("Không tiếp quản được quyền sửa")),
                       true);
}

// ---- Checkout

void RetailCanonicalOrders::checkout()
{
    // A second press while the first is paying does nothing.
    if (alive() && !m_screen.checkingOut())
        launch(runCheckout());
}

Sku RetailCanonicalOrders::skuFor(const CanonicalLine &line) const
{
    for (const Sku &s : m_screen.skus()) {
        if (s.id == line.skuId)
            return s;
    }
    // The product is not in the loaded catalogue, so the order line itself supplies what the
    // checkout needs: id, name, unit and price.
    Sku stand;
    stand.id = line.skuId;
    stand.name = line.name;
    stand.unit = line.unit;
    stand.price = JsonNumber(line.unitPrice);
    // A whole price is stored as an integer, 120000 rather than 120000.0; one like 1250.5 stays a
    // double.
    if (line.unitPrice == std::trunc(line.unitPrice))
        stand.price = JsonNumber(qint64(line.unitPrice));
    return stand;
}

QList<CartLine> RetailCanonicalOrders::cartLines(const CanonicalRender &render) const
{
    QList<CartLine> out;
    for (const CanonicalLine &l : render.lines) {
        CartLine line;
        line.sku = skuFor(l);
        line.qty = l.qty;
        line.lotId = l.lotId;
        line.priceOverride = l.priceOverride;
        out.append(line);
    }
    return out;
}

// Pays the order in front through the checkout dialog. The tab is closed only on a settled bill; a
// dismissed dialog changes nothing, and an unconfirmed payment reloads the order and warns the
// user.
QCoro::Task<> RetailCanonicalOrders::runCheckout()
{
    const QPointer<RetailCanonicalOrders> self(this);
    const QPointer<RetailOrderSession> session(activeSession());
    // One copy taken before the waits, so that the lines, discounts and total given to the dialog
    // all belong to the same state of the order.
    const CanonicalRender shown = render();
    if (!session || shown.isEmpty() || m_screen.checkingOut())
        co_return;
    auto locking = m_screen.lockedForSale();
    if (co_await locking)
        co_return;
    if (!self || !alive() || !session || session->readOnly())
        co_return;
    const qint64 slot = m_screen.activeSlot();
    // A reference into the screen's list of tabs, which may change while the dialog is open, so it
    // is read only before the wait.
    const RetailSaleTab &paying = m_screen.tab();
    CheckoutArgs args;
    args.lines = cartLines(shown);
    args.title = QStringLiteral("Retail");
    args.customer = paying.customer;
    // What remains of the discount once the line and order parts are taken off: 30000 in all, less
    // 10000 and 15000, leaves 5000. It is held at 0 should the parts exceed the whole.
    args.customerPerk = std::max(0.0, shown.discount - shown.lineDiscount - shown.orderDiscount);
    args.billLabel = session->label();
    args.manualDiscount = 0;
    args.operationsConfig = m_screen.opsConfig();
    args.voucherDiscount = shown.orderDiscount;
    args.productPromos = shown.lineDiscount;
    args.subtotal = shown.subtotal;
    args.total = shown.total;
    args.itemCount = shown.itemCount();
    args.initialNote = paying.note;
    args.mdOrderId = session->orderId();
    args.mdDeviceId = m_screen.deviceId();
    m_screen.setCheckoutSlot(slot);
    emit changed();
    auto asking = m_screen.m_shell.dialogs().ask(CheckoutDialogState::request(m_screen.m_api, m_screen.m_shell, args));
    const std::optional<QVariantMap> paid = co_await asking;
    if (!self || !alive())
        co_return;
    // Cleared as soon as the dialog answers, before its answer is examined, so a dismissed dialog
    // also unlocks the panel.
    m_screen.setCheckoutSlot(std::nullopt);
    emit changed();
    if (!paid)
        co_return;
    // As on a local tab: only a bill the server confirms as settled ends the tab; otherwise the tab
    // and its order stay, read again from the server.
    if (!RetailRules::settledBillId(*paid).isEmpty()) {
        closeTabAfterPaid(slot);
        const QVariant total = paid->value(QStringLiteral("total"));
        m_screen.toast(t(QStringLiteral("Đã thanh toán")) + u' '
                       + Fmt::money(total.isValid() && !total.isNull() ? total.toDouble() : shown.total));
        co_return;
    }
    if (session) {
        auto reloading = session->reloadCanonical();
        co_await reloading;
    }
    if (self && alive())
        m_screen.toast(t(QStringLiteral("Chưa xác nhận được hóa đơn đã thanh toán — giỏ hàng được giữ lại. Vui lòng "
                                        "kiểm tra Lịch sử.")),
                       true);
}

void RetailCanonicalOrders::closeTabAfterPaid(qint64 slot)
{
    // The order is finished: its lease is not given back, the session just ends.
    launch(rememberOrder(slot, QString()));
    // Taken out of the map first, because ensureSession below does nothing for a slot that still
    // has a session.
    if (RetailOrderSession *session = m_sessions.take(slot)) {
        disconnect(session, nullptr, this, nullptr);
        session->deleteLater();
    }
    QList<RetailSaleTab> &tabs = m_screen.m_tabs;
    if (tabs.size() == 1) {
        // The only tab stays, empty, with its number (and its shared version, so its next save goes through).
        RetailScreenState::emptyTab(tabs.first(), true);
        tabs.first().displaySequence.reset();
    } else {
        // A slot is a tab's lasting number, not its position in the list, so the tab has to be
        // searched for.
        for (qsizetype i = 0; i < tabs.size(); ++i) {
            if (tabs[i].slot == slot) {
                tabs.removeAt(i);
                break;
            }
        }
        // With tabs 1, 2 and 3 and tab 2 paid while in front, tab 1 comes forward. If another tab
        // is in front, it stays there.
        if (m_screen.m_activeSlot == slot || !m_screen.tabOfSlot(m_screen.m_activeSlot))
            m_screen.m_activeSlot = int(tabs.first().slot);
        // Only for a tab that was removed; the single tab above keeps its slot.
        launch(canonicalClearSlot(QPointer<ApiService>(&m_screen.m_api), slot, m_screen.deviceId()));
    }
    // Runs once the active slot is settled, since it works on the tab in front: the emptied single
    // tab gets a new order, and another tab gets one only if it has none.
    ensureSession();
    m_screen.m_realtime.pushCustomerDisplay();
}
