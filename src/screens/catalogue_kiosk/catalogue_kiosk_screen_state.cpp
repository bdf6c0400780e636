/*
 * Runs the kiosk screen: it loads the book and SKUs, keeps the shopper's cart and customer,
 * mirrors both to the counter and takes payment. Each change to the cart or customer raises
 * m_revision, and pushUntilSynced sends snapshots until m_pushedRevision catches up. A checkout
 * first waits for syncCart, then calls staff or creates a transfer order, which m_pollTimer
 * watches through m_pending until it is paid or cancelled. Socket events reload the catalogue or
 * clear the tab. Server calls and dialogs are coroutines, so members may have changed after every
 * co_await and a ticket or QPointer is tested first.
 */
#include "catalogue_kiosk_screen_state.h"

#include "api_client.h"
#include "catalogue_kiosk_dialogs.h"
#include "l10n.h"
#include "services/api/catalogue_api.h"
#include "services/api/retail_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "services/save_guard.h"
#include "services/socket_service.h"
#include "ui/app_navigator.h"
#include "ui/app_shell.h"
#include "utils/fmt.h"
#include "utils/json_read.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <qcoro/qcorosignal.h>

using namespace CatalogueKioskRules;

namespace {

// Monotonic milliseconds counted from the first call, so only differences between two readings
// mean anything. A change of the system time does not disturb the tap gap measured with it.
qint64 catalogueKioskNowMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

// Wall-clock time, unlike the tap clock: it goes into request ids, which have to differ between
// runs of the program too.
qint64 catalogueKioskEpochMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

const QString kNotInCatalogue = QStringLiteral("Sản phẩm này chưa có trong danh mục bán lẻ");
// Said when the server did not take the cart the shopper sees, so no request to pay goes out on an
// older one.
const QString kCartNotSent = QStringLiteral("Chưa gửi được giỏ hàng tới quầy, vui lòng thử lại");
// While a payment runs the cart is the one being paid.
const QString kCartLocked = QStringLiteral("Đang thanh toán, giỏ hàng tạm khóa");
// A checkout that got no answer: pressing again asks about the same order.
const QString kCheckoutUnknown = QStringLiteral("Chưa rõ đơn thanh toán đã tạo chưa, vui lòng bấm thanh toán lại");

} // namespace

// An empty clock falls back to the real one and a null pinLock to the shared lock, so callers can
// pass their own. Loading starts here and does not wait for the event loop to bring a timer tick;
// the heartbeat then repeats the registration.
CatalogueKioskScreenState::CatalogueKioskScreenState(ApiService &api, QString serverUrl, AppShell &shell,
                                                     SocketService *socket, Timing timing, Clock clock,
                                                     MicrosClock micros, GuestPinLock *pinLock, QObject *parent)
    : QObject(parent),
      m_api(api),
      m_serverUrl(std::move(serverUrl)),
      m_shell(shell),
      m_socket(socket),
      m_timing(timing),
      m_clock(clock ? std::move(clock) : Clock(catalogueKioskNowMs)),
      m_micros(micros ? std::move(micros) : MicrosClock(catalogueKioskEpochMicros)),
      m_pinLock(pinLock ? *pinLock : GuestPinLock::shared())
{
    m_pollTimer.setInterval(m_timing.pollMs);
    // The tick hands over the checkout number and order id of this moment, so pollOnce can tell
    // whether its answer still concerns the transfer being watched.
    connect(&m_pollTimer, &QTimer::timeout, this, [this] {
        if (m_pending)
            launch(pollOnce(m_pending->checkout, m_pending->qr.orderId));
    });
    m_toastTimer.setSingleShot(true);
    connect(&m_toastTimer, &QTimer::timeout, this, [this] {
        m_toast.clear();
        emit toastChanged();
    });
    m_registerTimer.setInterval(m_timing.registerMs);
    connect(&m_registerTimer, &QTimer::timeout, this, &CatalogueKioskScreenState::heartbeat);
    launch(load());
    m_registerTimer.start();
    if (m_socket) {
        // The shared connection, opened as the till's screens open it: the counter closing this
        // kiosk's tab reaches it over this connection.
        if (const auto token = m_api.token(); token && !token->isEmpty())
            m_socket->connect(m_api.baseUrl(), m_api.branchId().value_or(QString()), *token);
        m_listener = m_socket->addListener(
            [this](const QString &event, const Json &payload) { onSocketEvent(event, payload); });
    }
}

CatalogueKioskScreenState::~CatalogueKioskScreenState()
{
    // The listener captures this, so it has to be gone before the object is; the socket is shared
    // and outlives the screen's interest in it.
    if (m_socket && m_listener)
        m_socket->removeListener(*m_listener);
}

// ---- Loading

void CatalogueKioskScreenState::reload()
{
    launch(load());
}

