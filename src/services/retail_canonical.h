#pragma once
// A retail order held by the server: the payloads of the commands that change it, and its snapshot
// turned into display rows and totals. The server prices the order; nothing here recomputes a price.
#include "utils/json.h"

#include <QList>
#include <QString>

#include <optional>

struct CanonicalLine
{
    std::optional<QString> lineId;  // none: the line cannot be changed or removed
    QString skuId;
    QString name;
    QString unit;
    qint64 qty = 0;
    double unitPrice = 0;
    double lineTotal = 0;
    std::optional<QString> lotId;
    std::optional<double> priceOverride;
    QString promoLabel;
    double promoAmount = 0;

    bool hasPromo() const { return promoAmount > 0 || !promoLabel.isEmpty(); }
};

struct CanonicalRender
{
    QList<CanonicalLine> lines;
    double subtotal = 0;
    double discount = 0;
    double lineDiscount = 0;
    double orderDiscount = 0;
    double total = 0;

    bool isEmpty() const { return lines.isEmpty(); }
    // Units, not lines.
    qint64 itemCount() const;
};

namespace RetailCanonical {

// Readers of the order's snapshot and replies.
// A number as it is, else its text parsed as a number, else `fallback`.
double num(const Json &value, double fallback = 0);
// A number truncated, else its text parsed as a whole number, else `fallback`.
qint64 whole(const Json &value, qint64 fallback = 0);
// "" for null, else the value's text.
QString str(const Json &value);
// The promo's "label" trimmed, else its "name" trimmed; "" without a promo object.
QString promoLabel(const Json &promo);

CanonicalLine line(const Json &object);
// Lines from "priced_lines" (entries that are not objects are skipped), totals from "pricing".
CanonicalRender render(const Json &snapshot);

// Command payloads (the command's name travels beside them).
Json addLinePayload(const QString &skuId, const std::optional<QString> &lotId);
Json changeQtyPayload(const QString &lineId, qint64 qty);
Json removeLinePayload(const QString &lineId);
Json setNotePayload(const QString &note);
Json setManualDiscountPayload(double amount);
Json applyPromotionPayload(const QString &voucherId);
Json removePromotionPayload();
// The customer's checkout map, or null for a walk-in sale.
Json setCustomerPayload(const std::optional<Json> &checkoutCustomer);

} // namespace RetailCanonical
