/*
 * Reads counter products, stock lots, customers and vouchers from server JSON, writes back the
 * snapshot, checkout and payment forms, and works out what a perk or voucher takes off a price.
 * The discount methods only turn a base into an amount: amountFor checks neither the schedule, the
 * audience, the SKU nor minTotal, so a caller has to ask usableForCustomer, audienceAllows and
 * appliesToSku separately. Schedule checks compare store wall-clock times flagged as UTC, and
 * parseWindow converts each bound to that form before the comparison. Labels are rounded for
 * display, while the amounts are computed from the stored values.
 */
#include "models/retail_models.h"

#include "l10n.h"
#include "models/sku_price.h"
#include "utils/business_date_time.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Rounds halves away from zero and adds no digit grouping: 12.5 gives "13" and 50000 gives
// "50000".
QString wholeText(double v)
{
    return QString::number(qint64(std::llround(v)));
}

// Pads but never cuts: 7 gives "07", while 123 stays "123".
QString twoDigits(qint64 n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

// std::clamp needs its lower bound not to exceed the upper one, so base must not be negative. Both
// callers return early for a base of 0 or less.
double clampToBase(double v, double base)
{
    return std::clamp(v, 0.0, base);
}

// A value that is not an array gives an empty list, and entries that read as empty text are
// dropped. In the voucher's audience lists an empty result means no restriction.
QStringList textList(const Json &value)
{
    QStringList out;
    if (value.is_array()) {
        for (const Json &e : value) {
            const QString s = retailS(e);
            if (!s.isEmpty())
                out.append(s);
        }
    }
    return out;
}

// Only a truly empty text is replaced; one made of spaces is kept unless the caller trims it
// first, as Sku::fromJson does for the unit.
QString orDefault(const QString &s, const QString &fallback)
{
    return s.isEmpty() ? fallback : s;
}

} // namespace

// --- Sku ------------------------------------------------------------------------------------------

Sku Sku::fromJson(const Json &json)
{
    // The price has three sources tried in order: the sale price, a price computed by
    // SkuPrice::saleOf, then the stored price. toJson writes neither "sale_price" nor
    // "price_includes_vat", so reading a snapshot back depends on how SkuPrice::includesVat takes
    // an absent key.
    Sku s;
    s.id = retailS(at(json, "id"));
    s.barcode = retailS(at(json, "barcode"));
    s.name = retailS(at(json, "name"));
    s.emoji = retailS(at(json, "emoji"));
    s.image = retailS(at(json, "image"));
    // "sale_price" is what the counter charges; a bare stored price is read in the SKU's VAT mode.
    if (present(json, "sale_price"))
        s.price = retailN(at(json, "sale_price"));
    else if (!SkuPrice::includesVat(at(json, "price_includes_vat")))
        s.price = JsonNumber(SkuPrice::saleOf(json));
    else
        s.price = retailN(at(json, "price"));
    // "vat_rate" is the snapshot's key: a product rebuilt on another device keeps its rate.
    s.vatRate = retailN(firstPresent(json, {"vat", "vat_rate"}));
    s.stock = retailN(at(json, "stock"));
    // Trimming comes before the fallback so that a unit of only spaces also becomes the default
    // one.
    s.unit = orDefault(retailS(at(json, "unit")).trimmed(), QStringLiteral("cái"));
    s.category = retailS(at(json, "category"));
    s.warehouseId = retailS(at(json, "warehouse_id"));
    s.trackLot = retailB(at(json, "track_lot"));
    s.expiryRequired = retailB(at(json, "expiry_required"));
    s.description = retailS(at(json, "description"));
    return s;
}

Json Sku::toJson() const
{
    // Each key written here is one that fromJson reads, which is what lets a shared tab rebuild
    // the product. A field added to one side only would be lost on the way.
    return Json{{"id", sstr(id)},
                {"barcode", sstr(barcode)},
                {"name", sstr(name)},
                {"emoji", sstr(emoji)},
                {"image", sstr(image)},
                {"price", price.toJson()},
                {"vat_rate", vatRate.toJson()},
                {"stock", stock.toJson()},
                {"unit", sstr(unit)},
                {"category", sstr(category)},
                {"warehouse_id", sstr(warehouseId)},
                {"track_lot", trackLot},
                {"expiry_required", expiryRequired},
                {"description", sstr(description)}};
}

// --- StockLot -------------------------------------------------------------------------------------

