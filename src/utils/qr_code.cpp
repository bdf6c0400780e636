#include "utils/qr_code.h"

#include <qrencode.h>

#include <memory>

QrMatrix encodeQr(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // Data mode: the text goes as it is, whatever it holds (a NUL would cut a string-mode text).
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(utf8.size()), reinterpret_cast<const unsigned char *>(utf8.constData()), 0, QR_ECLEVEL_L),
        &QRcode_free);
    QrMatrix matrix;
    if (!code || code->width <= 0)
        return matrix;
    matrix.size = code->width;
    matrix.dark.resize(matrix.size * matrix.size);
    for (int i = 0; i < matrix.size * matrix.size; ++i)
        matrix.dark[i] = (code->data[i] & 1) != 0;
    return matrix;
}
