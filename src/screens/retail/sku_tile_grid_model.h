#pragma once
// The product tiles laid out in rows of `columns` cells for a table view, which reuses the cells it
// scrolls out for those it scrolls in (a grid view of this toolkit makes and deletes every tile it
// scrolls past). Cell (row, column) is tile row * columns + column; the cells after the last tile
// are empty (tileIndex -1). Rows that come, go or change in the tiles move only the cells after them.
//
// The table lays out again every cell it shows, each given another cell's item, whenever its row
// count changes: so the rows for the products still to come are there from the first page on (empty
// cells until their page lands), and a landing or a narrowing search changes only cells. The view
// scrolls over `tileRows`, the rows that hold tiles, not over the empty ones kept ahead.
#include "sku_tile_list_model.h"

#include <QAbstractTableModel>
#include <QtQml/qqmlregistration.h>

#include <algorithm>

class SkuTileGridModel : public QAbstractTableModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the retail screen")
    // Tiles per row, set by the view from its width.
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY columnsChanged)
    // The rows that hold at least one tile: the view's scroll range.
    Q_PROPERTY(int tileRows READ tileRows NOTIFY tileRowsChanged)
public:
    enum Role {
        // The tile's row in the tiles (-1: an empty cell after the last tile).
        TileIndexRole = SkuTileListModel::SkuIdRole + 1,
    };

    explicit SkuTileGridModel(SkuTileListModel &tiles, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int columns() const { return m_columns; }
    void setColumns(int columns);
    int tileRows() const { return rowsFor(m_count); }
    // Rows kept for `tiles` tiles however few are there now (the products the list holds on the
    // server): pages that land within them and searches that narrow within them only change cells.
    void setRoom(int tiles);

signals:
    void columnsChanged();
    void tileRowsChanged();

private:
    int rowsFor(int count) const { return (count + m_columns - 1) / m_columns; }
    int rowsShown() const { return rowsFor(std::max(m_count, m_room)); }
    // The tiles and the kept room become `count` and `room`: rows come or go at the end only where
    // the rows shown change.
    void setCounts(int count, int room);
    // The count becomes `count`, minding the cells that moved.
    void recount(int count);
    void tilesInserted(int first, int last);
    void tilesRemoved(int first, int last);
    // The cells from the first tile that moved to the end, once for all the runs of one change: a
    // first key over thousands of loaded rows takes out as many runs.
    void flushShifted();
    // The view's scroll range follows once per change, not once per run of it: every new range
    // moves the view's margin.
    void tellTileRows();

    SkuTileListModel &m_tiles;
    int m_columns = 1;
    // The tiles as this model last told its view (the tiles change before their signals arrive).
    int m_count = 0;
    int m_room = 0;
    // The first tile that moved since the last flush (-1 when none), and the most tiles there were
    // meanwhile: the cells past them were empty before and after.
    int m_shiftedFrom = -1;
    int m_shiftedTo = 0;
    int m_toldTileRows = 0;
};
