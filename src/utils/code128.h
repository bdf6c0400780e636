#pragma once
// Code 128 barcodes through zint (code sets A, B and C as zint chooses), as a row of modules.
#include <QString>
#include <QVector>

struct Code128Bars
{
    QVector<bool> dark; // one entry per module, left to right; empty when the text could not be encoded
    QString error;      // zint's reason when it refused the text

    bool isNull() const { return dark.isEmpty(); }
    int modules() const { return int(dark.size()); }
};

// Refused (empty) for what Code 128 cannot carry: characters outside Latin-1, or too long a text.
Code128Bars encodeCode128(const QString &text);
