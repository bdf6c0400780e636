/*
 * Turns the server's JSON into the values the kiosk screen shows, and the cart back into JSON for
 * the counter. The functions keep no state and send nothing themselves. skuOfPage and
 * activeCategory both read page numbers through pageNumber, and transferQr builds its image
 * address with absoluteUrl.
 */
#include "catalogue_kiosk_rules.h"

#include "l10n.h"
#include "utils/json_read.h"

namespace CatalogueKioskRules {

namespace {

// A page number as the book writes it; none for anything but a number.
std::optional<qint64> pageNumber(const Json &value)
{
    const std::optional<JsonNumber> n = JsonNumber::fromJson(value);
    if (!n)
        return std::nullopt;
    return n->toInt();
}

} // namespace

std::optional<Sku> skuOfPage(const Json &book, const QHash<QString, Sku> &skus, int page)
{
    const Json &hotspots = at(book, "hotspots");
    if (!hotspots.is_array())
        return std::nullopt;
    // A hotspot that is off, malformed or names an unloaded SKU is passed over rather than ending
    // the search, so a later hotspot on the same page can still supply the product.
    for (const Json &h : hotspots) {
        if (!h.is_object())
            continue;
        const std::optional<qint64> on = pageNumber(at(h, "page"));
        if (!on || *on != page)
            continue;
        const Json &enabled = at(h, "enabled");
        if (enabled.is_boolean() && !enabled.get<bool>())
            continue;
        const auto found = skus.constFind(jsonValueText(at(h, "sku_id")));
        if (found != skus.constEnd())
            return *found;
    }
    return std::nullopt;
}

int activeCategory(const Json &categories, int page)
{
    int active = -1;
    if (!categories.is_array())
        return active;
    // The scan runs to the end and the last match wins, whatever the order: with pages 4, 8 and 1,
    // page 5 gives index 2, although the entry for page 4 is nearer.
    for (std::size_t i = 0; i < categories.size(); ++i) {
        if (pageNumber(at(categories[i], "page")).value_or(0) <= page)
            active = int(i);
    }
    return active;
}

QStringList methods(const Json &config)
{
    const Json &list = at(config, "methods");
    if (!list.is_array())
        return {QStringLiteral("qr"), QStringLiteral("cash")};
    // An array without entries comes back as an empty list; the defaults stand in only for a
    // missing or non-array value.
    QStringList out;
    for (const Json &m : list)
        out << jsonText(m);
    return out;
}

QString methodLabel(const QString &key)
{
    if (key == u"qr")
        return t(QStringLiteral("Chuyển khoản / QR"));
    if (key == u"cash")
        return t(QStringLiteral("Tiền mặt tại quầy"));
    if (key == u"card")
        return t(QStringLiteral("Thẻ tại quầy"));
    return key;
}

Json cartSnapshot(const QList<CartLine> &lines, const std::optional<RetailCustomer> &customer)
{
    Json out = Json::object();
    Json list = Json::array();
    for (const CartLine &l : lines) {
        Json line = Json::object();
        line["sku"] = l.sku.toJson();
        line["qty"] = std::int64_t(l.qty);
        line["lot_id"] = nullptr;
        list.push_back(std::move(line));
    }
    out["lines"] = std::move(list);
    out["customer"] = customer ? customer->toCheckoutCustomer() : Json(nullptr);
    return out;
}

QString absoluteUrl(const QString &server, const QString &path)
{
    if (path.isEmpty() || path.startsWith(QLatin1String("http")))
        return path;
    // One trailing slash is cut and none is added, so the path brings its own: "server/" and
    // "/img/a.png" give "server/img/a.png".
    QString base = server;
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + path;
}

QString clientRequestId(qint64 epochMicroseconds)
{
    return QStringLiteral("cat_") + QString::number(epochMicroseconds);
}

QString failureText(const QString &message)
{
    const QString prefix = QStringLiteral("Exception: ");
    return message.startsWith(prefix) ? message.mid(prefix.size()) : message;
}

TransferQr transferQr(const Json &reply, const QString &server)
{
    TransferQr qr;
    qr.orderId = jsonValueText(at(reply, "order_id"));
    const Json &data = at(reply, "qr");
    // A named empty object, so that map refers to something that lives to the end of the function
    // when "qr" is not an object.
    const Json none = Json::object();
    const Json &map = data.is_object() ? data : none;
    qr.imageUrl = absoluteUrl(server, jsonValueText(at(map, "imageUrl")));
    qr.bankLine = jsonValueText(at(map, "bankName")) + QStringLiteral(" · ")
                  + jsonValueText(firstPresent(map, {"bankAccountMasked", "bankAccount"}));
    qr.holderLine = jsonValueText(at(map, "userBankName"));
    return qr;
}

} // namespace CatalogueKioskRules
