/*
 * Prices a sale tab and edits the combos in its cart. The constructor sorts out once which
 * vouchers this seller and customer may use, and the lookups for line and order vouchers draw on
 * that list. Totals come from the server's preview while its signature still matches the tab, and
 * otherwise from a local calculation. The combo edits change the caller's lines in place; the
 * lines of one combo are tied together by a shared id that begins with the voucher's id.
 */
#include "retail_pricing.h"

#include "l10n.h"
#include "providers/combo_rules.h"
#include "retail_rules.h"
#include "utils/fmt.h"

#include <algorithm>
#include <cmath>

namespace {

// An override replaces the SKU's price even when it is 0: price 50, override 40 and quantity 3
// make 120.
double pricingGross(const CartLine &line)
{
    const double unit = line.priceOverride ? *line.priceOverride : line.sku.price.toDouble();
    return unit * double(line.qty);
}

// The upper bound is applied first, so the lower one wins if the two ever cross.
double pricingClamp(double value, double low, double high) { return std::max(low, std::min(value, high)); }

// A number of the preview reply; anything else (or missing) counts as 0.
double previewNumber(const Json &preview, const char *key)
{
    const auto it = preview.find(key);
    if (it == preview.end())
        return 0;
    const auto number = JsonNumber::fromJson(*it);
    return number ? number->toDouble() : 0;
}

// Keeps "not set" (null) apart from a text that is set but empty.
Json signatureText(const std::optional<QString> &value)
{
    return value ? Json(sstr(*value)) : Json(nullptr);
}

// One unit is free in each full group of n + 1: with a value of 2 and a quantity of 7, 7 / 3 gives
// 2 free units. Holding n at 1 or more keeps the divisor from reaching 0.
qint64 buyXFreeUnits(const CartLine &line, const RetailVoucher &voucher)
{
    const qint64 n = qint64(pricingClamp(std::round(voucher.value.toDouble()), 1, 1000000));
    return line.qty / (n + 1);
}

} // namespace

RetailPricing::RetailPricing(const QList<RetailVoucher> &vouchers, const QList<StockLot> &lots,
                             std::optional<RetailCustomer> customer, std::optional<QDateTime> now,
                             const RetailSeller &seller)
    : m_all(vouchers), m_lots(lots), m_customer(std::move(customer))
{
    // Points into m_customer, the member, because the parameter has been moved from by now.
    const RetailCustomer *who = m_customer ? &*m_customer : nullptr;
    for (const RetailVoucher &v : m_all) {
        if (!v.audienceAllows(seller.branchId, seller.staffId, who))
            continue;
        // A given time makes the validity test repeatable; without one the voucher makes its own
        // choice of time. Vouchers that fail stay in m_all, where comboVoucherFor() can still find
        // them.
        if (now ? v.usableForCustomer(who, *now) : v.usableForCustomer(who))
            m_usable.append(v);
    }
}

// ---- Totals

RetailTotals RetailPricing::totals(const RetailSaleTab &tab, const std::optional<Json> &preview,
                                   const QString &previewSignature) const
{
    // Any edit that changes the signature drops the preview at once, so the totals never mix an
    // old reply with a new cart.
    if (preview && preview->is_object() && previewSignature == cartSignature(tab))
        return previewTotals(tab, *preview);
    return localTotals(tab);
}

