#include "utils/code128.h"

#include <zint.h>

#include <memory>

Code128Bars encodeCode128(const QString &text)
{
    Code128Bars bars;
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(), &ZBarcode_Delete);
    if (!symbol)
        return bars;
    symbol->symbology = BARCODE_CODE128;
    // UTF-8 in: zint converts to Latin-1 and refuses what does not fit.
    symbol->input_mode = UNICODE_MODE;
    const QByteArray utf8 = text.toUtf8();
    const int status = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(utf8.constData()),
                                       int(utf8.size()));
    if (status >= ZINT_ERROR || symbol->rows < 1 || symbol->width <= 0) {
        bars.error = QString::fromLatin1(symbol->errtxt);
        return bars;
    }
    // Row 0, bit-packed eight modules a byte, lowest bit first.
    bars.dark.resize(symbol->width);
    for (int x = 0; x < symbol->width; ++x)
        bars.dark[x] = ((symbol->encoded_data[0][x >> 3] >> (x & 7)) & 1) != 0;
    return bars;
}
