#pragma once
// Fills one combo: the cashier picks units among the SKUs the combo accepts until the combo's
// quantity is reached, sets how many combos, and confirms. The result:
//     {"perCombo": [{"id": sku id, "qty": units per combo}, ...] (in the order first chosen), "count": n}
// ComboPickerDialogState::picksOf maps it back to the offered SKUs.
#include "models/retail_models.h"
#include "ui/dialog_host.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <utility>

class ComboPickerDialogState;

// The offered SKUs the search lets through, with their chosen quantities.
class ComboSkuListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the combo picker")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role { NameRole = Qt::UserRole + 1, DetailRole, ImageRole, QtyRole, CanAddRole, CanRemoveRole, SkuIdRole };
    explicit ComboSkuListModel(ComboPickerDialogState &owner);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(QList<int> offeredIndexes);
    void refreshAll();
    int offeredIndex(int row) const { return row >= 0 && row < m_rows.size() ? m_rows[row] : -1; }

signals:
    void countChanged();

private:
    ComboPickerDialogState &m_owner;
    QList<int> m_rows;
};

class ComboPickerDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString title READ title CONSTANT)
    // "Chọn đủ 3 món — đã chọn 2/3"
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    Q_PROPERTY(bool complete READ complete NOTIFY changed)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(ComboSkuListModel *rows READ rows CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool canDecreaseCount READ canDecreaseCount NOTIFY changed)
    // "85.000đ/combo × 2" and "170.000đ"
    Q_PROPERTY(QString unitText READ unitText NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY textsChanged)
    Q_PROPERTY(QString searchHint READ searchHint NOTIFY textsChanged)
    Q_PROPERTY(QString countLabel READ countLabel NOTIFY textsChanged)
    Q_PROPERTY(QString cancelLabel READ cancelLabel NOTIFY textsChanged)
public:
    static constexpr QLatin1String kKey{"menu-picker/combo"};
    using Picks = QList<std::pair<Sku, int>>;

    // `initial`: the quantities per combo of a combo being edited (none for a new one); entries for
    // SKUs no longer offered are left out, so the cashier picks those units again.
    ComboPickerDialogState(RetailVoucher voucher, QList<Sku> skus, std::optional<Picks> initial, int initialCount,
                           QString serverUrl, QObject *parent = nullptr);

    static DialogRequest<QVariantMap> request(RetailVoucher voucher, QList<Sku> skus, std::optional<Picks> initial,
                                              int initialCount, QString serverUrl);
    // The result's choice as offered SKUs with their quantities per combo.
    static Picks picksOf(const QVariantMap &result, const QList<Sku> &skus);

    QString title() const;
    QString progressText() const;
    bool complete() const { return chosenSum() == m_voucher.comboQty; }
    QString search() const { return m_search; }
    void setSearch(const QString &text);
    ComboSkuListModel *rows() { return &m_rows; }
    int count() const { return m_count; }
    bool canDecreaseCount() const { return m_count >= 2; }
    QString unitText() const;
    QString totalText() const;
    bool canConfirm() const { return complete() && m_count > 0; }
    QString confirmLabel() const;
    QString searchHint() const;
    QString countLabel() const;
    QString cancelLabel() const;

    qint64 chosenSum() const;
    double gross() const;
    double comboPrice() const;
    int chosenQty(const QString &skuId) const;
    bool canAdd() const { return chosenSum() < m_voucher.comboQty; }
    const QList<Sku> &offered() const { return m_skus; }
    QString serverUrl() const { return m_serverUrl; }

    // +1 / -1 on a shown row.
    Q_INVOKABLE void bump(int row, int delta);
    Q_INVOKABLE void increaseCount();
    Q_INVOKABLE void decreaseCount();
    Q_INVOKABLE void confirm() override;

signals:
    void changed();
    void searchChanged();
    void textsChanged();

private:
    const Sku *skuById(const QString &id) const;
    void filter();

    RetailVoucher m_voucher;
    QList<Sku> m_skus;
    bool m_editing;
    QList<std::pair<QString, int>> m_chosen; // insertion-ordered; quantities of 1 and more
    QString m_search;
    int m_count;
    QString m_serverUrl;
    ComboSkuListModel m_rows;
};
