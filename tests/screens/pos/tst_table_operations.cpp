// ctest-label: integration
// Operations on a whole table against the sandbox: clearing a free or busy table, refunding and
// clearing a table whose bill took money (the reason, then a manager's PIN), moving and merging the
// bill with their candidate tables, and splitting lines off into their own checkout.
#include "bill_actions.h"
#include "l10n.h"
#include "pos_screen_state.h"
#include "providers/auth_provider.h"
#include "providers/pos_provider.h"
#include "providers/root_scope.h"
#include "services/session_services.h"
#include "services/api/pos_api.h"
#include "services/api_service.h"
#include "services/black_box.h"
#include "services/local_store.h"
#include "services/socket_service.h"
#include "support/pos_screen_support.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/sandbox_sign_in.h"
#include "support/scripted_dialog_host.h"
#include "table_operations.h"
#include "table_operations_refund_dialog.h"
#include "table_operations_split_picker.h"
#include "table_operations_table_picker.h"
#include "ui/app_shell.h"
#include "widgets/confirm_dialog_state.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

#include <QTemporaryDir>
#include <QtTest/QTest>
#include <qcoro/qcorotimer.h>

namespace {

// Checks whole-table operations of a live POS screen from the outside: which dialogs were asked,
// which requests the sandbox logged, which toasts appeared and what the provider holds afterwards.
// The helpers put orders and payments on the server directly through the API, so the screen learns
// of them only when the floor is loaded again. Dialog answers are queued first, then an operation
// is run to its end as a task. The request log is emptied between preparation and operation, so
// counted requests belong to the operation alone.
QString opsText(const Json &v) { return v.is_string() ? qstr(v.get<std::string>()) : qstr(v.dump()); }

// One line to order. It stays an aggregate so that tests can write picks as {{"m-cf-sua", 2},
// {"m-banh-mi", 1}}.
struct OpsPick
{
    QString menuItemId;
    int qty = 1;
};

} // namespace

// The session base supplies the screen, API client, scripted dialogs and toasts. ops() goes
// through m_screen on each call, so it must not be called once a test has reset the screen.
class TestTableOperations : public QObject, protected PosScreenSession
{
    Q_OBJECT

    TableOperations &ops() { return *m_screen->tableOperations(); }

    // An order saved and sent to the kitchen on a table; the order with its lines.
    Json openOrder(const QString &tableId, const QList<OpsPick> &picks)
    {
        Json items = Json::array();
        for (const OpsPick &p : picks)
            items.push_back({{"menu_item_id", sstr(p.menuItemId)}, {"qty", p.qty}, {"note", ""}, {"mods", Json::array()}});
        const Json body = {{"table_id", sstr(tableId)}, {"source", "cashier"}, {"items", items}};
        const Json order = runTask(m_api->pos().createOrUpdateOrder(body));
        // The kitchen step runs after the save because it needs the id the server gave. The caller
        // gets the reply of the save, so the returned order shows its lines as they were before
        // this confirmation; the tests rely on it for order and line ids.
        runTask(m_api->pos().confirmOrderItems(opsText(order["id"])));
        return order;
    }
    // Part of the bill paid in cash.
    void payPart(const Json &order, int amount)
    {
        // A shift is opened before the payment is sent, with an empty count object and a float of
        // 1000000.
        Json counts = Json::object();
        runTask(m_api->pos().openShiftCounts(false, counts, 1000000, QStringLiteral("morning")));
        Json tender = Json::object();
        tender["method"] = "cash";
        tender["amount"] = amount;
        Json tenders = Json::array();
        tenders.push_back(tender);
        Json payment = Json::object();
        // The key is derived from the order id alone, so a second payPart on the same order would
        // send the same key again. Use it once per order.
        payment["idempotency_key"] = "ops_" + opsText(order["id"]).toStdString();
        payment["lines"] = tenders;
        runTask(m_api->pos().payOrder(opsText(order["id"]), payment));
    }
    // Looks the table up in the provider's current list and returns a copy. Load the floor first
    // if the server changed, since an older copy lacks the new order. An unknown id gives a
    // default TableModel, not a failure.
    TableModel table(const QString &id)
    {
        for (const TableModel &t : pos().tables()) {
            if (t.id == id)
                return t;
        }
        return {};
    }
    void openTable(const QString &tableId)
    {
        // The floor comes first so that the table handed to selectTable already carries the order
        // made through the API.
        runTask(pos().loadFloor());
        runTask(pos().selectTable(table(tableId)));
        // A failing QVERIFY leaves only this helper; the calling test is marked as failed but goes
        // on running.
        QVERIFY(pos().selectedTable());
        // Drops the loading and selecting traffic, so a test can count requests, or expect none,
        // from here on.
        sandbox::clearRequests();
    }
    // Dialog keys in the order they were asked, so a position in this list matches the same
    // position in m_dialogs->asked.
    QStringList askedKeys() const
    {
        QStringList keys;
        for (const auto &a : m_dialogs->asked)
            keys << a.key;
        return keys;
    }
    // The plain clear and the refunding clear post to the same path, so both are counted here;
    // only their bodies tell them apart.
    QList<Json> resets(const QString &tableId) const
    {
        return sandbox::logged("POST", QStringLiteral("/api/tables/%1/reset").arg(tableId));
    }
    // The codes a table picker offered, in its order.
    static QStringList pickerCodes(const ScriptedDialogHost::Asked &asked)
    {
        QStringList codes;
        // Titles look like "Bàn A1"; dropping the first four characters leaves "A1".
        for (const QVariant &row : asked.state.value(QStringLiteral("rows")).toList())
            codes << row.toMap().value(QStringLiteral("title")).toString().mid(4); // "Bàn " + code
        return codes;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        useSandboxHome();
    }

