/*
 * Turns flat lists of zones and tables into one section per zone, splitting each zone's tables
 * into those with a grid place and loose ones. The same code sorts table statuses into busy or
 * free and gives the words shown for them.
 */
#include "self_order_table_layout.h"

#include "l10n.h"

#include <algorithm>

namespace SelfOrderTableLayout {

bool isBusy(const QString &status)
{
    return status == u"busy" || status == u"serving" || status == u"paying" || status == u"calling";
}

QString statusText(const QString &status)
{
    // Tested before isBusy, which also accepts "calling" and would turn it into "Đang phục vụ".
    if (status == u"calling")
        return t(QStringLiteral("Đang gọi"));
    if (isBusy(status))
        return t(QStringLiteral("Đang phục vụ"));
    return t(QStringLiteral("Trống"));
}

QList<Section> sections(const QList<SoZone> &zones, const QList<SoTableModel> &tables)
{
    QList<Section> out;
    for (const SoZone &zone : zones) {
        Section section;
        section.zone = zone;
        double lastRow = -1;
        for (const SoTableModel &table : tables) {
            if (table.zone != zone.id)
                continue;
            // A negative posX means no place on the plan, whatever posY says.
            if (table.posX < 0) {
                section.loose.append(table);
                continue;
            }
            // A placed table without a row of its own sits on the first row rather than above the grid.
            const double row = std::max(0.0, table.posY);
            section.placed.append({table, std::clamp(table.posX, 0.0, double(kColumns - 1)), row});
            lastRow = std::max(lastRow, row);
        }
        // Rows may be fractional: a lowest table at 2.5 gives 3.5 rows.
        section.floorRows = section.placed.isEmpty() ? 0 : lastRow + 1;
        out.append(section);
    }
    return out;
}

} // namespace SelfOrderTableLayout
