// ctest-label: unit
// ctest-env: TILLORA_DEFAULT_SERVER=http://127.0.0.1:9
// The POS screen's rules without a server: what a table card and a bill line show, the 3 s hold, the
// typed price, the layout switch, the opener of guests' orders, and the event → reload matrix on a
// fake clock (the loads themselves go to an address that refuses at once).
#include "bill_pane_state.h"
#include "l10n.h"
#include "pos_screen_state.h"
#include "pos_table_rules.h"
#include "providers/auth_provider.h"
#include "providers/pos_provider.h"
#include "providers/root_scope.h"
#include "services/session_services.h"
#include "services/api_service.h"
#include "services/local_store.h"
#include "services/socket_service.h"
#include "table_hold.h"
#include "support/quick_retries.h"
#include "support/colour_contrast.h"
#include "support/fake_debouncer_time.h"
#include "support/run_task.h"
#include "theme/tillora_theme.h"
#include "ui/app_shell.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <cmath>
#include <map>

namespace {


// Records what the screen does with the application-wide opener.
class RecordingOpeners : public PendingConfirmOpeners
{
public:
    // Handles count up from 1, and a new opener replaces the current one without asking its owner.
    quint64 setPendingConfirmOpener(Opener opener) override
    {
        current = std::move(opener);
        return ++handle;
    }
    void releasePendingConfirmOpener(quint64 h) override
    {
        // Every release is counted, also one with an old handle, so a test can tell a late release
        // from a missing or a double one.
        ++releases;
        // Only the newest handle clears the slot. With handles 1 and 2 given out, releasing 1
        // leaves the opener of 2 in place.
        if (h == handle)
            current = nullptr;
    }
    Opener current;
    quint64 handle = 0;
    int releases = 0;
};

// A table with fixed id and code; the defaults mean no order, 0 of 0 items, no call and no
// pre-bill. The arguments go by position, so a row that needs a call text must also pass the order
// and both counts, where {} stands for no order.
TableModel table(const QString &status, std::optional<QString> order = std::nullopt, qint64 done = 0,
                 qint64 count = 0, const QString &call = {}, bool prebill = false)
{
    TableModel t;
    t.id = QStringLiteral("t1");
    t.code = QStringLiteral("A1");
    t.status = status;
    t.orderId = order;
    t.itemsDone = done;
    t.itemsCount = count;
    t.call = call;
    t.prebillPrinted = prebill;
    return t;
}

constexpr auto contrast = colourContrast;

// Sum of the red, green and blue differences, from 0 for equal colours to 765 for black against
// white; alpha is left out. Differences of 10, 20 and 30 give 60.
int colourDistance(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// fromRgb drops the alpha of the value and gives an opaque colour, so the expected colours compare
// equal only to opaque ones.
QColor rgb(QRgb v) { return QColor::fromRgb(v); }

} // namespace

// The tests fall into two kinds. The pure rules take a hand-made TableModel, a text or a width and
// compare the result; the screen tests build a PosScreenState on a session shared by the whole
// run. Time is moved by hand: m_time drives the debounced reloads, and local counters drive the
// hold. Screens are local to their test, while the providers, the shell and the socket live on, so
// a test that changes the shared order state has to put it back.
class TestPosRules : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    std::unique_ptr<LocalStore> m_store;
    std::unique_ptr<ApiService> m_api;
    // Holds plain pointers to the API and the store, so both must be made before it and outlive
    // it.
    std::unique_ptr<RootScope> m_scope;
    std::unique_ptr<AppShell> m_shell;
    std::unique_ptr<SocketService> m_socket;
    // Handed to the screens by reference. A screen calls it again when destroyed, so it has to
    // outlive each of them.
    RecordingOpeners m_openers;
    FakeDebouncerTime m_time;
    // Nothing listens at the client's address.
    QuickRetries m_quickRetries;

    // The session and the order state on an address that refuses at once (the session's start takes
    // the default server, which the ctest-env line above makes that address: never a name to look up);
    // made once, by the first test of the screen (the pure rules need none). Whole before the wait, so
    // a failed wait fails one test and the next ones still find a shell.
    void makeSession()
    {
        // The scope stands for the whole set: once it exists, the other parts are not made again.
        if (m_scope)
            return;
        m_store = std::make_unique<LocalStore>(m_home.filePath(QStringLiteral("preferences.json")));
        m_api = std::make_unique<ApiService>(QStringLiteral("http://127.0.0.1:9"), std::nullopt, std::nullopt);
        m_scope = std::make_unique<RootScope>(m_api.get(), m_store.get());
        m_shell = std::make_unique<AppShell>();
        m_socket = std::make_unique<SocketService>();
        QTRY_VERIFY(!m_scope->auth()->loading());
    }

