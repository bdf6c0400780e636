#pragma once
// The checkout's arithmetic and readers, apart from the dialog so that tests reach them directly.
#include "models/retail_models.h"
#include "utils/json.h"

#include <QList>
#include <QString>

#include <optional>

// One payment method of the store.
struct CheckoutPayMethod
{
    QString key;    // stored on payment lines ("cash", "bank" ...)
    QString label;  // the chip and the lines
    QString kind;   // "cash", "qr", "pos", "voucher", "wallet", "other" ...
    bool enabled = true;

    // "key" as text; "label" else the key; "kind" else "other"; "enabled" (retailB) when present, else true.
    static CheckoutPayMethod fromJson(const Json &json);
};

namespace CheckoutRules {

// The "payment" section of the operations configuration (a copy), or an empty object.
Json paymentConfig(const Json &operationsConfig);
// The enabled configured methods in their order, else cash, bank transfer, Visa and voucher; labels
// as methodDisplayLabel gives them.
QList<CheckoutPayMethod> methods(const Json &operationsConfig);
// The name shown for a method: the app's own, translated, for the codes it knows (cash, transfer,
// QR, card, Visa, voucher) outside Vietnamese, where the store's names are written; else `serverLabel`.
QString methodDisplayLabel(const QString &key, const QString &serverLabel);
// A QR method: kind "qr" or "wallet", or one of the bank and wallet keys.
bool isQrMethod(const CheckoutPayMethod &method);
// The icon name of a method key (banknote, QR code, card, ticket, or a plain circle).
QString methodIcon(const QString &key);
// "POS-" + the bill text without blanks for the card methods; "" for every other method.
QString defaultReference(const QString &methodKey, const QString &billText);

// A number typed into the amount or adjustment input: trimmed, "," as the decimal point; 0 otherwise.
double typedAmount(const QString &text);
// Rounded to a whole đồng, halves away from zero.
double roundDong(double amount);
// A whole amount as plain digits ("80000").
QString plainDigits(double amount);

// The amounts of the dialog from its inputs and lines.
struct Amounts
{
    double adjustment = 0;  // the adjustment input, limited to 0 .. total + manual discount
    double payable = 0;     // total - adjustment, not below 0
    double paid = 0;        // sum of the lines
    double remain = 0;      // payable - paid, not below 0
    double change = 0;      // paid - payable, not below 0
    double pending = 0;     // the amount input when above 0, else remain when above 0, else payable
    double vatPayable = 0;  // the VAT share of payable, rounded

    static Amounts of(double total, double manualDiscount, double vatAmount, const QString &adjustmentText,
                      const QString &amountText, const QList<PaymentLine> &lines);
};

// Whether a paid bill's receipt is to be forced out: not for a replay of an earlier submission, nor
// for a partial payment ("fully_settled" false; a missing key counts as settled).
bool wantsForcedPrint(const Json &reply);

// A typed amount of the discount and price dialogs: trimmed, every ".", "," and blank removed (they
// are thousands separators there), then read as a number; none when nothing readable is left.
std::optional<double> parseGroupedDigits(const QString &text);

} // namespace CheckoutRules

// Switching methods with one line of the old method covering the amount due replaces it by one line of
// the new method for exactly the amount due (empty reference); every other case keeps a copy.
QList<PaymentLine> paymentLinesAfterMethodSelection(const QList<PaymentLine> &lines, const QString &newMethodKey,
                                                    double amountDue, const QString &oldMethodKey);
