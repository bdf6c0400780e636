// ctest-label: integration
// The POS screen's state against the sandbox: the floor map and its row updates, live updates over
// the real socket, the bill pane, the edit sheet, cancelling lines and combos with their permission
// and PIN rules, and multi-cancel. Dialogs are answered by a scripted host; what reached the server
// is read back from the sandbox's request log.
#include "api_client.h"
#include "bill_pane_state.h"
#include "l10n.h"
#include "line_edit_sheet_state.h"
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
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/sandbox_sign_in.h"
#include "support/scripted_dialog_host.h"
#include "text_prompt_dialog_state.h"
#include "widgets/confirm_dialog_state.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"
#include "ui/app_shell.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace {

// A JSON string comes out without its quotes; any other value comes out as its JSON dump, so 5
// reads "5" and a null reads "null", not as an empty string.
QString text(const Json &v) { return v.is_string() ? qstr(v.get<std::string>()) : qstr(v.dump()); }

// Keeps the log's order and matches the path as a whole, not as a prefix. The count covers what
// was sent since the last sandbox::clearRequests(), so a test that expects an exact number has to
// clear the log at the right moment.
QList<Json> logged(const QString &method, const QString &path)
{
    QList<Json> out;
    for (const Json &r : sandbox::requests()) {
        if (text(r["method"]) == method && text(r["path"]) == path)
            out.append(r);
    }
    return out;
}

// The path only has to contain "cancel", so this counts both a single line's ".../cancel" and the
// "/items/cancel-batch" request. A batch of several lines counts as one.
int cancelsLogged()
{
    int n = 0;
    for (const Json &r : sandbox::requests()) {
        if (text(r["method"]) == QLatin1String("POST") && text(r["path"]).contains(QLatin1String("cancel")))
            ++n;
    }
    return n;
}

// Holds the opener registered last. Handles count up from 1, and a release with an older handle is
// ignored: after set gives 1 and then 2, release(1) leaves the second opener in place. Screens may
// therefore overlap while one replaces the other.
class Openers : public PendingConfirmOpeners
{
public:
    quint64 setPendingConfirmOpener(Opener opener) override
    {
        m_opener = std::move(opener);
        return ++m_handle;
    }
    void releasePendingConfirmOpener(quint64 handle) override
    {
        if (handle == m_handle)
            m_opener = nullptr;
    }

private:
    Opener m_opener;
    // The handle given out last. It is 0 until the first registration, so 0 is not a handle that a
    // caller could hold.
    quint64 m_handle = 0;
};

// One dish for openOrder(). The quantity defaults to 1, and the field order matters because the
// tests fill it by braces, as in {"m-cf-sua", 2}.
struct Pick
{
    QString menuItemId;
    int qty = 1;
};

} // namespace

