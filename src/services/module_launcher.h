#pragma once
// The launcher's rules: which modules of the server's catalogue become tiles, how groups and tiles are
// ordered, their labels and icons, and which screen a module opens. The user's role only orders the
// tiles; permissions are checked inside the modules.
#include "models/module_catalog.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

struct AppFlavor;

struct LauncherGroup
{
    AppModuleGroup group;
    QString title; // translated, upper case
    QList<AppModule> tiles;
};

// How a module's screen is shown.
enum class ModuleScreenKind {
    Page,            // pushed on top of the launcher
    FullScreenDialog, // a full-screen dialog page, nothing awaited
    SelfOrderPage,   // the guests' self-order page: notices are muted while it is open
    Placeholder,     // a module without a screen of its own
};

struct ModuleScreen
{
    QString screenKey; // the screen that opens ("" for the placeholder)
    ModuleScreenKind kind = ModuleScreenKind::Page;
    QString section;   // "customer" for contacts, "overview" for online sales, else ""
};

namespace ModuleLauncher {

// The selling lane and the back-office lane; every other key comes last.
extern const QStringList kSellingLane;
extern const QStringList kBackOfficeLane;

// Visible, active, enabled for the branch (an empty set enables all), not the self-order kiosk, not
// hidden by the flavour, in a group the catalogue holds; in catalogue order.
QList<AppModule> offeredModules(const ModuleCatalog &catalog, const std::function<bool(const QString &)> &moduleEnabled,
                                const AppFlavor &flavor);
// Groups in launcher order (essentials, sales, settings, then the others in catalogue order), each
// with its tiles in lane order for the role; groups without tiles are left out.
QList<LauncherGroup> groups(const ModuleCatalog &catalog, const std::function<bool(const QString &)> &moduleEnabled,
                            const AppFlavor &flavor, const QString &role);

QList<AppModule> sellFirstModules(const QList<AppModule> &modules, const QString &role);
// Among the visible active modules, the one the role sells with first; none when it has none of them.
std::optional<AppModule> preferredSellingModule(const QString &role, const QList<AppModule> &modules);

QString moduleLabel(const AppModule &module);
QString moduleIcon(const AppModule &module);
QString moduleGroupLabel(const AppModuleGroup &group);

// The screen a module key opens.
ModuleScreen screenFor(const QString &moduleKey);

} // namespace ModuleLauncher
