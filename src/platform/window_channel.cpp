/*
 * Carries window commands by name from the application to the native window. A caller reaches the
 * handler through one process-wide pointer; the handler fetches its window, matches the method
 * name and calls the NativeWindow interface, whose QWindow version ignores calls once its window
 * is gone. Results travel back as a MethodReply.
 */
#include "platform/window_channel.h"

#include <QMetaObject>

namespace {
// Not owned: whoever sets a channel must clear or replace it before that channel is destroyed.
WindowChannel *g_channel = nullptr;
}

WindowChannel *WindowChannel::current() { return g_channel; }
void WindowChannel::setCurrent(WindowChannel *channel) { g_channel = channel; }

WindowCallHandler::WindowCallHandler(std::function<NativeWindow *()> window)
    : m_window(std::move(window))
{
}

// The table is built once, on the first call. Corners combine two flags, so "topLeft" gives the
// top and left edges together.
std::optional<Qt::Edges> WindowCallHandler::edgesFor(const QString &name)
{
    static const QHash<QString, Qt::Edges> edges = {
        {QStringLiteral("left"), Qt::LeftEdge},
        {QStringLiteral("right"), Qt::RightEdge},
        {QStringLiteral("top"), Qt::TopEdge},
        {QStringLiteral("topLeft"), Qt::TopEdge | Qt::LeftEdge},
        {QStringLiteral("topRight"), Qt::TopEdge | Qt::RightEdge},
        {QStringLiteral("bottom"), Qt::BottomEdge},
        {QStringLiteral("bottomLeft"), Qt::BottomEdge | Qt::LeftEdge},
        {QStringLiteral("bottomRight"), Qt::BottomEdge | Qt::RightEdge},
    };
    const auto it = edges.find(name);
    if (it == edges.end())
        return std::nullopt;
    return *it;
}

MethodReply WindowCallHandler::invokeMethod(const QString &method, const QVariant &argument)
{
    // An empty function is treated like one that returns no window.
    NativeWindow *window = m_window ? m_window() : nullptr;
    if (!window)
        return MethodReply::success();

    if (method == QLatin1String("minimize")) {
        window->minimize();
        return MethodReply::success();
    }
    if (method == QLatin1String("maximizeOrRestore")) {
        if (window->isMaximized())
            window->restore();
        else
            window->showMaximized();
        // The state is read again after the change, so the reply tells the new state, not the one
        // that chose the branch.
        return MethodReply::success(window->isMaximized());
    }
    if (method == QLatin1String("close")) {
        window->postClose();
        return MethodReply::success();
    }
    if (method == QLatin1String("isMaximized"))
        return MethodReply::success(window->isMaximized());
    if (method == QLatin1String("startDrag")) {
        window->startSystemMove();
        return MethodReply::success();
    }
    if (method == QLatin1String("startResize")) {
        // Only a text argument naming one of the eight edges does anything.
        if (argument.typeId() == QMetaType::QString) {
            if (const auto edges = edgesFor(argument.toString()))
                window->startSystemResize(*edges);
        }
        // A wrong or missing argument also answers success; the caller cannot tell from the reply
        // whether a resize began.
        return MethodReply::success();
    }
    // Reached only with a window present and a name that matched nothing above.
    return MethodReply::notImplemented();
}

bool QtNativeWindow::isMaximized() const
{
    // A window that is gone counts as not maximised, which keeps the query usable at shutdown.
    return m_window && m_window->windowState() == Qt::WindowMaximized;
}

void QtNativeWindow::minimize()
{
    if (m_window)
        m_window->showMinimized();
}

void QtNativeWindow::showMaximized()
{
    if (m_window)
        m_window->showMaximized();
}

void QtNativeWindow::restore()
{
    if (m_window)
        m_window->showNormal();
}

void QtNativeWindow::postClose()
{
    // Queued on the window itself, so the caller gets its reply before the close runs, and the
    // call is dropped if the window is destroyed first.
    if (m_window)
        QMetaObject::invokeMethod(m_window.data(), &QWindow::close, Qt::QueuedConnection);
}

void QtNativeWindow::startSystemMove()
{
    // QWindow returns whether the platform could start the move; that result is not passed on, so
    // the channel answers success either way.
    if (m_window)
        m_window->startSystemMove();
}

void QtNativeWindow::startSystemResize(Qt::Edges edges)
{
    if (m_window)
        m_window->startSystemResize(edges);
}
