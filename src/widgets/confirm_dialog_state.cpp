/*
 * Holds the texts of a yes-or-no question and packs them into a request that builds the dialog
 * state on demand.
 */
#include "confirm_dialog_state.h"

#include "l10n.h"

ConfirmDialogState::ConfirmDialogState(QString title, QString message, QString confirmLabel, QString cancelLabel,
                                       bool danger, QObject *parent)
    : DialogState(parent),
      m_title(std::move(title)),
      m_message(std::move(message)),
      m_confirmLabel(confirmLabel.isEmpty() ? t(QStringLiteral("Xác nhận")) : std::move(confirmLabel)),
      m_cancelLabel(cancelLabel.isEmpty() ? t(QStringLiteral("Hủy")) : std::move(cancelLabel)),
      m_danger(danger)
{
}

DialogRequest<bool> ConfirmDialogState::request(QString title, QString message, QString confirmLabel,
                                                QString cancelLabel, bool danger)
{
    DialogRequest<bool> out;
    out.key = kKey;
    // Captures by value: the function runs after this call has returned, when its parameters are
    // gone. Each run copies the texts, so it can be run again.
    out.makeState = [=]() -> DialogState * {
        return new ConfirmDialogState(title, message, confirmLabel, cancelLabel, danger);
    };
    return out;
}
