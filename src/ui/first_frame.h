#pragma once
// The main window's first frame, for work that the first page does not need to show: a start-up's
// window paints its first page sooner when that work leaves its main thread, its network thread and
// the server alone until then.
#include <qcoro/qcorotask.h>

class QQuickWindow;

namespace FirstFrame {
// The start-up names its main window before the window shows; null: nothing to wait for.
void watch(QQuickWindow *window);
// Ends once the watched window has rendered a frame, at once when none is watched or it has. Bounded:
// a window that is never painted (hidden at start) holds the work back for a second at most.
QCoro::Task<> passed();
} // namespace FirstFrame
