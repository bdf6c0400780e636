/*
 * Turns the store's payment configuration and the dialog's raw inputs into methods, labels and
 * amounts, holding no state beyond constant lookup tables. Configured methods are read, filtered
 * and relabelled in one pass, with a built-in set when none is left. The amounts are recomputed as
 * a whole from the bill's figures, the two input texts and the payment lines, so no figure can lag
 * behind another. Unreadable input becomes 0 in the checkout's own inputs but "no value" in the
 * grouped-digits reader.
 */
#include "checkout_rules.h"

#include "l10n.h"
#include "utils/json_read.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// One list serves both isQrMethod() and methodIcon(), so a key added here changes the behaviour
// and the icon together. It is built on the first call.
const QStringList &checkoutQrKeys()
{
    static const QStringList keys{QStringLiteral("bank"), QStringLiteral("internet_banking"), QStringLiteral("qrcode"),
                                  QStringLiteral("qr"), QStringLiteral("momo"), QStringLiteral("zalopay")};
    return keys;
}

CheckoutPayMethod checkoutDefaultMethod(const char *key, const QString &label, const char *kind)
{
    CheckoutPayMethod m;
    m.key = QString::fromLatin1(key);
    m.label = label;
    m.kind = QString::fromLatin1(kind);
    return m;
}

} // namespace

CheckoutPayMethod CheckoutPayMethod::fromJson(const Json &json)
{
    CheckoutPayMethod m;
    m.key = retailS(at(json, "key"));
    m.label = retailS(at(json, "label"));
    // A method without a label shows its key, so a chip is blank only when both are missing.
    if (m.label.isEmpty())
        m.label = m.key;
    m.kind = retailS(at(json, "kind"));
    if (m.kind.isEmpty())
        m.kind = QStringLiteral("other");
    m.enabled = json.is_object() && json.contains("enabled") ? retailB(json.at("enabled")) : true;
    return m;
}

