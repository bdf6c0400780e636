#pragma once
// How the sales history reads a sold bill: tolerant readers of the history rows and receipts (a
// missing or mistyped key shows as empty, 0 or "-", never as a failure), the labels of methods,
// channels, statuses and places, the receipt card's content, and the plain text the copy action
// puts on the clipboard.
#include "utils/json.h"
#include "utils/json_read.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class SalesHistoryRules
{
public:
    // ---- Readers

    // The value's text form; "" for null or absent.
    static QString s(const Json &value);
    // A number as it is; anything else parsed from its text as a whole or decimal number; 0 otherwise.
    static double n(const Json &value);
    // The map elements of a list (others dropped); anything else gives an empty list.
    static QList<Json> list(const Json &value);
    // A copy of a map; anything else gives an empty map.
    static Json map(const Json &value);
    // "dd/MM/yyyy HH:mm" in store time, "-" when the value is no date-time.
    static QString date(const Json &value);
    // `paid_at`, or `created_at` when that is empty.
    static QString dateOf(const Json &bill);

    // ---- Labels

    // The label of a payment method key; an unknown key shows itself.
    static QString methodLabel(const QString &method);
    // The labels of the `method`s of a list, empty ones dropped, joined with ", ".
    static QString paymentMethods(const Json &value);
    // The channel filter's choices, in order: {key, label}.
    static QVariantList channels();
    static QString statusLabel(const QString &status);
    static bool isVoid(const Json &receipt) { return s(at(receipt, "status")) == QLatin1String("void"); }
    static QString placeLabel(const Json &receipt);
    // The upper-cased return status ("NONE", "PARTIAL", "FULL" or "" when absent).
    static QString returnStatus(const Json &bill);

    // ---- History rows

    // "#" and the number (the id when the number is empty).
    static QString rowNumber(const Json &row);
    // "<n> món · <methods>", ")-" in place of no methods.
    static QString rowItemsLine(const Json &row);
    // The row's badges in order: {text, tone} with tone "red", "amber", "slate" or "teal".
    static QVariantList rowBadges(const Json &row);

    // ---- Receipt lines

    // The quantity: a number as it is, else parsed from its text, else 0.
    static double qty(const Json &line);
    static QString qtyText(const Json &line);
    // `line_total` when it is a number, else quantity x unit price.
    static double lineAmount(const Json &line);
    // "01", "02" ... "10", "100".
    static QString lineNumber(int index);
    static QString modsText(const Json &line);
    static QString promoText(const Json &line);

    // ---- Receipt

    // The card's content, display-ready: seller, meta tiles, lines, totals, invoice and footer.
    static QVariantMap card(const Json &receipt);
    // The plain text for the clipboard.
    static QString receiptText(const Json &receipt);

    // A refund's idempotency key: "rf_", the microseconds given, "_" and a random number.
    static QString refundKey(qint64 micros);
    // A failure's message without a leading "Exception: ".
    static QString withoutExceptionPrefix(const QString &message);
    // True for an address the lookup may open: http or https with a host.
    static bool isWebAddress(const QString &address);
};
