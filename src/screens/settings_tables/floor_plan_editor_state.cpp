/*
 * Keeps a floor plan as JSON zones and tables and edits it in memory: drops, drags and unplacing
 * write pos_x and pos_y into m_tables and record the table's id in m_moved. refreshViews() then
 * derives the placed and tray lists and the canvas size, so the JSON is changed first and the
 * models follow. Server work runs in coroutines that take a ticket from a slot and test it after
 * waiting, before they touch the state again. load() replaces the plan and can lay unsaved moves
 * back onto it, which the zone and save paths use when they reload.
 */
#include "floor_plan_editor_state.h"

#include "api_client.h"
#include "l10n.h"
#include "services/api/settings_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "utils/json_read.h"
#include "widgets/confirm_dialog_state.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"
#include "zone_name_dialog_state.h"

#include <QVariantMap>

#include <algorithm>

using namespace FloorPlanRules;

namespace {

// Only a leading prefix is cut: "Exception: Sai PIN" becomes "Sai PIN", while the same word
// further in stays.
QString floorPlanFailure(const QString &message)
{
    static const QString prefix = QStringLiteral("Exception: ");
    return message.startsWith(prefix) ? message.mid(prefix.size()) : message;
}

// The fields copied here are all that FloorChipListModel::sync() compares, so a change to any
// other key of the table updates no chip.
FloorChipListModel::Chip floorPlanChip(const Json &table)
{
    FloorChipListModel::Chip c;
    c.tableId = idText(table, "id");
    c.code = idText(table, "code");
    c.seats = seatsShown(table);
    c.x = dx(table);
    c.y = dy(table);
    return c;
}

} // namespace

DialogRequest<QString> ZoneNameDialogState::request()
{
    return {QString(kKey), [] { return new ZoneNameDialogState; }};
}

void ZoneNameDialogState::editName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
}

FloorPlanEditorState::FloorPlanEditorState(ApiService &api, AppShell &shell, QString zonePinMessage, QObject *parent)
    : QObject(parent),
      m_api(api),
      m_shell(shell),
      m_zonePinMessage(std::move(zonePinMessage)),
      m_placed(new FloorChipListModel(this)),
      m_tray(new FloorChipListModel(this)),
      m_allTables(new TableGroupListModel(this))
{
    // The area is unknown until setCanvasArea(), so a one-row layout for a zero-sized area gives
    // cell() and the canvas getters a computed value until then.
    m_canvas = CanvasLayout::compute(1, 0, 0);
    // The error text, the "Tất cả" tile and the tray title are translated when read, so their
    // notify signals are raised to make QML read them again. The tray title is covered by the
    // tablesChanged() that refreshViews() emits.
    onLanguageChanged(this, [this] {
        m_placed->retranslate();
        m_tray->retranslate();
        refreshViews(true);
        emit errorChanged();
        emit zonesChanged();
    });
}

QString FloorPlanEditorState::errorText() const
{
    return m_failed ? t(QStringLiteral("Không tải được sơ đồ (%1)")).arg(m_error) : QString();
}

QVariantList FloorPlanEditorState::zones() const
{
    QVariantList out;
    for (const Json &zone : m_zones)
        out.append(QVariantMap{{QStringLiteral("id"), idText(zone, "id")}, {QStringLiteral("name"), idText(zone, "name")}});
    return out;
}

// The empty id equals an empty m_selectedZoneId, so passing this tile's id to selectZone() selects
// all zones.
QVariantList FloorPlanEditorState::zoneTiles() const
{
    QVariantList out{QVariantMap{{QStringLiteral("id"), QString()}, {QStringLiteral("name"), t(QStringLiteral("Tất cả"))}}};
    out.append(zones());
    return out;
}

QString FloorPlanEditorState::trayTitle() const
{
    return t(QStringLiteral("Bàn chưa xếp vị trí")) + QStringLiteral(" (") + QString::number(m_tray->count()) + u')';
}

