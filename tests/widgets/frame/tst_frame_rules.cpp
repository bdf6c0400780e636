// ctest-label: unit
// The screen frame kit's rules without QML: the top bar's widths, the side sheet's width, the bar
// chart's maximum, highlights and shares, the stat bar's fraction, rank badge colours, role labels.
#include "frame_rules.h"
#include "l10n.h"
#include "theme/tillora_theme.h"

#include <QtTest/QTest>

#include <cmath>
#include <limits>

namespace {
// Gives each bar its number as label text, so no label is empty unless a test clears it.
QList<BarDatum> bars(const QList<double> &values)
{
    QList<BarDatum> out;
    for (double v : values) {
        BarDatum d;
        d.value = v;
        d.valueLabel = QString::number(v);
        out.append(d);
    }
    return out;
}
} // namespace

// Each rule is a plain function, checked against a table: the `_data` slot fills the rows and the
// slot of the same name fetches them by column name and compares. The names in QFETCH must match
// those in `addColumn`, with the same types, or the test aborts.
class TestFrameRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // `roleLabels` changes the locale for each row, and this puts it back even when a row fails.
    void cleanup() { L10n::setLocale(QStringLiteral("vi")); }

    void topBarWidths_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<int>("margin");
        QTest::addColumn<int>("column");
        QTest::newRow("1699 is compact") << 1699.0 << true << 12 << 132;
        // 1699.5 would round up to 1700, so this row shows that the raw width is compared, without
        // rounding it first.
        QTest::newRow("1699.5 is compact") << 1699.5 << true << 12 << 132;
        QTest::newRow("1700 is not") << 1700.0 << false << 18 << 190;
        QTest::newRow("1050") << 1050.0 << true << 12 << 132;
        QTest::newRow("2560") << 2560.0 << false << 18 << 190;
    }
    // The three functions share one limit: below 1700 the bar is compact with margin 12 and column
    // 132, from 1700 on it has 18 and 190. Moving the limit in just one of them fails here.
    void topBarWidths()
    {
        QFETCH(double, width);
        QFETCH(bool, compact);
        QFETCH(int, margin);
        QFETCH(int, column);
        QCOMPARE(TopBarRules::compact(width), compact);
        QCOMPARE(TopBarRules::sideMargin(width), margin);
        QCOMPARE(TopBarRules::brandColumnWidth(width), column);
    }

    // Under 1100 the label gives way to the icon, but a button without an icon keeps its label at
    // any width, or it would have nothing to show. A width of 0, before there is a window, counts
    // as narrow.
    void topBarButtonLabel_data()
    {
        QTest::addColumn<double>("window");
        QTest::addColumn<bool>("hasIcon");
        QTest::addColumn<bool>("label");
        QTest::newRow("1099 with an icon: icon alone") << 1099.0 << true << false;
        QTest::newRow("1099 without an icon: the label") << 1099.0 << false << true;
        QTest::newRow("1100 with an icon: both") << 1100.0 << true << true;
        QTest::newRow("no window yet, without an icon") << 0.0 << false << true;
    }
    void topBarButtonLabel()
    {
        QFETCH(double, window);
        QFETCH(bool, hasIcon);
        QFETCH(bool, label);
        QCOMPARE(TopBarRules::showsLabel(window, hasIcon), label);
    }

    // Measured at 10 per character: the title is cut only between words, and goes when not even its
    // first word fits.
    void topBarTitleThatFits_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<double>("width");
        QTest::addColumn<QString>("shown");
        QTest::newRow("fits whole") << "POS Cashier" << 110.0 << "POS Cashier";
        // The full title has 11 characters and needs 110. At 109 it falls back to "POS…", whose
        // four characters take 40.
        QTest::newRow("one short: whole words and the ellipsis") << "POS Cashier" << 109.0 << "POS…";
        // "Quản lý kho…" is 12 characters, exactly the 120 available, so a width that just fits is
        // accepted.
        QTest::newRow("longest run of words") << "Quản lý kho hàng" << 120.0 << "Quản lý kho…";
        // "POS" alone would need 30 and fit into 39, but the ellipsis counts too and brings it to
        // 40, so nothing is shown.
        QTest::newRow("not even the first word: nothing") << "POS Cashier" << 39.0 << "";
        QTest::newRow("one long word that does not fit: nothing") << "Warehouse" << 80.0 << "";
        QTest::newRow("no room at all") << "POS" << -5.0 << "";
        QTest::newRow("no title") << "" << 0.0 << "";
    }
    void topBarTitleThatFits()
    {
        QFETCH(QString, title);
        QFETCH(double, width);
        QFETCH(QString, shown);
        // The measuring function is passed in, so the rule can be tested with round numbers and
        // without any font.
        QCOMPARE(TopBarRules::titleThatFits(title, width, [](const QString &t) { return 10.0 * t.size(); }), shown);
    }

    // NaN stands for a width that was not given. That and 0 fall back to 480; then the window's
    // width is the upper limit, which is how an infinite request fills the window. A window of
    // width 0 is not yet known and sets no limit, so even the infinite request gives 480.
    void sideSheetWidth_data()
    {
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::addColumn<double>("requested");
        QTest::addColumn<double>("window");
        QTest::addColumn<double>("width");
        QTest::newRow("not given: 480") << nan << 1280.0 << 480.0;
        QTest::newRow("not given on a window 400 wide: 400") << nan << 400.0 << 400.0;
        QTest::newRow("480 on a window 400 wide: 400") << 480.0 << 400.0 << 400.0;
        QTest::newRow("the customer filter's 320") << 320.0 << 1280.0 << 320.0;
        QTest::newRow("infinite: the window's width") << inf << 1280.0 << 1280.0;
        QTest::newRow("zero: the default") << 0.0 << 1280.0 << 480.0;
        QTest::newRow("no window size yet") << inf << 0.0 << 480.0;
    }
    void sideSheetWidth()
    {
        QFETCH(double, requested);
        QFETCH(double, window);
        QFETCH(double, width);
        QCOMPARE(SideSheetRules::panelWidth(requested, window), width);
    }

    // The last three columns hold one entry per bar and stay empty when the chart is. A bar's
    // share is its value divided by the maximum, at least 0.06; a value of 0 or less gets a stub
    // of 0.03 instead. The maximum itself never falls below 1.
    void barChart_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<QList<double>>("shares");
        QTest::addColumn<QList<bool>>("highlighted");
        QTest::addColumn<QList<bool>>("stubs");
        QTest::newRow("no data") << QList<double>{} << true << 1.0 << QList<double>{} << QList<bool>{} << QList<bool>{};
        QTest::newRow("all zero: the empty text, no stubs")
            << QList<double>{0, 0, 0} << true << 1.0 << QList<double>{} << QList<bool>{} << QList<bool>{};
        // The sum of -5 and 3 is -2, so the chart counts as empty although one value is positive.
        // The maximum is still worked out, as 3.
        QTest::newRow("values adding up below 0") << QList<double>{-5, 3} << true << 3.0 << QList<double>{}
                                                  << QList<bool>{} << QList<bool>{};
        QTest::newRow("0, 5, 5: a stub and two full highlighted bars")
            << QList<double>{0, 5, 5} << false << 5.0 << QList<double>{0.03, 1, 1} << QList<bool>{false, true, true}
            << QList<bool>{true, false, false};
        // Highlighting goes to values that reach the maximum. Here that is the lower limit of 1,
        // not the largest value 0.5, so no bar qualifies.
        QTest::newRow("0.2 and 0.5: maximum 1, nothing highlighted")
            << QList<double>{0.2, 0.5} << false << 1.0 << QList<double>{0.2, 0.5} << QList<bool>{false, false}
            << QList<bool>{false, false};
        // 1 out of 100 would be a share of 0.01, which is raised to 0.06.
        QTest::newRow("1 against 100: the 6 % floor")
            << QList<double>{1, 100} << false << 100.0 << QList<double>{0.06, 1} << QList<bool>{false, true}
            << QList<bool>{false, false};
        QTest::newRow("a negative value is a stub") << QList<double>{-2, 4} << false << 4.0 << QList<double>{0.03, 1}
                                                    << QList<bool>{false, true} << QList<bool>{true, false};
        // Were NaN passed on, it would spoil the sum and the maximum for the whole chart. Counted
        // as 0, it leaves 2 for both and becomes a stub.
        QTest::newRow("a value that is not a number counts as 0")
            << QList<double>{std::numeric_limits<double>::quiet_NaN(), 2} << false << 2.0 << QList<double>{0.03, 1}
            << QList<bool>{false, true} << QList<bool>{true, false};
    }
    void barChart()
    {
        QFETCH(QList<double>, values);
        QFETCH(bool, empty);
        QFETCH(double, maximum);
        QFETCH(QList<double>, shares);
        QFETCH(QList<bool>, highlighted);
        QFETCH(QList<bool>, stubs);
        const ChartRules::BarLayout layout = ChartRules::verticalBars(bars(values));
        QCOMPARE(layout.empty, empty);
        QCOMPARE(layout.maximum, maximum);
        // Compared before the loop, because a mismatch ends the test here and keeps the indexes
        // below within the list. For an empty chart the loop does not run at all.
        QCOMPARE(layout.bars.size(), shares.size());
        for (qsizetype i = 0; i < shares.size(); ++i) {
            QCOMPARE(layout.bars[i].share, shares[i]);
            QCOMPARE(layout.bars[i].highlighted, highlighted[i]);
            QCOMPARE(layout.bars[i].stub, stubs[i]);
        }
    }

    // The value label shows for a value above 0 with a label only.
    void barValueLabels()
    {
        // Bar 0 has the label "0" but no value above 0, and bar 2 has the value 4 but loses its
        // label, so each fails just one of the two conditions.
        QList<BarDatum> data = bars({0, 3, 4});
        data[2].valueLabel.clear();
        const ChartRules::BarLayout layout = ChartRules::verticalBars(data);
        QCOMPARE(layout.bars[0].showsValueLabel, false);
        QCOMPARE(layout.bars[1].showsValueLabel, true);
        QCOMPARE(layout.bars[2].showsValueLabel, false);
    }

    // What QML hands over: BarDatum values or plain objects with the same keys.
    void barChartForQml()
    {
        BarDatum five;
        five.value = 5;
        five.valueLabel = QStringLiteral("5");
        // The second entry has no "valueLabel" key and the third has an empty one. The two fives,
        // one a BarDatum and one a plain map, must both be highlighted, which shows that both
        // forms are read alike.
        const QVariantList data{QVariant::fromValue(five), QVariantMap{{QStringLiteral("value"), 0}},
                                QVariantMap{{QStringLiteral("value"), 5}, {QStringLiteral("valueLabel"), QString()}}};
        const QVariantMap layout = FrameRules::barChart(data);
        QCOMPARE(layout.value(QStringLiteral("empty")).toBool(), false);
        QCOMPARE(layout.value(QStringLiteral("maximum")).toDouble(), 5.0);
        const QVariantList shapes = layout.value(QStringLiteral("bars")).toList();
        QCOMPARE(shapes.size(), 3);
        QCOMPARE(shapes[0].toMap().value(QStringLiteral("highlighted")).toBool(), true);
        QCOMPARE(shapes[0].toMap().value(QStringLiteral("showsValueLabel")).toBool(), true);
        QCOMPARE(shapes[1].toMap().value(QStringLiteral("stub")).toBool(), true);
        QCOMPARE(shapes[2].toMap().value(QStringLiteral("highlighted")).toBool(), true);
        QCOMPARE(shapes[2].toMap().value(QStringLiteral("showsValueLabel")).toBool(), false);
    }

    // A fraction of NaN means none was given, and value divided by maximum is used. Either result
    // is held between 0 and 1.
    void statBarFraction_data()
    {
        const double none = std::numeric_limits<double>::quiet_NaN();
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<double>("shown");
        QTest::newRow("value over maximum") << 5.0 << 20.0 << none << 0.25;
        QTest::newRow("a given fraction of 1.4 fills the track") << 1.0 << 100.0 << 1.4 << 1.0;
        QTest::newRow("the given fraction wins") << 10.0 << 20.0 << 0.1 << 0.1;
        // Dividing 7 by 0 would give infinity and, once limited to 1, a full track. The expected 0
        // requires a maximum of 0 to be handled before the division.
        QTest::newRow("maximum 0, no fraction: empty") << 7.0 << 0.0 << none << 0.0;
        QTest::newRow("value above the maximum") << 30.0 << 20.0 << none << 1.0;
        // A negative fraction still counts as given: it ends at 0 and does not fall back to 3 / 20
        // = 0.15.
        QTest::newRow("negative fraction") << 3.0 << 20.0 << -0.2 << 0.0;
        QTest::newRow("negative value") << -3.0 << 20.0 << none << 0.0;
    }
    void statBarFraction()
    {
        QFETCH(double, value);
        QFETCH(double, maximum);
        QFETCH(double, fraction);
        QFETCH(double, shown);
        QCOMPARE(FrameRules::statBarFraction(value, maximum, fraction), shown);
    }

    void rankBadgeColours_data()
    {
        QTest::addColumn<int>("rank");
        QTest::addColumn<QColor>("ground");
        QTest::addColumn<QColor>("number");
        const QColor white(Qt::white);
        // QColor ignores the alpha byte of a plain RGB number, so these six-digit values are fully
        // opaque.
        const QColor grey(0x677084);
        QTest::newRow("1 gold") << 1 << QColor(0xFFC24D) << white;
        QTest::newRow("2 silver") << 2 << QColor(0xB8C2D0) << white;
        QTest::newRow("3 bronze") << 3 << QColor(0xE0A878) << white;
        QTest::newRow("4 light grey, grey number") << 4 << QColor(0xE8EBEF) << grey;
        QTest::newRow("12") << 12 << QColor(0xE8EBEF) << grey;
        // Only ranks 1 to 3 get a medal colour. Any other number, 0 included, takes the plain
        // pair, so a rank that is not set does not look like a winner.
        QTest::newRow("0 is no medal") << 0 << QColor(0xE8EBEF) << grey;
    }
    void rankBadgeColours()
    {
        QFETCH(int, rank);
        QFETCH(QColor, ground);
        QFETCH(QColor, number);
        QCOMPARE(ChartRules::rankColor(rank), ground);
        QCOMPARE(ChartRules::rankNumberColor(rank), number);
    }

    // Keys are matched with their exact case, and one that is not known comes back as it is.
    // "Admin" and "Kho" are expected under "en" as well, so those two labels do not follow the
    // language.
    void roleLabels_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::newRow("owner") << "vi" << "owner" << "Admin";
        QTest::newRow("admin") << "vi" << "admin" << "Admin";
        QTest::newRow("manager") << "vi" << "manager" << "Quản lý";
        QTest::newRow("cashier") << "vi" << "cashier" << "Thu ngân";
        QTest::newRow("kitchen") << "vi" << "kitchen" << "Bếp";
        QTest::newRow("warehouse, never translated") << "en" << "warehouse" << "Kho";
        QTest::newRow("manager in English") << "en" << "manager" << "Manager";
        QTest::newRow("cashier in Chinese") << "zh" << "cashier" << "收银员";
        QTest::newRow("owner in English") << "en" << "owner" << "Admin";
        QTest::newRow("a capital letter: unchanged") << "vi" << "Manager" << "Manager";
        QTest::newRow("unknown key: unchanged") << "en" << "waiter" << "waiter";
        QTest::newRow("empty key") << "vi" << "" << "";
    }
    void roleLabels()
    {
        QFETCH(QString, lang);
        QFETCH(QString, key);
        QFETCH(QString, label);
        // Set before the call, because the label is looked up in the locale that is current at
        // that moment.
        L10n::setLocale(lang);
        QCOMPARE(TopBarRules::roleLabel(key), label);
    }
};

// A core application is enough, as no test opens a window or loads QML; QColor is a plain value
// and works without a GUI application.
QTEST_GUILESS_MAIN(TestFrameRules)
#include "tst_frame_rules.moc"
