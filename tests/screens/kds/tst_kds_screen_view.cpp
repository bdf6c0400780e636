// ctest-label: integration
// The kitchen board on screen against the sandbox: the launcher's tile opens it; the cards show the
// dishes another till sent, timers in the monospaced font; a card's button moves its dish on; the
// station bar filters; a refused first load shows the error and its retry brings the grid.
#include "kds_screen_state.h"
#include "l10n.h"
#include "launcher_screen_state.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"
#include "theme/tillora_theme.h"
#include "ui/app_navigator.h"
#include "ui/app_shell.h"

#include <QQuickItem>
#include <QtTest/QTest>

namespace {

// A null item reads as empty text, so comparing a card that is not there fails with a readable
// mismatch instead of a crash.
QString boardViewText(QQuickItem *item) { return item ? item->property("text").toString() : QString(); }

// False for a missing item as well as for a hidden one, so !boardShown() holds both when a card's
// item is gone and when it is kept but invisible. isVisible() takes the item's parents into
// account too.
bool boardShown(QQuickItem *item) { return item && item->isVisible(); }

} // namespace

class TestKdsScreenView : public QObject
{
    Q_OBJECT

    // The cook of Sala signed in, on a window of this size.
    std::unique_ptr<ViewHarness> cookView(QSize size = QSize(1366, 768))
    {
        // The session is reached through the harness, so the harness comes first. The session's
        // own load runs to its end before the login starts, so the two do not overlap.
        auto view = std::make_unique<ViewHarness>(sandbox::baseUrl(), size);
        AuthProvider *session = view->scope().auth();
        runTask(session->loaded());
        runTask(session->login(QStringLiteral("bep.tuan"), QStringLiteral("3690"), QStringLiteral("sala")));
        return view;
    }
    // Another till sends these dishes to the kitchen from the table.
    static void sentFrom(const char *tableCode, const QStringList &menuItemIds)
    {
        // Each id becomes one item of quantity 1 without note or mods, in the order of the list.
        // cardsMoveOnAndStationsFilter relies on that order: the soup is sent first and read back
        // as card 0.
        Json items = Json::array();
        for (const QString &id : menuItemIds)
            items.push_back({{"menu_item_id", sstr(id)}, {"qty", 1}, {"note", ""}, {"mods", Json::array()}});
        const auto reply = sandbox::request("POST", QStringLiteral("/__sandbox/tables/other-device"),
                                            {{"table_code", tableCode}, {"items", items}, {"send", true}});
        QCOMPARE(reply.status, 200);
    }

private Q_SLOTS:
    void init()
    {
        // Runs before each data row too. The three rows of aLateTicketKeepsItsTableCode all send a
        // soup to A1, so without the reset the later rows would start with the earlier rows'
        // dishes on the board.
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
    }

