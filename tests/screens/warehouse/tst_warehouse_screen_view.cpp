// ctest-label: integration
// The warehouse screen on screen, as Sala's storekeeper: pills switch the warehouse (kitchen stock
// without the retail columns or groups), the sidebar's filters narrow the table and "Xóa lọc" clears
// them, the tabs show lots and history, a feature page is made anew when its key changes, and
// "Nhà cung cấp" opens over the screen leaving the chosen tab as it was; a search shows its rows from
// the top.
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"
#include "ui/app_navigator.h"
#include "ui/app_shell.h"
#include "warehouse_screen_state.h"

#include <QPointer>
#include <QQuickItem>
#include <QtTest/QTest>

namespace {

bool whShown(QQuickItem *item) { return item && item->isVisible() && item->width() > 0; }

} // namespace

class TestWarehouseScreenView : public QObject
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

    void pillsFiltersAndTabs()
    {
        auto view = keeperView();
        QVERIFY2(view->load(QStringLiteral("warehouse")), qPrintable(view->lastError()));
        auto *state = view->stateAs<WarehouseScreenState>();
        QVERIFY(state);
        QTRY_COMPARE(state->filteredCount(), 16);
        QTRY_VERIFY(whShown(view->find(QStringLiteral("preTaxColumn"))));
        QVERIFY(whShown(view->find(QStringLiteral("categoryGroup"))));
        // The column picker switches a column at once; "Xong" closes it.
        QVERIFY(view->click(QStringLiteral("columnPickerButton")));
        QTRY_VERIFY(whShown(view->find(QStringLiteral("columnSwitch_brand"))));
        QVERIFY(view->click(QStringLiteral("columnSwitch_brand")));
        QTRY_VERIFY(whShown(view->find(QStringLiteral("brandColumn"))));
        QVERIFY(view->click(QStringLiteral("columnPickerDone")));
        QTRY_VERIFY(!whShown(view->find(QStringLiteral("columnSwitch_brand"))));

        // The grocery store: choose a category, then clear it from the sidebar.
        QVERIFY(view->click(QStringLiteral("warehousePill_wh-sala-tap-hoa")));
        QTRY_COMPARE(state->filteredCount(), 240);
        QTRY_VERIFY(whShown(view->find(QStringLiteral("categoryOption_1"))));
        QVERIFY(view->click(QStringLiteral("categoryOption_1")));
        QTRY_VERIFY(state->filteredCount() < 240);
        QVERIFY(!state->filters().category.isEmpty());
        QTRY_VERIFY(whShown(view->find(QStringLiteral("kvSidebarClear"))));
        QVERIFY(view->click(QStringLiteral("kvSidebarClear")));
        QTRY_COMPARE(state->filteredCount(), 240);

        // The kitchen: no price columns, no category group.
        QVERIFY(view->click(QStringLiteral("warehousePill_wh-sala-bep")));
        QTRY_COMPARE(state->currentWarehouseId(), QStringLiteral("wh-sala-bep"));
        QTRY_COMPARE(state->filteredCount(), 6);
        QVERIFY(!whShown(view->find(QStringLiteral("preTaxColumn"))));
        QVERIFY(!whShown(view->find(QStringLiteral("categoryGroup"))));
        QVERIFY(!whShown(view->find(QStringLiteral("columnPickerButton"))));

        QVERIFY(view->click(QStringLiteral("featureTab_lots")));
        QTRY_VERIFY(whShown(view->find(QStringLiteral("warehouseLots"))));
        QVERIFY(!whShown(view->find(QStringLiteral("warehouseStockView"))));
        QVERIFY(view->click(QStringLiteral("featureTab_hist")));
        QTRY_VERIFY(whShown(view->find(QStringLiteral("warehouseHistory"))));
        QVERIFY(view->click(QStringLiteral("featureTab_docs")));
        QTRY_VERIFY(whShown(view->find(QStringLiteral("warehouseDocs"))));
        QVERIFY(!whShown(view->find(QStringLiteral("docsEmpty"))));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // A search typed with the list scrolled down shows its matches from the first row, in rows that
    // hold the matched items' own texts; clearing it shows every item again from the top.
    void aSearchShowsItsRowsFromTheTop()
    {
        auto view = keeperView();
        QVERIFY2(view->load(QStringLiteral("warehouse")), qPrintable(view->lastError()));
        auto *state = view->stateAs<WarehouseScreenState>();
        QTRY_COMPARE(state->filteredCount(), 16);
        QVERIFY(view->click(QStringLiteral("warehousePill_wh-sala-tap-hoa")));
        QTRY_COMPARE(state->filteredCount(), 240);
        QQuickItem *rows = view->find(QStringLiteral("stockRows"));
        QVERIFY(rows);
        QMetaObject::invokeMethod(rows, "positionViewAtEnd");
        QTRY_VERIFY(rows->property("contentY").toDouble() > 1000);
        const auto firstRowCode = [&] {
            QQuickItem *first = nullptr;
            QMetaObject::invokeMethod(rows, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, first), Q_ARG(int, 0));
            return first ? first->property("code").toString() : QString();
        };

        QVERIFY(view->type(QStringLiteral("kvToolbarSearch"), QStringLiteral("vinamilk")));
        QTRY_COMPARE(state->searchText(), QStringLiteral("vinamilk"));
        const int found = state->filteredCount();
        QVERIFY(found > 0 && found < 240);
        QTRY_COMPARE(rows->property("count").toInt(), found);
        QTRY_COMPARE(rows->property("contentY").toDouble(), rows->property("originY").toDouble());
        // The grocery's first milk of that brand.
        QTRY_COMPARE(firstRowCode(), QStringLiteral("TH004"));

        QVERIFY(view->type(QStringLiteral("kvToolbarSearch"), QString()));
        QTest::keyClick(view->window(), Qt::Key_Backspace);
        QTRY_COMPARE(state->filteredCount(), 240);
        QTRY_COMPARE(rows->property("count").toInt(), 240);
        QTRY_COMPARE(firstRowCode(), QStringLiteral("TH001"));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    void featurePagesAndSuppliers()
    {
        auto view = keeperView();
        QVERIFY2(view->load(QStringLiteral("warehouse")), qPrintable(view->lastError()));
        auto *state = view->stateAs<WarehouseScreenState>();
        QTRY_COMPARE(state->filteredCount(), 16);

        QVERIFY(view->click(QStringLiteral("featureTab_transfer")));
        QTRY_VERIFY(whShown(view->find(QStringLiteral("featurePage_transfer"))));
        const QPointer<QQuickItem> transfer = view->find(QStringLiteral("featurePage_transfer"));
        // The same tab again keeps the page; another tab makes a new one.
        QVERIFY(view->click(QStringLiteral("featureTab_transfer")));
        QCOMPARE(view->find(QStringLiteral("featurePage_transfer")), transfer.data());
        QVERIFY(view->click(QStringLiteral("featureTab_internal")));
        QTRY_VERIFY(whShown(view->find(QStringLiteral("featurePage_internal"))));
        QTRY_VERIFY(!transfer);
        // Switching the warehouse keeps the page.
        const QPointer<QQuickItem> internal = view->find(QStringLiteral("featurePage_internal"));
        QVERIFY(view->click(QStringLiteral("warehousePill_wh-sala-bep")));
        QTRY_COMPARE(state->filteredCount(), 6);
        QCOMPARE(view->find(QStringLiteral("featurePage_internal")), internal.data());

        // Suppliers open over the screen; back shows the internal-use page still chosen.
        AppNavigator &navigator = view->shell().navigator();
        const int depth = navigator.depth();
        QVERIFY(view->click(QStringLiteral("featureTab_suppliers")));
        QTRY_COMPARE(navigator.depth(), depth + 1);
        QVERIFY(navigator.back());
        QTRY_COMPARE(navigator.depth(), depth);
        QCOMPARE(state->feature(), QStringLiteral("internal"));
        QCOMPARE(view->takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestWarehouseScreenView)
#include "tst_warehouse_screen_view.moc"
