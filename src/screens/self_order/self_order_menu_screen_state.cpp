/*
 * Runs the menu page of one table: it loads the menu, keeps the table's order current, sends the
 * cart and opens the payment. start() adds the socket listener, starts the refresh timer and
 * launches load(). From then on, replies, timer ticks and socket events bring news of the order
 * into m_order, from which the sent list is rebuilt. Code that waits for the server holds a slot's
 * ticket or a QPointer and tests it before touching the page again, since the page may have closed
 * meanwhile. close() is final: a later start() does nothing.
 */
#include "self_order_menu_screen_state.h"

#include "api_client.h"
#include "l10n.h"
#include "services/api/management_api.h"
#include "services/api/pos_api.h"
#include "services/api/self_order_api.h"
#include "services/api_service.h"
#include "self_order_payment_screen_state.h"
#include "services/local_store.h"
#include "services/save_guard.h"
#include "ui/app_navigator.h"
#include "ui/app_shell.h"
#include "services/launch.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSet>

namespace {

// Milliseconds since the first call, not a time of day, so a change of the system clock does not
// disturb the tap interval. Just differences between two readings mean something.
qint64 selfOrderMenuNowMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

QString selfOrderMenuMessage(const ApiException &e)
{
    QString text = e.message;
    const QString prefix = QStringLiteral("Exception: ");
    // Removes the first occurrence wherever it stands, unlike selfOrderFailureText(): "Error:
    // Exception: full" becomes "Error: full".
    if (const qsizetype at = text.indexOf(prefix); at >= 0)
        text.remove(at, prefix.size());
    return text;
}

} // namespace

// C++ initialises members in the order the class declares them, whatever the order written here.
// m_kiosk therefore has to be declared before m_api, and m_api and m_bar before m_logo, which is
// handed both. The menu is not requested until start().
SelfOrderMenuScreenState::SelfOrderMenuScreenState(SelfOrderKiosk kiosk, const QVariantMap &args, LocalStore &store,
                                                   AppShell &shell, SocketService &socket, Clock clock, QObject *parent)
    : QObject(parent),
      m_kiosk(std::move(kiosk)),
      m_table(SelfOrderRoutes::tableFromArgs(args.value(QStringLiteral("table")))),
      m_lang(selfOrderLangByCode(args.value(QStringLiteral("lang")).toString())),
      m_customer(SelfOrderRoutes::jsonFromArg(args.value(QStringLiteral("customer")))),
      m_favorites(SelfOrderRoutes::jsonFromArg(args.value(QStringLiteral("favorites")))),
      m_api(m_kiosk.makeApi()),
      m_store(store),
      m_shell(shell),
      m_socket(socket),
      m_clock(clock ? std::move(clock) : Clock(selfOrderMenuNowMs)),
      m_logo(new SelfOrderStaffLogoState(*m_api, shell, m_bar, {}, nullptr, this)),
      m_menuModel({"itemId", "name", "priceText", "imageUrl", "emoji"}),
      m_favModel({"itemId", "name", "priceText", "imageUrl", "emoji"}),
      m_cartModel({"name", "modsText", "amountText", "note", "qty", "components"}),
      m_sentModel({"text", "statusLabel", "statusColor", "cancelled"})
{
    // Missing favorites arrive as null; from here on the rest can count on a list.
    if (!m_favorites.is_array())
        m_favorites = Json::array();
    const QString notice = args.value(QStringLiteral("notice")).toString();
    if (!notice.isEmpty())
        m_bar.show(notice, args.value(QStringLiteral("noticeColor")).value<QColor>(),
                   args.value(QStringLiteral("noticeMs"), SelfOrderMessageBar::kDefaultMs).toInt());
    // The guest's language for a resumed visit of this table.
    launch(m_store.setString(QStringLiteral("so_lang_") + m_table.id, m_lang.code));
    // A resumed order shows at once, before the menu has loaded.
    const Json order = SelfOrderRoutes::jsonFromArg(args.value(QStringLiteral("order")));
    if (order.is_object())
        applyOrder(order);
    // Sets the interval alone; the timer runs from start() on.
    m_refreshTimer.setInterval(kRefreshMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &SelfOrderMenuScreenState::refreshOrder);
}

SelfOrderMenuScreenState::~SelfOrderMenuScreenState()
{
    close();
    // As a child, m_logo would be deleted by the QObject base, after m_api and m_bar are already
    // gone. It was handed both, so it has to go first.
    delete m_logo;
}