// Fetches registration, book, configuration and SKUs one after the other into locals. Members are
// filled only once all four have answered, so a failure halfway leaves the previous catalogue
// whole. The ticket is tested after each await, before any member is touched.
QCoro::Task<> CatalogueKioskScreenState::load()
{
    const auto ticket = m_loadSlot.begin(this);
    m_status = LoadStatus::Loading;
    m_error.clear();
    emit statusChanged();
    emit panelChanged();
    Json registration;
    Json bookReply;
    Json config;
    Json skuPage;
    try {
        auto registering = m_api.catalogue().catalogueRegister();
        registration = co_await registering;
        if (!ticket)
            co_return;
        auto reading = m_api.catalogue().catalogueBook();
        bookReply = co_await reading;
        if (!ticket)
            co_return;
        auto configuring = m_api.catalogue().catalogueConfig();
        config = co_await configuring;
        if (!ticket)
            co_return;
        RetailSkuPageQuery query;
        query.q = QString();
        query.channel = QStringLiteral("retail");
        // Sold-out SKUs are asked for as well; selected() shows them with their out-of-stock text.
        query.inStockOnly = false;
        auto listing = m_api.retail().getSkusPaginated(500, 1, query);
        skuPage = co_await listing;
        if (!ticket)
            co_return;
    } catch (const ApiException &e) {
        if (ticket)
            loadFailed(e.message);
        co_return;
    } catch (const std::exception &e) {
        if (ticket)
            loadFailed(QString::fromUtf8(e.what()));
        co_return;
    }

    m_deviceName = jsonValueText(at(registration, "name"));
    const Json &book = at(bookReply, "book");
    m_book = book.is_object() ? book : Json::object();
    m_bookMap = toVariant(m_book).toMap();
    // Entries that are not objects are dropped here, so activeCategory and categories() count the
    // same list and their indexes agree.
    m_categories = Json::array();
    if (const Json &categories = at(bookReply, "categories"); categories.is_array()) {
        for (const Json &c : categories) {
            if (c.is_object())
                m_categories.push_back(c);
        }
    }
    m_page = 0;
    const Json &registered = at(registration, "config");
    // The configuration delivered with the registration wins; the separately fetched one is used
    // only when the registration has none, and an empty object when neither is an object.
    m_config = registered.is_object() ? registered : (config.is_object() ? config : Json::object());
    m_skus.clear();
    if (const Json &items = at(skuPage, "items"); items.is_array()) {
        for (const Json &item : items) {
            if (!item.is_object())
                continue;
            Sku sku = Sku::fromJson(item);
            m_skus.insert(sku.id, std::move(sku));
        }
    }
    // The status is Ready even when m_error is set below: the load itself worked, and the text
    // tells why there is nothing to sell. Only an "enabled" of exactly true counts as switched on.
    m_status = LoadStatus::Ready;
    const Json &enabled = at(bookReply, "enabled");
    if (enabled.is_boolean() && enabled.get<bool>()) {
        // The server's reason is shown only when no SKU was loaded; with SKUs present it is
        // ignored.
        const QString reason = jsonValueText(at(at(skuPage, "empty_reason"), "message"));
        if (m_skus.isEmpty() && !reason.isEmpty())
            m_error = reason;
    } else {
        m_error = t(QStringLiteral("Catalogue bán lẻ chưa được bật trong Cài đặt"));
    }
    // The signals go out after every member is set, so a handler that reads several properties
    // sees one consistent load.
    emit headerChanged();
    emit bookChanged();
    emit pageChanged();
    emit statusChanged();
    emit panelChanged();
}

// The book, SKUs and configuration of the previous load stay.
void CatalogueKioskScreenState::loadFailed(const QString &message)
{
    m_status = LoadStatus::Failed;
    m_error = failureText(message);
    emit statusChanged();
    emit panelChanged();
}

void CatalogueKioskScreenState::heartbeat()
{
    launch(registerBeat());
}

// Registers the kiosk again and picks up a name changed on the server. Unlike load() it leaves
// status, book and cart alone, so a shopper notices nothing but a new title.
QCoro::Task<> CatalogueKioskScreenState::registerBeat()
{
    const auto ticket = m_registerSlot.begin(this);
    Json reply;
    try {
        auto registering = m_api.catalogue().catalogueRegister();
        reply = co_await registering;
    } catch (const std::exception &) {
        // A missed beat is silent; the next one comes in 30 s.
        co_return;
    }
    if (!ticket)
        co_return;
    const QString name = jsonValueText(at(reply, "name"));
    // An empty name keeps the old one, and an unchanged name emits nothing.
    if (!name.isEmpty() && name != m_deviceName) {
        m_deviceName = name;
        emit headerChanged();
    }
}

