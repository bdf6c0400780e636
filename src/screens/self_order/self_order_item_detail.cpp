/*
 * Holds what a guest has picked for one dish and works out prices, hints and the cart line from it
 * on demand. open() copies the item and resets the choices, the toggles change m_options and
 * m_addons by key, and the totals, missingGroup() and line() walk the item's own groups and
 * add-ons and ask which keys are chosen. A key that the item does not hold therefore adds no price
 * and no modifier. Without an open item the totals are zero and line() falls back to a default
 * item, so a caller checks isOpen() before taking the line.
 */
#include "self_order_item_detail.h"

#include "l10n.h"

// The cases narrow down in turn, and the later ones rely on the earlier ones having failed. Min 0
// with max 2 reaches the third and gives "(tùy chọn, tối đa 2)"; min 2 with max 0 falls to the
// last, since a max below 1 means no upper limit.
QString SelfOrderItemDetail::groupHint(const SoOptionGroup &g)
{
    if (g.min == 1 && g.max == 1)
        return t(QStringLiteral("(bắt buộc chọn 1)"));
    if (g.min < 1 && g.max < 1)
        return t(QStringLiteral("(tùy chọn)"));
    if (g.min < 1)
        return u'(' + t(QStringLiteral("tùy chọn, tối đa")) + u' ' + QString::number(g.max) + u')';
    if (g.max >= 1)
        return u'(' + t(QStringLiteral("chọn tối thiểu")) + u' ' + QString::number(g.min) + QStringLiteral(", ")
            + t(QStringLiteral("tối đa")) + u' ' + QString::number(g.max) + u')';
    return u'(' + t(QStringLiteral("chọn tối thiểu")) + u' ' + QString::number(g.min) + u')';
}

QString SelfOrderItemDetail::joinList(const Json &list)
{
    if (!list.is_array())
        return {};
    QStringList parts;
    for (const Json &entry : list) {
        QString text;
        if (entry.is_object()) {
            // A null "name" counts as absent and lets "label" in, but a blank one does not: the
            // entry is then dropped.
            const auto name = entry.find("name");
            const auto label = entry.find("label");
            if (name != entry.end() && !name->is_null())
                text = soText(*name);
            else if (label != entry.end() && !label->is_null())
                text = soText(*label);
        } else {
            text = soText(entry);
        }
        text = text.trimmed();
        if (!text.isEmpty())
            parts.append(text);
    }
    return parts.join(QStringLiteral(", "));
}

QString SelfOrderItemDetail::itemCode(const SoMenuItem &item)
{
    for (const auto &value : {item.code, item.barcode}) {
        if (value && !value->trimmed().isEmpty())
            return value->trimmed();
    }
    return {};
}

QString SelfOrderItemDetail::imageUrl(const QString &server, const std::optional<QString> &image)
{
    if (!image || image->isEmpty())
        return {};
    if (image->startsWith(QLatin1String("http")) || image->startsWith(QLatin1String("data:")))
        return *image;
    // One slash joins the two parts: a server ending in "/" gives the same address for "/a.png"
    // and "a.png".
    QString base = server;
    if (base.endsWith(u'/'))
        base.chop(1);
    return image->startsWith(u'/') ? base + *image : base + u'/' + *image;
}

QString SelfOrderItemDetail::emojiOf(const SoMenuItem &item)
{
    if (item.emoji && !item.emoji->isEmpty())
        return *item.emoji;
    // U+FE0F after the plate asks for the emoji form instead of the text form.
    return QStringLiteral("\U0001F37D\uFE0F");
}

void SelfOrderItemDetail::open(const SoMenuItem &item)
{
    m_item = item;
    m_options.clear();
    m_addons.clear();
    m_qty = 1;
    // The preselected option already meets a single-choice group's minimum, so missingGroup() does
    // not stop on it. Groups with other limits start empty.
    for (const SoOptionGroup &g : item.optionGroups) {
        if (singleChoice(g) && !g.options.isEmpty())
            m_options.insert(g.key, {g.options.first().key});
    }
}

void SelfOrderItemDetail::close()
{
    m_item.reset();
    m_options.clear();
    m_addons.clear();
    m_qty = 1;
}