StockLot StockLot::fromJson(const Json &json)
{
    StockLot l;
    l.id = retailS(at(json, "id"));
    l.warehouseId = retailS(at(json, "warehouse_id"));
    l.itemType = retailS(at(json, "item_type"));
    l.itemId = retailS(at(json, "item_id"));
    l.lotNo = retailS(at(json, "lot_no"));
    l.expiryDate = retailS(at(json, "expiry_date"));
    l.qtyOnHand = retailN(at(json, "qty_on_hand"));
    return l;
}

// --- RetailCustomer -------------------------------------------------------------------------------

RetailCustomer RetailCustomer::fromJson(const Json &json)
{
    RetailCustomer c;
    c.id = retailS(at(json, "id"));
    c.code = retailS(at(json, "code"));
    c.name = retailS(at(json, "name"));
    c.phone = retailS(at(json, "phone"));
    c.email = retailS(at(json, "email"));
    c.taxCode = retailS(at(json, "tax_code"));
    c.company = retailS(at(json, "company"));
    c.address = retailS(at(json, "address"));
    c.addressDetail = retailS(at(json, "address_detail"));
    c.addressWard = retailS(at(json, "address_ward"));
    c.addressProvince = retailS(at(json, "address_province"));
    c.wardCode = retailS(at(json, "ward_code"));
    c.provinceCode = retailS(at(json, "province_code"));
    c.birthday = retailS(at(json, "birthday"));
    // Trimmed because audienceAllows compares whole group names: it ignores case, but a stray
    // space would make the match fail.
    c.group = retailS(firstPresent(json, {"group", "customer_group"})).trimmed();
    c.preferences = retailS(at(json, "preferences"));
    c.allergies = retailS(at(json, "allergies"));
    // "none" matches no branch in perkLabel or perkAmount, so a customer without a perk type gets
    // no label and no discount.
    c.perkType = orDefault(retailS(at(json, "perk_type")), QStringLiteral("none"));
    c.perkValue = retailN(at(json, "perk_value"));
    c.autoInvoice = retailB(at(json, "auto_invoice"));
    return c;
}

// The first filled text wins: name, company, phone. The result is empty when all three are.
QString RetailCustomer::title() const
{
    if (!name.isEmpty())
        return name;
    if (!company.isEmpty())
        return company;
    return phone;
}

// Empty for a value of 0 or less and for an unknown perk type, which lets subtitle leave the perk
// out. The figure is rounded for display only; perkAmount uses the unrounded value.
QString RetailCustomer::perkLabel() const
{
    // Shown as written: the perk label is not translated.
    if (perkValue.toDouble() <= 0)
        return {};
    if (perkType == u"pct")
        return QStringLiteral("Ưu đãi ") + wholeText(perkValue) + QStringLiteral("%");
    if (perkType == u"amount" || perkType == u"cash")
        return QStringLiteral("Ưu đãi ") + wholeText(perkValue) + QStringLiteral("đ");
    return {};
}

// Collects only the filled parts before joining, so no separator is left dangling: a customer with
// a phone and no tax code or perk shows the phone alone.
QString RetailCustomer::subtitle() const
{
    QStringList parts;
    if (!phone.isEmpty())
        parts.append(phone);
    if (!taxCode.isEmpty())
        parts.append(QStringLiteral("MST ") + taxCode);
    if (const QString perk = perkLabel(); !perk.isEmpty())
        parts.append(perk);
    return parts.join(QStringLiteral(" · "));
}

// A percentage is rounded down to a whole amount: 10% of 12345 is 1234.5, giving 1234. A fixed
// perk is capped instead, so 50000 on a base of 30000 gives 30000. A negative perk value ends at
// 0, as does an unknown type.
double RetailCustomer::perkAmount(double base) const
{
    if (base <= 0)
        return 0;
    if (perkType == u"pct")
        return clampToBase(std::floor(base * perkValue.toDouble() / 100), base);
    if (perkType == u"amount" || perkType == u"cash")
        return clampToBase(perkValue.toDouble(), base);
    return 0;
}

Json RetailCustomer::toCheckoutCustomer() const
{
    // Unlike Sku::toJson, which keeps the kind of its numbers, this sends the perk value as a
    // rounded integer.
    Json out{{"id", sstr(id)},
                {"name", sstr(name)},
                {"phone", sstr(phone)},
                {"email", sstr(email)},
                {"tax_code", sstr(taxCode)},
                {"company", sstr(company)},
                {"address", sstr(address)},
                {"address_detail", sstr(addressDetail)},
                {"address_ward", sstr(addressWard)},
                {"address_province", sstr(addressProvince)},
                {"ward_code", sstr(wardCode)},
                {"province_code", sstr(provinceCode)},
                {"birthday", sstr(birthday)},
                {"preferences", sstr(preferences)},
                {"allergies", sstr(allergies)},
                {"perk_type", sstr(perkType)},
                {"perk_value", std::int64_t(std::llround(perkValue.toDouble()))}};
    // The group key is left out when there is no group, whereas the other fields are sent even
    // when empty.
    if (!group.isEmpty())
        out["group"] = sstr(group);
    return out;
}

