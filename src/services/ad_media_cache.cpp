/*
 * Turns advertisement sources into paths or addresses a player can open, keeping decoded media as
 * files named by a hash of their source. materializeAdSources hands a job to a worker thread,
 * where materializeNow goes through the sources in order and collects the paths it used and their
 * total size. prune then gets that set, so files of the current list survive and leftovers share
 * the remaining room. A source that fails is skipped without stopping the others.
 */
#include "services/ad_media_cache.h"
#include "utils/off_thread.h"
#include "utils/private_folder.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <memory>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Marks the files prune may delete; anything else in the folder is left alone.
const QString kFilePrefix = QStringLiteral("ad_");

bool startsWithCi(const QString &text, QLatin1StringView prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

bool isDataMedia(const QString &source)
{
    return startsWithCi(source, QLatin1StringView("data:image/")) || startsWithCi(source, QLatin1StringView("data:video/"));
}

bool isWebAddress(const QString &source)
{
    return startsWithCi(source, QLatin1StringView("http://")) || startsWithCi(source, QLatin1StringView("https://"));
}

// The bytes of a file when it is a plain file (not a link) of exactly `size` bytes; none otherwise.
std::optional<QByteArray> readExisting(const QString &path, qint64 size)
{
    const QFileInfo info(path);
    // isFile() follows links, so the link test has to be separate. Comparing the size first saves
    // reading a file that cannot match.
    if (!info.exists() || info.isSymLink() || !info.isFile() || info.size() != size)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// The path of a local source when it names a plain file inside the folder; "" otherwise.
QString insideFolder(const QString &source, const QString &canonicalFolder)
{
    QString local = source;
    if (startsWithCi(source, QLatin1StringView("file:")))
        local = QUrl(source).toLocalFile();
    if (local.isEmpty() || canonicalFolder.isEmpty())
        return {};
    const QFileInfo info(local);
    // The canonical path has links and ".." resolved, so a link inside the folder that points out
    // of it is refused. It is empty for a file that does not exist.
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile())
        return {};
    // The slash matters: without it a file in "/c/ads_old" would pass for one in "/c/ads".
    return canonical.startsWith(canonicalFolder + QLatin1Char('/')) ? canonical : QString();
}

// Removes the cache's files that `keep` does not name, oldest first, until the folder holds at most
// `budget` bytes.
void prune(const QString &folder, const QSet<QString> &keep, qint64 budget)
{
    const QFileInfoList files = QDir(folder).entryInfoList({kFilePrefix + QLatin1Char('*')},
                                                           QDir::Files | QDir::Hidden | QDir::System,
                                                           QDir::Time); // newest first
    // Kept files are counted before any leftover, whatever their age, because they are never
    // removed here.
    qint64 total = 0;
    for (const QFileInfo &f : files) {
        if (keep.contains(f.absoluteFilePath()))
            total += f.size();
    }
    for (const QFileInfo &f : files) {
        if (keep.contains(f.absoluteFilePath()))
            continue;
        // With a budget of 100, 60 kept and leftovers of 30, 20 and 5 from newest to oldest, the
        // 30 stays (90), the 20 goes and the 5 stays (95). Links go regardless of size.
        if (total + f.size() <= budget && !f.isSymLink())
            total += f.size();
        else
            QFile::remove(f.absoluteFilePath());
    }
}

} // namespace

QString AdMediaCache::folder()
{
    // The generic location does not contain the application's name, so processes with different
    // names still get the same folder.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/tillora_ads");
}

QString AdMediaCache::extensionOf(const QString &dataUrl)
{
    // All image types share one extension, which isAdVideoSource does not count as video.
    if (startsWithCi(dataUrl, QLatin1StringView("data:image/")))
        return QStringLiteral(".img");
    if (dataUrl.contains(QLatin1StringView("video/quicktime")))
        return QStringLiteral(".mov");
    if (dataUrl.contains(QLatin1StringView("video/x-msvideo")))
        return QStringLiteral(".avi");
    if (dataUrl.contains(QLatin1StringView("video/x-matroska")))
        return QStringLiteral(".mkv");
    // Any type not named above ends here, "video/mp4" included.
    return QStringLiteral(".mp4");
}

