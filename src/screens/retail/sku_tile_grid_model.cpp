#include "sku_tile_grid_model.h"

#include <algorithm>
#include <utility>

SkuTileGridModel::SkuTileGridModel(SkuTileListModel &tiles, QObject *parent)
    : QAbstractTableModel(parent), m_tiles(tiles), m_count(tiles.rowCount())
{
    connect(&m_tiles, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(&m_tiles, &QAbstractItemModel::modelReset, this, [this] {
        m_count = m_tiles.rowCount();
        m_shiftedFrom = -1;
        endResetModel();
    });
    connect(&m_tiles, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { tilesInserted(first, last); });
    connect(&m_tiles, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { tilesRemoved(first, last); });
    connect(&m_tiles, &SkuTileListModel::rowsMoved, this, &SkuTileGridModel::flushShifted);
    connect(&m_tiles, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                emit dataChanged(index(from.row() / m_columns, 0), index(to.row() / m_columns, m_columns - 1), roles);
            });
}

int SkuTileGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : rowsFor(m_count); }

int SkuTileGridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_columns; }

QVariant SkuTileGridModel::data(const QModelIndex &index, int role) const
{
    const int tile = index.row() * m_columns + index.column();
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
            return QString();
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
    columns = std::max(1, columns);
    if (columns == m_columns)
        return;
    beginResetModel();
    m_columns = columns;
    endResetModel();
    emit columnsChanged();
}

void SkuTileGridModel::tilesInserted(int first, int last)
{
    const int rowsBefore = rowsFor(m_count);
    const int count = m_count + (last - first + 1);
    const int rowsAfter = rowsFor(count);
    if (rowsAfter > rowsBefore) {
        beginInsertRows({}, rowsBefore, rowsAfter - 1);
        m_count = count;
        endInsertRows();
    } else {
        m_count = count;
    }
    m_shiftedFrom = m_shiftedFrom < 0 ? first : std::min(m_shiftedFrom, first);
}

void SkuTileGridModel::tilesRemoved(int first, int last)
{
    const int rowsBefore = rowsFor(m_count);
    const int count = m_count - (last - first + 1);
    const int rowsAfter = rowsFor(count);
    if (rowsAfter < rowsBefore) {
        beginRemoveRows({}, rowsAfter, rowsBefore - 1);
        m_count = count;
        endRemoveRows();
    } else {
        m_count = count;
    }
    m_shiftedFrom = m_shiftedFrom < 0 ? first : std::min(m_shiftedFrom, first);
}

void SkuTileGridModel::flushShifted()
{
    const int first = std::exchange(m_shiftedFrom, -1);
    const int rows = rowsFor(m_count);
    if (first >= 0 && first / m_columns < rows)
        emit dataChanged(index(first / m_columns, 0), index(rows - 1, m_columns - 1));
}
