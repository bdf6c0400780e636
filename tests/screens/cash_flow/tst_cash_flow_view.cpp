// ctest-label: integration
// The cash-flow panel on the management screen, as Sala's manager: the tab loads when first shown
// and keeps its period and figures while the dashboard is shown; the forecast's obligation dialog
// saves once on a double press and the list shows the new obligation.
#include "cash_forecast_tab_state.h"
#include "cash_overview_tab_state.h"
#include "l10n.h"
#include "management_screen_state.h"
#include "money_panel_state.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"

#include <QQuickItem>
#include <QtQuickTest/quicktest.h>
#include <QtTest/QTest>

namespace {

// Drives the real management screen against the sandbox server and checks it from three sides: the
// items on view, the state objects behind them, and the requests the server logged. Each test
// starts from a reset sandbox, gets a logged-in harness from managerView, loads the screen and
// then clicks through its tabs. Replies arrive later, so results are awaited with the QTRY macros
// before exact request counts are compared. The helper here treats a null, hidden or zero-width
// item as not shown, so it can be handed a failed lookup directly.
bool cfShown(QQuickItem *item) { return item && item->isVisible() && item->width() > 0; }

} // namespace

class TestCashFlowView : public QObject
{
    Q_OBJECT

    std::unique_ptr<ViewHarness> managerView(QSize size)
    {
        auto view = std::make_unique<ViewHarness>(sandbox::baseUrl(), size);
        AuthProvider *session = view->scope().auth();
        // The session's loaded() task is run first, then the login; keep this order so that the
        // login acts on a session that has finished loading.
        runTask(session->loaded());
        runTask(session->login(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala")));
        return view;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function, so the request and obligation counts below do
    // not depend on which test ran earlier.
    void init()
    {
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
    }

    // The request log tells a kept panel from a rebuilt one: no cash-flow GET before the tab
    // opens, one after, two once the period changes, and still two after leaving and returning.
    void keptAliveAcrossTheScreensTabs()
    {
        auto view = managerView(QSize(1366, 768));
        QVERIFY2(view->load(QStringLiteral("management")), qPrintable(view->lastError()));
        auto *screen = view->stateAs<ManagementScreenState>();
        QVERIFY(screen && screen->money());
        // Waiting for the first tab's card gives the screen time to settle, so the empty log
        // checked next means something.
        QTRY_VERIFY_WITH_TIMEOUT(cfShown(view->find(QStringLiteral("kpiCard_0"))), 15000);
        // Not shown yet: nothing asked.
        QVERIFY(sandbox::logged("GET", QStringLiteral("/api/money/cashflow")).isEmpty());

        QVERIFY(view->click(QStringLiteral("managementTab_1")));
        QTRY_VERIFY_WITH_TIMEOUT(cfShown(view->find(QStringLiteral("cashTile_in"))), 15000);
        QCOMPARE(sandbox::logged("GET", QStringLiteral("/api/money/cashflow")).size(), 1);
        CashOverviewTabState *overview = screen->money()->overview();
        // Moves away from the period in use, so that a panel built afresh on return would show up
        // as a different period.
        overview->choosePeriod(2);
        QTRY_COMPARE_WITH_TIMEOUT(overview->status(), LoadStatus::Ready, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(cfShown(view->find(QStringLiteral("cashTile_in"))), 15000);

        QVERIFY(view->click(QStringLiteral("managementTab_0")));
        QTRY_VERIFY(!cfShown(view->find(QStringLiteral("moneyPanel"))));
        QVERIFY(view->click(QStringLiteral("managementTab_1")));
        QTRY_VERIFY(cfShown(view->find(QStringLiteral("cashTile_in"))));
        QCOMPARE(overview->period(), 2);
        // One request came from the first showing and one from the period change; a reload on
        // return would make three.
        QCOMPARE(sandbox::logged("GET", QStringLiteral("/api/money/cashflow")).size(), 2);
        QVERIFY(view->takeWarnings().isEmpty());
    }

    // Follows one obligation from the dialog through the POST to the refreshed list.
    void anObligationSavedOnceFromItsDialog()
    {
        auto view = managerView(QSize(1366, 768));
        QVERIFY2(view->load(QStringLiteral("management")), qPrintable(view->lastError()));
        auto *screen = view->stateAs<ManagementScreenState>();
        QVERIFY(view->click(QStringLiteral("managementTab_1")));
        QVERIFY(view->click(QStringLiteral("moneyTab_1")));
        CashForecastTabState *forecast = screen->money()->forecast();
        QTRY_VERIFY_WITH_TIMEOUT(cfShown(view->find(QStringLiteral("horizon_0"))), 15000);
        QVERIFY(cfShown(view->find(QStringLiteral("shortfallWarning"))));
        // The reset sandbox starts with two obligations, the baseline for the three expected after
        // saving.
        QCOMPARE(forecast->obligations()->count(), 2);

        // The obligations lie below the fold: scrolled into view once the layout settles.
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        // The search is limited to the forecast tab's own subtree, so a list of the same name
        // elsewhere cannot be picked up.
        QQuickItem *list = ViewHarness::findIn(view->find(QStringLiteral("cashForecastTab")), QStringLiteral("cashTabList"));
        QVERIFY(list);
        // Content height less the visible height is the furthest scroll position: 1200 of content
        // in a 700 view gives 500.
        list->setProperty("contentY", list->property("contentHeight").toReal() - list->height());
        // Changing contentY moves the items, so the layout must settle again before a click is
        // aimed at the button.
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        QVERIFY(view->click(QStringLiteral("addObligationButton")));
        QTRY_VERIFY(cfShown(view->find(QStringLiteral("obligationDialog"))));
        QVERIFY(view->type(QStringLiteral("nameField"), QStringLiteral("Tiền điện")));
        QVERIFY(view->type(QStringLiteral("amountField"), QStringLiteral("3500000")));
        QVERIFY(view->click(QStringLiteral("saveButton")));
        // The result of the second press is left unchecked on purpose, since the button may
        // already be disabled or gone by then.
        view->click(QStringLiteral("saveButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!view->find(QStringLiteral("obligationDialog")), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(forecast->obligations()->count(), 3, 15000);
        // Exactly one POST shows that the second press sent nothing; the list count alone could
        // pass before a duplicate arrived.
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/money/obligations")).size(), 1);
        QVERIFY(view->takeWarnings().isEmpty());
    }
};

// Unlike the guiless main, this one creates an application object able to open the windows the
// harness needs.
QTEST_MAIN(TestCashFlowView)
#include "tst_cash_flow_view.moc"
