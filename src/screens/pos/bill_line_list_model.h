#pragma once
// The lines of the open bill as the bill pane shows them, row by row from the order state's row
// signals: adding a dish inserts one row, a save's reply changes the rows it touched.
#include "providers/pos_provider.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <functional>

class BillLineListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the bill pane")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        TitleRole = Qt::UserRole + 1, // "2× Trà đào"
        AmountTextRole,
        ListedAmountTextRole,         // struck through before the amount when the price is overridden
        OverriddenRole,
        StatusLabelRole,
        StatusColorRole,
        DetailTextRole,               // "+Size L, +Trân châu · 📝 ít đá", "" when none
        ComboLabelRole,               // "" for a line outside a combo
        VoucherChipRole,              // the line can carry its own promotion
        VoucherTextRole,              // the promotion's name, else "CTKM"
        HasVoucherRole,
        CancelTipRole,
        SelectedRole,                 // in the multi-cancel selection
        PersistedRole,
        SavingRole,                   // on its way to the server: not to be changed until it is saved
    };
    Q_ENUM(Role)

    using SelectedTest = std::function<bool(const CartItem *line)>;

    BillLineListModel(PosProvider &pos, SelectedTest selected, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_lines.size()); }
    CartItemPtr line(int row) const { return row >= 0 && row < m_lines.size() ? m_lines.at(row) : nullptr; }

    // The selection of these lines changed (null: of every line).
    void selectionChanged(const CartItem *line = nullptr);

    // The texts of one line, for the pane and its tests.
    static QString titleOf(const CartItem &line);
    static QString detailOf(const CartItem &line);
    static QString cancelTipOf(const CartItem &line);
    static bool canCarryVoucher(const CartItem &line);
    // The name of the line's promotion among the active vouchers; "" when none is known.
    QString voucherNameOf(const CartItem &line) const;

signals:
    void countChanged();

private:
    void resetAll();
    void inserted(int row);
    void removed(int row);
    void changed(int row);
    void allRows(const QList<int> &roles);

    PosProvider &m_pos;
    SelectedTest m_selected;
    QList<CartItemPtr> m_lines; // in step with the order state's cart
};
