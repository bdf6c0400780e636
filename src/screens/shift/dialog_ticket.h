#pragma once
// Whether a dialog's request may still act on its dialog: the state is alive, no newer request of the
// kind started, and the dialog has not ended (a tap outside ends it while its requests run on). The
// state is only looked at once the ticket says it is alive.
#include "ui/dialog_state.h"
#include "ui/request_slot.h"

inline bool stillOpen(const RequestSlot::Ticket &ticket, const DialogState &dialog)
{
    return ticket && !dialog.done();
}
