#pragma once
// The decoded pictures the screens show. Items showing the same picture share one decoded copy, and
// what is kept stays within a byte cap and a count cap (lowered in low-end mode); the least recently
// used pictures go first. Qt Quick's own image cache cannot be capped, so picture items decode here.
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>

#include <list>

class ImageCache
{
public:
    static constexpr qint64 kDefaultByteLimit = 100LL * 1024 * 1024;
    static constexpr int kDefaultCountLimit = 1000;

    // The process-wide cache the picture items use.
    static ImageCache &instance();

    ImageCache() = default;
    ImageCache(const ImageCache &) = delete;
    ImageCache &operator=(const ImageCache &) = delete;

    // The decoded picture of a file (":/..." for the asset bundle), from the cache when it holds it;
    // a null image when it cannot be read. A picture bigger than the byte cap is given but not kept.
    QImage image(const QString &path);

    // Takes effect at once: pictures beyond the new caps are let go.
    void setLimits(qint64 byteLimit, int countLimit);
    qint64 byteLimit() const;
    int countLimit() const;

    qint64 bytes() const;
    int count() const;
    bool contains(const QString &path) const;
    void clear();

private:
    struct Entry {
        QString path;
        QImage image;
    };
    void trim(); // with the lock held

    mutable QMutex m_lock;
    std::list<Entry> m_entries; // most recently used first
    QHash<QString, std::list<Entry>::iterator> m_index;
    qint64 m_bytes = 0;
    qint64 m_byteLimit = kDefaultByteLimit;
    int m_countLimit = kDefaultCountLimit;
};