void CatalogueKioskScreenState::onSocketEvent(const QString &event, const Json &payload)
{
    // A reload also returns the book to page 0, but leaves the cart and the selected SKU as they
    // are.
    if (event == u"payment:config" || event == u"book-menu:updated") {
        reload();
        return;
    }
    // The counter sold or closed this kiosk's tab: what the shopper had is gone with it, and the
    // next shopper starts a tab of their own.
    if (event == u"retail:cart" && m_slot > 0) {
        // The event names the tab it concerns, so one for another slot is ignored, as is one for
        // this slot without "cleared" being exactly true.
        const std::optional<JsonNumber> slot = JsonNumber::fromJson(at(payload, "slot"));
        const Json &cleared = at(payload, "cleared");
        if (slot && slot->toInt() == m_slot && cleared.is_boolean() && cleared.get<bool>())
            tabClosedAtCounter();
    }
}

void CatalogueKioskScreenState::tabClosedAtCounter()
{
    // Slot 0 makes onSocketEvent ignore further cart events until the reply to a cart save names a
    // slot again.
    m_slot = 0;
    m_cart.clear();
    m_customer.reset();
    m_selected.reset();
    // Without m_pending, the answer to a poll already on its way is dropped by pollOnce.
    m_pending.reset();
    m_checkoutInDoubt = false;
    m_pollTimer.stop();
    // Nothing to send: the counter holds no tab for this kiosk now.
    ++m_revision;
    // Marking the new revision as pushed makes syncCart report the empty cart as in step without a
    // request.
    m_pushedRevision = m_revision;
    closeCart();
    emit customerChanged();
    emit panelChanged();
    emit cartChanged();
    emit qrChanged();
    emit payingChanged();
}

// ---- What the screen shows

QString CatalogueKioskScreenState::title() const
{
    return m_deviceName.isEmpty() ? t(QStringLiteral("Catalogue")) : m_deviceName;
}

QString CatalogueKioskScreenState::welcomeText() const
{
    return jsonValueText(at(m_config, "welcomeText"));
}

bool CatalogueKioskScreenState::hasCustomer() const
{
    // A customer whose name is only spaces counts as none here, though the record stays in
    // m_customer and still travels in the cart snapshot.
    return m_customer && !m_customer->name.trimmed().isEmpty();
}

QString CatalogueKioskScreenState::customerLabel() const
{
    return hasCustomer() ? m_customer->name : t(QStringLiteral("Bán cho người tiêu dùng"));
}

QVariantList CatalogueKioskScreenState::categories() const
{
    // The active chip is found by its place in the list, not by name or page, so two categories
    // with the same page never both light up.
    const int active = activeCategory(m_categories, m_page);
    QVariantList out;
    for (std::size_t i = 0; i < m_categories.size(); ++i) {
        const Json &c = m_categories[i];
        const std::optional<JsonNumber> page = JsonNumber::fromJson(at(c, "page"));
        out.append(QVariantMap{{QStringLiteral("name"), jsonValueText(at(c, "name"))},
                               {QStringLiteral("page"), page ? int(page->toInt()) : 0},
                               {QStringLiteral("active"), int(i) == active}});
    }
    return out;
}

// Gives an empty map when nothing is selected. Category and unit rows appear only when they have
// text, while the stock row is there for each product.
QVariantMap CatalogueKioskScreenState::selected() const
{
    if (!m_selected)
        return {};
    const Sku &s = *m_selected;
    const bool inStock = s.stock.toDouble() > 0;
    QVariantList rows;
    const auto row = [&rows](const QString &label, const QString &value) {
        rows.append(QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}});
    };
    if (!s.category.isEmpty())
        row(t(QStringLiteral("Nhóm hàng")), s.category);
    if (!s.unit.isEmpty())
        row(t(QStringLiteral("Đơn vị")), s.unit);
    row(t(QStringLiteral("Tình trạng")), inStock ? t(QStringLiteral("Còn hàng")) : t(QStringLiteral("Tạm hết hàng")));
    return {{QStringLiteral("skuId"), s.id},
            {QStringLiteral("name"), s.name},
            {QStringLiteral("priceText"), Fmt::money(s.price.toDouble())},
            {QStringLiteral("description"), s.description},
            {QStringLiteral("imageUrl"), absoluteUrl(m_serverUrl, s.image)},
            {QStringLiteral("inStock"), inStock},
            {QStringLiteral("addLabel"), inStock ? t(QStringLiteral("Thêm vào giỏ")) : t(QStringLiteral("Tạm hết hàng"))},
            {QStringLiteral("rows"), rows}};
}

// The selection is dropped on each call, even when the page number is the one already shown.
void CatalogueKioskScreenState::setPage(int page)
{
    m_page = page;
    m_selected.reset();
    emit pageChanged();
    emit panelChanged();
}

void CatalogueKioskScreenState::chooseSku(const QString &skuId)
{
    const auto found = m_skus.constFind(skuId);
    if (found == m_skus.constEnd()) {
        toast(t(kNotInCatalogue));
        return;
    }
    // A copy, so a reload that replaces m_skus leaves the shown product valid; it keeps its old
    // price and stock until it is chosen again.
    m_selected = *found;
    emit panelChanged();
}