void SelfOrderItemDetail::toggleOption(const QString &groupKey, const QString &optionKey)
{
    if (!m_item)
        return;
    const auto group = std::find_if(m_item->optionGroups.cbegin(), m_item->optionGroups.cend(),
                                    [&](const SoOptionGroup &g) { return g.key == groupKey; });
    // Checked before m_options[groupKey], which would insert an empty entry for an unknown group.
    if (group == m_item->optionGroups.cend())
        return;
    QStringList &chosen = m_options[groupKey];
    // Replacing the list means a tap on the chosen option keeps it; a single-choice group cannot
    // be emptied by tapping.
    if (singleChoice(*group)) {
        chosen = {optionKey};
        return;
    }
    if (chosen.contains(optionKey)) {
        chosen.removeAll(optionKey);
        return;
    }
    // A full group ignores the tap instead of dropping an earlier pick: with max 2 and two chosen,
    // a third stays off until one is removed.
    if (group->max > 0 && chosen.size() >= group->max)
        return;
    chosen.append(optionKey);
}

void SelfOrderItemDetail::toggleAddon(const QString &addonKey)
{
    // QSet::remove() tells whether the key was there, so one call both tests and removes.
    if (!m_addons.remove(addonKey))
        m_addons.insert(addonKey);
}

bool SelfOrderItemDetail::optionChosen(const QString &groupKey, const QString &optionKey) const
{
    return m_options.value(groupKey).contains(optionKey);
}

qint64 SelfOrderItemDetail::optionsTotal() const
{
    qint64 sum = 0;
    if (!m_item)
        return 0;
    for (const SoOptionGroup &g : m_item->optionGroups) {
        for (const SoOptionItem &o : g.options) {
            if (optionChosen(g.key, o.key))
                sum += o.price;
        }
    }
    return sum;
}

qint64 SelfOrderItemDetail::addonsTotal() const
{
    qint64 sum = 0;
    if (!m_item)
        return 0;
    for (const SoAddon &a : m_item->addons) {
        if (m_addons.contains(a.key))
            sum += a.price;
    }
    return sum;
}

qint64 SelfOrderItemDetail::unitPrice() const
{
    // The price of one portion: 50000 with a 5000 option and a 3000 add-on gives 58000, and
    // grandTotal() makes 116000 of it for a quantity of 2.
    return m_item ? m_item->price + optionsTotal() + addonsTotal() : 0;
}

std::optional<SoOptionGroup> SelfOrderItemDetail::missingGroup() const
{
    if (!m_item)
        return std::nullopt;
    for (const SoOptionGroup &g : m_item->optionGroups) {
        if (g.min <= 0)
            continue;
        // Counted over the group's own options, so a stored key that the group does not hold
        // cannot satisfy the minimum.
        qint64 chosen = 0;
        for (const SoOptionItem &o : g.options)
            chosen += optionChosen(g.key, o.key) ? 1 : 0;
        if (chosen < g.min)
            return g;
    }
    return std::nullopt;
}

SoCartItem SelfOrderItemDetail::line() const
{
    QList<SoModifierOption> modifiers;
    QList<SoComboChild> children;
    if (m_item) {
        // Following the menu's order and not the order of the taps gives the same modifiers for
        // the same choices.
        for (const SoOptionGroup &g : m_item->optionGroups) {
            for (const SoOptionItem &o : g.options) {
                if (!optionChosen(g.key, o.key))
                    continue;
                if (g.mode == QLatin1String("combo"))
                    children.append(SoComboChild{o.refItemId, o.name, o.price, QString()});
                else
                    modifiers.append(SoModifierOption{g.name, o.name, o.price});
            }
        }
        // Add-ons have no group, so "__addon__" fills the place where an option carries its
        // group's name.
        for (const SoAddon &a : m_item->addons) {
            if (m_addons.contains(a.key))
                modifiers.append(SoModifierOption{QStringLiteral("__addon__"), a.name, a.price});
        }
    }
    return SoCartItem(m_item.value_or(SoMenuItem()), m_qty, std::move(modifiers), std::move(children));
}

QList<QPair<QString, QString>> SelfOrderItemDetail::infoRows(const SelfOrderLang &lang, const QString &categoryText) const
{
    QList<QPair<QString, QString>> rows;
    if (!m_item)
        return rows;
    const auto add = [&rows](const QString &label, const QString &value) {
        if (!value.trimmed().isEmpty())
            rows.append({label, value});
    };
    add(lang.categoryLabel, categoryText);
    add(lang.codeLabel, itemCode(*m_item));
    add(lang.ingredientsLabel, joinList(m_item->ingredients));
    add(lang.allergensLabel, joinList(m_item->allergens));
    // The check has to stand here: with the suffix behind it, a 0 would not be blank and would
    // pass add().
    if (m_item->slaMinutes > 0)
        add(lang.prepTimeLabel, QString::number(m_item->slaMinutes) + u' ' + lang.minutesSuffix);
    return rows;
}