    // Runs before each test function and again before each data row. The locale is set before the
    // screen opens because the tests compare Vietnamese texts, and the log is cleared last so that
    // the opening traffic is not counted.
    void init()
    {
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
        openPosScreen();
        runTask(pos().loadFloor());
        sandbox::clearRequests();
    }

    void cleanupTestCase() { closePosScreen(); }

    // ---- Clear

    void clearTable_data()
    {
        QTest::addColumn<bool>("inUse");
        QTest::addColumn<QString>("message");
        // The question depends on the state of the table: a free one is offered a precautionary
        // clear, one in use gets a warning that its lines will be cancelled for good.
        QTest::newRow("free") << false << "Bàn A1 đang trống. Dọn lại để chắc chắn không còn dữ liệu treo?";
        QTest::newRow("in use") << true
                                << "Toàn bộ món đang có ở bàn A1 sẽ bị huỷ và bàn trở về trống. Chỉ dùng khi bàn bị kẹt "
                                   "trạng thái. Thao tác này không lấy lại được.";
    }
    void clearTable()
    {
        QFETCH(bool, inUse);
        QFETCH(QString, message);
        if (inUse) {
            openOrder(QStringLiteral("t-a1"), {{"m-cf-sua", 1}});
            // The bill of the table is open while it is cleared.
            openTable(QStringLiteral("t-a1"));
        }
        // The answer has to be queued before the signal, since the signal is what sets off the
        // confirmation.
        m_dialogs->answer(ConfirmDialogState::kKey, true);
        // The held card, as the floor reports it.
        emit m_screen->resetTableRequested(QStringLiteral("t-a1"));
        // The signal hands back no task to run, so the test polls for the toast. The checks below
        // do not retry: they count on the request and the floor reload being done once the toast
        // is up.
        QTRY_COMPARE(toasts(), QStringList{"Đã dọn sạch bàn A1."});
        QCOMPARE(m_dialogs->asked[0].state.value(QStringLiteral("title")).toString(), QStringLiteral("Dọn sạch bàn A1?"));
        QCOMPARE(m_dialogs->asked[0].state.value(QStringLiteral("message")).toString(), message);
        QVERIFY(m_dialogs->asked[0].state.value(QStringLiteral("danger")).toBool());
        QCOMPARE(resets(QStringLiteral("t-a1")).size(), 1);
        // Comparing the whole body shows that a plain clear sends the reason field alone, without
        // refund_paid or security_pin.
        QCOMPARE(QString::fromStdString(sandbox::bodyOf(resets(QStringLiteral("t-a1"))[0]).dump()),
                 QStringLiteral(R"({"reason":""})"));
        QVERIFY(table(QStringLiteral("t-a1")).orderId == std::nullopt);
        // Only the floor is read again: the open bill stays on screen.
        QCOMPARE(pos().selectedTable().has_value(), inUse);
    }

    void aDeclinedClearSendsNothing()
    {
        m_dialogs->answer(ConfirmDialogState::kKey, false);
        runTask(ops().confirmResetTable(table(QStringLiteral("t-a1"))));
        QCOMPARE(resets(QStringLiteral("t-a1")).size(), 0);
        QCOMPARE(toasts(), QStringList());
    }