QString CatalogueKioskScreenState::skuOfPage(int page) const
{
    const std::optional<Sku> sku = CatalogueKioskRules::skuOfPage(m_book, m_skus, page);
    return sku ? sku->id : QString();
}

void CatalogueKioskScreenState::openPanel()
{
    m_panelOpen = true;
    emit panelChanged();
}

void CatalogueKioskScreenState::closePanel()
{
    m_selected.reset();
    m_panelOpen = false;
    emit panelChanged();
}

void CatalogueKioskScreenState::toast(const QString &text)
{
    m_toast = text;
    emit toastChanged();
    // Starting a running timer restarts it, so a second toast replaces the first and still gets
    // its full time.
    m_toastTimer.start(m_timing.toastMs);
}

// ---- Staff exit

void CatalogueKioskScreenState::tapLogo()
{
    const qint64 now = m_clock();
    // A tap more than the gap after the previous one starts the count again.
    if (m_taps > 0 && now - m_lastTapMs > m_timing.tapGapMs)
        m_taps = 0;
    // The gap is measured from the previous tap, not from the first: with a gap of 1000 ms, taps
    // at 0, 900 and 1800 make three although 1800 ms have passed.
    m_lastTapMs = now;
    if (++m_taps < 3)
        return;
    // The count is cleared before the checks below, so after a refusal or while a prompt is open
    // three fresh taps are needed.
    m_taps = 0;
    if (m_exiting)
        return;
    // Locked out after too many wrong PINs: no prompt until the wait is over.
    if (m_pinLock.locked()) {
        toast(m_pinLock.lockedText());
        emit exitFinished();
        return;
    }
    launch(askExit());
}

// Asks for the PIN and lets the server judge it; the local lock only limits how often it may be
// tried. Each way out past the ticket checks clears m_exiting and emits exitFinished.
QCoro::Task<> CatalogueKioskScreenState::askExit()
{
    const auto ticket = m_exitSlot.begin(this);
    // Set before the first await, so that tapLogo cannot open a second prompt over this one.
    m_exiting = true;
    auto asking = m_shell.dialogs().ask(CatalogueExitDialogState::request());
    const std::optional<QString> pin = co_await asking;
    if (!ticket)
        co_return;
    // Closing the prompt is not a wrong PIN, so the lock is left untouched.
    if (!pin) {
        m_exiting = false;
        emit exitFinished();
        co_return;
    }
    auto checking = m_api.catalogue().catalogueExitOutcome(pin->trimmed());
    const CatalogueExitOutcome outcome = co_await checking;
    if (!ticket)
        co_return;
    m_exiting = false;
    switch (outcome) {
    case CatalogueExitOutcome::Accepted:
        m_pinLock.rightPin();
        emit exitFinished();
        // The navigator retires this state with its page: nothing after this line.
        m_shell.navigator().back();
        co_return;
    case CatalogueExitOutcome::Refused:
        m_pinLock.wrongPin();
        // The lock is read after wrongPin() has counted this attempt, so the try that brings on
        // the lockout already shows the waiting text.
        toast(m_pinLock.locked() ? m_pinLock.lockedText() : t(QStringLiteral("Mật khẩu không đúng")));
        break;
    case CatalogueExitOutcome::LockedOut:
        // The server's own count: wait at least as long here.
        m_pinLock.serverWait(GuestPinLock::kFirstWaitMs);
        toast(m_pinLock.lockedText());
        break;
    case CatalogueExitOutcome::Unreachable:
        // No PIN was judged, so the attempt does not count towards the lockout.
        toast(t(QStringLiteral("Không kết nối được máy chủ, chưa kiểm tra được mật khẩu")));
        break;
    }
    emit exitFinished();
}

// ---- Cart

int CatalogueKioskScreenState::cartCount() const
{
    // Added up in 64 bits and narrowed once at the end.
    qint64 count = 0;
    for (const CartLine &l : m_cart)
        count += l.qty;
    return int(count);
}

double CatalogueKioskScreenState::cartTotal() const
{
    double total = 0;
    // Uses the SKU copy held in each line, so a reload with new prices does not change the total
    // until the product is added again.
    for (const CartLine &l : m_cart)
        total += l.sku.price.toDouble() * double(l.qty);
    return total;
}

QString CatalogueKioskScreenState::cartTotalText() const
{
    return Fmt::money(cartTotal());
}

QString CatalogueKioskScreenState::cartButtonText() const
{
    return t(QStringLiteral("Giỏ hàng")) + QStringLiteral(" · ") + cartTotalText();
}

