/*
 * Converts sale tabs to the JSON carts that tills share, and back. On the way out, snapshot builds
 * the cart from lineJson, offlineCopy wraps snapshots with slot, device and version, and
 * previewBody makes a slimmer request for pricing. On the way in, readRecord parses a reply
 * leniently into a CartRecord, which applyRecord then writes over a tab. When two tills changed
 * the same cart, mergeOnto replays this till's changes since the common base onto the server's
 * copy, working on raw JSON in the shape snapshot writes. The functions hold no state between
 * calls, so callers own the tabs, bases and versions.
 */
#include "retail_cart_codec.h"

#include "providers/combo_rules.h"
#include "services/save_guard.h"

#include <cmath>

namespace {

// A whole number from a number (truncated) or a whole-number text; `fallback` for anything else.
std::optional<qint64> cartCodecInt(const Json &value)
{
    if (value.is_number_integer())
        return qint64(value.get<std::int64_t>());
    // Reached by fractional numbers, since integers returned above; the cast drops the fraction,
    // so 2.9 gives 2.
    if (value.is_number())
        return qint64(value.get<double>());
    if (value.is_string())
        return parseWholeText(qstr(value.get<std::string>()));
    return std::nullopt;
}

// Text; missing, null or empty gives none.
std::optional<QString> cartCodecId(const Json &value)
{
    const QString text = retailS(value);
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Text or none (missing or null); an empty text stays a text.
std::optional<QString> cartCodecOptText(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    return retailS(value);
}

Json cartCodecOptJson(const std::optional<QString> &value) { return value ? Json(sstr(*value)) : Json(nullptr); }

// Strict on purpose of type: the number 1 or the text "true" counts as false.
bool cartCodecIsTrue(const Json &value) { return value.is_boolean() && value.get<bool>(); }

} // namespace

namespace RetailCartCodec {

// A missing lot or voucher is written as null, while a missing price or note leaves its key out;
// readLine takes both forms as none. The combo keys go together, and dereferencing comboId relies
// on isCombo() being true only when it is set.
Json lineJson(const CartLine &l)
{
    Json line = Json::object();
    line["sku"] = l.sku.toJson();
    line["qty"] = std::int64_t(l.qty);
    line["lot_id"] = cartCodecOptJson(l.lotId);
    line["voucher_id"] = cartCodecOptJson(l.voucherId);
    if (l.isCombo()) {
        line["combo_id"] = sstr(*l.comboId);
        line["combo_name"] = cartCodecOptJson(l.comboName);
        line["combo_per"] = std::int64_t(l.comboPer);
    }
    // Sent as a whole number, halves rounded away from zero: 12500.5 goes out as 12501.
    if (l.priceOverride)
        line["price_override"] = std::int64_t(std::llround(*l.priceOverride));
    if (l.note)
        line["note"] = sstr(*l.note);
    return line;
}

// Holds the cart's content without slot, device or version, which offlineCopy adds itself.
// mergeOnto compares snapshots key by key, so a key added here also takes part in the merge.
Json snapshot(const RetailSaleTab &tab)
{
    Json lines = Json::array();
    for (const CartLine &l : tab.lines)
        lines.push_back(lineJson(l));
    Json out = Json::object();
    out["lines"] = std::move(lines);
    out["customer"] = tab.customer ? tab.customer->toCheckoutCustomer() : Json(nullptr);
    out["order_voucher_id"] = cartCodecOptJson(tab.orderVoucherId);
    out["manual_discount"] = std::int64_t(std::llround(tab.manualDiscount));
    out["note"] = sstr(tab.note);
    out["origin"] = sstr(tab.origin);
    out["device_name"] = sstr(tab.deviceName);
    // Written as false whatever the tab's payRequested says, so saving a cart never passes on a
    // payment request; pay_method is still carried.
    out["pay_requested"] = false;
    out["pay_method"] = sstr(tab.payMethod);
    return out;
}

// Rejects an entry without an object under "sku"; other missing or unreadable fields fall back to
// a default or to none.
std::optional<CartLine> readLine(const Json &entry)
{
    if (!entry.is_object())
        return std::nullopt;
    const Json &sku = at(entry, "sku");
    if (!sku.is_object())
        return std::nullopt;
    CartLine line;
    line.sku = Sku::fromJson(sku);
    // An unreadable quantity counts as one unit, the same default mergeLineQty uses. Zero and
    // negative values are kept as they came.
    line.qty = cartCodecInt(at(entry, "qty")).value_or(1);
    line.lotId = cartCodecId(at(entry, "lot_id"));
    line.voucherId = cartCodecId(at(entry, "voucher_id"));
    line.comboId = cartCodecId(at(entry, "combo_id"));
    line.comboName = cartCodecOptText(at(entry, "combo_name"));
    line.comboPer = cartCodecInt(at(entry, "combo_per")).value_or(0);
    // As received: a price set on another till is not rounded again here.
    const Json &price = at(entry, "price_override");
    if (price.is_number())
        line.priceOverride = price.get<double>();
    else if (price.is_string()) {
        // Text that does not parse leaves the line without an override, rather than with a price
        // of 0.
        if (const auto parsed = parseNumberText(qstr(price.get<std::string>())))
            line.priceOverride = parsed->toDouble();
    }
    line.note = cartCodecOptText(at(entry, "note"));
    return line;
}

// 0 stands for a missing or unreadable slot.
qint64 readSlot(const Json &record) { return cartCodecInt(at(record, "slot")).value_or(0); }

QStringList readActiveDevices(const Json &value)
{
    QStringList out;
    if (!value.is_array())
        return out;
    for (const Json &entry : value) {
        if (!entry.is_object())
            continue;
        const QString device = retailS(at(entry, "device"));
        if (!device.isEmpty())
            out << device;
    }
    return out;
}

// Anything but an object yields a default CartRecord. Bad lines are skipped one at a time, so a
// single broken entry does not lose the rest of the cart.
CartRecord readRecord(const Json &record)
{
    CartRecord r;
    if (!record.is_object())
        return r;
    r.slot = readSlot(record);
    r.device = retailS(at(record, "device"));
    r.cleared = cartCodecIsTrue(at(record, "cleared"));
    const Json &lines = at(record, "lines");
    if (lines.is_array()) {
        for (const Json &entry : lines) {
            if (auto line = readLine(entry))
                r.lines.append(std::move(*line));
        }
    }
    const Json &customer = at(record, "customer");
    if (customer.is_object())
        r.customer = RetailCustomer::fromJson(customer);
    r.orderVoucherId = cartCodecId(at(record, "order_voucher_id"));
    r.manualDiscount = retailN(at(record, "manual_discount")).toDouble();
    r.note = retailS(at(record, "note"));
    // Without an origin in the record, the default of CartRecord stays; reading it unconditionally
    // would overwrite that default.
    if (present(record, "origin"))
        r.origin = retailS(at(record, "origin"));
    r.deviceName = retailS(at(record, "device_name"));
    r.payRequested = cartCodecIsTrue(at(record, "pay_requested"));
    r.payMethod = retailS(at(record, "pay_method"));
    // Stays optional so that applyRecord can tell "no version given" from a real number.
    r.version = cartCodecInt(at(record, "version"));
    r.activeDevices = readActiveDevices(at(record, "active_devices"));
    return r;
}

Presence readPresence(const Json &reply)
{
    Presence p;
    if (!reply.is_object())
        return p;
    p.slot = readSlot(reply);
    p.activeDevices = readActiveDevices(at(reply, "active_devices"));
    return p;
}

// Replaces the tab's cart outright, so local edits still to be saved have to be merged before this
// call. The record's slot, device and cleared flag are not looked at here; acting on them is up to
// the caller.
void applyRecord(RetailSaleTab &tab, const CartRecord &record)
{
    tab.lines = record.lines;
    tab.customer = record.customer;
    tab.orderVoucherId = record.orderVoucherId;
    tab.manualDiscount = record.manualDiscount;
    tab.note = record.note;
    tab.origin = record.origin;
    tab.deviceName = record.deviceName;
    tab.payRequested = record.payRequested;
    tab.payMethod = record.payMethod;
    // A record without a version must not reset the one the tab already holds.
    if (record.version)
        tab.version = *record.version;
    tab.activeDevices = record.activeDevices;
}

// Empties the cart but leaves slot, version, activeDevices and returnOfOrderId as they were, so
// the tab keeps its place and its last known version.
void clearTab(RetailSaleTab &tab)
{
    tab.lines.clear();
    tab.customer.reset();
    tab.orderVoucherId.reset();
    tab.manualDiscount = 0;
    tab.note.clear();
    tab.origin = QStringLiteral("staff");
    tab.deviceName.clear();
    tab.payRequested = false;
    tab.payMethod.clear();
}

bool worthKeeping(const RetailSaleTab &tab)
{
    // A return tab stays on the till that opened it.
    if (tab.returnOfOrderId)
        return false;
    // A note or a manual discount alone does not make a tab worth keeping.
    return !tab.lines.isEmpty() || tab.customer.has_value() || tab.orderVoucherId.has_value();
}

Json offlineCopy(const QList<RetailSaleTab> &tabs, const QString &deviceId, const OfflineState &pending)
{
    Json out = Json::array();
    for (const RetailSaleTab &tab : tabs) {
        if (!worthKeeping(tab))
            continue;
        Json entry = Json::object();
        entry["slot"] = std::int64_t(tab.slot);
        entry["device"] = sstr(deviceId);
        // Needs a name of its own: items() refers to the object it is called on, and a temporary
        // snapshot could be gone before the loop reads it.
        const Json snap = snapshot(tab);
        for (const auto &[key, value] : snap.items())
            entry[key] = value;
        entry["version"] = std::int64_t(tab.version);
        if (pending.unsaved.contains(tab.slot)) {
            entry["unsaved"] = true;
            // The base is the state the local edits started from, as mergeOnto expects. With none
            // recorded, a blank tab's snapshot stands in, so every local line counts as added by
            // this till.
            entry["base"] = pending.bases.value(tab.slot, snapshot(RetailSaleTab(tab.slot)));
        }
        out.push_back(std::move(entry));
    }
    return out;
}

// One key per branch, so copies of different branches do not overwrite each other. Changing the
// prefix would leave copies already stored under the old one unread.
QString offlineKey(const QString &branchId) { return QStringLiteral("retail_offline_carts_v1_") + branchId; }

// Sends SKU ids instead of whole SKUs, and leaves out the tab's manual discount and note.
Json previewBody(const RetailSaleTab &tab)
{
    Json items = Json::array();
    for (const CartLine &l : tab.lines) {
        Json item = Json::object();
        item["sku_id"] = sstr(l.sku.id);
        item["qty"] = std::int64_t(l.qty);
        item["lot_id"] = cartCodecOptJson(l.lotId);
        item["voucher_id"] = cartCodecOptJson(l.voucherId);
        if (l.priceOverride)
            item["price_override"] = std::int64_t(std::llround(*l.priceOverride));
        if (l.note)
            item["note"] = sstr(*l.note);
        // Which lines form each combo, so that the server does not pair loose units instead.
        if (l.isCombo()) {
            item["combo_id"] = sstr(*l.comboId);
            item["combo_per"] = std::int64_t(l.comboPer);
        }
        items.push_back(std::move(item));
    }
    Json combos = Json::array();
    for (const QString &id : selectedComboIds(tab.lines))
        combos.push_back(sstr(id));
    Json body = Json::object();
    body["items"] = std::move(items);
    body["order_voucher_id"] = cartCodecOptJson(tab.orderVoucherId);
    body["customer"] = tab.customer ? tab.customer->toCheckoutCustomer() : Json(nullptr);
    body["selected_combos"] = std::move(combos);
    return body;
}

namespace {

// A line's identity across tills, and its content without the quantity.
QString mergeLineKey(const Json &line)
{
    // Price, note and voucher are not part of the key, so changing them edits a line instead of
    // replacing it. SKU "A" in lot "L" without a combo gives "A|L|".
    const Json &sku = at(line, "sku");
    return retailS(at(sku, "id")) + u'|' + retailS(at(line, "lot_id")) + u'|' + retailS(at(line, "combo_id"));
}

Json mergeLineRest(Json line)
{
    if (line.is_object())
        line.erase("qty");
    return line;
}

// An absent line counts as 0, which lets additions and removals go through the same sum as
// quantity changes.
qint64 mergeLineQty(const Json &line) { return line.is_null() ? 0 : cartCodecInt(at(line, "qty")).value_or(1); }

// key -> line; a second line of the same key gets "#2" (two lines of one SKU at different prices).
std::vector<std::pair<QString, Json>> mergeLines(const Json &snap)
{
    std::vector<std::pair<QString, Json>> out;
    QHash<QString, int> seen;
    const Json &lines = at(snap, "lines");
    if (!lines.is_array())
        return out;
    for (const Json &line : lines) {
        if (!line.is_object())
            continue;
        const QString key = mergeLineKey(line);
        // Counts per key in array order, so lines sharing a key are paired between snapshots by
        // their position among themselves.
        const int n = ++seen[key];
        out.emplace_back(n == 1 ? key : key + u'#' + QString::number(n), line);
    }
    return out;
}

const Json &mergeFind(const std::vector<std::pair<QString, Json>> &lines, const QString &key)
{
    // Static because the function returns a reference, which has to outlive the call when nothing
    // is found.
    static const Json none;
    for (const auto &[k, line] : lines) {
        if (k == key)
            return line;
    }
    return none;
}

Json mergeWithoutLines(Json snap)
{
    if (!snap.is_object())
        return Json::object();
    snap.erase("lines");
    return snap;
}

} // namespace

// Three-way merge: base is what both sides started from. Fields outside "lines" go through
// SaveMerge, while lines are matched by key and their quantities added up, so units added on two
// tills both count.
Json mergeOnto(const Json &base, const Json &local, const Json &server)
{
    const SaveMerge::Changes changes = SaveMerge::diff(mergeWithoutLines(base), mergeWithoutLines(local));
    Json out = SaveMerge::apply(mergeWithoutLines(server), changes);
    const auto baseLines = mergeLines(base);
    const auto localLines = mergeLines(local);
    const auto serverLines = mergeLines(server);
    // The line as it ends: the server's, moved by this till's change of quantity and of fields.
    const auto merged = [&](const QString &key, const Json &serverLine) -> Json {
        const Json &b = mergeFind(baseLines, key);
        const Json &l = mergeFind(localLines, key);
        // With base 2, local 5 and server 3 the result is 3 + 5 - 2 = 6. If this till removed the
        // line, 3 + 0 - 2 leaves the 1 unit added elsewhere.
        const qint64 qty = mergeLineQty(serverLine) + mergeLineQty(l) - mergeLineQty(b);
        if (qty <= 0)
            return nullptr;
        // Quantity is left out of this comparison. A change to any other field makes this till's
        // whole line win; otherwise the server's fields stay.
        const bool ownFields = !l.is_null() && (b.is_null() || mergeLineRest(l) != mergeLineRest(b));
        Json line = ownFields || serverLine.is_null() ? l : serverLine;
        line["qty"] = std::int64_t(qty);
        return line;
    };
    Json lines = Json::array();
    for (const auto &[key, line] : serverLines) {
        Json kept = merged(key, line);
        if (!kept.is_null())
            lines.push_back(std::move(kept));
    }
    // Lines the server lacks, appended after its own. One removed there and untouched here drops
    // out (0 + 2 - 2 = 0); raised here from 2 to 3, it returns with 1 unit.
    for (const auto &[key, line] : localLines) {
        if (!mergeFind(serverLines, key).is_null())
            continue;
        Json added = merged(key, nullptr);
        if (!added.is_null())
            lines.push_back(std::move(added));
    }
    Json result = Json::object();
    result["lines"] = std::move(lines);
    for (const auto &[key, value] : out.items())
        result[key] = value;
    return result;
}

// Either sign is enough: the status alone, or the code under a different status.
bool isVersionConflict(int httpStatus, const QString &code) { return httpStatus == 409 || code == kVersionConflictCode; }

} // namespace RetailCartCodec
