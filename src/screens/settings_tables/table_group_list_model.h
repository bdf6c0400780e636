#pragma once
// Tables in groups, one row per group: the tables panel's list (by zone name) and the editor's
// all-tables view (by zone). Each row holds its display-ready title and its tables as short maps
// {tableId, code, seats, seatsText, storedSeatsText}.
#include "floor_plan_rules.h"

#include <QAbstractListModel>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class TableGroupListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its panel")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        TableCountRole,
        TablesRole,
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_groups.size()); }
    const QList<FloorPlanRules::TableGroup> &groups() const { return m_groups; }

    void replaceAll(const QList<FloorPlanRules::TableGroup> &groups);

signals:
    void countChanged();

private:
    QList<FloorPlanRules::TableGroup> m_groups;
};