QVariantList CatalogueKioskScreenState::cartLines() const
{
    QVariantList out;
    for (const CartLine &l : m_cart) {
        out.append(QVariantMap{{QStringLiteral("skuId"), l.sku.id},
                               {QStringLiteral("name"), l.sku.name},
                               {QStringLiteral("priceText"), Fmt::money(l.sku.price.toDouble())},
                               {QStringLiteral("qty"), int(l.qty)}});
    }
    return out;
}

QStringList CatalogueKioskScreenState::methods() const
{
    return CatalogueKioskRules::methods(m_config);
}

// Returns true when the change was refused, after telling the shopper why; callers then return
// without touching the cart.
bool CatalogueKioskScreenState::refuseWhileLocked()
{
    if (!cartLocked())
        return false;
    toast(t(kCartLocked));
    return true;
}

// Adds one piece, joining an existing line of the same SKU. The joined line is rebuilt from the
// catalogue, so it takes the current data: a line of 2 at 10,000 with the SKU now at 12,000
// becomes 3 at 12,000.
void CatalogueKioskScreenState::addSku(const QString &skuId)
{
    if (refuseWhileLocked())
        return;
    const auto found = m_skus.constFind(skuId);
    if (found == m_skus.constEnd()) {
        toast(t(kNotInCatalogue));
        return;
    }
    bool merged = false;
    for (CartLine &l : m_cart) {
        // A line bound to a lot is left alone; the piece then goes to a line of its own without a
        // lot.
        if (l.sku.id == skuId && !l.lotId) {
            CartLine line;
            line.sku = *found;
            line.qty = l.qty + 1;
            l = line;
            merged = true;
            break;
        }
    }
    if (!merged) {
        CartLine line;
        line.sku = *found;
        line.qty = 1;
        m_cart.append(line);
    }
    cartEdited();
}

// Sets a quantity outright. Zero or less removes the line, and an index outside the cart is
// ignored, which covers a press on a line that has just gone.
void CatalogueKioskScreenState::setQty(int index, int qty)
{
    if (refuseWhileLocked())
        return;
    if (index < 0 || index >= m_cart.size())
        return;
    if (qty > 0)
        m_cart[index].qty = qty;
    else
        m_cart.removeAt(index);
    cartEdited();
}

void CatalogueKioskScreenState::stepQty(int index, int delta)
{
    // The lock test and the removal are left to setQty: a step of -1 on a line with 1 piece gives
    // 0, which removes it.
    if (index >= 0 && index < m_cart.size())
        setQty(index, int(m_cart[index].qty) + delta);
}

void CatalogueKioskScreenState::openCart()
{
    m_cartSheetOpen = true;
    emit cartSheetOpenChanged();
}

void CatalogueKioskScreenState::closeCart()
{
    if (!m_cartSheetOpen)
        return;
    m_cartSheetOpen = false;
    emit cartSheetOpenChanged();
}

void CatalogueKioskScreenState::cartEdited()
{
    // Raised before the push starts, because pushUntilSynced does nothing while the two revisions
    // are equal.
    ++m_revision;
    emit cartChanged();
    // A push in flight sends this change when it ends.
    if (!m_pushing)
        launch(pushRun());
}

void CatalogueKioskScreenState::setPushing(bool pushing)
{
    if (m_pushing == pushing)
        return;
    m_pushing = pushing;
    emit pushingChanged();
}

QCoro::Task<> CatalogueKioskScreenState::pushRun()
{
    co_await pushUntilSynced();
}

// Sends the cart until the counter has the latest revision and returns whether the last attempt
// succeeded. If revision 5 is on its way when an edit makes it 6, the reply marks 5 as pushed, 5
// differs from 6, and the loop sends the cart again. A failure ends the loop only when nothing was
// edited meanwhile. Callers must first see that m_pushing is false, so that two runs do not
// overlap.
QCoro::Task<bool> CatalogueKioskScreenState::pushUntilSynced()
{
    QPointer<CatalogueKioskScreenState> self(this);
    setPushing(true);
    bool ok = true;
    while (m_pushedRevision != m_revision) {
        // Taken together with the snapshot before the await; marking m_revision itself as pushed
        // afterwards would hide an edit made during the request.
        const quint64 revision = m_revision;
        Json snapshot = cartSnapshot(m_cart, m_customer);
        // Reset on each pass, so a failure followed by a successful send of a newer cart counts as
        // success.
        ok = true;
        Json reply;
        try {
            auto saving = m_api.catalogue().catalogueSaveCart(std::move(snapshot));
            reply = co_await saving;
        } catch (const std::exception &) {
            ok = false;
        }
        // The screen may have been destroyed during the request; self lives in the coroutine and
        // can still be read, members cannot.
        if (!self)
            co_return false;
        if (ok) {
            // The slot is what onSocketEvent compares with, to recognise the counter closing this
            // kiosk's tab.
            if (const std::optional<JsonNumber> slot = JsonNumber::fromJson(at(reply, "slot")))
                m_slot = int(slot->toInt());
        }
        if (ok)
            m_pushedRevision = revision;
        else if (m_revision == revision)
            break;  // silent; the next change pushes the whole cart again
    }
    // Cleared before the signal: syncCart wakes on pushSettled and tests m_pushing again, so the
    // other order could send it back to waiting for a signal that has already passed.
    setPushing(false);
    emit pushSettled();
    co_return ok;
}

