// ctest-label: integration
// The shared connection against the sandbox: what each business event sounds, rings and shows, the
// listeners, the outage log and "sync:reconnected", sign-out and the long-lived listeners.
#include "services/black_box.h"
#include "services/connectivity_status.h"
#include "services/socket_service.h"
#include "services/system_log.h"
#include "support/sandbox.h"
#include "tst_realtime_server.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <qcoro/qcorotask.h>

// Both arguments appear a second time in the failure message, so an argument that sends a request
// may send it twice. It should have no side effect that matters.
#define JCOMPARE(a, b) QVERIFY2((a) == (b), ((a).dump() + " != " + (b).dump()).c_str())

namespace {

// Throws when the value is not a JSON string: a number or null in a log entry ends the test with
// an exception instead of a readable mismatch.
QString eventText(const Json &j) { return QString::fromStdString(j.get<std::string>()); }

// What the service asked of the ringer, the player and the notifier.
struct Effects
{
    QStringList sounds; // "<server>|<sound>|<volume>"
    QStringList rings;  // "configure:<sound>", "ring:<key>", "clear:<key>"
    QStringList notices; // "<title>|<body>|inApp|view"
    int flashes = 0;
    QStringList prints;

    // The hooks capture this object's address, so it must stay in place once installed: after a
    // copy, they would go on filling the original's lists.
    void install(SocketService &s)
    {
        // The volume is written by QString's default number format, so 0.5 gives "0.5" and 1.0
        // gives "1". That is why the expected rows end in "Chime|1" and not "Chime|1.0".
        s.hooks.playSound = [this](const QString &server, const QString &sound, double volume) {
            sounds << QStringLiteral("%1|%2|%3").arg(server, sound).arg(volume);
        };
        // The first argument is dropped, so the expected rings say nothing about it; only the
        // sound is checked. Sharing one list with ring and clear lets a test also check that
        // configuring comes before ringing.
        s.hooks.configureRing = [this](const QString &, const QString &sound) { rings << "configure:" + sound; };
        s.hooks.ring = [this](const QString &key) { rings << "ring:" + key; };
        s.hooks.clearRing = [this](const QString &key) { rings << "clear:" + key; };
        s.hooks.flashKds = [this] { ++flashes; };
        s.hooks.reconcilePrint = [this](const QString &event, const Json &) { prints << event; };
        // The four texts go in with one arg call, so a percent sign in a title or body is not
        // taken for a placeholder. An empty body leaves two bars side by side, as in "Khách gọi
        // nhân viên||inApp|view".
        s.hooks.notify = [this](const SocketNotice &n) {
            notices << QStringLiteral("%1|%2|%3|%4")
                           .arg(n.title, n.body, n.inApp ? "inApp" : "os", n.showViewAction ? "view" : "-");
        };
    }
};

// Keeps what one listener received, in order of arrival, with the payload as delivered. Tests wait
// on count() and then look at the last entry.
struct Heard
{
    QList<QPair<QString, Json>> events;
    // The returned function writes back into this object, so the object must outlive the
    // registration's use and must not be moved after it is handed to addListener.
    SocketService::Listener listener()
    {
        return [this](const QString &name, const Json &payload) { events.append({name, payload}); };
    }
    int count(const QString &name) const
    {
        return int(std::count_if(events.begin(), events.end(), [&](const auto &e) { return e.first == name; }));
    }
};

// Has to run before connect, because the service reads the settings once it is connected. The
// answer is scripted with a high repeat count, so that the reads after a connection and an
// explicit reload get the same settings.
void scriptSettings(const Json &settings, int times = 50)
{
    sandbox::script({{"method", "GET"}, {"path", "/api/settings/app"}, {"status", 200}, {"body", settings},
                     {"times", times}});
}

// Counts by path and exact bearer token and ignores the method. A read made with "tok-1" does not
// count for "tok-2", which is how a test tells the reads of two sign-ins apart.
int settingsReads(const Json &requests, const QString &token)
{
    int n = 0;
    for (const Json &r : requests)
        if (r["path"] == "/api/settings/app" && r["headers"].value("authorization", "") == "Bearer " + sstr(token))
            ++n;
    return n;
}

// Looks at entries still in the log's queue and accepts either spelling of the type field. An
// entry with neither counts as type "" and is skipped. The result keeps queue order, so index 0 is
// the oldest match.
QList<Json> logged(const QString &type)
{
    QList<Json> out;
    for (const Json &e : SystemLog::_queued())
        if (e.value("eventType", e.value("event_type", "")) == sstr(type))
            out << e;
    return out;
}

} // namespace