QStringList AdMediaCache::materializeNow(const QStringList &sources, const QString &folder, qint64 maxBytes)
{
    const bool folderReady = makePrivateFolder(folder);
    // Without a folder this stays empty, which makes insideFolder refuse every file, so only web
    // addresses get through.
    const QString canonicalFolder = folderReady ? QFileInfo(folder).canonicalFilePath() : QString();
    QStringList out;
    QSet<QString> used;
    qint64 usedBytes = 0;
    for (const QString &source : sources) {
        if (source.isEmpty())
            continue;
        if (isWebAddress(source)) {
            out.append(source);
            continue;
        }
        if (!isDataMedia(source)) {
            // A file is taken only from the cache folder; other schemes not at all.
            if (startsWithCi(source, QLatin1StringView("data:")))
                continue;
            const QString path = insideFolder(source, canonicalFolder);
            if (path.isEmpty())
                continue;
            // A repeated source is listed again in the result, but its bytes count once.
            if (!used.contains(path)) {
                const qint64 size = QFileInfo(path).size();
                // Only this source is dropped; a later, smaller one may still fit. With a limit of
                // 100, files of 70, 50 and 20 leave the first and the last.
                if (usedBytes + size > maxBytes)
                    continue;
                usedBytes += size;
                used.insert(path);
            }
            out.append(path);
            continue;
        }
        if (!folderReady)
            continue;
        const qsizetype comma = source.indexOf(QLatin1Char(','));
        // A data URL without a comma is decoded whole and fails on its ":", which is not a Base64
        // character.
        const QByteArray encoded = (comma < 0 ? source : source.mid(comma + 1)).toLatin1();
        const auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
        if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok || decoded.decoded.isEmpty())
            continue;
        const QByteArray bytes = decoded.decoded;
        // The hash covers the whole source with its media type, so the same source finds its file
        // again on the next run. Sixteen bytes give 32 hex digits in the name.
        const QByteArray digest = QCryptographicHash::hash(source.toUtf8(), QCryptographicHash::Sha256);
        // Built on the canonical folder so that it equals the absolute path prune compares with.
        const QString path = canonicalFolder + QLatin1Char('/') + kFilePrefix
                             + QString::fromLatin1(digest.left(16).toHex()) + extensionOf(source);
        if (!used.contains(path)) {
            if (usedBytes + bytes.size() > maxBytes)
                continue;
            // The content is compared, not just the name, so a damaged file of the same size is
            // written again.
            if (readExisting(path, bytes.size()) == bytes) {
                // Kept fresh for the pruning, which removes the oldest first.
                QFile touch(path);
                if (touch.open(QIODevice::ReadWrite))
                    touch.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
            } else {
                QFile::remove(path); // a link or a stale file is replaced, never written through
                // QSaveFile writes a temporary file and renames it on commit, so the other process
                // never reads a half-written one.
                QSaveFile file(path);
                if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
                    continue;
            }
            // Counted only once the file is in place, so a failed write takes no room from later
            // sources.
            usedBytes += bytes.size();
            used.insert(path);
        }
        out.append(path);
    }
    if (folderReady)
        prune(canonicalFolder, used, maxBytes);
    return out;
}

QCoro::Task<QStringList> materializeAdSources(QStringList sources)
{
    struct Job
    {
        QStringList sources;
        QString folder;
        qint64 maxBytes = 0;
        QStringList result;
    };
    // The worker holds its own reference, so the job outlives this coroutine if it is destroyed
    // while waiting. The folder and limit are read here, before the thread starts.
    auto job = std::make_shared<Job>();
    job->sources = std::move(sources);
    job->folder = AdMediaCache::folder();
    job->maxBytes = AdMediaCache::maxBytes;
    auto storing = runOffThread([job] { job->result = AdMediaCache::materializeNow(job->sources, job->folder, job->maxBytes); });
    co_await storing;
    // Read only after the wait, when the worker has finished writing it, so no lock is needed.
    QStringList result = job->result;
    co_return result;
}

bool isAdVideoSource(const QString &source)
{
    // The extensions are those extensionOf gives to videos; a new one has to be added in both
    // places.
    const QString lower = source.toLower();
    return lower.startsWith(QLatin1StringView("data:video/")) || lower.endsWith(QLatin1StringView(".mp4"))
           || lower.endsWith(QLatin1StringView(".mov")) || lower.endsWith(QLatin1StringView(".avi"))
           || lower.endsWith(QLatin1StringView(".mkv"));
}
