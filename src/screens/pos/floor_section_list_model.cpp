/*
 * Keeps the rows of the floor map, each a section that owns two card models and a computed layout.
 * New data enters through sync, which updates matching sections in place or resets the model, and
 * in both cases apply splits the tables and relayout places them. A new width needs relayout
 * alone, because each section keeps the figures its layout is computed from. The selection and the
 * guest-order sets are stored here as well as passed down, so sections created later start with
 * them.
 */
#include "floor_section_list_model.h"

#include "l10n.h"
#include "pos_table_rules.h"

#include <algorithm>

// placedY, rightmostX and looseCount are the layout's inputs, kept from the last apply so that
// setWidth can lay out again without going through the tables. The two card models are children of
// the list model; the section decides when they go.
struct FloorSectionListModel::Section
{
    QString key;
    QString title;
    bool listMode = false;
    QList<TableModel> tables;
    int inUse = 0;
    QList<double> placedY;
    double rightmostX = 0;
    int looseCount = 0;
    FloorSectionLayout layout;
    QPointer<FloorTableListModel> placed;
    QPointer<FloorTableListModel> loose;

    ~Section()
    {
        // The view may still hold the models for a moment; they go with the next turn of the loop.
        if (placed)
            placed->deleteLater();
        if (loose)
            loose->deleteLater();
    }
};

namespace {

// A negative posX marks a table without a place on the plan; column 0 is a valid place. posY is
// not looked at.
bool isPlaced(const TableModel &t) { return t.posX >= 0; }

QString countText(int total, int inUse)
{
    return QString::number(total) + u' ' + t(QStringLiteral("bàn")) + QStringLiteral(" · ") + QString::number(inUse)
        + u' ' + t(QStringLiteral("đang dùng"));
}

} // namespace

FloorSectionListModel::FloorSectionListModel(QObject *parent) : QAbstractListModel(parent) {}

// Members are destroyed before the QObject base deletes its children, so ~Section still finds both
// card models alive when it schedules their deletion.
FloorSectionListModel::~FloorSectionListModel() = default;

int FloorSectionListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : count(); }

QVariant FloorSectionListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Section &s = *m_sections.at(index.row());
    switch (role) {
    case KeyRole:
        return s.key;
    case TitleRole:
        // Capitals are made on reading; the stored title keeps its case, and apply compares it in
        // that form.
        return s.title.toUpper();
    case CountTextRole:
        return countText(int(s.tables.size()), s.inUse);
    case HasPlanRole:
        return s.layout.hasPlan;
    case CanvasWidthRole:
        return s.layout.canvasWidth;
    case CanvasHeightRole:
        return s.layout.canvasHeight;
    case CanvasXRole:
        return s.layout.canvasX;
    case ScrollsRole:
        return s.layout.scrollsHorizontally;
    case LooseTopRole:
        return s.layout.looseTop;
    case ContentHeightRole:
        return s.layout.height;
    case PlacedRole:
        return QVariant::fromValue(s.placed.data());
    case LooseRole:
        return QVariant::fromValue(s.loose.data());
    default:
        return {};
    }
}

QHash<int, QByteArray> FloorSectionListModel::roleNames() const
{
    return {{KeyRole, "sectionKey"},        {TitleRole, "title"},
            {CountTextRole, "countText"},   {HasPlanRole, "hasPlan"},
            {CanvasWidthRole, "canvasWidth"}, {CanvasHeightRole, "canvasHeight"},
            {CanvasXRole, "canvasX"},       {ScrollsRole, "scrollsHorizontally"},
            {LooseTopRole, "looseTop"},     {ContentHeightRole, "contentHeight"},
            {PlacedRole, "placedTables"},   {LooseRole, "looseTables"}};
}

// Fills a section from its input and, for a row already in the model, announces just the roles
// that changed. Tables with posX 0, 3 and -1 give two placed cards, one loose tile and a
// rightmostX of 3; in list mode all three are loose and rightmostX stays 0.
void FloorSectionListModel::apply(Section &s, const Input &input, bool emitChanges, int row)
{
    QList<TableModel> placed;
    QList<TableModel> loose;
    for (const TableModel &table : input.tables) {
        if (!input.listMode && isPlaced(table))
            placed.append(table);
        else
            loose.append(table);
    }
    // The old values must be read before the assignments below, or the comparisons at the end
    // would find no change.
    const QString oldTitle = s.title;
    const int oldInUse = s.inUse;
    const qsizetype oldTotal = s.tables.size();
    s.key = input.key;
    s.title = input.title;
    s.listMode = input.listMode;
    s.tables = input.tables;
    s.inUse = PosTables::countTables(input.tables).inUse;
    s.placedY.clear();
    s.rightmostX = 0;
    for (const TableModel &table : placed) {
        s.placedY.append(table.posY);
        s.rightmostX = std::max(s.rightmostX, table.posX);
    }
    s.looseCount = int(loose.size());
    s.placed->sync(placed);
    s.loose->sync(loose);
    const FloorSectionLayout before = s.layout;
    relayout(s);
    // While sync resets the model the section is not in m_sections yet and the row is -1, so no
    // dataChanged may be sent; endResetModel makes the views read everything again.
    if (!emitChanges)
        return;
    QList<int> roles;
    if (oldTitle != s.title)
        roles << TitleRole;
    if (oldInUse != s.inUse || oldTotal != s.tables.size())
        roles << CountTextRole;
    if (!(before == s.layout))
        roles << HasPlanRole << CanvasWidthRole << CanvasHeightRole << CanvasXRole << ScrollsRole << LooseTopRole
              << ContentHeightRole;
    // Qt takes an empty role list to mean that all roles changed, so an unchanged section must not
    // emit at all.
    if (!roles.isEmpty())
        emit dataChanged(index(row), index(row), roles);
}

