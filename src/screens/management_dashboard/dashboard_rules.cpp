/*
 * Turns the server's dashboard figures into what the panels draw: chart hours, trend figures, card
 * sizes, the window note and bar rows. The functions keep no state between calls, and the current
 * time is passed in. Payment and channel rows are built in two passes, labels and amounts first
 * and then the fractions, which need the complete sum. Station rows follow a fixed list instead
 * and scale by item count. Texts are translated at the time of the call, so results must be
 * rebuilt after a change of language.
 */
#include "dashboard_rules.h"

#include "l10n.h"
#include "models/management_models.h"
#include "theme/tillora_theme.h"
#include "utils/fmt.h"

#include <algorithm>

namespace DashboardRules {

namespace {

QColor themed(QRgb rgb) { return QColor::fromRgb(rgb); }

// Each row's share of the sum of all rows, for bars scaled to the whole.
void scaleToSum(QList<BarRow> &rows)
{
    double sum = 0;
    for (const BarRow &r : rows)
        sum += r.amount;
    // The clamp matters for negative amounts: 150 and -50 sum to 100, and their raw shares 1.5 and
    // -0.5 become 1 and 0.
    for (BarRow &r : rows)
        r.fraction = sum > 0 ? std::clamp(r.amount / sum, 0.0, 1.0) : 0.0;
}

} // namespace

QList<int> hoursShown(const DashboardWindow &window, const QDateTime &now)
{
    int first = 8;
    int last = std::max(8, now.time().hour());
    // Both ends are needed: a window still open, with no end, falls back to 8 up to the current
    // hour and its start is not used.
    if (window.start && window.end) {
        first = window.start->time().hour();
        last = window.end->time().hour();
        if (last < first) { // the window crosses midnight
            QList<int> all;
            for (int h = 0; h < 24; ++h)
                all.append(h);
            return all;
        }
    }
    // An invalid time reports hour -1, which is pulled up to 0. first is clamped before last
    // because it serves as the lower bound of the second clamp.
    first = std::clamp(first, 0, 23);
    last = std::clamp(last, first, 23);
    // Short spans grow backwards: 9 to 11 becomes 4 to 11. Near midnight there is less to add, so
    // a last hour of 5 gives only 0 to 5.
    if (last - first + 1 < 8)
        first = std::clamp(last - 7, 0, 23);
    QList<int> hours;
    for (int h = first; h <= last; ++h)
        hours.append(h);
    return hours;
}

// The total takes in every point but the average divides by the positive ones only: 0, 300 and 100
// give total 400, average 200 and highest 300. The floor of 1 on highest is not a real figure, so
// a caller that displays it has to treat 1 as nothing.
TrendFigures trendFigures(const QList<TrendPoint> &points)
{
    TrendFigures f;
    int above = 0;
    double largest = 0;
    bool any = false;
    for (const TrendPoint &p : points) {
        const double v = p.value.toDouble();
        f.total += v;
        if (v > 0)
            ++above;
        largest = any ? std::max(largest, v) : v;
        any = true;
    }
    f.average = above > 0 ? f.total / above : 0;
    f.highest = largest > 1 ? largest : 1;
    return f;
}

int kpiColumns(double fullWidth)
{
    if (fullWidth >= kKpiOneRowFrom)
        return 5;
    if (fullWidth >= 760)
        return 4;
    if (fullWidth >= 560)
        return 3;
    if (fullWidth >= 380)
        return 2;
    return 1;
}

double kpiCardWidth(double fullWidth)
{
    // The column count comes from the full width, the card width from the inner one: 1200 gives 5
    // columns, 1160 inside the margins, less 4 gaps of 14, so 220.8 per card.
    const int columns = kpiColumns(fullWidth);
    const double inner = std::max(0.0, fullWidth - 2 * kListMargin);
    return std::max(0.0, (inner - (columns - 1) * kKpiGap) / columns);
}

bool twoColumns(double fullWidth) { return fullWidth >= kTwoColumnsFrom; }

QString windowNote(const DashboardWindow &window)
{
    const QString lead = window.isShift() ? t(QStringLiteral("Doanh thu được tính từ lúc mở ca đầu ngày"))
                                          : t(QStringLiteral("Chưa có ca được mở hôm nay, tạm tính theo ngày lịch từ"));
    const QString start = window.start ? Fmt::dmyHm(*window.start) : QStringLiteral("—");
    // An end time is printed only for a closed window; an open one reads as running until now even
    // if it carries an end.
    const QString end = window.closed && window.end ? Fmt::dmyHm(*window.end) : t(QStringLiteral("hiện tại"));
    return lead + u' ' + start + u' ' + t(QStringLiteral("đến")) + u' ' + end + u'.';
}

QPair<QString, QColor> methodLook(const QString &key)
{
    if (key == u"cash")
        return {t(QStringLiteral("Tiền mặt")), themed(ThemeConst::stateMint)};
    if (key == u"card")
        return {t(QStringLiteral("Thẻ")), themed(ThemeConst::stateBlue)};
    if (key == u"qr")
        return {QStringLiteral("QR"), themed(ThemeConst::statePurple)};
    if (key == u"voucher")
        return {QStringLiteral("Voucher"), themed(ThemeConst::stateAmber)};
    if (key == u"bank_transfer")
        return {t(QStringLiteral("Chuyển khoản")), themed(ThemeConst::chartCyan)};
    if (key == u"online")
        return {QStringLiteral("Online"), themed(ThemeConst::chartCoral)};
    // A key without its own entry, such as "momo", becomes its own untranslated label and shares
    // the colour of bank_transfer.
    return {key, themed(ThemeConst::chartCyan)};
}

QPair<QString, QColor> channelLook(const QString &key)
{
    if (key == u"dine_in")
        return {t(QStringLiteral("Tại bàn")), themed(ThemeConst::stateMint)};
    if (key == u"retail")
        return {QStringLiteral("Retail"), themed(ThemeConst::chartCyan)};
    if (key == u"online")
        return {QStringLiteral("Online"), themed(ThemeConst::statePurple)};
    return {key, themed(ThemeConst::chartCyan)};
}

QList<BarRow> methodRows(const QList<PaymentMethodStat> &methods)
{
    QList<BarRow> rows;
    for (const PaymentMethodStat &m : methods) {
        const auto [label, color] = methodLook(m.method);
        const double amount = m.amount.toDouble();
        // The fraction stays 0 here because the sum is known only after the last row; scaleToSum()
        // then fills it in, so 300 and 100 become 0.75 and 0.25.
        rows.append({label, amount, 0, color, Fmt::money(amount), false});
    }
    scaleToSum(rows);
    return rows;
}

QList<BarRow> channelRows(const QList<QPair<QString, JsonNumber>> &channels)
{
    QList<BarRow> rows;
    for (const auto &[key, value] : channels) {
        const auto [label, color] = channelLook(key);
        const double amount = value.toDouble();
        rows.append({label, amount, 0, color, Fmt::money(amount), false});
    }
    scaleToSum(rows);
    return rows;
}

QList<BarRow> stationRows(const QList<StationLoad> &stations)
{
    // Built once per process, so no translated text may be stored here; the kitchen label is left
    // out and translated on each call below.
    static const QList<QPair<QString, QString>> fixed{
        {QStringLiteral("kitchen"), QString()},
        {QStringLiteral("bar"), QStringLiteral("🍸 Bar")},
        {QStringLiteral("salad"), QStringLiteral("🥗 Salad")},
        {QStringLiteral("beverage"), QStringLiteral("🥤 Beverage")},
    };
    QList<BarRow> rows;
    for (const auto &entry : fixed) {
        const QString &key = entry.first;
        const QString &ownLabel = entry.second;
        const auto found = std::find_if(stations.cbegin(), stations.cend(),
                                        [&key](const StationLoad &s) { return s.station == key; });
        // A station the server did not report still gets a row, with 0; a reported key outside the
        // fixed list gets none.
        const qint64 n = found != stations.cend() ? found->count : 0;
        BarRow row;
        row.label = ownLabel.isEmpty() ? t(QStringLiteral("🍳 Bếp")) : ownLabel;
        row.amount = double(n);
        // Here the bar measures load, not a share of the sum: each item adds a fifth, so 3 items
        // give 0.6. It is full at 5, the same count at which the colour turns red.
        row.fraction = std::clamp(double(n) * 0.2, 0.0, 1.0);
        row.color = themed(n < 5 ? ThemeConst::stateMint : ThemeConst::stateRed);
        row.valueText = n < 1 ? t(QStringLiteral("Nhàn rỗi")) : QString::number(n) + u' ' + t(QStringLiteral("món"));
        row.muted = n == 0;
        rows.append(row);
    }
    return rows;
}

} // namespace DashboardRules
