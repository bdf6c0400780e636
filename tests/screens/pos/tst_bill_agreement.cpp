// ctest-label: integration
// The bill on the till and the order on the server agree around the bill's actions and the table
// operations, against the sandbox: a second press while the first runs does nothing more; an answer
// that was refused for a stale state, or lost after the server acted, is followed by reading the bill
// back; a line is not changed while its save runs; the kitchen gets exactly the waiting lines shown;
// the multi-cancel selection follows a reload; a cancel that cannot be sent says it failed.
#include "bill_actions.h"
#include "bill_line_list_model.h"
#include "bill_pane_state.h"
#include "l10n.h"
#include "line_edit_sheet_state.h"
#include "pos_screen_state.h"
#include "providers/pos_provider.h"
#include "services/api/pos_api.h"
#include "services/api_service.h"
#include "support/pos_screen_support.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/scripted_dialog_host.h"
#include "table_operations.h"
#include "table_operations_split_picker.h"
#include "table_operations_table_picker.h"
#include "text_prompt_dialog_state.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

#include <QtTest/QTest>

#include <algorithm>
#include <cmath>

namespace {

// Ids may be strings or numbers. dump() turns the number 7 into "7", but on a string it would keep
// the quotes, so strings are taken out with get() instead.
QString agreeText(const Json &v) { return v.is_string() ? qstr(v.get<std::string>()) : qstr(v.dump()); }

struct AgreePick
{
    QString menuItemId;
    int qty = 1;
};

const QString kSavingRefusal = QStringLiteral("Món đang được lưu. Chờ lưu xong rồi sửa lại.");

} // namespace

// QObject has to stay the first base, as moc requires. The accessors below dereference pointers of
// the screen, so they may be used only after init() has opened it.
class TestBillAgreement : public QObject, protected PosScreenSession
{
    Q_OBJECT

    BillPaneState &bill() { return *m_screen->bill(); }
    BillActions &actions() { return *m_screen->billActions(); }
    TableOperations &ops() { return *m_screen->tableOperations(); }

