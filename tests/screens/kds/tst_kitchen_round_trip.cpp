// ctest-label: integration
// A dish from the till to the kitchen and back, as two devices on one server: the cashier's POS
// screen sends it, the cook's kitchen board (a second session with its own connection) shows it and
// moves it on to done, and the cashier's bill line shows it ready. Both screens hear each other only
// through the server's real-time events.
#include "bill_line_list_model.h"
#include "bill_pane_state.h"
#include "kds_screen_state.h"
#include "l10n.h"
#include "support/pos_screen_support.h"

#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

QString tripText(const Json &v) { return v.is_string() ? qstr(v.get<std::string>()) : qstr(v.dump()); }

} // namespace

class TestKitchenRoundTrip : public QObject, protected PosScreenSession
{
    Q_OBJECT

    // The kitchen's device: its own preferences, server client, session, shell and connection.
    std::unique_ptr<LocalStore> m_cookStore;
    std::unique_ptr<ApiService> m_cookApi;
    std::unique_ptr<RootScope> m_cookScope;
    std::unique_ptr<AppShell> m_cookShell;
    std::unique_ptr<SocketService> m_cookSocket;
    std::unique_ptr<KdsScreenState> m_board;

    void closeKitchen()
    {
        m_board.reset();
        m_cookSocket.reset();
        m_cookShell.reset();
        m_cookScope.reset();
        m_cookApi.reset();
    }

    QString billStatus(int row)
    {
        BillLineListModel &lines = *m_screen->bill()->lines();
        return lines.data(lines.index(row), BillLineListModel::StatusLabelRole).toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        useSandboxHome();
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
    }

    void cleanupTestCase()
    {
        closeKitchen();
        closePosScreen();
    }

    void aDishGoesToTheKitchenAndComesBackDone()
    {
        // The till: the cashier at table A2.
        openPosScreen();
        m_screen->start();
        PosProvider &till = pos();
        runTask(till.loadFloor());
        for (const TableModel &t : till.tables()) {
            if (t.id == u"t-a2")
                runTask(till.selectTable(t));
        }
        QVERIFY(till.selectedTable());
        if (till.menuItems().isEmpty())
            runTask(till.loadMenu());

        // The kitchen: the cook signs in on a second device and opens the board.
        m_cookStore = std::make_unique<LocalStore>(m_dir.filePath(QStringLiteral("kitchen/preferences.json")));
        m_cookApi = std::make_unique<ApiService>(sandbox::baseUrl(), std::nullopt, std::nullopt);
        m_cookScope = std::make_unique<RootScope>(m_cookApi.get(), m_cookStore.get());
        runTask(m_cookScope->auth()->loaded());
        runTask(m_cookScope->auth()->login(QStringLiteral("bep.tuan"), QStringLiteral("3690"), QStringLiteral("sala")));
        m_cookShell = std::make_unique<AppShell>();
        m_cookSocket = std::make_unique<SocketService>();
        m_board = std::make_unique<KdsScreenState>(*m_cookApi, *m_cookScope->auth(), *m_cookShell, *m_cookSocket);
        QSignalSpy firstLoad(m_board.get(), &KdsScreenState::loadFinished);
        m_board->start();
        QVERIFY(firstLoad.wait(5000));
        QCOMPARE(m_board->boardView(), QStringLiteral("empty"));
        QTRY_VERIFY(m_cookSocket->connected());

        // The cashier adds a noodle soup and sends it to the kitchen.
        MenuItem pho;
        for (const MenuItem &item : till.menuItems()) {
            if (item.id == u"m-pho-bo")
                pho = item;
        }
        QVERIFY(!pho.id.isEmpty());
        till.addToCart(pho);
        runTask(m_screen->billActions()->sendKitchen());
        QCOMPARE(toasts(), QStringList{"Đã gửi món vào bếp/bar."});
        QCOMPARE(billStatus(0), QStringLiteral("Chờ bếp"));
        const QString lineId = till.cartLine(0)->id;

        // It shows on the kitchen's board by itself, at its table.
        QTRY_COMPARE_WITH_TIMEOUT(m_board->tickets()->count(), 1, 5000);
        KdsTicketListModel &tickets = *m_board->tickets();
        auto cell = [&](int role) { return tickets.data(tickets.index(0), role).toString(); };
        QCOMPARE(cell(KdsTicketListModel::TicketIdRole), lineId);
        QCOMPARE(cell(KdsTicketListModel::NameRole), QStringLiteral("Phở bò tái"));
        QCOMPARE(cell(KdsTicketListModel::TableLabelRole), QStringLiteral("Trong nhà / A2"));
        QCOMPARE(cell(KdsTicketListModel::OrderLabelRole),
                 QStringLiteral("#") + till.activeOrderId()->right(5).toUpper());

        // The cook accepts it, starts it and marks it done, as the buttons offer.
        for (const QString &next : {QStringLiteral("accepted"), QStringLiteral("preparing"), QStringLiteral("ready")}) {
            QTRY_COMPARE(cell(KdsTicketListModel::ActionRole), next);
            QSignalSpy finished(m_board.get(), &KdsScreenState::actionFinished);
            m_board->act(lineId, next);
            QVERIFY(finished.wait(5000));
        }
        QTRY_COMPARE(cell(KdsTicketListModel::ActionRole), QStringLiteral("served"));
        QCOMPARE(m_board->stations()->countsOf(QStringLiteral("kitchen")).active, 0);

        // The till hears it and its bill line shows the dish ready.
        QTRY_COMPARE_WITH_TIMEOUT(billStatus(0), QStringLiteral("Sẵn sàng"), 5000);
        const Json order = runTask(m_api->pos().getOrder(*till.activeOrderId()));
        QCOMPARE(tripText(order["items"][0]["status"]), QStringLiteral("ready"));
    }
};

QTEST_MAIN(TestKitchenRoundTrip)
#include "tst_kitchen_round_trip.moc"