// --- RetailSaleTab, PaymentLine -------------------------------------------------------------------

QString RetailSaleTab::title() const
{
    // A return is recognised by the order id being set at all, and it comes before the device
    // name. It is numbered by slot, so slot 3 ends in "03", and displaySequence plays no part.
    if (returnOfOrderId)
        return t(QStringLiteral("Trả hàng")) + QLatin1Char(' ') + twoDigits(slot);
    if (!deviceName.isEmpty())
        return deviceName;
    // An ordinary tab prefers its display sequence and falls back to the slot: slot 5 with
    // sequence 2 ends in "02".
    return t(QStringLiteral("Hóa đơn")) + QLatin1Char(' ') + twoDigits(displaySequence.value_or(slot));
}

QString RetailSaleTab::subtitle() const
{
    // Uses the name alone, without the company and phone fallbacks of RetailCustomer::title.
    return customer ? customer->name.trimmed() : QString();
}

Json PaymentLine::toJson() const
{
    // The amount is rounded to a whole number here, so fractions can exist in the struct but not
    // in what is sent.
    Json j{{"method", sstr(method)},
           {"amount", std::int64_t(std::llround(amount))},
           {"reference", sstr(reference)}};
    // An empty transaction id is treated like an unset one, so the key appears only with a real
    // value.
    if (bankTxId && !bankTxId->isEmpty())
        j["bank_tx_id"] = sstr(*bankTxId);
    // Here being set is enough: an empty reason still sends "manual_confirm", because the key
    // itself marks the payment as confirmed by hand.
    if (reason)
        j["manual_confirm"] = Json{{"reason", sstr(*reason)}};
    return j;
}

// --- RetailVoucher --------------------------------------------------------------------------------

RetailVoucher RetailVoucher::fromJson(const Json &json)
{
    RetailVoucher v;
    v.id = retailS(at(json, "id"));
    v.code = retailS(at(json, "code"));
    v.name = retailS(at(json, "name"));
    v.type = orDefault(retailS(at(json, "type")), QStringLiteral("pct"));
    v.value = retailN(at(json, "value"));
    v.scope = orDefault(retailS(at(json, "scope")), QStringLiteral("order"));
    v.skuId = retailS(at(json, "sku_id"));
    v.lotNo = retailS(at(json, "lot_no"));
    v.minTotal = retailN(at(json, "min_total"));
    v.active = retailB(at(json, "active"));
    // A "usable" key decides even when it holds null; without it the voucher is usable when active.
    v.usable = json.is_object() && json.contains("usable") ? retailB(json.at("usable")) : v.active;
    v.startsAt = retailS(at(json, "starts_at"));
    v.endsAt = retailS(at(json, "ends_at"));
    v.note = retailS(at(json, "note"));
    v.skuName = retailS(at(json, "sku_name"));
    v.scheduleLabel = retailS(at(json, "schedule_label"));
    v.scopeLabel = retailS(at(json, "scope_label"));

    // Schedule and scope keys come in two spellings, and the camelCase one wins when both are
    // present. Lists that are missing stay empty, which the checks below read as no limit.
    const Json schedule = retailMap(at(json, "schedule"));
    v.months = retailIntList(at(schedule, "months"));
    v.monthDays = retailIntList(firstPresent(schedule, {"monthDays", "month_days"}));
    v.weekdays = retailIntList(at(schedule, "weekdays"));
    v.timeStart = retailS(firstPresent(schedule, {"timeStart", "time_start"}));
    v.timeEnd = retailS(firstPresent(schedule, {"timeEnd", "time_end"}));
    v.birthdayMode = orDefault(retailS(firstPresent(schedule, {"birthdayMode", "birthday_mode"})),
                               QStringLiteral("off"));
    v.usageLimit = orDefault(retailS(firstPresent(schedule, {"usageLimit", "usage_limit"})),
                             QStringLiteral("unlimited"));

    const Json scopeConfig = retailMap(at(json, "scope_config"));
    v.skus = textList(at(scopeConfig, "skus"));
    v.groups = textList(at(scopeConfig, "groups"));
    v.comboQty = retailN(at(scopeConfig, "qty")).toInt();
    v.branches = textList(at(scopeConfig, "branches"));
    v.customerGroups = textList(firstPresent(scopeConfig, {"customerGroups", "customer_groups"}));
    v.staffIds = textList(firstPresent(scopeConfig, {"staffIds", "staff_ids"}));
    return v;
}

