/*
 * Turns JSON records of stock items, lots, movements and documents into maps of texts and flags
 * ready to show. Each builder reads its fields, formats them with the small helpers at the top and
 * returns a new map, with no state kept between calls. The lot card takes its words and date
 * format from the language set at the time of the call, so a map made earlier keeps the old ones
 * until it is built again.
 */
#include "warehouse_stock_table.h"

#include "l10n.h"
#include "models/sku_price.h"
#include "utils/business_date_time.h"
#include "utils/fmt.h"
#include "utils/json_read.h"
#include "utils/kv_numbers.h"
#include "utils/settings_value_utils.h"
#include "warehouse_screen_methods.h"

#include <cmath>

namespace {

QString whQtyText(double qty)
{
    // 3.0 and -3.0 count as whole and go through the integer format; 2.5 goes through the one for
    // decimals.
    return qty == std::trunc(qty) ? Fmt::int0(qty) : kvNumText(qty);
}

QString withUnit(const QString &number, const Json &unit)
{
    // Without a unit the number stands alone, with no trailing space.
    const QString u = whS(unit);
    return u.isEmpty() ? number : number + QLatin1Char(' ') + u;
}

// "Type label · HH:mm dd/MM/yyyy", the time left out when it does not parse.
QString typeAndTime(const QString &label, const Json &createdAt)
{
    const auto when = BusinessDateTime::parseApi(QVariant(whS(createdAt)));
    return when ? label + QStringLiteral(" · ") + Fmt::dmyHm(*when) : label;
}

QString nameOf(const Json &row)
{
    // "item_name" is read only when "name" is empty, so a record with both shows "name".
    const QString name = whS(at(row, "name"));
    return name.isEmpty() ? whS(at(row, "item_name")) : name;
}

} // namespace

QVariantMap whStockRow(const Json &item)
{
    QVariantMap row;
    row.insert(QStringLiteral("id"), whS(at(item, "id")));
    row.insert(QStringLiteral("code"), whS(at(item, "code")));
    row.insert(QStringLiteral("name"), whS(at(item, "name")));
    row.insert(QStringLiteral("barcode"), whS(at(item, "barcode")));
    row.insert(QStringLiteral("brand"), whS(at(item, "brand")));
    // Money cells: a dash for 0 or less (no price set), the amount otherwise.
    const auto moneyCell = [](double amount) { return amount > 0 ? Fmt::money(amount) : QStringLiteral("—"); };
    row.insert(QStringLiteral("preTaxText"), moneyCell(double(SkuPrice::preTaxOf(item))));
    row.insert(QStringLiteral("vatText"), whVatLabel(at(item, "vat")));
    row.insert(QStringLiteral("priceText"), moneyCell(double(SkuPrice::saleOf(item))));
    row.insert(QStringLiteral("stockText"), withUnit(whQtyText(whN(at(item, "stock"))), at(item, "unit")));
    // Decided on the number and not on its text: 0 and -2 are out, 0.5 is not.
    row.insert(QStringLiteral("out"), whN(at(item, "stock")) <= 0);
    row.insert(QStringLiteral("createdText"), BusinessDateTime::date(QVariant(whS(at(item, "created_at"))), QString()));
    row.insert(QStringLiteral("low"), asFlag(at(item, "low")));
    row.insert(QStringLiteral("emoji"), whS(at(item, "emoji")));
    row.insert(QStringLiteral("image"), whS(at(item, "image")).trimmed());
    return row;
}

QVariantMap whLotRow(const Json &lot, const QDateTime &now)
{
    QVariantMap row;
    row.insert(QStringLiteral("name"), nameOf(lot));
    const QString lotNo = whS(at(lot, "lot_no"));
    QString line = L10n::translate(QStringLiteral("Lô")) + QLatin1Char(' ') + (lotNo.isEmpty() ? QStringLiteral("—") : lotNo);
    QString badge;
    QString kind;
    bool warning = false;
    // Without an expiry the line ends after the lot number, badge and kind stay empty and the
    // warning stays false.
    if (const auto expiry = whLotExpiry(at(lot, "expiry_date"))) {
        // Tests the prefix, so regional variants of Chinese get the Chinese date form too.
        const bool chinese = L10n::locale().startsWith(QLatin1String("zh"));
        line += QStringLiteral(" · ") + L10n::translate(QStringLiteral("HSD")) + QLatin1Char(' ')
            + expiry->date().toString(chinese ? QStringLiteral("yyyy年MM月dd日") : QStringLiteral("dd/MM/yyyy"));
        const qint64 days = whDaysLeft(*expiry, now);
        warning = whLotWarning(days);
        // Only a negative count is expired: -1 gives the expired badge, while 0 still reads as 0
        // days left. The kind of the others follows the same warning flag that goes into the row.
        if (days < 0) {
            badge = L10n::translate(QStringLiteral("Hết hạn"));
            kind = QStringLiteral("expired");
        } else {
            badge = L10n::translate(QStringLiteral("Còn %1 ngày")).arg(days);
            kind = warning ? QStringLiteral("warn") : QStringLiteral("ok");
        }
    }
    row.insert(QStringLiteral("lotLine"), line);
    row.insert(QStringLiteral("qtyText"), withUnit(Fmt::int0(whN(at(lot, "qty"))), at(lot, "unit")));
    row.insert(QStringLiteral("badge"), badge);
    row.insert(QStringLiteral("badgeKind"), kind);
    row.insert(QStringLiteral("warning"), warning);
    return row;
}

QVariantMap whMovementRow(const Json &movement)
{
    QVariantMap row;
    const double qty = whN(at(movement, "qty"));
    row.insert(QStringLiteral("name"), nameOf(movement));
    row.insert(QStringLiteral("subtitle"),
               typeAndTime(whMovementTypeLabel(whS(at(movement, "type"))), at(movement, "created_at")));
    // Only the plus is added here, and 0 gets one as well: 3 becomes "+3" and 0 becomes "+0",
    // neither marked negative.
    row.insert(QStringLiteral("qtyText"),
               withUnit((qty >= 0 ? QStringLiteral("+") : QString()) + Fmt::int0(qty), at(movement, "unit")));
    row.insert(QStringLiteral("negative"), qty < 0);
    return row;
}

QVariantMap whDocumentRow(const Json &document)
{
    QVariantMap row;
    const QString code = whS(at(document, "code"));
    // The id stands in for a missing code; with neither, the text is a bare "#".
    row.insert(QStringLiteral("codeText"), QLatin1Char('#') + (code.isEmpty() ? whS(at(document, "id")) : code));
    row.insert(QStringLiteral("subtitle"),
               typeAndTime(whDocumentTypeLabel(whS(at(document, "type"))), at(document, "created_at")));
    const double total = whN(at(document, "total"));
    row.insert(QStringLiteral("totalText"), total > 0 ? Fmt::money(total) : QString());
    return row;
}
