#pragma once
// Small helpers tests use to build and read Json values.
#include "utils/json.h"

#include <QString>
#include <QStringList>

namespace testjson {

inline Json js(const char *text) { return Json::parse(text); }

// A string as it is, any other value as its JSON text.
inline QString text(const Json &v) { return v.is_string() ? qstr(v.get<std::string>()) : qstr(v.dump()); }

// An object's keys in its own order.
inline QStringList keysOf(const Json &obj)
{
    QStringList out;
    for (auto it = obj.begin(); it != obj.end(); ++it)
        out << qstr(it.key());
    return out;
}

} // namespace testjson