    void refundAndClear_data()
    {
        // QVariant separates a dismissed dialog (invalid) from one answered with some text, which
        // an ordinary string column could not express.
        QTest::addColumn<QVariant>("reason"); // invalid: the refund dialog is dismissed
        QTest::addColumn<QVariant>("pin");    // invalid: the PIN prompt is dismissed
        // Counts refund requests on top of the plain clear. It is 1 for a wrong PIN too, because
        // the PIN is judged by the server and the request has to be sent first.
        QTest::addColumn<int>("refundsSent");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("pinAsked");
        QTest::newRow("refunded") << QVariant("Khách bỏ về") << QVariant("8642") << 1
                                  << QStringList{"Đã hoàn tiền và dọn bàn S2."} << true;
        // A PIN is scripted here although it must not be used: two characters are too few for a
        // reason, so the flow ends with a toast before the prompt.
        QTest::newRow("a short reason is refused before the PIN")
            << QVariant("ab") << QVariant("8642") << 0 << QStringList{"Nhập lý do hoàn tiền trước khi dọn bàn."}
            << false;
        QTest::newRow("a cancelled PIN is silent") << QVariant("Khách bỏ về") << QVariant() << 0 << QStringList()
                                                  << true;
        QTest::newRow("the refund dialog closed") << QVariant() << QVariant("8642") << 0 << QStringList() << false;
        QTest::newRow("a wrong PIN")
            << QVariant("Khách bỏ về") << QVariant("1111") << 1
            << QStringList{"Không hoàn tiền được: Mã PIN quản lý không đúng hoặc không có quyền hoàn tiền"} << true;
    }
    void refundAndClear()
    {
        QFETCH(QVariant, reason);
        QFETCH(QVariant, pin);
        QFETCH(int, refundsSent);
        QFETCH(QStringList, shown);
        QFETCH(bool, pinAsked);
        // A partial payment leaves the order on the table with money recorded on it, which is the
        // state that makes the server refuse a plain clear.
        payPart(openOrder(QStringLiteral("t-s2"), {{"m-tra-vai", 3}}), 40000);
        // Without this reload, table() would still return S2 as it was before the order.
        runTask(pos().loadFloor());
        sandbox::clearRequests();

        m_dialogs->answer(ConfirmDialogState::kKey, true);
        // Dismissing is scripted separately from answering, so closing a dialog is a different
        // outcome from confirming it with a poor value.
        if (reason.isValid())
            m_dialogs->answer(RefundResetDialogState::kKey, reason);
        else
            m_dialogs->dismiss(RefundResetDialogState::kKey);
        if (pin.isValid())
            m_dialogs->answer(ManagerPinDialogState::kKey, pin);
        else
            m_dialogs->dismiss(ManagerPinDialogState::kKey);
        runTask(ops().confirmResetTable(table(QStringLiteral("t-s2"))));

        // The plain clear was refused because money was taken; the refund dialog shows why.
        QCOMPARE(askedKeys().value(1), QString(RefundResetDialogState::kKey));
        // Index 1 is in range here: the comparison above reads with value(1), which gives an empty
        // string when no second dialog was asked, and a mismatch ends the test.
        const QString serverMessage = m_dialogs->asked[1].state.value(QStringLiteral("serverMessage")).toString();
        QVERIFY2(serverMessage.contains(QStringLiteral("đã ghi nhận")), qPrintable(serverMessage));
        QCOMPARE(m_dialogs->asked[1].state.value(QStringLiteral("title")).toString(),
                 QStringLiteral("Hoàn tiền và dọn bàn S2?"));
        // When it is asked, the PIN prompt comes third, after the confirmation and the refund
        // dialog, and its message repeats the table code and the reason.
        QCOMPARE(askedKeys().contains(ManagerPinDialogState::kKey), pinAsked);
        if (pinAsked)
            QCOMPARE(m_dialogs->asked[2].state.value(QStringLiteral("message")).toString(),
                     QStringLiteral("Hoàn tiền S2 và dọn bàn: Khách bỏ về"));
        const QList<Json> sent = resets(QStringLiteral("t-s2"));
        // The plain clear is sent in every row, since its refusal is what opens the refund dialog.
        // The "refunded" row therefore logs 1 + 1 = 2 requests, the short reason 1 + 0 = 1.
        QCOMPARE(sent.size(), 1 + refundsSent);
        // The last request is the refund. Its body must hold the reason and the PIN as typed, so
        // the wrong PIN row expects "1111" here.
        if (refundsSent)
            QCOMPARE(QString::fromStdString(sandbox::bodyOf(sent.last()).dump()),
                     QStringLiteral(R"({"reason":"Khách bỏ về","refund_paid":true,"security_pin":"%1"})")
                         .arg(pin.toString()));
        QCOMPARE(toasts(), shown);
        // Only the successful refund frees the table; after each other ending the order must still
        // be on it.
        QCOMPARE(table(QStringLiteral("t-s2")).orderId.has_value(), shown != QStringList{"Đã hoàn tiền và dọn bàn S2."});
    }

