/*
 * Writes amounts, counts and times as display text. Numbers go through roundWhole first, so the
 * digit-writing code only meets a qint64, whatever double came in. Of the date formats only dmyHm
 * looks at the application's locale.
 */
#include "fmt.h"

#include "l10n.h"

#include <cmath>
#include <limits>

namespace {

// Half away from zero; no negative zero; non-finite counts as 0 and huge values are clamped.
qint64 roundWhole(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double r = std::round(value);
    // Just under the qint64 maximum of about 9.22e18: casting a double outside the range is
    // undefined behaviour.
    constexpr double kMax = 9.2e18;
    if (r >= kMax)
        return qint64(kMax);
    if (r <= -kMax)
        return -qint64(kMax);
    return qint64(r);
}

QString grouped(qint64 value)
{
    // Digits of the magnitude, a "." every three from the right.
    char buf[32];
    int n = 0;
    // Negated as unsigned, because the magnitude of the smallest qint64 does not fit a qint64.
    quint64 mag = value < 0 ? quint64(0) - quint64(value) : quint64(value);
    int count = 0;
    // Digits come out lowest first, so 1234567 fills buf with 765.432.1 and the copy below
    // reverses it. Testing at the end lets 0 still write one digit.
    do {
        if (count && count % 3 == 0)
            buf[n++] = '.';
        buf[n++] = char('0' + mag % 10);
        mag /= 10;
        ++count;
    } while (mag);
    if (value < 0)
        buf[n++] = '-';
    QString out(n, Qt::Uninitialized);
    QChar *d = out.data();
    for (int i = 0; i < n; ++i)
        d[i] = QLatin1Char(buf[n - 1 - i]);
    return out;
}

// x / unit written with one decimal, the tenths rounded half away from zero.
QString oneDecimal(double x, double unit)
{
    // For 1540000 in millions, 1540000 / 100000 = 15.4 rounds to 15 tenths, written 1.5.
    const qint64 tenths = roundWhole(x / (unit / 10));
    return QString::number(tenths / 10) + u'.' + QString::number(tenths % 10);
}

} // namespace

QString Fmt::money(double value) { return grouped(roundWhole(value)) + u'đ'; }

QString Fmt::money(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return money(0.0);
    return money(value.toDouble());
}

QString Fmt::int0(double value) { return grouped(roundWhole(value)); }

QString Fmt::moneyShort(double x)
{
    // One decimal is kept below ten units and none from there on, so 1.5e9 reads 1.5B and 4.52e7
    // reads 45M.
    if (x >= 1e9)
        return (x < 1e10 ? oneDecimal(x, 1e9) : QString::number(roundWhole(x / 1e9))) + u'B';
    if (x >= 1e6)
        return (x < 1e7 ? oneDecimal(x, 1e6) : QString::number(roundWhole(x / 1e6))) + u'M';
    if (x >= 1e3)
        return QString::number(roundWhole(x / 1e3)) + u'K';
    return QString::number(roundWhole(x));
}

QString Fmt::dmyHm(const QDateTime &value)
{
    if (L10n::locale() == QLatin1String("zh"))
        return value.toString(QStringLiteral("yyyy年MM月dd日 HH:mm"));
    return value.toString(QStringLiteral("HH:mm dd/MM/yyyy"));
}

QString Fmt::hm(const QDateTime &value) { return value.toString(QStringLiteral("HH:mm")); }

QString Fmt::hms(const QDateTime &value) { return value.toString(QStringLiteral("HH:mm:ss")); }
