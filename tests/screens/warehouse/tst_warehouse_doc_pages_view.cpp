// ctest-label: integration
// Transfers on screen, as Sala's storekeeper: the list with its rows and the "+" button, a row that
// unfolds into its lines, the form over the whole screen with a line whose quantity is above the
// stock drawn red, and the leave question asked by Escape and by the window's close (staying keeps
// the form, leaving closes it); an unchanged form leaves at once.
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "services/api/warehouse_api.h"
#include "services/save_guard.h"
#include "services/api_service.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/scanner_typing.h"
#include "support/view_harness.h"
#include "theme/tillora_theme.h"
#include "warehouse_doc_form_page_state.h"
#include "warehouse_doc_page_state.h"
#include "warehouse_screen_state.h"

#include <QFont>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

bool whDocShown(QQuickItem *item) { return item && item->isVisible() && item->width() > 0; }

} // namespace

class TestWarehouseDocPagesView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
    }

    void listFormAndTheLeaveQuestion()
    {
        ViewHarness view(sandbox::baseUrl(), QSize(1366, 768));
        AuthProvider *session = view.scope().auth();
        runTask(session->loaded());
        runTask(session->login(QStringLiteral("kho.nam"), QStringLiteral("7531"), QStringLiteral("sala")));
        runTask(view.api().warehouse().transferStock(Json::parse(
            R"({"from_warehouse_id":"wh-sala","to_warehouse_id":"wh-sala-tap-hoa","note":"Bổ sung",
                "lines":[{"stock_type":"sku","item_id":"sku-coca","qty":24}]})"),
            RequestKey::make(QStringLiteral("t_"))));
        QVERIFY2(view.load(QStringLiteral("warehouse/docs")), qPrintable(view.lastError()));
        auto *screen = view.stateAs<WarehouseScreenState>();
        QVERIFY(screen);
        QTRY_VERIFY(screen->docPage() && screen->docPage()->loaded());
        WarehouseDocPageState *page = screen->docPage();
        QTRY_VERIFY(whDocShown(view.find(QStringLiteral("docRow_0"))));

        // A row unfolds into its lines.
        QVERIFY(view.click(QStringLiteral("docRow_0")));
        QTRY_VERIFY(page->detailShown());
        QTRY_VERIFY(whDocShown(view.find(QStringLiteral("docDetail"))));

        // An unchanged form leaves on Escape without a question.
        QVERIFY(view.click(QStringLiteral("docNewButton")));
        QTRY_VERIFY(whDocShown(view.find(QStringLiteral("warehouseDocForm"))));
        QTRY_VERIFY(!page->form()->loadingItems());
        QTest::keyClick(view.window(), Qt::Key_Escape);
        QTRY_VERIFY(!page->form());
        QTRY_VERIFY(!view.find(QStringLiteral("warehouseDocForm")));
        QVERIFY(!view.find(QStringLiteral("confirmDialog")));

        // A line above the stock is red; Escape asks, "Ở lại" keeps the form.
        QVERIFY(view.click(QStringLiteral("docNewButton")));
        QTRY_VERIFY(page->form() && !page->form()->loadingItems());
        WarehouseDocFormPageState *form = page->form();
        form->search()->setQuery(QStringLiteral("DU-COCA330"));
        form->search()->submit();
        QTRY_VERIFY(whDocShown(view.find(QStringLiteral("docFormQty_0"))));
        QVERIFY(view.type(QStringLiteral("docFormQty_0"), QStringLiteral("500")));
        QTRY_VERIFY(form->overStock().value(0).toBool());
        QCOMPARE(view.find(QStringLiteral("docFormStock_0"))->property("color").value<QColor>(), QColor(ThemeConst::error));
        QVERIFY(view.find(QStringLiteral("docFormStock_0"))->property("font").value<QFont>().bold());
        view.find(QStringLiteral("warehouseDocForm"))->forceActiveFocus();
        QTest::keyClick(view.window(), Qt::Key_Escape);
        QTRY_VERIFY(whDocShown(view.find(QStringLiteral("confirmDialog"))));
        QVERIFY(view.click(QStringLiteral("cancelButton")));
        QTRY_VERIFY(!whDocShown(view.find(QStringLiteral("confirmDialog"))));
        QCOMPARE(page->form(), form);

        // The window's close asks too; leaving closes the form and lets the window close.
        QSignalSpy approved(form, &WarehouseDocFormPageState::windowCloseApproved);
        view.window()->close();
        QTRY_VERIFY(whDocShown(view.find(QStringLiteral("confirmDialog"))));
        QVERIFY(view.window()->isVisible());
        QVERIFY(view.click(QStringLiteral("confirmButton")));
        QTRY_COMPARE(approved.size(), 1);
        QTRY_VERIFY(!page->form());
        QTRY_VERIFY(!view.window()->isVisible());
        QVERIFY(view.takeWarnings().isEmpty());
    }

    // A scan reaches the item search as soon as the form opens, and after the leave question closes
    // with the focus left where the dialog put it; the scan's Enter presses nothing else.
    void scansReachTheFormsSearch()
    {
        ViewHarness view(sandbox::baseUrl(), QSize(1366, 768));
        AuthProvider *session = view.scope().auth();
        runTask(session->loaded());
        runTask(session->login(QStringLiteral("kho.nam"), QStringLiteral("7531"), QStringLiteral("sala")));
        QVERIFY2(view.load(QStringLiteral("warehouse/docs")), qPrintable(view.lastError()));
        auto *screen = view.stateAs<WarehouseScreenState>();
        QTRY_VERIFY(screen->docPage() && screen->docPage()->loaded());
        WarehouseDocPageState *page = screen->docPage();
        QTRY_COMPARE(screen->currentWarehouseId(), QStringLiteral("wh-sala"));
        QVERIFY(view.click(QStringLiteral("docNewButton")));
        QTRY_VERIFY(page->form() && !page->form()->loadingItems());
        WarehouseDocFormPageState *form = page->form();
        QCOMPARE(form->fromWarehouseId(), QStringLiteral("wh-sala"));
        QTRY_VERIFY(whDocShown(view.find(QStringLiteral("warehouseDocForm"))));
        QQuickItem *focus = view.window()->activeFocusItem();
        QVERIFY2(focus && !focus->inherits("QQuickTextInput"), focus ? focus->metaObject()->className() : "none");
        scanner::type(view.window(), QStringLiteral("DU-COCA330"));
        QTRY_COMPARE(form->lineCount(), 1);

        view.find(QStringLiteral("warehouseDocForm"))->forceActiveFocus();
        QTest::keyClick(view.window(), Qt::Key_Escape);
        QTRY_VERIFY(whDocShown(view.find(QStringLiteral("confirmDialog"))));
        QVERIFY(view.click(QStringLiteral("cancelButton")));
        QTRY_VERIFY(!whDocShown(view.find(QStringLiteral("confirmDialog"))));
        focus = view.window()->activeFocusItem();
        QVERIFY2(!focus || !focus->inherits("QQuickTextInput"), focus->metaObject()->className());
        scanner::type(view.window(), QStringLiteral("DU-COCA330"));
        QTRY_COMPARE(form->lineCount(), 2);
        QVERIFY(!whDocShown(view.find(QStringLiteral("confirmDialog"))));
        QCOMPARE(page->form(), form);
        QVERIFY(view.takeWarnings().isEmpty());
    }
};

QTEST_MAIN(TestWarehouseDocPagesView)
#include "tst_warehouse_doc_pages_view.moc"
