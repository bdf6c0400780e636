#pragma once
// What the callers of the checkout dialog hand it (table service, a retail sale tab, a retail order
// session) and the shared objects it works with. The dialog prices nothing itself: every amount but
// the bill adjustment comes from the caller, and the server settles the final figures.
#include "models/retail_models.h"
#include "utils/debouncer.h"
#include "utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AppNotifier;
class AppShell;
class ConnectivityStatus;
class CustomerDisplayController;
class ReceiptPrintTracker;
class SocketService;

struct CheckoutArgs
{
    // Retail cart lines to sell (copies); empty when an existing order is paid.
    QList<CartLine> lines;
    // First word of the header: "Checkout" from table service and a sale tab, "Retail" from an order session.
    QString title = QStringLiteral("Checkout");
    std::optional<RetailCustomer> customer;
    // The customer-perk discount; shown only, not deducted from `total`.
    double customerPerk = 0;
    // The bill's name: the bill number (else the order id, else "POS"), "RT" + two-digit slot, a session label.
    QString billLabel;
    // The manual discount chosen on the bill; it pre-fills the bill adjustment, which the dialog deducts
    // from `total`.
    double manualDiscount = 0;
    // The store's operations configuration; only its "payment" section is read.
    Json operationsConfig = Json::object();
    // Shown only, not deducted from `total`.
    double voucherDiscount = 0;
    double productPromos = 0;
    double subtotal = 0;
    // The amount due BEFORE the dialog's bill adjustment. The adjustment starts at `manualDiscount` and is
    // taken off this amount, so a total that already has the manual discount taken off (table service's
    // displayed total) must come back up by it first: see totalBeforeManualDiscount().
    double total = 0;
    // What earlier payments already settled of an existing order (a partial payment): shown only, as it
    // is already off `total`, which is then what is left to collect.
    double paidBefore = 0;
    // The whole-bill voucher: its id is sent, its name labels the voucher row.
    std::optional<RetailVoucher> orderVoucher;

    // Sale-tab slot and shared cart version of a retail cart ("cart_slot", "cart_version").
    std::optional<qint64> cartSlot;
    std::optional<qint64> cartVersion;
    QString initialNote;
    // The number in the header; none: the number of `lines`.
    std::optional<qint64> itemCount;
    // Saved line id -> voucher id of the existing order ("line_vouchers"), in order.
    Json lineVouchers = Json::object();
    // A server-side retail order session ("device_id", "order_id" of the retail checkout).
    std::optional<QString> mdDeviceId;
    std::optional<QString> mdOrderId;
    // The existing order to pay (table service).
    std::optional<QString> orderId;
    // The manager PIN already given for this cart ("security_pin" of the retail checkout and the draft).
    std::optional<QString> securityPin;
    // Ids of the combos applied to the bill ("selected_combos").
    QStringList selectedCombos;
    // VAT included in `total`.
    double vatAmount = 0;

    // True when `orderId` is given and not blank.
    bool existingOrder() const;

    // The `total` to pass for a bill whose own total already has `manualDiscount` taken off, so that the
    // adjustment pre-filled with that discount does not take it a second time.
    static double totalBeforeManualDiscount(double netTotal, double manualDiscount);
};

// The shared objects the dialog uses besides the server client and the shell; each may be missing
// (state tests, the display role): the dialog then does without that part.
struct CheckoutServices
{
    // Error notices (print failure) and the dialog's toasts; none: the shell's messenger.
    AppNotifier *notifier = nullptr;
    // Follows the receipt job of the paid bill with a banner; none: no banner.
    ReceiptPrintTracker *printTracker = nullptr;
    // The customer display's payment view; none: nothing mirrored.
    CustomerDisplayController *display = nullptr;
    // "payment:done" for the bill closes the dialog; none: only the poll does.
    SocketService *socket = nullptr;
    // Whether writes are allowed; none: the application's connectivity.
    const ConnectivityStatus *connectivity = nullptr;
    // One-shot timers of the manual-confirmation offer (25 s) and the payment poll (3 s); empty: Qt timers.
    Debouncer::TimerFactory timers;
    // Microseconds since the epoch, for the dialog's request key; empty: the system clock.
    std::function<qint64()> clockMicros;

    // The main window's objects, taken from the shell's session when it has one, and the real-time
    // connection of the application.
    static CheckoutServices of(AppShell &shell);
};
