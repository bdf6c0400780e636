/*
 * Routes each message to the desktop, to the main window's message area, or to both, with show()
 * as the common end of toasts and socket notices. Toasts raised by the attached area come back
 * through appToast(), so they meet the same mute check as the rest. The message area is not owned
 * here: a guarded pointer to its QObject decides whether the raw pointer may still be used.
 */
#include "services/app_notifier.h"

#include "l10n.h"
#include "platform/desktop_notifications.h"
#include "services/socket_service.h"

using namespace std::chrono_literals;

AppNotifier::AppNotifier(std::shared_ptr<DesktopNotifications> desktop, QObject *parent)
    : QObject(parent), m_desktop(desktop ? std::move(desktop) : std::make_shared<NoDesktopNotifications>())
{
}

AppNotifier::~AppNotifier()
{
    if (BannerSink *attached = this->messenger())
        attached->setToastRoute(nullptr);
}

void AppNotifier::setMessenger(BannerSink *messenger)
{
    if (this->messenger() == messenger)
        return;
    // The old area loses its route before the new one is stored; otherwise both would go on
    // feeding this notifier.
    if (BannerSink *attached = this->messenger())
        attached->setToastRoute(nullptr);
    m_messenger = messenger;
    m_messengerLife = messenger ? messenger->sinkObject() : nullptr;
    if (!messenger)
        return;
    // The area may outlive the notifier, so the route holds a guarded pointer and does nothing
    // once the notifier is gone.
    QPointer<AppNotifier> self(this);
    messenger->setToastRoute([self](const QString &text, bool isError) {
        if (self)
            self->appToast(text, isError);
    });
}

AppBanner AppNotifier::bannerFor(const QString &title, const NoticeOptions &options)
{
    AppBanner banner;
    banner.title = title;
    banner.body = options.body;
    banner.isError = options.isError;
    // Without a duration the banner keeps the default that AppBanner starts with.
    if (options.duration)
        banner.durationMs = int(options.duration->count());
    // Offered only while an opener is set; pressed, it calls the opener of that moment.
    if (options.showViewAction && m_opener) {
        banner.actionLabel = t(QStringLiteral("Xem"));
        QPointer<AppNotifier> self(this);
        banner.action = [self] {
            if (self)
                self->openPendingConfirm();
        };
    }
    return banner;
}

void AppNotifier::show(const QString &title, const NoticeOptions &options)
{
    if (m_selfOrderOpen)
        return;
    if (options.osNotify) {
        // Each channel has its own try block, so a failing desktop notice does not stop the
        // banner.
        try {
            m_desktop->post(title, options.body.isEmpty() ? title : options.body);
        } catch (...) {
        }
    }
    if (BannerSink *area = messenger(); options.inApp && area) {
        try {
            area->show(bannerFor(title, options));
        } catch (...) {
        }
    }
}

void AppNotifier::appToast(const QString &message, bool isError)
{
    NoticeOptions options;
    options.isError = isError;
    options.osNotify = isError;
    show(message, options);
}

void AppNotifier::notice(const SocketNotice &notice)
{
    NoticeOptions options;
    options.body = notice.body;
    options.inApp = notice.inApp;
    options.osNotify = notice.osNotify;
    options.showViewAction = notice.showViewAction;
    show(notice.title, options);
}

void AppNotifier::setSelfOrderScreenOpen(bool open)
{
    if (m_selfOrderOpen == open)
        return;
    m_selfOrderOpen = open;
    emit selfOrderScreenOpenChanged();
}

quint64 AppNotifier::setPendingConfirmOpener(Opener opener)
{
    m_opener = std::move(opener);
    emit pendingConfirmOpenerChanged();
    // Each installation gets a new handle. If a first opener holds 1 and a second replaces it with
    // 2, releasing 1 leaves the second in place.
    return ++m_openerHandle;
}

void AppNotifier::releasePendingConfirmOpener(quint64 handle)
{
    if (handle != m_openerHandle || !m_opener)
        return;
    m_opener = nullptr;
    emit pendingConfirmOpenerChanged();
}

void AppNotifier::openPendingConfirm()
{
    if (!m_opener)
        return;
    const Opener opener = m_opener; // the opener may replace itself while it runs
    try {
        opener();
    } catch (...) {
    }
}
