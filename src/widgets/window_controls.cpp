/*
 * Passes window operations to the host by method name. The public calls all go through send, which
 * looks up the current channel each time and does nothing when there is none.
 */
#include "window_controls.h"

#include "platform/window_channel.h"
#include "services/black_box.h"
#include "utils/log_categories.h"

#include <QQmlEngine>

WindowControls &WindowControls::instance()
{
    // Created on first use and never deleted, so the reference stays valid until the process ends.
    static auto *controls = new WindowControls;
    return *controls;
}

WindowControls *WindowControls::create(QQmlEngine *, QJSEngine *)
{
    // Without this the QML engine could take ownership and delete the shared instance.
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

void WindowControls::send(const QString &method, const QVariant &argument)
{
    try {
        if (WindowChannel *channel = WindowChannel::current())
            channel->invokeMethod(method, argument);
    } catch (...) {
        // Window operations never fail visibly.
        qCWarning(lcPlatform) << "window channel:" << method << "failed";
    }
}

void WindowControls::minimize() { send(QStringLiteral("minimize")); }
void WindowControls::maximizeOrRestore() { send(QStringLiteral("maximizeOrRestore")); }

void WindowControls::close()
{
    BlackBox::markCleanExit();
    send(QStringLiteral("close"));
}

void WindowControls::startDrag() { send(QStringLiteral("startDrag")); }
void WindowControls::startResize(const QString &edge) { send(QStringLiteral("startResize"), edge); }
