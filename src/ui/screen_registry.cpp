/*
 * Holds one table of views by key, which ScreenRegistration objects fill through add() and which
 * find() and keys() read.
 */
#include "ui/screen_registry.h"

#include "utils/log_categories.h"

#include <map>

namespace {
struct RegistryTable {
    std::map<QString, ScreenEntry> entries;
    QStringList rejected;
};

RegistryTable &registryTable()
{
    // Built on first use, because registrations run from static initialisers in other sources,
    // whose order is not fixed.
    static RegistryTable table;
    return table;
}
} // namespace

void ScreenRegistry::add(ScreenEntry entry)
{
    auto &table = registryTable();
    if (entry.key.isEmpty() || table.entries.count(entry.key)) {
        qCCritical(lcUi) << "screen registry: key refused (empty or taken):" << entry.key;
        table.rejected.append(entry.key);
        return;
    }
    const QString key = entry.key;
    table.entries.emplace(key, std::move(entry));
}

const ScreenEntry *ScreenRegistry::find(const QString &key)
{
    const auto &entries = registryTable().entries;
    const auto it = entries.find(key);
    // A map entry stays in place when others are inserted, so the pointer remains valid as the
    // table grows.
    return it == entries.end() ? nullptr : &it->second;
}

QStringList ScreenRegistry::keys()
{
    QStringList out;
    for (const auto &[key, entry] : registryTable().entries)
        out.append(key);
    return out;
}

QStringList ScreenRegistry::rejected() { return registryTable().rejected; }
