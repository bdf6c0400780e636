/*
 * Turns the backend's JSON and the text typed into the shift dialogs into labels, figures,
 * messages and request bodies. The functions keep no changing state, though many results follow
 * the current locale, and one idempotencyKey overload also reads the clock and a random number.
 * Typed amounts pass through countOf, which countCash, payoutError and payoutBody share, so they
 * agree on what counts as a number. The body builders check nothing themselves: payoutError or
 * reimbursementError has to be asked first, and an empty result means the entry may be sent.
 */
#include "shift_rules.h"

#include "l10n.h"
#include "models/pos_models.h"
#include "utils/business_date_time.h"
#include "utils/fmt.h"
#include "utils/json_read.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <chrono>
#include <limits>

namespace ShiftRules {

QString money(double value) { return t(Fmt::money(value)); }

double num(const Json &value) { return _doubleValue(value); }

QString text(const Json &value) { return retailS(value); }

QString dateTime(const Json &value) { return BusinessDateTime::dateTime(toVariant(value), text(value)); }

QString timeSeconds(const Json &value) { return BusinessDateTime::timeSeconds(toVariant(value), text(value)); }

// Matches the key exactly, case included. An unknown key comes back unchanged, so a new payment
// method still shows under its raw name instead of a blank.
QString methodLabel(const QString &key)
{
    if (key == QLatin1String("cash"))
        return t(QStringLiteral("Tiền mặt"));
    if (key == QLatin1String("card") || key == QLatin1String("pos_card"))
        return t(QStringLiteral("Máy POS"));
    if (key == QLatin1String("bank_transfer"))
        return t(QStringLiteral("Chuyển khoản"));
    // Built once, on the first call. A translated label must not go in here, as it would stay in
    // the language of that first call; the translated ones are therefore returned above.
    static const QHash<QString, QString> brands{
        {QStringLiteral("visa"), QStringLiteral("Visa")},
        {QStringLiteral("qr"), QStringLiteral("QR")},
        {QStringLiteral("qrcode"), QStringLiteral("QR Code")},
        {QStringLiteral("voucher"), QStringLiteral("Voucher")},
        {QStringLiteral("internet_banking"), QStringLiteral("Internet Banking")},
        {QStringLiteral("momo"), QStringLiteral("MoMo")},
        {QStringLiteral("zalopay"), QStringLiteral("ZaloPay")},
    };
    return brands.value(key, key);
}

// Gives zero or more, never a negative. " 12 " reads as 12, while an empty text, "-5" and "1.000"
// all give 0, so a caller can't tell an unreadable text from a typed zero.
qint64 countOf(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    const QString s = text.trimmed();
    if (!digits.match(s).hasMatch())
        return 0;
    // Digits alone can still exceed qint64: twenty nines pass the pattern, fail here and count as
    // 0.
    bool ok = false;
    const qint64 n = s.toLongLong(&ok);
    return ok ? n : 0;
}

// Each listed denomination gets an entry, 0 if nothing was typed for it; texts for other
// denominations are ignored. "2" at 500000, "3" at 100000 and "5" at 10000 total 1350000.
CashCount countCash(const QList<qint64> &denominations, const QHash<qint64, QString> &texts)
{
    CashCount out;
    for (const qint64 denomination : denominations) {
        const qint64 n = countOf(texts.value(denomination));
        out.counts[sstr(QString::number(denomination))] = std::int64_t(n);
        // A count typed beyond any real drawer must not wrap the total around.
        qint64 part = 0;
        // Both builtins store the wrapped value on overflow, so the total is overwritten with the
        // maximum. It then stays there: a further positive part overflows again, and a zero part
        // changes nothing. The typed count itself is still reported as it is.
        if (__builtin_mul_overflow(n, denomination, &part) || __builtin_add_overflow(out.total, part, &out.total))
            out.total = std::numeric_limits<qint64>::max();
    }
    return out;
}

// A kind other than "expense", a missing one included, is shown as a reimbursement.
DrawerEntryText drawerEntry(const Json &entry)
{
    DrawerEntryText out;
    out.expense = text(at(entry, "kind")) == QLatin1String("expense");
    out.title = (out.expense ? t(QStringLiteral("Chi")) : t(QStringLiteral("Hoàn chi"))) + QLatin1Char(' ')
        + money(num(at(entry, "amount")));
    QStringList parts;
    const QString counterparty = text(at(entry, "counterparty"));
    const QString reason = text(at(entry, "reason"));
    const QString linked = text(at(entry, "linked_expense_title"));
    const QString note = text(at(entry, "note"));
    // Empty parts are dropped so that no separator is left dangling, and the linked title gets its
    // prefix only when there is one. A payee and a reason alone give "Grab · Giao hàng cho khách".
    for (const QString &part : {counterparty, reason, linked.isEmpty() ? QString() : QStringLiteral("Hoàn cho: ") + linked, note}) {
        if (!part.isEmpty())
            parts << part;
    }
    out.detail = parts.join(QStringLiteral(" · "));
    out.meta = timeSeconds(at(entry, "occurred_at")) + QStringLiteral(" · ") + text(at(entry, "actor_name"));
    return out;
}

QString failureText(const QString &message)
{
    QString out = message;
    // Only the first marker is cut, 11 being its length with the trailing space. A message without
    // it passes through whole.
    const qsizetype at = out.indexOf(QLatin1String("Exception: "));
    if (at >= 0)
        out.remove(at, 11);
    return out;
}

// Decides by wording alone, case-sensitively: the phrase in the current language, or the name MISA
// in any language. Changing either text at its source changes what is recognised here.
bool isComplianceRefusal(const QString &text)
{
    return text.contains(t(QStringLiteral("hóa đơn chưa"))) || text.contains(QLatin1String("MISA"));
}

// The same input gives the same key. The prefix must bring its own separator: "ce_",
// 1700000000000000 and 42 give "ce_1700000000000000_42".
QString idempotencyKey(const QString &prefix, qint64 microsSinceEpoch, quint32 random)
{
    return prefix + QString::number(microsSinceEpoch) + QLatin1Char('_') + QString::number(random);
}

// Each call makes a new key, so a retry of the same entry has to reuse the key it was first sent
// with, or it would count as another entry.
QString idempotencyKey(const QString &prefix)
{
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // The upper bound is exclusive: 1 to 2147483647.
    const quint32 random = QRandomGenerator::global()->bounded(1u, 1u << 31);
    return idempotencyKey(prefix, qint64(micros), random);
}

// Converts before formatting, which is what makes the literal Z true: 09:30 at +07:00 becomes
// 02:30 with Z.
QString isoUtc(const QDateTime &when)
{
    return when.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

// Formats in whatever time zone the value carries, without converting it.
QString localDateTime(const QDateTime &when)
{
    if (L10n::locale() == QLatin1String("zh"))
        return when.toString(QStringLiteral("yyyy年MM月dd日 HH:mm"));
    return when.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString localDayTime(const QDateTime &when)
{
    if (L10n::locale() == QLatin1String("zh"))
        return when.toString(QStringLiteral("MM月dd日 HH:mm"));
    return when.toString(QStringLiteral("dd/MM HH:mm"));
}

// Reports only the first problem, in the order amount, payee, reason. An amount typed with
// separators, such as "50.000", reads as 0 and is refused.
std::optional<QString> payoutError(const PayoutInput &input)
{
    if (countOf(input.amount) <= 0)
        return t(QStringLiteral("Nhập số tiền chi"));
    if (input.payee.trimmed().isEmpty())
        return t(QStringLiteral("Nhập bên nhận tiền / NCC"));
    if (input.reason.trimmed().isEmpty())
        return t(QStringLiteral("Nhập lý do chi"));
    return std::nullopt;
}

Json payoutBody(const PayoutInput &input)
{
    Json body = Json::object();
    body["amount"] = std::int64_t(countOf(input.amount));
    body["occurred_at"] = sstr(isoUtc(input.occurredAt));
    body["counterparty"] = sstr(input.payee.trimmed());
    body["reason"] = sstr(input.reason.trimmed());
    body["product"] = sstr(input.product.trimmed());
    body["invoice_image"] = sstr(input.invoiceImage);
    body["note"] = sstr(input.note.trimmed());
    body["idempotency_key"] = sstr(input.idempotencyKey);
    return body;
}

// The chosen expenses set what is due, but the drawer grows by what was counted. With 30000 and
// 45000 outstanding, 50000 counted and 1000000 in the drawer, due is 75000 and after is 1050000. A
// chosen id not in the list adds nothing.
ReimbursementFigures reimbursementFigures(qint64 counted, const QList<Json> &reimbursable,
                                          const QStringList &chosenIds, double drawerBefore)
{
    ReimbursementFigures out;
    out.counted = counted;
    for (const Json &expense : reimbursable) {
        if (chosenIds.contains(text(at(expense, "id"))))
            out.due += num(at(expense, "outstanding_amount"));
    }
    out.after = drawerBefore + double(counted);
    return out;
}

std::optional<QString> reimbursementError(const ReimbursementFigures &figures, bool anyChosen)
{
    if (figures.counted < 1)
        return t(QStringLiteral("Vui lòng kiểm đếm số tiền thực nhận"));
    // Receiving less than is due is allowed. With nothing chosen, due is 0 and any count would
    // exceed it, so the limit applies only when something is chosen.
    if (anyChosen && double(figures.counted) > figures.due)
        return t(QStringLiteral("Tiền thực nhận lớn hơn số phải hoàn của các khoản đã chọn"));
    return std::nullopt;
}

Json reimbursementBody(qint64 amount, const QDateTime &occurredAt, const QString &counterparty, const QString &note,
                       const QStringList &chosenIds, const QString &idempotencyKey)
{
    Json body = Json::object();
    body["amount"] = std::int64_t(amount);
    body["occurred_at"] = sstr(isoUtc(occurredAt));
    body["counterparty"] = sstr(counterparty.trimmed());
    body["note"] = sstr(note.trimmed());
    // Starts as an explicit array, so choosing no payout sends an empty list rather than null.
    Json ids = Json::array();
    for (const QString &id : chosenIds)
        ids.push_back(sstr(id));
    body["reimburses_entry_ids"] = std::move(ids);
    body["idempotency_key"] = sstr(idempotencyKey);
    return body;
}

} // namespace ShiftRules
