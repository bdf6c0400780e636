// ctest-label: integration
// Two tills share their sale tabs through the sandbox: an edit on one appears on the other with the
// other till's dot, and the one that receives it saves nothing back. Records from the server: this
// till's own and slots below 1 ignored, the offline copy's applied, a new slot appended, a clearing
// of an unknown slot creating nothing, a missing version keeping the tab's, a missing quantity read
// as one. Saves: an outdated version gives way to the server's copy; a server error, a refused
// body or a lost connection keeps the till's lines and saves them on the next tick; a lost reply is
// recovered without losing the newer lines. Also the discount preview's stale reply, the offline
// copy, presence and the customer display's mirror. Debouncers and the 10 s tick run on a fake clock.
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/customer_display_controller.h"
#include "providers/root_scope.h"
#include "retail_cart_codec.h"
#include "screens/checkout/checkout_dialog_state.h"
#include "retail_screen_state.h"
#include "services/api/retail_api.h"
#include "services/api_service.h"
#include "services/local_store.h"
#include "services/socket_service.h"
#include "support/fake_debouncer_time.h"
#include "support/recording_notices.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/sandbox_sign_in.h"
#include "widgets/confirm_dialog_state.h"

#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

CartLine cartLine(const Sku &sku, qint64 qty)
{
    CartLine line;
    line.sku = sku;
    line.qty = qty;
    return line;
}

// One till: its own preferences file, connection and screen.
struct SharedTill
{
    std::unique_ptr<LocalStore> store;
    std::unique_ptr<SocketService> socket;
    std::unique_ptr<RetailScreenState> screen;

    void reset()
    {
        screen.reset();
        socket.reset();
        store.reset();
    }
};

// "slot:vVERSION:sku×qty,sku×qty" per tab, joined by " | ".
QString sharedTabsText(const RetailScreenState &screen)
{
    QStringList tabs;
    for (const RetailSaleTab &t : screen.tabs()) {
        QStringList lines;
        for (const CartLine &l : t.lines)
            lines << l.sku.id + QStringLiteral("×") + QString::number(l.qty);
        tabs << QStringLiteral("%1:v%2:%3").arg(t.slot).arg(t.version).arg(lines.join(u','));
    }
    return tabs.join(QStringLiteral(" | "));
}

// The server's record of a slot (null when it holds none).
Json sharedServerCart(ApiService &api, qint64 slot)
{
    const Json carts = runTask(api.retail().getRetailCarts());
    for (const Json &c : carts) {
        if (RetailCartCodec::readSlot(c) == slot)
            return c;
    }
    return nullptr;
}

QString sharedServerLines(ApiService &api, qint64 slot)
{
    const Json cart = sharedServerCart(api, slot);
    QStringList lines;
    for (const CartLine &l : RetailCartCodec::readRecord(cart).lines)
        lines << l.sku.id + QStringLiteral("×") + QString::number(l.qty);
    return QStringLiteral("v%1:%2").arg(cart.is_object() ? RetailCartCodec::readRecord(cart).version.value_or(-1) : -1)
        .arg(lines.join(u','));
}

} // namespace

