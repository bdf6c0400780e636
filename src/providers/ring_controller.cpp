#include "providers/ring_controller.h"

#include <QQmlEngine>

RingController &RingController::instance()
{
    static auto *ring = new RingController;
    return *ring;
}

RingController *RingController::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

void RingController::setCloseConfirm(bool on)
{
    if (m_closeConfirm == on)
        return;
    m_closeConfirm = on;
    emit closeConfirmChanged();
}
