#pragma once
// The contrast ratio of two opaque colours, as accessibility guidelines define it (4.5 for body text).
#include <QColor>

#include <algorithm>
#include <cmath>

inline double colourContrast(const QColor &a, const QColor &b)
{
    const auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const auto lum = [&](const QColor &c) {
        return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
    };
    const double x = lum(a), y = lum(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}
