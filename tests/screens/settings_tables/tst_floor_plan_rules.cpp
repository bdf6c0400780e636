// The floor plan's rules apart from any view: the canvas from the shared cell geometry (rows from the
// lowest placed table), which tables stand on a zone's canvas and in its tray, the drop, clamp and
// snap of a move, what a save sends, the groups of the two lists, and the seats field.
#include "floor_plan_rules.h"
#include "support/json_test_util.h"

#include <QtTest/QTest>

using namespace FloorPlanRules;
using testjson::js;

namespace {
// Comparing the dumped text rather than the values keeps 1 and 1.0 apart, which Json's own ==
// would treat as equal, and a failed comparison then prints both texts in full.
QString floorRulesDump(const Json &v) { return QString::fromStdString(v.dump()); }
} // namespace

class TestFloorPlanRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The expected numbers follow from 16 columns: the cell is the smaller of width / 16 and
    // height / rows, but not below 60. At 1200x300 with one row that is min(75, 300) = 75. The
    // canvas is at least as tall as the view, so a 75-pixel grid still gives a canvas height of
    // 300.
    void canvas_data()
    {
        QTest::addColumn<QList<double>>("placedY");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("rows");
        QTest::addColumn<double>("cell");
        QTest::addColumn<double>("canvasHeight");
        QTest::addColumn<bool>("scrollsV");
        QTest::addColumn<bool>("scrollsH");
        QTest::addColumn<double>("canvasX");
        QTest::newRow("1200x300, one row") << QList<double>{0, 0} << 1200.0 << 300.0 << 1.0 << 75.0 << 300.0 << false << false << 0.0;
        // 800 / 16 would be 50, so the lower limit of 60 applies; the grid is then 16 * 60 = 960
        // wide and no longer fits into 800.
        QTest::newRow("800 wide: 60, sideways") << QList<double>{0} << 800.0 << 300.0 << 1.0 << 60.0 << 300.0 << false << true << 0.0;
        QTest::newRow("no placed table") << QList<double>{} << 1200.0 << 300.0 << 1.0 << 75.0 << 300.0 << false << false << 0.0;
        // A table at 2.5 reaches into the row after its own, so the count is 2.5 rounded up plus
        // one, 4 rows; 300 / 4 and 1200 / 16 both give 75.
        QTest::newRow("y 2.5: 4 rows") << QList<double>{0, 2.5} << 1200.0 << 300.0 << 4.0 << 75.0 << 300.0 << false << false << 0.0;
        // Here the height decides: 300 / 5 = 60 against 1600 / 16 = 100. The 960-pixel canvas is
        // centred in the wider view, (1600 - 960) / 2 = 320.
        QTest::newRow("y 3.2: 5 rows, taller") << QList<double>{3.2} << 1600.0 << 300.0 << 5.0 << 60.0 << 300.0 << false << false << 320.0;
        // Ten rows would leave 30 pixels each, so the cell stays at 60 and the grid grows to 600,
        // twice the view's height. The width still fits, with (1200 - 960) / 2 = 120 on the left.
        QTest::newRow("y 9: below, scrolls") << QList<double>{9} << 1200.0 << 300.0 << 10.0 << 60.0 << 600.0 << true << false << 120.0;
        // A negative y marks a table without a place; it adds no rows, and the plan keeps its
        // minimum of one.
        QTest::newRow("only off the plan") << QList<double>{-1} << 1200.0 << 300.0 << 1.0 << 75.0 << 300.0 << false << false << 0.0;
    }
    void canvas()
    {
        QFETCH(QList<double>, placedY);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, rows);
        QFETCH(double, cell);
        QFETCH(double, canvasHeight);
        QFETCH(bool, scrollsV);
        QFETCH(bool, scrollsH);
        QFETCH(double, canvasX);
        QCOMPARE(rowsFor(placedY), rows);
        // Mind the argument order: compute takes rows, width, height, while fromViewport below
        // takes rows, height, width. All are passed as doubles, so a swapped pair would still
        // compile.
        const CanvasLayout c = CanvasLayout::compute(rows, width, height);
        QCOMPARE(c.geometry.cell, cell);
        QCOMPARE(c.geometry.gridWidth, 16 * cell);
        QCOMPARE(c.geometry.gridHeight, rows * cell);
        QCOMPARE(c.canvasWidth, 16 * cell);
        QCOMPARE(c.canvasHeight, canvasHeight);
        QCOMPARE(c.scrollsVertically, scrollsV);
        QCOMPARE(c.scrollsHorizontally, scrollsH);
        QCOMPARE(c.canvasX, canvasX);
        // The POS floor lays a placed table out with the very same cell.
        QCOMPARE(c.geometry, FloorViewportGeometry::fromViewport(rows, height, width));
    }

    // The two answers are not opposites: a table that belongs to another zone is neither on this
    // zone's canvas nor in its tray. An empty zone argument stands for all zones.
    void whereTablesShow_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<bool>("placed");
        QTest::addColumn<bool>("unplaced");
        QTest::newRow("placed in zone") << R"({"pos_x": 0, "pos_y": 0, "zone_id": "z1"})" << "z1" << true << false;
        QTest::newRow("placed, other zone") << R"({"pos_x": 3, "zone_id": "z2"})" << "z1" << false << false;
        QTest::newRow("placed, all zones") << R"({"pos_x": 3, "zone_id": "z2"})" << "" << true << false;
        // Zone ids are compared as text, so a stored number 7 matches the chosen zone "7".
        QTest::newRow("numeric zone id") << R"({"pos_x": 1, "zone_id": 7})" << "7" << true << false;
        QTest::newRow("no pos_x") << R"({"zone_id": "z1"})" << "z1" << false << true;
        QTest::newRow("null pos_x") << R"({"pos_x": null, "zone_id": "z1"})" << "z1" << false << true;
        QTest::newRow("off the plan") << R"({"pos_x": -1, "pos_y": -1, "zone_id": "z1"})" << "z1" << false << true;
        QTest::newRow("off, other zone") << R"({"pos_x": -1, "zone_id": "z2"})" << "z1" << false << false;
        // A table that has neither a place nor a zone must be reachable from somewhere, so it
        // shows in the tray whichever zone is chosen; an empty zone id counts the same as a
        // missing one.
        QTest::newRow("off, no zone: every tray") << R"({"pos_x": -1})" << "z1" << false << true;
        QTest::newRow("off, empty zone id") << R"({"zone_id": ""})" << "z2" << false << true;
        QTest::newRow("off, all zones") << R"({"zone_id": "z2"})" << "" << false << true;
        // Only a real number counts as a position; the text "3" is not converted, and the table
        // stays in the tray.
        QTest::newRow("text pos_x is no place") << R"({"pos_x": "3", "zone_id": "z1"})" << "z1" << false << true;
    }
    void whereTablesShow()
    {
        QFETCH(QString, table);
        QFETCH(QString, zone);
        QFETCH(bool, placed);
        QFETCH(bool, unplaced);
        const Json t = js(table.toUtf8().constData());
        QCOMPARE(isPlaced(t, zone), placed);
        QCOMPARE(isUnplaced(t, zone), unplaced);
    }

    // Each row gives a pixel position, the cell position after dropping and clamping, and the
    // value after snapping. For example 112.5 / 75 = 1.5, which is within the limits and snaps to
    // 2; halves go up.
    void dropClampSnap_data()
    {
        QTest::addColumn<double>("localX");
        QTest::addColumn<double>("localY");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("snappedX");
        QTest::addColumn<double>("snappedY");
        // A 75-pixel cell.
        QTest::newRow("inside") << 112.5 << 37.5 << 1.5 << 0.5 << 2.0 << 1.0;
        QTest::newRow("left of and above") << -30.0 << -10.0 << 0.0 << 0.0 << 0.0 << 0.0;
        // 1500 / 75 = 20 is cut back to 14.6, the last x at which a whole card still fits into the
        // 16 columns.
        QTest::newRow("past the right edge") << 1500.0 << 10.0 << 14.6 << 10.0 / 75 << 15.0 << 0.0;
        QTest::newRow("14.5 snaps to 15") << 14.5 * 75 << 0.0 << 14.5 << 0.0 << 15.0 << 0.0;
        // Row 250 is cut back to 200, the lowest row a move can reach.
        QTest::newRow("below 200 rows") << 0.0 << 75.0 * 250 << 0.0 << 200.0 << 0.0 << 200.0;
        QTest::newRow("just under a half") << 0.49 * 75 << 2.49 * 75 << 0.49 << 2.49 << 0.0 << 2.0;
    }
    void dropClampSnap()
    {
        QFETCH(double, localX);
        QFETCH(double, localY);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, snappedX);
        QFETCH(double, snappedY);
        const Cell dropped = dropCell(localX, localY, 75);
        const Cell at = clamped(dropped.x, dropped.y);
        // The 1 added on both sides is needed because qFuzzyCompare compares relative to the size
        // of its values and is of no use when one of them is 0, as in several rows above.
        QVERIFY(qFuzzyCompare(1 + at.x, 1 + x));
        QVERIFY(qFuzzyCompare(1 + at.y, 1 + y));
        QCOMPARE(snapped(at.x), snappedX);
        QCOMPARE(snapped(at.y), snappedY);
        // Ties the right-hand limit to the card's width: if one of the two changes alone, a card
        // at the limit would stick out of the grid or stop short of its edge.
        QCOMPARE(kMaxX + FloorGrid::kCardWidthCells, 16.0);
    }

    // Only the moved tables, in list order, as stored ids; reals; no zone_id when its text is empty.
    void positionsBodyHasOnlyMovedTables()
    {
        const QList<Json> tables = mapEntries(js(R"([
            {"id": 7, "code": "A1", "pos_x": 1, "pos_y": 2, "zone_id": 3},
            {"id": "t-b", "code": "B", "pos_x": 2.5, "pos_y": 0, "zone_id": "z1"},
            {"id": "t-c", "code": "C", "pos_x": -1, "pos_y": -1, "zone_id": ""},
            {"id": "t-d", "code": "D"},
            "not a map"])"));
        QCOMPARE(tables.size(), 4);
        // The moved ids are given as text and in another order than the list, so this shows that a
        // numeric id 7 is matched by "7" and that the list, not the set of moved ids, decides the
        // order sent.
        const Json body = positionsBody(tables, {QStringLiteral("t-c"), QStringLiteral("7"), QStringLiteral("t-d")});
        // The id goes out in its stored type, 7 as a number. Table t-d has no position at all and
        // is sent as -1, -1, the same as one taken off the plan.
        QCOMPARE(floorRulesDump(body), floorRulesDump(js(R"([{"id": 7, "pos_x": 1.0, "pos_y": 2.0, "zone_id": 3},
                              {"id": "t-c", "pos_x": -1.0, "pos_y": -1.0},
                              {"id": "t-d", "pos_x": -1.0, "pos_y": -1.0}])")));
        // The stored pos_x was the integer 1; it has to leave as a real.
        QVERIFY(body[0]["pos_x"].is_number_float());
        QCOMPARE(floorRulesDump(positionsBody(tables, {})), QStringLiteral("[]"));
        // A table is in the same place as its own recorded position; changing only y on a copy is
        // enough to make it differ.
        QVERIFY(samePlace(tables[1], positionOf(tables[1])));
        Json moved = tables[1];
        moved["pos_y"] = 1.0;
        QVERIFY(!samePlace(moved, positionOf(tables[1])));
    }

    void groups()
    {
        const QList<Json> tables = mapEntries(js(R"([
            {"id": "1", "code": "A1", "zone": "Trong nhà", "zone_id": "z1", "seats": 4},
            {"id": "2", "code": "X", "zone": "", "seats": 2},
            {"id": "3", "code": "S1", "zone": "Sân", "zone_id": "z2"},
            {"id": "4", "code": "A2", "zone": "Trong nhà", "zone_id": "z1"},
            {"id": "5", "code": "Q", "zone_id": "z-gone"},
            {"id": "6", "code": "N"}])"));
        // Groups come in the order their names first appear. The empty zone of X and the missing
        // ones of Q and N share "Khác", so it holds three and stands second, where X first opened
        // it.
        const QList<TableGroup> byName = byZoneName(tables);
        QStringList names;
        for (const TableGroup &g : byName)
            names << g.title + u':' + QString::number(g.tables.size());
        QCOMPARE(names, (QStringList{"Trong nhà:2", "Khác:3", "Sân:1"}));

        // Grouping by zone follows the order of the zones list instead, so "Sân" comes before
        // "Trong nhà" here. X and N have no zone id and go into the last group; Q names a zone
        // that is not in the list.
        const QList<Json> zones = mapEntries(js(R"([{"id": "z2", "name": "Sân"}, {"id": "z1", "name": "Trong nhà"},
                                                    {"id": "z3", "name": "Trống"}])"));
        QStringList sections;
        for (const TableGroup &g : byZone(zones, tables))
            sections << g.title + u':' + QString::number(g.tables.size());
        // Empty zones and tables of an unknown zone show nowhere.
        QCOMPARE(sections, (QStringList{"Sân:1", "Trong nhà:2", "Chưa gán khu vực:2"}));
        QVERIFY(byZone(zones, {}).isEmpty());

        QCOMPARE(seatsShown(tables[0]), 4);
        QCOMPARE(seatsShown(tables[2]), 4); // absent
        // A fraction is cut, not rounded: 6.7 shows as 6.
        QCOMPARE(seatsShown(js(R"({"seats": 6.7})")), 6);
        QCOMPARE(seatsShown(js(R"({"seats": "8"})")), 8);
    }

    // Zero is a valid number of seats, so a refusal needs a marker outside the useful range, -100.
    // Blanks around the number and a plus sign are accepted, but the rest of the text must be a
    // whole number.
    void seatsField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("seats"); // -100: refused
        QTest::newRow("4") << "4" << 4;
        QTest::newRow("blanks") << " 12 " << 12;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("plus") << "+5" << 5;
        QTest::newRow("fraction") << "6.5" << -100;
        QTest::newRow("letters") << "abc" << -100;
        QTest::newRow("empty") << "" << -100;
        QTest::newRow("digits and letters") << "4a" << -100;
        // Eleven digits do not fit into a 32-bit int; the text must be refused, not wrapped to
        // some other number.
        QTest::newRow("too long") << "12345678901" << -100;
    }
    void seatsField()
    {
        QFETCH(QString, text);
        QFETCH(int, seats);
        const std::optional<int> read = seatsOf(text);
        QCOMPARE(read.has_value(), seats != -100);
        if (read)
            QCOMPARE(*read, seats);
    }
};

QTEST_GUILESS_MAIN(TestFloorPlanRules)
#include "tst_floor_plan_rules.moc"
