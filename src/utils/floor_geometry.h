#pragma once
// The square-cell grid of a floor zone, shared by the POS floor map and the floor-plan editor: both
// must put a table at the same cell. The floor is 16 cells wide; a table's posX/posY are cell
// coordinates, a negative posX meaning the table has no place on the plan.
#include <QList>

namespace FloorGrid {
inline constexpr int kColumns = 16;
inline constexpr double kMinCell = 60;
// A placed card is 1.4 cells wide and one cell high, less this gap.
inline constexpr double kCardWidthCells = 1.4;
inline constexpr double kCardGap = 9;
// Between the plan and the loose tiles under it.
inline constexpr double kLooseGap = 10;
} // namespace FloorGrid

// The side of one cell for `rows` rows in a viewport: the smaller of height / rows and width / 16,
// never below 60. An infinite or unreadable height (or rows below 1) leaves the width alone to decide.
double floorCellSize(double rows, double height, double width);

struct FloorViewportGeometry
{
    double cell = FloorGrid::kMinCell;
    double gridWidth = FloorGrid::kColumns * FloorGrid::kMinCell;
    double gridHeight = FloorGrid::kMinCell;

    // `rows` is raised to at least 1.
    static FloorViewportGeometry fromViewport(double rows, double height, double width);
    bool operator==(const FloorViewportGeometry &) const = default;
};

// The wrapping tiles of tables that have no place on the plan (or of every table in list mode):
// 9 apart both ways, at least 104 wide and 90 high on wide floors (from 1180), else 88 and 82.
struct LooseTileLayout
{
    static constexpr double kGap = 9;
    static constexpr double kWideFrom = 1180;

    int columns = 1;
    double tileWidth = 0;
    double tileHeight = 0;

    static LooseTileLayout forWidth(double width);
    double x(int index) const;
    double y(int index) const;
    // The height taken by `count` tiles; 0 for none.
    double height(int count) const;
    bool operator==(const LooseTileLayout &) const = default;
};

// Where one section of the floor puts its tables: the plan canvas of the placed ones and the loose
// tiles below it. Positions are relative to the section's content (below its header).
struct FloorSectionLayout
{
    bool hasPlan = false;
    FloorViewportGeometry geometry;
    double canvasWidth = 0;
    double canvasHeight = 0;
    // The canvas is wider than the floor and scrolls sideways; otherwise it is centred. Where the 16
    // cells do not fit, the canvas ends at the rightmost card: the empty cells beyond it are not scrolled to.
    bool scrollsHorizontally = false;
    double canvasX = 0;
    double looseTop = 0;
    LooseTileLayout loose;
    double height = 0;

    // `placedY`: posY of every placed table; `rightmostX`: the largest posX of them; `looseCount`: the
    // number of loose tiles.
    static FloorSectionLayout compute(const QList<double> &placedY, double rightmostX, int looseCount, double width);
    double cardWidth() const { return FloorGrid::kCardWidthCells * geometry.cell - FloorGrid::kCardGap; }
    double cardHeight() const { return geometry.cell - FloorGrid::kCardGap; }
    bool operator==(const FloorSectionLayout &) const = default;
};
