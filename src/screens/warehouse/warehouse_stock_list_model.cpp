#include "warehouse_stock_list_model.h"

#include "models/book_menu_document.h"
#include "utils/free_off_thread.h"
#include "warehouse_stock_table.h"

#include <algorithm>
#include <utility>

namespace {

const QList<QByteArray> &roleKeys()
{
    static const QList<QByteArray> keys{"id",        "code",     "name",        "barcode", "brand", "preTaxText", "vatText",
                                        "priceText", "stockText", "createdText", "low",     "emoji", "image",      "out"};
    return keys;
}

} // namespace

WarehouseStockListModel::WarehouseStockListModel(QObject *parent) : QAbstractListModel(parent) {}

int WarehouseStockListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : count(); }

QVariant WarehouseStockListModel::data(const QModelIndex &index, int role) const
{
    const int column = role - IdRole;
    if (!index.isValid() || index.row() >= m_shown.size() || column < 0 || column >= roleKeys().size())
        return {};
    const int item = m_shown.at(index.row());
    // While new items come in, the rows still shown may name places of the last ones.
    if (item < 0 || item >= m_items.size())
        return {};
    QList<QVariant> &cells = m_cells[item];
    if (cells.isEmpty()) {
        const QVariantMap row = whStockRow(m_items.at(item));
        cells.reserve(roleKeys().size());
        for (const QByteArray &key : roleKeys())
            cells.append(row.value(QString::fromLatin1(key)));
        const QString image = cells.at(ImageRole - IdRole).toString();
        cells[ImageRole - IdRole] = image.isEmpty() || m_serverUrl.isEmpty() ? QString() : BookMenu::assetUrl(image, m_serverUrl);
    }
    return cells.at(column);
}

QHash<int, QByteArray> WarehouseStockListModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < roleKeys().size(); ++i)
        names.insert(IdRole + i, roleKeys().at(i));
    return names;
}

void WarehouseStockListModel::setItems(QList<Json> items, QString serverUrl, QList<int> shown)
{
    // The rows the view has made take the new items' values, as in show(): a reset would make it
    // destroy and build again every row on screen and ahead of it, in one event. The last items and
    // their cells (tens of thousands) are freed off this thread.
    QList<QList<QVariant>> cells(items.size());
    auto old = std::make_pair(std::exchange(m_items, std::move(items)), std::exchange(m_cells, std::move(cells)));
    m_serverUrl = std::move(serverUrl);
    show(std::move(shown));
    freeOffThread(std::move(old));
}

void WarehouseStockListModel::show(QList<int> positions)
{
    // The rows already made stay and take the new rows' values; only the difference in length is
    // removed or added. A reset would make the view build every visible row again on each key.
    const int before = count();
    const int after = int(positions.size());
    if (after < before) {
        beginRemoveRows({}, after, before - 1);
        m_shown = std::move(positions);
        endRemoveRows();
    } else if (after > before) {
        beginInsertRows({}, before, after - 1);
        m_shown = std::move(positions);
        endInsertRows();
    } else {
        m_shown = std::move(positions);
    }
    const int kept = std::min(before, after);
    if (kept > 0)
        emit dataChanged(index(0), index(kept - 1));
    if (after != before)
        emit countChanged();
    emit shownAnew();
}
