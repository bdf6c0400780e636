// ctest-label: integration
// ctest-env: TZ=Asia/Ho_Chi_Minh
// The sales history on screen against the sandbox, signed in as a cashier at Sala: yesterday's
// bills with their badges, a bill chosen by a tap, its receipt as paper and as a card, the refund of
// a locked bill asking the reason and then the manager PIN, failed loads of the list and of a receipt
// with their retries, and the texts in English. No QML warning.
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "sales_history_dialog_state.h"
#include "sales_history_list_model.h"
#include "sales_history_rules.h"
#include "services/api/pos_api.h"
#include "services/api_service.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"
#include "ui/app_shell.h"
#include "utils/json_read.h"

#include <QQuickItem>
#include <QtTest/QTest>

namespace {

QString shvText(const QQuickItem *item) { return item ? item->property("text").toString() : QStringLiteral("<none>"); }

// Every text shown inside an item, depth first.
QStringList shvTexts(QQuickItem *root)
{
    QStringList out;
    if (!root || !root->isVisible())
        return out;
    const QVariant text = root->property("text");
    if (text.isValid() && !text.toString().isEmpty())
        out << text.toString();
    for (QQuickItem *child : root->childItems())
        out << shvTexts(child);
    return out;
}

// Taps the named control inside the named block (the list's and the receipt's messages have the same
// controls).
bool shvTapIn(ViewHarness &view, const QString &block, const QString &name)
{
    QQuickItem *target = ViewHarness::findIn(view.find(block), name);
    if (!target || !target->isVisible() || !target->isEnabled())
        return false;
    QTest::mouseClick(view.window(), Qt::LeftButton, {},
                      target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    return true;
}

} // namespace

class TestSalesHistoryDialogView : public QObject
{
    Q_OBJECT

