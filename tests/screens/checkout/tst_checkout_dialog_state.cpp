// ctest-label: integration
// ctest-env: TZ=Asia/Ho_Chi_Minh
// The checkout dialog's state against the sandbox, signed in as a cashier with a shift open: what it
// opens with, the payment lines, the bodies it sends (read back from the sandbox's log), the one key of
// a dialog across retries, the outcomes of a failed submission, a dialog that cannot be left while its
// submission runs, and the bank-transfer QR with its draft order, stale replies, intent cancel, poll,
// manual-confirm offer (on a fake clock), real-time confirmation and manual confirmation.
#include "checkout_dialog_state.h"
#include "checkout_pending_keys.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/customer_display_controller.h"
#include "providers/pos_provider.h"
#include "providers/root_scope.h"
#include "services/api/pos_api.h"
#include "services/api/retail_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "services/local_store.h"
#include "services/socket_service.h"
#include "support/fake_debouncer_time.h"
#include "support/json_test_util.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/sandbox_dialog_session.h"
#include "support/scripted_dialog_host.h"
#include "ui/app_shell.h"
#include "utils/fmt.h"
#include "widgets/sales/manual_confirm_dialog_state.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace {

using testjson::js;
using testjson::keysOf;
using testjson::text;

// The store's methods as the sandbox configures them (ZaloPay switched off).
Json checkoutStateConfig()
{
    return js(R"({"payment":{"methods":[{"key":"cash","label":"Tiền mặt","kind":"cash","enabled":true},)"
              R"({"key":"bank","label":"Chuyển khoản","kind":"qr","enabled":true},)"
              R"({"key":"momo","label":"MoMo","kind":"wallet","enabled":true},)"
              R"({"key":"visa","label":"Thẻ Visa/Master","kind":"pos","enabled":true}],)"
              R"("bankName":"Vietcombank","bankAccount":"0071001234567"}})");
}

CartLine checkoutStateCartLine(const char *skuId, double price, qint64 qty)
{
    CartLine line;
    line.sku.id = QString::fromLatin1(skuId);
    line.sku.price = price;
    line.qty = qty;
    return line;
}

// What the dialog ended with: nothing yet, or its result (an invalid variant when it ended empty).
struct CheckoutOutcome
{
    bool ended = false;
    QVariant value;
};

} // namespace

class TestCheckoutDialogState : public QObject, protected SandboxDialogSession
{
    Q_OBJECT

    FakeDebouncerTime m_time;

    PosProvider &pos() { return *m_scope->pos(); }
    AuthProvider &session() { return *m_scope->auth(); }

    CheckoutServices services(SocketService *socket = nullptr)
    {
        CheckoutServices s;
        s.display = m_scope->customerDisplay();
        s.socket = socket;
        s.timers = m_time.timers();
        return s;
    }
    std::unique_ptr<CheckoutDialogState> makeState(CheckoutArgs args, SocketService *socket = nullptr)
    {
        if (args.operationsConfig.empty())
            args.operationsConfig = checkoutStateConfig();
        return std::make_unique<CheckoutDialogState>(*m_api, *m_shell, std::move(args), services(socket));
    }
    static std::shared_ptr<CheckoutOutcome> outcomeOf(CheckoutDialogState &state)
    {
        auto out = std::make_shared<CheckoutOutcome>();
        QObject::connect(&state, &DialogState::finished, [out](const QVariant &value) {
            out->ended = true;
            out->value = value;
        });
        return out;
    }
    // A takeaway order of table service with these SKU lines; its id and total.
    std::pair<QString, double> openOrder(const char *skuId = "sku-tui-vai", int qty = 1)
    {
        Json item = Json::object();
        item["sku_id"] = skuId;
        item["qty"] = qty;
        Json body = Json::object();
        body["channel"] = "takeaway";
        body["source"] = "cashier";
        body["items"] = Json::array({item});
        const Json order = runTask(m_api->pos().createOrUpdateOrder(body));
        runTask(m_api->pos().confirmOrderItems(text(order["id"])));
        const Json read = runTask(m_api->pos().getOrder(text(order["id"])));
        sandbox::clearRequests();
        return {text(order["id"]), read["total"].get<double>()};
    }
    CheckoutArgs tableArgs(const QString &orderId, double total)
    {
        CheckoutArgs args;
        args.title = QStringLiteral("Checkout");
        args.billLabel = QStringLiteral("HD 01");
        args.subtotal = total;
        args.total = total;
        args.orderId = orderId;
        args.itemCount = 1;
        return args;
    }
    CheckoutArgs retailArgs()
    {
        CheckoutArgs args;
        args.title = QStringLiteral("Checkout");
        args.billLabel = QStringLiteral("RT03");
        args.lines = {checkoutStateCartLine("sku-nuoc-suoi", 10000, 2), checkoutStateCartLine("sku-coca", 15000, 1)};
        args.subtotal = 35000;
        args.total = 35000;
        args.cartSlot = 3;
        return args;
    }
    QList<Json> logged(const char *method, const QString &path) { return sandbox::logged(method, path); }
    // One poll tick of the fake clock. A tick that finds the last read still on its way lets it be, so a
    // wait for what a poll reads ticks in its condition: QTRY_VERIFY(pollTick() && ...).
    bool pollTick()
    {
        m_time.advanceTo(m_time.now + 3000);
        return true;
    }
    QStringList toastTexts() const
    {
        QStringList out;
        for (const auto &t : m_toasts)
            out << t.first;
        return out;
    }

private Q_SLOTS:
    void init()
    {
        sandbox::reset();
        QVERIFY(openDialogSession());
        Json counts = Json::object();
        counts["500000"] = 2;
        runTask(pos().openShiftCounts(counts, 1000000, QStringLiteral("morning"), true));
        sandbox::clearRequests();
    }
    void cleanup()
    {
        CheckoutPendingKeys::clearAll();
        Launch::onFailure = nullptr;
        L10n::setLocale(QStringLiteral("vi"));
        closeDialogSession();
    }

    // ---- Opening

