/*
 * Presents the flat tile list as a table and turns the list's signals into row and cell signals.
 * Inserted and removed runs go through recount() and setCounts(), which announce only table rows
 * that come or go at the end, while m_shiftedFrom and m_shiftedTo gather the cells affected. The
 * list's rowsMoved closes the batch: flushShifted() reports those cells in one dataChanged, then
 * the scroll range. A reset drops the gathered range, since it covers every cell.
 */
#include "sku_tile_grid_model.h"

#include <algorithm>
#include <utility>

// tileRows() reads m_columns and m_count, so m_toldTileRows must stay declared after both.
SkuTileGridModel::SkuTileGridModel(SkuTileListModel &tiles, QObject *parent)
    : QAbstractTableModel(parent), m_tiles(tiles), m_count(tiles.rowCount()), m_toldTileRows(tileRows())
{
    connect(&m_tiles, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(&m_tiles, &QAbstractItemModel::modelReset, this, [this] {
        m_count = m_tiles.rowCount();
        m_shiftedFrom = -1;
        endResetModel();
        tellTileRows();
    });
    connect(&m_tiles, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { tilesInserted(first, last); });
    connect(&m_tiles, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { tilesRemoved(first, last); });
    connect(&m_tiles, &SkuTileListModel::rowsMoved, this, &SkuTileGridModel::flushShifted);
    connect(&m_tiles, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                // Whole table rows are reported: with 3 columns, a change to tiles 5 to 7 covers
                // rows 1 and 2.
                emit dataChanged(index(from.row() / m_columns, 0), index(to.row() / m_columns, m_columns - 1), roles);
            });
}

int SkuTileGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : rowsShown(); }

int SkuTileGridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_columns; }

QVariant SkuTileGridModel::data(const QModelIndex &index, int role) const
{
    const int tile = index.row() * m_columns + index.column();
    // Without the column check, column 3 of row 0 in a 3-column grid would show tile 3, which
    // belongs to row 1.
    if (index.column() >= m_columns || tile < 0)
        return {};
    if (tile >= m_count) {
        // Typed blanks: the cell's properties take them without a warning.
        switch (role) {
        case TileIndexRole:
            return -1;
        case SkuTileListModel::OutOfStockRole:
            return false;
        default:
            return role >= Qt::UserRole ? QVariant(QString()) : QVariant();
        }
    }
    if (role == TileIndexRole)
        return tile;
    return m_tiles.data(m_tiles.index(tile), role);
}

QHash<int, QByteArray> SkuTileGridModel::roleNames() const
{
    QHash<int, QByteArray> names = m_tiles.roleNames();
    names.insert(TileIndexRole, "tileIndex");
    return names;
}

void SkuTileGridModel::setColumns(int columns)
{
    // rowsFor() divides by the column count, so it may not reach 0.
    columns = std::max(1, columns);
    if (columns == m_columns)
        return;
    beginResetModel();
    m_columns = columns;
    endResetModel();
    emit columnsChanged();
    tellTileRows();
}

void SkuTileGridModel::setRoom(int tiles)
{
    tiles = std::max(0, tiles);
    if (tiles != m_room)
        setCounts(m_count, tiles);
}

void SkuTileGridModel::setCounts(int count, int room)
{
    const int before = rowsShown();
    const int after = rowsFor(std::max(count, room));
    // Runs between the begin and end calls, so that rowCount() changes only once the view has been
    // warned. With 3 columns and room for 10, going from 4 to 9 tiles keeps 4 rows and announces
    // none; 13 tiles insert row 4.
    const auto apply = [&] {
        m_count = count;
        m_room = room;
    };
    if (after > before) {
        beginInsertRows({}, before, after - 1);
        apply();
        endInsertRows();
    } else if (after < before) {
        beginRemoveRows({}, after, before - 1);
        apply();
        endRemoveRows();
    } else {
        apply();
    }
}

void SkuTileGridModel::recount(int count)
{
    // The first run of a batch starts from the current count; later runs can only raise it. Going
    // from 10 tiles to 6 and then 7 leaves 10, so the cells that were emptied are reported too.
    if (m_shiftedFrom < 0)
        m_shiftedTo = m_count;
    m_shiftedTo = std::max({m_shiftedTo, m_count, count});
    setCounts(count, m_room);
}

void SkuTileGridModel::tilesInserted(int first, int last)
{
    // recount() must come first: it recognises a new batch by m_shiftedFrom still being -1.
    recount(m_count + (last - first + 1));
    m_shiftedFrom = m_shiftedFrom < 0 ? first : std::min(m_shiftedFrom, first);
}

void SkuTileGridModel::tilesRemoved(int first, int last)
{
    recount(m_count - (last - first + 1));
    m_shiftedFrom = m_shiftedFrom < 0 ? first : std::min(m_shiftedFrom, first);
}

void SkuTileGridModel::flushShifted()
{
    const int first = std::exchange(m_shiftedFrom, -1);
    // Past the most tiles there were the cells stayed empty; rows taken out are not there to tell.
    const int rows = std::min(rowsFor(m_shiftedTo), rowsShown());
    // When the last of 10 tiles goes from a 3-column grid with no extra room, `first` lies in row
    // 3 but only 3 rows remain, so there is nothing to report.
    if (first >= 0 && first / m_columns < rows)
        emit dataChanged(index(first / m_columns, 0), index(rows - 1, m_columns - 1));
    tellTileRows();
}

void SkuTileGridModel::tellTileRows()
{
    if (tileRows() == m_toldTileRows)
        return;
    m_toldTileRows = tileRows();
    emit tileRowsChanged();
}
