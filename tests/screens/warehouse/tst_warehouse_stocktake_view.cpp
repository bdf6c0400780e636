// ctest-label: integration
// The stocktakes on screen, as Sala's storekeeper: the feature shows the list, a draft unfolds with its
// decisions and is balanced after the question; the count form continues the grocery draft, a typed
// count moves its difference and the totals, and leaving asks before counts are lost.
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/scanner_typing.h"
#include "support/touch_sweep.h"
#include "support/view_harness.h"
#include "ui/app_messenger.h"
#include "ui/app_shell.h"
#include "stocktake_form_page_state.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QtQuickTest/quicktest.h>
#include <QtTest/QTest>

namespace {

// A null item counts as not shown, so a find that comes up empty can go straight in. The width
// check also rejects an item that is visible but has been laid out with no width.
bool stocktakeShown(QQuickItem *item) { return item && item->isVisible() && item->width() > 0; }

// Reads the text property by name, so it works on whatever item type has one. A missing item gives
// an empty string, which makes a comparison with real text fail instead of crashing.
QString stocktakeTextOf(QQuickItem *item) { return item ? item->property("text").toString() : QString(); }

} // namespace

// Each test builds its own view through keeperView, already logged in, then loads either the
// warehouse feature or the count form by key and drives it by object name. Results that arrive
// later are awaited with the QTRY macros, while the plain checks cover what must already hold at
// that point. The tests that load the warehouse feature open the stocktake tab themselves. Every
// test ends by requiring that the harness gathered no warnings.
class TestWarehouseStocktakeView : public QObject
{
    Q_OBJECT

    std::unique_ptr<ViewHarness> keeperView(QSize size = QSize(1366, 768))
    {
        // This helper sits outside the private slots, so Qt Test doesn't run it as a test. The
        // session's own loading is run to its end before the login starts, so the two don't
        // overlap, and the caller gets a view whose keeper is already signed in.
        auto view = std::make_unique<ViewHarness>(sandbox::baseUrl(), size);
        AuthProvider *session = view->scope().auth();
        runTask(session->loaded());
        runTask(session->login(QStringLiteral("kho.nam"), QStringLiteral("7531"), QStringLiteral("sala")));
        return view;
    }

private Q_SLOTS:
    void init()
    {
        // Qt Test calls init before every test function and every data row. The reset matters
        // because the tests change data: one balances KK000003, and another looks for that same
        // row in the list.
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
    }

