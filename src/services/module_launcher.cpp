/*
 * Turns the module catalogue into the launcher's groups of tiles and answers what a module is
 * called, which icon it has and which screen it opens. groups drives the layout: it filters with
 * offeredModules, sorts the groups by groupPosition and orders each group's tiles with
 * sellFirstModules, which relies on laneOf and preferredSellingModule. Labels, icons and screens
 * come from constant tables looked up by key, and keys absent from them fall back to the
 * catalogue's own text and icon or to a placeholder screen. Both sorts are stable, so catalogue
 * order settles ties.
 */
#include "services/module_launcher.h"

#include "app_flavor.h"
#include "l10n.h"

#include <QHash>

#include <algorithm>

namespace ModuleLauncher {

// laneOf uses the list for membership only, so its order does not order the tiles. Both lists are
// built during static initialization; initializers of globals in other source files must not rely
// on them.
const QStringList kSellingLane{QStringLiteral("pos"), QStringLiteral("retail"), QStringLiteral("online"),
                               QStringLiteral("kds")};
// "catalogue" and "inventory" have labels below but stand in neither lane, so their tiles come
// after these.
const QStringList kBackOfficeLane{QStringLiteral("admin"),    QStringLiteral("settings"), QStringLiteral("contacts"),
                                  QStringLiteral("warehouse"), QStringLiteral("purchase"), QStringLiteral("expenses"),
                                  QStringLiteral("invoice"),  QStringLiteral("accounting"), QStringLiteral("database"),
                                  QStringLiteral("printing")};

namespace {

struct LabelIcon
{
    // Points to a string literal, which lives as long as the program, so the table needs no
    // ownership. The text is Vietnamese and still has to pass through translation.
    const char16_t *label;
    const char16_t *icon; // null: the module's own
};

const QHash<QString, LabelIcon> &moduleTable()
{
    static const QHash<QString, LabelIcon> table{
        {QStringLiteral("admin"), {u"Quản lý", u"📊"}},
        {QStringLiteral("contacts"), {u"Khách hàng", u"👥"}},
        {QStringLiteral("pos"), {u"POS FnB", u"💳"}},
        {QStringLiteral("retail"), {u"Bán lẻ", u"🛒"}},
        {QStringLiteral("catalogue"), {u"Catalogue khách", u"📖"}},
        {QStringLiteral("kds"), {u"Màn hình bếp", u"\U0001F468\u200D\U0001F373"}},
        {QStringLiteral("online"), {u"Bán hàng online", u"🌐"}},
        {QStringLiteral("warehouse"), {u"Kho hàng", u"📦"}},
        {QStringLiteral("inventory"), {u"Tồn kho", u"🏷️"}},
        {QStringLiteral("purchase"), {u"Mua hàng", u"📥"}},
        {QStringLiteral("expenses"), {u"Chi phí", u"💸"}},
        {QStringLiteral("settings"), {u"Cài đặt", u"⚙️"}},
        {QStringLiteral("printing"), {u"Máy in", u"🖨️"}},
        {QStringLiteral("invoice"), {u"Hóa đơn", u"🧾"}},
        {QStringLiteral("accounting"), {u"Kế toán", nullptr}},
        {QStringLiteral("database"), {u"Cơ sở dữ liệu", u"🛢️"}},
    };
    return table;
}

const QHash<QString, const char16_t *> &groupTable()
{
    static const QHash<QString, const char16_t *> table{
        {QStringLiteral("essentials"), u"Cốt lõi"},
        {QStringLiteral("sales"), u"Bán hàng"},
        {QStringLiteral("supply"), u"Kho & cung ứng"},
        {QStringLiteral("finance"), u"Tài chính"},
        {QStringLiteral("productivity"), u"Công việc"},
        {QStringLiteral("studio"), u"Tùy biến"},
        {QStringLiteral("settings"), u"Cài đặt & nền tảng"},
        {QStringLiteral("developer"), u"Kỹ thuật & dữ liệu"},
    };
    return table;
}

// Sort rank of a tile, lower first. The selling lane is tested first, so a key present in both
// lists would count as selling.
int laneOf(const QString &key)
{
    if (kSellingLane.contains(key))
        return 0;
    if (kBackOfficeLane.contains(key))
        return 1;
    return 2;
}

// Ranks 0 to 2 for the named groups and 3 for the others. The shared 3 works only with a stable
// sort, which keeps those groups in catalogue order: finance, settings, supply, sales becomes
// sales, settings, finance, supply.
int groupPosition(const QString &key)
{
    static const QStringList first{QStringLiteral("essentials"), QStringLiteral("sales"), QStringLiteral("settings")};
    const qsizetype i = first.indexOf(key);
    return i < 0 ? 3 : int(i);
}

QString ownIconOrDot(const AppModule &module)
{
    return module.icon.isEmpty() ? QStringLiteral("•") : module.icon;
}

} // namespace

QList<AppModule> offeredModules(const ModuleCatalog &catalog, const std::function<bool(const QString &)> &moduleEnabled,
                                const AppFlavor &flavor)
{
    QList<AppModule> out;
    for (const AppModule &m : catalog.modules) {
        if (!m.visible || !m.isActive())
            continue;
        // Calling an empty std::function throws, so its presence is tested first; without a filter
        // each module passes this step.
        if (moduleEnabled && !moduleEnabled(m.key))
            continue;
        // The "ipad" key is refused whatever the flavour says.
        if (m.key == u"ipad" || !flavor.showsModule(m.key))
            continue;
        // groups builds its list from the catalogue's groups, so a module naming an unknown group
        // would have no place to appear.
        const bool groupKnown = std::any_of(catalog.groups.begin(), catalog.groups.end(),
                                            [&m](const AppModuleGroup &g) { return g.key == m.group; });
        if (groupKnown)
            out.append(m);
    }
    return out;
}

// Picks by the role's order, not by the order of the modules. A role not named here, or an empty
// one, gets the order that starts with pos.
std::optional<AppModule> preferredSellingModule(const QString &role, const QList<AppModule> &modules)
{
    QStringList order;
    if (role == u"kitchen")
        order = {QStringLiteral("kds"), QStringLiteral("pos"), QStringLiteral("retail"), QStringLiteral("online")};
    else if (role == u"online_manager" || role == u"marketplace_operator")
        order = {QStringLiteral("online"), QStringLiteral("retail"), QStringLiteral("pos"), QStringLiteral("kds")};
    else
        order = {QStringLiteral("pos"), QStringLiteral("retail"), QStringLiteral("online"), QStringLiteral("kds")};
    // The role's keys form the outer loop so that rank beats list position: for "kitchen", a list
    // of pos then kds returns kds.
    for (const QString &key : order) {
        for (const AppModule &m : modules) {
            // Checked again here because the list may come from a caller that has not filtered it.
            if (m.visible && m.isActive() && m.key == key)
                return m;
        }
    }
    return std::nullopt;
}

// Sorts a copy by lane, then puts the preferred module ahead of its lane. That module is in the
// selling lane, so it ends up first overall: for "kitchen", admin, pos, kds becomes kds, pos,
// admin.
QList<AppModule> sellFirstModules(const QList<AppModule> &modules, const QString &role)
{
    const std::optional<AppModule> preferred = preferredSellingModule(role, modules);
    const QString preferredKey = preferred ? preferred->key : QString();
    QList<AppModule> out = modules;
    std::stable_sort(out.begin(), out.end(), [&preferredKey](const AppModule &a, const AppModule &b) {
        const int la = laneOf(a.key);
        const int lb = laneOf(b.key);
        if (la != lb)
            return la < lb;
        // An empty preferredKey means nothing was preferred; the test keeps a module with an empty
        // key from matching it.
        const bool pa = !preferredKey.isEmpty() && a.key == preferredKey;
        const bool pb = !preferredKey.isEmpty() && b.key == preferredKey;
        // False when both or neither are preferred, as a strict ordering requires; such tiles keep
        // their given order.
        return pa && !pb;
    });
    return out;
}

QList<LauncherGroup> groups(const ModuleCatalog &catalog, const std::function<bool(const QString &)> &moduleEnabled,
                            const AppFlavor &flavor, const QString &role)
{
    const QList<AppModule> offered = offeredModules(catalog, moduleEnabled, flavor);
    // A copy, because the catalogue is const and sorting works in place.
    QList<AppModuleGroup> ordered = catalog.groups;
    std::stable_sort(ordered.begin(), ordered.end(), [](const AppModuleGroup &a, const AppModuleGroup &b) {
        return groupPosition(a.key) < groupPosition(b.key);
    });
    QList<LauncherGroup> out;
    for (const AppModuleGroup &g : ordered) {
        QList<AppModule> tiles;
        for (const AppModule &m : offered)
            if (m.group == g.key)
                tiles.append(m);
        if (tiles.isEmpty())
            continue;
        LauncherGroup entry;
        entry.group = g;
        // Upper-cased after translation, since the lookup needs the text in its original case.
        entry.title = moduleGroupLabel(g).toUpper();
        // The preference is worked out among this group's tiles alone. For "kitchen", a group
        // holding retail and pos puts pos first even when kds sits in another group.
        entry.tiles = sellFirstModules(tiles, role);
        out.append(entry);
    }
    return out;
}

QString moduleLabel(const AppModule &module)
{
    const auto it = moduleTable().constFind(module.key);
    // The built-in name wins over the catalogue's label, which serves only keys missing from the
    // table.
    const QString label = it != moduleTable().constEnd() ? QString::fromUtf16(it->label) : module.label;
    // A module may have its own entry, "module:<label>", where a role or another text of the same
    // Vietnamese name reads differently ("Quản lý": the manager, and the management module).
    if (L10n::locale() != QLatin1String("vi")) {
        const auto &table = L10n::exactTable(L10n::locale());
        // For "admin" this looks up "module:Quản lý"; without such an entry the plain "Quản lý" is
        // translated below.
        const auto own = table.constFind(QStringLiteral("module:") + label);
        if (own != table.constEnd())
            return own.value();
    }
    return t(label);
}

QString moduleIcon(const AppModule &module)
{
    const auto it = moduleTable().constFind(module.key);
    // An entry may lack an icon: "accounting" has a null one and so takes the catalogue's icon, or
    // the dot when that is empty.
    if (it != moduleTable().constEnd() && it->icon)
        return QString::fromUtf16(it->icon);
    return ownIconOrDot(module);
}

QString moduleGroupLabel(const AppModuleGroup &group)
{
    const auto it = groupTable().constFind(group.key);
    // The table's values are pointers, so *it yields the pointer to the text, not its first
    // character.
    return t(it != groupTable().constEnd() ? QString::fromUtf16(*it) : group.label);
}

// Screen keys can differ from module keys: "admin" opens "management" and "invoice" opens
// "invoices". A key without an entry gets an empty screenKey and the Placeholder kind, so callers
// should check the kind before using the screen key.
ModuleScreen screenFor(const QString &moduleKey)
{
    static const QHash<QString, ModuleScreen> table{
        {QStringLiteral("pos"), {QStringLiteral("pos"), ModuleScreenKind::Page, {}}},
        {QStringLiteral("admin"), {QStringLiteral("management"), ModuleScreenKind::Page, {}}},
        {QStringLiteral("settings"), {QStringLiteral("settings"), ModuleScreenKind::Page, {}}},
        {QStringLiteral("kds"), {QStringLiteral("kds"), ModuleScreenKind::Page, {}}},
        {QStringLiteral("retail"), {QStringLiteral("retail"), ModuleScreenKind::Page, {}}},
        {QStringLiteral("catalogue"), {QStringLiteral("retail_catalogue"), ModuleScreenKind::FullScreenDialog, {}}},
        {QStringLiteral("ipad"), {QStringLiteral("self_order_table"), ModuleScreenKind::SelfOrderPage, {}}},
        {QStringLiteral("warehouse"), {QStringLiteral("warehouse"), ModuleScreenKind::Page, {}}},
        {QStringLiteral("contacts"), {QStringLiteral("contacts"), ModuleScreenKind::Page, QStringLiteral("customer")}},
        {QStringLiteral("purchase"), {QStringLiteral("purchase"), ModuleScreenKind::Page, {}}},
        {QStringLiteral("expenses"), {QStringLiteral("expenses"), ModuleScreenKind::Page, {}}},
        {QStringLiteral("online"), {QStringLiteral("online"), ModuleScreenKind::Page, QStringLiteral("overview")}},
        {QStringLiteral("invoice"), {QStringLiteral("invoices"), ModuleScreenKind::Page, {}}},
        {QStringLiteral("database"), {QStringLiteral("database"), ModuleScreenKind::Page, {}}},
        {QStringLiteral("printing"), {QStringLiteral("printers"), ModuleScreenKind::Page, {}}},
        {QStringLiteral("accounting"), {QStringLiteral("accounting"), ModuleScreenKind::Page, {}}},
    };
    return table.value(moduleKey, ModuleScreen{QString(), ModuleScreenKind::Placeholder, {}});
}

} // namespace ModuleLauncher
