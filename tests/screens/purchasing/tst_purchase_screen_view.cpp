// ctest-label: integration
// The purchasing screen on screen, as Sala's storekeeper: the receipts with the debt banner, a row
// unfolded into its detail with the buttons of its status, a payment through the dialog with the
// buttons waiting meanwhile, and the returns tab without a banner; at the widest and a narrow size.
#include "l10n.h"
#include "utils/fmt.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "purchase_doc_form_state.h"
#include "purchase_screen_state.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/scanner_typing.h"
#include "support/touch_sweep.h"
#include "support/view_harness.h"
#include "kv_excel.h"
#include "ui/app_messenger.h"
#include "ui/app_shell.h"

#include <QQuickItem>
#include <QtQuickTest/quicktest.h>
#include <QtTest/QTest>

namespace {

// Drives the purchasing list, the document form and the payment dialog in a real window against
// the sandbox server. Each test signs in through keeperView, loads a route by name, then finds
// items by object name and clicks or types into them, reading the outcome from the screen, the
// state object or the sandbox's request log. Replies and animations take time, so steps that
// depend on them wait with the QTRY macros. pvShown asks for more than existence: an invisible
// item or one without an area is not shown, and neither is a null one.
bool pvShown(QQuickItem *item) { return item && item->isVisible() && item->width() > 0 && item->height() > 0; }

} // namespace

class TestPurchaseScreenView : public QObject
{
    Q_OBJECT

    std::unique_ptr<ViewHarness> keeperView(QSize size)
    {
        // A new harness for each call, so no window or state passes from one test to the next. The
        // session finishes loading before the login starts; the caller owns the view and must keep
        // it while using items or states taken from it.
        auto view = std::make_unique<ViewHarness>(sandbox::baseUrl(), size);
        AuthProvider *session = view->scope().auth();
        runTask(session->loaded());
        runTask(session->login(QStringLiteral("kho.nam"), QStringLiteral("7531"), QStringLiteral("sala")));
        return view;
    }

private Q_SLOTS:
    // Qt Test calls this before every data row too, not just every test. The payment made on po-3
    // at the first size is thus undone before the second size pays it again.
    void init()
    {
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
    }

