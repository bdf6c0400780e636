/*
 * Holds the payment's four fields and hands them over as one map on confirm(). The setters emit
 * only on a real change; source and method are first reduced to one of two values, so an unknown
 * text becomes the default instead of an error.
 */
#include "purchase_payment_dialog_state.h"

PurchasePaymentDialogState::PurchasePaymentDialogState(QString amountText, QObject *parent)
    : DialogState(parent), m_amount(std::move(amountText))
{
}

DialogRequest<QVariantMap> PurchasePaymentDialogState::request(QString amountText)
{
    DialogRequest<QVariantMap> out;
    out.key = kKey;
    // Captures the text by value, as the state may be made after this function has returned.
    out.makeState = [amountText]() -> DialogState * { return new PurchasePaymentDialogState(amountText); };
    return out;
}

void PurchasePaymentDialogState::setAmountText(const QString &text)
{
    if (text == m_amount)
        return;
    m_amount = text;
    emit amountTextChanged();
}

void PurchasePaymentDialogState::setSource(const QString &source)
{
    const QString value = source == u"drawer" ? source : QStringLiteral("direct");
    if (value == m_source)
        return;
    m_source = value;
    emit sourceChanged();
}

void PurchasePaymentDialogState::setMethod(const QString &method)
{
    // The method chosen stays while the drawer is chosen, and shows again with "direct".
    const QString value = method == u"transfer" ? method : QStringLiteral("cash");
    if (value == m_method)
        return;
    m_method = value;
    emit methodChanged();
}

void PurchasePaymentDialogState::setNote(const QString &text)
{
    if (text == m_note)
        return;
    m_note = text;
    emit noteChanged();
}

void PurchasePaymentDialogState::confirm()
{
    // The method goes out even with "drawer", where methodShown() is false: choosing transfer and
    // then drawer answers both.
    finish(QVariantMap{{QStringLiteral("amount"), m_amount},
                       {QStringLiteral("source"), m_source},
                       {QStringLiteral("method"), m_method},
                       {QStringLiteral("note"), m_note}});
}