    // 20,000 chosen on a bill of 100,000 (before that discount): 20000 adjusted, 80,000 due, 80000 to
    // pay; a card method pre-fills its reference; a customer who always takes an invoice opens with it.
    void opensWithTheBillsAmounts()
    {
        CheckoutArgs args = retailArgs();
        args.total = 100000;
        args.manualDiscount = 20000;
        args.vatAmount = 8000;
        args.customerPerk = 5000;
        args.voucherDiscount = 10000;
        auto state = makeState(args);
        QCOMPARE(state->adjustmentText(), QStringLiteral("20000"));
        QCOMPARE(state->payableText(), QStringLiteral("80.000đ"));
        QCOMPARE(state->amountText(), QStringLiteral("80000"));
        QCOMPARE(state->methodKey(), QStringLiteral("cash"));
        QCOMPARE(state->referenceText(), QString());
        QCOMPARE(state->headerTitle(), QStringLiteral("Checkout RT03"));
        QCOMPARE(state->itemCountText(), QStringLiteral("2 dòng hàng"));
        QCOMPARE(state->confirmText(), QStringLiteral("Xác nhận 80.000đ"));
        QCOMPARE(state->customerText(), QStringLiteral("Bán cho người tiêu dùng"));
        QStringList rows;
        for (const QVariant &r : state->summaryRows() + state->totalsRows())
            rows << r.toMap().value(QStringLiteral("label")).toString() + QLatin1Char('=')
                        + r.toMap().value(QStringLiteral("value")).toString();
        QCOMPARE(rows, (QStringList{QStringLiteral("Tạm tính=35.000đ"), QStringLiteral("Voucher toàn bill=-10.000đ"),
                                    QStringLiteral("Ưu đãi khách hàng=-5.000đ"),
                                    QStringLiteral("Điều chỉnh hóa đơn=-20.000đ"),
                                    QStringLiteral("Trong đó VAT=6.400đ")}));

        // Without lines the amount follows the adjustment.
        state->setAdjustmentText(QStringLiteral("999999"));
        QCOMPARE(state->payableText(), QStringLiteral("0đ"));
        QCOMPARE(state->amountText(), QStringLiteral("0"));
        state->setAdjustmentText(QStringLiteral("20000"));

        state->selectMethod(QStringLiteral("visa"));
        QCOMPARE(state->referenceText(), QStringLiteral("POS-RT03"));
        QVERIFY(!state->isQr());

        CheckoutArgs invoiced = retailArgs();
        invoiced.customer = RetailCustomer::fromJson(js(
            R"({"id":"c-cong-ty-an-phat","name":"Nguyễn Văn Phát","phone":"0283822333","email":"ketoan@anphat.example.com",)"
            R"("tax_code":"0312345678","company":"Công ty TNHH Thương mại An Phát","address":"120 Nguyễn Thị Minh Khai",)"
            R"("address_detail":"120 Nguyễn Thị Minh Khai","address_ward":"Phường Võ Thị Sáu",)"
            R"("address_province":"TP. Hồ Chí Minh","ward_code":"27139","province_code":"79","auto_invoice":true})"));
        auto withInvoice = makeState(invoiced);
        QVERIFY(withInvoice->invoiceRequested());
        QCOMPARE(withInvoice->customerText(), QStringLiteral("Nguyễn Văn Phát"));
        QCOMPARE(withInvoice->taxCode()->text(), QStringLiteral("0312345678"));
        QCOMPARE(withInvoice->company()->text(), QStringLiteral("Công ty TNHH Thương mại An Phát"));
        QCOMPARE(withInvoice->buyerName()->text(), QStringLiteral("Nguyễn Văn Phát"));
        QCOMPARE(withInvoice->ward()->text(), QStringLiteral("Phường Võ Thị Sáu"));
        QCOMPARE(withInvoice->wardCode()->text(), QStringLiteral("27139"));
        QCOMPARE(withInvoice->email()->text(), QStringLiteral("ketoan@anphat.example.com"));
        QVERIFY(logged("POST", QStringLiteral("/api/retail/draft")).isEmpty()); // opening requests nothing
    }

    // Lines: "Thêm dòng" takes the typed amount, "Đủ tiền" the rest; a line of 0 is refused; the cash
    // line covering the bill turns into one bank line of exactly the amount due.
    void paymentLines()
    {
        CheckoutArgs args = retailArgs();
        args.total = 100000;
        args.orderId = QStringLiteral("no-such-order"); // a QR for it fails: nothing else is asked
        auto state = makeState(args);
        state->setAmountText(QStringLiteral("30000"));
        state->setReferenceText(QStringLiteral("  quầy 1 "));
        state->addLine();
        QCOMPARE(state->amountText(), QStringLiteral("70000"));
        QCOMPARE(state->referenceText(), QString());
        QVERIFY(state->hasRemain());
        state->fillRemaining();
        QCOMPARE(state->amountText(), QStringLiteral("0"));
        QVERIFY(!state->hasRemain());
        QCOMPARE(state->lines()->count(), 2);
        QCOMPARE(state->lines()->data(state->lines()->index(0), PaymentLineListModel::TitleRole).toString(),
                 QStringLiteral("Tiền mặt · quầy 1"));
        state->fillRemaining(); // nothing left
        QCOMPARE(toastTexts(), QStringList{QStringLiteral("Nhập số tiền > 0")});
        QCOMPARE(state->lines()->count(), 2);
        state->removeLine(0);
        QCOMPARE(state->paidText(), QStringLiteral("70.000đ"));
        QCOMPARE(state->remainText(), QStringLiteral("30.000đ"));
        QCOMPARE(state->amountText(), QStringLiteral("0")); // a removal leaves the amount

        state->removeLine(0);
        state->setAmountText(QStringLiteral("150000"));
        state->addLine();
        QCOMPARE(state->changeText(), QStringLiteral("50.000đ"));
        state->selectMethod(QStringLiteral("bank"));
        QCOMPARE(state->paymentLines().size(), 1);
        QCOMPARE(state->paymentLines()[0].method, QStringLiteral("bank"));
        QCOMPARE(state->paymentLines()[0].amount, 100000.0);
        QCOMPARE(state->changeText(), QStringLiteral("0đ"));
    }

    // In English the store's Vietnamese method names give way to the app's for the codes it knows,
    // on the chips and the lines alike; the line still carries the store's code.
    void methodNamesInEnglish()
    {
        L10n::setLocale(QStringLiteral("en"));
        CheckoutArgs args = retailArgs();
        args.orderId = QStringLiteral("no-such-order");
        args.operationsConfig = Json::parse(R"({"payment":{"methods":[{"key":"cash","label":"Tiền mặt"},)"
                                            R"({"key":"diem","label":"Điểm thưởng"}]}})");
        auto state = makeState(args);
        QStringList chips;
        for (const QVariant &m : state->methods())
            chips << m.toMap().value(QStringLiteral("label")).toString();
        QCOMPARE(chips, (QStringList{QStringLiteral("Cash"), QStringLiteral("Điểm thưởng")}));
        state->setAmountText(QStringLiteral("10000"));
        state->addLine();
        state->selectMethod(QStringLiteral("diem"));
        state->fillRemaining();
        const auto title = [&state](int row) {
            return state->lines()->data(state->lines()->index(row), PaymentLineListModel::TitleRole).toString();
        };
        QCOMPARE(title(0), QStringLiteral("Cash"));
        QCOMPARE(title(1), QStringLiteral("Điểm thưởng"));
        QCOMPARE(state->paymentLines()[0].method, QStringLiteral("cash"));
    }

    // ---- Submission

    // No line and nothing typed: one line of the current method for the whole amount due; the pay
    // body's keys in order; the reply is the result and the receipt's print is forced.
    void payATableOrder()
    {
        const auto [orderId, total] = openOrder("sku-tui-vai", 2);
        auto state = makeState(tableArgs(orderId, total));
        const auto outcome = outcomeOf(*state);
        state->setAmountText(QString());
        state->setNoteText(QStringLiteral("  Ít đá  "));
        state->confirm();
        QVERIFY(state->busy());
        QTRY_VERIFY(outcome->ended);
        const QVariantMap result = outcome->value.toMap();
        QCOMPARE(result.value(QStringLiteral("fully_settled")).toBool(), true);
        QCOMPARE(result.value(QStringLiteral("id")).toString(), orderId);

        const QList<Json> pays = logged("POST", QStringLiteral("/api/orders/") + orderId + QStringLiteral("/pay"));
        QCOMPARE(pays.size(), 1);
        const Json body = sandbox::bodyOf(pays[0]);
        QCOMPARE(keysOf(body), (QStringList{"lines", "voucher_id", "selected_combos", "manual_discount", "customer",
                                            "invoice_customer", "note", "idempotency_key"}));
        QCOMPARE(text(body["lines"]),
                 QStringLiteral(R"([{"method":"cash","amount":%1,"reference":""}])").arg(qint64(total)));
        QCOMPARE(text(body["note"]), QStringLiteral("Ít đá"));
        QCOMPARE(text(body["idempotency_key"]), state->requestKey());
        QVERIFY(state->requestKey().startsWith(QStringLiteral("retail_")));
        // The forced print looks the bill's receipt job up.
        QTRY_VERIFY_WITH_TIMEOUT(!logged("GET", QStringLiteral("/api/print/jobs")).isEmpty(), 5000);
    }

