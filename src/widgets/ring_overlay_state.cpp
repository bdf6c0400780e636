#include "ring_overlay_state.h"

#include "providers/ring_controller.h"

RingOverlayState::RingOverlayState(QObject *parent) : QObject(parent)
{
    connect(&RingController::instance(), &RingController::closeConfirmChanged, this,
            &RingOverlayState::closeConfirmChanged);
}

bool RingOverlayState::closeConfirm() const { return RingController::instance().closeConfirm(); }
