/*
 * Carries the refusal text into the prompt and hands back what was typed; an empty PIN still ends
 * the dialog, so the caller must test for it.
 */
#include "compliance_pin_dialog_state.h"

CompliancePinDialogState::CompliancePinDialogState(QString refusal, QObject *parent)
    : DialogState(parent), m_refusal(std::move(refusal))
{
}

DialogRequest<QString> CompliancePinDialogState::request(QString refusal)
{
    DialogRequest<QString> out;
    out.key = kKey;
    out.makeState = [refusal]() -> DialogState * { return new CompliancePinDialogState(refusal); };
    return out;
}

void CompliancePinDialogState::submit(const QString &pin) { finish(pin.trimmed()); }
