/*
 * Reads the module catalogue into groups and modules. ModuleCatalog::fromJson walks both arrays,
 * skips elements that are not objects and passes the others to the matching reader. Groups are
 * then put in sort order, while modules keep the order they came in and point to their group by
 * key only.
 */
#include "models/module_catalog.h"

#include "utils/json_read.h"

#include <algorithm>

AppModuleGroup AppModuleGroup::fromJson(const Json &json)
{
    AppModuleGroup g;
    g.key = textOf(json, "key");
    g.label = textOf(json, "label");
    // The sort is read from its text: 2.0 is not a whole number and sorts as 0.
    const Json &sort = firstPresent(json, {"sort"});
    g.sort = sort.is_null() ? 0 : parseWholeText(jsonText(sort)).value_or(0);
    return g;
}

AppModule AppModule::fromJson(const Json &json)
{
    AppModule m;
    m.key = textOf(json, "key");
    m.label = textOf(json, "label");
    m.icon = textOf(json, "icon");
    m.group = textOf(json, "group");
    // Without a status the module is "planned", so isActive() stays false until the server says
    // "active".
    m.status = textOf(json, "status", QStringLiteral("planned"));
    // Only the boolean false hides a module; 0, "false" and absence do not.
    const Json &visible = firstPresent(json, {"visible"});
    m.visible = !(visible.is_boolean() && !visible.get<bool>());
    return m;
}

ModuleCatalog ModuleCatalog::fromJson(const Json &json)
{
    ModuleCatalog c;
    const Json &groups = firstPresent(json, {"groups"});
    if (groups.is_array()) {
        for (const Json &e : groups)
            if (e.is_object())
                c.groups.append(AppModuleGroup::fromJson(e));
        // Stable, so groups with equal sort keep the server's order. This matters because an
        // absent or unreadable sort counts as 0: sorts 20, 0, 0 give the two zeros as sent, then
        // 20.
        std::stable_sort(c.groups.begin(), c.groups.end(),
                         [](const AppModuleGroup &a, const AppModuleGroup &b) { return a.sort < b.sort; });
    }
    const Json &modules = firstPresent(json, {"modules"});
    if (modules.is_array()) {
        // Modules with visible false are kept in the list too, so whoever shows them has to check
        // the flag.
        for (const Json &e : modules)
            if (e.is_object())
                c.modules.append(AppModule::fromJson(e));
    }
    return c;
}
