#pragma once
// The one way the application tells the user something outside the screen in front of them: a banner
// at the bottom of the main window, a notice of the operating system, or both. Every notice is muted
// while the guests' self-order page is open. Also holds the opener of the guests' pending orders,
// which the "Xem" action of a banner and the ringing bell call.
#include "services/banner_sink.h"
#include "services/session_services.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class DesktopNotifications;

struct NoticeOptions
{
    QString body;
    // None: 5 s for an error, 6 s with the view action, 3 s otherwise.
    std::optional<std::chrono::milliseconds> duration;
    bool inApp = true;
    bool isError = false;
    bool osNotify = true;
    // Offers "Xem" (the guests' pending orders) when an opener is set at that moment.
    bool showViewAction = false;
};

class AppNotifier : public QObject, public Notifier
{
    Q_OBJECT
    Q_PROPERTY(bool selfOrderScreenOpen READ selfOrderScreenOpen WRITE setSelfOrderScreenOpen NOTIFY
                   selfOrderScreenOpenChanged)
    Q_PROPERTY(bool hasPendingConfirmOpener READ hasPendingConfirmOpener NOTIFY pendingConfirmOpenerChanged)
public:
    using Opener = std::function<void()>;

    explicit AppNotifier(std::shared_ptr<DesktopNotifications> desktop, QObject *parent = nullptr);
    ~AppNotifier() override;

    // Never fails; does nothing at all while the self-order page is open.
    void show(const QString &title, const NoticeOptions &options = {});
    // The short form every screen uses: a banner always, a desktop notice only for errors.
    Q_INVOKABLE void appToast(const QString &message, bool isError = false);

    // Notifier
    void toast(const QString &message, bool isError) override { appToast(message, isError); }
    void notice(const SocketNotice &notice) override;

    // The main window's message area, attached with its shell; none (or one that is gone) shows no
    // banners. The area's toasts then come through appToast(), so the screens' messages follow the
    // same rules as every other notice.
    void setMessenger(BannerSink *messenger);
    BannerSink *messenger() const { return m_messengerLife ? m_messenger : nullptr; }

    bool selfOrderScreenOpen() const { return m_selfOrderOpen; }
    void setSelfOrderScreenOpen(bool open);

    // The table-service screen installs its opener while it is open; the handle takes it back, but only
    // while it is still the one installed.
    quint64 setPendingConfirmOpener(Opener opener);
    void releasePendingConfirmOpener(quint64 handle);
    bool hasPendingConfirmOpener() const { return bool(m_opener); }
    // "Xem" and the bell: the opener as it is now; nothing when none is set.
    Q_INVOKABLE void openPendingConfirm();

    // The banner that show() hands to the message area.
    AppBanner bannerFor(const QString &title, const NoticeOptions &options);

signals:
    void selfOrderScreenOpenChanged();
    void pendingConfirmOpenerChanged();

private:
    std::shared_ptr<DesktopNotifications> m_desktop;
    BannerSink *m_messenger = nullptr;
    QPointer<QObject> m_messengerLife; // null once the message area is gone
    bool m_selfOrderOpen = false;
    Opener m_opener;
    quint64 m_openerHandle = 0;
};
