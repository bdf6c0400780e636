// ctest-label: integration
// The bill's actions against the sandbox: the kitchen and the pre-bill, the typed discount, the
// promotion pickers, the customer with its debounced search and new customer, opening the checkout
// with its checks and arguments, and what follows a checkout; a bill paid in two goes through the real
// checkout dialog. Other dialogs are answered by a scripted host and the checkout dialog by a scripted
// opener; what reached the server is read from the sandbox log.
#include "bill_actions.h"
#include "bill_actions_customer_dialog.h"
#include "bill_actions_new_customer.h"
#include "bill_actions_voucher_picker.h"
#include "bill_pane_state.h"
#include "l10n.h"
#include "pos_screen_state.h"
#include "providers/auth_provider.h"
#include "providers/pos_provider.h"
#include "providers/root_scope.h"
#include "services/session_services.h"
#include "screens/checkout/checkout_dialog_state.h"
#include "screens/checkout/checkout_pending_keys.h"
#include "services/api/pos_api.h"
#include "services/api/printing_api.h"
#include "services/api/retail_api.h"
#include "services/api_service.h"
#include "services/black_box.h"
#include "services/local_store.h"
#include "services/socket_service.h"
#include "support/fake_debouncer_time.h"
#include "support/pos_screen_support.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/sandbox_sign_in.h"
#include "support/scripted_dialog_host.h"
#include "table_operations_split_picker.h"
#include "text_prompt_dialog_state.h"
#include "ui/app_shell.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest/QTest>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

namespace {

// Runs the bill's actions on a screen opened afresh for each test, with a sandbox server behind
// it. A test usually saves an order through the API, opens its table so the till loads it, then
// runs an action and compares the till's state, the toasts and the logged requests. Dialogs are
// answered in advance through m_dialogs, and the checkout through m_checkoutAnswer unless a test
// installs its own shower. Opening a table clears the request log, so an order must be set up
// before it and requests counted after it. Actions started by requestAction are not awaited and
// need the retrying checks.
QString billText(const Json &v) { return v.is_string() ? qstr(v.get<std::string>()) : qstr(v.dump()); }

// One dish of an order to set up; openOrder sends it without a note or modifiers.
struct BillPick
{
    QString menuItemId;
    int qty = 1;
};

} // namespace

class TestBillActions : public QObject, protected PosScreenSession
{
    Q_OBJECT

    // The real checkout dialog instead (useRealCheckout): what the cashier does in each one, in turn,
    // and what each showed when it opened ("label=value" of its rows, then the amount due).
    QList<std::function<void(CheckoutDialogState &)>> m_cashier;
    QList<QStringList> m_dialogShown;

    BillActions &actions() { return *m_screen->billActions(); }

    // The checkout opens the real dialog against the sandbox; the cashier's next step drives it and its
    // own result goes back to the bill.
    void useRealCheckout()
    {
        // The arguments are taken by value so that the coroutine keeps its own copy across its
        // waits. The returned optional is what the bill's checkout flow goes on with: a result to
        // act on, or nothing when the dialog was left.
        actions().setCheckoutShower([this](CheckoutArgs args) -> QCoro::Task<std::optional<Json>> {
            m_checkouts.append(args);
            CheckoutDialogState dialog(*m_api, *m_shell, args);
            QStringList shown;
            // The rows come first and the two amounts last, so a test can read the amounts from
            // the end of the list whatever number of rows the dialog has.
            for (const QVariant &row : dialog.summaryRows() + dialog.totalsRows())
                shown << row.toMap().value(QStringLiteral("label")).toString() + u'='
                             + row.toMap().value(QStringLiteral("value")).toString();
            shown << QStringLiteral("payable=") + dialog.payableText()
                  << QStringLiteral("amount=") + dialog.amountText();
            m_dialogShown.append(shown);
            // Two levels of answer are kept: the outer optional says that the dialog has finished,
            // and the variant inside may still be invalid when it finished without a result. The
            // pointer is shared with the signal handler.
            auto ended = std::make_shared<std::optional<QVariant>>();
            QObject::connect(&dialog, &DialogState::finished, [ended](const QVariant &v) { *ended = v; });
            if (!m_cashier.isEmpty())
                m_cashier.takeFirst()(dialog);
            // A submission that fails leaves the dialog open: the test then fails rather than hangs.
            if (!*ended) {
                // The signal is awaited only when it has not come yet. If the cashier's step
                // finished the dialog synchronously, a wait begun now would miss the signal and
                // run its full ten seconds.
                auto finishing = qCoro(&dialog, &DialogState::finished, std::chrono::seconds(10));
                co_await finishing;
            }
            // The dialog goes once its own step has returned, as a dialog host lets it.
            auto tick = QCoro::sleepFor(std::chrono::milliseconds(0));
            co_await tick;
            std::optional<Json> result;
            // A finish with an invalid variant and a wait that timed out both give the bill an
            // empty result, the same as a dialog closed without paying.
            if (ended->has_value() && (*ended)->isValid())
                result = fromVariant(**ended);
            co_return result;
        });
    }

    // An order saved on a table (sent to the kitchen unless `waiting`); its line ids in order.
    QStringList openOrder(const QString &tableId, const QList<BillPick> &picks, bool waiting = false)
    {
        // The order is made straight through the API rather than through the till's cart, so the
        // till knows nothing of it until openTable loads the floor and selects the table.
        Json items = Json::array();
        for (const BillPick &p : picks)
            items.push_back({{"menu_item_id", sstr(p.menuItemId)}, {"qty", p.qty}, {"note", ""}, {"mods", Json::array()}});
        const Json body = {{"table_id", sstr(tableId)}, {"source", "cashier"}, {"items", items}};
        const Json order = runTask(m_api->pos().createOrUpdateOrder(body));
        // Unconfirmed lines make the checkout refuse the bill, so tests that pay leave `waiting`
        // at false.
        if (!waiting)
            runTask(m_api->pos().confirmOrderItems(billText(order["id"])));
        // The ids come from the reply to the save, so they follow the server's order of lines.
        QStringList ids;
        for (const Json &line : order["items"])
            ids << billText(line["id"]);
        return ids;
    }
    // Selects a table the way the till needs it: the floor is read first so that an order just
    // saved through the API is on it, then the matching table is selected. The log is cleared
    // last, which keeps these reads out of the counts a test makes afterwards.
    void openTable(const QString &tableId)
    {
        runTask(pos().loadFloor());
        for (const TableModel &t : pos().tables()) {
            if (t.id == tableId)
                runTask(pos().selectTable(t));
        }
        QVERIFY(pos().selectedTable());
        sandbox::clearRequests();
    }
    // Counts the logged reads of customers. The asterisk stands for every query; it cannot be the
    // empty string, because that one counts only the reads sent without a query.
    int customerReads(const QString &query = QStringLiteral("*")) const
    {
        int n = 0;
        for (const Json &r : sandbox::logged("GET", QStringLiteral("/api/customers"))) {
            if (query == QLatin1String("*") || billText(r["query"]) == query)
                ++n;
        }
        return n;
    }
    // Builds the customer dialog on a hand-driven clock and timers, so the debounce moves only
    // when a test advances the time. Requests still go to the sandbox and take real time. The
    // callers declare the fake time before the dialog, so it is destroyed after it.
    std::unique_ptr<PosCustomerDialogState> customerDialog(FakeDebouncerTime &time, QList<Json> loaded)
    {
        PosCustomerDialogState::Timing timing{time.clock(), time.timers()};
        return std::make_unique<PosCustomerDialogState>(m_api->retail(), *m_shell, std::move(loaded), std::nullopt,
                                                        std::move(timing));
    }
    static QStringList shownIds(PosCustomerDialogState &dialog)
    {
        QStringList ids;
        for (const Json &row : dialog.customers()->rows())
            ids << billText(row["id"]);
        return ids;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        useSandboxHome();
    }

    void init()
    {
        // The reset comes before the screen opens, so that the screen reads fresh data; the log is
        // cleared after it, so that the screen's own opening requests are not counted as a test's.
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
        openPosScreen();
        sandbox::clearRequests();
    }

    void cleanupTestCase() { closePosScreen(); }

    // ---- The bill pane's buttons reach their flows