    void theLauncherOpensTheBoard()
    {
        auto view = cookView();
        QVERIFY2(view->load(QStringLiteral("launcher")), qPrintable(view->lastError()));
        QTRY_VERIFY(boardShown(view->find(QStringLiteral("tile_kds"))));
        QVERIFY(view->click(QStringLiteral("tile_kds")));
        QTRY_VERIFY(boardShown(view->find(QStringLiteral("kdsScreen"))));
        // No dish was sent after the reset, so the board must settle on its empty state, with the
        // title used when no station is chosen.
        QTRY_VERIFY(boardShown(view->find(QStringLiteral("kdsEmpty"))));
        QCOMPARE(boardViewText(view->find(QStringLiteral("kdsEmptyTitle"))), QStringLiteral("Không có món nào đang chờ"));
        QCOMPARE(view->shell().navigator().currentKey(), QStringLiteral("kds"));
        // The list must be empty, so a warning gathered by the harness fails the test even when
        // the screen looked right.
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    void cardsMoveOnAndStationsFilter()
    {
        sentFrom("A1", {QStringLiteral("m-pho-bo"), QStringLiteral("m-cf-sua")});
        auto view = cookView();
        QVERIFY2(view->load(QStringLiteral("kds")), qPrintable(view->lastError()));
        // Waits for the second card, so both dishes are on the board before card 0 is read.
        QTRY_VERIFY(boardShown(view->find(QStringLiteral("ticket_1"))));
        QCOMPARE(boardViewText(view->find(QStringLiteral("ticketName_0"))), QStringLiteral("Phở bò tái"));
        QCOMPARE(boardViewText(view->find(QStringLiteral("ticketTable_0"))), QStringLiteral("Trong nhà / A1"));
        QQuickItem *timer = view->find(QStringLiteral("ticketTimer_0"));
        // The prefix accepts 0:00 to 0:09, which leaves the sign-in and the load just under ten
        // seconds after the dish was sent.
        QVERIFY(boardViewText(timer).startsWith(QStringLiteral("0:0")));
        QCOMPARE(timer->property("font").value<QFont>().family(), QStringLiteral("JetBrains Mono"));
        QCOMPARE(view->find(QStringLiteral("ticketOrder_0"))->property("font").value<QFont>().family(),
                 QStringLiteral("JetBrains Mono"));

        QCOMPARE(boardViewText(view->find(QStringLiteral("ticketAction_0"))), QStringLiteral("Nhận món"));
        QVERIFY(view->click(QStringLiteral("ticketAction_0")));
        // The button is looked up again on each poll, so the check also holds if the card is
        // rebuilt after the click. Its label names the next step, which shows that the dish moved
        // on.
        QTRY_COMPARE(boardViewText(view->find(QStringLiteral("ticketAction_0"))), QStringLiteral("Bắt đầu làm"));

        QVERIFY(view->click(QStringLiteral("station_bar")));
        // Cards are numbered within the filtered list: the coffee was card 1 and becomes card 0
        // once the bar is chosen, and no card 1 is left.
        QTRY_COMPARE(boardViewText(view->find(QStringLiteral("ticketName_0"))), QStringLiteral("Cà phê sữa đá"));
        QVERIFY(!boardShown(view->find(QStringLiteral("ticket_1"))));
        QVERIFY(view->click(QStringLiteral("station_salad")));
        QTRY_VERIFY(boardShown(view->find(QStringLiteral("kdsEmpty"))));
        // Neither dish belongs to this station. The title ends in "ở station này", unlike the one
        // for a board with no dishes at all.
        QCOMPARE(boardViewText(view->find(QStringLiteral("kdsEmptyTitle"))),
                 QStringLiteral("Không có món nào đang chờ ở station này"));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // A late ticket's header: the timer with its warning takes room, the zone gives way and the table's
    // code shows whole, at the widths a kitchen screen has.
    void aLateTicketKeepsItsTableCode_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366") << QSize(1366, 768);
        QTest::newRow("1024") << QSize(1024, 768);
        QTest::newRow("narrow") << QSize(700, 900);
    }
    void aLateTicketKeepsItsTableCode()
    {
        QFETCH(QSize, size);
        sentFrom("A1", {QStringLiteral("m-pho-bo")});
        // The dish is made 125 minutes old before the board opens, so the first load already
        // brings a late ticket.
        QCOMPARE(sandbox::request("POST", QStringLiteral("/__sandbox/kitchen/age"),
                                  {{"branch", "sala"}, {"table_code", "A1"}, {"minutes", 125}})
                     .status,
                 200);
        auto view = cookView(size);
        QVERIFY2(view->load(QStringLiteral("kds")), qPrintable(view->lastError()));
        QTRY_VERIFY(boardShown(view->find(QStringLiteral("ticket_0"))));
        QQuickItem *timer = view->find(QStringLiteral("ticketTimer_0"));
        // 125 minutes begin with "12" after the warning sign. The prefix leaves out the rest, so
        // the time that passes during the test does not matter.
        QTRY_VERIFY(boardViewText(timer).startsWith(QStringLiteral("⚠ 12")));
        QQuickItem *code = view->find(QStringLiteral("ticketTableCode_0"));
        QVERIFY(boardShown(code));
        QCOMPARE(boardViewText(code), QStringLiteral("A1"));
        // implicitWidth is the room the whole text wants, so a smaller width would mean a cut
        // code. Half a pixel is allowed for rounding, and a failure prints both widths.
        QVERIFY2(code->width() >= code->property("implicitWidth").toReal() - 0.5,
                 qPrintable(QStringLiteral("%1 of %2").arg(code->width()).arg(code->property("implicitWidth").toReal())));
        // Inside the header, not under the timer.
        const QRectF codeBox = code->mapRectToScene(QRectF(0, 0, code->width(), code->height()));
        // Both boxes are mapped to the scene because an item's own x counts from its parent, and
        // two such values can be compared only under the same parent.
        const QRectF timerBox = timer->mapRectToScene(QRectF(0, 0, timer->width(), timer->height()));
        QVERIFY(codeBox.right() <= timerBox.left());
        QCOMPARE(timer->property("color").value<QColor>(), QColor::fromRgb(ThemeConst::error));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    void aRefusedFirstLoadAndItsRetry()
    {
        sentFrom("A2", {QStringLiteral("m-bun-bo")});
        // Scripted before the screen loads, so the first request meets the 503. The retry then
        // gets the sandbox's normal answer, and the dish sent above turns that into a visible card
        // instead of an empty board.
        sandbox::scriptReply("GET", QStringLiteral("/api/kds/all"), {{"error", "Máy chủ đang bảo trì"}}, 0, 503);
        auto view = cookView(QSize(800, 900));
        QVERIFY2(view->load(QStringLiteral("kds")), qPrintable(view->lastError()));
        QTRY_VERIFY(boardShown(view->find(QStringLiteral("kdsError"))));
        // The server's own reason is put in brackets after the screen's sentence.
        QCOMPARE(boardViewText(view->find(QStringLiteral("inlineMessageText"))),
                 QStringLiteral("Không tải được phiếu bếp (Máy chủ đang bảo trì)"));
        QVERIFY(view->click(QStringLiteral("inlineMessageRetry")));
        QTRY_VERIFY(boardShown(view->find(QStringLiteral("ticket_0"))));
        QVERIFY(!boardShown(view->find(QStringLiteral("kdsError"))));
        QCOMPARE(view->takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestKdsScreenView)
#include "tst_kds_screen_view.moc"