// Qt Test runs initTestCase once and init before every test function and every data row. The tests
// share one sandbox server, the SystemLog queue and the ConnectivityStatus singleton, so init has
// to undo what an earlier test left there. The outage test starts a server of its own because it
// kills it.
class TestSocketService : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void businessEvents_data();
    void businessEvents();
    void listenersByHandle();
    void sameValuesKeepOneConnectionBranchSwitchReconnects();
    void outageLoggedOnceAndReconnectDispatchedOnce();
    void failedFirstAttemptsGiveOneWarning();
    void refusedUntilAcceptedThenLive();
    void serverChecksWhoListens_data();
    void serverChecksWhoListens();
    void badgeStaysOnThroughAnAcceptedReconnect();
    void signOutKeepsLongLivedListeners();

private:
    // The folder is deleted with this object, so it has to live as long as the whole run: the
    // environment variable and the BlackBox override both point into it.
    QTemporaryDir m_dir;
};

// Redirects the application data folder and the trace before a service exists, so that what the
// tests write stays out of the real user's folder.
void TestSocketService::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("APPDATA", m_dir.path().toUtf8());
    BlackBox::dirOverride = m_dir.path();
}

void TestSocketService::init()
{
    // A test that fails halfway can leave the sandbox refusing sockets. Without this, the tests
    // after it would fail at their first connection.
    sandbox::request("POST", "/__sandbox/socket-config", Json{{"reject", nullptr}, {"silent", false}});
    sandbox::reset();
    // The sessions are registered after the reset, so that the reset cannot remove them. A socket
    // is let in only with the token of a live session.
    for (const QString &token : kRealtimeTestTokens)
        sandbox::request("POST", "/__sandbox/sessions", realtimeTestSession(token));
    // Sockets left by the previous test would spoil the checks that count the server's
    // connections, such as the one that expects exactly one after a branch switch.
    sandbox::request("POST", "/__sandbox/sockets/disconnect", Json::object());
    // Tests compare exact numbers of log entries, so the queue must start empty.
    SystemLog::_reset();
}

