// tillora_shot SCREEN OUT.png: renders one screen offscreen and writes a PNG.
// "root" runs the ordinary start-up; "customer-display" the display role; other names are views.
#include "bootstrap.h"
#include "platform/app_host.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>

#include <cstdio>

namespace {

class ShotHost : public QQuickView, public AppHost
{
public:
    ShotHost()
    {
        QQuickView::engine()->addImportPath(QStringLiteral("qrc:/"));
        setResizeMode(QQuickView::SizeRootObjectToView);
    }
    QQmlEngine *engine() override { return QQuickView::engine(); }
    void showView(const QUrl &source) override
    {
        setSource(source);
        for (const auto &e : errors())
            std::fprintf(stderr, "%s\n", qPrintable(e.toString()));
        show();
    }
    QQuickWindow *window() override { return this; }
};

// Screens that can be rendered on their own, by module key or view name.
QUrl viewFor(const QString &screen)
{
    static const QHash<QString, QString> views = {
        {QStringLiteral("customer-display"),
         QStringLiteral("qrc:/Tillora/Screens/CustomerDisplay/CustomerDisplayWindowApp.qml")},
    };
    const auto it = views.find(screen);
    return it == views.end() ? QUrl() : QUrl(*it);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: tillora_shot SCREEN OUT.png [WIDTHxHEIGHT]\n");
        return 2;
    }
    const QString screen = args.at(1);
    const QString out = args.at(2);
    QSize size(1440, 900);
    if (args.size() > 3) {
        const auto parts = args.at(3).split(QLatin1Char('x'));
        if (parts.size() == 2)
            size = QSize(parts[0].toInt(), parts[1].toInt());
    }

    ShotHost host;
    host.resize(size);
    AppHost::setCurrent(&host);

    QCoro::Task<> start;
    if (screen == QLatin1String("root")) {
        start = tillora::main({});
    } else if (screen == QLatin1String("customer-display")) {
        start = tillora::main({QStringLiteral("--customer-display")});
    } else {
        const QUrl url = viewFor(screen);
        if (url.isEmpty()) {
            std::fprintf(stderr, "unknown screen: %s\n", qPrintable(screen));
            return 2;
        }
        host.showView(url);
    }

    // Give the start-up and the first server replies time to land, then grab.
    const int settleMs = qEnvironmentVariableIntValue("TILLORA_SHOT_SETTLE_MS") > 0
                             ? qEnvironmentVariableIntValue("TILLORA_SHOT_SETTLE_MS")
                             : 2500;
    int code = 1;
    QTimer::singleShot(settleMs, &app, [&] {
        const QImage image = host.grabWindow();
        if (!image.isNull() && image.save(out)) {
            std::printf("%s\n", qPrintable(out));
            code = 0;
        } else {
            std::fprintf(stderr, "could not render %s\n", qPrintable(screen));
        }
        app.quit();
    });
    app.exec();
    AppHost::setCurrent(nullptr);
    return code;
}