    // The retail checkout body: its keys in order, and the optional ones only when given.
    void retailCheckoutBody_data()
    {
        QTest::addColumn<bool>("optional");
        QTest::addColumn<QStringList>("tail"); // keys after "selected_combos"
        QTest::newRow("none given") << false << QStringList{};
        QTest::newRow("all given") << true
                                   << QStringList{"order_id", "device_id", "cart_slot", "cart_version", "security_pin"};
    }
    void retailCheckoutBody()
    {
        QFETCH(bool, optional);
        QFETCH(QStringList, tail);
        CheckoutArgs args = retailArgs();
        args.cartSlot.reset();
        args.lines[0].priceOverride = 9000.4;
        args.lines[0].note = QStringLiteral("lạnh");
        // The second line is part of a combo: it says so, as the preview did.
        args.lines[1].comboId = QStringLiteral("combo-1#1");
        args.lines[1].comboPer = 1;
        args.selectedCombos = {QStringLiteral("combo-1")};
        if (optional) {
            args.mdOrderId = QStringLiteral("md-7");
            args.mdDeviceId = QStringLiteral("dev-2");
            args.cartSlot = 3;
            args.cartVersion = 12;
            args.securityPin = QStringLiteral("8642");
        } else {
            args.mdOrderId = QString(); // empty texts count as not given
            args.securityPin = QString();
        }
        // Scripted reply: the retail route would price the combo it does not know.
        sandbox::scriptReply("POST", QStringLiteral("/api/retail/checkout"), js(R"({"id":"o-9","fully_settled":true})"));
        auto state = makeState(args);
        const auto outcome = outcomeOf(*state);
        state->confirm();
        QTRY_VERIFY(outcome->ended);
        const QList<Json> sent = logged("POST", QStringLiteral("/api/retail/checkout"));
        QCOMPARE(sent.size(), 1);
        const Json body = sandbox::bodyOf(sent[0]);
        QCOMPARE(keysOf(body), QStringList({"items", "voucher_id", "payments", "customer", "customer_id",
                                            "invoice_customer", "manual_discount", "note", "client_request_id",
                                            "selected_combos"})
                                   + tail);
        QCOMPARE(text(body["items"]),
                 QStringLiteral(R"([{"sku_id":"sku-nuoc-suoi","qty":2,"lot_id":null,"voucher_id":null,)"
                                R"("price_override":9000,"note":"lạnh"},{"sku_id":"sku-coca","qty":1,"lot_id":null,)"
                                R"("voucher_id":null,"combo_id":"combo-1#1","combo_per":1}])"));
        QCOMPARE(text(body["selected_combos"]), QStringLiteral(R"(["combo-1"])"));
        if (optional)
            QCOMPARE(text(body["security_pin"]), QStringLiteral("8642"));
    }

    // A bill adjusted down to 0 sends no payment line.
    void nothingDueSendsNoPayments()
    {
        CheckoutArgs args = retailArgs();
        auto state = makeState(args);
        const auto outcome = outcomeOf(*state);
        state->setAdjustmentText(QStringLiteral("35000"));
        state->confirm();
        QTRY_VERIFY(outcome->ended);
        QVERIFY(outcome->value.isValid());
        const Json body = sandbox::bodyOf(logged("POST", QStringLiteral("/api/retail/checkout")).first());
        QCOMPARE(text(body["payments"]), QStringLiteral("[]"));
        QCOMPARE(text(body["manual_discount"]), QStringLiteral("35000"));
    }

    // The invoice inputs must name someone; a refusal sends nothing and keeps the line added for it.
    void invoiceChecks_data()
    {
        QTest::addColumn<QString>("taxCode");
        QTest::addColumn<QString>("buyer");
        QTest::addColumn<QString>("error"); // "" when accepted
        QTest::newRow("nothing typed") << "" << "  " << "Nhập thông tin xuất hóa đơn";
        QTest::newRow("tax code only") << "0312345678" << "" << "Nhập tên khách hoặc tên công ty xuất hóa đơn";
        QTest::newRow("buyer name only") << "" << " Chị Hoa " << "";
    }
    void invoiceChecks()
    {
        QFETCH(QString, taxCode);
        QFETCH(QString, buyer);
        QFETCH(QString, error);
        auto state = makeState(retailArgs());
        const auto outcome = outcomeOf(*state);
        state->setInvoiceRequested(true);
        QCOMPARE(state->customerText(), QStringLiteral("Khách yêu cầu xuất hóa đơn"));
        state->taxCode()->setText(taxCode);
        state->buyerName()->setText(buyer);
        state->confirm();
        if (!error.isEmpty()) {
            QTRY_COMPARE(toastTexts(), QStringList{error});
            QVERIFY(!state->busy());
            QCOMPARE(state->paymentLines().size(), 1);
            QVERIFY(logged("POST", QStringLiteral("/api/retail/checkout")).isEmpty());
            return;
        }
        QTRY_VERIFY(outcome->ended);
        const Json body = sandbox::bodyOf(logged("POST", QStringLiteral("/api/retail/checkout")).first());
        QCOMPARE(text(body["invoice_customer"]),
                 QStringLiteral(R"({"invoice_request":true,"tax_code":"","company":"","name":"Chị Hoa","address":"",)"
                                R"("address_detail":"","address_ward":"","address_province":"","ward_code":"",)"
                                R"("province_code":"","email":"","phone":""})"));
    }

    // A refused payment keeps everything; the retry carries the same key and succeeds.
    void retryKeepsTheKey()
    {
        const auto [orderId, total] = openOrder();
        const QString payPath = QStringLiteral("/api/orders/") + orderId + QStringLiteral("/pay");
        sandbox::scriptReply("POST", payPath, js(R"({"error":"Máy chủ bận"})"), 0, 500);
        auto state = makeState(tableArgs(orderId, total));
        const auto outcome = outcomeOf(*state);
        state->confirm();
        QTRY_VERIFY(!toastTexts().isEmpty());
        QTRY_VERIFY(!state->busy());
        QVERIFY(!outcome->ended);
        QCOMPARE(state->paymentLines().size(), 1);
        QVERIFY(toastTexts().first().contains(QStringLiteral("Máy chủ bận")));
        QCOMPARE(logged("GET", QStringLiteral("/api/orders/") + orderId).size(), 1); // read again first

        state->confirm();
        QTRY_VERIFY(outcome->ended);
        const QList<Json> pays = logged("POST", payPath);
        QCOMPARE(pays.size(), 2);
        QCOMPARE(text(sandbox::bodyOf(pays[0])["idempotency_key"]), text(sandbox::bodyOf(pays[1])["idempotency_key"]));
        QCOMPARE(sandbox::bodyOf(pays[1])["lines"].size(), std::size_t(1));
    }

    // A replayed or partial payment still closes with the reply (the print is not forced: see the rules).
    void replayAndPartialClose_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::newRow("replay") << R"({"id":"o-1","fully_settled":true,"idempotent_replay":true})";
        QTest::newRow("partial") << R"({"order_id":"o-1","fully_settled":false,"remaining_due":5000})";
    }
    void replayAndPartialClose()
    {
        QFETCH(QString, reply);
        const auto [orderId, total] = openOrder();
        sandbox::scriptReply("POST", QStringLiteral("/api/orders/") + orderId + QStringLiteral("/pay"),
                             js(reply.toUtf8().constData()));
        auto state = makeState(tableArgs(orderId, total));
        const auto outcome = outcomeOf(*state);
        state->confirm();
        QTRY_VERIFY(outcome->ended);
        QCOMPARE(outcome->value.toMap(), toVariant(js(reply.toUtf8().constData())).toMap());
    }

    // The reply is lost (the connection drops): the order read again decides. Paid meanwhile: the dialog
    // closes with the order. Still open: the transfer's state in the message, everything kept.
    void lostReplyReadsTheOrderAgain()
    {
        const auto [orderId, total] = openOrder();
        const QString payPath = QStringLiteral("/api/orders/") + orderId + QStringLiteral("/pay");
        Json other = Json::object();
        other["lines"] = js(QStringLiteral(R"([{"method":"cash","amount":%1,"reference":""}])")
                                .arg(qint64(total))
                                .toUtf8()
                                .constData());
        other["idempotency_key"] = "retail_other_device";
        runTask(m_api->pos().payOrder(orderId, other));
        sandbox::script(js(QStringLiteral(R"({"method":"POST","path":"%1","drop":true})").arg(payPath).toUtf8().constData()));
        auto state = makeState(tableArgs(orderId, total));
        const auto outcome = outcomeOf(*state);
        state->confirm();
        QTRY_VERIFY_WITH_TIMEOUT(outcome->ended, 10000);
        QCOMPARE(outcome->value.toMap().value(QStringLiteral("status")).toString(), QStringLiteral("paid"));
        QCOMPARE(toastTexts().last(), QStringLiteral("Hoá đơn đã được thanh toán (chuyển khoản tự động hoặc thiết bị khác)."));
    }
    void lostReplyOfAnOpenOrder()
    {
        const auto [orderId, total] = openOrder();
        auto state = makeState(tableArgs(orderId, total));
        const auto outcome = outcomeOf(*state);
        state->selectMethod(QStringLiteral("bank"));
        QTRY_VERIFY(state->paymentIntentId().has_value());
        state->confirmTransfer();
        QCOMPARE(state->paymentLines().size(), 1);
        const QString payPath = QStringLiteral("/api/orders/") + orderId + QStringLiteral("/pay");
        sandbox::script(js(QStringLiteral(R"({"method":"POST","path":"%1","drop":true})").arg(payPath).toUtf8().constData()));
        state->confirm();
        QTRY_VERIFY_WITH_TIMEOUT(!state->busy() && !toastTexts().isEmpty(), 10000);
        QCOMPARE(toastTexts().last(),
                 QStringLiteral("Chưa xác định kết quả thanh toán (PENDING). Giỏ hàng được giữ nguyên; vui lòng kiểm tra lại, "
                                "không thu tiền lần nữa."));
        QVERIFY(toastTexts().size() == 1 && m_toasts.last().second);
        QVERIFY(!outcome->ended);
        QCOMPARE(state->paymentLines().size(), 1);
        QCOMPARE(logged("GET", QStringLiteral("/api/orders/") + orderId + QStringLiteral("/payment-intent")).size(), 1);
    }

    // A retail sale whose reply is lost: it may have been recorded, so the cashier is told to confirm
    // again here (same key), not to start over.
    void lostRetailReplyAsksForARetryHere()
    {
        sandbox::script(js(R"({"method":"POST","path":"/api/retail/checkout","drop":true})"));
        auto state = makeState(retailArgs());
        const auto outcome = outcomeOf(*state);
        state->confirm();
        QTRY_VERIFY_WITH_TIMEOUT(!state->busy() && !toastTexts().isEmpty(), 10000);
        QVERIFY(toastTexts().last().startsWith(QStringLiteral("Chưa xác định kết quả thanh toán (")));
        QVERIFY(logged("GET", QStringLiteral("/api/orders/")).isEmpty());
        state->confirm();
        QTRY_VERIFY(outcome->ended);
        const QList<Json> sent = logged("POST", QStringLiteral("/api/retail/checkout"));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(text(sandbox::bodyOf(sent[1])["client_request_id"]), state->requestKey());
    }

    // While the submission runs the dialog cannot be left and a second press sends nothing; the late
    // reply reaches the caller.
    void cannotLeaveWhileTheSubmissionRuns()
    {
        const auto [orderId, total] = openOrder();
        const QString payPath = QStringLiteral("/api/orders/") + orderId + QStringLiteral("/pay");
        sandbox::delayRoute("POST", payPath, 600);
        auto state = makeState(tableArgs(orderId, total));
        const auto outcome = outcomeOf(*state);
        state->confirm();
        QVERIFY(state->busy());
        state->leave();
        state->confirm();
        QVERIFY(!outcome->ended);
        QVERIFY(!state->done());
        QTRY_VERIFY_WITH_TIMEOUT(outcome->ended, 5000);
        QCOMPARE(outcome->value.toMap().value(QStringLiteral("id")).toString(), orderId);
        QCOMPARE(logged("POST", payPath).size(), 1);
        QVERIFY(!state->busy());

        // Without a submission, leaving ends it with nothing.
        auto idle = makeState(tableArgs(orderId, total));
        const auto left = outcomeOf(*idle);
        idle->leave();
        QVERIFY(left->ended);
        QVERIFY(!left->value.isValid());
    }

    // While the payment is on its way only its reply counts: the real-time event and the poll that see
    // the order paid (by that very payment) are left aside, and the lines and methods stay as sent.
    void whileSubmittingOnlyTheReplyCounts()
    {
        const auto [orderId, total] = openOrder();
        SocketService socket;
        socket.connect(sandbox::baseUrl(), QStringLiteral("sala"), session().token().value_or(QString()));
        QTRY_VERIFY_WITH_TIMEOUT(socket.connected(), 5000);
        auto state = makeState(tableArgs(orderId, total), &socket);
        const auto outcome = outcomeOf(*state);
        state->selectMethod(QStringLiteral("bank"));
        QTRY_VERIFY(state->paymentIntentId().has_value());
        QTRY_VERIFY(state->polling());
        const QString orderPath = QStringLiteral("/api/orders/") + orderId;
        QTRY_COMPARE(logged("GET", orderPath).size(), 1);
        state->addLine();

        sandbox::delayRoute("POST", orderPath + QStringLiteral("/pay"), 800);
        state->confirm();
        QVERIFY(state->busy());
        state->selectMethod(QStringLiteral("cash"));
        state->removeLine(0);
        QCOMPARE(state->methodKey(), QStringLiteral("bank"));
        QCOMPARE(state->paymentLines().size(), 1);
        Json done = Json::object();
        done["event"] = "payment:done";
        done["branch"] = "sala";
        done["payload"] = Json::object();
        done["payload"]["order_id"] = sstr(orderId);
        sandbox::emitEvent(done);
        m_time.advanceTo(m_time.now + 3000);
        QTRY_VERIFY_WITH_TIMEOUT(outcome->ended, 5000);
        QVERIFY(outcome->value.toMap().contains(QStringLiteral("payment_id")));
        QCOMPARE(logged("GET", orderPath).size(), 1); // no poll read while paying
        QVERIFY(logged("POST", orderPath + QStringLiteral("/payment-intent/cancel")).isEmpty());
    }

    // Each tender button tapped twice records one tender; with the bill covered a button adds nothing;
    // the main button tapped twice pays once. The server then holds exactly the bill's total.
    void doubleTapsRecordOnce_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Thêm dòng") << "addLine";
        QTest::newRow("Đủ tiền") << "fillRemaining";
        QTest::newRow("Xác nhận đã chuyển khoản") << "confirmTransfer";
        QTest::newRow("Khách đã chuyển? Xác nhận thủ công") << "manualConfirm";
        QTest::newRow("Kiểm tra payOS") << "checkPayos";
        QTest::newRow("Xác nhận") << "confirm";
    }
    void doubleTapsRecordOnce()
    {
        QFETCH(QString, button);
        const auto [orderId, total] = openOrder("sku-tui-vai", 2);
        CheckoutArgs args = tableArgs(orderId, total);
        args.operationsConfig = js(R"({"payment":{"methods":[{"key":"cash","kind":"cash"},{"key":"bank","kind":"qr"},)"
                                   R"({"key":"payos","label":"payOS","kind":"qr"}]}})");
        auto state = makeState(args);
        const auto outcome = outcomeOf(*state);
        if (button == u"confirmTransfer" || button == u"manualConfirm" || button == u"checkPayos") {
            state->selectMethod(button == u"checkPayos" ? QStringLiteral("payos") : QStringLiteral("bank"));
            QTRY_VERIFY(state->paymentIntentId().has_value());
            // The payOS check asks by the order code of the QR shown. The QR's first poll must have read
            // the order before the bank pays it, or that poll (rightly) ends the dialog as paid by the bank.
            if (button == u"checkPayos") {
                QTRY_VERIFY(state->payosOffered());
                QTRY_COMPARE(logged("GET", QStringLiteral("/api/orders/") + orderId).size(), 1);
            }
        }
        if (button == u"checkPayos") {
            Json paid = Json::object();
            paid["order_id"] = sstr(orderId);
            QCOMPARE(sandbox::request("POST", QStringLiteral("/__sandbox/payments/mark-paid"), paid).status, 200);
        }
        if (button == u"manualConfirm") {
            ManualConfirmResult confirmed;
            confirmed.paymentReference = QStringLiteral("CK quầy");
            confirmed.confirmReason = QStringLiteral("Khách ghi sai nội dung");
            confirmed.confirmPin = QStringLiteral("1357");
            m_dialogs->answer(ManualConfirmDialogState::kKey, QVariant::fromValue(confirmed));
            m_dialogs->answer(ManualConfirmDialogState::kKey, QVariant::fromValue(confirmed));
        }
        const QByteArray slot = button.toLatin1();
        QVERIFY(QMetaObject::invokeMethod(state.get(), slot.constData()));
        QVERIFY(QMetaObject::invokeMethod(state.get(), slot.constData()));
        if (button == u"checkPayos") {
            QTRY_COMPARE(state->paymentLines().size(), 1);
            QTRY_VERIFY(!state->confirmingTransfer());
            QCOMPARE(state->paymentLines().size(), 1);
            return; // the bank paid the bill itself: nothing more to send
        }
        if (button != u"confirm") {
            QTRY_COMPARE(state->paymentLines().size(), 1);
            QTRY_VERIFY(!state->confirmingTransfer());
            QVERIFY(QMetaObject::invokeMethod(state.get(), slot.constData())); // nothing left: nothing added
            QTRY_VERIFY(!state->confirmingTransfer());
            QCOMPARE(state->paymentLines().size(), 1);
            QCOMPARE(state->changeText(), QStringLiteral("0đ"));
            state->confirm();
        }
        QTRY_VERIFY_WITH_TIMEOUT(outcome->ended, 5000);
        const QList<Json> pays = logged("POST", QStringLiteral("/api/orders/") + orderId + QStringLiteral("/pay"));
        QCOMPARE(pays.size(), 1);
        QCOMPARE(sandbox::bodyOf(pays[0])["lines"].size(), std::size_t(1));
        const QVariantMap result = outcome->value.toMap();
        QCOMPARE(result.value(QStringLiteral("fully_settled")).toBool(), true);
        QCOMPARE(result.value(QStringLiteral("paid_total")).toDouble(), total);
        QCOMPARE(result.value(QStringLiteral("change")).toDouble(), 0.0);
    }

