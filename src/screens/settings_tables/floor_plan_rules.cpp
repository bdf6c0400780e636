/*
 * These stateless functions work on table maps read from JSON and settle where a table stands,
 * which canvas or tray shows it, how large the canvas is and what a save sends. The coordinate
 * readers feed the placement tests and positionOf(), which builds the save body and also backs
 * samePlace(), so a position is read the same way when it is shown, sent and compared. A negative
 * x alone marks a table as off the plan; y plays no part in that test.
 */
#include "floor_plan_rules.h"

#include "l10n.h"
#include "utils/json_read.h"
#include "utils/settings_value_utils.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace FloorPlanRules {

namespace {
double floorPlanCoordinate(const Json &table, const char *key)
{
    const Json &v = at(table, key);
    // A coordinate stored as text, such as "3", also reads as -1, so a table with such an x counts
    // as unplaced.
    return v.is_number() ? v.get<double>() : -1.0;
}
} // namespace

QList<Json> mapEntries(const Json &list)
{
    QList<Json> out;
    if (!list.is_array())
        return out;
    for (const Json &entry : list) {
        if (entry.is_object())
            out.append(entry);
    }
    return out;
}

QString idText(const Json &table, const char *key) { return asText(at(table, key)); }

double dx(const Json &table) { return floorPlanCoordinate(table, "pos_x"); }
double dy(const Json &table) { return floorPlanCoordinate(table, "pos_y"); }

int seatsShown(const Json &table)
{
    const Json &v = at(table, "seats");
    if (v.is_number())
        return int(v.get<double>());
    return v.is_null() ? 4 : int(asInt(v));
}

bool isPlaced(const Json &table, const QString &zoneId)
{
    // A table that is placed but has no zone id shows only when no zone is chosen: for a chosen
    // zone it fails here, and isUnplaced() rejects it as well.
    return dx(table) >= 0 && (zoneId.isEmpty() || idText(table, "zone_id") == zoneId);
}

bool isUnplaced(const Json &table, const QString &zoneId)
{
    if (dx(table) >= 0)
        return false;
    if (zoneId.isEmpty())
        return true;
    const QString own = idText(table, "zone_id");
    return own.isEmpty() || own == zoneId;
}

double rowsFor(const QList<double> &placedY)
{
    double maxY = 0;
    for (double y : placedY)
        maxY = std::max(maxY, y);
    // With the largest y at 2.5, 3.5 rounds up to 4 rows.
    return std::ceil(maxY + 1);
}

CanvasLayout CanvasLayout::compute(double rows, double width, double height)
{
    CanvasLayout c;
    // Height goes before width in this call, the reverse of this function's own parameters.
    c.geometry = FloorViewportGeometry::fromViewport(rows, height, width);
    c.canvasWidth = c.geometry.gridWidth;
    c.canvasHeight = std::max(c.geometry.gridHeight, height);
    // One unit of slack keeps a tiny excess from turning scrolling on: in a height of 600, a grid
    // of 600.5 does not scroll and one of 601.5 does.
    c.scrollsVertically = c.geometry.gridHeight > height + 1;
    c.scrollsHorizontally = c.geometry.gridWidth > width + 1;
    // Because of that slack a grid may be slightly wider than the area without scrolling; 800.6 in
    // 800 would give -0.3, which max() lifts to 0.
    c.canvasX = c.scrollsHorizontally ? 0 : std::max(0.0, (width - c.canvasWidth) / 2);
    return c;
}

Cell clamped(double x, double y) { return {std::clamp(x, 0.0, kMaxX), std::clamp(y, 0.0, kMaxY)}; }

double snapped(double v) { return std::round(v); }

Cell dropCell(double localX, double localY, double cell)
{
    // Negating the comparison also catches a NaN size, which "cell <= 0" would let through to the
    // division.
    if (!(cell > 0))
        return {};
    return {localX / cell, localY / cell};
}

Json positionOf(const Json &table)
{
    Json p = Json::object();
    p["id"] = at(table, "id");
    p["pos_x"] = dx(table);
    p["pos_y"] = dy(table);
    if (!idText(table, "zone_id").isEmpty())
        p["zone_id"] = at(table, "zone_id");
    return p;
}

Json positionsBody(const QList<Json> &tables, const QSet<QString> &moved)
{
    Json out = Json::array();
    for (const Json &table : tables) {
        if (moved.contains(idText(table, "id")))
            out.push_back(positionOf(table));
    }
    return out;
}

// The zone id is part of the comparison, so the same cell in another zone is a different place.
bool samePlace(const Json &table, const Json &sent) { return positionOf(table) == sent; }

QList<TableGroup> byZoneName(const QList<Json> &tables)
{
    QList<TableGroup> groups;
    for (const Json &table : tables) {
        QString name = idText(table, "zone");
        if (name.isEmpty())
            name = t(QStringLiteral("Khác"));
        auto it = std::find_if(groups.begin(), groups.end(), [&](const TableGroup &g) { return g.title == name; });
        if (it == groups.end()) {
            groups.append(TableGroup{name, {}});
            // Appending may move the list's storage, so the iterator is taken again instead of
            // reusing the one from the search.
            it = groups.end() - 1;
        }
        it->tables.append(table);
    }
    return groups;
}

QList<TableGroup> byZone(const QList<Json> &zones, const QList<Json> &tables)
{
    QList<TableGroup> groups;
    for (const Json &zone : zones) {
        const QString id = idText(zone, "id");
        TableGroup g{idText(zone, "name"), {}};
        for (const Json &table : tables) {
            if (idText(table, "zone_id") == id)
                g.tables.append(table);
        }
        if (!g.tables.isEmpty())
            groups.append(g);
    }
    TableGroup loose{t(QStringLiteral("Chưa gán khu vực")), {}};
    for (const Json &table : tables) {
        if (idText(table, "zone_id").isEmpty())
            loose.tables.append(table);
    }
    if (!loose.tables.isEmpty())
        groups.append(loose);
    return groups;
}

std::optional<int> seatsOf(const QString &text)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]{1,9}$"));
    const QString trimmed = text.trimmed();
    if (!whole.match(trimmed).hasMatch())
        return std::nullopt;
    // At most nine digits pass the pattern, so the largest value, 999999999, fits an int and
    // toInt() cannot overflow.
    return trimmed.toInt();
}

} // namespace FloorPlanRules
