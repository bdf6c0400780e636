/*
 * Decodes picture files and keeps the results in a list ordered by last use, with a hash from path
 * to list position, so that finding, moving and dropping an entry needs no walk through the list.
 * A request tries the index first and decodes only on a miss. One mutex guards the list, the
 * index, the byte total and both caps, which must agree with each other.
 */
#include "platform/image_cache.h"

#include <QImageReader>
#include <QMutexLocker>

ImageCache &ImageCache::instance()
{
    static ImageCache cache;
    return cache;
}

QImage ImageCache::image(const QString &path)
{
    if (path.isEmpty())
        return {};
    {
        QMutexLocker lock(&m_lock);
        const auto found = m_index.constFind(path);
        if (found != m_index.constEnd()) {
            // Splicing relinks the node instead of copying it, so the iterator held in the index
            // stays valid.
            m_entries.splice(m_entries.begin(), m_entries, found.value());
            return m_entries.front().image;
        }
    }
    // Decoded outside the lock: another thread may decode the same picture meanwhile; the later copy wins.
    QImageReader reader(path);
    const QImage decoded = reader.read();
    if (decoded.isNull())
        return decoded;

    QMutexLocker lock(&m_lock);
    if (decoded.sizeInBytes() > m_byteLimit || m_countLimit <= 0)
        return decoded;
    // Another thread may have stored this path during the decoding; without taking the old copy's
    // bytes off, the total would count the picture twice.
    if (const auto old = m_index.constFind(path); old != m_index.constEnd()) {
        m_bytes -= old.value()->image.sizeInBytes();
        m_entries.erase(old.value());
        m_index.erase(old);
    }
    m_entries.push_front(Entry{path, decoded});
    m_index.insert(path, m_entries.begin());
    m_bytes += decoded.sizeInBytes();
    trim();
    return decoded;
}

void ImageCache::trim()
{
    // With a cap of 100 bytes and pictures of 60 and 50, the total of 110 drops the older one.
    while (!m_entries.empty() && (m_bytes > m_byteLimit || qsizetype(m_entries.size()) > m_countLimit)) {
        const Entry &last = m_entries.back();
        m_bytes -= last.image.sizeInBytes();
        // `last` refers into the node, so its path must be used before pop_back() destroys it.
        m_index.remove(last.path);
        m_entries.pop_back();
    }
}

void ImageCache::setLimits(qint64 byteLimit, int countLimit)
{
    QMutexLocker lock(&m_lock);
    m_byteLimit = qMax<qint64>(0, byteLimit);
    m_countLimit = qMax(0, countLimit);
    trim();
}

qint64 ImageCache::byteLimit() const
{
    QMutexLocker lock(&m_lock);
    return m_byteLimit;
}

int ImageCache::countLimit() const
{
    QMutexLocker lock(&m_lock);
    return m_countLimit;
}

qint64 ImageCache::bytes() const
{
    QMutexLocker lock(&m_lock);
    return m_bytes;
}

int ImageCache::count() const
{
    QMutexLocker lock(&m_lock);
    return int(m_entries.size());
}

bool ImageCache::contains(const QString &path) const
{
    QMutexLocker lock(&m_lock);
    return m_index.contains(path);
}

void ImageCache::clear()
{
    QMutexLocker lock(&m_lock);
    m_entries.clear();
    m_index.clear();
    m_bytes = 0;
}