    // A transfer confirmed in the QR panel or by hand stays a transfer when a chip is tapped after it;
    // a cash line still follows the chip.
    void chipTapKeepsAConfirmedTransfer_data()
    {
        QTest::addColumn<QString>("confirmation");
        QTest::newRow("Xác nhận đã chuyển khoản") << "panel";
        QTest::newRow("manual confirmation") << "manual";
    }
    void chipTapKeepsAConfirmedTransfer()
    {
        QFETCH(QString, confirmation);
        const auto [orderId, total] = openOrder();
        auto state = makeState(tableArgs(orderId, total));
        state->selectMethod(QStringLiteral("bank"));
        QTRY_VERIFY(state->paymentIntentId().has_value());
        if (confirmation == u"panel") {
            state->confirmTransfer();
        } else {
            ManualConfirmResult confirmed;
            confirmed.transactionId = QStringLiteral("tx-9");
            confirmed.paymentReference = QStringLiteral("bank_tx:vcb:tx-9");
            confirmed.confirmReason = QStringLiteral("Khách ghi sai nội dung");
            confirmed.confirmPin = QStringLiteral("1357");
            m_dialogs->answer(ManualConfirmDialogState::kKey, QVariant::fromValue(confirmed));
            state->manualConfirm();
        }
        QTRY_COMPARE(state->paymentLines().size(), 1);
        const PaymentLine before = state->paymentLines().first();
        state->selectMethod(QStringLiteral("cash"));
        QCOMPARE(state->paymentLines().size(), 1);
        QCOMPARE(state->paymentLines()[0].method, QStringLiteral("bank"));
        QCOMPARE(state->paymentLines()[0].reference, before.reference);
        QCOMPARE(state->paymentLines()[0].bankTxId, before.bankTxId);
        QCOMPARE(state->paymentLines()[0].reason, before.reason);

        state->removeLine(0);
        state->addLine();
        state->selectMethod(QStringLiteral("visa"));
        QCOMPARE(state->paymentLines()[0].method, QStringLiteral("visa"));
    }

