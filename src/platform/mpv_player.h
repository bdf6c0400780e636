#pragma once
// Audio playback on libmpv, loaded at run time: the program runs silent on a machine without it.
// Opening the library, starting the player, its commands and its shutdown all run on one worker
// thread shared by every player, never on the caller's.
#include "platform/machine_interfaces.h"

#include <QFuture>
#include <QList>
#include <QPair>
#include <QStringList>

#include <memory>

class MpvPlayer : public AudioPlayer
{
public:
    // `options` are set before the player starts (tests pass "ao" = "null"). The library starts
    // loading at once, off the caller's thread.
    explicit MpvPlayer(QList<QPair<QByteArray, QByteArray>> options = {});
    ~MpvPlayer() override;

    // Options every player of the process starts with, before its own (the test runner sets "ao" =
    // "null": no test opens the machine's sound devices).
    static void setDefaultOptions(QList<QPair<QByteArray, QByteArray>> options);

    // LIBMPV_LIBRARY_PATH first, then the usual library names of each system.
    static QStringList candidateLibraries();

    // Waits for the loading to end; the UI awaits ready() instead.
    bool available() override;
    QCoro::Task<bool> ready() override;
    // Queued behind the loading; a refusal of the player is logged. Throws MachineError only when it
    // is already known that no player could be loaded.
    void play(const QString &address, int volumePercent) override;
    // The library that was loaded, "" when none (waits for the loading).
    QString libraryFile();

private:
    struct Core;
    std::shared_ptr<Core> m_core;
    QFuture<bool> m_loaded;
};
