// tillora_desktop: owns the application object and the window, then hands control to the application.
#include "bootstrap.h"
#include "host_window.h"

#include <QGuiApplication>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Tillora POS"));
    app.setOrganizationName(QStringLiteral("Tillora"));

    HostWindow window;
    AppHost::setCurrent(&window);
    auto start = tillora::main(app.arguments());
    const int code = app.exec();
    AppHost::setCurrent(nullptr);
    return code;
}
