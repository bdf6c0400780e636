/*
 * Turns the customer display's content and advertisement list into JSON and back, so that one
 * process can write with toJson and another read with fromJson. Both directions must use the same
 * key names. Reading goes through the CustomerDisplayRead helpers, which put a default in place of
 * a missing or unusable value, while content or a line that is not an object throws before
 * anything is returned.
 */
#include "models/customer_display_models.h"

#include "l10n.h"
#include "utils/json_read.h"

#include <cmath>
#include <limits>

QString customerDisplayModeName(CustomerDisplayMode mode)
{
    // There is no default label, so compilers can warn when a new mode is not handled. Idle leaves
    // the switch and shares the final return.
    switch (mode) {
    case CustomerDisplayMode::Order:
        return QStringLiteral("order");
    case CustomerDisplayMode::Payment:
        return QStringLiteral("payment");
    case CustomerDisplayMode::Idle:
        break;
    }
    return QStringLiteral("idle");
}

namespace CustomerDisplayRead {

QString text(const Json &object, const char *key, const QString &fallback)
{
    const Json &value = at(object, key);
    // Only null takes the fallback; an empty text stays empty.
    return value.is_null() ? fallback : jsonText(value);
}

double amount(const Json &object, const char *key)
{
    const Json &value = at(object, key);
    if (value.is_null())
        return 0;
    double v = 0;
    // Numbers are taken directly, anything else by way of its text: "15000" gives 15000 and "abc"
    // gives 0.
    if (const auto n = JsonNumber::fromJson(value))
        v = n->toDouble();
    else
        v = parseNumberText(jsonText(value)).value_or(JsonNumber(0)).toDouble();
    // An amount nobody can pay is shown as nothing rather than as a huge or broken number.
    return std::isfinite(v) ? v : 0;
}

int whole(const Json &object, const char *key, int fallback)
{
    const Json &value = at(object, key);
    // Stricter than amount(): a text such as "3" is not parsed and gives the fallback.
    if (!value.is_number())
        return fallback;
    const double v = std::trunc(value.get<double>());
    if (!std::isfinite(v))
        return fallback;
    // Clamped before the cast, since converting a double outside the range of int is undefined.
    // 2.9 gives 2, and 3000000000 gives 2147483647.
    return int(std::clamp(v, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

} // namespace CustomerDisplayRead

namespace R = CustomerDisplayRead;

CustomerLine CustomerLine::fromJson(const Json &json)
{
    CustomerLine line;
    line.name = R::text(json, "name");
    line.options = R::text(json, "options");
    line.promoText = R::text(json, "promoText");
    line.qty = R::whole(json, "qty", 1);
    line.unitPrice = R::amount(json, "unitPrice");
    // Taken as sent, not worked out from qty and unitPrice.
    line.lineTotal = R::amount(json, "lineTotal");
    return line;
}

Json CustomerLine::toJson() const
{
    Json out = Json::object();
    out["name"] = sstr(name);
    out["options"] = sstr(options);
    out["promoText"] = sstr(promoText);
    out["qty"] = qty;
    out["unitPrice"] = unitPrice;
    out["lineTotal"] = lineTotal;
    return out;
}

CustomerDisplayData CustomerDisplayData::fromJson(const Json &json)
{
    if (!json.is_object())
        throw CustomerDisplayReadError("customer display content is not an object");
    CustomerDisplayData data;
    const QString mode = R::text(json, "mode");
    // Compares with the names toJson writes, so the two directions cannot drift apart. An unknown
    // text matches none and leaves the default, Idle.
    for (const auto m : {CustomerDisplayMode::Idle, CustomerDisplayMode::Order, CustomerDisplayMode::Payment}) {
        if (mode == customerDisplayModeName(m))
            data.mode = m;
    }
    data.storeName = R::text(json, "storeName", kStoreName);
    // Anything but an array leaves the content without lines and is no error.
    if (const Json &items = at(json, "items"); items.is_array()) {
        for (const Json &item : items) {
            if (!item.is_object())
                throw CustomerDisplayReadError("a line of the customer display is not an object");
            data.items.append(CustomerLine::fromJson(item));
        }
    }
    data.subtotal = R::amount(json, "subtotal");
    data.discount = R::amount(json, "discount");
    data.tax = R::amount(json, "tax");
    data.total = R::amount(json, "total");
    data.paidBefore = R::amount(json, "paidBefore");
    // A label that was sent is kept as it is. Only the built-in one is translated, into the
    // language current at the time of reading.
    data.discountLabel = present(json, "discountLabel") ? R::text(json, "discountLabel") : t(kDiscountLabel);
    data.paymentMethod = R::text(json, "paymentMethod");
    data.qrData = R::text(json, "qrData");
    data.qrImageUrl = R::text(json, "qrImageUrl");
    const Json &paid = at(json, "paid");
    // Only a JSON true counts as paid; 1 or "true" does not.
    data.paid = paid.is_boolean() && paid.get<bool>();
    return data;
}

Json CustomerDisplayData::toJson() const
{
    Json out = Json::object();
    out["mode"] = sstr(customerDisplayModeName(mode));
    out["storeName"] = sstr(storeName);
    Json lines = Json::array();
    for (const CustomerLine &line : items)
        lines.push_back(line.toJson());
    out["items"] = std::move(lines);
    out["subtotal"] = subtotal;
    out["discount"] = discount;
    out["tax"] = tax;
    out["total"] = total;
    // Written only when it says something; amount() reads the absent key back as 0, so the round
    // trip gives an equal value.
    if (paidBefore != 0)
        out["paidBefore"] = paidBefore;
    out["discountLabel"] = sstr(discountLabel);
    out["paymentMethod"] = sstr(paymentMethod);
    out["qrData"] = sstr(qrData);
    out["qrImageUrl"] = sstr(qrImageUrl);
    out["paid"] = paid;
    return out;
}

CustomerAdConfig CustomerAdConfig::fromJson(const Json &json)
{
    CustomerAdConfig config;
    if (const Json &images = at(json, "images"); images.is_array()) {
        // Entries that are not texts are kept in their text form, not skipped.
        for (const Json &image : images)
            config.images.append(jsonText(image));
    }
    // The default replaces only what is not a finite number; a 0 that was sent stays 0.
    config.secondsPerImage = R::whole(json, "secondsPerImage", kDefaultSecondsPerImage);
    return config;
}

Json CustomerAdConfig::toJson() const
{
    Json out = Json::object();
    Json list = Json::array();
    for (const QString &image : images)
        list.push_back(sstr(image));
    out["images"] = std::move(list);
    out["secondsPerImage"] = secondsPerImage;
    return out;
}
