/*
 * Takes a tap on a dish to the cart, either at once or by way of the detail panel. Taps on the
 * lists meet in showItem(), while addItemById() looks through the whole menu; a dish that needs
 * choices is opened in m_detail, and addDetailItem() turns it into a cart line when no group is
 * short of its minimum. Changes in the panel go to m_detail and are followed by detailChanged,
 * after which the getters read the new state. The list getters give empty lists while no item is
 * open.
 */
#include "self_order_menu_screen_state.h"

#include "l10n.h"

// The item detail panel of the menu page: a card's tap, the picture book's buttons and the panel's
// choices, add-ons and information rows.

void SelfOrderMenuScreenState::showMenuItem(int index)
{
    // rebuildMenu() fills m_filtered and the card rows in the same order, so a row's index is the
    // item's index here. An index past the end is ignored.
    if (index >= 0 && index < m_filtered.size())
        showItem(m_filtered.at(index));
}

void SelfOrderMenuScreenState::showFavorite(int index)
{
    if (index >= 0 && index < m_favoriteItems.size())
        showItem(m_favoriteItems.at(index));
}

void SelfOrderMenuScreenState::showItem(const SoMenuItem &item)
{
    // An ignored tap does not move m_lastTapAt: of taps at 1000, 1200 and 1300 ms on one card the
    // second is dropped and the third counts. A different card is accepted at once.
    const qint64 now = m_clock();
    // A second tap on the same card within 300 ms is the same tap.
    if (m_lastTapItemId && *m_lastTapItemId == item.id && now - m_lastTapAt < kTapSuppressMs)
        return;
    m_lastTapItemId = item.id;
    m_lastTapAt = now;
    // Add-ons alone are enough to open the panel here, even when no choice is required.
    if (!SelfOrderItemDetail::hasChoices(item)) {
        m_cart.addPlain(item);
        rebuildCart();
        return;
    }
    m_detail.open(item);
    emit detailChanged();
}

void SelfOrderMenuScreenState::addItemById(const QString &itemId)
{
    // Searches m_menu and not m_filtered, so the selected category does not matter. The first
    // match ends the search, and an unknown id does nothing.
    for (const SoMenuItem &item : std::as_const(m_menu)) {
        if (item.id != itemId)
            continue;
        // A dish with a choice the guest must make (a size) is never added without it: its detail opens.
        const bool mustChoose = std::any_of(item.optionGroups.cbegin(), item.optionGroups.cend(),
                                            [](const SoOptionGroup &g) { return g.min > 0; });
        // Less strict than showItem(): a dish with just optional groups or add-ons goes into the
        // cart plain. There is no tap check either, so two calls add the dish twice.
        if (mustChoose) {
            m_detail.open(item);
            emit detailChanged();
            return;
        }
        m_cart.addPlain(item);
        rebuildCart();
        m_bar.show(m_lang.addedText(item.name), kGreen, kSentMs);
        return;
    }
}

void SelfOrderMenuScreenState::toggleOption(const QString &groupKey, const QString &optionKey)
{
    m_detail.toggleOption(groupKey, optionKey);
    emit detailChanged();
}

void SelfOrderMenuScreenState::toggleAddon(const QString &addonKey)
{
    m_detail.toggleAddon(addonKey);
    emit detailChanged();
}

void SelfOrderMenuScreenState::setDetailQty(int qty)
{
    m_detail.setQty(qty);
    emit detailChanged();
}

void SelfOrderMenuScreenState::addDetailItem()
{
    if (!m_detail.isOpen())
        return;
    // The panel stays open with its choices, and the message names the first group that is short.
    // This concerns groups such as min 1 and max 3, which start empty.
    if (const auto missing = m_detail.missingGroup()) {
        m_bar.show(t(QStringLiteral("Vui lòng chọn: ")) + missing->name, SelfOrderMessageBar::kError, kSentMs);
        return;
    }
    // The line has to be taken before close(), which drops the item and its choices.
    m_cart.append(m_detail.line());
    m_detail.close();
    rebuildCart();
    emit detailChanged();
}

void SelfOrderMenuScreenState::closeDetail()
{
    m_detail.close();
    emit detailChanged();
}

QString SelfOrderMenuScreenState::detailName() const { return m_detail.item() ? m_detail.item()->name : QString(); }

QString SelfOrderMenuScreenState::detailImageUrl() const
{
    return m_detail.item() ? SelfOrderItemDetail::imageUrl(m_kiosk.server, m_detail.item()->image) : QString();
}

QString SelfOrderMenuScreenState::detailEmoji() const
{
    return m_detail.item() ? SelfOrderItemDetail::emojiOf(*m_detail.item()) : QString();
}

// Shows the total for the chosen quantity: a unit price of 58000 and a quantity of 2 end in
// "đ116000".
QString SelfOrderMenuScreenState::detailAddText() const
{
    // The amount here is plain digits, not passed through the translation.
    return m_lang.addToCartBtn + QStringLiteral(" · đ") + QString::number(m_detail.grandTotal());
}

QVariantList SelfOrderMenuScreenState::detailGroups(bool top) const
{
    QVariantList out;
    if (!m_detail.item())
        return out;
    for (const SoOptionGroup &g : m_detail.item()->optionGroups) {
        // Any position other than "top" belongs to the lower part, an empty one too, so the calls
        // with true and false together show each group once.
        if ((g.position == QLatin1String("top")) != top)
            continue;
        QVariantList options;
        for (const SoOptionItem &o : g.options) {
            // An option without a surcharge gets an empty price text instead of "+đ0".
            options.append(QVariantMap{{QStringLiteral("key"), o.key},
                                       {QStringLiteral("name"), o.name},
                                       {QStringLiteral("priceText"), o.price > 0 ? QStringLiteral("+đ") + QString::number(o.price) : QString()},
                                       {QStringLiteral("selected"), m_detail.optionChosen(g.key, o.key)}});
        }
        out.append(QVariantMap{{QStringLiteral("key"), g.key},
                               {QStringLiteral("name"), g.name},
                               {QStringLiteral("hint"), SelfOrderItemDetail::groupHint(g)},
                               {QStringLiteral("radio"), SelfOrderItemDetail::singleChoice(g)},
                               {QStringLiteral("options"), options}});
    }
    return out;
}

QVariantList SelfOrderMenuScreenState::detailAddons() const
{
    QVariantList out;
    if (!m_detail.item())
        return out;
    for (const SoAddon &a : m_detail.item()->addons) {
        out.append(QVariantMap{{QStringLiteral("key"), a.key},
                               {QStringLiteral("name"), a.name},
                               {QStringLiteral("priceText"), a.price > 0 ? QStringLiteral("+đ") + QString::number(a.price) : QString()},
                               {QStringLiteral("selected"), m_detail.addonChosen(a.key)}});
    }
    return out;
}

QVariantList SelfOrderMenuScreenState::detailInfoRows() const
{
    QVariantList out;
    if (!m_detail.item())
        return out;
    const std::optional<QString> &category = m_detail.item()->category;
    // An empty text makes infoRows() leave out the category row.
    const QString categoryText = category && !category->isEmpty() ? categoryLabel(*category) : QString();
    for (const auto &[label, value] : m_detail.infoRows(m_lang, categoryText))
        out.append(QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}});
    return out;
}
