#pragma once
// Whether the bytes of a file picked as a picture are a picture, before they are uploaded: a file
// named ".png" that holds text, or a page that no kiosk could show, is refused with a reason. Safe
// to call off the UI thread (it decodes the whole picture where this build can).
#include <QByteArray>
#include <QString>

// The picture's kind by its first bytes ("png", "jpeg", "gif", "bmp", "webp", "tiff", "heic"); ""
// for anything else.
QByteArray imageKindOf(const QByteArray &bytes);
// "" when the bytes are a picture; else the reason to show, translated. A kind this build cannot
// decode (HEIC, and WebP or TIFF without their plugins) is taken by its signature alone.
QString imageFileProblem(const QByteArray &bytes);
