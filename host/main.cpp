// tillora_desktop: one main window per user session (a later start brings the running one forward and
// ends, or says why it could not), or, with "--customer-display", the customer-display window. Owns the application object and
// the window, then hands every argument to the application.
#include "bootstrap.h"
#include "host_window.h"
#include "platform/single_instance.h"
#include "platform/window_channel.h"
#include "services/client_log.h"

#include "l10n.h"
#include "platform/desktop_notifications.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// A start that finds the app running but cannot bring it forward says so, in the terminal and as a
// desktop notice, instead of ending without a word.
void sayTheRunningOneDidNotAnswer()
{
    const QString title = t(QStringLiteral("Tillora POS đang chạy"));
    const QString body = t(QStringLiteral("Phiên đang chạy không phản hồi nên không đưa được cửa sổ lên trước. Hãy chờ "
                                          "một lát rồi mở lại, hoặc đóng phiên đang chạy."));
    std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(body));
    DesktopNotifications::createDefault()->post(title, body);
    // The notice goes over the session bus: give it a moment before the process ends.
    QEventLoop settle;
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();
}

} // namespace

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
        if (!guard->acquire()) {
            if (guard->firstCameForward())
                return 0;
            sayTheRunningOneDidNotAnswer();
            return 3;
        }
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
