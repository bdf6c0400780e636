#include "platform/mpv_player.h"

#include <QtGlobal>

// The few libmpv entry points used here, declared from the calls made.
struct MpvPlayer::Api {
    using Create = void *(*)();
    using Initialize = int (*)(void *);
    using SetOptionString = int (*)(void *, const char *, const char *);
    using SetPropertyString = int (*)(void *, const char *, const char *);
    using Command = int (*)(void *, const char **);
    using TerminateDestroy = void (*)(void *);
    using ErrorString = const char *(*)(int);

    Create create = nullptr;
    Initialize initialize = nullptr;
    SetOptionString setOptionString = nullptr;
    SetPropertyString setPropertyString = nullptr;
    Command command = nullptr;
    TerminateDestroy terminateDestroy = nullptr;
    ErrorString errorString = nullptr;
};

MpvPlayer::MpvPlayer(QList<QPair<QByteArray, QByteArray>> options)
    : m_api(std::make_unique<Api>()), m_options(std::move(options))
{
}

MpvPlayer::~MpvPlayer()
{
    if (m_handle && m_api->terminateDestroy)
        m_api->terminateDestroy(m_handle);
    // The library stays mapped: libmpv's threads may still be winding down.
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

bool MpvPlayer::load()
{
    for (const QString &name : candidateLibraries()) {
        m_library.setFileName(name);
        if (!m_library.load())
            continue;
        Api api;
        api.create = reinterpret_cast<Api::Create>(m_library.resolve("mpv_create"));
        api.initialize = reinterpret_cast<Api::Initialize>(m_library.resolve("mpv_initialize"));
        api.setOptionString = reinterpret_cast<Api::SetOptionString>(m_library.resolve("mpv_set_option_string"));
        api.setPropertyString =
            reinterpret_cast<Api::SetPropertyString>(m_library.resolve("mpv_set_property_string"));
        api.command = reinterpret_cast<Api::Command>(m_library.resolve("mpv_command"));
        api.terminateDestroy = reinterpret_cast<Api::TerminateDestroy>(m_library.resolve("mpv_terminate_destroy"));
        api.errorString = reinterpret_cast<Api::ErrorString>(m_library.resolve("mpv_error_string"));
        if (!api.create || !api.initialize || !api.setOptionString || !api.setPropertyString || !api.command
            || !api.terminateDestroy) {
            m_library.unload();
            continue;
        }
        void *handle = api.create();
        if (!handle)
            continue;
        // Sounds only: no video window, no terminal, stay alive between sounds.
        api.setOptionString(handle, "vid", "no");
        api.setOptionString(handle, "terminal", "no");
        api.setOptionString(handle, "idle", "yes");
        for (const auto &[key, value] : m_options)
            api.setOptionString(handle, key.constData(), value.constData());
        if (api.initialize(handle) < 0) {
            api.terminateDestroy(handle);
            continue;
        }
        *m_api = api;
        m_handle = handle;
        return true;
    }
    return false;
}

bool MpvPlayer::available()
{
    if (!m_tried) {
        m_tried = true;
        load();
    }
    return m_handle != nullptr;
}

void MpvPlayer::play(const QString &address, int volumePercent)
{
    if (!available())
        throw MachineError(QStringLiteral("libmpv is not available"), QStringLiteral("MissingPlayer"));
    const QByteArray volume = QByteArray::number(qBound(0, volumePercent, 100));
    auto fail = [this](int code) {
        const char *text = m_api->errorString ? m_api->errorString(code) : nullptr;
        throw MachineError(QString::fromUtf8(text ? text : "mpv error"), QStringLiteral("MpvError"));
    };
    if (const int rc = m_api->setPropertyString(m_handle, "volume", volume.constData()); rc < 0)
        fail(rc);
    const QByteArray url = address.toUtf8();
    const char *args[] = {"loadfile", url.constData(), "replace", nullptr};
    if (const int rc = m_api->command(m_handle, args); rc < 0)
        fail(rc);
}
