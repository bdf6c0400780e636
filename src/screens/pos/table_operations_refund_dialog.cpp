/*
 * Holds the reason typed for a refund and answers with it trimmed; request() packs the key and a
 * factory that builds the state when called.
 */
#include "table_operations_refund_dialog.h"

#include "l10n.h"

RefundResetDialogState::RefundResetDialogState(QString tableCode, QString serverMessage, QObject *parent)
    : DialogState(parent), m_code(std::move(tableCode)), m_message(std::move(serverMessage))
{
}

DialogRequest<QString> RefundResetDialogState::request(QString tableCode, QString serverMessage)
{
    DialogRequest<QString> out;
    out.key = kKey;
    // Captures copies, so the strings outlive request().
    out.makeState = [=]() -> DialogState * { return new RefundResetDialogState(tableCode, serverMessage); };
    return out;
}

QString RefundResetDialogState::title() const { return t(QStringLiteral("Hoàn tiền và dọn bàn %1?")).arg(m_code); }

void RefundResetDialogState::setReason(const QString &reason)
{
    // Skipping equal text keeps a bound field that writes its value back from causing another
    // notification.
    if (m_reason == reason)
        return;
    m_reason = reason;
    emit reasonChanged();
}

void RefundResetDialogState::confirm() { finish(m_reason.trimmed()); }
