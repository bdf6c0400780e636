/*
 * Turns the order state's floor into what the map shows: sections, header texts, empty-state block
 * and zone selector. Signals from m_pos about tables, zone or loading run rebuild, which picks the
 * content kind, hands fresh sections to m_sections and emits change signals just for the parts
 * that differ. The selected table takes a shorter path through followSelection, which passes on
 * its id without rebuilding any section. Taps and zone choices go the other way, straight into
 * m_pos, and leave the members here untouched.
 */
#include "floor_map_state.h"

#include "l10n.h"
#include "providers/pos_provider.h"
#include "services/launch.h"
#include "theme/tillora_theme.h"
#include "ui/language.h"

#include <QVariantMap>

namespace {
const QString kAll = QStringLiteral("all");
const QString kNoZone = QStringLiteral("Khu vực");

// The comparison uses the untranslated literal, so that one title is translated for display while
// other titles are shown as they come from the data.
QString shownZoneTitle(const QString &title) { return title == kNoZone ? t(QStringLiteral("Khu vực")) : title; }
} // namespace

FloorMapState::FloorMapState(PosProvider &pos, TableHold::Clock holdClock, QObject *parent)
    : QObject(parent), m_pos(pos), m_sections(this), m_hold(std::move(holdClock), this)
{
    connect(&pos, &PosProvider::floorChanged, this, &FloorMapState::rebuild);
    connect(&pos, &PosProvider::selectedZoneChanged, this, &FloorMapState::rebuild);
    connect(&pos, &PosProvider::floorLoadingChanged, this, &FloorMapState::rebuild);
    connect(&pos, &PosProvider::selectedTableChanged, this, &FloorMapState::followSelection);
    connect(&m_hold, &TableHold::completed, this, &FloorMapState::tableHeld);
    // Counts and content kind can stay equal across a language change, and rebuild would then emit
    // nothing for the header or the empty block, so their signals are sent here unconditionally.
    // rebuild is still needed because section titles are translated while the inputs are built.
    onLanguageChanged(this, [this] {
        m_sections.retranslate();
        rebuild();
        m_zoneOptions = buildZoneOptions();
        emit textsChanged();
        emit contentChanged();
        emit zoneOptionsChanged();
    });
    // The signals report later changes, so the state the provider already holds is read once here.
    // With the selection passed first, the sections that rebuild creates start with the right card
    // marked.
    followSelection();
    rebuild();
}

// An empty selection and "all" mean the same here; zoneValue folds both into "all" so that one
// selector entry covers them.
bool FloorMapState::allZones() const
{
    const QString zone = m_pos.selectedZone();
    return zone.isEmpty() || zone == kAll;
}

void FloorMapState::rebuild()
{
    const QList<TableModel> &tables = m_pos.tables();
    // Counted over the whole floor before any zone filter, so the header numbers do not depend on
    // the chosen zone.
    const PosTables::FloorCounts counts = PosTables::countTables(tables);

    QList<FloorSectionListModel::Input> sections;
    Content content = Content::Sections;
    // Both conditions matter: a reload while tables are already known keeps the sections on screen
    // instead of replacing them with the indicator.
    if (m_pos.isLoadingFloor() && tables.isEmpty()) {
        content = Content::Progress;
    } else if (tables.isEmpty()) {
        content = Content::NoTables;
    } else if (allZones()) {
        // Grouped by zone id in order of first appearance.
        QList<QString> order;
        // QHash keeps no order, hence the list beside it. Tables from zones B, A, B leave B, A in
        // the list and so give two sections, the first with two tables.
        QHash<QString, FloorSectionListModel::Input> groups;
        for (const TableModel &table : tables) {
            auto it = groups.find(table.zoneId);
            if (it == groups.end()) {
                order.append(table.zoneId);
                FloorSectionListModel::Input input;
                input.key = QStringLiteral("zone:") + table.zoneId;
                // The first table met in a zone supplies the title of its section; later tables of
                // that zone are just appended.
                input.title = shownZoneTitle(PosTables::zoneTitleOf(table));
                input.listMode = true;
                it = groups.insert(table.zoneId, input);
            }
            it->tables.append(table);
        }
        for (const QString &key : std::as_const(order))
            sections.append(groups.value(key));
    } else {
        const QString zone = m_pos.selectedZone();
        FloorSectionListModel::Input input;
        // The prefix differs from "zone:", so a switch between all zones and a single one changes
        // the keys and m_sections builds new rows instead of reusing the old ones.
        input.key = QStringLiteral("plan:") + zone;
        input.title = shownZoneTitle(zone);
        for (const TableModel &table : tables) {
            if (PosTables::zoneTitleOf(table) == zone)
                input.tables.append(table);
        }
        if (input.tables.isEmpty())
            content = Content::ZoneEmpty;
        else
            sections.append(input);
    }
    // Runs for every content kind: with no tables to show the list is empty and clears the old
    // sections. It comes before contentChanged so that listeners already find the new sections in
    // place.
    m_sections.sync(sections);
    if (m_content != content) {
        m_content = content;
        emit contentChanged();
    }
    if (counts != m_counts) {
        m_counts = counts;
        emit textsChanged();
    }
    // The selector keeps its popup open through a reload that changes nothing of it.
    const QVariantList options = buildZoneOptions();
    if (options != m_zoneOptions) {
        m_zoneOptions = options;
        emit zoneOptionsChanged();
    }
}

