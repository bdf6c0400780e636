#pragma once
// How the host shows its window the first time.
#include <QWindow>

// Maximised from the moment it becomes visible, so the first frame is already drawn at the size of the
// work area: the window never appears at its restored size and then jumps.
inline void showFirstTime(QWindow *window)
{
    window->showMaximized();
}
