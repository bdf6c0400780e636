#pragma once
// JSON fixtures shaped like the server's replies, read from the source tree.
#include "utils/json.h"

#include <QFile>
#include <QtTest/QTest>

inline Json loadFixture(const QString &name)
{
    QFile file(qEnvironmentVariable("TILLORA_SOURCE_DIR") + QStringLiteral("/tests/models/fixtures/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fixture %s not readable", qPrintable(file.fileName()));
    const Json json = parseJson(file.readAll());
    if (json.is_discarded())
        qFatal("fixture %s is not JSON", qPrintable(file.fileName()));
    return json;
}

// The element of `list` whose `key` holds `id` (a fixture row picked by its name).
inline Json pick(const Json &list, const std::string &id, const char *key = "id")
{
    for (const Json &e : list)
        if (e.is_object() && e.contains(key) && e[key] == id)
            return e;
    qFatal("fixture row %s missing", id.c_str());
    return {};
}