    // A bill with a manual discount, priced by the server's preview as table service does, is paid
    // end to end: one payment of exactly the bill's due, no change.
    void billWithAManualDiscountPaid()
    {
        const auto [orderId, total] = openOrder("sku-tui-vai", 2);
        const Json preview = runTask(m_api->pos().orderDiscountPreview(orderId, std::nullopt, Json::object(), {},
                                                                       std::nullopt, 10000.0));
        const double manual = preview["breakdown"]["manual"].get<double>();
        const double due = preview["total"].get<double>();
        QCOMPARE(manual, 10000.0);
        QCOMPARE(due, total - 10000);
        CheckoutArgs args = tableArgs(orderId, CheckoutArgs::totalBeforeManualDiscount(due, manual));
        args.manualDiscount = manual;
        auto state = makeState(args);
        const auto outcome = outcomeOf(*state);
        QCOMPARE(state->payableText(), Fmt::money(due));
        state->confirm();
        QTRY_VERIFY(outcome->ended);
        const QVariantMap result = outcome->value.toMap();
        QCOMPARE(result.value(QStringLiteral("fully_settled")).toBool(), true);
        QCOMPARE(result.value(QStringLiteral("total")).toDouble(), due);
        QCOMPARE(result.value(QStringLiteral("paid_total")).toDouble(), due);
        QCOMPARE(result.value(QStringLiteral("change")).toDouble(), 0.0);
        const Json body = sandbox::bodyOf(logged("POST", QStringLiteral("/api/orders/") + orderId + QStringLiteral("/pay")).first());
        QCOMPARE(body["manual_discount"].get<double>(), manual);
        QCOMPARE(body["lines"][0]["amount"].get<double>(), due);
    }

