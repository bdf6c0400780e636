/*
 * Turns a document status into a theme colour, lists of widths and flexes into cell widths, and
 * times into display text, for QML through the KvKit singleton.
 */
#include "kv_kit.h"

#include "theme/tillora_theme.h"
#include "utils/fmt.h"
#include "utils/kv_numbers.h"

#include <QDateTime>

#include <algorithm>

QColor kvStatusColor(const QString &status)
{
    if (status == u"received" || status == u"returned" || status == u"approved")
        return QColor(ThemeConst::liveGreen);
    if (status == u"confirmed")
        return QColor(ThemeConst::primary);
    if (status == u"cancelled")
        return QColor(ThemeConst::errorBright);
    return QColor(ThemeConst::textMuted);
}

QList<double> kvHeaderCellWidths(const QList<double> &widths, const QList<int> &flexes, double available)
{
    // The longer list sets the number of cells; a missing width makes a cell flexible and a
    // missing flex counts as 1.
    const qsizetype n = std::max(widths.size(), flexes.size());
    const auto fixedAt = [&](qsizetype i) { return i < widths.size() && widths[i] >= 0 ? widths[i] : -1.0; };
    const auto flexAt = [&](qsizetype i) { return i < flexes.size() && flexes[i] > 0 ? flexes[i] : 1; };
    double fixedSum = 0;
    int flexSum = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (fixedAt(i) >= 0)
            fixedSum += fixedAt(i);
        else
            flexSum += flexAt(i);
    }
    // Widths {100, -1, -1} and flexes {1, 1, 2} in 400 give a share of 300 / 3 = 100, so the cells
    // are 100, 100 and 200 wide. When the fixed widths exceed `available`, they keep their size
    // and the flexible cells get 0.
    const double share = flexSum > 0 ? std::max(0.0, available - fixedSum) / flexSum : 0;
    QList<double> out;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        out.append(fixedAt(i) >= 0 ? fixedAt(i) : share * flexAt(i));
    return out;
}

QString KvKit::nowText() { return Fmt::dmyHm(QDateTime::currentDateTime()); }

QString KvKit::dateTimeText(const QString &text) { return kvDateTime(text); }