void SelfOrderMenuScreenState::start()
{
    if (m_started || m_closed)
        return;
    m_started = true;
    // The callback captures this, so close() must take the listener away before the page is
    // destroyed.
    m_listener = m_socket.addListener([this](const QString &event, const Json &payload) { onSocketEvent(event, payload); });
    m_refreshTimer.start();
    launch(load());
}

void SelfOrderMenuScreenState::close()
{
    if (m_closed)
        return;
    // Set before the rest is taken down, so anything that still calls in meets the closed state
    // and returns.
    m_closed = true;
    m_refreshTimer.stop();
    if (m_listener)
        m_socket.removeListener(*m_listener);
    m_listener.reset();
    // Cancelling does not undo a request already sent. The waiting code may still resume; it then
    // finds its ticket void and leaves without touching the page.
    m_loadSlot.cancel();
    m_sendSlot.cancel();
    m_refreshSlot.cancel();
    m_callSlot.cancel();
    m_noteSlot.cancel();
}

// ---- the request's body and the menu's shaping

QStringList SelfOrderMenuScreenState::categoriesOf(const QList<SoMenuItem> &menu)
{
    // Categories keep the order in which the menu first names them. Items with no category or an
    // empty one add no tab and are found under the tab for everything.
    QStringList out;
    for (const SoMenuItem &item : menu) {
        if (item.category && !item.category->isEmpty() && !out.contains(*item.category))
            out.append(*item.category);
    }
    return out;
}

QList<SoMenuItem> SelfOrderMenuScreenState::favoriteItems(const Json &favorites, const QList<SoMenuItem> &menu)
{
    // The order is that of the favorites, and the entries come from the menu, so name and price
    // are the current ones. A favorite no longer on the menu yields nothing.
    QList<SoMenuItem> out;
    if (!favorites.is_array())
        return out;
    for (const Json &fav : favorites) {
        if (!fav.is_object())
            continue;
        const QString id = soText(fav.value("id", Json()));
        if (id.isEmpty())
            continue;
        for (const SoMenuItem &item : menu) {
            if (item.id == id)
                out.append(item);
        }
    }
    return out;
}

QString SelfOrderMenuScreenState::categoryLabel(const QString &category) const
{
    return category == kAllCategories ? m_lang.allCategories : m_lang.categoryName(category);
}

QVariantList SelfOrderMenuScreenState::categories() const
{
    QVariantList out;
    // The key for everything comes first and is there even while the menu is empty.
    QStringList keys{kAllCategories};
    keys += categoriesOf(m_menu);
    for (const QString &key : keys) {
        out.append(QVariantMap{{QStringLiteral("key"), key},
                               {QStringLiteral("label"), categoryLabel(key)},
                               {QStringLiteral("selected"), key == m_category}});
    }
    return out;
}

void SelfOrderMenuScreenState::rebuildMenu()
{
    m_filtered.clear();
    for (const SoMenuItem &item : m_menu) {
        if (m_category == kAllCategories || (item.category && *item.category == m_category))
            m_filtered.append(item);
    }
    // Taken from the whole menu, so choosing a category leaves the favorites as they are.
    m_favoriteItems = favoriteItems(m_favorites, m_menu);
    const auto rowsOf = [this](const QList<SoMenuItem> &items) {
        QList<QVariantMap> rows;
        rows.reserve(items.size());
        for (const SoMenuItem &item : items) {
            rows.append({{QStringLiteral("itemId"), item.id},
                         {QStringLiteral("name"), item.name},
                         {QStringLiteral("priceText"), selfOrderAmount(item.price)},
                         {QStringLiteral("imageUrl"), SelfOrderItemDetail::imageUrl(m_kiosk.server, item.image)},
                         {QStringLiteral("emoji"), SelfOrderItemDetail::emojiOf(item)}});
        }
        return rows;
    };
    m_menuModel.replaceAll(rowsOf(m_filtered));
    m_favModel.replaceAll(rowsOf(m_favoriteItems));
    QHash<QString, SelfOrderBookState::ItemLabel> labels;
    for (const SoMenuItem &item : m_menu) {
        // With two items of the same id the first one gives the label, the same one that
        // addItemById() finds.
        if (!labels.contains(item.id))
            labels.insert(item.id, {item.name, selfOrderAmount(item.price)});
    }
    m_book.setItemLabels(std::move(labels));
    emit menuChanged();
}

