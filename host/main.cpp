// tillora_desktop: one main window per user session (a later start brings the running one forward and
// ends), or, with "--customer-display", the customer-display window. Owns the application object and
// the window, then hands every argument to the application.
#include "bootstrap.h"
#include "host_window.h"
#include "platform/single_instance.h"
#include "platform/window_channel.h"
#include "services/client_log.h"

#include <QGuiApplication>

#include <memory>

int main(int argc, char *argv[])
{
    roomyAllocatorForStart();
    GuardedApplication<QGuiApplication> app(argc, argv);
    app.setApplicationName(QStringLiteral("Tillora POS"));
    app.setOrganizationName(QStringLiteral("Tillora"));

    QStringList args = app.arguments();
    if (!args.isEmpty())
        args.removeFirst();
    const ProcessRole role = processRoleFor(args);

    std::unique_ptr<SingleInstanceGuard> guard;
    if (role == ProcessRole::Main) {
        guard = std::make_unique<SingleInstanceGuard>();
        if (!guard->acquire())
            return 0;
    }

    HostWindow window(role == ProcessRole::Main ? QStringLiteral("Tillora POS") : QStringLiteral("Màn hình phụ"));
    AppHost::setCurrent(&window);
    WindowChannel::setCurrent(window.channel());
    if (guard)
        QObject::connect(guard.get(), &SingleInstanceGuard::raiseRequested, &window, [&window] { raiseWindow(&window); });

    auto start = tillora::main(args);
    // A start-up that ends without a view (a display process that cannot serve its bridge) ends the
    // process with a failure instead of leaving it running unseen.
    start.then([&window] {
        if (!window.hasView())
            QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    });
    const int code = app.exec();
    WindowChannel::setCurrent(nullptr);
    AppHost::setCurrent(nullptr);
    return code;
}
