// ctest-label: integration
// The retail screen's canonical order mode against the sandbox: which setting switches it on, one
// server order per tab (and one creation at a time), a failed creation leaving the tab local, the
// products, steps and footer rows as commands (customer and note shown on the tab once applied), one
// command at a time, a conflict read again without a message, the locked and finished panels, the
// takeover, the heartbeat of the current tab only, the checkout with the server's totals (a bill not
// confirmed as settled keeps its tab) and the leases given back when the screen closes.
#include "api_client.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "retail_canonical_orders.h"
#include "providers/customer_display_controller.h"
#include "retail_screen_state.h"
#include "retail_voucher_dialogs.h"
#include "screens/checkout/checkout_dialog_state.h"
#include "screens/checkout/manual_discount_dialog_state.h"
#include "services/api/pos_api.h"
#include "services/api/retail_api.h"
#include "services/api/settings_api.h"
#include "services/api_service.h"
#include "services/local_store.h"
#include "services/retail_order_session.h"
#include "services/socket_service.h"
#include "support/fake_debouncer_time.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/sandbox_sign_in.h"
#include "ui/app_messenger.h"
#include "widgets/confirm_dialog_state.h"
#include "widgets/customer/customer_picker_dialog_state.h"
#include "widgets/dialogs/order_note_dialog_state.h"

#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

// Every toast shown, in order.
class CanonicalToasts : public QObject
{
public:
    // The messenger is kept by reference, so it has to outlive this recorder; closeScreen()
    // destroys the recorder before anything else.
    explicit CanonicalToasts(AppMessenger &messenger) : m_messenger(messenger)
    {
        // The title is read while the signal is delivered, so each emission adds an entry even
        // when the text is the same as before. Passing `this` as context ends the connection
        // together with the recorder.
        connect(&messenger, &AppMessenger::serialChanged, this, [this] { texts << m_messenger.title(); });
    }
    QStringList texts;

private:
    AppMessenger &m_messenger;
};

// The commands sent for an order, as "NAME payload".
QStringList canonicalCommandsSent(const RetailOrderSession &session)
{
    // Reads the sandbox's request log for this one order's command path, so other tabs' commands
    // do not mix in. The payload is dumped as compact text and compared literally by the tests:
    // key order and an absent key (no "lot_id" for a product without a lot) both matter. Refused
    // commands are listed too, since the log holds requests, not results.
    QStringList out;
    for (const Json &entry : sandbox::logged("POST", QStringLiteral("/api/retail/orders/%1/command").arg(session.orderId()))) {
        const Json body = sandbox::bodyOf(entry);
        out << qstr(body["command"].get<std::string>()) + u' ' + qstr(body["payload"].dump());
    }
    return out;
}

// The cashier pays the amount due in cash, and the dialog closes once the server has answered.
void canonicalPay(CheckoutDialogState &checkout)
{
    // The spy exists before confirm(), so a dialog that finishes during the call is already
    // counted. The wait runs only when nothing has arrived yet; otherwise it would sit out 10 s
    // for a second signal.
    QSignalSpy finished(&checkout, &DialogState::finished);
    checkout.confirm();
    if (finished.isEmpty())
        finished.wait(10000);
}

} // namespace

