// ctest-label: integration
// Guests' self-orders waiting for staff, against the sandbox: what an order and an item show, the
// ticks of the shown order, a refused reject without a reason, confirming and rejecting, the dialog
// closing with true when nothing is left, and what the POS screen reloads after the dialog.
#include "l10n.h"
#include "pending_orders_dialog_state.h"
#include "pos_screen_state.h"
#include "providers/auth_provider.h"
#include "providers/pos_provider.h"
#include "providers/root_scope.h"
#include "services/session_services.h"
#include "services/api/printing_api.h"
#include "services/api_service.h"
#include "services/black_box.h"
#include "services/local_store.h"
#include "services/socket_service.h"
#include "support/pos_screen_support.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/sandbox_sign_in.h"
#include "support/scripted_dialog_host.h"
#include "ui/app_shell.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace {

// A string comes back without its quotes; any other value, null included, comes back as its JSON
// text. A field of the wrong type then fails the comparison and shows what it held, where
// get<std::string>() would throw.
QString pendingTestText(const Json &v) { return v.is_string() ? qstr(v.get<std::string>()) : qstr(v.dump()); }

// A guest at the table orders through the kiosk; the default order is two lines.
Json guestOrder(const char *table, const Json &items = nullptr)
{
    Json body = Json{{"branch", "sala"}, {"table_id", table}};
    // Null, the default argument, leaves the key out of the body, and the sandbox then fills in
    // its own two lines.
    if (!items.is_null())
        body["items"] = items;
    return sandbox::request("POST", QStringLiteral("/__sandbox/self-order"), body).json;
}

} // namespace

