// ctest-label: integration
// The short sounds: the server's Ogg files decode to the PCM they were made from, anything else is
// refused without a crash, the source loops without a gap, and a file is decoded once however often it
// rings (again only when it changed). Played into no device (the test runner's null output).
#include "platform/pcm_player.h"
#include "sounds/pcm_output.h"
#include "support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>

namespace {

QString servedSound(const QString &name)
{
    return qEnvironmentVariable("TILLORA_SOURCE_DIR") + QStringLiteral("/sandbox/assets/sounds/notifications/") + name
        + QStringLiteral(".ogg");
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A canonical PCM WAV; `declaredData` -1: the real size of `data`.
QByteArray pcmWav(int channels, int rate, const QByteArray &data, qint64 declaredData = -1, bool withFmt = true)
{
    const auto u32 = [](quint32 v) {
        QByteArray b(4, 0);
        qToLittleEndian(v, b.data());
        return b;
    };
    const auto u16 = [](quint16 v) {
        QByteArray b(2, 0);
        qToLittleEndian(v, b.data());
        return b;
    };
    QByteArray fmt;
    if (withFmt) {
        fmt = QByteArrayLiteral("fmt ") + u32(16) + u16(1) + u16(quint16(channels)) + u32(quint32(rate))
            + u32(quint32(rate * channels * 2)) + u16(quint16(channels * 2)) + u16(16);
    }
    const QByteArray body = QByteArrayLiteral("WAVE") + fmt + QByteArrayLiteral("data")
        + u32(quint32(declaredData < 0 ? data.size() : declaredData)) + data;
    return QByteArrayLiteral("RIFF") + u32(quint32(body.size())) + body;
}

// Interleaved 16-bit samples of a ramp, distinct in every channel.
QByteArray ramp(int frames, int channels)
{
    QByteArray out(frames * channels * 2, 0);
    auto *s = reinterpret_cast<qint16 *>(out.data());
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c)
            s[f * channels + c] = qint16((f * 97 + c * 5000) % 30000 - 15000);
    }
    return out;
}

int peak(const QByteArray &samples)
{
    const auto *s = reinterpret_cast<const qint16 *>(samples.constData());
    int top = 0;
    for (qsizetype i = 0; i < samples.size() / 2; ++i)
        top = std::max(top, std::abs(int(s[i])));
    return top;
}

} // namespace

