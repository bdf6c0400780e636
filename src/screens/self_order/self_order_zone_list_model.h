#pragma once
// The table selection's zones, one row each: the heading, the tables on the floor grid with their
// cells, the loose tables, and the rows the floor grid takes. Zones without tables show nothing.
#include "self_order_table_layout.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

class SelfOrderZoneListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the table selection's state")
public:
    enum Role {
        ZoneIdRole = Qt::UserRole + 1,
        HeadingRole,   // the zone's name in capitals
        PlacedRole,    // [{id, name, statusText, busy, calling, column, row}]
        LooseRole,     // [{id, name, statusText, busy, calling}]
        FloorRowsRole, // 0 without placed tables
        EmptyRole,     // no table at all
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void replaceAll(QList<SelfOrderTableLayout::Section> rows);
    const QList<SelfOrderTableLayout::Section> &rows() const { return m_rows; }
    // The status lines follow the language.
    void refreshTexts();

private:
    QList<SelfOrderTableLayout::Section> m_rows;
};
