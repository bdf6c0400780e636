// ctest-label: integration
// The kiosk's table selection against the sandbox: the first load (zones and tables at once) and its
// failure with a retry; a tap on a free table, a table in use without an open order and one with an
// order (resumed in the stored language, its customer checked in again); a double tap; the silent
// reloads after events and when a guest page closes, and nothing once closed.
#include "l10n.h"
#include "self_order_kiosk.h"
#include "self_order_table_screen_state.h"
#include "services/local_store.h"
#include "services/socket_service.h"
#include "support/json_metatype.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/sandbox_sign_in.h"
#include "ui/app_shell.h"

#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

// Drives SelfOrderTableScreenState through requests to the sandbox and checks what it shows, what
// it asked the server and which page it opened. A test first scripts the replies it needs, then
// openTables() builds the state and waits for its load, tapAndWait() taps a table, and the request
// log and the navigator tell the outcome. Scripts for the floor have to be in place before
// openTables(), because the load uses them up. init() gives each test a new sign-in, a new socket
// and an empty request log.
Json tableRow(const char *id, const char *status, Json posX = 1, Json posY = 0, const char *zone = "z-trong")
{
    // Code and name come from the id: k1 gets the code k1 and the name "Bàn k1". A position of -1,
    // -1 stands for a table without a place on the plan.
    return {{"id", id}, {"code", id}, {"name", std::string("Bàn ") + id}, {"zone_id", zone},
            {"pos_x", posX}, {"pos_y", posY}, {"status", status}};
}

// Counts from the last clearing of the log. The cast gives QCOMPARE the same type on both sides.
int tableReads() { return int(sandbox::logged("GET", QStringLiteral("/api/tables")).size()); }

} // namespace

class TestSelfOrderTableState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    std::unique_ptr<SocketService> m_socket;
    // Declared after the socket it is given, so it is destroyed first. init() and cleanup() keep
    // the same order when they reset the two.
    std::unique_ptr<SelfOrderTableScreenState> m_tables;

    SelfOrderKiosk kiosk() const
    {
        // The token is read from the session at each call, so this works only after the sign-in in
        // init(); without a session token it is empty.
        return {sandbox::baseUrl(), QStringLiteral("sala"), m_scope->auth()->token().value_or(QString())};
    }

    SelfOrderTableScreenState &openTables(bool waitLoaded = true)
    {
        // The old state goes before the new one is built, so two of them never listen on the same
        // socket.
        m_tables.reset();
        m_tables = std::make_unique<SelfOrderTableScreenState>(kiosk(), *m_store, *m_shell, *m_socket);
        if (waitLoaded) {
            // Set up before start(), so that the signal cannot be missed.
            QSignalSpy done(m_tables.get(), &SelfOrderTableScreenState::loadFinished);
            m_tables->start();
            // QVERIFY leaves its function with a bare return, which does not compile in one that
            // returns a reference, hence the lambda. A timeout marks the test as failed, but the
            // state is still returned to the caller.
            [&] { QVERIFY(done.wait(5000)); }();
        }
        return *m_tables;
    }

    // The floor as the server lists it, for the next two reads (the zones and the tables).
    static void scriptFloor(const Json &rows)
    {
        sandbox::script({{"method", "GET"}, {"path", "/api/tables"}, {"body", rows}, {"times", 2}});
    }

    void tapAndWait(SelfOrderTableScreenState &state, const QString &tableId)
    {
        // The spy has to exist before the tap. A free table finishes inside tapTable(), and wait()
        // only notices signals that come after it is called, so the count is looked at first.
        QSignalSpy done(&state, &SelfOrderTableScreenState::tapFinished);
        state.tapTable(tableId);
        // A free table opens at once, without a request.
        QVERIFY(done.count() > 0 || done.wait(5000));
    }

