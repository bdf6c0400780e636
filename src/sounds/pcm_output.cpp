/*
 * Decodes notification sounds to 16-bit samples in memory and plays them through Qt's audio sink.
 * Callers use the function table at the end, whose play and close calls are posted to one worker
 * thread; the outputs, the cache of decoded sounds and the network access are used there without
 * locks. A play request stops the previous sound, gets samples from the cache, a file or a
 * download, and hands them to a PcmSource that the sink reads from. Only the atomic switch and
 * counters are shared directly between threads.
 */
#include "sounds/pcm_output.h"

#include "utils/log_categories.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMediaDevices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>
#include <QUrl>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <limits>

#ifdef TILLORA_HAVE_SNDFILE
#include <sndfile.h>
#endif

// ---- decoding

namespace {

#ifdef TILLORA_HAVE_SNDFILE
// libsndfile reads from memory through these.
struct PcmMemoryFile {
    // Borrowed, not copied: the byte array must outlive the open sound handle.
    const QByteArray *bytes;
    sf_count_t at = 0;
};

sf_count_t pcmMemoryLength(void *user) { return static_cast<PcmMemoryFile *>(user)->bytes->size(); }

sf_count_t pcmMemorySeek(sf_count_t offset, int whence, void *user)
{
    auto *file = static_cast<PcmMemoryFile *>(user);
    const sf_count_t size = file->bytes->size();
    sf_count_t to = offset;
    if (whence == SEEK_CUR)
        to = file->at + offset;
    else if (whence == SEEK_END)
        to = size + offset;
    // A seek beyond either end lands on that end, which keeps the remaining length computed in
    // pcmMemoryRead from going negative.
    file->at = qBound<sf_count_t>(0, to, size);
    return file->at;
}

sf_count_t pcmMemoryRead(void *out, sf_count_t count, void *user)
{
    auto *file = static_cast<PcmMemoryFile *>(user);
    // With 10 bytes left and 4096 asked for, 10 are copied; at the end the result is 0, which
    // libsndfile takes as end of file.
    const sf_count_t n = qBound<sf_count_t>(0, sf_count_t(file->bytes->size()) - file->at, count);
    std::memcpy(out, file->bytes->constData() + file->at, size_t(n));
    file->at += n;
    return n;
}

// Needed to fill the callback table; the handle is opened for reading only.
sf_count_t pcmMemoryWrite(const void *, sf_count_t, void *) { return 0; }

sf_count_t pcmMemoryTell(void *user) { return static_cast<PcmMemoryFile *>(user)->at; }
#endif

// A notification is seconds long; anything longer than this is no notification sound.
constexpr qint64 kPcmMaxBytes = 32 * 1024 * 1024;

} // namespace

bool PcmDecoder::available()
{
#ifdef TILLORA_HAVE_SNDFILE
    return true;
#else
    return false;
#endif
}