// The steps build on each other and their order matters: combo and line discounts come off first,
// then the order voucher, then the customer's perk, and VAT is taken from what is left.
RetailTotals RetailPricing::localTotals(const RetailSaleTab &tab) const
{
    RetailTotals out;
    for (const CartLine &line : tab.lines)
        out.subtotal += pricingGross(line);

    // 1. Combos, at the SKUs' own prices; a combo whose voucher is gone gives nothing.
    for (const ComboGroup &group : comboGroups(tab.lines)) {
        const auto voucher = comboVoucherFor(group.first);
        if (!voucher)
            continue;
        const double gross = comboGrossPerCombo(group.second).toDouble();
        const double price = comboUnitPrice(*voucher, gross).toDouble();
        // Gross and price are for one combo, so the saving is multiplied by the count: 100 at a
        // combo price of 80, three times, saves 60.
        out.comboDiscount += (gross - price) * double(comboCount(group.second));
    }

    // 2. Line vouchers; only lines without a discount of their own make the order voucher's base.
    double eligibleBase = 0;
    for (const CartLine &line : tab.lines) {
        // Combo lines take no line voucher and stay out of the order voucher's base, so they are
        // not discounted twice.
        if (line.isCombo())
            continue;
        const auto voucher = selectedLineVoucher(line);
        const double amount = voucher ? lineVoucherAmount(line, *voucher) : 0;
        out.lineDiscount += amount;
        // The test is on the amount, not on the choice: a line whose chosen voucher yields nothing
        // still counts towards the base.
        if (amount <= 0)
            eligibleBase += pricingGross(line);
    }

    // 3.
    const double afterLines = std::max(0.0, out.subtotal - out.lineDiscount - out.comboDiscount);

    // 4. The minimum is checked against the whole amount after lines, the discount taken on the base.
    out.orderVoucher = voucherById(tab.orderVoucherId);
    // Two lines, 100 with a line discount of 10 and 50 without one, leave 140 after lines and a
    // base of 50. A minimum of 120 is met, yet the voucher's discount is worked out on 50.
    if (out.orderVoucher && afterLines >= out.orderVoucher->minTotal.toDouble())
        out.orderDiscount = out.orderVoucher->amountFor(eligibleBase, 1);

    // 5.
    const double perkBase = std::max(0.0, eligibleBase - out.orderDiscount);
    out.perkDiscount = tab.customer ? tab.customer->perkAmount(perkBase) : 0;

    // 6.-8.
    out.total = std::max(0.0, afterLines - out.orderDiscount - out.perkDiscount);
    // Reported beside the total and not subtracted from it here.
    out.manualDiscount = tab.manualDiscount;
    out.vatAmount = vatAmount(tab.lines, out.subtotal, out.total);
    return out;
}

// Splits the server's combined figures into the parts localTotals() reports. With a discount of
// 30, a line discount of 20 that includes 12 for combos, and an order discount of 5, the line part
// is 8 and the perk is the remaining 5.
RetailTotals RetailPricing::previewTotals(const RetailSaleTab &tab, const Json &preview) const
{
    RetailTotals out;
    double clientSubtotal = 0;
    for (const CartLine &line : tab.lines)
        clientSubtotal += pricingGross(line);
    const double subtotal = previewNumber(preview, "subtotal");
    // Zero counts as missing, so the tab's own sum stands in.
    out.subtotal = subtotal > 0 ? subtotal : clientSubtotal;

    if (const auto promos = preview.find("appliedSkuPromos"); promos != preview.end() && promos->is_array()) {
        for (const Json &promo : *promos) {
            if (promo.is_object() && promo.value("type", Json()) == "combo")
                out.comboDiscount += previewNumber(promo, "amount");
        }
    }
    const double serverLine = previewNumber(preview, "lineDiscount");  // combos included
    const double discount = previewNumber(preview, "discount");
    out.lineDiscount = std::max(0.0, serverLine - out.comboDiscount);
    out.orderDiscount = previewNumber(preview, "orderDiscount");
    out.perkDiscount = std::max(0.0, discount - serverLine - out.orderDiscount);
    const double total = previewNumber(preview, "total");
    // A total of 0 is also taken as missing and worked out from subtotal and discount, which gives
    // 0 again when the discount covers everything.
    out.total = total > 0 ? total : std::max(0.0, out.subtotal - discount);
    out.manualDiscount = tab.manualDiscount;
    out.orderVoucher = voucherById(tab.orderVoucherId);
    out.vatAmount = vatAmount(tab.lines, out.subtotal, out.total);
    return out;
}

