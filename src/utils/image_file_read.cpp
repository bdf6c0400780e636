/*
 * Reads a picked picture on a pool thread and hands back its base64 text or a refusal through a
 * QFuture. The limit is applied to the bytes read, not to the size the file reports.
 */
#include "utils/image_file_read.h"

#include "utils/image_file_check.h"

#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <memory>

QFuture<ImageFileRead> readImageFileForUpload(const QString &path, qint64 maxBytes)
{
    auto promise = std::make_shared<QPromise<ImageFileRead>>();
    QFuture<ImageFileRead> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, path, maxBytes] {
        ImageFileRead read;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            read.error = file.errorString();
        } else {
            const QByteArray bytes = file.read(maxBytes + 1);
            // An oversized file sets only tooLarge and leaves error empty, so a caller has to test
            // both. An empty file matches no signature and is refused by imageFileProblem.
            if (file.error() != QFileDevice::NoError)
                read.error = file.errorString();
            else if (bytes.size() > maxBytes)
                read.tooLarge = true;
            else if (const QString problem = imageFileProblem(bytes); !problem.isEmpty())
                read.error = problem;
            else
                read.base64 = bytes.toBase64();
        }
        promise->addResult(read);
        promise->finish();
    });
    return future;
}
