#pragma once
// Records what the notifier shows: the banners the messenger put up and the desktop notices.
#include "platform/desktop_notifications.h"
#include "ui/app_messenger.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

struct ShownBanner
{
    QString title;
    QString body;
    bool isError = false;
    QString actionLabel;
};

// Every banner the messenger shows, in order (its duration is the messenger's own durationMs()). It
// stops listening when it goes, so a log made again for the same messenger leaves nothing dangling.
struct BannerLog
{
    QList<ShownBanner> banners;
    QObject listening;
    explicit BannerLog(AppMessenger &messenger)
    {
        QObject::connect(&messenger, &AppMessenger::serialChanged, &listening, [this, &messenger] {
            banners.append({messenger.title(), messenger.body(), messenger.isError(), messenger.actionLabel()});
        });
    }
    QStringList titles() const
    {
        QStringList out;
        for (const ShownBanner &b : banners)
            out << b.title;
        return out;
    }
};

struct RecordingDesktopNotifications : DesktopNotifications
{
    QList<QPair<QString, QString>> posts; // title, text
    void post(const QString &title, const QString &body) override { posts.append({title, body}); }
};