    // The two widths lie on either side of 1000, where the tests expect the layout to change: at
    // 1366 the filters stand beside the list, at 800 they start hidden.
    void listDetailPaymentAndTabs_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("narrow") << QSize(800, 700);
    }
    void listDetailPaymentAndTabs()
    {
        QFETCH(QSize, size);
        auto view = keeperView(size);
        QVERIFY2(view->load(QStringLiteral("purchase")), qPrintable(view->lastError()));
        auto *state = view->stateAs<PurchaseScreenState>();
        QVERIFY(state);
        // The list exists only after the screen has its warehouses, so its pointer is tested
        // before its status on every try.
        QTRY_VERIFY(state->list() && state->list()->status() == LoadStatus::Ready);
        PurchaseDocListState *list = state->list();
        QTRY_VERIFY(pvShown(view->find(QStringLiteral("debtBanner"))));
        QCOMPARE(pvShown(view->find(QStringLiteral("purchaseFilters"))), size.width() >= 1000);
        // The toggle hides the filters, or on a narrow window lays them over the list; again, back.
        QVERIFY(view->click(QStringLiteral("kvFilterToggle")));
        QTRY_COMPARE(pvShown(view->find(QStringLiteral("purchaseFilters"))), size.width() < 1000);
        QVERIFY(view->click(QStringLiteral("kvFilterToggle")));
        QTRY_COMPARE(pvShown(view->find(QStringLiteral("purchaseFilters"))), size.width() >= 1000);
        // The widest range, so that the date of po-3 cannot keep it out of the list.
        list->chooseRange(QStringLiteral("all"));

        QTRY_VERIFY(pvShown(view->find(QStringLiteral("docRow_po-3"))));
        QVERIFY(view->click(QStringLiteral("docRowTap_po-3")));
        QTRY_VERIFY(pvShown(view->find(QStringLiteral("docDetail"))));
        QCOMPARE(list->expandedId(), QStringLiteral("po-3"));
        QVERIFY(pvShown(view->find(QStringLiteral("action_return"))));
        QVERIFY(pvShown(view->find(QStringLiteral("action_payDebt"))));
        // Asks that the button does not exist, which is stricter than not being shown: pvShown
        // would also be false for a button that is there but hidden.
        QVERIFY(!view->find(QStringLiteral("action_complete")));

        // The payment: the dialog on what is owed; while it is open every button waits. (The list
        // scrolled to the unfolded row first, for the narrow window.)
        view->find(QStringLiteral("purchaseRows"))->setProperty("contentY", view->find(QStringLiteral("docRow_po-3"))->y());
        QVERIFY(view->click(QStringLiteral("action_payDebt")));
        QTRY_VERIFY(pvShown(view->find(QStringLiteral("purchasePaymentDialog"))));
        // The dialog is open but nothing has been sent yet, so the buttons must already wait at
        // this point and not only during the request.
        QVERIFY(!view->find(QStringLiteral("action_return"))->isEnabled());
        QVERIFY(pvShown(view->find(QStringLiteral("methodChoice"))));
        QVERIFY(view->type(QStringLiteral("amountField"), QStringLiteral("100.000")));
        QVERIFY(view->click(QStringLiteral("confirmButton")));
        QTRY_VERIFY(!view->find(QStringLiteral("purchasePaymentDialog")));
        // The dialog may close before the request is logged, hence the wait. Exactly one request
        // is expected, since a second one would pay the debt twice.
        QTRY_COMPARE(sandbox::logged("POST", QStringLiteral("/api/purchase/po-3/pay")).size(), 1);
        // The action must be over before the tab changes, because the tab change replaces the list
        // that is running it.
        QTRY_VERIFY(!list->acting());

        QVERIFY(view->click(QStringLiteral("tab_return")));
        // The list is read from the state again: a change of tab makes a new one and the old one
        // goes away, so the pointer taken earlier must not be used from here on.
        QTRY_VERIFY(state->list() && state->list()->isReturn() && state->list()->status() == LoadStatus::Ready);
        QTRY_VERIFY(!pvShown(view->find(QStringLiteral("debtBanner"))));
        // Warnings gathered by the harness during the test make it fail, even when every step on
        // screen worked.
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // The list's create opens the form over it; a draft with a line that lost its item shows it red
    // with "Khớp mã", refuses completion, and scrolls its table sideways on a narrow window.
    void formFromTheListAndADraftWithAnUnmatchedLine_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("narrow") << QSize(800, 700);
    }
    void formFromTheListAndADraftWithAnUnmatchedLine()
    {
        QFETCH(QSize, size);
        auto view = keeperView(size);
        QVERIFY2(view->load(QStringLiteral("purchase")), qPrintable(view->lastError()));
        auto *screen = view->stateAs<PurchaseScreenState>();
        QTRY_VERIFY(screen->list() && screen->list()->status() == LoadStatus::Ready);
        QVERIFY(view->click(QStringLiteral("createButton")));
        QTRY_VERIFY(pvShown(view->find(QStringLiteral("purchaseDocFormPage"))));
        QTRY_VERIFY(pvShown(view->find(QStringLiteral("warehouseBox"))));
        // The page slides in: press once it is in place.
        QTRY_COMPARE(view->find(QStringLiteral("purchaseDocFormPage"))->mapToScene(QPointF(0, 0)).x(), 0.0);
        // Going back must remove the page, not just hide it, so the wait is for the item to be
        // gone.
        QVERIFY(view->click(QStringLiteral("formBack")));
        QTRY_VERIFY(!view->find(QStringLiteral("purchaseDocFormPage")));

        // The second line has an empty item_id, which is what makes it unmatched; its name,
        // quantity and cost are kept. Lines are numbered from 0, so it is the one that gets
        // match_1, and match_0 must not show.
        const QVariantList lines{QVariantMap{{"item_type", "sku"}, {"item_id", "sku-cf-hat-250"}, {"name", "Cà phê hạt Robusta 250g"},
                                             {"unit", "gói"}, {"qty", 20}, {"unit_cost", 72000}},
                                 QVariantMap{{"item_type", "sku"}, {"item_id", ""}, {"name", "Bột cacao 500g"}, {"unit", "gói"},
                                             {"qty", 6}, {"unit_cost", 95000}}};
        // The "existing" entry opens the form on a saved draft instead of an empty one. The
        // warehouse comes from that draft, and its box is expected to be disabled.
        const QVariantMap args{{"mode", "purchaseIn"},
                               {"warehouses", QVariantList{QVariantMap{{"id", "wh-sala"}, {"name", "Kho Sala"}, {"type", "retail"}}}},
                               {"existing", QVariantMap{{"id", "po-1"}, {"code", "PN000001"}, {"warehouse_id", "wh-sala"},
                                                        {"supplier_id", "sup-ea-tu"}, {"version", 1}, {"lines", lines}}}};
        QVERIFY2(view->load(QStringLiteral("purchase/form"), args), qPrintable(view->lastError()));
        QTRY_VERIFY(pvShown(view->find(QStringLiteral("match_1"))));
        QVERIFY(!pvShown(view->find(QStringLiteral("match_0"))));
        QVERIFY(!view->find(QStringLiteral("warehouseBox"))->isEnabled());
        auto *table = view->find(QStringLiteral("lineTable"));
        if (size.width() < 1000)
            QVERIFY(table->property("contentWidth").toReal() > table->width());
        QTRY_COMPARE(view->find(QStringLiteral("purchaseDocFormPage"))->mapToScene(QPointF(0, 0)).x(), 0.0);
        // The whole condition runs again on each try, so the button may be pressed several times
        // before the message appears. That does no harm here, because a refused completion sends
        // nothing, as the next check confirms. The 1 in the title counts the unmatched lines.
        QTRY_VERIFY(view->click(QStringLiteral("kvMetaComplete"))
                    && view->shell().messenger().title().startsWith(QStringLiteral("Còn 1 dòng CHƯA KHỚP MÃ")));
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/purchase")).size(), 0);
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // A file of many lines: the table makes the rows in sight only, scrolls to the last one, and an
    // edit there reaches its total and the form's.
    void aLongFileMakesOnlyTheRowsInSight()
    {
        auto view = keeperView(QSize(1366, 768));
        const QVariantMap args{{"mode", "purchaseIn"},
                               {"warehouses", QVariantList{QVariantMap{{"id", "wh-sala"}, {"name", "Kho Sala"}, {"type", "retail"}}}},
                               {"currentWarehouseId", "wh-sala"}};
        QVERIFY2(view->load(QStringLiteral("purchase/form"), args), qPrintable(view->lastError()));
        auto *form = view->stateAs<PurchaseDocFormState>();
        QTRY_VERIFY(!form->loading() && !form->items().empty());
        // Codes of no item: a line each.
        KvSpreadsheetData data;
        data.fileName = QStringLiteral("dai.csv");
        data.headers = {QStringLiteral("Mã hàng"), QStringLiteral("Tên hàng"), QStringLiteral("Số lượng"), QStringLiteral("Đơn giá")};
        // 400 rows of quantity 1 at 1000 come to 400000 before the edit. Each code is different,
        // so no two rows could be merged into one line.
        for (int i = 0; i < 400; ++i)
            data.rows.append({QStringLiteral("NCC-%1").arg(i), QStringLiteral("Hàng %1").arg(i), QStringLiteral("1"), QStringLiteral("1000")});
        // Only the heading line is given as bytes, while the rows are filled in above; the 400
        // lines expected below therefore come from the parsed rows and not from these bytes.
        data.bytes = QByteArrayLiteral("Mã hàng,Tên hàng,Số lượng,Đơn giá\n");
        runTask(form->importData(data));
        QTRY_VERIFY(pvShown(view->find(QStringLiteral("line_0"))));
        // The last row must not exist as an item yet, while the view's count, which is that of its
        // model, is already 400.
        QVERIFY(!view->find(QStringLiteral("line_399")));
        auto *rows = view->find(QStringLiteral("lineRows"));
        QCOMPARE(rows->property("count").toInt(), 400);
        // positionViewAtEnd is a method of the QML list view, so it is called by name. The last
        // rows are created only once the view gets there, hence the wait that follows.
        QMetaObject::invokeMethod(rows, "positionViewAtEnd");
        QTRY_VERIFY(pvShown(view->find(QStringLiteral("line_399"))));
        QVERIFY(view->type(QStringLiteral("qty_399"), QStringLiteral("3")));
        QTRY_COMPARE(ViewHarness::findIn(view->find(QStringLiteral("line_399")), QStringLiteral("lineTotal"))->property("text").toString(),
                     Fmt::money(3000));
        // 399 lines at 1000 and the edited one at 3 × 1000 give 399000 + 3000 = 402000. The line's
        // own total was awaited just before, so the edit has been taken over by now.
        QCOMPARE(form->subtotalText(), Fmt::money(402000));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // Everything a finger presses on the list with a receipt unfolded, on the returns, and on the form
    // with its lines, takes the press anywhere in the 44 px target centred on it.
    void everyPressTakesAFinger_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::newRow("receipts, one unfolded") << "receipts";
        QTest::newRow("returns") << "returns";
        QTest::newRow("the form") << "form";
    }
    void everyPressTakesAFinger()
    {
        QFETCH(QString, shown);
        const QSize size(1366, 768);
        auto view = keeperView(size);
        // The item under which the sweep looks for targets; the form replaces it with its own
        // page.
        QString root = QStringLiteral("purchaseScreen");
        if (shown == u"form") {
            // One matched and one unmatched line, so that the button for matching an item is on
            // the page and gets measured with the rest.
            const QVariantList lines{QVariantMap{{"item_type", "sku"}, {"item_id", "sku-cf-hat-250"}, {"name", "Cà phê hạt Robusta 250g"},
                                                 {"unit", "gói"}, {"qty", 20}, {"unit_cost", 72000}},
                                     QVariantMap{{"item_type", "sku"}, {"item_id", ""}, {"name", "Bột cacao 500g"}, {"unit", "gói"},
                                                 {"qty", 6}, {"unit_cost", 95000}}};
            const QVariantMap args{{"mode", "purchaseIn"},
                                   {"warehouses", QVariantList{QVariantMap{{"id", "wh-sala"}, {"name", "Kho Sala"}, {"type", "retail"}}}},
                                   {"existing", QVariantMap{{"id", "po-1"}, {"code", "PN000001"}, {"warehouse_id", "wh-sala"},
                                                            {"supplier_id", "sup-ea-tu"}, {"version", 1}, {"lines", lines}}}};
            QVERIFY2(view->load(QStringLiteral("purchase/form"), args), qPrintable(view->lastError()));
            QTRY_VERIFY(pvShown(view->find(QStringLiteral("match_1"))));
            QTRY_COMPARE(view->find(QStringLiteral("purchaseDocFormPage"))->mapToScene(QPointF(0, 0)).x(), 0.0);
            root = QStringLiteral("purchaseDocFormPage");
        } else {
            QVERIFY2(view->load(QStringLiteral("purchase")), qPrintable(view->lastError()));
            auto *state = view->stateAs<PurchaseScreenState>();
            if (shown == u"returns")
                state->chooseTab(QStringLiteral("return"));
            // Waits for documents as well as for the status: with an empty list the sweep would
            // pass without having pressed a single row.
            QTRY_VERIFY(state->list() && state->list()->status() == LoadStatus::Ready && !state->list()->docs().isEmpty());
            if (shown == u"receipts") {
                // Unfolded through the state, because this test measures targets and does not
                // depend on a click landing. The wait for detailActions ensures that the detail's
                // buttons are there to be measured.
                state->list()->toggleRow(QStringLiteral("po-3"));
                QTRY_VERIFY(pvShown(view->find(QStringLiteral("detailActions"))));
            } else {
                QTRY_VERIFY(pvShown(view->find(QStringLiteral("purchaseRows"))));
            }
        }
        // Qt Quick settles layouts in the polish step before a frame. Measuring earlier could use
        // old positions and sizes.
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        // Returns a description of each target that failed, so an empty list is success and the
        // joined texts explain a failure.
        const QStringList small = touch::smallTargets(view->find(root), size);
        QVERIFY2(small.isEmpty(), qPrintable(small.join(QStringLiteral("; "))));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // A scan reaches the item search when the form opens and after "Thêm nhà cung cấp" closes, with
    // the focus where the dialog left it.
    void scansReachTheFormsSearch()
    {
        auto view = keeperView(QSize(1366, 768));
        const QVariantMap args{{"mode", "purchaseIn"},
                               {"warehouses", QVariantList{QVariantMap{{"id", "wh-sala"}, {"name", "Kho Sala"}, {"type", "retail"}}}},
                               {"currentWarehouseId", "wh-sala"}};
        QVERIFY2(view->load(QStringLiteral("purchase/form"), args), qPrintable(view->lastError()));
        auto *form = view->stateAs<PurchaseDocFormState>();
        // The scanned code has to be looked up among the form's items, so they must have arrived
        // before the first scan.
        QTRY_VERIFY(!form->loading() && !form->items().empty());
        QTRY_COMPARE(view->find(QStringLiteral("purchaseDocFormPage"))->mapToScene(QPointF(0, 0)).x(), 0.0);
        // Typed at the window, with no field clicked first, so the form itself has to bring the
        // keys to its search. The form opened without an existing document, so this scan makes its
        // first line.
        scanner::type(view->window(), QStringLiteral("8936012300116"));
        QTRY_COMPARE(form->lines().size(), 1);

        QVERIFY(view->click(QStringLiteral("addSupplier")));
        QTRY_VERIFY(pvShown(view->find(QStringLiteral("purchaseSupplierDialog"))));
        QVERIFY(view->click(QStringLiteral("supplierCancel")));
        QTRY_VERIFY(!view->find(QStringLiteral("purchaseSupplierDialog")));
        // Cancelling must not leave the cursor in a text field, which would take the scanned
        // digits as its own input. This makes the next scan a real test of the way from window to
        // search.
        QQuickItem *focus = view->window()->activeFocusItem();
        QVERIFY2(!focus || !focus->inherits("QQuickTextInput"), focus->metaObject()->className());
        // A different code from the first, so that a second line is expected and not a change to
        // the line already there.
        scanner::type(view->window(), QStringLiteral("8936012300154"));
        QTRY_COMPARE(form->lines().size(), 2);
        // The supplier button was the last one pressed on the form, so this makes sure that the
        // scanned keys did not press it again.
        QVERIFY(!view->find(QStringLiteral("purchaseSupplierDialog")));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // Loads the dialog on its own route, without a list or a document behind it. It starts with
    // direct payment chosen, which is why the method is visible at first.
    void paymentDialogHidesTheMethodForTheDrawer()
    {
        auto view = keeperView(QSize(1366, 768));
        QVERIFY(view->load(QStringLiteral("purchasing/payment")));
        QTRY_VERIFY(pvShown(view->find(QStringLiteral("methodChoice"))));
        QCOMPARE(view->find(QStringLiteral("amountField"))->property("text").toString(), QStringLiteral("1500000"));
        // The drawer pays in cash only: no method to choose; back to direct, the method shows again.
        QQuickItem *source = view->find(QStringLiteral("sourceChoice"));
        // Searched inside sourceChoice, so that a segment of the same name in another choice
        // cannot be taken by mistake.
        QQuickItem *drawer = ViewHarness::findIn(source, QStringLiteral("segment_1"));
        QVERIFY(drawer);
        // The mouse event needs window coordinates, so the middle of the segment is mapped to the
        // scene first.
        QTest::mouseClick(view->window(), Qt::LeftButton, {}, drawer->mapToScene(QPointF(drawer->width() / 2, drawer->height() / 2)).toPoint());
        QTRY_VERIFY(!pvShown(view->find(QStringLiteral("methodChoice"))));
        QQuickItem *direct = ViewHarness::findIn(source, QStringLiteral("segment_0"));
        QTest::mouseClick(view->window(), Qt::LeftButton, {}, direct->mapToScene(QPointF(direct->width() / 2, direct->height() / 2)).toPoint());
        QTRY_VERIFY(pvShown(view->find(QStringLiteral("methodChoice"))));
        QCOMPARE(view->takeWarnings(), QStringList());
    }
};

// Supplies main for this test program, which runs separately from the other test files, each with
// a main of its own.
QTEST_MAIN(TestPurchaseScreenView)
#include "tst_purchase_screen_view.moc"
