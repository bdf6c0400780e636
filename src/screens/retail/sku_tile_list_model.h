#pragma once
// The product grid's tiles: the SKUs the search keeps, in the order they were loaded.
#include "models/retail_models.h"
#include "utils/list_runs.h"

#include <QAbstractListModel>
#include <QExplicitlySharedDataPointer>
#include <QHash>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class SkuTileListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the retail screen")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        PriceTextRole,
        // "Tồn: 12 gói"
        StockTextRole,
        OutOfStockRole,
        ImageRole,
        PromoLabelRole,
        SkuIdRole,
    };
    using PromoLabel = std::function<QString(const Sku &)>;

    explicit SkuTileListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const Sku *at(int row) const;
    void setServerUrl(const QString &url)
    {
        m_serverUrl = url;
        m_made.clear();
    }
    // Every tile's promotion label from `label`, asked once per row now and once for each row that
    // comes or whose figures change; the tiles whose label changed are redrawn.
    void setPromoLabel(PromoLabel label);
    // The grid's rows become `rows`: moved row-wise where they allow it (rows out, rows in, the others
    // in the same order, however scattered), else reset.
    void replaceAll(QList<Sku> rows);
    // `rows` after the last row (the next page, as the search keeps it): the rows shown are not
    // walked again, so a page costs the same at 5,000 rows as at 40.
    void append(const QList<Sku> &rows);
    // The rows of `loaded` at `places` (ascending). `version` names the loaded list: while it is the
    // list the rows shown came from (only the search changed, or pages followed), rows are told
    // apart by their places alone and no SKU is compared, copied or made again; another list moves
    // rows by id as replaceAll does.
    void showLoaded(const QList<Sku> &loaded, const QList<qsizetype> &places, quint64 version);
    // The next page's rows: `places` among `loaded`, every one after the rows shown.
    void appendLoaded(const QList<Sku> &loaded, const QList<qsizetype> &places, quint64 version);
    // The texts again (the language changed).
    void refreshTexts();
    // How many times a tile's texts were made (tests: reading a row makes none).
    int textsMade() const { return m_textsMade; }

signals:
    void countChanged();
    // Every run of rows one change took out or put in has been signalled.
    void rowsMoved();

private:
    struct Moves
    {
        QList<ListRun> removed; // at their places in the rows shown
        QList<ListRun> inserted; // at their places in the new rows
    };
    // A tile's texts, made when its row comes or its figures change, never while the grid reads it.
    struct Shown
    {
        QString priceText;
        QString stockText;
        QString image;
        QString promoLabel;
        bool outOfStock = false;
    };
    // A row's SKU and texts, shared by every row and the made tiles that hold it: rows move as
    // pointers, so a first key over thousands of rows shifts no SKU, and rows a search took out come
    // back without being made again.
    struct Tile : QSharedData
    {
        Sku sku;
        Shown shown;
    };
    using TileRef = QExplicitlySharedDataPointer<const Tile>;
    TileRef tileOf(const Sku &sku);
    std::optional<Moves> movesTo(const QList<Sku> &rows) const;
    void updateRows(const QList<Sku> &rows);
    void replaceRows(QList<Sku> rows);
    void appendRows(const QList<Sku> &rows);
    // Takes out the removed runs and puts in the inserted ones, the tile of new row i from makeTile(i).
    void applyMoves(const Moves &moves, const std::function<TileRef(qsizetype)> &makeTile);

    QList<TileRef> m_rows;
    // Each row's place in the loaded list named `m_version` (none: the rows came otherwise).
    QList<qsizetype> m_places;
    std::optional<quint64> m_version;
    QString m_serverUrl;
    PromoLabel m_promoLabel;
    // Every tile made since the labels or the language last changed, by SKU id.
    QHash<QString, TileRef> m_made;
    int m_textsMade = 0;
};