void FloorMapState::followSelection()
{
    // No selected table becomes an empty id, which the card models read as nothing selected.
    const auto &selected = m_pos.selectedTable();
    m_sections.setSelectedId(selected ? selected->id : QString());
}

void FloorMapState::setGuestOrderTables(const QSet<QString> &ids, const QSet<QString> &codes)
{
    m_sections.setGuestOrderTables(ids, codes);
}

bool FloorMapState::showProgress() const { return m_content == Content::Progress; }

QString FloorMapState::emptyTitle() const
{
    switch (m_content) {
    case Content::NoTables:
        return t(QStringLiteral("Chưa có bàn"));
    case Content::ZoneEmpty:
        return t(QStringLiteral("Khu vực này chưa có bàn"));
    // Progress and Sections end up here, so the empty-state block has no text while either is
    // shown.
    default:
        return {};
    }
}

QString FloorMapState::emptyHint() const
{
    switch (m_content) {
    case Content::NoTables:
        return t(QStringLiteral("Vào Cài đặt để cấu hình sơ đồ bàn."));
    case Content::ZoneEmpty:
        return t(QStringLiteral("Chọn \"Tất cả\" để xem toàn bộ, hoặc thêm bàn ở Cài đặt."));
    default:
        return {};
    }
}

QString FloorMapState::title() const { return t(QStringLiteral("Sơ đồ bàn")); }

QString FloorMapState::summaryText() const
{
    return QString::number(m_counts.total) + u' ' + t(QStringLiteral("bàn")) + QStringLiteral(" · ")
        + QString::number(m_counts.free()) + u' ' + t(QStringLiteral("trống"));
}

QString FloorMapState::inUsePill() const { return QString::number(m_counts.inUse) + u' ' + t(QStringLiteral("ĐANG DÙNG")); }

QString FloorMapState::payingPill() const { return QString::number(m_counts.paying) + u' ' + t(QStringLiteral("CHỜ THU")); }

QString FloorMapState::callingPill() const
{
    return QString::number(m_counts.calling) + u' ' + t(QStringLiteral("ĐANG GỌI"));
}

QColor FloorMapState::inUseColor() const { return QColor::fromRgb(ThemeConst::stateAmber); }

QColor FloorMapState::callingColor() const { return QColor::fromRgb(ThemeConst::stateRed); }

QVariantMap FloorMapState::legendOf(PosTables::LegendState state)
{
    const PosTables::Legend l = PosTables::legend(state);
    return {{QStringLiteral("fill"), l.fill}, {QStringLiteral("border"), l.border}, {QStringLiteral("text"), l.text}};
}

QVariantList FloorMapState::buildZoneOptions() const
{
    QVariantList out;
    out.append(QVariantMap{{QStringLiteral("value"), kAll}, {QStringLiteral("label"), t(QStringLiteral("Tất cả"))}});
    // Starts true when all zones are shown, since that entry is already in the list. Otherwise a
    // zone has to match, or one more entry is appended below.
    bool matched = zoneValue() == kAll;
    for (const Zone &zone : m_pos.zones()) {
        out.append(QVariantMap{{QStringLiteral("value"), zone.id}, {QStringLiteral("label"), zone.name}});
        matched = matched || zone.id == zoneValue();
    }
    // A chosen zone that left the floor stays choosable under its own name.
    if (!matched)
        out.append(QVariantMap{{QStringLiteral("value"), zoneValue()}, {QStringLiteral("label"), zoneValue()}});
    return out;
}

QString FloorMapState::zoneValue() const { return allZones() ? kAll : m_pos.selectedZone(); }

int FloorMapState::zoneIndex() const
{
    const QString value = zoneValue();
    for (int i = 0; i < m_zoneOptions.size(); ++i) {
        if (m_zoneOptions.at(i).toMap().value(QStringLiteral("value")).toString() == value)
            return i;
    }
    // A value without an entry falls back to the first one, which buildZoneOptions fills with
    // "all".
    return 0;
}

void FloorMapState::setWidth(double width) { m_sections.setWidth(width); }

void FloorMapState::chooseZone(const QString &value) { m_pos.selectZone(value); }

void FloorMapState::tapTable(const QString &tableId)
{
    // selectTable is given the whole table, so the id is looked up in the current list. An id that
    // is no longer on the floor does nothing.
    for (const TableModel &table : m_pos.tables()) {
        if (table.id == tableId) {
            launch(m_pos.selectTable(table));
            return;
        }
    }
}