// Returns true once the counter holds the current cart. It first lets a running push finish, then
// makes one more attempt of its own if that push left the cart behind.
QCoro::Task<bool> CatalogueKioskScreenState::syncCart()
{
    QPointer<CatalogueKioskScreenState> self(this);
    // A loop and not a single wait, because another waiter may wake first and start a new push.
    while (m_pushing) {
        co_await qCoro(this, &CatalogueKioskScreenState::pushSettled);
        if (!self)
            co_return false;
    }
    // An unchanged cart needs no request.
    if (m_pushedRevision == m_revision)
        co_return true;
    auto pushing = pushUntilSynced();
    const bool ok = co_await pushing;
    co_return ok;
}

// ---- Customer

void CatalogueKioskScreenState::chooseCustomer()
{
    if (refuseWhileLocked())
        return;
    launch(pickCustomer());
}

// Repeats the dialog until a customer is settled or it is closed. With askName false the number is
// looked up, with askName true a customer is created. An unknown number therefore takes two
// rounds: the lookup finds nothing, askName turns true, and the dialog returns with the same
// number and a field for the name.
QCoro::Task<> CatalogueKioskScreenState::pickCustomer()
{
    const auto ticket = m_customerSlot.begin(this);
    // The shopper gives a phone number, found exactly; a new number asks for a name and makes a
    // customer of those two. No list of customers, no discounts: the kiosk is in the shop's hands.
    QString phone = m_customer ? m_customer->phone : QString();
    bool askName = false;
    QString message;
    std::optional<RetailCustomer> chosen;
    for (;;) {
        auto asking = m_shell.dialogs().ask(CatalogueCustomerDialogState::request(phone, askName, message));
        const std::optional<QVariantMap> answer = co_await asking;
        // Closing the dialog keeps the previous customer, and so does a payment that began while
        // it was open.
        if (!ticket || !answer || cartLocked())
            co_return;
        // Leaves chosen empty, so the code after the loop clears the customer.
        if (answer->value(QStringLiteral("none")).toBool())
            break;
        phone = answer->value(QStringLiteral("phone")).toString();
        const QString name = answer->value(QStringLiteral("name")).toString();
        // Only creation needs a name; the dialog comes back with the message and the number
        // already typed.
        if (askName && name.isEmpty()) {
            message = t(QStringLiteral("Nhập tên khách hàng"));
            continue;
        }
        Json reply;
        try {
            if (askName) {
                const Json sent = {{"name", sstr(name)}, {"phone", sstr(phone)}};
                // The key is drawn for the very name and phone being sent. It is closed with
                // answered() after a reply and handed the error by settle() after a failure.
                auto creating = m_api.catalogue().catalogueCreateCustomer(name, phone, m_customerKey.forSend(sent));
                reply = co_await creating;
                if (!ticket)
                    co_return;
                m_customerKey.answered();
            } else {
                auto finding = m_api.catalogue().catalogueFindCustomer(phone);
                reply = co_await finding;
                if (!ticket)
                    co_return;
            }
        } catch (const ApiException &e) {
            if (!ticket)
                co_return;
            m_customerKey.settle(e);
            message = failureText(e.message);
            // The number has a customer by now (made by an earlier try, or elsewhere): look it up.
            if (e.statusCode == 409)
                askName = false;
            // The dialog opens again with the failure as its message, keeping the phone number.
            continue;
        }
        const Json &found = at(reply, "customer");
        if (found.is_object()) {
            chosen = RetailCustomer::fromJson(found);
            break;
        }
        askName = true;
        message = t(QStringLiteral("Chưa có khách hàng với số này, nhập tên để tạo mới"));
    }
    // Tested again because the lookup or creation was awaited after the earlier test, and a
    // payment may have started meanwhile.
    if (cartLocked())
        co_return;
    m_customer = chosen;
    // The customer is part of the cart snapshot, so the revision moves although no line changed;
    // otherwise syncCart would find nothing to send and report success.
    ++m_revision;
    emit customerChanged();
    auto syncing = syncCart();
    const bool sent = co_await syncing;
    if (!ticket)
        co_return;
    // Only what the counter really got is reported as sent.
    if (m_customer)
        toast(sent ? t(QStringLiteral("Đã gửi thông tin tới quầy")) : t(kCartNotSent));
}

// ---- Checkout

void CatalogueKioskScreenState::setPaying(bool paying)
{
    if (m_paying == paying)
        return;
    m_paying = paying;
    emit payingChanged();
}

