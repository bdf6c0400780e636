#pragma once
// The cart panel's entries for the current sale tab: each plain line on its own, and each combo as
// one card at the place of its first line, holding all the tab's lines of that combo in cart order
// (lines of one combo need not stand together).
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
        // "line" or "combo".
        KindRole = Qt::UserRole + 1,
        // The line's place in the tab (a combo: its first line's); the commands take it.
        LineRole,
        NameRole,
        QtyRole,
        // (override price, else list price) x quantity; a combo: price per combo x count.
        AmountTextRole,
        SkuIdRole,
        // The line has product promotions to choose from, and one is chosen.
        CanPickVoucherRole,
        HasVoucherRole,
        // The applied promotion, else the best suggestion ("Gợi ý: ..."), else "Có CTKM: ...", else "".
        PromoTextRole,
        // The lot drop-down: {"id", "text"} with "FEFO tự động" ("" id) first; empty without lots.
        LotOptionsRole,
        // The chosen entry of those (0 when the line's lot is not among them).
        LotIndexRole,
        // The price chip: the unit price in force, the list price, and whether an override holds.
        PriceTextRole,
        ListPriceTextRole,
        HasOverrideRole,
        NoteRole,
        // Combo cards.
        ComboIdRole,
        ComboTitleRole,
        // "Trà xanh ×2   •   Bánh quy ×1"
        ComboMembersRole,
        // "45.000đ/combo"
        ComboPerTextRole,
        ComboCountRole,
    };

    struct Entry
    {
        int line = 0;
        // Empty for a plain line.
        QString comboId;
        QList<CartLine> comboLines;
    };

    explicit CartLineListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The entries of these lines, in the order described above.
    static QList<Entry> entriesOf(const QList<CartLine> &lines);
    void replaceAll(const QList<CartLine> &rows, const QList<StockLot> &lots, const RetailPricing &pricing);
    const QList<Entry> &entries() const { return m_entries; }

signals:
    void countChanged();

private:
    struct Shown
    {
        bool canPick = false;
        bool hasVoucher = false;
        QString promo;
        QVariantList lotOptions;
        int lotIndex = 0;
        QString comboTitle;
        QString comboPerText;
        QString comboAmountText;
        qint64 comboCount = 0;
    };
    // Which line or combo a row stands for, whatever its figures.
    static QString entryKey(const Entry &entry, const QList<CartLine> &lines);
    static Shown shownOf(const Entry &entry, const QList<CartLine> &lines, const QList<StockLot> &lots,
                         const RetailPricing &pricing);

    QList<CartLine> m_lines;
    QList<Entry> m_entries;
    QList<Shown> m_shown;
};