// The values of a row are streamed in the order of these columns and with their types; a new
// column needs a value in every row.
void TestSocketService::businessEvents_data()
{
    QTest::addColumn<Json>("settings");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("event");
    QTest::addColumn<Json>("payload");
    QTest::addColumn<QStringList>("sounds");
    QTest::addColumn<QStringList>("rings");
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<int>("flashes");

    const Json on = {{"notification_sound_config", {{"enabled", true}, {"volume", 0.5}}}};
    // The server's address is known only at run time. The expected sounds carry this prefix, and
    // businessEvents puts it in place of the real address before comparing.
    const QString S = "SERVER|";
    QTest::newRow("retail order: silent, no notice")
        << on << "" << "order:new" << Json{{"order", {{"channel", "retail"}}}} << QStringList{} << QStringList{}
        << QStringList{} << 0;
    QTest::newRow("order waiting for confirmation: silent")
        << on << "" << "order:new" << Json{{"pendingConfirm", true}} << QStringList{} << QStringList{}
        << QStringList{} << 0;
    // The payload still says pendingConfirm, so this row shows that confirmed outweighs it. Here
    // the channel stands at the top level, while the retail row has it inside order.
    QTest::newRow("confirmed order: doorbell and notice")
        << on << "" << "order:new" << Json{{"pendingConfirm", true}, {"confirmed", true}, {"channel", "dine_in"}}
        << QStringList{S + "Doorbell|0.5"} << QStringList{} << QStringList{"Đơn mới tại bàn / POS||inApp|-"} << 0;
    // The numeric id 42 inside order becomes the text key "42". No sound is expected, as this
    // event goes through the ringer, which is configured before it rings.
    QTest::newRow("guest order rings under its id, desktop notice only")
        << on << "" << "order:pending" << Json{{"order", {{"id", 42}, {"table_id", 3}}}} << QStringList{}
        << QStringList{"configure:Information_Bell", "ring:42"}
        << QStringList{"Khách tự gọi món (iPad)|Có món chờ nhân viên xác nhận|os|view"} << 0;
    // rejected is present but null, and the ring is still cleared: the key's presence counts, not
    // its value. The notice is shown all the same.
    QTest::newRow("rejected guest order stops its ring")
        << on << "" << "order:pending" << Json{{"order_id", "o-9"}, {"rejected", nullptr}} << QStringList{}
        << QStringList{"clear:o-9"} << QStringList{"Khách tự gọi món (iPad)|Có món chờ nhân viên xác nhận|os|view"}
        << 0;
    QTest::newRow("staff call by table object")
        << on << "" << "staff:call" << Json{{"table", {{"id", 7}}}} << QStringList{}
        << QStringList{"configure:Alarmed", "ring:staff:7"} << QStringList{"Khách gọi nhân viên||inApp|view"} << 0;
    // The ring key comes from table_id ("staff:t1") and the body from table_code ("Bàn A3"). The
    // row above has no code, so its body stays empty.
    QTest::newRow("staff call body from table code")
        << on << "" << "staff:call" << Json{{"table_id", "t1"}, {"table_code", "A3"}} << QStringList{}
        << QStringList{"configure:Alarmed", "ring:staff:t1"} << QStringList{"Khách gọi nhân viên|Bàn A3|inApp|view"}
        << 0;
    // With no table code the body says "Mang về"; the bill number and the total are appended when
    // the receipt has them.
    QTest::newRow("payment: take-away body")
        << on << "" << "payment:done" << Json{{"receipt", {{"bill_no", "HD01"}, {"total", 150000}}}}
        << QStringList{S + "Glass|0.5"} << QStringList{}
        << QStringList{"Khách đã thanh toán|Bàn Mang về · HĐ HD01 — 150000đ|inApp|-"} << 0;
    // fully_settled set to false holds back the notice only; the sound is still played.
    QTest::newRow("payment: a part payment is no guest's payment")
        << on << "" << "payment:done" << Json{{"receipt", {{"bill_no", "HD01"}, {"fully_settled", false}}}}
        << QStringList{S + "Glass|0.5"} << QStringList{} << QStringList{} << 0;
    // Payment notices are routed by the "invoice" entry. The next two rows send the same payload
    // as a cashier and as a manager: the list decides who sees the notice, while both hear the
    // sound.
    Json routed = on;
    routed["notification_routing_config"] = {{"roles", {{"invoice", {"manager"}}}}};
    QTest::newRow("payment: cashier hears it, gets no notice")
        << routed << "cashier" << "payment:done" << Json{{"receipt", {{"table_code", "B1"}}}}
        << QStringList{S + "Glass|0.5"} << QStringList{} << QStringList{} << 0;
    // Without a bill number the "HĐ" part is left out, and without a total the amount is blank
    // before the currency sign, which gives "Bàn B1 — đ".
    QTest::newRow("payment: manager gets the notice")
        << routed << "manager" << "payment:done" << Json{{"receipt", {{"table_code", "B1"}}}}
        << QStringList{S + "Glass|0.5"} << QStringList{} << QStringList{"Khách đã thanh toán|Bàn B1 — đ|inApp|-"} << 0;
    QTest::newRow("all sounds off: kitchen still flashes")
        << Json{{"notification_sound_config", {{"enabled", false}}}} << "" << "kds:alert" << Json::object()
        << QStringList{} << QStringList{} << QStringList{} << 1;
    // A missing sound configuration means silence, unlike a configuration that merely lacks
    // "enabled", which the next rows show to be on. The notice does not depend on it.
    QTest::newRow("no configuration: no sound")
        << Json::object() << "" << "online:order" << Json::object() << QStringList{} << QStringList{}
        << QStringList{"Đơn hàng online mới||inApp|view"} << 0;
    // Three fallbacks in one configuration: no general switch counts as on, the volume "loud" is
    // not a number and becomes 1, and the event's own sound "Chime" replaces the usual "Glass".
    Json events = {{"payment", {{"sound", "Chime"}}}, {"kds_new_order", {{"enabled", false}}}};
    Json perEvent = {{"notification_sound_config", {{"volume", "loud"}, {"events", events}}}};
    // The payload is a plain string, so there is no receipt to read: the handler must not throw,
    // and the notice falls back to take-away with a blank amount.
    QTest::newRow("own sound, default volume")
        << perEvent << "" << "payment:done" << Json("not an object") << QStringList{S + "Chime|1"} << QStringList{}
        << QStringList{"Khách đã thanh toán|Bàn Mang về — đ|inApp|-"} << 0;
    // order:item is governed by the kds_new_order switch, so turning that off silences it.
    QTest::newRow("event switched off")
        << perEvent << "" << "order:item" << Json::object() << QStringList{} << QStringList{} << QStringList{} << 0;
    // "yes" and 1 are not booleans, and neither switches the sound off. With no volume given, it
    // plays at 1.
    Json odd = {{"notification_sound_config", {{"enabled", "yes"}, {"events", {{"online_order", {{"enabled", 1}}}}}}}};
    QTest::newRow("odd switches count as on")
        << odd << "" << "online:order" << Json::object() << QStringList{S + "Doorbell|1"} << QStringList{}
        << QStringList{"Đơn hàng online mới||inApp|view"} << 0;
    QTest::newRow("inventory notice by name")
        << on << "" << "inventory:short" << Json{{"sku_name", "Sữa"}} << QStringList{} << QStringList{}
        << QStringList{"Cảnh báo tồn kho thấp|Sữa|inApp|-"} << 0;
    QTest::newRow("invoice issued")
        << on << "" << "invoice:issued" << Json{{"invoice_no", 88}} << QStringList{} << QStringList{}
        << QStringList{"Đã xuất hóa đơn điện tử|88|inApp|-"} << 0;
    QTest::newRow("another till on a counter tab: heard at once, silent")
        << on << "" << "retail:presence" << Json{{"slot", 1}, {"active_devices", {"dev-b"}}} << QStringList{}
        << QStringList{} << QStringList{} << 0;
}