// Without a code the name stands alone, so no empty brackets appear.
QString RetailVoucher::displayName() const
{
    return code.isEmpty() ? name : name + QStringLiteral(" (") + code + QLatin1Char(')');
}

// For "buy_x_get_1" the value is the number to buy: 2 gives "Mua 2 tặng 1". Types other than that
// and "pct", such as "amount" and "fixed", are shown as money.
QString RetailVoucher::valueLabel() const
{
    // Shown as written: the label is not translated.
    if (type == u"buy_x_get_1")
        return QStringLiteral("Mua ") + wholeText(value) + QStringLiteral(" tặng 1");
    if (type == u"pct")
        return wholeText(value) + QStringLiteral("%");
    return wholeText(value) + QStringLiteral("đ");
}

// Order and combo vouchers give false here, since they are not tied to a single line. A voucher
// with a lot number also needs the caller to pass that same lot; with no lot passed it does not
// apply.
bool RetailVoucher::appliesToSku(const QString &sku, const std::optional<QString> &lot) const
{
    if (isAllSku())
        return true;
    if (isSku())
        return skuId == sku && (lotNo.isEmpty() || (lot && *lot == lotNo));
    return false;
}

// A "buy_x_get_1" voucher gives 0, as its free unit is not computed from a base.
double RetailVoucher::amountFor(double base, qint64 qty) const
{
    if (base <= 0 || type == u"buy_x_get_1")
        return 0;
    // Rounded down like the customer perk: 15% of 9990 is 1498.5, giving 1498.
    if (type == u"pct")
        return clampToBase(std::floor(base * value.toDouble() / 100), base);
    // A fixed value counts per unit only in the "sku" scope: 5000 on 3 units is 15000, and a base
    // of 12000 caps it at 12000. In the other scopes, "all_sku" included, quantity is ignored.
    const double amount = isSku() ? value.toDouble() * double(qty) : value.toDouble();
    return clampToBase(amount, base);
}

std::optional<QDateTime> RetailVoucher::parseWindow(const QString &text, bool asEnd)
{
    static const QRegularExpression iso(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d+))?)?"
        "(Z|[+-]\\d{2}(?::?\\d{2})?)?$"));
    QString s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    // Ten characters or fewer is taken as a bare date. Filling in the end of the day keeps the
    // last day of a program valid until it closes.
    if (s.size() <= 10)
        s += asEnd ? QStringLiteral(" 23:59:59") : QStringLiteral(" 00:00:00");
    // Only the first space becomes "T", so one pattern covers both separators. A second space,
    // such as one before the zone, makes the match fail.
    if (const auto blank = s.indexOf(QLatin1Char(' ')); blank >= 0)
        s[blank] = QLatin1Char('T');
    const auto m = iso.match(s);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // The fraction is cut or padded to three digits: "5" means 500 ms and "123456" gives 123 ms.
    const int ms = m.captured(7).isEmpty() ? 0 : m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    // The pattern checks only digit counts, so a month of 13 or an hour of 24 is refused here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QString zone = m.captured(8);
    if (zone.isEmpty())
        return QDateTime(date, time, Qt::UTC);  // store wall clock already
    int offset = 0;
    if (zone != u"Z") {
        // Dropping the colon lets "+05:30", "+0530" and "+05" share one path: "0530" gives 5 *
        // 3600 + 30 * 60 = 19800 seconds.
        const QString digits = zone.mid(1).remove(QLatin1Char(':'));
        offset = digits.left(2).toInt() * 3600 + (digits.size() > 2 ? digits.mid(2).toInt() * 60 : 0);
        if (zone.startsWith(QLatin1Char('-')))
            offset = -offset;
    }
    const QDateTime instant(date, time, Qt::OffsetFromUTC, offset);
    // Moves a real instant onto the store's wall clock while keeping the UTC flag, so it compares
    // directly with bounds that had no zone and with the business time passed as now.
    return instant.toUTC().addSecs(BusinessDateTime::kOffsetSecs);
}

