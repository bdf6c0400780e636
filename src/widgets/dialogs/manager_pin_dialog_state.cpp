/*
 * Asks for a manager's PIN in a dialog, with at most one such prompt open at a time.
 * requestManagerPin() goes through its refusals, raises the flag and awaits the dialog, whose
 * state keeps only digits and finishes with them on confirm(). The PIN is handed to the caller
 * unchecked; an empty optional means that none was given.
 */
#include "manager_pin_dialog_state.h"

#include "l10n.h"
#include "services/pin_gate.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "ui/quick_dialog_host.h"

namespace {

// One prompt for the whole application.
bool promptOpen = false;

// Clears the flag however the prompt ends: an answer, a failure, or the awaiting coroutine destroyed.
struct PromptOpenFlag {
    PromptOpenFlag() { promptOpen = true; }
    ~PromptOpenFlag() { promptOpen = false; }
    PromptOpenFlag(const PromptOpenFlag &) = delete;
    PromptOpenFlag &operator=(const PromptOpenFlag &) = delete;
};

} // namespace

ManagerPinDialogState::ManagerPinDialogState(QString message, QString label, QObject *parent)
    : DialogState(parent),
      m_message(std::move(message)),
      m_label(label.isEmpty() ? QStringLiteral("PIN Quản lý / Admin") : std::move(label))
{
    // The label is stored untranslated and translated on each read, so a language change only
    // needs the signal.
    onLanguageChanged(this, [this] { emit labelChanged(); });
}

DialogRequest<QString> ManagerPinDialogState::request(QString message, QString label)
{
    DialogRequest<QString> out;
    out.key = kKey;
    out.makeState = [message, label]() -> DialogState * { return new ManagerPinDialogState(message, label); };
    return out;
}

// "12a3" gives "123"; digits beyond kMaxDigits are dropped.
QString ManagerPinDialogState::keptDigits(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            digits.append(c);
            if (digits.size() == kMaxDigits)
                break;
        }
    }
    return digits;
}

QString ManagerPinDialogState::label() const { return t(m_label); }

void ManagerPinDialogState::editPin(const QString &text)
{
    const QString kept = keptDigits(text);
    if (kept == m_pin)
        return;
    // Replacing one digit by another stores the new PIN without a signal, as only its length is
    // announced.
    const bool lengthChanged = kept.size() != m_pin.size();
    m_pin = kept;
    if (lengthChanged)
        emit pinLengthChanged();
}

void ManagerPinDialogState::confirm()
{
    const QString pin = m_pin.trimmed();
    if (pin.isEmpty())
        return;
    finish(pin);
}

QValidator::State PinDigitsValidator::validate(QString &input, int &pos) const
{
    const QString kept = ManagerPinDialogState::keptDigits(input);
    if (kept != input) {
        // The caret stays after the digits that stood before it.
        pos = int(ManagerPinDialogState::keptDigits(input.left(pos)).size());
        // Overwritten only after the caret was worked out from the old text: "1a2" with the caret
        // at 2 becomes "12" with the caret at 1.
        input = kept;
    }
    return Acceptable;
}

bool managerPinPromptOpen() { return promptOpen; }

// True means refused, and the user has already been told.
bool pinGateRefuses(AppShell &shell)
{
    const PinGate &gate = PinGate::shared();
    if (!gate.locked())
        return false;
    shell.messenger().toast(gate.lockedText(), true);
    return true;
}

QCoro::Task<std::optional<QString>> requestManagerPin(AppShell &shell, QString message, QString label)
{
    if (promptOpen)
        co_return std::nullopt;
    if (pinGateRefuses(shell))
        co_return std::nullopt;
    // The running host with nowhere to show it: say so rather than leave the action silently undone.
    const QuickDialogHost *quick = shell.quickDialogs();
    if (quick && (!shell.engine() || !quick->layer())) {
        shell.messenger().toast(t(QStringLiteral("Không thể mở xác nhận quản lý. Vui lòng thử lại.")), true);
        co_return std::nullopt;
    }
    // Raised only after the checks: an earlier guard would, on a refused second call, clear the
    // flag of the prompt still open.
    PromptOpenFlag flag;
    auto request = ManagerPinDialogState::request(std::move(message), std::move(label));
    auto asking = shell.dialogs().ask(std::move(request));
    std::optional<QString> pin = co_await asking;
    co_return pin;
}