    // A part payment whose reply is lost. The dialog reads the bill back: holding exactly that part, the
    // payment was recorded and the dialog ends as a part payment, its key done with. Closed before
    // that read, the bill keeps the key: a checkout of the same bill opened from the same view repeats
    // it for the same payment (answered with the first result, nothing recorded twice); another
    // amount first repeats the payment in doubt under its key and ends with it, so the new amount is
    // never charged on top unseen; a checkout that read the part on the bill starts with a key of its
    // own.
    void aLostPartPaymentAndItsKey_data()
    {
        QTest::addColumn<bool>("closedAtOnce");
        QTest::addColumn<int>("secondAmount"); // 0: no second payment from the stale view
        QTest::addColumn<double>("paidAtTheEnd");
        QTest::newRow("the dialog reads the part back") << false << 0 << 50000.0;
        QTest::newRow("closed at once, the same part again") << true << 50000 << 50000.0;
        QTest::newRow("closed at once, another amount") << true << 30000 << 50000.0;
    }
    void aLostPartPaymentAndItsKey()
    {
        QFETCH(bool, closedAtOnce);
        QFETCH(int, secondAmount);
        QFETCH(double, paidAtTheEnd);
        const auto [orderId, total] = openOrder("sku-tui-vai", 2);
        QVERIFY(total > 80000);
        const QString payPath = QStringLiteral("/api/orders/") + orderId + QStringLiteral("/pay");
        auto first = makeState(tableArgs(orderId, total));
        const auto firstOutcome = outcomeOf(*first);
        first->setAmountText(QStringLiteral("50000"));
        first->addLine();
        sandbox::script(js(QStringLiteral(R"({"method":"POST","path":"%1","drop_reply":true})").arg(payPath).toUtf8().constData()));
        if (closedAtOnce) {
            CheckoutDialogState *dialog = first.get();
            connect(dialog, &CheckoutDialogState::busyChanged, dialog, [dialog] {
                if (!dialog->busy())
                    dialog->leave();
            });
        }
        first->confirm();
        QTRY_VERIFY_WITH_TIMEOUT(firstOutcome->ended, 10000);
        if (!closedAtOnce) {
            const QVariantMap part = firstOutcome->value.toMap();
            QCOMPARE(part.value(QStringLiteral("fully_settled")).toBool(), false);
            QCOMPARE(part.value(QStringLiteral("paid_total")).toDouble(), 50000.0);
            QCOMPARE(part.value(QStringLiteral("remaining_due")).toDouble(), total - 50000);
        }

        if (secondAmount > 0) {
            // The same view of the bill (nothing paid yet, as it was read before the first payment).
            auto second = makeState(tableArgs(orderId, total));
            QCOMPARE(second->requestKey(), first->requestKey());
            const auto outcome = outcomeOf(*second);
            second->setAmountText(QString::number(secondAmount));
            second->addLine();
            second->confirm();
            QTRY_VERIFY(outcome->ended);
            // Either way the payment in doubt was repeated under its key and answered with its first result.
            QCOMPARE(outcome->value.toMap().value(QStringLiteral("idempotent_replay")).toBool(), true);
            QCOMPARE(second->requestKey(), first->requestKey());
            const QList<Json> pays = logged("POST", payPath);
            QCOMPARE(pays.size(), 2);
            QCOMPARE(text(sandbox::bodyOf(pays.last())["lines"][0]["amount"]), QStringLiteral("50000"));
        }
        const Json order = runTask(m_api->pos().getOrder(orderId));
        QCOMPARE(order["paid_total"].get<double>(), paidAtTheEnd);

        // A checkout that read the part on the bill: a new payment, a new key.
        CheckoutArgs rest = tableArgs(orderId, total - paidAtTheEnd);
        rest.paidBefore = paidAtTheEnd;
        auto third = makeState(rest);
        QVERIFY(third->requestKey() != first->requestKey());
        const auto outcome = outcomeOf(*third);
        third->confirm();
        QTRY_VERIFY(outcome->ended);
        QCOMPARE(outcome->value.toMap().value(QStringLiteral("fully_settled")).toBool(), true);
        const QList<Json> pays = logged("POST", payPath);
        QCOMPARE(text(sandbox::bodyOf(pays.last())["lines"][0]["amount"]), QString::number(qint64(total - paidAtTheEnd)));
        QVERIFY(text(sandbox::bodyOf(pays.last())["idempotency_key"]) != first->requestKey());
        QCOMPARE(runTask(m_api->pos().getOrder(orderId))["status"].get<std::string>(), std::string("paid"));
    }

    // The bank pays part of the QR while the cashier has turned to cash: the open checkout follows it
    // (the QR stays watched), and the change the server books is shown.
    void bankPaysPartOfTheQr()
    {
        const auto [orderId, total] = openOrder("sku-tui-vai", 2);
        auto state = makeState(tableArgs(orderId, total));
        const auto outcome = outcomeOf(*state);
        state->selectMethod(QStringLiteral("bank"));
        QTRY_VERIFY(state->paymentIntentId().has_value());
        state->selectMethod(QStringLiteral("cash"));
        state->addLine(); // cash for the whole bill
        QVERIFY(state->polling());
        QVERIFY(logged("POST", QStringLiteral("/api/orders/") + orderId + QStringLiteral("/payment-intent/cancel")).isEmpty());

        Json paid = Json::object();
        paid["order_id"] = sstr(orderId);
        paid["amount"] = 20000;
        QCOMPARE(sandbox::request("POST", QStringLiteral("/__sandbox/payments/mark-paid"), paid).status, 200);
        QTRY_VERIFY(pollTick() && state->changeText() == QStringLiteral("20.000đ"));
        QCOMPARE(state->payableText(), Fmt::money(total - 20000));

        state->confirm();
        QTRY_VERIFY(outcome->ended);
        QCOMPARE(outcome->value.toMap().value(QStringLiteral("change")).toDouble(), 20000.0);
        QVERIFY(toastTexts().contains(CheckoutDialogState::changeToGiveText(20000)));
        QCOMPARE(CheckoutDialogState::changeToGiveText(20000), QStringLiteral("Trả lại khách 20.000đ"));
    }

    // Part in cash, the rest by QR: the guest's screen says "paid" once the bank's transfer covers
    // what the cash line leaves, and keeps the QR while something is still owed.
    void theDisplayFollowsThePartTheBankPaid_data()
    {
        QTest::addColumn<int>("transferred");
        QTest::addColumn<bool>("paid");
        QTest::newRow("the whole rest") << 25000 << true;
        QTest::newRow("less than the rest") << 20000 << false;
    }
    void theDisplayFollowsThePartTheBankPaid()
    {
        QFETCH(int, transferred);
        QFETCH(bool, paid);
        auto state = makeState(retailArgs());
        state->selectMethod(QStringLiteral("cash"));
        state->setAmountText(QStringLiteral("10000"));
        state->addLine();
        state->selectMethod(QStringLiteral("bank"));
        QTRY_VERIFY(state->paymentIntentId().has_value());
        CustomerDisplayController &display = *m_scope->customerDisplay();
        QVERIFY(display.paymentShown());
        QCOMPARE(display.data().total, 25000.0);

        Json bank = Json::object();
        bank["order_id"] = sstr(state->draftOrderId().value_or(QString()));
        bank["amount"] = transferred;
        QCOMPARE(sandbox::request("POST", QStringLiteral("/__sandbox/payments/mark-paid"), bank).status, 200);
        QTRY_VERIFY(pollTick() && state->payableText() == Fmt::money(35000 - transferred));
        QCOMPARE(display.data().paid, paid);
        QCOMPARE(display.data().qrData.isEmpty(), paid);
        if (!paid) {
            // A new QR for what is left, and the guest reads its amount, with the VAT share of it.
            const double rest = 25000 - transferred;
            QTRY_COMPARE(display.data().total, rest);
            QVERIFY(display.data().qrData.contains(QStringLiteral("54%1%2").arg(QString::number(rest).size(), 2, 10, QLatin1Char('0')).arg(rest)));
            QCOMPARE(display.data().subtotal + display.data().tax, rest);
            const QList<Json> qrs = logged("POST", QStringLiteral("/api/orders/") + state->draftOrderId().value_or(QString())
                                                       + QStringLiteral("/payment-qr"));
            QCOMPARE(sandbox::bodyOf(qrs.last()).value("amount", 0.0), rest);
        }
    }

