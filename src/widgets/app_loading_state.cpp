/*
 * Starts a one-shot timer on construction; when it fires, slow becomes true for good.
 */
#include "app_loading_state.h"

AppLoadingState::AppLoadingState(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_slow = true;
        emit slowChanged();
    });
    m_timer.start(slowAfterMs);
}
