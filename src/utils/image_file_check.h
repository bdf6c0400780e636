#pragma once
// Whether the bytes of a file picked as a picture are a picture, before they are uploaded: a file
// named ".png" that holds text, or a page that no kiosk could show, is refused with a reason. Safe
// to call off the UI thread (it decodes the whole picture where this build can).
#include <QByteArray>
#include <QString>

template <typename T>
class QFuture;

// The picture's kind by its first bytes ("png", "jpeg", "gif", "bmp", "webp", "tiff", "heic"); ""
// for anything else.
QByteArray imageKindOf(const QByteArray &bytes);
// "" when the bytes are a picture; else the reason to show, translated. A kind this build cannot
// decode (HEIC, and WebP or TIFF without their plugins) is taken by its signature alone.
QString imageFileProblem(const QByteArray &bytes);

// A picture picked for upload, read off the UI thread: its bytes as Base64, or the reason it is
// refused (translated): it cannot be read, is larger than maxBytes, is empty, or is no picture.
struct PictureFileRead {
    QByteArray base64;
    QString error; // "" when read
    bool tooLarge = false; // refused for its size (error says so too)
};
QFuture<PictureFileRead> readPictureForUpload(const QString &path, qint64 maxBytes);
