#pragma once
// The customers a picker shows: one row per customer, with its title, its subtitle ("—" when empty)
// and whether it is the sale's current customer (matched by id).
#include "models/retail_models.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

class CustomerListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its picker")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { TitleRole = Qt::UserRole + 1, SubtitleRole, SelectedRole, IdRole };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_rows.size()); }

    void replaceAll(QList<RetailCustomer> rows);
    void setSelectedId(std::optional<QString> id);
    const QList<RetailCustomer> &rows() const { return m_rows; }
    const RetailCustomer &at(int row) const { return m_rows.at(row); }

signals:
    void countChanged();

private:
    QList<RetailCustomer> m_rows;
    std::optional<QString> m_selectedId;
};
