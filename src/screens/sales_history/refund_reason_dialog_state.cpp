/*
 * Holds a refund's reason while the cashier edits it: request() packs the arguments into a
 * factory, setReason() keeps the edits and confirm() ends the dialog with the trimmed text.
 */
#include "refund_reason_dialog_state.h"

#include "utils/fmt.h"

RefundReasonDialogState::RefundReasonDialogState(QString reason, double total, QObject *parent)
    : DialogState(parent), m_reason(std::move(reason)), m_confirmLabel(QStringLiteral("Hoàn ") + Fmt::money(total))
{
}

DialogRequest<QString> RefundReasonDialogState::request(QString reason, double total)
{
    DialogRequest<QString> out;
    out.key = kKey;
    // Captured by value, so the factory can run after request() has returned.
    out.makeState = [reason, total]() -> DialogState * { return new RefundReasonDialogState(reason, total); };
    return out;
}

void RefundReasonDialogState::setReason(const QString &reason)
{
    if (reason == m_reason)
        return;
    m_reason = reason;
    emit reasonChanged();
}

// An empty text still counts as an answer; only a cancel ends with nothing.
void RefundReasonDialogState::confirm() { finish(QVariant::fromValue(m_reason.trimmed())); }