    // An order saved on a table through the real route, sent to the kitchen unless `waiting`.
    Json openOrder(const QString &tableId, const QList<AgreePick> &picks, bool waiting = false)
    {
        Json items = Json::array();
        for (const AgreePick &p : picks)
            items.push_back({{"menu_item_id", sstr(p.menuItemId)}, {"qty", p.qty}, {"note", ""}, {"mods", Json::array()}});
        const Json body = {{"table_id", sstr(tableId)}, {"source", "cashier"}, {"items", items}};
        // This is the answer to the save, taken before the confirm below, so its statuses may be
        // out of date when it is returned. Tests take ids from it and nothing else.
        const Json order = runTask(m_api->pos().createOrUpdateOrder(body));
        if (!waiting)
            runTask(m_api->pos().confirmOrderItems(agreeText(order["id"])));
        return order;
    }
    void openTable(const QString &tableId)
    {
        // The order may have been saved through the API, past the till; the floor is loaded again
        // so that the table is selected with its current order.
        runTask(pos().loadFloor());
        for (const TableModel &t : pos().tables()) {
            if (t.id == tableId)
                runTask(pos().selectTable(t));
        }
        // A failed QVERIFY leaves only this helper, not the calling test, which runs on without a
        // selected table.
        QVERIFY(pos().selectedTable());
        // Loading and selecting may send requests of their own; dropping them here lets the tests
        // count just what their action sends.
        sandbox::clearRequests();
    }
    MenuItem dish(const QString &id)
    {
        if (pos().menuItems().isEmpty())
            runTask(pos().loadMenu());
        for (const MenuItem &item : pos().menuItems()) {
            if (item.id == id)
                return item;
        }
        return {};
    }
    // Rows can move when the bill is read back, so tests look a line up by id each time. -1 means
    // that the line is no longer on the bill.
    int rowOf(const QString &lineId)
    {
        for (int i = 0; i < pos().cartCount(); ++i) {
            if (pos().cartLine(i)->id == lineId)
                return i;
        }
        return -1;
    }
    // The live lines of an order as the server holds them: "id qty× note @unit price", sorted.
    QStringList serverLines(const QString &orderId)
    {
        const Json order = runTask(m_api->pos().getOrder(orderId));
        QStringList out;
        for (const Json &line : order["items"]) {
            // Cancelled lines stay in the server's order but not on the till's bill, so they must
            // be left out before the two are compared.
            if (agreeText(line["status"]) == u"cancelled")
                continue;
            out << QStringLiteral("%1 %2× %3 @%4")
                       .arg(agreeText(line["id"]), agreeText(line["qty"]), agreeText(line["note"]),
                            QString::number(std::llround(line["unit_price"].get<double>())));
        }
        out.sort();
        return out;
    }
    // The same of the bill on the till; every line must be saved.
    QStringList billLines()
    {
        QStringList out;
        for (const CartItemPtr &line : pos().cart())
            out << QStringLiteral("%1 %2× %3 @%4")
                       .arg(line->id, QString::number(line->qty), line->note, QString::number(std::llround(line->unitPrice())));
        out.sort();
        return out;
    }
    void verifyBillIsServers()
    {
        // activeOrderId() is an optional and is dereferenced next; a bill without an order has to
        // fail here first.
        QVERIFY(pos().activeOrderId());
        QCOMPARE(billLines(), serverLines(*pos().activeOrderId()));
    }
    // Empty when nothing was shown, so that a check on the text fails instead of reading from an
    // empty list.
    QString lastToast() const { return toasts().isEmpty() ? QString() : toasts().last(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        useSandboxHome();
    }

    // QtTest runs this before each row of data as well as each plain test. The sandbox is reset
    // before the screen opens on it, and the log is cleared last so that opening leaves no
    // requests behind.
    void init()
    {
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
        openPosScreen();
        runTask(pos().loadFloor());
        sandbox::clearRequests();
    }

    void cleanupTestCase() { closePosScreen(); }

    // ---- A second press while the first runs

    void aSecondPressDoesNothingMore_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("pre-bill") << "prebill";
        QTest::newRow("move") << "move";
        QTest::newRow("split") << "split";
    }
    // Both presses start before the test runs either task to its end, so the second meets the
    // first still under way. The checks then count requests, dialogs and toasts, any of which
    // could double if the second press got through.
    void aSecondPressDoesNothingMore()
    {
        QFETCH(QString, action);
        const Json order = openOrder(QStringLiteral("t-a3"), {{"m-cf-sua", 2}, {"m-banh-mi", 1}});
        const QString orderId = agreeText(order["id"]);
        openTable(QStringLiteral("t-a3"));
        QString path;
        std::function<QCoro::Task<>()> press;
        if (action == QLatin1String("prebill")) {
            path = QStringLiteral("/api/orders/%1/receipt/print").arg(orderId);
            press = [this] { return actions().printPrebill(); };
        } else if (action == QLatin1String("move")) {
            path = QStringLiteral("/api/tables/t-a3/move");
            m_dialogs->answer(TablePickerDialogState::kKey, QStringLiteral("t-a1"));
            press = [this] { return ops().moveTable(); };
        } else {
            path = QStringLiteral("/api/orders/%1/split").arg(orderId);
            // Ticking one of the two lines is what makes confirm() finish the picker; with none or
            // both it would stay open.
            m_dialogs->script(SplitItemsDialogState::kKey, [](DialogState &state) {
                auto &picker = static_cast<SplitItemsDialogState &>(state);
                picker.toggle(1);
                picker.confirm();
            });
            m_checkoutAnswer = Json{{"total", 35000}};
            press = [this] { return ops().splitBill(); };
        }
        // A QCoro task runs at once up to its first real wait, so this call has already begun the
        // action before the second is created. Both tasks are kept and then run to their end.
        auto first = press();
        auto second = press();
        runTask(std::move(second));
        runTask(std::move(first));
        QCOMPARE(sandbox::logged("POST", path).size(), 1);
        QCOMPARE(m_dialogs->asked.size(), action == QLatin1String("prebill") ? 0 : 1);
        QCOMPARE(toasts().size(), 1);
        // Failure texts begin with "Không", as in "Không chuyển được bàn: ", and a single toast
        // could just as well be one of those.
        QVERIFY2(!toasts()[0].startsWith(QStringLiteral("Không")), qPrintable(toasts()[0]));
        if (action == QLatin1String("prebill")) {
            // Once the first has ended, the next press prints again.
            runTask(actions().printPrebill());
            QCOMPARE(sandbox::logged("POST", path).size(), 2);
        }
    }