    // ---- Bank-transfer QR

    // A retail cart makes one draft order at its first QR; another QR method reuses it without
    // cancelling the intent; the payment then goes to the draft with the last QR's intent.
    void retailQrUsesOneDraft()
    {
        auto state = makeState(retailArgs());
        const auto outcome = outcomeOf(*state);
        state->selectMethod(QStringLiteral("bank"));
        QTRY_VERIFY(state->paymentIntentId().has_value());
        const QString draftId = state->draftOrderId().value_or(QString());
        QVERIFY(!draftId.isEmpty());
        QVERIFY(!state->qrReference().isEmpty());
        QCOMPARE(state->qrBankName(), QStringLiteral("Vietcombank"));
        const QString firstIntent = *state->paymentIntentId();
        QVERIFY(m_scope->customerDisplay()->paymentShown());
        QCOMPARE(m_scope->customerDisplay()->data().total, 35000.0);

        state->selectMethod(QStringLiteral("momo"));
        QTRY_VERIFY(state->paymentIntentId() && *state->paymentIntentId() != firstIntent);
        QCOMPARE(logged("POST", QStringLiteral("/api/retail/draft")).size(), 1);
        const Json draftBody = sandbox::bodyOf(logged("POST", QStringLiteral("/api/retail/draft")).first());
        QCOMPARE(keysOf(draftBody), (QStringList{"items", "voucher_id", "customer", "customer_id", "manual_discount",
                                                 "note", "client_request_id", "selected_combos"}));
        QCOMPARE(text(draftBody["client_request_id"]), state->requestKey());
        const QList<Json> qrs = logged("POST", QStringLiteral("/api/orders/") + draftId + QStringLiteral("/payment-qr"));
        QCOMPARE(qrs.size(), 2);
        // The QR asks what is due now.
        QCOMPARE(text(sandbox::bodyOf(qrs[1])), QStringLiteral(R"({"method":"momo","amount":35000})"));
        QVERIFY(logged("POST", QStringLiteral("/api/orders/") + draftId + QStringLiteral("/payment-intent/cancel")).isEmpty());

        state->confirmTransfer();
        QVERIFY(m_scope->customerDisplay()->data().paid);
        state->confirm();
        QTRY_VERIFY(outcome->ended);
        QVERIFY(logged("POST", QStringLiteral("/api/retail/checkout")).isEmpty());
        const Json pay = sandbox::bodyOf(logged("POST", QStringLiteral("/api/orders/") + draftId + QStringLiteral("/pay")).first());
        QCOMPARE(text(pay["payment_intent_id"]), *state->paymentIntentId());
        QCOMPARE(text(pay["lines"][0]["method"]), QStringLiteral("momo"));
        QVERIFY(!m_scope->customerDisplay()->paymentShown()); // back to the sale once closed
    }

    // An empty cart without an order: no draft, the panel says so and offers the manual confirmation.
    void noOrderNoQr()
    {
        CheckoutArgs args = retailArgs();
        args.lines.clear();
        auto state = makeState(args);
        state->selectMethod(QStringLiteral("bank"));
        QTRY_COMPARE(state->qrError(), QStringLiteral("Khong tao duoc don de cap ma chuyen khoan."));
        QVERIFY(state->manualConfirmOffered());
        QVERIFY(!state->autoConfirming());
        QVERIFY(logged("POST", QStringLiteral("/api/retail/draft")).isEmpty());
    }

    // A QR reply that comes after the same chip was tapped again is dropped; the newer one counts.
    void staleQrReplyDropped()
    {
        const auto [orderId, total] = openOrder();
        const QString qrPath = QStringLiteral("/api/orders/") + orderId + QStringLiteral("/payment-qr");
        // The server holds both replies until the chip was tapped again, then sends the old one first.
        sandbox::script({{"method", "POST"}, {"path", sstr(qrPath)}, {"status", 200},
                         {"body", js(R"({"reference":"OLD","payment_intent_id":"pi-old"})")}, {"hold", true}});
        sandbox::hold("POST", qrPath);
        auto state = makeState(tableArgs(orderId, total));
        state->selectMethod(QStringLiteral("bank"));
        QTRY_COMPARE(logged("POST", qrPath).size(), 1);
        state->selectMethod(QStringLiteral("bank"));
        QTRY_COMPARE(logged("POST", qrPath).size(), 2);
        QVERIFY(state->qrLoading());
        QCOMPARE(sandbox::release("POST", qrPath), 2);
        QTRY_VERIFY_WITH_TIMEOUT(!state->qrLoading(), 5000);
        QVERIFY(state->qrReference() != QStringLiteral("OLD"));
        QVERIFY(state->paymentIntentId() && *state->paymentIntentId() != QStringLiteral("pi-old"));
    }

    // The manual confirmation is offered 25 s after the QR request (fake clock), the poll reads at once
    // and on its ticks, and goes on after a turn to cash.
    void qrTimersAndLeavingQr()
    {
        const auto [orderId, total] = openOrder();
        auto state = makeState(tableArgs(orderId, total));
        state->selectMethod(QStringLiteral("bank"));
        const qint64 asked = m_time.now;
        QTRY_VERIFY(state->paymentIntentId().has_value());
        QTRY_VERIFY(state->polling());
        const QString orderPath = QStringLiteral("/api/orders/") + orderId;
        QTRY_COMPARE(logged("GET", orderPath).size(), 1); // at once
        QVERIFY(!state->manualConfirmOffered());
        m_time.advanceTo(asked + 24999);
        QVERIFY(!state->manualConfirmOffered());
        m_time.advanceTo(asked + 25000);
        QVERIFY(state->manualConfirmOffered());

        // Cash while the QR may still be paid: the QR stays watched and is not cancelled.
        state->selectMethod(QStringLiteral("cash"));
        QVERIFY(state->polling());
        QVERIFY(state->paymentIntentId());
        // A read still on its way may yet be logged, and a tick that finds it lets it be: only a second
        // read after the turn shows the poll went on.
        const qsizetype reads = logged("GET", orderPath).size();
        QTRY_VERIFY(pollTick() && logged("GET", orderPath).size() >= reads + 2);
        QVERIFY(logged("POST", orderPath + QStringLiteral("/payment-intent/cancel")).isEmpty());
    }

    // The poll that finds the order paid closes the dialog with its own result map.
    void pollFindsTheOrderPaid()
    {
        const auto [orderId, total] = openOrder();
        auto state = makeState(tableArgs(orderId, total));
        const auto outcome = outcomeOf(*state);
        state->selectMethod(QStringLiteral("bank"));
        QTRY_VERIFY(state->polling());
        QTRY_COMPARE(logged("GET", QStringLiteral("/api/orders/") + orderId).size(), 1);
        Json other = Json::object();
        other["lines"] = js(QStringLiteral(R"([{"method":"cash","amount":%1,"reference":""}])")
                                .arg(qint64(total))
                                .toUtf8()
                                .constData());
        other["idempotency_key"] = "retail_other_device";
        runTask(m_api->pos().payOrder(orderId, other));
        QTRY_VERIFY(pollTick() && outcome->ended);
        const QVariantMap result = outcome->value.toMap();
        QCOMPARE(result.value(QStringLiteral("id")).toString(), orderId);
        QCOMPARE(result.value(QStringLiteral("order_id")).toString(), orderId);
        QCOMPARE(result.value(QStringLiteral("fully_settled")).toBool(), true);
        QCOMPARE(result.value(QStringLiteral("total")).toDouble(), total);
        QCOMPARE(toastTexts().last(), QStringLiteral("Hóa đơn đã được thanh toán tự động"));
        QVERIFY(state->settled());
    }