void SelfOrderMenuScreenState::selectCategory(const QString &key)
{
    if (key == m_category)
        return;
    m_category = key;
    rebuildMenu();
}

// ---- loading

QCoro::Task<> SelfOrderMenuScreenState::load()
{
    // Menu and book are read one after the other, and nothing is stored until both are done. A
    // failed menu ends the load with an error, while a failed book just leaves the list layout.
    const auto ticket = m_loadSlot.begin(this);
    m_loading = true;
    m_error.reset();
    emit loadingChanged();
    QList<SoMenuItem> menu;
    try {
        auto reading = m_api->selfOrder().fetchMenuRaw(m_lang.code);
        menu = co_await reading;
    } catch (const ApiException &e) {
        // Tested before m_error is written: a load that was cancelled must not change the page.
        if (!ticket)
            co_return;
        m_error = selfOrderMenuMessage(e);
        m_loading = false;
        emit loadingChanged();
        emit layoutChanged();
        emit loadFinished();
        co_return;
    }
    if (!ticket)
        co_return;
    Json config;
    try {
        auto reading = m_api->management().getPublicBookMenuConfig();
        config = co_await reading;
    } catch (const ApiException &) {
        // No book: the list layout.
        config = Json();
    }
    if (!ticket)
        co_return;
    m_menu = std::move(menu);
    // The book is set first, so the labels made by rebuildMenu() go to the new book.
    setBookConfig(config);
    rebuildMenu();
    // bookMode() answers false while m_loading is set, so the flag has to fall before
    // layoutChanged makes the view ask.
    m_loading = false;
    emit loadingChanged();
    emit layoutChanged();
    emit loadFinished();
}

void SelfOrderMenuScreenState::setBookConfig(const Json &config)
{
    m_bookConfig = config;
    // Anything but an object leaves a null book, which also replaces one set earlier.
    const Json book = config.is_object() ? config.value("book", Json()) : Json();
    m_book.setBook(book, m_kiosk.server);
}

bool SelfOrderMenuScreenState::bookMode() const
{
    if (m_loading || !m_portrait || !m_bookConfig.is_object())
        return false;
    const auto enabled = m_bookConfig.find("enabled");
    // An explicit false turns the book off; a missing "enabled" or one that is not a boolean
    // leaves it on.
    if (enabled != m_bookConfig.end() && enabled->is_boolean() && !enabled->get<bool>())
        return false;
    const auto book = m_bookConfig.find("book");
    return book != m_bookConfig.end() && book->is_object() && m_book.pageCount() > 0;
}

void SelfOrderMenuScreenState::setPortrait(bool portrait)
{
    if (portrait == m_portrait)
        return;
    // Must be read before m_portrait changes, as bookMode() depends on it. From landscape to
    // portrait with a book it goes from false to true, and the book is reset.
    const bool wasBook = bookMode();
    m_portrait = portrait;
    // The book is shown anew: it opens on its first page.
    if (!wasBook && bookMode())
        m_book.reset();
    emit layoutChanged();
}

// ---- the order

void SelfOrderMenuScreenState::applyOrder(const Json &order, bool fromEvent)
{
    const bool applied = fromEvent ? m_order.applyEvent(order) : m_order.apply(order);
    // When m_order does not take the news, the lists stay as they are and no signal is sent.
    if (!applied)
        return;
    rebuildSent();
    emit cartChanged();
    emit sendingChanged();
}

void SelfOrderMenuScreenState::refreshOrder()
{
    // Before the first order there is no id to ask for, so the timer's ticks pass without a
    // request.
    if (m_closed || m_order.id.isEmpty())
        return;
    launch(runRefresh());
}

QCoro::Task<> SelfOrderMenuScreenState::runRefresh()
{
    // Only the newest refresh is applied.
    const auto ticket = m_refreshSlot.begin(this);
    const QString orderId = m_order.id;
    try {
        auto reading = m_api->pos().getOrder(orderId);
        const Json reply = co_await reading;
        if (!ticket)
            co_return;
        // Compared with the id the page holds now, not with the one it asked for: if the order
        // changed during the wait, the reply belongs to the old one and is dropped.
        if (soText(reply.value("id", Json())) == m_order.id)
            applyOrder(reply);
    } catch (const ApiException &) {
        // Silent: the next tick asks again.
        if (!ticket)
            co_return;
    }
    emit refreshFinished();
}

