/*
 * Turns JSON values of whatever type into text, numbers, booleans and lists, with a fallback such
 * as empty text, 0 or an empty list for what cannot be read. Number readers try
 * JsonNumber::fromJson first and only then parse the value's text form through parseNumberText.
 * The retail and mgmt families share these helpers but differ in how they treat commas, fractions
 * and lists.
 */
#include "utils/json_read.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

std::optional<JsonNumber> JsonNumber::fromJson(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::number_integer:
        return JsonNumber(qint64(value.get<std::int64_t>()));
    case Json::value_t::number_unsigned: {
        const auto u = value.get<std::uint64_t>();
        // Up to 9223372036854775807 the value fits qint64 and stays whole; anything larger becomes
        // a real, so isWhole() is false and low digits may be lost.
        if (u <= std::uint64_t(std::numeric_limits<qint64>::max()))
            return JsonNumber(qint64(u));
        return JsonNumber(double(u));
    }
    case Json::value_t::number_float:
        return JsonNumber(value.get<double>());
    default:
        return std::nullopt;
    }
}

QString jsonText(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::string:
        return qstr(value.get_ref<const std::string &>());
    case Json::value_t::null:
    case Json::value_t::discarded:
        return QStringLiteral("null");
    default:
        // Invalid UTF-8 in nested strings becomes U+FFFD; the default handler of dump() would
        // throw.
        return qstr(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
}

QString jsonValueText(const Json &value)
{
    return value.is_null() ? QString() : jsonText(value);
}

const Json &firstPresent(const Json &object, std::initializer_list<const char *> keys)
{
    // Static, so the reference returned for a miss stays valid; a hit refers into `object`, which
    // must outlive it.
    static const Json null;
    if (!object.is_object())
        return null;
    // A null does not end the search: {"a":null,"b":5} with keys a, b gives 5.
    for (const char *key : keys) {
        const auto it = object.find(key);
        if (it != object.end() && !it->is_null())
            return *it;
    }
    return null;
}

QString textOf(const Json &object, const char *key, const QString &fallback)
{
    return textOf(object, {key}, fallback);
}

QString textOf(const Json &object, std::initializer_list<const char *> keys, const QString &fallback)
{
    const Json &v = firstPresent(object, keys);
    return v.is_null() ? fallback : jsonText(v);
}

std::optional<qint64> parseWholeText(const QString &text)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d+$"));
    const QString s = text.trimmed();
    if (!whole.match(s).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 v = s.toLongLong(&ok);
    // Digits can match and still overflow: 9223372036854775808 gives none here, and
    // parseNumberText then reads it as a real.
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<JsonNumber> parseNumberText(const QString &text)
{
    static const QRegularExpression real(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString s = text.trimmed();
    if (const auto w = parseWholeText(s))
        return JsonNumber(*w);
    if (!real.match(s).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return JsonNumber(v);
}

QString retailS(const Json &value)
{
    return value.is_null() ? QString() : jsonText(value);
}

JsonNumber retailN(const Json &value)
{
    if (const auto n = JsonNumber::fromJson(value))
        return *n;
    QString s = retailS(value);
    // Every comma is replaced, so "12,5" is 12.5, but "1,234,567" becomes "1.234.567", fails the
    // pattern and gives 0.
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    return parseNumberText(s).value_or(JsonNumber(0));
}

bool retailB(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (const auto n = JsonNumber::fromJson(value))
        return n->toDouble() != 0;
    // Only these words count, so the text "2" is false while the number 2 is true.
    const QString s = retailS(value).trimmed().toLower();
    return s == u"1" || s == u"true" || s == u"yes" || s == u"on";
}

QList<qint64> retailIntList(const Json &value)
{
    Json elements = Json::array();
    if (value.is_array()) {
        elements = value;
    } else {
        const QStringList pieces = retailS(value).split(QLatin1Char(','));
        for (const QString &piece : pieces) {
            const QString p = piece.trimmed();
            if (!p.isEmpty())
                elements.push_back(sstr(p));
        }
    }
    QList<qint64> out;
    for (const Json &e : elements) {
        // Real elements lose their fraction (2.9 gives 2), but the text "2.9" is skipped.
        if (const auto n = JsonNumber::fromJson(e)) {
            out.append(n->toInt());
        } else if (const auto w = parseWholeText(e.is_null() ? QString() : jsonText(e))) {
            out.append(*w);
        }
    }
    // std::unique drops only neighbouring duplicates, so the sort must come first.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

Json retailMap(const Json &value)
{
    return value.is_object() ? value : Json::object();
}

QString mgmtStr(const Json &value)
{
    return value.is_null() ? QString() : jsonText(value);
}

JsonNumber mgmtNum(const Json &value)
{
    if (const auto n = JsonNumber::fromJson(value))
        return *n;
    return parseNumberText(mgmtStr(value)).value_or(JsonNumber(0));
}

qint64 mgmtInt(const Json &value)
{
    const JsonNumber n = mgmtNum(value);
    if (n.isWhole())
        return n.toInt();
    // Out of range reals saturate instead of overflowing.
    const double r = std::round(n.toDouble());
    // The bound sits just under qint64's maximum of about 9.22e18, so the cast below stays in
    // range.
    if (r >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (r <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return qint64(r);
}

QStringList mgmtStrList(const Json &value)
{
    QStringList out;
    // Array elements are kept untrimmed, empty ones included, while the text "a, ,b" gives just a
    // and b.
    if (value.is_array()) {
        for (const Json &e : value)
            out.append(jsonText(e));
    } else if (value.is_string()) {
        for (const QString &piece : qstr(value.get<std::string>()).split(QLatin1Char(','))) {
            const QString p = piece.trimmed();
            if (!p.isEmpty())
                out.append(p);
        }
    }
    return out;
}
