#include "bootstrap.h"

#include "platform/app_host.h"

#include <QDebug>
#include <QUrl>

ProcessRole processRoleFor(const QStringList &args)
{
    return args.contains(QStringLiteral("--customer-display")) ? ProcessRole::CustomerDisplay
                                                               : ProcessRole::Main;
}

namespace {

QCoro::Task<> runCustomerDisplay(AppHost *host)
{
    host->showView(QUrl(QStringLiteral("qrc:/Tillora/Screens/CustomerDisplay/CustomerDisplayWindowApp.qml")));
    co_return;
}

QCoro::Task<> runMain(AppHost *host)
{
    host->showView(QUrl(QStringLiteral("qrc:/Tillora/Root/TilloraPosApp.qml")));
    co_return;
}

} // namespace

QCoro::Task<> runTilloraApp(QStringList args)
{
    AppHost *host = AppHost::current();
    if (!host) {
        qWarning() << "runTilloraApp: no host";
        co_return;
    }
    try {
        if (processRoleFor(args) == ProcessRole::CustomerDisplay)
            co_await runCustomerDisplay(host);
        else
            co_await runMain(host);
    } catch (const std::exception &e) {
        qWarning() << "start-up failed:" << e.what();
    }
}
