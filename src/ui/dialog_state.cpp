/*
 * Sends both endings through finish(), which sets m_done before emitting, so a slot cannot finish
 * twice.
 */
#include "ui/dialog_state.h"

void DialogState::confirm() { finish(true); }

void DialogState::cancel() { finish(QVariant()); }

void DialogState::finish(const QVariant &result)
{
    if (m_done)
        return;
    m_done = true;
    emit finished(result);
}
