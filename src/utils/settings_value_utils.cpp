/*
 * Reads a JSON value as text, a whole number or a flag, falling back to "", 0 or false where
 * nothing fits. asText is the base: it goes through elementText for the members of lists and maps,
 * which calls it again, and hands reals to realText. asInt converts JSON numbers directly and
 * sends everything else through asText and parseWhole, so a change in a value's text form also
 * reaches its whole-number reading. asFlag compares the stored value itself.
 */
#include "utils/settings_value_utils.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace {

QString realText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Zero needs its own case: its magnitude is below 1e-6, so it would otherwise take the
    // exponent branch and come out as "0e+00". signbit is needed because -0.0 equals 0.
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    char buffer[400];
    const double magnitude = std::fabs(value);
    // Plain digits in the everyday range, an exponent beyond it; the shortest digits that read back.
    if (magnitude >= 1e-6 && magnitude < 1e21) {
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr;
        QString text = QString::fromLatin1(buffer, end - buffer);
        if (!text.contains(u'.'))
            text += QStringLiteral(".0");
        return text;
    }
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    QString text = QString::fromLatin1(buffer, end - buffer);
    // "1.5e-07" -> "1.5e-7"
    const qsizetype e = text.indexOf(u'e');
    // Starts just past the exponent's sign, so "1e+21" keeps its "+"; the loop's bound leaves the
    // last digit in place.
    qsizetype digits = e + 2;
    while (digits < text.size() - 1 && text[digits] == u'0')
        text.remove(digits, 1);
    return text;
}

// Inside a list or map a null must stay visible, while asText alone gives "" for it.
QString elementText(const Json &value)
{
    return value.is_null() ? QStringLiteral("null") : asText(value);
}

std::optional<qint64> parseWhole(const QString &raw)
{
    const QString text = raw.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // Nothing is left after the sign or prefix, as in "", "-" or "0x".
    if (i >= text.size())
        return std::nullopt;
    // The magnitude may reach 2^63 only for a negative number.
    const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    quint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            return std::nullopt;
        // Tested before multiplying, so magnitude never wraps. At the last digit of
        // 9223372036854775808 the bound is (limit - 8) / 10 = 922337203685477579, one below the
        // magnitude so far, and the text is refused; with "-" in front the limit is one higher and
        // it passes.
        if (magnitude > (limit - quint64(digit)) / quint64(base))
            return std::nullopt;
        magnitude = magnitude * quint64(base) + quint64(digit);
    }
    // 2^63 does not fit a qint64, so its negative is returned as min() and not by negating.
    if (negative)
        return magnitude == quint64(std::numeric_limits<qint64>::max()) + 1 ? std::numeric_limits<qint64>::min()
                                                                            : -qint64(magnitude);
    return qint64(magnitude);
}

} // namespace

QString asText(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
    case Json::value_t::binary:
        return QString();
    case Json::value_t::string:
        return qstr(value.get_ref<const std::string &>());
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
        return QString::number(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<std::uint64_t>());
    case Json::value_t::number_float:
        return realText(value.get<double>());
    case Json::value_t::array: {
        QStringList parts;
        for (const Json &item : value)
            parts.append(elementText(item));
        return u'[' + parts.join(QStringLiteral(", ")) + u']';
    }
    case Json::value_t::object: {
        QStringList parts;
        for (auto it = value.begin(); it != value.end(); ++it)
            parts.append(qstr(it.key()) + QStringLiteral(": ") + elementText(it.value()));
        return u'{' + parts.join(QStringLiteral(", ")) + u'}';
    }
    }
    return QString();
}

qint64 asInt(const Json &value)
{
    // Unsigned comes first: is_number_integer is true for unsigned values as well, and one above
    // 2^63 - 1 read as signed would turn negative.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        return u <= quint64(std::numeric_limits<qint64>::max()) ? qint64(u) : 0;
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_float()) {
        const double whole = std::trunc(value.get<double>());
        // 2^63 itself is already out of range; NaN fails both tests.
        if (!(whole >= -9223372036854775808.0 && whole < 9223372036854775808.0))
            return 0;
        return qint64(whole);
    }
    return parseWhole(asText(value)).value_or(0);
}

bool asFlag(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::boolean:
        return value.get<bool>();
    case Json::value_t::number_integer:
        return value.get<std::int64_t>() == 1;
    case Json::value_t::number_unsigned:
        return value.get<std::uint64_t>() == 1;
    case Json::value_t::number_float:
        return value.get<double>() == 1.0;
    case Json::value_t::string:
        // Compared exactly, with no trimming: " 1" is false here although asInt reads it as 1.
        return value.get_ref<const std::string &>() == "1";
    default:
        return false;
    }
}
