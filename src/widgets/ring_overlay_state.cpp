/*
 * Hands the process-wide ringer's state to QML without keeping a copy. The getters ask
 * RingController at each reading, and its change signals are passed on as this object's own, so
 * that bindings know when to read again. A change of language is announced as a change of the
 * bell's text too.
 */
#include "ring_overlay_state.h"

#include "providers/ring_controller.h"
#include "ui/language.h"

RingOverlayState::RingOverlayState(QObject *parent) : QObject(parent)
{
    RingController &ring = RingController::instance();
    connect(&ring, &RingController::closeConfirmChanged, this, &RingOverlayState::closeConfirmChanged);
    connect(&ring, &RingController::ringCountChanged, this, &RingOverlayState::ringCountChanged);
    connect(&ring, &RingController::kdsFlashChanged, this, &RingOverlayState::kdsFlashChanged);
    connect(&ring, &RingController::bellTextChanged, this, &RingOverlayState::bellTextChanged);
    onLanguageChanged(this, [this] { emit bellTextChanged(); });
}

bool RingOverlayState::closeConfirm() const { return RingController::instance().closeConfirm(); }
int RingOverlayState::ringCount() const { return RingController::instance().ringCount(); }
int RingOverlayState::kdsFlash() const { return RingController::instance().kdsFlash(); }
QString RingOverlayState::bellText() const { return RingController::instance().bellText(); }

void RingOverlayState::tapBell() { RingController::instance().tapBell(); }
