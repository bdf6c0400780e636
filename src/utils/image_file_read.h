#pragma once
// A picture file read for upload off the UI thread: at most one byte past the limit is read (a file
// that grew after its size was checked is still refused), the bytes are checked to be a picture
// (image_file_check.h) and encoded in base64.
#include <QByteArray>
#include <QString>

template<typename T>
class QFuture;

struct ImageFileRead {
    QByteArray base64;
    QString error; // the reason to show; "" when read
    bool tooLarge = false;
};

QFuture<ImageFileRead> readImageFileForUpload(const QString &path, qint64 maxBytes);
