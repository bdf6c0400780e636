#pragma once
// Short sounds (notifications, the ringer) decoded once to PCM and played through Qt's audio output,
// by a library the first sound loads (sounds/pcm_output.h): a bell of a second needs no media player,
// and libmpv brought tens of MiB of codecs into the cashier's process at the first ring. Without that
// library, or built without libsndfile, the sounds are silent.
#include "platform/machine_interfaces.h"

#include <QFuture>
#include <QString>

#include <memory>

// The entry points of the sounds library. `open` makes an output (`loop`: what it plays repeats until
// the next play or the close); play and close queue on the library's thread and return at once.
struct PcmOutputApi {
    bool hasDecoder = false;
    void *(*open)(bool loop) = nullptr;
    void (*play)(void *output, const QString &address, int volumePercent) = nullptr;
    void (*close)(void *output) = nullptr;
    // No sound device is opened: a play decodes its sound and stops there.
    void (*setNullOutput)(bool on) = nullptr;
    int (*decodes)() = nullptr;
    int (*starts)() = nullptr;
    // Returns once the library's thread has handled what was queued before.
    void (*drain)() = nullptr;
};

class PcmPlayer : public AudioPlayer
{
public:
    // `loop`: what it plays repeats until the next play or until the player goes. The library starts
    // loading at once, off the caller's thread.
    explicit PcmPlayer(bool loop = false);
    ~PcmPlayer() override;

    // Every player of the process plays into no device (the test runner: no test opens the machine's
    // sound system).
    static void setNullOutput(bool on);

    // Waits for the loading; the UI awaits ready() instead.
    bool available() override;
    QCoro::Task<bool> ready() override;
    // Replaces what this player plays: a local path, a file: URL or an http(s) address (fetched into
    // memory). Throws MachineError only when it is already known that there is no decoder.
    void play(const QString &address, int volumePercent) override;

    // LIBTILLORA_SOUNDS_PATH, else the library beside this one.
    static QString libraryFile();
    // Sounds decoded and started by every player so far (each file decoded once while it is unchanged);
    // 0 while the library is not loaded, which these never load.
    static int decodes();
    static int starts();
    // Returns once every play queued so far has been handled (tests).
    static void drain();

private:
    struct Handle;
    std::shared_ptr<Handle> m_handle;
    QFuture<bool> m_loaded;
};
