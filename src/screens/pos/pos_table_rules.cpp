/*
 * Turns a table's status, order id, call text and item counts into the labels, colours and totals
 * the floor and bill header show. The three table tests are independent and can overlap: a table
 * without an order but with a call text is both free and calling. cardLook() and billHeaderState()
 * settle such overlaps by asking in the same order, calling, free, paying, then in use.
 * countTables() does not settle them, so one table may add to several counts. Nothing here keeps
 * state.
 */
#include "pos_table_rules.h"

#include "l10n.h"
#include "theme/tillora_theme.h"

namespace PosTables {

namespace {

QString statusOf(const TableModel &table) { return table.status.toLower(); }

// The constants carry no alpha byte; fromRgb ignores alpha and yields an opaque colour.
QColor rgb(QRgb value) { return QColor::fromRgb(value); }


} // namespace

bool isFree(const TableModel &table)
{
    // An order id outranks the status: a table marked "free" that still has an order counts as in
    // use.
    if (table.orderId)
        return false;
    const QString s = statusOf(table);
    return s == QLatin1String("free") || s == QLatin1String("empty") || s.isEmpty();
}

bool isPaying(const TableModel &table)
{
    const QString s = statusOf(table);
    return s == QLatin1String("paying") || s == QLatin1String("checking_out");
}

bool isCalling(const TableModel &table)
{
    return statusOf(table) == QLatin1String("calling") || !table.call.isEmpty();
}

namespace {

// The card colours: the states keep their hues, as solid fills a glance tells apart, with every text at
// 4.5:1 or better on its fill. The calling table is the one solid red card.
constexpr QRgb kFreeFill = 0xFFFFFF, kFreeBorder = 0xC5CCD6, kFreeText = 0x5B6473;
constexpr QRgb kInUseFill = 0xFFE7B0, kInUseBorder = 0xE8A317, kInUseText = 0x7A4A00, kInUseDone = 0x166534;
constexpr QRgb kPayingFill = 0xEDE3FF, kPayingBorder = 0xB58CFF, kPayingText = 0x5B2DB0;
constexpr QRgb kCallingFill = 0xC62828, kCallingText = 0xFFFFFF;
constexpr QRgb kCode = 0x1A2230;

} // namespace

CardLook cardLook(const TableModel &table, bool selected)
{
    const bool free = isFree(table);
    const bool paying = isPaying(table);
    const bool calling = isCalling(table);

    CardLook look;
    look.codeColor = rgb(kCode);
    // The order of the branches decides overlaps. Calling comes first so that a free or paying
    // table with a call still turns red.
    if (calling) {
        look.fill = rgb(kCallingFill);
        look.border = rgb(kCallingFill);
        look.codeColor = rgb(kCallingText);
        look.cornerIcon = QStringLiteral("bell");
        look.cornerColor = rgb(kCallingText);
        look.label = t(QStringLiteral("Đang gọi"));
        look.labelColor = rgb(kCallingText);
    } else if (free) {
        look.fill = rgb(kFreeFill);
        look.border = rgb(kFreeBorder);
        look.label = t(QStringLiteral("Trống"));
        look.labelColor = rgb(kFreeText);
    } else if (paying) {
        look.fill = rgb(kPayingFill);
        look.border = rgb(kPayingBorder);
        look.cornerIcon = QStringLiteral("payment");
        look.cornerColor = rgb(kPayingText);
        look.label = t(QStringLiteral("Chờ thu ngân"));
        look.labelColor = rgb(kPayingText);
    } else {
        look.fill = rgb(kInUseFill);
        look.border = rgb(kInUseBorder);
        // A printed pre-bill hides the item progress, and borrows the paying text colour while the
        // card keeps its in-use fill.
        if (table.prebillPrinted) {
            look.label = t(QStringLiteral("Đã in tạm tính"));
            // Zero items must be caught before the next test, where 0 >= 0 would label an empty
            // order as fully served.
            look.labelColor = rgb(kPayingText);
        } else if (table.itemsCount == 0) {
            look.label = t(QStringLiteral("Chưa có món"));
            look.labelColor = rgb(kInUseText);
        } else if (table.itemsDone >= table.itemsCount) {
            look.label = t(QStringLiteral("Đã đủ món"));
            look.labelColor = rgb(kInUseDone);
        } else {
            // With 2 of 5 items done the label ends in "2/5".
            look.label = t(QStringLiteral("Chưa đủ món")) + u' ' + QString::number(table.itemsDone) + u'/'
                + QString::number(table.itemsCount);
            look.labelColor = rgb(kInUseText);
        }
    }
    // Runs after the state colours so that selection replaces just the border; a selected calling
    // table stays red inside a teal edge.
    if (selected)
        look.border = rgb(ThemeConst::stateTeal);
    look.borderWidth = selected ? 3 : 1.5;
    return look;
}

Legend legend(LegendState state)
{
    switch (state) {
    case LegendState::InUse:
        return {rgb(kInUseFill), rgb(kInUseBorder), rgb(kInUseText)};
    case LegendState::Paying:
        return {rgb(kPayingFill), rgb(kPayingBorder), rgb(kPayingText)};
    case LegendState::Calling:
        return {rgb(kCallingFill), rgb(kCallingFill), rgb(kCallingText)};
    }
    // Reached only by a value outside the enum; the colours are then invalid.
    return {};
}

Tag billHeaderState(const TableModel &table)
{
    // Keep this order in step with cardLook(), or the header and the card would name different
    // states for one table.
    if (isCalling(table))
        return {t(QStringLiteral("Đang gọi")), rgb(ThemeConst::stateRed)};
    if (isFree(table))
        return {t(QStringLiteral("Trống")), rgb(ThemeConst::stateSlate)};
    if (isPaying(table))
        return {t(QStringLiteral("Chờ thu")), rgb(ThemeConst::statePurple)};
    return {t(QStringLiteral("Đang dùng")), rgb(ThemeConst::stateAmber)};
}

Tag lineStatus(const QString &status)
{
    const QString s = status.toLower();
    if (s == QLatin1String("pending_confirm"))
        return {t(QStringLiteral("Chờ xác nhận")), rgb(ThemeConst::stateAmber)};
    if (s == QLatin1String("new"))
        return {t(QStringLiteral("Chờ bếp")), rgb(ThemeConst::stateBlue)};
    if (s == QLatin1String("accepted"))
        return {t(QStringLiteral("Đã nhận")), rgb(ThemeConst::stateAmber)};
    if (s == QLatin1String("preparing"))
        return {t(QStringLiteral("Đang làm")), rgb(ThemeConst::stateAmber)};
    if (s == QLatin1String("ready"))
        return {t(QStringLiteral("Sẵn sàng")), rgb(ThemeConst::stateMint)};
    if (s == QLatin1String("served"))
        return {t(QStringLiteral("Đã phục vụ")), rgb(ThemeConst::stateSlate)};
    // An empty or unknown status also ends up here.
    return {t(QStringLiteral("Mới")), rgb(ThemeConst::stateTeal)};
}

FloorCounts countTables(const QList<TableModel> &tables)
{
    FloorCounts c;
    c.total = int(tables.size());
    for (const TableModel &table : tables) {
        // Separate ifs, since the states overlap. A free table, a free one with a call text, a
        // paying one and one merely in use give total 4, inUse 2, paying 1, calling 1, and free()
        // returns 2.
        if (!isFree(table))
            ++c.inUse;
        if (isPaying(table))
            ++c.paying;
        if (isCalling(table))
            ++c.calling;
    }
    return c;
}

QString zoneTitleOf(const TableModel &table)
{
    return table.zone.isEmpty() ? QStringLiteral("Khu vực") : table.zone;
}

} // namespace PosTables