// Prices include VAT, so the tax is extracted from each line's share of the final total: a share
// of 110 at 10% holds 110 - 100 = 10.
double RetailPricing::vatAmount(const QList<CartLine> &lines, double subtotal, double total)
{
    // Also keeps the division by the subtotal below away from zero.
    if (subtotal <= 0 || total <= 0)
        return 0;
    QList<const CartLine *> paid;
    for (const CartLine &line : lines) {
        // Lines that cost nothing are left out, so that the rounding remainder falls to a line
        // with a price.
        if (pricingGross(line) > 0)
            paid.append(&line);
    }
    double given = 0;
    double vat = 0;
    for (qsizetype i = 0; i < paid.size(); ++i) {
        const CartLine &line = *paid[i];
        // The last line takes whatever is left, so the shares add up to the total exactly: three
        // lines of 100 with a total of 200 get 67, 67 and 66.
        const double share =
            i + 1 == paid.size() ? total - given : std::round(pricingGross(line) * total / subtotal);
        given += share;
        const double rate = line.sku.vatRate.toDouble();
        if (rate > 0)
            vat += share - std::round(share / (1 + rate / 100));
    }
    return vat;
}

// Identifies the cart a preview was made for. A field that affects the price has to be included
// here, or totals() would keep using a preview from before that field changed. Line order counts
// too.
QString RetailPricing::cartSignature(const RetailSaleTab &tab)
{
    // JSON keeps every field apart: a ":" or "|" in a note is just a character of that note.
    Json lines = Json::array();
    for (const CartLine &line : tab.lines) {
        Json row = Json::array();
        row.push_back(sstr(line.sku.id));
        // A preview made at another price is not this cart's pricing.
        row.push_back(line.sku.price.toJson());
        row.push_back(std::int64_t(line.qty));
        row.push_back(signatureText(line.lotId));
        row.push_back(signatureText(line.voucherId));
        row.push_back(signatureText(line.comboId));
        row.push_back(line.priceOverride ? Json(*line.priceOverride) : Json(nullptr));
        row.push_back(signatureText(line.note));
        lines.push_back(std::move(row));
    }
    Json all = Json::array();
    all.push_back(std::move(lines));
    all.push_back(signatureText(tab.orderVoucherId));
    all.push_back(tab.customer ? Json(sstr(tab.customer->id)) : Json(nullptr));
    all.push_back(tab.manualDiscount);
    return qstr(all.dump());
}

// ---- Vouchers

QList<RetailVoucher> RetailPricing::comboVouchers() const
{
    QList<RetailVoucher> out;
    for (const RetailVoucher &v : m_usable) {
        if (v.isCombo() && v.comboQty > 0)
            out.append(v);
    }
    return out;
}

// Searches the usable vouchers only, so an order voucher this customer can no longer use gives no
// discount even while the tab still names it.
std::optional<RetailVoucher> RetailPricing::voucherById(const std::optional<QString> &id) const
{
    if (!id || id->isEmpty())
        return std::nullopt;
    for (const RetailVoucher &v : m_usable) {
        if (v.id == *id)
            return v;
    }
    return std::nullopt;
}

// None both when the line names no lot and when its lot is not among those loaded.
std::optional<StockLot> RetailPricing::selectedLot(const CartLine &line) const
{
    if (!line.lotId)
        return std::nullopt;
    for (const StockLot &lot : m_lots) {
        if (lot.id == *line.lotId)
            return lot;
    }
    return std::nullopt;
}

std::optional<QString> RetailPricing::lotNoOf(const CartLine &line) const
{
    const auto lot = selectedLot(line);
    return lot ? std::optional<QString>(lot->lotNo) : std::nullopt;
}

// The line's lot number takes part in the test, so changing the lot can change the candidates.
QList<RetailVoucher> RetailPricing::lineVoucherCandidates(const CartLine &line) const
{
    const auto lotNo = lotNoOf(line);
    QList<RetailVoucher> out;
    for (const RetailVoucher &v : m_usable) {
        if ((v.isSku() || v.isAllSku()) && v.appliesToSku(line.sku.id, lotNo))
            out.append(v);
    }
    return out;
}

// Goes through the candidates instead of trusting the stored id: a voucher that no longer fits the
// line's SKU or lot counts as not chosen.
std::optional<RetailVoucher> RetailPricing::selectedLineVoucher(const CartLine &line) const
{
    if (!line.voucherId || line.voucherId->isEmpty())
        return std::nullopt;
    for (const RetailVoucher &v : lineVoucherCandidates(line)) {
        if (v.id == *line.voucherId)
            return v;
    }
    return std::nullopt;
}