// A payment step ended without staff called or a QR shown: why (when there is something to say).
void CatalogueKioskScreenState::endCheckout(const QString &failure)
{
    // The text is empty when the shopper closed the choice of method, which needs no message.
    if (!failure.isEmpty())
        toast(failure);
    setPaying(false);
    emit checkoutFinished();
}

void CatalogueKioskScreenState::checkout()
{
    // One payment step at a time: a second press while one runs does nothing.
    if (m_paying || m_cart.isEmpty())
        return;
    // The transfer of this very cart is still unpaid: its QR again, not a second order.
    if (m_pending && m_pending->revision == m_revision && !m_checkoutInDoubt) {
        closeCart();
        // No coroutine runs on this path: m_paying stays true until closeQr clears it, and the
        // poll timer is still running from the first time.
        setPaying(true);
        m_qr = m_pending->qr;
        m_qrTotalText = m_pending->totalText;
        m_qrPaid = false;
        m_qrOpen = true;
        emit qrChanged();
        return;
    }
    closeCart();
    setPaying(true);
    launch(runCheckout());
}

// Asks for the method, then either hands over to transferCheckout or asks staff to come. m_paying
// was set by checkout(), so each end has to clear it: through endCheckout, directly before the
// notice, or in closeQr once a QR is shown.
QCoro::Task<> CatalogueKioskScreenState::runCheckout()
{
    const auto ticket = m_checkoutSlot.begin(this);
    auto asking = m_shell.dialogs().ask(CatalogueMethodDialogState::request(methods()));
    const std::optional<QString> method = co_await asking;
    if (!ticket)
        co_return;
    if (!method) {
        endCheckout(QString());
        co_return;
    }
    if (*method == u"qr") {
        // transferCheckout takes a ticket from the same slot, so this coroutine returns straight
        // after it and uses its own ticket no more.
        co_await transferCheckout();
        co_return;
    }
    // The payment request carries only the method, so the counter must hold the current cart
    // before it goes out.
    auto syncing = syncCart();
    const bool synced = co_await syncing;
    if (!ticket)
        co_return;
    if (!synced) {
        endCheckout(t(kCartNotSent));
        co_return;
    }
    try {
        auto requesting = m_api.catalogue().catalogueRequestPayment(*method);
        co_await requesting;
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        endCheckout(failureText(e.message));
        co_return;
    }
    if (!ticket)
        co_return;
    // The payment step is over once staff are called; checkoutFinished still waits until the
    // shopper has dismissed the notice.
    setPaying(false);
    const QString message = t(QStringLiteral("Nhân viên sẽ tới hỗ trợ thanh toán. Tổng cộng:")) + QLatin1Char(' ') + cartTotalText();
    auto telling = m_shell.dialogs().ask(CatalogueNoticeDialogState::request(
        t(QStringLiteral("Mời quý khách chờ trong giây lát")), message, t(QStringLiteral("Đã hiểu"))));
    co_await telling;
    if (ticket)
        emit checkoutFinished();
}

// Creates the transfer order for the synced cart and opens its QR. After success m_paying stays
// true and checkoutFinished is not yet emitted; closeQr takes care of both.
QCoro::Task<> CatalogueKioskScreenState::transferCheckout()
{
    const auto ticket = m_checkoutSlot.begin(this);
    auto syncing = syncCart();
    const bool synced = co_await syncing;
    if (!ticket)
        co_return;
    if (!synced) {
        endCheckout(t(kCartNotSent));
        co_return;
    }
    // A checkout whose answer never came is asked again under its own request id (the server answers
    // it with the order it made, if it made one); the cart stays locked until it is known.
    if (!m_checkoutInDoubt || m_checkoutRevision != m_revision) {
        // Example: a checkout at revision 7 gets no answer. Pressing again at revision 7 reuses
        // the id, while a press at revision 8 is another cart and gets a new one.
        m_checkoutId = clientRequestId(m_micros());
        m_checkoutRevision = m_revision;
    }
    // Set before the request, so the doubt stands unless an answer clears it below.
    m_checkoutInDoubt = true;
    // Lines and total are copied before the await: thankAndClear later removes exactly these
    // lines, and the QR shows the amount of this order even if the cart changes.
    const QList<CartLine> lines = m_cart;
    const QString totalText = cartTotalText();
    Json reply;
    try {
        auto paying = m_api.catalogue().catalogueCheckout(m_checkoutId);
        reply = co_await paying;
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        // A definite refusal means no order is pending, so the next press may use a fresh id. An
        // unknown outcome keeps both the flag and the id.
        if (!outcomeUnknown(e))
            m_checkoutInDoubt = false;
        endCheckout(m_checkoutInDoubt ? t(kCheckoutUnknown) : failureText(e.message));
        co_return;
    }
    if (!ticket)
        co_return;
    m_checkoutInDoubt = false;
    m_qr = transferQr(reply, m_serverUrl);
    m_qrTotalText = totalText;
    m_qrPaid = false;
    // Numbers this transfer, so that a late poll answer for an earlier one can be told apart.
    ++m_checkoutSeq;
    m_qrOpen = true;
    // Watched until it is paid or cancelled, also after the shopper closes the QR. Without an order
    // there is nothing to ask about: only "Đóng" closes the dialog.
    if (!m_qr.orderId.isEmpty()) {
        // The stored revision is how checkout() recognises an unchanged cart and shows this QR
        // again instead of making another order.
        m_pending = PendingTransfer{m_qr, lines, totalText, m_revision, m_checkoutSeq};
        m_pollTimer.start();
    } else {
        m_pending.reset();
    }
    emit qrChanged();
}

