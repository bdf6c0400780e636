/*
 * Works out what the frame's views draw: widths, shortened titles, role labels, bar heights and
 * rank colours. The namespaces hold plain calculations without stored state, and FrameRules wraps
 * them for QML, turning fonts, variants and NaN into the arguments they take. A chart's data
 * passes from datumFrom through verticalBars, which reads the values once for the sum and maximum
 * and again for the shapes, and returns to QML as nested maps.
 */
#include "frame_rules.h"

#include "l10n.h"
#include "theme/tillora_theme.h"

#include <QFontMetricsF>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <limits>

namespace TopBarRules {

bool compact(double barWidth) { return barWidth < kCompactBelow; }
int sideMargin(double barWidth) { return compact(barWidth) ? 12 : 18; }
int brandColumnWidth(double barWidth) { return compact(barWidth) ? 132 : 190; }
bool showsLabel(double windowWidth, bool hasIcon) { return !hasIcon || windowWidth >= kIconOnlyBelow; }

QString titleThatFits(const QString &title, double width, const std::function<double(const QString &)> &advance)
{
    if (advance(title) <= width)
        return title;
    const QStringList words = title.split(u' ', Qt::SkipEmptyParts);
    // The whole title is already known not to fit, so the search starts one word short: "A B C"
    // tries "A B…", then "A…". A single word leaves nothing to try and gives empty text.
    for (qsizetype n = words.size() - 1; n >= 1; --n) {
        const QString cut = words.first(n).join(u' ') + u'\u2026';
        if (advance(cut) <= width)
            return cut;
    }
    return {};
}

QString roleLabel(const QString &roleKey)
{
    if (roleKey == QLatin1String("owner") || roleKey == QLatin1String("admin"))
        return QStringLiteral("Admin");
    if (roleKey == QLatin1String("manager"))
        return t(QStringLiteral("Quản lý"));
    if (roleKey == QLatin1String("cashier"))
        return t(QStringLiteral("Thu ngân"));
    if (roleKey == QLatin1String("kitchen"))
        return t(QStringLiteral("Bếp"));
    if (roleKey == QLatin1String("warehouse"))
        return QStringLiteral("Kho");
    return roleKey;
}

} // namespace TopBarRules

QString FrameRules::topBarTitleThatFits(const QString &title, const QFont &font, double width)
{
    const QFontMetricsF metrics(font);
    return TopBarRules::titleThatFits(title, width, [&metrics](const QString &text) {
        return metrics.horizontalAdvance(text);
    });
}

namespace SideSheetRules {

double panelWidth(double requested, double windowWidth)
{
    const double wanted = std::isnan(requested) || requested <= 0 ? kDefaultWidth : requested;
    // An infinite request passes the test above; with a window of 1280 it becomes 1280, and with
    // an unknown window width it falls back to 480.
    if (std::isnan(windowWidth) || windowWidth <= 0)
        return std::isfinite(wanted) ? wanted : kDefaultWidth;
    return std::min(wanted, windowWidth);
}

} // namespace SideSheetRules

namespace ChartRules {

namespace {
double finiteOr0(double v) { return std::isfinite(v) ? v : 0; }
} // namespace

BarLayout verticalBars(const QList<BarDatum> &data)
{
    BarLayout layout;
    double sum = 0;
    double largest = -std::numeric_limits<double>::infinity();
    for (const BarDatum &d : data) {
        const double v = finiteOr0(d.value);
        sum += v;
        largest = std::max(largest, v);
    }
    // The sum decides, not each value: 5 and -5 add up to 0 and give an empty chart without bars.
    layout.empty = data.isEmpty() || sum <= 0;
    // At least 1, which also replaces the minus infinity left by an empty list and keeps the
    // division below away from 0.
    layout.maximum = std::max(largest, 1.0);
    if (layout.empty)
        return layout;
    layout.bars.reserve(data.size());
    for (const BarDatum &d : data) {
        const double v = finiteOr0(d.value);
        BarShape bar;
        if (v > 0) {
            // For values 50, 1 and 0 the maximum is 50: the shares are 1, then 0.02 raised to
            // 0.06, then the 0.03 stub.
            bar.share = std::clamp(v / layout.maximum, kMinShare, 1.0);
            // Exact comparison works because a maximum above 1 is one of these values unchanged;
            // tied bars are all highlighted.
            bar.highlighted = v == layout.maximum;
            bar.showsValueLabel = !d.valueLabel.isEmpty();
        } else {
            bar.share = kStubShare;
            bar.stub = true;
        }
        layout.bars.append(bar);
    }
    return layout;
}

double statBarFraction(double value, double maximum, std::optional<double> fraction)
{
    double f = 0;
    if (fraction)
        f = *fraction;
    else if (maximum > 0)
        f = value / maximum;
    // Tested before the clamp, which would let NaN through; a NaN value or infinity divided by
    // infinity ends here.
    if (std::isnan(f))
        return 0;
    return std::clamp(f, 0.0, 1.0);
}

QColor rankColor(int rank)
{
    switch (rank) {
    case 1:
        return QColor(ThemeConst::rankGold);
    case 2:
        return QColor(ThemeConst::rankSilver);
    case 3:
        return QColor(ThemeConst::rankBronze);
    default:
        return QColor(ThemeConst::rankOther);
    }
}

QColor rankNumberColor(int rank)
{
    return rank >= 1 && rank <= 3 ? QColor(Qt::white) : QColor(ThemeConst::textMuted);
}

} // namespace ChartRules

BarDatum FrameRules::datumFrom(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<BarDatum>())
        return value.value<BarDatum>();
    // A missing key leaves 0 or empty text, so a partial object still gives a row.
    const QVariantMap map = value.toMap();
    BarDatum d;
    d.value = map.value(QStringLiteral("value")).toDouble();
    d.valueLabel = map.value(QStringLiteral("valueLabel")).toString();
    d.label = map.value(QStringLiteral("label")).toString();
    d.tooltip = map.value(QStringLiteral("tooltip")).toString();
    return d;
}

QVariantMap FrameRules::barChart(const QVariantList &data)
{
    QList<BarDatum> rows;
    rows.reserve(data.size());
    for (const QVariant &v : data)
        rows.append(datumFrom(v));
    const ChartRules::BarLayout layout = ChartRules::verticalBars(rows);
    QVariantList bars;
    bars.reserve(layout.bars.size());
    for (const ChartRules::BarShape &b : layout.bars) {
        bars.append(QVariantMap{{QStringLiteral("share"), b.share},
                                {QStringLiteral("highlighted"), b.highlighted},
                                {QStringLiteral("stub"), b.stub},
                                {QStringLiteral("showsValueLabel"), b.showsValueLabel}});
    }
    return {{QStringLiteral("empty"), layout.empty},
            {QStringLiteral("maximum"), layout.maximum},
            {QStringLiteral("bars"), bars}};
}

double FrameRules::statBarFraction(double value, double maximum, double fraction)
{
    // NaN becomes a missing fraction: passed on as a number it would give 0 instead of value /
    // maximum.
    return ChartRules::statBarFraction(value, maximum,
                                       std::isnan(fraction) ? std::nullopt : std::optional<double>(fraction));
}
