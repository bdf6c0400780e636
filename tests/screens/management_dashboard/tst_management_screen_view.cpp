// ctest-label: integration
// The management screen on screen, as Sala's manager: the KPI cards and the panel pairs by the tab's
// width, the money tab's page, "Báo cáo" opening its page above the screen, and the first load's
// failure with its retry.
#include "dashboard_tab_state.h"
#include "l10n.h"
#include "management_screen_state.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/touch_sweep.h"
#include "support/view_harness.h"
#include "ui/app_navigator.h"
#include "ui/app_shell.h"

#include <QQuickItem>
#include <QtQuickTest/quicktest.h>
#include <QtTest/QTest>

namespace {

// A null item counts as not shown, so the polling checks can call this before the item exists. The
// width test also turns away an item that is visible but still has no width from the layout.
bool mgmtShown(QQuickItem *item) { return item && item->isVisible() && item->width() > 0; }

// Scene coordinates let items with different parents be compared; an item's own y is relative to
// its parent. The item must already have been found, since the pointer is used unchecked.
QPointF mgmtScenePos(QQuickItem *item) { return item->mapToScene(QPointF(0, 0)); }

} // namespace

// Each test signs in on a view of a chosen size, loads the "management" screen, polls for an item
// that marks it as ready, and ends by requiring that the view gave no warnings.
class TestManagementScreenView : public QObject
{
    Q_OBJECT

