/*
 * Holds the draft of a conversation's note while its dialog is open, from the text handed in to
 * the trimmed text given back.
 */
#include "online_chat_note_dialog_state.h"

OnlineChatNoteDialogState::OnlineChatNoteDialogState(QString current, QObject *parent)
    : DialogState(parent), m_note(std::move(current))
{
}

DialogRequest<QString> OnlineChatNoteDialogState::request(QString current)
{
    DialogRequest<QString> out;
    out.key = kKey;
    out.makeState = [current]() -> DialogState * { return new OnlineChatNoteDialogState(current); };
    return out;
}

void OnlineChatNoteDialogState::editNote(const QString &text)
{
    // Setting the same text again emits nothing, so a two-way binding settles.
    if (text == m_note)
        return;
    m_note = text;
    emit noteChanged();
}

void OnlineChatNoteDialogState::confirm() { finish(m_note.trimmed()); }
