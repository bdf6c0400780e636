// ctest-label: view
// The screen frame kit on screen: the top bar's widths, badge, chip and language menu; the side sheet
// opened through the dialog host (its width, how it closes and with what, its footer); the charts,
// stat bars, segmented tabs, rank badges and inline messages as drawn.
#include "side_sheet_sample_state.h"
#include "support/colour_contrast.h"
#include "support/top_bar_layout.h"
#include "support/view_harness.h"
#include "theme/tillora_theme.h"
#include "tillora_module_top_bar_state.h"
#include "ui/app_shell.h"

#include <QtTest/QTest>

#include <limits>

namespace {

// Puts the three imports in front of a QML fragment so it can be loaded as a whole document. The
// body must hold exactly one root object. A snippet that needs another module, such as the one
// with an AppButton, has to write out its own imports.
QByteArray frameSnippet(const QByteArray &body)
{
    return "import QtQuick\nimport Tillora.Core\nimport Tillora.Widgets.Frame\n" + body;
}

// Awaits a side sheet asked for through the shell's dialog host.
struct AskedSheet {
    // Set last, once the answer is stored. It is needed because an empty result looks the same
    // before the sheet closes as after it closes without an answer.
    bool done = false;
    // Empty when the sheet was closed without an answer, which is not the same as an answer of
    // false.
    std::optional<bool> result;
    // The coroutine writes through `this` after it resumes, so the AskedSheet has to stay alive
    // until `done` is set. The shell is taken by reference and must outlive the wait too, while
    // the request is taken by value and so lives in the coroutine itself.
    QCoro::Task<> run(AppShell &shell, DialogRequest<bool> request)
    {
        auto asking = shell.dialogs().ask(std::move(request));
        result = co_await asking;
        done = true;
    }
};

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in `_data`
// first, then repeats the test once for every row. Each test builds its own ViewHarness, so no
// window, page or state carries over from one row to the next. Nearly all of them end by comparing
// the harness's collected warnings with an empty list, so a warning fails a row even when every
// measurement is right.
class TestFrameView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- module top bar ----

