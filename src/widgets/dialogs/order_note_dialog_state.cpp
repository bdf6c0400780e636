/*
 * Holds a note while it is edited: each change of the field passes through `capped`, and `confirm`
 * ends the dialog with the trimmed result that `editOrderNote` hands on.
 */
#include "order_note_dialog_state.h"

#include "ui/app_shell.h"

OrderNoteDialogState::OrderNoteDialogState(QString current, QObject *parent)
    : DialogState(parent), m_note(std::move(current))
{
}

DialogRequest<QString> OrderNoteDialogState::request(QString current)
{
    DialogRequest<QString> out;
    out.key = kKey;
    out.makeState = [current]() -> DialogState * { return new OrderNoteDialogState(current); };
    return out;
}

QString OrderNoteDialogState::capped(const QString &before, const QString &after)
{
    if (after.size() <= kMaxLength || after.size() <= before.size())
        return after;
    // A full note refuses the insertion whole; cutting instead would push out its last characters
    // when typing in the middle.
    if (before.size() >= kMaxLength)
        return before;
    QString cut = after.left(kMaxLength);
    // Never half an emoji.
    if (cut.back().isHighSurrogate())
        cut.chop(1);
    return cut;
}

QString OrderNoteDialogState::editNote(const QString &text)
{
    const QString kept = capped(m_note, text);
    // Refused input leaves `m_note` as it was and signals nothing, so the field learns what to
    // restore from the return value.
    if (kept != m_note) {
        m_note = kept;
        emit noteChanged();
    }
    return kept;
}

void OrderNoteDialogState::confirm() { finish(m_note.trimmed()); }

QCoro::Task<std::optional<QString>> editOrderNote(AppShell &shell, QString current)
{
    auto request = OrderNoteDialogState::request(std::move(current));
    auto asking = shell.dialogs().ask(std::move(request));
    std::optional<QString> note = co_await asking;
    co_return note;
}
