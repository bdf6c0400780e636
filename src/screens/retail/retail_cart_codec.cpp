#include "retail_cart_codec.h"

#include "providers/combo_rules.h"

#include <cmath>

namespace {

// A whole number from a number (truncated) or a whole-number text; `fallback` for anything else.
std::optional<qint64> cartCodecInt(const Json &value)
{
    if (value.is_number_integer())
        return qint64(value.get<std::int64_t>());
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

bool cartCodecIsTrue(const Json &value) { return value.is_boolean() && value.get<bool>(); }

} // namespace

namespace RetailCartCodec {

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
    if (l.priceOverride)
        line["price_override"] = std::int64_t(std::llround(*l.priceOverride));
    if (l.note)
        line["note"] = sstr(*l.note);
    return line;
}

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
    out["pay_requested"] = false;
    out["pay_method"] = sstr(tab.payMethod);
    return out;
}

std::optional<CartLine> readLine(const Json &entry)
{
    if (!entry.is_object())
        return std::nullopt;
    const Json &sku = at(entry, "sku");
    if (!sku.is_object())
        return std::nullopt;
    CartLine line;
    line.sku = Sku::fromJson(sku);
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
        if (const auto parsed = parseNumberText(qstr(price.get<std::string>())))
            line.priceOverride = parsed->toDouble();
    }
    line.note = cartCodecOptText(at(entry, "note"));
    return line;
}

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
    if (present(record, "origin"))
        r.origin = retailS(at(record, "origin"));
    r.deviceName = retailS(at(record, "device_name"));
    r.payRequested = cartCodecIsTrue(at(record, "pay_requested"));
    r.payMethod = retailS(at(record, "pay_method"));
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
    if (record.version)
        tab.version = *record.version;
    tab.activeDevices = record.activeDevices;
}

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
    return !tab.lines.isEmpty() || tab.customer.has_value() || tab.orderVoucherId.has_value();
}

Json offlineCopy(const QList<RetailSaleTab> &tabs, const QString &deviceId)
{
    Json out = Json::array();
    for (const RetailSaleTab &tab : tabs) {
        if (!worthKeeping(tab))
            continue;
        Json entry = Json::object();
        entry["slot"] = std::int64_t(tab.slot);
        entry["device"] = sstr(deviceId);
        const Json snap = snapshot(tab);
        for (const auto &[key, value] : snap.items())
            entry[key] = value;
        out.push_back(std::move(entry));
    }
    return out;
}

QString offlineKey(const QString &branchId) { return QStringLiteral("retail_offline_carts_v1_") + branchId; }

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

bool isVersionConflict(int httpStatus, const QString &code) { return httpStatus == 409 || code == kVersionConflictCode; }

} // namespace RetailCartCodec