    void anotherClearFailureIsToasted()
    {
        // A refusal for another cause than money taken must not lead to the refund dialog: the
        // server's text is shown after the toast's prefix, and the confirmation stays the only
        // dialog.
        sandbox::scriptReply("POST", QStringLiteral("/api/tables/t-a1/reset"), {{"error", "Bàn đang khoá"}}, 0, 409);
        m_dialogs->answer(ConfirmDialogState::kKey, true);
        runTask(ops().confirmResetTable(table(QStringLiteral("t-a1"))));
        QCOMPARE(toasts(), QStringList{"Không dọn được bàn: Bàn đang khoá"});
        QCOMPARE(askedKeys(), QStringList{ConfirmDialogState::kKey});
    }

    // The screen closes while the server still works on the clear (or on the refund and clear): the
    // late answer, either way, finds nothing of the screen to touch.
    void aClearOutlivedByItsScreenTouchesNothing_data()
    {
        QTest::addColumn<QString>("tableId");
        QTest::addColumn<int>("status"); // 0: the real route answers, late
        QTest::addColumn<bool>("refund");
        QTest::newRow("cleared") << QStringLiteral("t-a1") << 0 << false;
        QTest::newRow("refused") << QStringLiteral("t-a1") << 409 << false;
        QTest::newRow("refunded") << QStringLiteral("t-s2") << 0 << true;
        QTest::newRow("refund refused") << QStringLiteral("t-s2") << 403 << true;
    }
    void aClearOutlivedByItsScreenTouchesNothing()
    {
        QFETCH(QString, tableId);
        QFETCH(int, status);
        QFETCH(bool, refund);
        if (refund) {
            payPart(openOrder(tableId, {{"m-tra-vai", 3}}), 40000);
            // The refund rows need the floor loaded again so that the table passed to the clear
            // carries its paid order.
            runTask(pos().loadFloor());
            m_dialogs->answer(RefundResetDialogState::kKey, QStringLiteral("Khách bỏ về"));
            m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        }
        const QString path = QStringLiteral("/api/tables/%1/reset").arg(tableId);
        // The same spec object is scripted once or twice. In the refund rows it is first queued
        // without delay for the plain clear, then again with the delay for the refund.
        Json spec = Json::object();
        spec["method"] = "POST";
        spec["path"] = sstr(path);
        if (refund) {
            // The plain clear is answered at once (refused: money was taken); the refund comes late.
            sandbox::script(spec);
        }
        // The delay leaves time to destroy the screen while the request is still unanswered.
        spec["delay_ms"] = 300;
        // With status 0 the spec gets neither status nor body, so the real route answers and only
        // the timing is changed.
        if (status) {
            spec["status"] = status;
            spec["body"] = {{"error", "Bàn đang khoá"}};
        }
        sandbox::script(spec);
        sandbox::clearRequests();
        m_dialogs->answer(ConfirmDialogState::kKey, true);
        // The task is kept instead of being run to its end, so the test can act while the request
        // is under way.
        auto clearing = ops().confirmResetTable(table(tableId));
        // The screen may go only after the delayed request has reached the server: the first one
        // for a plain clear, the second for a refund. Closing earlier would test a different
        // moment.
        QTRY_COMPARE(resets(tableId).size(), refund ? 2 : 1);
        m_screen.reset();
        // Runs the rest of the operation, now without its screen, so the late answer has been
        // handled before the toasts are checked.
        runTask(std::move(clearing));
        QCOMPARE(toasts(), QStringList());
    }

    // ---- Move and merge

