/*
 * Holds the fields of a payout dialog, sends them through PosProvider and remembers a payout whose
 * outcome is unknown. That memory is one slot shared by all instances: the constructor fills the
 * fields from it, and submit compares against it to choose the key, then updates it once the call
 * has ended. Each coroutine takes a ticket before it waits and checks it with stillOpen before it
 * touches the dialog again. While m_saving is set, confirm and decline do nothing.
 */
#include "cash_expense_dialog_state.h"

#include "api_client.h"
#include "dialog_ticket.h"
#include "l10n.h"
#include "platform/file_actions.h"
#include "providers/pos_provider.h"
#include "services/launch.h"
#include "shift_rules.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "widgets/dialogs/tillora_date_time_dialog_state.h"

namespace {

// A payout whose reply was lost: it may have been recorded. It stays, with its key, until an answer
// for that key is known, and the next payout dialog opens with it.
std::optional<ShiftRules::PayoutInput> &cashExpenseUnfinished()
{
    // A function-local static outlives every dialog and lasts until it is reset or the process
    // ends. Callers get a reference, so they assign and reset the slot in place.
    static std::optional<ShiftRules::PayoutInput> entry;
    return entry;
}

// Texts are compared trimmed, so "50000 " equals "50000", but "50,000" does not because the
// amounts are not parsed. The time and the image must match exactly; the key is left out because
// this comparison decides which key is used.
bool cashExpenseSameEntry(const ShiftRules::PayoutInput &a, const ShiftRules::PayoutInput &b)
{
    return a.amount.trimmed() == b.amount.trimmed() && a.occurredAt == b.occurredAt
           && a.payee.trimmed() == b.payee.trimmed() && a.reason.trimmed() == b.reason.trimmed()
           && a.product.trimmed() == b.product.trimmed() && a.invoiceImage == b.invoiceImage
           && a.note.trimmed() == b.note.trimmed();
}

} // namespace

std::optional<ShiftRules::PayoutInput> CashExpenseDialogState::unfinished()
{
    return cashExpenseUnfinished();
}

void CashExpenseDialogState::forgetUnfinished()
{
    cashExpenseUnfinished().reset();
}

// An empty `now` falls back to the system clock. m_idempotencyKey copies m_ownKey, and members
// initialise in declaration order, so m_ownKey must be declared before it.
CashExpenseDialogState::CashExpenseDialogState(PosProvider &pos, AppShell &shell, Clock now, QObject *parent)
    : DialogState(parent),
      m_pos(pos),
      m_shell(shell),
      m_ownKey(ShiftRules::idempotencyKey(QStringLiteral("ce_"))),
      m_idempotencyKey(m_ownKey),
      m_occurredAt(now ? now() : QDateTime::currentDateTime())
{
    // The members are set directly because nothing can be connected to the change signals during
    // construction.
    if (const auto &held = cashExpenseUnfinished()) {
        m_amount = held->amount;
        m_occurredAt = held->occurredAt;
        m_payee = held->payee;
        m_reason = held->reason;
        m_product = held->product;
        m_attachment = held->invoiceImage;
        m_note = held->note;
        m_idempotencyKey = held->idempotencyKey;
    }
    // Chinese writes the date its own way.
    onLanguageChanged(this, [this] { emit occurredTextChanged(); });
}

DialogRequest<bool> CashExpenseDialogState::request(PosProvider &pos, AppShell &shell)
{
    DialogRequest<bool> out;
    out.key = kKey;
    // The lambda holds both by reference, so `pos` and `shell` must outlive the request.
    out.makeState = [&pos, &shell]() -> DialogState * { return new CashExpenseDialogState(pos, shell); };
    return out;
}

namespace {
// Returns whether the text changed, so a setter that is handed the same text back from its field
// sends no signal.
bool assign(QString &member, const QString &text)
{
    if (member == text)
        return false;
    member = text;
    return true;
}
} // namespace

void CashExpenseDialogState::setAmount(const QString &text)
{
    if (assign(m_amount, text))
        emit amountChanged();
}

void CashExpenseDialogState::setPayee(const QString &text)
{
    if (assign(m_payee, text))
        emit payeeChanged();
}

void CashExpenseDialogState::setReason(const QString &text)
{
    if (assign(m_reason, text))
        emit reasonChanged();
}

void CashExpenseDialogState::setProduct(const QString &text)
{
    if (assign(m_product, text))
        emit productChanged();
}

void CashExpenseDialogState::setNote(const QString &text)
{
    if (assign(m_note, text))
        emit noteChanged();
}