// Both card models take the same layout because their card positions and sizes are read from it. A
// section whose layout changes without this call would leave its cards at the old places.
void FloorSectionListModel::relayout(Section &s)
{
    s.layout = FloorSectionLayout::compute(s.placedY, s.rightmostX, s.looseCount, m_width);
    s.placed->setLayout(s.layout);
    s.loose->setLayout(s.layout);
}

void FloorSectionListModel::sync(const QList<Input> &sections)
{
    bool sameKeys = sections.size() == m_sections.size();
    // Keys must match in the same order. Going from zones A, B to B, A therefore resets the model,
    // while new tables inside A and B update in place and keep the card models the views are bound
    // to.
    for (qsizetype i = 0; sameKeys && i < sections.size(); ++i)
        sameKeys = sections.at(i).key == m_sections.at(i)->key && sections.at(i).listMode == m_sections.at(i)->listMode;
    if (sameKeys) {
        for (int i = 0; i < count(); ++i)
            apply(*m_sections[i], sections.at(i), true, i);
        return;
    }
    const int before = count();
    beginResetModel();
    m_sections.clear();
    for (const Input &input : sections) {
        auto s = std::make_shared<Section>();
        s->placed = new FloorTableListModel(FloorTableListModel::Placement::Plan, this);
        s->loose = new FloorTableListModel(FloorTableListModel::Placement::Tiles, this);
        // The stored selection and guest orders go in before the tables, so the new cards carry
        // their marks from the first read.
        s->placed->setSelectedId(m_selectedId);
        s->loose->setSelectedId(m_selectedId);
        s->placed->setGuestOrderTables(m_guestOrderIds, m_guestOrderCodes);
        s->loose->setGuestOrderTables(m_guestOrderIds, m_guestOrderCodes);
        apply(*s, input, false, -1);
        m_sections.append(s);
    }
    endResetModel();
    if (before != count())
        emit countChanged();
}

void FloorSectionListModel::setSelectedId(const QString &tableId)
{
    m_selectedId = tableId;
    for (const auto &s : std::as_const(m_sections)) {
        s->placed->setSelectedId(tableId);
        s->loose->setSelectedId(tableId);
    }
}

void FloorSectionListModel::setGuestOrderTables(const QSet<QString> &ids, const QSet<QString> &codes)
{
    m_guestOrderIds = ids;
    m_guestOrderCodes = codes;
    for (const auto &s : std::as_const(m_sections)) {
        s->placed->setGuestOrderTables(ids, codes);
        s->loose->setGuestOrderTables(ids, codes);
    }
}

void FloorSectionListModel::setWidth(double width)
{
    // qFuzzyCompare does not work when one value is 0, and m_width starts at 0; adding 1 to both
    // sides avoids that case.
    if (qFuzzyCompare(width + 1, m_width + 1))
        return;
    m_width = width;
    for (int i = 0; i < count(); ++i) {
        relayout(*m_sections[i]);
        emit dataChanged(index(i), index(i),
                         {HasPlanRole, CanvasWidthRole, CanvasHeightRole, CanvasXRole, ScrollsRole, LooseTopRole,
                          ContentHeightRole});
    }
}

// Announces the texts again without changing them. The count is translated when read, but the
// title is stored already translated, so a new one arrives with the next sync.
void FloorSectionListModel::retranslate()
{
    if (!m_sections.isEmpty())
        emit dataChanged(index(0), index(count() - 1), {TitleRole, CountTextRole});
    for (const auto &s : std::as_const(m_sections)) {
        s->placed->retranslate();
        s->loose->retranslate();
    }
}

// The row must exist here, as in loose and layoutOf. titleOf and countTextOf go through data
// instead and give an empty string for a row out of range.
FloorTableListModel *FloorSectionListModel::placed(int row) const { return m_sections.at(row)->placed; }

FloorTableListModel *FloorSectionListModel::loose(int row) const { return m_sections.at(row)->loose; }

FloorSectionLayout FloorSectionListModel::layoutOf(int row) const { return m_sections.at(row)->layout; }

QString FloorSectionListModel::titleOf(int row) const { return data(index(row), TitleRole).toString(); }

QString FloorSectionListModel::countTextOf(int row) const { return data(index(row), CountTextRole).toString(); }
