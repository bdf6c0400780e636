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
#include "ui/launch.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSet>

namespace {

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
    if (const qsizetype at = text.indexOf(prefix); at >= 0)
        text.remove(at, prefix.size());
    return text;
}

struct SelfOrderStatusLook
{
    const char *status;
    QRgb color;
};

QColor selfOrderStatusColor(const QString &status)
{
    static const SelfOrderStatusLook looks[] = {
        {"pending_confirm", 0x9AA3B2}, {"new", 0x0891B2}, {"accepted", 0x0891B2}, {"preparing", 0xD97706},
        {"ready", 0x16A34A},           {"served", 0x49D17F}, {"cancelled", 0xFF6B6B},
    };
    for (const SelfOrderStatusLook &look : looks) {
        if (status == QLatin1String(look.status))
            return QColor::fromRgb(look.color);
    }
    return QColor::fromRgb(0x9AA3B2);
}

} // namespace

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
    m_refreshTimer.setInterval(kRefreshMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &SelfOrderMenuScreenState::refreshOrder);
}

SelfOrderMenuScreenState::~SelfOrderMenuScreenState()
{
    close();
    delete m_logo;
}

void SelfOrderMenuScreenState::start()
{
    if (m_started || m_closed)
        return;
    m_started = true;
    m_listener = m_socket.addListener([this](const QString &event, const Json &payload) { onSocketEvent(event, payload); });
    m_refreshTimer.start();
    launch(load());
}

void SelfOrderMenuScreenState::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_refreshTimer.stop();
    if (m_listener)
        m_socket.removeListener(*m_listener);
    m_listener.reset();
    m_loadSlot.cancel();
    m_sendSlot.cancel();
    m_refreshSlot.cancel();
    m_callSlot.cancel();
    m_noteSlot.cancel();
}

// ---- the request's body and the menu's shaping

QStringList SelfOrderMenuScreenState::categoriesOf(const QList<SoMenuItem> &menu)
{
    QStringList out;
    for (const SoMenuItem &item : menu) {
        if (item.category && !item.category->isEmpty() && !out.contains(*item.category))
            out.append(*item.category);
    }
    return out;
}