// load() runs here with keepMoves false, so a successful reload discards the unsaved moves. The
// reloads after zone changes and refused saves pass true.
void FloorPlanEditorState::reload() { launch(load()); }

QCoro::Task<> FloorPlanEditorState::load(bool keepMoves)
{
    const auto ticket = m_loadSlot.begin(this);
    if (!m_loading) {
        m_loading = true;
        emit loadingChanged();
    }
    if (m_failed) {
        m_failed = false;
        emit errorChanged();
    }
    Json doc;
    QString failure;
    bool failed = false;
    try {
        auto read = m_api.settings().getFloorPlan();
        doc = co_await read;
    } catch (const ApiException &e) {
        failed = true;
        failure = e.message;
    }
    if (!ticket)
        co_return;
    if (failed) {
        // Zones, tables and the moves stay as they were, unseen behind the error.
        m_error = floorPlanFailure(failure);
        m_failed = true;
        m_loading = false;
        emit errorChanged();
        emit loadingChanged();
        co_return;
    }
    // The moved tables as they stand here, to lay onto the fresh plan.
    QList<Json> moves;
    // Copied before m_tables is replaced below: m_moved holds ids alone, and the moved places
    // exist only in the tables.
    if (keepMoves) {
        for (const Json &table : std::as_const(m_tables)) {
            if (m_moved.contains(idText(table, "id")))
                moves.append(table);
        }
    }
    m_zones = mapEntries(at(doc, "zones"));
    m_tables = mapEntries(at(doc, "tables"));
    m_moved.clear();
    for (const Json &move : std::as_const(moves)) {
        const QString id = idText(move, "id");
        const int index = indexOf(id);
        const QString zone = idText(move, "zone_id");
        const bool zoneExists = zone.isEmpty() || std::any_of(m_zones.cbegin(), m_zones.cend(), [&](const Json &z) {
                                    return idText(z, "id") == zone;
                                });
        // A move is let go when its table has left the plan or its zone was deleted. As m_moved
        // was emptied above, it is then no longer saved either. A table moved to (3, 2) in zone A
        // gets that place back only while both the table and A are in the fresh plan.
        if (index < 0 || !zoneExists)
            continue;
        Json &table = m_tables[index];
        table["pos_x"] = move.contains("pos_x") ? move.at("pos_x") : Json(-1.0);
        table["pos_y"] = move.contains("pos_y") ? move.at("pos_y") : Json(-1.0);
        if (!zone.isEmpty())
            table["zone_id"] = zone.toStdString();
        m_moved.insert(id);
    }
    // A selection whose zone is gone falls back to all zones. This has to come before
    // refreshViews(), which filters the tables by the selected id.
    if (!m_selectedZoneId.isEmpty()
        && std::none_of(m_zones.cbegin(), m_zones.cend(), [&](const Json &z) { return idText(z, "id") == m_selectedZoneId; })) {
        m_selectedZoneId.clear();
        emit selectedZoneIdChanged();
    }
    m_loading = false;
    emit zonesChanged();
    refreshViews(true);
    emit loadingChanged();
    emit changed();
}

void FloorPlanEditorState::selectZone(const QString &zoneId)
{
    if (m_selectedZoneId == zoneId)
        return;
    m_selectedZoneId = zoneId;
    emit selectedZoneIdChanged();
    refreshViews(true);
}

void FloorPlanEditorState::setSnap(bool snap)
{
    if (m_snap == snap)
        return;
    m_snap = snap;
    emit snapChanged();
}

void FloorPlanEditorState::setCanvasArea(double width, double height)
{
    m_areaWidth = width;
    m_areaHeight = height;
    relayout();
}

// Returns -1 for an unknown id. An index holds only until load() replaces m_tables, so it is
// looked up anew after a wait and not kept across one.
int FloorPlanEditorState::indexOf(const QString &tableId) const
{
    for (int i = 0; i < m_tables.size(); ++i) {
        if (idText(m_tables.at(i), "id") == tableId)
            return i;
    }
    return -1;
}