// Each test starts on a freshly reset sandbox with a new sign-in, places its guest orders over
// HTTP and only then opens the dialog, because the dialog reads its list on creation. Decisions
// are checked from three sides: the dialog's own state, the toast in the shell and the requests
// the sandbox logged.
class TestPendingOrders : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    std::unique_ptr<PendingOrdersDialogState> openDialog()
    {
        auto dialog = std::make_unique<PendingOrdersDialogState>(m_api->printing(), *m_shell);
        if (dialog->loading()) {
            QSignalSpy changed(dialog.get(), &PendingOrdersDialogState::changed);
            // One changed signal need not mean the load is over, so the flag is tested again after
            // each. Five seconds without a signal end the loop too, and the caller then gets a
            // dialog that is still loading.
            while (dialog->loading() && changed.wait(5000)) {
            }
        }
        return dialog;
    }
    // Empty when no message is shown, so comparing with a text also proves that the message is on
    // screen.
    QString toast() const { return m_shell->messenger().shown() ? m_shell->messenger().title() : QString(); }
    // Waits until the running confirm or reject ended.
    static void settle(PendingOrdersDialogState &dialog)
    {
        // A timeout here leaves only this helper: the test is marked as failed, but the calling
        // test goes on with its next line.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.busy() || dialog.done(), 5000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        useSandboxHome();
    }

    void init()
    {
        // The reset comes before the sign-in, so the session belongs to the state the test will
        // use and no order of an earlier test is still waiting.
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
        signInAtSandbox();
    }

    void cleanupTestCase()
    {
        m_shell.reset();
        // RootScope is built on a plain ApiService pointer, so the scope has to go before the API.
        m_scope.reset();
        m_api.reset();
    }

    // ---- What is shown

    void orderLabels_data()
    {
        QTest::addColumn<QByteArray>("order");
        QTest::addColumn<QString>("label");
        QTest::newRow("table") << QByteArray(R"({"table_code":"A3"})") << "Bàn A3";
        // A dash as table code counts as no table and gives the same label as an absent code.
        QTest::newRow("dash") << QByteArray(R"({"table_code":"—"})") << "Đơn khách";
        QTest::newRow("absent") << QByteArray(R"({})") << "Đơn khách";
    }
    void orderLabels()
    {
        QFETCH(QByteArray, order);
        QFETCH(QString, label);
        QCOMPARE(PendingOrdersDialogState::orderLabel(parseJson(order)), label);
    }

    void itemLines_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QString>("meta");
        // The parts are joined with " · " in a fixed order. An option shows its group and its
        // price only when it has them: "Ít đá" has no group and price 0, so its name stands alone.
        QTest::newRow("options, note, kitchen")
            << QByteArray(R"({"mods":[{"group":"Size","name":"L","price":6000},{"name":"Ít đá","price":0}],"note":"Mang về","station":"kitchen"})")
            << "Topping: Size: L (+6.000đ), Ít đá · Ghi chú: Mang về · Chuyển tới: Bếp";
        QTest::newRow("bar") << QByteArray(R"({"station":"bar","note":""})") << "Chuyển tới: Bar";
        QTest::newRow("salad") << QByteArray(R"({"station":"salad"})") << "Chuyển tới: Salad/Lạnh";
        QTest::newRow("beverage") << QByteArray(R"({"station":"beverage"})") << "Chuyển tới: Quầy nước";
        QTest::newRow("retail") << QByteArray(R"({"station":"retail"})") << "Chuyển tới: Retail";
        QTest::newRow("other station as it is") << QByteArray(R"({"station":"grill"})") << "Chuyển tới: grill";
        QTest::newRow("no station") << QByteArray(R"({"mods":[]})") << "Chuyển tới: Không rõ";
    }
    void itemLines()
    {
        QFETCH(QByteArray, item);
        QFETCH(QString, meta);
        QCOMPARE(PendingOrdersDialogState::lineMeta(parseJson(item)), meta);
    }

    void theFirstOrderIsShownWithEveryItemTicked()
    {
        guestOrder("t-a3");
        guestOrder("t-l2", Json::array({Json{{"menu_item_id", "m-cf-den"}, {"qty", 3}, {"note", ""}, {"mods", Json::array()}}}));
        // Both orders must exist before this line. The one placed first comes at index 0 and is
        // the one shown.
        auto dialog = openDialog();
        QCOMPARE(dialog->orders().size(), 2);
        const QVariantMap first = dialog->orders()[0].toMap();
        QCOMPARE(first.value("label").toString(), QStringLiteral("Bàn A3"));
        QVERIFY(first.value("selected").toBool());
        // The first line is 2×, so 3 dishes over 2 lines leave a quantity of 1 for the other line.
        QCOMPARE(first.value("countsText").toString(), QStringLiteral("2 dòng · 3 món cần duyệt"));
        QCOMPARE(dialog->selectedItemIds().size(), 2);
        const QVariantMap item = dialog->items()[0].toMap();
        QCOMPARE(item.value("qtyText").toString(), QStringLiteral("2× "));
        QCOMPARE(item.value("amountText").toString(), QStringLiteral("90.000đ"));
        QVERIFY(item.value("ticked").toBool());

        // Another order: its own items ticked, the reason cleared; an untick, then a late tick last.
        dialog->setReason(QStringLiteral("hết"));
        dialog->selectOrder(dialog->orders()[1].toMap().value("orderId").toString());
        QCOMPARE(dialog->shownLabel(), QStringLiteral("Bàn L2"));
        QCOMPARE(dialog->reason(), QString());
        QCOMPARE(dialog->selectedItemIds().size(), 1);
        // Coming back ticks this order's items afresh in list order, so the first ticked id is the
        // one of items()[0], which the next check reads.
        dialog->selectOrder(first.value("orderId").toString());
        const QString a = dialog->selectedItemIds()[0];
        dialog->toggleItem(a);
        QVERIFY(!dialog->items()[0].toMap().value("ticked").toBool());
        dialog->toggleItem(a);
        QCOMPARE(dialog->selectedItemIds().last(), a);
    }

    // ---- Decisions

    void aBlankReasonOrNoTickIsRefused()
    {
        guestOrder("t-a3");
        auto dialog = openDialog();
        // Opening the dialog has already sent its GET. The log is emptied here so that the check
        // at the end sees only what the refused decisions send.
        sandbox::clearRequests();
        dialog->setReason(QStringLiteral("   "));
        runTask(dialog->handleReject());
        QCOMPARE(toast(), QStringLiteral("Vui lòng nhập lý do từ chối để đối soát."));
        // A copy, because toggleItem changes the dialog's own list while the loop runs.
        const QStringList ticked = dialog->selectedItemIds();
        for (const QString &id : ticked)
            dialog->toggleItem(id);
        runTask(dialog->handleConfirm());
        QCOMPARE(toast(), QStringLiteral("Vui lòng chọn ít nhất một món để xác nhận."));
        // The reason is still blank here, yet the toast speaks of the ticks: the ticks are checked
        // before the reason.
        runTask(dialog->handleReject());
        QCOMPARE(toast(), QStringLiteral("Vui lòng chọn ít nhất một món để từ chối."));
        QVERIFY(sandbox::requestLines().isEmpty());
        QVERIFY(!dialog->done());
    }

    void rejectingPartSendsTheTickedIdsAndTheTrimmedReason()
    {
        guestOrder("t-a3");
        auto dialog = openDialog();
        const QStringList ids = dialog->selectedItemIds();
        const QString orderId = dialog->selectedOrderId().value();
        // Unticking the first of the two leaves ids[1] as the only id to send and ids[0] as the
        // item that keeps waiting.
        dialog->toggleItem(ids[0]);
        dialog->setReason(QStringLiteral("  Hết đào "));
        sandbox::clearRequests();
        // Unlike handleReject, this call gives the test no task to run to its end, so settle has
        // to wait for it.
        dialog->rejectItems();
        settle(*dialog);
        const QList<Json> sent = sandbox::logged("POST", QStringLiteral("/api/orders/%1/reject").arg(orderId));
        QCOMPARE(sent.size(), 1);
        const Json body = sandbox::bodyOf(sent[0]);
        QCOMPARE(pendingTestText(body["reason"]), QStringLiteral("Hết đào"));
        QCOMPARE(body["item_ids"].size(), std::size_t(1));
        QCOMPARE(pendingTestText(body["item_ids"][0]), ids[1]);
        QTRY_COMPARE(toast(), QStringLiteral("Đã từ chối các món ăn đã chọn."));
        // One item still waits: the dialog stays, showing it ticked.
        QTRY_VERIFY(!dialog->loading());
        QVERIFY(!dialog->done());
        QCOMPARE(dialog->selectedItemIds(), QStringList{ids[0]});
    }

    void confirmingTheLastItemsClosesWithTrue()
    {
        guestOrder("t-a3");
        auto dialog = openDialog();
        // The spy is in place before the confirm starts, so the closing signal can't be missed.
        QSignalSpy finished(dialog.get(), &DialogState::finished);
        dialog->confirmItems();
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished[0][0].toBool(), true);
        QCOMPARE(toast(), QStringLiteral("Đã xác nhận món ăn và gửi xuống bếp/bar."));
        // Asks the server itself, so the test doesn't rest on the dialog's word that both items
        // were handled.
        QVERIFY(runTask(m_api->printing().getPendingConfirmations()).empty());
    }

    void aFailedConfirmKeepsTicksAndShowsTheError()
    {
        guestOrder("t-a3");
        auto dialog = openDialog();
        const QString orderId = dialog->selectedOrderId().value();
        // The body carries an "Exception: " prefix, and the toast below must show the message
        // without it.
        sandbox::scriptReply("POST", QStringLiteral("/api/orders/%1/confirm").arg(orderId),
                             Json{{"error", "Exception: Bếp đang đóng"}}, 0, 409);
        const QStringList ids = dialog->selectedItemIds();
        runTask(dialog->handleConfirm());
        QCOMPARE(toast(), QStringLiteral("Bếp đang đóng"));
        QVERIFY(!dialog->busy());
        QCOMPARE(dialog->selectedItemIds(), ids);
        QVERIFY(!dialog->done());
    }

    // The server confirmed, but its answer never came: the list is read back, and nothing is left to
    // send a second time.
    void aLostConfirmAnswerReadsTheListBack()
    {
        guestOrder("t-a3");
        auto dialog = openDialog();
        const QString path = QStringLiteral("/api/orders/%1/confirm").arg(dialog->selectedOrderId().value());
        // The path holds the order's id, so only this order's confirm loses its answer; the
        // read-back that follows is answered as usual.
        sandbox::script(Json{{"method", "POST"}, {"path", sstr(path)}, {"drop_reply", true}});
        runTask(dialog->handleConfirm());
        QVERIFY(!toast().isEmpty());
        QVERIFY(!dialog->busy());
        QVERIFY(dialog->empty());
        QVERIFY(dialog->selectedItemIds().isEmpty());
        // With nothing ticked this second confirm stops before any request, so the log still holds
        // the one POST.
        runTask(dialog->handleConfirm());
        QCOMPARE(sandbox::logged("POST", path).size(), 1);
    }

    void aFailedLoadShowsTheErrorAndRetries()
    {
        // Scripted before the dialog exists, since opening it sends this request at once. The
        // script is used up by that load, and load() below gets a real answer.
        sandbox::scriptReply("GET", "/api/orders/pending-confirmation", Json{{"error", "Máy chủ bận"}}, 0, 503);
        auto dialog = openDialog();
        QVERIFY(dialog->errorText().contains(QStringLiteral("Máy chủ bận")));
        runTask(dialog->load());
        QCOMPARE(dialog->errorText(), QString());
        QVERIFY(dialog->empty());
    }

    // ---- The POS screen around it

    void theScreenReloadsUnlessClosedWithFalse_data()
    {
        QTest::addColumn<int>("answer"); // 0 "Đóng", 1 true, 2 nothing
        QTest::addColumn<bool>("reloads");
        QTest::newRow("closed") << 0 << false;
        QTest::newRow("all handled") << 1 << true;
        QTest::newRow("no result") << 2 << true;
    }
    void theScreenReloadsUnlessClosedWithFalse()
    {
        QFETCH(int, answer);
        QFETCH(bool, reloads);
        IdleConfirmOpeners openers;
        SocketService socket;
        PosScreenState screen(*m_scope->pos(), *m_scope->auth(), *m_api, *m_shell, socket, openers);
        // Runs the dialog's own close() rather than feeding in false, so the row also proves that
        // closing this way ends with false.
        if (answer == 0)
            m_dialogs->script(PendingOrdersDialogState::kKey, [](DialogState &s) { static_cast<PendingOrdersDialogState &>(s).close(); });
        else if (answer == 1)
            m_dialogs->answer(PendingOrdersDialogState::kKey, true);
        else
            m_dialogs->dismiss(PendingOrdersDialogState::kKey);
        // Made after the screen, so that only loads started by the dialog's result are counted.
        // They must have begun by the time the task ends, as the check below doesn't wait.
        QSignalSpy floorLoads(m_scope->pos(), &PosProvider::floorLoadingChanged);
        runTask(screen.openPendingConfirmDialog());
        QCOMPARE(m_dialogs->asked.size(), 1);
        QCOMPARE(!floorLoads.isEmpty(), reloads);
        // The list of waiting orders may be asked for a little later than the floor, hence the
        // wait.
        if (reloads)
            QTRY_VERIFY(!sandbox::logged("GET", "/api/orders/pending-confirmation").isEmpty());
    }
};

// The class has Q_OBJECT in a .cpp, so the .moc include below is needed for the link.
QTEST_MAIN(TestPendingOrders)
#include "tst_pending_orders.moc"
