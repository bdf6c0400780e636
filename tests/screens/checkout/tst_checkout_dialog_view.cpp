// ctest-label: integration
// ctest-env: TZ=Asia/Ho_Chi_Minh
// The checkout dialog on screen against the sandbox, signed in as a cashier with a shift open: a
// table bill split over cash and card by its controls, the buttons that cannot leave the dialog while
// the payment is on its way, the QR panel of a bank transfer, and the amount dialogs' fields; no QML
// warning along the way.
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/pos_provider.h"
#include "providers/root_scope.h"
#include "services/api/pos_api.h"
#include "services/api_service.h"
#include "support/json_test_util.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"
#include "ui/app_shell.h"

#include <QQuickItem>
#include <QtQuickTest/quicktest.h>
#include <QtTest/QTest>

namespace {

using testjson::text;

QString checkoutViewText(const QQuickItem *item)
{
    return item ? item->property("text").toString() : QStringLiteral("<none>");
}

} // namespace

class TestCheckoutDialogView : public QObject
{
    Q_OBJECT

    // Signs the cashier in, opens the shift and a confirmed takeaway order: its id and total.
    static std::pair<QString, double> openBill(ViewHarness &view)
    {
        AuthProvider &session = *view.scope().auth();
        runTask(session.loaded());
        runTask(session.login(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala")));
        Json counts = Json::object();
        counts["500000"] = 2;
        runTask(view.scope().pos()->openShiftCounts(counts, 1000000, QStringLiteral("morning"), true));
        Json item = Json::object();
        item["sku_id"] = "sku-tui-vai";
        item["qty"] = 2;
        Json body = Json::object();
        body["channel"] = "takeaway";
        body["source"] = "cashier";
        body["items"] = Json::array({item});
        const Json order = runTask(view.api().pos().createOrUpdateOrder(body));
        runTask(view.api().pos().confirmOrderItems(text(order["id"])));
        const Json read = runTask(view.api().pos().getOrder(text(order["id"])));
        sandbox::clearRequests();
        return {text(order["id"]), read["total"].get<double>()};
    }
    static QVariantMap billArgs(const QString &orderId, double total)
    {
        return {{QStringLiteral("orderId"), orderId}, {QStringLiteral("total"), total}};
    }

private Q_SLOTS:
    void init() { sandbox::reset(); }
    void cleanup() { L10n::setLocale(QStringLiteral("vi")); }

    // 50,000 in cash, the rest by card with its default reference, confirmed: the dialog goes and the
    // payment carries both lines.
    void splitOverCashAndCard()
    {
        ViewHarness view(sandbox::baseUrl(), QSize(1280, 1000));
        const auto [orderId, total] = openBill(view);
        QVERIFY2(view.load(QStringLiteral("checkout/checkout-dialog"), billArgs(orderId, total)),
                 qPrintable(view.lastError()));
        QTRY_VERIFY(view.find(QStringLiteral("checkoutDialog")));
        QCOMPARE(checkoutViewText(view.find(QStringLiteral("checkoutHeaderPayable"))), QStringLiteral("158.000đ"));

        QVERIFY(view.type(QStringLiteral("amountField"), QStringLiteral("50000")));
        QVERIFY(view.click(QStringLiteral("addLineButton")));
        QTRY_VERIFY(view.find(QStringLiteral("paymentLine_0")));
        // The typed field follows the dialog: the rest is due now.
        QTRY_COMPARE(view.find(QStringLiteral("amountField"))->property("text").toString(), QStringLiteral("108000"));
        QVERIFY(view.click(QStringLiteral("method_visa")));
        QTRY_COMPARE(view.find(QStringLiteral("referenceField"))->property("text").toString(),
                     QStringLiteral("POS-HD000123"));
        QVERIFY(view.click(QStringLiteral("fillRemainingButton")));
        QTRY_VERIFY(view.find(QStringLiteral("paymentLine_1")));
        QVERIFY(!view.find(QStringLiteral("fillRemainingButton"))->isEnabled());

        sandbox::delayRoute("POST", QStringLiteral("/api/orders/") + orderId + QStringLiteral("/pay"), 500);
        QVERIFY(view.click(QStringLiteral("checkoutConfirmButton")));
        QTRY_VERIFY(!view.find(QStringLiteral("checkoutCloseButton"))->isEnabled());
        QVERIFY(!view.find(QStringLiteral("checkoutCancelButton"))->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!view.find(QStringLiteral("checkoutDialog")), 5000);

        const QList<Json> pays = sandbox::logged("POST", QStringLiteral("/api/orders/") + orderId + QStringLiteral("/pay"));
        QCOMPARE(pays.size(), 1);
        QCOMPARE(text(sandbox::bodyOf(pays[0])["lines"]),
                 QStringLiteral(R"([{"method":"cash","amount":50000,"reference":""},)"
                                R"({"method":"visa","amount":108000,"reference":"POS-HD000123"}])"));
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    // 50,000 in cash whose answer is lost: the dialog reads the bill back, finds the part and goes as a
    // part payment. The next checkout of the bill asks only for the rest and pays it under a key of its
    // own: two payments, the bill paid.
    void aLostPartThenTheRest()
    {
        ViewHarness view(sandbox::baseUrl(), QSize(1366, 768));
        const auto [orderId, total] = openBill(view);
        const QString payPath = QStringLiteral("/api/orders/") + orderId + QStringLiteral("/pay");
        QVERIFY2(view.load(QStringLiteral("checkout/checkout-dialog"), billArgs(orderId, total)),
                 qPrintable(view.lastError()));
        QTRY_VERIFY(view.find(QStringLiteral("checkoutDialog")));
        QVERIFY(view.type(QStringLiteral("amountField"), QStringLiteral("50000")));
        QVERIFY(view.click(QStringLiteral("addLineButton")));
        QTRY_VERIFY(view.find(QStringLiteral("paymentLine_0")));
        sandbox::script(Json{{"method", "POST"}, {"path", sstr(payPath)}, {"drop_reply", true}});
        QVERIFY(view.click(QStringLiteral("checkoutConfirmButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!view.find(QStringLiteral("checkoutDialog")), 10000);

        QVariantMap rest = billArgs(orderId, total - 50000);
        rest.insert(QStringLiteral("paidBefore"), 50000.0);
        QVERIFY2(view.load(QStringLiteral("checkout/checkout-dialog"), rest), qPrintable(view.lastError()));
        QTRY_VERIFY(view.find(QStringLiteral("checkoutDialog")));
        QCOMPARE(checkoutViewText(view.find(QStringLiteral("checkoutHeaderPayable"))), QStringLiteral("108.000đ"));
        QTRY_VERIFY(view.find(QStringLiteral("checkoutConfirmButton"))->isEnabled());
        QVERIFY(view.click(QStringLiteral("checkoutConfirmButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!view.find(QStringLiteral("checkoutDialog")), 5000);

        const QList<Json> pays = sandbox::logged("POST", payPath);
        QCOMPARE(pays.size(), 2);
        QCOMPARE(sandbox::bodyOf(pays[1])["lines"][0]["amount"].get<double>(), total - 50000);
        QVERIFY(text(sandbox::bodyOf(pays[1])["idempotency_key"]) != text(sandbox::bodyOf(pays[0])["idempotency_key"]));
        const Json order = runTask(view.api().pos().getOrder(orderId));
        QCOMPARE(text(order["status"]), QStringLiteral("paid"));
        QStringList payments;
        for (const Json &p : order["payments"])
            payments << text(p["method"]) + u' ' + QString::number(p["amount"].get<qint64>());
        QCOMPARE(payments, (QStringList{"cash 50000", "cash 108000"}));
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    // On the touch terminal, the QR panel's "transferred" button and then the confirm button, each
    // pressed twice in quick succession: one transfer line, one payment on the server.
    void transferAndConfirmPressedTwice()
    {
        ViewHarness view(sandbox::baseUrl(), QSize(1366, 768));
        const auto [orderId, total] = openBill(view);
        QVERIFY(view.load(QStringLiteral("checkout/checkout-dialog"), billArgs(orderId, total)));
        QTRY_VERIFY(view.find(QStringLiteral("method_bank")));
        QVERIFY(view.click(QStringLiteral("method_bank")));
        QTRY_VERIFY(view.find(QStringLiteral("qrTransferredButton")) && view.find(QStringLiteral("qrTransferredButton"))->isVisible());
        QTRY_VERIFY(view.find(QStringLiteral("qrTransferredButton"))->isEnabled());
        QVERIFY(view.click(QStringLiteral("qrTransferredButton")));
        view.click(QStringLiteral("qrTransferredButton"));
        QTRY_VERIFY(view.find(QStringLiteral("paymentLine_0")));
        QVERIFY(QQuickTest::qWaitForPolish(view.window()));
        QVERIFY(!view.find(QStringLiteral("paymentLine_1")));

        const QString payPath = QStringLiteral("/api/orders/") + orderId + QStringLiteral("/pay");
        sandbox::delayRoute("POST", payPath, 500);
        QTRY_VERIFY(view.find(QStringLiteral("checkoutConfirmButton"))->isEnabled());
        QVERIFY(view.click(QStringLiteral("checkoutConfirmButton")));
        view.click(QStringLiteral("checkoutConfirmButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!view.find(QStringLiteral("checkoutDialog")), 5000);
        const QList<Json> pays = sandbox::logged("POST", payPath);
        QCOMPARE(pays.size(), 1);
        QCOMPARE(sandbox::bodyOf(pays[0])["lines"].size(), std::size_t(1));
        QCOMPARE(sandbox::bodyOf(pays[0])["lines"][0]["amount"].get<double>(), total);
    }

    // The bank-transfer chip shows the QR panel with the server's transfer content: the code at its
    // full size to scan from across the counter and the transfer's confirm button inside the panel, on
    // a large screen, the touch terminal and a 1024×768 one, the whole panel in sight without a scroll
    // of its column; cash hides it, and a cash line added lies in sight beside the button that adds it.
    void qrPanel_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("lang");
        QTest::newRow("large") << QSize(1280, 1000) << "vi";
        QTest::newRow("1366x768") << QSize(1366, 768) << "vi";
        QTest::newRow("1366x768 en") << QSize(1366, 768) << "en";
        QTest::newRow("1024x768") << QSize(1024, 768) << "vi";
        QTest::newRow("1024x768 en") << QSize(1024, 768) << "en";
    }
    void qrPanel()
    {
        QFETCH(QSize, screen);
        QFETCH(QString, lang);
        L10n::setLocale(lang);
        ViewHarness view(sandbox::baseUrl(), screen);
        const auto [orderId, total] = openBill(view);
        QVERIFY(view.load(QStringLiteral("checkout/checkout-dialog"), billArgs(orderId, total)));
        QTRY_VERIFY(view.find(QStringLiteral("method_bank")));
        QVERIFY(!view.find(QStringLiteral("qrPanel"))->isVisible());
        QVERIFY(view.click(QStringLiteral("method_bank")));
        QTRY_VERIFY(view.find(QStringLiteral("qrPanel"))->isVisible());
        QTRY_VERIFY(checkoutViewText(view.find(QStringLiteral("referenceField"))).startsWith(QStringLiteral("TLRBILL")));
        const QQuickItem *transferred = view.find(QStringLiteral("qrTransferredButton"));
        QVERIFY(transferred->isVisible());
        const QQuickItem *qr = view.find(QStringLiteral("qrPanel"));
        QTRY_VERIFY2(qr->mapRectToScene(QRectF(0, 0, qr->width(), qr->height()))
                         .contains(transferred->mapRectToScene(QRectF(0, 0, transferred->width(), transferred->height()))),
                     "the confirm button leaves the QR panel");
        const QQuickItem *code = view.find(QStringLiteral("qrBox"));
        QVERIFY2(code->width() >= 240 && code->height() >= 240, qPrintable(QString::number(code->width())));
        const QRectF codeRect = code->mapRectToScene(QRectF(0, 0, code->width(), code->height()));
        QVERIFY(qr->mapRectToScene(QRectF(0, 0, qr->width(), qr->height())).contains(codeRect));
        // The bank rows never lie over the code.
        const QQuickItem *details = view.find(QStringLiteral("qrDetails"));
        QVERIFY(!details->mapRectToScene(QRectF(0, 0, details->width(), details->height())).intersects(codeRect));
        const QQuickItem *confirm = view.find(QStringLiteral("checkoutConfirmButton"));
        QVERIFY(QRectF(QPointF(0, 0), QSizeF(screen))
                    .contains(confirm->mapRectToScene(QRectF(0, 0, confirm->width(), confirm->height()))));
        QVERIFY(!view.find(QStringLiteral("qrManualConfirmButton"))->isVisible());
        const QQuickItem *column = view.find(QStringLiteral("checkoutTenderScroller"));
        QVERIFY(column->isVisible());
        QCOMPARE(column->property("contentY").toReal(), 0.0);
        const QRectF inSight = column->mapRectToScene(QRectF(0, 0, column->width(), column->height()));
        QVERIFY2(inSight.adjusted(-1, -1, 1, 1).contains(qr->mapRectToScene(QRectF(0, 0, qr->width(), qr->height()))),
                 "the QR panel needs a scroll");
        QVERIFY(view.click(QStringLiteral("method_cash")));
        QTRY_VERIFY(!view.find(QStringLiteral("qrPanel"))->isVisible());
        QVERIFY(view.click(QStringLiteral("addLineButton")));
        QTRY_VERIFY(view.find(QStringLiteral("paymentLine_0")));
        const QQuickItem *line = view.find(QStringLiteral("paymentLine_0"));
        QVERIFY(QQuickTest::qWaitForPolish(view.window()));
        QVERIFY2(inSight.contains(line->mapRectToScene(QRectF(0, 0, line->width(), line->height()))),
                 "the payment line needs a scroll");
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    // The amount dialogs: the typed discount follows in its line, in English too.
    void amountDialogs()
    {
        ViewHarness view(sandbox::baseUrl());
        L10n::setLocale(QStringLiteral("en"));
        QVERIFY(view.load(QStringLiteral("checkout/manual-discount")));
        QTRY_VERIFY(view.find(QStringLiteral("discountField")));
        QVERIFY(view.click(QStringLiteral("discountPercentMode")));
        QVERIFY(view.type(QStringLiteral("discountField"), QStringLiteral("10")));
        QTRY_COMPARE(checkoutViewText(view.find(QStringLiteral("discountValue"))), QStringLiteral("-20.000đ"));
        QCOMPARE(checkoutViewText(view.find(QStringLiteral("discountApplyButton"))), QStringLiteral("Apply"));
        QVERIFY(view.click(QStringLiteral("discountApplyButton")));
        QTRY_VERIFY(!view.find(QStringLiteral("manualDiscountDialog")));

        QVERIFY(view.load(QStringLiteral("checkout/line-price")));
        QTRY_VERIFY(view.find(QStringLiteral("priceField")));
        QCOMPARE(checkoutViewText(view.find(QStringLiteral("priceListPrice"))), t(QStringLiteral("Giá niêm yết")) + QStringLiteral(": 32.000đ"));
        QVERIFY(view.find(QStringLiteral("priceRevertButton"))->isVisible());
        QCOMPARE(view.takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestCheckoutDialogView)
#include "tst_checkout_dialog_view.moc"
