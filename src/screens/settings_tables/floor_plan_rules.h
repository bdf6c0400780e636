#pragma once
// The rules of the floor plan editor and the tables panel, apart from any view: where a table stands
// (cells from its zone's top-left corner; a negative x is "not on the plan"), which tables a zone's
// canvas and tray show, how big the canvas is, how a drop or a drag moves a table, what a save sends,
// and how the lists group the tables.
#include "utils/floor_geometry.h"
#include "utils/json.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace FloorPlanRules {

// A table's corner stops where the chip's right edge meets the 16th cell's; rows end at 200.
inline constexpr double kMaxX = FloorGrid::kColumns - FloorGrid::kCardWidthCells; // 14.6
inline constexpr double kMaxY = 200;

// The map elements of a list, each copied; anything else (or a list that is not one) gives none.
QList<Json> mapEntries(const Json &list);
// A value's text form ("" when absent or null): how ids and zone ids are compared.
QString idText(const Json &table, const char *key);
// "pos_x" / "pos_y" in cells; -1 when absent or not a number.
double dx(const Json &table);
double dy(const Json &table);
// The seats a chip shows: the integer part, 4 when absent.
int seatsShown(const Json &table);

// On the selected zone's canvas: placed and in that zone (every placed table when no zone is chosen).
bool isPlaced(const Json &table, const QString &zoneId);
// In the selected zone's tray: not placed, and in that zone or in none (every one with no zone chosen).
bool isUnplaced(const Json &table, const QString &zoneId);

// ceil(largest y among the placed tables + 1); a zone with none (or only negative ones) has 1 row.
double rowsFor(const QList<double> &placedY);

// The canvas of a zone in the area left for it.
struct CanvasLayout {
    FloorViewportGeometry geometry;
    double canvasWidth = 0;
    double canvasHeight = 0;
    bool scrollsVertically = false;
    bool scrollsHorizontally = false;
    // 0 when it scrolls sideways, else centred.
    double canvasX = 0;

    static CanvasLayout compute(double rows, double width, double height);
    bool operator==(const CanvasLayout &) const = default;
};

struct Cell {
    double x = 0;
    double y = 0;
    bool operator==(const Cell &) const = default;
};
// x into 0..14.6 and y into 0..200.
Cell clamped(double x, double y);
// The nearest whole number, halves away from zero.
double snapped(double v);
// Where a dropped chip's corner lands, in cells: its position in the canvas box over the cell size.
Cell dropCell(double localX, double localY, double cell);

// One table's place as a save sends it: {"id" as stored, "pos_x", "pos_y" (reals), "zone_id" as stored
// when its text form is not empty}.
Json positionOf(const Json &table);
// The moved tables in list order.
Json positionsBody(const QList<Json> &tables, const QSet<QString> &moved);
// Whether the table still stands where `sent` put it (so a save may forget that it moved).
bool samePlace(const Json &table, const Json &sent);

struct TableGroup {
    QString title;
    QList<Json> tables;
};
// By zone name in the order each name first appears; no name: "Khác" (translated), last seen order.
QList<TableGroup> byZoneName(const QList<Json> &tables);
// By zone id in the zones' order (titled with the zone's name), then "Chưa gán khu vực" (translated)
// for tables without a zone; empty groups and tables of unknown zones are left out.
QList<TableGroup> byZone(const QList<Json> &zones, const QList<Json> &tables);

// The seats field read as a whole number: blanks around, an optional sign, digits. None otherwise
// ("6.5", "abc", ""), which the form refuses rather than saving another number.
std::optional<int> seatsOf(const QString &text);

} // namespace FloorPlanRules
