/*
 * Keeps three tables for the whole run: payments in doubt by bill, the number of running payments
 * per order, and the orders paid at this till. They outlive the dialogs, so a checkout opened
 * again finds the earlier key. The tables have no lock, so callers stay on one thread.
 */
#include "checkout_pending_keys.h"

#include <QHash>
#include <QSet>

namespace {

QHash<QString, CheckoutPendingKeys::Held> &checkoutHeldKeys()
{
    static QHash<QString, CheckoutPendingKeys::Held> keys;
    return keys;
}

QHash<QString, int> &checkoutOrdersInFlight()
{
    static QHash<QString, int> orders;
    return orders;
}

QSet<QString> &checkoutPaidHere()
{
    static QSet<QString> orders;
    return orders;
}

} // namespace

namespace CheckoutPendingKeys {

// The first match wins: order id " 42 " with cart slot 3 gives "order:42".
QString billOf(const CheckoutArgs &args)
{
    if (args.existingOrder())
        return QStringLiteral("order:") + args.orderId->trimmed();
    if (args.mdOrderId && !args.mdOrderId->trimmed().isEmpty())
        return QStringLiteral("session:") + args.mdOrderId->trimmed();
    if (args.cartSlot)
        return QStringLiteral("cart:") + QString::number(*args.cartSlot);
    return {};
}

std::optional<Held> keyFor(const QString &bill)
{
    const auto it = checkoutHeldKeys().constFind(bill);
    if (bill.isEmpty() || it == checkoutHeldKeys().constEnd())
        return std::nullopt;
    return *it;
}

// Inserting replaces what the bill held before; a key that is not in doubt is ignored.
void hold(const QString &bill, const RequestKey &key, double paidBefore, const Json &body)
{
    if (!bill.isEmpty() && !key.current().isEmpty() && key.inDoubt())
        checkoutHeldKeys().insert(bill, Held{key, paidBefore, body});
}

// The key is compared so that a late outcome of an older attempt cannot drop a newer one.
void release(const QString &bill, const QString &key)
{
    const auto it = checkoutHeldKeys().find(bill);
    if (it != checkoutHeldKeys().end() && it->key.current() == key)
        checkoutHeldKeys().erase(it);
}

bool ownsOrder(const QString &orderId)
{
    return !orderId.isEmpty()
           && (checkoutOrdersInFlight().value(orderId) > 0 || checkoutPaidHere().contains(orderId)
               || checkoutHeldKeys().contains(QStringLiteral("order:") + orderId));
}

void markPaidHere(const QString &orderId)
{
    if (!orderId.isEmpty())
        checkoutPaidHere().insert(orderId);
}

// Counts overlapping payments: two starts give 2, one end leaves 1, the next removes the entry, so
// a count never goes below zero.
void markInFlight(const QString &orderId, bool inFlight)
{
    if (orderId.isEmpty())
        return;
    auto &orders = checkoutOrdersInFlight();
    const int count = orders.value(orderId) + (inFlight ? 1 : -1);
    if (count > 0)
        orders.insert(orderId, count);
    else
        orders.remove(orderId);
}

void clearAll()
{
    checkoutHeldKeys().clear();
    checkoutOrdersInFlight().clear();
    checkoutPaidHere().clear();
}

} // namespace CheckoutPendingKeys