// "8:05" gives 485. The minute needs two digits, and "24:00" is refused, so a result lies between
// 0 and 1439.
std::optional<int> RetailVoucher::minutes(const QString &text)
{
    static const QRegularExpression hm(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
    const auto m = hm.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int h = m.captured(1).toInt();
    const int min = m.captured(2).toInt();
    if (h > 23 || min > 59)
        return std::nullopt;
    return h * 60 + min;
}

// Both ends are inclusive and seconds are ignored, so an end of 17:00 still allows 17:00:59. A
// bound that cannot be read counts as absent here, which is why usableForCustomer refuses such
// text before calling this.
bool RetailVoucher::timeAllowed(const QTime &time) const
{
    const auto start = minutes(timeStart);
    const auto end = minutes(timeEnd);
    const int current = time.hour() * 60 + time.minute();
    if (start && end) {
        if (*start <= *end)
            return *start <= current && current <= *end;
        // From 22:00 to 02:00 is 1320 to 120, so either side is enough: 23:30 (1410) and 01:00
        // (60) pass, 12:00 (720) does not.
        return current >= *start || current <= *end;  // across midnight
    }
    if (start)
        return current >= *start;
    if (end)
        return current <= *end;
    return true;
}

// Neither pattern is anchored at its end, so a trailing year or time is ignored: "31/12" with or
// without a year gives month 12, day 31. Ranges are not checked; a month of 13 simply matches no
// calendar day.
std::optional<RetailVoucher::MonthDay> RetailVoucher::parseBirthday(const QString &text)
{
    static const QRegularExpression yearFirst(QStringLiteral("^\\d{4}-(\\d{1,2})-(\\d{1,2})"));
    static const QRegularExpression dayFirst(QStringLiteral("^(\\d{1,2})[/-](\\d{1,2})"));
    const QString s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    if (const auto m = yearFirst.match(s); m.hasMatch())
        return MonthDay{m.captured(1).toInt(), m.captured(2).toInt()};
    if (const auto m = dayFirst.match(s); m.hasMatch())
        return MonthDay{m.captured(2).toInt(), m.captured(1).toInt()};
    return std::nullopt;
}

// All three lists must accept the sale. Branch and staff ids must match exactly, and an empty id
// fails a list that has entries.
bool RetailVoucher::audienceAllows(const QString &branchId, const QString &staffId, const RetailCustomer *customer) const
{
    if (!branches.isEmpty() && (branchId.isEmpty() || !branches.contains(branchId)))
        return false;
    if (!staffIds.isEmpty() && (staffId.isEmpty() || !staffIds.contains(staffId)))
        return false;
    if (!customerGroups.isEmpty()) {
        // A sale without a customer is treated as having no group, so a group-bound program
        // refuses it.
        const QString group = customer ? customer->group : QString();
        if (group.isEmpty() || !customerGroups.contains(group, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

bool RetailVoucher::usableForCustomer(const RetailCustomer *customer) const
{
    // Reads the clock once and passes it on, so the date and hour checks all judge the same
    // moment.
    return usableForCustomer(customer, BusinessDateTime::now());
}

bool RetailVoucher::usableForCustomer(const RetailCustomer *customer, const QDateTime &now) const
{
    // Both flags are needed because the server may send a "usable" value that differs from
    // "active".
    if (!active || !usable)
        return false;
    // A date or hour that cannot be read runs never rather than always.
    const auto start = parseWindow(startsAt, false);
    const auto end = parseWindow(endsAt, true);
    // parseWindow returns nothing for empty and unreadable text alike; testing the raw text tells
    // an open bound from a broken one.
    if ((!startsAt.trimmed().isEmpty() && !start) || (!endsAt.trimmed().isEmpty() && !end))
        return false;
    if ((!timeStart.trimmed().isEmpty() && !minutes(timeStart)) || (!timeEnd.trimmed().isEmpty() && !minutes(timeEnd)))
        return false;
    // A moment equal to either bound still passes.
    if (start && now < *start)
        return false;
    if (end && now > *end)
        return false;

    // The month, day and weekday lists test the date of now itself. With hours running past
    // midnight, 01:00 is therefore judged by the new day.
    const QDate today = now.date();
    if (!months.isEmpty() && !months.contains(today.month()))
        return false;
    if (!monthDays.isEmpty() && !monthDays.contains(today.day()))
        return false;
    if (!weekdays.isEmpty() && !weekdays.contains(today.dayOfWeek()))
        return false;
    if (!timeAllowed(now.time()))
        return false;

    if (birthdayMode == u"off")
        return true;
    // A missing customer or an unreadable birthday refuses any mode other than "off".
    const auto birthday = parseBirthday(customer ? customer->birthday : QString());
    if (!birthday)
        return false;
    if (birthdayMode == u"month")
        return birthday->month == today.month();
    if (birthdayMode == u"day")
        return birthday->month == today.month() && birthday->day == today.day();
    // An unrecognised mode only requires a readable birthday, without comparing it with today.
    return true;
}
