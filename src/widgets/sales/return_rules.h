#pragma once
// The rules of a return from one paid retail bill, apart from its dialog: which lines can still be
// returned after earlier returns, the refund total, and the body posted to the server.
#include "utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <stdexcept>

struct ReturnLine {
    QString orderItemId;
    QString name;
    int sold = 0;
    int returned = 0;
    qint64 unitPrice = 0; // whole đồng
    bool hasStockItem = false;
    int quantity = 0;                        // to return now
    QString disposition = QStringLiteral("restock"); // "restock" or "damaged"
    int returnable() const { return sold - returned; }
    bool operator==(const ReturnLine &) const = default;
};

// A bill line or an earlier return whose quantity or price is there but is not a number.
class ReturnDataError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace ReturnRules {
// The bill's lines that still have at least one unit to return, in the bill's order: each line's
// `qty` less what the earlier returns (each a map whose `items` list holds `order_item_id` and `qty`)
// took back. Throws ReturnDataError on a `qty` or `unit_price` that is present but not a number.
QList<ReturnLine> returnableLines(const Json &billLines, const Json &earlierReturns);
// Quantity to return × unit price over every line.
qint64 refundTotal(const QList<ReturnLine> &lines);
// 1.234.567đ, 0đ, -5.000đ.
QString money(qint64 amount);
// {order_item_id, qty, disposition} of every line with a quantity to return, in list order.
Json items(const QList<ReturnLine> &lines);
// The posted body, keys in this order: items, reason (trimmed), refund_method, security_pin and
// approval_token when not empty, idempotency_key.
Json body(const Json &items, const QString &reason, const QString &refundMethod, const QString &securityPin,
          const QString &approvalToken, const QString &idempotencyKey);
// A refusal that a manager's approval can lift.
bool needsApproval(const QString &failure);
// A failure's text as shown: its first "Exception: " removed.
QString failureText(QString text);
// The refund methods as the server takes them: "original", "cash", "bank", "card".
const QStringList &refundMethodValues();
// {value, label} of each, labels in the current language.
QVariantList refundMethods();
// A key unique to one dialog, sent with every attempt it makes.
QString newIdempotencyKey();
} // namespace ReturnRules
