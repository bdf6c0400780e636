#pragma once
// The sections of the floor map: one per zone with every table as a tile (all zones), or the chosen
// zone on its plan with the loose tables under it. Each section holds two card models, the placed
// cards and the loose tiles, and its layout for the floor's width. A reload with the same sections
// updates them in place.
#include "floor_table_list_model.h"
#include "utils/floor_geometry.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <memory>

class FloorSectionListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the floor map")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        TitleRole,       // in capitals
        CountTextRole,   // "<n> bàn · <m> đang dùng"
        HasPlanRole,
        CanvasWidthRole,
        CanvasHeightRole,
        CanvasXRole,
        ScrollsRole,     // the plan is wider than the floor and scrolls sideways
        LooseTopRole,
        ContentHeightRole,
        PlacedRole,      // FloorTableListModel *
        LooseRole,       // FloorTableListModel *
    };
    Q_ENUM(Role)

    // One section as the floor map builds it.
    struct Input
    {
        QString key;
        QString title;     // display-ready, before capitals
        QList<TableModel> tables;
        bool listMode = false; // every table as a tile
    };

    explicit FloorSectionListModel(QObject *parent = nullptr);
    ~FloorSectionListModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_sections.size()); }

    void sync(const QList<Input> &sections);
    void setSelectedId(const QString &tableId);
    void setGuestOrderTables(const QSet<QString> &ids, const QSet<QString> &codes);
    void setWidth(double width);
    void retranslate();

    // For tests and the view harness.
    FloorTableListModel *placed(int row) const;
    FloorTableListModel *loose(int row) const;
    FloorSectionLayout layoutOf(int row) const;
    QString titleOf(int row) const;
    QString countTextOf(int row) const;

signals:
    void countChanged();

private:
    struct Section;
    void apply(Section &section, const Input &input, bool emitChanges, int row);
    void relayout(Section &section);

    QList<std::shared_ptr<Section>> m_sections;
    QString m_selectedId;
    QSet<QString> m_guestOrderIds;
    QSet<QString> m_guestOrderCodes;
    double m_width = 0;
};
