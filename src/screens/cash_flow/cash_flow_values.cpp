/*
 * Turns loosely typed JSON and typed text into the figures, labels and messages the cash-flow tabs
 * and dialogs show. The functions keep no state. The JSON helpers build on one another: whole()
 * truncates what n() reads, and categoryScale() and shortfallMessage() walk the elements list()
 * lets through. Odd input yields a fallback value, or nullopt for a typed amount.
 */
#include "cash_flow_values.h"

#include "l10n.h"
#include "utils/fmt.h"
#include "utils/json_read.h"

#include <cmath>

namespace CashFlowValues {

QString s(const Json &value) { return mgmtStr(value); }

double n(const Json &value) { return mgmtNum(value).toDouble(); }

qint64 whole(const Json &value)
{
    // Truncation goes toward zero, so 12.9 gives 12 and -12.9 gives -12. NaN and infinities pass
    // through trunc() unchanged and are caught by the next test.
    const double v = std::trunc(n(value));
    if (!std::isfinite(v))
        return 0;
    // Casting a double outside the range of qint64 is undefined behaviour; 9.0e18 stays below the
    // limit of about 9.22e18.
    return qint64(std::clamp(v, -9.0e18, 9.0e18));
}

Json map(const Json &value) { return value.is_object() ? value : Json::object(); }

Json list(const Json &value)
{
    Json out = Json::array();
    if (!value.is_array())
        return out;
    for (const Json &e : value) {
        if (e.is_object())
            out.push_back(e);
    }
    return out;
}

QString periodStart(int period, const QDateTime &now)
{
    // The current day counts as one of the period's days, so a week goes back 6 and a month 29.
    // Today and unknown values give 0, hence an empty start.
    const int days = period == Week ? 6 : period == Month ? 29 : 0;
    if (days == 0)
        return {};
    const QDateTime local = now.toLocalTime();
    const QDateTime midnight(local.date(), QTime(0, 0));
    // 24-hour steps, as the period is defined, not calendar days.
    const QDateTime start = midnight.addSecs(-qint64(days) * 24 * 3600).toUTC();
    // The pattern writes no zone, so the Z is added by hand and is true only because start was
    // converted to UTC. At UTC+7, a Week asked on 13 December starts from local midnight, 12
    // December 17:00 UTC, and goes back to 6 December 17:00 UTC.
    return start.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
}

QString periodWord(int period)
{
    switch (period) {
    case Week:
        return t(QStringLiteral("7 ngày"));
    case Month:
        return t(QStringLiteral("30 ngày"));
    default:
        return t(QStringLiteral("hôm nay"));
    }
}

QString accountLabel(const QString &key)
{
    if (key == QLatin1String("cash"))
        return t(QStringLiteral("Tiền mặt"));
    if (key == QLatin1String("bank"))
        return t(QStringLiteral("Ngân hàng / QR"));
    if (key == QLatin1String("card"))
        return t(QStringLiteral("Thẻ / POS"));
    if (key == QLatin1String("online"))
        return t(QStringLiteral("Ví sàn / online"));
    return key;
}

double categoryScale(const Json &lines)
{
    // Starting at 1 keeps the scale above zero for an empty list or totals that are all 0.
    double most = 1;
    for (const Json &line : list(lines))
        most = std::max(most, n(at(line, "total")));
    return most;
}

QString shortfallMessage(const Json &horizons)
{
    // List order decides, not size: with shortfalls of 0, 500 and 900 at 7, 14 and 30 days, the
    // text names 14 days and 500.
    for (const Json &h : list(horizons)) {
        const double shortfall = n(at(h, "shortfall"));
        if (shortfall > 0) {
            return t(QStringLiteral("Cảnh báo")) + QStringLiteral(": trong ") + QString::number(whole(at(h, "horizon_days")))
                   + u' ' + t(QStringLiteral("ngày tới dự kiến THIẾU HỤT")) + u' ' + Fmt::money(shortfall)
                   + QStringLiteral(" — ") + t(QStringLiteral("cân đối thu/chi hoặc giãn thanh toán")) + u'.';
        }
    }
    return {};
}

std::optional<qint64> wholeAmount(const QString &text)
{
    const QString trimmed = text.trimmed();
    qsizetype i = 0;
    if (trimmed.startsWith(u'+') || trimmed.startsWith(u'-'))
        i = 1;
    // Refuses empty text and a lone sign. The sign is not counted in the 15 digits, and 15 digits
    // always fit a qint64, so the conversion at the end cannot overflow.
    if (i >= trimmed.size() || trimmed.size() - i > 15)
        return std::nullopt;
    for (qsizetype k = i; k < trimmed.size(); ++k) {
        // Only ASCII digits pass, so "1.000" and "1 000" are refused, while " -250 " is trimmed
        // and gives -250.
        if (trimmed.at(k) < u'0' || trimmed.at(k) > u'9')
            return std::nullopt;
    }
    return trimmed.toLongLong();
}

// The clamp runs on 64 bits before narrowing to int; narrowing first could turn 4294967297 into 1
// instead of 31.
int dayOfMonth(const Json &value) { return int(std::clamp<qint64>(whole(value), 1, 31)); }

QString statusTone(const QString &status)
{
    if (status == QLatin1String("unmatched") || status == QLatin1String("error"))
        return QStringLiteral("out");
    if (status == QLatin1String("underpaid"))
        return QStringLiteral("amber");
    if (status == QLatin1String("already_paid"))
        return QStringLiteral("yellow");
    // Statuses not named above, including an empty one, land here.
    return QStringLiteral("muted");
}

QString directionLabel(const QString &direction)
{
    if (direction == QLatin1String("in"))
        return t(QStringLiteral("Chỉ tiền vào"));
    if (direction == QLatin1String("out"))
        return t(QStringLiteral("Chỉ tiền ra"));
    return t(QStringLiteral("Mọi chiều"));
}

QString failureText(QString message)
{
    // 11 is the length of "Exception: " with its space. One leading prefix is removed; the same
    // words further in stay.
    if (message.startsWith(QLatin1String("Exception: ")))
        message.remove(0, 11);
    return message;
}

} // namespace CashFlowValues
