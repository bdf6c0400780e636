/*
 * Turns typed text into a discount on a bill total, read as an amount or as a percentage. The
 * discount itself isn't stored: amount() works it out anew for the shown text and for the
 * confirmed result, so the two agree.
 */
#include "manual_discount_dialog_state.h"

#include "checkout_rules.h"
#include "l10n.h"
#include "ui/language.h"
#include "utils/fmt.h"

#include <algorithm>

// A negative total becomes 0, which also keeps the lower bound of the clamp in amount() from
// passing the upper one.
ManualDiscountDialogState::ManualDiscountDialogState(double total, double current, QObject *parent)
    : DialogState(parent), m_total(std::max(0.0, total)), m_current(current)
{
    if (current > 0)
        m_text = CheckoutRules::plainDigits(current);
    onLanguageChanged(this, [this] { emit changed(); });
}

DialogRequest<double> ManualDiscountDialogState::request(double total, double current)
{
    DialogRequest<double> out;
    out.key = kKey;
    out.makeState = [total, current]() -> DialogState * { return new ManualDiscountDialogState(total, current); };
    return out;
}

void ManualDiscountDialogState::setPercentMode(bool percent)
{
    if (percent == m_percent)
        return;
    // The text stays, so 10 typed as a percentage becomes an amount of 10.
    m_percent = percent;
    emit changed();
}

void ManualDiscountDialogState::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit changed();
}

double ManualDiscountDialogState::amount() const
{
    const double raw = CheckoutRules::parseGroupedDigits(m_text).value_or(0);
    if (raw <= 0)
        return 0;
    // With a total of 200000, 10 percent gives 20000, while 250 percent or a typed 300000 is cut
    // to 200000.
    const double value = m_percent ? CheckoutRules::roundDong(m_total * raw / 100) : raw;
    return std::clamp(value, 0.0, m_total);
}

QString ManualDiscountDialogState::discountText() const
{
    return QStringLiteral("-") + Fmt::money(amount());
}

QString ManualDiscountDialogState::hint() const
{
    return m_percent ? t(QStringLiteral("vd 10")) : t(QStringLiteral("vd 50000"));
}

QString ManualDiscountDialogState::suffix() const
{
    return m_percent ? QStringLiteral("%") : QStringLiteral("đ");
}

void ManualDiscountDialogState::confirm()
{
    finish(amount());
}

void ManualDiscountDialogState::removeDiscount()
{
    finish(0.0);
}
