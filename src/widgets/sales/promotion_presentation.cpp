/*
 * Turns promotion data into short multi-line texts for display. A lone value is first wrapped into
 * a list; then each entry goes by its kind, plain text trimmed and kept, an object through
 * promoObjectText(), which builds a heading and adds figure lines below it. The small readers on
 * top turn missing or unreadable fields into "" or 0, and the builder treats those as "leave this
 * line out". Nothing is stored between calls.
 */
#include "promotion_presentation.h"

#include "utils/fmt.h"
#include "utils/json_read.h"

#include <cmath>

namespace {

// A number as it is; otherwise its trimmed text parsed as a number; 0 when missing or unreadable.
double promoNumber(const Json &value)
{
    if (const auto n = JsonNumber::fromJson(value))
        return n->toDouble();
    if (value.is_null())
        return 0;
    // 0 doubles as "no figure": the figure lines below need values above 0, so an unreadable
    // number drops its line and does not fail the whole text.
    return parseNumberText(jsonText(value).trimmed()).value_or(JsonNumber(0)).toDouble();
}

QString promoText(const Json &object, std::initializer_list<const char *> keys)
{
    // The order of the keys is their precedence, so callers put the preferred name first.
    const Json &v = firstPresent(object, keys);
    return v.is_null() ? QString() : jsonText(v).trimmed();
}

double promoValue(const Json &object, std::initializer_list<const char *> keys)
{
    return promoNumber(firstPresent(object, keys));
}

// Halves away from zero.
QString promoWhole(double value) { return QString::number(qint64(std::llround(value))); }

QString promoObjectText(const Json &promo)
{
    const QString name = promoText(promo, {"name", "display_name"});
    const QString code = promoText(promo, {"code"});
    const QString type = promoText(promo, {"type"}).toLower();
    const double amount = promoValue(promo, {"amount", "discount_amount"});
    const double percent = promoValue(promo, {"percent", "discount_percent"});
    const double freeUnits = promoValue(promo, {"free_units"});
    const QString freeProduct = promoText(promo, {"free_product_name"});
    const double buyQty = promoValue(promo, {"buy_qty", "buy_x"});
    const double comboQty = promoValue(promo, {"combo_qty", "quantity"});
    const double comboPrice = promoValue(promo, {"combo_price", "value"});

    QString heading;
    if (type == u"combo") {
        heading = name.isEmpty() ? QStringLiteral("Combo") : QStringLiteral("Combo: ") + name;
    } else if (type == u"voucher") {
        if (!code.isEmpty())
            heading = QStringLiteral("Voucher ") + code;
        else
            heading = name.isEmpty() ? QStringLiteral("Voucher") : name;
    } else if (type == u"buy_x_get_y") {
        heading = name.isEmpty() ? QStringLiteral("Mua hàng tặng quà") : name;
    } else if (type == u"gift") {
        heading = name.isEmpty() ? QStringLiteral("Quà tặng") : name;
    } else if (!name.isEmpty()) {
        heading = QStringLiteral("Khuyến mãi: ") + name;
    } else {
        heading = code.isEmpty() ? QStringLiteral("Khuyến mãi") : QStringLiteral("Mã: ") + code;
    }

    QStringList lines{heading};
    // At most one of these lines appears. A buy_x_get_y with buy_qty 2 and free_units 1 gives "Mua
    // 2 tặng 1"; without buy_qty it falls through to the "Tặng: " line, as does a combo that lacks
    // a figure but has free units.
    if (type == u"combo" && comboQty > 0 && comboPrice > 0)
        lines.append(promoWhole(comboQty) + QStringLiteral(" sản phẩm – ") + Fmt::money(comboPrice));
    else if (type == u"buy_x_get_y" && buyQty > 0 && freeUnits > 0)
        lines.append(QStringLiteral("Mua ") + promoWhole(buyQty) + QStringLiteral(" tặng ") + promoWhole(freeUnits));
    else if (freeUnits > 0)
        lines.append(QStringLiteral("Tặng: ") + (freeProduct.isEmpty() ? QStringLiteral("Sản phẩm") : freeProduct)
                     + QStringLiteral(" × ") + promoWhole(freeUnits));

    // A percentage hides the amount: percent 10 with amount 5000 gives only "Giảm 10%".
    if (percent > 0)
        lines.append(QStringLiteral("Giảm ") + promoWhole(percent) + u'%');
    else if (amount > 0)
        lines.append(QStringLiteral("Giảm: ") + Fmt::money(amount));

    // The code is shown once. A voucher with a code has it in its heading, and an untyped,
    // nameless promotion with code ABC already has "Mã: ABC" as its heading.
    const QString codeLine = QStringLiteral("Mã: ") + code;
    if (!code.isEmpty() && type != u"voucher" && heading != codeLine)
        lines.append(codeLine);
    return lines.join(u'\n');
}

} // namespace

QStringList promotionPresentation(const Json &promotion, double discount)
{
    // A null promotion becomes one null entry, which neither branch below takes, so it ends at the
    // discount fallback.
    Json entries = Json::array();
    if (promotion.is_array())
        entries = promotion;
    else
        entries.push_back(promotion);

    QStringList out;
    for (const Json &entry : entries) {
        if (entry.is_string()) {
            // Text that starts like a JSON object or list is skipped rather than shown raw to the
            // user.
            const QString text = qstr(entry.get<std::string>()).trimmed();
            if (text.isEmpty() || text.startsWith(u'{') || text.startsWith(u'['))
                continue;
            out.append(text);
        } else if (entry.is_object()) {
            out.append(promoObjectText(entry));
        }
    }
    if (out.isEmpty() && discount > 0)
        out.append(QStringLiteral("Khuyến mãi\nGiảm: ") + Fmt::money(discount));
    return out;
}

QStringList PromotionTexts::of(const QVariant &promotion, double discount)
{
    return promotionPresentation(fromVariant(promotion), discount);
}
