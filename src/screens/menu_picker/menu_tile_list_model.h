#pragma once
// The picker's tiles: menu items or stock items in the server's order, appended page by page. Plus
// the pure rules behind them: a SKU row as a tile, the local search over the whole menu, and the
// texts a tile shows.
#include "models/pos_models.h"
#include "utils/json.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <stdexcept>

// A page the picker cannot read as a whole (a SKU price that is not a number).
class MenuPickerPageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace MenuPickerRules {

constexpr int kPageSize = 40;

// A stock item of the "fnb_retail" channel as a tile; throws MenuPickerPageError when "price" is
// present and not a number.
MenuItem skuTile(const Json &row);
// The tiles of a SKU page reply ("items"; the reply's "total", 0 when missing).
QList<MenuItem> skuPage(const Json &reply, qint64 &total);
// The tiles of a menu page reply.
QList<MenuItem> menuPage(const Json &reply, qint64 &total);
// The row's name, code, SKU, description and translated names/descriptions hold the folded query.
bool rowMatches(const Json &row, const QString &foldedQuery);
// The rows of a whole-menu reply that match the query (folded here) and, when given, the category.
QList<Json> localSearch(const Json &fullMenu, const QString &query, const std::optional<QString> &categoryId);
// "Ẩn", "Tạm hết", "Ngoài lịch" for the known reasons, "" otherwise (translated).
QString reasonLabel(const std::optional<QString> &reason);
// The picture address: as it is for http(s) and data:, else joined to the server address.
QString imageUrl(const QString &serverUrl, const QString &image);

} // namespace MenuPickerRules

class MenuTileListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the picker")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        PriceTextRole,
        ImageRole,
        AvailableRole,
        ReasonRole,
        CodeRole,
        ItemIdRole,
    };

    explicit MenuTileListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<MenuItem> &items() const { return m_items; }
    const MenuItem *at(int row) const;
    void setServerUrl(const QString &url) { m_serverUrl = url; }
    void clear();
    void append(const QList<MenuItem> &items);
    void replace(const QList<MenuItem> &items);
    // The tiles shown take the menu as it now stands, in place (the grid keeps its place): a dish
    // still on the menu its fresh state, one gone from it leaves. Gives whether anything changed.
    // `dishOf` finds a dish of the menu by id (none when it is gone): only the tiles are walked.
    bool refreshFrom(const std::function<const MenuItem *(const QString &id)> &dishOf);

signals:
    void countChanged();

private:
    QList<MenuItem> m_items;
    QString m_serverUrl;
};