    void paneActionsReachTheirFlows_data()
    {
        // The action is the name the pane passes to requestAction. A row names either a dialog or
        // a toast, and the one left empty is not checked.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("dialog"); // the dialog asked for, "" for none
        QTest::addColumn<QString>("toast");
        QTest::newRow("kitchen") << "sendKitchen" << "" << "Đã gửi món vào bếp/bar.";
        QTest::newRow("pre-bill") << "printPrebill" << "" << "Đã gửi lệnh in tạm tính.";
        QTest::newRow("discount") << "setDiscount" << QString(TextPromptDialogState::kKey) << "";
        QTest::newRow("promotion") << "pickOrderVoucher" << QString(PosVoucherPickerDialogState::kKey) << "";
        QTest::newRow("customer") << "pickCustomer" << QString(PosCustomerDialogState::kKey) << "";
        QTest::newRow("move") << "moveTable" << "pos/table-picker" << "";
        QTest::newRow("merge") << "mergeTable" << "pos/table-picker" << "";
        QTest::newRow("split") << "splitBill" << "pos/split-items" << "";
    }
    void paneActionsReachTheirFlows()
    {
        QFETCH(QString, action);
        QFETCH(QString, dialog);
        QFETCH(QString, toast);
        openOrder(QStringLiteral("t-a3"), {{"m-cf-sua", 2}, {"m-banh-mi", 1}});
        openTable(QStringLiteral("t-a3"));
        // The request returns before its flow has finished, so the dialog and the toast are waited
        // for instead of compared at once.
        m_screen->bill()->requestAction(action);
        if (!dialog.isEmpty()) {
            QTRY_COMPARE(m_dialogs->asked.size(), 1);
            QCOMPARE(m_dialogs->asked[0].key, dialog);
        }
        if (!toast.isEmpty())
            QTRY_COMPARE(toasts(), QStringList{toast});
    }

    void linePromotionPicker()
    {
        openOrder(QStringLiteral("t-a3"), {{"m-cf-sua", 2}});
        openTable(QStringLiteral("t-a3"));
        const CartItemPtr line = pos().cartLine(0);
        // The line gets a promotion first. Only then can the test tell that the picker does not
        // mark "none" as current, and that the choice below really removes something.
        pos().setLineVoucher(line, QStringLiteral("v-cf-hat"));
        // An answer is a choice, unlike a dismissal: this one takes the line's promotion off.
        m_dialogs->answer(PosVoucherPickerDialogState::kKey, QString(QLatin1String("")));
        runTask(actions().pickLineVoucher(line));
        QCOMPARE(m_dialogs->asked[0].state.value(QStringLiteral("title")).toString(),
                 QStringLiteral("CTKM cho \"Cà phê sữa đá\""));
        // The line's promotion is the current one.
        QVERIFY(!m_dialogs->asked[0].state.value(QStringLiteral("noneCurrent")).toBool());
        // Line promotions are kept by line id, so a removed one leaves no entry behind.
        QVERIFY(!pos().lineVouchers().contains(sstr(line->id)));
    }

    // ---- Kitchen and pre-bill

    void sendKitchenConfirmsTheWaitingLines()
    {
        // Saved without confirmation, the line waits for the kitchen, which is what
        // hasPendingLines reports and what sendKitchen has to clear.
        openOrder(QStringLiteral("t-a2"), {{"m-cf-sua", 1}}, true);
        openTable(QStringLiteral("t-a2"));
        QVERIFY(m_screen->bill()->hasPendingLines());
        runTask(actions().sendKitchen());
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/orders/%1/confirm").arg(*pos().activeOrderId())).size(), 1);
        QVERIFY(!m_screen->bill()->hasPendingLines());
        QCOMPARE(toasts(), QStringList{"Đã gửi món vào bếp/bar."});

        // Refused: the fixed text and the server's.
        openOrder(QStringLiteral("t-a4"), {{"m-tra-dao", 1}}, true);
        openTable(QStringLiteral("t-a4"));
        // The two last arguments are the delay and the status: an immediate 409 for this order's
        // confirmation. The path holds the order's id, so it can be scripted only after the table
        // is open.
        sandbox::scriptReply("POST", QStringLiteral("/api/orders/%1/confirm").arg(*pos().activeOrderId()),
                             {{"error", "Bếp đang tạm dừng nhận món"}}, 0, 409);
        // The refusal does not come out of the task as an exception; the action ends normally and
        // reports it in a toast.
        runTask(actions().sendKitchen());
        QCOMPARE(toasts().last(), QStringLiteral("Không gửi được món: Bếp đang tạm dừng nhận món"));
    }

    void prebillPrintsTheSavedOrder()
    {
        openOrder(QStringLiteral("t-a3"), {{"m-cf-sua", 2}});
        openTable(QStringLiteral("t-a3"));
        runTask(actions().printPrebill());
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/orders/%1/receipt/print").arg(*pos().activeOrderId())).size(), 1);
        QCOMPARE(toasts(), QStringList{"Đã gửi lệnh in tạm tính."});

        // A free table without lines: no order, nothing sent and nothing said.
        openTable(QStringLiteral("t-a5"));
        runTask(actions().printPrebill());
        // Opening the second table cleared the log, so an empty log means the action sent nothing.
        // The toast count still includes the one from the first print.
        QCOMPARE(sandbox::requestLines(), QStringList());
        QCOMPARE(toasts().size(), 1);
    }

    // The pre-bill's answer is lost: pressed again, the same request goes under its key and the server
    // answers with the first print, so one pre-bill comes out. A press after an answer prints again.
    void aPrebillWhoseAnswerIsLostPrintsOnce()
    {
        openOrder(QStringLiteral("t-a3"), {{"m-cf-sua", 2}});
        openTable(QStringLiteral("t-a3"));
        const QString path = QStringLiteral("/api/orders/%1/receipt/print").arg(*pos().activeOrderId());
        // Counts the print jobs the server holds, not the requests sent. The two differ here: a
        // repeated request under the same key is logged twice but adds no second job.
        const auto prebills = [this] {
            int n = 0;
            for (const Json &job : runTask(m_api->printing().getPrintJobs()))
                n += billText(job["type"]) == QLatin1String("prebill") ? 1 : 0;
            return n;
        };
        // The server handles the request and only its answer is lost, so a job already exists when
        // the till reports a failure.
        sandbox::script({{"method", "POST"}, {"path", sstr(path)}, {"drop_reply", true}});
        runTask(actions().printPrebill());
        QVERIFY2(toasts().last().startsWith(QStringLiteral("Không in được tạm tính: ")), qPrintable(toasts().last()));
        runTask(actions().printPrebill());
        QCOMPARE(toasts().last(), QStringLiteral("Đã gửi lệnh in tạm tính."));
        const QList<Json> sent = sandbox::logged("POST", path);
        QCOMPARE(sent.size(), 2);
        // The pre-bill's key travels in a request header, whereas the payment's key further down
        // is read from the request body.
        const QString key = billText(sent[0]["headers"]["idempotency-key"]);
        QVERIFY(!key.isEmpty());
        QCOMPARE(billText(sent[1]["headers"]["idempotency-key"]), key);
        QCOMPARE(prebills(), 1);

        // The previous press was answered, which ends the life of its key. This one must count as
        // a new print: under the old key the server would repeat its answer and the job count
        // would stay at 1.
        runTask(actions().printPrebill());
        QVERIFY(billText(sandbox::logged("POST", path).last()["headers"]["idempotency-key"]) != key);
        QCOMPARE(prebills(), 2);
    }

    // ---- Discount and promotions