    std::unique_ptr<PosScreenState> makeScreen()
    {
        makeSession();
        PosScreenTiming timing;
        // Clock and timers come from the same fake, so a timer set by the screen falls due exactly
        // when a test moves that clock to its time.
        timing.clock = m_time.clock();
        timing.timers = m_time.timers();
        return std::make_unique<PosScreenState>(*m_scope->pos(), *m_scope->auth(), *m_api, *m_shell, *m_socket,
                                                m_openers, timing);
    }

private Q_SLOTS:
    void init()
    {
        // Handles start at 1 again and the clock at 0, which the tests count on: event times are
        // written as absolute milliseconds. No screen of an earlier test is alive here to notice
        // the exchange.
        m_openers = RecordingOpeners();
        m_time = FakeDebouncerTime();
    }
    // Runs after each test and each data row, also after a failed one, so the English of
    // labelsFollowTheLanguage can't reach the Vietnamese texts expected elsewhere.
    void cleanup() { L10n::setLocale(QStringLiteral("vi")); }
    void cleanupTestCase()
    {
        // The reverse of the order in makeSession, so nothing outlives what it was built on.
        m_socket.reset();
        m_shell.reset();
        m_scope.reset();
        m_api.reset();
        m_store.reset();
    }

    // ---- Table cards

    // Each card's state: its label, corner icon and family of fill (free, in use, paying, calling), and
    // every text on it at 4.5:1 or better against its fill.
    void cardLabelAndColour_data()
    {
        QTest::addColumn<TableModel>("t");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("icon");
        QTest::newRow("free") << table(QStringLiteral("free")) << "Trống" << "free" << "";
        QTest::newRow("empty status, upper case") << table(QStringLiteral("EMPTY")) << "Trống" << "free" << "";
        // The order decides here, not the status: a free table with an order counts as in use and
        // shows its progress, 0 of 2.
        QTest::newRow("an order on a free table is in use")
            << table(QStringLiteral("free"), QStringLiteral("o1"), 0, 2) << "Chưa đủ món 0/2" << "inUse" << "";
        QTest::newRow("3 of 5") << table(QStringLiteral("occupied"), QStringLiteral("o1"), 3, 5) << "Chưa đủ món 3/5"
                                << "inUse" << "";
        QTest::newRow("5 of 5") << table(QStringLiteral("occupied"), QStringLiteral("o1"), 5, 5) << "Đã đủ món"
                                << "inUse" << "";
        // 0 of 0 would also pass for complete if only done and count were compared; it must read
        // as having no items yet.
        QTest::newRow("no items yet") << table(QStringLiteral("occupied"), QStringLiteral("o1")) << "Chưa có món"
                                      << "inUse" << "";
        // The pre-bill hides the progress: without it, 1 of 5 would read "Chưa đủ món 1/5".
        QTest::newRow("pre-bill printed") << table(QStringLiteral("occupied"), QStringLiteral("o1"), 1, 5, {}, true)
                                          << "Đã in tạm tính" << "inUse" << "";
        // Paying comes before the pre-bill, so the same flag that changed the label in the row
        // above has no effect here.
        QTest::newRow("paying with a pre-bill waits for the cashier")
            << table(QStringLiteral("paying"), QStringLiteral("o1"), 5, 5, {}, true) << "Chờ thu ngân" << "paying"
            << "payment";
        QTest::newRow("checking out without an order")
            << table(QStringLiteral("checking_out")) << "Chờ thu ngân" << "paying" << "payment";
        // A call text alone is enough to turn a free table into a calling one.
        QTest::newRow("a free table with a call")
            << table(QStringLiteral("free"), {}, 0, 0, QStringLiteral("Thêm đá")) << "Đang gọi" << "calling" << "bell";
        // The other way to call: the status says so and the call text is empty.
        QTest::newRow("calling while paying")
            << table(QStringLiteral("calling"), QStringLiteral("o1")) << "Đang gọi" << "calling" << "bell";
    }
    void cardLabelAndColour()
    {
        QFETCH(TableModel, t);
        QFETCH(QString, label);
        QFETCH(QString, family);
        QFETCH(QString, icon);
        // The plainest table of each family gives its fill, so the rows check that a card belongs
        // to a family without naming a colour. A family name missing from this map makes at()
        // throw.
        const std::map<QString, PosTables::CardLook> families{
            {QStringLiteral("free"), PosTables::cardLook(table(QStringLiteral("free")), false)},
            {QStringLiteral("inUse"), PosTables::cardLook(table(QStringLiteral("occupied"), QStringLiteral("o")), false)},
            {QStringLiteral("paying"), PosTables::cardLook(table(QStringLiteral("paying")), false)},
            {QStringLiteral("calling"), PosTables::cardLook(table(QStringLiteral("calling")), false)}};
        const PosTables::CardLook look = PosTables::cardLook(t, false);
        QCOMPARE(look.label, label);
        QCOMPARE(look.cornerIcon, icon);
        QCOMPARE(look.fill, families.at(family).fill);
        // The contrast figures below hold only for an opaque fill, as a see-through one would mix
        // with whatever lies behind it.
        QCOMPARE(look.fill.alpha(), 255);
        QVERIFY2(contrast(look.labelColor, look.fill) >= 4.5, qPrintable(look.labelColor.name()));
        QVERIFY2(contrast(look.codeColor, look.fill) >= 4.5, qPrintable(look.codeColor.name()));
        // An icon may have less contrast than text, 3:1 instead of 4.5:1. Cards without an icon
        // are left out, since their corner colour is never seen.
        if (!icon.isEmpty())
            QVERIFY(contrast(look.cornerColor, look.fill) >= 3.0);
        // Selected: the teal border, wider, whatever the state; the fill stays the state's.
        const PosTables::CardLook selected = PosTables::cardLook(t, true);
        QCOMPARE(selected.border, rgb(ThemeConst::stateTeal));
        QVERIFY(selected.borderWidth > look.borderWidth);
        QCOMPARE(selected.fill, look.fill);
        QCOMPARE(selected.label, label);
    }

