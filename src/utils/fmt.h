#pragma once
// Display texts of money, counts and wall-clock date-times.
//
// Amounts are rounded half away from zero to whole đồng and grouped the Vietnamese way
// (1.234.567). Date operations format the fields as they stand and never convert zones.
#include <QDateTime>
#include <QString>
#include <QVariant>

class Fmt
{
public:
    static QString money(double value);
    // Nothing (an invalid or null variant) counts as 0.
    static QString money(const QVariant &value);
    static QString int0(double value);
    // Compact amount for charts: 1.5B, 45M, 950K, 999.
    static QString moneyShort(double value);

    static QString dmyHm(const QDateTime &value);
    static QString hm(const QDateTime &value);
    static QString hms(const QDateTime &value);
};
