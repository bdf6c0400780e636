#pragma once
// The customer display's advertisement media: data URLs from the settings become files in a cache
// folder of this user's own, which both processes of the display read. Web addresses pass as they
// are; files are accepted only from inside that folder, so a setting cannot make the display read
// any other file of the machine.
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

namespace AdMediaCache {
// The folder: "tillora_ads" in this user's cache folder. Made with mode 0700 when used.
QString folder();
// Most bytes the folder may hold; media beyond it are dropped, old unused files removed.
inline qint64 maxBytes = qint64(512) * 1024 * 1024;
// The extension of a data URL's file by its media type (".img", ".mp4", ".mov", ".avi", ".mkv").
QString extensionOf(const QString &dataUrl);
// The materialisation itself, synchronous: what materializeAdSources runs on a worker thread.
QStringList materializeNow(const QStringList &sources, const QString &folder, qint64 maxBytes);
} // namespace AdMediaCache

// One playable source per usable input, in order: data URLs of images and videos written to (or
// found in) the cache folder, http(s) addresses unchanged, files of the cache folder by their path.
// Everything else (other files, other schemes, broken data, what does not fit) is dropped. The
// files are written off the UI thread.
QCoro::Task<QStringList> materializeAdSources(QStringList sources);

// A source shown by the video player: a video data URL or a file ending in a video extension.
bool isAdVideoSource(const QString &source);