// Returns interleaved samples, or nullopt with the reason in error when the caller passed one. On
// success error is left untouched.
std::optional<PcmSound> PcmDecoder::decode(const QByteArray &bytes, QString *error)
{
    const auto fail = [error](const QString &why) -> std::optional<PcmSound> {
        if (error)
            *error = why;
        return std::nullopt;
    };
#ifdef TILLORA_HAVE_SNDFILE
    if (bytes.isEmpty())
        return fail(QStringLiteral("empty file"));
    PcmMemoryFile file{&bytes};
    SF_VIRTUAL_IO io{pcmMemoryLength, pcmMemorySeek, pcmMemoryRead, pcmMemoryWrite, pcmMemoryTell};
    SF_INFO info{};
    SNDFILE *sound = sf_open_virtual(&io, SFM_READ, &info, &file);
    // No handle exists after a failed open, so the reason is asked for with a null one.
    if (!sound)
        return fail(QString::fromUtf8(sf_strerror(nullptr)));
    // Closes the handle on every return below. It is declared after file and io, so it runs while
    // both still exist.
    const auto closing = qScopeGuard([sound] { sf_close(sound); });
    // Bounds the block size too: at 8 channels a frame is 16 bytes and a block 65536 bytes.
    if (info.channels < 1 || info.channels > 8 || info.samplerate < 1000 || info.samplerate > 384000)
        return fail(QStringLiteral("unplayable format: %1 channels at %2 Hz").arg(info.channels).arg(info.samplerate));
    PcmSound out;
    out.sampleRate = info.samplerate;
    out.channels = info.channels;
    // Read in blocks: the frame count some formats announce is only an estimate.
    const qint64 frameBytes = 2 * qint64(info.channels);
    constexpr sf_count_t kBlock = 4096;
    for (;;) {
        const qint64 at = out.samples.size();
        // Checked before the buffer grows. A stereo block is 4096 * 4 = 16384 bytes, so 2048
        // blocks fill the 32 MiB; if the 2048th is also full, the next pass refuses the sound.
        if (at + kBlock * frameBytes > kPcmMaxBytes)
            return fail(QStringLiteral("longer than a notification sound"));
        out.samples.resize(at + kBlock * frameBytes);
        const sf_count_t got = sf_readf_short(sound, reinterpret_cast<short *>(out.samples.data() + at), kBlock);
        // Cuts the block back to the frames really read; a negative count is taken as none.
        out.samples.resize(at + qMax<sf_count_t>(got, 0) * frameBytes);
        if (got < kBlock)
            break;
    }
    // A short block ends the loop both at the end of the data and on a read error; this tells them
    // apart.
    if (sf_error(sound) != SF_ERR_NO_ERROR)
        return fail(QString::fromUtf8(sf_strerror(sound)));
    if (out.samples.isEmpty())
        return fail(QStringLiteral("no samples"));
    // Gives back spare capacity, since the decoded sound may stay in the cache.
    out.samples.squeeze();
    return out;
#else
    Q_UNUSED(bytes);
    return fail(QStringLiteral("built without libsndfile"));
#endif
}

// ---- the source

PcmSource::PcmSource(QByteArray samples, bool loop, QObject *parent)
    : QIODevice(parent), m_samples(std::move(samples)), m_loop(loop)
{
    open(QIODevice::ReadOnly);
}

qint64 PcmSource::bytesAvailable() const
{
    // A looping source has no end, so it reports a very large amount instead of the bytes left
    // before the wrap.
    if (m_loop && !m_samples.isEmpty())
        return std::numeric_limits<int>::max();
    return m_samples.size() - m_at + QIODevice::bytesAvailable();
}

qint64 PcmSource::readData(char *data, qint64 maxSize)
{
    // Fills the request across the wrap point. With 10 bytes looping, position 8 and 5 wanted, it
    // copies 2, returns to 0, copies 3 and stands at 3. A sound played once returns what is left,
    // then 0. The test for empty samples keeps an empty loop from spinning forever.
    qint64 done = 0;
    while (done < maxSize && !m_samples.isEmpty()) {
        if (m_at == m_samples.size()) {
            if (!m_loop)
                break;
            m_at = 0;
        }
        const qint64 n = qMin(maxSize - done, m_samples.size() - m_at);
        std::memcpy(data + done, m_samples.constData() + m_at, size_t(n));
        done += n;
        m_at += n;
    }
    return done;
}

// ---- the player

