#pragma once
// Request keys of payments whose outcome is not known, kept with their bill (an order, a retail order
// session, a sale tab's cart) for the whole run, so that a new checkout of the same bill repeats the key
// and the server recognises a payment it already recorded, instead of recording it a second time.
#include "checkout_args.h"
#include "services/save_guard.h"

#include <QString>

#include <optional>

namespace CheckoutPendingKeys {

// The bill a checkout pays: "order:<id>", "session:<id>", "cart:<slot>"; "" when it names none.
QString billOf(const CheckoutArgs &args);
// The key kept for that bill, if an earlier attempt's outcome is still unknown, and what the bill had
// paid before that attempt.
struct Held {
    RequestKey key;
    double paidBefore = 0;
    Json body; // the payment as it was sent, key included: repeated as it stands to settle it
};
std::optional<Held> keyFor(const QString &bill);
// An attempt with this key (in doubt) may have been recorded.
void hold(const QString &bill, const RequestKey &key, double paidBefore, const Json &body);
// The outcome with this key is known (paid, or refused by the server).
void release(const QString &bill, const QString &key);
// This till pays the order, paid it, or does not know yet: its "payment:done" is the till's own.
bool ownsOrder(const QString &orderId);
void markInFlight(const QString &orderId, bool inFlight);
void markPaidHere(const QString &orderId);
void clearAll();

} // namespace CheckoutPendingKeys
