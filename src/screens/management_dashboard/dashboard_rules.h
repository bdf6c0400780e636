#pragma once
// The sales dashboard's rules as plain functions: which hours the hour chart shows, the trend
// panel's figures, the KPI grid, the window note and the rows of the bar panels. The server computes
// every figure; these only choose, sum to scale bars, and label.
#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

struct DashboardWindow;
struct PaymentMethodStat;
struct StationLoad;
struct TrendPoint;
class JsonNumber;

namespace DashboardRules {

// Full widths of the tab at and above which the KPI cards stand in one row, and the two-column pairs
// side by side.
inline constexpr double kKpiOneRowFrom = 1180;
inline constexpr double kTwoColumnsFrom = 900;
inline constexpr double kListMargin = 20;
inline constexpr double kKpiGap = 14;
// Rows of the low-stock panel; its title counts them all.
inline constexpr int kLowStockRowsShown = 20;

// The hours of the hour chart, ascending: from the window (crossing midnight: all 24), at least the
// 8 up to its last hour; without a start or an end, 8 up to the current hour.
QList<int> hoursShown(const DashboardWindow &window, const QDateTime &now);

struct TrendFigures
{
    double total = 0;
    double average = 0; // over the points above 0
    double highest = 1; // 1 when no value is above 1
};
TrendFigures trendFigures(const QList<TrendPoint> &points);

// Cards per line for the tab's full width: 5 (one row) from 1180, then 4 from 760, 3 from 560, 2 from
// 380, else 1.
int kpiColumns(double fullWidth);
// The width of one card: (inner width - (columns - 1) x gap) / columns, the inner width being the
// full width less the list's margins.
double kpiCardWidth(double fullWidth);
bool twoColumns(double fullWidth);

// "<lead> <start> đến <end>." (translated).
QString windowNote(const DashboardWindow &window);

struct BarRow
{
    QString label;
    double amount = 0;
    double fraction = 0; // of the sum of all rows, 0..1; 0 when that sum is not above 0
    QColor color;
    QString valueText;
    bool muted = false;
};

QPair<QString, QColor> methodLook(const QString &key);
QPair<QString, QColor> channelLook(const QString &key);
QList<BarRow> methodRows(const QList<PaymentMethodStat> &methods);
QList<BarRow> channelRows(const QList<QPair<QString, JsonNumber>> &channels);
// Always the four stations in their fixed order; n of the first entry of each key.
QList<BarRow> stationRows(const QList<StationLoad> &stations);

} // namespace DashboardRules