namespace {

// Atomic because the function table touches these from the caller's thread while the worker uses
// them.
std::atomic<bool> g_pcmNullOutput{false};
std::atomic<int> g_pcmDecodes{0};
std::atomic<int> g_pcmStarts{0};

// The thread every player's work runs on, with an object living there to post that work to. Never
// ends before the application: sound devices and their client threads stay with the thread that
// opened them.
QObject *pcmWorker()
{
    static QObject *const context = [] {
        auto *thread = new QThread;
        thread->setObjectName(QStringLiteral("sounds"));
        auto *object = new QObject;
        object->moveToThread(thread);
        thread->start(QThread::LowPriority);
        // Runs when the application object is destroyed: asks the worker's event loop to end and
        // waits at most 3 seconds for it.
        qAddPostRoutine([] {
            QThread *t = pcmWorker()->thread();
            t->quit();
            t->wait(3000);
        });
        return object;
    }();
    return context;
}

void onPcmWorker(std::function<void()> work)
{
    // Queued even when called on the worker itself, so work runs in the order it was posted.
    QMetaObject::invokeMethod(pcmWorker(), std::move(work), Qt::QueuedConnection);
}

// Decoded sounds by where they came from; worker thread only. A local file is read again when it
// changed on disk.
struct PcmDecoded {
    // Matches no file size; downloaded sounds keep it, as they are looked up by address alone.
    qint64 size = -1;
    QDateTime modified;
    std::shared_ptr<const PcmSound> sound;
};

QHash<QString, PcmDecoded> &pcmDecodedSounds()
{
    static QHash<QString, PcmDecoded> sounds;
    return sounds;
}

std::shared_ptr<const PcmSound> pcmDecodeCounted(const QByteArray &bytes, const QString &from)
{
    // Counts attempts, failed ones included.
    ++g_pcmDecodes;
    QString error;
    std::optional<PcmSound> sound = PcmDecoder::decode(bytes, &error);
    if (!sound) {
        qCWarning(lcPlatform).noquote() << "sound" << from << "not decoded:" << error;
        return nullptr;
    }
    return std::make_shared<const PcmSound>(std::move(*sound));
}

std::shared_ptr<const PcmSound> pcmLocalSound(const QString &path)
{
    const QFileInfo info(path);
    // A reference into the hash, so nothing may be inserted or removed while it is in use; the
    // failure path below removes the entry and returns at once. A file that failed to decode
    // leaves a null sound, which the next test rejects, so it is tried again on the next play.
    PcmDecoded &known = pcmDecodedSounds()[path];
    if (known.sound && known.size == info.size() && known.modified == info.lastModified())
        return known.sound;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcPlatform).noquote() << "sound" << path << "cannot be read:" << file.errorString();
        pcmDecodedSounds().remove(path);
        return nullptr;
    }
    // Read as much as the file holds: read(max) would reserve the whole cap first.
    known.sound = pcmDecodeCounted(file.read(std::min(file.size(), kPcmMaxBytes)), path);
    known.size = info.size();
    known.modified = info.lastModified();
    return known.sound;
}

// One output, playing at most one sound at a time. Its play, start and stop run on the worker.
struct PcmOutput {
    explicit PcmOutput(bool loop) : loop(loop) {}
    // On the worker.
    ~PcmOutput() { stop(); }

    void play(const QString &address, int volumePercent);
    void start(const std::shared_ptr<const PcmSound> &sound, int volumePercent);
    void stop()
    {
        // Raised first, so that a fetch begun earlier no longer matches and cannot start its
        // sound.
        ++generation;
        if (reply)
            reply->abort();
        if (sink)
            sink->stop();
        // The sink goes before the source, because it reads from the source through a plain
        // pointer.
        sink.reset();
        source.reset();
    }

    bool loop = false;
    quint64 generation = 0;
    QPointer<QNetworkReply> reply;
    std::unique_ptr<QAudioSink> sink;
    std::unique_ptr<PcmSource> source;
};

void PcmOutput::play(const QString &address, int volumePercent)
{
    stop();
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    // Anything but http and https is taken as local: a file URL is converted to a path, other text
    // is used as the path itself.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        start(pcmLocalSound(url.isLocalFile() ? url.toLocalFile() : address), volumePercent);
        return;
    }
    if (const PcmDecoded known = pcmDecodedSounds().value(address); known.sound) {
        start(known.sound, volumePercent);
        return;
    }
    // Played before its local copy was had: fetched into memory once, kept decoded by its address.
    static QNetworkAccessManager *const network = new QNetworkAccessManager;
    QNetworkRequest request(url);
    // Gives up when no data moves for 15 seconds.
    request.setTransferTimeout(15000);
    reply = network->get(request);
    const quint64 mine = generation;
    QObject::connect(reply.data(), &QNetworkReply::finished, reply.data(), [this, self = reply, mine, address, volumePercent] {
        self->deleteLater();
        // A cancelled fetch is not reported, because stop cancels on purpose.
        if (self->error() != QNetworkReply::NoError) {
            if (self->error() != QNetworkReply::OperationCanceledError)
                qCWarning(lcPlatform).noquote() << "sound" << address << "not fetched:" << self->errorString();
            return;
        }
        // At most 32 MiB of the body is decoded.
        std::shared_ptr<const PcmSound> sound = pcmDecodeCounted(self->read(std::min(self->bytesAvailable(), kPcmMaxBytes)), address);
        // Kept even if another sound has been asked for meanwhile, so that the next play of this
        // address needs no download.
        if (sound)
            pcmDecodedSounds()[address] = PcmDecoded{-1, {}, sound};
        if (mine == generation)
            start(sound, volumePercent);
    });
}

