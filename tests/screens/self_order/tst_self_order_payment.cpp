// ctest-label: integration
// The kiosk's payment page against the sandbox: an order paid before opening, cash and card through
// staff, the transfer QR with the invoice question and form, the payment-status poll (paid only on
// "paid", stopped by back, ticks of a stopped poll), the tax-code lookup with its lock, the form's
// validity, failures, double presses, and the return to the tables after the page closed.
#include "l10n.h"
#include "self_order_kiosk.h"
#include "self_order_payment_screen_state.h"
#include "services/api/pos_api.h"
#include "services/api/self_order_api.h"
#include "support/json_metatype.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/sandbox_sign_in.h"
#include "ui/app_navigator.h"
#include "ui/app_shell.h"

#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

using PayStep = SelfOrderPaymentScreenState::Step;

int payCount(const char *method, const QString &path) { return int(sandbox::logged(method, path).size()); }

void payWait(QObject *state, const char *signal, std::function<void()> act)
{
    QSignalSpy done(state, signal);
    act();
    QVERIFY2(done.wait(10000), signal);
}

} // namespace

class TestSelfOrderPayment : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    std::unique_ptr<SelfOrderPaymentScreenState> m_pay;
    QString m_orderId;

    QString orderPath() const { return QStringLiteral("/api/orders/") + m_orderId; }

    // Two bowls of phở ordered by the guests at A2 (130 000đ).
    void guestOrder()
    {
        Json item = {{"menu_item_id", "m-pho-bo"}, {"qty", 2}, {"note", ""}, {"mods", Json::array()}};
        Json body = {{"table_id", "t-a2"}, {"channel", "dine_in"}, {"source", "customer_tablet"}, {"items", Json::array({item})}};
        const Json order = runTask(m_api->pos().createOrUpdateOrder(body));
        m_orderId = soText(order.value("id", Json()));
    }

    // The bank reports the transfer of the order's pending QR.
    void bankPays()
    {
        const auto reply = sandbox::request("POST", QStringLiteral("/__sandbox/payments/mark-paid"), {{"order_id", sstr(m_orderId)}});
        QCOMPARE(reply.status, 200);
    }

    // The kiosk as the menu opens the page: tables, language, phone, menu, payment.
    SelfOrderPaymentScreenState &open(bool start = true)
    {
        m_pay.reset();
        AppNavigator &nav = m_shell->navigator();
        nav.replaceAll(QStringLiteral("launcher"));
        for (const QString &key : {SelfOrderRoutes::kTableKey, SelfOrderRoutes::kWelcomeKey, SelfOrderRoutes::kPhoneKey,
                                   SelfOrderRoutes::kMenuKey, SelfOrderRoutes::kPayKey})
            nav.open(key);
        SoTableModel table;
        table.id = QStringLiteral("t-a2");
        table.name = QStringLiteral("Bàn A2");
        QVariantMap args = SelfOrderKiosk{sandbox::baseUrl(), QStringLiteral("sala"), m_scope->auth()->token().value_or(QString())}.args();
        args.insert(QStringLiteral("table"), SelfOrderRoutes::tableArgs(table));
        args.insert(QStringLiteral("lang"), QStringLiteral("vi"));
        args.insert(QStringLiteral("orderId"), m_orderId);
        args.insert(QStringLiteral("phone"), QStringLiteral("0903123456"));
        m_pay = std::make_unique<SelfOrderPaymentScreenState>(SelfOrderKiosk::fromArgs(args), args, *m_shell);
        if (start)
            payWait(m_pay.get(), SIGNAL(loadFinished()), [this] { m_pay->start(); });
        return *m_pay;
    }

    static void tick(SelfOrderPaymentScreenState &pay)
    {
        payWait(&pay, SIGNAL(pollFinished()), [&pay] { pay.pollTick(); });
    }

    // Transfer, paid, "yes": the form.
    SelfOrderPaymentScreenState &openForm()
    {
        auto &pay = open();
        payWait(&pay, SIGNAL(payFinished()), [&pay] { pay.payTransfer(); });
        bankPays();
        tick(pay);
        pay.wantInvoice();
        [&] { QCOMPARE(pay.step(), PayStep::InvoiceForm); }();
        return pay;
    }

    QStringList routes() const { return m_shell->navigator().routeNames(); }

