/*
 * Decides where the second window goes, using rectangle arithmetic with no side effects, and
 * applies the result to a live window. At start-up a coroutine waits for the window to be visible,
 * parks it outside the primary screen if it can, picks the screen nearest to that spot and covers
 * it. Toggling starts from the window's current geometry and remembers the windowed rectangle for
 * the way back. Dragging keeps two start points, and each update works from those. Full screen
 * here means that the rectangles match, not a window state, so the checks compare geometry.
 */
#include "platform/second_window_placement.h"

#include "services/black_box.h"


#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <qcoro/qcorotimer.h>

#include <cstdlib>
#include <limits>

namespace SecondWindowPlacement {

// Tries right, left, below and above in that order, and the first side where the desktop extends
// past the primary screen wins. With a primary of 1920 × 1080 at (0, 0) and a desktop 3840 wide,
// the answer is (1980, 60).
std::optional<QPoint> parkingPoint(const QRect &primary, const QRect &desktop, int monitors)
{
    if (monitors <= 1)
        return std::nullopt;
    // The edges are x + width and y + height because QRect::right() and bottom() give one pixel
    // less.
    const int primaryRight = primary.x() + primary.width();
    const int primaryBottom = primary.y() + primary.height();
    if (desktop.x() + desktop.width() > primaryRight)
        return QPoint(primaryRight + kParkInset, primary.y() + kParkInset);
    if (desktop.x() < primary.x())
        return QPoint(desktop.x() + kParkInset, primary.y() + kParkInset);
    if (desktop.y() + desktop.height() > primaryBottom)
        return QPoint(primary.x() + kParkInset, primaryBottom + kParkInset);
    if (desktop.y() < primary.y())
        return QPoint(primary.x() + kParkInset, desktop.y() + kParkInset);
    return std::nullopt;
}

// Two passes: overlap area first, then distance, which counts only when the window touches no
// screen. Both comparisons are strict, so the first screen in the list keeps a tie. With an empty
// list neither loop runs and the null rectangle is returned.
QRect nearestScreen(const QRect &window, const QList<QRect> &screens)
{
    QRect best;
    qint64 bestOverlap = 0;
    for (const QRect &screen : screens) {
        const QRect common = screen.intersected(window);
        // Widened before the multiplication, so the area of large rectangles does not overflow an
        // int.
        const qint64 overlap = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        if (overlap > bestOverlap) {
            bestOverlap = overlap;
            best = screen;
        }
    }
    if (bestOverlap > 0)
        return best;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (const QRect &screen : screens) {
        // The gap between the two rectangles along each axis (0 where they overlap on it).
        const qint64 dx = std::max({0, screen.x() - (window.x() + window.width()), window.x() - (screen.x() + screen.width())});
        const qint64 dy = std::max({0, screen.y() - (window.y() + window.height()), window.y() - (screen.y() + screen.height())});
        // The squared distance is enough for ranking, so no root is taken. A window 30 px right of
        // a screen and 40 px below it scores 900 + 1600 = 2500.
        const qint64 distance = dx * dx + dy * dy;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = screen;
        }
    }
    return best;
}

// Compares all four edges, so a window with the right corner but another size does not pass. On a
// 1920 × 1080 screen at (0, 0), a window at (4, 4) sized 1912 × 1072 still covers it; one more
// pixel off on any edge does not.
bool coversScreen(const QRect &window, const QRect &screen)
{
    const auto near = [](int a, int b) { return std::abs(a - b) <= kFullscreenTolerance; };
    return near(window.x(), screen.x()) && near(window.y(), screen.y())
           && near(window.x() + window.width(), screen.x() + screen.width())
           && near(window.y() + window.height(), screen.y() + screen.height());
}

QRect windowedRect(const std::optional<QRect> &saved, const QRect &screen)
{
    // The saved rectangle is returned as it is, even when it lies on another screen than the one
    // given. Without one, a screen at (1920, 0) gives a window at (2040, 120).
    if (saved)
        return *saved;
    return QRect(screen.topLeft() + QPoint(kWindowedInset, kWindowedInset), kWindowedSize);
}

QPoint dragPosition(QPoint windowStart, QPoint cursorStart, QPoint cursor)
{
    // Worked out from the start points and not from the previous position, so skipped updates add
    // no drift. A window at (100, 100) with the cursor going from (150, 120) to (170, 110) lands
    // at (120, 90).
    return windowStart + (cursor - cursorStart);
}

int monitorCount(int reported)
{
    return reported > 0 ? reported : 1;
}

} // namespace SecondWindowPlacement

namespace P = SecondWindowPlacement;

int monitorCount()
{
    // Without a QGuiApplication there are no screens to ask for; 0 is passed and comes back as 1.
    return P::monitorCount(qGuiApp ? int(QGuiApplication::screens().size()) : 0);
}

bool hasSecondMonitor()
{
    return monitorCount() > 1;
}

SecondWindowPlacer::SecondWindowPlacer(QWindow *window, CursorReader cursor, Sleeper sleep, QObject *parent)
    : QObject(parent), m_window(window), m_cursor(std::move(cursor)), m_sleep(std::move(sleep))
{
    if (!m_cursor)
        m_cursor = [] { return std::optional<QPoint>(QCursor::pos()); };
    if (!m_sleep) {
        m_sleep = [](std::chrono::milliseconds wait) -> QCoro::Task<> { co_await QCoro::sleepFor(wait); };
    }
    screens = [] {
        QList<QRect> rects;
        for (const QScreen *screen : QGuiApplication::screens())
            rects.append(screen->geometry());
        return rects;
    };
    primaryScreen = [] {
        const QScreen *screen = QGuiApplication::primaryScreen();
        // No primary screen gives a null rectangle instead of a null dereference.
        return screen ? screen->geometry() : QRect();
    };
}

