/*
 * Carries the kiosk's access data, a table and JSON values from page to page as arguments, and
 * takes the guests back down the page stack by route name. Writers and readers share their keys,
 * args() with fromArgs() and tableArgs() with tableFromArgs(), so a key changed on one side alone
 * arrives empty or as a default on the other.
 */
#include "self_order_kiosk.h"

#include "self_order_welcome_screen_state.h"
#include "services/api_service.h"
#include "ui/app_navigator.h"

SelfOrderKiosk SelfOrderKiosk::fromArgs(const QVariantMap &args)
{
    return {args.value(QStringLiteral("serverUrl")).toString(), args.value(QStringLiteral("branchId")).toString(),
            args.value(QStringLiteral("token")).toString()};
}

QVariantMap SelfOrderKiosk::args() const
{
    return {{QStringLiteral("serverUrl"), server}, {QStringLiteral("branchId"), branch}, {QStringLiteral("token"), token}};
}

std::unique_ptr<ApiService> SelfOrderKiosk::makeApi() const
{
    return std::make_unique<ApiService>(server, branch, token);
}

QString selfOrderFailureText(const QString &message)
{
    static const QString prefix = QStringLiteral("Exception: ");
    // Cut at the start only; the same words further inside the message stay.
    return message.startsWith(prefix) ? message.mid(prefix.size()) : message;
}

namespace SelfOrderRoutes {

QVariantMap tableArgs(const SoTableModel &table)
{
    return {{QStringLiteral("id"), table.id},     {QStringLiteral("name"), table.name},
            {QStringLiteral("zone"), table.zone}, {QStringLiteral("posX"), table.posX},
            {QStringLiteral("posY"), table.posY}, {QStringLiteral("status"), table.status}};
}

SoTableModel tableFromArgs(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    SoTableModel table;
    table.id = map.value(QStringLiteral("id")).toString();
    table.name = map.value(QStringLiteral("name")).toString();
    table.zone = map.value(QStringLiteral("zone")).toString();
    table.posX = map.value(QStringLiteral("posX"), -1.0).toDouble();
    table.posY = map.value(QStringLiteral("posY"), -1.0).toDouble();
    table.status = map.value(QStringLiteral("status"), QStringLiteral("empty")).toString();
    return table;
}

QVariant jsonArg(const Json &value) { return value.is_null() ? QVariant() : toVariant(value); }

Json jsonFromArg(const QVariant &value) { return value.isValid() ? fromVariant(value) : Json(); }

bool backToTables(AppNavigator &navigator)
{
    return navigator.popUntil([](const QString &route) { return route == kTableRoute; });
}

bool backToGuestStart(AppNavigator &navigator, const QVariantMap &welcomeArgs)
{
    // Stops at whichever of the two pages is nearer the top. The route name read next tells them
    // apart: on the welcome page only the language is reset, anywhere else a new welcome page
    // opens on top.
    navigator.popUntil([](const QString &route) { return route == kWelcomeRoute || route == kTableRoute; });
    if (navigator.currentRouteName() == kWelcomeRoute) {
        // The next guests choose their language afresh.
        if (auto *welcome = qobject_cast<SelfOrderWelcomeScreenState *>(navigator.currentState()))
            welcome->selectLanguage(0);
        return true;
    }
    return navigator.open(kWelcomeKey, welcomeArgs);
}

} // namespace SelfOrderRoutes
