// ctest-label: integration
// The report centre on screen, as Sala's manager: the side list beside the preview when wide, the
// drop-down above it when narrow, summary cards by width, a report chosen by its tile, the branch
// dialog and the date picker driven by taps, and the brand going back to the management screen.
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "reports_screen_state.h"
#include "reports_tab_state.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"
#include "ui/app_navigator.h"
#include "ui/app_shell.h"

#include <QQuickItem>
#include <QtTest/QTest>

namespace {

// A null item counts as not shown, so the result of find() can be passed straight in: an element
// that was not created, one that is hidden and one laid out with no width all give false.
bool reportsShown(QQuickItem *item) { return item && item->isVisible() && item->width() > 0; }

} // namespace

// Each test builds its own harness with managerView(), loads a screen by its key and reaches items
// by name. Most checks retry with a timeout because replies and dialogs arrive through the event
// loop.
class TestReportsScreenView : public QObject
{
    Q_OBJECT

    std::unique_ptr<ViewHarness> managerView(QSize size)
    {
        // The size is fixed when the harness is built, so each width under test needs a new one.
        // The session provider belongs to the harness's scope, hence the sign-in after it.
        auto view = std::make_unique<ViewHarness>(sandbox::baseUrl(), size);
        AuthProvider *session = view->scope().auth();
        runTask(session->loaded());
        runTask(session->login(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala")));
        return view;
    }

private Q_SLOTS:
    void init()
    {
        // Expected texts below are compared in Vietnamese, so the locale is set together with the
        // clean server state.
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
    }

    // The rows 900 and 859 sit on both sides of the layout switch. Cards follow the space left for
    // them, not the window: 900 - 281 - 40 = 579 gives two, while 859 - 40 = 819 without the side
    // list gives three.
    void layoutByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sideList");
        QTest::addColumn<int>("cardsPerRow");
        QTest::newRow("1366") << 1366 << true << 4;
        QTest::newRow("900") << 900 << true << 2;
        QTest::newRow("859") << 859 << false << 3;
        QTest::newRow("560") << 560 << false << 2;
    }
    void layoutByWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, sideList);
        QFETCH(int, cardsPerRow);
        auto view = managerView(QSize(width, 768));
        QVERIFY2(view->load(QStringLiteral("reports")), qPrintable(view->lastError()));
        // The first summary card needs a loaded preview, so the sizes are measured only once it is
        // there.
        QTRY_VERIFY_WITH_TIMEOUT(reportsShown(view->find(QStringLiteral("summaryCard_0"))), 15000);
        QCOMPARE(reportsShown(view->find(QStringLiteral("reportPicker"))), sideList);
        QCOMPARE(reportsShown(view->find(QStringLiteral("reportDropdown"))), !sideList);
        QQuickItem *pane = view->find(QStringLiteral("previewPane"));
        // With the side list the pane is 281 narrower than the window, so 1366 leaves 1085;
        // without it the pane has the full width.
        QCOMPARE(pane->width(), sideList ? width - 281.0 : double(width));
        const double contentWidth = pane->width() - 40;
        // The column count is checked on the static function, then the card on screen against the
        // width function, so a layout that stops following these functions fails here.
        QCOMPARE(ReportsTabState::summaryColumns(contentWidth), cardsPerRow);
        QCOMPARE(view->find(QStringLiteral("summaryCard_0"))->width(), ReportsTabState::summaryCardWidth(contentWidth));
        QVERIFY(reportsShown(view->find(QStringLiteral("export_gsheet"))));
        QVERIFY(reportsShown(view->find(QStringLiteral("branchButton"))));
        QVERIFY(!reportsShown(view->find(QStringLiteral("clearDatesButton"))));
        // Taken last, so that warnings raised by loading and by the steps above count too.
        QVERIFY(view->takeWarnings().isEmpty());
    }

    // A tile chooses its report; the branch dialog applies "Tất cả chi nhánh"; a picked date shows on
    // its button with "Xóa lọc ngày", which clears it.
    void tilesBranchesAndDates()
    {
        // The tiles belong to the side list, so this test needs the wide layout.
        auto view = managerView(QSize(1366, 768));
        QVERIFY2(view->load(QStringLiteral("reports")), qPrintable(view->lastError()));
        auto *screen = view->stateAs<ReportsScreenState>();
        QVERIFY(screen);
        // Borrowed from the screen's state: the reference holds only while the view lives.
        ReportsTabState &tab = *screen->tab();
        QTRY_VERIFY_WITH_TIMEOUT(reportsShown(view->find(QStringLiteral("section_0"))), 15000);

        QVERIFY(view->click(QStringLiteral("reportTile_stock_on_hand")));
        QTRY_COMPARE_WITH_TIMEOUT(view->find(QStringLiteral("reportTitle"))->property("text").toString(),
                                  QStringLiteral("Tồn kho hiện tại"), 15000);
        QTRY_VERIFY(reportsShown(view->find(QStringLiteral("sectionRow_0"))));

        QVERIFY(view->click(QStringLiteral("branchButton")));
        QTRY_VERIFY(reportsShown(view->find(QStringLiteral("reportBranchDialog"))));
        QVERIFY(view->click(QStringLiteral("allBranchesTick")));
        // Ticking "all" disables the single boxes; waiting for that shows the tick has reached the
        // dialog before it is applied.
        QTRY_VERIFY(!view->find(QStringLiteral("branchTick_q1"))->isEnabled());
        QVERIFY(view->click(QStringLiteral("applyButton")));
        QTRY_COMPARE(tab.branchLabel(), QStringLiteral("Tất cả chi nhánh"));
        // Applying starts another preview, which must end before the next step changes the choices
        // again.
        QTRY_VERIFY(!tab.reportLoading());
        QCOMPARE(view->find(QStringLiteral("branchButton"))->property("text").toString(), QStringLiteral("Tất cả chi nhánh"));

        QVERIFY(view->click(QStringLiteral("fromDateButton")));
        QTRY_VERIFY(reportsShown(view->find(QStringLiteral("dateDialog"))));
        QVERIFY(view->click(QStringLiteral("day_1")));
        QVERIFY(view->click(QStringLiteral("doneButton")));
        QTRY_VERIFY(tab.hasDates());
        // The dialog opens on the current month, so only the day is known beforehand.
        QCOMPARE(tab.fromDate().day(), 1);
        QTRY_VERIFY(reportsShown(view->find(QStringLiteral("clearDatesButton"))));
        QTRY_VERIFY(!tab.reportLoading());
        QVERIFY(view->click(QStringLiteral("clearDatesButton")));
        QTRY_VERIFY(!tab.hasDates());
        QVERIFY(view->takeWarnings().isEmpty());
    }

    // Opened from the management screen's "Báo cáo"; the brand goes back to it.
    void openedFromManagementAndBack()
    {
        auto view = managerView(QSize(1366, 768));
        QVERIFY2(view->load(QStringLiteral("management")), qPrintable(view->lastError()));
        QTRY_VERIFY_WITH_TIMEOUT(reportsShown(view->find(QStringLiteral("reportsButton"))), 15000);
        QVERIFY(view->click(QStringLiteral("reportsButton")));
        // Two entries mean the management screen is still underneath, which the brand needs to go
        // back to.
        QTRY_COMPARE(view->shell().navigator().depth(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(reportsShown(view->find(QStringLiteral("reportsTab"))), 15000);
        QCOMPARE(view->shell().navigator().currentKey(), QStringLiteral("reports"));
        auto *screen = qobject_cast<ReportsScreenState *>(view->shell().navigator().currentState());
        // The cast gives null for a state of another type, so both pointers are checked before the
        // brand is tapped on the state itself.
        QVERIFY(screen && screen->topBar());
        screen->topBar()->tapBrand();
        QTRY_COMPARE(view->shell().navigator().depth(), 1);
        QVERIFY(view->takeWarnings().isEmpty());
    }
};

QTEST_MAIN(TestReportsScreenView)
#include "tst_reports_screen_view.moc"
