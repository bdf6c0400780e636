/*
 * Keeps one table of page makers by key: set adds or replaces an entry, and make calls it.
 */
#include "warehouse_pages.h"

#include <QHash>

namespace WarehousePages {
namespace {
QHash<QString, Maker> &pageMakers()
{
    // Built on first use, so registrations running during static initialisation find it ready.
    static QHash<QString, Maker> makers;
    return makers;
}
} // namespace

void set(const QString &key, Maker maker) { pageMakers().insert(key, std::move(maker)); }

QObject *make(const QString &key, const ScreenContext &context, WarehouseScreenState &screen)
{
    const auto it = pageMakers().constFind(key);
    return it == pageMakers().cend() || !*it ? nullptr : (*it)(context, screen);
}
} // namespace WarehousePages
