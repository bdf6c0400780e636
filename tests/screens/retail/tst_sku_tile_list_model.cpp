// The product grid's model: a page appended, a search narrowed or widened, rows in and out around
// others that keep their order, and the same rows with new figures move only the rows that changed,
// so the grid keeps the other tiles and its place; any other order starts the list over. Checked by the signals a view sees and by a grid's own tiles.
// The same tiles in rows for the table the screen shows: every change lands in the right cells, the
// signals keep the rules a view relies on, and the table reuses the cells it scrolls past.
#include "sku_tile_grid_model.h"
#include "sku_tile_list_model.h"

#include <QAbstractItemModelTester>

#include <QCoreApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <memory>

namespace {

// "a b c" -> SKUs a, b, c (named after their ids, priced 1,000); "b=2" gives b the price 2,000.
QList<Sku> tileSkus(const QString &spec)
{
    QList<Sku> out;
    for (const QString &word : spec.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = word.split(u'=');
        Sku s;
        s.id = parts[0];
        s.name = QStringLiteral("SP ") + parts[0];
        s.price = parts.size() > 1 ? parts[1].toInt() * 1000 : 1000;
        s.stock = 3;
        out.append(s);
    }
    return out;
}

// The ids of a spec: "a b=2" -> "a b".
QString specIds(const QString &spec)
{
    QStringList ids;
    for (const Sku &s : tileSkus(spec))
        ids << s.id;
    return ids.join(u' ');
}

QString tileIds(const SkuTileListModel &model)
{
    QStringList ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids << model.data(model.index(row), SkuTileListModel::SkuIdRole).toString();
    return ids.join(u' ');
}

// "first-last" of each signalled range, in the order signalled.
QString tileRanges(const QSignalSpy &spy, int firstArg)
{
    QStringList out;
    for (const QList<QVariant> &call : spy) {
        const int first = firstArg < 0 ? call[0].toModelIndex().row() : call[firstArg].toInt();
        const int last = firstArg < 0 ? call[1].toModelIndex().row() : call[firstArg + 1].toInt();
        out << QStringLiteral("%1-%2").arg(first).arg(last);
    }
    return out.join(u' ');
}

QQuickItem *tileItem(QQuickItem *grid, const QString &id)
{
    const auto *content = grid->property("contentItem").value<QQuickItem *>();
    for (QQuickItem *item : content->childItems()) {
        if (item->objectName() == QStringLiteral("tile_") + id)
            return item;
    }
    return nullptr;
}

// The tiles a table model shows, row by row ("." for an empty cell, "|" between rows).
QString cellIds(const SkuTileGridModel &grid)
{
    QStringList rows;
    for (int r = 0; r < grid.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid.columnCount(); ++c) {
            const QModelIndex cell = grid.index(r, c);
            const int tile = grid.data(cell, SkuTileGridModel::TileIndexRole).toInt();
            const QString id = grid.data(cell, SkuTileListModel::SkuIdRole).toString();
            cells << (tile < 0 ? QStringLiteral(".") : QStringLiteral("%1:%2").arg(tile).arg(id));
        }
        rows << cells.join(u' ');
    }
    return rows.join(QStringLiteral(" | "));
}

} // namespace

class TestSkuTileListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void changes_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("changed");
        // Removals are signalled from the end, so each range holds for the rows as they then stand.
        QTest::newRow("a page appended") << "a b c" << "a b c d e" << false << "" << "3-4" << "";
        QTest::newRow("a page appended, a price changed") << "a b c" << "a b=2 c d" << false << "" << "3-3" << "1-1";
        QTest::newRow("the search narrowed") << "a b c d e f" << "b e" << false << "5-5 2-3 0-0" << "" << "";
        QTest::newRow("the search narrowed, a kept row's price changed") << "a b c d" << "b=3 d" << false << "2-2 0-0" << "" << "0-0";
        QTest::newRow("the search narrowed over a product shown twice") << "a b a c" << "a c" << false << "1-2" << "" << "";
        QTest::newRow("the search widened") << "b e" << "a b c d e f" << false << "" << "0-0 2-3 5-5" << "";
        QTest::newRow("the same rows again") << "a b c" << "a b c" << false << "" << "" << "";
        QTest::newRow("new figures") << "a b c d" << "a=5 b c=2 d=3" << false << "" << "" << "0-0 2-3";
        QTest::newRow("the first page") << "" << "a b" << true << "" << "" << "";
        QTest::newRow("emptied for a refresh") << "a b" << "" << true << "" << "" << "";
        QTest::newRow("another order") << "a b c" << "c a b" << true << "" << "" << "";
        // A refresh's first page over the rows of a search: the rows both show stay.
        QTest::newRow("rows in and out") << "a b c" << "a c d" << false << "1-1" << "2-2" << "";
        QTest::newRow("the search's rows, then the whole page")
            << "b x e" << "a b=2 c d e f" << false << "1-1" << "0-0 2-3 5-5" << "1-1";
    }
    void changes()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, reset);
        QFETCH(QString, removed);
        QFETCH(QString, inserted);
        QFETCH(QString, changed);
        SkuTileListModel model;
        model.replaceAll(tileSkus(before));
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy counts(&model, &SkuTileListModel::countChanged);
        model.replaceAll(tileSkus(after));
        QCOMPARE(tileIds(model), specIds(after));
        QCOMPARE(resets.count(), reset ? 1 : 0);
        QCOMPARE(tileRanges(removes, 1), removed);
        QCOMPARE(tileRanges(inserts, 1), inserted);
        if (!reset)
            QCOMPARE(tileRanges(changes, -1), changed);
        QCOMPARE(counts.count(), tileSkus(before).size() == tileSkus(after).size() ? 0 : 1);
        for (int row = 0; row < model.rowCount(); ++row)
            QCOMPARE(model.at(row)->price.toDouble(), tileSkus(after)[row].price.toDouble());
    }

    // A tile's texts and promotion label are made when its row comes or its figures change, never
    // when the grid reads them; new labels redraw only the tiles whose label changed.
    void textsAreMadeOncePerChange()
    {
        SkuTileListModel model;
        int asked = 0;
        model.setPromoLabel([&](const Sku &s) {
            ++asked;
            return s.id == QLatin1String("b") ? QStringLiteral("10%") : QString();
        });
        model.replaceAll(tileSkus(QStringLiteral("a b c")));
        QCOMPARE(asked, 3);
        const int made = model.textsMade();
        for (int pass = 0; pass < 3; ++pass) {
            for (int row = 0; row < model.rowCount(); ++row) {
                for (int role = SkuTileListModel::NameRole; role <= SkuTileListModel::SkuIdRole; ++role)
                    model.data(model.index(row), role);
            }
        }
        QCOMPARE(asked, 3);
        QCOMPARE(model.textsMade(), made);
        QCOMPARE(model.data(model.index(1), SkuTileListModel::PromoLabelRole).toString(), QStringLiteral("10%"));
        QCOMPARE(model.data(model.index(1), SkuTileListModel::PriceTextRole).toString(), QStringLiteral("1.000đ"));

        // b's price changed and d came: those two only.
        model.replaceAll(tileSkus(QStringLiteral("a b=2 c d")));
        QCOMPARE(asked, 5);
        QCOMPARE(model.textsMade(), made + 2);
        QCOMPARE(model.data(model.index(1), SkuTileListModel::PriceTextRole).toString(), QStringLiteral("2.000đ"));

        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        model.setPromoLabel([&](const Sku &s) {
            ++asked;
            return s.id == QLatin1String("b") || s.id == QLatin1String("d") ? QStringLiteral("10%") : QString();
        });
        QCOMPARE(asked, 9);
        QCOMPARE(tileRanges(changes, -1), QStringLiteral("3-3"));
        QCOMPARE(model.data(model.index(3), SkuTileListModel::PromoLabelRole).toString(), QStringLiteral("10%"));

        // Rows a search took out come back as they were made, unless their figures or the labels
        // changed meanwhile.
        const int shown = model.textsMade();
        model.replaceAll(tileSkus(QStringLiteral("b=2")));
        model.replaceAll(tileSkus(QStringLiteral("a b=2 c d")));
        QCOMPARE(model.textsMade(), shown);
        QCOMPARE(asked, 9);
        QCOMPARE(model.data(model.index(3), SkuTileListModel::PromoLabelRole).toString(), QStringLiteral("10%"));
        model.replaceAll(tileSkus(QStringLiteral("b=2")));
        model.setPromoLabel([&](const Sku &s) { return s.id == QLatin1String("a") ? QStringLiteral("5%") : QString(); });
        model.replaceAll(tileSkus(QStringLiteral("a b=2 c=3 d")));
        QCOMPARE(model.data(model.index(0), SkuTileListModel::PromoLabelRole).toString(), QStringLiteral("5%"));
        QCOMPARE(model.data(model.index(1), SkuTileListModel::PromoLabelRole).toString(), QString());
        QCOMPARE(model.data(model.index(3), SkuTileListModel::PromoLabelRole).toString(), QString());
        QCOMPARE(model.data(model.index(2), SkuTileListModel::PriceTextRole).toString(), QStringLiteral("3.000đ"));
    }

    void manyScatteredRowsMoveInPlace()
    {
        // A first key on a long list keeps rows here and there, and clearing it brings them back:
        // hundreds of runs of rows out and in, never a reset that would start the grid over.
        QStringList all;
        QStringList kept;
        for (int i = 0; i < 400; ++i) {
            all << QStringLiteral("s%1").arg(i);
            if (i % 3 == 0)
                kept << all.last();
        }
        SkuTileListModel model;
        model.replaceAll(tileSkus(all.join(u' ')));
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        model.replaceAll(tileSkus(kept.join(u' ')));
        QCOMPARE(tileIds(model), kept.join(u' '));
        QCOMPARE(removes.count(), 133);
        model.replaceAll(tileSkus(all.join(u' ')));
        QCOMPARE(tileIds(model), all.join(u' '));
        QCOMPARE(inserts.count(), 133);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(model.data(model.index(399), SkuTileListModel::NameRole).toString(), QStringLiteral("SP s399"));
    }

    // The counter's rows by their places among the loaded rows: "load ..." replaces the loaded rows
    // (a refresh), "page ..." adds to them, "show 0 2" shows the rows at those places and "more 6 7"
    // appends those of the last page. Checked after every step against the tiles and cells a model
    // given the same SKUs from scratch holds; the loaded rows never replaced move rows by their
    // places (no reset, no tile made again for a row it kept).
    void rowsByTheirPlaces_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<int>("resets");
        QTest::newRow("narrowed, narrowed again, cleared")
            << QStringList{"load a b c d e f g", "show 0 1 2 3 4 5 6", "show 1 3 4 6", "show 3 6", "show 0 1 2 3 4 5 6"}
            << "5-5 2-2 0-0 2-2 0-0" << "0-2 4-5" << 1;
        QTest::newRow("changed to rows in and out")
            << QStringList{"load a b c d e f", "show 0 2 4", "show 1 2 5"} << "2-2 0-0" << "0-0 2-2" << 1;
        QTest::newRow("nothing matches, then some again")
            << QStringList{"load a b c", "show 0 1 2", "show", "show 1"} << "0-2" << "0-0" << 1;
        QTest::newRow("pages searched as they come, then a key")
            << QStringList{"load a b c", "show 0 2", "page d e", "more 4", "page f g", "more", "show 2 4"}
            << "0-0" << "2-2" << 1;
        QTest::newRow("a page given as a whole list keeps the rows shown")
            << QStringList{"load a b", "show 0 1", "page c d", "show 0 1 2 3", "show 1 3"} << "2-2 0-0" << "2-3" << 1;
        QTest::newRow("a refresh with new figures: moved by id, the figures follow")
            << QStringList{"load a b c d", "show 0 1 2 3", "load a b=4 d", "show 0 1 2", "show 1"} << "2-2 2-2 0-0" << "" << 1;
    }
    void rowsByTheirPlaces()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, removed);
        QFETCH(QString, inserted);
        QFETCH(int, resets);
        SkuTileListModel tiles;
        SkuTileGridModel grid(tiles);
        grid.setColumns(3);
        QAbstractItemModelTester tilesTester(&tiles, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester gridTester(&grid, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resetSpy(&tiles, &QAbstractItemModel::modelReset);
        QSignalSpy removes(&tiles, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserts(&tiles, &QAbstractItemModel::rowsInserted);
        QList<Sku> loaded;
        quint64 version = 0;
        QList<Sku> shown;
        for (const QString &step : std::as_const(steps)) {
            const QString verb = step.section(u' ', 0, 0);
            const QString rest = step.section(u' ', 1);
            QList<qsizetype> places;
            for (const QString &n : rest.split(u' ', Qt::SkipEmptyParts))
                places << n.toLongLong();
            const int made = tiles.textsMade();
            if (verb == QLatin1String("load")) {
                loaded = tileSkus(rest);
                ++version;
                continue;
            }
            if (verb == QLatin1String("page")) {
                loaded += tileSkus(rest);
                continue;
            }
            QList<Sku> rows;
            for (const qsizetype place : std::as_const(places))
                rows << loaded[place];
            if (verb == QLatin1String("show")) {
                tiles.showLoaded(loaded, places, version);
                shown = rows;
            } else {
                tiles.appendLoaded(loaded, places, version);
                shown += rows;
            }
            SkuTileListModel fresh;
            SkuTileGridModel freshGrid(fresh);
            freshGrid.setColumns(3);
            fresh.replaceAll(shown);
            QCOMPARE(tileIds(tiles), tileIds(fresh));
            QCOMPARE(cellIds(grid), cellIds(freshGrid));
            for (int row = 0; row < tiles.rowCount(); ++row) {
                QCOMPARE(tiles.data(tiles.index(row), SkuTileListModel::PriceTextRole),
                         fresh.data(fresh.index(row), SkuTileListModel::PriceTextRole));
            }
            // Only rows that came were made: as many as the rows shown grew at most.
            QVERIFY2(tiles.textsMade() - made <= std::max<qsizetype>(0, rows.size()), qPrintable(step));
        }
        // The first rows come with a reset, as an empty list's first rows do.
        QCOMPARE(resetSpy.count(), resets);
        QCOMPARE(tileRanges(removes, 1), removed);
        QCOMPARE(tileRanges(inserts, 1), inserted);
    }

    // Pages appended, a search that narrows into scattered rows and widens back, new figures, a
    // change of columns and a reset: the cells always hold the tiles in order.
    void theTableFollowsTheTiles_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("a page, then the next")
            << 3 << QStringList{"a b c d", "a b c d e f g"}
            << QStringList{"0:a 1:b 2:c | 3:d . .", "0:a 1:b 2:c | 3:d 4:e 5:f | 6:g . ."};
        QTest::newRow("narrowed into scattered rows and widened back")
            << 2 << QStringList{"a b c d e f", "b e", "a b c d e f"}
            << QStringList{"0:a 1:b | 2:c 3:d | 4:e 5:f", "0:b 1:e", "0:a 1:b | 2:c 3:d | 4:e 5:f"};
        // "+..." appends (the next page as it comes) rather than giving the whole list.
        QTest::newRow("a page, then the next appended, into the gaps of the last row")
            << 3 << QStringList{"a b", "+c d", "+e f g h"}
            << QStringList{"0:a 1:b .", "0:a 1:b 2:c | 3:d . .", "0:a 1:b 2:c | 3:d 4:e 5:f | 6:g 7:h ."};
        QTest::newRow("new figures, then nothing, then some again")
            << 2 << QStringList{"a b c", "a b=5 c", "", "c"}
            << QStringList{"0:a 1:b | 2:c .", "0:a 1:b | 2:c .", "", "0:c ."};
    }
    void theTableFollowsTheTiles()
    {
        QFETCH(int, columns);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, cells);
        SkuTileListModel tiles;
        SkuTileGridModel grid(tiles);
        grid.setColumns(columns);
        QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (qsizetype i = 0; i < steps.size(); ++i) {
            if (steps[i].startsWith(u'+'))
                tiles.append(tileSkus(steps[i].mid(1)));
            else
                tiles.replaceAll(tileSkus(steps[i]));
            QCOMPARE(cellIds(grid), cells[i]);
        }
        if (tiles.rowCount() > 0) {
            QCOMPARE(grid.data(grid.index(0, 0), SkuTileListModel::PriceTextRole).toString(),
                     tiles.data(tiles.index(0), SkuTileListModel::PriceTextRole).toString());
            grid.setColumns(1);
            QCOMPARE(grid.rowCount(), tiles.rowCount());
        }
    }

    // Rows kept for the products still to come: pages that land and searches that narrow or widen
    // within them change cells, never the row count (the table would lay out every cell it shows
    // again); tiles past the room, or the room taken back, add or remove rows as before. The rows
    // that hold tiles (the view's scroll range) are told once per change, not once per run of it.
    // "room:N" keeps rows for N tiles, "+..." appends.
    void theRoomKeepsTheRowCount_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("cells");
        QTest::addColumn<int>("tileRows");
        QTest::addColumn<QString>("rowChanges");
        QTest::newRow("pages land within the room")
            << 3 << QStringList{"room:7", "a b", "+c d", "+e f g"}
            << "0:a 1:b 2:c | 3:d 4:e 5:f | 6:g . ." << 3 << "";
        QTest::newRow("a search narrows and widens within the room")
            << 2 << QStringList{"room:6", "a b c d e f", "b e", "a b c d e f"}
            << "0:a 1:b | 2:c 3:d | 4:e 5:f" << 3 << "";
        QTest::newRow("narrowed, the rows after the tiles stay empty")
            << 2 << QStringList{"room:6", "a b c d e f", "b e"}
            << "0:b 1:e | . . | . ." << 1 << "";
        QTest::newRow("tiles past the room add rows")
            << 2 << QStringList{"room:2", "a b", "+c d e"}
            << "0:a 1:b | 2:c 3:d | 4:e ." << 3 << "+1-2";
        QTest::newRow("the room taken back")
            << 2 << QStringList{"room:6", "a b", "room:0"}
            << "0:a 1:b" << 1 << "-1-2";
        QTest::newRow("a room with no tiles yet")
            << 2 << QStringList{"a", "room:4"}
            << "0:a . | . ." << 1 << "+1-1";
    }
    void theRoomKeepsTheRowCount()
    {
        QFETCH(int, columns);
        QFETCH(QStringList, steps);
        QFETCH(QString, cells);
        QFETCH(int, tileRows);
        QFETCH(QString, rowChanges);
        SkuTileListModel tiles;
        SkuTileGridModel grid(tiles);
        grid.setColumns(columns);
        QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QStringList changes;
        // The rows the first tiles bring are not counted: what follows is.
        bool counting = false;
        connect(&grid, &QAbstractItemModel::rowsInserted, this, [&](const QModelIndex &, int first, int last) {
            if (counting)
                changes << QStringLiteral("+%1-%2").arg(first).arg(last);
        });
        connect(&grid, &QAbstractItemModel::rowsRemoved, this, [&](const QModelIndex &, int first, int last) {
            if (counting)
                changes << QStringLiteral("-%1-%2").arg(first).arg(last);
        });
        QSignalSpy told(&grid, &SkuTileGridModel::tileRowsChanged);
        int toldRows = grid.tileRows();
        for (const QString &step : std::as_const(steps)) {
            told.clear();
            if (step.startsWith(QStringLiteral("room:"))) {
                grid.setRoom(step.mid(5).toInt());
            } else if (step.startsWith(u'+')) {
                tiles.append(tileSkus(step.mid(1)));
            } else {
                tiles.replaceAll(tileSkus(step));
                counting = true;
            }
            QVERIFY2(told.count() == (grid.tileRows() == toldRows ? 0 : 1), qPrintable(step));
            toldRows = grid.tileRows();
        }
        QCOMPARE(cellIds(grid), cells);
        QCOMPARE(grid.tileRows(), tileRows);
        QCOMPARE(changes.join(u' '), rowChanges);
    }

    // Scrolled a screen at a time, the table shows each tile in its place with the cells it made for
    // the first screen: none made while it scrolls.
    void theTableReusesItsCells()
    {
        SkuTileListModel tiles;
        QStringList ids;
        for (int i = 0; i < 2000; ++i)
            ids << QStringLiteral("s%1").arg(i);
        tiles.replaceAll(tileSkus(ids.join(u' ')));
        SkuTileGridModel grid(tiles);
        grid.setColumns(10);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\n"
                          "TableView { width: 100; height: 100; reuseItems: true; property int made: 0\n"
                          "  columnWidthProvider: function() { return 10 }\n"
                          "  rowHeightProvider: function() { return 10 }\n"
                          "  delegate: Item { required property string skuId; required property int tileIndex\n"
                          "    objectName: 'tile_' + skuId; Component.onCompleted: ++TableView.view.made } }",
                          QUrl());
        std::unique_ptr<QObject> created(
            component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue<QObject *>(&grid)}}));
        auto *table = qobject_cast<QQuickItem *>(created.get());
        QVERIFY2(table, qPrintable(component.errorString()));
        QQuickWindow window;
        table->setParentItem(window.contentItem());
        QMetaObject::invokeMethod(table, "forceLayout");
        const int made = table->property("made").toInt();
        QVERIFY(made >= 100);
        for (int screen = 1; screen < 19; ++screen) {
            table->setProperty("contentY", screen * 100);
            QMetaObject::invokeMethod(table, "forceLayout");
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QQuickItem *first = tileItem(table, QStringLiteral("s%1").arg(screen * 100));
            QVERIFY2(first, qPrintable(QString::number(screen)));
            QCOMPARE(first->property("tileIndex").toInt(), screen * 100);
            QVERIFY(first->isVisible());
        }
        QVERIFY2(table->property("made").toInt() <= made + 20, qPrintable(QString::number(table->property("made").toInt())));
    }

    void theGridKeepsItsTiles()
    {
        SkuTileListModel model;
        model.replaceAll(tileSkus(QStringLiteral("a b c")));
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\n"
                          "GridView { width: 100; height: 100; cellWidth: 10; cellHeight: 10\n"
                          "  delegate: Item { required property string skuId; objectName: 'tile_' + skuId; width: 10; height: 10 } }",
                          QUrl());
        std::unique_ptr<QObject> created(
            component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue<QObject *>(&model)}}));
        auto *grid = qobject_cast<QQuickItem *>(created.get());
        QVERIFY2(grid, qPrintable(component.errorString()));
        QQuickWindow window;
        grid->setParentItem(window.contentItem());
        // The grid's pending changes applied, and the tiles it let go of gone.
        const auto settle = [&] {
            QMetaObject::invokeMethod(grid, "forceLayout");
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        settle();
        const QPointer<QQuickItem> a = tileItem(grid, QStringLiteral("a"));
        const QPointer<QQuickItem> c = tileItem(grid, QStringLiteral("c"));
        QVERIFY(a && c);

        // The next page: the tiles shown stay, the new ones join them.
        model.replaceAll(tileSkus(QStringLiteral("a b c d e")));
        settle();
        QVERIFY(a && c);
        QVERIFY(tileItem(grid, QStringLiteral("e")));

        // The search narrows: the tiles kept stay, the others go.
        model.replaceAll(tileSkus(QStringLiteral("c e")));
        settle();
        QVERIFY(c);
        QVERIFY(!a);

        // A refresh empties the list and fills it again: the grid starts over.
        model.replaceAll({});
        model.replaceAll(tileSkus(QStringLiteral("c e")));
        settle();
        QVERIFY(!c);
        QVERIFY(tileItem(grid, QStringLiteral("c")));
    }
};

QTEST_MAIN(TestSkuTileListModel)
#include "tst_sku_tile_list_model.moc"
