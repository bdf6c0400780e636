// ctest-label: unit
// The pictures the screens show are decoded once, shared, and kept within a byte and a count cap that
// low-end mode lowers.
#include "aspect_safe_image.h"
#include "platform/image_cache.h"
#include "services/perf_mode.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

class TestImageCache : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // A picture file of w x h pixels (4 bytes each once decoded).
    QString picture(int i, int w = 64, int h = 64)
    {
        const QString path = QDir(m_dir.path()).filePath(QStringLiteral("p%1_%2x%3.png").arg(i).arg(w).arg(h));
        if (!QFile::exists(path)) {
            QImage image(w, h, QImage::Format_ARGB32);
            image.fill(QColor::fromHsv(i * 7 % 360, 200, 200));
            image.save(path);
        }
        return path;
    }

private slots:
    void cleanup()
    {
        ImageCache::instance().setLimits(ImageCache::kDefaultByteLimit, ImageCache::kDefaultCountLimit);
        ImageCache::instance().clear();
        PerfMode::_reset();
    }

    // Whichever cap is reached first bounds the cache; the newest pictures stay.
    void capsHold_data()
    {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<qint64>("byteLimit");
        QTest::addColumn<int>("countLimit");
        QTest::addColumn<int>("kept");
        const qint64 one = 64 * 64 * 4;
        QTest::newRow("count cap") << 12 << 100 * one << 5 << 5;
        QTest::newRow("byte cap") << 12 << 3 * one + 10 << 100 << 3;
        QTest::newRow("both roomy") << 12 << 100 * one << 100 << 12;
        QTest::newRow("exactly at the byte cap") << 4 << 4 * one << 100 << 4;
    }
    void capsHold()
    {
        QFETCH(int, pictures);
        QFETCH(qint64, byteLimit);
        QFETCH(int, countLimit);
        QFETCH(int, kept);
        ImageCache cache;
        cache.setLimits(byteLimit, countLimit);
        for (int i = 0; i < pictures; ++i)
            QVERIFY(!cache.image(picture(i)).isNull());
        QCOMPARE(cache.count(), kept);
        QVERIFY(cache.bytes() <= byteLimit);
        QCOMPARE(cache.bytes(), qint64(kept) * 64 * 64 * 4);
        for (int i = 0; i < pictures; ++i)
            QCOMPARE(cache.contains(picture(i)), i >= pictures - kept);
    }

    // The least recently used picture goes first; a picture used again moves to the front.
    void leastRecentlyUsedGoesFirst()
    {
        ImageCache cache;
        cache.setLimits(ImageCache::kDefaultByteLimit, 3);
        cache.image(picture(0));
        cache.image(picture(1));
        cache.image(picture(2));
        const QImage again = cache.image(picture(0));
        cache.image(picture(3));
        QVERIFY(cache.contains(picture(0)));
        QVERIFY(!cache.contains(picture(1)));
        QVERIFY(cache.contains(picture(2)));
        QVERIFY(cache.contains(picture(3)));
        // Served from the cache: the same decoded pixels.
        QCOMPARE(cache.image(picture(0)).constBits(), again.constBits());
    }

    // A picture bigger than the byte cap is still shown but not kept; unreadable files are not kept.
    void oversizeAndUnreadablePictures()
    {
        ImageCache cache;
        cache.setLimits(64 * 64 * 4, 10);
        const QImage big = cache.image(picture(0, 128, 128));
        QCOMPARE(big.size(), QSize(128, 128));
        QCOMPARE(cache.count(), 0);
        QVERIFY(cache.image(QDir(m_dir.path()).filePath(QStringLiteral("missing.png"))).isNull());
        QCOMPARE(cache.count(), 0);
    }

    // Low-end mode lowers the caps of the cache the picture items use, and that at once.
    void lowEndModeLowersTheCaps()
    {
        auto &cache = ImageCache::instance();
        for (int i = 0; i < 310; ++i)
            cache.image(picture(i, 8, 8));
        QCOMPARE(cache.count(), 310);
        PerfMode::_apply();
        QVERIFY(PerfMode::lowEnd());
        QCOMPARE(cache.byteLimit(), qint64(50331648));
        QCOMPARE(cache.countLimit(), 300);
        QCOMPARE(cache.count(), 300);
        QVERIFY(!cache.contains(picture(9, 8, 8)));
        QVERIFY(cache.contains(picture(10, 8, 8)));
    }

    // Thumbnails decode through the cache: two showing one picture share one decoded copy.
    void thumbnailsShareOneDecodedPicture()
    {
        const QUrl source = QUrl::fromLocalFile(picture(1, 32, 16));
        AspectSafeImage first;
        AspectSafeImage second;
        first.setSource(source);
        second.setSource(source);
        QVERIFY(first.ready());
        QVERIFY(second.ready());
        QCOMPARE(ImageCache::instance().count(), 1);
        QVERIFY(ImageCache::instance().contains(picture(1, 32, 16)));
    }
};

QTEST_MAIN(TestImageCache)
#include "tst_image_cache.moc"