class TestRetailSharedTabs : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    FakeDebouncerTime m_time;
    SharedTill m_a;
    SharedTill m_b;
    int m_openings = 0;
    std::unique_ptr<BannerLog> m_toasts;

    RetailScreenState &openTill(SharedTill &till, const QString &name, bool connect)
    {
        till.reset();
        // A home of its own for every opening: an earlier test's offline copy would come back.
        till.store = std::make_unique<LocalStore>(
            m_dir.filePath(name + QString::number(++m_openings) + QStringLiteral("/preferences.json")));
        till.socket = std::make_unique<SocketService>();
        till.screen = std::make_unique<RetailScreenState>(*m_api, *m_scope->auth(), *m_scope->pos(), *till.store,
                                                          *m_shell, *till.socket,
                                                          RetailScreenTiming{m_time.clock(), m_time.timers()});
        RetailScreenState &screen = *till.screen;
        if (screen.loading()) {
            QSignalSpy loaded(&screen, &RetailScreenState::loaded);
            [&] { QVERIFY(loaded.wait(5000)); }();
        }
        if (connect) {
            screen.start();
            [&] { QTRY_VERIFY_WITH_TIMEOUT(till.socket->connected(), 10000); }();
        }
        return screen;
    }
    Sku sku(const RetailScreenState &screen, const char *id)
    {
        for (const Sku &s : screen.skus()) {
            if (s.id == QLatin1String(id))
                return s;
        }
        [&] { QFAIL(id); }();
        return {};
    }
    // Puts a line in the current tab (or sets its quantity) as the cart panel does, and lets the
    // debounced save go.
    void setLine(RetailScreenState &screen, const char *id, qint64 qty, bool letSave = true)
    {
        QList<CartLine> &lines = screen.tab().lines;
        bool found = false;
        for (CartLine &l : lines) {
            if (l.sku.id == QLatin1String(id)) {
                l.qty = qty;
                found = true;
            }
        }
        if (!found) {
            CartLine l;
            l.sku = sku(screen, id);
            l.qty = qty;
            lines.append(l);
        }
        screen.cartEdited();
        if (letSave)
            m_time.advanceTo(m_time.now + 400);
    }
    int cartPosts(qint64 slot) const
    {
        return int(sandbox::logged("POST", QStringLiteral("/api/retail/cart/%1").arg(slot)).size());
    }
    std::optional<QString> offlineCopy(SharedTill &till)
    {
        return runTask(till.store->getString(till.screen->realtime().localCartKey()));
    }
    // The till opens its counter again on the same preferences file (a new screen, a new device id).
    RetailScreenState &reopenTill(SharedTill &till)
    {
        till.screen.reset();
        till.socket = std::make_unique<SocketService>();
        till.screen = std::make_unique<RetailScreenState>(*m_api, *m_scope->auth(), *m_scope->pos(), *till.store,
                                                          *m_shell, *till.socket,
                                                          RetailScreenTiming{m_time.clock(), m_time.timers()});
        if (till.screen->loading()) {
            QSignalSpy loaded(till.screen.get(), &RetailScreenState::loaded);
            [&] { QVERIFY(loaded.wait(5000)); }();
        }
        return *till.screen;
    }
    // The next checkout dialog pays as the real one sends it (the slot and version it was given, cash
    // enough for any total) and ends with the server's reply, or with nothing when the server refuses;
    // `before` runs first, while the dialog is open. The status lands in `status`.
    void payInDialog(const QString &key, int &status, std::function<void()> before = {})
    {
        m_dialogs->script(QString(CheckoutDialogState::kKey), [this, key, &status, before](DialogState &dialog) {
            if (before)
                before();
            const CheckoutArgs args = static_cast<CheckoutDialogState &>(dialog).args();
            Json items = Json::array();
            for (const CartLine &l : args.lines)
                items.push_back(Json{{"sku_id", sstr(l.sku.id)}, {"qty", std::int64_t(l.qty)}});
            Json body = Json::object();
            body["client_request_id"] = sstr(key);
            body["items"] = items;
            body["payments"] = Json::array({Json{{"method", "cash"}, {"amount", 2000000}}});
            body["cart_slot"] = std::int64_t(args.cartSlot.value_or(0));
            body["cart_version"] = std::int64_t(args.cartVersion.value_or(0));
            try {
                const Json reply = runTask(m_api->retail().retailCheckout(body));
                status = 200;
                dialog.finish(QVariantMap{{QStringLiteral("id"), qstr(reply.value("order_id", std::string()))}});
            } catch (const ApiException &e) {
                status = e.statusCode;
                dialog.cancel();
            }
        });
    }
    void openShift()
    {
        Json counts = Json::object();
        runTask(m_api->pos().openShiftCounts(false, counts, 0, QStringLiteral("morning")));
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
        m_a.reset();
        m_b.reset();
        signInAtSandbox();
        m_toasts = std::make_unique<BannerLog>(m_shell->messenger());
        sandbox::clearRequests();
    }

    void cleanup()
    {
        m_a.reset();
        m_b.reset();
    }

    void cleanupTestCase()
    {
        m_a.reset();
        m_b.reset();
        releaseSignIn();
    }

    // ---- Two tills

    void anEditOnOneTillAppearsOnTheOther()
    {
        RetailScreenState &a = openTill(m_a, QStringLiteral("till-a"), true);
        RetailScreenState &b = openTill(m_b, QStringLiteral("till-b"), true);
        QVERIFY(a.deviceId() != b.deviceId());
        const qint64 qty = 1;
        setLine(a, "sku-cf-hat-250", qty);
        QTRY_VERIFY_WITH_TIMEOUT(!b.tab().lines.isEmpty() && b.tab().lines.first().qty == qty, 10000);
        QTRY_COMPARE(a.tab().version, 1);
        QTRY_COMPARE(b.tab().version, a.tab().version);
        QCOMPARE(b.tab().lines.first().sku.name, QStringLiteral("Cà phê hạt Robusta 250g"));
        // B shows A's dot on the tab; A's own presence is not "another device" for A.
        QVERIFY(b.tab().activeDevices.contains(a.deviceId()));
        QVERIFY(b.tabChips().first().toMap().value(QStringLiteral("otherDevice")).toBool());
        // What B received is not saved back by B.
        const int posts = cartPosts(1);
        m_time.advanceTo(m_time.now + 3000);
        QCOMPARE(cartPosts(1), posts);
        QCOMPARE(RetailCartCodec::readRecord(sharedServerCart(*m_api, 1)).device, a.deviceId());

        // B's edit of the same tab goes back to A with the version A now holds.
        setLine(b, "sku-cf-hat-250", qty + 5);
        QTRY_COMPARE_WITH_TIMEOUT(a.tab().lines.first().qty, qty + 5, 10000);
        // A may hear B's change before B hears its own reply.
        QTRY_COMPARE(a.tab().version, b.tab().version);
        QVERIFY(a.realtime().unsavedSlots().isEmpty() && b.realtime().unsavedSlots().isEmpty());

        // A new tab on A arrives on B after B's tabs; closing it on A clears it on B.
        a.addTab();
        setLine(a, "sku-keo-dua", 2);
        QTRY_COMPARE_WITH_TIMEOUT(b.tabs().size(), 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(b.tabs().last().lines.size(), 1, 10000);
        QCOMPARE(b.tabs().last().slot, 2);
        m_dialogs->answer(ConfirmDialogState::kKey, true);
        a.closeTab(2);
        QTRY_VERIFY_WITH_TIMEOUT(b.tabs().last().lines.isEmpty(), 10000);
        QCOMPARE(b.tabs().size(), 2);
    }

    // A scan on A meets B's save of the same tab: B's record reaches A while A's save waits, or A's
    // save is refused as outdated. Either way A's scan is laid onto B's copy and saved: no line lost.
    void aScanMeetsAnotherTillsSave_data()
    {
        QTest::addColumn<bool>("aHearsB");
        QTest::newRow("B's record arrives first") << true;
        QTest::newRow("A's save is refused") << false;
    }
    void aScanMeetsAnotherTillsSave()
    {
        QFETCH(bool, aHearsB);
        RetailScreenState &a = openTill(m_a, QStringLiteral("till-a"), aHearsB);
        RetailScreenState &b = openTill(m_b, QStringLiteral("till-b"), true);
        setLine(a, "sku-cf-hat-250", 1);
        QTRY_COMPARE_WITH_TIMEOUT(sharedTabsText(b), QStringLiteral("1:v1:sku-cf-hat-250×1"), 10000);
        // A's scan is not on the server yet (its save fails once) when B adds to the tab.
        sandbox::script(Json{{"method", "POST"}, {"path", "/api/retail/cart/1"}, {"status", 503}, {"body", {{"error", "Bận"}}}});
        setLine(a, "sku-keo-dua", 1);
        QTRY_VERIFY(a.realtime().unsavedSlots().contains(1) && a.realtime().savingSlots().isEmpty() && cartPosts(1) == 2);
        setLine(b, "sku-tra-olong", 2);
        QTRY_VERIFY(b.realtime().unsavedSlots().isEmpty());
        if (aHearsB) {
            QTRY_COMPARE_WITH_TIMEOUT(a.tab().lines.size(), 3, 10000);
            m_time.advanceTo(m_time.now + 400);
        } else {
            // Not connected, A learns of B's save when its next save of the tab is refused.
            a.cartEdited();
            m_time.advanceTo(m_time.now + 400);
        }
        const QString all = QStringLiteral("sku-cf-hat-250×1,sku-tra-olong×2,sku-keo-dua×1");
        QTRY_COMPARE_WITH_TIMEOUT(sharedServerLines(*m_api, 1), QStringLiteral("v3:") + all, 10000);
        QTRY_COMPARE(sharedTabsText(a), QStringLiteral("1:v3:") + all);
        QTRY_COMPARE_WITH_TIMEOUT(sharedTabsText(b), QStringLiteral("1:v3:") + all, 10000);
        QVERIFY(a.realtime().unsavedSlots().isEmpty());
        QVERIFY(m_toasts->titles().contains(QStringLiteral("Giỏ 1 vừa được sửa ở máy khác: đã gộp với thay đổi của máy này.")));
    }

    // A pays the tab while B adds to it: the paid goods are cleared with the sale on the server, and
    // come back on no till; B's addition is a new tab. Two tills paying the same tab at once: the
    // second is refused and sees the tab the first one emptied.
    void aPaidTabStaysPaid_data()
    {
        QTest::addColumn<bool>("bPaysToo");
        QTest::newRow("B adds while A pays") << false;
        QTest::newRow("B pays while A pays") << true;
    }
    void aPaidTabStaysPaid()
    {
        QFETCH(bool, bPaysToo);
        openShift();
        RetailScreenState &a = openTill(m_a, QStringLiteral("till-a"), true);
        RetailScreenState &b = openTill(m_b, QStringLiteral("till-b"), true);
        setLine(a, "sku-keo-dua", 1);
        QTRY_COMPARE_WITH_TIMEOUT(b.tab().lines.size(), 1, 10000);
        QTRY_COMPARE(b.tab().version, a.tab().version);
        int aStatus = 0;
        int bStatus = 0;
        payInDialog(QStringLiteral("pay-a"), aStatus, [&] {
            if (bPaysToo) {
                payInDialog(QStringLiteral("pay-b"), bStatus);
                runTask(b.runCheckout());
            } else {
                // B scans one more before A's payment lands; its save goes after.
                setLine(b, "sku-tra-olong", 2, false);
            }
        });
        runTask(a.runCheckout());
        m_time.advanceTo(m_time.now + 10000);
        if (bPaysToo) {
            // B saved the tab before paying, so A's version was outdated: one sale.
            QCOMPARE(QList<int>({aStatus, bStatus}), QList<int>({409, 200}));
            QTRY_COMPARE_WITH_TIMEOUT(sharedTabsText(a), QStringLiteral("1:v%1:").arg(b.tab().version), 10000);
            QVERIFY(b.tab().lines.isEmpty());
            QCOMPARE(sharedServerLines(*m_api, 1), QStringLiteral("v-1:"));
        } else {
            QCOMPARE(aStatus, 200);
            QVERIFY(a.tab().lines.isEmpty() || a.tab().lines.first().sku.id != QStringLiteral("sku-keo-dua"));
            // B's addition lands on the cleared tab: only it, on the server and on both tills.
            QTRY_COMPARE_WITH_TIMEOUT(RetailCartCodec::readRecord(sharedServerCart(*m_api, 1)).lines.size(), 1, 10000);
            const QString server = sharedServerLines(*m_api, 1);
            QVERIFY2(server.endsWith(QStringLiteral(":sku-tra-olong×2")), qPrintable(server));
            QTRY_COMPARE_WITH_TIMEOUT(sharedTabsText(a), QStringLiteral("1:") + server, 10000);
            QTRY_COMPARE_WITH_TIMEOUT(sharedTabsText(b), QStringLiteral("1:") + server, 10000);
        }
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/retail/checkout")).size(), bPaysToo ? 2 : 1);
    }

    // Leaving the counter within the save pause, or while saves fail, loses nothing: the pending save
    // is sent as the screen closes, and a restored offline tab newer than the server's wins over it
    // (merged with what another till saved meanwhile).
    void leavingTheCounterKeepsItsLastChange_data()
    {
        QTest::addColumn<int>("failingSaves");
        QTest::addColumn<bool>("otherTillMeanwhile");
        QTest::addColumn<QString>("server");
        QTest::newRow("within the save pause") << 0 << false << "v2:sku-cf-hat-250×2";
        QTest::newRow("while saves fail") << 2 << false << "v2:sku-cf-hat-250×2";
        QTest::newRow("while saves fail, another till adds") << 2 << true << "v3:sku-cf-hat-250×2,sku-keo-dua×1";
    }
    void leavingTheCounterKeepsItsLastChange()
    {
        QFETCH(int, failingSaves);
        QFETCH(bool, otherTillMeanwhile);
        QFETCH(QString, server);
        RetailScreenState &a = openTill(m_a, QStringLiteral("till-a"), false);
        const Sku cfHat = sku(a, "sku-cf-hat-250");
        const Sku keo = sku(a, "sku-keo-dua");
        setLine(a, "sku-cf-hat-250", 1);
        QTRY_VERIFY(a.realtime().unsavedSlots().isEmpty());
        if (failingSaves) {
            sandbox::script(Json{{"method", "POST"}, {"path", "/api/retail/cart/1"}, {"status", 503},
                                 {"body", {{"error", "Bận"}}}, {"times", failingSaves}});
        }
        setLine(a, "sku-cf-hat-250", 2, failingSaves > 0);
        if (failingSaves)
            QTRY_VERIFY(a.realtime().savingSlots().isEmpty() && cartPosts(1) == 2);
        m_a.screen.reset();
        QTRY_COMPARE(cartPosts(1), failingSaves ? 3 : 2);
        if (!failingSaves) {
            QTRY_COMPARE(sharedServerLines(*m_api, 1), server);
            return;
        }
        QCOMPARE(sharedServerLines(*m_api, 1), QStringLiteral("v1:sku-cf-hat-250×1"));
        if (otherTillMeanwhile) {
            Json snapshot = Json::object();
            snapshot["lines"] = Json::array({RetailCartCodec::lineJson(cartLine(cfHat, 1)),
                                             RetailCartCodec::lineJson(cartLine(keo, 1))});
            runTask(m_api->retail().saveRetailCart(1, snapshot, QStringLiteral("rt-other"), 1));
        }
        RetailScreenState &again = reopenTill(m_a);
        m_time.advanceTo(m_time.now + 400);
        QTRY_COMPARE(sharedServerLines(*m_api, 1), server);
        QTRY_VERIFY(again.realtime().unsavedSlots().isEmpty());
        QCOMPARE(sharedTabsText(again), QStringLiteral("1:") + server);
        QVERIFY(!offlineCopy(m_a).value_or(QString()).contains(QStringLiteral("unsaved")));
    }

    // ---- Records from the server, on one till

    void recordsFromTheServer_data()
    {
        QTest::addColumn<QString>("record");  // "OWN" stands for this till's device id
        QTest::addColumn<QString>("tabs");
        QTest::addColumn<int>("slotOfNextTab");

        const QString before = QStringLiteral("1:v2:sku-keo-dua×1 | 2:v0:");
        QTest::newRow("this till's own") << R"({"slot":1,"device":"OWN","version":3,"lines":[{"sku":{"id":"x"},"qty":4}]})"
                                        << before << 3;
        QTest::newRow("from the offline copy") << R"({"slot":1,"device":"offline-cache","lines":[{"sku":{"id":"x"},"qty":4}]})"
                                              << "1:v2:x×4 | 2:v0:" << 3;
        QTest::newRow("slot 0") << R"({"slot":0,"device":"rt-other","lines":[{"sku":{"id":"x"}}]})" << before << 3;
        QTest::newRow("negative slot") << R"({"slot":-1,"device":"rt-other","lines":[{"sku":{"id":"x"}}]})" << before << 3;
        QTest::newRow("no slot") << R"({"device":"rt-other","lines":[{"sku":{"id":"x"}}]})" << before << 3;
        QTest::newRow("not an object") << R"([{"slot":1,"device":"rt-other"}])" << before << 3;
        QTest::newRow("slot 7 appended") << R"({"slot":7,"device":"rt-other","version":1,"lines":[{"sku":{"id":"x"},"qty":2}]})"
                                         << "1:v2:sku-keo-dua×1 | 2:v0: | 7:v1:x×2" << 8;
        QTest::newRow("clearing an unknown slot") << R"({"slot":5,"device":"rt-other","cleared":true,"version":4})"
                                                  << before << 3;
        // The clearing's version is taken: the next save of the slot is not refused as outdated.
        QTest::newRow("clearing a tab takes its version") << R"({"slot":1,"device":"rt-other","cleared":true,"version":9})"
                                                          << "1:v9: | 2:v0:" << 3;
        // A late event or a save made from a tab paid since: not newer than what the till holds.
        QTest::newRow("an older version") << R"({"slot":1,"device":"rt-other","version":1,"lines":[{"sku":{"id":"x"},"qty":4}]})"
                                          << before << 3;
        QTest::newRow("the same version") << R"({"slot":1,"device":"rt-other","version":2,"lines":[{"sku":{"id":"x"},"qty":4}]})"
                                          << before << 3;
        QTest::newRow("no version keeps the tab's") << R"({"slot":1,"device":"rt-other","lines":[{"sku":{"id":"x"},"qty":3}]})"
                                                    << "1:v2:x×3 | 2:v0:" << 3;
        QTest::newRow("no quantity is one") << R"({"slot":2,"device":"rt-other","version":6,"lines":[{"sku":{"id":"x"}}]})"
                                            << "1:v2:sku-keo-dua×1 | 2:v6:x×1" << 3;
    }
    void recordsFromTheServer()
    {
        QFETCH(QString, record);
        QFETCH(QString, tabs);
        QFETCH(int, slotOfNextTab);
        RetailScreenState &a = openTill(m_a, QStringLiteral("till-a"), false);
        a.addTab();
        a.openTab(1);
        QCOMPARE(a.tab().slot, 1);
        // The saves of the set-up settle first; then the tabs are set as the rows expect them.
        m_time.advanceTo(m_time.now + 3000);
        QTRY_VERIFY(a.tabs().at(0).version == 1 && a.tabs().at(1).version == 1);
        QList<RetailSaleTab> &edited = a.tabsForEdit();
        edited[0].lines = {cartLine(sku(a, "sku-keo-dua"), 1)};
        edited[0].version = 2;
        edited[1].version = 0;
        sandbox::clearRequests();

        record.replace(QStringLiteral("OWN"), a.deviceId());
        a.realtime().applyRemoteCart(Json::parse(record.toStdString()));
        QCOMPARE(sharedTabsText(a), tabs);
        // Nothing applied is saved back.
        m_time.advanceTo(m_time.now + 3000);
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/retail/cart/1")).size(), 0);
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/retail/cart/2")).size(), 0);
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/retail/cart/7")).size(), 0);
        a.addTab();
        QCOMPARE(a.tab().slot, slotOfNextTab);
    }

    // ---- Saves that fail

    void aSaveRefusedAsOutdatedKeepsThisTillsScanOnTheServersCopy()
    {
        RetailScreenState &a = openTill(m_a, QStringLiteral("till-a"), false);
        setLine(a, "sku-cf-hat-250", 1);
        QTRY_COMPARE(a.tab().version, 1);
        // Another till saves the tab first (A hears no event: it is not connected).
        Json snapshot = Json::object();
        snapshot["lines"] = Json::array();
        snapshot["lines"].push_back(RetailCartCodec::lineJson(cartLine(sku(a, "sku-tra-olong"), 3)));
        runTask(m_api->retail().saveRetailCart(1, snapshot, QStringLiteral("rt-other"), 1));
        sandbox::clearRequests();

        // One more scan here: the other till's line stays, and so does this till's scan (the other
        // till had removed the first hat, so one is left), saved onto the server's version.
        setLine(a, "sku-cf-hat-250", 2);
        QTRY_COMPARE(sharedTabsText(a), QStringLiteral("1:v3:sku-tra-olong×3,sku-cf-hat-250×1"));
        QTRY_VERIFY(a.realtime().unsavedSlots().isEmpty());
        // The cart panel shows the merged tab.
        QCOMPARE(a.cartLines()->rowCount(), 2);
        // The refusal carried the server's copy: nothing was read again.
        QVERIFY(!sandbox::requestLines().contains(QStringLiteral("GET /api/retail/carts")));
        QCOMPARE(sharedServerLines(*m_api, 1), QStringLiteral("v3:sku-tra-olong×3,sku-cf-hat-250×1"));
        QCOMPARE(m_toasts->titles().size(), 1);
        QVERIFY(m_toasts->titles().first().startsWith(QStringLiteral("Giỏ 1 vừa được sửa ở máy khác")));
        QVERIFY(offlineCopy(m_a).value_or(QString()).contains(QStringLiteral("sku-tra-olong")));
    }

    void otherFailuresKeepTheTillsLinesAndSaveThemLater_data()
    {
        QTest::addColumn<QString>("script");
        QTest::newRow("server error") << R"({"method":"POST","path":"/api/retail/cart/1","status":500,"body":{"error":"Lỗi máy chủ"}})";
        QTest::newRow("refused body") << R"({"method":"POST","path":"/api/retail/cart/1","status":422,"body":{"error":"Dữ liệu không hợp lệ"}})";
        QTest::newRow("lost connection") << R"({"method":"POST","path":"/api/retail/cart/1","drop":true})";
    }
    void otherFailuresKeepTheTillsLinesAndSaveThemLater()
    {
        QFETCH(QString, script);
        RetailScreenState &a = openTill(m_a, QStringLiteral("till-a"), true);
        setLine(a, "sku-cf-hat-250", 1);
        QTRY_COMPARE(a.tab().version, 1);
        sandbox::script(Json::parse(script.toStdString()));
        sandbox::clearRequests();

        setLine(a, "sku-cf-hat-250", 2);
        QTRY_VERIFY(a.realtime().unsavedSlots().contains(1) && a.realtime().savingSlots().isEmpty() && !sandbox::requestLines().isEmpty());
        // Nothing was read back over the till's lines: they stay, with the version they had.
        QCOMPARE(sharedTabsText(a), QStringLiteral("1:v1:sku-cf-hat-250×2"));
        QVERIFY(!sandbox::requestLines().contains(QStringLiteral("GET /api/retail/carts")));
        QVERIFY(offlineCopy(m_a).value_or(QString()).contains(QStringLiteral("\"qty\":2")));
        QCOMPARE(sharedServerLines(*m_api, 1), QStringLiteral("v1:sku-cf-hat-250×1"));

        // The next tick saves them.
        m_time.advanceTo(m_time.now + 10000);
        QTRY_VERIFY(a.realtime().unsavedSlots().isEmpty());
        QCOMPARE(sharedTabsText(a), QStringLiteral("1:v2:sku-cf-hat-250×2"));
        QCOMPARE(sharedServerLines(*m_api, 1), QStringLiteral("v2:sku-cf-hat-250×2"));
    }

    void aLostReplyIsRecoveredWithoutLosingNewerLines()
    {
        RetailScreenState &a = openTill(m_a, QStringLiteral("till-a"), true);
        // The server keeps the save, its answer never arrives.
        sandbox::script(Json{{"method", "POST"}, {"path", "/api/retail/cart/1"}, {"drop_reply", true}});
        setLine(a, "sku-cf-hat-250", 1);
        QTRY_VERIFY(cartPosts(1) == 1 && a.realtime().savingSlots().isEmpty());
        QVERIFY(a.realtime().unsavedSlots().contains(1));
        QCOMPARE(a.tab().version, 0);
        QCOMPARE(sharedServerLines(*m_api, 1), QStringLiteral("v1:sku-cf-hat-250×1"));

        // The next edit is refused as outdated; the server's copy is this till's own, so the till keeps
        // its newer lines, takes the version, and saves them again at once.
        setLine(a, "sku-cf-hat-250", 3);
        QTRY_VERIFY(a.realtime().unsavedSlots().isEmpty());
        QCOMPARE(sharedTabsText(a), QStringLiteral("1:v2:sku-cf-hat-250×3"));
        QVERIFY(m_toasts->titles().isEmpty());
        QCOMPARE(sharedServerLines(*m_api, 1), QStringLiteral("v2:sku-cf-hat-250×3"));
    }

    // ---- The discount preview

    void aPreviewAnsweredAfterTheCartChangedIsDropped()
    {
        RetailScreenState &a = openTill(m_a, QStringLiteral("till-a"), false);
        // The first reply comes back before the second but late for its cart: the server holds both
        // until the second was asked for, then sends them oldest first.
        sandbox::script(Json{{"method", "POST"}, {"path", "/api/retail/discount-preview"}, {"hold", true},
                             {"body", {{"marker", "stale"}, {"total", 1}}}});
        sandbox::script(Json{{"method", "POST"}, {"path", "/api/retail/discount-preview"}, {"hold", true},
                             {"body", {{"marker", "fresh"}, {"total", 2}}}});
        QStringList seen;
        connect(&a, &RetailScreenState::cartChanged, this, [&] {
            if (a.realtime().preview())
                seen << testMarker(*a.realtime().preview());
        });
        setLine(a, "sku-cf-hat-250", 1, false);
        m_time.advanceTo(m_time.now + 300);
        QTRY_COMPARE(sandbox::logged("POST", QStringLiteral("/api/retail/discount-preview")).size(), 1);
        setLine(a, "sku-cf-hat-250", 2, false);
        m_time.advanceTo(m_time.now + 300);
        QTRY_COMPARE(sandbox::logged("POST", QStringLiteral("/api/retail/discount-preview")).size(), 2);
        QCOMPARE(sandbox::release("POST", QStringLiteral("/api/retail/discount-preview")), 2);
        QTRY_VERIFY(a.realtime().preview().has_value());
        QCOMPARE(testMarker(*a.realtime().preview()), QStringLiteral("fresh"));
        QVERIFY2(!seen.contains(QStringLiteral("stale")), qPrintable(seen.join(u',')));
        QCOMPARE(a.realtime().previewSignature(), RetailPricing::cartSignature(a.tab()));
        const Json body = sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/retail/discount-preview")).last());
        QCOMPARE(body["items"][0]["qty"], Json(2));

        // The last line deleted: no request, and the preview held is let go.
        a.tab().lines.clear();
        a.cartEdited();
        m_time.advanceTo(m_time.now + 3000);
        QVERIFY(!a.realtime().preview());
        QCOMPARE(a.realtime().previewSignature(), RetailPricing::cartSignature(a.tab()));
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/retail/discount-preview")).size(), 2);
    }

    // ---- The offline copy

    void theOfflineCopyKeepsTabsWithSomethingAndComesBack()
    {
        RetailScreenState &a = openTill(m_a, QStringLiteral("till-a"), false);
        setLine(a, "sku-cf-hat-250", 2, false);
        a.addTab();  // empty: not kept
        a.addTab();
        a.tab().customer = a.customers().value(0);
        a.cartEdited();
        Json copy = Json::parse(offlineCopy(m_a).value_or(QString()).toStdString(), nullptr, false);
        QVERIFY(copy.is_array());
        QCOMPARE(copy.size(), std::size_t(2));
        QCOMPARE(copy[0]["slot"], Json(1));
        QCOMPARE(copy[1]["slot"], Json(3));
        QCOMPARE(copy[0]["device"], Json(sstr(a.deviceId())));

        // Closing sends what was not saved yet, and the offline copy then says it was saved.
        const QString key = a.realtime().localCartKey();
        m_a.screen.reset();
        QTRY_VERIFY(cartPosts(1) == 1 && cartPosts(3) == 1);
        QTRY_VERIFY(!runTask(m_a.store->getString(key)).value_or(QStringLiteral("unsaved")).contains(QStringLiteral("unsaved")));
        // The server lost them since: the next opening of this till shows them from the copy.
        sandbox::reset();
        signInAtSandbox();
        auto store = std::move(m_a.store);
        m_a.reset();
        m_a.store = std::move(store);
        m_a.socket = std::make_unique<SocketService>();
        m_a.screen = std::make_unique<RetailScreenState>(*m_api, *m_scope->auth(), *m_scope->pos(), *m_a.store,
                                                         *m_shell, *m_a.socket,
                                                         RetailScreenTiming{m_time.clock(), m_time.timers()});
        QSignalSpy loaded(m_a.screen.get(), &RetailScreenState::loaded);
        QVERIFY(loaded.wait(5000));
        RetailScreenState &again = *m_a.screen;
        QCOMPARE(sharedTabsText(again), QStringLiteral("1:v1:sku-cf-hat-250×2 | 3:v1:"));
        QVERIFY(again.tabs().last().customer.has_value());
        // Restored tabs that were saved are not sent until they change.
        m_time.advanceTo(m_time.now + 3000);
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/retail/cart/1")).size(), 0);

        // Emptied, the key goes.
        again.tab().lines.clear();
        again.cartEdited();
        again.openTab(3);
        QTRY_COMPARE(again.tab().slot, 3);
        again.tab().customer.reset();
        again.cartEdited();
        QVERIFY(!offlineCopy(m_a).has_value());
    }

    // ---- Presence

    void presenceFollowsTheTillAndItsTabs()
    {
        RetailScreenState &a = openTill(m_a, QStringLiteral("till-a"), true);
        const auto touches = [](qint64 slot) {
            return sandbox::logged("POST", QStringLiteral("/api/retail/cart/%1/presence").arg(slot)).size();
        };
        const auto leaves = [](qint64 slot) {
            return sandbox::logged("DELETE", QStringLiteral("/api/retail/cart/%1/presence").arg(slot)).size();
        };
        QTRY_COMPARE(touches(1), 1);
        QTRY_COMPARE(a.tab().activeDevices, QStringList{a.deviceId()});
        // Not another device: no dot for this till itself.
        QVERIFY(!a.tabChips().first().toMap().value(QStringLiteral("otherDevice")).toBool());
        m_time.advanceTo(m_time.now + 10000);
        QTRY_COMPARE(touches(1), 2);
        m_time.advanceTo(m_time.now + 10000);
        QTRY_COMPARE(touches(1), 3);

        // A new tab does not leave the old one; switching does, then touches the new one.
        a.addTab();
        QCOMPARE(leaves(1), 0);
        a.openTab(1);
        QTRY_COMPARE(leaves(2), 1);
        QTRY_COMPARE(touches(1), 4);

        // In the background the tick does not announce the till again; back, it does at once.
        a.realtime().onAppPaused();
        QTRY_COMPARE(leaves(1), 1);
        m_time.advanceTo(m_time.now + 10000);
        a.onAppResumed();
        QTRY_COMPARE(touches(1), 5);
        m_a.screen.reset();
        QTRY_COMPARE(leaves(1), 2);
        QCOMPARE(touches(1), 5);
        // Gone: no tick, save or preview is left to run.
        QCOMPARE(m_time.pending(), 0);
    }

    // ---- The customer display

    void theCurrentTabIsMirroredOnTheCustomerDisplay()
    {
        RetailScreenState &a = openTill(m_a, QStringLiteral("till-a"), false);
        CustomerDisplayController display(nullptr, nullptr, m_a.socket.get());
        a.realtime().setCustomerDisplay(&display);
        setLine(a, "sku-cf-hat-250", 2, false);
        a.tab().lines.first().lotId = QStringLiteral("lot-1");
        a.tab().lines.first().priceOverride = 100000;
        a.tab().manualDiscount = 20000;
        a.cartEdited();
        QCOMPARE(display.data().mode, CustomerDisplayMode::Order);
        QCOMPARE(display.data().items.size(), 1);
        const CustomerLine line = display.data().items.first();
        QCOMPARE(line.name, QStringLiteral("Cà phê hạt Robusta 250g"));
        QCOMPARE(line.options, QStringLiteral("Lot RB2607 • HSD 2026-12-31"));
        QCOMPARE(line.qty, 2);
        QCOMPARE(line.unitPrice, 120000.0);
        QCOMPARE(line.lineTotal, 200000.0);
        QCOMPARE(display.data().discount, a.totals().lineDiscount + a.totals().comboDiscount + a.totals().orderDiscount
                                              + a.totals().perkDiscount + 20000.0);
        QCOMPARE(display.data().total, a.totals().amountToPay());
        QVERIFY(display.retailActive());

        // Another tab, empty: the display goes idle; closing the screen ends the mirror.
        a.addTab();
        QCOMPARE(display.data().mode, CustomerDisplayMode::Idle);
        a.openTab(1);
        QTRY_COMPARE(display.data().mode, CustomerDisplayMode::Order);
        m_a.screen.reset();
        QVERIFY(!display.retailActive());
    }

    // The till's estimate, the server's preview and so the guests' screen agree on a cart with a line
    // voucher, a bill voucher and a customer's perk (no jump when the preview lands); when the server's
    // figures do differ, the display shows the server's, as the cart does.
    void theDisplayTakesTheServersFigures_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::newRow("a 10 % perk") << "c-ngoc-anh";
        QTest::newRow("an amount perk") << "c-minh-quan";
        QTest::newRow("no customer") << "";
    }
    void theDisplayTakesTheServersFigures()
    {
        QFETCH(QString, customer);
        RetailScreenState &a = openTill(m_a, QStringLiteral("till-a"), false);
        CustomerDisplayController display(nullptr, nullptr, m_a.socket.get());
        a.realtime().setCustomerDisplay(&display);
        setLine(a, "sku-cf-hat-250", 1, false);
        setLine(a, "sku-tra-sen-hop", 1, false);
        a.tab().lines.first().voucherId = QStringLiteral("v-cf-hat");
        a.tab().orderVoucherId = QStringLiteral("v-giam30k");
        for (const RetailCustomer &c : a.customers()) {
            if (c.id == customer)
                a.tab().customer = c;
        }
        QCOMPARE(a.tab().customer.has_value(), !customer.isEmpty());
        a.cartEdited();
        const double estimate = display.data().total;
        QVERIFY(!a.realtime().preview().has_value());
        m_time.advanceTo(m_time.now + 3000);
        QTRY_VERIFY(a.realtime().preview().has_value());
        QCOMPARE(a.totals().amountToPay(), estimate);
        QCOMPARE(display.data().total, estimate);

        // The server says otherwise: its figures win on the display too.
        sandbox::scriptReply("POST", QStringLiteral("/api/retail/discount-preview"),
                             Json{{"subtotal", 270000}, {"lineDiscount", 15000}, {"orderDiscount", 30000},
                                  {"discount", 60000}, {"total", 210000}, {"appliedSkuPromos", Json::array()}});
        setLine(a, "sku-tra-sen-hop", 1);
        m_time.advanceTo(m_time.now + 3000);
        QTRY_COMPARE(a.totals().amountToPay(), 210000.0);
        QCOMPARE(display.data().total, 210000.0);
        QCOMPARE(display.data().discount, a.totals().lineDiscount + a.totals().orderDiscount + a.totals().perkDiscount);
    }

private:
    static QString testMarker(const Json &preview) { return retailS(at(preview, "marker")); }
};

QTEST_GUILESS_MAIN(TestRetailSharedTabs)
#include "tst_retail_shared_tabs.moc"
