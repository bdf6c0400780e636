/*
 * Chooses what the guest sees among the payment view, the retail cart, the table bill and the idle
 * screen, and publishes it through setData(). Three flags arbitrate: while a payment is shown, a
 * retail cart is active or mirroring is suspended, onPos() leaves the display alone. Till changes
 * arrive through onPos() and payment events through _onSocket(), while loadConfig() fetches the
 * playlist separately. After dispose(), setData() changes nothing and emits nothing.
 */
#include "providers/customer_display_controller.h"

#include "providers/pos_provider.h"
#include "providers/pos_totals.h"
#include "services/api/settings_api.h"
#include "services/api_service.h"
#include "services/client_log.h"
#include "services/socket_service.h"
#include "utils/json_read.h"

#include <algorithm>
#include <cmath>

CustomerDisplayController::CustomerDisplayController(ApiService *api, QObject *parent, SocketService *socket)
    : QObject(parent), m_api(api), m_socket(socket ? socket : &SocketService::instance())
{
    // The listener captures this guarded pointer rather than `this`, so a call that comes after
    // destruction finds null and does nothing.
    QPointer<CustomerDisplayController> self(this);
    // App-wide: the controller lives for the whole run, across sign-outs.
    m_listener = m_socket->addListener(
        [self](const QString &event, const Json &payload) {
            if (self)
                self->_onSocket(event, payload);
        },
        SocketService::ListenerScope::App);
}

CustomerDisplayController::~CustomerDisplayController()
{
    // After dispose() the listener id is empty, so it is not removed twice; the socket pointer is
    // null if the service was destroyed first.
    if (m_socket && m_listener)
        m_socket->removeListener(*m_listener);
}

void CustomerDisplayController::dispose()
{
    if (m_posConnection)
        disconnect(m_posConnection);
    m_pos = nullptr;
    if (m_socket && m_listener)
        m_socket->removeListener(*m_listener);
    m_listener.reset();
    m_disposed = true;
}

void CustomerDisplayController::setData(CustomerDisplayData data)
{
    // Every content change passes through here, so this one test silences all views after
    // dispose().
    if (m_disposed)
        return;
    m_data = std::move(data);
    emit changed();
}

// Joins the modifier names and then the note into one text: "Large", "Less ice" and the note "no
// straw" read "Large · Less ice · no straw". Blank names and a blank note are left out, so no
// separator stands alone.
CustomerLine CustomerDisplayController::lineOf(const CartItem &item)
{
    QStringList parts;
    for (const Modifier &mod : item.mods) {
        if (!mod.name.trimmed().isEmpty())
            parts.append(mod.name);
    }
    if (!item.note.trimmed().isEmpty())
        parts.append(item.note);
    CustomerLine line;
    line.name = item.menuItem.name;
    line.options = parts.join(QStringLiteral(" · "));
    line.qty = item.qty;
    // The dish's own price; the total carries the options and a set price.
    line.unitPrice = item.menuItem.price;
    line.lineTotal = item.unitPrice() * item.qty;
    return line;
}

void CustomerDisplayController::attach(PosProvider *pos)
{
    if (m_disposed || m_pos == pos)
        return;
    if (m_posConnection)
        disconnect(m_posConnection);
    m_pos = pos;
    // The old provider's shift must not be compared with the new one's: moving from an open till
    // to a closed one would otherwise count as a shift closing and suspend the display.
    m_shiftOpen.reset();
    // A null provider just detaches: onPos() then finds nothing to mirror and the content stays as
    // it was.
    if (pos)
        m_posConnection = connect(pos, &PosProvider::changed, this, &CustomerDisplayController::onPos);
    onPos();
}

void CustomerDisplayController::onPos()
{
    // A shift that closes leaves no bill for the guest to read; the next one that opens brings the
    // till's bill back.
    if (m_pos && m_pos->shiftState()) {
        const bool open = m_pos->currentShift().has_value();
        // The first reading after attach() has no earlier value, so it is recorded without
        // counting as an opening or closing; the two branches below act on a change between known
        // states.
        const std::optional<bool> before = m_shiftOpen;
        m_shiftOpen = open;
        // A closing shift also ends a payment view or a retail cart, because showIdle() clears
        // both.
        if (before && *before && !open) {
            showIdle();
            return;
        }
        if (before && !*before && open && m_suspended) {
            resumeSalesMirror();
            return;
        }
    }
    // A payment, a retail cart or a suspension takes precedence, so till changes are not drawn
    // over it.
    if (!m_paymentShown && !m_retailActive && !m_suspended)
        rebuildFromPos();
}

void CustomerDisplayController::sessionEnded()
{
    // Nobody at the till: the last table's bill and QR leave the guest's screen.
    showIdle();
}

void CustomerDisplayController::rebuildFromPos()
{
    // Tested again here because resume() and clearRetailMirror() call this without looking at the
    // suspension.
    if (m_suspended || !m_pos)
        return;
    const QList<CartItemPtr> cart = m_pos->cart();
    if (cart.isEmpty()) {
        setData(CustomerDisplayData::idle());
        return;
    }
    CustomerDisplayData data;
    data.mode = CustomerDisplayMode::Order;
    QList<VatLine> vatLines;
    for (const CartItemPtr &item : cart) {
        data.items.append(lineOf(*item));
        vatLines.append(VatLine{item->unitPrice() * item->qty, item->menuItem.vatRate});
    }
    // The till's own figures: the bill as the server priced it (promotions, vouchers) and what was
    // paid on it already, so the guest reads what the cashier asks.
    const double billTotal = std::max(0.0, m_pos->displayTotal());
    const double paid = std::max(0.0, m_pos->paidTotal());
    data.subtotal = m_pos->cartSubtotal();
    data.discount = m_pos->displayDiscount();
    // The tax is worked out from the whole bill, before what was already paid is taken off.
    data.tax = containedVat(vatLines, data.subtotal, billTotal);
    // A bill of 100000 with 30000 paid shows 30000 paid and 70000 due. With 120000 paid it shows
    // 100000 and 0, so the amounts never exceed the bill or go negative.
    data.paidBefore = std::min(paid, billTotal);
    data.total = std::max(0.0, billTotal - paid);
    data.discountLabel = QStringLiteral("Giảm giá");
    setData(std::move(data));
}

