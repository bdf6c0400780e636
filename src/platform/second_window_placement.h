#pragma once
// The customer display's own window on the second monitor: the rules as pure functions over screen
// rectangles (the desktop's coordinates), and SecondWindowPlacer, which applies them to the display
// process's window with QScreen and QWindow. The window first waits 60 px inside the part of the
// desktop beyond the primary screen (right, then left, below, above); the screen nearest to it is the
// one it then covers, above other windows.
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWindow>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

namespace SecondWindowPlacement {
inline constexpr int kParkInset = 60;
inline constexpr QSize kParkSize{320, 240};
// A window within this many pixels of a screen's every edge covers it.
inline constexpr int kFullscreenTolerance = 4;
inline constexpr QSize kWindowedSize{1024, 768};
inline constexpr int kWindowedInset = 120;

// Where the window waits before it covers a screen; none with one monitor, or when the desktop does
// not reach beyond the primary screen.
std::optional<QPoint> parkingPoint(const QRect &primary, const QRect &desktop, int monitors);
// The screen with the largest overlap with `window`, else the closest one (the first on a tie); a
// null rectangle when there is none.
QRect nearestScreen(const QRect &window, const QList<QRect> &screens);
bool coversScreen(const QRect &window, const QRect &screen);
// The window's place when it leaves full screen: the one saved before it went full screen, else
// 1024 × 768 at 120 px inside the screen.
QRect windowedRect(const std::optional<QRect> &saved, const QRect &screen);
// The window's top-left corner moved by the cursor's travel since the drag began.
QPoint dragPosition(QPoint windowStart, QPoint cursorStart, QPoint cursor);
// At least 1, whatever the system reports.
int monitorCount(int reported);
} // namespace SecondWindowPlacement

// Monitors of this system (at least 1).
int monitorCount();
bool hasSecondMonitor();

class SecondWindowPlacer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the display process")
public:
    using CursorReader = std::function<std::optional<QPoint>()>;
    using Sleeper = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

    // Empty `cursor` or `sleep`: the system's cursor and a Qt timer.
    explicit SecondWindowPlacer(QWindow *window, CursorReader cursor = {}, Sleeper sleep = {},
                                QObject *parent = nullptr);

    // Waits up to 30 × 100 ms for the window to be shown, parks it beyond the primary screen when
    // there is more than one, then covers the nearest screen, on top. Never throws.
    QCoro::Task<> makeFullscreen();
    // Full screen becomes the saved (or a default) window and back; the state after the call.
    Q_INVOKABLE bool toggleFullscreen();
    Q_INVOKABLE bool isFullscreen() const;
    Q_INVOKABLE void beginDrag();
    Q_INVOKABLE void updateDrag();
    Q_INVOKABLE void endDrag();

    // The screens as the rules see them (tests replace them).
    std::function<QList<QRect>()> screens;
    std::function<QRect()> primaryScreen;

private:
    void cover(const QRect &screen);

    QPointer<QWindow> m_window;
    CursorReader m_cursor;
    Sleeper m_sleep;
    std::optional<QRect> m_windowedRect;
    bool m_dragging = false;
    std::optional<QPoint> m_dragStartCursor;
    std::optional<QPoint> m_dragStartWindow;
};
