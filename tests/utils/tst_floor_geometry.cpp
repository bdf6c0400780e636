// ctest-label: unit
// The floor grid shared by the floor map and the floor-plan editor: the cell size, the viewport
// geometry, a section's plan and its loose tiles.
#include "utils/floor_geometry.h"

#include <QtTest/QTest>

#include <limits>

namespace {
// Passed as the height where nothing bounds it, so that only the width sets the cell.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
} // namespace

class TestFloorGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cellSize_data()
    {
        QTest::addColumn<double>("rows");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("cell");
        // By width the cell is a sixteenth of it: 1600 / 16 = 100.
        QTest::newRow("unbounded height, wide") << 1.0 << kInf << 1600.0 << 100.0;
        // 800 / 16 = 50 is raised to the minimum of 60, so the grid may end up wider than the
        // space given.
        QTest::newRow("unbounded height, narrow: the minimum") << 1.0 << kInf << 800.0 << 60.0;
        QTest::newRow("height decides") << 4.0 << 400.0 << 1600.0 << 100.0;
        // 400 / 10 rows = 40, less than the width's 100, so the height wins and the result is then
        // raised to 60.
        QTest::newRow("height below the minimum") << 10.0 << 400.0 << 1600.0 << 60.0;
        // The smaller share counts: 1000 / 2 = 500 by height loses to 1280 / 16 = 80 by width.
        QTest::newRow("width decides") << 2.0 << 1000.0 << 1280.0 << 80.0;
        // A NaN height drops out of the choice, leaving the width's 80.
        QTest::newRow("height not a number") << 2.0 << kNaN << 1280.0 << 80.0;
        QTest::newRow("rows below 1: the width") << 0.0 << 100.0 << 1280.0 << 80.0;
        QTest::newRow("zero width") << 1.0 << kInf << 0.0 << 60.0;
        // The minimum must come out here, not NaN, which would spread into each size computed from
        // the cell.
        QTest::newRow("width not a number") << 1.0 << kInf << kNaN << 60.0;
    }
    void cellSize()
    {
        QFETCH(double, rows);
        QFETCH(double, height);
        QFETCH(double, width);
        QFETCH(double, cell);
        QCOMPARE(floorCellSize(rows, height, width), cell);
    }

    void viewportRaisesRowsToOne()
    {
        // With rows raised from 0 to 1 the height offers 300 and the width 100. The grid is then
        // 16 * 100 wide and 1 * 100 high; its height follows the cells, not the viewport's 300.
        const FloorViewportGeometry g = FloorViewportGeometry::fromViewport(0, 300, 1600);
        QCOMPARE(g.cell, 100.0);
        QCOMPARE(g.gridWidth, 1600.0);
        QCOMPARE(g.gridHeight, 100.0);
        const FloorViewportGeometry tall = FloorViewportGeometry::fromViewport(3, 600, 800);
        QCOMPARE(tall.cell, 60.0); // 50 by width, raised to the minimum
        // 16 cells of 60 make 960, wider than the viewport's 800: the grid is not squeezed to fit.
        // Its height is 3 * 60.
        QCOMPARE(tall.gridWidth, 960.0);
        QCOMPARE(tall.gridHeight, 180.0);
    }

    // A section's plan on the POS floor: the height never limits the cell. Where 16 cells of 60 do not
    // fit, the plan ends at its rightmost card (x * 60 + 75) and scrolls sideways only past the floor.
    void sectionPlan_data()
    {
        QTest::addColumn<QList<double>>("placedY");
        QTest::addColumn<double>("rightmostX");
        QTest::addColumn<int>("loose");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("cell");
        QTest::addColumn<double>("canvasWidth");
        QTest::addColumn<double>("canvasHeight");
        QTest::addColumn<bool>("scrolls");
        QTest::addColumn<double>("canvasX");
        QTest::addColumn<double>("height");
        // The row count comes from the largest y plus one: y 3 makes four rows, 4 * 100 = 400
        // high. Rows 1 and 2 hold no card but keep their space.
        QTest::newRow("rows 0 and 3 at 1600") << QList<double>{0, 3} << 9.0 << 0 << 1600.0 << 100.0 << 1600.0 << 400.0
                                              << false << 0.0 << 400.0;
        // 700 / 16 = 43.75 is raised to 60. The last card ends at 14 * 60 + 75 = 915, past the
        // floor's 700.
        QTest::newRow("narrow floor, cards past it: scrolls") << QList<double>{0, 1} << 14.0 << 0 << 700.0 << 60.0
                                                              << 915.0 << 120.0 << true << 0.0 << 120.0;
        // The card ends at 9 * 60 + 75 = 615. An overhang of one unit (615 against 614) is
        // tolerated; the next row, with two units (615 against 613), scrolls.
        QTest::newRow("beside a bill, last card one unit out") << QList<double>{0} << 9.0 << 0 << 614.0 << 60.0
                                                               << 615.0 << 60.0 << false << 0.0 << 60.0;
        QTest::newRow("beside a bill, last card just out") << QList<double>{0} << 9.0 << 0 << 613.0 << 60.0 << 615.0
                                                           << 60.0 << true << 0.0 << 60.0;
        // The last card ends at 6 * 60 + 75 = 435, so the canvas is narrower than the floor; it is
        // not stretched to 584 and still starts at x 0.
        QTest::newRow("narrow floor, cards within: no scroll") << QList<double>{0, 2} << 6.0 << 0 << 584.0 << 60.0
                                                               << 435.0 << 180.0 << false << 0.0 << 180.0;
        // The card alone would end at 15 * 60 + 75 = 975, but the canvas stops at the grid's 16 *
        // 60 = 960, which is within one unit of 959.
        QTest::newRow("one unit wider still fits") << QList<double>{0} << 15.0 << 0 << 959.0 << 60.0 << 960.0 << 60.0
                                                   << false << 0.0 << 60.0;
        // Loose tiles follow 10 below: at 1280, 11 wide tiles a row, 90 high.
        QTest::newRow("plan then loose tiles") << QList<double>{0, 2} << 3.0 << 2 << 1280.0 << 80.0 << 1280.0 << 240.0
                                               << false << 0.0 << 340.0;
        // A y of -2 is treated as row 0, so the plan keeps one full row instead of a zero or
        // negative height.
        QTest::newRow("negative rows count as 0") << QList<double>{-2} << 0.0 << 0 << 1600.0 << 100.0 << 1600.0
                                                  << 100.0 << false << 0.0 << 100.0;
    }
    void sectionPlan()
    {
        QFETCH(QList<double>, placedY);
        QFETCH(double, rightmostX);
        QFETCH(int, loose);
        QFETCH(double, width);
        QFETCH(double, cell);
        QFETCH(double, canvasWidth);
        QFETCH(double, canvasHeight);
        QFETCH(bool, scrolls);
        QFETCH(double, canvasX);
        QFETCH(double, height);
        const FloorSectionLayout s = FloorSectionLayout::compute(placedY, rightmostX, loose, width);
        QVERIFY(s.hasPlan);
        QCOMPARE(s.geometry.cell, cell);
        QCOMPARE(s.canvasWidth, canvasWidth);
        QCOMPARE(s.canvasHeight, canvasHeight);
        QCOMPARE(s.scrollsHorizontally, scrolls);
        QCOMPARE(s.canvasX, canvasX);
        // The total covers the plan, the space below it and the tiles. For the row with loose
        // tiles that is 240 + 10 + 90 = 340; with no loose tiles the 10 is not added.
        QCOMPARE(s.height, height);
    }

    void cardsAreOnePointFourCellsLessTheGap()
    {
        // At a cell of 100 the width is 1.4 * 100 - 9 = 131 and the height 100 - 9 = 91. At the
        // minimum cell the same rule gives 1.4 * 60 - 9 = 75, the card width used in the plan rows
        // above.
        const FloorSectionLayout s = FloorSectionLayout::compute({0, 3}, 9, 0, 1600);
        QCOMPARE(s.cardWidth(), 131.0);
        QCOMPARE(s.cardHeight(), 91.0);
    }

    void sectionWithoutPlanIsTilesOnly()
    {
        const FloorSectionLayout s = FloorSectionLayout::compute({}, 0, 5, 400);
        QVERIFY(!s.hasPlan);
        // With no plan above them the tiles start at 0, without the space that otherwise separates
        // them from the plan.
        QCOMPARE(s.looseTop, 0.0);
        QCOMPARE(s.height, 82.0 * 2 + 9); // 4 a row: two rows
        QCOMPARE(FloorSectionLayout::compute({}, 0, 0, 400).height, 0.0);
    }

    void looseTiles_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("tileWidth");
        QTest::addColumn<double>("tileHeight");
        // Twelve tiles of at least 88 with 11 gaps need 1155; a thirteenth would need 1252. What
        // is left over widens the tiles, so that a row fills the width exactly.
        QTest::newRow("1179: narrow tiles") << 1179.0 << 12 << (1179.0 - 11 * 9) / 12 << 82.0;
        // One unit more switches to the larger tile, at least 104 wide: ten need 1121 and eleven
        // 1234, so the column count drops from 12 to 10.
        QTest::newRow("1180: wide tiles") << 1180.0 << 10 << (1180.0 - 9 * 9) / 10 << 90.0;
        QTest::newRow("400: four of 93.25") << 400.0 << 4 << 93.25 << 82.0;
        // The count never falls to 0 here: a single tile shrinks to the 50 available, below its
        // usual minimum.
        QTest::newRow("narrower than one tile: one column") << 50.0 << 1 << 50.0 << 82.0;
    }
    void looseTiles()
    {
        QFETCH(double, width);
        QFETCH(int, columns);
        QFETCH(double, tileWidth);
        QFETCH(double, tileHeight);
        const LooseTileLayout l = LooseTileLayout::forWidth(width);
        QCOMPARE(l.columns, columns);
        QCOMPARE(l.tileWidth, tileWidth);
        QCOMPARE(l.tileHeight, tileHeight);
        QVERIFY(l.tileWidth >= (width >= 1180 ? 104 : 88) || columns == 1);
        // Row by row, 9 apart.
        QCOMPARE(l.x(columns), 0.0);
        // Index `columns` is the first tile of the second row, so x is back at 0 and y is one tile
        // and one gap down.
        QCOMPARE(l.y(columns), tileHeight + 9);
        if (columns > 1)
            QCOMPARE(l.x(1), tileWidth + 9);
    }
};

QTEST_GUILESS_MAIN(TestFloorGeometry)
#include "tst_floor_geometry.moc"