void TestSocketService::businessEvents()
{
    QFETCH(Json, settings);
    QFETCH(QString, role);
    QFETCH(QString, event);
    QFETCH(Json, payload);
    QFETCH(QStringList, sounds);
    QFETCH(QStringList, rings);
    QFETCH(QStringList, notices);
    QFETCH(int, flashes);

    scriptSettings(settings);
    SocketService service;
    Effects fx;
    fx.install(service);
    Heard heard;
    service.addListener(heard.listener());
    service.setRole(role);
    const QString server = sandbox::baseUrl();
    service.connect(server, "sala", "tok");
    QTRY_VERIFY_WITH_TIMEOUT(service.client().connected(), 5000);
    // Waits until the configuration is loaded. An event that came before it would play no sound,
    // as in the row without a configuration, and the test would pass or fail by timing.
    QCoro::waitFor(service.reloadSoundConfig());

    sandbox::emitEvent({{"event", sstr(event)}, {"payload", payload}, {"rt", false}});
    // This is the only wait. The checks after it run once, so the service must have called its
    // hooks by the time the listener's event is seen here.
    QTRY_COMPARE_WITH_TIMEOUT(heard.count(event), 1, 5000);
    JCOMPARE(heard.events.last().second, payload);
    // replaceInStrings changes the recorded list itself: the address followed by "|Doorbell|0.5"
    // becomes "SERVER|Doorbell|0.5".
    QCOMPARE(fx.sounds.replaceInStrings(server + "|", "SERVER|"), sounds);
    QCOMPARE(fx.rings, rings);
    QCOMPARE(fx.notices, notices);
    QCOMPARE(fx.flashes, flashes);
}

void TestSocketService::listenersByHandle()
{
    SocketService service;
    Effects fx;
    fx.install(service);
    QStringList order;
    // Zero stands for "not registered yet", so the first listener adds the late one only once,
    // however many events it hears.
    SocketService::ListenerHandle late = 0;
    const auto first = service.addListener([&](const QString &name, const Json &) {
        order << "first:" + name;
        if (!late) // added while delivering: hears only the next event
            late = service.addListener([&](const QString &n, const Json &) { order << "late:" + n; });
    });
    // This listener throws on every event. The third one, registered after it, must still be
    // called. Its handle is not kept, so it stays registered to the end.
    service.addListener([&](const QString &, const Json &) { throw std::runtime_error("broken screen"); });
    const auto third = service.addListener([&](const QString &name, const Json &) { order << "third:" + name; });
    QCOMPARE(service.listenerCount(), 3);

    service.connect(sandbox::baseUrl(), "sala", "tok");
    QTRY_VERIFY_WITH_TIMEOUT(service.client().connected(), 5000);
    sandbox::emitEvent({{"event", "print:done"}, {"payload", {{"id", 1}}}});
    // Two entries, not three: had the late listener heard the event during which it was added, the
    // size would go past 2 and this wait would fail.
    QTRY_COMPARE_WITH_TIMEOUT(order.size(), 2, 5000);
    QCOMPARE(order, (QStringList{"first:print:done", "third:print:done"}));
    QCOMPARE(fx.prints, QStringList{"print:done"});

    service.removeListener(first);
    service.removeListener(third);
    service.removeListener(third); // twice: nothing more
    sandbox::emitEvent({{"event", "menu:updated"}, {"payload", {{"id", 2}}}});
    // The service does not listen for this name, so it must reach nobody. The wait below gives it
    // time to show up, and the last entry must still be menu:updated.
    sandbox::emitEvent({{"event", "order:updated_not_subscribed"}, {"payload", {{"id", 3}}}});
    QTRY_COMPARE_WITH_TIMEOUT(order.size(), 3, 5000);
    QTest::qWait(200);
    QCOMPARE(order.last(), QStringLiteral("late:menu:updated"));
    // The throwing and the late listener are left. Removing the third one twice must not take
    // another listener with it.
    QCOMPARE(service.listenerCount(), 2);
}

