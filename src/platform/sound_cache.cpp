/*
 * Turns a sound's web address into a local file, downloading it when it is missing. The file name
 * is derived from the address, so a copy from an earlier run is found again without an index. The
 * first caller for an address downloads it, and callers that arrive meanwhile wait for the fetched
 * signal. Failures come out as an empty string, and the next request tries again. A separate check
 * limits how often the same sound may start.
 */
#include "platform/sound_cache.h"
#include "utils/private_folder.h"

#include "utils/log_categories.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorosignal.h>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// A sound is a few seconds of audio; anything larger is not one.
constexpr qint64 kMaxSoundBytes = 4 * 1024 * 1024;

std::shared_ptr<SoundCache> &installedCache()
{
    // Created on first use and shared by installed() and install(), so it does not depend on the
    // order in which static objects are set up.
    static std::shared_ptr<SoundCache> cache;
    return cache;
}

} // namespace

SoundCache::SoundCache(QString folder, QObject *parent)
    : QObject(parent), m_folder(folder.isEmpty() ? defaultFolder() : std::move(folder))
{
}

SoundCache::~SoundCache() = default;

QString SoundCache::defaultFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return QDir(base).filePath(QStringLiteral("Tillora POS/sounds"));
}

std::shared_ptr<SoundCache> SoundCache::installed()
{
    return installedCache();
}

void SoundCache::install(std::shared_ptr<SoundCache> cache)
{
    installedCache() = std::move(cache);
}

QString SoundCache::fileFor(const QString &address) const
{
    // Named by the address, so neither the sound's name nor the server's reaches the file system.
    const QByteArray hash = QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return QDir(m_folder).filePath(QString::fromLatin1(hash) + QStringLiteral(".ogg"));
}

// Only a permitted start is recorded. With a gap of 1500 ms and a start at 10000, a call at 11000
// is refused and one at 11500 passes; the refusal does not push the limit back.
bool SoundCache::mayStart(const QString &address)
{
    const qint64 now = nowMs ? nowMs() : QDateTime::currentMSecsSinceEpoch();
    const auto it = m_started.constFind(address);
    if (it != m_started.cend() && now - *it < gap.count())
        return false;
    m_started.insert(address, now);
    return true;
}

// The address is taken by value because the coroutine still needs it after the caller's string may
// be gone.
QCoro::Task<QString> SoundCache::localFile(QString address)
{
    const QUrl url(address);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        co_return QString();
    const QString target = fileFor(address);
    // An existing file is used without asking the server, so a sound changed under the same
    // address is not fetched again.
    if (QFileInfo(target).isFile())
        co_return target;
    if (m_inflight.contains(address)) {
        for (;;) {
            // The signal is sent for every address, so a waiter keeps listening until its own
            // comes.
            const std::tuple<QString, QString> got = co_await qCoro(this, &SoundCache::fetched);
            if (std::get<0>(got) == address)
                co_return std::get<1>(got);
        }
    }
    // Nothing suspends between the check above and this insert, so a second caller on the same
    // thread cannot slip in and start another download.
    m_inflight.insert(address);
    QString file;
    try {
        file = co_await download(address, target);
    } catch (...) {
        file.clear();
    }
    // Removed before the signal, so a waiter that resumes and asks again after a failure starts a
    // new download.
    m_inflight.remove(address);
    emit fetched(address, file);
    co_return file;
}

QCoro::Task<QString> SoundCache::download(QString address, QString target)
{
    if (!makePrivateFolder(m_folder)) {
        qCWarning(lcPlatform, "sound cache: the folder %s is not this user's own", qPrintable(m_folder));
        co_return QString();
    }
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    // Counted at the start, so failed downloads are included.
    ++m_downloads;
    QNetworkRequest request{QUrl(address)};
    request.setTransferTimeout(15000);
    // Deleted later: the coroutine resumes inside the reply's own finished signal.
    const auto deleteLater = [](QNetworkReply *r) { r->deleteLater(); };
    std::unique_ptr<QNetworkReply, decltype(deleteLater)> reply(m_network->get(request), deleteLater);
    co_await reply.get();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Reads one byte past the limit: 4194305 bytes are enough to tell that a sound is too large
    // without taking in the rest.
    const QByteArray bytes = reply->read(kMaxSoundBytes + 1);
    if (reply->error() != QNetworkReply::NoError || status != 200 || bytes.isEmpty() || bytes.size() > kMaxSoundBytes) {
        qCWarning(lcPlatform, "sound cache: %s not downloaded (HTTP %d)", qPrintable(address), status);
        co_return QString();
    }
    // Written whole to a temporary file and moved into place: a player never opens half a sound.
    QSaveFile out(target);
    // If any of these steps fails, QSaveFile drops its temporary file and leaves the target
    // untouched.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        qCWarning(lcPlatform, "sound cache: %s not written", qPrintable(target));
        co_return QString();
    }
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    co_return target;
}