    void typedDiscountIsApplied_data()
    {
        QTest::addColumn<QVariant>("typed");
        QTest::addColumn<double>("discount");
        // The bill is two coffees at 29 000, so 58 000 before discounts. "20.000" is read as
        // twenty thousand, the dot being a grouping mark. Unreadable text sets 0, and 999 000 is
        // cut to the 58 000 subtotal. Only a dismissal leaves the earlier 5 000 in place.
        QTest::newRow("grouped") << QVariant(QStringLiteral("20.000")) << 20000.0;
        QTest::newRow("unreadable") << QVariant(QStringLiteral("abc")) << 0.0;
        QTest::newRow("above the subtotal") << QVariant(QStringLiteral("999.000")) << 58000.0;
        QTest::newRow("dismissed") << QVariant() << 5000.0;
    }
    void typedDiscountIsApplied()
    {
        QFETCH(QVariant, typed);
        QFETCH(double, discount);
        openOrder(QStringLiteral("t-a3"), {{"m-cf-sua", 2}});
        openTable(QStringLiteral("t-a3"));
        // A starting discount different from every other expected value shows which answers
        // replace it and which leave it.
        pos().setDiscount(5000);
        if (typed.isValid())
            m_dialogs->answer(TextPromptDialogState::kKey, typed);
        else
            m_dialogs->dismiss(TextPromptDialogState::kKey);
        runTask(actions().setDiscount());
        QCOMPARE(m_dialogs->asked.size(), 1);
        // The prompt opens with the current discount as plain digits, without the grouping that
        // typed text may have.
        QCOMPARE(m_dialogs->asked[0].state.value(QStringLiteral("text")).toString(), QStringLiteral("5000"));
        QVERIFY(m_dialogs->asked[0].state.value(QStringLiteral("numeric")).toBool());
        QCOMPARE(pos().discount(), discount);
    }

    void orderPromotionPicker()
    {
        runTask(pos().loadActiveVouchers());
        openOrder(QStringLiteral("t-a3"), {{"m-cf-sua", 2}});
        openTable(QStringLiteral("t-a3"));
        m_dialogs->answer(PosVoucherPickerDialogState::kKey, QStringLiteral("v-giam10"));
        runTask(actions().pickOrderVoucher());
        QCOMPARE(pos().orderVoucherId(), std::optional<QString>(QStringLiteral("v-giam10")));
        // The picker is handed the list of promotions along with its title, so an empty list here
        // would mean the flow opened it without the vouchers loaded above.
        const QVariantList options = m_dialogs->asked[0].state.value(QStringLiteral("options")).toList();
        QVERIFY(!options.isEmpty());
        QCOMPARE(m_dialogs->asked[0].state.value(QStringLiteral("title")).toString(), QStringLiteral("Chọn CTKM cho cả bill"));

        // Closed: no change; "no promotion": none.
        m_dialogs->dismiss(PosVoucherPickerDialogState::kKey);
        runTask(actions().pickOrderVoucher());
        QCOMPARE(pos().orderVoucherId(), std::optional<QString>(QStringLiteral("v-giam10")));
        // The second opening knows the promotion chosen in the first, so "none" is not marked as
        // current.
        QVERIFY(!m_dialogs->asked[1].state.value(QStringLiteral("noneCurrent")).toBool());
        m_dialogs->answer(PosVoucherPickerDialogState::kKey, QString(QLatin1String("")));
        runTask(actions().pickOrderVoucher());
        QVERIFY(!pos().orderVoucherId());
    }

    // ---- Customer

    void customerChoiceSetsThePerk_data()
    {
        QTest::addColumn<QString>("customerId"); // "" sells without a customer
        QTest::addColumn<double>("discount");
        // The perk is worked out on the 58 000 bill and replaces the earlier 3 000: ten percent
        // gives 5 800, a fixed amount gives 20 000 and "free" gives the whole 58 000. A customer
        // without a perk leaves the 3 000 alone, while selling without a customer sets it to 0.
        QTest::newRow("pct 10 of 58000") << "c-ngoc-anh" << 5800.0;
        QTest::newRow("amount") << "c-minh-quan" << 20000.0;
        QTest::newRow("free") << "c-khach-vip" << 58000.0;
        QTest::newRow("no perk keeps the discount") << "c-thu-ha" << 3000.0;
        QTest::newRow("consumer clears it") << "" << 0.0;
    }
    void customerChoiceSetsThePerk()
    {
        QFETCH(QString, customerId);
        QFETCH(double, discount);
        openOrder(QStringLiteral("t-a3"), {{"m-cf-sua", 2}});
        openTable(QStringLiteral("t-a3"));
        pos().setDiscount(3000);
        // An earlier customer is set so that choosing none has something to remove.
        pos().setCustomer(Json{{"id", "c-old"}, {"name", "Khách cũ"}});
        // The host passes the dialog's own state, and the key makes the cast valid. The customer
        // is looked up by id in the loaded rows, so the test does not depend on their order.
        m_dialogs->script(PosCustomerDialogState::kKey, [customerId](DialogState &state) {
            auto &dialog = static_cast<PosCustomerDialogState &>(state);
            if (customerId.isEmpty()) {
                dialog.chooseNone();
                return;
            }
            const auto &rows = dialog.customers()->rows();
            for (int i = 0; i < rows.size(); ++i) {
                if (billText(rows[i]["id"]) == customerId)
                    dialog.choose(i);
            }
        });
        runTask(actions().pickCustomer());
        QCOMPARE(customerReads(QString()), 1); // loaded without a query
        if (customerId.isEmpty())
            QVERIFY(!pos().customer());
        else
            QCOMPARE(billText((*pos().customer())["id"]), customerId);
        QCOMPARE(pos().discount(), discount);
    }

    void customerLoadFailureIsToasted()
    {
        openOrder(QStringLiteral("t-a3"), {{"m-cf-sua", 1}});
        openTable(QStringLiteral("t-a3"));
        // The list is read before the dialog is asked for, so this failure ends the action with a
        // toast and no dialog.
        sandbox::scriptReply("GET", QStringLiteral("/api/customers"), {{"error", "Máy chủ bận"}}, 0, 503);
        runTask(actions().pickCustomer());
        QVERIFY(m_dialogs->asked.isEmpty());
        QCOMPARE(toasts().size(), 1);
        QVERIFY2(toasts().last().startsWith(QStringLiteral("Không tải được khách hàng: ")), qPrintable(toasts().last()));
    }

    void customerSearchIsDebounced()
    {
        FakeDebouncerTime time;
        const QList<Json> loaded{Json{{"id", "c-a"}, {"name", "A"}}, Json{{"id", "c-b"}, {"name", "B"}}};
        auto dialog = customerDialog(time, loaded);

        // Typed and cleared within 300 ms: no request, the loaded list.
        dialog->setQuery(QStringLiteral("Quân"));
        // The fake time is absolute. The text typed at 0 would be searched at 300; clearing it at
        // 200 cancels that, and running on to 2000 shows that no late timer is left.
        time.advanceTo(200);
        dialog->setQuery(QString());
        time.advanceTo(2000);
        QVERIFY(!dialog->searching());
        QCOMPARE(customerReads(), 0);
        QCOMPARE(shownIds(*dialog), (QStringList{"c-a", "c-b"}));

        // 300 ms after the last keystroke, one search with the text trimmed.
        dialog->setQuery(QStringLiteral("Qu"));
        // The second keystroke at 2100 restarts the wait. The first one's deadline of 2300 passes
        // without a request, nothing is sent at 2399, and the search goes out at 2400, exactly 300
        // ms after the last keystroke.
        time.advanceTo(2100);
        dialog->setQuery(QStringLiteral(" Minh Quân "));
        time.advanceTo(2399);
        QCOMPARE(customerReads(), 0);
        time.advanceTo(2400);
        // The timer has fired and the search counts as running at once. Its reply comes from the
        // sandbox in real time, so from here on the test waits instead of advancing the clock.
        QVERIFY(dialog->searching());
        QTRY_VERIFY(!dialog->searching());
        QCOMPARE(customerReads(), 1);
        // The logged query is percent-encoded, so it is decoded in full before it is compared with
        // the Vietnamese text.
        const QUrlQuery sent(billText(sandbox::logged("GET", QStringLiteral("/api/customers"))[0]["query"]));
        QCOMPARE(sent.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("Minh Quân"));
        QCOMPARE(shownIds(*dialog), QStringList{"c-minh-quan"});
    }