// Qt Test calls init() before each test function and before each row of a _data table, so no test
// builds on another's orders. The members used here but not declared here, such as m_api, m_scope,
// m_shell and m_dialogs, come from SandboxSignIn.
class TestPosScreenState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    std::unique_ptr<SocketService> m_socket;
    // Declared before m_screen, which is built with a reference to it: members are destroyed in
    // reverse order, so the screen goes first.
    Openers m_openers;
    std::unique_ptr<PosScreenState> m_screen;

    // These accessors look the object up at each call, so code after another signIn() gets the
    // current one. A reference kept from before that call would still name the old screen or its
    // parts.
    PosProvider &pos() { return *m_scope->pos(); }
    AuthProvider &session() { return *m_scope->auth(); }
    PosScreenState &screen() { return *m_screen; }
    BillPaneState &bill() { return *m_screen->bill(); }
    FloorMapState &floor() { return *m_screen->floor(); }

    // A session of `user` at Sala and a screen on it.
    void signIn(const QString &user, const QString &pin)
    {
        // The screen was built on the socket, the API client and the shell, so it is dropped
        // before the socket and before the sign-in sets up the next session.
        m_screen.reset();
        m_socket.reset();
        signInAtSandbox(user, pin);
        m_socket = std::make_unique<SocketService>();
        m_screen = std::make_unique<PosScreenState>(pos(), session(), *m_api, *m_shell, *m_socket, m_openers);
        // The plan's numbers in allZonesThenOneZone() rest on the floor width of 840 given here:
        // 840 / 16 = 52.5, which is below the smallest cell of 60.
        m_screen->setWidth(1280);
        m_screen->floor()->setWidth(840);
    }

    // An order saved on a table through the real order route; its line ids in order.
    QStringList openOrder(const QString &tableId, const QList<Pick> &picks, bool confirm)
    {
        // The order goes straight through the API client and not through PosProvider, so the
        // provider knows nothing of it until the floor or the bill is read again. Tests use this
        // to act as another till.
        Json items = Json::array();
        for (const Pick &p : picks)
            items.push_back({{"menu_item_id", sstr(p.menuItemId)}, {"qty", p.qty}, {"note", ""}, {"mods", Json::array()}});
        const Json body = {{"table_id", sstr(tableId)}, {"source", "cashier"}, {"items", items}};
        const Json order = runTask(m_api->pos().createOrUpdateOrder(body));
        // Without this step the lines stay "pending_confirm"; with it they become "new", that is,
        // sent to the kitchen. cancelMatrix() checks both states after opening the table.
        if (confirm)
            runTask(m_api->pos().confirmOrderItems(text(order["id"])));
        // The ids come from the reply to the save, read before any confirmation. Only the ids are
        // taken, so the statuses in that reply don't matter.
        QStringList ids;
        for (const Json &line : order["items"])
            ids << text(line["id"]);
        return ids;
    }
    // Acts as the kitchen, on the server alone. A bill already open in the provider doesn't change
    // through this call itself, so the tests move lines first and open the table afterwards.
    void moveLine(const QString &lineId, const QString &status)
    {
        runTask(m_api->pos().setItemStatus(lineId, status));
    }
    // Loads the floor and opens the table's bill.
    void openTable(const QString &tableId)
    {
        // The table to select is looked up among the provider's tables, so the floor has to be
        // loaded first. This also brings in orders and guest calls made on the server beforehand.
        runTask(pos().loadFloor());
        for (const TableModel &t : pos().tables()) {
            if (t.id == tableId)
                runTask(pos().selectTable(t));
        }
        // A failing QVERIFY returns from this helper only: the test is marked as failed but its
        // own body goes on. An unknown table id ends here.
        QVERIFY(pos().selectedTable());
        // Drops the requests made by opening the table, so later counts hold only what the test
        // itself causes. Anything a test wants to read from before this call has to be read before
        // it.
        sandbox::clearRequests();
    }
    // The index in the cart, or -1 when the line is not on the bill. Tests use it as the row of
    // the bill's line model as well, which relies on both having the same order.
    int rowOfLine(const QString &lineId) const
    {
        for (int i = 0; i < m_scope->pos()->cartCount(); ++i) {
            if (m_scope->pos()->cartLine(i)->id == lineId)
                return i;
        }
        return -1;
    }
    // Finds the role by its name, as QML does. An unknown name gives role -1, which no named role
    // uses. The value is turned into text, so a boolean role reads "true" or "false".
    QString role(QAbstractItemModel *model, int row, const QByteArray &name) const
    {
        const int r = model->roleNames().key(name, -1);
        return model->data(model->index(row, 0), r).toString();
    }
    // The keys in the order the dialogs were asked. Comparing the whole list proves the order and
    // also that no further dialog came up.
    QStringList askedKeys() const
    {
        QStringList keys;
        for (const auto &a : m_dialogs->asked)
            keys << a.key;
        return keys;
    }
    // Gives the title only. A test that expects no message at all asks messenger().shown()
    // instead.
    QString lastToast() const { return m_shell->messenger().title(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        useSandboxHome();
    }

    void init()
    {
        // The reset comes before the sign-in, so the session starts on fresh sandbox data. The log
        // is cleared after it, so the sign-in's own requests don't count in a test.
        sandbox::reset();
        // Set each time because some tests switch to "en", and most expected texts are Vietnamese.
        L10n::setLocale(QStringLiteral("vi"));
        signIn(QStringLiteral("thungan.lan"), QStringLiteral("1357"));
        sandbox::clearRequests();
    }

    void cleanupTestCase()
    {
        // Users go before what they use: the screen before the socket, shell and providers it was
        // built on, and the API client last.
        m_screen.reset();
        m_socket.reset();
        m_shell.reset();
        m_scope.reset();
        m_api.reset();
    }

    // ---- The floor map

    void allZonesThenOneZone()
    {
        QVERIFY(floor().showProgress() || pos().tables().isEmpty());
        runTask(pos().loadFloor());
        FloorSectionListModel *sections = floor().sections();
        // Three sections for 20 tables: 8 inside, 6 in the garden and so 6 upstairs.
        QCOMPARE(sections->count(), 3);
        QCOMPARE(sections->titleOf(0), QStringLiteral("TRONG NHÀ"));
        QCOMPARE(sections->titleOf(1), QStringLiteral("SÂN VƯỜN"));
        QCOMPARE(sections->titleOf(2), QStringLiteral("LẦU 1"));
        QCOMPARE(sections->countTextOf(1), QStringLiteral("6 bàn · 0 đang dùng"));
        // All zones: every table a tile, none on a plan.
        QCOMPARE(sections->placed(0)->count(), 0);
        QCOMPARE(sections->loose(0)->count(), 8);
        QVERIFY(!sections->layoutOf(0).hasPlan);
        QCOMPARE(floor().summaryText(), QStringLiteral("20 bàn · 20 trống"));
        QCOMPARE(floor().inUsePill(), QStringLiteral("0 ĐANG DÙNG"));
        QVERIFY(!floor().showCallingPill());
        QCOMPARE(floor().zoneValue(), QStringLiteral("all"));
        // The three zones and "all" in front of them, which is why the garden, the second section,
        // has index 2 further down.
        QCOMPARE(floor().zoneOptions().size(), 4);
        QCOMPARE(screen().openTablesText(), QStringLiteral("0 BÀN MỞ"));

        floor().chooseZone(QStringLiteral("Sân vườn"));
        QCOMPARE(pos().selectedZone(), QStringLiteral("Sân vườn"));
        // The same section model now holds one section, so index 0 means the garden from here on
        // and no longer the inside zone.
        QCOMPARE(sections->count(), 1);
        QCOMPARE(sections->titleOf(0), QStringLiteral("SÂN VƯỜN"));
        QCOMPARE(floor().zoneIndex(), 2);
        // S1-S4 on the plan, S5 and S6 below it as tiles.
        QCOMPARE(sections->placed(0)->count(), 4);
        QCOMPARE(sections->loose(0)->count(), 2);
        // A copy, taken at width 840. It doesn't follow later width changes, so the check after
        // setWidth() asks the model again.
        const FloorSectionLayout layout = sections->layoutOf(0);
        QVERIFY(layout.hasPlan);
        QCOMPARE(layout.geometry.cell, 60.0); // 840 / 16 is below the minimum
        // 16 cells of 60 are wider than 840, but the plan ends at S4 (x 9): it fits.
        QCOMPARE(layout.canvasWidth, 9 * 60 + 1.4 * 60 - 9);
        // The canvas is 540 + 84 - 9 = 615 wide, less than the 840 there is.
        QVERIFY(!layout.scrollsHorizontally);
        FloorTableListModel *placed = sections->placed(0);
        const int s3 = placed->rowOf(QStringLiteral("t-s3"));
        // S3 stands in column 6, row 1: x is 6 × 60 = 360 and y is 60. A card is 1.4 cells wide
        // less a gap of 9, so 75.
        QCOMPARE(placed->data(placed->index(s3), FloorTableListModel::XRole).toDouble(), 6 * 60.0);
        QCOMPARE(placed->data(placed->index(s3), FloorTableListModel::YRole).toDouble(), 60.0);
        QCOMPARE(placed->data(placed->index(s3), FloorTableListModel::WidthRole).toDouble(), 1.4 * 60 - 9);

        floor().setWidth(1600);
        // 1600 / 16 = 100, now above the minimum of 60, so the cell grows with the width. The card
        // list obtained before the change is still the one in use, and S3 moves from 360 to 600.
        QCOMPARE(sections->layoutOf(0).geometry.cell, 100.0);
        QCOMPARE(placed->data(placed->index(s3), FloorTableListModel::XRole).toDouble(), 600.0);
    }

    // A zone that is chosen but has no tables is added to the end of the options, so the selector
    // can still show its current value. It is the fifth entry, index 4, and goes away once "all"
    // is chosen again.
    void aMissingZoneStaysChoosable()
    {
        runTask(pos().loadFloor());
        floor().chooseZone(QStringLiteral("Tầng thượng"));
        const QVariantList options = floor().zoneOptions();
        QCOMPARE(options.size(), 5);
        QCOMPARE(options.last().toMap().value(QStringLiteral("value")).toString(), QStringLiteral("Tầng thượng"));
        QCOMPARE(options.last().toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Tầng thượng"));
        QCOMPARE(floor().zoneIndex(), 4);
        QCOMPARE(floor().sections()->count(), 0);
        QCOMPARE(floor().emptyTitle(), QStringLiteral("Khu vực này chưa có bàn"));
        QCOMPARE(floor().emptyHint(), QStringLiteral("Chọn \"Tất cả\" để xem toàn bộ, hoặc thêm bàn ở Cài đặt."));
        floor().chooseZone(QStringLiteral("all"));
        QCOMPARE(floor().emptyTitle(), QString());
        QCOMPARE(floor().zoneOptions().size(), 4);
    }

    void noTablesShowsTheEmptyBlock()
    {
        sandbox::script({{"method", "GET"}, {"path", "/api/tables"}, {"status", 200}, {"body", Json::array()}});
        runTask(pos().loadFloor());
        // An empty answer counts as loaded: the empty block shows and not the progress, which
        // would otherwise stay up for a branch without tables.
        QVERIFY(!floor().showProgress());
        QCOMPARE(floor().emptyTitle(), QStringLiteral("Chưa có bàn"));
        QCOMPARE(floor().emptyHint(), QStringLiteral("Vào Cài đặt để cấu hình sơ đồ bàn."));
    }

    // A reload that changes one table changes one row: no section and no card list is rebuilt.
    void aReloadUpdatesOnlyTheChangedRow()
    {
        // The first load has to come before the spies, since filling the models would itself raise
        // the signals that are counted below.
        runTask(pos().loadFloor());
        FloorSectionListModel *sections = floor().sections();
        FloorTableListModel *inside = sections->loose(0);
        QSignalSpy sectionResets(sections, &QAbstractItemModel::modelReset);
        QSignalSpy cardResets(inside, &QAbstractItemModel::modelReset);
        QSignalSpy cardChanges(inside, &QAbstractItemModel::dataChanged);
        QSignalSpy garden(sections->loose(1), &QAbstractItemModel::dataChanged);
        // Saved behind the provider's back, so the change reaches the models only through the
        // reload that follows.
        openOrder(QStringLiteral("t-a2"), {{QStringLiteral("m-cf-sua"), 2}}, true);

        runTask(pos().loadFloor());
        QCOMPARE(sectionResets.count(), 0);
        QCOMPARE(cardResets.count(), 0);
        // One signal for the whole reload. A model that reported each row, or all rows as one
        // range, would fail here or at the row check below, where A2 is row 1.
        QCOMPARE(cardChanges.count(), 1);
        QCOMPARE(cardChanges.first().at(0).toModelIndex().row(), 1);
        QVERIFY(garden.isEmpty());
        // Two ordered and none served yet gives "0/2".
        QCOMPARE(role(inside, 1, "statusLabel"), QStringLiteral("Chưa đủ món 0/2"));
        QVERIFY(!role(inside, 1, "amountText").isEmpty());
        QCOMPARE(floor().summaryText(), QStringLiteral("20 bàn · 19 trống"));
        QCOMPARE(floor().inUsePill(), QStringLiteral("1 ĐANG DÙNG"));
        QCOMPARE(sections->countTextOf(0), QStringLiteral("8 bàn · 1 đang dùng"));
        QCOMPARE(screen().openTablesText(), QStringLiteral("1 BÀN MỞ"));

        // Selecting a card repaints two rows at most.
        cardChanges.clear();
        floor().tapTable(QStringLiteral("t-a2"));
        // tapTable() gives back no task to wait for, so the selection is polled.
        QTRY_VERIFY(pos().selectedTable());
        // Nothing was selected before, so only the newly selected row changes. Moving from one
        // table to another would also repaint the row that loses the selection.
        QCOMPARE(cardChanges.count(), 1);
        QVERIFY(inside->data(inside->index(1), FloorTableListModel::SelectedRole).toBool());
    }

    // The chip counts the floor the provider already holds, also when the screen's own reload fails.
    void theOpenTablesChipCountsTheFloorAsLoaded()
    {
        // One order is confirmed and the other still waits for confirmation; both tables count as
        // open.
        openOrder(QStringLiteral("t-a1"), {{QStringLiteral("m-cf-sua"), 1}}, true);
        openOrder(QStringLiteral("t-a2"), {{QStringLiteral("m-cf-sua"), 1}}, false);
        runTask(pos().loadFloor());
        // The new screen is fully built before make_unique's result replaces the old one, so for a
        // moment both exist on the same provider and socket. This screen has not called start()
        // yet, so the chip can only come from what the provider holds.
        m_screen = std::make_unique<PosScreenState>(pos(), session(), *m_api, *m_shell, *m_socket, m_openers);
        QCOMPARE(screen().openTablesText(), QStringLiteral("2 BÀN MỞ"));

        sandbox::script({{"method", "GET"}, {"path", "/api/tables"}, {"status", 500}, {"body", {{"error", "down"}}}});
        sandbox::clearRequests();
        // Before start() the provider isn't loading either, so isLoadingFloor() alone would be
        // satisfied at once. The spy proves that a load began before its end is accepted.
        QSignalSpy loading(&pos(), &PosProvider::floorLoadingChanged);
        screen().start();
        QTRY_VERIFY(!loading.isEmpty() && !pos().isLoadingFloor());
        // Exactly one request: the failed load is not repeated on its own within this time, and
        // the 20 tables from the earlier load stay.
        QCOMPARE(logged(QStringLiteral("GET"), QStringLiteral("/api/tables")).size(), 1);
        QCOMPARE(pos().tables().size(), 20);
        QCOMPARE(screen().openTablesText(), QStringLiteral("2 BÀN MỞ"));
    }

    // ---- Live updates over the real socket

    void liveUpdatesFromTheSocket()
    {
        // Attached before start(), so no reload can slip by unseen. The signal carries the names
        // of the parts that were read again; the tests look for "floor", "menu" and "bill".
        QSignalSpy reloaded(&screen(), &PosScreenState::reloaded);
        screen().start();
        QTRY_VERIFY(!pos().tables().isEmpty());
        // The event is raised only once the socket is connected, since one sent earlier could pass
        // before there is anyone to receive it.
        QTRY_VERIFY_WITH_TIMEOUT(m_socket->connected(), 5000);
        sandbox::request("POST", QStringLiteral("/__sandbox/staff-call"),
                         {{"branch", "sala"}, {"table_code", "A3"}, {"reason", "Thêm đá"}});
        // Counted, not waited for: a sandbox request answers in a nested event loop, and the reload
        // may come inside it, before a wait would start.
        QTRY_VERIFY_WITH_TIMEOUT(!reloaded.isEmpty(), 5000);
        QVERIFY(reloaded.last().first().toStringList().contains(QStringLiteral("floor")));
        QTRY_COMPARE(floor().callingPill(), QStringLiteral("1 ĐANG GỌI"));
        QCOMPARE(role(floor().sections()->loose(0), 2, "statusLabel"), QStringLiteral("Đang gọi"));

        // A menu change followed by an event that alone means nothing: one reload, the menu in it.
        reloaded.clear();
        // Both events are sent back to back so that they fall into one reload. The count of 1
        // proves they were gathered, and "menu" in the list proves that the second event did not
        // push out what the first one asked for.
        sandbox::emitEvent({{"event", "menu:updated"}, {"branch", "sala"}, {"payload", Json::object()}});
        sandbox::emitEvent({{"event", "kds:refresh"}, {"branch", "sala"}, {"payload", Json::object()}});
        QTRY_VERIFY_WITH_TIMEOUT(!reloaded.isEmpty(), 5000);
        QCOMPARE(reloaded.count(), 1);
        QVERIFY(reloaded.last().first().toStringList().contains(QStringLiteral("menu")));
        QTRY_VERIFY(!logged(QStringLiteral("GET"), QStringLiteral("/api/menu")).isEmpty());

        // Closed: the listener is gone and a reload never runs.
        const int listeners = m_socket->listenerCount();
        // The event goes out just before close(), so a reload may already be due when the screen
        // closes.
        sandbox::emitEvent({{"event", "order:updated"}, {"branch", "sala"}, {"payload", Json::object()}});
        screen().close();
        QCOMPARE(m_socket->listenerCount(), listeners - 1);
        // wait() returns false when the time runs out without a signal, which is what is wanted
        // here. The 800 ms must stay longer than the screen's delay before a reload, or the check
        // would prove nothing.
        QVERIFY(!reloaded.wait(800));
    }

    // Another till adds to the open bill: the event about its order reads the bill again, and the
    // line the cashier has not saved yet stays. An event about another order leaves the bill alone.
    void anEventForTheOpenBillRefreshesIt()
    {
        openOrder(QStringLiteral("t-a3"), {{"m-cf-sua", 2}}, true);
        screen().start();
        // start() loads the menu, and the bread below is looked up in it; without the wait the
        // lookup could run over an empty list and leave a blank MenuItem.
        QTRY_VERIFY(!pos().menuItems().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(m_socket->connected(), 5000);
        openTable(QStringLiteral("t-a3"));
        // The table already has a saved order, so the optional id is set. The test needs it to
        // tell the event about this order from the others.
        const QString orderId = *pos().activeOrderId();
        MenuItem bread;
        for (const MenuItem &m : pos().menuItems()) {
            if (m.id == QLatin1String("m-banh-mi"))
                bread = m;
        }
        pos().addToCart(bread);
        QSignalSpy reloaded(&screen(), &PosScreenState::reloaded);

        // Another table's order: the floor has to be read again, but the bill must not be. The log
        // was cleared by openTable(), so the zero below counts from there.
        openOrder(QStringLiteral("t-a1"), {{"m-cf-den", 1}}, false);
        QTRY_VERIFY_WITH_TIMEOUT(!reloaded.isEmpty(), 5000);
        QVERIFY(!reloaded.last().first().toStringList().contains(QStringLiteral("bill")));
        QCOMPARE(logged(QStringLiteral("GET"), QStringLiteral("/api/orders/") + orderId).size(), 0);

        // The body carries the order's id, so the server adds the dish to the open order rather
        // than starting a new one.
        const Json body = {{"id", sstr(orderId)}, {"table_id", "t-a3"}, {"source", "cashier"},
                           {"items", Json::array({{{"menu_item_id", "m-cf-den"}, {"qty", 1}, {"note", ""}, {"mods", Json::array()}}})}};
        reloaded.clear();
        runTask(m_api->pos().createOrUpdateOrder(body));
        QTRY_VERIFY_WITH_TIMEOUT(!reloaded.isEmpty(), 5000);
        QVERIFY(reloaded.last().first().toStringList().contains(QStringLiteral("bill")));
        // Three lines: the two coffees as one saved line, the black coffee from the other till and
        // the unsaved bread. Two would mean that the refresh dropped the bread or that the new
        // dish didn't arrive.
        QTRY_COMPARE(pos().cartCount(), 3);
        QStringList dishes;
        for (const CartItemPtr &line : pos().cart())
            dishes << line->menuItem.id + (line->persisted() ? QString() : QStringLiteral(" unsaved"));
        // Sorted because the order in which saved and unsaved lines are merged is not what is
        // tested.
        dishes.sort();
        QCOMPARE(dishes, (QStringList{"m-banh-mi unsaved", "m-cf-den", "m-cf-sua"}));
        // 2 × 29,000 for the milk coffee, 25,000 for the black coffee and 35,000 for the bread
        // make 118,000. The unsaved line counts in the subtotal too.
        QCOMPARE(pos().cartSubtotal(), 58000.0 + 25000 + 35000);
    }

    // A save held past the till's time-out and recorded later: the bill says the outcome is unknown
    // and keeps the dish as one line "being saved". Whether the held save lands first (the live event
    // shows it) or the next dish comes first (the held save is repeated under its key), each dish is
    // on the server once and on the bill once.
    void aSaveHeldPastTheTimeOut_data()
    {
        QTest::addColumn<bool>("landsFirst");
        QTest::newRow("the held save lands, then the next dish") << true;
        QTest::newRow("the next dish before the held save lands") << false;
    }
    void aSaveHeldPastTheTimeOut()
    {
        QFETCH(bool, landsFirst);
        openOrder(QStringLiteral("t-a3"), {{"m-cf-sua", 1}, {"m-banh-mi", 1}}, true);
        screen().start();
        QTRY_VERIFY(!pos().menuItems().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(m_socket->connected(), 5000);
        openTable(QStringLiteral("t-a3"));
        const QString orderId = *pos().activeOrderId();
        // Takes the dish from the loaded menu, so price and name are the server's. An unknown id
        // gives a blank MenuItem, which the later comparison of titles would show.
        const auto dish = [&](const char *id) {
            for (const MenuItem &m : pos().menuItems()) {
                if (m.id == QLatin1String(id))
                    return m;
            }
            return MenuItem();
        };
        // The titles as the cashier reads them, quantity included. Sorted, so the row order
        // doesn't matter, while a dish shown twice still appears twice.
        const auto billShows = [&] {
            QStringList out;
            for (int row = 0; row < bill().lines()->rowCount(); ++row)
                out << role(bill().lines(), row, "title");
            out.sort();
            return out;
        };

        // The save's 10 s time-out runs 1.5 s here (its message still says 10 s), for that one call only;
        // the server holds the save until the test lets it land (it lands before the release is answered).
        int shortened = 0;
        // The counter is raised only when the time-out is 10 s, because && stops before it
        // otherwise. The first such call gets 1.5 s; later 10 s calls and other time-outs pass
        // through unchanged.
        ApiHooks::deadline = [&shortened](std::chrono::milliseconds timeout) {
            return timeout == std::chrono::seconds(10) && shortened++ == 0 ? std::chrono::milliseconds(1500) : timeout;
        };
        // The hook refers to the local counter, so it must not outlive this function. The guard
        // removes it even when a failed check returns early.
        const auto restoreDeadline = qScopeGuard([] { ApiHooks::deadline = nullptr; });
        // The route is held before the dish is added, so the save cannot get through whenever it
        // is sent.
        sandbox::hold("POST", QStringLiteral("/api/orders"));
        pos().addToCart(dish("m-nuoc-cam"));
        QString failure;
        try {
            runTask(pos().submitOrder());
        } catch (const ApiException &e) {
            // submitOrder() reports the time-out as an exception. The message is kept and checked
            // after the catch; if nothing is thrown, the empty string fails that check.
            failure = e.message;
        }
        ApiHooks::deadline = nullptr;
        QVERIFY2(failure.contains(QStringLiteral("CHƯA rõ")), qPrintable(failure));
        QVERIFY(pos().hasUnsureSave());
        // The dish just added is the last line of the cart. It is marked as being saved, neither
        // as a plain draft nor as saved.
        QCOMPARE(role(bill().lines(), pos().cartCount() - 1, "saving"), QStringLiteral("true"));

        // release() answers how many held requests it let through, here the one save. No refresh
        // is called by the test, so the unsure state can only end through the live event.
        if (landsFirst) {
            // The held save lands; the event about the order reads the bill, which takes the dish as
            // the one it sent.
            QCOMPARE(sandbox::release("POST", QStringLiteral("/api/orders")), 1);
            QTRY_VERIFY_WITH_TIMEOUT(!pos().hasUnsureSave(), 8000);
            QCOMPARE(billShows(), (QStringList{"1× Bánh mì thịt nướng", "1× Cà phê sữa đá", "1× Nước cam vắt"}));
        }
        // When the first save is still held, this submit has to settle it as well as send the new
        // dish, as the check of hasUnsureSave() right after it shows.
        pos().addToCart(dish("m-cf-den"));
        runTask(pos().submitOrder());
        QVERIFY(!pos().hasUnsureSave());

        // Only now does the original save land, after its repeat has been recorded. The 1 also
        // shows that no later save was caught by the hold. If the server took it as a new order
        // line, the juice would be there twice below.
        if (!landsFirst)
            QCOMPARE(sandbox::release("POST", QStringLiteral("/api/orders")), 1);
        // Read straight from the server, so the check doesn't depend on how the provider merged
        // the lines.
        const Json order = runTask(m_api->pos().getOrder(orderId));
        QStringList server;
        // Dish and quantity together, as in "m-cf-denx1". A dish recorded twice would show either
        // as a second entry or as "x2".
        for (const Json &line : order["items"])
            server << text(line["menu_item_id"]) + u'x' + QString::number(line["qty"].get<int>());
        server.sort();
        QCOMPARE(server, (QStringList{"m-banh-mix1", "m-cf-denx1", "m-cf-suax1", "m-nuoc-camx1"}));
        // 29,000 for the milk coffee, 35,000 for the bread and 25,000 for the black coffee leave
        // 39,000 for one juice. A second juice would raise the total to 167,000.
        QCOMPARE(order["total"].get<qint64>(), 128000);
        runTask(pos().refreshActiveOrder(false));
        QCOMPARE(pos().cartSubtotal(), 128000.0);
        QCOMPARE(billShows(),
                 (QStringList{"1× Bánh mì thịt nướng", "1× Cà phê sữa đá", "1× Cà phê đen đá", "1× Nước cam vắt"}));
        // After the refresh no line may be left as a draft or as "being saved", even where its
        // title is right.
        for (int row = 0; row < bill().lines()->rowCount(); ++row)
            QCOMPARE(role(bill().lines(), row, "persisted"), QStringLiteral("true"));
    }

    // Leaving the screen lets the save still out end here; when it fails the cashier is asked, and
    // staying keeps the unsaved line on the bill.
    void leavingWaitsForTheSaves_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("asked");
        // An invalid QVariant means that no answer is scripted, since no question is expected.
        // "asked" says whether the confirm dialog has to come up.
        QTest::newRow("a slow save ends first") << 200 << QVariant() << false;
        QTest::newRow("a failed save: the cashier stays") << 503 << QVariant(false) << true;
        QTest::newRow("a failed save: the cashier leaves") << 503 << QVariant(true) << true;
    }
    void leavingWaitsForTheSaves()
    {
        QFETCH(int, status);
        QFETCH(QVariant, answer);
        QFETCH(bool, asked);
        runTask(pos().loadMenu());
        openTable(QStringLiteral("t-a1"));
        // Both branches hold the reply back for 300 ms, so the save is still running when leave()
        // is called. With an immediate reply there would be nothing to wait for.
        if (status == 200)
            sandbox::delayRoute("POST", QStringLiteral("/api/orders"), 300);
        else
            sandbox::scriptReply("POST", QStringLiteral("/api/orders"), {{"error", "Máy chủ đang bận"}}, 300, status);
        // The answer is scripted beforehand because the dialog opens inside leave(), which the
        // test waits for as a whole.
        if (answer.isValid())
            m_dialogs->answer(ConfirmDialogState::kKey, answer);
        pos().addToCart(pos().menuItems().first());
        // The task is kept and not waited for, so that leave() meets a save still on its way.
        auto saving = pos().submitOrder();
        runTask(screen().leave());
        QVERIFY(!pos().isSubmitting());
        QCOMPARE(askedKeys().contains(QString(ConfirmDialogState::kKey)), asked);
        // One request: leaving waits for the running save and doesn't send it a second time.
        QCOMPARE(logged(QStringLiteral("POST"), QStringLiteral("/api/orders")).size(), 1);
        // The line stays in the cart in each row of the table, also when the cashier chooses to
        // leave. Whether it counts as saved depends only on the server's answer.
        QCOMPARE(pos().cartCount(), 1);
        QCOMPARE(pos().cartLine(0)->persisted(), status == 200);
        if (asked) {
            const QString message = m_dialogs->asked.last().state.value(QStringLiteral("message")).toString();
            QVERIFY2(message.contains(QStringLiteral("Máy chủ đang bận")), qPrintable(message));
        }
        // The save's own task still holds its result. In the 503 rows that is an exception already
        // covered by the checks above, so it is taken here and dropped.
        try {
            runTask(std::move(saving));
        } catch (const ApiException &) {
        }
    }

    // Signing out while a line is being saved (the server takes its time): the save ends under the
    // session that made it, not refused for a token already gone, and the line is on the order.
    void signOutWaitsForTheSaves()
    {
        runTask(pos().loadMenu());
        openTable(QStringLiteral("t-a1"));
        // The delay keeps the save running while logout starts. Without it the save could be over
        // first, and the order of the two would not be tested.
        sandbox::delayRoute("POST", QStringLiteral("/api/orders"), 300);
        pos().addToCart(pos().menuItems().first());
        auto saving = pos().submitOrder();
        runTask(session().logout(true));
        // The token is gone only after the save has ended: the line is marked as saved, and it
        // took a single request.
        QVERIFY(!session().token());
        QVERIFY(!pos().isSubmitting());
        QVERIFY(pos().cartLine(0)->persisted());
        QCOMPARE(logged(QStringLiteral("POST"), QStringLiteral("/api/orders")).size(), 1);
        // Not wrapped in a try: a save refused for the missing token would throw here and fail the
        // test.
        runTask(std::move(saving));
    }

    // ---- The bill pane

    void billPaneStates()
    {
        QVERIFY(!bill().hasTable());
        QCOMPARE(bill().noTableTitle(), QStringLiteral("Chọn một bàn để xem bill"));
        // The title is compared in "en" as well, and the language is set back at once because the
        // texts below are Vietnamese.
        L10n::setLocale(QStringLiteral("en"));
        QCOMPARE(bill().noTableTitle(), QStringLiteral("Chọn một bàn để xem bill")); // shown untranslated
        L10n::setLocale(QStringLiteral("vi"));

        openTable(QStringLiteral("t-a1"));
        QVERIFY(bill().hasTable());
        QCOMPARE(bill().tableTitle(), QStringLiteral("Bàn A1"));
        QCOMPARE(bill().stateLabel(), QStringLiteral("Trống"));
        QVERIFY(!bill().hasLines());
        QVERIFY(!bill().hasSavedLines());
        QVERIFY(screen().tableSelected());

        // Unsaved lines only: no table operations yet, the footer shows.
        MenuItem tea;
        // Built by hand because this test doesn't load the menu. Only the fields that the bill
        // needs are filled.
        tea.id = QStringLiteral("m-tra-dao");
        tea.name = QStringLiteral("Trà đào cam sả");
        tea.price = 39000;
        tea.vatRate = 8;
        pos().addToCart(tea);
        QVERIFY(bill().hasLines());
        // An unsaved line is neither saved nor pending: pending means saved on the server and
        // waiting for confirmation. So the pay button is not red and shows the amount.
        QVERIFY(!bill().hasSavedLines());
        QVERIFY(!bill().hasPendingLines());
        QVERIFY(!bill().payDanger());
        QVERIFY(bill().payText().startsWith(QStringLiteral("Thanh toán · ")));
        QCOMPARE(bill().customerText(), QStringLiteral("Khách không xuất hóa đơn"));
        QCOMPARE(bill().voucherText(), QStringLiteral("Chưa chọn CTKM"));
        QVERIFY(!bill().discountVisible());
        QCOMPARE(role(bill().lines(), bill().lines()->count() - 1, "statusLabel"), QStringLiteral("Mới"));
        QCOMPARE(role(bill().lines(), bill().lines()->count() - 1, "cancelTip"), QStringLiteral("Xóa món nháp"));
    }

    // Lines in every kitchen state: saved lines offer the table operations; waiting ones make the pay
    // button red.
    void aBillWithMixedLineStates()
    {
        const QStringList sent = openOrder(QStringLiteral("t-a4"),
                                           {{QStringLiteral("m-cf-den"), 1}, {QStringLiteral("m-cf-sua"), 2},
                                            {QStringLiteral("m-bac-xiu"), 1}},
                                           true);
        // The first line is left as it was sent. The lines end up as "new", "preparing", "served"
        // and, from the second order below, "pending_confirm", which gives the four labels in this
        // order.
        moveLine(sent[1], QStringLiteral("preparing"));
        moveLine(sent[2], QStringLiteral("served"));
        const QStringList waiting = openOrder(QStringLiteral("t-a4"), {{QStringLiteral("m-tra-dao"), 1}}, false);
        openTable(QStringLiteral("t-a4"));
        QCOMPARE(bill().lines()->count(), 4);
        QStringList labels;
        for (int i = 0; i < 4; ++i)
            labels << role(bill().lines(), i, "statusLabel");
        QCOMPARE(labels, (QStringList{"Chờ bếp", "Đang làm", "Đã phục vụ", "Chờ xác nhận"}));
        QCOMPARE(role(bill().lines(), 1, "title"), QStringLiteral("2× Cà phê sữa đá"));
        QCOMPARE(role(bill().lines(), 1, "cancelTip"), QStringLiteral("Hủy món"));
        QVERIFY(bill().hasSavedLines());
        QVERIFY(bill().hasPendingLines());
        QVERIFY(bill().payDanger());
        // A single line waiting for confirmation is enough to replace the pay text, although the
        // other three were confirmed.
        QCOMPARE(bill().payText(), QStringLiteral("Xác nhận món trước khi thanh toán"));
        QCOMPARE(bill().stateLabel(), QStringLiteral("Đang dùng"));
        QVERIFY(bill().billNoText().startsWith(u'#'));
        QVERIFY(bill().vatVisible());
        // The ids of the second order are not needed; the order is there only for its waiting
        // line.
        Q_UNUSED(waiting);
    }

    void retailTileOnlyWithTheRetailModule_data()
    {
        QTest::addColumn<bool>("retail");
        QTest::newRow("with retail") << true;
        QTest::newRow("without retail") << false;
    }
    void retailTileOnlyWithTheRetailModule()
    {
        QFETCH(bool, retail);
        if (!retail) {
            // The module list is scripted before a new sign-in because init() has already signed
            // in with retail active. The reply names "pos" alone, so the new session has no
            // retail.
            const Json modules = {{"groups", Json::array()},
                                  {"modules", Json::array({{{"key", "pos"}, {"status", "active"}}})}};
            sandbox::script({{"method", "GET"}, {"path", "/api/modules"}, {"status", 200}, {"body", modules}});
            signIn(QStringLiteral("thungan.lan"), QStringLiteral("1357"));
        }
        QCOMPARE(bill().retailEnabled(), retail);
        QSignalSpy add(&bill(), &BillPaneState::addItemsRequested);
        bill().addRetail();
        bill().addFnb();
        // With retail both buttons ask for the picker. Without it addRetail() stays silent and
        // only addFnb() gets through. It is called last, so the last signal is the food one in
        // both rows.
        QCOMPARE(add.count(), retail ? 2 : 1);
        QCOMPARE(add.last().at(0).toBool(), false);
        QCOMPARE(add.last().at(1).toString(), QStringLiteral("Thêm món FnB"));
    }

    void anOverrideEqualToTheListedPriceIsNotStruck()
    {
        openTable(QStringLiteral("t-a1"));
        MenuItem tea;
        tea.id = QStringLiteral("m-tra-dao");
        tea.name = QStringLiteral("Trà đào cam sả");
        tea.price = 39000;
        // The listed unit price includes the modifier: 39,000 + 6,000 = 45,000. Setting the same
        // 45,000 by hand is therefore no override, and no struck price shows.
        const CartItemPtr line = pos().addToCart(tea, {Modifier{QStringLiteral("Size L"), 6000}});
        pos().setLinePrice(line, 45000.0);
        QCOMPARE(bill().lines()->data(bill().lines()->index(0), BillLineListModel::OverriddenRole).toBool(), false);
        QCOMPARE(role(bill().lines(), 0, "listedAmountText"), QString());
        pos().updateQty(line, 2);
        pos().setLinePrice(line, 40000.0);
        QVERIFY(bill().lines()->data(bill().lines()->index(0), BillLineListModel::OverriddenRole).toBool());
        // Both amounts are for the whole line: 2 × 45,000 listed and 2 × 40,000 charged.
        QCOMPARE(role(bill().lines(), 0, "listedAmountText"), QStringLiteral("90.000đ"));
        QCOMPARE(role(bill().lines(), 0, "amountText"), QStringLiteral("80.000đ"));
        QCOMPARE(role(bill().lines(), 0, "detailText"), QStringLiteral("+Size L"));
    }

    void guestCallResolve()
    {
        // Raised before openTable(), whose floor load brings the call to the provider. The socket
        // isn't started in this test.
        sandbox::request("POST", QStringLiteral("/__sandbox/staff-call"),
                         {{"branch", "sala"}, {"table_code", "A3"}, {"reason", "Xin thêm đá"}});
        openTable(QStringLiteral("t-a3"));
        QVERIFY(bill().calling());
        QCOMPARE(bill().stateLabel(), QStringLiteral("Đang gọi"));
        QCOMPARE(bill().callText(), QStringLiteral("Khách bàn A3 đang gọi: Xin thêm đá"));

        // A refused resolve: the banner stays, the floor is not reloaded.
        sandbox::script({{"method", "POST"}, {"path", "/api/calls/t-a3/resolve"}, {"status", 500},
                         {"body", {{"error", "Exception: Máy chủ bận"}}}});
        runTask(bill().resolveStaffCall());
        // The server's "Exception: " prefix is taken off before the text is shown.
        QCOMPARE(lastToast(), QStringLiteral("Máy chủ bận"));
        QVERIFY(m_shell->messenger().isError());
        QVERIFY(bill().calling());
        QVERIFY(logged(QStringLiteral("GET"), QStringLiteral("/api/tables")).isEmpty());

        // The scripted refusal was used up by the first try, so this one reaches the sandbox's
        // real route.
        runTask(bill().resolveStaffCall());
        QCOMPARE(lastToast(), QStringLiteral("Đã xác nhận xử lý yêu cầu gọi phục vụ"));
        QVERIFY(!bill().calling());
        // One reload, after the successful try. The load done by openTable() was cleared from the
        // log, and the refused try made none.
        QCOMPARE(logged(QStringLiteral("GET"), QStringLiteral("/api/tables")).size(), 1);
    }

    // ---- The edit sheet

    void zeroQuantityRemovesWhateverWasChosen()
    {
        openTable(QStringLiteral("t-a1"));
        MenuItem tea;
        tea.id = QStringLiteral("m-tra-dao");
        tea.name = QStringLiteral("Trà đào cam sả");
        tea.price = 39000;
        const CartItemPtr line = pos().addToCart(tea);
        pos().updateQty(line, 3);
        // The script plays the cashier on the open sheet: 3 goes to 0 in three steps, and a fourth
        // changes nothing. The note is then chosen at quantity 0, where the removal has to win.
        m_dialogs->script(LineEditSheetState::kKey, [](DialogState &s) {
            auto &sheet = static_cast<LineEditSheetState &>(s);
            sheet.decrease();
            sheet.decrease();
            sheet.decrease();
            QVERIFY(sheet.showZeroHint());
            sheet.decrease(); // never below 0
            sheet.chooseNote();
        });
        runTask(bill().editCartItem(line));
        QCOMPARE(pos().cartCount(), 0);
        QCOMPARE(askedKeys(), QStringList{LineEditSheetState::kKey}); // no note prompt

        const CartItemPtr again = pos().addToCart(tea);
        pos().updateQty(again, 3);
        m_dialogs->script(LineEditSheetState::kKey, [](DialogState &s) {
            // The step from 3 to 2 counts although the sheet is dismissed and not closed by a
            // choice.
            static_cast<LineEditSheetState &>(s).decrease();
            static_cast<LineEditSheetState &>(s).dismiss();
        });
        runTask(bill().editCartItem(again));
        QCOMPARE(pos().cartLine(0)->qty, 2);
    }

    void aSavedLineChangesOnlyItsNote()
    {
        const QStringList ids = openOrder(QStringLiteral("t-a5"), {{QStringLiteral("m-cf-den"), 2}}, true);
        openTable(QStringLiteral("t-a5"));
        const CartItemPtr line = pos().cartLine(0);
        m_dialogs->script(LineEditSheetState::kKey, [](DialogState &s) {
            auto &sheet = static_cast<LineEditSheetState &>(s);
            QVERIFY(sheet.saved());
            // Calling the method directly shows that the rule is in the state itself and not only
            // in a hidden button.
            sheet.increase(); // no quantity buttons on a saved line
            QCOMPARE(sheet.quantity(), 2);
            sheet.chooseNote();
        });
        m_dialogs->answer(TextPromptDialogState::kKey, QStringLiteral("Ít đường"));
        runTask(bill().editCartItem(line));
        QCOMPARE(askedKeys(), (QStringList{LineEditSheetState::kKey, TextPromptDialogState::kKey}));
        QCOMPARE(m_dialogs->asked[1].state.value(QStringLiteral("title")).toString(),
                 QStringLiteral("Ghi chú \"Cà phê đen đá\""));
        // The path holds the id of the saved line, so the note goes to that line alone, by its own
        // request and not by saving the order again.
        const QList<Json> notes = logged(QStringLiteral("POST"), QStringLiteral("/api/orders/items/") + ids[0] + QStringLiteral("/note"));
        QCOMPARE(notes.size(), 1);
        QCOMPARE(text(notes[0]["json"]["note"]), QStringLiteral("Ít đường"));
        QTRY_COMPARE(pos().cartLine(0)->note, QStringLiteral("Ít đường")); // the order was reloaded

        // A refused note keeps the old one and says why.
        sandbox::script({{"method", "POST"}, {"path", sstr(QStringLiteral("/api/orders/items/") + ids[0] + QStringLiteral("/note"))},
                         {"status", 409}, {"body", {{"error", "Hóa đơn đã đóng"}}}});
        // The toast joins a fixed beginning with the server's own error text. The line keeps the
        // note from the first, successful change.
        m_dialogs->script(LineEditSheetState::kKey, [](DialogState &s) { static_cast<LineEditSheetState &>(s).chooseNote(); });
        m_dialogs->answer(TextPromptDialogState::kKey, QStringLiteral("Nóng"));
        runTask(bill().editCartItem(pos().cartLine(0)));
        QCOMPARE(lastToast(), QStringLiteral("Không lưu được ghi chú: Hóa đơn đã đóng"));
        QCOMPARE(pos().cartLine(0)->note, QStringLiteral("Ít đường"));
    }

    void priceChanges_data()
    {
        QTest::addColumn<bool>("pinGiven");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("price"); // -1: unchanged
        QTest::addColumn<QString>("toast");
        // Dots, commas and blanks are all dropped as separators: "35.000" is 35,000 and "1 2,500"
        // is 12,500. A minus sign is not dropped, so "-1000" is refused and not read as 1,000.
        QTest::newRow("dots as groups") << true << "35.000" << 35000.0 << "";
        QTest::newRow("blanks and commas") << true << "1 2,500" << 12500.0 << "";
        QTest::newRow("negative") << true << "-1000" << -1.0 << "Giá không hợp lệ.";
        QTest::newRow("PIN dismissed") << false << "" << -1.0 << "";
    }
    void priceChanges()
    {
        QFETCH(bool, pinGiven);
        QFETCH(QString, typed);
        QFETCH(double, price);
        QFETCH(QString, toast);
        // A manager signed in: the PIN is asked all the same.
        signIn(QStringLiteral("quanly.hoa"), QStringLiteral("8642"));
        openTable(QStringLiteral("t-a1"));
        MenuItem tea;
        tea.id = QStringLiteral("m-tra-dao");
        tea.name = QStringLiteral("Trà đào cam sả");
        tea.price = 39000;
        const CartItemPtr line = pos().addToCart(tea);
        m_dialogs->script(LineEditSheetState::kKey, [](DialogState &s) { static_cast<LineEditSheetState &>(s).choosePrice(); });
        // The PIN is typed with blanks around it, and further down "8642" is expected, so it is
        // trimmed on the way.
        if (pinGiven)
            m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral(" 8642 "));
        else
            m_dialogs->dismiss(ManagerPinDialogState::kKey);
        m_dialogs->answer(TextPromptDialogState::kKey, typed);
        runTask(bill().editCartItem(line));
        // The dialogs come as sheet, PIN, price. With the PIN dismissed the chain ends at two, and
        // the price is not asked for.
        QCOMPARE(m_dialogs->asked[1].key, ManagerPinDialogState::kKey);
        QCOMPARE(m_dialogs->asked[1].state.value(QStringLiteral("message")).toString(),
                 QStringLiteral("Chỉnh giá món \"Trà đào cam sả\"."));
        if (!pinGiven) {
            QCOMPARE(m_dialogs->asked.size(), 2);
        } else {
            QCOMPARE(m_dialogs->asked[2].state.value(QStringLiteral("label")).toString(),
                     QStringLiteral("Giá niêm yết: 39.000đ"));
            // The label shows the price with dots, while the field is prefilled with the plain
            // digits, ready for editing.
            QCOMPARE(m_dialogs->asked[2].state.value(QStringLiteral("text")).toString(), QStringLiteral("39000"));
            QCOMPARE(m_dialogs->asked[2].state.value(QStringLiteral("numeric")).toBool(), true);
        }
        if (price < 0) {
            // An empty optional means the listed price applies. A refused or abandoned change has
            // to leave it empty and not store the listed price as an override.
            QVERIFY(!line->price);
        } else {
            QCOMPARE(line->price.value_or(-1), price);
            // The provider keeps the PIN that allowed the override, trimmed.
            QCOMPARE(pos().priceOverridePin().value_or(QString()), QStringLiteral("8642"));
        }
        if (!toast.isEmpty())
            QCOMPARE(lastToast(), toast);

        // Back to the listed price: no PIN.
        if (line->price) {
            // Clears the record of the first round, so the list below shows only what the reset
            // asks for.
            m_dialogs->asked.clear();
            m_dialogs->script(LineEditSheetState::kKey, [](DialogState &s) {
                QVERIFY(static_cast<LineEditSheetState &>(s).priceOverridden());
                static_cast<LineEditSheetState &>(s).chooseReset();
            });
            runTask(bill().editCartItem(line));
            QVERIFY(!line->price);
            QCOMPARE(askedKeys(), QStringList{LineEditSheetState::kKey});
        }
    }

    // ---- Cancelling one line

    void cancelMatrix_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("status");    // "" unsaved
        QTest::addColumn<QString>("pinAnswer"); // "" dismiss; "-" no PIN asked
        QTest::addColumn<QString>("reasonAnswer"); // "" dismiss; "-" no reason asked
        QTest::addColumn<QString>("pinMessage");
        QTest::addColumn<QString>("sentReason"); // "-" nothing sent
        QTest::addColumn<QString>("toast");
        // The rows show three levels: the waiter may cancel neither sent nor made dishes without a
        // PIN, the cashier may cancel sent ones but not made ones, and the manager may cancel
        // both.
        const QString cashier = QStringLiteral("thungan.lan"), cashierPin = QStringLiteral("1357");
        const QString waiter = QStringLiteral("phucvu.minh"), waiterPin = QStringLiteral("2468");
        const QString manager = QStringLiteral("quanly.hoa"), managerPin = QStringLiteral("8642");
        QTest::newRow("unsaved: no question, no message") << waiter << waiterPin << "" << "-" << "-" << "" << "-" << "";
        QTest::newRow("waiting for confirmation: no question")
            << waiter << waiterPin << "pending_confirm" << "-" << "-" << "" << "Nhân viên hủy" << "Đã hủy món.";
        QTest::newRow("sent with void: no PIN, no reason")
            << cashier << cashierPin << "new" << "-" << "-" << "" << "Nhân viên hủy" << "Đã hủy món.";
        QTest::newRow("sent without void: PIN, then reason")
            << waiter << waiterPin << "accepted" << "8642" << "Khách đổi ý"
            << "Hủy món \"Cà phê sữa đá\". Cần PIN người có quyền hủy món." << "Khách đổi ý" << "Đã hủy món.";
        // Dismissing the PIN stops everything: no reason is asked for, nothing is sent, the line
        // stays and no message appears.
        QTest::newRow("made without void.made: PIN dismissed")
            << cashier << cashierPin << "served" << "" << "-"
            << "Xóa món ĐÃ chế biến \"Cà phê sữa đá\". Cần PIN người có quyền \"xóa món đã chế biến\"." << "-" << "";
        // Dismissing the reason, unlike the PIN, doesn't stop the cancel; the default reason is
        // sent.
        QTest::newRow("made with void.made: reason dismissed keeps the default")
            << manager << managerPin << "preparing" << "-" << "" << "" << "Nhân viên hủy" << "Đã hủy món.";
        // The screen doesn't judge the PIN itself. It goes out with the reason, and the request is
        // logged even though the server refuses it; only the start of the toast is fixed.
        QTest::newRow("a wrong PIN is the server's refusal")
            << waiter << waiterPin << "new" << "0000" << "Khách đổi ý"
            << "Hủy món \"Cà phê sữa đá\". Cần PIN người có quyền hủy món." << "Khách đổi ý" << "Không hủy được món: ";
    }
    void cancelMatrix()
    {
        QFETCH(QString, user);
        QFETCH(QString, pin);
        QFETCH(QString, status);
        QFETCH(QString, pinAnswer);
        QFETCH(QString, reasonAnswer);
        QFETCH(QString, pinMessage);
        QFETCH(QString, sentReason);
        QFETCH(QString, toast);
        signIn(user, pin);
        CartItemPtr line;
        if (status.isEmpty()) {
            openTable(QStringLiteral("t-a6"));
            MenuItem coffee;
            coffee.id = QStringLiteral("m-cf-sua");
            coffee.name = QStringLiteral("Cà phê sữa đá");
            coffee.price = 29000;
            line = pos().addToCart(coffee);
        } else {
            const QStringList ids =
                openOrder(QStringLiteral("t-a6"), {{QStringLiteral("m-cf-sua"), 1}}, status != QLatin1String("pending_confirm"));
            // openOrder() already gives "pending_confirm" or "new", so only later kitchen states
            // need a move.
            if (status != QLatin1String("pending_confirm") && status != QLatin1String("new"))
                moveLine(ids[0], status);
            openTable(QStringLiteral("t-a6"));
            line = pos().cartLine(0);
            QCOMPARE(line->status, status);
        }
        // For "-" nothing is scripted. A dialog that came up all the same would show in
        // askedKeys() below.
        if (pinAnswer == QLatin1String(""))
            m_dialogs->dismiss(ManagerPinDialogState::kKey);
        else if (pinAnswer != QLatin1String("-"))
            m_dialogs->answer(ManagerPinDialogState::kKey, pinAnswer);
        if (reasonAnswer == QLatin1String(""))
            m_dialogs->dismiss(TextPromptDialogState::kKey);
        else if (reasonAnswer != QLatin1String("-"))
            m_dialogs->answer(TextPromptDialogState::kKey, reasonAnswer);

        runTask(bill().cancelItem(line));

        QStringList expected;
        if (pinAnswer != QLatin1String("-"))
            expected << ManagerPinDialogState::kKey;
        if (reasonAnswer != QLatin1String("-"))
            expected << TextPromptDialogState::kKey;
        QCOMPARE(askedKeys(), expected);
        if (!pinMessage.isEmpty())
            QCOMPARE(m_dialogs->asked[0].state.value(QStringLiteral("message")).toString(), pinMessage);
        if (reasonAnswer != QLatin1String("-")) {
            const auto &reason = m_dialogs->asked.last().state;
            QCOMPARE(reason.value(QStringLiteral("title")).toString(), QStringLiteral("Lý do hủy món"));
            QCOMPARE(reason.value(QStringLiteral("label")).toString(), QStringLiteral("Lý do"));
            QCOMPARE(reason.value(QStringLiteral("text")).toString(), QStringLiteral("Nhân viên hủy"));
        }
        if (sentReason == QLatin1String("-")) {
            QCOMPARE(cancelsLogged(), 0);
            // Nothing was sent in either case: an unsaved line is simply taken off the cart, while
            // a saved one whose PIN was dismissed stays.
            QCOMPARE(pos().cartCount(), status.isEmpty() ? 0 : 1);
        } else {
            const QList<Json> sent = logged(QStringLiteral("POST"), QStringLiteral("/api/orders/items/") + line->id
                                                                        + QStringLiteral("/cancel"));
            QCOMPARE(sent.size(), 1);
            QCOMPARE(text(sent[0]["json"]["reason"]), sentReason);
            const bool pinSent = pinAnswer != QLatin1String("-") && !pinAnswer.isEmpty();
            // Without a PIN the field is missing altogether; it is not sent as an empty string.
            QCOMPARE(sent[0]["json"].contains("pin"), pinSent);
            if (pinSent)
                QCOMPARE(text(sent[0]["json"]["pin"]), pinAnswer);
        }
        if (toast.isEmpty())
            QVERIFY(!m_shell->messenger().shown());
        else
            QVERIFY2(lastToast().startsWith(toast), qPrintable(lastToast()));
    }

    // Pressed again while the first cancel is on its way, a line's × or the multi-cancel's confirm
    // sends nothing more: one cancel reaches the server (and the kitchen).
    void aSecondCancelWhileTheFirstRunsSendsNothing_data()
    {
        QTest::addColumn<bool>("several");
        QTest::newRow("a line's ×") << false;
        QTest::newRow("the multi-cancel's confirm") << true;
    }
    void aSecondCancelWhileTheFirstRunsSendsNothing()
    {
        QFETCH(bool, several);
        signIn(QStringLiteral("thungan.lan"), QStringLiteral("1357"));
        // Waiting for confirmation: cancelled without a question.
        openOrder(QStringLiteral("t-a6"), {{QStringLiteral("m-cf-sua"), 1}, {QStringLiteral("m-banh-mi"), 1}}, false);
        openTable(QStringLiteral("t-a6"));
        QCOMPARE(pos().cartCount(), 2);
        if (several) {
            bill().toggleMultiCancelMode();
            bill().toggleSelection(0);
            bill().toggleSelection(1);
            // Neither confirmMultiCancel() nor cancelLine() is waited for, so the second call
            // comes while the first is still running.
            bill().confirmMultiCancel();
            bill().confirmMultiCancel();
        } else {
            bill().cancelLine(0);
            bill().cancelLine(0);
        }
        // The single case must leave one line. The bread moves up to row 0 once the coffee is
        // gone, so a second press that still took effect would remove it too.
        QTRY_COMPARE(pos().cartCount(), several ? 0 : 1);
        QTRY_VERIFY(m_shell->messenger().shown());
        // One request in both rows: the two selected lines go out together as one batch.
        QCOMPARE(cancelsLogged(), 1);
        QVERIFY2(lastToast().startsWith(QStringLiteral("Đã hủy")), qPrintable(lastToast()));
        QVERIFY(m_dialogs->asked.isEmpty());
    }

    void theDefaultReasonFollowsTheLanguage()
    {
        L10n::setLocale(QStringLiteral("en"));
        QCOMPARE(BillPaneState::defaultReason(), QStringLiteral("Cancelled by staff"));
        openOrder(QStringLiteral("t-a7"), {{QStringLiteral("m-cf-den"), 1}}, true);
        openTable(QStringLiteral("t-a7"));
        // The cashier may cancel a sent line without a PIN or a reason, so the request carries the
        // default reason in the current language.
        runTask(bill().cancelItem(pos().cartLine(0)));
        const QList<Json> sent = sandbox::requests();
        bool found = false;
        for (const Json &r : sent) {
            if (text(r["path"]).endsWith(QLatin1String("/cancel"))) {
                QCOMPARE(text(r["json"]["reason"]), QStringLiteral("Cancelled by staff"));
                found = true;
            }
        }
        // Without this the test would also pass if no cancel request had been logged, since the
        // comparison sits inside the loop.
        QVERIFY(found);
    }

    // ---- Cancelling a combo

    void cancelCombo_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("kitchen"); // the status the kitchen moved the lines to; "" none
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QString>("pinMessage");
        QTest::addColumn<bool>("sent");
        QTest::newRow("unsaved: no question") << false << "" << QStringList{} << "" << false;
        QTest::newRow("waiting for confirmation: no question") << true << "" << QStringList{} << "" << true;
        QTest::newRow("made: PIN and reason")
            << true << "preparing" << QStringList{ManagerPinDialogState::kKey, TextPromptDialogState::kKey}
            << "Xóa combo (có món ĐÃ chế biến). Cần PIN người có quyền \"xóa món đã chế biến\"." << true;
        QTest::newRow("sent: PIN and reason")
            << true << "new" << QStringList{ManagerPinDialogState::kKey, TextPromptDialogState::kKey}
            << "Hủy combo đã gửi bếp. Cần PIN người có quyền hủy món." << true;
    }
    void cancelCombo()
    {
        QFETCH(bool, saved);
        QFETCH(QString, kitchen);
        QFETCH(QStringList, asked);
        QFETCH(QString, pinMessage);
        QFETCH(bool, sent);
        // The waiter has neither cancel permission, so both the sent and the made row need a PIN.
        signIn(QStringLiteral("phucvu.minh"), QStringLiteral("2468"));
        openTable(QStringLiteral("t-a8"));
        const RetailVoucher combo = RetailVoucher::fromJson(Json::parse(
            R"({"id":"v-combo-nuoc","code":"NUOC2","name":"Combo 2 nước đóng chai","type":"amount","value":5000,"scope":"combo"})"));
        const Sku water = Sku::fromJson(Json::parse(R"({"id":"sku-nuoc-suoi","name":"Nước suối","price":10000})"));
        const Sku cola = Sku::fromJson(Json::parse(R"({"id":"sku-coca","name":"Coca-Cola","price":15000})"));
        // One combo of two goods gives two cart lines, which later have to be cancelled together.
        pos().applyCombo(combo, {{water, 1}, {cola, 1}}, 1);
        QCOMPARE(pos().cartCount(), 2);
        if (saved) {
            runTask(pos().submitOrder());
            QVERIFY(pos().cartLine(0)->persisted());
            QVERIFY(pos().cartLine(0)->comboKey);
        }
        if (!kitchen.isEmpty()) {
            // The kitchen moved the lines on; the open bill shows their state as the cart holds it.
            for (int i = 0; i < pos().cartCount(); ++i)
                const_cast<CartItem &>(*pos().cartLine(i)).status = kitchen;
        }
        sandbox::clearRequests();
        // Scripted for every row, even where no question is expected; the comparison of
        // askedKeys() shows whether they were used. The reason is dismissed, so the default one is
        // sent.
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        m_dialogs->dismiss(TextPromptDialogState::kKey);
        QCOMPARE(role(bill().lines(), 0, "cancelTip"), QStringLiteral("Hủy cả combo"));
        QCOMPARE(role(bill().lines(), 0, "comboLabel"), QStringLiteral("Combo 2 nước đóng chai (NUOC2)"));

        // Starts from the second line on purpose: whichever line is pressed, the whole group goes.
        runTask(bill().cancelComboGroup(pos().cartLine(1)));
        QCOMPARE(askedKeys(), asked);
        if (!pinMessage.isEmpty()) {
            QCOMPARE(m_dialogs->asked[0].state.value(QStringLiteral("message")).toString(), pinMessage);
            QCOMPARE(m_dialogs->asked[1].state.value(QStringLiteral("title")).toString(), QStringLiteral("Lý do hủy combo"));
        }
        const QList<Json> batch = [&] {
            QList<Json> out;
            for (const Json &r : sandbox::requests())
                if (text(r["path"]).endsWith(QLatin1String("/items/cancel-batch")))
                    out.append(r);
            return out;
        }();
        // A saved combo is cancelled by one batch with both ids and not line by line. An unsaved
        // one sends nothing.
        QCOMPARE(batch.size(), sent ? 1 : 0);
        if (sent) {
            QCOMPARE(batch[0]["json"]["item_ids"].size(), std::size_t(2));
            QCOMPARE(text(batch[0]["json"]["reason"]), QStringLiteral("Nhân viên hủy"));
            QCOMPARE(batch[0]["json"].contains("pin"), !asked.isEmpty());
        }
        // The message also appears for an unsaved combo, unlike a single unsaved line, which goes
        // without one.
        QCOMPARE(lastToast(), QStringLiteral("Đã hủy combo."));
        QCOMPARE(pos().cartCount(), 0);
    }

    // ---- Multi-cancel

    void multiCancelWithADismissedPinKeepsTheSelection()
    {
        signIn(QStringLiteral("phucvu.minh"), QStringLiteral("2468"));
        const QStringList ids = openOrder(QStringLiteral("t-l1"),
                                          {{QStringLiteral("m-cf-den"), 1}, {QStringLiteral("m-cf-sua"), 1},
                                           {QStringLiteral("m-bac-xiu"), 1}},
                                          true);
        // A dish that is "ready" counts as made. One such line among the selected ones is enough
        // for the stricter question.
        moveLine(ids[2], QStringLiteral("ready"));
        openTable(QStringLiteral("t-l1"));
        bill().toggleMultiCancelMode();
        QVERIFY(bill().multiCancelMode());
        QCOMPARE(bill().multiCancelText(), QStringLiteral("Chọn món để hủy"));
        // The third line is picked before the first, so the order of picking differs from the
        // order of rows and can be recognised in the request.
        bill().toggleSelection(rowOfLine(ids[2]));
        bill().toggleSelection(rowOfLine(ids[0]));
        QCOMPARE(bill().selectionCount(), 2);
        QCOMPARE(bill().multiCancelText(), QStringLiteral("Hủy 2 món đã chọn"));
        QVERIFY(bill().lines()->data(bill().lines()->index(rowOfLine(ids[0])), BillLineListModel::SelectedRole).toBool());

        m_dialogs->dismiss(ManagerPinDialogState::kKey);
        runTask(bill().runMultiCancel());
        QCOMPARE(m_dialogs->asked[0].state.value(QStringLiteral("message")).toString(),
                 QStringLiteral("Xóa 2 món (có món ĐÃ chế biến). Cần PIN người có quyền \"xóa món đã chế biến\"."));
        // A dismissed PIN leaves the mode and the selection as they were, so the cashier can try
        // again without picking the lines anew.
        QVERIFY(bill().multiCancelMode());
        QCOMPARE(bill().selectionCount(), 2);
        QCOMPARE(cancelsLogged(), 0);

        // The second try runs on the same selection, now with both dialogs answered.
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        m_dialogs->answer(TextPromptDialogState::kKey, QStringLiteral("Khách về sớm"));
        runTask(bill().runMultiCancel());
        const QList<Json> batch = [&] {
            QList<Json> out;
            for (const Json &r : sandbox::requests())
                if (text(r["path"]).endsWith(QLatin1String("/items/cancel-batch")))
                    out.append(r);
            return out;
        }();
        QCOMPARE(batch.size(), 1);
        // In the order they were picked.
        QCOMPARE(text(batch[0]["json"]["item_ids"][0]), ids[2]);
        QCOMPARE(text(batch[0]["json"]["item_ids"][1]), ids[0]);
        QCOMPARE(text(batch[0]["json"]["reason"]), QStringLiteral("Khách về sớm"));
        QCOMPARE(text(batch[0]["json"]["pin"]), QStringLiteral("8642"));
        QCOMPARE(lastToast(), QStringLiteral("Đã hủy 2 món."));
        QVERIFY(!bill().multiCancelMode());
        QCOMPARE(bill().selectionCount(), 0);
        // One of the three dishes was not selected and stays. Polled, since the bill may be
        // refreshed after the task has ended.
        QTRY_COMPARE(pos().cartCount(), 1);
    }

    void multiCancelOfUnsavedLinesSendsNothing()
    {
        openTable(QStringLiteral("t-l2"));
        MenuItem a, b;
        a.id = QStringLiteral("m-cf-den");
        a.name = QStringLiteral("Cà phê đen đá");
        b.id = QStringLiteral("m-cf-sua");
        b.name = QStringLiteral("Cà phê sữa đá");
        pos().addToCart(a);
        pos().addToCart(b);
        bill().toggleMultiCancelMode();
        bill().toggleSelection(0);
        // Three toggles of row 1 select it, drop it and select it again, so both lines end up
        // selected. The "2" in the toast confirms that the repeated picks are not counted more
        // than once.
        bill().toggleSelection(1);
        bill().toggleSelection(1);
        bill().toggleSelection(1);
        runTask(bill().runMultiCancel());
        // Unsaved lines exist only on this till, so there is nobody to ask and nothing to send,
        // yet the message and the end of the mode are the same as for saved lines.
        QVERIFY(m_dialogs->asked.isEmpty());
        QCOMPARE(cancelsLogged(), 0);
        QCOMPARE(pos().cartCount(), 0);
        QCOMPARE(lastToast(), QStringLiteral("Đã hủy 2 món."));
        QVERIFY(!bill().multiCancelMode());
    }

    // A selection belongs to its bill: opening another table drops it.
    void anotherTableDropsTheSelection()
    {
        openTable(QStringLiteral("t-l3"));
        MenuItem a;
        a.id = QStringLiteral("m-cf-den");
        a.name = QStringLiteral("Cà phê đen đá");
        pos().addToCart(a);
        bill().toggleMultiCancelMode();
        bill().toggleSelection(0);
        QCOMPARE(bill().selectionCount(), 1);
        // No cancel and no toggle happens in between; changing the table alone ends the mode and
        // empties the selection. A kept row index would point into the other bill.
        openTable(QStringLiteral("t-l4"));
        QVERIFY(!bill().multiCancelMode());
        QCOMPARE(bill().selectionCount(), 0);
    }

    // ---- Closing the bill

    void escapeClosesThePickerThenTheBill()
    {
        openTable(QStringLiteral("t-a1"));
        screen().setMenuPickerOpen(true);
        // Attached after the table was opened, so it counts only the change caused by closing.
        QSignalSpy selected(&screen(), &PosScreenState::tableSelectedChanged);
        // A single call does both: the picker is closed by the time it returns, while the table is
        // let go a little later, so that part is polled. The selection is reported once and not
        // once per step.
        screen().closeBill();
        QVERIFY(!screen().menuPickerOpen());
        QTRY_VERIFY(!pos().selectedTable());
        QVERIFY(!screen().tableSelected());
        QCOMPARE(selected.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestPosScreenState)
#include "tst_pos_screen_state.moc"
