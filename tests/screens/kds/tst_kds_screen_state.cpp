// ctest-label: integration
// The kitchen board's state against the sandbox: the first load and its failure, retry and later
// failures; the debounced silent reload on order events and nothing once closed; the station bar and
// the one-second clock; each card's action with its silent reload, a refusal, a double press and a
// lost reply. Real sandbox, real socket; the debouncer and the board's clock are the test's.
#include "kds_screen_state.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "services/api/pos_api.h"
#include "services/api_service.h"
#include "services/socket_service.h"
#include "support/fake_debouncer_time.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/sandbox_sign_in.h"
#include "ui/app_messenger.h"
#include "ui/app_shell.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

QString kdsText(const Json &v) { return v.is_string() ? qstr(v.get<std::string>()) : qstr(v.dump()); }

const QDateTime kBoardNow(QDate(2026, 12, 15), QTime(5, 0), Qt::UTC);

// A ticket as the server lists it, made `minutesAgo` before kBoardNow.
Json boardTicket(const char *id, const char *station, const char *status, double minutesAgo, int sla = 10)
{
    Json k = Json::object();
    k["id"] = id;
    k["order_id"] = std::string("ord-") + id;
    k["station"] = station;
    k["name"] = std::string("Món ") + id;
    k["qty"] = 1;
    k["status"] = status;
    k["sla_minutes"] = sla;
    k["table_code"] = "A1";
    k["created_at"] = sstr(kBoardNow.addMSecs(-qint64(minutesAgo * 60000)).toString(Qt::ISODateWithMs));
    return k;
}

// Every toast shown, with whether it was an error.
class KdsToasts : public QObject
{
public:
    explicit KdsToasts(AppMessenger &messenger) : m_messenger(messenger)
    {
        connect(&messenger, &AppMessenger::serialChanged, this, [this] {
            texts << m_messenger.title();
            errors << m_messenger.isError();
        });
    }
    QStringList texts;
    QList<bool> errors;

private:
    AppMessenger &m_messenger;
};

} // namespace