namespace CheckoutRules {

Json paymentConfig(const Json &operationsConfig)
{
    const Json &payment = at(operationsConfig, "payment");
    return payment.is_object() ? payment : Json::object();
}

QList<CheckoutPayMethod> methods(const Json &operationsConfig)
{
    QList<CheckoutPayMethod> out;
    // The copy needs a name: `listed` may refer into it and is used through the whole loop.
    const Json config = paymentConfig(operationsConfig);
    const Json &listed = at(config, "methods");
    if (listed.is_array()) {
        for (const Json &item : listed) {
            if (!item.is_object())
                continue;
            CheckoutPayMethod m = CheckoutPayMethod::fromJson(item);
            if (m.enabled)
                out.append(m);
        }
    }
    // This is also reached when the list exists but each entry is disabled or not an object, so
    // the cashier still has methods to choose from.
    if (out.isEmpty()) {
        out.append(checkoutDefaultMethod("cash", t(QStringLiteral("Tiền mặt")), "cash"));
        out.append(checkoutDefaultMethod("bank", t(QStringLiteral("Chuyển khoản")), "qr"));
        out.append(checkoutDefaultMethod("visa", QStringLiteral("Visa"), "pos"));
        out.append(checkoutDefaultMethod("voucher", QStringLiteral("Voucher"), "voucher"));
    }
    // The built-in labels pass through here too, so "visa" gets the same translated name whether
    // it was configured or defaulted.
    for (CheckoutPayMethod &m : out)
        m.label = methodDisplayLabel(m.key, m.label);
    return out;
}

QString methodDisplayLabel(const QString &key, const QString &serverLabel)
{
    // A store may rename its methods; in Vietnamese its names are read as they are.
    if (L10n::locale() == u"vi")
        return serverLabel;
    // The table holds the Vietnamese source texts and translates at lookup, not when it is built,
    // so a later change of language shows at the next call.
    static const QHash<QString, QString> known{
        {QStringLiteral("cash"), QStringLiteral("Tiền mặt")},
        {QStringLiteral("bank"), QStringLiteral("Chuyển khoản")},
        {QStringLiteral("bank_transfer"), QStringLiteral("Chuyển khoản")},
        {QStringLiteral("qr"), QStringLiteral("Chuyển khoản QR")},
        {QStringLiteral("qrcode"), QStringLiteral("Chuyển khoản QR")},
        {QStringLiteral("card"), QStringLiteral("Thẻ")},
        {QStringLiteral("pos_card"), QStringLiteral("Thẻ")},
        {QStringLiteral("visa"), QStringLiteral("Thẻ Visa/Master")},
        {QStringLiteral("voucher"), QStringLiteral("Phiếu quà tặng")},
    };
    const auto hit = known.constFind(key);
    return hit == known.constEnd() ? serverLabel : t(hit.value());
}

bool isQrMethod(const CheckoutPayMethod &method)
{
    // Kind and key are alternatives: a "momo" entry configured without a kind is read as "other"
    // and still counts by its key.
    return method.kind == u"qr" || method.kind == u"wallet" || checkoutQrKeys().contains(method.key);
}

QString methodIcon(const QString &key)
{
    if (key == u"cash")
        return QStringLiteral("banknote");
    if (checkoutQrKeys().contains(key))
        return QStringLiteral("qrcode");
    if (key == u"card" || key == u"visa" || key == u"pos_card")
        return QStringLiteral("card");
    if (key == u"voucher")
        return QStringLiteral("ticket");
    return QStringLiteral("circle");
}

QString defaultReference(const QString &methodKey, const QString &billText)
{
    if (methodKey != u"card" && methodKey != u"visa" && methodKey != u"pos_card")
        return {};
    QString compact = billText;
    // "HD 000123" becomes "POS-HD000123".
    compact.remove(QRegularExpression(QStringLiteral("\\s")));
    return QStringLiteral("POS-") + compact;
}

double typedAmount(const QString &text)
{
    // Digits and the Vietnamese separators only: "1e5" or "0x10" is no amount.
    static const QRegularExpression allowed(QStringLiteral("^[0-9.,\\s]*$"));
    const QString trimmed = text.trimmed();
    // An empty text passes the pattern, while a minus sign does not, so "-5" gives 0 rather than a
    // negative amount.
    if (!allowed.match(trimmed).hasMatch())
        return 0;
    return retailN(Json(sstr(trimmed))).toDouble();
}

double roundDong(double amount)
{
    return std::round(amount);
}

QString plainDigits(double amount)
{
    // The integer conversion keeps large amounts in plain digits; QString::number() on the double
    // would write 1000000 as "1e+06".
    return QString::number(qint64(roundDong(amount)));
}

Amounts Amounts::of(double total, double manualDiscount, double vatAmount, const QString &adjustmentText,
                    const QString &amountText, const QList<PaymentLine> &lines)
{
    Amounts a;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. With a manual discount the adjustment may exceed the total, so payable is limited
    // to 0 separately.
    a.adjustment = std::clamp(typedAmount(adjustmentText), 0.0, std::max(0.0, total + manualDiscount));
    a.payable = std::max(0.0, total - a.adjustment);
    for (const PaymentLine &line : lines)
        a.paid += line.amount;
    a.remain = std::max(0.0, a.payable - a.paid);
    a.change = std::max(0.0, a.paid - a.payable);
    const double typed = typedAmount(amountText);
    // With 400000 in total, an adjustment of 50000 and one line of 200000, payable is 350000 and
    // remain 150000, which is also pending while the input is empty. A VAT of 29630 shrinks in
    // proportion to 25926.
    a.pending = typed > 0 ? typed : a.remain > 0 ? a.remain : a.payable;
    a.vatPayable = total > 0 ? roundDong(vatAmount * a.payable / total) : 0;
    return a;
}

bool wantsForcedPrint(const Json &reply)
{
    const Json &replay = at(reply, "idempotent_replay");
    const Json &settled = at(reply, "fully_settled");
    // Only real booleans count: a missing key or a value of another type neither marks a replay
    // nor a partial payment, so the receipt is forced.
    const bool replayed = replay.is_boolean() && replay.get<bool>();
    const bool partial = settled.is_boolean() && !settled.get<bool>();
    return !replayed && !partial;
}

std::optional<double> parseGroupedDigits(const QString &text)
{
    QString digits = text.trimmed();
    // Both separators go, so "32.000" reads as 32000 and "1,5" as 15. A typed "0" is a value,
    // while an empty text is none.
    digits.remove(QRegularExpression(QStringLiteral("[.,\\s]")));
    static const QRegularExpression onlyDigits(QStringLiteral("^[0-9]+$"));
    if (!onlyDigits.match(digits).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = digits.toDouble(&ok);
    // A digit string too long for a double ends here instead of becoming infinity.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace CheckoutRules

QList<PaymentLine> paymentLinesAfterMethodSelection(const QList<PaymentLine> &lines, const QString &newMethodKey,
                                                    double amountDue, const QString &oldMethodKey)
{
    // A single cash line of 500000 for 400000 due becomes one line of 400000 in the new method; a
    // line of 100000 stays, as it is a real part payment. A line tied to a bank transaction also
    // stays, because the new line would lose that link.
    if (newMethodKey != oldMethodKey && lines.size() == 1 && lines.first().method == oldMethodKey
        && lines.first().amount >= amountDue && !lines.first().bankTxId) {
        PaymentLine line;
        line.method = newMethodKey;
        line.amount = amountDue;
        return {line};
    }
    return lines;
}
