#pragma once
// The notification sounds kept on this machine: each sound file is downloaded once into a folder only
// this user can read and write, then played from there. A burst of events that ring the same sound
// reads the disk instead of downloading it again for every ring.
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;

class SoundCache : public QObject
{
    Q_OBJECT
public:
    // `folder` empty: defaultFolder().
    explicit SoundCache(QString folder = {}, QObject *parent = nullptr);
    ~SoundCache() override;

    // The user's cache folder, then "Tillora POS/sounds".
    static QString defaultFolder();
    QString folder() const { return m_folder; }

    // The local copy of the sound at `address` (http or https): downloaded the first time, one download
    // however many callers ask at once. Empty when it cannot be had; the caller then plays the address.
    QCoro::Task<QString> localFile(QString address);
    // Where the copy of `address` is kept (whether or not it is there yet).
    QString fileFor(const QString &address) const;

    // Downloads started by this cache (tests, benchmarks).
    int downloads() const { return m_downloads; }

    // False when this sound started less than `gap` ago: a burst of the same event rings once, not
    // over itself. The clock is replaceable for tests.
    bool mayStart(const QString &address);
    std::chrono::milliseconds gap{1500};
    std::function<qint64()> nowMs;

    // The cache the notification sounds and the ringer use; none until the start-up installs one
    // (then sounds are played from their addresses).
    static std::shared_ptr<SoundCache> installed();
    static void install(std::shared_ptr<SoundCache> cache);

signals:
    void fetched(QString address, QString file);

private:
    QCoro::Task<QString> download(QString address, QString target);

    QString m_folder;
    QNetworkAccessManager *m_network = nullptr;
    QSet<QString> m_inflight;
    QHash<QString, qint64> m_started;
    int m_downloads = 0;
};