    void aStaleSearchReplyIsDropped()
    {
        FakeDebouncerTime time;
        auto dialog = customerDialog(time, {});
        // The first search's reply comes late, with a customer the newer search does not give.
        Json late = Json::array();
        late.push_back({{"id", "c-late"}, {"name", "Trễ"}});
        // The scripted reply serves one read, the first, after 400 ms. The second search gets the
        // sandbox's own data and so finishes earlier.
        sandbox::scriptReply("GET", QStringLiteral("/api/customers"), late, 400);
        // runSearch is called directly, which goes round the debounce. The task starts running
        // when called and has its request out when it returns, so the two searches overlap in a
        // known order.
        auto first = dialog->runSearch(QStringLiteral("an"));
        QVERIFY(dialog->searching());
        runTask(dialog->runSearch(QStringLiteral("Ngọc Anh")));
        QCOMPARE(customerReads(), 2);
        // The newer search alone decides whether the dialog still searches, even though the older
        // request has not been answered.
        QVERIFY(!dialog->searching());
        QCOMPARE(shownIds(*dialog), QStringList{"c-ngoc-anh"});
        // The late reply lands afterwards and changes nothing.
        runTask(std::move(first));
        QCOMPARE(shownIds(*dialog), QStringList{"c-ngoc-anh"});

        // Cleared while a search runs: its reply is dropped too.
        sandbox::scriptReply("GET", QStringLiteral("/api/customers"), late, 300);
        auto running = dialog->runSearch(QStringLiteral("x"));
        // An empty query returns to the loaded list, which is empty here. If the running search's
        // reply were still applied, c-late would appear in it.
        runTask(dialog->runSearch(QString()));
        runTask(std::move(running));
        QCOMPARE(shownIds(*dialog), QStringList());
        QVERIFY(!dialog->searching());
    }

    void aFailedSearchEmptiesTheListWithASnack()
    {
        FakeDebouncerTime time;
        auto dialog = customerDialog(time, {Json{{"id", "c-a"}, {"name", "A"}}});
        // The dialog starts with one loaded customer, so an empty list afterwards shows that the
        // failure cleared it instead of leaving old rows under a new query.
        sandbox::scriptReply("GET", QStringLiteral("/api/customers"), {{"error", "Máy chủ bận"}}, 0, 503);
        runTask(dialog->runSearch(QStringLiteral("an")));
        QVERIFY(dialog->empty());
        QVERIFY(!dialog->searching());
        QCOMPARE(dialog->emptyText(), QStringLiteral("Chưa có khách phù hợp"));
        // The failure is told inside the dialog as its own snack text, separate from the text
        // shown for an empty list.
        QVERIFY2(dialog->snackText().startsWith(QStringLiteral("Không tìm được khách hàng: ")),
                 qPrintable(dialog->snackText()));
    }

    void newCustomerIsSavedAndChosen()
    {
        // The form is used on its own, without the customer dialog around it, and its finished
        // signal tells saving from staying open.
        PosNewCustomerDialogState form(m_api->retail());
        QSignalSpy finished(&form, &DialogState::finished);
        // Four empty fields: nothing sent.
        form.setName(QStringLiteral("   "));
        runTask(form.save());
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/customers")).size(), 0);

        // Refused: the dialog stays with its input and the error.
        form.setName(QStringLiteral(" Bảo Ngọc "));
        form.setPhone(QStringLiteral("12"));
        // The refusal comes from the server: together with the accepted save it makes the two
        // posts counted below, while the blank form sent none.
        runTask(form.save());
        QCOMPARE(finished.count(), 0);
        QCOMPARE(form.errorText(), QStringLiteral("Số điện thoại không hợp lệ"));
        // Trimming applies to what is sent, not to what the user typed: the field keeps its spaces
        // while the request carries the bare name.
        QCOMPARE(form.name(), QStringLiteral(" Bảo Ngọc "));

        form.setPhone(QStringLiteral("0933444555"));
        runTask(form.save());
        QCOMPARE(finished.count(), 1);
        const auto saved = finished.at(0).at(0).value<PosCustomerChoice>();
        QCOMPARE(billText(saved.customer["name"]), QStringLiteral("Bảo Ngọc"));
        const QList<Json> posts = sandbox::logged("POST", QStringLiteral("/api/customers"));
        QCOMPARE(posts.size(), 2);
        const Json body = sandbox::bodyOf(posts.last());
        // The whole text of the body is compared, so the fields left empty and the order of the
        // keys are part of what must stay the same.
        QCOMPARE(QString::fromStdString(body.dump()),
                 QStringLiteral(R"({"name":"Bảo Ngọc","phone":"0933444555","tax_code":"","company":"","partner_type":"customer"})"));
    }

    void aSavedNewCustomerIsChosenAtOnce()
    {
        FakeDebouncerTime time;
        auto dialog = customerDialog(time, {});
        PosCustomerChoice saved;
        // The new customer's perk travels inside the saved object, so the choice carries it back
        // with the id and the name.
        saved.customer = Json{{"id", "c-new"}, {"name", "Khách mới"}, {"perk_type", "amount"}, {"perk_value", 7000}};
        m_dialogs->answer(PosNewCustomerDialogState::kKey, QVariant::fromValue(saved));
        QSignalSpy finished(dialog.get(), &DialogState::finished);
        // createCustomer returns before the nested dialog has been answered, so the finished
        // signal is waited for.
        dialog->createCustomer();
        QTRY_COMPARE(finished.count(), 1);
        const auto chosen = finished.at(0).at(0).value<PosCustomerChoice>();
        QVERIFY(!chosen.none);
        QCOMPARE(billText(chosen.customer["id"]), QStringLiteral("c-new"));

        // Left without saving: the customer dialog stays open.
        auto still = customerDialog(time, {});
        // The flag marks the moment the nested dialog was really cancelled. Checking done()
        // without it could pass simply because nothing had happened yet.
        bool dismissed = false;
        m_dialogs->script(PosNewCustomerDialogState::kKey, [&dismissed](DialogState &state) {
            state.cancel();
            dismissed = true;
        });
        still->createCustomer();
        QTRY_VERIFY(dismissed);
        QVERIFY(!still->done());
    }

    // ---- Opening the checkout

    void checkoutOpensWithTheBill()
    {
        openOrder(QStringLiteral("t-a3"), {{"m-cf-sua", 2}, {"m-banh-mi", 1}});
        openTable(QStringLiteral("t-a3"));
        pos().setDiscount(3000);
        // The discount starts a preview on the server; waiting for it makes the arguments come
        // from a breakdown that has arrived.
        QTRY_VERIFY(!pos().isPreviewingDiscount());
        // An empty answer is what the checkout gives when it is closed without payment.
        m_checkoutAnswer.reset(); // the cashier leaves the dialog
        runTask(actions().openCheckout());
        QCOMPARE(m_checkouts.size(), 1);
        const CheckoutArgs &args = m_checkouts[0];
        QCOMPARE(args.title, QStringLiteral("Checkout"));
        QCOMPARE(args.orderId, pos().activeOrderId());
        QCOMPARE(args.billLabel, *pos().activeBillNo());
        // Two coffees at 29 000 and one bread at 35 000 make 93 000.
        QCOMPARE(args.subtotal, 93000.0);
        // The dialog takes the manual discount off the total it is given: it asks the bill's total.
        QCOMPARE(args.total - args.manualDiscount, pos().displayTotal());
        // Two lines, not the three pieces on them.
        QCOMPARE(args.itemCount, std::optional<qint64>(2));
        QVERIFY(args.lines.isEmpty());
        QVERIFY(!args.customer);
        QVERIFY(!args.orderVoucher);
        // From the preview's breakdown, which names the bill's whole manual discount.
        QVERIFY(pos().discountPreview().has_value());
        QCOMPARE(args.manualDiscount, 3000.0);
        QCOMPARE(args.voucherDiscount, 0.0);
        // With the manual 3 000 given separately, the total stays at 93 000 and the dialog arrives
        // at 90 000, the total the bill shows.
        QCOMPARE(args.total, 93000.0);
        QVERIFY(!m_screen->bill()->openingCheckout());
        // Left without paying: the bill stays open, nothing is said.
        QVERIFY(pos().selectedTable());
        QCOMPARE(toasts(), QStringList());
    }