void FloorPlanEditorState::dropTrayTable(const QString &tableId, double canvasX, double canvasY)
{
    const int index = indexOf(tableId);
    if (index < 0 || m_selectedZoneId.isEmpty())
        return;
    const Cell at = dropCell(canvasX, canvasY, cell());
    // The place must be stored before snapAt(), which snaps what it reads back from the table.
    markMoved(index, at.x, at.y);
    snapAt(index);
}

// Adds one pixel step to the stored place, converted to cells: with a 40-pixel cell, 20 pixels to
// the right add 0.5 to pos_x. Snapping waits for endDrag(), since snapping after each small step
// could swallow the movement.
void FloorPlanEditorState::dragPlacedBy(const QString &tableId, double dxPixels, double dyPixels)
{
    const int index = indexOf(tableId);
    // Written as a negated test so that NaN stops here as well as zero; either would spoil the
    // division below.
    if (index < 0 || !(cell() > 0))
        return;
    const Json &table = m_tables.at(index);
    markMoved(index, dx(table) + dxPixels / cell(), dy(table) + dyPixels / cell());
}

void FloorPlanEditorState::endDrag(const QString &tableId)
{
    if (const int index = indexOf(tableId); index >= 0)
        snapAt(index);
}

void FloorPlanEditorState::unplace(const QString &tableId)
{
    const int index = indexOf(tableId);
    if (index < 0)
        return;
    // zone_id is left alone, so the table goes back to the tray of its own zone. It is marked like
    // any move, which makes it part of the next save.
    Json &table = m_tables[index];
    table["pos_x"] = -1.0;
    table["pos_y"] = -1.0;
    m_moved.insert(tableId);
    refreshViews(false);
    emit changed();
}

void FloorPlanEditorState::markMoved(int index, double x, double y)
{
    const Cell to = clamped(x, y);
    Json &table = m_tables[index];
    const QString zone = m_selectedZoneId.isEmpty() ? idText(table, "zone_id") : m_selectedZoneId;
    table["pos_x"] = to.x;
    table["pos_y"] = to.y;
    // A table without a zone, dropped on a zone's canvas, joins that zone.
    if (!zone.isEmpty() && idText(table, "zone_id") != zone)
        table["zone_id"] = zone.toStdString();
    m_moved.insert(idText(table, "id"));
    refreshViews(false);
    emit changed();
}

void FloorPlanEditorState::snapAt(int index)
{
    if (!m_snap)
        return;
    Json &table = m_tables[index];
    table["pos_x"] = snapped(dx(table));
    table["pos_y"] = snapped(dy(table));
    refreshViews(false);
}

void FloorPlanEditorState::refreshViews(bool withAllTables)
{
    QList<FloorChipListModel::Chip> placed;
    QList<FloorChipListModel::Chip> tray;
    for (const Json &table : std::as_const(m_tables)) {
        if (isPlaced(table, m_selectedZoneId))
            placed.append(floorPlanChip(table));
        else if (isUnplaced(table, m_selectedZoneId))
            tray.append(floorPlanChip(table));
    }
    m_placed->sync(placed);
    m_tray->sync(tray);
    if (withAllTables)
        m_allTables->replaceAll(byZone(m_zones, m_tables));
    // Must follow the sync of m_placed, whose rows relayout() reads. tablesChanged() likewise
    // needs m_tray synced first, because trayTitle() takes its count from there.
    relayout();
    emit tablesChanged();
}

