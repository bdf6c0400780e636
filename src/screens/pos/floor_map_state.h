#pragma once
// The floor map of the POS screen: the header with its counts, pills and zone selector, and the zone
// sections with their table cards. It follows only the floor, the zone, the selected table and the
// floor's loading flag of the order state, so a cart change never touches it.
#include "floor_section_list_model.h"
#include "pos_table_rules.h"
#include "table_hold.h"

#include <QColor>
#include <QObject>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class PosProvider;

class FloorMapState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the POS screen")
    // A progress indicator fills the map: the floor loads and no table is known yet.
    Q_PROPERTY(bool showProgress READ showProgress NOTIFY contentChanged)
    // The empty-state block ("" titles when the sections show).
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY contentChanged)
    Q_PROPERTY(QString emptyHint READ emptyHint NOTIFY contentChanged)
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    // "<n> bàn · <m> trống"
    Q_PROPERTY(QString summaryText READ summaryText NOTIFY textsChanged)
    Q_PROPERTY(QString inUsePill READ inUsePill NOTIFY textsChanged)
    Q_PROPERTY(QString payingPill READ payingPill NOTIFY textsChanged)
    Q_PROPERTY(QString callingPill READ callingPill NOTIFY textsChanged)
    Q_PROPERTY(bool showCallingPill READ showCallingPill NOTIFY textsChanged)
    Q_PROPERTY(QColor inUseColor READ inUseColor CONSTANT)
    Q_PROPERTY(QColor callingColor READ callingColor CONSTANT)
    // The pills as the floor's legend: {fill, border, text} of the cards in that state.
    Q_PROPERTY(QVariantMap inUseLegend READ inUseLegend CONSTANT)
    Q_PROPERTY(QVariantMap payingLegend READ payingLegend CONSTANT)
    Q_PROPERTY(QVariantMap callingLegend READ callingLegend CONSTANT)
    // Zone selector: entries {value, label}; the current value ("all" for every zone) and its entry.
    Q_PROPERTY(QVariantList zoneOptions READ zoneOptions NOTIFY zoneOptionsChanged)
    Q_PROPERTY(QString zoneValue READ zoneValue NOTIFY zoneOptionsChanged)
    Q_PROPERTY(int zoneIndex READ zoneIndex NOTIFY zoneOptionsChanged)
    Q_PROPERTY(FloorSectionListModel *sections READ sections CONSTANT)
    Q_PROPERTY(TableHold *hold READ hold CONSTANT)
public:
    FloorMapState(PosProvider &pos, TableHold::Clock holdClock = {}, QObject *parent = nullptr);

    bool showProgress() const;
    QString emptyTitle() const;
    QString emptyHint() const;
    QString title() const;
    QString summaryText() const;
    QString inUsePill() const;
    QString payingPill() const;
    QString callingPill() const;
    bool showCallingPill() const { return m_counts.calling > 0; }
    QColor inUseColor() const;
    QColor callingColor() const;
    QVariantMap inUseLegend() const { return legendOf(PosTables::LegendState::InUse); }
    QVariantMap payingLegend() const { return legendOf(PosTables::LegendState::Paying); }
    QVariantMap callingLegend() const { return legendOf(PosTables::LegendState::Calling); }
    static QVariantMap legendOf(PosTables::LegendState state);
    QVariantList zoneOptions() const { return m_zoneOptions; }
    QString zoneValue() const;
    int zoneIndex() const;
    FloorSectionListModel *sections() { return &m_sections; }
    TableHold *hold() { return &m_hold; }

    // The width the sections lay out in.
    Q_INVOKABLE void setWidth(double width);
    Q_INVOKABLE void chooseZone(const QString &value);
    Q_INVOKABLE void tapTable(const QString &tableId);
    Q_INVOKABLE void pressTable(const QString &tableId) { m_hold.press(tableId); }
    Q_INVOKABLE void releaseTable() { m_hold.release(); }
    Q_INVOKABLE void tapEmptyFloor() { emit emptyFloorTapped(); }
    // The tables whose cards carry the mark of guests' orders waiting, by id or by code.
    void setGuestOrderTables(const QSet<QString> &ids, const QSet<QString> &codes);

signals:
    void contentChanged();
    void textsChanged();
    void zoneOptionsChanged();
    // For the screen: a tap outside every card; a card held for 3 seconds.
    void emptyFloorTapped();
    void tableHeld(const QString &tableId);

private:
    enum class Content { Progress, NoTables, ZoneEmpty, Sections };
    void rebuild();
    void followSelection();
    bool allZones() const;
    QVariantList buildZoneOptions() const;

    PosProvider &m_pos;
    FloorSectionListModel m_sections;
    TableHold m_hold;
    PosTables::FloorCounts m_counts;
    Content m_content = Content::Progress;
    QVariantList m_zoneOptions;
};
