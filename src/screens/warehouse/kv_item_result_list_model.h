#pragma once
// The rows under the item search box: at most eight items that match what was typed.
#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

class KvItemResultListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the item search field's state")
public:
    enum Role {
        CodeRole = Qt::UserRole + 1, // the item's code, else its barcode
        NameRole,
        StockRole, // whole units, grouped ("1.250")
        UnitRole,  // the base unit
    };
    Q_ENUM(Role)

    struct Row {
        QString code;
        QString name;
        QString stock;
        QString unit;
    };

    explicit KvItemResultListModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Row> &rows() const { return m_rows; }
    void replaceAll(QList<Row> rows);

private:
    QList<Row> m_rows;
};
