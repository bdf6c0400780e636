// ctest-label: integration
// The POS screen on screen against the sandbox: the floor's cards, a tap that opens a bill beside the
// floor (below it under 980), Escape, the edit sheet, multi-cancel mode and the top bar's actions.
#include "api_client.h"
#include "l10n.h"
#include "pos_screen_state.h"
#include "providers/auth_provider.h"
#include "providers/pos_provider.h"
#include "providers/root_scope.h"
#include "services/api/pos_api.h"
#include "services/api_service.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/top_bar_layout.h"
#include "support/touch_sweep.h"
#include "support/view_harness.h"
#include "theme/tillora_theme.h"
#include "ui/app_shell.h"

#include <QQuickItem>
#include <QtQuickTest/quicktest.h>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtQuickTest/quicktest.h>
#include <QtTest/QTest>

namespace {

QString text(QQuickItem *item) { return item ? item->property("text").toString() : QString(); }

// Saves and sends to the kitchen two lines on a table.
void orderOn(ViewHarness &view, const QString &tableId)
{
    Json items = Json::array();
    items.push_back({{"menu_item_id", "m-cf-den"}, {"qty", 1}, {"note", ""}, {"mods", Json::array()}});
    items.push_back({{"menu_item_id", "m-tra-dao"}, {"qty", 2}, {"note", ""}, {"mods", Json::array()}});
    const Json order = runTask(view.api().pos().createOrUpdateOrder(
        {{"table_id", sstr(tableId)}, {"source", "cashier"}, {"items", items}}));
    runTask(view.api().pos().confirmOrderItems(qstr(order["id"].get<std::string>())));
}

// A real-time connection with this token stands at the sandbox.
bool connectedWith(const std::string &token)
{
    const Json sockets = sandbox::request("GET", QStringLiteral("/__sandbox/sockets")).json;
    for (const Json &socket : sockets) {
        if (socket.value("auth", Json::object()).dump().find(token) != std::string::npos
            || socket.value("query", Json::object()).dump().find(token) != std::string::npos)
            return true;
    }
    return false;
}

// A long bill: eight lines sent to the kitchen and one waiting for confirmation (the tallest footer:
// "Xác nhận", VAT), and the guest's call when asked for.
void longBillOn(ApiService &api, const QString &tableId, bool calling)
{
    Json items = Json::array();
    for (const char *id : {"m-cf-den", "m-cf-sua", "m-bac-xiu", "m-latte", "m-cappuccino", "m-banh-mi", "m-tra-dao",
                           "m-cf-muoi"})
        items.push_back({{"menu_item_id", id}, {"qty", 1}, {"note", ""}, {"mods", Json::array()}});
    const Json order = runTask(api.pos().createOrUpdateOrder(
        {{"table_id", sstr(tableId)}, {"source", "cashier"}, {"items", items}}));
    runTask(api.pos().confirmOrderItems(qstr(order["id"].get<std::string>())));
    Json waiting = Json::array();
    waiting.push_back({{"menu_item_id", "m-cf-trung"}, {"qty", 2}, {"note", ""}, {"mods", Json::array()}});
    runTask(api.pos().createOrUpdateOrder({{"table_id", sstr(tableId)}, {"source", "cashier"}, {"items", waiting}}));
    if (calling)
        runTask(api.pos().callStaff(tableId, QStringLiteral("Xin thêm đá")));
}

// A dish added to the cart, not yet sent.
MenuItem peachTea()
{
    MenuItem tea;
    tea.id = QStringLiteral("m-tra-dao");
    tea.name = QStringLiteral("Trà đào cam sả");
    tea.price = 39000;
    return tea;
}

QRectF sceneRect(const QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

} // namespace

class TestPosScreenView : public QObject
{
    Q_OBJECT

