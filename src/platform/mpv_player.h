#pragma once
// Audio playback on libmpv, loaded at run time: the program runs silent on a machine without it.
#include "platform/machine_interfaces.h"

#include <QLibrary>
#include <QList>
#include <QPair>
#include <QStringList>

class MpvPlayer : public AudioPlayer
{
public:
    // `options` are set before the player starts (tests pass "ao" = "null").
    explicit MpvPlayer(QList<QPair<QByteArray, QByteArray>> options = {});
    ~MpvPlayer() override;

    // LIBMPV_LIBRARY_PATH first, then the usual library names of each system.
    static QStringList candidateLibraries();

    bool available() override;
    void play(const QString &address, int volumePercent) override;
    // The library that was loaded, "" when none.
    QString libraryFile() const { return m_library.isLoaded() ? m_library.fileName() : QString(); }

private:
    bool load();

    struct Api;
    std::unique_ptr<Api> m_api;
    QLibrary m_library;
    QList<QPair<QByteArray, QByteArray>> m_options;
    void *m_handle = nullptr;
    bool m_tried = false;
};
