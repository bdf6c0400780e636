/*
 * Works out what can still be returned from one bill and builds the JSON that asks for it.
 * returnableLines subtracts earlier returns from the bill and yields lines whose quantity is 0
 * until a caller sets it; refundTotal and items then read that quantity, and body wraps the result
 * of items with the reason, refund method and keys. needsApproval and failureText both work on the
 * text of a failure. The functions keep no state between calls apart from one constant list of
 * refund methods.
 */
#include "return_rules.h"

#include "l10n.h"
#include "utils/json_read.h"

#include <QHash>
#include <QUuid>
#include <QVariantMap>

namespace {

// A quantity or price: a number truncated to a whole; 0 when absent; not a number is bad data.
qint64 returnWholeOf(const Json &object, const char *key)
{
    const Json &value = at(object, key);
    if (value.is_null())
        return 0;
    const auto n = JsonNumber::fromJson(value);
    if (!n)
        throw ReturnDataError(std::string("\"") + key + "\" is not a number");
    return n->toInt();
}

QString returnIdOf(const Json &object) { return jsonValueText(at(object, "order_item_id")); }

} // namespace

namespace ReturnRules {

QList<ReturnLine> returnableLines(const Json &billLines, const Json &earlierReturns)
{
    // Units taken back so far, summed per order_item_id over every earlier return, so two returns
    // of 1 count as 2. An item whose id comes out empty is added under an empty key that no bill
    // line looks up.
    QHash<QString, qint64> returned;
    if (earlierReturns.is_array()) {
        for (const Json &record : earlierReturns) {
            if (!record.is_object())
                continue;
            const Json &items = at(record, "items");
            if (!items.is_array())
                continue;
            for (const Json &item : items) {
                if (item.is_object())
                    returned[returnIdOf(item)] += returnWholeOf(item, "qty");
            }
        }
    }
    QList<ReturnLine> out;
    if (!billLines.is_array())
        return out;
    for (const Json &bill : billLines) {
        if (!bill.is_object())
            continue;
        const QString id = returnIdOf(bill);
        if (id.isEmpty())
            continue;
        const qint64 sold = returnWholeOf(bill, "qty");
        const qint64 back = returned.value(id, 0);
        // Read before the line can be dropped, so a malformed price throws even when nothing of
        // that line is left to return.
        const qint64 unitPrice = returnWholeOf(bill, "unit_price");
        // Drops lines fully returned, returned beyond what was sold, or without a qty: 3 sold and
        // 2 back stays, 3 and 3 goes.
        if (sold - back < 1)
            continue;
        ReturnLine line;
        line.orderItemId = id;
        line.name = jsonValueText(at(bill, "name"));
        line.sold = int(sold);
        line.returned = int(back);
        line.unitPrice = unitPrice;
        line.hasStockItem = !jsonValueText(at(bill, "sku_id")).isEmpty();
        out.append(line);
    }
    return out;
}

qint64 refundTotal(const QList<ReturnLine> &lines)
{
    qint64 total = 0;
    for (const ReturnLine &line : lines)
        total += qint64(line.quantity) * line.unitPrice;
    return total;
}

QString money(qint64 amount)
{
    // The sign is taken off so that it is not counted as a digit, and put back in front at the
    // end.
    const QString digits = QString::number(amount < 0 ? -amount : amount);
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A dot goes in where the digits left are a multiple of three: 1234567 gets one at i = 1
        // (6 left) and i = 4 (3 left). Without i > 0, 123 would start with a dot.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped.append(u'.');
        grouped.append(digits.at(i));
    }
    return (amount < 0 ? QStringLiteral("-") : QString()) + grouped + u'đ';
}

Json items(const QList<ReturnLine> &lines)
{
    Json out = Json::array();
    for (const ReturnLine &line : lines) {
        if (line.quantity <= 0)
            continue;
        Json item = Json::object();
        item["order_item_id"] = sstr(line.orderItemId);
        item["qty"] = line.quantity;
        item["disposition"] = sstr(line.disposition);
        out.push_back(item);
    }
    return out;
}

Json body(const Json &items, const QString &reason, const QString &refundMethod, const QString &securityPin,
          const QString &approvalToken, const QString &idempotencyKey)
{
    Json out = Json::object();
    out["items"] = items;
    out["reason"] = sstr(reason.trimmed());
    out["refund_method"] = sstr(refundMethod);
    if (!securityPin.isEmpty())
        out["security_pin"] = sstr(securityPin);
    if (!approvalToken.isEmpty())
        out["approval_token"] = sstr(approvalToken);
    out["idempotency_key"] = sstr(idempotencyKey);
    return out;
}

bool needsApproval(const QString &failure)
{
    // Matches the wording of the message, case included, so these phrases must change together
    // with the text they are looked for in.
    return failure.contains(QStringLiteral("uỷ quyền")) || failure.contains(QStringLiteral("Trả hàng, ho"));
}

QString failureText(QString text)
{
    const qsizetype found = text.indexOf(QLatin1String("Exception: "));
    // 11 is the length of "Exception: " with its space; text in front of it stays.
    if (found >= 0)
        text.remove(found, 11);
    return text;
}

const QStringList &refundMethodValues()
{
    static const QStringList values{QStringLiteral("original"), QStringLiteral("cash"), QStringLiteral("bank"),
                                    QStringLiteral("card")};
    return values;
}

QVariantList refundMethods()
{
    // Paired with refundMethodValues by index, so both lists must keep the same order and length.
    const QStringList labels{QStringLiteral("Theo phương thức gốc"), QStringLiteral("Tiền mặt"),
                             QStringLiteral("Chuyển khoản"), QStringLiteral("Thẻ")};
    QVariantList out;
    for (qsizetype i = 0; i < labels.size(); ++i)
        out.append(QVariantMap{{QStringLiteral("value"), refundMethodValues().at(i)},
                               {QStringLiteral("label"), t(labels.at(i))}});
    return out;
}

QString newIdempotencyKey()
{
    // Every call makes a new key, so a caller that repeats a request must keep the first one.
    return QStringLiteral("rt_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace ReturnRules