    // "payment:done" over the real socket: another order's event is ignored, this order's closes the
    // dialog with the receipt completed by the order's identity.
    void paymentDoneEvent()
    {
        const auto [orderId, total] = openOrder();
        SocketService socket;
        socket.connect(sandbox::baseUrl(), QStringLiteral("sala"), session().token().value_or(QString()));
        QTRY_VERIFY_WITH_TIMEOUT(socket.connected(), 5000);
        auto state = makeState(tableArgs(orderId, total), &socket);
        const auto outcome = outcomeOf(*state);
        Json other = Json::object();
        other["event"] = "payment:done";
        other["branch"] = "sala";
        other["payload"] = js(R"({"order_id":"someone-else","receipt":{"total":1}})");
        sandbox::emitEvent(other);
        Json mine = other;
        mine["payload"] = Json::object();
        mine["payload"]["order_id"] = sstr(orderId);
        mine["payload"]["receipt"] = js(R"({"total":79000,"bill_no":"B-1","id":null})");
        sandbox::emitEvent(mine);
        QTRY_VERIFY_WITH_TIMEOUT(outcome->ended, 5000);
        const QVariantMap result = outcome->value.toMap();
        QCOMPARE(result.value(QStringLiteral("bill_no")).toString(), QStringLiteral("B-1"));
        QCOMPARE(result.value(QStringLiteral("id")).toString(), orderId);
        QCOMPARE(result.value(QStringLiteral("order_id")).toString(), orderId);
        QCOMPARE(result.value(QStringLiteral("fully_settled")).toBool(), true);
        QCOMPARE(toastTexts(), QStringList{QStringLiteral("Hoá đơn đã được thanh toán (chuyển khoản tự động hoặc thiết bị khác)")});
    }

    // A table order paid in part before: the dialog asks for the rest, names what was paid among its
    // amounts, and a "payment:done" without a receipt gives the whole bill's total back.
    void aPartlyPaidOrder()
    {
        const auto [orderId, total] = openOrder("sku-tui-vai", 2);
        Json earlier = Json::object();
        earlier["lines"] = js(R"([{"method":"cash","amount":20000,"reference":""}])");
        earlier["idempotency_key"] = "retail_earlier";
        runTask(m_api->pos().payOrder(orderId, earlier));
        SocketService socket;
        socket.connect(sandbox::baseUrl(), QStringLiteral("sala"), session().token().value_or(QString()));
        QTRY_VERIFY_WITH_TIMEOUT(socket.connected(), 5000);
        CheckoutArgs args = tableArgs(orderId, total - 20000);
        args.subtotal = total;
        args.paidBefore = 20000;
        auto state = makeState(args, &socket);
        const auto outcome = outcomeOf(*state);
        QCOMPARE(state->payableText(), Fmt::money(total - 20000));
        QCOMPARE(state->amountText(), CheckoutRules::plainDigits(total - 20000));
        QVariantList paidRows;
        for (const QVariant &row : state->totalsRows()) {
            if (row.toMap().value(QStringLiteral("label")) == QStringLiteral("Đã thanh toán"))
                paidRows << row.toMap().value(QStringLiteral("value"));
        }
        QCOMPARE(paidRows, QVariantList{QStringLiteral("-20.000đ")});

        Json done = Json::object();
        done["event"] = "payment:done";
        done["branch"] = "sala";
        done["payload"] = Json::object();
        done["payload"]["order_id"] = sstr(orderId);
        sandbox::emitEvent(done);
        QTRY_VERIFY_WITH_TIMEOUT(outcome->ended, 5000);
        QCOMPARE(outcome->value.toMap().value(QStringLiteral("total")).toDouble(), total);
    }

    // "Kiểm tra payOS" for a QR with a payOS order code: not paid yet says so; once the bank reported
    // the transfer, a line of the amount paid with the QR's transfer content.
    void payosCheck()
    {
        const auto [orderId, total] = openOrder();
        CheckoutArgs args = tableArgs(orderId, total);
        args.operationsConfig = js(R"({"payment":{"methods":[{"key":"cash","kind":"cash"},{"key":"payos","label":"payOS","kind":"qr"}]}})");
        auto state = makeState(args);
        QVERIFY(!state->payosOffered());
        state->selectMethod(QStringLiteral("payos"));
        QTRY_VERIFY(state->payosOffered());
        // The QR's first poll reads the order before the bank pays it; read after, it would end the
        // dialog as paid by the bank before the check could.
        QTRY_COMPARE(logged("GET", QStringLiteral("/api/orders/") + orderId).size(), 1);
        const QString reference = state->qrReference();
        state->checkPayos();
        QTRY_COMPARE(toastTexts(), QStringList{QStringLiteral("payOS: PENDING")});

        Json paid = Json::object();
        paid["order_id"] = sstr(orderId);
        QCOMPARE(sandbox::request("POST", QStringLiteral("/__sandbox/payments/mark-paid"), paid).status, 200);
        state->checkPayos();
        QTRY_COMPARE(state->paymentLines().size(), 1);
        QCOMPARE(state->paymentLines()[0].method, QStringLiteral("payos"));
        QCOMPARE(state->paymentLines()[0].amount, total);
        QCOMPARE(state->paymentLines()[0].reference, reference);
        QCOMPARE(toastTexts().last(), QStringLiteral("Khách đã thanh toán qua payOS"));
        QVERIFY(m_scope->customerDisplay()->data().paid);
    }

    // The manual confirmation records a "bank" line whatever QR method is selected, with the chosen
    // transfer and the reason, and its PIN travels with the payment. Cancelled, the poll starts again.
    void manualConfirmation()
    {
        const auto [orderId, total] = openOrder();
        auto state = makeState(tableArgs(orderId, total));
        const auto outcome = outcomeOf(*state);
        state->selectMethod(QStringLiteral("momo"));
        QTRY_VERIFY(state->polling());

        m_dialogs->dismiss(ManualConfirmDialogState::kKey);
        state->manualConfirm();
        QVERIFY(!state->polling());
        QTRY_COMPARE(m_dialogs->asked.size(), 1);
        QTRY_VERIFY(state->polling());

        ManualConfirmResult confirmed;
        confirmed.transactionId = QStringLiteral("tx-9");
        confirmed.paymentReference = QStringLiteral("bank_tx:vcb:tx-9");
        confirmed.confirmReason = QStringLiteral("Khách ghi sai nội dung");
        confirmed.confirmPin = QStringLiteral("1357");
        m_dialogs->answer(ManualConfirmDialogState::kKey, QVariant::fromValue(confirmed));
        state->manualConfirm();
        QTRY_COMPARE(state->paymentLines().size(), 1);
        QCOMPARE(m_dialogs->asked.size(), 2);
        QCOMPARE(state->paymentLines()[0].method, QStringLiteral("bank"));
        QCOMPARE(state->amountText(), QStringLiteral("0"));
        QVERIFY(!state->polling());
        QVERIFY(m_scope->customerDisplay()->data().paid);

        state->confirm();
        QTRY_VERIFY(outcome->ended);
        const Json body =
            sandbox::bodyOf(logged("POST", QStringLiteral("/api/orders/") + orderId + QStringLiteral("/pay")).first());
        QCOMPARE(text(body["lines"]),
                 QStringLiteral(R"([{"method":"bank","amount":%1,"reference":"bank_tx:vcb:tx-9","bank_tx_id":"tx-9",)"
                                R"("manual_confirm":{"reason":"Khách ghi sai nội dung"}}])")
                     .arg(qint64(total)));
        QCOMPARE(text(body["security_pin"]), QStringLiteral("1357"));
    }
};

QTEST_GUILESS_MAIN(TestCheckoutDialogState)
#include "tst_checkout_dialog_state.moc"