double RetailPricing::lineVoucherAmount(const CartLine &line, const RetailVoucher &voucher) const
{
    const double gross = pricingGross(line);
    if (gross <= 0)
        return 0;
    if (voucher.type == u"buy_x_get_1") {
        // Free units at the SKU's own price, but never more than the line costs.
        const double free = double(buyXFreeUnits(line, voucher)) * line.sku.price.toDouble();
        // At a price of 10 with an override of 3, three units cost 9; one free unit would be worth
        // 10 and is capped at 9.
        return pricingClamp(free, 0, gross);
    }
    // The minimum is compared with this line's own gross, not with the cart.
    if (gross < voucher.minTotal.toDouble())
        return 0;
    return pricingClamp(voucher.amountFor(gross, line.qty), 0, gross);
}

// Empty when no voucher is chosen or the chosen one yields nothing, which linePromoHint() takes as
// the sign to look for a suggestion.
QString RetailPricing::lineAppliedPromoText(const CartLine &line) const
{
    const auto voucher = selectedLineVoucher(line);
    if (!voucher)
        return {};
    const double amount = lineVoucherAmount(line, *voucher);
    if (amount <= 0)
        return {};
    if (voucher->type == u"buy_x_get_1") {
        return t(QStringLiteral("%1: tặng %2 %3"))
            .arg(voucher->displayName(), QString::number(buyXFreeUnits(line, *voucher)), line.sku.unit);
    }
    return t(QStringLiteral("%1: giảm %2")).arg(voucher->displayName(), Fmt::money(amount));
}

QString RetailPricing::linePromoHint(const CartLine &line) const
{
    const QString applied = lineAppliedPromoText(line);
    if (!applied.isEmpty())
        return applied;
    const QList<RetailVoucher> candidates = lineVoucherCandidates(line);
    // Points into the candidates list, which therefore has to stay unchanged until the hint is
    // built.
    const RetailVoucher *best = nullptr;
    double bestAmount = 0;
    for (const RetailVoucher &v : candidates) {
        const double amount = lineVoucherAmount(line, v);
        // Strictly larger: on equal amounts the earlier candidate stays.
        if (amount > bestAmount) {
            best = &v;
            bestAmount = amount;
        }
    }
    const QString hint = t(QStringLiteral("Gợi ý")) + QStringLiteral(": ");
    if (best) {
        if (best->type == u"buy_x_get_1")
            return hint + best->displayName();
        return hint + best->displayName() + u' ' + t(QStringLiteral("giảm")) + u' ' + Fmt::money(bestAmount);
    }
    // Reached when no candidate yields an amount yet. A buy-x voucher is still worth naming, since
    // it gives nothing until the quantity is large enough: with x = 2, one unit earns 0.
    for (const RetailVoucher &v : candidates) {
        if (v.type == u"buy_x_get_1")
            return t(QStringLiteral("Có CTKM")) + QStringLiteral(": ") + v.displayName();
    }
    return {};
}

// Ranks the vouchers by what they take off one unit at the SKU's own price. No lot is known at
// this point, so none is passed.
QString RetailPricing::promoLabelForSku(const Sku &sku) const
{
    QList<std::pair<RetailVoucher, double>> found;
    for (const RetailVoucher &v : m_usable) {
        if (v.appliesToSku(sku.id, std::nullopt))
            found.append({v, v.amountFor(sku.price.toDouble(), 1)});
    }
    if (found.isEmpty())
        return {};
    // Largest amount first; on a tie a voucher of this very SKU before one for all.
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) {
        if (a.second != b.second)
            return a.second > b.second;
        return a.first.isSku() && !b.first.isSku();
    });
    return found.first().first.valueLabel();
}