void SelfOrderMenuScreenState::onSocketEvent(const QString &event, const Json &payload)
{
    if (m_closed)
        return;
    // Events may have been missed while the connection was down, so the order is read anew instead
    // of waiting for the next event.
    if (event == SocketService::kReconnected) {
        refreshOrder();
        return;
    }
    if (!payload.is_object() || m_order.id.isEmpty())
        return;
    if (event == QLatin1String("payment:done")) {
        if (soText(payload.value("order_id", Json())) != m_order.id)
            return;
        AppNavigator &navigator = m_shell.navigator();
        // The guest's own payment page finishes what it shows (the QR, the invoice question, the thanks).
        if (navigator.currentRouteName() == SelfOrderRoutes::kPayRoute) {
            // The payment page gets the news and this page stays open beneath it.
            if (auto *pay = qobject_cast<SelfOrderPaymentScreenState *>(navigator.currentState()))
                pay->orderPaid();
            return;
        }
        // Everything needed after the move is copied to locals first, because backToGuestStart()
        // may destroy this page. After that call no member may be used, which is why the banner
        // goes through the local shell.
        const QString thanks = m_lang.payReceived;
        AppShell &shell = m_shell;
        QVariantMap start = m_kiosk.args();
        start.insert(QStringLiteral("table"), SelfOrderRoutes::tableArgs(m_table));
        close();
        // The next guests of the table start at its welcome page; this page goes with the move.
        SelfOrderRoutes::backToGuestStart(navigator, start);
        AppBanner banner;
        banner.title = thanks;
        shell.messenger().show(std::move(banner));
        return;
    }
    if (const auto order = SelfOrderOrderState::orderOfEvent(event, payload, m_order.id))
        applyOrder(*order, true);
}

void SelfOrderMenuScreenState::setSending(bool sending)
{
    if (m_sending == sending)
        return;
    m_sending = sending;
    emit sendingChanged();
}

void SelfOrderMenuScreenState::sendOrder()
{
    // One send at a time: a second press while one runs would send the lines twice.
    if (m_closed || m_cart.isEmpty() || m_sending)
        return;
    closeCartSheet();
    launch(runSend());
}

QCoro::Task<> SelfOrderMenuScreenState::runSend()
{
    const auto ticket = m_sendSlot.begin(this);
    // A send whose outcome is still unknown goes again exactly as it was, under its request id, so the
    // server can tell the retry from a new order; lines added since wait for the next press. Otherwise
    // what is sent is the cart as it stands now; lines added meanwhile stay for the next send.
    if (!m_inDoubt) {
        // Snapshot, items and customer are taken together, so the lines later removed from the
        // cart are the ones the server was sent.
        InDoubtSend next;
        next.sent = m_cart.snapshot();
        next.items = SelfOrderCart::orderItems(m_cart.lines());
        next.customer = SelfOrderCart::orderCustomer(m_customer);
        m_inDoubt = std::move(next);
    }
    // A copy, because m_inDoubt is reset on success before send.sent is used to clear the cart.
    const InDoubtSend send = *m_inDoubt;
    const Json keyed = {{"items", send.items}, {"customer", send.customer ? *send.customer : Json()}};
    // The id is asked for with lines and customer together. A retry passes the same stored values,
    // even if the cart has changed since.
    const QString requestId = m_sendKey.forSend(keyed);
    setSending(true);
    Json reply;
    std::optional<QString> failure;
    bool unknown = false;
    try {
        // Separate copies are moved into the call, which leaves send whole for the steps after the
        // reply.
        std::optional<Json> customer = send.customer;
        Json items = send.items;
        QString tableId = m_table.id;
        auto sending = m_api->selfOrder().createOrder(std::move(customer), std::move(items), std::move(tableId), requestId);
        reply = co_await sending;
        if (!ticket)
            co_return;
        m_sendKey.answered();
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        m_sendKey.settle(e);
        unknown = outcomeUnknown(e);
        // One sentence in the guest's language; the server's reason only when it refused the order.
        failure = unknown ? m_lang.sendFailedText() : selfOrderMenuMessage(e);
    }
    // C++ allows no co_await inside a catch block, so the handler just records the outcome and the
    // question to the server is asked here.
    if (failure && unknown) {
        // No answer: the server may have taken the lines. Ask it before the guest sends anything again.
        auto checking = readBackSent(requestId);
        const std::optional<Json> taken = co_await checking;
        if (!ticket)
            co_return;
        if (taken) {
            // The lines were found, so the lost reply counts as a success: the order just read
            // takes the reply's place and the steps below run as usual.
            m_sendKey.answered();
            reply = *taken;
            failure.reset();
        }
    }
    if (failure) {
        // A definite refusal: the cart is the guest's again. Unknown: the same lines go with the same id.
        if (!unknown)
            m_inDoubt.reset();
        m_bar.show(*failure, SelfOrderMessageBar::kError);
        setSending(false);
        emit sendFinished();
        co_return;
    }
    m_inDoubt.reset();
    // A refresh that started before this reply would bring back the order without these lines.
    m_refreshSlot.cancel();
    // A reply that is no object still counts as sent; m_order then keeps its state until the next
    // refresh or event.
    if (reply.is_object())
        m_order.apply(reply);
    m_cart.removeSent(send.sent);
    rebuildSent();
    // Set directly and not through setSending(), so the signal comes from rebuildCart(), when the
    // flag and the cart are both in their final state.
    m_sending = false;
    rebuildCart();
    m_bar.show(m_lang.orderSentMsg, kGreen, kSentMs);
    emit sendFinished();
}