    // The four states are told apart by their fills, and the header's pills carry the cards' colours.
    void statesDifferAndTheLegendMatches()
    {
        const PosTables::CardLook free = PosTables::cardLook(table(QStringLiteral("free")), false);
        const PosTables::CardLook inUse = PosTables::cardLook(table(QStringLiteral("occupied"), QStringLiteral("o")), false);
        const PosTables::CardLook paying = PosTables::cardLook(table(QStringLiteral("paying")), false);
        const PosTables::CardLook calling = PosTables::cardLook(table(QStringLiteral("calling")), false);
        const QList<QColor> fills{free.fill, inUse.fill, paying.fill, calling.fill};
        // Compares each pair once: four fills make six pairs, and each must differ by more than 40
        // summed over the three channels.
        for (qsizetype i = 0; i < fills.size(); ++i)
            for (qsizetype j = i + 1; j < fills.size(); ++j)
                QVERIFY2(colourDistance(fills[i], fills[j]) > 40, qPrintable(fills[i].name() + u' ' + fills[j].name()));
        // The calling card stands out most from a free one.
        QVERIFY(contrast(calling.fill, free.fill) > contrast(inUse.fill, free.fill));
        QVERIFY(contrast(calling.fill, free.fill) > contrast(paying.fill, free.fill));

        // The legend is checked for the three busy states. Its text must have the colour of the
        // card's label, so changing a card's look without the legend fails here.
        const std::pair<PosTables::LegendState, PosTables::CardLook> legends[]{
            {PosTables::LegendState::InUse, inUse},
            {PosTables::LegendState::Paying, paying},
            {PosTables::LegendState::Calling, calling}};
        for (const auto &[state, card] : legends) {
            const PosTables::Legend l = PosTables::legend(state);
            QCOMPARE(l.fill, card.fill);
            QCOMPARE(l.text, card.labelColor);
            QVERIFY(contrast(l.text, l.fill) >= 4.5);
        }
    }