private Q_SLOTS:
    void initTestCase() { useSandboxHome(); }

    void init()
    {
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
        m_pay.reset();
        signInAtSandbox(QStringLiteral("phucvu.minh"), QStringLiteral("2468"));
        m_api->setToken(m_scope->auth()->token().value_or(QString()));
        m_api->setBranchId(QStringLiteral("sala"));
        guestOrder();
        sandbox::clearRequests();
    }

    void cleanup() { m_pay.reset(); }

    // The thanks go back to the guests' start (the table's welcome page), never to a staff page.
    void anOrderPaidBeforeOpeningThanksAndGoesBackToTheGuestStart()
    {
        runTask(m_api->selfOrder().paymentQr(m_orderId));
        bankPays();
        auto &pay = open();
        QCOMPARE(pay.step(), PayStep::Thanks);
        QVERIFY(!pay.transferPaid()); // no invoice question, no "payment received" line
        QCOMPARE(pay.amountText(), QStringLiteral("đ130000"));
        QVERIFY(!pay.pollTimer().isActive());
        QVERIFY(pay.returnTimer().isActive());
        QCOMPARE(pay.returnTimer().interval(), 8000);
        QVERIFY(pay.returnTimer().isSingleShot());

        pay.returnToStart();
        QCOMPARE(routes().last(), QStringLiteral("/so-lang"));
        QCOMPARE(m_shell->navigator().depth(), 3);
    }

    // The bill paid at the counter while the page is open (the menu passes "payment:done" on): a
    // choice or a staff wait thanks the guests; a transfer goes on to the invoice question.
    void paidAtTheCounterWhileOpen_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<PayStep>("after");
        QTest::newRow("choosing") << "pick" << PayStep::Thanks;
        QTest::newRow("waiting for staff") << "cash" << PayStep::Thanks;
        QTest::newRow("showing the QR") << "qr" << PayStep::InvoiceAsk;
    }
    void paidAtTheCounterWhileOpen()
    {
        QFETCH(QString, before);
        QFETCH(PayStep, after);
        auto &pay = open();
        if (before == QLatin1String("cash"))
            payWait(&pay, SIGNAL(payFinished()), [&] { pay.payCash(); });
        if (before == QLatin1String("qr")) {
            payWait(&pay, SIGNAL(payFinished()), [&] { pay.payTransfer(); });
            bankPays();
        }
        if (after == PayStep::InvoiceAsk)
            payWait(&pay, SIGNAL(pollFinished()), [&] { pay.orderPaid(); });
        else
            pay.orderPaid();
        QCOMPARE(pay.step(), after);
        QCOMPARE(pay.returnTimer().isActive(), after == PayStep::Thanks);
        QVERIFY(!pay.pollTimer().isActive());
    }

    // A part of the bill was paid at the counter: the page shows what is due (and what was paid),
    // and the transfer QR asks for that and shows its own amount.
    void aPartPaidAtTheCounterShowsWhatIsDue()
    {
        runTask(m_api->selfOrder().paymentQr(m_orderId, qint64(50000)));
        QCOMPARE(sandbox::request("POST", QStringLiteral("/__sandbox/payments/mark-paid"),
                                  {{"order_id", sstr(m_orderId)}, {"amount", 50000}}).status, 200);
        auto &pay = open();
        QCOMPARE(pay.step(), PayStep::Pick);
        QCOMPARE(pay.amountText(), QStringLiteral("đ80000"));
        QCOMPARE(pay.paidText(), QStringLiteral("Đã thanh toán: đ50000 / đ130000"));
        sandbox::clearRequests();
        payWait(&pay, SIGNAL(payFinished()), [&] { pay.payTransfer(); });
        const auto sent = sandbox::logged("POST", orderPath() + QStringLiteral("/payment-qr"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sandbox::bodyOf(sent[0]), (Json{{"amount", 80000}}));
        QCOMPARE(pay.step(), PayStep::Qr);
        QCOMPARE(pay.qrAmountText(), QStringLiteral("đ80000"));
    }

    void aWholeBillShowsNoPaidPart()
    {
        auto &pay = open();
        QCOMPARE(pay.amountText(), QStringLiteral("đ130000"));
        QCOMPARE(pay.paidText(), QString());
        payWait(&pay, SIGNAL(payFinished()), [&] { pay.payTransfer(); });
        QCOMPARE(sandbox::bodyOf(sandbox::logged("POST", orderPath() + QStringLiteral("/payment-qr"))[0]), Json::object());
        QCOMPARE(pay.qrAmountText(), QStringLiteral("đ130000"));
    }

    void staffPayment_data()
    {
        QTest::addColumn<bool>("card");
        QTest::addColumn<QString>("reason");
        QTest::newRow("cash") << false << QStringLiteral("Thanh toán tiền mặt — Bàn A2");
        QTest::newRow("card") << true << QStringLiteral("Thanh toán quẹt thẻ — Bàn A2");
    }

    // Staff are called with the method and the table; the poll waits for "paid" exactly, then
    // thanks without the invoice question.
    void staffPayment()
    {
        QFETCH(bool, card);
        QFETCH(QString, reason);
        auto &pay = open();
        payWait(&pay, SIGNAL(payFinished()), [&] {
            card ? pay.payCard() : pay.payCash();
            card ? pay.payCard() : pay.payCash(); // a double press calls once
        });
        QCOMPARE(pay.step(), PayStep::StaffWait);
        QVERIFY(!pay.busy());
        const auto calls = sandbox::logged("POST", QStringLiteral("/api/calls"));
        QCOMPARE(calls.size(), 1);
        QCOMPARE(sandbox::bodyOf(calls[0]), (Json{{"table_id", "t-a2"}, {"reason", sstr(reason)}}));
        QVERIFY(pay.pollTimer().isActive());
        QCOMPARE(pay.pollTimer().interval(), 3000);

        // Not paid yet, or a status that only looks like it; a failed tick is silent.
        tick(pay);
        for (const char *status : {"Paid", "partially_paid", "paid "}) {
            sandbox::scriptReply("GET", orderPath(), {{"id", sstr(m_orderId)}, {"total", 130000}, {"status", status}});
            tick(pay);
            QCOMPARE(pay.step(), PayStep::StaffWait);
        }
        sandbox::scriptReply("GET", orderPath(), {{"error", "Máy chủ bận"}}, 0, 503);
        tick(pay);
        QCOMPARE(pay.step(), PayStep::StaffWait);
        QVERIFY(pay.errorText().isEmpty());
        QVERIFY(pay.pollTimer().isActive());

        sandbox::scriptReply("GET", orderPath(), {{"id", sstr(m_orderId)}, {"total", 130000}, {"status", "paid"}});
        tick(pay);
        QCOMPARE(pay.step(), PayStep::Thanks);
        QVERIFY(!pay.transferPaid());
        QVERIFY(!pay.pollTimer().isActive());
        QVERIFY(pay.returnTimer().isActive());
    }

    // The transfer: the QR as the server made it, the poll, the invoice question, the form and thanks.
    void transferQrInvoiceAndThanks()
    {
        auto &pay = open();
        payWait(&pay, SIGNAL(payFinished()), [&] {
            pay.payTransfer();
            pay.payTransfer();
        });
        QCOMPARE(payCount("POST", orderPath() + QStringLiteral("/payment-qr")), 1);
        QCOMPARE(pay.step(), PayStep::Qr);
        QVERIFY(pay.qrImageUrl().endsWith(QStringLiteral("/assets/qr/pi-1.png")));
        QCOMPARE(pay.qrBankText(), QStringLiteral("Vietcombank · *********4567\nCONG TY TNHH TILLORA FNB"));
        tick(pay);
        QCOMPARE(pay.step(), PayStep::Qr);
        QVERIFY(!pay.returnTimer().isActive());

        bankPays();
        tick(pay);
        QCOMPARE(pay.step(), PayStep::InvoiceAsk);
        QVERIFY(pay.transferPaid());
        QVERIFY(!pay.pollTimer().isActive());
        QVERIFY(!pay.returnTimer().isActive());
        pay.back(); // paid: there is no way back to the methods
        QCOMPARE(pay.step(), PayStep::InvoiceAsk);

        pay.wantInvoice();
        QCOMPARE(pay.step(), PayStep::InvoiceForm);
        QCOMPARE(pay.phone()->text(), QStringLiteral("0903123456"));
        pay.taxCode()->setText(QStringLiteral("0312345678"));
        payWait(&pay, SIGNAL(lookupFinished()), [&] { pay.lookupTaxCode(); });
        QVERIFY(pay.locked());
        QCOMPARE(pay.company()->text(), QStringLiteral("CÔNG TY TNHH THƯƠNG MẠI AN PHÁT"));
        QVERIFY(!pay.formValid()); // no e-mail yet
        pay.email()->setText(QStringLiteral(" ketoan@anphat.vn "));
        QVERIFY(pay.formValid());

        payWait(&pay, SIGNAL(invoiceFinished()), [&] {
            pay.submitInvoice();
            pay.submitInvoice();
            pay.declineInvoice(); // nor does a "no" slip in while the "yes" runs
        });
        const auto sent = sandbox::logged("POST", orderPath() + QStringLiteral("/customer-invoice"));
        QCOMPARE(sent.size(), 1);
        const Json expected = Json::parse(R"({"decision":"issue","customer":{"tax_code":"0312345678",
            "name":"CÔNG TY TNHH THƯƠNG MẠI AN PHÁT","company":"CÔNG TY TNHH THƯƠNG MẠI AN PHÁT",
            "address":"120 Nguyễn Thị Minh Khai, Phường Xuân Hòa, Thành phố Hồ Chí Minh",
            "email":"ketoan@anphat.vn","phone":"0903123456"}})");
        QCOMPARE(sandbox::bodyOf(sent[0]).dump(), expected.dump());
        QCOMPARE(pay.step(), PayStep::Thanks);
        QCOMPARE(pay.messageBar()->text(), QStringLiteral("Đã ghi nhận! Hóa đơn điện tử sẽ được gửi về email của bạn."));
        QVERIFY(pay.returnTimer().isActive());
    }

    void formValidity_data()
    {
        QTest::addColumn<QString>("taxCode");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("valid");
        const QString code = QStringLiteral("0312345678");
        const QString name = QStringLiteral("An Phát");
        const QString mail = QStringLiteral("a@b.vn");
        const QString phone = QStringLiteral("09031234");
        QTest::newRow("all given") << code << name << QStringLiteral("12 Lý Thường Kiệt") << mail << phone << true;
        QTest::newRow("empty address") << code << name << QString() << mail << phone << true;
        QTest::newRow("13-digit code") << QStringLiteral("0312345678001") << name << QString() << mail << phone << true;
        QTest::newRow("9-digit code") << QStringLiteral("031234567") << name << QString() << mail << phone << false;
        QTest::newRow("blank company") << code << QStringLiteral("   ") << QString() << mail << phone << false;
        QTest::newRow("e-mail without @") << code << name << QString() << QStringLiteral("a.b.vn") << phone << false;
        QTest::newRow("7-character phone") << code << name << QString() << mail << QStringLiteral("0903123") << false;
        QTest::newRow("phone padded to 8") << code << name << QString() << mail << QStringLiteral(" 0903123 ") << false;
    }

    void formValidity()
    {
        QFETCH(QString, taxCode);
        QFETCH(QString, company);
        QFETCH(QString, address);
        QFETCH(QString, email);
        QFETCH(QString, phone);
        QFETCH(bool, valid);
        auto &pay = openForm();
        pay.taxCode()->setText(taxCode);
        pay.company()->setText(company);
        pay.address()->setText(address);
        pay.email()->setText(email);
        pay.phone()->setText(phone);
        QCOMPARE(pay.formValid(), valid);
        if (!valid) {
            pay.submitInvoice();
            QVERIFY(!pay.busy());
            QCOMPARE(payCount("POST", orderPath() + QStringLiteral("/customer-invoice")), 0);
        }
    }

    // The tax-code field keeps digits only, at most 13, whatever is typed or pasted.
    void theTaxCodeKeepsThirteenDigits()
    {
        auto &pay = open(false);
        pay.taxCode()->setText(QStringLiteral("03-12 34abc5678901234"));
        QCOMPARE(pay.taxCode()->text(), QStringLiteral("0312345678901"));
    }

    void taxLookup_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("locked");
        QTest::newRow("name") << Json{{"name", " An Phát "}, {"company", "Khác"}, {"address", "12 Lý Thường Kiệt"}}
                              << QStringLiteral("An Phát") << QStringLiteral("12 Lý Thường Kiệt") << true;
        QTest::newRow("company only") << Json{{"company", "Biển Xanh"}} << QStringLiteral("Biển Xanh") << QString() << true;
        QTest::newRow("neither") << Json{{"address", "12 Lý Thường Kiệt"}} << QString() << QStringLiteral("12 Lý Thường Kiệt")
                                 << false;
    }

    // What the register gives; a reply without a name leaves both fields editable.
    void taxLookup()
    {
        QFETCH(Json, reply);
        QFETCH(QString, company);
        QFETCH(QString, address);
        QFETCH(bool, locked);
        auto &pay = openForm();
        pay.company()->setText(QStringLiteral("typed by the guest"));
        pay.taxCode()->setText(QStringLiteral("0312345678"));
        QCOMPARE(pay.company()->text(), QStringLiteral("typed by the guest")); // no lookup yet: kept
        sandbox::scriptReply("GET", QStringLiteral("/api/public/tax-lookup/0312345678"), reply);
        payWait(&pay, SIGNAL(lookupFinished()), [&] { pay.lookupTaxCode(); });
        QCOMPARE(pay.company()->text(), company);
        QCOMPARE(pay.address()->text(), address);
        QCOMPARE(pay.locked(), locked);
        QVERIFY(!pay.busy());

        // One more digit: what the register gave goes, the fields open again.
        pay.taxCode()->setText(QStringLiteral("03123456781"));
        QCOMPARE(pay.company()->text(), QString());
        QCOMPARE(pay.address()->text(), QString());
        QVERIFY(!pay.locked());
    }

    void taxLookupRefusals()
    {
        auto &pay = openForm();
        const QString path = QStringLiteral("/api/public/tax-lookup/0999999999");
        // Nothing to look up.
        pay.taxCode()->setText(QStringLiteral("   "));
        pay.lookupTaxCode();
        QVERIFY(!pay.busy());
        // Not in the register: the server's words, the form unchanged.
        pay.email()->setText(QStringLiteral("a@b.vn"));
        pay.taxCode()->setText(QStringLiteral("0999999999"));
        payWait(&pay, SIGNAL(lookupFinished()), [&] { pay.lookupTaxCode(); });
        QCOMPARE(pay.errorText(), QStringLiteral("Không tìm thấy doanh nghiệp có MST 0999999999"));
        QVERIFY(!pay.busy());
        QVERIFY(!pay.locked());
        QCOMPARE(pay.email()->text(), QStringLiteral("a@b.vn"));
        QCOMPARE(payCount("GET", path), 1);

        // A reply for a code the guest has since changed is not written over the new one.
        sandbox::scriptReply("GET", path, {{"name", "Công ty cũ"}, {"address", "Đâu đó"}}, 300);
        pay.lookupTaxCode();
        QVERIFY(pay.busy());
        pay.taxCode()->setText(QStringLiteral("09999999990"));
        QVERIFY(!pay.busy());
        QSignalSpy looked(&pay, SIGNAL(lookupFinished()));
        QVERIFY(looked.wait(5000));
        QCOMPARE(pay.company()->text(), QString());
        QVERIFY(!pay.locked());
    }

    void failures_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("action"); // 0 cash, 1 transfer, 2 card
        QTest::newRow("staff call") << QStringLiteral("POST") << QStringLiteral("/api/calls") << 0;
        QTest::newRow("payment QR") << QStringLiteral("POST") << QStringLiteral("@/payment-qr") << 1;
        QTest::newRow("card call") << QStringLiteral("POST") << QStringLiteral("/api/calls") << 2;
    }

    // A refused request leaves the guests on the methods with its reason and the cards enabled.
    void failures()
    {
        QFETCH(QString, method);
        QFETCH(QString, suffix);
        QFETCH(int, action);
        auto &pay = open();
        const QString path = suffix.startsWith(u'@') ? orderPath() + suffix.mid(1) : suffix;
        sandbox::scriptReply(method.toLatin1().constData(), path, {{"error", "Exception: Máy chủ đang bảo trì"}}, 0, 503);
        payWait(&pay, SIGNAL(payFinished()), [&] {
            if (action == 0)
                pay.payCash();
            else if (action == 1)
                pay.payTransfer();
            else
                pay.payCard();
        });
        QCOMPARE(pay.step(), PayStep::Pick);
        QCOMPARE(pay.errorText(), QStringLiteral("Máy chủ đang bảo trì"));
        QVERIFY(!pay.busy());
        QVERIFY(!pay.pollTimer().isActive());
        // The next QR request clears it.
        payWait(&pay, SIGNAL(payFinished()), [&] { pay.payTransfer(); });
        QCOMPARE(pay.step(), PayStep::Qr);
        QVERIFY(pay.errorText().isEmpty());
    }

    // An order that cannot be read: the amount stays 0, the reason shows, the methods still work.
    void aFailedLoadKeepsTheMethods()
    {
        sandbox::scriptReply("GET", orderPath(), {{"error", "Không tìm thấy hóa đơn"}}, 0, 404);
        auto &pay = open();
        QCOMPARE(pay.amountText(), QStringLiteral("đ0"));
        QCOMPARE(pay.errorText(), QStringLiteral("Không tìm thấy hóa đơn"));
        payWait(&pay, SIGNAL(payFinished()), [&] { pay.payCash(); });
        QCOMPARE(pay.step(), PayStep::StaffWait);
    }

    // Back from the QR stops the poll, also a tick on its way; a second transfer is a new QR.
    void backFromTheQrStopsThePoll()
    {
        auto &pay = open();
        payWait(&pay, SIGNAL(payFinished()), [&] { pay.payTransfer(); });
        const QString firstQr = pay.qrImageUrl();
        // A tick whose reply would say paid is still on its way when the guest goes back.
        sandbox::scriptReply("GET", orderPath(), {{"id", sstr(m_orderId)}, {"total", 130000}, {"status", "paid"}}, 300);
        pay.pollTick();
        pay.back();
        QCOMPARE(pay.step(), PayStep::Pick);
        QVERIFY(!pay.pollTimer().isActive());
        QSignalSpy polled(&pay, SIGNAL(pollFinished()));
        QVERIFY(polled.wait(5000));
        QCOMPARE(pay.step(), PayStep::Pick);
        pay.pollTick(); // a tick of the stopped timer asks nothing
        QCOMPARE(payCount("GET", orderPath()), 2);

        payWait(&pay, SIGNAL(payFinished()), [&] { pay.payTransfer(); });
        QCOMPARE(payCount("POST", orderPath() + QStringLiteral("/payment-qr")), 2);
        QVERIFY(pay.qrImageUrl() != firstQr);
        QVERIFY(pay.pollTimer().isActive());
        bankPays();
        tick(pay);
        QCOMPARE(pay.step(), PayStep::InvoiceAsk);

        // From the staff wait, too (the next guests' order); and from the methods the page itself closes.
        guestOrder();
        auto &again = open();
        payWait(&again, SIGNAL(payFinished()), [&] { again.payCash(); });
        again.back();
        QCOMPARE(again.step(), PayStep::Pick);
        QVERIFY(!again.pollTimer().isActive());
        again.back();
        QCOMPARE(routes().last(), QStringLiteral("/so-menu"));
    }

    // "No, thank you" from the question or the form: one decline, thanks even when it fails.
    void declining_data()
    {
        QTest::addColumn<bool>("fromForm");
        QTest::addColumn<int>("status");
        QTest::newRow("question") << false << 200;
        QTest::newRow("form, refused") << true << 500;
    }

    void declining()
    {
        QFETCH(bool, fromForm);
        QFETCH(int, status);
        auto &pay = fromForm ? openForm() : open();
        if (!fromForm) {
            payWait(&pay, SIGNAL(payFinished()), [&] { pay.payTransfer(); });
            bankPays();
            tick(pay);
        }
        const QString path = orderPath() + QStringLiteral("/customer-invoice");
        if (status != 200)
            sandbox::scriptReply("POST", path, {{"error", "Lỗi máy chủ"}}, 0, status);
        payWait(&pay, SIGNAL(invoiceFinished()), [&] {
            pay.declineInvoice();
            pay.declineInvoice();
        });
        const auto sent = sandbox::logged("POST", path);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sandbox::bodyOf(sent[0]), (Json{{"decision", "decline"}}));
        QCOMPARE(pay.step(), PayStep::Thanks);
        QVERIFY(pay.errorText().isEmpty());
        QVERIFY(pay.transferPaid());
        QVERIFY(pay.returnTimer().isActive());
    }

    // A refused submission keeps the form filled with the reason.
    void aRefusedSubmissionKeepsTheForm()
    {
        auto &pay = openForm();
        pay.taxCode()->setText(QStringLiteral("0312345678"));
        pay.company()->setText(QStringLiteral("An Phát"));
        pay.email()->setText(QStringLiteral("a@b.vn"));
        sandbox::scriptReply("POST", orderPath() + QStringLiteral("/customer-invoice"), {{"error", "Email nhận hóa đơn chưa đúng"}}, 0, 400);
        payWait(&pay, SIGNAL(invoiceFinished()), [&] { pay.submitInvoice(); });
        QCOMPARE(pay.step(), PayStep::InvoiceForm);
        QCOMPARE(pay.errorText(), QStringLiteral("Email nhận hóa đơn chưa đúng"));
        QCOMPARE(pay.company()->text(), QStringLiteral("An Phát"));
        QVERIFY(!pay.busy());
        QVERIFY(pay.formValid());
        QVERIFY(!pay.returnTimer().isActive());
    }

    // Closed before the return: the poll stops and the timer's end leaves the navigator alone.
    void afterCloseNothingMoves()
    {
        auto &pay = open();
        payWait(&pay, SIGNAL(payFinished()), [&] { pay.payCash(); });
        sandbox::scriptReply("GET", orderPath(), {{"id", sstr(m_orderId)}, {"total", 130000}, {"status", "paid"}});
        tick(pay);
        QVERIFY(pay.returnTimer().isActive());
        // Staff took the kiosk back to the tables, this page with it, and handed the device to
        // another table.
        AppNavigator &nav = m_shell->navigator();
        SelfOrderRoutes::backToTables(nav);
        nav.open(SelfOrderRoutes::kWelcomeKey);
        const QStringList before = routes();
        pay.close();
        pay.returnToStart();
        QCOMPARE(routes(), before);
        pay.payTransfer();
        pay.back();
        QCOMPARE(pay.step(), PayStep::Thanks);
        QVERIFY(!pay.busy());
    }
};

QTEST_MAIN(TestSelfOrderPayment)
#include "tst_self_order_payment.moc"