// Tells whether a send without an answer reached the server, by looking for its request id in the
// table's order. An empty result means not found or not readable; runSend() treats both as unknown
// and keeps the lines for a retry under the same id. The id is passed by value, as a reference
// could dangle while the coroutine waits.
QCoro::Task<std::optional<Json>> SelfOrderMenuScreenState::readBackSent(QString requestId)
{
    const QPointer<SelfOrderMenuScreenState> self(this);
    Json order;
    try {
        auto reading = m_api->pos().getTable(m_table.id);
        const Json table = co_await reading;
        // A page closed (or gone) while the table was read takes nothing from the reply.
        if (!self || m_closed)
            co_return std::nullopt;
        const auto it = table.find("order");
        if (it != table.end() && it->is_object())
            order = *it;
    } catch (const ApiException &) {
        co_return std::nullopt;
    }
    if (!order.is_object() || !order.contains("items") || !order["items"].is_array())
        co_return std::nullopt;
    // Only lines that carry this send's request id are this send's: another till's or kiosk's line of
    // the same dish and quantity is not.
    for (const Json &line : order["items"]) {
        // One line with the id is enough, since the lines of a send go in a single request. The
        // whole order is returned, not just the matching lines.
        if (line.is_object() && soText(line.value("request_id", Json())) == requestId)
            co_return order;
    }
    co_return std::nullopt;
}

void SelfOrderMenuScreenState::checkout()
{
    // Waits for a running send, whose reply can still change the order to be paid.
    if (m_closed || m_sending)
        return;
    closeCartSheet();
    // Payment is for what has been sent. Lines still in the cart neither stop it nor go along;
    // without an order the guest gets a message instead.
    if (m_order.id.isEmpty()) {
        m_bar.show(m_lang.nothingOrdered, SelfOrderMessageBar::kError);
        return;
    }
    QVariantMap args = m_kiosk.args();
    args.insert(QStringLiteral("table"), SelfOrderRoutes::tableArgs(m_table));
    args.insert(QStringLiteral("lang"), m_lang.code);
    args.insert(QStringLiteral("orderId"), m_order.id);
    // Empty when the guest gave no customer data.
    args.insert(QStringLiteral("phone"), m_customer.is_object() ? soText(m_customer.value("phone", Json())) : QString());
    m_shell.navigator().open(SelfOrderRoutes::kPayKey, args);
}

void SelfOrderMenuScreenState::callStaff()
{
    if (m_closed)
        return;
    launch(runCall());
}

QCoro::Task<> SelfOrderMenuScreenState::runCall()
{
    // Each tap is a call of its own.
    const QPointer<SelfOrderMenuScreenState> self(this);
    try {
        // The message to the staff is the call text in the guest's language.
        auto calling = m_api->pos().callStaff(m_table.id, m_lang.callStaff);
        co_await calling;
        // The order of the test matters: m_closed is a member and may be read only while self
        // still points to the page.
        if (!self || m_closed)
            co_return;
        m_bar.show(m_lang.payStaffComing, SelfOrderMessageBar::kAccent);
    } catch (const ApiException &) {
        // Silent.
        if (!self)
            co_return;
    }
    // Reached after a failure too, so the end of a call is reported either way as long as the page
    // exists.
    emit callFinished();
}
