#pragma once
#include "platform/app_host.h"
#include "platform/print_channel.h"
#include "platform/window_channel.h"

#include <QQuickView>

#include <memory>

// The frameless top-level window of either role; the application shows its views in it and drives it
// through the window channel. It also serves the print channel, from its construction on.
class HostWindow : public QQuickView, public AppHost
{
    Q_OBJECT
public:
    explicit HostWindow(const QString &title, QWindow *parent = nullptr);
    ~HostWindow() override;

    QQmlEngine *engine() override { return QQuickView::engine(); }
    void showView(const QUrl &source, const QVariantMap &properties = {}) override;
    QQuickWindow *window() override { return this; }

    bool hasView() const { return m_hasView; }
    WindowChannel *channel() { return &m_channel; }

private:
    QtNativeWindow m_native;
    WindowCallHandler m_channel;
    bool m_hasView = false;
    // Last: released first, before the window channel.
    std::unique_ptr<PrintService> m_print;
};
