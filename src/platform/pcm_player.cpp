#include "platform/pcm_player.h"

#include "utils/log_categories.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QPromise>
#include <QThreadPool>
#include <qcoro/qcorofuture.h>

#include <atomic>

#ifdef Q_OS_UNIX
#include <dlfcn.h>
#endif

namespace {

// One thread loads the library and hands it each player's calls in order; it never expires, so a
// player's output is opened and closed from the same thread.
QThreadPool *pcmLoader()
{
    static QThreadPool *const pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1);
        qAddPostRoutine([] { pcmLoader()->waitForDone(3000); });
        return p;
    }();
    return pool;
}

std::atomic<bool> g_pcmNullOutput{false};
std::atomic<const PcmOutputApi *> g_pcmApi{nullptr};

// On the loader's thread; the library is loaded once and stays.
const PcmOutputApi *loadPcmApi()
{
    static const PcmOutputApi *const api = []() -> const PcmOutputApi * {
        QLibrary library(PcmPlayer::libraryFile());
        if (!library.load()) {
            qCWarning(lcPlatform).noquote() << "no sounds library:" << library.errorString();
            return nullptr;
        }
        using Entry = const PcmOutputApi *(*)();
        const auto entry = reinterpret_cast<Entry>(library.resolve("tillora_sounds_api"));
        const PcmOutputApi *found = entry ? entry() : nullptr;
        if (!found) {
            qCWarning(lcPlatform).noquote() << "not a sounds library:" << library.fileName();
            return nullptr;
        }
        if (!found->hasDecoder)
            qCWarning(lcPlatform) << "the sounds library was built without a decoder: sounds are silent";
        found->setNullOutput(g_pcmNullOutput);
        return found;
    }();
    g_pcmApi = api;
    return api;
}

} // namespace

struct PcmPlayer::Handle {
    explicit Handle(bool loop) : loop(loop) {}
    // On the loader's thread.
    ~Handle()
    {
        if (output)
            api->close(output);
    }

    bool loop = false;
    const PcmOutputApi *api = nullptr;
    void *output = nullptr;
};

PcmPlayer::PcmPlayer(bool loop) : m_handle(std::make_shared<Handle>(loop))
{
    auto promise = std::make_shared<QPromise<bool>>();
    m_loaded = promise->future();
    promise->start();
    pcmLoader()->start([handle = m_handle, promise] {
        const PcmOutputApi *api = loadPcmApi();
        if (api && api->hasDecoder) {
            handle->api = api;
            handle->output = api->open(handle->loop);
        }
        promise->addResult(handle->output != nullptr);
        promise->finish();
    });
}

PcmPlayer::~PcmPlayer()
{
    // The output closes on the loader's thread, after whatever was queued for it.
    pcmLoader()->start([handle = std::move(m_handle)]() mutable { handle.reset(); });
    // Past the application's end (a player held by a static) the process is going down: wait.
    if (!QCoreApplication::instance())
        pcmLoader()->waitForDone(3000);
}

void PcmPlayer::setNullOutput(bool on)
{
    g_pcmNullOutput = on;
    if (const PcmOutputApi *api = g_pcmApi.load())
        api->setNullOutput(on);
}

bool PcmPlayer::available() { return m_loaded.result(); }

QCoro::Task<bool> PcmPlayer::ready()
{
    // Only the future is used after the wait: the player may be gone by then.
    QFuture<bool> loaded = m_loaded;
    co_await loaded;
    co_return loaded.result();
}

void PcmPlayer::play(const QString &address, int volumePercent)
{
    if (m_loaded.isFinished() && !m_loaded.result())
        throw MachineError(QStringLiteral("no sound decoder is available"), QStringLiteral("MissingPlayer"));
    pcmLoader()->start([handle = m_handle, address, volumePercent] {
        if (handle->output)
            handle->api->play(handle->output, address, qBound(0, volumePercent, 100));
    });
}

QString PcmPlayer::libraryFile()
{
    const QString fromEnv = qEnvironmentVariable("LIBTILLORA_SOUNDS_PATH").trimmed();
    if (!fromEnv.isEmpty())
        return fromEnv;
#ifdef Q_OS_UNIX
    // Built and shipped beside the application library.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&PcmPlayer::libraryFile), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + QStringLiteral("/libtillora_sounds.so");
#endif
    return QStringLiteral("tillora_sounds");
}

int PcmPlayer::decodes()
{
    const PcmOutputApi *api = g_pcmApi.load();
    return api ? api->decodes() : 0;
}

int PcmPlayer::starts()
{
    const PcmOutputApi *api = g_pcmApi.load();
    return api ? api->starts() : 0;
}

void PcmPlayer::drain()
{
    auto handed = std::make_shared<QPromise<void>>();
    QFuture<void> done = handed->future();
    handed->start();
    pcmLoader()->start([handed] { handed->finish(); });
    done.waitForFinished();
    if (const PcmOutputApi *api = g_pcmApi.load())
        api->drain();
}
