// ctest-label: integration
// The e-invoice screen on screen against the sandbox: the figures, chips and rows; a tap unfolds the
// issued invoice's detail with "Xem bill" and "Xem hóa đơn (VAT)"; the VAT viewer shows the PDF's
// pages; the bill viewer the cleaned receipt; a chip with no rows shows "Chưa có hóa đơn nào".
#include "bill_viewer_dialog_state.h"
#include "invoices_screen_state.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/touch_sweep.h"
#include "support/view_harness.h"
#include "utils/json_read.h"
#include "vat_viewer_dialog_state.h"

#include <QQuickItem>
#include <QtQuickTest/quicktest.h>
#include <QtTest/QTest>

namespace {

bool invoicesViewShown(QQuickItem *item)
{
    for (QQuickItem *at = item; at; at = at->parentItem()) {
        if (!at->isVisible())
            return false;
    }
    return item != nullptr;
}

} // namespace

class TestInvoicesScreenView : public QObject
{
    Q_OBJECT

    std::unique_ptr<ViewHarness> invoicesOpened(QSize size)
    {
        auto view = std::make_unique<ViewHarness>(sandbox::baseUrl(), size);
        AuthProvider *session = view->scope().auth();
        runTask(session->loaded());
        runTask(session->login(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala")));
        L10n::setLocale(QStringLiteral("vi"));
        [&] { QVERIFY2(view->load(QStringLiteral("invoices")), qPrintable(view->lastError())); }();
        auto *state = view->stateAs<InvoicesScreenState>();
        [&] { QTRY_COMPARE_WITH_TIMEOUT(state->bodyView(), QStringLiteral("content"), 20000); }();
        return view;
    }

private Q_SLOTS:
    void init() { sandbox::reset(); }

    void listDetailAndViewers()
    {
        auto view = invoicesOpened(QSize(1366, 768));
        auto *state = view->stateAs<InvoicesScreenState>();
        QVERIFY(invoicesViewShown(view->find(QStringLiteral("invoicesKpi_total"))));
        QVERIFY(invoicesViewShown(view->find(QStringLiteral("statusChip_failed"))));
        QString issued;
        for (const Json &r : state->loadedRows())
            if (jsonValueText(at(r, "status")) == u"issued")
                issued = jsonValueText(at(r, "order_id"));
        QVERIFY(!issued.isEmpty());
        // The issued chip filters the loaded rows at once: the issued bill comes to the top.
        QVERIFY(view->click(QStringLiteral("statusChip_issued")));
        QTRY_COMPARE(state->rows()->count(), 1);
        QTRY_VERIFY(invoicesViewShown(view->find(QStringLiteral("invoiceRow_") + issued)));
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        QVERIFY(view->click(QStringLiteral("invoiceRow_") + issued));
        QTRY_COMPARE(state->expandedId(), issued);
        QTRY_VERIFY_WITH_TIMEOUT(invoicesViewShown(view->find(QStringLiteral("viewVatButton"))), 15000);
        QVERIFY(invoicesViewShown(view->find(QStringLiteral("viewBillButton"))));
        QVERIFY(invoicesViewShown(view->find(QStringLiteral("detailTotals"))));

        // The VAT viewer: the pages of the provider's PDF.
        QVERIFY(view->click(QStringLiteral("viewVatButton")));
        QTRY_VERIFY_WITH_TIMEOUT(invoicesViewShown(view->find(QStringLiteral("vatViewerDialog"))), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(invoicesViewShown(view->find(QStringLiteral("vatPdfPages"))), 15000);
        QVERIFY(!invoicesViewShown(view->find(QStringLiteral("vatPdfError"))));
        QTRY_VERIFY_WITH_TIMEOUT(view->find(QStringLiteral("vatPdfPage")) && view->find(QStringLiteral("vatPdfPage"))->property("status").toInt() == 1, 10000);
        QVERIFY(view->click(QStringLiteral("closeButton")));
        QTRY_VERIFY(!view->find(QStringLiteral("vatViewerDialog")));

        // The bill viewer: the receipt without the printer's marks.
        QVERIFY(view->click(QStringLiteral("viewBillButton")));
        QTRY_VERIFY_WITH_TIMEOUT(invoicesViewShown(view->find(QStringLiteral("receiptText"))), 15000);
        const QString text = view->find(QStringLiteral("receiptText"))->property("text").toString();
        QVERIFY(text.contains(QStringLiteral("HÓA ĐƠN BÁN HÀNG")));
        QVERIFY(!text.contains(QStringLiteral("[[")));
        QVERIFY(view->click(QStringLiteral("closeButton")));
        QTRY_VERIFY(!view->find(QStringLiteral("billViewerDialog")));
        QTRY_VERIFY(!state->openingBill());

        // A chip that matches nothing loaded says so.
        QVERIFY(view->click(QStringLiteral("statusChip_processing")));
        QTRY_VERIFY_WITH_TIMEOUT(invoicesViewShown(view->find(QStringLiteral("invoicesEmpty"))), 15000);
        QVERIFY(view->takeWarnings().isEmpty());
    }

    void narrowWindowKeepsTheListReadable()
    {
        const QSize size(800, 700);
        auto view = invoicesOpened(size);
        QQuickItem *search = view->find(QStringLiteral("invoicesSearch"));
        QVERIFY(invoicesViewShown(search));
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        // The search is whole in the window; the chips beside it slide and say so.
        const QRectF at = search->mapRectToScene(QRectF(0, 0, search->width(), search->height()));
        QVERIFY2(QRectF(QPointF(0, 0), size).contains(at), qPrintable(QStringLiteral("search at %1..%2").arg(at.left()).arg(at.right())));
        QQuickItem *chips = view->find(QStringLiteral("invoicesChips"));
        QVERIFY(chips->property("contentWidth").toDouble() > chips->width());
        QVERIFY(invoicesViewShown(ViewHarness::findIn(view->find(QStringLiteral("invoicesFilters")), QStringLiteral("scrollFadeBottom"))));
        QVERIFY(invoicesViewShown(view->find(QStringLiteral("invoicesList"))));
        QVERIFY(view->takeWarnings().isEmpty());
    }

    // Every press on the list with a bill opened (chips, rows, the detail's buttons) takes a finger
    // anywhere in the 44 px target centred on it.
    void everyPressTakesAFinger_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("800x700") << QSize(800, 700);
    }
    void everyPressTakesAFinger()
    {
        QFETCH(QSize, size);
        auto view = invoicesOpened(size);
        auto *state = view->stateAs<InvoicesScreenState>();
        QTRY_VERIFY(state->rows()->count() > 0);
        const QString first = state->rows()->rows().first().value(QStringLiteral("orderId")).toString();
        QTRY_VERIFY(invoicesViewShown(view->find(QStringLiteral("invoiceRow_") + first)));
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        QVERIFY(view->click(QStringLiteral("invoiceRow_") + first));
        QTRY_COMPARE(state->expandedId(), first);
        QTRY_VERIFY_WITH_TIMEOUT(invoicesViewShown(view->find(QStringLiteral("viewBillButton"))), 15000);
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        const QStringList small = touch::smallTargets(view->item(), size);
        QVERIFY2(small.isEmpty(), qPrintable(small.join(QStringLiteral("; "))));
        QVERIFY(view->takeWarnings().isEmpty());
    }
};

QTEST_MAIN(TestInvoicesScreenView)
#include "tst_invoices_screen_view.moc"