QList<SoMenuItem> SelfOrderMenuScreenState::favoriteItems(const Json &favorites, const QList<SoMenuItem> &menu)
{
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
    const auto ticket = m_loadSlot.begin(this);
    m_loading = true;
    m_error.reset();
    emit loadingChanged();
    QList<SoMenuItem> menu;
    try {
        auto reading = m_api->selfOrder().fetchMenuRaw(m_lang.code);
        menu = co_await reading;
    } catch (const ApiException &e) {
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
    setBookConfig(config);
    rebuildMenu();
    m_loading = false;
    emit loadingChanged();
    emit layoutChanged();
    emit loadFinished();
}

void SelfOrderMenuScreenState::setBookConfig(const Json &config)
{
    m_bookConfig = config;
    const Json book = config.is_object() ? config.value("book", Json()) : Json();
    m_book.setBook(book, m_kiosk.server);
}

bool SelfOrderMenuScreenState::bookMode() const
{
    if (m_loading || !m_portrait || !m_bookConfig.is_object())
        return false;
    const auto enabled = m_bookConfig.find("enabled");
    if (enabled != m_bookConfig.end() && enabled->is_boolean() && !enabled->get<bool>())
        return false;
    const auto book = m_bookConfig.find("book");
    return book != m_bookConfig.end() && book->is_object() && m_book.pageCount() > 0;
}

void SelfOrderMenuScreenState::setPortrait(bool portrait)
{
    if (portrait == m_portrait)
        return;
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
    if (!applied)
        return;
    rebuildSent();
    emit cartChanged();
    emit sendingChanged();
}

void SelfOrderMenuScreenState::rebuildSent()
{
    QList<QVariantMap> rows;
    for (const Json &item : m_order.items) {
        const QString name = soText(item.value("name", Json()));
        const auto qtyIt = item.find("qty");
        const qint64 qty = qtyIt != item.end() && qtyIt->is_number() ? qint64(qtyIt->get<double>()) : 1;
        const QString status = soText(item.value("status", Json()));
        rows.append({{QStringLiteral("text"), name + QStringLiteral("  ×") + QString::number(qty)},
                     {QStringLiteral("statusLabel"), m_lang.itemStatusLabel(status)},
                     {QStringLiteral("statusColor"), selfOrderStatusColor(status)},
                     {QStringLiteral("cancelled"), status == QLatin1String("cancelled")}});
    }
    m_sentModel.replaceAll(std::move(rows));
}

QString SelfOrderMenuScreenState::sentTitle() const
{
    return m_lang.sentItemsTitle + QStringLiteral(" (") + QString::number(m_order.items.size()) + u')';
}

void SelfOrderMenuScreenState::refreshOrder()
{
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
            if (auto *pay = qobject_cast<SelfOrderPaymentScreenState *>(navigator.currentState()))
                pay->orderPaid();
            return;
        }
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

// ---- items and the detail panel

void SelfOrderMenuScreenState::showMenuItem(int index)
{
    if (index >= 0 && index < m_filtered.size())
        showItem(m_filtered.at(index));
}

void SelfOrderMenuScreenState::showFavorite(int index)
{
    if (index >= 0 && index < m_favoriteItems.size())
        showItem(m_favoriteItems.at(index));
}

void SelfOrderMenuScreenState::showItem(const SoMenuItem &item)
{
    const qint64 now = m_clock();
    // A second tap on the same card within 300 ms is the same tap.
    if (m_lastTapItemId && *m_lastTapItemId == item.id && now - m_lastTapAt < kTapSuppressMs)
        return;
    m_lastTapItemId = item.id;
    m_lastTapAt = now;
    if (!SelfOrderItemDetail::hasChoices(item)) {
        m_cart.addPlain(item);
        rebuildCart();
        return;
    }
    m_detail.open(item);
    emit detailChanged();
}

void SelfOrderMenuScreenState::addItemById(const QString &itemId)
{
    for (const SoMenuItem &item : std::as_const(m_menu)) {
        if (item.id != itemId)
            continue;
        // A dish with a choice the guest must make (a size) is never added without it: its detail opens.
        const bool mustChoose = std::any_of(item.optionGroups.cbegin(), item.optionGroups.cend(),
                                            [](const SoOptionGroup &g) { return g.min > 0; });
        if (mustChoose) {
            m_detail.open(item);
            emit detailChanged();
            return;
        }
        m_cart.addPlain(item);
        rebuildCart();
        m_bar.show(m_lang.addedText(item.name), kGreen, kSentMs);
        return;
    }
}

void SelfOrderMenuScreenState::toggleOption(const QString &groupKey, const QString &optionKey)
{
    m_detail.toggleOption(groupKey, optionKey);
    emit detailChanged();
}

void SelfOrderMenuScreenState::toggleAddon(const QString &addonKey)
{
    m_detail.toggleAddon(addonKey);
    emit detailChanged();
}

void SelfOrderMenuScreenState::setDetailQty(int qty)
{
    m_detail.setQty(qty);
    emit detailChanged();
}

void SelfOrderMenuScreenState::addDetailItem()
{
    if (!m_detail.isOpen())
        return;
    if (const auto missing = m_detail.missingGroup()) {
        m_bar.show(t(QStringLiteral("Vui lòng chọn: ")) + missing->name, SelfOrderMessageBar::kError, kSentMs);
        return;
    }
    m_cart.append(m_detail.line());
    m_detail.close();
    rebuildCart();
    emit detailChanged();
}

void SelfOrderMenuScreenState::closeDetail()
{
    m_detail.close();
    emit detailChanged();
}

QString SelfOrderMenuScreenState::detailName() const { return m_detail.item() ? m_detail.item()->name : QString(); }

QString SelfOrderMenuScreenState::detailImageUrl() const
{
    return m_detail.item() ? SelfOrderItemDetail::imageUrl(m_kiosk.server, m_detail.item()->image) : QString();
}

QString SelfOrderMenuScreenState::detailEmoji() const
{
    return m_detail.item() ? SelfOrderItemDetail::emojiOf(*m_detail.item()) : QString();
}

QString SelfOrderMenuScreenState::detailAddText() const
{
    // The amount here is plain digits, not passed through the translation.
    return m_lang.addToCartBtn + QStringLiteral(" · đ") + QString::number(m_detail.grandTotal());
}

QVariantList SelfOrderMenuScreenState::detailGroups(bool top) const
{
    QVariantList out;
    if (!m_detail.item())
        return out;
    for (const SoOptionGroup &g : m_detail.item()->optionGroups) {
        if ((g.position == QLatin1String("top")) != top)
            continue;
        QVariantList options;
        for (const SoOptionItem &o : g.options) {
            options.append(QVariantMap{{QStringLiteral("key"), o.key},
                                       {QStringLiteral("name"), o.name},
                                       {QStringLiteral("priceText"), o.price > 0 ? QStringLiteral("+đ") + QString::number(o.price) : QString()},
                                       {QStringLiteral("selected"), m_detail.optionChosen(g.key, o.key)}});
        }
        out.append(QVariantMap{{QStringLiteral("key"), g.key},
                               {QStringLiteral("name"), g.name},
                               {QStringLiteral("hint"), SelfOrderItemDetail::groupHint(g)},
                               {QStringLiteral("radio"), SelfOrderItemDetail::singleChoice(g)},
                               {QStringLiteral("options"), options}});
    }
    return out;
}

QVariantList SelfOrderMenuScreenState::detailAddons() const
{
    QVariantList out;
    if (!m_detail.item())
        return out;
    for (const SoAddon &a : m_detail.item()->addons) {
        out.append(QVariantMap{{QStringLiteral("key"), a.key},
                               {QStringLiteral("name"), a.name},
                               {QStringLiteral("priceText"), a.price > 0 ? QStringLiteral("+đ") + QString::number(a.price) : QString()},
                               {QStringLiteral("selected"), m_detail.addonChosen(a.key)}});
    }
    return out;
}

QVariantList SelfOrderMenuScreenState::detailInfoRows() const
{
    QVariantList out;
    if (!m_detail.item())
        return out;
    const std::optional<QString> &category = m_detail.item()->category;
    const QString categoryText = category && !category->isEmpty() ? categoryLabel(*category) : QString();
    for (const auto &[label, value] : m_detail.infoRows(m_lang, categoryText))
        out.append(QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}});
    return out;
}

