#pragma once
// The lines of the current sale tab, as the cart pane lists them.
#include "models/retail_models.h"
#include "retail_pricing.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

class CartLineListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the retail screen")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        QtyRole,
        // "Lot L-2410" when the line has a lot, else "".
        LotTextRole,
        // (override price, else list price) x quantity
        AmountTextRole,
        SkuIdRole,
        // The line has product promotions to choose from, and one is chosen.
        CanPickVoucherRole,
        HasVoucherRole,
        // The applied promotion ("Tên (MÃ): giảm 12.000đ"), "" when none takes anything off.
        PromoTextRole,
    };

    explicit CartLineListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void replaceAll(const QList<CartLine> &rows, const QList<StockLot> &lots, const RetailPricing &pricing);
    void updateRow(int row, const CartLine &line, const RetailPricing &pricing);

signals:
    void countChanged();

private:
    struct Promo
    {
        bool canPick = false;
        bool hasVoucher = false;
        QString text;
    };
    static Promo promoOf(const CartLine &line, const RetailPricing &pricing);

    QList<CartLine> m_lines;
    QList<Promo> m_promos;
    QList<StockLot> m_lots;
};