    void freeCallingTableCountsTwice()
    {
        // Three tables: the first is free and calling, the second in use, the third in use and
        // paying. In use is therefore 2 and free 3 - 2 = 1, while the calling table adds 1 to
        // calling without leaving the free ones. The counts overlap and don't add up to the total.
        const QList<TableModel> tables{table(QStringLiteral("free"), {}, 0, 0, QStringLiteral("Gọi món")),
                                       table(QStringLiteral("occupied"), QStringLiteral("o2")),
                                       table(QStringLiteral("paying"), QStringLiteral("o3"))};
        const PosTables::FloorCounts c = PosTables::countTables(tables);
        QCOMPARE(c.total, 3);
        QCOMPARE(c.inUse, 2);
        QCOMPARE(c.free(), 1);
        QCOMPARE(c.paying, 1);
        QCOMPARE(c.calling, 1);
    }

    void billHeaderState_data()
    {
        QTest::addColumn<TableModel>("t");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("colour");
        // The call text beats the paying status.
        QTest::newRow("calling wins") << table(QStringLiteral("paying"), {}, 0, 0, QStringLiteral("x")) << "Đang gọi"
                                      << rgb(ThemeConst::stateRed);
        // An empty status without an order reads as free.
        QTest::newRow("free") << table(QStringLiteral("")) << "Trống" << rgb(ThemeConst::stateSlate);
        // The status is matched whatever its case. The header's label is shorter than the card's
        // "Chờ thu ngân".
        QTest::newRow("paying") << table(QStringLiteral("Paying"), QStringLiteral("o")) << "Chờ thu"
                                << rgb(ThemeConst::statePurple);
        QTest::newRow("in use") << table(QStringLiteral("free"), QStringLiteral("o")) << "Đang dùng"
                                << rgb(ThemeConst::stateAmber);
    }
    void billHeaderState()
    {
        QFETCH(TableModel, t);
        QFETCH(QString, label);
        QFETCH(QColor, colour);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(PosTables::billHeaderState(t), (PosTables::Tag{label, colour}));
    }