    void aManualDiscountInTheBreakdownIsNotTakenTwice()
    {
        openOrder(QStringLiteral("t-a3"), {{"m-cf-sua", 2}, {"m-banh-mi", 1}});
        openTable(QStringLiteral("t-a3"));
        runTask(pos().loadActiveVouchers());
        const QString preview = QStringLiteral("/api/orders/%1/discount-preview").arg(*pos().activeOrderId());
        // The scripted figures agree with each other: 3 000 manual, 9 000 voucher and 500 product
        // promotions are 12 500, and 93 000 less 12 500 is 80 500. Each part has a different
        // value, so one landing in the wrong argument would show.
        Json breakdown = Json::object();
        breakdown["manual"] = 3000;
        breakdown["voucher"] = 9000;
        breakdown["customer_perk"] = 0;
        breakdown["product_promos"] = 500;
        Json reply = Json::object();
        reply["subtotal"] = 93000;
        reply["discount"] = 12500;
        reply["total"] = 80500;
        reply["breakdown"] = breakdown;
        // The reply is good for five previews, because the voucher, the discount and the checkout
        // can each ask for one.
        sandbox::script({{"method", "POST"}, {"path", sstr(preview)}, {"body", reply}, {"times", 5}});
        pos().setOrderVoucher(QStringLiteral("v-giam10"));
        pos().setDiscount(3000);
        // Both conditions are needed: a preview may be held from the first change while the one
        // for the second is still running.
        QTRY_VERIFY(pos().discountPreview().has_value() && !pos().isPreviewingDiscount());
        runTask(actions().openCheckout());
        QCOMPARE(m_checkouts.size(), 1);
        const CheckoutArgs &args = m_checkouts[0];
        QCOMPARE(args.manualDiscount, 3000.0);
        QCOMPARE(args.voucherDiscount, 9000.0);
        QCOMPARE(args.productPromos, 500.0);
        QVERIFY(args.orderVoucher);
        QCOMPARE(args.orderVoucher->id, QStringLiteral("v-giam10"));
        QCOMPARE(args.selectedCombos, QStringList());
        // The dialog takes the manual discount off again: it gets the total before it.
        QCOMPARE(pos().displayTotal(), 80500.0);
        // The 80 500 due plus the 3 000 the dialog takes off again. Passing 80 500 itself would
        // make the dialog ask for 77 500.
        QCOMPARE(args.total, 83500.0);
    }

    // 50 000 in cash on a bill of 93 000, then the checkout again: it asks for the 43 000 left (amount
    // due, the pre-filled amount, the line it pays), says what was paid, and settles the bill with its
    // payments adding up to the bill. The first checkout, with nothing paid yet, asks for the whole bill.
    void aPartlyPaidBillAsksOnlyForWhatIsLeft()
    {
        // Two notes of 500 000 make up the 1 000 000 the shift is opened with.
        Json counts = Json::object();
        counts["500000"] = 2;
        runTask(pos().openShiftCounts(counts, 1000000, QStringLiteral("morning"), true));
        openOrder(QStringLiteral("t-a3"), {{"m-cf-sua", 2}, {"m-banh-mi", 1}});
        openTable(QStringLiteral("t-a3"));
        const QString orderId = *pos().activeOrderId();
        const QString payPath = QStringLiteral("/api/orders/%1/pay").arg(orderId);
        QCOMPARE(pos().displayTotal(), 93000.0);
        QCOMPARE(pos().paidTotal(), 0.0);
        // The tax of the whole bill is noted before anything is paid, as the second checkout is
        // given only a share of it.
        const double billVat = pos().cartVat();
        useRealCheckout();
        // The first cashier step replaces the pre-filled amount, adds it as a payment line and
        // confirms. The second one only confirms, so what it pays is exactly what the dialog
        // filled in.
        m_cashier.append([](CheckoutDialogState &dialog) {
            dialog.setAmountText(QStringLiteral("50000"));
            dialog.addLine();
            dialog.confirm();
        });
        m_cashier.append([](CheckoutDialogState &dialog) { dialog.confirm(); });

        runTask(actions().openCheckout());
        QCOMPARE(m_checkouts.size(), 1);
        QCOMPARE(m_checkouts[0].total, 93000.0);
        QCOMPARE(m_checkouts[0].paidBefore, 0.0);
        QCOMPARE(m_checkouts[0].vatAmount, billVat);
        // A bill without earlier payments has no such row at all, not a row with zero.
        QCOMPARE(m_dialogShown[0].filter(QStringLiteral("Đã thanh toán")), QStringList());
        QCOMPARE(m_dialogShown[0].mid(m_dialogShown[0].size() - 2),
                 (QStringList{QStringLiteral("payable=93.000đ"), QStringLiteral("amount=93000")}));
        QCOMPARE(toasts(), QStringList{QStringLiteral("Đã nhận một phần. Còn thiếu 43.000đ")});
        QVERIFY(pos().selectedTable());
        // A part payment must keep the same order selected; a new order here would leave the 50
        // 000 on one bill and the rest on another.
        QCOMPARE(pos().activeOrderId(), std::optional<QString>(orderId));
        QCOMPARE(pos().paidTotal(), 50000.0);

        runTask(actions().openCheckout());
        QCOMPARE(m_checkouts.size(), 2);
        const CheckoutArgs &again = m_checkouts[1];
        QCOMPARE(again.total, 43000.0);
        QCOMPARE(again.paidBefore, 50000.0);
        QCOMPARE(again.subtotal, 93000.0);
        // The tax is scaled to what is left, 43 000 of 93 000. One is added on both sides because
        // qFuzzyCompare does not work when a value is 0.
        QVERIFY(qFuzzyCompare(again.vatAmount + 1, billVat * 43000 / 93000 + 1));
        QVERIFY2(m_dialogShown[1].contains(QStringLiteral("Đã thanh toán=-50.000đ")), qPrintable(m_dialogShown[1].join(u';')));
        QCOMPARE(m_dialogShown[1].mid(m_dialogShown[1].size() - 2),
                 (QStringList{QStringLiteral("payable=43.000đ"), QStringLiteral("amount=43000")}));

        const QList<Json> pays = sandbox::logged("POST", payPath);
        QCOMPARE(pays.size(), 2);
        const Json body = sandbox::bodyOf(pays[1]);
        // One line of 43 000 is sent: the earlier payment is not sent again with it.
        QCOMPARE(body["lines"].size(), size_t(1));
        QCOMPARE(body["lines"][0]["method"].get<std::string>(), std::string("cash"));
        QCOMPARE(body["lines"][0]["amount"].get<qint64>(), 43000);
        const Json order = runTask(m_api->pos().getOrder(orderId));
        QCOMPARE(billText(order["status"]), QStringLiteral("paid"));
        QCOMPARE(order["paid_total"].get<qint64>(), 93000);
        qint64 paymentsSum = 0;
        for (const Json &p : order["payments"])
            paymentsSum += p["amount"].get<qint64>();
        // 50 000 and 43 000. Had the second checkout asked for the whole bill, the payments would
        // come to 143 000.
        QCOMPARE(paymentsSum, 93000);
        QVERIFY(!pos().selectedTable());
        // The paid amount belongs to the open bill and goes with it, so the next table does not
        // start with 50 000 counted as paid.
        QCOMPARE(pos().paidTotal(), 0.0);
        // The closing message names the whole bill, not the 43 000 of the last payment.
        QCOMPARE(toasts().last(), QStringLiteral("Đã thanh toán 93.000đ"));
    }

