#pragma once
// The cash-flow panel's rules, free of any view: value readers, the period start, labels, the common
// scale of the category bars, the shortfall message and the dialogs' input checks.
#include "utils/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace CashFlowValues {

// The period choices of the overview, in the order shown.
enum Period { Today = 0, Week = 1, Month = 2 };

// Texts as they are (null is ""), numbers as they are or parsed from a text (else 0).
QString s(const Json &value);
double n(const Json &value);
// Whole-number figures: the number truncated toward zero.
qint64 whole(const Json &value);
// A copy when it is an object, else an empty object.
Json map(const Json &value);
// The objects of a list (other elements dropped); an empty list for anything else.
Json list(const Json &value);

// The `from` sent for a period: "" for today; else the local midnight of `now`'s date, 6 or 29 days
// of 24 hours back, in UTC with milliseconds ("2026-12-06T17:00:00.000Z").
QString periodStart(int period, const QDateTime &now);
// "hôm nay", "7 ngày", "30 ngày" (translated).
QString periodWord(int period);

// "Tiền mặt", "Ngân hàng / QR", "Thẻ / POS", "Ví sàn / online"; other keys unchanged.
QString accountLabel(const QString &key);
// The largest total of the category lines, never below 1.
double categoryScale(const Json &lines);
// The first horizon with a shortfall, as the warning's text; "" when none has one.
QString shortfallMessage(const Json &horizons);

// A whole amount typed in a field: digits with an optional sign, nothing else; none otherwise.
std::optional<qint64> wholeAmount(const QString &text);
// `day_of_month` limited to 1..31 (missing or below 1 gives 1).
int dayOfMonth(const Json &value);
// The exception's chip tone: "out" (red), "amber", "yellow" or "muted".
QString statusTone(const QString &status);
// "Chỉ tiền vào", "Chỉ tiền ra" or "Mọi chiều" (translated).
QString directionLabel(const QString &direction);
// A failure's text without a leading "Exception: ".
QString failureText(QString message);

} // namespace CashFlowValues