void FloorPlanEditorState::relayout()
{
    // An area of 800 by 600 asks compute() for 772 by 572, and a side under 28 pixels asks for 0
    // instead of a negative size. An equal layout raises no signal, so a drag that does not alter
    // it leaves the canvas bindings alone.
    QList<double> placedY;
    for (int i = 0; i < m_placed->count(); ++i)
        placedY.append(m_placed->at(i).y);
    // The 14-pixel margins on every side of the canvas area.
    const CanvasLayout next = CanvasLayout::compute(rowsFor(placedY), std::max(0.0, m_areaWidth - 28),
                                                    std::max(0.0, m_areaHeight - 28));
    if (next == m_canvas)
        return;
    m_canvas = next;
    emit canvasChanged();
}

void FloorPlanEditorState::toast(const QString &text, bool error) { m_shell.messenger().toast(text, error); }

void FloorPlanEditorState::createZone() { launch(addZone()); }

void FloorPlanEditorState::deleteZone(const QString &zoneId)
{
    for (const Json &zone : std::as_const(m_zones)) {
        if (idText(zone, "id") == zoneId) {
            // removeZone() takes its own copy of the zone, because it goes on across dialogs and
            // requests while load() may replace m_zones.
            launch(removeZone(zone));
            return;
        }
    }
}

QCoro::Task<> FloorPlanEditorState::addZone()
{
    const auto ticket = m_zoneSlot.begin(this);
    auto asked = m_shell.dialogs().ask(ZoneNameDialogState::request());
    const std::optional<QString> name = co_await asked;
    if (!ticket || !name || name->isEmpty())
        co_return;
    auto askedPin = requestManagerPin(m_shell, m_zonePinMessage);
    const std::optional<QString> pin = co_await askedPin;
    if (!ticket || !pin)
        co_return;
    QString failure;
    bool unknown = false;
    try {
        Json keyed = Json::object();
        keyed["name"] = sstr(*name);
        // The same key for a retry of the same zone while the first one's outcome is unknown.
        auto sent = m_api.settings().createZone(*name, *pin, m_zoneKey.forSend(keyed));
        co_await sent;
        if (ticket)
            m_zoneKey.answered();
    } catch (const ApiException &e) {
        if (ticket)
            m_zoneKey.settle(e);
        failure = floorPlanFailure(e.message);
        // Status 0 is treated as no answer from the server: the zone may exist by now, so the
        // failure is held back until the reloaded plan has been looked at.
        unknown = e.statusCode == 0;
    }
    if (!ticket)
        co_return;
    if (!failure.isEmpty() && !unknown) {
        toast(failure, true);
        co_return;
    }
    // A lost reply: the plan as the server has it now says whether the zone was made.
    if (failure.isEmpty())
        toast(t(QStringLiteral("Đã tạo khu vực")), false);
    // The unsaved moves stay: a new zone takes nothing from them.
    auto reloaded = load(true);
    co_await reloaded;
    if (!ticket || failure.isEmpty())
        co_return;
    // Reached only after a lost reply. The name is compared because no id came back.
    const bool made = std::any_of(m_zones.cbegin(), m_zones.cend(),
                                  [&](const Json &zone) { return idText(zone, "name").trimmed() == *name; });
    toast(made ? t(QStringLiteral("Đã tạo khu vực")) : failure, !made);
}