// ---- the cart

void SelfOrderMenuScreenState::rebuildCart()
{
    QList<QVariantMap> rows;
    for (const SelfOrderCartLine &line : m_cart.lines()) {
        const SoCartItem &c = line.item;
        QStringList mods;
        for (const SoModifierOption &m : c.modifiers)
            mods.append(m.name);
        QVariantList children;
        for (const SoComboChild &child : c.comboChildren) {
            children.append(QVariantMap{{QStringLiteral("text"), child.name + QStringLiteral(" × ") + QString::number(c.qty)},
                                        {QStringLiteral("note"), child.note}});
        }
        rows.append({{QStringLiteral("name"), c.item.name},
                     {QStringLiteral("modsText"), mods.join(QStringLiteral(" · "))},
                     {QStringLiteral("amountText"), selfOrderAmount(c.totalPrice())},
                     {QStringLiteral("note"), c.note},
                     {QStringLiteral("qty"), int(c.qty)},
                     {QStringLiteral("components"), children}});
    }
    m_cartModel.replaceAll(std::move(rows));
    emit cartChanged();
    emit sendingChanged();
}

void SelfOrderMenuScreenState::changeQty(int index, int qty)
{
    m_cart.changeQty(index, qty);
    rebuildCart();
}

void SelfOrderMenuScreenState::clearCart()
{
    m_cart.clear();
    rebuildCart();
}

void SelfOrderMenuScreenState::editNote(int index)
{
    if (index < 0 || index >= m_cart.size())
        return;
    launch(runNote(index, -1));
}

void SelfOrderMenuScreenState::editComboChildNote(int index, int child)
{
    if (index < 0 || index >= m_cart.size() || child < 0 || child >= m_cart.lines().at(index).item.comboChildren.size())
        return;
    launch(runNote(index, child));
}

