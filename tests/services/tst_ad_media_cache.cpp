// ctest-label: unit
// The advertisement media cache: data URLs become files of a folder of this user's own, written once
// and reused, web addresses pass, other files and schemes are refused, and the folder stays bounded.
#include "services/ad_media_cache.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <sys/stat.h>

namespace {

QString videoUrl(const QByteArray &bytes, const QString &type = QStringLiteral("video/mp4"))
{
    return QStringLiteral("data:") + type + QStringLiteral(";base64,") + QString::fromLatin1(bytes.toBase64());
}

QString imageUrl(const QByteArray &bytes)
{
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

ino_t adInodeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

QByteArray adFileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void plantAdFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestAdMediaCache : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString folder() const { return m_dir.path() + QStringLiteral("/cache/tillora_ads"); }
    QStringList run(const QStringList &sources, qint64 maxBytes = 1 << 20)
    {
        return AdMediaCache::materializeNow(sources, folder(), maxBytes);
    }

private Q_SLOTS:
    void cleanup() { QDir(folder()).removeRecursively(); }

    // Through the asynchronous entry: the folder is this user's cache, only this user may enter it.
    void defaultFolderIsPrivate()
    {
        const QStringList out = runTask(materializeAdSources({videoUrl("clip")}));
        QCOMPARE(out.size(), 1);
        QVERIFY(out[0].startsWith(QFileInfo(AdMediaCache::folder()).canonicalFilePath() + QLatin1Char('/')));
        QCOMPARE(adFileBytes(out[0]), QByteArray("clip"));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(AdMediaCache::folder()).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0700));
        QVERIFY(!AdMediaCache::folder().startsWith(QDir::tempPath()));
    }

    void sameVideoTwiceIsOneFileWrittenOnce()
    {
        const QString source = videoUrl("0123456789");
        const QStringList first = run({source, source});
        QCOMPARE(first.size(), 2);
        QCOMPARE(first[0], first[1]);
        QVERIFY(first[0].endsWith(QLatin1String(".mp4")));
        QCOMPARE(QDir(folder()).entryList(QDir::Files).size(), 1);
        const ino_t written = adInodeOf(first[0]);
        QCOMPARE(run({source}), QStringList{first[0]});
        QCOMPARE(adInodeOf(first[0]), written); // not written again
    }

    void dropsWhatCannotBeUsed()
    {
        QCOMPARE(run({QString(), QStringLiteral("https://cdn.example/a.png"), QStringLiteral("data:image/png;base64,@@@")}),
                 QStringList{QStringLiteral("https://cdn.example/a.png")});
        QCOMPARE(run({QStringLiteral("data:image/png;base64,")}), QStringList{});
    }

    void extensionByMediaType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("extension");
        QTest::newRow("quicktime") << "video/quicktime" << ".mov";
        QTest::newRow("avi") << "video/x-msvideo" << ".avi";
        QTest::newRow("matroska") << "video/x-matroska" << ".mkv";
        QTest::newRow("webm, not named") << "video/webm" << ".mp4";
        QTest::newRow("an image") << "image/jpeg" << ".img";
    }
    void extensionByMediaType()
    {
        QFETCH(QString, type);
        QFETCH(QString, extension);
        const QStringList out = run({videoUrl("bytes", type)});
        QCOMPARE(out.size(), 1);
        QVERIFY2(out[0].endsWith(extension), qPrintable(out[0]));
    }

    // Only web addresses, data URLs of pictures and videos, and files of the cache folder itself.
    void acceptsOnlyTheCacheFolderAndWeb()
    {
        const QString outside = m_dir.path() + QStringLiteral("/secret.png");
        plantAdFile(outside, "private");
        const QString inside = run({imageUrl("picture")}).value(0);
        QVERIFY(!inside.isEmpty());
        const QString link = folder() + QStringLiteral("/ad_link.img");
        QVERIFY(QFile::link(outside, link));

        const QStringList out = run({outside, QUrl::fromLocalFile(outside).toString(), QStringLiteral("/etc/passwd"),
                                     folder() + QStringLiteral("/../../secret.png"), link,
                                     QStringLiteral("data:text/html;base64,PGI+"), QStringLiteral("ftp://x/a.png"),
                                     QStringLiteral("http://x/a.png"), inside, QUrl::fromLocalFile(inside).toString()});
        QCOMPARE(out, (QStringList{QStringLiteral("http://x/a.png"), inside, inside}));
    }

    // A file planted under the expected name, of the right length but other bytes, is replaced; a
    // folder left open to others is narrowed to this user.
    void replacesPlantedFilesAndNarrowsTheFolder()
    {
        const QString source = imageUrl("ABCDEFGH");
        const QString path = run({source}).value(0);
        plantAdFile(path, "abcdefgh");
        QVERIFY(QFile::setPermissions(folder(), QFileDevice::Permissions(0x7755)));
        QCOMPARE(run({source}), QStringList{path});
        QCOMPARE(adFileBytes(path), QByteArray("ABCDEFGH"));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(folder()).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0700));
    }

    // A folder that is a link is refused: nothing is written through it.
    void refusesALinkedFolder()
    {
        const QString target = m_dir.path() + QStringLiteral("/elsewhere");
        QVERIFY(QDir().mkpath(target));
        QVERIFY(QDir().mkpath(QFileInfo(folder()).absolutePath()));
        QVERIFY(QFile::link(target, folder()));
        QCOMPARE(run({imageUrl("x"), QStringLiteral("https://a/b.png")}), QStringList{QStringLiteral("https://a/b.png")});
        QVERIFY(QDir(target).isEmpty());
        QFile::remove(folder());
    }

    // The list is cut where the folder would overflow; files no list uses are removed, oldest first.
    void staysWithinItsSize()
    {
        const QString a = videoUrl(QByteArray(400, 'a'));
        const QString b = videoUrl(QByteArray(400, 'b'));
        const QString c = videoUrl(QByteArray(400, 'c'));
        const QStringList first = run({a, b, c}, 1000);
        QCOMPARE(first.size(), 2);
        QCOMPARE(adFileBytes(first[1]), QByteArray(400, 'b'));

        const QStringList second = run({c}, 1000);
        QCOMPARE(second.size(), 1);
        // c (400) and the newer of a and b fit; the older one goes.
        QCOMPARE(QDir(folder()).entryList(QDir::Files).size(), 2);
        QVERIFY(QFileInfo::exists(second[0]));
    }

    void videoOrImage_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("video");
        QTest::newRow("mp4 in capitals") << "/c/ad_1.MP4" << true;
        QTest::newRow("mov") << "/c/ad_1.mov" << true;
        QTest::newRow("mkv") << "https://x/clip.mkv" << true;
        QTest::newRow("video data") << "data:video/webm;base64,AA==" << true;
        QTest::newRow("webm file is an image") << "/c/ad_1.webm" << false;
        QTest::newRow("picture") << "/c/ad_1.img" << false;
    }
    void videoOrImage()
    {
        QFETCH(QString, source);
        QFETCH(bool, video);
        QCOMPARE(isAdVideoSource(source), video);
    }
};

QTEST_GUILESS_MAIN(TestAdMediaCache)
#include "tst_ad_media_cache.moc"