class TestPcmPlayer : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        if (!PcmDecoder::available())
            QSKIP("built without libsndfile: the sounds are silent");
    }

    // The lengths and levels the sandbox's sound maker renders (22,050 Hz mono): a decoder that reads
    // the wrong sample format or drops the last page shows here.
    void decodesTheServedSounds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("seconds");
        QTest::newRow("bell") << "Information_Bell" << 1.13;
        QTest::newRow("alarm") << "Alarmed" << 0.67;
        QTest::newRow("doorbell") << "Doorbell" << 1.20;
        QTest::newRow("glass") << "Glass" << 0.55;
        QTest::newRow("beeper") << "Beeper" << 0.41;
    }
    void decodesTheServedSounds()
    {
        QFETCH(QString, name);
        QFETCH(double, seconds);
        QString error;
        const std::optional<PcmSound> sound = PcmDecoder::decode(fileBytes(servedSound(name)), &error);
        QVERIFY2(sound, qPrintable(error));
        QCOMPARE(sound->sampleRate, 22050);
        QCOMPARE(sound->channels, 1);
        QVERIFY2(std::abs(double(sound->frames()) / 22050 - seconds) < 0.01, qPrintable(QString::number(sound->frames())));
        QCOMPARE(sound->samples.size(), sound->frames() * 2);
        // Rendered at up to 0.5 + 0.125 of full scale per note.
        QVERIFY2(peak(sound->samples) > 8000, qPrintable(QString::number(peak(sound->samples))));
    }

    void wavSamplesComeThroughExactly()
    {
        const QByteArray data = ramp(1000, 2);
        const std::optional<PcmSound> sound = PcmDecoder::decode(pcmWav(2, 8000, data));
        QVERIFY(sound);
        QCOMPARE(sound->sampleRate, 8000);
        QCOMPARE(sound->channels, 2);
        QCOMPARE(sound->frames(), 1000);
        QCOMPARE(sound->samples, data);
        // A data chunk that claims more than the file holds: what is there plays.
        const std::optional<PcmSound> cut = PcmDecoder::decode(pcmWav(1, 8000, ramp(300, 1), 10000));
        QVERIFY(cut);
        QCOMPARE(cut->samples, ramp(300, 1));
    }

    void refusesWhatIsNoSound_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArrayLiteral("<html>502 Bad Gateway</html>");
        QTest::newRow("ogg cut in its headers") << fileBytes(servedSound(QStringLiteral("Glass"))).left(200);
        QTest::newRow("wav without fmt") << pcmWav(1, 8000, ramp(100, 1), -1, false);
        QTest::newRow("wav of no channels") << pcmWav(0, 8000, ramp(100, 1));
        QTest::newRow("wav at 0 Hz") << pcmWav(1, 0, ramp(100, 1));
        QTest::newRow("wav without samples") << pcmWav(1, 8000, {});
        QTest::newRow("riff header only") << QByteArrayLiteral("RIFF\x04\0\0\0WAVE");
    }
    void refusesWhatIsNoSound()
    {
        QFETCH(QByteArray, bytes);
        QString error;
        QVERIFY(!PcmDecoder::decode(bytes, &error));
        QVERIFY(!error.isEmpty());
    }

    // What the output pulls, read after read: once to the end, or wrapping round without a gap.
    void sourceReads_data()
    {
        QTest::addColumn<bool>("loop");
        QTest::addColumn<QList<int>>("reads");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("once") << false << QList<int>{4, 4, 4} << QStringList{"abcd", "ef", ""};
        QTest::newRow("once in one read") << false << QList<int>{100} << QStringList{"abcdef"};
        QTest::newRow("loop") << true << QList<int>{4, 4, 4} << QStringList{"abcd", "efab", "cdef"};
        QTest::newRow("loop, read over two turns") << true << QList<int>{14, 1} << QStringList{"abcdefabcdefab", "c"};
    }
    void sourceReads()
    {
        QFETCH(bool, loop);
        QFETCH(QList<int>, reads);
        QFETCH(QStringList, expected);
        PcmSource source(QByteArrayLiteral("abcdef"), loop);
        QStringList got;
        for (int n : reads)
            got << QString::fromLatin1(source.read(n));
        QCOMPARE(got, expected);
    }

    void emptyLoopEnds()
    {
        PcmSource source({}, true);
        QCOMPARE(source.read(16), QByteArray());
    }

    // A bell ringing all evening is decoded once; a new copy of the file is decoded again.
    void decodesEachFileOnce()
    {
        const QString path = QDir(m_dir.path()).filePath(QStringLiteral("ring.ogg"));
        QVERIFY(QFile::copy(servedSound(QStringLiteral("Doorbell")), path));
        const int decodes = PcmPlayer::decodes();
        const int starts = PcmPlayer::starts();
        {
            PcmPlayer once;
            PcmPlayer looping(true);
            once.play(path, 80);
            looping.play(QUrl::fromLocalFile(path).toString(), 100);
            once.play(path, 10);
            PcmPlayer::drain();
            QCOMPARE(PcmPlayer::decodes() - decodes, 1);
            QCOMPARE(PcmPlayer::starts() - starts, 3);

            QFile::remove(path);
            QVERIFY(QFile::copy(servedSound(QStringLiteral("Beeper")), path));
            QFile touched(path);
            QVERIFY(touched.open(QIODevice::ReadWrite));
            QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
            touched.close();
            once.play(path, 80);
            // Gone or never a sound: nothing starts, the next sound still does.
            once.play(QDir(m_dir.path()).filePath(QStringLiteral("none.ogg")), 80);
            const QString junk = QDir(m_dir.path()).filePath(QStringLiteral("junk.ogg"));
            QFile bad(junk);
            QVERIFY(bad.open(QIODevice::WriteOnly));
            bad.write("not a sound");
            bad.close();
            once.play(junk, 80);
            once.play(path, 80);
            PcmPlayer::drain();
        }
        QCOMPARE(PcmPlayer::decodes() - decodes, 3);
        QCOMPARE(PcmPlayer::starts() - starts, 5);
    }

    // Played from the server's address before a local copy exists: fetched once, then kept decoded.
    void fetchesAnAddressOnce()
    {
        const QString address = sandbox::baseUrl() + QStringLiteral("/assets/sounds/notifications/Alarmed.ogg");
        const int decodes = PcmPlayer::decodes();
        const int starts = PcmPlayer::starts();
        PcmPlayer player;
        player.play(address, 100);
        QTRY_COMPARE_WITH_TIMEOUT(PcmPlayer::starts() - starts, 1, 10000);
        player.play(address, 100);
        PcmPlayer::drain();
        QCOMPARE(PcmPlayer::starts() - starts, 2);
        QCOMPARE(PcmPlayer::decodes() - decodes, 1);
    }
};

QTEST_GUILESS_MAIN(TestPcmPlayer)
#include "tst_pcm_player.moc"
