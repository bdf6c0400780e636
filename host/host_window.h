#pragma once
#include "platform/app_host.h"

#include <QQuickView>

// The frameless main window; the application shows its views in it.
class HostWindow : public QQuickView, public AppHost
{
    Q_OBJECT
public:
    explicit HostWindow(QWindow *parent = nullptr);

    QQmlEngine *engine() override { return QQuickView::engine(); }
    void showView(const QUrl &source) override;
    QQuickWindow *window() override { return this; }

    // 1440x900 at (10,10), or the work area less 20 on a smaller screen.
    static QRect initialGeometry(const QRect &workArea);
};
