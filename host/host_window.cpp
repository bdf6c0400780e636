#include "host_window.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QScreen>

HostWindow::HostWindow(QWindow *parent)
    : QQuickView(parent)
{
    setFlags(flags() | Qt::FramelessWindowHint | Qt::Window);
    setTitle(QStringLiteral("Tillora POS"));
    setResizeMode(QQuickView::SizeRootObjectToView);
    QQuickView::engine()->addImportPath(QStringLiteral("qrc:/"));
    const QScreen *screen = QGuiApplication::primaryScreen();
    setGeometry(initialGeometry(screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080)));
}

QRect HostWindow::initialGeometry(const QRect &workArea)
{
    int w = 1440, h = 900;
    if (workArea.width() < w + 20 || workArea.height() < h + 20) {
        w = std::min(w, workArea.width() - 20);
        h = std::min(h, workArea.height() - 20);
    }
    return {10, 10, w, h};
}

void HostWindow::showView(const QUrl &source)
{
    setSource(source);
    if (status() == QQuickView::Error) {
        for (const auto &e : errors())
            qWarning().noquote() << e.toString();
    }
    if (!isVisible()) {
        show();
        // Shown maximised once the first frame is on screen.
        auto conn = std::make_shared<QMetaObject::Connection>();
        *conn = connect(this, &QQuickWindow::frameSwapped, this, [this, conn] {
            disconnect(*conn);
            showMaximized();
        });
    }
}
