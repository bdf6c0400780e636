#include "pos_table_rules.h"

#include "l10n.h"
#include "theme/tillora_theme.h"

namespace PosTables {

namespace {

QString statusOf(const TableModel &table) { return table.status.toLower(); }

QColor rgb(QRgb value) { return QColor::fromRgb(value); }

QColor withAlpha(QRgb value, double alpha)
{
    QColor c = QColor::fromRgb(value);
    c.setAlphaF(alpha);
    return c;
}

} // namespace

bool isFree(const TableModel &table)
{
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

CardLook cardLook(const TableModel &table, bool selected)
{
    const bool free = isFree(table);
    const bool paying = isPaying(table);
    const bool calling = isCalling(table);
    const bool inUse = !free && !paying && !calling;

    CardLook look;
    if (selected)
        look.border = rgb(ThemeConst::stateTeal);
    else if (calling)
        look.border = rgb(ThemeConst::stateRed);
    else if (paying)
        look.border = withAlpha(ThemeConst::statePurple, 0.55);
    else if (inUse)
        look.border = withAlpha(ThemeConst::stateAmber, 0.48);
    else
        look.border = rgb(ThemeConst::stateIdleBorder);
    look.borderWidth = selected ? 2 : 1;

    if (paying)
        look.fill = withAlpha(ThemeConst::statePurple, 0.06);
    else if (inUse)
        look.fill = withAlpha(ThemeConst::stateAmber, 0.05);
    else
        look.fill = rgb(ThemeConst::surface);

    if (calling) {
        look.cornerIcon = QStringLiteral("bell");
        look.cornerColor = rgb(ThemeConst::stateRed);
    } else if (paying) {
        look.cornerIcon = QStringLiteral("payment");
        look.cornerColor = rgb(ThemeConst::statePurple);
    }

    if (calling) {
        look.label = t(QStringLiteral("Đang gọi"));
        look.labelColor = rgb(ThemeConst::stateRed);
    } else if (free) {
        look.label = t(QStringLiteral("Trống"));
        look.labelColor = rgb(ThemeConst::stateGrey);
    } else if (paying) {
        look.label = t(QStringLiteral("Chờ thu ngân"));
        look.labelColor = rgb(ThemeConst::statePurple);
    } else if (table.prebillPrinted) {
        look.label = t(QStringLiteral("Đã in tạm tính"));
        look.labelColor = rgb(ThemeConst::statePurple);
    } else if (table.itemsCount == 0) {
        look.label = t(QStringLiteral("Chưa có món"));
        look.labelColor = rgb(ThemeConst::stateGrey);
    } else if (table.itemsDone >= table.itemsCount) {
        look.label = t(QStringLiteral("Đã đủ món"));
        look.labelColor = rgb(ThemeConst::stateGreen);
    } else {
        look.label = t(QStringLiteral("Chưa đủ món")) + u' ' + QString::number(table.itemsDone) + u'/'
            + QString::number(table.itemsCount);
        look.labelColor = rgb(ThemeConst::stateGrey);
    }
    return look;
}

Tag billHeaderState(const TableModel &table)
{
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
    return {t(QStringLiteral("Mới")), rgb(ThemeConst::stateTeal)};
}

FloorCounts countTables(const QList<TableModel> &tables)
{
    FloorCounts c;
    c.total = int(tables.size());
    for (const TableModel &table : tables) {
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
