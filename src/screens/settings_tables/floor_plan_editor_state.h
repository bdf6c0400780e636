#pragma once
// The floor plan editor: the branch's zones and tables as the floor-plan document gives them, a zone's
// canvas with its placed tables and the tray of those not placed, drag and drop that moves tables by
// whole or fractional cells, zones created and deleted under a manager PIN, and the moved tables
// collected for one save. Lives while the tables panel shows its plan; its unsaved moves go with it.
//
// A save sends the moved tables' places as they are when it starts. Tables moved again while it runs
// stay marked (only the ones still where the save put them are forgotten), and a second save does not
// start while one runs.
#include "floor_chip_list_model.h"
#include "floor_plan_rules.h"
#include "services/save_guard.h"
#include "table_group_list_model.h"
#include "ui/request_slot.h"

#include <QObject>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class ApiService;
class AppShell;

class FloorPlanEditorState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the tables panel")
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY errorChanged)
    // "Không tải được sơ đồ (<error>)", display-ready.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)
    // [{id, name}] in the server's order.
    Q_PROPERTY(QVariantList zones READ zones NOTIFY zonesChanged)
    // The rail's tiles: "Tất cả" (id "") first, then the zones.
    Q_PROPERTY(QVariantList zoneTiles READ zoneTiles NOTIFY zonesChanged)
    // "" for every zone ("Tất cả").
    Q_PROPERTY(QString selectedZoneId READ selectedZoneId NOTIFY selectedZoneIdChanged)
    Q_PROPERTY(bool snap READ snap NOTIFY snapChanged)
    Q_PROPERTY(bool hasChanges READ hasChanges NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(FloorChipListModel *placed READ placed CONSTANT)
    Q_PROPERTY(FloorChipListModel *tray READ tray CONSTANT)
    // "Bàn chưa xếp vị trí (<n>)".
    Q_PROPERTY(QString trayTitle READ trayTitle NOTIFY tablesChanged)
    Q_PROPERTY(TableGroupListModel *allTables READ allTables CONSTANT)
    // The canvas for the area given by setCanvasArea().
    Q_PROPERTY(double cell READ cell NOTIFY canvasChanged)
    Q_PROPERTY(double canvasWidth READ canvasWidth NOTIFY canvasChanged)
    Q_PROPERTY(double canvasHeight READ canvasHeight NOTIFY canvasChanged)
    Q_PROPERTY(double canvasX READ canvasX NOTIFY canvasChanged)
    Q_PROPERTY(bool scrollsVertically READ scrollsVertically NOTIFY canvasChanged)
    Q_PROPERTY(bool scrollsHorizontally READ scrollsHorizontally NOTIFY canvasChanged)
public:
    // `zonePinMessage`: what the PIN prompt says before a zone is created or deleted.
    FloorPlanEditorState(ApiService &api, AppShell &shell, QString zonePinMessage, QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    QString errorText() const;
    QVariantList zones() const;
    QVariantList zoneTiles() const;
    QString selectedZoneId() const { return m_selectedZoneId; }
    bool snap() const { return m_snap; }
    bool hasChanges() const { return !m_moved.isEmpty(); }
    bool saving() const { return m_saving; }
    FloorChipListModel *placed() const { return m_placed; }
    FloorChipListModel *tray() const { return m_tray; }
    QString trayTitle() const;
    TableGroupListModel *allTables() const { return m_allTables; }
    double cell() const { return m_canvas.geometry.cell; }
    double canvasWidth() const { return m_canvas.canvasWidth; }
    double canvasHeight() const { return m_canvas.canvasHeight; }
    double canvasX() const { return m_canvas.canvasX; }
    bool scrollsVertically() const { return m_canvas.scrollsVertically; }
    bool scrollsHorizontally() const { return m_canvas.scrollsHorizontally; }

    const QList<Json> &tables() const { return m_tables; }
    const QList<Json> &zoneMaps() const { return m_zones; }
    const QSet<QString> &moved() const { return m_moved; }
    const FloorPlanRules::CanvasLayout &canvas() const { return m_canvas; }

    Q_INVOKABLE void reload();
    Q_INVOKABLE void selectZone(const QString &zoneId);
    Q_INVOKABLE void setSnap(bool snap);
    // The space between the canvas header and the tray, before its 14-pixel margins.
    Q_INVOKABLE void setCanvasArea(double width, double height);
    // A tray chip let go over the canvas with its drag image's corner at (x, y) of the canvas box.
    Q_INVOKABLE void dropTrayTable(const QString &tableId, double canvasX, double canvasY);
    // A placed chip dragged by (dx, dy) pixels since the last update; endDrag() when let go.
    Q_INVOKABLE void dragPlacedBy(const QString &tableId, double dx, double dy);
    Q_INVOKABLE void endDrag(const QString &tableId);
    // Double tap: back to the tray of its zone.
    Q_INVOKABLE void unplace(const QString &tableId);
    Q_INVOKABLE void createZone();
    Q_INVOKABLE void deleteZone(const QString &zoneId);

    // Sends the moved tables' places with the PIN: true when nothing was moved (no request) or the
    // server took them; false when it refused or a save was already running.
    QCoro::Task<bool> saveChanges(QString pin);

signals:
    void loadingChanged();
    void errorChanged();
    void zonesChanged();
    void selectedZoneIdChanged();
    void snapChanged();
    // The moved set may have changed (the panel's save control follows it).
    void changed();
    void savingChanged();
    void tablesChanged();
    void canvasChanged();

private:
    // `keepMoves`: the unsaved moves are laid onto the fresh plan where they still apply (their table
    // and its zone still exist); the others are let go.
    QCoro::Task<> load(bool keepMoves = false);
    QCoro::Task<> addZone();
    QCoro::Task<> removeZone(Json zone);
    int indexOf(const QString &tableId) const;
    void markMoved(int index, double x, double y);
    void snapAt(int index);
    void refreshViews(bool withAllTables);
    void relayout();
    void toast(const QString &text, bool error);

    ApiService &m_api;
    AppShell &m_shell;
    QString m_zonePinMessage;
    QList<Json> m_zones;
    QList<Json> m_tables;
    bool m_loading = true;
    bool m_failed = false;
    QString m_error;
    QString m_selectedZoneId;
    bool m_snap = true;
    bool m_saving = false;
    QSet<QString> m_moved;
    double m_areaWidth = 0;
    double m_areaHeight = 0;
    FloorPlanRules::CanvasLayout m_canvas;
    FloorChipListModel *m_placed;
    FloorChipListModel *m_tray;
    TableGroupListModel *m_allTables;
    RequestSlot m_loadSlot;
    RequestSlot m_zoneSlot;
    RequestKey m_zoneKey{QStringLiteral("rk_zone_")};
    RequestSlot m_saveSlot;
};