QCoro::Task<> FloorPlanEditorState::removeZone(Json zone)
{
    const auto ticket = m_zoneSlot.begin(this);
    const QString id = idText(zone, "id");
    const QString title = t(QStringLiteral("Xóa khu vực \"%1\"?")).arg(idText(zone, "name"));
    const QString message = t(QStringLiteral("Bàn thuộc khu vực này sẽ về \"chưa xếp\" (không bị xóa). Tiếp tục?"));
    auto askedSure = m_shell.dialogs().ask(
        ConfirmDialogState::request(title, message, t(QStringLiteral("Xóa")), t(QStringLiteral("Hủy")), true));
    const std::optional<bool> sure = co_await askedSure;
    if (!ticket || !sure || !*sure)
        co_return;
    auto askedPin = requestManagerPin(m_shell, m_zonePinMessage);
    const std::optional<QString> pin = co_await askedPin;
    if (!ticket || !pin)
        co_return;
    QString failure;
    bool unknown = false;
    try {
        auto sent = m_api.settings().deleteZone(id, *pin);
        co_await sent;
    } catch (const ApiException &e) {
        failure = floorPlanFailure(e.message);
        unknown = e.statusCode == 0;
    }
    if (!ticket)
        co_return;
    if (!failure.isEmpty() && !unknown) {
        toast(failure, true);
        co_return;
    }
    if (unknown) {
        // A lost reply: the zone is gone only when the plan read now lacks it.
        auto reloaded = load(true);
        co_await reloaded;
        if (!ticket)
            co_return;
        // After a load that failed or is still under way, m_zones is the older list and proves
        // nothing, so the zone is not counted as gone.
        const bool gone = m_loading || m_failed ? false : std::none_of(m_zones.cbegin(), m_zones.cend(), [&](const Json &z) {
            return idText(z, "id") == id;
        });
        if (!gone) {
            toast(failure, true);
            co_return;
        }
    }
    // The selection is cleared before the reload below, so the canvas leaves the deleted zone at
    // once. After a lost reply load() has already cleared it.
    if (m_selectedZoneId == id)
        selectZone(QString());
    toast(t(QStringLiteral("Đã xóa khu vực")), false);
    // The lost-reply path has read the plan already. Here the reload also drops unsaved moves that
    // belong to the deleted zone, since load() no longer finds it, and keeps those whose table and
    // zone remain.
    if (!unknown) {
        auto reloaded = load(true);
        co_await reloaded;
    }
}

QCoro::Task<bool> FloorPlanEditorState::saveChanges(QString pin)
{
    if (m_moved.isEmpty())
        co_return true;
    // Tested before m_saveSlot.begin(), so a second call returns without touching the ticket of
    // the running save.
    if (m_saving)
        co_return false;
    const auto ticket = m_saveSlot.begin(this);
    // The places as they are now; moves made while the request runs are not in it.
    const Json positions = positionsBody(m_tables, m_moved);
    m_saving = true;
    emit savingChanged();
    QString failure;
    bool failed = false;
    bool refused = false;
    try {
        auto sent = m_api.settings().saveTablePositions(positions, pin);
        co_await sent;
    } catch (const ApiException &e) {
        failed = true;
        failure = floorPlanFailure(e.message);
        // The plan changed under the moves (another till deleted a zone or a table): every retry
        // would be refused whole. A wrong PIN is no such refusal.
        refused = e.statusCode == 400 || e.statusCode == 404 || e.statusCode == 409;
    }
    if (!ticket) {
        const bool ok = !failed;
        co_return ok;
    }
    m_saving = false;
    emit savingChanged();
    // The handler above only records the outcome: C++ does not allow co_await inside a catch
    // block, and this branch has to await a reload.
    if (failed && refused) {
        // Read the plan again and keep the moves that still apply, so they can be saved.
        auto reloaded = load(true);
        co_await reloaded;
        if (!ticket)
            co_return false;
        toast(failure + QStringLiteral(" ") + t(QStringLiteral("Sơ đồ đã được tải lại, các thay đổi còn hợp lệ được giữ. Hãy lưu lại.")),
              true);
        co_return false;
    }
    if (failed) {
        toast(failure, true);
        co_return false;
    }
    // Forget only the tables that still stand where this save put them.
    for (const Json &sent : positions) {
        const QString id = idText(sent, "id");
        const int index = indexOf(id);
        // A table sent at (3, 2) and dragged to (5, 2) in the meantime keeps its mark for the next
        // save, while one no longer in the plan loses it.
        if (index < 0 || samePlace(m_tables.at(index), sent))
            m_moved.remove(id);
    }
    emit changed();
    toast(t(QStringLiteral("Đã lưu sơ đồ bàn")), false);
    co_return true;
}