    // ---- An answer refused or lost after the request went out: the bill is read back

    void aTableOperationWithoutAnAnswerReadsTheBillBack_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("lost"); // false: the server refuses
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("failure");
        // Table and line count say where the bill ends once the server has acted: moved whole to
        // t-a1 with 3 lines, merged into t-a2 as 1 + 3 = 4, or left on t-a3 with 2 after one was
        // split off. A refusal changes nothing, so 3 stay on t-a3.
        QTest::newRow("move, answer lost") << "move" << true << "t-a1" << 3 << "Không chuyển được bàn: ";
        QTest::newRow("merge, answer lost") << "merge" << true << "t-a2" << 4 << "Không gộp được bàn: ";
        QTest::newRow("split, answer lost") << "split" << true << "t-a3" << 2 << "Không tách được bill: ";
        QTest::newRow("move refused") << "move" << false << "t-a3" << 3 << "Không chuyển được bàn: Bàn đích bận";
    }
    void aTableOperationWithoutAnAnswerReadsTheBillBack()
    {
        QFETCH(QString, action);
        QFETCH(bool, lost);
        QFETCH(QString, table);
        QFETCH(int, lines);
        QFETCH(QString, failure);
        openOrder(QStringLiteral("t-a2"), {{"m-tra-dao", 1}});
        const Json order = openOrder(QStringLiteral("t-a3"), {{"m-cf-sua", 2}, {"m-banh-mi", 1}, {"m-cf-den", 1}});
        openTable(QStringLiteral("t-a3"));
        QString path;
        if (action == QLatin1String("split")) {
            path = QStringLiteral("/api/orders/%1/split").arg(agreeText(order["id"]));
            m_dialogs->script(SplitItemsDialogState::kKey, [](DialogState &state) {
                auto &picker = static_cast<SplitItemsDialogState &>(state);
                picker.toggle(0);
                picker.confirm();
            });
        } else {
            path = QStringLiteral("/api/tables/t-a3/") + action;
            m_dialogs->answer(TablePickerDialogState::kKey,
                              action == QLatin1String("merge") ? QStringLiteral("t-a2") : QStringLiteral("t-a1"));
        }
        // Two different failures: a dropped reply lets the server do the work and loses only the
        // answer, while the scripted 409 answers in its place, so the tables stay as they were.
        if (lost)
            sandbox::script(Json{{"method", "POST"}, {"path", sstr(path)}, {"drop_reply", true}});
        else
            sandbox::scriptReply("POST", path, {{"error", "Bàn đích bận"}}, 0, 409);

        if (action == QLatin1String("split"))
            runTask(ops().splitBill());
        else if (action == QLatin1String("merge"))
            runTask(ops().mergeTable());
        else
            runTask(ops().moveTable());

        // The failure must not be met by sending the request again, since the server may already
        // have done the work.
        QCOMPARE(sandbox::logged("POST", path).size(), 1);
        QVERIFY2(lastToast().startsWith(failure), qPrintable(lastToast()));
        // The bill on screen is where the server says it is, with the server's lines.
        QVERIFY(pos().selectedTable());
        QCOMPARE(pos().selectedTable()->id, table);
        QCOMPARE(pos().cartCount(), lines);
        verifyBillIsServers();
        QVERIFY(m_checkouts.isEmpty());
    }

    void aCancelWithoutAnAnswerReadsTheBillBack_data()
    {
        QTest::addColumn<bool>("lost"); // false: the kitchen started the line, the till still shows it new
        QTest::newRow("the kitchen started the line") << false;
        QTest::newRow("the answer was lost") << true;
    }
    void aCancelWithoutAnAnswerReadsTheBillBack()
    {
        QFETCH(bool, lost);
        const Json order = openOrder(QStringLiteral("t-a6"), {{"m-cf-sua", 1}, {"m-banh-mi", 1}});
        const QString lineId = agreeText(order["items"][0]["id"]);
        openTable(QStringLiteral("t-a6"));
        const QString path = QStringLiteral("/api/orders/items/%1/cancel").arg(lineId);
        if (lost)
            sandbox::script(Json{{"method", "POST"}, {"path", sstr(path)}, {"drop_reply", true}});
        else
            runTask(m_api->pos().setItemStatus(lineId, QStringLiteral("preparing")));
        // The till has not been told of the kitchen's start, so it still counts the line as new;
        // the refused case depends on this stale status.
        QCOMPARE(pos().cartLine(rowOf(lineId))->status, QStringLiteral("new"));

        // The cashier may cancel a line the kitchen has not started: no question asked before it goes.
        if (!lost)
            m_dialogs->dismiss(ManagerPinDialogState::kKey);
        runTask(bill().cancelItem(pos().cartLine(rowOf(lineId))));
        QCOMPARE(sandbox::logged("POST", path).size(), 1);
        // Holds in both cases, though for different reasons: the lost cancel has removed the line
        // on the server, the refused one left it there as started.
        verifyBillIsServers();
        if (lost) {
            QVERIFY(m_dialogs->asked.isEmpty());
            QVERIFY2(lastToast().startsWith(QStringLiteral("Không hủy được món: ")), qPrintable(lastToast()));
            QCOMPARE(rowOf(lineId), -1);
            return;
        }
        // The server asks for the right to cancel a made line: the bill is read back as started and
        // the till asks for that PIN at once (dismissed here: nothing more is sent).
        QCOMPARE(pos().cartLine(rowOf(lineId))->status, QStringLiteral("preparing"));
        QCOMPARE(m_dialogs->asked.size(), 1);
        QVERIFY(m_dialogs->asked[0].state.value(QStringLiteral("message")).toString().startsWith(
            QStringLiteral("Xóa món ĐÃ chế biến")));
        QCOMPARE(sandbox::logged("POST", path).size(), 1);
    }

    // ---- A line is not changed while its save runs

    void aLineIsNotChangedWhileItsSaveRuns_data()
    {
        QTest::addColumn<QString>("when"); // the step during which the save starts
        QTest::newRow("before the sheet opens") << "before";
        QTest::newRow("while the sheet is open") << "sheet";
        QTest::newRow("while the note is typed") << "note";
        QTest::newRow("while the price is typed") << "price";
        QTest::newRow("before the × is pressed") << "cancel";
    }
    // In each row the save starts at another moment, and the outcome must be the same: the change
    // is refused with the same toast, one save goes out, and till and server end up equal.
    void aLineIsNotChangedWhileItsSaveRuns()
    {
        QFETCH(QString, when);
        // No order is made for t-a5 beforehand, so the line added next is unsaved and
        // submitOrder() is what first gives it a place on the server.
        openTable(QStringLiteral("t-a5"));
        const CartItemPtr line = pos().addToCart(dish(QStringLiteral("m-cf-sua")));
        // The server holds the save's answer back a moment, as a slow network does.
        sandbox::delayRoute("POST", QStringLiteral("/api/orders"), 150);
        // An optional because the save may start deep inside a dialog script; holding the task
        // here lets it outlive the script and be run to its end later.
        std::optional<QCoro::Task<>> saving;
        auto startSave = [&] { saving.emplace(pos().submitOrder()); };

        if (when == QLatin1String("before") || when == QLatin1String("cancel")) {
            startSave();
            // The row says so.
            const QModelIndex row = bill().lines()->index(0);
            QVERIFY(bill().lines()->data(row, BillLineListModel::SavingRole).toBool());
            QCOMPARE(bill().lines()->data(row, BillLineListModel::StatusLabelRole).toString(), QStringLiteral("Đang lưu…"));
        } else if (when == QLatin1String("sheet")) {
            m_dialogs->script(LineEditSheetState::kKey, [&](DialogState &state) {
                startSave();
                auto &sheet = static_cast<LineEditSheetState &>(state);
                // Two steps up would show as a difference between till and server if leaving the
                // sheet still applied them.
                sheet.increase();
                sheet.increase();
                sheet.dismiss();
            });
        } else {
            const bool note = when == QLatin1String("note");
            m_dialogs->script(LineEditSheetState::kKey, [note](DialogState &state) {
                auto &sheet = static_cast<LineEditSheetState &>(state);
                note ? sheet.chooseNote() : sheet.choosePrice();
            });
            // Changing the price asks for a manager's PIN before the text prompt appears; the note
            // goes straight to the prompt.
            if (!note)
                m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
            // note is captured by value because it is local to this branch, which has ended by the
            // time the script runs; startSave lives in the whole test and can be taken by
            // reference.
            m_dialogs->script(TextPromptDialogState::kKey, [&, note](DialogState &state) {
                startSave();
                state.finish(note ? QStringLiteral("Ít đá") : QStringLiteral("20000"));
            });
        }
        if (when == QLatin1String("cancel"))
            runTask(bill().cancelItem(line));
        else
            runTask(bill().editCartItem(line));
        // Also proves that the dialog script ran: had its dialog not opened, no save would have
        // started.
        QVERIFY(saving);
        runTask(std::move(*saving));

        if (when == QLatin1String("before"))
            QVERIFY(m_dialogs->asked.isEmpty());
        QCOMPARE(lastToast(), kSavingRefusal);
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/orders")).size(), 1);
        QCOMPARE(pos().cartCount(), 1);
        QVERIFY(line->persisted());
        verifyBillIsServers();
        QVERIFY(!bill().lines()->data(bill().lines()->index(0), BillLineListModel::SavingRole).toBool());
    }

    // ---- The kitchen gets what the bill shows

    void sendKitchenSendsOnlyTheLinesShown()
    {
        const Json order = openOrder(QStringLiteral("t-a4"), {{"m-cf-sua", 1}}, true);
        const QString orderId = agreeText(order["id"]);
        const QString shownId = agreeText(order["items"][0]["id"]);
        openTable(QStringLiteral("t-a4"));
        const CartItemPtr added = pos().addToCart(dish(QStringLiteral("m-banh-mi")));
        // A guest orders from the kiosk after the bill was opened: not on the cashier's screen.
        const Json guest = sandbox::request("POST", QStringLiteral("/__sandbox/self-order"),
                                            Json{{"branch", "sala"}, {"table_id", "t-a4"}})
                               .json;
        // The case needs the guest's lines on the very order that is open on the till, where a
        // confirm of the whole order would take them along.
        QCOMPARE(agreeText(guest["id"]), orderId);
        sandbox::clearRequests();

        runTask(actions().sendKitchen());

        const QList<Json> confirms = sandbox::logged("POST", QStringLiteral("/api/orders/%1/confirm").arg(orderId));
        QCOMPARE(confirms.size(), 1);
        QVERIFY(added->persisted());
        // The saved line and the one added on the till, in the bill's order. The second has a
        // server id only once it is saved, so sendKitchen() has to save before it confirms.
        QCOMPARE(sandbox::bodyOf(confirms[0])["item_ids"], Json::array({sstr(shownId), sstr(added->id)}));
        QCOMPARE(lastToast(), QStringLiteral("Đã gửi món vào bếp/bar."));
        const Json server = runTask(m_api->pos().getOrder(orderId));
        int guestWaiting = 0;
        for (const Json &line : server["items"]) {
            const bool fromGuest = agreeText(line["source"]) == u"customer_tablet";
            // Confirming turns a line from waiting into "new", so the guest's lines still reading
            // "pending_confirm" shows that the kitchen did not get them.
            QCOMPARE(agreeText(line["status"]), fromGuest ? QStringLiteral("pending_confirm") : QStringLiteral("new"));
            guestWaiting += fromGuest ? 1 : 0;
        }
        // Without the count, the loop would also pass if the guest's lines had vanished from the
        // order.
        QCOMPARE(guestWaiting, 2);
    }

    // ---- Multi-cancel

    void theSelectionFollowsAReload_data()
    {
        QTest::addColumn<bool>("cancelledElsewhere");
        QTest::newRow("the picked line is still on the bill") << false;
        QTest::newRow("another till cancelled the picked line") << true;
    }
    void theSelectionFollowsAReload()
    {
        QFETCH(bool, cancelledElsewhere);
        const Json order = openOrder(QStringLiteral("t-a4"), {{"m-cf-sua", 1}, {"m-banh-mi", 1}});
        const QString picked = agreeText(order["items"][1]["id"]);
        openTable(QStringLiteral("t-a4"));
        bill().toggleMultiCancelMode();
        bill().toggleSelection(rowOf(picked));
        QCOMPARE(bill().selectionCount(), 1);
        // The cancel goes through the API, as another till's would, so this till learns of it only
        // at the reload.
        if (cancelledElsewhere)
            runTask(m_api->pos().cancelItem(picked, QStringLiteral("Khách đổi ý"), std::nullopt));
        runTask(pos().reloadActiveOrder());

        if (cancelledElsewhere) {
            QCOMPARE(bill().selectionCount(), 0);
            QCOMPARE(bill().multiCancelText(), QStringLiteral("Chọn món để hủy"));
            return;
        }
        QCOMPARE(bill().selectionCount(), 1);
        // The row is looked up anew, since it may differ after the reload; the mark has to follow
        // the line, not the position.
        QVERIFY(bill().lines()->data(bill().lines()->index(rowOf(picked)), BillLineListModel::SelectedRole).toBool());
        runTask(bill().runMultiCancel());
        const QList<Json> batch =
            sandbox::logged("POST", QStringLiteral("/api/orders/%1/items/cancel-batch").arg(agreeText(order["id"])));
        QCOMPARE(batch.size(), 1);
        QCOMPARE(sandbox::bodyOf(batch[0])["item_ids"], Json::array({sstr(picked)}));
        QCOMPARE(lastToast(), QStringLiteral("Đã hủy 1 món."));
        verifyBillIsServers();
    }

    void aBatchCancelWithoutAnOrderSaysItFailed()
    {
        const Json order = openOrder(QStringLiteral("t-a4"), {{"m-cf-sua", 1}});
        openTable(QStringLiteral("t-a4"));
        // A save answer without the order's id leaves saved lines on a bill that names no order.
        Json orphan = runTask(m_api->pos().getOrder(agreeText(order["id"])));
        orphan.erase("id");
        pos()._applyOrderDetails(orphan);
        // This and the next check secure the setup: with a saved line but no order id, there is
        // something to cancel and no order to send it for.
        QVERIFY(!pos().activeOrderId());
        QVERIFY(pos().cartLine(0)->persisted());
        sandbox::clearRequests();
        bill().toggleMultiCancelMode();
        bill().toggleSelection(0);

        runTask(bill().runMultiCancel());

        // Nothing may go out at all, neither the cancel nor a read of the bill.
        QCOMPARE(sandbox::requestLines(), QStringList());
        QCOMPARE(lastToast(), QStringLiteral("Không hủy được món: Không tìm thấy bill đang mở. Vui lòng chọn lại bàn."));
        QCOMPARE(pos().cartCount(), 1);
        QVERIFY(!bill().multiCancelMode());
    }
};

QTEST_MAIN(TestBillAgreement)
#include "tst_bill_agreement.moc"
