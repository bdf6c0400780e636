#pragma once
// The table cards of one part of a floor section: the cards placed on the plan, or the loose tiles.
// Each row carries what its card shows and where it sits. A floor reload that keeps the tables in
// their order changes only the rows whose table changed, so the floor does not rebuild.
#include "models/pos_models.h"
#include "utils/floor_geometry.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QtQml/qqmlregistration.h>

class FloorTableListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the floor map")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        TableIdRole = Qt::UserRole + 1,
        CodeRole,
        StatusLabelRole,
        StatusColorRole,
        BorderColorRole,
        BorderWidthRole,
        FillColorRole,
        CornerIconRole,
        CornerColorRole,
        CodeColorRole,
        AmountTextRole, // "" when the table has no amount
        SelectedRole,
        GuestOrderRole, // guests' orders wait for staff at this table
        XRole,
        YRole,
        WidthRole,
        HeightRole,
    };
    Q_ENUM(Role)

    // Plan: cards at their cells; Tiles: wrapping tiles in table order.
    enum class Placement { Plan, Tiles };

    explicit FloorTableListModel(Placement placement, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_rows.size()); }
    const TableModel &at(int row) const { return m_rows.at(row); }
    int rowOf(const QString &tableId) const;

    // Takes the tables of a reload: rows in place when the ids stand in the same order, else a reset.
    void sync(const QList<TableModel> &tables);
    void setSelectedId(const QString &tableId);
    // The tables with guests' orders waiting, by id or by code (a reply may carry either).
    void setGuestOrderTables(const QSet<QString> &ids, const QSet<QString> &codes);
    bool hasGuestOrder(const TableModel &table) const;
    void setLayout(const FloorSectionLayout &layout);
    // Texts follow the language.
    void retranslate();

signals:
    void countChanged();

private:
    void emitRows(int row, const QList<int> &roles);

    Placement m_placement;
    QList<TableModel> m_rows;
    QString m_selectedId;
    QSet<QString> m_guestOrderIds;
    QSet<QString> m_guestOrderCodes;
    FloorSectionLayout m_layout;
};
