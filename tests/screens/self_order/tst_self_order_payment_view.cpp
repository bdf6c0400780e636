// ctest-label: integration
// The kiosk's payment page on screen against the sandbox, upright and lying: the amount and the
// methods, the transfer QR drawn from the server's picture, back to the methods, the invoice
// question and the form (lookup lock, the submit button following the form's validity), the thanks
// with the "payment received" line, and no QML warning on the way.
#include "l10n.h"
#include "self_order_kiosk.h"
#include "self_order_payment_screen_state.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "services/api/pos_api.h"
#include "services/api_service.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"

#include <QQuickItem>
#include <QtTest/QTest>

namespace {

// A null item counts as not shown, so a negated check passes for a missing item as well as a
// hidden one. isVisible() also takes hidden parents into account.
bool payShown(QQuickItem *item) { return item && item->isVisible(); }
// A missing item or one without a "text" property gives an empty string, so a failed lookup shows
// up as a failed comparison instead of a crash.
QString payText(QQuickItem *item) { return item ? item->property("text").toString() : QString(); }
bool payEnabled(QQuickItem *item) { return item && item->isEnabled(); }

} // namespace

// One pass through the page per screen size, where each step starts from the view the step before
// left open. Clicks and typing go through the view by object name, while the payment itself is
// made on the sandbox. QTRY_ checks wait for changes that arrive later; plain checks follow once
// such a wait has settled the page.
class TestSelfOrderPaymentView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each data row, so the second size does not inherit orders, payments or logged
    // requests from the first.
    void init()
    {
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
    }

    void aTransferWithAnInvoice_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("landscape tablet") << QSize(1280, 800);
        QTest::newRow("portrait tablet") << QSize(800, 1280);
    }

    void aTransferWithAnInvoice()
    {
        QFETCH(QSize, size);
        ViewHarness view(sandbox::baseUrl(), size);
        AuthProvider *session = view.scope().auth();
        runTask(session->loaded());
        runTask(session->login(QStringLiteral("phucvu.minh"), QStringLiteral("2468"), QStringLiteral("sala")));
        L10n::setLocale(QStringLiteral("vi"));
        Json item = {{"menu_item_id", "m-pho-bo"}, {"qty", 2}, {"note", ""}, {"mods", Json::array()}};
        Json body = {{"table_id", "t-a2"}, {"channel", "dine_in"}, {"source", "customer_tablet"}, {"items", Json::array({item})}};
        // The order is made through the API first because the page is opened with an existing
        // order's id.
        const Json order = runTask(view.api().pos().createOrUpdateOrder(body));
        const std::string orderId = order.value("id", std::string());

        SoTableModel table;
        table.id = QStringLiteral("t-a2");
        table.name = QStringLiteral("Bàn A2");
        QVariantMap args = SelfOrderKiosk{session->serverUrl(), session->branchId(), session->token().value_or(QString())}.args();
        args.insert(QStringLiteral("table"), SelfOrderRoutes::tableArgs(table));
        // Differs from the app's locale, set to "vi" above: the English title and thanks expected
        // below show that the page follows this argument.
        args.insert(QStringLiteral("lang"), QStringLiteral("en"));
        args.insert(QStringLiteral("orderId"), QString::fromStdString(orderId));
        args.insert(QStringLiteral("phone"), QStringLiteral("0903123456"));
        QVERIFY2(view.load(SelfOrderRoutes::kPayKey, args), qPrintable(view.lastError()));
        auto *pay = view.stateAs<SelfOrderPaymentScreenState>();
        // The pointer is used directly further down, and a failed QVERIFY returns from the test
        // before that.
        QVERIFY(pay);

        QTRY_COMPARE(payText(view.find(QStringLiteral("payAmount"))), QStringLiteral("đ130000"));
        QCOMPARE(payText(view.find(QStringLiteral("payTitle"))), QStringLiteral("How would you like to pay?"));
        QVERIFY(view.click(QStringLiteral("payTransferCard")));
        QTRY_VERIFY(payShown(view.find(QStringLiteral("payQrView"))));
        QTRY_COMPARE(view.find(QStringLiteral("payQrImage"))->property("status").toInt(), 1); // Image.Ready
        // Checked only after the image is ready; while it is still loading, a hidden fallback
        // would prove nothing.
        QVERIFY(!payShown(view.find(QStringLiteral("payQrBroken"))));
        QCOMPARE(payText(view.find(QStringLiteral("payQrBank"))), QStringLiteral("Vietcombank · *********4567\nCONG TY TNHH TILLORA FNB"));

        // Back to the methods, and the transfer again: a new QR.
        QVERIFY(view.click(QStringLiteral("payBack")));
        QTRY_VERIFY(payShown(view.find(QStringLiteral("payPickView"))));
        QVERIFY(view.click(QStringLiteral("payTransferCard")));
        QTRY_VERIFY(payShown(view.find(QStringLiteral("payQrView"))));
        // The QR view being visible would not tell a new picture from the earlier one, so the
        // source's file name is checked.
        QTRY_VERIFY(view.find(QStringLiteral("payQrImage"))->property("source").toString().endsWith(QStringLiteral("pi-2.png")));

        const auto paid = sandbox::request("POST", QStringLiteral("/__sandbox/payments/mark-paid"), {{"order_id", orderId}});
        QCOMPARE(paid.status, 200);
        // Polls directly, so noticing the payment does not depend on when the page would next poll
        // by itself.
        pay->pollTick();
        QTRY_VERIFY(payShown(view.find(QStringLiteral("payInvoiceAskView"))));
        QVERIFY(!payShown(view.find(QStringLiteral("payBack"))));
        QVERIFY(view.click(QStringLiteral("invoiceYesButton")));
        QTRY_VERIFY(payShown(view.find(QStringLiteral("payInvoiceFormView"))));

        // Letters do not go in; the register fills and locks the company.
        QVERIFY(view.type(QStringLiteral("taxCodeField"), QStringLiteral("03123abc45678")));
        // "03123" and "45678" remain once "abc" is dropped, giving ten digits.
        QCOMPARE(pay->taxCode()->text(), QStringLiteral("0312345678"));
        // A complete tax code alone does not enable submitting; the lookup and the email follow
        // before the button is expected to be enabled.
        QVERIFY(!payEnabled(view.find(QStringLiteral("invoiceSubmitButton"))));
        QVERIFY(view.click(QStringLiteral("taxLookupButton")));
        QTRY_VERIFY(pay->locked());
        // The state's lock is checked first, then that it has reached the field on screen.
        QTRY_COMPARE(view.find(QStringLiteral("companyField"))->property("locked").toBool(), true);
        QVERIFY(view.type(QStringLiteral("emailField"), QStringLiteral("ketoan@anphat.vn")));
        QTRY_VERIFY(payEnabled(view.find(QStringLiteral("invoiceSubmitButton"))));
        QVERIFY(view.click(QStringLiteral("invoiceSubmitButton")));
        QTRY_VERIFY(payShown(view.find(QStringLiteral("payThanksView"))));
        QVERIFY(!payShown(view.find(QStringLiteral("payAppBar"))));
        QVERIFY(payShown(view.find(QStringLiteral("thanksReceived"))));
        QCOMPARE(payText(view.find(QStringLiteral("thanksReceived"))), QStringLiteral("Payment received. Thank you!"));
        // Exactly one request for this order: zero would mean the thanks appeared without sending
        // the invoice details, two a double submit.
        QCOMPARE(int(sandbox::logged("POST", QStringLiteral("/api/orders/%1/customer-invoice").arg(QString::fromStdString(orderId))).size()), 1);
        // Comes last so that warnings from every earlier step are included.
        QCOMPARE(view.takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestSelfOrderPaymentView)
#include "tst_self_order_payment_view.moc"
