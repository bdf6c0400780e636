#pragma once
// The rules of the screen frame kit (module top bar, side sheet, management panels and charts) as
// plain functions, and `FrameRules`, the stateless QML singleton through which the kit's views read
// them: widths, chart maxima and highlights, clamps, badge colours.
#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// One bar of a VerticalBarChart. States hand the chart a QVariantList of these; QML samples may pass
// plain objects with the same four keys.
struct BarDatum
{
    Q_GADGET
    QML_VALUE_TYPE(barDatum)
    Q_PROPERTY(double value MEMBER value)
    Q_PROPERTY(QString valueLabel MEMBER valueLabel)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString tooltip MEMBER tooltip)
public:
    double value = 0;
    QString valueLabel; // above the bar, display-ready
    QString label;      // below the bar
    QString tooltip;    // on hover

    friend bool operator==(const BarDatum &, const BarDatum &) = default;
};

namespace TopBarRules {
// A bar narrower than this is compact: smaller side margins and brand column.
inline constexpr double kCompactBelow = 1700;
// In a window narrower than this, top-bar buttons with an icon show the icon alone.
inline constexpr double kIconOnlyBelow = 1100;
inline constexpr int kHeight = 62;
// The right end of the bar that the window buttons take.
inline constexpr int kWindowButtonsSpace = 146;

bool compact(double barWidth);
int sideMargin(double barWidth);
int brandColumnWidth(double barWidth);
// Whether a top-bar button shows its label: always without an icon, else in a window at least
// kIconOnlyBelow wide.
bool showsLabel(double windowWidth, bool hasIcon);
// The title as the bar shows it in `width`: whole when it fits, else its leading whole words that fit
// followed by "…", else nothing (never a word cut in two). `advance` measures a text.
QString titleThatFits(const QString &title, double width, const std::function<double(const QString &)> &advance);
// The display label of a user's role key as module screens show it: "owner" and "admin" give "Admin",
// "manager", "cashier" and "kitchen" their translated names, "warehouse" "Kho"; any other key
// (compared exactly) comes back as it is.
QString roleLabel(const QString &roleKey);
} // namespace TopBarRules

namespace SideSheetRules {
inline constexpr double kDefaultWidth = 480;
// The requested width (the default when it is not a number or not positive; infinite for the whole
// window), never wider than the window.
double panelWidth(double requested, double windowWidth);
} // namespace SideSheetRules

namespace ChartRules {
// Below this share of the height a bar with a value is not drawn smaller.
inline constexpr double kMinShare = 0.06;
// The height of the stub drawn for a value of 0 or less.
inline constexpr double kStubShare = 0.03;

struct BarShape
{
    double share = 0;          // of the bar's height, from the bottom
    bool highlighted = false;  // its value is the chart's maximum
    bool stub = false;         // no value: the light grey stub
    bool showsValueLabel = false;
    friend bool operator==(const BarShape &, const BarShape &) = default;
};

struct BarLayout
{
    bool empty = true; // no data, or the values add up to 0 or less: the chart shows its empty text
    double maximum = 1;
    QList<BarShape> bars;
};

// Values that are not finite count as 0.
BarLayout verticalBars(const QList<BarDatum> &data);
// The given fraction, else value / maximum when the maximum is above 0, else 0; clamped to 0..1.
double statBarFraction(double value, double maximum, std::optional<double> fraction);
// Gold, silver and bronze for ranks 1 to 3; light grey for any other.
QColor rankColor(int rank);
// White on the three medals, the grey of secondary texts on the others.
QColor rankNumberColor(int rank);
} // namespace ChartRules

// The rules for QML: `FrameRules.topBarCompact(width)`, `FrameRules.barChart(data)` ...
class FrameRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int topBarHeight READ topBarHeight CONSTANT)
    Q_PROPERTY(int windowButtonsSpace READ windowButtonsSpace CONSTANT)
public:
    using QObject::QObject;

    int topBarHeight() const { return TopBarRules::kHeight; }
    int windowButtonsSpace() const { return TopBarRules::kWindowButtonsSpace; }

    Q_INVOKABLE static bool topBarCompact(double barWidth) { return TopBarRules::compact(barWidth); }
    Q_INVOKABLE static int topBarSideMargin(double barWidth) { return TopBarRules::sideMargin(barWidth); }
    Q_INVOKABLE static int brandColumnWidth(double barWidth) { return TopBarRules::brandColumnWidth(barWidth); }
    Q_INVOKABLE static bool topBarButtonShowsLabel(double windowWidth, bool hasIcon)
    {
        return TopBarRules::showsLabel(windowWidth, hasIcon);
    }
    // TopBarRules::titleThatFits measured in `font`.
    Q_INVOKABLE static QString topBarTitleThatFits(const QString &title, const QFont &font, double width);
    Q_INVOKABLE static double sideSheetWidth(double requested, double windowWidth)
    {
        return SideSheetRules::panelWidth(requested, windowWidth);
    }
    // {empty, maximum, bars: [{share, highlighted, stub, showsValueLabel}]} for a list of BarDatum or of
    // objects with the same keys.
    Q_INVOKABLE static QVariantMap barChart(const QVariantList &data);
    // `fraction` NaN: none given.
    Q_INVOKABLE static double statBarFraction(double value, double maximum, double fraction);
    Q_INVOKABLE static QColor rankColor(int rank) { return ChartRules::rankColor(rank); }
    Q_INVOKABLE static QColor rankNumberColor(int rank) { return ChartRules::rankNumberColor(rank); }

    // A BarDatum from a QML value: a BarDatum, or an object with its keys.
    static BarDatum datumFrom(const QVariant &value);
};
