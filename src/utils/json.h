#pragma once
// Server JSON: ordered keys, whole numbers kept apart from real ones.
#include "utils/json_fwd.h"

#include <nlohmann/json.hpp>

#include <QString>
#include <QVariant>

// JSON value -> QVariant for QML: objects become QVariantMap, arrays QVariantList (order kept),
// whole numbers qint64/quint64, real numbers double, null a null QVariant.
QVariant toVariant(const Json &value);

// QVariant from QML or Qt -> JSON; integral variants stay whole numbers.
Json fromVariant(const QVariant &value);

// Deepest nesting of arrays and objects accepted from outside. Copying, converting and writing a
// value recurse once per level, so a deeper text from a peer could exhaust the UI thread's stack.
inline constexpr int kMaxJsonDepth = 256;

// True when the text nests arrays and objects deeper than `limit`; brackets inside strings do not
// count. One linear pass, no allocation; the text need not be valid JSON.
bool jsonNestsDeeperThan(const char *begin, const char *end, int limit = kMaxJsonDepth);
inline bool jsonNestsDeeperThan(const QByteArray &text, int limit = kMaxJsonDepth)
{
    return jsonNestsDeeperThan(text.constBegin(), text.constEnd(), limit);
}

// False when a JSON text cannot be whole: nothing but blanks, or an array, object or string still
// open at its end (a body cut off on its way). A cut inside a lone top-level number goes unseen.
bool jsonTextLooksWhole(const char *begin, const char *end);
inline bool jsonTextLooksWhole(const QByteArray &text)
{
    return jsonTextLooksWhole(text.constBegin(), text.constEnd());
}

// Parses text without exceptions; a parse failure, or a text nested deeper than kMaxJsonDepth, is
// a discarded value (is_discarded()). `error`, when given, says which ("" on success).
Json parseJson(const QByteArray &text, QString *error = nullptr);

// The text fields.dump() gives once `key` holds the string `text`, where `fields` places `key` (after
// the others when it has none). A base64 text, megabytes for a picture, is copied as it is: it needs
// no escaping. Any other text is written as dump() writes it.
QByteArray dumpWithText(const Json &fields, const std::string &key, const QByteArray &text);

inline QString qstr(const std::string &s) { return QString::fromStdString(s); }
inline std::string sstr(const QString &s) { return s.toStdString(); }