    void moveOffersOnlyFreeTables()
    {
        // A2 and A3 are both in use, so A2 must be missing from the picker as a busy table and A3
        // as the table being moved.
        openOrder(QStringLiteral("t-a2"), {{"m-cf-sua", 1}});
        openOrder(QStringLiteral("t-a3"), {{"m-cf-sua", 2}});
        openTable(QStringLiteral("t-a3"));
        m_dialogs->answer(TablePickerDialogState::kKey, QStringLiteral("t-s1"));
        runTask(ops().moveTable());
        const auto &asked = m_dialogs->asked.at(0);
        QCOMPARE(asked.state.value(QStringLiteral("title")).toString(), QStringLiteral("Chuyển bàn A3 sang"));
        const QStringList codes = pickerCodes(asked);
        QVERIFY(!codes.contains(QStringLiteral("A3")));
        QVERIFY(!codes.contains(QStringLiteral("A2")));
        QVERIFY(codes.contains(QStringLiteral("A1")));
        // The expected order is plain string order by code, which puts the A tables before the S
        // tables.
        QStringList sorted = codes;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(codes, sorted);
        QVERIFY(asked.state.value(QStringLiteral("rows")).toList().at(0).toMap().value("detail").toString().endsWith(
            QStringLiteral("Trống")));
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/tables/t-a3/move")).size(), 1);
        // The selection follows the bill to its new table.
        QCOMPARE(pos().selectedTable()->id, QStringLiteral("t-s1"));
        QCOMPARE(toasts(), QStringList{"Đã chuyển bàn A3 sang S1."});
    }

    void mergeOffersOnlyTablesInUseWithTotals()
    {
        openOrder(QStringLiteral("t-a2"), {{"m-cf-sua", 1}});
        openOrder(QStringLiteral("t-a3"), {{"m-cf-sua", 2}});
        openTable(QStringLiteral("t-a3"));
        m_dialogs->answer(TablePickerDialogState::kKey, QStringLiteral("t-a2"));
        runTask(ops().mergeTable());
        const auto &asked = m_dialogs->asked.at(0);
        QCOMPARE(asked.state.value(QStringLiteral("title")).toString(), QStringLiteral("Gộp bàn A3 vào"));
        // An exact list: the free tables are left out, and so is A3 itself although it is in use.
        QCOMPARE(pickerCodes(asked), QStringList{"A2"});
        // The total is that of the candidate, not of the open bill: A2 holds one m-cf-sua at
        // 29.000đ, while the two on A3 would make 58.000đ.
        QVERIFY(asked.state.value(QStringLiteral("rows")).toList().at(0).toMap().value("detail").toString().endsWith(
            QStringLiteral("Đang có bill · 29.000đ")));
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/tables/t-a3/merge")).size(), 1);
        QCOMPARE(pos().selectedTable()->id, QStringLiteral("t-a2"));
        QCOMPARE(toasts(), QStringList{"Đã gộp bàn A3 vào A2."});
    }

    void moveAndMergeEndings_data()
    {
        QTest::addColumn<bool>("merge");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("move, picker closed") << false << false << QStringList();
        QTest::newRow("merge, picker closed") << true << false << QStringList();
        QTest::newRow("move refused") << false << true << QStringList{"Không chuyển được bàn: Bàn đích bận"};
        QTest::newRow("merge refused") << true << true << QStringList{"Không gộp được bàn: Bàn đích bận"};
    }
    void moveAndMergeEndings()
    {
        QFETCH(bool, merge);
        QFETCH(bool, refused);
        QFETCH(QStringList, shown);
        openOrder(QStringLiteral("t-a2"), {{"m-cf-sua", 1}});
        openOrder(QStringLiteral("t-a3"), {{"m-cf-sua", 2}});
        openTable(QStringLiteral("t-a3"));
        const QString path = QStringLiteral("/api/tables/t-a3/") + (merge ? "merge" : "move");
        if (refused) {
            // The target has to be one the picker would offer, a table in use for a merge (A2) and
            // a free one for a move (A1), so that only the scripted 409 makes the operation fail.
            m_dialogs->answer(TablePickerDialogState::kKey, merge ? QStringLiteral("t-a2") : QStringLiteral("t-a1"));
            sandbox::scriptReply("POST", path, {{"error", "Bàn đích bận"}}, 0, 409);
        } else {
            m_dialogs->dismiss(TablePickerDialogState::kKey);
        }
        runTask(merge ? ops().mergeTable() : ops().moveTable());
        QCOMPARE(sandbox::logged("POST", path).size(), refused ? 1 : 0);
        // Closed picker or refused request, the bill must stay open on its original table.
        QCOMPARE(pos().selectedTable()->id, QStringLiteral("t-a3"));
        QCOMPARE(toasts(), shown);
    }

