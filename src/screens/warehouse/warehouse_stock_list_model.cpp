#include "warehouse_stock_list_model.h"

#include "models/book_menu_document.h"
#include "warehouse_stock_table.h"

#include <algorithm>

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
    const bool countChanges = shown.size() != m_shown.size();
    beginResetModel();
    m_items = std::move(items);
    m_serverUrl = std::move(serverUrl);
    m_shown = std::move(shown);
    m_cells = QList<QList<QVariant>>(m_items.size());
    endResetModel();
    if (countChanges)
        emit countChanged();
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