private Q_SLOTS:
    void initTestCase() { useSandboxHome(); }

    void init()
    {
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
        m_tables.reset();
        m_socket.reset();
        signInAtSandbox(QStringLiteral("phucvu.minh"), QStringLiteral("2468"));
        m_socket = std::make_unique<SocketService>();
        // Drops the requests of the sign-in, so the counts in the tests start from zero.
        sandbox::clearRequests();
    }

    void cleanup()
    {
        m_tables.reset();
        m_socket.reset();
    }

    void loadsTheBranchsFloorByZone()
    {
        auto &state = openTables();
        QCOMPARE(state.status(), LoadStatus::Ready);
        QCOMPARE(tableReads(), 2); // zones and tables, both from the table list
        QStringList zones;
        for (const SoZone &z : state.zoneList())
            zones << z.id;
        QCOMPARE(zones, (QStringList{"z-trong", "z-san", "z-lau"}));
        // Index 1 is z-san, by the order checked just above.
        const auto &garden = state.zones()->rows()[1];
        QCOMPARE(garden.placed.size(), 4);
        QCOMPARE(garden.loose.size(), 2); // S5 and S6 have no place on the plan
        QCOMPARE(state.zones()->data(state.zones()->index(1), SelfOrderZoneListModel::HeadingRole).toString(),
                 QStringLiteral("Z-SAN"));
    }

    void aFailedLoadShowsWhyAndRetries()
    {
        // Both reads of the first load get this error. That uses the script up, so the retry below
        // reaches the sandbox's own floor of 20 tables.
        sandbox::script({{"method", "GET"}, {"path", "/api/tables"}, {"status", 503},
                         {"body", {{"error", "Máy chủ đang bảo trì"}}}, {"times", 2}});
        auto &state = openTables();
        QCOMPARE(state.status(), LoadStatus::Failed);
        // The reason is the text in the reply's body, not the status 503. The full message puts a
        // fixed line and a line break before it.
        QCOMPARE(state.errorText(), QStringLiteral("Máy chủ đang bảo trì"));
        QCOMPARE(state.errorMessage(), QStringLiteral("Không tải được sơ đồ bàn\nMáy chủ đang bảo trì"));

        QSignalSpy done(&state, &SelfOrderTableScreenState::loadFinished);
        state.reload();
        // Checked before the event loop runs again: reload() itself switches the status, so the
        // error gives way to loading at once.
        QCOMPARE(state.status(), LoadStatus::Loading);
        QVERIFY(done.wait(5000));
        QCOMPARE(state.status(), LoadStatus::Ready);
        QCOMPARE(state.errorText(), QString());
        QCOMPARE(state.tables().size(), 20);
    }

    void aTapStartsAVisitOrResumesTheOpenOrder_data()
    {
        QTest::addColumn<QString>("status");
        // Json() is null and selects the scripted error 500. An object whose order is null is a
        // successful answer that says there is no order.
        QTest::addColumn<Json>("lookup");    // null: the lookup fails
        QTest::addColumn<int>("lookups");
        QTest::addColumn<QString>("opened");
        QTest::newRow("free: no request") << "empty" << Json::object() << 0 << "self_order_welcome";
        // Only busy, serving, paying and calling mean a table in use; any other status is treated
        // as free and costs no lookup.
        QTest::newRow("a status the kiosk does not know") << "occupied" << Json::object() << 0 << "self_order_welcome";
        QTest::newRow("in use without an order") << "serving" << Json{{"order", nullptr}} << 1 << "self_order_welcome";
        // An order counts only with an id; an empty one starts a new visit.
        QTest::newRow("in use, order without id") << "calling" << Json{{"order", {{"id", ""}}}} << 1 << "self_order_welcome";
        QTest::newRow("in use, lookup fails") << "paying" << Json() << 1 << "self_order_welcome";
        QTest::newRow("in use with an order") << "busy" << Json{{"order", {{"id", "ord-9"}}}} << 1 << "self_order_menu";
    }

    void aTapStartsAVisitOrResumesTheOpenOrder()
    {
        QFETCH(QString, status);
        QFETCH(Json, lookup);
        QFETCH(int, lookups);
        QFETCH(QString, opened);
        // Scripted before openTables(), whose load reads this single table with the row's status.
        scriptFloor(Json::array({tableRow("k1", sstr(status).c_str(), 2, 0)}));
        auto &state = openTables();
        if (lookup.is_null())
            sandbox::scriptReply("GET", QStringLiteral("/api/tables/k1"), {{"error", "Lỗi máy chủ"}}, 0, 500);
        else
            sandbox::scriptReply("GET", QStringLiteral("/api/tables/k1"), lookup);
        // Leaves the launcher as the only page, so the key read after the tap can only come from
        // the page the tap opened.
        m_shell->navigator().replaceAll(QStringLiteral("launcher"));
        tapAndWait(state, QStringLiteral("k1"));
        QCOMPARE(int(sandbox::logged("GET", QStringLiteral("/api/tables/k1")).size()), lookups);
        QCOMPARE(m_shell->navigator().currentKey(), opened);
        const QVariantMap args = m_shell->navigator().currentArgs();
        QCOMPARE(args.value(QStringLiteral("table")).toMap().value(QStringLiteral("id")).toString(), QStringLiteral("k1"));
        QCOMPARE(args.value(QStringLiteral("token")).toString(), kiosk().token);
        QCOMPARE(args.value(QStringLiteral("serverUrl")).toString(), sandbox::baseUrl());
    }

    void aResumedVisitTakesItsLanguageAndCustomer_data()
    {
        QTest::addColumn<QString>("stored");  // "" : nothing stored
        // Either JSON written as text or an object; the state has to take both.
        QTest::addColumn<Json>("customerJson");
        QTest::addColumn<bool>("checkInFails");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("checkedInPhone"); // "" : no check-in
        QTest::addColumn<QString>("customerName");   // "" : no customer
        QTest::addColumn<int>("favorites");
        // Assigning a string literal makes a JSON string and does not parse it, so the customer
        // arrives as text inside the order.
        const Json withPhone = R"({"name":"Lan","phone":"0903123456"})";
        // The check-in's answer wins over the order: "Lan" is replaced by "Trần Ngọc Anh", and one
        // favorite comes with it.
        QTest::newRow("text with a phone, Japanese")
            << "ja" << withPhone << false << "ja" << "0903123456" << "Trần Ngọc Anh" << 1;
        // A failed check-in does not stop the visit: it opens with the name from the order, no
        // favorites and the stored language.
        QTest::newRow("check-in fails: the stored customer")
            << "ko" << withPhone << true << "ko" << "0903123456" << "Lan" << 0;
        // Text that cannot be parsed counts as no customer, so there is no check-in, and the
        // unknown code fr falls back to vi.
        QTest::newRow("malformed text, unknown language")
            << "fr" << Json("{\"name\": \"Lan\", ") << false << "vi" << "" << "" << 0;
        // Without a phone there is nothing to check in with, yet the name from the order is kept.
        QTest::newRow("an object without a phone, nothing stored")
            << "" << Json{{"name", "Khách lẻ"}, {"phone", ""}} << false << "vi" << "" << "Khách lẻ" << 0;
        QTest::newRow("no customer") << "en" << Json("") << false << "en" << "" << "" << 0;
    }

    void aResumedVisitTakesItsLanguageAndCustomer()
    {
        QFETCH(QString, stored);
        QFETCH(Json, customerJson);
        QFETCH(bool, checkInFails);
        QFETCH(QString, lang);
        QFETCH(QString, checkedInPhone);
        QFETCH(QString, customerName);
        QFETCH(int, favorites);
        // The language is stored for each table under so_lang_ and the table's id. It has to be
        // written before the tap that reads it.
        if (!stored.isEmpty())
            runTask(m_store->setString(QStringLiteral("so_lang_k1"), stored));
        scriptFloor(Json::array({tableRow("k1", "serving", -1, -1)}));
        auto &state = openTables();
        const Json order = {{"id", "ord-7"}, {"customer_json", customerJson}};
        sandbox::scriptReply("GET", QStringLiteral("/api/tables/k1"), {{"order", order}});
        if (checkInFails)
            sandbox::scriptReply("POST", QStringLiteral("/api/self-order/checkin"), {{"error", "down"}}, 0, 503);
        else
            sandbox::scriptReply("POST", QStringLiteral("/api/self-order/checkin"),
                                 {{"customer", {{"id", "c-ngoc-anh"}, {"name", "Trần Ngọc Anh"}, {"phone", "0903123456"}}},
                                  {"favorites", Json::array({{{"id", "m-cf-sua"}}})},
                                  {"is_new", false}});
        m_shell->navigator().replaceAll(QStringLiteral("launcher"));
        tapAndWait(state, QStringLiteral("k1"));

        const auto checkIns = sandbox::logged("POST", QStringLiteral("/api/self-order/checkin"));
        // One check-in when a phone is expected and none otherwise, so a repeated request fails as
        // well.
        QCOMPARE(int(checkIns.size()), checkedInPhone.isEmpty() ? 0 : 1);
        if (!checkIns.isEmpty())
            QCOMPARE(sandbox::bodyOf(checkIns.first()), (Json{{"phone", sstr(checkedInPhone)}}));
        QCOMPARE(m_shell->navigator().currentKey(), SelfOrderRoutes::kMenuKey);
        const QVariantMap args = m_shell->navigator().currentArgs();
        QCOMPARE(args.value(QStringLiteral("lang")).toString(), lang);
        QCOMPARE(args.value(QStringLiteral("customer")).toMap().value(QStringLiteral("name")).toString(), customerName);
        // A missing customer and an empty one give the same empty name in the line above. This
        // tells them apart: without a customer the argument must be absent.
        QCOMPARE(args.value(QStringLiteral("customer")).isValid(), !customerName.isEmpty());
        QCOMPARE(args.value(QStringLiteral("favorites")).toList().size(), favorites);
        QCOMPARE(args.value(QStringLiteral("order")).toMap().value(QStringLiteral("id")).toString(), QStringLiteral("ord-7"));
    }

    void aSecondTapWhileOpeningDoesNothing()
    {
        // k1 needs a lookup and k2 would open at once, so the tap on k2 shows that the block
        // covers every table and not just the one being opened.
        scriptFloor(Json::array({tableRow("k1", "serving"), tableRow("k2", "empty", 3, 0)}));
        auto &state = openTables();
        sandbox::scriptReply("GET", QStringLiteral("/api/tables/k1"), {{"order", nullptr}}, 300);
        m_shell->navigator().replaceAll(QStringLiteral("launcher"));
        QSignalSpy done(&state, &SelfOrderTableScreenState::tapFinished);
        state.tapTable(QStringLiteral("k1"));
        // No event loop has run since the tap, so the lookup cannot have been answered and the
        // next two taps fall within it.
        QVERIFY(state.opening());
        state.tapTable(QStringLiteral("k1"));
        state.tapTable(QStringLiteral("k2"));
        QVERIFY(done.wait(5000));
        QCOMPARE(done.count(), 1);
        // The launcher and one page. A second tap that got through would have made it three.
        QCOMPARE(m_shell->navigator().depth(), 2);
        QCOMPARE(int(sandbox::logged("GET", QStringLiteral("/api/tables/k1")).size()), 1);
        QVERIFY(!state.opening());
    }

    void aClosedGuestPageReloadsTheTablesSilently()
    {
        AppNavigator &nav = m_shell->navigator();
        nav.replaceAll(QStringLiteral("launcher"));
        // The table page has to lie beneath the guest pages, as it is the one backToTables()
        // returns to.
        nav.open(SelfOrderRoutes::kTableKey);
        auto &state = openTables();
        // The welcome page shows that A2 was free at the first load, which gives the "serving" at
        // the end its meaning.
        tapAndWait(state, QStringLiteral("t-a2"));
        QCOMPARE(nav.currentKey(), SelfOrderRoutes::kWelcomeKey);
        nav.open(SelfOrderRoutes::kPhoneKey);
        nav.open(SelfOrderRoutes::kMenuKey);

        // Guests order meanwhile; staff come back to the tables in one step.
        sandbox::request("POST", QStringLiteral("/__sandbox/self-order"), {{"branch", "sala"}, {"table_code", "A2"}});
        // Cleared after the order is placed, so only reads from here on are counted.
        sandbox::clearRequests();
        QSignalSpy reloaded(&state, &SelfOrderTableScreenState::silentReloadFinished);
        // Created after the first load has finished, so a count of 0 means that no further full
        // load took place.
        QSignalSpy fullLoads(&state, &SelfOrderTableScreenState::loadFinished);
        QVERIFY(SelfOrderRoutes::backToTables(nav));
        QVERIFY(reloaded.wait(5000));
        // The tables only, not the zones again: no full load (the guest's order may also be heard as an
        // event, whose silent reload may take the place of this one).
        QVERIFY(tableReads() >= 1);
        QCOMPARE(fullLoads.count(), 0);
        QCOMPARE(state.status(), LoadStatus::Ready);
        const auto a2 = std::find_if(state.tables().cbegin(), state.tables().cend(),
                                     [](const SoTableModel &t) { return t.id == u"t-a2"; });
        // The new status proves that the reload's answer reached the list, not just that a request
        // was sent.
        QCOMPARE(a2->status, QStringLiteral("serving"));
    }

    void eventsReloadSilentlyUntilTheScreenCloses()
    {
        m_socket->connect(sandbox::baseUrl(), QStringLiteral("sala"), kiosk().token);
        // The event below goes out over this connection, so it must be up before anything is
        // emitted.
        QTRY_VERIFY_WITH_TIMEOUT(m_socket->connected(), 5000);
        // Compared as a difference, since the socket may already have listeners of its own.
        const int listenersBefore = m_socket->listenerCount();
        auto &state = openTables();
        QCOMPARE(m_socket->listenerCount(), listenersBefore + 1);
        // Removes the two reads of the first load, so the single read expected below belongs to
        // the event.
        sandbox::clearRequests();

        QSignalSpy reloaded(&state, &SelfOrderTableScreenState::silentReloadFinished);
        sandbox::emitEvent({{"event", "order:updated"}, {"branch", "sala"}, {"payload", {{"order_id", "x"}}}});
        // Counted, not waited for: the reload can finish while the emit request is still being answered,
        // and a wait started after that would wait for a second one.
        QTRY_COMPARE_WITH_TIMEOUT(reloaded.count(), 1, 15000);
        // One read, where a full load makes two: a silent reload fetches the tables and leaves the
        // zones alone.
        QCOMPARE(tableReads(), 1);

        // A failed silent reload keeps the floor and shows nothing.
        sandbox::scriptReply("GET", QStringLiteral("/api/tables"), {{"error", "down"}}, 0, 500);
        const qsizetype shown = state.tables().size();
        // Handed to the state directly instead of through the server, so the spy is waiting before
        // the reload can end. The signal comes after a failed reload too.
        state.onSocketEvent(QStringLiteral("payment:done"));
        QVERIFY(reloaded.wait(15000));
        QCOMPARE(state.tables().size(), shown);
        QCOMPARE(state.status(), LoadStatus::Ready);
        QCOMPARE(state.errorText(), QString());

        // Closing takes the listener away: later events reach nothing.
        state.close();
        QCOMPARE(m_socket->listenerCount(), listenersBefore);
        QVERIFY(state.isClosed());
    }
};

QTEST_MAIN(TestSelfOrderTableState)
#include "tst_self_order_table_state.moc"
