#pragma once
// The states of the warehouse features that show a page of their own, made by key when the feature is
// chosen. Each page's registration file adds its maker; a key without one shows the placeholder page.
#include <QString>

#include <functional>

class QObject;
class ScreenContext;
class WarehouseScreenState;

namespace WarehousePages {
// The maker gets the screen, whose warehouses and current warehouse the page follows.
using Maker = std::function<QObject *(const ScreenContext &context, WarehouseScreenState &screen)>;
void set(const QString &key, Maker maker);
// Null when no maker is set for the key.
QObject *make(const QString &key, const ScreenContext &context, WarehouseScreenState &screen);
} // namespace WarehousePages
