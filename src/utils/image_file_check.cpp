/*
 * Decides whether a file is a picture and reads one for upload. imageKindOf matches the first
 * bytes against known signatures, imageFileProblem adds a trial decode where Qt has a reader for
 * that kind, and readPictureForUpload runs both on a pool thread and delivers the outcome through
 * a QFuture.
 */
#include "utils/image_file_check.h"

#include "l10n.h"

#include <QBuffer>
#include <QFile>
#include <QFuture>
#include <QImage>
#include <QImageReader>
#include <QPromise>
#include <QThreadPool>

#include <memory>

QByteArray imageKindOf(const QByteArray &bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    if (bytes.startsWith("\xff\xd8\xff"))
        return "jpeg";
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return "gif";
    // Two letters could easily begin a text file, so a minimum length is asked for as well.
    if (bytes.startsWith("BM") && bytes.size() >= 26)
        return "bmp";
    // RIFF also wraps other formats such as WAV, so the type at offset 8 has to match too.
    if (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return "webp";
    // The lengths are given because these signatures contain a NUL, where a plain C string would
    // end.
    if (bytes.startsWith(QByteArray("II*\0", 4)) || bytes.startsWith(QByteArray("MM\0*", 4)))
        return "tiff";
    // MP4 videos carry ftyp at offset 4 as well, so the brand after it has to be one of these.
    static const QList<QByteArray> heifBrands{"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1", "heif"};
    if (bytes.size() >= 12 && bytes.mid(4, 4) == "ftyp" && heifBrands.contains(bytes.mid(8, 4)))
        return "heic";
    return {};
}

QString imageFileProblem(const QByteArray &bytes)
{
    const QByteArray kind = imageKindOf(bytes);
    if (kind.isEmpty())
        return t(QStringLiteral("Tệp này không phải ảnh, nên chưa tải lên"));
    if (!QImageReader::supportedImageFormats().contains(kind))
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, kind);
    // The full decode can catch a file whose header is good but whose data is damaged.
    if (reader.read().isNull())
        return t(QStringLiteral("Ảnh bị hỏng, không mở được, nên chưa tải lên"));
    return {};
}

QFuture<PictureFileRead> readPictureForUpload(const QString &path, qint64 maxBytes)
{
    // QPromise cannot be copied; the shared_ptr makes the lambda copyable and keeps the promise
    // alive until the task has run.
    auto promise = std::make_shared<QPromise<PictureFileRead>>();
    QFuture<PictureFileRead> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, path, maxBytes] {
        PictureFileRead read;
        const QString tooLarge = t(QStringLiteral("Tệp quá lớn, tối đa")) + QStringLiteral(" %1 MB").arg(maxBytes / (1024 * 1024));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            read.error = file.errorString();
        } else if (file.size() > maxBytes) {
            read.error = tooLarge;
            read.tooLarge = true;
        } else {
            // Asks for one byte past the limit, so a file that grew after the size check is
            // noticed without reading all of it.
            const QByteArray bytes = file.read(maxBytes + 1);
            // Tested first, because a failed read may return no bytes and would otherwise be
            // reported as an empty file.
            if (file.error() != QFileDevice::NoError)
                read.error = file.errorString();
            else if (bytes.size() > maxBytes) {
                read.error = tooLarge;
                read.tooLarge = true;
            }
            else if (bytes.isEmpty())
                read.error = t(QStringLiteral("Không đọc được ảnh"));
            else if (const QString problem = imageFileProblem(bytes); !problem.isEmpty())
                read.error = problem; // a picture no screen could show
            else
                read.base64 = bytes.toBase64();
        }
        promise->addResult(read);
        promise->finish();
    });
    return future;
}
