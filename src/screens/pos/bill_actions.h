#pragma once
// The bill's own actions behind the bill pane's buttons: send the waiting lines to the kitchen,
// print the pre-bill, the order discount, the promotion of the bill and of one line, the customer
// (whose perk sets the discount), and opening the checkout with what happens after it.
//
// None of them checks a permission. Each reports a failure in one toast; nothing is applied or shown
// once the screen has closed.
#include "providers/pos_provider.h"
#include "screens/checkout/checkout_args.h"
#include "ui/request_slot.h"
#include "utils/json.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ApiService;
class AppShell;
class PosScreenState;

class BillActions : public QObject
{
    Q_OBJECT
public:
    // Shows the checkout dialog; gives its result map when the bill was paid, nothing when the
    // cashier left it.
    using CheckoutShower = std::function<QCoro::Task<std::optional<Json>>(CheckoutArgs args)>;

    BillActions(PosScreenState &screen, PosProvider &pos, ApiService &api, AppShell &shell,
                QObject *parent = nullptr);
    ~BillActions() override;

    // Replaces how the checkout dialog is shown (tests script its answer); by default the shared
    // checkout dialog.
    void setCheckoutShower(CheckoutShower shower) { m_showCheckout = std::move(shower); }

    // The bill pane's action names: "sendKitchen", "printPrebill", "setDiscount", "pickOrderVoucher",
    // "pickCustomer", "openCheckout". False for a name that is not one of them.
    bool run(const QString &action);

    // ---- The flows, awaitable for tests
    QCoro::Task<> sendKitchen();
    QCoro::Task<> printPrebill();
    QCoro::Task<> setDiscount();
    QCoro::Task<> pickOrderVoucher();
    QCoro::Task<> pickLineVoucher(CartItemPtr line);
    QCoro::Task<> pickCustomer();
    QCoro::Task<> openCheckout();
    // The checkout of the open bill, without the opening checks (also the split-off order's): the
    // order is read again and priced for what it holds now. Fails when a chosen promotion cannot be
    // priced, or when the discount preview's breakdown holds a value that is not a number.
    QCoro::Task<std::optional<Json>> showCheckout();
    QCoro::Task<> afterCheckout(std::optional<Json> result);

    // The checkout dialog's arguments for the open bill (the lines stay on the server order).
    CheckoutArgs checkoutArgs() const;

    // ---- Rules
    // The typed discount: dots removed, read as a number (0 when it cannot be), kept within 0..subtotal.
    static double parseDiscount(const QString &text, double subtotal);
    // A customer's perk on a subtotal: "free" the whole, "pct" a share of it, "amount" a sum, never
    // above the subtotal; 0 for anything else. Not rounded.
    static double customerDiscount(const Json &customer, double subtotal);
    // A number as it is; any other value's text read as a number; 0 when it cannot be read.
    static double num(const Json &value);

private:
    void toast(const QString &text, bool isError = false);
    bool open() const;
    QCoro::Task<std::optional<QString>> pickVoucher(QString title, QList<RetailVoucher> options,
                                                    std::optional<QString> current);
    QCoro::Task<std::optional<Json>> showCheckoutDialog(CheckoutArgs args);
    // Waits for the saves, gives the server the till's discount and promotions, reads the order back
    // (lines, discount, paid total) and prices it again when the preview no longer fits it.
    QCoro::Task<> readBillForCheckout();
    static QString unpricedPromotionText();

    PosScreenState &m_screen;
    PosProvider &m_pos;
    ApiService &m_api;
    AppShell &m_shell;
    CheckoutShower m_showCheckout;
    // The pre-bill's print: pressed again while the last one's outcome is unknown, it goes under the
    // same key and prints no second pre-bill.
    RequestKey m_prebillKey{QStringLiteral("prebill_")};
    RequestSlot m_lifetime;
    // Every flow holds a copy: false once the actions are gone.
    RequestSlot::Ticket m_alive;
};