    // ---- Split

    void splitPaysTheChosenLinesApart()
    {
        const Json order = openOrder(QStringLiteral("t-a3"), {{"m-cf-sua", 2}, {"m-banh-mi", 1}, {"m-tra-dao", 1}});
        openTable(QStringLiteral("t-a3"));
        const QString first = opsText(order["items"][0]["id"]);
        const QString third = opsText(order["items"][2]["id"]);
        // The callback works on the dialog's state as a user would. The third line is ticked
        // before the first on purpose, so that the order of the ids sent can be checked.
        m_dialogs->script(SplitItemsDialogState::kKey, [](DialogState &state) {
            auto &picker = static_cast<SplitItemsDialogState &>(state);
            picker.toggle(2);
            picker.toggle(0);
            picker.confirm();
        });
        // Scripts the outcome of the checkout. The total reported here is what the closing toast
        // shows, 97000 as "97.000đ".
        m_checkoutAnswer = Json{{"total", 97000}};
        runTask(ops().splitBill());
        QCOMPARE(m_dialogs->asked[0].state.value(QStringLiteral("title")).toString(), QStringLiteral("Tách bill bàn A3"));
        const QList<Json> splits = sandbox::logged("POST", QStringLiteral("/api/orders/%1/split").arg(opsText(order["id"])));
        QCOMPARE(splits.size(), 1);
        // The ids go out in the order they were ticked, not in the order of the bill.
        QCOMPARE(sandbox::bodyOf(splits[0])["item_ids"], Json::array({sstr(third), sstr(first)}));
        // The checkout of the split-off order, with its own lines only.
        QCOMPARE(m_checkouts.size(), 1);
        QVERIFY(m_checkouts[0].orderId && *m_checkouts[0].orderId != opsText(order["id"]));
        // Counts lines, not pieces: two coffees and one tea are three pieces on two lines.
        QCOMPARE(m_checkouts[0].itemCount, std::optional<qint64>(2));
        // 2 × 29000 + 39000 = 97000; the m-banh-mi line stays behind on the original order and is
        // not charged.
        QCOMPARE(m_checkouts[0].subtotal, 2 * 29000.0 + 39000.0);
        QCOMPARE(toasts(), QStringList{"Đã thanh toán 97.000đ"});
        // Once the split-off order is paid, no table is left selected.
        QVERIFY(!pos().selectedTable());
    }

    void splitNeedsTwoSavedLines()
    {
        const Json order = openOrder(QStringLiteral("t-a3"), {{"m-cf-sua", 1}});
        // The menu is needed further down, where a dish is looked up to add an unsaved line to the
        // cart.
        runTask(pos().loadMenu());
        openTable(QStringLiteral("t-a3"));
        // One line: nothing at all.
        runTask(ops().splitBill());
        // openTable emptied the log, so an empty list proves that the split stopped before any
        // request, even a save.
        QCOMPARE(sandbox::requestLines(), QStringList());

        // A second line the save refuses: one saved line is left, and the split stops after the save.
        MenuItem dish;
        for (const MenuItem &item : pos().menuItems()) {
            if (item.id == QLatin1String("m-tra-dao"))
                dish = item;
        }
        pos().addToCart(dish);
        // One saved line and one unsaved line. Two are enough to get past the first check, so the
        // split goes on to save the cart.
        QCOMPARE(pos().cartCount(), 2);
        // The reply is the order as it was first saved, so it still holds the single old line,
        // with skipped_items reporting the refused one.
        Json reply = order;
        reply["skipped_items"] = Json::array({Json{{"index", 0}, {"reason", "Hết món"}}});
        sandbox::scriptReply("POST", QStringLiteral("/api/orders"), reply);
        runTask(ops().splitBill());
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/orders")).size(), 1);
        // The refused line has left the cart, which falls from 2 to 1. The number of lines
        // therefore has to be checked again after the save, and the picker is never asked.
        QCOMPARE(pos().cartCount(), 1);
        QVERIFY(m_dialogs->asked.isEmpty());
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/orders/%1/split").arg(opsText(order["id"]))).size(), 0);
    }
};

QTEST_MAIN(TestTableOperations)
#include "tst_table_operations.moc"