    // 50 000 in cash whose reply is lost, then the rest: the part is on the bill once, the rest is a
    // payment of its own (a new request key: the lost part's key would only get the part's answer
    // back), and the bill is paid; the rest is never asked again. Either the dialog's own read-back
    // shows the part landed, or the cashier closed the dialog first and the next checkout reads it.
    void aLostPartPaymentThenTheRest_data()
    {
        QTest::addColumn<bool>("cashierLeaves");
        QTest::newRow("the dialog reads the part back") << false;
        QTest::newRow("closed at once, the next checkout reads it") << true;
    }
    void aLostPartPaymentThenTheRest()
    {
        QFETCH(bool, cashierLeaves);
        // Begins without pending payment keys, so the two keys compared at the end both arise in
        // this case.
        CheckoutPendingKeys::clearAll();
        Json counts = Json::object();
        counts["500000"] = 2;
        runTask(pos().openShiftCounts(counts, 1000000, QStringLiteral("morning"), true));
        openOrder(QStringLiteral("t-a3"), {{"m-cf-sua", 2}, {"m-banh-mi", 1}});
        openTable(QStringLiteral("t-a3"));
        const QString orderId = *pos().activeOrderId();
        const QString payPath = QStringLiteral("/api/orders/%1/pay").arg(orderId);
        useRealCheckout();
        m_cashier.append([payPath, cashierLeaves](CheckoutDialogState &dialog) {
            dialog.setAmountText(QStringLiteral("50000"));
            dialog.addLine();
            // Armed only after the line is added and right before the confirmation, so the reply
            // lost is that of the part payment. The server has recorded the 50 000 all the same.
            sandbox::script({{"method", "POST"}, {"path", sstr(payPath)}, {"drop_reply", true}});
            if (cashierLeaves) {
                // The signal comes both when work starts and when it ends, so the handler leaves
                // only once the dialog is no longer busy. It stands for a cashier who closes the
                // dialog as soon as it allows it.
                QObject::connect(&dialog, &CheckoutDialogState::busyChanged, &dialog, [&dialog] {
                    if (!dialog.busy())
                        dialog.leave();
                });
            }
            dialog.confirm();
        });
        m_cashier.append([](CheckoutDialogState &dialog) { dialog.confirm(); });

        runTask(actions().openCheckout());
        QCOMPARE(m_checkouts.size(), 1);
        if (cashierLeaves) {
            // The till has not learned that the part landed: the bill stays open and no part
            // payment is announced.
            QVERIFY(pos().selectedTable());
            QVERIFY(!toasts().contains(QStringLiteral("Đã nhận một phần. Còn thiếu 43.000đ")));
        } else {
            QCOMPARE(toasts().last(), QStringLiteral("Đã nhận một phần. Còn thiếu 43.000đ"));
            QCOMPARE(pos().paidTotal(), 50000.0);
        }

        runTask(actions().openCheckout());
        QCOMPARE(m_checkouts.size(), 2);
        // Both cases meet here. Whether or not the first dialog could read the payment back,
        // opening the checkout again finds the 50 000 on the server's order.
        QCOMPARE(m_checkouts[1].paidBefore, 50000.0);
        QCOMPARE(m_dialogShown[1].mid(m_dialogShown[1].size() - 2),
                 (QStringList{QStringLiteral("payable=43.000đ"), QStringLiteral("amount=43000")}));

        const QList<Json> pays = sandbox::logged("POST", payPath);
        QCOMPARE(pays.size(), 2);
        const Json first = sandbox::bodyOf(pays[0]);
        const Json rest = sandbox::bodyOf(pays[1]);
        QCOMPARE(first["lines"][0]["amount"].get<qint64>(), 50000);
        QCOMPARE(rest["lines"][0]["amount"].get<qint64>(), 43000);
        // The key identifies one payment, not the bill.
        QVERIFY(billText(rest["idempotency_key"]) != billText(first["idempotency_key"]));
        const Json order = runTask(m_api->pos().getOrder(orderId));
        QCOMPARE(billText(order["status"]), QStringLiteral("paid"));
        QCOMPARE(order["paid_total"].get<qint64>(), 93000);
        QStringList payments;
        for (const Json &p : order["payments"])
            payments << billText(p["method"]) + u' ' + QString::number(p["amount"].get<qint64>());
        // Exactly two payments in this order: the lost part was recorded once and was not repeated
        // by the second checkout.
        QCOMPARE(payments, (QStringList{"cash 50000", "cash 43000"}));
        QVERIFY(!pos().selectedTable());
        QCOMPARE(toasts().last(), QStringLiteral("Đã thanh toán 93.000đ"));
    }

