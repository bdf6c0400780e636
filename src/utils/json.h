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

// Parses text without exceptions; a parse failure is a discarded value (is_discarded()).
Json parseJson(const QByteArray &text);

inline QString qstr(const std::string &s) { return QString::fromStdString(s); }
inline std::string sstr(const QString &s) { return s.toStdString(); }
