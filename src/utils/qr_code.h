#pragma once
// QR codes of a text through libqrencode: the version chosen to fit, error correction L, 8-bit data.
#include <QString>
#include <QVector>

struct QrMatrix
{
    int size = 0;            // modules per side; 0 when the text could not be encoded
    QVector<bool> dark;      // row by row, size * size

    bool isNull() const { return size == 0; }
    bool at(int x, int y) const { return dark[y * size + x]; }
};

// Empty when the text cannot be encoded (too long for any version).
QrMatrix encodeQr(const QString &text);