class TestKdsScreenState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    FakeDebouncerTime m_time;
    QDateTime m_now;
    std::unique_ptr<SocketService> m_socket;
    std::unique_ptr<KdsScreenState> m_board;
    std::unique_ptr<KdsToasts> m_toasts;

    // A board on the signed-in session, started as its view starts it; waits for the first load.
    KdsScreenState &openBoard(bool waitLoaded = true)
    {
        m_toasts.reset();
        m_board.reset();
        KdsScreenTiming timing{[this] { return m_now; }, m_time.clock(), m_time.timers()};
        m_board = std::make_unique<KdsScreenState>(*m_api, *m_scope->auth(), *m_shell, *m_socket, timing);
        m_toasts = std::make_unique<KdsToasts>(m_shell->messenger());
        if (waitLoaded) {
            QSignalSpy done(m_board.get(), &KdsScreenState::loadFinished);
            m_board->start();
            [&] { QVERIFY(done.wait(5000)); }();
        }
        return *m_board;
    }
    // Runs `step` and waits for the load it causes.
    void settle(KdsScreenState &board, const std::function<void()> &step)
    {
        QSignalSpy done(&board, &KdsScreenState::loadFinished);
        step();
        QVERIFY(done.wait(5000));
    }
    // The API requests logged, oldest first, without what the shared connection reads for itself
    // (its sound settings and the sounds).
    static QStringList apiLines()
    {
        QStringList lines = sandbox::requestLines().filter(QRegularExpression(QStringLiteral("^\\S+ /api/")));
        lines.removeAll(QStringLiteral("GET /api/settings/app"));
        return lines;
    }
    int loads() const { return int(sandbox::logged("GET", QStringLiteral("/api/kds/all")).size()); }
    QStringList shownIds(KdsScreenState &board) const
    {
        QStringList ids;
        for (const KdsTicket &k : board.tickets()->rows())
            ids << k.id;
        return ids;
    }
    // The status a card shows when its button sends `next`.
    static QString shownBefore(const QString &next)
    {
        const QStringList order{QStringLiteral("new"), QStringLiteral("accepted"), QStringLiteral("preparing"),
                                QStringLiteral("ready"), QStringLiteral("served")};
        return order.value(order.indexOf(next) - 1);
    }
    QString cell(KdsScreenState &board, int row, int role) const
    {
        return board.tickets()->data(board.tickets()->index(row), role).toString();
    }
    // A bill at the table with these dishes, sent to the kitchen; its line ids.
    QStringList sendDishes(const QString &tableId, const QStringList &menuItemIds)
    {
        Json items = Json::array();
        for (const QString &id : menuItemIds)
            items.push_back({{"menu_item_id", sstr(id)}, {"qty", 1}, {"note", ""}, {"mods", Json::array()}});
        const Json body = {{"table_id", sstr(tableId)}, {"source", "cashier"}, {"items", items}};
        const Json order = runTask(m_api->pos().createOrUpdateOrder(body));
        runTask(m_api->pos().confirmOrderItems(kdsText(order["id"])));
        QStringList ids;
        for (const Json &line : order["items"])
            ids << kdsText(line["id"]);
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
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
        m_toasts.reset();
        m_board.reset();
        m_socket.reset();
        // The manager both sends dishes and works the board.
        signInAtSandbox(QStringLiteral("quanly.hoa"), QStringLiteral("8642"));
        m_socket = std::make_unique<SocketService>();
        m_now = QDateTime::currentDateTime();
        sandbox::clearRequests();
    }

    void cleanup()
    {
        m_toasts.reset();
        m_board.reset();
    }

    void cleanupTestCase()
    {
        m_board.reset();
        m_socket.reset();
        releaseSignIn();
    }

    // ---- Loading

    // A first load that fails shows the error with its reason; the retry shows the spinner, then the
    // grid. Once shown, a failed reload keeps the grid and only records why.
    void firstFailureRetryThenLaterFailureKeepsTheGrid()
    {
        sandbox::scriptReply("GET", QStringLiteral("/api/kds/all"), {{"error", "Máy chủ đang bảo trì"}}, 0, 503);
        KdsScreenState &board = openBoard(false);
        QCOMPARE(board.boardView(), QStringLiteral("loading"));
        QCOMPARE(board.status(), LoadStatus::Loading);
        settle(board, [&] { board.start(); });
        QCOMPARE(board.status(), LoadStatus::Failed);
        QCOMPARE(board.boardView(), QStringLiteral("error"));
        QCOMPARE(board.errorMessage(), QStringLiteral("Không tải được phiếu bếp (Máy chủ đang bảo trì)"));

        m_now = kBoardNow;
        sandbox::scriptReply("GET", QStringLiteral("/api/kds/all"),
                             Json::array({boardTicket("k1", "kitchen", "new", 3), boardTicket("k2", "bar", "new", 1)}));
        QSignalSpy views(&board, &KdsScreenState::boardViewChanged);
        settle(board, [&] {
            board.reload();
            QCOMPARE(board.boardView(), QStringLiteral("loading"));
        });
        QCOMPARE(board.boardView(), QStringLiteral("grid"));
        QCOMPARE(board.status(), LoadStatus::Ready);
        QCOMPARE(board.errorText(), QString());
        QCOMPARE(views.count(), 2); // loading, grid
        QCOMPARE(shownIds(board), (QStringList{"k1", "k2"}));

        sandbox::scriptReply("GET", QStringLiteral("/api/kds/all"), {{"error", "Mất kết nối"}}, 0, 503);
        views.clear();
        settle(board, [&] {
            board.onSocketEvent(QStringLiteral("order:updated"), Json::object());
            m_time.advanceTo(m_time.now + 400);
        });
        QCOMPARE(board.errorText(), QStringLiteral("Mất kết nối"));
        QCOMPARE(board.boardView(), QStringLiteral("grid"));
        QCOMPARE(board.status(), LoadStatus::Ready);
        QCOMPARE(shownIds(board), (QStringList{"k1", "k2"}));
        // Pulling down after that: no spinner once the board has been shown.
        sandbox::scriptReply("GET", QStringLiteral("/api/kds/all"), Json::array({boardTicket("k1", "kitchen", "new", 3)}));
        settle(board, [&] { board.reload(); });
        QCOMPARE(shownIds(board), QStringList{"k1"});
        QCOMPARE(views.count(), 0);
        QCOMPARE(board.errorText(), QString());
    }

    void emptyBoardPerStation()
    {
        KdsScreenState &board = openBoard();
        QCOMPARE(board.boardView(), QStringLiteral("empty"));
        QCOMPARE(board.emptyTitle(), QStringLiteral("Không có món nào đang chờ"));
        board.selectStation(QStringLiteral("salad"));
        QCOMPARE(board.emptyTitle(), QStringLiteral("Không có món nào đang chờ ở station này"));
        QCOMPARE(board.emptyHint(), QStringLiteral("Order mới sẽ hiện ở đây realtime"));
    }

    // ---- Real-time events

    void eventsReloadSilentlyOnceABurst_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("reloads");
        QStringList items;
        for (int i = 0; i < 10; ++i)
            items << QStringLiteral("order:item");
        QTest::newRow("ten item events in 300 ms") << items << 1;
        QTest::newRow("every kind that reloads")
            << QStringList{"order:updated", "order:confirmed", "table:updated", "kds:refresh", "sync:reconnected"} << 1;
        QTest::newRow("events it ignores")
            << QStringList{"order:new", "payment:done", "kds:alert", "menu:updated", "kds:updated", "stats:dirty"} << 0;
    }
    void eventsReloadSilentlyOnceABurst()
    {
        QFETCH(QStringList, events);
        QFETCH(int, reloads);
        KdsScreenState &board = openBoard();
        sandbox::clearRequests();
        QSignalSpy silent(&board, &KdsScreenState::silentReloadStarted);
        QSignalSpy done(&board, &KdsScreenState::loadFinished);
        QSignalSpy views(&board, &KdsScreenState::boardViewChanged);
        const qint64 from = m_time.now;
        for (int i = 0; i < events.size(); ++i) {
            m_time.advanceTo(from + 30 * i);
            board.onSocketEvent(events[i], Json::object());
        }
        m_time.advanceTo(from + 5000);
        QCOMPARE(silent.count(), reloads);
        if (reloads)
            QVERIFY(done.wait(5000));
        QCOMPARE(loads(), reloads);
        QCOMPARE(views.count(), 0); // never the spinner
    }

    // A burst that does not stop reloads 2 s after its first event.
    void aLongBurstReloadsAtTheLatestAfterTwoSeconds()
    {
        KdsScreenState &board = openBoard();
        QSignalSpy silent(&board, &KdsScreenState::silentReloadStarted);
        const qint64 from = m_time.now;
        for (qint64 at = from; at <= from + 2400; at += 200) {
            m_time.advanceTo(at);
            board.onSocketEvent(QStringLiteral("order:item"), Json::object());
            if (at < from + 2000)
                QCOMPARE(silent.count(), 0);
        }
        QCOMPARE(silent.count(), 1);
    }

    void eventsAfterCloseSendNothing()
    {
        KdsScreenState &board = openBoard();
        sandbox::clearRequests();
        board.onSocketEvent(QStringLiteral("order:item"), Json::object());
        board.close();
        board.onSocketEvent(QStringLiteral("order:updated"), Json::object());
        m_time.advanceTo(m_time.now + 5000);
        board.reload();
        board.act(QStringLiteral("li-1"), QStringLiteral("accepted"));
        // A request of the test's own after them: the log holds only it when they sent nothing.
        runTask(m_api->pos().getCurrentShift());
        QCOMPARE(apiLines(), QStringList{"GET /api/shifts/current"});
        QCOMPARE(m_socket->listenerCount(), 0);
    }

    // A real order event from the server reaches the board over the socket.
    void aDishSentElsewhereShowsUp()
    {
        KdsScreenState &board = openBoard();
        QTRY_VERIFY(m_socket->connected());
        QSignalSpy silent(&board, &KdsScreenState::silentReloadStarted);
        const QStringList ids = sendDishes(QStringLiteral("t-a5"), {QStringLiteral("m-bun-bo")});
        // The events come over the socket; the debouncer's time moves on until their reload shows it.
        QTRY_VERIFY_WITH_TIMEOUT((m_time.advanceTo(m_time.now + 400), shownIds(board) == ids), 5000);
        QVERIFY(silent.count() >= 1);
        QCOMPARE(cell(board, 0, KdsTicketListModel::TableLabelRole), QStringLiteral("Trong nhà / A5"));
    }

    // ---- Stations and the clock

    void stationsAndTheClock()
    {
        m_now = kBoardNow;
        sandbox::scriptReply("GET", QStringLiteral("/api/kds/all"),
                             Json::array({boardTicket("k1", "kitchen", "new", 9.5), boardTicket("b1", "bar", "accepted", 2, 5),
                                          boardTicket("k2", "kitchen", "ready", 30), boardTicket("s1", "salad", "served", 3)}));
        KdsScreenState &board = openBoard();
        KdsStationListModel &stations = *board.stations();
        auto count = [&](int row, int role) { return stations.data(stations.index(row), role).toInt(); };
        QCOMPARE(shownIds(board), (QStringList{"k2", "k1", "b1"}));
        QCOMPARE(count(0, KdsStationListModel::ActiveCountRole), 2);
        QCOMPARE(count(0, KdsStationListModel::LateCountRole), 0);
        QCOMPARE(cell(board, 1, KdsTicketListModel::TimerTextRole), QStringLiteral("9:30"));

        // A minute on: the kitchen's dish is late; the grid's rows stay, their timers move.
        QSignalSpy rows(board.tickets(), &QAbstractItemModel::modelReset);
        m_now = kBoardNow.addSecs(60);
        board.tick();
        QCOMPARE(rows.count(), 0);
        QCOMPARE(cell(board, 1, KdsTicketListModel::TimerTextRole), QStringLiteral("⚠ 10:30"));
        QCOMPARE(count(0, KdsStationListModel::LateCountRole), 1);
        QCOMPARE(count(1, KdsStationListModel::LateCountRole), 1);
        QCOMPARE(stations.data(stations.index(1), KdsStationListModel::LateTextRole).toString(), QStringLiteral("1 trễ"));
        QCOMPARE(count(2, KdsStationListModel::LateCountRole), 0);

        board.selectStation(QStringLiteral("bar"));
        QCOMPARE(board.station(), QStringLiteral("bar"));
        QCOMPARE(shownIds(board), QStringList{"b1"});
        QVERIFY(stations.data(stations.index(2), KdsStationListModel::SelectedRole).toBool());
        board.selectStation(QStringLiteral("nowhere"));
        QCOMPARE(board.station(), QStringLiteral("bar"));

        // Closed: the clock stops.
        board.close();
        m_now = kBoardNow.addSecs(600);
        board.tick();
        QCOMPARE(cell(board, 0, KdsTicketListModel::TimerTextRole), QStringLiteral("3:00"));
    }

    // ---- Actions

    // Each button sends its status and the board reloads silently to the server's truth, through to
    // "served", which leaves the board; a cancelled dish is dismissed.
    void actionsPostThenReloadSilently()
    {
        const QStringList ids = sendDishes(QStringLiteral("t-a2"), {QStringLiteral("m-pho-bo"), QStringLiteral("m-flan")});
        KdsScreenState &board = openBoard();
        QCOMPARE(shownIds(board), ids);
        QSignalSpy views(&board, &KdsScreenState::boardViewChanged);
        const QString pho = ids[0];
        const QStringList walk{QStringLiteral("accepted"), QStringLiteral("preparing"), QStringLiteral("ready"),
                               QStringLiteral("served")};
        for (const QString &status : walk) {
            QCOMPARE(cell(board, 0, KdsTicketListModel::ActionRole), status);
            sandbox::clearRequests();
            settle(board, [&] { board.act(pho, status); });
            QCOMPARE(apiLines(),
                     (QStringList{"POST /api/orders/items/" + pho + "/status", "GET /api/kds/all"}));
            // The move names the status the card showed.
            QCOMPARE(sandbox::bodyOf(sandbox::logged("POST", "/api/orders/items/" + pho + "/status")[0]),
                     (Json{{"status", sstr(status)}, {"expected", sstr(shownBefore(status))}}));
        }
        QCOMPARE(shownIds(board), QStringList{ids[1]});
        QCOMPARE(views.count(), 0);

        runTask(m_api->pos().cancelItem(ids[1], QStringLiteral("Khách đổi ý"), std::nullopt));
        settle(board, [&] { board.reload(); });
        QCOMPARE(cell(board, 0, KdsTicketListModel::ActionRole), QStringLiteral("dismiss"));
        QVERIFY(board.tickets()->data(board.tickets()->index(0), KdsTicketListModel::CancelledRole).toBool());
        sandbox::clearRequests();
        settle(board, [&] { board.act(ids[1], QStringLiteral("dismiss")); });
        QCOMPARE(apiLines(), (QStringList{"POST /api/orders/items/" + ids[1] + "/kds-dismiss", "GET /api/kds/all"}));
        QCOMPARE(board.boardView(), QStringLiteral("empty"));
        QVERIFY(m_toasts->texts.isEmpty());
    }

    // Two boards on one ticket: the first takes the dish to the guest; the second, not yet reloaded,
    // still shows it as it was. Its taps are refused by the server (the dish never goes backwards, on
    // no board), the cook reads why, and the second board reloads to the truth.
    void twoBoardsNeverMoveADishBackwards_data()
    {
        QTest::addColumn<QString>("firstTakesItTo");
        QTest::addColumn<QString>("secondTaps");
        QTest::addColumn<bool>("refused");
        QTest::newRow("served, tapped accepted") << QStringLiteral("served") << QStringLiteral("accepted") << true;
        QTest::newRow("ready, tapped preparing") << QStringLiteral("ready") << QStringLiteral("preparing") << true;
        QTest::newRow("served, tapped served") << QStringLiteral("served") << QStringLiteral("served") << false;
        // Both took the same step: it is done once, and nobody is told off.
        QTest::newRow("accepted, tapped accepted") << QStringLiteral("accepted") << QStringLiteral("accepted") << false;
    }
    void twoBoardsNeverMoveADishBackwards()
    {
        QFETCH(QString, firstTakesItTo);
        QFETCH(QString, secondTaps);
        QFETCH(bool, refused);
        const QStringList ids = sendDishes(QStringLiteral("t-a5"), {QStringLiteral("m-flan")});
        const QString flan = ids[0];
        KdsScreenState &first = openBoard();
        KdsScreenTiming timing{[this] { return m_now; }, m_time.clock(), m_time.timers()};
        KdsScreenState second(*m_api, *m_scope->auth(), *m_shell, *m_socket, timing);
        {
            QSignalSpy done(&second, &KdsScreenState::loadFinished);
            second.start();
            QVERIFY(done.wait(5000));
        }
        // The first board moves the dish to where the second one's card will be, the second reads it,
        // then the first goes on.
        const QStringList walk{QStringLiteral("accepted"), QStringLiteral("preparing"), QStringLiteral("ready"),
                               QStringLiteral("served")};
        for (const QString &status : walk) {
            if (status == secondTaps)
                settle(second, [&] { second.reload(); });
            settle(first, [&] { first.act(flan, status); });
            if (status == firstTakesItTo)
                break;
        }
        // Its events do not reach the second board: the debouncer's clock stands still.
        QCOMPARE(cell(second, 0, KdsTicketListModel::ActionRole), secondTaps);
        m_toasts->texts.clear();
        m_toasts->errors.clear();
        settle(second, [&] { second.act(flan, secondTaps); });
        if (refused) {
            QCOMPARE(m_toasts->errors, QList<bool>{true});
            QVERIFY2(m_toasts->texts.value(0).contains(QStringLiteral("màn hình khác")), qPrintable(m_toasts->texts.value(0)));
        } else {
            QVERIFY(m_toasts->texts.isEmpty());
        }
        const Json tickets = runTask(m_api->pos().getKdsTickets());
        for (const Json &k : tickets) {
            if (kdsText(k["id"]) == flan)
                QCOMPARE(kdsText(k["status"]), firstTakesItTo);
        }
        // The second board now shows what the first did.
        if (firstTakesItTo == u"served")
            QVERIFY(shownIds(second).isEmpty());
        else
            QCOMPARE(cell(second, 0, KdsTicketListModel::ActionRole), walk.value(walk.indexOf(firstTakesItTo) + 1));
    }

    // A refusal: a red message with the server's reason, the ticket as it was until the server says.
    void aRefusalShowsTheRedMessage()
    {
        const QStringList ids = sendDishes(QStringLiteral("t-a3"), {QStringLiteral("m-com-tam")});
        KdsScreenState &board = openBoard();
        const QString path = QStringLiteral("/api/orders/items/%1/status").arg(ids[0]);
        sandbox::scriptReply("POST", path, {{"error", "Exception: Cơm tấm sườn bì chả đã được hủy"}}, 0, 409);
        settle(board, [&] { board.act(ids[0], QStringLiteral("accepted")); });
        QCOMPARE(m_toasts->texts, QStringList{"Cơm tấm sườn bì chả đã được hủy"});
        QCOMPARE(m_toasts->errors, QList<bool>{true});
        QCOMPARE(cell(board, 0, KdsTicketListModel::ActionRole), QStringLiteral("accepted"));
        // Unknown actions are not sent.
        sandbox::clearRequests();
        board.act(ids[0], QStringLiteral("cancelled"));
        board.act(ids[0], QStringLiteral(""));
        runTask(m_api->pos().getCurrentShift());
        QCOMPARE(apiLines(), QStringList{"GET /api/shifts/current"});
    }

    // Two presses while the first is on its way send one request.
    void aDoublePressSendsOnce()
    {
        const QStringList ids = sendDishes(QStringLiteral("t-a4"), {QStringLiteral("m-cf-sua")});
        KdsScreenState &board = openBoard();
        const QString path = QStringLiteral("/api/orders/items/%1/status").arg(ids[0]);
        sandbox::delayRoute("POST", path, 300);
        sandbox::clearRequests();
        QSignalSpy finished(&board, &KdsScreenState::actionFinished);
        board.act(ids[0], QStringLiteral("accepted"));
        board.act(ids[0], QStringLiteral("accepted"));
        QVERIFY(finished.wait(5000));
        QTRY_COMPARE(cell(board, 0, KdsTicketListModel::ActionRole), QStringLiteral("preparing"));
        QCOMPARE(sandbox::logged("POST", path).size(), 1);
        QCOMPARE(finished.count(), 1);
    }

    // The reply is lost after the server moved the ticket: the board says so and reads the truth back.
    void aLostReplyReadsTheServerBack()
    {
        const QStringList ids = sendDishes(QStringLiteral("t-a6"), {QStringLiteral("m-goi-cuon")});
        KdsScreenState &board = openBoard();
        const QString path = QStringLiteral("/api/orders/items/%1/status").arg(ids[0]);
        sandbox::script({{"method", "POST"}, {"path", sstr(path)}, {"drop_reply", true}});
        settle(board, [&] { board.act(ids[0], QStringLiteral("accepted")); });
        QCOMPARE(m_toasts->errors, QList<bool>{true});
        QVERIFY(!m_toasts->texts.value(0).isEmpty());
        QCOMPARE(cell(board, 0, KdsTicketListModel::ActionRole), QStringLiteral("preparing"));
        QCOMPARE(sandbox::logged("POST", path).size(), 1);
    }
};

QTEST_MAIN(TestKdsScreenState)
#include "tst_kds_screen_state.moc"
