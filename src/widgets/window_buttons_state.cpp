/*
 * Runs the window buttons, with a close that must be pressed twice. The first pressClose arms the
 * confirmation, starts the timer and sets the shared RingController flag; a second in time calls
 * closeWindow, and the timer otherwise disarms it.
 */
#include "window_buttons_state.h"

#include "providers/ring_controller.h"
#include "window_controls.h"

WindowButtonsState::WindowButtonsState(QObject *parent)
    : QObject(parent), closeWindow([] { WindowControls::close(); })
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kConfirmMs);
    connect(&m_timer, &QTimer::timeout, this, &WindowButtonsState::clearConfirmation);
}

WindowButtonsState::~WindowButtonsState()
{
    m_timer.stop();
    // The controller outlives this object, so an armed flag would stay set there.
    if (m_confirming)
        RingController::instance().setCloseConfirm(false);
}

void WindowButtonsState::minimize() { WindowControls::minimize(); }
void WindowButtonsState::maximizeOrRestore() { WindowControls::maximizeOrRestore(); }

void WindowButtonsState::pressClose()
{
    // The timer may not have run yet when the event loop was busy: the clock decides.
    if (m_confirming && m_armedAt.msecsTo(clock()) >= kConfirmMs)
        clearConfirmation();
    if (m_confirming) {
        // Disarmed before closing, so the state is already reset if the window stays open.
        clearConfirmation();
        if (closeWindow)
            closeWindow();
        return;
    }
    m_confirming = true;
    m_armedAt = clock();
    RingController::instance().setCloseConfirm(true);
    m_timer.start();
    emit confirmingChanged();
}

void WindowButtonsState::clearConfirmation()
{
    // Also reached from a press, when the timer may still be running.
    m_timer.stop();
    const bool was = m_confirming;
    m_confirming = false;
    RingController::instance().setCloseConfirm(false);
    if (was)
        emit confirmingChanged();
}