    void listUnfoldsAndBalancesADraft()
    {
        auto view = keeperView();
        QVERIFY2(view->load(QStringLiteral("warehouse")), qPrintable(view->lastError()));
        QTRY_VERIFY(view->find(QStringLiteral("warehousePill_wh-sala")));
        QVERIFY(view->click(QStringLiteral("featureTab_stocktake")));
        // The row is awaited because the list fills after the tab is pressed. The checks after it
        // need no wait of their own.
        QTRY_VERIFY(stocktakeShown(view->find(QStringLiteral("stocktakeRow_KK000003"))));
        QVERIFY(stocktakeShown(view->find(QStringLiteral("stocktakeStatus_cancelled"))));
        QCOMPARE(stocktakeTextOf(view->find(QStringLiteral("stocktakeDelta_KK000002"))), QStringLiteral("-1"));

        QVERIFY(view->click(QStringLiteral("stocktakeRow_KK000003")));
        QTRY_VERIFY(stocktakeShown(view->find(QStringLiteral("stocktakeApprove"))));
        QVERIFY(stocktakeShown(view->find(QStringLiteral("stocktakeCancel"))));
        QVERIFY(view->click(QStringLiteral("stocktakeApprove")));
        QTRY_VERIFY(stocktakeShown(view->find(QStringLiteral("confirmDialog"))));
        QVERIFY(view->click(QStringLiteral("confirmButton")));
        // The title is compared in Vietnamese, which relies on the locale set in init.
        QTRY_COMPARE(view->shell().messenger().title(), QStringLiteral("Đã cân bằng kho"));
        // The decision must be gone before the next row is pressed; otherwise the checks below
        // could still be looking at the draft's detail.
        QTRY_VERIFY(!view->find(QStringLiteral("stocktakeApprove")));
        // The approved count unfolds without decisions.
        QVERIFY(view->click(QStringLiteral("stocktakeRow_KK000002")));
        QTRY_VERIFY(stocktakeShown(view->find(QStringLiteral("stocktakeDetail"))));
        QTRY_VERIFY(!stocktakeShown(view->find(QStringLiteral("stocktakeOpen"))));
        // Another feature and back: a fresh list.
        QVERIFY(view->click(QStringLiteral("featureTab_transfer")));
        // Waiting for the old page to disappear makes the next look meaningful: the row found
        // after returning belongs to a newly built page, not to one that was only hidden.
        QTRY_VERIFY(!view->find(QStringLiteral("stocktakePage")));
        QVERIFY(view->click(QStringLiteral("featureTab_stocktake")));
        QTRY_VERIFY(stocktakeShown(view->find(QStringLiteral("stocktakeRow_KK000002"))));
        // The detail that was open on leaving must not come back with the fresh list.
        QVERIFY(!view->find(QStringLiteral("stocktakeDetail")));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // On a narrow window the filters open over the table when asked for, and a status there filters.
    void narrowFiltersOpenOnRequest()
    {
        auto view = keeperView(QSize(800, 700));
        QVERIFY2(view->load(QStringLiteral("warehouse")), qPrintable(view->lastError()));
        QTRY_VERIFY(view->find(QStringLiteral("warehousePill_wh-sala")));
        QVERIFY(view->click(QStringLiteral("featureTab_stocktake")));
        QTRY_VERIFY(stocktakeShown(view->find(QStringLiteral("stocktakeRow_KK000003"))));
        // Holds for a missing item as well as a hidden one, so the page is free to create the
        // filters only on request.
        QVERIFY(!stocktakeShown(view->find(QStringLiteral("stocktakeFilters"))));
        // The stock view's own toolbar stays loaded, hidden: press the one of this page.
        QQuickItem *toggle = ViewHarness::findIn(view->find(QStringLiteral("stocktakePage")), QStringLiteral("kvFilterToggle"));
        QVERIFY(stocktakeShown(toggle));
        // A click by name could land on the other toggle, as both share one. The press is
        // therefore sent to the window at this item's centre: for a 40 by 40 toggle, the local
        // point 20, 20 mapped to scene coordinates.
        QTest::mouseClick(view->window(), Qt::LeftButton, {}, toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2)).toPoint());
        QTRY_VERIFY(stocktakeShown(view->find(QStringLiteral("stocktakeFilters"))));
        QVERIFY(view->click(QStringLiteral("stocktakeStatus_cancelled")));
        QTRY_VERIFY(stocktakeShown(view->find(QStringLiteral("stocktakeRow_KK000001"))));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    void theFormCountsAndAsksBeforeLeaving()
    {
        auto view = keeperView();
        QVERIFY2(view->load(QString(StocktakeFormPageState::kKey)), qPrintable(view->lastError()));
        QTRY_VERIFY(stocktakeShown(view->find(QStringLiteral("stocktakeCounted_0"))));
        // The draft's own item no longer in the warehouse is kept, marked.
        QTRY_VERIFY(stocktakeShown(view->find(QStringLiteral("stocktakeLine_3"))));
        // A batch line shows its difference against its batch.
        auto *form = view->stateAs<StocktakeFormPageState>();
        QVERIFY(form);
        // The line at index 2 is the seeded one with a batch. Checking its batch text first makes
        // sure the difference compared next really belongs to a batch line.
        QVERIFY(!form->lineObjects().at(2)->lot()->text().isEmpty());
        QTRY_COMPARE(stocktakeTextOf(view->find(QStringLiteral("stocktakeLineDelta_2"))), form->lineObjects().at(2)->deltaText());
        // The comparison above would also pass if the form and the screen both showed the dash, so
        // the dash is ruled out separately.
        QVERIFY(stocktakeTextOf(view->find(QStringLiteral("stocktakeLineDelta_2"))) != QStringLiteral("—"));
        // In Vietnamese notation the dot groups thousands. The check that follows asks only for a
        // plus sign, so it doesn't depend on the exact stock in the seed.
        QVERIFY(view->type(QStringLiteral("stocktakeCounted_0"), QStringLiteral("1.234")));
        QTRY_VERIFY(stocktakeTextOf(view->find(QStringLiteral("stocktakeLineDelta_0"))).startsWith(QLatin1Char('+')));
        QVERIFY(view->find(QStringLiteral("stocktakeTotalCounted")));

        QVERIFY(view->click(QStringLiteral("stocktakeFormBack")));
        QTRY_VERIFY(stocktakeShown(view->find(QStringLiteral("stocktakeLeaveDialog"))));
        QVERIFY(view->click(QStringLiteral("stocktakeLeaveStay")));
        QTRY_VERIFY(!view->find(QStringLiteral("stocktakeLeaveDialog")));
        // Staying must leave the form in place with its lines, not just close the question.
        QVERIFY(stocktakeShown(view->find(QStringLiteral("stocktakeCounted_0"))));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    void aNewCountShowsTheFileImportAndThePasteDialog()
    {
        auto view = keeperView(QSize(1024, 700));
        // The variant opens an empty count; without it the same key loads the draft used by the
        // other form tests.
        QVERIFY2(view->load(QString(StocktakeFormPageState::kKey), {{QStringLiteral("variant"), QStringLiteral("new")}}),
                 qPrintable(view->lastError()));
        QTRY_VERIFY(stocktakeShown(view->find(QStringLiteral("stocktakeEmptyImport"))));
        QVERIFY(view->click(QStringLiteral("stocktakeImportPaste")));
        QTRY_VERIFY(stocktakeShown(view->find(QStringLiteral("stocktakePasteDialog"))));
        QVERIFY(view->type(QStringLiteral("stocktakePasteText"), QStringLiteral("DU-COCA330,90")));
        QVERIFY(view->click(QStringLiteral("stocktakePasteApply")));
        QTRY_VERIFY(stocktakeShown(view->find(QStringLiteral("stocktakeLine_0"))));
        // The difference is counted minus expected: 90 pasted and -6 shown mean the seed holds 96
        // of this item.
        QCOMPARE(stocktakeTextOf(view->find(QStringLiteral("stocktakeLineDelta_0"))), QStringLiteral("-6"));
        QCOMPARE(view->shell().messenger().title(), QStringLiteral("Đã thêm 1 dòng kiểm"));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // A scan reaches the item search when the form opens, and after each of its dialogs closes with
    // the focus where the dialog left it; the scan's Enter presses nothing else.
    void scansReachTheFormsSearch_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("closer");
        // Lines the dialog itself adds. The form holds 1 line after the first scan, 1 + added
        // after the dialog and 2 + added after the second scan, so the applied paste goes 1, 2, 3
        // and the other rows go 1, 1, 2.
        QTest::addColumn<int>("added");
        QTest::newRow("paste, cancelled") << "stocktakeImportPaste" << "stocktakePasteDialog" << "stocktakePasteCancel" << 0;
        QTest::newRow("paste, applied") << "stocktakeImportPaste" << "stocktakePasteDialog" << "stocktakePasteApply" << 1;
        QTest::newRow("leaving, stayed") << "stocktakeFormBack" << "stocktakeLeaveDialog" << "stocktakeLeaveStay" << 0;
        QTest::newRow("completing, not now") << "kvMetaComplete" << "confirmDialog" << "cancelButton" << 0;
    }
    void scansReachTheFormsSearch()
    {
        QFETCH(QString, opener);
        QFETCH(QString, dialog);
        QFETCH(QString, closer);
        QFETCH(int, added);
        auto view = keeperView();
        QVERIFY2(view->load(QString(StocktakeFormPageState::kKey), {{QStringLiteral("variant"), QStringLiteral("new")}}),
                 qPrintable(view->lastError()));
        auto *form = view->stateAs<StocktakeFormPageState>();
        QTRY_VERIFY(stocktakeShown(view->find(QStringLiteral("stocktakeEmptyImport"))));
        // The scan is sent only once the items have loaded, so that the code has something to
        // match.
        QTRY_VERIFY(!form->loadingItems());
        scanner::type(view->window(), QStringLiteral("8936012300116"));
        // The cast gives both sides the same type, which QCOMPARE requires.
        QTRY_COMPARE(form->lineObjects().size(), size_t(1));

        QVERIFY(view->click(opener));
        QTRY_VERIFY(stocktakeShown(view->find(dialog)));
        if (added)
            QVERIFY(view->type(QStringLiteral("stocktakePasteText"), QStringLiteral("DU-COCA330,90")));
        QVERIFY(view->click(closer));
        QTRY_VERIFY(!stocktakeShown(view->find(dialog)));
        // The count is settled before the second scan, so a line added late by the paste can't be
        // taken for the scanned one.
        QTRY_COMPARE(form->lineObjects().size(), size_t(1 + added));
        QQuickItem *focus = view->window()->activeFocusItem();
        QVERIFY2(!focus || !focus->inherits("QQuickTextInput"), focus->metaObject()->className());
        scanner::type(view->window(), QStringLiteral("8936012300154"));
        QTRY_COMPARE(form->lineObjects().size(), size_t(2 + added));
        // Had the closing Enter of the scan pressed the opener again, the dialog would be back;
        // had it started a save, the next check would catch it.
        QVERIFY(!stocktakeShown(view->find(dialog)));
        QVERIFY(!form->saving());
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // On the narrowest window the column a person types the counts into stays in sight, left of the
    // side panel, without scrolling.
    void theCountedColumnStaysInSightWhenNarrow()
    {
        auto view = keeperView(QSize(800, 700));
        QVERIFY2(view->load(QString(StocktakeFormPageState::kKey)), qPrintable(view->lastError()));
        QTRY_VERIFY(stocktakeShown(view->find(QStringLiteral("stocktakeCounted_0"))));
        // Layouts place their items during polish, so positions read earlier could be out of date.
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        const QRectF counted = touch::sceneRectOf(view->find(QStringLiteral("stocktakeCounted_0")));
        const QRectF meta = touch::sceneRectOf(view->find(QStringLiteral("stocktakeFormMeta")));
        // Both edges are needed: a field from 500 to 580 passes with the panel starting at 600,
        // while one from 560 to 640 would lie partly under it. The message prints the three
        // numbers on failure.
        QVERIFY2(counted.left() >= 0 && counted.right() <= meta.left(),
                 qPrintable(QStringLiteral("counted %1..%2, panel from %3").arg(counted.left()).arg(counted.right()).arg(meta.left())));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // Everything a finger presses on the count form with lines takes the press anywhere in the 44 px
    // target centred on it.
    void everyPressOnTheFormTakesAFinger()
    {
        const QSize size(1366, 768);
        auto view = keeperView(size);
        QVERIFY2(view->load(QString(StocktakeFormPageState::kKey)), qPrintable(view->lastError()));
        // Waiting for the line at index 3 makes sure the sweep covers the rows too, not only the
        // frame of the form.
        QTRY_VERIFY(stocktakeShown(view->find(QStringLiteral("stocktakeLine_3"))));
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        // The sweep returns a description for each target that is too small, and joining them
        // reports all the failures in one run.
        const QStringList small = touch::smallTargets(view->find(QStringLiteral("stocktakeForm")), size);
        QVERIFY2(small.isEmpty(), qPrintable(small.join(QStringLiteral("; "))));
        QCOMPARE(view->takeWarnings(), QStringList());
    }
};

// Supplies main, which creates the application and runs the slots. The moc include after it is
// needed because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestWarehouseStocktakeView)
#include "tst_warehouse_stocktake_view.moc"
