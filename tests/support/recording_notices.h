#pragma once
// Records what the notifier shows: the banners handed to the message area and the desktop notices.
#include "platform/desktop_notifications.h"
#include "services/app_notifier.h"

#include <QList>
#include <QPair>
#include <QString>

struct RecordingBannerArea : BannerArea
{
    QList<InAppBanner> banners;
    void replaceBanner(const InAppBanner &banner) override { banners.append(banner); }
    QStringList titles() const
    {
        QStringList out;
        for (const InAppBanner &b : banners)
            out << b.title;
        return out;
    }
};

struct RecordingDesktopNotifications : DesktopNotifications
{
    QList<QPair<QString, QString>> posts; // title, text
    void post(const QString &title, const QString &body) override { posts.append({title, body}); }
};
