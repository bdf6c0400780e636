#pragma once
// The short-sound output, a library of its own (libtillora_sounds) that the application loads at its
// first sound: the audio stack (Qt Multimedia, the sound server's client, the codecs) stays out of the
// start-up. Each file is decoded once to 16-bit PCM with libsndfile and handed to Qt's audio output;
// decoding, the output and its device live on one thread of this library, never on the caller's.
#include "platform/pcm_player.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <optional>

struct PcmSound {
    int sampleRate = 0;
    int channels = 0;
    QByteArray samples; // interleaved signed 16-bit, this machine's byte order

    qint64 frames() const { return channels > 0 ? samples.size() / (2 * channels) : 0; }
};

namespace PcmDecoder {
// False when built without libsndfile.
bool available();
// The sound held in `bytes` (whatever libsndfile reads: Ogg Vorbis, FLAC, WAV ...); none, with the
// reason in `error`, for anything that is not a whole sound.
std::optional<PcmSound> decode(const QByteArray &bytes, QString *error = nullptr);
} // namespace PcmDecoder

// The samples as the audio output pulls them: once to the end, or round and round without a gap.
class PcmSource : public QIODevice
{
public:
    PcmSource(QByteArray samples, bool loop, QObject *parent = nullptr);
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_samples;
    qint64 m_at = 0;
    bool m_loop = false;
};

// What the application resolves after loading the library.
extern "C" Q_DECL_EXPORT const PcmOutputApi *tillora_sounds_api();
