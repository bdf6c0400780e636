#pragma once
// Tolerant readers of server JSON: they never fail, whatever type a key holds, so one odd field
// never loses a whole object. Each rule the server data needs is its own named function.
#include "utils/json.h"

#include <QList>
#include <QString>

#include <concepts>
#include <optional>

// A number read from server JSON that keeps its kind: a whole number stays whole, a real stays real,
// so that what is written back looks like what was read (35000 stays 35000, 12.5 stays 12.5).
class JsonNumber
{
public:
    constexpr JsonNumber() = default;
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    constexpr JsonNumber(I v) : m_whole(true), m_int(qint64(v)), m_real(double(v)) {}
    constexpr JsonNumber(double v) : m_whole(false), m_int(qint64(0)), m_real(v) {}

    bool isWhole() const { return m_whole; }
    double toDouble() const { return m_real; }
    // Truncated towards zero.
    qint64 toInt() const { return m_whole ? m_int : qint64(m_real); }
    operator double() const { return m_real; }
    Json toJson() const { return m_whole ? Json(std::int64_t(m_int)) : Json(m_real); }

    // The number a JSON number holds, none for any other JSON type.
    static std::optional<JsonNumber> fromJson(const Json &value);

private:
    bool m_whole = true;
    qint64 m_int = 0;
    double m_real = 0;
};

// The value's text form: a text as it is, 12 as "12", 2.5 as "2.5", true as "true", null as "null",
// objects and arrays as compact JSON.
QString jsonText(const Json &value);
// The same, except that null (or absent) gives "".
QString jsonValueText(const Json &value);

// The value under the first of `keys` that is present and not null; null when none is.
const Json &firstPresent(const Json &object, std::initializer_list<const char *> keys);
// The value under one key (null when absent or when `object` is not an object).
inline const Json &at(const Json &object, const char *key) { return firstPresent(object, {key}); }
// The value under `key`, or nullptr when `object` is not an object or the value is missing or null.
inline const Json *findPresent(const Json &object, const char *key)
{
    const Json &v = at(object, key);
    return v.is_null() ? nullptr : &v;
}
// True when `object` holds `key` with a value other than null.
inline bool present(const Json &object, const char *key) { return findPresent(object, key) != nullptr; }

// The text form (jsonText) of the value under `key`, or of the first of `keys` that is present and
// not null; `fallback` when there is none.
QString textOf(const Json &object, const char *key, const QString &fallback = {});
QString textOf(const Json &object, std::initializer_list<const char *> keys, const QString &fallback = {});

// Text parsed as a whole number (optional sign, digits, blanks around allowed); none otherwise.
std::optional<qint64> parseWholeText(const QString &text);
// Text parsed as a number: whole when written as one, else a plain decimal real; none otherwise.
std::optional<JsonNumber> parseNumberText(const QString &text);

// --- Retail readers -------------------------------------------------------------------------------

// The text form; absent or null gives "".
QString retailS(const Json &value);
// A number as it is; anything else read as text with "," taken as the decimal point; 0 otherwise.
JsonNumber retailN(const Json &value);
// A boolean as it is; a number is true when not 0; a text is true for 1/true/yes/on (any case).
bool retailB(const Json &value);
// Distinct whole numbers, ascending, from an array or a comma-separated text.
QList<qint64> retailIntList(const Json &value);
// A copy of an object; anything else gives an empty object.
Json retailMap(const Json &value);

// --- Back-office readers --------------------------------------------------------------------------

// The text form; absent or null gives "".
QString mgmtStr(const Json &value);
// A number as it is; anything else read as text (no comma handling); 0 otherwise.
JsonNumber mgmtNum(const Json &value);
// `mgmtNum` rounded half away from zero.
qint64 mgmtInt(const Json &value);
// An array's elements as text (null gives "null"), or a comma-separated text split and trimmed.
QStringList mgmtStrList(const Json &value);