    void lineStatusChip_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("colour");
        // Three statuses share amber, so there the label alone tells them apart.
        QTest::newRow("pending_confirm") << "pending_confirm" << "Chờ xác nhận" << rgb(ThemeConst::stateAmber);
        QTest::newRow("new") << "new" << "Chờ bếp" << rgb(ThemeConst::stateBlue);
        QTest::newRow("accepted") << "accepted" << "Đã nhận" << rgb(ThemeConst::stateAmber);
        QTest::newRow("preparing") << "preparing" << "Đang làm" << rgb(ThemeConst::stateAmber);
        QTest::newRow("ready") << "ready" << "Sẵn sàng" << rgb(ThemeConst::stateMint);
        QTest::newRow("served") << "served" << "Đã phục vụ" << rgb(ThemeConst::stateSlate);
        // A line not yet sent has an empty status. It gets the same chip as a status the rules
        // don't know, so a new server status shows as "Mới" rather than as nothing.
        QTest::newRow("unsaved") << "" << "Mới" << rgb(ThemeConst::stateTeal);
        QTest::newRow("unknown") << "on_hold" << "Mới" << rgb(ThemeConst::stateTeal);
    }
    void lineStatusChip()
    {
        QFETCH(QString, status);
        QFETCH(QString, label);
        QFETCH(QColor, colour);
        QCOMPARE(PosTables::lineStatus(status), (PosTables::Tag{label, colour}));
    }

    void labelsFollowTheLanguage()
    {
        // The labels are looked up at each call, so the switch works at once, with nothing to
        // rebuild. The made-up status "x" with an order is treated as in use.
        L10n::setLocale(QStringLiteral("en"));
        QCOMPARE(PosTables::cardLook(table(QStringLiteral("x"), QStringLiteral("o"), 3, 5), false).label,
                 QStringLiteral("Not all served 3/5"));
        QCOMPARE(PosTables::lineStatus(QStringLiteral("ready")).label, QStringLiteral("Ready"));
    }

    // ---- The 3 s hold

    void holdFiresAtThreeSeconds()
    {
        // Starts at 1000 rather than 0, so progress has to be counted from the press and not from
        // the clock's zero.
        qint64 now = 1000;
        TableHold hold([&now] { return now; });
        QSignalSpy done(&hold, &TableHold::completed);
        hold.press(QStringLiteral("t1"));
        now += 1500;
        hold.tick();
        QCOMPARE(hold.progress(), 0.5);
        // 1500 + 1499 = 2999 ms, one short of the full hold, so nothing may fire yet; the next
        // millisecond completes it.
        now += 1499;
        hold.tick();
        QVERIFY(done.isEmpty());
        now += 1;
        hold.tick();
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.first().first().toString(), QStringLiteral("t1"));
        QCOMPARE(hold.progress(), 0.0);
        QVERIFY(!hold.running());
        // The lifted finger after completion changes nothing.
        hold.release();
        QVERIFY(!hold.running());
    }

    void releaseAtTwoSecondsPlaysBack()
    {
        qint64 now = 0;
        TableHold hold([&now] { return now; });
        QSignalSpy done(&hold, &TableHold::completed);
        hold.press(QStringLiteral("t1"));
        now = 2000;
        hold.tick();
        hold.release();
        // Lifting the finger keeps the progress reached, 2000 / 3000, and only turns its
        // direction.
        QCOMPARE(hold.progress(), 2.0 / 3);
        now = 3000;
        hold.tick();
        // Playing back runs at the speed of filling: 1000 ms take away a third, so the card is
        // empty 2000 ms after the release.
        QCOMPARE(hold.progress(), 1.0 / 3);
        QVERIFY(hold.running());
        now = 4000;
        hold.tick();
        // Must be exactly 0, since the tolerance of QCOMPARE for doubles is relative and gives no
        // room at zero.
        QCOMPARE(hold.progress(), 0.0);
        QVERIFY(!hold.running());
        // A late tick, longer after the press than a full hold, must not bring the finished
        // playback to completion.
        now = 9000;
        hold.tick();
        QVERIFY(done.isEmpty());
    }

    void pressingAgainWhilePlayingBackGoesOn()
    {
        qint64 now = 0;
        TableHold hold([&now] { return now; });
        QSignalSpy done(&hold, &TableHold::completed);
        hold.press(QStringLiteral("t1"));
        now = 1500;
        hold.release(); // 0.5
        // No tick comes between the release and this press, so the progress is worked out from the
        // clock: 0.5 less 750 / 3000 is 0.25. The missing 0.75 takes 2250 ms and ends at 4500.
        now = 2250;     // played back to 0.25
        hold.press(QStringLiteral("t1"));
        now = 4500;     // 0.25 + 0.75
        hold.tick();
        QCOMPARE(done.count(), 1);
        // Another card starts from 0.
        hold.press(QStringLiteral("t1"));
        // The first card has been held for 1000 ms, a third of the way. Pressing another card must
        // not inherit that.
        now = 5500;
        hold.press(QStringLiteral("t2"));
        QCOMPARE(hold.progress(), 0.0);
        QCOMPARE(hold.tableId(), QStringLiteral("t2"));
    }

    // A card held for the whole 3 seconds asks the screen to clear its table.
    void aHeldCardAsksToClearItsTable()
    {
        qint64 now = 0;
        makeSession();
        PosScreenTiming timing;
        timing.clock = m_time.clock();
        timing.timers = m_time.timers();
        // The hold gets a clock of its own, apart from the one for the reloads, so moving it sets
        // off no reload timer.
        timing.holdClock = [&now] { return now; };
        PosScreenState screen(*m_scope->pos(), *m_scope->auth(), *m_api, *m_shell, *m_socket, m_openers, timing);
        QSignalSpy reset(&screen, &PosScreenState::resetTableRequested);
        screen.floor()->pressTable(QStringLiteral("t-a1"));
        // Released at two thirds, the hold is back at 0 by 4000. The tick at 9000 must therefore
        // ask for nothing, and the next press starts from empty and needs its own 3000 ms, up to
        // 12000.
        now = 2000;
        screen.floor()->releaseTable();
        now = 9000;
        screen.floor()->hold()->tick();
        QVERIFY(reset.isEmpty());
        screen.floor()->pressTable(QStringLiteral("t-a1"));
        now = 12000;
        screen.floor()->hold()->tick();
        QCOMPARE(reset.count(), 1);
        QCOMPARE(reset.first().first().toString(), QStringLiteral("t-a1"));
    }

    // ---- The bill pane's texts (the order state filled without a server)

    void billPaneTexts()
    {
        auto screen = makeScreen();
        PosProvider &pos = *m_scope->pos();
        BillPaneState &bill = *screen->bill();
        // Calling by its status with an empty call text, so the pane falls back to its general
        // sentence.
        TableModel calling = table(QStringLiteral("calling"));
        runTask(pos.selectTable(calling));
        QVERIFY(bill.calling());
        QCOMPARE(bill.callText(), QStringLiteral("Bàn đang gọi nhân viên"));
        QCOMPARE(bill.stateLabel(), QStringLiteral("Đang gọi"));

        // A saved retail line whose promotion is no longer running; lines without VAT or discount.
        pos._applyOrderDetails(Json::parse(R"({"id":"o1","bill_no":"B7","discount":0,"items":[
            {"id":"L1","sku_id":"sku-coca","name":"Coca-Cola","qty":2,"unit_price":15000,"vat_rate":0,"status":"new"},
            {"id":"L2","menu_item_id":"m-x","name":"Món lạ","qty":1,"unit_price":20000,"vat_rate":0,"status":"on_hold"}]})"));
        // No voucher with this id is loaded, so the chip can't show a name and falls back to
        // "CTKM", while HasVoucherRole stays false.
        pos.setLineVoucher(pos.cartLine(0), QStringLiteral("v-gone"));
        BillLineListModel *lines = bill.lines();
        QCOMPARE(lines->count(), 2);
        QVERIFY(lines->data(lines->index(0), BillLineListModel::VoucherChipRole).toBool());
        QCOMPARE(lines->data(lines->index(0), BillLineListModel::VoucherTextRole).toString(), QStringLiteral("CTKM"));
        QVERIFY(!lines->data(lines->index(0), BillLineListModel::HasVoucherRole).toBool());
        QVERIFY(!lines->data(lines->index(1), BillLineListModel::VoucherChipRole).toBool()); // not a retail item
        QCOMPARE(lines->data(lines->index(1), BillLineListModel::StatusLabelRole).toString(), QStringLiteral("Mới"));
        QCOMPARE(bill.billNoText(), QStringLiteral("#B7"));
        QVERIFY(!bill.discountVisible());
        QVERIFY(!bill.vatVisible());
        // 2 × 15.000 + 1 × 20.000 = 50.000. With no discount and no VAT, both of their rows are
        // hidden.
        QCOMPARE(bill.totalText(), QStringLiteral("50.000đ"));
        QCOMPARE(bill.payText(), QStringLiteral("Thanh toán · 50.000đ"));
        QVERIFY(!bill.payDanger());
        QVERIFY(bill.hasSavedLines());

        // Part of the bill already paid: the button asks for the rest, the total stays the bill's.
        pos._applyOrderDetails(Json::parse(R"({"id":"o1","bill_no":"B7","discount":0,"paid_total":30000,"items":[
            {"id":"L1","sku_id":"sku-coca","name":"Coca-Cola","qty":2,"unit_price":15000,"vat_rate":0,"status":"new"},
            {"id":"L2","menu_item_id":"m-x","name":"Món lạ","qty":1,"unit_price":20000,"vat_rate":0,"status":"on_hold"}]})"));
        QCOMPARE(bill.totalText(), QStringLiteral("50.000đ"));
        // 50.000 less the 30.000 already paid.
        QCOMPARE(bill.payText(), QStringLiteral("Thanh toán · 20.000đ"));
        // The order state is shared by the whole run, so the table is given up here; otherwise the
        // next screen would start with this bill.
        runTask(pos.selectTable(std::nullopt));
    }

    // ---- Typed prices and error texts

    void parsePrice_data()
    {
        QTest::addColumn<QString>("text");
        // A refusal can be written as -1 because no accepted price is negative: "-5000" is itself
        // refused.
        QTest::addColumn<double>("price"); // -1: refused
        QTest::newRow("dots") << "45.000" << 45000.0;
        QTest::newRow("commas") << "1,250,000" << 1250000.0;
        QTest::newRow("blanks") << " 45 000 " << 45000.0;
        // Zero is a valid price, so callers must tell it from a refusal by the optional and not by
        // its value.
        QTest::newRow("zero") << "0" << 0.0;
        QTest::newRow("negative") << "-5000" << -1.0;
        QTest::newRow("letters") << "abc" << -1.0;
        QTest::newRow("empty") << "" << -1.0;
    }
    void parsePrice()
    {
        QFETCH(QString, text);
        QFETCH(double, price);
        const std::optional<double> got = BillPaneState::parsePrice(text);
        if (price < 0)
            QVERIFY(!got);
        else
            QCOMPARE(got.value_or(-1), price);
    }

    void cleanErrorDropsTheFirstExceptionPrefix()
    {
        QCOMPARE(BillPaneState::cleanError(QStringLiteral("Exception: Exception: PIN sai")),
                 QStringLiteral("Exception: PIN sai"));
        QCOMPARE(BillPaneState::cleanError(QStringLiteral("PIN sai")), QStringLiteral("PIN sai"));
    }

    // ---- Layout

    void layoutSwitch_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("narrow");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QString>("shiftLabel");
        QTest::addColumn<int>("shiftMinWidth");
        // Two separate limits, each tested on both sides: the bill moves beside the floor at 980,
        // and the top bar gets its full labels at 1100. Between them the layout is wide but the
        // labels stay short. The shift button has a minimum width only with the long label.
        QTest::newRow("979: bill below the floor") << 979.0 << true << true << "Ca đóng" << 0;
        QTest::newRow("980: bill beside the floor") << 980.0 << false << true << "Ca đóng" << 0;
        QTest::newRow("1099: compact top bar") << 1099.0 << false << true << "Ca đóng" << 0;
        QTest::newRow("1100: full labels") << 1100.0 << false << false << "Ca: chưa mở" << 132;
    }
    void layoutSwitch()
    {
        QFETCH(double, width);
        QFETCH(bool, narrow);
        QFETCH(bool, compact);
        QFETCH(QString, shiftLabel);
        QFETCH(int, shiftMinWidth);
        auto screen = makeScreen();
        screen->setWidth(width);
        QCOMPARE(screen->narrow(), narrow);
        QCOMPARE(screen->compactTopBar(), compact);
        QCOMPARE(screen->shiftLabel(), shiftLabel);
        QCOMPARE(screen->shiftMinWidth(), shiftMinWidth);
    }

    void billPaneWidth_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("pane");
        // 1440 gives 482.4, a share of 0.335. The same share would be 328.3 at 980 and 804 at
        // 2400, where the limits 380 and 632 take over. At 700 the pane gets 360, less than 380,
        // so 380 is not the lower limit at every width.
        QTest::newRow("980: the 380 floor of the default") << 980.0 << 380.0;
        QTest::newRow("1440: a third") << 1440.0 << 482.4;
        QTest::newRow("2400: at most 632") << 2400.0 << 632.0;
        QTest::newRow("700: never below 360") << 700.0 << 360.0;
    }
    void billPaneWidth()
    {
        QFETCH(double, width);
        QFETCH(double, pane);
        QCOMPARE(PosScreenState::billPaneWidthFor(width), pane);
    }

    // ---- The opener of guests' pending orders

    void openerIsClearedOnlyWhileItIsOurs()
    {
        auto first = makeScreen();
        QCOMPARE(m_openers.handle, quint64(1));
        QSignalSpy asked(first.get(), &PosScreenState::pendingConfirmRequested);
        m_openers.current();
        QCOMPARE(asked.count(), 1);

        auto second = makeScreen(); // another screen took the slot
        // The first screen releases handle 1 while handle 2 is current, so the slot must stay
        // filled.
        first.reset();
        QVERIFY(m_openers.current); // still the second's
        QSignalSpy secondAsked(second.get(), &PosScreenState::pendingConfirmRequested);
        m_openers.current();
        QCOMPARE(secondAsked.count(), 1);
        second.reset();
        QVERIFY(!m_openers.current);
        // One release from each screen, counting the one that came too late to clear anything.
        QCOMPARE(m_openers.releases, 2);
    }

    // ---- Events → debounced reloads

    void eventMatrix_data()
    {
        QTest::addColumn<QStringList>("events"); // "event@ms"
        // A reload runs 350 ms after the last event that counts, but no later than 2000 ms after
        // the first one.
        QTest::addColumn<qint64>("runsAt");       // -1: no reload
        QTest::addColumn<QStringList>("loads");
        // Loaded by each reload. Menu, vouchers and config join only when an event has marked them
        // stale, and they come between shift and pending.
        const QStringList base{"floor", "shift", "pending"};
        // The second event restarts the wait, 200 + 350 = 550, and the voucher mark of the first
        // one survives it.
        QTest::newRow("vouchers then an order event within 350 ms")
            << QStringList{"vouchers:updated@0", "order:updated@200"} << qint64(550)
            << QStringList{"floor", "shift", "vouchers", "pending"};
        QTest::newRow("a stale menu is kept") << QStringList{"menu:updated@0", "order:updated@100"} << qint64(450)
                                              << QStringList{"floor", "shift", "menu", "pending"};
        QTest::newRow("kds:refresh alone") << QStringList{"kds:refresh@0"} << qint64(-1) << QStringList{};
        // This event starts nothing by itself, but with a mark waiting it counts like the others
        // and moves the reload from 350 to 300 + 350 = 650.
        QTest::newRow("kds:refresh with a stale mark") << QStringList{"menu:updated@0", "kds:refresh@300"}
                                                       << qint64(650) << QStringList{"floor", "shift", "menu", "pending"};
        QTest::newRow("settings") << QStringList{"settings:updated@0"} << qint64(350)
                                  << QStringList{"floor", "shift", "config", "pending"};
        // After a reconnect both menu and config count as stale, as events may have been lost
        // meanwhile; vouchers are not in the list.
        QTest::newRow("reconnected") << QStringList{"sync:reconnected@0"} << qint64(350)
                                     << QStringList{"floor", "shift", "menu", "config", "pending"};
        QTest::newRow("a staff call") << QStringList{"staff:call@0"} << qint64(350) << base;
        // The first event starts no wait, so the time is counted from the payment: 100 + 350 =
        // 450.
        QTest::newRow("an unknown event, then a payment") << QStringList{"print:done@0", "payment:done@100"}
                                                          << qint64(450) << base;
        // A steady stream still reloads 2 s after its first event.
        QTest::newRow("a steady stream") << QStringList{"order:item@0",    "order:item@300",  "order:item@600",
                                                        "order:item@900",  "order:item@1200", "order:item@1500",
                                                        "order:item@1800"}
                                         << qint64(2000) << base;
    }
    void eventMatrix()
    {
        QFETCH(QStringList, events);
        QFETCH(qint64, runsAt);
        QFETCH(QStringList, loads);
        auto screen = makeScreen();
        QSignalSpy reloaded(screen.get(), &PosScreenState::reloaded);
        for (const QString &e : events) {
            const auto parts = e.split(u'@');
            // Moves to an absolute time, not by a step, so the times in a row have to rise.
            m_time.advanceTo(parts[1].toLongLong());
            screen->onSocketEvent(parts[0]);
        }
        if (runsAt < 0) {
            // Looks for a waiting timer instead of letting time pass: nothing may even be
            // scheduled.
            QCOMPARE(m_time.pending(), 0);
            return;
        }
        // One millisecond early nothing may have run, and at the exact time there must be one
        // reload, so both a shorter and a longer wait fail.
        m_time.advanceTo(runsAt - 1);
        QVERIFY(reloaded.isEmpty());
        m_time.advanceTo(runsAt);
        QCOMPARE(reloaded.count(), 1);
        QCOMPARE(reloaded.first().first().toStringList(), loads);
        // The marks are cleared: an unrelated event alone is ignored again.
        screen->onSocketEvent(QStringLiteral("kds:refresh"));
        QCOMPARE(m_time.pending(), 0);
    }

    void reloadPendingAtCloseIsDropped()
    {
        auto screen = makeScreen();
        QSignalSpy reloaded(screen.get(), &PosScreenState::reloaded);
        screen->onSocketEvent(QStringLiteral("order:new"));
        QCOMPARE(m_time.pending(), 1);
        // Closing must cancel the waiting timer at once, not just ignore it when it falls due.
        screen->close();
        QCOMPARE(m_time.pending(), 0);
        // Well past the 2000 ms limit, so any reload still planned would have run by now.
        m_time.advanceTo(5000);
        screen->onSocketEvent(QStringLiteral("order:new")); // after close: ignored
        m_time.advanceTo(10000);
        QVERIFY(reloaded.isEmpty());
        // Destroying the closed screen gives the opener back once.
        screen.reset();
        QCOMPARE(m_openers.releases, 1);
    }
};

// No GUI application is started: the states are plain objects, and QColor works without a display.
QTEST_GUILESS_MAIN(TestPosRules)
#include "tst_pos_rules.moc"
