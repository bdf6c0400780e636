/*
 * Groups, counts and prices the combo lines of a cart. comboGroups() produces the line lists that
 * comboCount() and comboGrossPerCombo() take, and the gross then goes into comboUnitPrice()
 * together with the voucher. Sums and products of whole prices stay whole and turn to double when
 * an operand is not whole.
 */
#include "providers/combo_rules.h"

#include <cmath>

QList<ComboGroup> comboGroups(const QList<CartLine> &lines)
{
    QList<ComboGroup> groups;
    for (const CartLine &line : lines) {
        if (!line.isCombo())
            continue;
        const QString &id = *line.comboId;
        // The linear search over the list keeps the groups in order of first appearance, which a
        // hash keyed by id would lose.
        auto found = std::find_if(groups.begin(), groups.end(), [&](const ComboGroup &g) { return g.first == id; });
        if (found == groups.end())
            groups.append({id, QList<CartLine>{line}});
        else
            found->second.append(line);
    }
    return groups;
}

qint64 comboCount(const QList<CartLine> &group)
{
    if (group.isEmpty() || group.first().comboPer <= 0)
        return 0;
    // Integer division drops an incomplete combo: qty 7 with comboPer 2 gives 3. The other lines
    // are not read, so the lines of a group must agree on this ratio.
    return group.first().qty / group.first().comboPer;
}

namespace {

JsonNumber comboRulesAdd(const JsonNumber &a, const JsonNumber &b)
{
    if (a.isWhole() && b.isWhole())
        return JsonNumber(a.toInt() + b.toInt());
    return JsonNumber(a.toDouble() + b.toDouble());
}

JsonNumber comboRulesTimes(const JsonNumber &a, qint64 n)
{
    if (a.isWhole())
        return JsonNumber(a.toInt() * n);
    return JsonNumber(a.toDouble() * double(n));
}

} // namespace

JsonNumber comboGrossPerCombo(const QList<CartLine> &group)
{
    JsonNumber sum(0);
    for (const CartLine &line : group)
        sum = comboRulesAdd(sum, comboRulesTimes(line.sku.price, line.comboPer));
    return sum;
}

JsonNumber comboUnitPrice(const RetailVoucher &voucher, const JsonNumber &gross)
{
    const JsonNumber &value = voucher.value;
    if (voucher.type == u"fixed")
        return value;
    if (voucher.type == u"amount") {
        // Gross 50000 less 60000 gives -10000, which the next line turns into 0 of the same number
        // type.
        const JsonNumber rest = value.isWhole() && gross.isWhole() ? JsonNumber(gross.toInt() - value.toInt())
                                                                   : JsonNumber(gross.toDouble() - value.toDouble());
        return rest.toDouble() < 0 ? (rest.isWhole() ? JsonNumber(0) : JsonNumber(0.0)) : rest;
    }
    // The value is the percentage taken off: gross 25 with value 10 gives 25 * 90 / 100 = 22.5,
    // stored as 23.
    if (voucher.type == u"pct") {
        // std::round rounds halves away from zero.
        return JsonNumber(qint64(std::round(gross.toDouble() * (100 - value.toDouble()) / 100)));
    }
    return gross;
}

QStringList selectedComboIds(const QList<CartLine> &lines)
{
    QStringList ids;
    for (const CartLine &line : lines) {
        if (!line.isCombo())
            continue;
        // "v7#1" and "v7#2" both give "v7", so two combos of one voucher yield one entry.
        const QString id = line.comboId->section(u'#', 0, 0);
        if (!ids.contains(id))
            ids.append(id);
    }
    return ids;
}

QList<Sku> comboEligibleSkus(const RetailVoucher &voucher, const QList<Sku> &skus)
{
    QList<Sku> out;
    for (const Sku &sku : skus) {
        if (voucher.skus.contains(sku.id) || (!voucher.groups.isEmpty() && voucher.groups.contains(sku.category)))
            out.append(sku);
    }
    return out;
}

QString comboImageUrl(const QString &serverUrl, const QString &image)
{
    if (image.isEmpty())
        return {};
    if (image.startsWith(QLatin1String("http")) || image.startsWith(QLatin1String("data:")))
        return image;
    QString base = serverUrl;
    // One slash is dropped here and one is added below when the image lacks it, so "img/a.png" and
    // "/img/a.png" give the same address.
    if (base.endsWith(u'/'))
        base.chop(1);
    return base + (image.startsWith(u'/') ? QString() : QStringLiteral("/")) + image;
}