    void checkoutIsRefused_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("toast");
        // Each row stops the checkout for a different reason and expects that reason's own toast.
        QTest::newRow("lines wait for confirmation") << "pending" << "Xác nhận món trước khi thanh toán.";
        QTest::newRow("a promotion without a preview")
            << "promotion" << "Không tính được CTKM đã chọn. Bỏ chọn CTKM hoặc thử lại trước khi thanh toán.";
        // The discount equals the subtotal, which leaves nothing to pay; a bill with a total of 0
        // is refused with the same words as a missing bill.
        QTest::newRow("total 0") << "free" << "Không tìm thấy bill đang mở để thanh toán. Vui lòng chọn lại bàn.";
        // The breakdown holds the text "8.000" where a number belongs. The message names the
        // field, here manual, instead of reading the text as 8 or 8 000.
        QTest::newRow("a breakdown that is not a number")
            << "breakdown" << "Không mở được thanh toán: Số liệu CTKM không hợp lệ (manual)";
    }
    void checkoutIsRefused()
    {
        QFETCH(QString, setup);
        QFETCH(QString, toast);
        openOrder(QStringLiteral("t-a3"), {{"m-cf-sua", 2}}, setup == QLatin1String("pending"));
        openTable(QStringLiteral("t-a3"));
        const QString preview = QStringLiteral("/api/orders/%1/discount-preview").arg(*pos().activeOrderId());
        if (setup == QLatin1String("promotion")) {
            runTask(pos().loadActiveVouchers());
            // Every preview fails: the chosen promotion cannot be priced.
            sandbox::script({{"method", "POST"}, {"path", sstr(preview)}, {"status", 500}, {"body", {{"error", "x"}}}, {"times", 5}});
            pos().setOrderVoucher(QStringLiteral("v-giam10"));
            // The wait is for the failed preview to end. What is refused is then a promotion
            // without a price, not one still being priced.
            QTRY_VERIFY(!pos().isPreviewingDiscount());
        } else if (setup == QLatin1String("free")) {
            pos().setDiscount(pos().cartSubtotal());
            QTRY_VERIFY(!pos().isPreviewingDiscount());
        } else if (setup == QLatin1String("breakdown")) {
            // Every preview, also the checkout's own, gives the odd breakdown.
            sandbox::script({{"method", "POST"}, {"path", sstr(preview)}, {"times", 5},
                             {"body", {{"total", 50000}, {"breakdown", {{"manual", "8.000"}}}}}});
            pos().setDiscount(8000);
            // The odd breakdown is accepted as a preview; it is refused only when the checkout
            // turns it into arguments.
            QTRY_VERIFY(pos().discountPreview().has_value());
        }
        runTask(actions().openCheckout());
        QCOMPARE(m_checkouts.size(), 0);
        // value() gives an empty string for an index out of range, so a run without toasts fails
        // the comparison instead of stopping the program.
        QCOMPARE(toasts().value(toasts().size() - 1), toast);
        QVERIFY(!m_screen->bill()->openingCheckout());
    }

    void aDoublePressOpensOneCheckout()
    {
        openOrder(QStringLiteral("t-a3"), {{"m-cf-sua", 2}});
        openTable(QStringLiteral("t-a3"));
        m_screen->bill()->requestAction(QStringLiteral("openCheckout"));
        // The flag is up as soon as the first request returns, before any reply. That is what
        // makes the second press do nothing.
        QVERIFY(m_screen->bill()->openingCheckout());
        QVERIFY(m_screen->bill()->busy());
        m_screen->bill()->requestAction(QStringLiteral("openCheckout"));
        QTRY_VERIFY(!m_screen->bill()->openingCheckout());
        QCOMPARE(m_checkouts.size(), 1);
    }

    // The screen goes while the bill is read again before its checkout: the read's reply takes the gone
    // screen no further (the checkout went on to read the bill through the freed screen).
    void aScreenGoneWhileTheBillIsReadForCheckout()
    {
        openOrder(QStringLiteral("t-a3"), {{"m-cf-sua", 2}});
        openTable(QStringLiteral("t-a3"));
        // Another till adds a dish: the read before the checkout brings it, which tells that it came.
        const Json body = {{"id", sstr(*pos().activeOrderId())}, {"table_id", "t-a3"}, {"source", "cashier"},
                           {"items", Json::array({{{"menu_item_id", "m-cf-den"}, {"qty", 1}, {"note", ""}, {"mods", Json::array()}}})}};
        // The body names the existing order's id, so the dish joins that order instead of starting
        // another on the table.
        runTask(m_api->pos().createOrUpdateOrder(body));
        const QString path = QStringLiteral("/api/orders/%1").arg(*pos().activeOrderId());
        // The read is held until the screen has gone.
        sandbox::hold("GET", path);
        // The log is cleared after the hold is set, so the single read waited for below is the
        // checkout's own.
        sandbox::clearRequests();
        m_screen->bill()->requestAction(QStringLiteral("openCheckout"));
        QTRY_COMPARE(sandbox::logged("GET", path).size(), 1);
        // The screen is destroyed while its checkout waits for the held read. The till's data is
        // reached through pos(), which stays.
        m_screen.reset();
        // The result is the number of requests let go: one shows that the read was really held
        // when the screen went.
        QCOMPARE(sandbox::release("GET", path), 1);
        // The coffee line and the added dish make two lines. Their arrival shows that the reply
        // was processed, so the checks after it are not merely early.
        QTRY_COMPARE_WITH_TIMEOUT(pos().cartCount(), 2, 10000);
        const QStringList sent = sandbox::requestLines();
        runTask(m_api->pos().getTables()); // a round trip behind anything the reply set off
        // Only the test's own read of the tables may follow. Another request in between would have
        // been sent on behalf of the destroyed screen.
        QCOMPARE(sandbox::requestLines(), sent + QStringList{QStringLiteral("GET /api/tables")});
        QVERIFY(m_checkouts.isEmpty());
        QCOMPARE(toasts(), QStringList());
    }

    // ---- The amount asked is the server's due

    // Each case leaves the bill in a state where the till's copy and the server's order could part;
    // the cashier then presses pay twice and pays what the dialog asks. The dialog must ask the
    // expected amount, which is what the server says is due as it opens, with the server's lines
    // equal to the bill's; one payment settles the order, and the second press did nothing.
    void checkoutAsksTheServersDue_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<double>("asked");
        // Water at 10 000 and cola at 15 000 cost 25 000 apart and 20 000 as the combo, so losing
        // the combo in the reload would show as 25 000.
        QTest::newRow("a combo kept through the kitchen's reload") << "combo" << 20000.0;
        // Only the bread is split off. The 3 000 discount of the whole bill must not follow it,
        // which would make 32 000.
        QTest::newRow("a split-off part priced on its own") << "split" << 35000.0;
        // The till knows of 58 000; the other till's dish adds 25 000.
        QTest::newRow("another till added a dish") << "other till" << 83000.0;
        // 93 000 less the new discount of 8 000; the old one of 3 000 would give 90 000.
        QTest::newRow("a discount changed just before") << "discount" << 85000.0;
        // Eight coffees are 232 000. The new voucher takes 30 000 off; the old one's ten percent
        // would leave 208 800.
        QTest::newRow("a voucher changed just before") << "voucher" << 202000.0;
        // 93 000 less the 50 000 taken elsewhere.
        QTest::newRow("part paid at another till") << "paid part" << 43000.0;
        // 58 000 of coffee, 35 000 for the bread and 25 000 for the other dish. A bread saved
        // twice would make 153 000.
        QTest::newRow("a save reply lost, then another dish") << "lost save" << 118000.0;
    }
    void checkoutAsksTheServersDue()
    {
        QFETCH(QString, setup);
        QFETCH(double, asked);
        Json counts = Json::object();
        counts["500000"] = 2;
        runTask(pos().openShiftCounts(counts, 1000000, QStringLiteral("morning"), true));
        runTask(pos().loadMenu());
        runTask(pos().loadActiveVouchers());
        // An unknown id gives an empty item, so the expected amount and the list of dishes are
        // what catch a wrong one.
        const auto menuItem = [this](const QString &id) {
            for (const MenuItem &m : pos().menuItems()) {
                if (m.id == id)
                    return m;
            }
            return MenuItem{};
        };

        // What the dialog asked, and what the server held, each time it opened.
        QStringList askedTexts;
        QList<Json> serverDue;
        QList<QStringList> serverLines, billLines;
        // This shower compares the two sides before it pays. It fetches the order afresh, records
        // its due and its lines next to the cart's, and only then builds the dialog and confirms
        // the pre-filled amount unchanged.
        actions().setCheckoutShower([&, this](CheckoutArgs args) -> QCoro::Task<std::optional<Json>> {
            m_checkouts.append(args);
            const Json order = co_await m_api->pos().getOrder(*args.orderId);
            serverDue.append(order["remaining_due"]);
            QStringList server, bill;
            for (const Json &line : order["items"]) {
                // Cancelled lines are left out of the server's side, so the comparison covers only
                // the lines still to be paid.
                if (line["status"] != "cancelled")
                    server << billText(line["id"]) + u' ' + QString::number(line["qty"].get<int>());
            }
            for (const CartItemPtr &line : pos().cart())
                bill << line->id + u' ' + QString::number(line->qty);
            // Both lists are sorted because only the ids and quantities have to agree, not the
            // order of the lines.
            server.sort();
            bill.sort();
            serverLines.append(server);
            billLines.append(bill);
            CheckoutDialogState dialog(*m_api, *m_shell, args);
            askedTexts << dialog.amountText();
            auto ended = std::make_shared<std::optional<QVariant>>();
            QObject::connect(&dialog, &DialogState::finished, [ended](const QVariant &v) { *ended = v; });
            dialog.confirm();
            if (!*ended) {
                auto finishing = qCoro(&dialog, &DialogState::finished, std::chrono::seconds(10));
                co_await finishing;
            }
            auto tick = QCoro::sleepFor(std::chrono::milliseconds(0));
            co_await tick;
            std::optional<Json> result;
            if (ended->has_value() && (*ended)->isValid())
                result = fromVariant(**ended);
            co_return result;
        });

        // The split opens the checkout for the new part by itself, so that case must not press pay
        // as well.
        bool pressedSplit = false;
        if (setup == QLatin1String("combo")) {
            openTable(QStringLiteral("t-a3"));
            RetailVoucher combo;
            for (const RetailVoucher &v : pos().comboVouchers()) {
                if (v.id == QLatin1String("v-combo-nuoc"))
                    combo = v;
            }
            QCOMPARE(combo.id, QStringLiteral("v-combo-nuoc"));
            // The two SKUs are built by hand with just an id, a name and a price, so the case
            // needs no read of the catalogue.
            const Sku water = Sku::fromJson({{"id", "sku-nuoc-suoi"}, {"name", "Nước suối"}, {"price", 10000}});
            const Sku coke = Sku::fromJson({{"id", "sku-coca"}, {"name", "Coca"}, {"price", 15000}});
            pos().applyCombo(combo, {{water, 1}, {coke, 1}}, 1);
            // The combo exists only in the cart until this save; the kitchen can confirm lines
            // only on an order the server has.
            runTask(pos().submitOrder());
            // The kitchen's confirmation reloads the order from the server.
            runTask(actions().sendKitchen());
            // After the reload the till must still know both the chosen combo and the lines that
            // belong to it, since the checkout passes the combo on in its arguments.
            QCOMPARE(pos().selectedComboIds(), QStringList{QStringLiteral("v-combo-nuoc")});
            QCOMPARE(pos().comboItemGroups().size(), qsizetype(1));
        } else if (setup == QLatin1String("split")) {
            const QStringList ids = openOrder(QStringLiteral("t-a3"), {{"m-cf-sua", 2}, {"m-banh-mi", 1}});
            openTable(QStringLiteral("t-a3"));
            // The whole bill's discount and its preview.
            pos().setDiscount(3000);
            QTRY_VERIFY(pos().discountPreview() && !pos().isPreviewingDiscount());
            m_dialogs->script(SplitItemsDialogState::kKey, [](DialogState &state) {
                auto &picker = static_cast<SplitItemsDialogState &>(state);
                // Index 1 is the second line, the bread, which then becomes an order of its own.
                picker.toggle(1);
                picker.confirm();
            });
            runTask(m_screen->tableOperations()->splitBill());
            pressedSplit = true;
        } else if (setup == QLatin1String("other till")) {
            openOrder(QStringLiteral("t-a3"), {{"m-cf-sua", 2}});
            openTable(QStringLiteral("t-a3"));
            const Json body = {{"id", sstr(*pos().activeOrderId())}, {"table_id", "t-a3"}, {"source", "cashier"},
                               {"items", Json::array({{{"menu_item_id", "m-cf-den"}, {"qty", 1}, {"note", ""}, {"mods", Json::array()}}})}};
            const Json order = runTask(m_api->pos().createOrUpdateOrder(body));
            // The added dish is confirmed too. As a waiting line it would make the checkout refuse
            // the bill instead of asking for the new amount.
            runTask(m_api->pos().confirmOrderItems(billText(order["id"])));
        } else if (setup == QLatin1String("discount")) {
            openOrder(QStringLiteral("t-a3"), {{"m-cf-sua", 2}, {"m-banh-mi", 1}});
            openTable(QStringLiteral("t-a3"));
            pos().setDiscount(3000);
            QTRY_VERIFY(pos().discountPreview() && !pos().isPreviewingDiscount());
            // The preview of the new discount is still out when the cashier presses pay.
            sandbox::delayRoute("POST", QStringLiteral("/api/orders/%1/discount-preview").arg(*pos().activeOrderId()), 300);
            // No wait follows this change, on purpose: the till still holds the preview of 3 000
            // when pay is pressed.
            pos().setDiscount(8000);
        } else if (setup == QLatin1String("voucher")) {
            openOrder(QStringLiteral("t-a3"), {{"m-cf-sua", 8}});
            openTable(QStringLiteral("t-a3"));
            pos().setOrderVoucher(QStringLiteral("v-giam10"));
            QTRY_VERIFY(pos().discountPreview() && !pos().isPreviewingDiscount());
            // The first voucher's total is checked, so the later 202 000 is known to come from the
            // change and not from the starting state.
            QCOMPARE(pos().displayTotal(), 208800.0);
            sandbox::delayRoute("POST", QStringLiteral("/api/orders/%1/discount-preview").arg(*pos().activeOrderId()), 300);
            pos().setOrderVoucher(QStringLiteral("v-giam30k"));
        } else if (setup == QLatin1String("paid part")) {
            openOrder(QStringLiteral("t-a3"), {{"m-cf-sua", 2}, {"m-banh-mi", 1}});
            openTable(QStringLiteral("t-a3"));
            Json payment = {{"idempotency_key", "other-till-1"},
                            {"lines", Json::array({{{"method", "cash"}, {"amount", 50000}, {"reference", ""}}})}};
            // The payment goes straight to the server, so the till's own copy of the bill still
            // shows nothing paid until the checkout reads the order again.
            runTask(m_api->pos().payOrder(*pos().activeOrderId(), payment));
        } else if (setup == QLatin1String("lost save")) {
            openOrder(QStringLiteral("t-a3"), {{"m-cf-sua", 2}});
            openTable(QStringLiteral("t-a3"));
            // The server records the bread but its reply never comes back.
            sandbox::script({{"method", "POST"}, {"path", "/api/orders"}, {"drop_reply", true}});
            pos().addToCart(menuItem(QStringLiteral("m-banh-mi")));
            // The lost reply reaches the till as an exception, which this case expects. Other
            // exception types are not caught and would fail the test.
            try {
                runTask(pos().submitOrder());
            } catch (const ApiException &) {
            }
            pos().addToCart(menuItem(QStringLiteral("m-cf-den")));
            // This save follows one whose outcome the till does not know. It has to bring the new
            // dish without recording the bread a second time.
            runTask(pos().submitOrder());
            // Confirms the new lines, as the checkout does not open while lines wait.
            runTask(actions().sendKitchen());
        }

        if (!pressedSplit) {
            sandbox::clearRequests(); // another till's payment is not the cashier's
            m_screen->bill()->requestAction(QStringLiteral("openCheckout"));
            // A second press with the first still running; the single checkout and the single
            // payment below show that it was ignored.
            m_screen->bill()->requestAction(QStringLiteral("openCheckout"));
            QTRY_VERIFY_WITH_TIMEOUT(!m_screen->bill()->openingCheckout(), 10000);
        }
        QCOMPARE(m_checkouts.size(), 1);
        const QString orderId = *m_checkouts[0].orderId;
        // The dialog's amount is plain digits, so the expected number is turned into a whole
        // number without grouping before it is compared.
        QCOMPARE(askedTexts, QStringList{QString::number(qint64(asked))});
        QCOMPARE(serverDue[0].get<double>(), asked);
        // Equal amounts alone could hide two differences that cancel out, so the lines are
        // compared as well.
        QCOMPARE(billLines[0], serverLines[0]);
        if (setup == QLatin1String("combo"))
            QCOMPARE(m_checkouts[0].selectedCombos, QStringList{QStringLiteral("v-combo-nuoc")});
        // One payment, and it settled the order.
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/orders/%1/pay").arg(orderId)).size(), 1);
        const Json order = runTask(m_api->pos().getOrder(orderId));
        QCOMPARE(billText(order["status"]), QStringLiteral("paid"));
        QCOMPARE(order["remaining_due"].get<double>(), 0.0);
        if (setup == QLatin1String("lost save")) {
            QStringList dishes;
            for (const Json &line : order["items"])
                dishes << billText(line["menu_item_id"]) + u'x' + QString::number(line["qty"].get<int>());
            dishes.sort();
            // Each added dish is there once: neither lost with the missing reply nor doubled by
            // the second save.
            QCOMPARE(dishes, (QStringList{"m-banh-mix1", "m-cf-denx1", "m-cf-suax2"}));
        }
    }

    // ---- After the checkout

    void afterCheckout_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<bool>("billClosed");
        QTest::addColumn<QStringList>("shown");
        // A result that does not say fully_settled counts as settled. The toast names the total of
        // 58 000 even though 60 000 was paid.
        QTest::newRow("settled") << QByteArray(R"({"total":58000,"paid_total":60000})") << true
                                 << QStringList{"Đã thanh toán 58.000đ"};
        // Without a total, the paid total is named instead.
        QTest::newRow("settled, paid total") << QByteArray(R"({"paid_total":60000,"fully_settled":true})") << true
                                             << QStringList{"Đã thanh toán 60.000đ"};
        // The change is added to the same toast: 100 000 less 58 000 is 42 000.
        QTest::newRow("settled with change") << QByteArray(R"({"total":58000,"paid_total":100000,"change":42000})")
                                             << true << QStringList{"Đã thanh toán 58.000đ · Trả lại khách 42.000đ"};
        // Only an explicit false keeps the bill open, and the toast then tells what is still due.
        QTest::newRow("partial") << QByteArray(R"({"total":58000,"fully_settled":false,"remaining_due":18000})")
                                 << false << QStringList{"Đã nhận một phần. Còn thiếu 18.000đ"};
        // A failed print does not undo the payment: the bill closes, and the trimmed error follows
        // in a toast of its own.
        QTest::newRow("print error") << QByteArray(R"({"total":58000,"print_error":"  Máy in hết giấy "})") << true
                                     << QStringList{"Đã thanh toán 58.000đ",
                                                    "Đã thanh toán, nhưng chưa in được: Máy in hết giấy"};
        // Nothing but spaces counts as no print error, so no second toast appears.
        QTest::newRow("blank print error") << QByteArray(R"({"total":58000,"print_error":"  "})") << true
                                           << QStringList{"Đã thanh toán 58.000đ"};
    }
    void afterCheckout()
    {
        QFETCH(QByteArray, result);
        QFETCH(bool, billClosed);
        QFETCH(QStringList, shown);
        openOrder(QStringLiteral("t-a3"), {{"m-cf-sua", 2}});
        openTable(QStringLiteral("t-a3"));
        // The menu picker is opened first, so the test can see that it closes along with a settled
        // bill and stays open after a part payment.
        m_screen->setMenuPickerOpen(true);
        // The scripted shower hands this back as if the dialog had returned it, so no payment
        // reaches the server; the case is about how the bill reads the result.
        m_checkoutAnswer = Json::parse(result.toStdString());
        runTask(actions().openCheckout());
        QCOMPARE(m_checkouts.size(), 1);
        QCOMPARE(!pos().selectedTable().has_value(), billClosed);
        QCOMPARE(m_screen->menuPickerOpen(), !billClosed);
        QCOMPARE(toasts(), shown);
        // The floor and the shift were read again.
        QVERIFY(!sandbox::logged("GET", QStringLiteral("/api/tables")).isEmpty());
        // Both reads are expected in every row, the part payment included, since money has been
        // taken there too.
        QVERIFY(!sandbox::logged("GET", QStringLiteral("/api/shifts/current")).isEmpty());
    }
};

QTEST_MAIN(TestBillActions)
#include "tst_bill_actions.moc"
