#pragma once
// Notices of the operating system (outside the window). Posting never waits and never fails: a
// desktop without a notification service just shows nothing.
#include <QString>

#include <memory>

class DesktopNotifications
{
public:
    virtual ~DesktopNotifications() = default;
    // A new notice (never replacing an earlier one), with sound as the desktop sets it.
    virtual void post(const QString &title, const QString &body) = 0;

    // The session bus's org.freedesktop.Notifications where the build has D-Bus, else one that shows
    // nothing.
    static std::shared_ptr<DesktopNotifications> createDefault();
};

class NoDesktopNotifications : public DesktopNotifications
{
public:
    void post(const QString &, const QString &) override {}
};

#ifdef TILLORA_HAVE_DBUS
#include <QDBusConnection>

#include <optional>

// org.freedesktop.Notifications.Notify on the given bus; the reply (the notice's id or an error) is
// not awaited.
class DBusDesktopNotifications : public DesktopNotifications
{
public:
    // Without a bus: the session bus, connected at the first notice.
    DBusDesktopNotifications() = default;
    explicit DBusDesktopNotifications(QDBusConnection bus) : m_bus(std::move(bus)) {}
    void post(const QString &title, const QString &body) override;

    static constexpr auto kService = "org.freedesktop.Notifications";
    static constexpr auto kPath = "/org/freedesktop/Notifications";
    static constexpr auto kInterface = "org.freedesktop.Notifications";

private:
    std::optional<QDBusConnection> m_bus;
};
#endif
