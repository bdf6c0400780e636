// The yardstick of the start-up benchmark: a bare Qt Quick window (one rectangle and one text) that
// prints "FRAME" on stdout when its first frame is on screen, then quits. Links Qt only.
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1280, 800);
    QObject::connect(&view, &QQuickWindow::frameSwapped, &app, [&app] {
        std::fputs("FRAME\n", stdout);
        std::fflush(stdout);
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    }, Qt::SingleShotConnection);
    QQmlComponent component(view.engine());
    component.setData("import QtQuick\nRectangle { color: \"white\"; Text { anchors.centerIn: parent; text: \"Tillora\" } }\n",
                      QUrl(QStringLiteral("bare.qml")));
    auto *item = qobject_cast<QQuickItem *>(component.create());
    if (!item)
        return 1;
    view.setContent(QUrl(), &component, item);
    view.show();
    return app.exec();
}