void CustomerDisplayController::showRetailCart(const QList<CustomerLine> &items, double subtotal, double discount,
                                               const QString &discountLabel, double tax, double total)
{
    // A cart that arrives now is not remembered either: resume() brings back the one stored before
    // the payment.
    if (m_paymentShown || m_suspended)
        return;
    // An empty cart clears the flag, so the next till change can draw the table bill again.
    m_retailActive = !items.isEmpty();
    CustomerDisplayData data;
    if (!items.isEmpty()) {
        data.mode = CustomerDisplayMode::Order;
        data.items = items;
        data.subtotal = subtotal;
        data.discount = discount;
        data.discountLabel = discountLabel;
        data.tax = tax;
        data.total = total;
    }
    // Copied before the move below, so that resume() can restore the cart after a payment.
    m_retailData = data;
    setData(std::move(data));
}

void CustomerDisplayController::clearRetailMirror()
{
    m_retailActive = false;
    m_retailData.reset();
    // During a payment the QR stays; with the retail copy gone, resume() will then go to the table
    // bill.
    if (!m_paymentShown)
        rebuildFromPos();
}

void CustomerDisplayController::showPayment(const QString &paymentMethod, const QString &qrData,
                                            const QString &qrImageUrl, double subtotal, double tax, double total,
                                            const std::optional<QString> &orderId)
{
    m_paymentShown = true;
    // An empty id counts as unknown; kept as it is, it would make _onSocket() wait for an event
    // whose order id is empty.
    m_paymentOrderId = orderId && !orderId->isEmpty() ? orderId : std::nullopt;
    CustomerDisplayData data;
    data.mode = CustomerDisplayMode::Payment;
    data.subtotal = subtotal;
    data.tax = tax;
    data.total = total;
    data.paymentMethod = paymentMethod;
    data.qrData = qrData;
    data.qrImageUrl = qrImageUrl;
    setData(std::move(data));
}

void CustomerDisplayController::markPaid()
{
    CustomerDisplayData data;
    data.mode = CustomerDisplayMode::Payment;
    data.paid = true;
    // The total is read from the current content before setData() replaces it; the QR and the
    // other amounts are dropped.
    data.total = m_data.total;
    setData(std::move(data));
}

void CustomerDisplayController::_onSocket(const QString &event, const Json &payload)
{
    // Testing the paid flag makes a repeated event harmless: the banner is not published a second
    // time.
    if (m_disposed || event != u"payment:done" || !m_paymentShown || m_data.paid)
        return;
    // Another order of the branch paid is not this guest's bill: with the order known, only its own
    // event counts.
    if (m_paymentOrderId && textOf(payload, "order_id") != *m_paymentOrderId)
        return;
    markPaid();
}

void CustomerDisplayController::resume()
{
    m_paymentShown = false;
    m_paymentOrderId.reset();
    // The retail cart wins over the table bill when both exist, as it does in onPos().
    if (m_retailActive && m_retailData)
        setData(*m_retailData);
    else
        rebuildFromPos();
}

void CustomerDisplayController::showIdle()
{
    m_paymentShown = false;
    m_paymentOrderId.reset();
    // Stays set until resumeSalesMirror(); meanwhile both showRetailCart() and onPos() are
    // ignored. The retail copy is dropped too, so the till must send its cart again.
    m_suspended = true;
    m_retailActive = false;
    m_retailData.reset();
    setData(CustomerDisplayData::idle());
}

void CustomerDisplayController::resumeSalesMirror()
{
    // Without this return, a call while nothing is suspended would draw the table bill over a
    // payment or a retail cart.
    if (!m_suspended)
        return;
    m_suspended = false;
    rebuildFromPos();
}

QCoro::Task<> CustomerDisplayController::loadConfig()
{
    QPointer<CustomerDisplayController> self(this);
    if (!m_api)
        co_return;
    try {
        const Json reply = co_await m_api->settings().getCustomerDisplaySettings();
        // The controller may be destroyed or disposed during the wait, so `self` is tested before
        // any member is touched.
        if (!self || m_disposed || !m_api)
            co_return;
        CustomerAdConfig ads;
        if (const Json &images = at(reply, "images"); images.is_array()) {
            for (const Json &image : images) {
                QString text = jsonValueText(image);
                // A path such as "/img/a.png" is relative to the server and gets its base address
                // in front; other texts are kept as they are.
                if (text.startsWith(QLatin1Char('/')))
                    text.prepend(m_api->baseUrl());
                if (!text.isEmpty())
                    ads.images.append(text);
            }
        }
        ads.secondsPerImage = CustomerDisplayRead::whole(reply, "secondsPerImage", CustomerAdConfig::kDefaultSecondsPerImage);
        // The playlist is replaced in one step after the whole reply has been read, so a failure
        // halfway leaves the old one complete. A reply without an image array gives an empty list.
        m_ads = ads;
        emit changed();
    } catch (...) {
        // The playlist stays as it was; loading it never fails the caller.
        ClientLog::reportIgnored(std::current_exception(), QStringLiteral("customer display settings"));
    }
}
