// The sales dashboard's rules: the hours of the hour chart, the trend figures, the KPI grid and the
// panel pairs by width, the bars of payment methods, channels and stations, and the window note.
#include "dashboard_rules.h"
#include "l10n.h"
#include "models/management_models.h"
#include "theme/tillora_theme.h"

#include <QtTest/QTest>

namespace {

// Pins down the sales dashboard's layout and figure rules by calling the DashboardRules functions
// directly with small hand-made inputs, with no server or screen. Where a slot has a _data
// partner, Qt Test runs the partner first to fill a table, then runs the slot once per row,
// reading the columns with QFETCH, so column names and types must match in both. The helpers below
// build the time windows and the expected hour lists. Many expected values are exact Vietnamese
// texts, so they hold only under the locale that initTestCase sets before the other slots run.
DashboardWindow dashWindow(const QString &start, const QString &end, const QString &source = QStringLiteral("shift"),
                           bool closed = false)
{
    DashboardWindow w;
    // An empty string leaves the QDateTime default-constructed and therefore invalid, which is how
    // the rows express a window without a start or an end.
    if (!start.isEmpty())
        w.start = QDateTime::fromString(start, Qt::ISODate);
    if (!end.isEmpty())
        w.end = QDateTime::fromString(end, Qt::ISODate);
    w.source = source;
    w.closed = closed;
    return w;
}

QList<int> dashRange(int first, int last)
{
    // Both ends are included, so dashRange(1, 8) gives eight hours; a first above last gives an
    // empty list.
    QList<int> out;
    for (int h = first; h <= last; ++h)
        out.append(h);
    return out;
}

} // namespace

class TestDashboardRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { L10n::setLocale(QStringLiteral("vi")); }

    void hoursShown_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QList<int>>("hours");
        // With no window, the expected hours fit a start at 8 and an end at the current hour, but
        // not before 8, widened backwards to eight bars: at 07:15 the single hour 8 becomes 1 to
        // 8, and at 10:40 the hours 8 to 10 become 3 to 10.
        QTest::newRow("no window, early") << "" << "" << "2026-03-02T07:15:00" << dashRange(1, 8);
        QTest::newRow("no window, evening") << "" << "" << "2026-03-02T18:05:00" << dashRange(8, 18);
        QTest::newRow("no window, mid-morning") << "" << "" << "2026-03-02T10:40:00" << dashRange(3, 10);
        // A missing end is taken from now: 6 to 12 is only seven hours, so one more is added in
        // front.
        QTest::newRow("start without end") << "2026-03-02T06:00:00" << "" << "2026-03-02T12:00:00" << dashRange(5, 12);
        // The window's own end wins over now, so the hours stop at 15 although it is 23:00.
        QTest::newRow("shift") << "2026-03-02T06:30:00" << "2026-03-02T15:10:00" << "2026-03-02T23:00:00" << dashRange(6, 15);
        // Widening the single hour 5 to eight bars would begin at -2; the clamp at 0 leaves six.
        QTest::newRow("short, clamped at 0") << "2026-03-02T05:00:00" << "2026-03-02T05:40:00" << "2026-03-02T05:45:00"
                                             << dashRange(0, 5);
        // The end hour (1) is smaller than the start hour (21), so the two can't form a range and
        // the whole day is expected.
        QTest::newRow("across midnight") << "2026-03-02T21:00:00" << "2026-03-03T01:30:00" << "2026-03-03T01:40:00"
                                         << dashRange(0, 23);
        QTest::newRow("late, up to 23") << "2026-03-02T22:00:00" << "2026-03-02T23:50:00" << "2026-03-02T23:55:00"
                                        << dashRange(16, 23);
    }
    void hoursShown()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, now);
        QFETCH(QList<int>, hours);
        QCOMPARE(DashboardRules::hoursShown(dashWindow(start, end), QDateTime::fromString(now, Qt::ISODate)), hours);
    }

    void trendFigures_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("average");
        QTest::addColumn<double>("highest");
        // The highest figure never goes below 1 in these rows, even with no values, only zeros or
        // a top value of 0.5.
        QTest::newRow("none") << QList<double>{} << 0.0 << 0.0 << 1.0;
        QTest::newRow("all zero") << QList<double>{0, 0, 0} << 0.0 << 0.0 << 1.0;
        // The total is divided by the number of values above zero: 1200 / 2 = 600, not 1200 / 3.
        QTest::newRow("zeros not averaged") << QList<double>{0, 300, 900} << 1200.0 << 600.0 << 900.0;
        QTest::newRow("below one") << QList<double>{0.5} << 0.5 << 0.5 << 1.0;
        // The refund lowers the total but is not counted in the divisor: (-200 + 400) / 1 = 200.
        QTest::newRow("a refund day") << QList<double>{-200, 400} << 200.0 << 200.0 << 400.0;
    }
    void trendFigures()
    {
        QFETCH(QList<double>, values);
        QFETCH(double, total);
        QFETCH(double, average);
        QFETCH(double, highest);
        QList<TrendPoint> points;
        for (double v : values)
            points.append({QStringLiteral("p"), JsonNumber(v)});
        const auto f = DashboardRules::trendFigures(points);
        QCOMPARE(f.total, total);
        QCOMPARE(f.average, average);
        QCOMPARE(f.highest, highest);
    }

    // The thresholds apply to the tab's full width; a card's width is measured inside the margins.
    void layoutByWidth_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("cardWidth");
        QTest::addColumn<bool>("sideBySide");
        // The margins take 40 of the width and each gap between cards 14: 1180 - 40 = 1140, less
        // four gaps (56), leaves 1084 / 5 = 216.8 per card.
        QTest::newRow("1180: one row of five") << 1180.0 << 5 << (1140.0 - 56) / 5 << true;
        QTest::newRow("1000: 4 + 1") << 1000.0 << 4 << (960.0 - 42) / 4 << true;
        // 900 is the narrowest width with panels side by side; one less stacks them while the
        // cards stay at four columns.
        QTest::newRow("900") << 900.0 << 4 << (860.0 - 42) / 4 << true;
        QTest::newRow("899: stacked") << 899.0 << 4 << (859.0 - 42) / 4 << false;
        QTest::newRow("760") << 760.0 << 4 << (720.0 - 42) / 4 << false;
        QTest::newRow("759") << 759.0 << 3 << (719.0 - 28) / 3 << false;
        QTest::newRow("560") << 560.0 << 3 << (520.0 - 28) / 3 << false;
        QTest::newRow("380") << 380.0 << 2 << (340.0 - 14) / 2 << false;
        // A single column has no gap to subtract, so the card takes all of 379 - 40 = 339.
        QTest::newRow("379") << 379.0 << 1 << 339.0 << false;
    }
    void layoutByWidth()
    {
        QFETCH(double, width);
        QFETCH(int, columns);
        QFETCH(double, cardWidth);
        QFETCH(bool, sideBySide);
        QCOMPARE(DashboardRules::kpiColumns(width), columns);
        // QCOMPARE compares doubles with a small relative tolerance, so the divided widths need
        // not match to the last bit.
        QCOMPARE(DashboardRules::kpiCardWidth(width), cardWidth);
        QCOMPARE(DashboardRules::twoColumns(width), sideBySide);
    }

    void methodBarsScaleToTheirSum()
    {
        const auto rows = DashboardRules::methodRows(
            {{QStringLiteral("cash"), JsonNumber(300000)}, {QStringLiteral("momo"), JsonNumber(100000)}});
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].label, QStringLiteral("Tiền mặt"));
        // A bar's share is taken from the sum, not from the largest amount: 300000 / 400000 =
        // 0.75.
        QCOMPARE(rows[0].fraction, 0.75);
        QCOMPARE(rows[0].color, QColor::fromRgb(ThemeConst::stateMint));
        QCOMPARE(rows[0].valueText, QStringLiteral("300.000đ"));
        // A key without a label of its own is shown as it came, in cyan.
        QCOMPARE(rows[1].label, QStringLiteral("momo"));
        QCOMPARE(rows[1].fraction, 0.25);
        QCOMPARE(rows[1].color, QColor::fromRgb(ThemeConst::chartCyan));
        // Nothing taken: no bar at all rather than a division by zero.
        const auto empty = DashboardRules::channelRows({{QStringLiteral("dine_in"), JsonNumber(0)}});
        QCOMPARE(empty.first().fraction, 0.0);
        QCOMPARE(empty.first().label, QStringLiteral("Tại bàn"));
    }

    void looksByKey_data()
    {
        QTest::addColumn<bool>("method");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::addColumn<uint>("rgb");
        QTest::newRow("card") << true << "card" << "Thẻ" << uint(ThemeConst::stateBlue);
        QTest::newRow("qr") << true << "qr" << "QR" << uint(ThemeConst::statePurple);
        QTest::newRow("voucher") << true << "voucher" << "Voucher" << uint(ThemeConst::stateAmber);
        QTest::newRow("bank transfer") << true << "bank_transfer" << "Chuyển khoản" << uint(ThemeConst::chartCyan);
        // "online" exists both as a payment method and as a channel, with the same label but
        // different colours, which is why the rows carry the method flag.
        QTest::newRow("online payment") << true << "online" << "Online" << uint(ThemeConst::chartCoral);
        QTest::newRow("retail channel") << false << "retail" << "Retail" << uint(ThemeConst::chartCyan);
        QTest::newRow("online channel") << false << "online" << "Online" << uint(ThemeConst::statePurple);
        QTest::newRow("other channel") << false << "grab" << "grab" << uint(ThemeConst::chartCyan);
    }
    void looksByKey()
    {
        QFETCH(bool, method);
        QFETCH(QString, key);
        QFETCH(QString, label);
        QFETCH(uint, rgb);
        const auto look = method ? DashboardRules::methodLook(key) : DashboardRules::channelLook(key);
        QCOMPARE(look.first, label);
        // QColor::fromRgb ignores the alpha bits and gives an opaque colour, so the expected side
        // is opaque whatever the constant holds.
        QCOMPARE(look.second, QColor::fromRgb(QRgb(rgb)));
    }

    // Always the four stations in their order; a station the table lacks is not shown.
    void stationsInTheirFixedOrder()
    {
        // The input covers three cases: "grill" is not one of the four stations and gets no row,
        // "salad" appears twice, and the first and last stations have no entry.
        const auto rows = DashboardRules::stationRows({{QStringLiteral("grill"), 9},
                                                       {QStringLiteral("bar"), 7},
                                                       {QStringLiteral("salad"), 3},
                                                       {QStringLiteral("salad"), 8}});
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].label, QStringLiteral("🍳 Bếp"));
        QCOMPARE(rows[0].valueText, QStringLiteral("Nhàn rỗi"));
        QVERIFY(rows[0].muted);
        QCOMPARE(rows[0].fraction, 0.0);
        QCOMPARE(rows[1].label, QStringLiteral("🍸 Bar"));
        QCOMPARE(rows[1].valueText, QStringLiteral("7 món"));
        // The load bar is full at five dishes and capped there: 7 / 5 is cut to 1.0, while 3 / 5
        // gives the 0.6 below.
        QCOMPARE(rows[1].fraction, 1.0);
        QCOMPARE(rows[1].color, QColor::fromRgb(ThemeConst::stateRed));
        QVERIFY(!rows[1].muted);
        QCOMPARE(rows[2].valueText, QStringLiteral("3 món")); // the first entry of the key
        QCOMPARE(rows[2].fraction, 0.6);
        QCOMPARE(rows[2].color, QColor::fromRgb(ThemeConst::stateMint));
        QCOMPARE(rows[3].label, QStringLiteral("🥤 Beverage"));
    }

    void windowNote_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("note");
        // A missing start is written as a dash, and the "calendar" source selects a different
        // sentence from "shift".
        QTest::newRow("calendar, no start") << "calendar" << "" << "" << false
                                            << "Chưa có ca được mở hôm nay, tạm tính theo ngày lịch từ — đến hiện tại.";
        // The end is set here but not printed: while the shift is open, the note says "until now".
        QTest::newRow("open shift") << "shift" << "2026-03-02T06:30:00" << "2026-03-02T09:00:00" << false
                                    << "Doanh thu được tính từ lúc mở ca đầu ngày 06:30 02/03/2026 đến hiện tại.";
        QTest::newRow("closed shift") << "shift" << "2026-03-02T06:30:00" << "2026-03-02T14:05:00" << true
                                      << "Doanh thu được tính từ lúc mở ca đầu ngày 06:30 02/03/2026 đến 14:05 02/03/2026.";
        // A closed shift without an end has no time to print, so it falls back to the wording of
        // an open one.
        QTest::newRow("closed without end") << "shift" << "2026-03-02T06:30:00" << "" << true
                                            << "Doanh thu được tính từ lúc mở ca đầu ngày 06:30 02/03/2026 đến hiện tại.";
    }
    void windowNote()
    {
        QFETCH(QString, source);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(bool, closed);
        QFETCH(QString, note);
        QCOMPARE(DashboardRules::windowNote(dashWindow(start, end, source, closed)), note);
    }
};

// The guiless main creates only a QCoreApplication, which is enough because QColor is a plain
// value type that needs no display.
QTEST_GUILESS_MAIN(TestDashboardRules)
#include "tst_dashboard_rules.moc"