// Every test starts in init() with a reset sandbox and the mode switched on; open() then builds a
// till on top of the signed-in api, scope and shell of SandboxSignIn. Actions go through the
// screen or its canonical orders, and results are checked from three sides: what the panel shows,
// which requests the sandbox logged, and which toasts or dialogs appeared. Work started without
// runTask() ends later, so its result is awaited with QTRY macros. Time moves only through m_time
// for the screen's own clock and timers, while reply delays in the sandbox are real milliseconds.
class TestRetailCanonicalOrders : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    FakeDebouncerTime m_time;
    // The screen takes the store and the socket by reference, so both are declared before it:
    // members are destroyed in reverse order, which takes the screen away first.
    std::unique_ptr<LocalStore> m_tillStore;
    std::unique_ptr<SocketService> m_socket;
    std::unique_ptr<RetailScreenState> m_screen;
    std::unique_ptr<CanonicalToasts> m_toasts;
    // Numbers the preferences file of each opening (till1, till2 and so on). A fresh file keeps a
    // till from taking up the open order that an earlier opening remembered.
    int m_openings = 0;

    void closeScreen()
    {
        // Users go before what they use: the recorder, then the screen, then the socket and the
        // store the screen refers to. Resetting an empty pointer does nothing, so this can run
        // twice or before any open().
        m_toasts.reset();
        m_screen.reset();
        m_socket.reset();
        m_tillStore.reset();
    }

    // The store's setting as a manager saves it (`flag` null: no "retail" section), a shift open, and
    // the cashier signed in again.
    void setMode(const Json &flag)
    {
        // Saving the setting is done under the manager's account, and the default sign-in comes
        // back at the end. Since each sign-in changes who the api acts for, no screen should be
        // open during this call. `flag` is Json rather than bool so that a test can store a value
        // of another type, such as the text "true".
        signInAtSandbox(QStringLiteral("quanly.hoa"), QStringLiteral("8642"));
        // The current configuration is read first and sent back whole, so the sections other than
        // "retail" keep their values.
        Json ops = runTask(m_api->pos().getOperationsConfig());
        if (flag.is_null())
            ops.erase("retail");
        else
            ops["retail"] = Json{{"canonicalOrders", flag}};
        Json partial = Json::object();
        partial["operations_config"] = ops;
        runTask(m_api->settings().saveAppSettings(partial));
        Json counts = Json::object();
        try {
            runTask(m_api->pos().openShiftCounts(false, counts, 0, QStringLiteral("morning")));
        } catch (const ApiException &) {
            // Already open (the mode set again within one test).
        }
        signInAtSandbox();
        // Forgets the requests of both sign-ins and of the saving, so the counts in a test begin
        // with what its own screen sends.
        sandbox::clearRequests();
    }

    // `live`: the socket and the 10 s tick run (start()); order events then arrive as they happen.
    RetailScreenState &open(bool expectSession = true, bool live = false)
    {
        // The previous screen goes first, while the store and socket it refers to still exist; the
        // assignments below would otherwise replace those under it.
        closeScreen();
        m_tillStore = std::make_unique<LocalStore>(
            m_dir.filePath(QStringLiteral("till%1/preferences.json").arg(++m_openings)));
        m_socket = std::make_unique<SocketService>();
        // The clock and timers come from m_time, so ticks happen only when a test calls
        // advanceTo() and never because a test runs slowly.
        m_screen = std::make_unique<RetailScreenState>(*m_api, *m_scope->auth(), *m_scope->pos(), *m_tillStore,
                                                       *m_shell, *m_socket,
                                                       RetailScreenTiming{m_time.clock(), m_time.timers()});
        // Attached before the load is awaited, so that the message of an order creation failing
        // around the end of the load is recorded as well.
        m_toasts = std::make_unique<CanonicalToasts>(m_shell->messenger());
        RetailScreenState &screen = *m_screen;
        // The load may already be over, and then no further signal would come. No events are
        // processed between this check and the spy, so a load still running cannot finish
        // unnoticed in between.
        if (screen.loading()) {
            QSignalSpy loaded(&screen, &RetailScreenState::loaded);
            // QVERIFY leaves the enclosing function with a plain `return;`, which does not compile
            // in a function returning a reference. The lambda gives it a void function to leave:
            // the failure is recorded, but open() itself carries on. The same pattern is used for
            // QTRY_VERIFY and QFAIL in these helpers.
            [&] { QVERIFY(loaded.wait(5000)); }();
        }
        if (live)
            screen.start();
        // The order is created by a request that ends after the load. Tests where no session can
        // come, or where its creation is itself under test, pass false and do their own waiting.
        if (expectSession)
            [&] { QTRY_VERIFY(screen.canonical()->active()); }();
        return screen;
    }
    RetailCanonicalOrders &orders() { return *m_screen->canonical(); }
    // Needs a current tab with a session, as the pointer is not checked. It follows the current
    // tab: after addTab() or openTab() it means another order, so tests take the id or a reference
    // beforehand when they need the earlier one.
    RetailOrderSession &session() { return *orders().activeSession(); }
    Sku sku(const char *id)
    {
        for (const Sku &s : m_screen->skus()) {
            if (s.id == QLatin1String(id))
                return s;
        }
        // An unknown id marks the test as failed, yet an empty product is still returned and the
        // caller goes on with it.
        [&] { QFAIL(id); }();
        return {};
    }
    // Uses the screen's ordinary entry for products, so the same helper serves tabs with a server
    // order, local tabs and locked ones; which way the product goes is the screen's decision.
    void add(const char *id) { runTask(m_screen->addToCart(sku(id))); }
    // The log is matched on the whole path. Commands, heartbeats and releases go to longer paths
    // below this one and are not counted as creations.
    int creates() const { return int(sandbox::logged("POST", QStringLiteral("/api/retail/orders")).size()); }
    int reloads(const RetailOrderSession &s) const
    {
        // Counts every GET of this order, including one made directly by a test, so such a read
        // has to come after the count is checked.
        return int(sandbox::logged("GET", QStringLiteral("/api/retail/orders/") + s.orderId()).size());
    }
    void scriptCommandReply(const RetailOrderSession &s, int status, const char *code, int delayMs = 0)
    {
        // The reply is given in the server's place, so the order there stays as it was. The till
        // reacts to `code`: EDIT_LEASE_LOST locks the panel, while other codes such as BAD show
        // the error text, here "Từ chối: BAD".
        sandbox::scriptReply("POST", QStringLiteral("/api/retail/orders/%1/command").arg(s.orderId()),
                             Json{{"error", std::string("Từ chối: ") + code}, {"code", code}}, delayMs, status);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        useSandboxHome();
    }

    void init()
    {
        // The reset has to come before setMode(), which stores the setting and opens the shift in
        // the sandbox; afterwards it would wipe both. The locale is fixed because the expected
        // texts are Vietnamese.
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
        setMode(true);
    }

    // Qt Test calls this after a failed test too, so a screen left open halfway does not reach
    // into the next test's sandbox.
    void cleanup() { closeScreen(); }

    void cleanupTestCase()
    {
        // The screen holds references to the signed-in api, scope and shell, so it has to be gone
        // before they are released.
        closeScreen();
        releaseSignIn();
    }

    void theSettingSwitchesTheModeOn_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<bool>("on");
        // Only the JSON boolean true switches the mode on. Text and numbers are not converted, and
        // a missing or misshapen section counts as off instead of raising an error.
        QTest::newRow("true") << R"({"retail":{"canonicalOrders":true}})" << true;
        QTest::newRow("the text true") << R"({"retail":{"canonicalOrders":"true"}})" << false;
        QTest::newRow("the number 1") << R"({"retail":{"canonicalOrders":1}})" << false;
        QTest::newRow("false") << R"({"retail":{"canonicalOrders":false}})" << false;
        QTest::newRow("no retail section") << R"({"shift":{}})" << false;
        QTest::newRow("retail not an object") << R"({"retail":true})" << false;
    }

    void theSettingSwitchesTheModeOn()
    {
        QFETCH(QString, config);
        QFETCH(bool, on);
        // The last argument turns off parse exceptions: a mistyped row would give a discarded
        // value, not an exception that ends the run.
        QCOMPARE(RetailCanonicalOrders::enabledIn(Json::parse(config.toStdString(), nullptr, false)), on);
    }

    void withTheModeOffTabsStayLocal()
    {
        // Replaces the `true` saved by init() with the text "true", so the strict reading is also
        // checked on a setting that has travelled through the server. The shift is open by then,
        // which is the case setMode() tolerates.
        setMode("true");
        RetailScreenState &screen = open(false);
        add("sku-coca");
        QCOMPARE(screen.tab().lines.size(), 1);
        // The canonical() object is there with the mode off as well; active() is what tells
        // whether the current tab has a server order.
        QVERIFY(!orders().active());
        QCOMPARE(creates(), 0);
    }

    // A return tab takes goods back from a paid bill: switching to it, away and back creates no order
    // and keeps the return panel, not the order panel.
    void aReturnTabHoldsNoServerOrder()
    {
        RetailScreenState &screen = open();
        QCOMPARE(creates(), 1);
        // Tabs are addressed by slot, not by position, so both slots are noted while their tab is
        // current.
        const qint64 saleSlot = screen.tab().slot;
        const QList<Json> lines{Json::parse(R"({"order_item_id":"li-1","name":"Coca","sku_id":"sku-coca","qty":2,
                                                "unit_price":10000})")};
        runTask(screen.openReturnTabFor(QStringLiteral("bill-paid-1"), lines));
        QVERIFY(screen.isReturnTab());
        const qint64 returnSlot = screen.tab().slot;
        screen.openTab(saleSlot);
        QTRY_COMPARE(screen.tab().slot, saleSlot);
        screen.openTab(returnSlot);
        QTRY_COMPARE(screen.tab().slot, returnSlot);
        // Lets work queued by the tab switch run before the count, so that a creation started by
        // it has its chance to show up.
        QCoreApplication::processEvents();
        QVERIFY(screen.isReturnTab());
        QVERIFY(!orders().active());
        QCOMPARE(creates(), 1);
    }

    void eachTabGetsItsOrderAndProductsGoToTheServer()
    {
        RetailScreenState &screen = open();
        QCOMPARE(orders().title(), QStringLiteral("Hóa đơn 01"));
        QCOMPARE(screen.tabChips().first().toMap().value(QStringLiteral("title")).toString(), QStringLiteral("Hóa đơn 01"));
        const QList<Json> created = sandbox::logged("POST", QStringLiteral("/api/retail/orders"));
        QCOMPARE(created.size(), 1);
        const Json body = sandbox::bodyOf(created.first());
        // The till's device id is sent under both names, and the tests later compare it with the
        // id handed to the checkout.
        QCOMPARE(qstr(body["device"].get<std::string>()), screen.deviceId());
        QCOMPARE(qstr(body["session_id"].get<std::string>()), screen.deviceId());
        QCOMPARE(body["register_id"].get<std::string>(), std::string("sala"));

        // The default lot goes with the product; the tab's own lines stay as they were.
        add("sku-cf-hat-250");
        add("sku-coca");
        QCOMPARE(canonicalCommandsSent(session()),
                 (QStringList{QStringLiteral(R"(ADD_LINE {"sku_id":"sku-cf-hat-250","qty":1,"lot_id":"lot-1"})"),
                              QStringLiteral(R"(ADD_LINE {"sku_id":"sku-coca","qty":1})")}));
        QVERIFY(screen.tab().lines.isEmpty());
        QCOMPARE(orders().lines()->rowCount(), 2);
        QCOMPARE(orders().countText(), QStringLiteral("2 mặt hàng"));
        // 120.000đ for the coffee (two of them make 240.000đ in the footer test) and 15.000đ for
        // the Coca.
        QCOMPARE(orders().totalText(), QStringLiteral("135.000đ"));
        QCOMPARE(orders().payButtonText(), QStringLiteral("Thanh toán  135.000đ"));
        QVERIFY(orders().canPay());

        // Steps and removal; at 1, minus sends quantity 0 and the server drops the line.
        const QString first = *orders().render().lines.first().lineId;
        // changeQty() takes a row and a step, but the command carries the resulting quantity: 1
        // becomes 2, then 1, then 0. Each result is awaited before the next press because a press
        // during a running command is dropped.
        orders().changeQty(0, 1);
        QTRY_COMPARE(orders().render().lines.first().qty, 2);
        orders().changeQty(0, -1);
        QTRY_COMPARE(orders().render().lines.first().qty, 1);
        orders().changeQty(0, -1);
        QTRY_COMPARE(orders().lines()->rowCount(), 1);
        // Row 0 is now the Coca, moved up after the coffee went. Its line id still ends in l2, so
        // ids do not follow the row numbers.
        orders().removeLine(0);
        QTRY_VERIFY(!orders().hasLines());
        QCOMPARE(canonicalCommandsSent(session()).mid(2),
                 (QStringList{QStringLiteral(R"(CHANGE_QTY {"line_id":"%1","qty":2})").arg(first),
                              QStringLiteral(R"(CHANGE_QTY {"line_id":"%1","qty":1})").arg(first),
                              QStringLiteral(R"(CHANGE_QTY {"line_id":"%1","qty":0})").arg(first),
                              QStringLiteral(R"(REMOVE_LINE {"line_id":"%1-l2"})").arg(session().orderId())}));
        QVERIFY(!orders().canPay());

        // A new tab gets its own order; going back creates none.
        screen.addTab();
        QTRY_VERIFY(orders().active());
        QCOMPARE(orders().title(), QStringLiteral("Hóa đơn 02"));
        m_dialogs->answer(QString(ConfirmDialogState::kKey), true);
        screen.openTab(1);
        QTRY_COMPARE(screen.activeSlot(), 1);
        QCOMPARE(orders().title(), QStringLiteral("Hóa đơn 01"));
        QCOMPARE(creates(), 2);
        // The first tab's session was kept while the second was current, which is why coming back
        // needed no request to create one.
        QCOMPARE(orders().sessions().size(), 2);
    }

    void aFailedCreationLeavesTheTabLocal()
    {
        // Scripted before the screen opens, because the creation starts with the load. The reply
        // serves one request only, so the second tab's creation gets the sandbox's real answer.
        sandbox::scriptReply("POST", QStringLiteral("/api/retail/orders"), Json{{"error", "hỏng"}}, 0, 500);
        RetailScreenState &screen = open(false);
        QTRY_COMPARE(m_toasts->texts, QStringList{QStringLiteral("Chưa mở được hóa đơn đồng bộ, đang dùng chế độ cũ")});
        QVERIFY(!orders().active());
        add("sku-coca");
        QCOMPARE(screen.tab().lines.size(), 1);
        // The next tab tries again, for itself only.
        screen.addTab();
        QTRY_VERIFY(orders().active());
        // The second tab's success does not reach back to slot 1, which stays local with the line
        // it already holds. The two creations counted next are the refused one and the second
        // tab's.
        QVERIFY(!orders().sessionOf(1));
        QCOMPARE(creates(), 2);
    }

    void oneCreationPerSlotAtATime()
    {
        // Holds the creation in flight for 300 ms, long enough for the two extra triggers to meet
        // it.
        sandbox::delayRoute("POST", QStringLiteral("/api/retail/orders"), 300);
        RetailScreenState &screen = open(false);
        // The load's trigger is travelling; more triggers for the same slot wait for it.
        orders().ensureSession();
        orders().ensureSession();
        QTRY_VERIFY(orders().active());
        // Runs the events still pending once the session is there, so that a second creation
        // queued behind the first would be counted.
        QTest::qWait(0);
        QCOMPARE(creates(), 1);
        QCOMPARE(screen.activeSlot(), 1);
    }

    void oneCommandAtATime()
    {
        open();
        add("sku-coca");
        // Set only after the first product, which therefore goes through at normal speed; from
        // here each command of this order takes 300 ms.
        sandbox::delayRoute("POST", QStringLiteral("/api/retail/orders/%1/command").arg(session().orderId()), 300);
        orders().changeQty(0, 1);
        QTRY_VERIFY(orders().busy());
        QVERIFY(!orders().canPay());
        // Pressed again while the first travels: nothing sent, no dialog opened; a product scanned
        // meanwhile follows on the revision the first leaves.
        orders().changeQty(0, 1);
        orders().editNote();
        add("sku-keo-dua");
        QTRY_COMPARE(orders().lines()->rowCount(), 2);
        QTRY_VERIFY(!orders().busy());
        // 2 and not 3: the second press was dropped. The three commands counted below are the
        // first ADD_LINE, one CHANGE_QTY and the ADD_LINE of the product scanned meanwhile. A scan
        // is held back until the order is free, whereas a step or a dialog is simply ignored.
        QCOMPARE(orders().render().lines.first().qty, 2);
        const QStringList sent = canonicalCommandsSent(session());
        QCOMPARE(sent.size(), 3);
        QVERIFY(sent.last().startsWith(QStringLiteral("ADD_LINE")));
        // A scan sent on the old revision would have met a conflict and caused a reload; none here
        // means it waited for the new revision.
        QCOMPARE(reloads(session()), 0);
        QVERIFY(m_dialogs->asked.isEmpty());
        QVERIFY(!session().readOnly());
    }

    // A scan meets an order that moved on without this till knowing: the reply of its last command
    // was lost (the server applied it), or another change reached the server first. The scan lands
    // on the order as the server has it; nothing is dropped and nothing doubled.
    void aScanOnAnOrderThatMovedOnLands_data()
    {
        QTest::addColumn<bool>("lostReply");
        QTest::newRow("the last reply was lost") << true;
        QTest::newRow("another change came first") << false;
    }
    void aScanOnAnOrderThatMovedOnLands()
    {
        QFETCH(bool, lostReply);
        open();
        add("sku-coca");
        RetailOrderSession &s = session();
        if (lostReply) {
            // The sandbox carries out the command but never answers, so the server's revision
            // moves while the till keeps the old one. The session marks itself stale until it has
            // read the order again.
            sandbox::script(Json{{"method", "POST"},
                                 {"path", sstr(QStringLiteral("/api/retail/orders/%1/command").arg(s.orderId()))},
                                 {"drop_reply", true}});
            add("sku-keo-dua");
            QVERIFY(s.stale());
            QCOMPARE(m_toasts->texts.size(), 1); // the lost reply's own message
        } else {
            // Sent past the session with its own device, revision and lease token, so the server
            // accepts it. The session object learns nothing of it and still holds the old
            // revision.
            runTask(m_api->retail().retailOrderCommand(s.orderId(), QStringLiteral("ADD_LINE"), QStringLiteral("elsewhere_1_0"),
                                                       s.device(), s.revision(), s.leaseToken(),
                                                       Json{{"sku_id", "sku-keo-dua"}, {"qty", 1}}));
        }
        add("sku-bia-sg");
        // Three lines in both cases: the Coca, the sweets the till did not know had landed, and
        // this scan. One reload is enough, and it brings no message beyond that of the lost reply.
        QTRY_COMPARE(orders().render().lines.size(), 3);
        QCOMPARE(reloads(s), 1);
        QVERIFY(!s.stale());
        QCOMPARE(m_toasts->texts.size(), lostReply ? 1 : 0);
        const Json server = runTask(m_api->retail().getRetailOrder(s.orderId()));
        QCOMPARE(server.dump().find("sku-bia-sg") != std::string::npos, true);
        // With equal revisions the next command starts from the order as the server has it,
        // without another conflict.
        QCOMPARE(RetailCanonical::whole(at(server, "revision")), s.revision());
    }

    // The counter closed and opened again on the same till: the tab takes up its open order with its
    // lines, rather than a new empty one while the old one stays open on the server.
    void aReopenedCounterTakesUpItsOrder()
    {
        open();
        add("sku-coca");
        const QString first = session().orderId();
        // Closing gives the lease back; the preferences file stays.
        auto store = std::move(m_tillStore);
        // The same order as closeScreen(), written out because closeScreen() would drop the store
        // and open() would start a new preferences file. Both would lose the remembered order.
        m_toasts.reset();
        m_screen.reset();
        m_socket.reset();
        m_socket = std::make_unique<SocketService>();
        m_screen = std::make_unique<RetailScreenState>(*m_api, *m_scope->auth(), *m_scope->pos(), *store, *m_shell,
                                                       *m_socket, RetailScreenTiming{m_time.clock(), m_time.timers()});
        m_toasts = std::make_unique<CanonicalToasts>(m_shell->messenger());
        QTRY_VERIFY(m_screen->canonical()->active());
        QCOMPARE(session().orderId(), first);
        QCOMPARE(orders().render().lines.size(), 1);
        QVERIFY(!orders().readOnly());
        QCOMPARE(creates(), 1);
        // And it goes on taking scans.
        add("sku-keo-dua");
        QTRY_COMPARE(orders().render().lines.size(), 2);
        // The screen refers to the local `store`, which ends with this function, while cleanup()
        // runs only after that. The screen therefore has to be taken down here.
        m_toasts.reset();
        m_screen.reset();
        m_socket.reset();
        store.reset();
    }

    // The guests' screen shows the server-held order, as the server priced it.
    void theCustomerDisplayShowsTheOrder()
    {
        RetailScreenState &screen = open();
        CustomerDisplayController display(nullptr, nullptr, m_socket.get());
        screen.realtime().setCustomerDisplay(&display);
        add("sku-coca");
        add("sku-coca");
        add("sku-keo-dua");
        QTRY_COMPARE(display.data().items.size(), 2);
        // The same product scanned twice is one line with quantity 2, so three scans give two
        // items.
        QCOMPARE(display.data().items.first().qty, 2);
        QCOMPARE(display.data().total, orders().render().total);
        QVERIFY(display.data().total > 0);
        // `display` is a local object and the screen lives on until cleanup(), so the screen must
        // let go of it before the function ends.
        screen.realtime().setCustomerDisplay(nullptr);
    }

    void aConflictShowsTheServersOrderWithoutAMessage()
    {
        open();
        add("sku-coca");
        RetailOrderSession &s = session();
        // Another change reached the server first (a reply this till never saw).
        runTask(m_api->retail().retailOrderCommand(
            s.orderId(), QStringLiteral("CHANGE_QTY"), QStringLiteral("elsewhere_1_0"), s.device(), s.revision(),
            s.leaseToken(), Json{{"line_id", sstr(*orders().render().lines.first().lineId)}, {"qty", 5}}));
        // The till still shows 1 and asks for 2 on an outdated revision. The result is the
        // server's 5, neither 2 nor 6: after a conflict a step is not sent again, unlike a scan,
        // because it was meant for a quantity that no longer holds.
        orders().changeQty(0, 1);
        QTRY_COMPARE(orders().render().lines.first().qty, 5);
        QCOMPARE(reloads(s), 1);
        QVERIFY(!orders().readOnly());
        QVERIFY(m_toasts->texts.isEmpty());
        // Any other failure: its message, the order unchanged.
        scriptCommandReply(s, 400, "BAD");
        orders().changeQty(0, 1);
        QTRY_COMPARE(m_toasts->texts, QStringList{QStringLiteral("Từ chối: BAD")});
        QCOMPARE(orders().render().lines.first().qty, 5);
    }

    void theLockedAndFinishedPanels()
    {
        RetailScreenState &screen = open();
        add("sku-coca");
        RetailOrderSession &s = session();
        // The refusal comes from the script alone, so the sandbox still regards this till as the
        // holder; only the till's view of its lease changes.
        scriptCommandReply(s, 409, "EDIT_LEASE_LOST");
        orders().changeQty(0, 1);
        QTRY_VERIFY(orders().readOnly());
        QVERIFY(orders().canTakeover());
        QCOMPARE(orders().lockText(), QStringLiteral("Quyền sửa đã bị thiết bị khác tiếp quản"));
        QVERIFY(!orders().canPay());
        // Includes the refused step just sent. Everything tried on the locked panel below has to
        // leave this number as it is.
        const int sent = canonicalCommandsSent(s).size();
        // Rows and steps do nothing; a product added says why.
        orders().changeQty(0, 1);
        orders().removeLine(0);
        orders().editNote();
        orders().pickCustomer();
        orders().editManualDiscount();
        orders().pickVoucher();
        screen.checkout();
        orders().checkout();
        add("sku-keo-dua");
        // Exactly one entry: losing the lease showed no toast, and of all the actions above only
        // the added product gives the reason. The product is not put into the tab's local lines
        // either.
        QCOMPARE(m_toasts->texts, QStringList{QStringLiteral("Quyền sửa đã bị thiết bị khác tiếp quản")});
        QCOMPARE(canonicalCommandsSent(s).size(), sent);
        QVERIFY(m_dialogs->asked.isEmpty());
        QVERIFY(screen.tab().lines.isEmpty());

        // Paid on another till: finished, no takeover offered.
        screen.onSocketEvent(QStringLiteral("order.paid"), Json{{"order_id", sstr(s.orderId())}});
        // The order was never paid in the sandbox, so the event is what makes the session
        // finished. Finished also means read-only, but without a takeover, since there is nothing
        // left to edit.
        QTRY_VERIFY(s.finished());
        QVERIFY(orders().readOnly() && !orders().canTakeover());
        QCOMPARE(orders().lockText(), QStringLiteral("Hóa đơn đã được thanh toán trên thiết bị khác"));
    }

    void takingTheLeaseOver()
    {
        open();
        add("sku-coca");
        RetailOrderSession &s = session();
        // Plays a second till: another device id on the same order, built from nothing but the
        // order id.
        RetailOrderSession other(*m_api, QStringLiteral("rt-other"),
                                 RetailOrderSession::fieldsOf(Json{{"order_id", sstr(s.orderId())}}));
        QVERIFY(runTask(other.takeover()));
        // Told by the event, as another till's takeover arrives.
        m_screen->onSocketEvent(QStringLiteral("order.lease.revoked"),
                                Json{{"order_id", sstr(s.orderId())}, {"revoked_device", sstr(s.device())}});
        QTRY_VERIFY(orders().canTakeover());
        QCOMPARE(orders().lockText(), QStringLiteral("Quyền sửa đã bị tiếp quản"));

        // "Hủy": nothing asked of the server.
        m_dialogs->answer(QString(ConfirmDialogState::kKey), false);
        runTask(orders().takeoverAsked());
        // The one request is the other till's own takeover, so a refused confirmation added none.
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/retail/orders/%1/lease/takeover").arg(s.orderId())).size(), 1);
        QVERIFY(orders().readOnly());
        const QVariantMap asked = m_dialogs->asked.last().state;
        QCOMPARE(asked.value(QStringLiteral("title")).toString(), QStringLiteral("Tiếp quản quyền sửa?"));

        m_dialogs->answer(QString(ConfirmDialogState::kKey), true);
        runTask(orders().takeoverAsked());
        // No waiting is needed, as runTask() returns only after the takeover has been answered.
        QVERIFY(!orders().readOnly());
        QCOMPARE(m_toasts->texts.last(), QStringLiteral("Đã tiếp quản quyền sửa hóa đơn"));
        orders().changeQty(0, 1);
        QTRY_COMPARE(orders().render().lines.first().qty, 2);

        // Refused by the server: its message, still locked.
        runTask(other.takeover());
        // This time no event is delivered; the till finds out from the answer to its own heartbeat
        // and locks just the same.
        runTask(s.heartbeat());
        QVERIFY(orders().readOnly());
        // Scripted only now because other.takeover() posts to the same route and would have used
        // up the reply.
        sandbox::scriptReply("POST", QStringLiteral("/api/retail/orders/%1/lease/takeover").arg(s.orderId()),
                             Json{{"error", "Cần quản lý duyệt"}}, 0, 403);
        m_dialogs->answer(QString(ConfirmDialogState::kKey), true);
        runTask(orders().takeoverAsked());
        QCOMPARE(m_toasts->texts.last(), QStringLiteral("Cần quản lý duyệt"));
        QVERIFY(orders().canTakeover());
    }

    void theHeartbeatRenewsTheCurrentTabOnly()
    {
        // The second argument runs start(), without which there is no tick and so no heartbeat to
        // observe.
        RetailScreenState &screen = open(true, true);
        const QString first = session().orderId();
        screen.addTab();
        QTRY_VERIFY(orders().active());
        const QString second = session().orderId();
        // Drops requests made while the tabs were opened, so the counts below belong to a single
        // tick.
        sandbox::clearRequests();
        // One full period of the 10 s tick on the fake clock, hence exactly one heartbeat for the
        // current tab.
        m_time.advanceTo(m_time.now + 10000);
        QTRY_COMPARE(sandbox::logged("POST", QStringLiteral("/api/retail/orders/%1/lease/heartbeat").arg(second)).size(), 1);
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/retail/orders/%1/lease/heartbeat").arg(first)).size(), 0);
        // Lost on the heartbeat: locked with its reason.
        sandbox::scriptReply("POST", QStringLiteral("/api/retail/orders/%1/lease/heartbeat").arg(second),
                             Json{{"error", "Mất"}, {"code", "EDIT_LEASE_LOST"}}, 0, 409);
        m_time.advanceTo(m_time.now + 10000);
        QTRY_VERIFY(orders().readOnly());
        QCOMPARE(orders().lockText(), QStringLiteral("Mất quyền sửa"));
    }

    void footerRowsBecomeCommandsAndTheTabShowsWhatWasApplied()
    {
        RetailScreenState &screen = open();
        add("sku-cf-hat-250");
        add("sku-cf-hat-250");
        RetailOrderSession &s = session();

        m_dialogs->answer(QString(OrderNoteDialogState::kKey), QStringLiteral("Giao trước 17h"));
        runTask(orders().noteAsked());
        // The tab takes the note over only after the command went through, which is why the
        // refused one further down leaves this text in place.
        QCOMPARE(screen.tab().note, QStringLiteral("Giao trước 17h"));
        QCOMPARE(orders().noteText(), QStringLiteral("Giao trước 17h"));
        // A refused command leaves the tab's note as it was.
        scriptCommandReply(s, 400, "NOTE");
        m_dialogs->answer(QString(OrderNoteDialogState::kKey), QStringLiteral("Khác"));
        runTask(orders().noteAsked());
        QCOMPARE(screen.tab().note, QStringLiteral("Giao trước 17h"));
        // Dismissed: nothing sent.
        const int sent = canonicalCommandsSent(s).size();
        m_dialogs->dismiss(QString(OrderNoteDialogState::kKey));
        runTask(orders().noteAsked());
        QCOMPARE(canonicalCommandsSent(s).size(), sent);

        const RetailCustomer mai = screen.customers().first();
        m_dialogs->answer(QString(CustomerPickerDialogState::kKey), QVariant::fromValue(CustomerChoice{mai}));
        runTask(orders().customerAsked());
        QCOMPARE(screen.tab().customer->id, mai.id);
        QCOMPARE(orders().customerText(), mai.title());

        m_dialogs->answer(QString(ManualDiscountDialogState::kKey), 20000.0);
        runTask(orders().manualDiscountAsked());
        // Runs against the real dialog object instead of handing back a ready result, so the code
        // typed in is resolved by the dialog itself: GIAM10 becomes the voucher id v-giam10 in the
        // command. The casts rely on the key belonging to that dialog class.
        m_dialogs->script(QString(ExternalVoucherDialogState::kKey), [](DialogState &dialog) {
            auto &external = static_cast<ExternalVoucherDialogState &>(dialog);
            external.setCode(QStringLiteral("GIAM10"));
            external.apply();
        });
        runTask(orders().voucherAsked());
        // No voucher chosen when it opens.
        QCOMPARE(m_dialogs->asked.last().state.value(QStringLiteral("code")).toString(), QString());
        // 240.000đ: 20.000đ by hand, 24.000đ by the voucher.
        QCOMPARE(orders().subtotalText(), QStringLiteral("240.000đ"));
        QVERIFY(orders().hasDiscount());
        // The voucher's 24.000đ is a tenth of the full 240.000đ; counted after the 20.000đ it
        // would be 22.000đ. Together they make 44.000đ, leaving 196.000đ.
        QCOMPARE(orders().discountText(), QStringLiteral("-44.000đ"));
        QCOMPARE(orders().totalText(), QStringLiteral("196.000đ"));
        m_dialogs->script(QString(ExternalVoucherDialogState::kKey),
                          [](DialogState &dialog) { static_cast<ExternalVoucherDialogState &>(dialog).chooseNone(); });
        runTask(orders().voucherAsked());
        // Choosing no customer is an answer and sends a null customer; dismissing a dialog is no
        // answer and sends nothing.
        m_dialogs->answer(QString(CustomerPickerDialogState::kKey), QVariant::fromValue(CustomerChoice::noCustomer()));
        runTask(orders().customerAsked());
        QVERIFY(!screen.tab().customer);
        const QStringList commands = canonicalCommandsSent(s).mid(2);
        // Two notes (the refused one is in the log too), the customer, the discount, the voucher
        // on and off, and the customer cleared. The dismissed note is missing, and the two
        // ADD_LINE at the front were skipped.
        QCOMPARE(commands.size(), 7);
        QCOMPARE(commands[0], QStringLiteral(R"(SET_NOTE {"note":"Giao trước 17h"})"));
        QVERIFY2(commands[2].startsWith(QStringLiteral("SET_CUSTOMER {")) && commands[2].contains(mai.id), qPrintable(commands[2]));
        QCOMPARE(commands.mid(3), (QStringList{QStringLiteral(R"(SET_MANUAL_DISCOUNT {"manual_discount":20000})"),
                                               QStringLiteral(R"(APPLY_PROMOTION {"voucher_id":"v-giam10"})"),
                                               QStringLiteral(R"(REMOVE_PROMOTION {})"),
                                               QStringLiteral(R"(SET_CUSTOMER {"customer":null})")}));
    }

    void paidOrdersCloseTheirTab()
    {
        RetailScreenState &screen = open();
        add("sku-cf-hat-250");
        add("sku-cf-hat-250");
        const QString firstOrder = session().orderId();
        m_dialogs->answer(QString(ManualDiscountDialogState::kKey), 20000.0);
        runTask(orders().manualDiscountAsked());
        // The till's own checkout, paying the order as the server priced it.
        CheckoutArgs seen;
        // `seen` is captured by reference, which holds because runTask() finishes the checkout
        // before this function goes on. The arguments are copied before paying, while the dialog
        // still exists.
        m_dialogs->script(QString(CheckoutDialogState::kKey), [&seen](DialogState &dialog) {
            auto &checkout = static_cast<CheckoutDialogState &>(dialog);
            seen = checkout.args();
            canonicalPay(checkout);
        });
        runTask(orders().runCheckout());
        QCOMPARE(seen.title, QStringLiteral("Retail"));
        QCOMPARE(seen.billLabel, QStringLiteral("Hóa đơn 01"));
        QCOMPARE(seen.manualDiscount, 0.0);
        // The server's whole discount travels in this field and the manual one stays 0, so the
        // 20.000đ is taken off once: 240.000đ less 20.000đ is 220.000đ.
        QCOMPARE(seen.customerPerk, 20000.0);
        QCOMPARE(seen.subtotal, 240000.0);
        QCOMPARE(seen.total, 220000.0);
        // Counts pieces, not lines: a single line with quantity 2.
        QCOMPARE(seen.itemCount, std::optional<qint64>(2));
        QCOMPARE(seen.mdOrderId, std::optional<QString>(firstOrder));
        QCOMPARE(seen.mdDeviceId, std::optional<QString>(screen.deviceId()));
        QCOMPARE(seen.lines.size(), 1);
        QCOMPARE(seen.lines.first().lotId, std::optional<QString>(QStringLiteral("lot-1")));
        QCOMPARE(runTask(m_api->retail().getRetailOrder(firstOrder))["status"].get<std::string>(), std::string("paid"));
        // The only tab: empty again, same number, with a new order.
        QCOMPARE(screen.tabs().size(), 1);
        QCOMPARE(screen.activeSlot(), 1);
        // The replacement order is created by a separate request after the payment. The id is
        // compared as well, because an active session alone could still be the paid one.
        QTRY_VERIFY(orders().active() && session().orderId() != firstOrder);
        QCOMPARE(orders().title(), QStringLiteral("Hóa đơn 02"));
        QVERIFY(!orders().hasLines());
        // A paid order's lease is not given back by the till; only orders still open are released.
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/retail/orders/%1/lease/release").arg(firstOrder)).size(), 0);

        // One of several tabs: it goes, the first becomes current.
        screen.addTab();
        QTRY_VERIFY(orders().active() && screen.activeSlot() == 2);
        add("sku-coca");
        m_dialogs->script(QString(CheckoutDialogState::kKey),
                          [](DialogState &dialog) { canonicalPay(static_cast<CheckoutDialogState &>(dialog)); });
        runTask(orders().runCheckout());
        QCOMPARE(screen.tabs().size(), 1);
        QCOMPARE(screen.activeSlot(), 1);
        QVERIFY(!orders().sessionOf(2));
        // Slot 1 kept the order it received after the first payment, so its title is unchanged by
        // the second tab's checkout.
        QCOMPARE(orders().title(), QStringLiteral("Hóa đơn 02"));
    }

    void aBillNotConfirmedAsSettledKeepsItsTab()
    {
        RetailScreenState &screen = open();
        add("sku-coca");
        RetailOrderSession &s = session();
        const int before = reloads(s);
        // The dialog's result is supplied directly, so nothing is paid. It has a bill id but says
        // the bill is not fully settled, and that flag alone is enough to keep the tab.
        m_dialogs->answer(QString(CheckoutDialogState::kKey),
                          QVariantMap{{QStringLiteral("id"), QStringLiteral("o-1")}, {QStringLiteral("fully_settled"), false}});
        runTask(orders().runCheckout());
        // Compares addresses: the very same session object stays in place, not a new one for the
        // same order. The order is read again once, to show what the server made of it.
        QCOMPARE(orders().activeSession(), &s);
        QVERIFY(orders().hasLines());
        QCOMPARE(reloads(s), before + 1);
        QCOMPARE(m_toasts->texts.last(),
                 QStringLiteral("Chưa xác nhận được hóa đơn đã thanh toán — giỏ hàng được giữ lại. Vui lòng kiểm tra Lịch sử."));
        // No bill id at all: kept too. A dismissed checkout changes nothing.
        m_dialogs->answer(QString(CheckoutDialogState::kKey), QVariantMap{{QStringLiteral("total"), 15000}});
        runTask(orders().runCheckout());
        m_dialogs->dismiss(QString(CheckoutDialogState::kKey));
        runTask(orders().runCheckout());
        QCOMPARE(orders().activeSession(), &s);
        QCOMPARE(screen.tabs().size(), 1);
        QVERIFY(!s.readOnly());
    }

    void aProductNotLoadedReachesTheCheckoutAtTheLinesPrice()
    {
        open();
        // A hand-made snapshot, rendered without touching the open order. The first product is not
        // in the screen's list; the second is, and deliberately has no name of its own here.
        const Json snapshot = Json::parse(R"({"priced_lines":[{"line_id":"x","sku_id":"sku-gone","name":"Hàng cũ",
            "unit":"hộp","qty":2,"unit_price":15000,"price_override":12000},{"line_id":"y","sku_id":"sku-coca","qty":1,"unit_price":15000}]})");
        const QList<CartLine> lines = orders().cartLines(RetailCanonical::render(snapshot));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].sku.id, QStringLiteral("sku-gone"));
        QCOMPARE(lines[0].sku.name, QStringLiteral("Hàng cũ"));
        QCOMPARE(lines[0].sku.unit, QStringLiteral("hộp"));
        // The product keeps the line's unit price while the 12.000 stays apart as the override, so
        // the checkout can tell the two. What the line does not state falls back to neutral
        // values: no stock, no lots, no barcode.
        QCOMPARE(lines[0].sku.price.toDouble(), 15000.0);
        QCOMPARE(lines[0].sku.stock.toDouble(), 0.0);
        QVERIFY(!lines[0].sku.trackLot && lines[0].sku.barcode.isEmpty());
        QCOMPARE(lines[0].qty, 2);
        QCOMPARE(lines[0].priceOverride, std::optional<double>(12000));
        QVERIFY(!lines[0].voucherId && !lines[0].comboId && lines[0].comboPer == 0);
        // For a loaded product the name comes from the screen's list, since the line has none.
        QCOMPARE(lines[1].sku.name, sku("sku-coca").name);
    }

    void closingTheScreenGivesEveryLeaseBack()
    {
        RetailScreenState &screen = open();
        const QString first = session().orderId();
        screen.addTab();
        QTRY_VERIFY(orders().active());
        const QString second = session().orderId();
        // Only the screen is destroyed; the api, socket and store remain. The release requests are
        // still travelling when reset() returns, hence the waiting below. The first order checks
        // that tabs not current at closing are released too.
        m_screen.reset();
        for (const QString &id : {first, second})
            QTRY_COMPARE(sandbox::logged("POST", QStringLiteral("/api/retail/orders/%1/lease/release").arg(id)).size(), 1);
    }
};

QTEST_MAIN(TestRetailCanonicalOrders)
#include "tst_retail_canonical_orders.moc"
