// ctest-label: integration
// Return tabs of the retail counter against the sandbox, on a paid bill of 5 coffee bags (with their
// product promotion) and 1 tea box: opening counts the units returned before and stops the steps at
// what is left; a bill returned in full opens no tab; the return is sent as chosen, its voucher
// printed and the tab closed (the only tab giving way to a new sale tab); the approval path, with a
// cancelled and a refused PIN; a retry after a lost reply and a double press make one return; other
// refusals keep the tab. A return tab is never a shared cart: no save, no presence, no offline copy,
// no clearing of its slot, and a record from another till for its number leaves it alone.
#include "l10n.h"
#include "manager_pin_dialog_state.h"
#include "providers/auth_provider.h"
#include "providers/pos_provider.h"
#include "providers/root_scope.h"
#include "retail_return_list_model.h"
#include "retail_screen_state.h"
#include "services/api/pos_api.h"
#include "services/api/retail_api.h"
#include "services/api_service.h"
#include "services/local_store.h"
#include "services/socket_service.h"
#include "support/fake_debouncer_time.h"
#include "support/json_test_util.h"
#include "support/recording_notices.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/sandbox_sign_in.h"
#include "support/scripted_dialog_host.h"
#include "ui/app_shell.h"
#include "utils/fmt.h"
#include "utils/json_read.h"

#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

using testjson::keysOf;
using testjson::text;

QList<Json> returnsElements(const Json &list)
{
    QList<Json> out;
    for (const Json &v : list)
        out.append(v);
    return out;
}

} // namespace

