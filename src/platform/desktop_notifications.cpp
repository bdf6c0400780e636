/*
 * Posts notices over D-Bus where the build has it; createDefault otherwise hands out the variant
 * that does nothing.
 */
#include "platform/desktop_notifications.h"

#ifdef TILLORA_HAVE_DBUS
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QVariantMap>

void DBusDesktopNotifications::post(const QString &title, const QString &body)
{
    // The connection is kept for later notices; one given to the constructor is used as it is.
    if (!m_bus)
        m_bus = QDBusConnection::sessionBus();
    // Without a connected bus the notice is silently dropped, as the interface promises that
    // posting never fails.
    if (!m_bus->isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                       QLatin1String(kInterface), QStringLiteral("Notify"));
    // app_name, replaces_id (0: a new notice), app_icon, summary, body, actions, hints, expire_timeout
    // (-1: the desktop's default).
    call << QStringLiteral("Tillora POS") << uint(0) << QString() << title << body << QStringList() << QVariantMap() << int(-1);
    m_bus->asyncCall(call);
}
#endif

std::shared_ptr<DesktopNotifications> DesktopNotifications::createDefault()
{
#ifdef TILLORA_HAVE_DBUS
    return std::make_shared<DBusDesktopNotifications>();
#else
    return std::make_shared<NoDesktopNotifications>();
#endif
}
