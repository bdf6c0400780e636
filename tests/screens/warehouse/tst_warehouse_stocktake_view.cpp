// ctest-label: integration
// The stocktakes on screen, as Sala's storekeeper: the feature shows the list, a draft unfolds with its
// decisions and is balanced after the question; the count form continues the grocery draft, a typed
// count moves its difference and the totals, and leaving asks before counts are lost.
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"
#include "ui/app_messenger.h"
#include "ui/app_shell.h"
#include "warehouse_stocktake_form_state.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

bool stocktakeShown(QQuickItem *item) { return item && item->isVisible() && item->width() > 0; }

QString stocktakeTextOf(QQuickItem *item) { return item ? item->property("text").toString() : QString(); }

} // namespace

class TestWarehouseStocktakeView : public QObject
{
    Q_OBJECT

    std::unique_ptr<ViewHarness> keeperView(QSize size = QSize(1366, 768))
    {
        auto view = std::make_unique<ViewHarness>(sandbox::baseUrl(), size);
        AuthProvider *session = view->scope().auth();
        runTask(session->loaded());
        runTask(session->login(QStringLiteral("kho.nam"), QStringLiteral("7531"), QStringLiteral("sala")));
        return view;
    }

private Q_SLOTS:
    void init()
    {
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
    }

    void listUnfoldsAndBalancesADraft()
    {
        auto view = keeperView();
        QVERIFY2(view->load(QStringLiteral("warehouse")), qPrintable(view->lastError()));
        QTRY_VERIFY(view->find(QStringLiteral("warehousePill_wh-sala")));
        QVERIFY(view->click(QStringLiteral("featureTab_stocktake")));
        QTRY_VERIFY(stocktakeShown(view->find(QStringLiteral("stocktakeRow_KK000003"))));
        QVERIFY(stocktakeShown(view->find(QStringLiteral("stocktakeStatus_cancelled"))));
        QCOMPARE(stocktakeTextOf(view->find(QStringLiteral("stocktakeDelta_KK000002"))), QStringLiteral("-1"));

        QVERIFY(view->click(QStringLiteral("stocktakeRow_KK000003")));
        QTRY_VERIFY(stocktakeShown(view->find(QStringLiteral("stocktakeApprove"))));
        QVERIFY(stocktakeShown(view->find(QStringLiteral("stocktakeCancel"))));
        QVERIFY(view->click(QStringLiteral("stocktakeApprove")));
        QTRY_VERIFY(stocktakeShown(view->find(QStringLiteral("confirmDialog"))));
        QVERIFY(view->click(QStringLiteral("confirmButton")));
        QTRY_COMPARE(view->shell().messenger().title(), QStringLiteral("Đã cân bằng kho"));
        QTRY_VERIFY(!view->find(QStringLiteral("stocktakeApprove")));
        // The approved count unfolds without decisions.
        QVERIFY(view->click(QStringLiteral("stocktakeRow_KK000002")));
        QTRY_VERIFY(stocktakeShown(view->find(QStringLiteral("stocktakeDetail"))));
        QTRY_VERIFY(!stocktakeShown(view->find(QStringLiteral("stocktakeOpen"))));
        // Another feature and back: a fresh list.
        QVERIFY(view->click(QStringLiteral("featureTab_transfer")));
        QTRY_VERIFY(!view->find(QStringLiteral("stocktakePage")));
        QVERIFY(view->click(QStringLiteral("featureTab_stocktake")));
        QTRY_VERIFY(stocktakeShown(view->find(QStringLiteral("stocktakeRow_KK000002"))));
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
        QVERIFY(!stocktakeShown(view->find(QStringLiteral("stocktakeFilters"))));
        // The stock view's own toolbar stays loaded, hidden: press the one of this page.
        QQuickItem *toggle = ViewHarness::findIn(view->find(QStringLiteral("stocktakePage")), QStringLiteral("kvFilterToggle"));
        QVERIFY(stocktakeShown(toggle));
        QTest::mouseClick(view->window(), Qt::LeftButton, {}, toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2)).toPoint());
        QTRY_VERIFY(stocktakeShown(view->find(QStringLiteral("stocktakeFilters"))));
        QVERIFY(view->click(QStringLiteral("stocktakeStatus_cancelled")));
        QTRY_VERIFY(stocktakeShown(view->find(QStringLiteral("stocktakeRow_KK000001"))));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    void theFormCountsAndAsksBeforeLeaving()
    {
        auto view = keeperView();
        QVERIFY2(view->load(QString(WarehouseStocktakeFormState::kKey)), qPrintable(view->lastError()));
        QTRY_VERIFY(stocktakeShown(view->find(QStringLiteral("stocktakeCounted_0"))));
        // The draft's own item no longer in the warehouse is kept, marked.
        QTRY_VERIFY(stocktakeShown(view->find(QStringLiteral("stocktakeLine_3"))));
        QCOMPARE(stocktakeTextOf(view->find(QStringLiteral("stocktakeLineDelta_2"))), QStringLiteral("—"));
        QVERIFY(view->type(QStringLiteral("stocktakeCounted_0"), QStringLiteral("1.234")));
        QTRY_VERIFY(stocktakeTextOf(view->find(QStringLiteral("stocktakeLineDelta_0"))).startsWith(QLatin1Char('+')));
        QVERIFY(view->find(QStringLiteral("stocktakeTotalCounted")));

        QVERIFY(view->click(QStringLiteral("stocktakeFormBack")));
        QTRY_VERIFY(stocktakeShown(view->find(QStringLiteral("stocktakeLeaveDialog"))));
        QVERIFY(view->click(QStringLiteral("stocktakeLeaveStay")));
        QTRY_VERIFY(!view->find(QStringLiteral("stocktakeLeaveDialog")));
        QVERIFY(stocktakeShown(view->find(QStringLiteral("stocktakeCounted_0"))));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    void aNewCountShowsTheFileImportAndThePasteDialog()
    {
        auto view = keeperView(QSize(1024, 700));
        QVERIFY2(view->load(QString(WarehouseStocktakeFormState::kKey), {{QStringLiteral("variant"), QStringLiteral("new")}}),
                 qPrintable(view->lastError()));
        QTRY_VERIFY(stocktakeShown(view->find(QStringLiteral("stocktakeEmptyImport"))));
        QVERIFY(view->click(QStringLiteral("stocktakeImportPaste")));
        QTRY_VERIFY(stocktakeShown(view->find(QStringLiteral("stocktakePasteDialog"))));
        QVERIFY(view->type(QStringLiteral("stocktakePasteText"), QStringLiteral("DU-COCA330,90")));
        QVERIFY(view->click(QStringLiteral("stocktakePasteApply")));
        QTRY_VERIFY(stocktakeShown(view->find(QStringLiteral("stocktakeLine_0"))));
        QCOMPARE(stocktakeTextOf(view->find(QStringLiteral("stocktakeLineDelta_0"))), QStringLiteral("-6"));
        QCOMPARE(view->shell().messenger().title(), QStringLiteral("Đã thêm 1 dòng kiểm"));
        QCOMPARE(view->takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestWarehouseStocktakeView)
#include "tst_warehouse_stocktake_view.moc"
