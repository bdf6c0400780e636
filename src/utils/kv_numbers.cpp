#include "kv_numbers.h"

#include "utils/business_date_time.h"
#include "utils/settings_value_utils.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>

namespace {

// Blanks of every kind: the Unicode spaces (no-break and narrow no-break included), tabs, line
// breaks, and the invisible zero-width ones that spreadsheets and copied web texts carry.
bool kvBlank(QChar c)
{
    return c.isSpace() || c == QChar(0x200B) || c == QChar(0x2060) || c == QChar(0xFEFF);
}

// The digits before the first separator are zeros only ("0.125", "-0,5"): such a group is a whole
// part, never a thousands group, whatever follows it.
bool kvZeroFirstGroup(const QString &s)
{
    qsizetype i = s.startsWith(u'-') ? 1 : 0;
    const qsizetype start = i;
    while (i < s.size() && s[i] == u'0')
        ++i;
    return i > start && i < s.size() && (s[i] == u'.' || s[i] == u',');
}

} // namespace

std::optional<JsonNumber> kvParseNum(const QString &text)
{
    QString s;
    s.reserve(text.size());
    for (const QChar c : text) {
        if (kvBlank(c) || c == u'đ' || c == u'₫' || c == u'%')
            continue;
        s.append(c);
    }
    if (s.isEmpty())
        return std::nullopt;

    static const QRegularExpression commaGroups(QStringLiteral("^-?[0-9]{1,3}(,[0-9]{3})+$"));
    static const QRegularExpression dotGroups(QStringLiteral("^-?[0-9]{1,3}(\\.[0-9]{3})+$"));
    const bool hasDot = s.contains(u'.');
    const bool hasComma = s.contains(u',');
    const bool zeroFirst = kvZeroFirstGroup(s);

    if (hasDot && hasComma) {
        // One of the two is dropped as grouping; after a zero group that reading is impossible.
        if (zeroFirst)
            return std::nullopt;
        if (s.lastIndexOf(u',') > s.lastIndexOf(u'.')) {
            s.remove(u'.');
            s.replace(u',', u'.');
        } else {
            s.remove(u',');
        }
    } else if (hasComma) {
        if (!zeroFirst && commaGroups.match(s).hasMatch())
            s.remove(u',');
        else
            s.replace(u',', u'.');
    } else if (hasDot) {
        if (s.count(u'.') > 1) {
            if (zeroFirst)
                return std::nullopt;
            s.remove(u'.');
        } else if (!zeroFirst && dotGroups.match(s).hasMatch()) {
            s.remove(u'.');
        }
    }
    return parseNumberText(s);
}

JsonNumber kvn(const Json &value)
{
    if (const auto n = JsonNumber::fromJson(value))
        return *n;
    return parseNumberText(kvs(value)).value_or(JsonNumber(0));
}

QString kvNumText(double value)
{
    if (!std::isfinite(value))
        return QString();
    char buffer[400];
    // A whole value (-0 included) has no sign of its own when it is zero.
    const double v = value == std::round(value) ? std::round(value) + 0.0 : value;
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed).ptr;
    QString text = QString::fromLatin1(buffer, end - buffer);
    // "1.125" would read back through kvParseNum as 1125 (a thousands group): the shortest text that
    // reads back as this number is "1.1250".
    static const QRegularExpression groupLike(QStringLiteral("^-?[1-9][0-9]{0,2}\\.[0-9]{3}$"));
    if (groupLike.match(text).hasMatch())
        text.append(u'0');
    return text;
}

QString kvNumText(const JsonNumber &value)
{
    return value.isWhole() ? QString::number(value.toInt()) : kvNumText(value.toDouble());
}

std::optional<QString> kvImplausibleAmountReason(double amount)
{
    if (amount < 0)
        return QStringLiteral("Số tiền âm");
    if (amount > 1'000'000'000.0)
        return QStringLiteral("Số tiền quá lớn bất thường — nghi lệch cột / mã vạch lọt vào cột giá");
    return std::nullopt;
}

Json kvMapList(const Json &value)
{
    Json out = Json::array();
    if (!value.is_array())
        return out;
    for (const Json &element : value) {
        if (element.is_object())
            out.push_back(element);
    }
    return out;
}

QString kvs(const Json &value) { return asText(value); }

QString kvDateTime(const QString &text)
{
    return BusinessDateTime::dateTime(text, text.isEmpty() ? QStringLiteral("—") : text);
}