class TestRetailReturnsState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    FakeDebouncerTime m_time;
    std::unique_ptr<SocketService> m_socket;
    std::unique_ptr<RetailScreenState> m_screen;
    std::unique_ptr<BannerLog> m_toasts;
    QString m_bill;

    RetailScreenState &open()
    {
        m_toasts.reset();
        m_screen.reset();
        m_screen = std::make_unique<RetailScreenState>(*m_api, *m_scope->auth(), *m_scope->pos(), *m_store, *m_shell,
                                                       *m_socket, RetailScreenTiming{m_time.clock(), m_time.timers()});
        m_toasts = std::make_unique<BannerLog>(m_shell->messenger());
        if (m_screen->loading()) {
            QSignalSpy loaded(m_screen.get(), &RetailScreenState::loaded);
            [&] { QVERIFY(loaded.wait(5000)); }();
        }
        return *m_screen;
    }
    // The bill's lines as the sales history holds them (its receipt's "items").
    QList<Json> billLines()
    {
        const Json receipt = runTask(m_api->getJson(QStringLiteral("/api/orders/") + m_bill + QStringLiteral("/receipt"),
                                                    QStringLiteral("receipt")));
        QList<Json> out;
        for (const Json &line : receipt["items"])
            out.append(line);
        return out;
    }
    // A return straight through the API, as another till would make it.
    void returnEarlier(int line, int qty)
    {
        Json item = Json::object();
        item["order_item_id"] = billLines().at(line)["order_item_id"];
        item["qty"] = qty;
        item["disposition"] = "restock";
        Json body = Json::object();
        body["items"] = Json::array({item});
        body["reason"] = "";
        body["refund_method"] = "cash";
        runTask(m_api->retail().retailReturn(m_bill, body));
    }
    // The bill's returns as the server keeps them.
    QList<Json> serverReturns()
    {
        return returnsElements(runTask(m_api->retail().retailReturns(m_bill)));
    }
    // Opens the bill's return tab and waits for it.
    RetailScreenState &openReturn(QList<Json> lines = {})
    {
        RetailScreenState &screen = m_screen ? *m_screen : open();
        if (lines.isEmpty())
            lines = billLines();
        runTask(screen.openReturnTabFor(m_bill, lines));
        return screen;
    }
    QList<Json> returnPosts()
    {
        QList<Json> out;
        for (const Json &entry : sandbox::logged("POST", QStringLiteral("/api/retail/") + m_bill + QStringLiteral("/return")))
            out.append(sandbox::bodyOf(entry));
        return out;
    }
    // Sends the return and waits until it settled.
    void submitAndSettle(RetailScreenState &screen)
    {
        QVERIFY(screen.canSubmitReturn());
        screen.submitReturn();
        QVERIFY(screen.returning());
        QTRY_VERIFY_WITH_TIMEOUT(!screen.returning(), 10000);
    }
    // A cashier's sale: the shift opened, 5 coffee bags with their promotion and a box of tea.
    void sellBill()
    {
        Json counts = Json::object();
        runTask(m_api->pos().openShiftCounts(false, counts, 0, QStringLiteral("morning")));
        const Json sale = Json::parse(R"({"client_request_id":"sale-rt",
            "items":[{"sku_id":"sku-cf-hat-250","qty":5,"voucher_id":"v-cf-hat"},{"sku_id":"sku-tra-sen-hop","qty":1}],
            "payments":[{"method":"cash","amount":900000}]})");
        const Json paid = runTask(m_api->retail().retailCheckout(sale));
        m_bill = text(paid["order_id"]);
        QVERIFY(!m_bill.isEmpty());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        useSandboxHome();
    }

    void init()
    {
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
        m_toasts.reset();
        m_screen.reset();
        m_socket.reset();
        signInAtSandbox();
        m_socket = std::make_unique<SocketService>();
        sellBill();
        sandbox::clearRequests();
    }

    void cleanup()
    {
        m_toasts.reset();
        m_screen.reset();
    }

    void cleanupTestCase()
    {
        m_screen.reset();
        m_socket.reset();
        releaseSignIn();
    }

    // ---- Opening

    void openingCountsEarlierReturnsAndStopsAtWhatIsLeft()
    {
        returnEarlier(0, 2);
        RetailScreenState &screen = openReturn();
        QCOMPARE(screen.tabs().size(), 2);
        QCOMPARE(screen.activeSlot(), 2);
        QVERIFY(screen.isReturnTab());
        QCOMPARE(screen.tab().title(), QStringLiteral("Trả hàng 02"));
        QCOMPARE(screen.returnBillText(), QStringLiteral("Bill ") + m_bill);
        QCOMPARE(screen.returnLines().size(), 2);
        const Json coffee = screen.returnLines().at(0);
        QCOMPARE(coffee["sold"], Json(5));
        QCOMPARE(coffee["returned"], Json(2));
        QCOMPARE(coffee["sku_id"], Json("sku-cf-hat-250"));
        QVERIFY(!retailS(coffee["image"]).isEmpty());
        QVERIFY(retailN(coffee["promotion_amount"]).toInt() > 0);
        // Plus stops at the 3 left, minus at 0.
        for (int i = 0; i < 5; ++i)
            screen.stepReturnQty(0, +1);
        QCOMPARE(screen.returnLines().at(0)["qty"], Json(3));
        for (int i = 0; i < 5; ++i)
            screen.stepReturnQty(1, -1);
        QCOMPARE(screen.returnLines().at(1)["qty"], Json(0));
        qint64 units = 0;
        for (const Json &unit : coffee["unit_refunds"])
            units += unit.get<qint64>();
        QCOMPARE(screen.returnTotal(), units);
        QCOMPARE(screen.returnRows()->rowCount(), 2);
        QVERIFY(screen.canSubmitReturn());
        // Stepped and switched about: the return tab never reaches the shared carts or the offline copy.
        screen.openTab(1);
        QTRY_COMPARE(screen.activeSlot(), 1);
        screen.openTab(2);
        QTRY_COMPARE(screen.activeSlot(), 2);
        m_time.advanceTo(m_time.now + 11000);
        QTest::qWait(200);
        QVERIFY(sandbox::logged("POST", QStringLiteral("/api/retail/cart/2")).isEmpty());
        QVERIFY(sandbox::logged("POST", QStringLiteral("/api/retail/cart/2/presence")).isEmpty());
        const std::optional<QString> offline = runTask(m_store->getString(screen.realtime().localCartKey()));
        QVERIFY(!offline || !offline->contains(QStringLiteral("\"slot\":2")));
    }

    void aBillReturnedInFullOpensNoTab()
    {
        returnEarlier(0, 5);
        returnEarlier(1, 1);
        RetailScreenState &screen = openReturn();
        QCOMPARE(screen.tabs().size(), 1);
        QVERIFY(!screen.isReturnTab());
        QCOMPARE(m_toasts->titles(), QStringList{QStringLiteral("Bill này đã được trả hết.")});
    }

    void pastReturnsThatCannotBeReadCountAsNone()
    {
        returnEarlier(0, 2);
        sandbox::scriptReply("GET", QStringLiteral("/api/retail/") + m_bill + QStringLiteral("/returns"),
                             Json{{"error", "down"}}, 0, 500);
        RetailScreenState &screen = openReturn();
        QVERIFY(screen.isReturnTab());
        QCOMPARE(screen.returnLines().at(0)["returned"], Json(0));
    }

    void theRefundFollowsTheChosenUnitsAndTheButtonNeedsOne()
    {
        // A bill line priced per unit, one by its net unit price and a free one (no id: another bill).
        RetailScreenState &screen = open();
        m_bill = QStringLiteral("ord-none");
        openReturn(returnsElements(testjson::js(R"([
            {"order_item_id":"a","sku_id":"sku-cf-hat-250","qty":3,"unit_refunds":[30000,30000,29999]},
            {"order_item_id":"b","qty":4,"unit_price":30000,"net_unit_price":25000},
            {"order_item_id":"c","qty":1,"net_unit_price":0}])")));
        QVERIFY(screen.isReturnTab());
        QVERIFY(!screen.canSubmitReturn()); // nothing chosen
        screen.stepReturnQty(2, +1);
        QCOMPARE(screen.returnTotal(), 0);
        QVERIFY(!screen.canSubmitReturn()); // a free unit alone refunds nothing
        screen.stepReturnQty(0, +1);
        screen.stepReturnQty(0, +1);
        QCOMPARE(screen.returnTotal(), 60000);
        screen.stepReturnQty(1, +1);
        QCOMPARE(screen.returnTotal(), 85000);
        QCOMPARE(screen.returnButtonText(), QStringLiteral("Trả hàng  ") + Fmt::money(85000));
        QVERIFY(screen.canSubmitReturn());
        // A row without a SKU keeps "restock".
        screen.setReturnDisposition(1, QStringLiteral("damaged"));
        QCOMPARE(screen.returnLines().at(1)["disposition"], Json("restock"));
        screen.setReturnDisposition(0, QStringLiteral("damaged"));
        QCOMPARE(screen.returnLines().at(0)["disposition"], Json("damaged"));
    }

    // ---- Sending

    void aReturnIsSentPrintedAndClosesItsTab()
    {
        RetailScreenState &screen = openReturn();
        QVERIFY(screen.returnKey(2).isEmpty());
        screen.stepReturnQty(0, +1);
        screen.stepReturnQty(0, +1);
        screen.setReturnDisposition(0, QStringLiteral("damaged"));
        screen.stepReturnQty(1, +1);
        screen.chooseRefundMethod(1);
        QCOMPARE(screen.refundMethodIndex(), 1);
        QCOMPARE(screen.tab().payMethod, QStringLiteral("cash"));
        const qint64 total = screen.returnTotal();
        submitAndSettle(screen);

        const QList<Json> posts = returnPosts();
        QCOMPARE(posts.size(), 1);
        QCOMPARE(keysOf(posts[0]), (QStringList{"items", "reason", "refund_method", "idempotency_key"}));
        QCOMPARE(posts[0]["reason"], Json("Trả hàng"));
        QCOMPARE(posts[0]["refund_method"], Json("cash"));
        QVERIFY(text(posts[0]["idempotency_key"]).startsWith(QStringLiteral("ret_")));
        QCOMPARE(posts[0]["items"].size(), 2u);
        QCOMPARE(posts[0]["items"][0]["qty"], Json(2));
        QCOMPARE(posts[0]["items"][0]["disposition"], Json("damaged"));
        QCOMPARE(posts[0]["items"][1]["disposition"], Json("restock"));
        const QList<Json> returns = serverReturns();
        QCOMPARE(returns.size(), 1);
        QCOMPARE(returns[0]["refund_total"].get<qint64>(), total);
        const QList<Json> prints = sandbox::logged("POST", QStringLiteral("/api/print/return-voucher"));
        QCOMPARE(prints.size(), 1);
        QCOMPARE(sandbox::bodyOf(prints[0])["return_id"], returns[0]["id"]);
        // Said in the server's figures.
        QCOMPARE(m_toasts->titles().last(),
                 QStringLiteral("Đã trả hàng: hoàn %1 — bill gốc vẫn được giữ.").arg(Fmt::money(double(total))));
        // The tab before it is current again; the return's key is forgotten; the stock reloads.
        QCOMPARE(screen.tabs().size(), 1);
        QCOMPARE(screen.activeSlot(), 1);
        QVERIFY(screen.returnKey(2).isEmpty());
        QTRY_VERIFY(!sandbox::logged("GET", QStringLiteral("/api/skus")).isEmpty());
        QVERIFY(sandbox::logged("DELETE", QStringLiteral("/api/retail/cart/2")).isEmpty());
    }

    void theOnlyTabGivesWayToANewSaleTab_data()
    {
        QTest::addColumn<bool>("byReturn");
        QTest::newRow("closed in the tab bar") << false;
        QTest::newRow("closed by its return") << true;
    }
    void theOnlyTabGivesWayToANewSaleTab()
    {
        QFETCH(bool, byReturn);
        RetailScreenState &screen = openReturn();
        screen.closeTab(1);
        QTRY_COMPARE(screen.tabs().size(), 1);
        QVERIFY(screen.isReturnTab());
        if (byReturn) {
            screen.stepReturnQty(1, +1);
            submitAndSettle(screen);
            QCOMPARE(serverReturns().size(), 1);
        } else {
            screen.closeTab(2);
            QTRY_VERIFY(!screen.isReturnTab());
            QVERIFY(serverReturns().isEmpty());
        }
        QCOMPARE(screen.tabs().size(), 1);
        QCOMPARE(screen.tab().slot, 3);
        QCOMPARE(screen.activeSlot(), 3);
        QVERIFY(!screen.tab().returnOfOrderId);
        QVERIFY(screen.tab().returnLines.isEmpty());
        QCOMPARE(screen.tab().title(), QStringLiteral("Hóa đơn 03"));
        QVERIFY(screen.returnKey(2).isEmpty());
        QTest::qWait(100);
        QVERIFY(sandbox::logged("DELETE", QStringLiteral("/api/retail/cart/2")).isEmpty());
    }

    void theServerAsksForApproval_data()
    {
        QTest::addColumn<QString>("pin"); // "" cancels the prompt
        QTest::addColumn<int>("posts");
        QTest::addColumn<int>("grants");
        QTest::addColumn<int>("recorded");
        QTest::addColumn<QString>("toast");
        QTest::newRow("approved") << "8642" << 2 << 1 << 1 << "Đã trả hàng: hoàn 105.000đ — bill gốc vẫn được giữ.";
        QTest::newRow("prompt cancelled") << "" << 1 << 0 << 0 << "";
        QTest::newRow("PIN refused") << "1357" << 1 << 1 << 0 << "PIN không đúng hoặc không phải Quản lý/Admin";
    }
    void theServerAsksForApproval()
    {
        QFETCH(QString, pin);
        QFETCH(int, posts);
        QFETCH(int, grants);
        QFETCH(int, recorded);
        QFETCH(QString, toast);
        // A waiter may sell but not refund.
        signInAtSandbox(QStringLiteral("phucvu.minh"), QStringLiteral("2468"));
        RetailScreenState &screen = openReturn();
        screen.stepReturnQty(0, +1);
        if (pin.isEmpty())
            m_dialogs->dismiss(ManagerPinDialogState::kKey);
        else
            m_dialogs->answer(ManagerPinDialogState::kKey, pin);
        submitAndSettle(screen);

        QCOMPARE(m_dialogs->asked.size(), 1);
        QCOMPARE(m_dialogs->asked[0].state.value(QStringLiteral("message")).toString(),
                 QStringLiteral("Cần Quản lý/Admin duyệt trả hàng."));
        const QList<Json> sent = returnPosts();
        QCOMPARE(sent.size(), posts);
        // The resend after the approval is the same return.
        for (const Json &body : sent)
            QCOMPARE(body["idempotency_key"], sent[0]["idempotency_key"]);
        QVERIFY(!sent[0].contains("approval_token"));
        if (posts == 2)
            QVERIFY(!text(sent[1]["approval_token"]).isEmpty());
        const QList<Json> granted = sandbox::logged("POST", QStringLiteral("/api/approvals/grant"));
        QCOMPARE(granted.size(), grants);
        if (grants)
            QCOMPARE(sandbox::bodyOf(granted[0]).dump(),
                     Json({{"action", "return"}, {"target_id", sstr(m_bill)}, {"required_perm", "refund"}, {"pin", sstr(pin)}}).dump());
        QCOMPARE(int(serverReturns().size()), recorded);
        QCOMPARE(m_toasts->titles().isEmpty() ? QString() : m_toasts->titles().last(), toast);
        // Not approved: the tab stays with its choices.
        QCOMPARE(screen.isReturnTab(), recorded == 0);
        if (!recorded)
            QCOMPARE(screen.returnLines().at(0)["qty"], Json(1));
    }

    void aRetryAfterALostReplyIsOneReturn()
    {
        RetailScreenState &screen = openReturn();
        screen.stepReturnQty(0, +1);
        sandbox::script({{"method", "POST"}, {"path", sstr(QStringLiteral("/api/retail/") + m_bill + QStringLiteral("/return"))},
                         {"drop_reply", true}});
        submitAndSettle(screen);
        QVERIFY(screen.isReturnTab());
        QVERIFY(m_toasts->banners.last().isError);
        // The server did record it; pressed again, the same key gets the same return back.
        submitAndSettle(screen);
        QVERIFY(!screen.isReturnTab());
        const QList<Json> sent = returnPosts();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[1]["idempotency_key"], sent[0]["idempotency_key"]);
        QCOMPARE(serverReturns().size(), 1);
        QCOMPARE(m_toasts->titles().last(), QStringLiteral("Đã trả hàng: hoàn 105.000đ — bill gốc vẫn được giữ."));
    }

    // The reply of a return is lost; the cashier changes the rows and presses again. The changed
    // return never goes under the first one's key (which would answer the first return as if it were
    // the second): the bill's returns are read back first. Recorded: the till says what the server
    // did and takes it off the rows; not recorded: the new rows go with a new key.
    void rowsChangedAfterALostReply_data()
    {
        QTest::addColumn<bool>("firstRecorded");
        QTest::newRow("the first was recorded") << true;
        QTest::newRow("the first never arrived") << false;
    }
    void rowsChangedAfterALostReply()
    {
        QFETCH(bool, firstRecorded);
        RetailScreenState &screen = openReturn();
        screen.stepReturnQty(0, +1);
        const Json lost = firstRecorded ? Json{{"method", "POST"}, {"path", sstr(QStringLiteral("/api/retail/") + m_bill + QStringLiteral("/return"))}, {"drop_reply", true}}
                                        : Json{{"method", "POST"}, {"path", sstr(QStringLiteral("/api/retail/") + m_bill + QStringLiteral("/return"))}, {"drop", true}};
        sandbox::script(lost);
        submitAndSettle(screen);
        QVERIFY(screen.isReturnTab());
        const qint64 leftBefore = RetailReturns::left(screen.returnLines().at(0));
        // 1 unit becomes 2.
        screen.stepReturnQty(0, +1);
        QCOMPARE(screen.returnLines().at(0)["qty"], Json(2));
        sandbox::clearRequests();
        submitAndSettle(screen);
        QCOMPARE(sandbox::logged("GET", QStringLiteral("/api/retail/") + m_bill + QStringLiteral("/returns")).size(), 1);
        const QList<Json> returns = serverReturns();
        if (firstRecorded) {
            // Nothing more was sent: the server holds the 1 unit, and the till says so.
            QVERIFY(returnPosts().isEmpty());
            QCOMPARE(returns.size(), 1);
            QCOMPARE(returns[0]["items"][0]["qty"], Json(1));
            QCOMPARE(m_toasts->titles().last(),
                     QStringLiteral("Lần trả hàng trước đã được ghi nhận: hoàn 105.000đ. Chọn lại nếu cần trả thêm."));
            QVERIFY(screen.isReturnTab());
            QCOMPARE(RetailReturns::left(screen.returnLines().at(0)), leftBefore - 1);
            QCOMPARE(screen.returnLines().at(0)["qty"], Json(0));
        } else {
            const QList<Json> sent = returnPosts();
            QCOMPARE(sent.size(), 1);
            QCOMPARE(sent[0]["items"][0]["qty"], Json(2));
            QCOMPARE(returns.size(), 1);
            QCOMPARE(returns[0]["items"][0]["qty"], Json(2));
            QVERIFY(!screen.isReturnTab());
        }
    }

    void aSecondPressWhileSendingSendsNothing()
    {
        RetailScreenState &screen = openReturn();
        screen.stepReturnQty(0, +1);
        sandbox::delayRoute("POST", QStringLiteral("/api/retail/") + m_bill + QStringLiteral("/return"), 300);
        screen.submitReturn();
        QVERIFY(!screen.canSubmitReturn());
        screen.submitReturn();
        // Choices are frozen while it travels.
        screen.stepReturnQty(0, +1);
        QCOMPARE(screen.returnLines().at(0)["qty"], Json(1));
        QTRY_VERIFY_WITH_TIMEOUT(!screen.isReturnTab(), 10000);
        QCOMPARE(returnPosts().size(), 1);
        QCOMPARE(serverReturns().size(), 1);
    }

    void otherFailuresKeepTheTab_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("shown");
        QTest::newRow("over-returning") << 409 << "Cà phê: chỉ còn 0 có thể trả" << "Cà phê: chỉ còn 0 có thể trả";
        QTest::newRow("prefixed") << 500 << "Exception: Lỗi máy chủ" << "Lỗi máy chủ";
    }
    void otherFailuresKeepTheTab()
    {
        QFETCH(int, status);
        QFETCH(QString, error);
        QFETCH(QString, shown);
        RetailScreenState &screen = openReturn();
        screen.stepReturnQty(0, +1);
        sandbox::scriptReply("POST", QStringLiteral("/api/retail/") + m_bill + QStringLiteral("/return"),
                             Json{{"error", sstr(error)}}, 0, status);
        submitAndSettle(screen);
        QCOMPARE(m_toasts->titles().last(), shown);
        QVERIFY(m_toasts->banners.last().isError);
        QVERIFY(screen.isReturnTab());
        QCOMPARE(screen.returnLines().at(0)["qty"], Json(1));
        QVERIFY(sandbox::logged("POST", QStringLiteral("/api/approvals/grant")).isEmpty());
        QVERIFY(sandbox::logged("POST", QStringLiteral("/api/print/return-voucher")).isEmpty());
    }

    void aFailedVoucherPrintDoesNotHideTheReturn()
    {
        RetailScreenState &screen = openReturn();
        screen.stepReturnQty(1, +1);
        sandbox::scriptReply("POST", QStringLiteral("/api/print/return-voucher"), Json{{"error", "Máy in lỗi"}}, 0, 500);
        submitAndSettle(screen);
        QVERIFY(!screen.isReturnTab());
        QCOMPARE(m_toasts->titles().size(), 1);
        QVERIFY(m_toasts->titles().first().startsWith(QStringLiteral("Đã trả hàng: hoàn ")));
        QCOMPARE(serverReturns().size(), 1);
    }

    void aRecordFromAnotherTillForItsNumberLeavesTheReturnTabAlone()
    {
        RetailScreenState &screen = openReturn();
        screen.realtime().applyRemoteCart(Json::parse(R"({"slot":2,"device":"rt-other","version":4,
            "lines":[{"sku":{"id":"sku-coca","name":"Coca","price":10000},"qty":2}]})"));
        QVERIFY(screen.isReturnTab());
        QVERIFY(screen.tab().lines.isEmpty());
        QCOMPARE(screen.returnLines().size(), 2);
    }
};

QTEST_MAIN(TestRetailReturnsState)
#include "tst_retail_returns_state.moc"