// Asks once whether the order is paid. The order id is taken by value because m_pending, where it
// comes from, may be reset or replaced during the request. An answer for checkout 3 that arrives
// when 4 is being watched is dropped.
QCoro::Task<> CatalogueKioskScreenState::pollOnce(quint64 checkout, QString orderId)
{
    QPointer<CatalogueKioskScreenState> self(this);
    Json reply;
    try {
        auto asking = m_api.catalogue().catalogueOrderStatus(orderId);
        reply = co_await asking;
    } catch (const std::exception &) {
        co_return;  // a failed tick is silent; the next one asks again
    }
    // A tick for a transfer no longer watched changes nothing.
    if (!self || !m_pending || checkout != m_pending->checkout)
        co_return;
    const Json &paid = at(reply, "paid");
    if (paid.is_boolean() && paid.get<bool>()) {
        // Copied before the reset, since the lines are needed afterwards. The reset comes before
        // the thanks, so a second answer still on its way finds nothing pending and the cart is
        // not reduced twice.
        const PendingTransfer done = *m_pending;
        m_pending.reset();
        m_pollTimer.stop();
        // With the QR still open, closeQr ends the payment step and starts the thanks; m_qrPaid
        // and m_paidLines have to be set before it is called.
        if (m_qrOpen && checkout == m_checkoutSeq) {
            m_qrPaid = true;
            m_paidLines = done.lines;
            closeQr();
        } else {
            // Paid after the shopper closed the QR: the thanks all the same.
            launch(thankAndClear(done.lines));
        }
        co_return;
    }
    const QString status = jsonValueText(at(reply, "status"));
    if (status == u"void" || status == u"cancelled") {
        // With the order gone, the next checkout() of the same cart makes a new one instead of
        // showing this QR.
        m_pending.reset();
        m_pollTimer.stop();
        emit qrChanged();
    }
}

// Ends the payment step for a paid and an unpaid QR alike. The test of m_qrOpen makes a second
// call harmless, so checkoutFinished or the thanks come once per opening.
void CatalogueKioskScreenState::closeQr()
{
    if (!m_qrOpen)
        return;
    m_qrOpen = false;
    // An unpaid transfer is still watched: a payment that lands later is seen.
    if (!m_pending)
        m_pollTimer.stop();
    emit qrChanged();
    setPaying(false);
    if (m_qrPaid)
        launch(thankAndClear(std::exchange(m_paidLines, {})));
    else
        emit checkoutFinished();
}

// Takes the paid lines off the cart, forgets the customer, sends the remainder to the counter and
// then shows the thanks. Both the open QR and a payment noticed later end here.
QCoro::Task<> CatalogueKioskScreenState::thankAndClear(QList<CartLine> paid)
{
    QPointer<CatalogueKioskScreenState> self(this);
    // What was paid leaves the cart; anything added since the QR was closed stays for its shopper.
    for (const CartLine &p : paid) {
        for (qsizetype i = 0; i < m_cart.size(); ++i) {
            if (m_cart[i].sku.id != p.sku.id)
                continue;
            // Paying for 2 with 3 now in the cart leaves 1; with 2 or fewer left the line goes.
            // The break after it matters, since removeAt shifts the lines behind it.
            if (m_cart[i].qty <= p.qty)
                m_cart.removeAt(i);
            else
                m_cart[i].qty -= p.qty;
            break;
        }
    }
    // The sale is over: the next shopper is nobody we know.
    m_customer.reset();
    emit customerChanged();
    m_selected.reset();
    emit panelChanged();
    // Called after the customer is cleared, so the snapshot sent to the counter holds only what
    // remains, with no customer.
    cartEdited();
    auto thanking = m_shell.dialogs().ask(CatalogueNoticeDialogState::request(
        t(QStringLiteral("Cảm ơn quý khách!")), t(QStringLiteral("Thanh toán thành công. Hẹn gặp lại quý khách.")),
        t(QStringLiteral("Đóng")), true));
    co_await thanking;
    // Emitted only after the thanks is dismissed, and only if the screen still exists by then.
    if (self)
        emit checkoutFinished();
}