QCoro::Task<> SelfOrderMenuScreenState::runNote(int index, int child)
{
    const auto ticket = m_noteSlot.begin(this);
    // The line is followed by its identity: lines above it may go while the dialog is open.
    const SelfOrderCartLine line = m_cart.lines().at(index);
    const QString name = child < 0 ? line.item.item.name : line.item.comboChildren.at(child).name;
    const QString current = child < 0 ? line.item.note : line.item.comboChildren.at(child).note;
    const QString title = t(QStringLiteral("Ghi chú")) + QStringLiteral(": ") + name;
    auto asking = m_shell.dialogs().ask(SelfOrderNoteDialogState::request(title, current));
    const std::optional<QString> note = co_await asking;
    if (!ticket || !note)
        co_return;
    int at = -1;
    for (int i = 0; i < m_cart.size(); ++i) {
        if (m_cart.lines().at(i).uid == line.uid)
            at = i;
    }
    if (at < 0)
        co_return;
    const bool stored = child < 0 ? m_cart.setNote(at, *note) : m_cart.setComboNote(at, child, *note);
    if (stored)
        rebuildCart();
}

void SelfOrderMenuScreenState::openCartSheet()
{
    if (m_cartSheetOpen)
        return;
    m_cartSheetOpen = true;
    emit cartSheetOpenChanged();
}

void SelfOrderMenuScreenState::closeCartSheet()
{
    if (!m_cartSheetOpen)
        return;
    m_cartSheetOpen = false;
    emit cartSheetOpenChanged();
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
        InDoubtSend next;
        next.sent = m_cart.snapshot();
        next.items = SelfOrderCart::orderItems(m_cart.lines());
        next.customer = SelfOrderCart::orderCustomer(m_customer);
        m_inDoubt = std::move(next);
    }
    const InDoubtSend send = *m_inDoubt;
    const Json keyed = {{"items", send.items}, {"customer", send.customer ? *send.customer : Json()}};
    const QString requestId = m_sendKey.forSend(keyed);
    setSending(true);
    Json reply;
    std::optional<QString> failure;
    bool unknown = false;
    try {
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
    if (failure && unknown) {
        // No answer: the server may have taken the lines. Ask it before the guest sends anything again.
        auto checking = readBackSent(requestId);
        const std::optional<Json> taken = co_await checking;
        if (!ticket)
            co_return;
        if (taken) {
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
    if (reply.is_object())
        m_order.apply(reply);
    m_cart.removeSent(send.sent);
    rebuildSent();
    m_sending = false;
    rebuildCart();
    m_bar.show(m_lang.orderSentMsg, kGreen, kSentMs);
    emit sendFinished();
}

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
        if (line.is_object() && soText(line.value("request_id", Json())) == requestId)
            co_return order;
    }
    co_return std::nullopt;
}

void SelfOrderMenuScreenState::checkout()
{
    if (m_closed || m_sending)
        return;
    closeCartSheet();
    if (m_order.id.isEmpty()) {
        m_bar.show(m_lang.nothingOrdered, SelfOrderMessageBar::kError);
        return;
    }
    QVariantMap args = m_kiosk.args();
    args.insert(QStringLiteral("table"), SelfOrderRoutes::tableArgs(m_table));
    args.insert(QStringLiteral("lang"), m_lang.code);
    args.insert(QStringLiteral("orderId"), m_order.id);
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
        auto calling = m_api->pos().callStaff(m_table.id, m_lang.callStaff);
        co_await calling;
        if (!self || m_closed)
            co_return;
        m_bar.show(m_lang.payStaffComing, SelfOrderMessageBar::kAccent);
    } catch (const ApiException &) {
        // Silent.
        if (!self)
            co_return;
    }
    emit callFinished();
}

// ---- the note dialog

SelfOrderNoteDialogState::SelfOrderNoteDialogState(QString title, QString note, QObject *parent)
    : DialogState(parent), m_title(std::move(title)), m_note(SelfOrderCart::cutNote(note))
{
}

DialogRequest<QString> SelfOrderNoteDialogState::request(const QString &title, const QString &note)
{
    DialogRequest<QString> out;
    out.key = SelfOrderRoutes::kNoteKey;
    out.makeState = [title, note]() -> DialogState * { return new SelfOrderNoteDialogState(title, note); };
    return out;
}

void SelfOrderNoteDialogState::editNote(const QString &text)
{
    const QString kept = SelfOrderCart::cutNote(text);
    if (kept == m_note)
        return;
    m_note = kept;
    emit noteChanged();
}

void SelfOrderNoteDialogState::confirm() { finish(m_note.trimmed()); }
