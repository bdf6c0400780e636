#pragma once
// The offered update as the launcher's banner and the top bar's chip show it: checked when asked and
// again whenever the update context changes (a change of server clears it at once); only the latest
// check may set it. "Cập nhật ngay" downloads and installs; a refusal or failure comes back as text.
#include "services/app_updater.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class ApiService;

class UpdateOffer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its screen")
    Q_PROPERTY(bool offered READ offered NOTIFY updateChanged)
    // "Có bản cập nhật mới" and the version.
    Q_PROPERTY(QString title READ title NOTIFY updateChanged)
    Q_PROPERTY(QString notes READ notes NOTIFY updateChanged)
    // "Để sau" is offered only for an update that may wait.
    Q_PROPERTY(bool canPostpone READ canPostpone NOTIFY updateChanged)
    Q_PROPERTY(bool downloading READ downloading NOTIFY downloadingChanged)
public:
    UpdateOffer(ApiService &api, AppUpdater &updater, QObject *parent = nullptr);

    bool offered() const { return m_update.has_value(); }
    QString title() const;
    QString notes() const { return m_update ? m_update->notes : QString(); }
    bool canPostpone() const { return m_update && !m_update->mandatory; }
    bool downloading() const { return m_downloading; }
    const std::optional<UpdateInfo> &update() const { return m_update; }
    int checksStarted() const { return m_checkCounter; }

    // Starts a check; an older one that ends after a newer one is dropped.
    Q_INVOKABLE void check();
    // Hides the banner until the next check.
    Q_INVOKABLE void postpone();
    // Downloads and starts the installer (the program then ends); nothing while one is running.
    Q_INVOKABLE void install();

signals:
    void updateChanged();
    void downloadingChanged();
    // The refusal or failure of an installation, for a red snack bar.
    void installFailed(const QString &text);

private:
    QCoro::Task<> runCheck();
    QCoro::Task<> runInstall();
    void setUpdate(std::optional<UpdateInfo> update);
    void setDownloading(bool on);
    void contextChanged();

    QPointer<ApiService> m_api;
    QPointer<AppUpdater> m_updater;
    std::optional<UpdateInfo> m_update;
    bool m_downloading = false;
    int m_checkCounter = 0;
};
