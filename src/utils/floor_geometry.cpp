/*
 * Computes where the tables of a floor section go, purely from its arguments.
 * FloorSectionLayout::compute ties the parts together: it sizes the loose tiles first, because a
 * section without placed tables is nothing else, then the plan, then stacks the tiles below it.
 */
#include "floor_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

double floorCellSize(double rows, double height, double width)
{
    const double byWidth = width / FloorGrid::kColumns;
    // Written as !(rows >= 1) so that a NaN row count is caught too; rows < 1 would let it
    // through.
    const double byHeight = (std::isinf(height) || std::isnan(height) || !(rows >= 1))
        ? std::numeric_limits<double>::infinity()
        : height / rows;
    double m = std::min(byHeight, byWidth);
    if (!std::isfinite(m))
        m = byWidth;
    // std::max would keep a NaN width; the floor's minimum holds whatever came in.
    return m > FloorGrid::kMinCell ? m : FloorGrid::kMinCell;
}

FloorViewportGeometry FloorViewportGeometry::fromViewport(double rows, double height, double width)
{
    const double r = rows >= 1 ? rows : 1;
    FloorViewportGeometry g;
    g.cell = floorCellSize(r, height, width);
    g.gridWidth = FloorGrid::kColumns * g.cell;
    g.gridHeight = r * g.cell;
    return g;
}

LooseTileLayout LooseTileLayout::forWidth(double width)
{
    const bool wide = width >= kWideFrom;
    const double minimum = wide ? 104 : 88;
    LooseTileLayout l;
    // n tiles need only n - 1 gaps, so one gap is added to the width before dividing. Width 400
    // gives 409 / 97 = 4.2, so 4 columns, each (400 - 27) / 4 = 93.25 wide.
    const double fit = std::floor((width + kGap) / (minimum + kGap));
    l.columns = fit >= 1 ? int(fit) : 1;
    l.tileWidth = (width - (l.columns - 1) * kGap) / l.columns;
    l.tileHeight = wide ? 90 : 82;
    return l;
}

double LooseTileLayout::x(int index) const { return (index % columns) * (tileWidth + kGap); }

double LooseTileLayout::y(int index) const { return (index / columns) * (tileHeight + kGap); }

double LooseTileLayout::height(int count) const
{
    if (count <= 0)
        return 0;
    // Rounds up: 9 tiles in 4 columns give 12 / 4 = 3 rows, with 2 gaps between them.
    const int rows = (count + columns - 1) / columns;
    return rows * tileHeight + (rows - 1) * kGap;
}

FloorSectionLayout FloorSectionLayout::compute(const QList<double> &placedY, double rightmostX, int looseCount,
                                               double width)
{
    FloorSectionLayout s;
    s.loose = LooseTileLayout::forWidth(width);
    const double looseHeight = s.loose.height(looseCount);
    if (placedY.isEmpty()) {
        s.height = looseHeight;
        return s;
    }
    double maxY = 0;
    for (double y : placedY)
        maxY = std::max(maxY, y);
    const double rows = std::ceil(maxY + 1);
    // The floor scrolls vertically: the height never limits the cell.
    s.hasPlan = true;
    // Must be set before cardWidth() is used below, which reads geometry.cell.
    s.geometry = FloorViewportGeometry::fromViewport(rows, std::numeric_limits<double>::infinity(), width);
    s.canvasWidth = s.geometry.gridWidth;
    // Ends at the lowest card's cell, not at the rounded-up row: a largest posY of 2.5 gives 3.5
    // cells here, while gridHeight spans 4.
    s.canvasHeight = (maxY + 1) * s.geometry.cell;
    if (s.geometry.gridWidth > width + 1) {
        // At the smallest cell the plan is wider than the floor (beside a bill): up to its last card.
        s.canvasWidth = std::max(0.0, rightmostX) * s.geometry.cell + s.cardWidth();
        s.scrollsHorizontally = s.canvasWidth > width + 1;
    }
    s.canvasX = s.canvasWidth < s.geometry.gridWidth ? 0 : std::max(0.0, (width - s.canvasWidth) / 2);
    s.looseTop = looseCount > 0 ? s.canvasHeight + FloorGrid::kLooseGap : s.canvasHeight;
    s.height = s.looseTop + looseHeight;
    return s;
}