    static void signIn(ViewHarness &view)
    {
        AuthProvider &session = *view.scope().auth();
        runTask(session.loaded());
        runTask(session.login(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala")));
    }
    // Yesterday's bill ids: the refunded one and the one with its e-invoice.
    static std::pair<QString, QString> seeded(ViewHarness &view)
    {
        const Json rows = runTask(view.api().pos().getOrderHistory(QString(), 1, QString()));
        QString returned, invoiced;
        for (const Json &row : SalesHistoryRules::list(rows)) {
            if (SalesHistoryRules::returnStatus(row) == QLatin1String("FULL"))
                returned = SalesHistoryRules::s(at(row, "id"));
            if (!SalesHistoryRules::s(at(row, "invoice_no")).isEmpty())
                invoiced = SalesHistoryRules::s(at(row, "id"));
        }
        return {returned, invoiced};
    }

private Q_SLOTS:
    void init() { sandbox::reset(); }
    void cleanup() { L10n::setLocale(QStringLiteral("vi")); }

    void billsAndReceipt()
    {
        ViewHarness view(sandbox::baseUrl());
        signIn(view);
        const auto [returned, invoiced] = seeded(view);
        QVERIFY(!returned.isEmpty() && !invoiced.isEmpty());
        QVERIFY2(view.load(QStringLiteral("sales-history/history")), qPrintable(view.lastError()));
        QTRY_VERIFY(view.find(QStringLiteral("historyRow_") + returned));
        const QStringList returnedTexts = shvTexts(view.find(QStringLiteral("historyRow_") + returned));
        QVERIFY2(returnedTexts.contains(QStringLiteral("Đã trả hết")) && returnedTexts.contains(QStringLiteral("Đã hủy"))
                     && returnedTexts.contains(QStringLiteral("Đã kết ca")),
                 qPrintable(returnedTexts.join(u'|')));
        QVERIFY(!view.find(QStringLiteral("moreHistoryButton"))->isVisible());

        // The first bill is selected; its receipt comes as the server's paper.
        QTRY_VERIFY(view.find(QStringLiteral("receiptPane")) && view.find(QStringLiteral("receiptPane"))->isVisible());
        QVERIFY(view.find(QStringLiteral("receiptPaper"))->isVisible());
        QVERIFY(view.find(QStringLiteral("lockedNotice"))->isVisible());
        auto *state = view.stateAs<SalesHistoryDialogState>();
        const QString first = state->selectedId();

        // The first bill has no invoice yet: the form opens with its buyer's fields; Escape closes it.
        QVERIFY(view.click(QStringLiteral("vatInvoiceButton")));
        QTRY_VERIFY(view.find(QStringLiteral("vatInvoiceDialog")));
        QVERIFY(view.find(QStringLiteral("mstInput")));
        QTest::keyClick(view.window(), Qt::Key_Escape);
        QTRY_VERIFY(!view.find(QStringLiteral("vatInvoiceDialog")));
        QVERIFY(view.find(QStringLiteral("salesHistoryDialog")));

        // A search by invoice number finds the invoiced bill; a tap on another bill and back on it
        // shows its number, the invoice badge and the lookup, and no second invoice.
        QVERIFY(view.type(QStringLiteral("historySearch"), QStringLiteral("00000001")));
        QTRY_COMPARE(state->bills()->rowCount(), 1);
        QTRY_VERIFY(view.find(QStringLiteral("historyRow_") + invoiced));
        QVERIFY(shvTexts(view.find(QStringLiteral("historyRow_") + invoiced)).contains(QStringLiteral("HĐ 00000001")));
        QVERIFY(view.click(QStringLiteral("historyRow_") + invoiced));
        QTRY_VERIFY(state->orderId() == invoiced && !state->receiptLoading());
        QVERIFY(first != invoiced);
        QVERIFY(view.find(QStringLiteral("receiptInvoicedBadge"))->isVisible());
        QVERIFY(view.find(QStringLiteral("lookupButton"))->isVisible());
        QVERIFY(!view.find(QStringLiteral("vatInvoiceButton"))->isVisible());
        QVERIFY(view.find(QStringLiteral("refundButton"))->isVisible());

        // Refunding it asks the reason, then the manager PIN (the shift is closed); cancelling sends nothing.
        QVERIFY(view.click(QStringLiteral("refundButton")));
        QTRY_VERIFY(view.find(QStringLiteral("refundReasonDialog")));
        QCOMPARE(shvText(view.find(QStringLiteral("confirmRefundButton"))).left(5), QStringLiteral("Hoàn "));
        QVERIFY(view.click(QStringLiteral("confirmRefundButton")));
        QTRY_VERIFY(!view.find(QStringLiteral("refundReasonDialog")));
        QTRY_VERIFY(view.find(QStringLiteral("managerPinDialog")));
        QTest::keyClick(view.window(), Qt::Key_Escape);
        QTRY_VERIFY(!view.find(QStringLiteral("managerPinDialog")));
        QVERIFY(sandbox::logged("POST", QStringLiteral("/api/orders/") + invoiced + QStringLiteral("/refund")).isEmpty());
        QVERIFY(view.find(QStringLiteral("refundButton"))->isEnabled());
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void failedLoadsAreRetried()
    {
        ViewHarness view(sandbox::baseUrl());
        signIn(view);
        sandbox::scriptReply("GET", QStringLiteral("/api/orders/history"), Json{{"error", "Máy chủ bận"}}, 0, 503);
        QVERIFY2(view.load(QStringLiteral("sales-history/history")), qPrintable(view.lastError()));
        QTRY_VERIFY(view.find(QStringLiteral("historyError")) && view.find(QStringLiteral("historyError"))->isVisible());
        const QString listText = shvText(ViewHarness::findIn(view.find(QStringLiteral("historyError")),
                                                             QStringLiteral("inlineMessageText")));
        QVERIFY2(listText.startsWith(QStringLiteral("Không tải được lịch sử (")) && listText.contains(QStringLiteral("Máy chủ bận")),
                 qPrintable(listText));
        QVERIFY(shvTapIn(view, QStringLiteral("historyError"), QStringLiteral("inlineMessageRetry")));
        auto *state = view.stateAs<SalesHistoryDialogState>();
        QTRY_VERIFY(state->bills()->rowCount() > 1);
        QVERIFY(!view.find(QStringLiteral("historyError"))->isVisible());
        QTRY_VERIFY(!state->receiptLoading() && state->hasReceipt());

        // The second bill's receipt fails: its message and retry stand where the receipt would.
        const QString second = state->bills()->index(1).data(SalesHistoryListModel::BillIdRole).toString();
        QVERIFY(second != state->selectedId());
        const QString receiptPath = QStringLiteral("/api/orders/") + second + QStringLiteral("/receipt");
        sandbox::scriptReply("GET", receiptPath, Json{{"error", "Máy chủ bận"}}, 0, 503);
        QTRY_VERIFY(view.find(QStringLiteral("historyRow_") + second));
        QVERIFY(view.click(QStringLiteral("historyRow_") + second));
        QTRY_VERIFY(view.find(QStringLiteral("receiptError"))->isVisible());
        QVERIFY(!view.find(QStringLiteral("receiptPane"))->isVisible());
        QVERIFY(shvText(ViewHarness::findIn(view.find(QStringLiteral("receiptError")), QStringLiteral("inlineMessageText")))
                    .startsWith(QStringLiteral("Không tải được chi tiết hóa đơn (")));
        QVERIFY(shvTapIn(view, QStringLiteral("receiptError"), QStringLiteral("inlineMessageRetry")));
        QTRY_VERIFY(view.find(QStringLiteral("receiptPane"))->isVisible());
        QCOMPARE(sandbox::logged("GET", receiptPath).size(), 2);
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    // Without the server's text the receipt is drawn as a card; in English its labels follow.
    void cardInEnglish()
    {
        ViewHarness view(sandbox::baseUrl());
        signIn(view);
        const QString invoiced = seeded(view).second;
        L10n::setLocale(QStringLiteral("en"));
        sandbox::scriptReply("GET", QStringLiteral("/api/orders/") + invoiced + QStringLiteral("/receipt/text"), testjsonNoText());
        QVERIFY2(view.load(QStringLiteral("sales-history/history"), {{QStringLiteral("selectId"), invoiced}}),
                 qPrintable(view.lastError()));
        QTRY_VERIFY(view.find(QStringLiteral("receiptCard")) && view.find(QStringLiteral("receiptCard"))->isVisible());
        const QStringList texts = shvTexts(view.find(QStringLiteral("receiptCard")));
        QVERIFY2(texts.contains(QStringLiteral("SALES INVOICE")), qPrintable(texts.join(u'|')));
        QVERIFY(texts.contains(QStringLiteral("01")));
        QVERIFY(shvText(view.find(QStringLiteral("taxAuthorityCode"))).startsWith(QStringLiteral("MÃ CỦA CƠ QUAN THUẾ:\n")));
        QVERIFY(shvTexts(view.item()).contains(QStringLiteral("Sales history")));
        QCOMPARE(view.takeWarnings(), QStringList());
    }

private:
    static Json testjsonNoText() { return Json::parse(R"({"text":""})"); }
};

QTEST_MAIN(TestSalesHistoryDialogView)
#include "tst_sales_history_dialog_view.moc"