void TestSocketService::sameValuesKeepOneConnectionBranchSwitchReconnects()
{
    SocketService service;
    Effects fx;
    fx.install(service);
    Heard heard;
    service.addListener(heard.listener());
    const QString server = sandbox::baseUrl();
    service.connect(server, "sala", "tok");
    QTRY_VERIFY_WITH_TIMEOUT(service.client().connected(), 5000);
    // Sent with the envelope, so the connection has a cursor before the branch switch. Otherwise
    // the later check that the cursor is gone would prove nothing.
    sandbox::emitEvent({{"event", "table:updated"}, {"payload", {{"id", 1}}}, {"branch", "sala"}});
    QTRY_COMPARE_WITH_TIMEOUT(heard.count("table:updated"), 1, 5000);
    const Json before = sandbox::request("GET", "/__sandbox/sockets").json;

    service.connect(server, "sala", "tok"); // the kitchen screen opens too
    QTest::qWait(200);
    // The server's whole socket list must be unchanged, which also rules out a connection that was
    // dropped and replaced by an equal one if the list tells them apart.
    JCOMPARE(sandbox::request("GET", "/__sandbox/sockets").json, before);

    service.connect(server, "q1", "tok");
    auto branches = [] {
        QStringList out;
        for (const Json &s : sandbox::request("GET", "/__sandbox/sockets").json)
            out << eventText(s["query"]["branch"]);
        return out;
    };
    // Waits for the exact list, so the test goes on only when the "sala" socket is gone as well as
    // the "q1" one being there.
    QTRY_COMPARE_WITH_TIMEOUT(branches(), QStringList{"q1"}, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(service.client().connected(), 5000);
    QCOMPARE(sandbox::request("GET", "/__sandbox/sockets").json.size(), size_t(1));
    // A new branch starts without a cursor: no resume, so no resync either.
    QCOMPARE(service.client().guard().lastEventId(), std::nullopt);
    QTest::qWait(300);
    QCOMPARE(heard.count(SocketService::kReconnected), 0);
    // A switch the app asked for is not an outage and must leave no entry in the log.
    QVERIFY(logged("socket_disconnect").isEmpty());
}

void TestSocketService::outageLoggedOnceAndReconnectDispatchedOnce()
{
    OwnSandbox server;
    QVERIFY(server.start());
    server.control("POST", "/__sandbox/script",
                   {{"method", "GET"}, {"path", "/api/settings/app"}, {"status", 200},
                    {"body", {{"notification_sound_config", {{"enabled", true}}}}}, {"times", 50}});
    SocketService service;
    Effects fx;
    fx.install(service);
    // A fixed random value takes chance out of the back-off, so the number of attempts during the
    // wait below can be foreseen.
    service.client().options.random = [] { return 0.0; };
    // Delays of 100, 200, then 400 ms: the attempts of the default back-off in a quarter of its time.
    service.client().options.reconnectionDelay = std::chrono::milliseconds(100);
    service.client().options.reconnectionDelayMax = std::chrono::milliseconds(400);
    Heard heard;
    service.addListener(heard.listener());
    // Watches from before the first connection, so the first time up counts as one of the three
    // changes expected at the end.
    QSignalSpy changes(&service, &SocketService::connectedChanged);
    QVERIFY(!service.connected()); // nothing is up yet
    service.connect(server.baseUrl(), "sala", "tok");
    QTRY_VERIFY_WITH_TIMEOUT(service.client().connected(), 5000);
    // Without the envelope: no cursor, so the restarted server is not asked to resume.
    server.emitEvent({{"event", "order:new"}, {"payload", {{"id", 1}}}, {"rt", false}});
    QTRY_COMPARE_WITH_TIMEOUT(heard.count("order:new"), 1, 5000);

    server.kill();
    QTRY_VERIFY_WITH_TIMEOUT(!service.connected(), 3000);
    QVERIFY(!ConnectivityStatus::instance().socketConnected());
    // With delays of 100 and then 200 ms the attempts fall at about 100 and 300 ms, and the next
    // is due at about 700 ms. The wait also sets the lower bound for the outage length checked
    // below.
    QTest::qWait(400); // two failed attempts
    QVERIFY(server.restart());
    // The script went with the killed server, so it is given again for the settings read that
    // follows the reconnection.
    server.control("POST", "/__sandbox/script",
                   {{"method", "GET"}, {"path", "/api/settings/app"}, {"status", 200},
                    {"body", {{"notification_sound_config", {{"enabled", true}}}}}, {"times", 50}});
    QTRY_VERIFY_WITH_TIMEOUT(service.connected(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(heard.count(SocketService::kReconnected), 1, 5000);
    // Time for a second, wrong dispatch to arrive before the count is checked again.
    QTest::qWait(300);
    QCOMPARE(heard.count(SocketService::kReconnected), 1);
    QCOMPARE(changes.count(), 3); // up, lost, up again
    QVERIFY(ConnectivityStatus::instance().socketConnected());
    QCOMPARE(logged("socket_disconnect").size(), 1);
    // The failed attempts during an outage add no errors of their own: the one disconnect entry
    // already stands for it.
    QCOMPARE(logged("socket_error").size(), 0);
    const auto reconnects = logged("socket_reconnect");
    QCOMPARE(reconnects.size(), 1);
    const qint64 outage = reconnects[0]["durationMs"].get<qint64>();
    QVERIFY2(outage >= 400, qPrintable(QString::number(outage)));
    // The title carries whole seconds by integer division: 950 ms reads "0s" and 2300 ms reads
    // "2s".
    QCOMPARE(eventText(reconnects[0]["title"]), QStringLiteral("Realtime đã nối lại sau %1s gián đoạn").arg(outage / 1000));
    QCOMPARE(eventText(logged("socket_disconnect")[0]["message"]),
             QStringLiteral("Server %1 · chi nhánh sala — dữ liệu trên màn có thể cũ tới khi nối lại.").arg(server.baseUrl()));
    const QString trace = BlackBox::recentTrace();
    QVERIFY(trace.indexOf("socket: DISCONNECTED") < trace.lastIndexOf("socket: connected"));
    // The configuration was read again after the reconnection.
    QTRY_VERIFY_WITH_TIMEOUT(settingsReads(server.control("GET", "/__sandbox/requests"), "tok") >= 1, 3000);
}

void TestSocketService::failedFirstAttemptsGiveOneWarning()
{
    // A port where nothing answers.
    QTcpServer probe;
    // Port 0 lets the system pick a free port. Its number has to be read before close(), since a
    // closed server no longer reports it.
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const QString url = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    SocketService service;
    service.client().options.reconnectionDelay = std::chrono::milliseconds(20);
    service.client().options.reconnectionDelayMax = std::chrono::milliseconds(40);
    service.connect(url, "sala", "tok");
    // With attempts 20 to 40 ms apart, this leaves room for many failures, and still only one
    // warning may be queued.
    QTest::qWait(800);
    QCOMPARE(logged("socket_error").size(), 1);
    QCOMPARE(eventText(logged("socket_error")[0]["title"]), QStringLiteral("Socket.IO connect_error"));
    QVERIFY(logged("socket_disconnect").isEmpty());
    // Never up: the live badge says so.
    QVERIFY(!service.connected());
    QVERIFY(!ConnectivityStatus::instance().socketConnected());
}

// A refusing server is tried again without end; the badge is off until it accepts, then on.
void TestSocketService::refusedUntilAcceptedThenLive()
{
    sandbox::request("POST", "/__sandbox/socket-config", Json{{"reject", "invalid token"}});
    SocketService service;
    Effects fx;
    fx.install(service);
    Heard heard;
    service.addListener(heard.listener());
    service.client().options.reconnectionDelay = std::chrono::milliseconds(20);
    service.client().options.reconnectionDelayMax = std::chrono::milliseconds(40);
    QSignalSpy changes(&service, &SocketService::connectedChanged);
    service.connect(sandbox::baseUrl(), "sala", "tok");
    QTRY_COMPARE_WITH_TIMEOUT(logged("socket_error").size(), 1, 3000);
    QTest::qWait(200); // several more refused attempts, 20 to 40 ms apart
    QVERIFY(!service.connected());
    QVERIFY(!ConnectivityStatus::instance().socketConnected());
    // The badge was off from the start, so refusals change nothing and must not emit the signal.
    QCOMPARE(changes.count(), 0);
    QCOMPARE(logged("socket_error").size(), 1);
    QCOMPARE(eventText(logged("socket_error")[0]["message"]), QStringLiteral("invalid token"));

    // No new connect call is made: the service's own retries have to find the server willing.
    sandbox::request("POST", "/__sandbox/socket-config", Json{{"reject", nullptr}});
    QTRY_VERIFY_WITH_TIMEOUT(service.connected(), 3000);
    QVERIFY(ConnectivityStatus::instance().socketConnected());
    QCOMPARE(changes.count(), 1);
    sandbox::emitEvent({{"event", "table:updated"}, {"payload", {{"id", 1}}}});
    QTRY_COMPARE_WITH_TIMEOUT(heard.count("table:updated"), 1, 5000);
    QCOMPARE(heard.count(SocketService::kReconnected), 0); // the first connection of this call

    service.logoutDisconnect();
    QVERIFY(!service.connected());
    QVERIFY(!ConnectivityStatus::instance().socketConnected());
}

// The server lets in only a live session's token at a branch its account works at: the app sends the
// session's token and says once why it was refused; a good token hears its branch.
void TestSocketService::serverChecksWhoListens_data()
{
    QTest::addColumn<QString>("user"); // "" for no token, "-" for a made-up one
    QTest::addColumn<QString>("pin");
    QTest::addColumn<QString>("branch");
    QTest::addColumn<QString>("refusal"); // "" when let in
    QTest::newRow("no token") << "" << "" << "sala" << "Phiên đăng nhập không hợp lệ";
    QTest::newRow("made-up token") << "-" << "" << "sala" << "Phiên đăng nhập không hợp lệ";
    QTest::newRow("a Sala cashier asking for Q1") << "thungan.lan" << "1357" << "q1"
                                                  << "Tài khoản không làm việc tại chi nhánh này";
    QTest::newRow("a Sala cashier at Sala") << "thungan.lan" << "1357" << "sala" << "";
}

void TestSocketService::serverChecksWhoListens()
{
    QFETCH(QString, user);
    QFETCH(QString, pin);
    QFETCH(QString, branch);
    QFETCH(QString, refusal);
    QString token;
    if (user == u"-") {
        // Has the form of a token but belongs to no session, so the server must refuse it for the
        // same reason as an empty one.
        token = QStringLiteral("f").repeated(48);
    } else if (!user.isEmpty()) {
        // The login is at "sala" even in the row that asks for "q1". The token is therefore
        // genuine, and only the branch of the socket can be the reason for the refusal.
        const auto login = sandbox::request("POST", "/api/login",
                                            Json{{"username", user.toStdString()}, {"pin", pin.toStdString()}, {"branch_id", "sala"}});
        QCOMPARE(login.status, 200);
        token = eventText(login.json["token"]);
    }
    SocketService service;
    Effects fx;
    fx.install(service);
    Heard heard;
    service.addListener(heard.listener());
    service.client().options.reconnectionDelay = std::chrono::milliseconds(20);
    service.client().options.reconnectionDelayMax = std::chrono::milliseconds(40);
    service.connect(sandbox::baseUrl(), branch, token);
    if (!refusal.isEmpty()) {
        const QString said = QStringLiteral("Máy chủ từ chối kết nối thời gian thực: ") + refusal;
        QTRY_COMPARE_WITH_TIMEOUT(service.refusal(), said, 3000);
        QTest::qWait(200); // more refused attempts of the back-off
        QVERIFY(!service.connected());
        // filter matches part of an entry, so the text may stand in the title or in the body of
        // the notice.
        QCOMPARE(fx.notices.filter(said).size(), 1); // told once, not at every retry
        sandbox::emitEvent({{"event", "table:updated"}, {"payload", {{"id", 1}}}, {"branch", branch.toStdString()}});
        QTest::qWait(200);
        QCOMPARE(heard.count("table:updated"), 0);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(service.connected(), 3000);
        QCOMPARE(service.refusal(), QString());
        QVERIFY(fx.notices.isEmpty());
        // The other branch's event goes first. If it leaked through, it would be counted along
        // with the second one, and the check after the extra wait would find 2.
        sandbox::emitEvent({{"event", "table:updated"}, {"payload", {{"id", 2}}}, {"branch", "q1"}});
        sandbox::emitEvent({{"event", "table:updated"}, {"payload", {{"id", 1}}}, {"branch", "sala"}});
        QTRY_COMPARE_WITH_TIMEOUT(heard.count("table:updated"), 1, 5000);
        QTest::qWait(200);
        QCOMPARE(heard.count("table:updated"), 1); // nothing of the other branch
    }
    service.logoutDisconnect();
    // Signing out clears the refusal text, so the next person does not see the previous one's.
    QCOMPARE(service.refusal(), QString());
}

// A new handshake alone does not turn the badge off: a connect that replaces a live connection
// keeps it on when the new one is accepted, and turns it off only when the server refuses it.
void TestSocketService::badgeStaysOnThroughAnAcceptedReconnect()
{
    SocketService service;
    Effects fx;
    fx.install(service);
    service.client().options.reconnectionDelay = std::chrono::milliseconds(20);
    service.client().options.reconnectionDelayMax = std::chrono::milliseconds(40);
    service.connect(sandbox::baseUrl(), "sala", "tok");
    QTRY_VERIFY_WITH_TIMEOUT(service.connected(), 5000);
    // Both spies start after the first connection, so a badge that went off and on again during
    // the switch would show as 2 changes, not 0.
    QSignalSpy changes(&service, &SocketService::connectedChanged);
    QSignalSpy status(&ConnectivityStatus::instance(), &ConnectivityStatus::socketConnectedChanged);
    auto branches = [] {
        QStringList out;
        for (const Json &s : sandbox::request("GET", "/__sandbox/sockets").json)
            out << eventText(s["query"]["branch"]);
        return out;
    };

    service.connect(sandbox::baseUrl(), "q1", "tok");
    // Checked before the event loop runs again: the connect call itself must not turn the badge
    // off.
    QVERIFY(service.connected());
    QTRY_COMPARE_WITH_TIMEOUT(branches(), QStringList{"q1"}, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(service.client().connected(), 5000);
    QVERIFY(service.connected());
    QCOMPARE(changes.count(), 0);
    QCOMPARE(status.count(), 0);

    sandbox::request("POST", "/__sandbox/socket-config", Json{{"reject", "invalid token"}});
    // The token has to differ from the last one, because connecting with the same values keeps the
    // present connection and no handshake would be refused.
    service.connect(sandbox::baseUrl(), "q1", "tok-2");
    QVERIFY(service.connected());
    QTRY_VERIFY_WITH_TIMEOUT(!service.connected(), 3000);
    QVERIFY(!ConnectivityStatus::instance().socketConnected());
    QCOMPARE(changes.count(), 1);

    sandbox::request("POST", "/__sandbox/socket-config", Json{{"reject", nullptr}});
    QTRY_VERIFY_WITH_TIMEOUT(service.connected(), 3000);
    QVERIFY(ConnectivityStatus::instance().socketConnected());
    // One change for the refusal and one for the retry that was accepted.
    QCOMPARE(changes.count(), 2);
}

void TestSocketService::signOutKeepsLongLivedListeners()
{
    scriptSettings({{"notification_sound_config", {{"enabled", true}}}});
    SocketService service;
    Effects fx;
    fx.install(service);
    Heard display; // the customer display's controller: registered once, at creation
    Heard screen;
    // The App scope is what lets this listener survive the sign-out; the screen below is added
    // with the default scope and is dropped.
    service.addListener(display.listener(), SocketService::ListenerScope::App);
    service.addListener(screen.listener());
    service.setRole("cashier");
    const QString server = sandbox::baseUrl();
    service.connect(server, "sala", "tok-1");
    QTRY_VERIFY_WITH_TIMEOUT(service.client().connected(), 5000);
    // The configuration has to be there before the event, or no sound would play and the later
    // count of one sound would fail.
    QTRY_VERIFY_WITH_TIMEOUT(service.soundConfig().has_value(), 3000);
    sandbox::emitEvent({{"event", "payment:done"}, {"payload", {{"n", 1}}}});
    // Only the sum is awaited here; the separate counts of 1 after the sign-out show that both
    // listeners heard the event once.
    QTRY_COMPARE_WITH_TIMEOUT(display.count("payment:done") + screen.count("payment:done"), 2, 5000);

    service.logoutDisconnect();
    QVERIFY(!service.connected());
    QCOMPARE(service.role(), QString());
    QCOMPARE(service.listenerCount(), 1);
    QVERIFY(!service.soundConfig());
    QTRY_COMPARE_WITH_TIMEOUT(sandbox::request("GET", "/__sandbox/sockets").json.size(), size_t(0), 3000);
    // Sent while nobody is connected. It must be neither heard now nor delivered after the next
    // sign-in.
    sandbox::emitEvent({{"event", "payment:done"}, {"payload", {{"n", 2}}}});
    QTest::qWait(300);
    QCOMPARE(display.count("payment:done"), 1);
    QCOMPARE(screen.count("payment:done"), 1);
    QCOMPARE(fx.sounds.size(), 1);

    // The next sign-in: the display hears events again, the closed screen does not; the
    // configuration is read again with the new token.
    sandbox::clearRequests();
    service.connect(server, "sala", "tok-2");
    QTRY_VERIFY_WITH_TIMEOUT(service.client().connected(), 5000);
    sandbox::emitEvent({{"event", "payment:done"}, {"payload", {{"n", 3}}}});
    QTRY_COMPARE_WITH_TIMEOUT(display.count("payment:done"), 2, 5000);
    // The payload is that of the third event, which shows that the one sent while signed out was
    // not replayed.
    JCOMPARE(display.events.last().second["n"], Json(3));
    QCOMPARE(screen.count("payment:done"), 1);
    QTRY_COMPARE_WITH_TIMEOUT(settingsReads(sandbox::requests(), "tok-2"), 1, 3000);
    // A connection after a new sign-in is a first connection, so the listeners are not told of a
    // reconnection.
    QCOMPARE(display.count(SocketService::kReconnected), 0);
}

// The test needs an event loop for sockets and timers but no windows, so it runs on a
// QCoreApplication and without a display.
QTEST_GUILESS_MAIN(TestSocketService)
#include "tst_socket_service.moc"