    void topBarWidths_data()
    {
        QTest::addColumn<int>("width");
        // Widths on both sides of two limits: the brand column drops from 190 to 132 between 1700
        // and 1699, and the buttons with an icon lose their label between 1100 and 1099. Moving
        // either limit means moving both rows of its pair.
        QTest::addColumn<int>("brandColumn");
        QTest::addColumn<bool>("iconButtonLabel");
        QTest::newRow("1800") << 1800 << 190 << true;
        QTest::newRow("1700: not compact") << 1700 << 190 << true;
        QTest::newRow("1699: compact") << 1699 << 132 << true;
        QTest::newRow("1100: labels") << 1100 << 132 << true;
        QTest::newRow("1099: icons alone") << 1099 << 132 << false;
    }
    // Loads the bar in a window of the row's width and checks that it fills that width, then the
    // brand column, then one button with an icon and one without, and last the free corner on the
    // right.
    void topBarWidths()
    {
        QFETCH(int, width);
        QFETCH(int, brandColumn);
        QFETCH(bool, iconButtonLabel);
        ViewHarness view(QStringLiteral("http://127.0.0.1:9"), QSize(width, 160));
        QVERIFY2(view.load(QStringLiteral("frame/top-bar")), qPrintable(view.lastError()));
        QQuickItem *bar = view.find(QStringLiteral("moduleTopBar"));
        QVERIFY(bar);
        QCOMPARE(bar->width(), double(width));
        QCOMPARE(bar->height(), 62.0);
        QCOMPARE(view.find(QStringLiteral("topBarBrandColumn"))->width(), double(brandColumn));
        QQuickItem *logout = view.find(QStringLiteral("sampleLogout")); // with an icon
        QCOMPARE(logout->property("showsLabel").toBool(), iconButtonLabel);
        if (!iconButtonLabel)
            QCOMPARE(logout->width(), double(ThemeConst::touchTarget)); // the icon alone: a finger's square
        // Holds for every row, 1099 included: without an icon, a button that dropped its label
        // would have nothing left to show.
        QVERIFY(view.find(QStringLiteral("sampleShift"))->property("showsLabel").toBool()); // no icon
        // Nothing reaches into the window buttons' corner.
        QQuickItem *clock = view.find(QStringLiteral("topBarClock"));
        // The right edge is taken in scene coordinates, since the clock's own x counts from its
        // parent. At 1800 wide, the edge may lie at most at 1800 less the theme's window button
        // width.
        const QPointF clockEnd = clock->mapToScene(QPointF(clock->width(), 0));
        QVERIFY2(clockEnd.x() <= width - TilloraTheme::light().property("windowButtonsWidth").toInt(),
                 qPrintable(QString::number(clockEnd.x())));
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    // Narrow bars: parts give way whole, title words first, then the icon, the clock and the actions
    // from the end of the list; nothing overlaps and the title is never cut inside a word.
    void topBarPartsGiveWay_data()
    {
        QTest::addColumn<int>("width");
        // The update chip takes room of its own, so this column is part of the width problem: 960
        // without the chip still keeps four actions, while 900 with it keeps three.
        QTest::addColumn<bool>("update");
        QTest::addColumn<bool>("title");
        QTest::addColumn<bool>("clock");
        QTest::addColumn<int>("actions"); // of the sample's four, those in sight
        QTest::newRow("1800: all") << 1800 << true << true << true << 4;
        QTest::newRow("1366: all") << 1366 << true << true << true << 4;
        QTest::newRow("1024: no title") << 1024 << true << false << true << 4;
        QTest::newRow("960 without update: no title, no clock") << 960 << false << false << false << 4;
        QTest::newRow("900: the last action goes too") << 900 << true << false << false << 3;
        QTest::newRow("800: the first action only") << 800 << true << false << false << 1;
        QTest::newRow("760: no action") << 760 << true << false << false << 0;
        QTest::newRow("700: no action") << 700 << true << false << false << 0;
        // A phone-narrow window: the brand without its logo and the short language menu, clear of the
        // window buttons, also with the update chip.
        QTest::newRow("420: no action") << 420 << false << false << false << 0;
        QTest::newRow("420 with update: no action") << 420 << true << false << false << 0;
    }
    // Checks a narrowed bar in three ways: no two parts overlap, the title is not cut inside a
    // word, and exactly the expected parts are in sight. The overlap check waits and comes first,
    // so the later checks, which do not wait, read a settled layout.
    void topBarPartsGiveWay()
    {
        QFETCH(int, width);
        QFETCH(bool, update);
        QFETCH(bool, title);
        QFETCH(bool, clock);
        QFETCH(int, actions);
        ViewHarness view(QStringLiteral("http://127.0.0.1:9"), QSize(width, 160));
        QVariantMap args;
        // The argument is passed only for rows that want the chip; without it the page loads as it
        // does in the other bar tests.
        if (update)
            args.insert(QStringLiteral("update"), QStringLiteral("update"));
        QVERIFY2(view.load(QStringLiteral("frame/top-bar"), args), qPrintable(view.lastError()));
        if (update)
            QTRY_VERIFY(view.find(QStringLiteral("updateChip"))->isVisible());
        // The sample's actions in their order on the bar. The order matters, because the expected
        // result is cut from the front of this list: with 3 actions, the count chip, the bell
        // badge and the shift button stay and the logout button goes.
        const QStringList order{QStringLiteral("sampleCountChip"), QStringLiteral("sampleBellBadge"),
                                QStringLiteral("sampleShift"), QStringLiteral("sampleLogout")};
        // Measured once laid out again.
        QTRY_VERIFY2(topbar::overlaps(view, order).isEmpty(), qPrintable(topbar::overlaps(view, order)));
        const QString cut = topbar::titleCutMidWord(view, QStringLiteral("Bán hàng tại bàn"));
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
        QCOMPARE(topbar::inSight(view.find(QStringLiteral("topBarTitle"))), title);
        QCOMPARE(topbar::inSight(view.find(QStringLiteral("topBarClock"))), clock);
        // The parts in sight may include others than the actions, so only names from the list are
        // kept. They are collected in the order found, which makes the comparison below check the
        // sequence as well as the number.
        QStringList shown;
        for (const TopBarPart &part : topbar::partsInSight(view, order)) {
            if (order.contains(part.name))
                shown << part.name;
        }
        // Always the leading ones: the list gives way from its end.
        QCOMPARE(shown, order.first(actions));
        // The parts that always stay are in sight, the branch readable.
        QVERIFY(topbar::inSight(view.find(QStringLiteral("topBarBrand"))));
        QVERIFY(topbar::inSight(view.find(QStringLiteral("languageMenu"))));
        QVERIFY(view.find(QStringLiteral("languageMenu"))->height() >= 44); // a finger's target
        // The lower bound for the narrowest bars, where the column may shrink below the 132 it has
        // at 1099.
        QVERIFY(view.find(QStringLiteral("topBarBrandColumn"))->width() >= 72);
        // A hidden action takes no taps.
        if (actions < 4)
            QVERIFY(!view.find(QStringLiteral("sampleLogout"))->isEnabled());
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    // Uses two harnesses, one without an update and one with, so the hidden chip and the offered
    // chip are each seen on a freshly loaded bar.
    void topBarBadgeClockAndChip()
    {
        ViewHarness view;
        QVERIFY2(view.load(QStringLiteral("frame/top-bar")), qPrintable(view.lastError()));
        // Not connected in this run: the red badge.
        QCOMPARE(view.find(QStringLiteral("topBarLive"))->property("text").toString(), QStringLiteral("MẤT KẾT NỐI"));
        // Checks the form only, two digits three times with colons, since the time itself differs
        // on each run.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"))
                    .match(view.find(QStringLiteral("topBarClock"))->property("text").toString())
                    .hasMatch());
        QCOMPARE(view.find(QStringLiteral("topBarClock"))->property("font").value<QFont>().family(),
                 QStringLiteral("JetBrains Mono"));
        // No updater offers anything: no chip, no space.
        QQuickItem *chip = view.find(QStringLiteral("updateChip"));
        QVERIFY(!chip->isVisible());

        // A second window beside the first. From here on `chip` points into this one, so the
        // checks below say nothing about the first bar.
        ViewHarness offered;
        QVERIFY(offered.load(QStringLiteral("frame/top-bar"), {{QStringLiteral("update"), QStringLiteral("update")}}));
        chip = offered.find(QStringLiteral("updateChip"));
        QTRY_VERIFY(chip->isVisible()); // checked once shown
        QCOMPARE(chip->property("text").toString(), QStringLiteral("Cập nhật"));
        QCOMPARE(chip->property("toolTip").toString(), QStringLiteral("Cập nhật 2.4.0 build 240"));
        QVERIFY(chip->property("active").toBool());
        // The text and icon are compared right after the click with no waiting, so the chip must
        // have switched by the time the click returns. As the installation does not end, the busy
        // look cannot pass before it is read.
        QVERIFY(offered.click(QStringLiteral("updateChip"))); // the gallery's installation never ends
        QCOMPARE(chip->property("text").toString(), QStringLiteral("Đang tải"));
        QCOMPARE(chip->property("iconName").toString(), QStringLiteral("hourglass"));
        QCOMPARE(offered.takeWarnings(), QStringList());
    }

    // The menu spins and takes no choice while the change is saved; the refusal reaches the red banner.
    void languageMenuBusyThenFailure()
    {
        ViewHarness view;
        QVERIFY2(view.load(QStringLiteral("frame/top-bar")), qPrintable(view.lastError()));
        auto *state = view.stateAs<TilloraModuleTopBarState>();
        QVERIFY(state);
        QQuickItem *menu = view.find(QStringLiteral("languageMenu"));
        // The starting language, compared again after the refusal to prove that the choice was not
        // kept.
        QCOMPARE(menu->property("displayText").toString(), QStringLiteral("Tiếng Việt"));
        QVERIFY(view.click(QStringLiteral("languageMenu"))); // the bar's drag area leaves it its press
        // The entries can be found only once the menu has opened, so the test waits before it taps
        // one.
        QTRY_VERIFY(view.find(QStringLiteral("languageChoice_1")));
        QVERIFY(view.click(QStringLiteral("languageChoice_1")));
        // Not a waiting check: the busy state must already hold when the tap returns, otherwise a
        // second choice could slip in before the menu is locked.
        QVERIFY(state->languageBusy());
        QVERIFY(view.find(QStringLiteral("languageSpinner"))->isVisible());
        QVERIFY(!menu->isEnabled());
        // The server refuses (nothing listens here): the language stays.
        QTRY_VERIFY(!state->languageBusy());
        QVERIFY(!view.find(QStringLiteral("languageSpinner"))->isVisible());
        QCOMPARE(menu->property("displayText").toString(), QStringLiteral("Tiếng Việt"));
        // The index is checked as well as the text, because a menu could show the old language
        // while its selection stays on the refused entry.
        QCOMPARE(menu->property("currentIndex").toInt(), 0);
        QVERIFY(view.shell().messenger().shown());
        QVERIFY(view.shell().messenger().isError());
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    // ---- side sheet ----

    void sideSheetCloses_data()
    {
        // A keyword that the test turns into a user action. Any word other than "barrier", "close"
        // or "escape" ends up in the last branch and taps save, so a new way of closing needs its
        // own branch as well as its row.
        QTest::addColumn<QString>("how");
        // An empty optional means that the caller gets no answer. Only the save row carries a
        // value.
        QTest::addColumn<std::optional<bool>>("result");
        QTest::newRow("a tap on the dimmed page: no result") << "barrier" << std::optional<bool>();
        QTest::newRow("the close button: no result") << "close" << std::optional<bool>();
        QTest::newRow("Escape: no result") << "escape" << std::optional<bool>();
        QTest::newRow("saved: true") << "save" << std::optional<bool>(true);
    }
    // Opens the sample sheet over a plain page, closes it in the row's way, and compares what the
    // awaiting caller receives.
    void sideSheetCloses()
    {
        QFETCH(QString, how);
        QFETCH(std::optional<bool>, result);
        ViewHarness view;
        QVERIFY2(view.load(QStringLiteral("splash")), qPrintable(view.lastError()));
        AskedSheet asked;
        // A QCoro task starts running when it is called, so the sheet has already been asked for
        // when this line ends. The task is held in a variable for the rest of the test while the
        // coroutine waits for its answer.
        auto asking = asked.run(view.shell(), SideSheetSampleState::request());
        QTRY_VERIFY(view.find(QStringLiteral("sideSheetPanel")));
        QQuickItem *panel = view.find(QStringLiteral("sideSheetPanel"));
        // The panel rests against the left edge. Waiting for x to reach 0 keeps the following tap
        // from landing on a button that is still moving.
        QTRY_COMPARE(panel->x(), 0.0); // slid in
        QCOMPARE(panel->height(), double(view.window()->height()));
        if (how == QLatin1String("barrier"))
            QVERIFY(view.click(QStringLiteral("sideSheetBarrier"))); // the window's centre: right of the panel
        else if (how == QLatin1String("close"))
            QVERIFY(view.click(QStringLiteral("sideSheetClose")));
        else if (how == QLatin1String("escape"))
            QTest::keyClick(view.window(), Qt::Key_Escape);
        else
            QVERIFY(view.click(QStringLiteral("sheetSave")));
        // Must come before the result is compared: until the coroutine resumes, the result is
        // empty, and the three rows that expect no result would pass without the sheet having
        // closed at all.
        QTRY_VERIFY(asked.done);
        QCOMPARE(asked.result, result);
        // The answer may arrive while the panel is still on screen, so its removal is waited for
        // separately.
        QTRY_VERIFY(!view.find(QStringLiteral("sideSheetPanel")));
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void sideSheetWidth_data()
    {
        QTest::addColumn<QSize>("window");
        // The panel gets the smaller of the requested width and the window's: 480 in a window of
        // 400 gives 400, and infinity in a window of 1280 gives 1280. A caller can therefore ask
        // for the full width without knowing the window.
        QTest::addColumn<double>("requested");
        QTest::addColumn<double>("width");
        QTest::newRow("480 by default") << QSize(1280, 800) << 480.0 << 480.0;
        QTest::newRow("capped at a window 400 wide") << QSize(400, 700) << 480.0 << 400.0;
        QTest::newRow("the customer filter's 320") << QSize(1280, 800) << 320.0 << 320.0;
        QTest::newRow("infinite: the whole window") << QSize(1280, 800) << std::numeric_limits<double>::infinity()
                                                    << 1280.0;
    }
    // Opens the sheet with the row's requested width and measures the panel as soon as it exists.
    void sideSheetWidth()
    {
        QFETCH(QSize, window);
        QFETCH(double, requested);
        QFETCH(double, width);
        ViewHarness view(QStringLiteral("http://127.0.0.1:9"), window);
        QVERIFY2(view.load(QStringLiteral("splash")), qPrintable(view.lastError()));
        AskedSheet asked;
        auto asking = asked.run(view.shell(), SideSheetSampleState::request(true, requested));
        QTRY_VERIFY(view.find(QStringLiteral("sideSheetPanel")));
        // Read at once, without waiting for the slide to end: the width has to be right from the
        // start, and only the position may move.
        QCOMPARE(view.find(QStringLiteral("sideSheetPanel"))->width(), width);
        // Closes the sheet so that the coroutine finishes while `asked` still exists; it stores
        // its result there when it resumes.
        QTest::keyClick(view.window(), Qt::Key_Escape);
        QTRY_VERIFY(asked.done);
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void sideSheetFooterOnlyWithActions_data()
    {
        QTest::addColumn<bool>("withActions");
        QTest::newRow("actions: divider and footer") << true;
        QTest::newRow("no actions: neither") << false;
    }
    // Opens the same sheet with and without actions and compares the footer, its divider and the
    // height left for the body.
    void sideSheetFooterOnlyWithActions()
    {
        QFETCH(bool, withActions);
        ViewHarness view;
        QVERIFY2(view.load(QStringLiteral("splash")), qPrintable(view.lastError()));
        AskedSheet asked;
        auto asking = asked.run(view.shell(), SideSheetSampleState::request(withActions));
        // The footer item exists in both rows and is merely hidden without actions, so finding it
        // only shows that the sheet has opened. The visibility checks below tell the rows apart.
        QTRY_VERIFY(view.find(QStringLiteral("sideSheetFooter")));
        QCOMPARE(view.find(QStringLiteral("sideSheetFooter"))->isVisible(), withActions);
        QCOMPARE(view.find(QStringLiteral("sideSheetFooterDivider"))->isVisible(), withActions);
        // The body takes the height the footer leaves.
        QQuickItem *body = view.find(QStringLiteral("sideSheetBody"));
        const double bodyBottom = body->mapToScene(QPointF(0, body->height())).y();
        // One comparison for both rows: with actions the body must end more than 40 above the
        // window's bottom, without them it must not. In a window 800 high the line would lie at
        // 760.
        QCOMPARE(bodyBottom < view.window()->height() - 40, withActions);
        QTest::keyClick(view.window(), Qt::Key_Escape);
        QTRY_VERIFY(asked.done);
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    // ---- charts and small parts ----

    void barChart_data()
    {
        QTest::addColumn<QByteArray>("values");
        QTest::addColumn<bool>("empty");
        // Expected fill height of each bar as a share of its area. A value is measured against the
        // largest one, but against no less than 1, so 0.2 and 0.5 stay 0.2 and 0.5 instead of
        // growing to 0.4 and 1. A zero still shows 0.03, and a small value at least 0.06: 1 of 100
        // would be 0.01 and is raised.
        QTest::addColumn<QList<double>>("shares");
        // The bars that reach the largest value are highlighted, all of them on a tie, as with 5
        // and 5. In the row of 0.2 and 0.5 none is, although 0.5 is the largest, as no bar there
        // fills its area.
        QTest::addColumn<QList<bool>>("highlighted");
        QTest::newRow("all zero: the empty text") << QByteArray("[0, 0, 0]") << true << QList<double>{}
                                                  << QList<bool>{};
        QTest::newRow("no data: the empty text") << QByteArray("[]") << true << QList<double>{} << QList<bool>{};
        QTest::newRow("0, 5, 5") << QByteArray("[0, 5, 5]") << false << QList<double>{0.03, 1, 1}
                                 << QList<bool>{false, true, true};
        QTest::newRow("0.2 and 0.5") << QByteArray("[0.2, 0.5]") << false << QList<double>{0.2, 0.5}
                                     << QList<bool>{false, false};
        QTest::newRow("1 against 100: 6 %") << QByteArray("[1, 100]") << false << QList<double>{0.06, 1}
                                            << QList<bool>{false, true};
    }
    // Builds the chart from a plain list of numbers, then checks either the empty text with no
    // bars, or every bar's highlight and height.
    void barChart()
    {
        QFETCH(QByteArray, values);
        QFETCH(bool, empty);
        QFETCH(QList<double>, shares);
        QFETCH(QList<bool>, highlighted);
        ViewHarness view(QStringLiteral("http://127.0.0.1:9"), QSize(600, 300));
        // The row's numbers are pasted into the QML as a JavaScript array and mapped to the
        // objects the chart takes, so each row must hold a valid array literal.
        QVERIFY2(view.loadQml(frameSnippet(
                     "Item { VerticalBarChart { objectName: \"chart\"; width: 600; emptyText: \"Chưa có doanh thu\"\n"
                     "  barData: " + values + ".map(v => ({ value: v, valueLabel: String(v), label: \"x\", tooltip: \"\" })) } }")),
                 qPrintable(view.lastError()));
        QCOMPARE(view.find(QStringLiteral("chart"))->height(), 190.0);
        QCOMPARE(view.find(QStringLiteral("chartEmptyText"))->isVisible(), empty);
        QCOMPARE(view.find(QStringLiteral("chartBar_0")) != nullptr, !empty);
        for (qsizetype i = 0; i < shares.size(); ++i) {
            QQuickItem *bar = view.find(QStringLiteral("chartBar_%1").arg(i));
            QVERIFY(bar);
            QCOMPARE(bar->property("highlighted").toBool(), highlighted[i]);
            // The area and fill carry the same names in every bar, so they are searched for inside
            // this bar; a search of the whole window could return another bar's parts.
            QQuickItem *area = ViewHarness::findIn(bar, QStringLiteral("chartBarArea"));
            QQuickItem *fill = ViewHarness::findIn(bar, QStringLiteral("chartBarFill"));
            QCOMPARE(fill->height() / area->height(), shares[i]);
        }
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void statBarRowClamps_data()
    {
        QTest::addColumn<QByteArray>("props");
        // A given fraction wins over value and maximum: 1 of 100 would fill 0.01, but the fraction
        // 1.4 is used and cut to 1. Without a fraction the share is value over maximum, 25 / 100 =
        // 0.25, and a maximum of 0 gives an empty track instead of a division by zero.
        QTest::addColumn<double>("filled");
        QTest::newRow("fraction 1.4 fills the track") << QByteArray("value: 1; maximum: 100; fraction: 1.4") << 1.0;
        QTest::newRow("maximum 0, no fraction: empty") << QByteArray("value: 7; maximum: 0") << 0.0;
        QTest::newRow("value over maximum") << QByteArray("value: 25; maximum: 100") << 0.25;
    }
    // Measures the drawn fill against its track, so the result does not depend on how much width
    // the label and the value text take.
    void statBarRowClamps()
    {
        QFETCH(QByteArray, props);
        QFETCH(double, filled);
        ViewHarness view(QStringLiteral("http://127.0.0.1:9"), QSize(500, 60));
        QVERIFY2(view.loadQml(frameSnippet("StatBarRow { width: 500; label: \"Tiền mặt\"; valueText: \"x\"; " + props + " }")),
                 qPrintable(view.lastError()));
        QQuickItem *track = view.find(QStringLiteral("statBarTrack"));
        QQuickItem *fill = view.find(QStringLiteral("statBarFill"));
        // Makes the ratio below meaningful: on a track squeezed to nothing it would divide by zero
        // or compare rounding leftovers.
        QVERIFY(track->width() > 100);
        QCOMPARE(fill->width() / track->width(), filled);
        QCOMPARE(fill->isVisible(), filled > 0);
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    // A tap on the selected segment reports its index again; the owner changes the selection.
    void segmentedTabsReportTaps()
    {
        ViewHarness view(QStringLiteral("http://127.0.0.1:9"), QSize(400, 80));
        // The snippet records each reported index in a list on the root object, so both the number
        // of taps and their order can be checked.
        QVERIFY2(view.loadQml(frameSnippet("SegmentedTabs { property var taps: []\n"
                                           "  labels: [\"Ngày\", \"Tuần\", \"Tháng\"]; selectedIndex: 1\n"
                                           "  onIndexTapped: (index) => taps = taps.concat([index]) }")),
                 qPrintable(view.lastError()));
        QQuickItem *tabs = view.item();
        // Segment 1 is selected already, and its tap must still be reported.
        QVERIFY(view.click(QStringLiteral("segment_1")));
        QCOMPARE(tabs->property("taps").toList(), QVariantList{1});
        QVERIFY(view.click(QStringLiteral("segment_2")));
        QCOMPARE(tabs->property("taps").toList(), (QVariantList{1, 2}));
        QCOMPARE(tabs->property("selectedIndex").toInt(), 1); // not changed by the component
        QQuickItem *marker = view.find(QStringLiteral("segmentMarker"));
        // The marker sits 4 inside its segment. It is still expected at segment 1 although segment
        // 2 was tapped last, since the selection has not changed.
        QTRY_COMPARE(marker->x(), view.find(QStringLiteral("segment_1"))->x() + 4);
        // The test now acts as the owner and sets the selection, and only then may the marker
        // move.
        tabs->setProperty("selectedIndex", 2);
        QTRY_COMPARE(marker->x(), view.find(QStringLiteral("segment_2"))->x() + 4);
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void rankBadgeColours_data()
    {
        QTest::addColumn<int>("rank");
        // QColor built from a plain RGB number ignores the alpha part and is opaque, so the
        // six-digit values here match a solid fill.
        QTest::addColumn<QColor>("ground");
        QTest::addColumn<QColor>("number");
        QTest::newRow("1: gold, white") << 1 << QColor(0xFFC24D) << QColor(Qt::white);
        QTest::newRow("3: bronze, white") << 3 << QColor(0xE0A878) << QColor(Qt::white);
        QTest::newRow("4: light grey, grey") << 4 << QColor(0xE8EBEF) << QColor(0x677084);
    }
    // Loads a single badge of the row's rank and compares its ground, its number's colour and
    // text, and its size.
    void rankBadgeColours()
    {
        QFETCH(int, rank);
        QFETCH(QColor, ground);
        QFETCH(QColor, number);
        ViewHarness view(QStringLiteral("http://127.0.0.1:9"), QSize(80, 80));
        QVERIFY2(view.loadQml(frameSnippet("Item { RankBadge { objectName: \"badge\"; rank: " + QByteArray::number(rank) + " } }")),
                 qPrintable(view.lastError()));
        QQuickItem *badge = view.find(QStringLiteral("badge"));
        QCOMPARE(badge->property("color").value<QColor>(), ground);
        // The badge keeps its own 22 in a window of 80, because it sits inside an Item rather than
        // being the root.
        QCOMPARE(badge->width(), 22.0);
        QQuickItem *text = view.find(QStringLiteral("rankNumber"));
        QCOMPARE(text->property("color").value<QColor>(), number);
        QCOMPARE(text->property("text").toString(), QString::number(rank));
    }

    void inlineMessageRetry_data()
    {
        QTest::addColumn<bool>("retryable");
        QTest::newRow("with retry: the button calls it") << true;
        QTest::newRow("without retry: no button") << false;
    }
    // Loads a message in its error form with a counter on the retry signal, then checks the
    // button, the contrast of the text and, where there is a button, one tap on it.
    void inlineMessageRetry()
    {
        QFETCH(bool, retryable);
        ViewHarness view(QStringLiteral("http://127.0.0.1:9"), QSize(500, 240));
        // The explicit QByteArray is needed: the text is joined to a choice between two plain
        // literals, and two character pointers cannot be added.
        QVERIFY2(view.loadQml(frameSnippet(QByteArray("InlineMessage { property int retries: 0\n"
                                                      "  width: 500; height: 240; error: true\n"
                                                      "  text: \"Không tải được báo cáo doanh thu.\"\n"
                                                      "  retryable: ") + (retryable ? "true" : "false") +
                                           "\n  onRetry: retries++ }")),
                 qPrintable(view.lastError()));
        // The button is found in both rows; without retry it is hidden, not absent.
        QQuickItem *button = view.find(QStringLiteral("inlineMessageRetry"));
        QCOMPARE(button->isVisible(), retryable);
        // Readable on every light ground a message stands on.
        const auto colour = view.find(QStringLiteral("inlineMessageText"))->property("color").value<QColor>();
        // 4.5 to 1 is the WCAG AA minimum for text of normal size. It is checked against each
        // ground in turn, so a new message colour has to pass on the least favourable of the
        // three.
        for (QRgb ground : {ThemeConst::surface, ThemeConst::pageBackground, ThemeConst::fieldFill})
            QVERIFY2(colourContrast(colour, QColor(ground)) >= 4.5, qPrintable(colour.name()));
        if (retryable) {
            QCOMPARE(button->property("text").toString(), QStringLiteral("Thử lại"));
            QVERIFY(view.click(QStringLiteral("inlineMessageRetry")));
            QCOMPARE(view.item()->property("retries").toInt(), 1);
        }
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    // Further buttons come before the retry, on its row while they fit, else wrapped below it; the
    // retry can carry the screen's own word.
    void inlineMessageActions_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("oneRow");
        QTest::newRow("wide: one row") << 500 << true;
        QTest::newRow("narrow: wrapped") << 180 << false;
    }
    // Places a further button beside the retry at two widths and checks their order, that both
    // stay inside the window, that the message makes room for them, and that each one answers its
    // own tap.
    void inlineMessageActions()
    {
        QFETCH(int, width);
        QFETCH(bool, oneRow);
        ViewHarness view(QStringLiteral("http://127.0.0.1:9"), QSize(width, 300));
        // Written out instead of using frameSnippet, because AppButton needs the Tillora.Widgets
        // import as well.
        QVERIFY2(view.loadQml("import QtQuick\nimport Tillora.Core\nimport Tillora.Widgets\nimport Tillora.Widgets.Frame\n"
                              "InlineMessage { property int retries: 0; property int changes: 0\n"
                              "  width: " + QByteArray::number(width) + "; height: 300; error: true\n"
                              "  text: \"Máy chủ đang bảo trì\"; retryable: true; retryText: \"Tải lại\"\n"
                              "  onRetry: retries++\n"
                              "  actions: AppButton { objectName: \"change\"; text: \"Đổi địa chỉ Server\"; onClicked: changes++ } }"),
                 qPrintable(view.lastError()));
        QQuickItem *change = view.find(QStringLiteral("change"));
        QQuickItem *retry = view.find(QStringLiteral("inlineMessageRetry"));
        QCOMPARE(retry->property("text").toString(), QStringLiteral("Tải lại"));
        // Both buttons must share a parent, or the x and y values compared below would count from
        // different origins.
        QCOMPARE(change->parentItem(), retry->parentItem());
        if (oneRow) {
            QCOMPARE(change->y(), retry->y());
            QVERIFY(change->x() + change->width() <= retry->x());
        } else {
            QVERIFY(retry->y() >= change->y() + change->height());
        }
        for (QQuickItem *button : {change, retry}) {
            // Compared in scene coordinates against the window's width. At 180 this catches a
            // button that wrapped but still sticks out at a side.
            const QRectF inScene = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
            QVERIFY2(inScene.left() >= 0 && inScene.right() <= width, qPrintable(button->objectName()));
        }
        // The message grows with the wrapped row, so nothing overlaps what follows it.
        QQuickItem *row = retry->parentItem();
        QVERIFY(row->height() >= retry->y() + retry->height());
        // The implicit height is used because the snippet fixes the real height at 300, which
        // would hide a message that fails to count its button row.
        QVERIFY(view.item()->implicitHeight() >= view.find(QStringLiteral("inlineMessageText"))->height() + row->height());
        QVERIFY(view.click(QStringLiteral("change")));
        QVERIFY(view.click(QStringLiteral("inlineMessageRetry")));
        QCOMPARE(view.item()->property("changes").toInt(), 1);
        QCOMPARE(view.item()->property("retries").toInt(), 1);
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    // A list body shows exactly one of its four places for the state's view; a view of the screen's
    // own ("stock") is content, and so is "empty" when the screen draws its own empty place.
    void listBodyShowsOnePlace_data()
    {
        QTest::addColumn<QString>("bodyView");
        QTest::addColumn<QString>("emptyText");
        // The object name of the one place that should be drawn. The three places of the body's
        // own start with its name, "rows", while "list" is the Item that the snippet puts in as
        // content.
        QTest::addColumn<QString>("shown");
        QTest::newRow("loading: the spinner") << "loading" << "Chưa có hóa đơn nào" << "rowsLoading";
        QTest::newRow("error: the message") << "error" << "Chưa có hóa đơn nào" << "rowsError";
        QTest::newRow("empty: its text") << "empty" << "Chưa có hóa đơn nào" << "rowsEmpty";
        QTest::newRow("empty without a text: the screen's own") << "empty" << "" << "list";
        QTest::newRow("content") << "content" << "Chưa có hóa đơn nào" << "list";
        QTest::newRow("a view of the screen's own") << "stock" << "" << "list";
    }
    // Loads a body with the row's view and empty text and checks all four places, so two drawn at
    // once fail just as none would.
    void listBodyShowsOnePlace()
    {
        QFETCH(QString, bodyView);
        QFETCH(QString, emptyText);
        QFETCH(QString, shown);
        ViewHarness view(QStringLiteral("http://127.0.0.1:9"), QSize(600, 400));
        QVERIFY2(view.loadQml(frameSnippet("ListBody { property int retries: 0\n"
                                           "  width: 600; height: 400; name: \"rows\"\n"
                                           "  view: \"" + bodyView.toUtf8() + "\"; emptyText: \"" + emptyText.toUtf8() + "\"\n"
                                           "  errorText: \"Không tải được hóa đơn\"; onRetry: retries++\n"
                                           "  Item { objectName: \"list\"; anchors.fill: parent } }")),
                 qPrintable(view.lastError()));
        // True only if the item exists and neither it nor any parent is hidden. A name that is not
        // found skips the loop and gives false, so a place that was not created counts as not
        // drawn.
        const auto drawn = [&](const QString &name) {
            for (QQuickItem *at = view.find(name); at; at = at->parentItem())
                if (!at->isVisible())
                    return false;
            return view.find(name) != nullptr;
        };
        for (const char *place : {"rowsLoading", "rowsError", "rowsEmpty", "list"})
            QVERIFY2(drawn(QString::fromLatin1(place)) == (shown == QLatin1String(place)), place);
        // The content must get the whole body, with no room kept back for the three hidden places.
        if (shown == u"list")
            QCOMPARE(view.find(QStringLiteral("list"))->size(), QSizeF(600, 400));
        if (shown == u"rowsError") {
            // The error place holds an inline message, and its retry has to be passed on to the
            // list body's own signal, which the counter listens to.
            QVERIFY(view.click(QStringLiteral("inlineMessageRetry")));
            QCOMPARE(view.item()->property("retries").toInt(), 1);
        }
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    // Stacks two panels that differ only in the title; their contents are both 20 high, so the
    // difference in height comes from the title row.
    void panelTitleRowOnlyWithATitle()
    {
        ViewHarness view(QStringLiteral("http://127.0.0.1:9"), QSize(500, 300));
        QVERIFY2(view.loadQml(frameSnippet("Column { width: 480\n"
                                           "  Panel { objectName: \"titled\"; width: parent.width; title: \"Doanh thu\"; Rectangle { objectName: \"a\"; height: 20 } }\n"
                                           "  Panel { objectName: \"bare\"; width: parent.width; Rectangle { objectName: \"b\"; height: 20 } } }")),
                 qPrintable(view.lastError()));
        QQuickItem *titled = view.find(QStringLiteral("titled"));
        QQuickItem *bare = view.find(QStringLiteral("bare"));
        // Both panels hold an item named panelTitle, so each is searched on its own. In the bare
        // panel the item exists but is hidden, and the height check below shows that it takes no
        // space either.
        QVERIFY(ViewHarness::findIn(titled, QStringLiteral("panelTitle"))->isVisible());
        QVERIFY(!ViewHarness::findIn(bare, QStringLiteral("panelTitle"))->isVisible());
        QVERIFY(bare->height() < titled->height());
        // The content takes the panel's width less the inner space.
        QCOMPARE(view.find(QStringLiteral("b"))->width(), bare->width() - 2 * 16);
        QCOMPARE(view.takeWarnings(), QStringList());
    }
};

// Supplies main() with the application object that the windows need. The moc file is included
// after it because a Q_OBJECT class defined in a .cpp file needs its generated code in the same
// file.
QTEST_MAIN(TestFrameView)
#include "tst_frame_view.moc"