QString CashExpenseDialogState::occurredText() const { return ShiftRules::localDateTime(m_occurredAt); }

void CashExpenseDialogState::pickOccurredAt() { launch(chooseTime()); }

QCoro::Task<> CashExpenseDialogState::chooseTime()
{
    const auto ticket = m_timeSlot.begin(this);
    auto asked = m_shell.dialogs().ask(TilloraDateTimeDialogState::request(m_occurredAt));
    const std::optional<QDateTime> chosen = co_await asked;
    // The dialog may have closed while the person was choosing, so the ticket is checked first; a
    // cancelled choice leaves the time as it was.
    if (!stillOpen(ticket, *this) || !chosen)
        co_return;
    m_occurredAt = *chosen;
    emit occurredTextChanged();
}

void CashExpenseDialogState::attachReceipt() { launch(chooseReceipt()); }

QCoro::Task<> CashExpenseDialogState::chooseReceipt()
{
    const auto ticket = m_receiptSlot.begin(this);
    const std::optional<QString> picked = co_await pickReceiptAsDataUrl();
    if (!stillOpen(ticket, *this) || !picked)
        co_return;
    setAttachment(*picked);
}

void CashExpenseDialogState::removeAttachment() { setAttachment(QString()); }

void CashExpenseDialogState::setAttachment(const QString &dataUrl)
{
    if (m_attachment == dataUrl)
        return;
    // Read before the attachment is replaced, to compare with the value after. Swapping one image
    // for another sends attachmentChanged alone.
    const bool wasImage = attachmentIsImage();
    m_attachment = dataUrl;
    emit attachmentChanged();
    if (wasImage != attachmentIsImage())
        emit attachmentIsImageChanged();
}

void CashExpenseDialogState::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

// Ignored during a save, so the dialog stays open to receive the answer.
void CashExpenseDialogState::decline()
{
    if (!m_saving)
        finish(false);
}

// done() also blocks a press that arrives after the dialog has finished.
void CashExpenseDialogState::confirm()
{
    if (!m_saving && !done())
        launch(submit());
}

QCoro::Task<> CashExpenseDialogState::submit()
{
    // The fields are copied once, so the body sent and the entry remembered after a lost reply are
    // the same, whatever is typed during the wait.
    ShiftRules::PayoutInput input;
    input.amount = m_amount;
    input.occurredAt = m_occurredAt;
    input.payee = m_payee;
    input.reason = m_reason;
    input.product = m_product;
    input.invoiceImage = m_attachment;
    input.note = m_note;
    // The unfinished payout, unchanged, goes again with its key; anything else is a payout of its own.
    const std::optional<ShiftRules::PayoutInput> held = cashExpenseUnfinished();
    input.idempotencyKey = held && cashExpenseSameEntry(*held, input) ? held->idempotencyKey : m_ownKey;
    // Checked before saving starts, so an invalid entry sends nothing and the dialog stays
    // editable.
    if (const auto error = ShiftRules::payoutError(input)) {
        m_shell.messenger().toast(*error, true);
        co_return;
    }
    const auto ticket = m_saveSlot.begin(this);
    // Set before the first wait, so a second press finds it on and does not send again.
    setSaving(true);
    const Json body = ShiftRules::payoutBody(input);
    std::optional<QString> failure;
    bool unknown = false;
    try {
        co_await m_pos.createCashExpense(body);
    } catch (const ApiException &e) {
        failure = e.message;
        // Offline or timed out leaves open whether the payout was recorded; another ApiException
        // counts as an answer. A timeout therefore stores the entry, while a refusal clears it if
        // the keys match.
        unknown = e.offline || e.timeout;
    }
    // Known once answered: recorded (a payout after it was made with the drawer's entries in view),
    // or refused for its own key.
    if (unknown)
        cashExpenseUnfinished() = input;
    else if (!failure || (cashExpenseUnfinished() && cashExpenseUnfinished()->idempotencyKey == input.idempotencyKey))
        cashExpenseUnfinished().reset();
    // Checked only after the shared slot is updated, so a payout with a lost reply is remembered
    // even when its dialog is gone.
    if (!stillOpen(ticket, *this))
        co_return;
    if (failure) {
        // Saving ends but the dialog stays open with its entries, so the person can correct them
        // or try again.
        setSaving(false);
        m_shell.messenger().toast(ShiftRules::failureText(*failure), true);
        co_return;
    }
    // Fetched before finish, so m_shell is not read once the dialog has been closed.
    AppMessenger &messenger = m_shell.messenger();
    finish(true);
    messenger.toast(t(QStringLiteral("Đã ghi nhận chi tiền két")));
}
