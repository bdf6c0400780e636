#include "platform/mpv_player.h"

#include "utils/log_categories.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QPromise>
#include <QThreadPool>
#include <QtGlobal>
#include <qcoro/qcorofuture.h>

namespace {

// One thread for every player: loading libmpv and starting or ending a player take tens of
// milliseconds, and the calls of one player stay in order. The thread never expires, so the
// library handles live and die on the thread that made them.
QThreadPool *mpvWorker()
{
    static QThreadPool *const pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1);
        // Players ended at the close still shut down before the process tears its libraries down.
        qAddPostRoutine([] { mpvWorker()->waitForDone(3000); });
        return p;
    }();
    return pool;
}

QList<QPair<QByteArray, QByteArray>> &defaultOptions()
{
    static QList<QPair<QByteArray, QByteArray>> options;
    return options;
}

} // namespace

// The few libmpv entry points used here, declared from the calls made.
struct MpvPlayer::Core {
    using Create = void *(*)();
    using Initialize = int (*)(void *);
    using SetOptionString = int (*)(void *, const char *, const char *);
    using SetPropertyString = int (*)(void *, const char *, const char *);
    using Command = int (*)(void *, const char **);
    using TerminateDestroy = void (*)(void *);
    using ErrorString = const char *(*)(int);

    struct Api {
        Create create = nullptr;
        Initialize initialize = nullptr;
        SetOptionString setOptionString = nullptr;
        SetPropertyString setPropertyString = nullptr;
        Command command = nullptr;
        TerminateDestroy terminateDestroy = nullptr;
        ErrorString errorString = nullptr;
    };

    explicit Core(QList<QPair<QByteArray, QByteArray>> options) : options(std::move(options)) {}
    // Runs on the worker (the last reference is dropped there).
    ~Core()
    {
        if (handle && api.terminateDestroy)
            api.terminateDestroy(handle);
        // The library stays mapped: libmpv's threads may still be winding down.
    }

    bool load();
    void play(const QByteArray &url, const QByteArray &volume);
    void warn(const char *what, int code) const
    {
        const char *text = api.errorString ? api.errorString(code) : nullptr;
        qCWarning(lcPlatform, "mpv %s: %s", what, text ? text : "error");
    }

    QList<QPair<QByteArray, QByteArray>> options;
    std::unique_ptr<QLibrary> library;
    QString libraryFile;
    Api api;
    void *handle = nullptr;
};

bool MpvPlayer::Core::load()
{
    for (const QString &name : candidateLibraries()) {
        auto lib = std::make_unique<QLibrary>(name);
        if (!lib->load())
            continue;
        Api found;
        found.create = reinterpret_cast<Create>(lib->resolve("mpv_create"));
        found.initialize = reinterpret_cast<Initialize>(lib->resolve("mpv_initialize"));
        found.setOptionString = reinterpret_cast<SetOptionString>(lib->resolve("mpv_set_option_string"));
        found.setPropertyString = reinterpret_cast<SetPropertyString>(lib->resolve("mpv_set_property_string"));
        found.command = reinterpret_cast<Command>(lib->resolve("mpv_command"));
        found.terminateDestroy = reinterpret_cast<TerminateDestroy>(lib->resolve("mpv_terminate_destroy"));
        found.errorString = reinterpret_cast<ErrorString>(lib->resolve("mpv_error_string"));
        if (!found.create || !found.initialize || !found.setOptionString || !found.setPropertyString || !found.command
            || !found.terminateDestroy) {
            lib->unload();
            continue;
        }
        void *created = found.create();
        if (!created)
            continue;
        // Sounds only: no video window, no terminal, stay alive between sounds.
        found.setOptionString(created, "vid", "no");
        found.setOptionString(created, "terminal", "no");
        found.setOptionString(created, "idle", "yes");
        for (const auto &[key, value] : options)
            found.setOptionString(created, key.constData(), value.constData());
        if (found.initialize(created) < 0) {
            found.terminateDestroy(created);
            continue;
        }
        api = found;
        handle = created;
        libraryFile = lib->fileName();
        library = std::move(lib);
        return true;
    }
    return false;
}

void MpvPlayer::Core::play(const QByteArray &url, const QByteArray &volume)
{
    if (!handle)
        return;
    if (const int rc = api.setPropertyString(handle, "volume", volume.constData()); rc < 0)
        return warn("volume", rc);
    const char *args[] = {"loadfile", url.constData(), "replace", nullptr};
    if (const int rc = api.command(handle, args); rc < 0)
        warn("loadfile", rc);
}

MpvPlayer::MpvPlayer(QList<QPair<QByteArray, QByteArray>> options)
    : m_core(std::make_shared<Core>(defaultOptions() + options))
{
    auto promise = std::make_shared<QPromise<bool>>();
    m_loaded = promise->future();
    promise->start();
    mpvWorker()->start([core = m_core, promise] {
        promise->addResult(core->load());
        promise->finish();
    });
}

MpvPlayer::~MpvPlayer()
{
    // The player ends on the worker, after whatever was queued for it.
    mpvWorker()->start([core = std::move(m_core)]() mutable { core.reset(); });
    // Past the application's end (a player held by a static) the process is going down: wait.
    if (!QCoreApplication::instance())
        mpvWorker()->waitForDone(3000);
}

void MpvPlayer::setDefaultOptions(QList<QPair<QByteArray, QByteArray>> options)
{
    defaultOptions() = std::move(options);
}

QStringList MpvPlayer::candidateLibraries()
{
    QStringList names;
    const QString fromEnv = qEnvironmentVariable("LIBMPV_LIBRARY_PATH").trimmed();
    if (!fromEnv.isEmpty())
        names << fromEnv;
    names << QStringLiteral("libmpv-2.dll") << QStringLiteral("mpv-2.dll") << QStringLiteral("mpv-1.dll");
#ifdef Q_OS_LINUX
    names << QStringLiteral("libmpv.so.2") << QStringLiteral("libmpv.so.1");
#endif
    return names;
}

bool MpvPlayer::available()
{
    return m_loaded.result();
}

QCoro::Task<bool> MpvPlayer::ready()
{
    // Only the future is used after the wait: the player may be gone by then.
    QFuture<bool> loaded = m_loaded;
    co_await loaded;
    co_return loaded.result();
}

QString MpvPlayer::libraryFile()
{
    return available() ? m_core->libraryFile : QString();
}

void MpvPlayer::play(const QString &address, int volumePercent)
{
    if (m_loaded.isFinished() && !m_loaded.result())
        throw MachineError(QStringLiteral("libmpv is not available"), QStringLiteral("MissingPlayer"));
    QByteArray volume = QByteArray::number(qBound(0, volumePercent, 100));
    QByteArray url = address.toUtf8();
    mpvWorker()->start([core = m_core, url = std::move(url), volume = std::move(volume)] { core->play(url, volume); });
}