std::optional<RetailVoucher> RetailPricing::comboVoucherFor(const QString &comboId) const
{
    // The id reads voucher id, '#', sequence number: "V7#3" leads to voucher "V7".
    const QString id = comboId.section(u'#', 0, 0);
    for (const RetailVoucher &v : comboVouchers()) {
        if (v.id == id)
            return v;
    }
    // A combo in the cart keeps its price while its voucher is still loaded.
    for (const RetailVoucher &v : m_all) {
        if (v.id == id)
            return v;
    }
    return std::nullopt;
}

// ---- Combo edits

void RetailPricing::applyCombo(QList<CartLine> &lines, const RetailVoucher &voucher, const ComboPerCombo &perCombo,
                               qint64 count, const std::optional<QString> &existingId, int &comboSeq) const
{
    // Picks of zero or fewer units are dropped; if none remain, or the count is not positive, an
    // existing combo is removed and a new one is never created.
    ComboPerCombo kept;
    for (const auto &entry : perCombo) {
        if (entry.second > 0)
            kept.append(entry);
    }
    if (kept.isEmpty() || count <= 0) {
        if (existingId)
            removeCombo(lines, *existingId);
        return;
    }
    QString comboId;
    if (existingId) {
        comboId = *existingId;
        // The old lines go first because the new ones carry the same id and would be removed with
        // them. An edited combo thus moves to the end of the cart.
        removeCombo(lines, comboId);
    } else {
        // The sequence number keeps two combos of the same voucher apart in one cart.
        comboId = voucher.id + u'#' + QString::number(comboSeq);
        ++comboSeq;
    }
    for (const auto &[sku, per] : kept) {
        CartLine line;
        line.sku = sku;
        // The quantity is units per combo times count: 2 per combo and 3 combos make 6.
        // changeComboCount() relies on this ratio and keeps it.
        line.qty = per * count;
        if (const auto lot = RetailRules::defaultLot(m_lots, sku))
            line.lotId = lot->id;
        line.comboId = comboId;
        line.comboName = voucher.displayName();
        line.comboPer = per;
        lines.append(line);
    }
}

void RetailPricing::removeCombo(QList<CartLine> &lines, const QString &comboId)
{
    lines.removeIf([&](const CartLine &line) { return line.comboId && *line.comboId == comboId; });
}

// Returns the name of the first product that is short, or nothing when the change went through or
// the combo is not in the cart.
std::optional<QString> RetailPricing::changeComboCount(QList<CartLine> &lines, const QString &comboId,
                                                       int step) const
{
    QList<qsizetype> rows;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].comboId && *lines[i].comboId == comboId)
            rows.append(i);
    }
    if (rows.isEmpty())
        return std::nullopt;
    // All rows are checked before any is changed, so a shortage in the last one leaves the combo
    // whole. Counting down needs no stock check.
    if (step > 0) {
        for (qsizetype row : rows) {
            const CartLine &line = lines[row];
            const qint64 wanted = line.qty + line.comboPer * step;
            // Strictly greater, so the last available unit can still be sold.
            if (double(wanted) > RetailRules::availableFor(m_lots, line))
                return line.sku.name;
        }
    }
    for (qsizetype row : rows)
        lines[row].qty += qint64(step) * lines[row].comboPer;
    // The first row speaks for all, since they share one count: from one combo with 2 units per
    // combo, a step of -1 leaves 0 and the combo goes.
    if (lines[rows.first()].qty < 1)
        removeCombo(lines, comboId);
    return std::nullopt;
}

// Gives the picker what applyCombo() needs to rebuild the combo: the voucher, the units per combo
// and the count. None when the combo has no lines or its voucher is not loaded.
std::optional<ComboEdit> RetailPricing::comboEdit(const QList<CartLine> &lines, const QString &comboId) const
{
    QList<CartLine> group;
    for (const CartLine &line : lines) {
        if (line.comboId && *line.comboId == comboId)
            group.append(line);
    }
    if (group.isEmpty())
        return std::nullopt;
    const auto voucher = comboVoucherFor(comboId);
    if (!voucher)
        return std::nullopt;
    ComboEdit edit;
    edit.voucher = *voucher;
    for (const CartLine &line : group)
        edit.initial.append({line.sku, line.comboPer});
    edit.count = comboCount(group);
    return edit;
}
