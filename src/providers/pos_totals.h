#pragma once
// Money of the table-service bill: whole đồng, prices include VAT.
#include <QList>

// Rounds to whole đồng, halves away from zero.
double roundDong(double amount);

struct VatLine {
    double amount = 0;  // unit price × quantity
    double vatRate = 0; // percent; 0 for none
};

// The VAT contained in `total` when it is spread over the lines by their share of `gross`: each line
// with a positive amount but the last takes round(amount × total / gross), the last positive line takes
// what is left (so the shares add up to the total), and a line at rate r holds share − round(share /
// (1 + r / 100)). 0 when gross or total is not above 0.
double containedVat(const QList<VatLine> &lines, double gross, double total);
