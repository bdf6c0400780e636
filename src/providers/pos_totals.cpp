/*
 * Spreads a bill total over its positive lines and adds up the VAT contained in each share.
 */
#include "providers/pos_totals.h"

#include <cmath>

double roundDong(double amount)
{
    return std::round(amount);
}

double containedVat(const QList<VatLine> &lines, double gross, double total)
{
    if (gross <= 0 || total <= 0)
        return 0;
    QList<VatLine> positive;
    for (const VatLine &l : lines) {
        if (l.amount > 0)
            positive.append(l);
    }
    double vat = 0;
    double spread = 0;
    for (int i = 0; i < positive.size(); ++i) {
        const VatLine &l = positive[i];
        const bool last = i == positive.size() - 1;
        // Three lines of 100 with a total of 200 get 67, 67 and 66: the last takes the remainder,
        // so rounding loses nothing.
        const double share = last ? total - spread : roundDong(l.amount * total / gross);
        spread += share;
        if (l.vatRate > 0)
            vat += share - roundDong(share / (1 + l.vatRate / 100));
    }
    return vat;
}
