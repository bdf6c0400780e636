// The yardstick of the start-up benchmark: a bare Qt Quick window (one rectangle and one text) that
// prints "FRAME rss_mib=<its resident memory> anon_mib=<its anonymous part> pss_mib=<its proportional
// share>" on stdout when its first frame is on screen, then quits.
// Links Qt only.
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>

#include <cstdio>

namespace {

// Read by the process itself at its first frame, as the application reads its own: read from outside,
// the figure would be taken while the window tears down.
// `field` is "VmRSS:" (all resident memory) or "RssAnon:" (its anonymous part) of /proc/self/status, or
// "Pss:" of /proc/self/smaps_rollup.
double residentMiB(const char *field, const char *file = "/proc/self/status")
{
    QFile status(QString::fromLatin1(file));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1280, 800);
    QObject::connect(&view, &QQuickWindow::frameSwapped, &app, [&app] {
        std::printf("FRAME rss_mib=%.1f anon_mib=%.1f pss_mib=%.1f\n", residentMiB("VmRSS:"), residentMiB("RssAnon:"),
                    residentMiB("Pss:", "/proc/self/smaps_rollup"));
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
    // As the program shows its window: maximised, so both draw the same screen.
    view.showMaximized();
    return app.exec();
}