    // A signed-in cashier, before any screen.
    static std::unique_ptr<ViewHarness> signedIn(QSize size)
    {
        auto view = std::make_unique<ViewHarness>(sandbox::baseUrl(), size);
        AuthProvider *session = view->scope().auth();
        runTask(session->loaded());
        runTask(session->login(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala")));
        return view;
    }
    // A signed-in cashier and the screen on top.
    std::unique_ptr<ViewHarness> open(QSize size = QSize(1280, 800))
    {
        auto view = signedIn(size);
        if (!view->load(QStringLiteral("pos")))
            qWarning() << view->lastError();
        return view;
    }

private Q_SLOTS:
    void init() { sandbox::reset(); }
    void cleanup() { L10n::setLocale(QStringLiteral("vi")); }

    void aTapOpensTheBillAndEscapeClosesIt()
    {
        auto view = open();
        QTRY_VERIFY(view->find(QStringLiteral("tableCard_A1")));
        QCOMPARE(text(view->find(QStringLiteral("tableStatus_A1"))), QStringLiteral("Trống"));
        QCOMPARE(text(view->find(QStringLiteral("openTablesChip"))), QStringLiteral("0 BÀN MỞ"));
        QTRY_COMPARE(text(view->find(QStringLiteral("floorSummary"))), QStringLiteral("20 bàn · 20 trống"));
        QVERIFY(view->find(QStringLiteral("zoneSelector"))->isVisible());
        QVERIFY(!view->find(QStringLiteral("billPane"))->isVisible());

        QVERIFY(view->click(QStringLiteral("tableCard_A1")));
        QTRY_VERIFY(view->find(QStringLiteral("billPane"))->isVisible());
        QCOMPARE(text(view->find(QStringLiteral("billTableTitle"))), QStringLiteral("Bàn A1"));
        QVERIFY(view->find(QStringLiteral("noOrderEmpty"))->isVisible());
        QVERIFY(!view->find(QStringLiteral("multiCancelToggle"))->isVisible());
        QVERIFY(!view->find(QStringLiteral("moveTable"))->isVisible());
        QVERIFY(!view->find(QStringLiteral("billFooter"))->isVisible());

        QTest::keyClick(view->window(), Qt::Key_Escape);
        QTRY_VERIFY(!view->find(QStringLiteral("billPane"))->isVisible());
        QVERIFY(!view->scope().pos()->selectedTable());
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    void narrowPutsTheBillUnderTheFloor_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("below");
        QTest::newRow("979") << 979 << true;
        QTest::newRow("980") << 980 << false;
    }
    void narrowPutsTheBillUnderTheFloor()
    {
        QFETCH(int, width);
        QFETCH(bool, below);
        auto view = open(QSize(width, 1400));
        QTRY_VERIFY(view->find(QStringLiteral("tableCard_A2")));
        QVERIFY(view->click(QStringLiteral("tableCard_A2")));
        QQuickItem *bill = view->find(QStringLiteral("billPane"));
        QTRY_VERIFY(bill->isVisible());
        QQuickItem *floor = view->find(QStringLiteral("floorMap"));
        const QPointF billAt = bill->mapToScene(QPointF(0, 0));
        const QPointF floorAt = floor->mapToScene(QPointF(0, 0));
        if (below) {
            QVERIFY(billAt.y() >= floorAt.y() + floor->height());
            QCOMPARE(bill->height(), 520.0);
        } else {
            QVERIFY(billAt.x() >= floorAt.x() + floor->width());
            QCOMPARE(billAt.y(), floorAt.y() + ThemeConst::spacingM);
        }
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // On the common touch terminals the whole footer is in sight without scrolling, and the lines
    // keep at least one and a half rows (two without a guest's call, or where the pane may grow).
    void billFooterFitsTheWindow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("calling");
        QTest::addColumn<double>("minRows");
        QTest::newRow("1366x768") << QSize(1366, 768) << "vi" << false << 2.0;
        QTest::newRow("1366x768 calling") << QSize(1366, 768) << "vi" << true << 1.5;
        QTest::newRow("1024x768 en calling") << QSize(1024, 768) << "en" << true << 1.5;
        QTest::newRow("1440x900 calling") << QSize(1440, 900) << "vi" << true << 2.0;
        // Under the floor the pane grows past 520 rather than scroll its footer.
        QTest::newRow("900x1300 under the floor, calling") << QSize(900, 1300) << "vi" << true << 2.0;
    }
    void billFooterFitsTheWindow()
    {
        QFETCH(QSize, size);
        QFETCH(QString, language);
        QFETCH(bool, calling);
        QFETCH(double, minRows);
        auto view = signedIn(size);
        longBillOn(view->api(), QStringLiteral("t-a3"), calling);
        L10n::setLocale(language);
        QVERIFY2(view->load(QStringLiteral("pos")), qPrintable(view->lastError()));
        QTRY_VERIFY(view->find(QStringLiteral("tableCard_A3")));
        QVERIFY(view->click(QStringLiteral("tableCard_A3")));
        QTRY_COMPARE(view->scope().pos()->cartCount(), 9);
        QTRY_VERIFY(view->find(QStringLiteral("billLine_0")));
        QTRY_VERIFY(view->find(QStringLiteral("sendKitchen"))->isVisible());
        QCOMPARE(view->find(QStringLiteral("callBanner"))->isVisible(), calling);

        QQuickItem *footer = view->find(QStringLiteral("billFooter"));
        QVERIFY(!footer->property("interactive").toBool());
        QCOMPARE(footer->property("contentY").toDouble(), footer->property("originY").toDouble());
        const QRectF window(QPointF(0, 0), QSizeF(size));
        const QRectF inFooter = sceneRect(footer).adjusted(-0.5, -0.5, 0.5, 0.5);
        for (const char *name : {"customerLine", "voucherLine", "totalLine", "sendKitchen", "discountButton",
                                 "prebillButton", "payButton"}) {
            QQuickItem *item = view->find(QString::fromLatin1(name));
            QVERIFY2(item && item->isVisible(), name);
            const QRectF at = sceneRect(item);
            QVERIFY2(window.contains(at) && inFooter.contains(at),
                     qPrintable(QStringLiteral("%1 at %2,%3 %4x%5").arg(QLatin1String(name)).arg(at.x()).arg(at.y())
                                    .arg(at.width()).arg(at.height())));
        }
        QQuickItem *lines = view->find(QStringLiteral("billLines"));
        const double row = view->find(QStringLiteral("billLine_0"))->height();
        QVERIFY2(lines->height() >= minRows * row, qPrintable(QStringLiteral("%1 for rows of %2").arg(lines->height()).arg(row)));
        // The pay button takes a tap where it stands.
        QVERIFY(view->click(QStringLiteral("payButton")));
        QTRY_VERIFY(view->find(QStringLiteral("checkoutDialog")) || view->shell().messenger().shown());
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // The bar at narrow widths: no part overlaps another, the title is whole or cut between words, and
    // the screen's buttons stay while the open-table count gives way first.
    void topBarAtNarrowWidths_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("language");
        QTest::newRow("900 vi") << 900 << "vi";
        QTest::newRow("900 en") << 900 << "en";
        QTest::newRow("1024 vi") << 1024 << "vi";
        QTest::newRow("1024 en") << 1024 << "en";
        QTest::newRow("1366 en") << 1366 << "en";
    }
    void topBarAtNarrowWidths()
    {
        QFETCH(int, width);
        QFETCH(QString, language);
        auto view = open(QSize(width, 900));
        L10n::setLocale(language);
        QTRY_VERIFY(view->find(QStringLiteral("tableCard_A1")));
        // The widest bar: the sandbox offers an update. The bar is measured once laid out again.
        QTRY_VERIFY(view->find(QStringLiteral("updateChip"))->isVisible());
        const QStringList actions{QStringLiteral("pendingBell"), QStringLiteral("shiftButton"),
                                  QStringLiteral("historyButton"), QStringLiteral("openTablesChip")};
        QTRY_VERIFY2(topbar::overlaps(*view, actions).isEmpty(), qPrintable(topbar::overlaps(*view, actions)));
        const QString cut = topbar::titleCutMidWord(*view, view->find(QStringLiteral("moduleTopBar"))->property("title").toString());
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
        for (const char *name : {"pendingBell", "shiftButton", "historyButton"})
            QVERIFY2(topbar::inSight(view->find(QString::fromLatin1(name))), name);
        QVERIFY(view->find(QStringLiteral("historyButton"))->isEnabled());
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    void editSheetAndMultiCancel()
    {
        auto view = open();
        // The order must not fall between the floor's first load and the screen's connection.
        const std::string token = view->scope().auth()->token().value_or(QString()).toStdString();
        QTRY_VERIFY_WITH_TIMEOUT(connectedWith(token), 8000);
        orderOn(*view, QStringLiteral("t-a3"));
        QTRY_VERIFY(view->find(QStringLiteral("tableCard_A3")));
        QTRY_COMPARE(text(view->find(QStringLiteral("tableStatus_A3"))), QStringLiteral("Chưa đủ món 0/3"));
        QVERIFY(view->click(QStringLiteral("tableCard_A3")));
        QTRY_VERIFY(view->find(QStringLiteral("billLine_1")));
        QVERIFY(view->find(QStringLiteral("moveTable"))->isVisible());
        QVERIFY(view->find(QStringLiteral("billFooter"))->isVisible());

        // A saved line's sheet: the note only.
        QVERIFY(view->click(QStringLiteral("billLine_0")));
        QTRY_VERIFY(view->find(QStringLiteral("lineEditSheet")));
        QVERIFY(!view->find(QStringLiteral("increaseQty"))->isVisible());
        QVERIFY(!view->find(QStringLiteral("priceTile"))->isVisible());
        QTest::keyClick(view->window(), Qt::Key_Escape);
        QTRY_VERIFY(!view->find(QStringLiteral("lineEditSheet")));

        // Multi-cancel: the button waits for a pick.
        QVERIFY(view->click(QStringLiteral("multiCancelToggle")));
        QQuickItem *button = view->find(QStringLiteral("multiCancelButton"));
        QTRY_VERIFY(button->isVisible());
        QVERIFY(!button->isEnabled());
        QVERIFY(!view->find(QStringLiteral("cancelLine_0"))->isVisible());
        QVERIFY(view->click(QStringLiteral("billLine_1")));
        QTRY_VERIFY(button->isEnabled());
        QCOMPARE(text(button), QStringLiteral("Hủy 1 món đã chọn"));
        QVERIFY(view->find(QStringLiteral("billLine_1"))->property("selected").toBool());
        QVERIFY(view->click(QStringLiteral("multiCancelToggle")));
        QTRY_VERIFY(!button->isVisible());
        QVERIFY(!view->find(QStringLiteral("billLine_1"))->property("selected").toBool());
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    void anUnsavedLineSheetChangesTheQuantity()
    {
        auto view = open();
        QTRY_VERIFY(view->find(QStringLiteral("tableCard_A5")));
        QVERIFY(view->click(QStringLiteral("tableCard_A5")));
        QTRY_VERIFY(view->scope().pos()->selectedTable());
        view->scope().pos()->addToCart(peachTea());
        QTRY_VERIFY(view->find(QStringLiteral("billLine_0")));
        QVERIFY(view->click(QStringLiteral("billLine_0")));
        QTRY_VERIFY(view->find(QStringLiteral("lineEditSheet")));
        QVERIFY(view->click(QStringLiteral("increaseQty")));
        QVERIFY(view->click(QStringLiteral("increaseQty")));
        QCOMPARE(text(view->find(QStringLiteral("workingQty"))), QStringLiteral("3"));
        // Nothing changes until the sheet closes.
        QCOMPARE(view->scope().pos()->cartLine(0)->qty, 1);
        QTest::keyClick(view->window(), Qt::Key_Escape);
        QTRY_COMPARE(view->scope().pos()->cartLine(0)->qty, 3);
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // A sent line's × pressed twice quickly sends one cancel: the second press meets the line still
    // being saved and is refused.
    void aLinesCancelPressedTwiceSendsOne()
    {
        auto view = signedIn(QSize(1366, 768));
        Json items = Json::array();
        items.push_back({{"menu_item_id", "m-cf-sua"}, {"qty", 1}, {"note", ""}, {"mods", Json::array()}});
        const Json order = runTask(view->api().pos().createOrUpdateOrder(
            {{"table_id", "t-a6"}, {"source", "cashier"}, {"items", items}}));
        const Json &orderId = order["id"];
        runTask(view->api().pos().confirmOrderItems(
            orderId.is_string() ? QString::fromStdString(orderId.get<std::string>()) : QString::number(orderId.get<qint64>())));
        const Json &itemId = order["items"][0]["id"];
        const QString lineId =
            itemId.is_string() ? QString::fromStdString(itemId.get<std::string>()) : QString::number(itemId.get<qint64>());
        QVERIFY2(view->load(QStringLiteral("pos")), qPrintable(view->lastError()));
        QTRY_VERIFY(view->find(QStringLiteral("tableCard_A6")));
        QVERIFY(view->click(QStringLiteral("tableCard_A6")));
        QTRY_VERIFY(view->find(QStringLiteral("cancelLine_0")) && view->find(QStringLiteral("cancelLine_0"))->isVisible());
        sandbox::clearRequests();

        const QPoint at = sceneRect(view->find(QStringLiteral("cancelLine_0"))).center().toPoint();
        QTest::mouseClick(view->window(), Qt::LeftButton, {}, at);
        QTest::mouseClick(view->window(), Qt::LeftButton, {}, at);
        const QString path = QStringLiteral("/api/orders/items/%1/cancel").arg(lineId);
        // Answered and read back: the line is off the bill, after one cancel.
        QTRY_COMPARE(view->scope().pos()->cartCount(), 0);
        QCOMPARE(sandbox::logged("POST", path).size(), 1);
        QVERIFY(!view->find(QStringLiteral("lineEditSheet")));
    }

    // The bill's small buttons take a finger's press 20 px above their centre, beyond where a 34 px
    // button ends: a press there on a line's × must not open the line, one on the call's "Đã xử lý"
    // must not fall on the banner.
    void theBillsSmallButtonsTakeAFinger()
    {
        auto view = signedIn(QSize(1366, 768));
        runTask(view->api().pos().callStaff(QStringLiteral("t-a5"), QStringLiteral("Xin thêm đá")));
        QVERIFY2(view->load(QStringLiteral("pos")), qPrintable(view->lastError()));
        QTRY_VERIFY(view->find(QStringLiteral("tableCard_A5")));
        QVERIFY(view->click(QStringLiteral("tableCard_A5")));
        QTRY_VERIFY(view->find(QStringLiteral("callBanner")) && view->find(QStringLiteral("callBanner"))->isVisible());
        view->scope().pos()->addToCart(peachTea());
        QTRY_VERIFY(view->find(QStringLiteral("cancelLine_0")));
        const auto pressAbove = [&view](const char *name) {
            const QRectF at = sceneRect(view->find(QString::fromLatin1(name)));
            QTest::mouseClick(view->window(), Qt::LeftButton, {},
                              QPointF(at.center().x(), at.center().y() - ThemeConst::touchTarget / 2.0 + 2).toPoint());
        };

        pressAbove("cancelLine_0");
        QTRY_COMPARE(view->scope().pos()->cartCount(), 0);
        QVERIFY(!view->find(QStringLiteral("lineEditSheet")));

        pressAbove("resolveCall");
        QTRY_VERIFY(!view->find(QStringLiteral("callBanner"))->isVisible());
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // Everything a finger presses on the screen with a bill open takes the press anywhere in the 44 px
    // target centred on it (a smaller shape reaches beyond itself), at both terminal sizes.
    void everyPressOnTheBillScreenTakesAFinger_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("1024x768") << QSize(1024, 768);
    }
    void everyPressOnTheBillScreenTakesAFinger()
    {
        QFETCH(QSize, size);
        auto view = signedIn(size);
        longBillOn(view->api(), QStringLiteral("t-a3"), true);
        QVERIFY2(view->load(QStringLiteral("pos")), qPrintable(view->lastError()));
        QTRY_VERIFY(view->find(QStringLiteral("tableCard_A3")));
        QVERIFY(view->click(QStringLiteral("tableCard_A3")));
        QTRY_VERIFY(view->find(QStringLiteral("billLine_0")));
        QTRY_VERIFY(view->find(QStringLiteral("callBanner"))->isVisible());
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));

        const QStringList small = touch::smallTargets(view->find(QStringLiteral("posScreen")), size);
        QVERIFY2(small.isEmpty(), qPrintable(small.join(QStringLiteral("; "))));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    void textPromptGivesTheTextTrimmedOrAsTyped_data()
    {
        QTest::addColumn<bool>("enter");
        QTest::addColumn<QString>("result");
        QTest::newRow("OK trims") << false << "Khách đổi ý";
        QTest::newRow("Enter keeps the text as typed") << true << "  Khách đổi ý ";
    }
    void textPromptGivesTheTextTrimmedOrAsTyped()
    {
        QFETCH(bool, enter);
        QFETCH(QString, result);
        ViewHarness view(sandbox::baseUrl());
        QVERIFY2(view.load(QStringLiteral("pos/text-prompt")), qPrintable(view.lastError()));
        QTRY_VERIFY(view.find(QStringLiteral("promptField")));
        QSignalSpy finished(view.state(), SIGNAL(finished(QVariant)));
        QVERIFY(view.type(QStringLiteral("promptField"), QStringLiteral("  Khách đổi ý ")));
        if (enter)
            QTest::keyClick(view.window(), Qt::Key_Return);
        else
            QVERIFY(view.click(QStringLiteral("okButton")));
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toString(), result);
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void topBarActions()
    {
        auto view = open();
        auto *state = view->stateAs<PosScreenState>();
        QVERIFY(state);
        QSignalSpy history(state, &PosScreenState::orderHistoryRequested);
        QSignalSpy pending(state, &PosScreenState::pendingConfirmRequested);
        QTRY_COMPARE(text(view->find(QStringLiteral("shiftButton"))), QStringLiteral("Ca: chưa mở"));
        QVERIFY(view->click(QStringLiteral("historyButton")));
        // The sales history opens over the screen; Escape closes it.
        QTRY_VERIFY(view->find(QStringLiteral("salesHistoryDialog")));
        QTest::keyClick(view->window(), Qt::Key_Escape);
        QTRY_VERIFY(!view->find(QStringLiteral("salesHistoryDialog")));
        QVERIFY(view->click(QStringLiteral("pendingBell")));
        QCOMPARE(history.count(), 1);
        QCOMPARE(pending.count(), 1);
        // The bell opens the guests' pending orders; "Đóng" closes them.
        QTRY_VERIFY(view->find(QStringLiteral("pendingEmpty")) && view->find(QStringLiteral("pendingEmpty"))->isVisible());
        QVERIFY(view->click(QStringLiteral("pendingClose")));
        QTRY_VERIFY(!view->find(QStringLiteral("pendingOrdersDialog")));
        QVERIFY(!view->find(QStringLiteral("pendingBadge"))->isVisible());
        // The screen's connection (with this session's token) stands before the guests order.
        const std::string token = view->scope().auth()->token().value_or(QString()).toStdString();
        QTRY_VERIFY_WITH_TIMEOUT(connectedWith(token), 8000);
        sandbox::request("POST", QStringLiteral("/__sandbox/self-order"), {{"branch", "sala"}, {"table_code", "L3"}});
        QTRY_VERIFY_WITH_TIMEOUT(view->find(QStringLiteral("pendingBadge"))->isVisible(), 8000);

        // The shift button opens the shift dialog; an opened shift turns the button green.
        QVERIFY(view->click(QStringLiteral("shiftButton")));
        QTRY_VERIFY(view->find(QStringLiteral("shiftDialog")));
        QTest::keyClick(view->window(), Qt::Key_Escape);
        QTRY_VERIFY(!view->find(QStringLiteral("shiftDialog")));
        runTask(view->api().pos().openShiftCounts(false, Json::object(), 500000, QStringLiteral("morning")));
        QTRY_COMPARE_WITH_TIMEOUT(text(view->find(QStringLiteral("shiftButton"))), QStringLiteral("Ca: đang mở"), 8000);
        QVERIFY(view->find(QStringLiteral("shiftButton"))->property("active").toBool());
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // Beside a bill the garden's plan (its last card at x 9) is narrower than 16 cells: it ends at that
    // card, so at 1366 nothing scrolls; where the card still runs past the floor (1024) the plan shows
    // that it scrolls sideways, and scrolled to its end the card is whole.
    void planBesideABillShowsItsLastCard_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("mayScroll");
        QTest::newRow("1366") << 1366 << false;
        QTest::newRow("1024") << 1024 << true;
    }
    void planBesideABillShowsItsLastCard()
    {
        QFETCH(int, width);
        QFETCH(bool, mayScroll);
        auto view = open(QSize(width, 768));
        QTRY_VERIFY(view->find(QStringLiteral("tableCard_S1")));
        view->scope().pos()->selectZone(QStringLiteral("Sân vườn"));
        QVERIFY(view->click(QStringLiteral("tableCard_S1")));
        QTRY_VERIFY(view->find(QStringLiteral("billPane"))->isVisible());
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));

        QQuickItem *plan = view->find(QStringLiteral("planCanvas"));
        QQuickItem *hint = view->find(QStringLiteral("planScrollHint"));
        QQuickItem *last = view->find(QStringLiteral("tableCard_S4"));
        QVERIFY(plan && hint && last);
        QVERIFY(plan->isVisible());
        // The plan stays left of the bill.
        QVERIFY(sceneRect(plan).right() <= sceneRect(view->find(QStringLiteral("billPane"))).left());
        const qreal contentWidth = plan->property("contentWidth").toReal();
        const bool scrolls = contentWidth > plan->width() + 1;
        QCOMPARE(hint->isVisible(), scrolls);
        if (!mayScroll)
            QVERIFY2(!scrolls, qPrintable(QString::number(contentWidth)));
        if (scrolls) {
            QVERIFY(plan->clip());
            plan->setProperty("contentX", contentWidth - plan->width());
        }
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        QVERIFY(sceneRect(plan).adjusted(-1, -1, 1, 1).contains(sceneRect(last)));
        // No empty cells to scroll to beyond the last card.
        QVERIFY(contentWidth <= sceneRect(last).right() - sceneRect(plan).left() + plan->property("contentX").toReal() + 1);
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // A table with a guest's order waiting carries the bell mark, the others do not; once staff have
    // sent the order on, the mark goes with the next read.
    // A save held past the till's time-out, and the next dish before the held one lands: the bill on
    // screen keeps the first dish as one line being saved, which its sheet does not open on; at the
    // end each dish is one row on screen and one line on the server.
    void aSaveHeldPastTheTimeOutThenTheNextDish()
    {
        auto view = signedIn(QSize(1366, 768));
        orderOn(*view, QStringLiteral("t-a3"));
        QVERIFY2(view->load(QStringLiteral("pos")), qPrintable(view->lastError()));
        PosProvider &pos = *view->scope().pos();
        QTRY_VERIFY(view->find(QStringLiteral("tableCard_A3")));
        QTRY_VERIFY(!pos.menuItems().isEmpty());
        QVERIFY(view->click(QStringLiteral("tableCard_A3")));
        QTRY_VERIFY(pos.activeOrderId() && pos.cartCount() == 2);
        const QString orderId = *pos.activeOrderId();
        const auto dish = [&pos](const char *id) {
            for (const MenuItem &m : pos.menuItems()) {
                if (m.id == QLatin1String(id))
                    return m;
            }
            return MenuItem();
        };
        // What the bill's rows say on screen: the texts inside each row.
        const auto rowTexts = [&view](int row) {
            QStringList out;
            QList<QQuickItem *> items{view->find(QStringLiteral("billLine_%1").arg(row))};
            while (!items.isEmpty()) {
                QQuickItem *item = items.takeFirst();
                if (!item)
                    continue;
                const QString shown = item->property("text").toString();
                if (item->isVisible() && !shown.isEmpty())
                    out << shown;
                items << item->childItems();
            }
            return out;
        };
        const auto billTitles = [&] {
            QStringList out;
            for (int row = 0; view->find(QStringLiteral("billLine_%1").arg(row)); ++row) {
                for (const QString &shown : rowTexts(row)) {
                    if (shown.contains(QStringLiteral("× ")))
                        out << shown;
                }
            }
            out.sort();
            return out;
        };

        // The save's 10 s time-out runs 1.5 s here (its message still says 10 s), for that one call only;
        // the server holds the save until the test lets it land (it lands before the release is answered).
        int shortened = 0;
        ApiHooks::deadline = [&shortened](std::chrono::milliseconds timeout) {
            return timeout == std::chrono::seconds(10) && shortened++ == 0 ? std::chrono::milliseconds(1500) : timeout;
        };
        const auto restoreDeadline = qScopeGuard([] { ApiHooks::deadline = nullptr; });
        sandbox::hold("POST", QStringLiteral("/api/orders"));
        pos.addToCart(dish("m-nuoc-cam"));
        QString failure;
        try {
            runTask(pos.submitOrder());
        } catch (const ApiException &e) {
            failure = e.message;
        }
        ApiHooks::deadline = nullptr;
        QVERIFY2(failure.contains(QStringLiteral("CHƯA rõ")), qPrintable(failure));
        QTRY_VERIFY(rowTexts(2).contains(QStringLiteral("Đang lưu…")));
        QVERIFY(view->click(QStringLiteral("billLine_2")));
        QTRY_COMPARE(view->shell().messenger().title(), QStringLiteral("Món đang được lưu. Chờ lưu xong rồi sửa lại."));
        QVERIFY(!view->find(QStringLiteral("lineEditSheet")));

        pos.addToCart(dish("m-banh-mi"));
        runTask(pos.submitOrder());
        QCOMPARE(sandbox::release("POST", QStringLiteral("/api/orders")), 1);
        const Json saved = runTask(view->api().pos().getOrder(orderId));
        QStringList server;
        for (const Json &line : saved["items"])
            server << qstr(line["menu_item_id"].get<std::string>()) + u'x' + QString::number(line["qty"].get<int>());
        server.sort();
        QCOMPARE(server, (QStringList{"m-banh-mix1", "m-cf-denx1", "m-nuoc-camx1", "m-tra-daox2"}));
        QTRY_COMPARE(billTitles(), (QStringList{"1× Bánh mì thịt nướng", "1× Cà phê đen đá", "1× Nước cam vắt",
                                                "2× Trà đào cam sả"}));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    void guestOrderMarksItsTable()
    {
        const Json guest = sandbox::request("POST", QStringLiteral("/__sandbox/self-order"),
                                            {{"branch", "sala"}, {"table_code", "A3"}})
                               .json;
        auto view = open(QSize(1366, 768));
        auto *state = view->stateAs<PosScreenState>();
        QVERIFY(state);
        QTRY_VERIFY(view->find(QStringLiteral("tableCard_A1")));
        QTRY_COMPARE(state->guestOrderTables(), QStringList{QStringLiteral("A3")});
        QCOMPARE(state->pendingCount(), 1);
        const auto markShown = [&view](const QString &code) {
            QQuickItem *mark = view->find(QStringLiteral("guestOrderMark_") + code);
            return mark && mark->isVisible();
        };
        QTRY_VERIFY(markShown(QStringLiteral("A3")));
        for (const QString &code : {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A4")})
            QVERIFY2(!markShown(code), qPrintable(code));
        // The mark stays inside its card.
        QQuickItem *card = view->find(QStringLiteral("tableCard_A3"));
        QVERIFY(sceneRect(card).contains(sceneRect(view->find(QStringLiteral("guestOrderMark_A3")))));

        runTask(view->api().pos().confirmOrderItems(qstr(guest["id"].get<std::string>())));
        runTask(state->loadPendingCount());
        QCOMPARE(state->guestOrderTables(), QStringList());
        QVERIFY(!markShown(QStringLiteral("A3")));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // A card's marks are made only while its state shows one: a guest's call puts the bell in the
    // corner of its card alone, and resolving the call takes it away again.
    void aCallsBellComesAndGoesWithTheCall()
    {
        auto view = open(QSize(1366, 768));
        QTRY_VERIFY(view->find(QStringLiteral("tableCard_A1")));
        const auto bell = [&view](const QString &code) { return view->find(QStringLiteral("cornerIcon_") + code); };
        // No card shows a mark yet, and none holds one hidden.
        QCOMPARE(bell(QStringLiteral("A3")), nullptr);
        // The screen's connection stands before the guest calls (the floor follows the call's event).
        const std::string token = view->scope().auth()->token().value_or(QString()).toStdString();
        QTRY_VERIFY_WITH_TIMEOUT(connectedWith(token), 8000);

        runTask(view->api().pos().callStaff(QStringLiteral("t-a3"), QStringLiteral("Xin thêm đá")));
        QTRY_VERIFY(bell(QStringLiteral("A3")) && bell(QStringLiteral("A3"))->isVisible());
        QCOMPARE(bell(QStringLiteral("A3"))->property("name").toString(), QStringLiteral("bell"));
        QQuickItem *card = view->find(QStringLiteral("tableCard_A3"));
        QVERIFY(sceneRect(card).contains(sceneRect(bell(QStringLiteral("A3")))));
        for (const QString &code : {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A4")})
            QVERIFY2(!bell(code), qPrintable(code));
        QVERIFY(!view->find(QStringLiteral("guestOrderMark_A3")) || !view->find(QStringLiteral("guestOrderMark_A3"))->isVisible());

        runTask(view->api().pos().resolveStaffCall(QStringLiteral("t-a3")));
        QTRY_COMPARE(bell(QStringLiteral("A3")), nullptr);
        QCOMPARE(view->takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestPosScreenView)
#include "tst_pos_screen_view.moc"