// The members are used again after each wait, so the placer has to outlive this coroutine.
QCoro::Task<> SecondWindowPlacer::makeFullscreen()
{
    try {
        bool shown = false;
        for (int i = 0; i < 30 && !shown; ++i) {
            // The window is held by a QPointer, so one destroyed during a wait reads as not shown.
            shown = m_window && m_window->isVisible();
            if (!shown)
                co_await m_sleep(std::chrono::milliseconds(100));
        }
        if (!shown || !m_window)
            co_return;
        const QList<QRect> all = screens();
        QRect desktop;
        for (const QRect &screen : all)
            desktop = desktop.united(screen);
        QRect where = m_window->geometry();
        if (const auto park = P::parkingPoint(primaryScreen(), desktop, int(all.size()))) {
            where = QRect(*park, P::kParkSize);
            m_window->setWindowStates(Qt::WindowNoState);
            m_window->setGeometry(where);
        }
        // No parking point means either that nothing extends past the primary screen or that the
        // other monitor does not share its coordinates. Only the second case has a screen missing
        // from the primary's virtual siblings; mirrored monitors fall through to the nearest
        // screen.
        if (!P::parkingPoint(primaryScreen(), desktop, int(all.size()))) {
            // A monitor on a desktop of its own (X11 with one X screen per monitor) is out of reach of
            // positions: the window moves to that screen.
            const QScreen *primary = QGuiApplication::primaryScreen();
            for (QScreen *screen : QGuiApplication::screens()) {
                if (primary && !primary->virtualSiblings().contains(screen)) {
                    m_window->setScreen(screen);
                    cover(screen->geometry());
                    co_return;
                }
            }
        }
        // The parking point comes from the bounding rectangle of the desktop, which can include
        // gaps between screens of different sizes. The distance pass still finds a screen then.
        const QRect target = P::nearestScreen(where, all);
        if (target.isNull())
            co_return;
        cover(target);
    } catch (...) {
        // The window stays where it is.
    }
}

// Uses the window without a check: callers must have made sure that it exists.
void SecondWindowPlacer::cover(const QRect &screen)
{
    // Only a rectangle is passed in, so the QScreen is found again by its geometry.
    for (QScreen *candidate : QGuiApplication::screens()) {
        if (candidate->geometry() == screen && m_window->screen() != candidate)
            m_window->setScreen(candidate);
    }
    // A maximised or minimised state is cleared first, so that the geometry set below is the one
    // that counts.
    m_window->setWindowStates(Qt::WindowNoState);
    m_window->setFlag(Qt::WindowStaysOnTopHint, true);
    m_window->setGeometry(screen);
    m_window->setVisible(true);
}

bool SecondWindowPlacer::isFullscreen() const
{
    if (!m_window || !m_window->isVisible())
        return false;
    const QRect window = m_window->geometry();
    const QRect screen = P::nearestScreen(window, screens());
    // The null test comes first: with no screens there is nothing to cover.
    return !screen.isNull() && P::coversScreen(window, screen);
}

bool SecondWindowPlacer::toggleFullscreen()
{
    BlackBox::add(QStringLiteral("display"), QStringLiteral("toggle-fullscreen"));
    if (!m_window || !m_window->isVisible())
        return false;
    const QRect window = m_window->geometry();
    const QRect screen = P::nearestScreen(window, screens());
    if (screen.isNull())
        return isFullscreen();
    if (P::coversScreen(window, screen)) {
        m_window->setWindowStates(Qt::WindowNoState);
        m_window->setFlag(Qt::WindowStaysOnTopHint, false);
        // The rectangle is saved only when a toggle enters full screen. After makeFullscreen()
        // alone there is none, so the first toggle uses the default size.
        m_window->setGeometry(P::windowedRect(m_windowedRect, screen));
        m_window->setVisible(true);
        return false;
    }
    // Saved before cover() changes the geometry; afterwards the windowed place would be lost.
    m_windowedRect = window;
    cover(screen);
    return true;
}

void SecondWindowPlacer::beginDrag()
{
    if (!m_window || !m_window->isVisible())
        return;
    BlackBox::add(QStringLiteral("display"), QStringLiteral("drag-start"));
    m_dragging = true;
    m_dragStartWindow = m_window->position();
    // The reader may give no position. The drag then stays marked as begun, but updateDrag() moves
    // nothing because it needs both start points.
    m_dragStartCursor = m_cursor();
}

void SecondWindowPlacer::updateDrag()
{
    if (!m_dragging || !m_window || !m_dragStartWindow || !m_dragStartCursor)
        return;
    const std::optional<QPoint> cursor = m_cursor();
    if (!cursor)
        return;
    m_window->setPosition(P::dragPosition(*m_dragStartWindow, *m_dragStartCursor, *cursor));
}

void SecondWindowPlacer::endDrag()
{
    m_dragging = false;
    m_dragStartCursor.reset();
    m_dragStartWindow.reset();
}