void PcmOutput::start(const std::shared_ptr<const PcmSound> &sound, int volumePercent)
{
    if (!sound)
        return;
    // Counted before the output is looked at, so the count also rises with the null output or
    // without a device.
    ++g_pcmStarts;
    if (g_pcmNullOutput)
        return;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        static bool told = false;
        if (!std::exchange(told, true))
            qCWarning(lcPlatform) << "no sound output device: the sounds are silent";
        return;
    }
    QAudioFormat format;
    format.setSampleRate(sound->sampleRate);
    format.setChannelCount(sound->channels);
    format.setSampleFormat(QAudioFormat::Int16);
    sink = std::make_unique<QAudioSink>(device, format);
    // The level the settings name is heard on a cubic curve, as the media player had it.
    sink->setVolume(QAudio::convertVolume(qBound(0, volumePercent, 100) / 100.0, QAudio::CubicVolumeScale,
                                          QAudio::LinearVolumeScale));
    // The byte array is implicitly shared, so the source holds the cached samples without
    // duplicating them.
    source = std::make_unique<PcmSource>(sound->samples, loop);
    QAudioSink *const playing = sink.get();
    QObject::connect(playing, &QAudioSink::stateChanged, playing, [this, playing](QAudio::State state) {
        // A sound played once ends when its samples run out; the output goes on the next turn.
        if (state == QAudio::IdleState && sink.get() == playing) {
            // Disconnected first so that stop does not call this handler again. The sink is still
            // emitting the signal here, so it is released and deleted later, while the source can
            // go once the sink has stopped.
            playing->disconnect();
            playing->stop();
            sink.release()->deleteLater();
            source.reset();
        } else if (state == QAudio::StoppedState && playing->error() != QAudio::NoError) {
            qCWarning(lcPlatform) << "sound output failed:" << playing->error();
        }
    });
    // Started after the connection is made, so that early state changes and failures are seen.
    playing->start(source.get());
}

} // namespace

const PcmOutputApi *tillora_sounds_api()
{
    static const PcmOutputApi api = [] {
        PcmOutputApi a;
        a.hasDecoder = PcmDecoder::available();
        // The handle is a heap-allocated shared_ptr that the caller owns and must pass to close
        // exactly once.
        a.open = [](bool loop) -> void * { return new std::shared_ptr<PcmOutput>(std::make_shared<PcmOutput>(loop)); };
        a.play = [](void *output, const QString &address, int volumePercent) {
            // Copies the shared_ptr, so the output stays alive until this work has run, even if
            // close is called meanwhile.
            onPcmWorker([out = *static_cast<std::shared_ptr<PcmOutput> *>(output), address, volumePercent] {
                out->play(address, volumePercent);
            });
        };
        a.close = [](void *output) {
            // The reference moves into the queued work, so the output's destructor, which stops
            // the sink, runs on the worker. The emptied holder can be deleted here at once.
            auto *held = static_cast<std::shared_ptr<PcmOutput> *>(output);
            // Ends on the worker, after whatever was queued for it.
            onPcmWorker([out = std::move(*held)]() mutable { out.reset(); });
            delete held;
        };
        a.setNullOutput = [](bool on) { g_pcmNullOutput = on; };
        a.decodes = [] { return int(g_pcmDecodes); };
        a.starts = [] { return int(g_pcmStarts); };
        // Waits until work posted earlier has run, but not for downloads or for sounds to finish.
        // Calling it on the worker itself would deadlock.
        a.drain = [] { QMetaObject::invokeMethod(pcmWorker(), [] {}, Qt::BlockingQueuedConnection); };
        return a;
    }();
    return &api;
}