    std::unique_ptr<ViewHarness> managerView(QSize size)
    {
        auto view = std::make_unique<ViewHarness>(sandbox::baseUrl(), size);
        AuthProvider *session = view->scope().auth();
        // Both tasks are run to their end before the view is returned, so a caller's load() comes
        // after the sign-in has finished.
        runTask(session->loaded());
        runTask(session->login(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala")));
        return view;
    }

private Q_SLOTS:
    void init()
    {
        sandbox::reset();
        // The failure test compares a whole Vietnamese sentence, so the language is fixed here for
        // each test and each data row.
        L10n::setLocale(QStringLiteral("vi"));
    }

    // The window is the tab's full width: cards per line and the pairs follow it.
    void layoutByWidth_data()
    {
        // 1000 and 899 both put four cards on a line but differ in pairing, so the two rules are
        // checked apart from each other.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("perLine");
        QTest::addColumn<bool>("sideBySide");
        QTest::newRow("1920") << 1920 << 5 << true;
        QTest::newRow("1366") << 1366 << 5 << true;
        QTest::newRow("1000") << 1000 << 4 << true;
        QTest::newRow("899") << 899 << 4 << false;
        QTest::newRow("700") << 700 << 3 << false;
    }
    void layoutByWidth()
    {
        QFETCH(int, width);
        QFETCH(int, perLine);
        QFETCH(bool, sideBySide);
        auto view = managerView(QSize(width, 900));
        QVERIFY2(view->load(QStringLiteral("management")), qPrintable(view->lastError()));
        // This is the fifth card, the highest index looked up below, so the lower ones need no
        // wait of their own.
        QTRY_VERIFY_WITH_TIMEOUT(mgmtShown(view->find(QStringLiteral("kpiCard_4"))), 15000);
        QQuickItem *tab = view->find(QStringLiteral("dashboardTab"));
        QVERIFY(tab);
        // The card width expected below is worked out from the window's width, which holds only if
        // the tab fills the window.
        QCOMPARE(tab->width(), double(width));
        QQuickItem *first = view->find(QStringLiteral("kpiCard_0"));
        QCOMPARE(first->width(), DashboardTabState::kpiCardWidth(width));
        QCOMPARE(first->height(), 112.0);
        // The cards of the first line share its top; the next card starts the second line (the rows are
        // laid out at the next polish, which a loaded machine delays).
        const qreal top = mgmtScenePos(first).y();
        // Cards count from 0: with four per line, kpiCard_3 shares the first card's top and
        // kpiCard_4 must lie lower. With five per line the second check is skipped, as it would
        // ask for kpiCard_5.
        QTRY_COMPARE(mgmtScenePos(view->find(QStringLiteral("kpiCard_%1").arg(perLine - 1))).y(), top);
        if (perLine < 5)
            QTRY_VERIFY(mgmtScenePos(view->find(QStringLiteral("kpiCard_%1").arg(perLine))).y() > top);
        const QPointF hour = mgmtScenePos(view->find(QStringLiteral("hourPanel")));
        const QPointF trend = mgmtScenePos(view->find(QStringLiteral("trendPanel")));
        // The comparison works both ways: on a narrow tab the two panels must have different tops,
        // so a pair that stays side by side at 899 fails too.
        QCOMPARE(hour.y() == trend.y(), sideBySide);
        if (sideBySide) {
            QCOMPARE(view->find(QStringLiteral("hourPanel"))->width(), view->find(QStringLiteral("trendPanel"))->width());
            QCOMPARE(view->find(QStringLiteral("paymentPanel"))->height(), view->find(QStringLiteral("stationPanel"))->height());
        }
        QVERIFY(view->takeWarnings().isEmpty());
    }

    void tabsAndReports()
    {
        auto view = managerView(QSize(1366, 768));
        QVERIFY2(view->load(QStringLiteral("management")), qPrintable(view->lastError()));
        auto *state = view->stateAs<ManagementScreenState>();
        QVERIFY(state);
        // The dashboard is on screen before the tab changes, so its first load is not still to
        // come when the loads are counted below.
        QTRY_VERIFY_WITH_TIMEOUT(mgmtShown(view->find(QStringLiteral("kpiCard_0"))), 15000);
        QVERIFY(view->click(QStringLiteral("managementTab_1")));
        QTRY_VERIFY(mgmtShown(view->find(QStringLiteral("moneyPanel"))));
        QVERIFY(!mgmtShown(view->find(QStringLiteral("dashboardTab"))));

        // "Báo cáo" opens its page above the screen; back returns to the same tab, reloading nothing.
        const int loads = state->dashboard()->loadsStarted();
        QVERIFY(view->click(QStringLiteral("reportsButton")));
        // Depth 1 is the management screen itself and depth 2 the page opened above it.
        QTRY_COMPARE(view->shell().navigator().depth(), 2);
        view->shell().navigator().back();
        QTRY_COMPARE(view->shell().navigator().depth(), 1);
        QCOMPARE(state->tabIndex(), 1);
        QCOMPARE(state->dashboard()->loadsStarted(), loads);
        QVERIFY(view->takeWarnings().isEmpty());
    }

    void theFirstLoadFailsWithARetry()
    {
        // The failure is scripted before the view exists, because loading the screen sends the
        // request. It is spent on that first request, so the retry below gets a real answer.
        sandbox::scriptReply("GET", QStringLiteral("/api/dashboard"), Json{{"error", "Máy chủ đang bảo trì"}}, 0, 503);
        auto view = managerView(QSize(1366, 768));
        QVERIFY2(view->load(QStringLiteral("management")), qPrintable(view->lastError()));
        QTRY_VERIFY_WITH_TIMEOUT(mgmtShown(view->find(QStringLiteral("dashboardError"))), 15000);
        // The server's own error text goes in brackets inside the screen's sentence. The search
        // starts at dashboardError, so a message elsewhere on the screen cannot match.
        QCOMPARE(ViewHarness::findIn(view->find(QStringLiteral("dashboardError")), QStringLiteral("inlineMessageText"))
                     ->property("text").toString(),
                 QStringLiteral("Không tải được số liệu (Máy chủ đang bảo trì)"));
        QVERIFY(!mgmtShown(view->find(QStringLiteral("dashboardList"))));
        QVERIFY(view->click(QStringLiteral("inlineMessageRetry")));
        QTRY_VERIFY_WITH_TIMEOUT(mgmtShown(view->find(QStringLiteral("kpiCard_0"))), 15000);
        QVERIFY(view->takeWarnings().isEmpty());
    }

    // Every press on both tabs takes a finger anywhere in the 44 px target centred on it.
    void everyPressTakesAFinger_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("shown");
        QTest::newRow("dashboard") << "managementTab_0" << "kpiCard_0";
        QTest::newRow("money") << "managementTab_1" << "moneyPanel";
    }
    void everyPressTakesAFinger()
    {
        QFETCH(QString, tab);
        QFETCH(QString, shown);
        const QSize size(1366, 768);
        auto view = managerView(size);
        QVERIFY2(view->load(QStringLiteral("management")), qPrintable(view->lastError()));
        QTRY_VERIFY_WITH_TIMEOUT(mgmtShown(view->find(QStringLiteral("kpiCard_0"))), 15000);
        QVERIFY(view->click(tab));
        QTRY_VERIFY(mgmtShown(view->find(shown)));
        // The sweep measures geometry, so pending layout work has to be finished first; otherwise
        // it could measure sizes from before the tab change.
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        const QStringList small = touch::smallTargets(view->item(), size);
        QVERIFY2(small.isEmpty(), qPrintable(small.join(QStringLiteral("; "))));
        QVERIFY(view->takeWarnings().isEmpty());
    }
};

QTEST_MAIN(TestManagementScreenView)
#include "tst_management_screen_view.moc"
