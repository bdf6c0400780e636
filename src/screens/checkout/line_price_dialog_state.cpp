/*
 * Holds a unit price as typed text, parses it on demand and closes the dialog with the number, or
 * with -1 when the list price is to return.
 */
#include "line_price_dialog_state.h"

#include "checkout_rules.h"
#include "l10n.h"
#include "ui/language.h"
#include "utils/fmt.h"

LinePriceDialogState::LinePriceDialogState(Sku sku, std::optional<double> currentPrice, QObject *parent)
    : DialogState(parent), m_sku(std::move(sku)), m_currentPrice(currentPrice)
{
    // The override comes first, else the list price; an override of 0 is kept, since value_or
    // looks at presence and not at the value.
    m_text = CheckoutRules::plainDigits(currentPrice.value_or(m_sku.price.toDouble()));
    onLanguageChanged(this, [this] { emit textsChanged(); });
}

DialogRequest<double> LinePriceDialogState::request(Sku sku, std::optional<double> currentPrice)
{
    DialogRequest<double> out;
    out.key = kKey;
    out.makeState = [sku, currentPrice]() -> DialogState * { return new LinePriceDialogState(sku, currentPrice); };
    return out;
}

QString LinePriceDialogState::listPriceText() const
{
    return t(QStringLiteral("Giá niêm yết")) + QStringLiteral(": ") + Fmt::money(m_sku.price.toDouble());
}

void LinePriceDialogState::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

double LinePriceDialogState::price() const
{
    const double typed = CheckoutRules::parseGroupedDigits(m_text).value_or(0);
    return typed < 0 ? 0 : typed;
}

void LinePriceDialogState::confirm()
{
    finish(price());
}

void LinePriceDialogState::revert()
{
    // -1 can't be mistaken for a typed price, because price() is never below 0.
    finish(-1.0);
}
