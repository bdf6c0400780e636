// ctest-label: integration
// The kiosk on screen against the sandbox, as staff and guests use it: the launcher's "ipad" module
// opens the table selection with notices muted; a table leads to the welcome page, whose tiles switch
// the texts; the phone page refuses a short number and checks a member in; three taps on the logo and
// the device PIN bring the table selection back; the kiosk's closing unmutes the notices. No guest
// page shows the window's buttons, and a bill paid at the counter ("payment:done") leaves the app on a
// guest page whichever page the guests are on.
#include "l10n.h"
#include "launcher_screen_state.h"
#include "pending_orders_dialog_state.h"
#include "providers/ring_controller.h"
#include "self_order_kiosk.h"
#include "self_order_menu_screen_state.h"
#include "self_order_payment_screen_state.h"
#include "services/api/pos_api.h"
#include "services/api/printing_api.h"
#include "services/api_service.h"
#include "platform/machine_interfaces.h"
#include "services/socket_service.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "services/app_notifier.h"
#include "services/black_box.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"
#include "ui/app_navigator.h"
#include "ui/app_shell.h"

#include <QQuickItem>
#include <QtQuickTest/quicktest.h>
#include <QtTest/QTest>

namespace {

bool kioskShown(QQuickItem *item) { return item && item->isVisible(); }
QString kioskText(QQuickItem *item) { return item ? item->property("text").toString() : QString(); }
// The page stack takes no taps while a page fades in or out.
bool kioskSettled(ViewHarness &view)
{
    QQuickItem *pages = view.find(QStringLiteral("pages"));
    return pages && !pages->property("busy").toBool();
}

} // namespace

class TestSelfOrderView : public QObject
{
    Q_OBJECT

    std::unique_ptr<ViewHarness> waiterView(QSize size)
    {
        auto view = std::make_unique<ViewHarness>(sandbox::baseUrl(), size);
        AuthProvider *session = view->scope().auth();
        runTask(session->loaded());
        runTask(session->login(QStringLiteral("phucvu.minh"), QStringLiteral("2468"), QStringLiteral("sala")));
        L10n::setLocale(QStringLiteral("vi"));
        return view;
    }

private Q_SLOTS:
    void init()
    {
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
    }
    // The shared connection signed in with a row's token goes with the row: the next one signs in anew.
    void cleanup() { SocketService::instance().logoutDisconnect(); }

    void aGuestVisitFromTheTablesAndBack_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("landscape tablet") << QSize(1280, 800);
        QTest::newRow("portrait tablet") << QSize(800, 1280);
    }

    void aGuestVisitFromTheTablesAndBack()
    {
        QFETCH(QSize, size);
        auto view = waiterView(size);
        QVERIFY2(view->load(QStringLiteral("launcher")), qPrintable(view->lastError()));
        auto *launcher = view->stateAs<LauncherScreenState>();
        QTRY_COMPARE(launcher->status(), LoadStatus::Ready);
        launcher->openModule(QStringLiteral("ipad"));
        QTRY_VERIFY(kioskShown(view->find(QStringLiteral("selfOrderTableScreen"))));
        QVERIFY(view->scope().notifier().selfOrderScreenOpen());
        QCOMPARE(view->shell().navigator().currentRouteName(), QStringLiteral("/so-table"));

        // The floor: placed tables and the two of the garden without a place.
        QTRY_VERIFY(kioskShown(view->find(QStringLiteral("table_t-a2"))));
        QVERIFY(kioskShown(view->find(QStringLiteral("table_t-s5"))));
        QTRY_VERIFY(kioskSettled(*view));
        QVERIFY(view->click(QStringLiteral("table_t-a2")));
        QTRY_VERIFY(kioskShown(view->find(QStringLiteral("selfOrderWelcomeScreen"))));
        QTRY_VERIFY(kioskSettled(*view));
        QTRY_COMPARE(kioskText(view->find(QStringLiteral("welcomeTitle"))), QStringLiteral("Chào mừng quý khách!"));
        QVERIFY(view->click(QStringLiteral("lang_en")));
        QTRY_COMPARE(kioskText(view->find(QStringLiteral("welcomeTitle"))), QStringLiteral("Welcome!"));
        QTRY_COMPARE(kioskText(view->find(QStringLiteral("startButton"))), QStringLiteral("Continue →"));
        QTRY_COMPARE(view->find(QStringLiteral("startButton"))->opacity(), 1.0); // faded in again
        QVERIFY(view->click(QStringLiteral("startButton")));

        QTRY_VERIFY(kioskShown(view->find(QStringLiteral("selfOrderPhoneScreen"))));
        QTRY_VERIFY(kioskSettled(*view));
        QTRY_COMPARE(kioskText(view->find(QStringLiteral("phoneTitle"))), QStringLiteral("Enter your phone number"));
        // Taps on the page could spell the number: the black box records none of them.
        QVERIFY(BlackBox::secretEntryShown(view->window()->contentItem()));
        QVERIFY(view->type(QStringLiteral("phoneField"), QStringLiteral("0903abc123")));
        QVERIFY(view->click(QStringLiteral("continueButton")));
        QTRY_COMPARE(kioskText(view->find(QStringLiteral("phoneMessage"))),
                     QStringLiteral("That phone number doesn't look right, please check it"));
        QVERIFY(view->type(QStringLiteral("phoneField"), QStringLiteral("0903123456")));
        QVERIFY(view->click(QStringLiteral("continueButton")));
        QTRY_VERIFY(kioskShown(view->find(QStringLiteral("selfOrderMenuScreen"))));
        QTRY_COMPARE(kioskText(view->find(QStringLiteral("menuMessage"))), QStringLiteral("Hello Trần Ngọc Anh!  ·  Points: 295"));
        QTRY_COMPARE(kioskText(view->find(QStringLiteral("menuTitle"))), QStringLiteral("Menu"));
        QTRY_VERIFY(kioskSettled(*view));
        QCOMPARE(int(sandbox::logged("POST", QStringLiteral("/api/self-order/checkin")).size()), 1);

        // Staff take the device back.
        for (int i = 0; i < 3; ++i)
            QVERIFY(view->click(QStringLiteral("menuStaffLogo")));
        QTRY_VERIFY(kioskShown(view->find(QStringLiteral("staffPinDialog"))));
        QVERIFY(view->type(QStringLiteral("staffPinField"), QStringLiteral("2580")));
        QVERIFY(view->click(QStringLiteral("staffPinConfirm")));
        QTRY_COMPARE(view->shell().navigator().currentRouteName(), QStringLiteral("/so-table"));
        QTRY_VERIFY(!view->find(QStringLiteral("selfOrderWelcomeScreen")));
        QVERIFY(!BlackBox::secretEntryShown(view->window()->contentItem()));
        QVERIFY(view->scope().notifier().selfOrderScreenOpen());

        // Closing the kiosk gives the notices back.
        QVERIFY(view->shell().navigator().back());
        QTRY_VERIFY(!view->scope().notifier().selfOrderScreenOpen());
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    void guestPagesHideTheWindowButtonsAndSurviveAPaidBill_data()
    {
        QTest::addColumn<QStringList>("pages"); // opened over the table selection
        QTest::addColumn<QString>("after");     // the route once the bill is paid
        const QString welcome = SelfOrderRoutes::kWelcomeKey, phone = SelfOrderRoutes::kPhoneKey,
                      menu = SelfOrderRoutes::kMenuKey, pay = SelfOrderRoutes::kPayKey;
        QTest::newRow("welcome") << QStringList{welcome} << "/so-lang";
        QTest::newRow("phone") << QStringList{welcome, phone} << "/so-phone";
        QTest::newRow("menu") << QStringList{welcome, phone, menu} << "/so-lang";
        QTest::newRow("resumed menu") << QStringList{menu} << "/so-lang";
        QTest::newRow("payment") << QStringList{welcome, phone, menu, pay} << "/so-pay";
        QTest::newRow("catalogue kiosk") << QStringList{QStringLiteral("retail_catalogue")} << "";
    }
    void guestPagesHideTheWindowButtonsAndSurviveAPaidBill()
    {
        QFETCH(QStringList, pages);
        QFETCH(QString, after);
        auto view = waiterView(QSize(1280, 800));
        const QString token = view->scope().auth()->token().value_or(QString());
        SocketService &socket = SocketService::instance();
        // With this row's token: cleanup() closed the previous row's connection.
        socket.connect(sandbox::baseUrl(), QStringLiteral("sala"), token);
        QTRY_VERIFY_WITH_TIMEOUT(socket.connected(), 5000);
        QStringList heard;
        const auto listener = socket.addListener([&heard](const QString &event, const Json &) { heard << event; });

        // The guests at A2 have ordered.
        Json pho = {{"menu_item_id", "m-pho-bo"}, {"qty", 1}, {"note", ""}, {"mods", Json::array()}};
        Json body = {{"table_id", "t-a2"}, {"channel", "dine_in"}, {"source", "customer_tablet"}, {"items", Json::array({pho})}};
        const Json order = runTask(view->api().pos().createOrUpdateOrder(body));
        const QString orderId = soText(order.value("id", Json()));

        QVariantMap args = SelfOrderKiosk{sandbox::baseUrl(), QStringLiteral("sala"), token}.args();
        SoTableModel table;
        table.id = QStringLiteral("t-a2");
        table.name = QStringLiteral("Bàn A2");
        args.insert(QStringLiteral("table"), SelfOrderRoutes::tableArgs(table));
        args.insert(QStringLiteral("lang"), QStringLiteral("vi"));
        args.insert(QStringLiteral("favorites"), QVariantList());
        args.insert(QStringLiteral("order"), SelfOrderRoutes::jsonArg(order));
        args.insert(QStringLiteral("orderId"), orderId);
        args.insert(QStringLiteral("phone"), QString());
        QVERIFY2(view->load(SelfOrderRoutes::kTableKey, args), qPrintable(view->lastError()));
        QTRY_VERIFY(kioskShown(view->find(QStringLiteral("windowButtons"))));
        AppNavigator &nav = view->shell().navigator();
        for (const QString &key : pages)
            QVERIFY(nav.open(key, args));
        QTRY_VERIFY(kioskSettled(*view));
        QVERIFY(nav.guestPage());
        QVERIFY(!kioskShown(view->find(QStringLiteral("windowButtons"))));

        sandbox::emitEvent({{"event", "payment:done"}, {"branch", "sala"}, {"payload", {{"order_id", sstr(orderId)}}}});
        QTRY_VERIFY_WITH_TIMEOUT(heard.contains(QStringLiteral("payment:done")), 5000);
        QTRY_VERIFY(kioskSettled(*view));
        if (!after.isEmpty())
            QCOMPARE(nav.currentRouteName(), after);
        QVERIFY2(nav.guestPage(), qPrintable(nav.currentKey()));
        QVERIFY(!kioskShown(view->find(QStringLiteral("windowButtons"))));
        if (after == QLatin1String("/so-pay")) {
            // The payment page finishes: the thanks, then the guests' start.
            auto *pay = view->stateAs<SelfOrderPaymentScreenState>();
            QVERIFY(pay);
            QTRY_COMPARE(pay->step(), SelfOrderPaymentScreenState::Step::Thanks);
            pay->returnToStart();
            QTRY_VERIFY(kioskSettled(*view));
            QCOMPARE(nav.currentRouteName(), QStringLiteral("/so-lang"));
            QVERIFY(!kioskShown(view->find(QStringLiteral("windowButtons"))));
        }
        socket.removeListener(listener);
        // Staff take the device back: their pages have the buttons again.
        nav.popUntil([](const QString &route) { return route == SelfOrderRoutes::kTableRoute; });
        QTRY_VERIFY(kioskShown(view->find(QStringLiteral("windowButtons"))));
    }

    void guestsOrderFromTheBookAndTheTillRings()
    {
        auto view = waiterView(QSize(800, 1280));
        AuthProvider *session = view->scope().auth();
        const QString token = session->token().value_or(QString());

        // The till: its own connection, ringing for guests' orders.
        RingController ring([] { return std::unique_ptr<AudioPlayer>(); });
        SocketService till;
        till.hooks.playSound = nullptr;
        till.hooks.configureRing = [&ring](const QString &server, const QString &sound) { ring.configure(server, sound); };
        till.hooks.ring = [&ring](const QString &key) { ring.ring(key); };
        till.hooks.clearRing = [&ring](const QString &key) { ring.clear(key); };
        till.connect(sandbox::baseUrl(), QStringLiteral("sala"), token);
        QTRY_VERIFY_WITH_TIMEOUT(till.client().connected(), 5000);
        runTask(till.reloadSoundConfig());

        SoTableModel table;
        table.id = QStringLiteral("t-a2");
        table.name = QStringLiteral("Bàn A2");
        QVariantMap args = SelfOrderKiosk{sandbox::baseUrl(), QStringLiteral("sala"), token}.args();
        args.insert(QStringLiteral("table"), SelfOrderRoutes::tableArgs(table));
        args.insert(QStringLiteral("lang"), QStringLiteral("vi"));
        args.insert(QStringLiteral("favorites"), QVariantList());
        QVERIFY2(view->load(QStringLiteral("self_order_menu"), args), qPrintable(view->lastError()));
        QTRY_VERIFY(kioskShown(view->find(QStringLiteral("bookOrderView"))));
        QVERIFY(!kioskShown(view->find(QStringLiteral("menuGrid"))));
        QCOMPARE(kioskText(view->find(QStringLiteral("bookCartText"))), QStringLiteral("Giỏ hàng · đ0"));
        QVERIFY(!kioskShown(view->find(QStringLiteral("bookCartBadge"))));

        // Two dishes of the first page, each labelled with its name and price; the disabled one of
        // the second page is never offered. Where the guest is: "1 / 3", the arrows turn a page.
        QTRY_VERIFY(kioskShown(view->find(QStringLiteral("bookHotspot_1"))));
        QCOMPARE(kioskText(view->find(QStringLiteral("bookPageText"))), QStringLiteral("1 / 3"));
        QVERIFY(!view->find(QStringLiteral("bookPageBack"))->isEnabled());
        QVERIFY(view->click(QStringLiteral("bookPageForward")));
        QTRY_COMPARE(kioskText(view->find(QStringLiteral("bookPageText"))), QStringLiteral("2 / 3"));
        QVERIFY(view->click(QStringLiteral("bookPageBack")));
        QTRY_COMPARE(kioskText(view->find(QStringLiteral("bookPageText"))), QStringLiteral("1 / 3"));
        QTRY_VERIFY(kioskShown(view->find(QStringLiteral("bookHotspotLabel_0"))));
        const QQuickItem *label = view->find(QStringLiteral("bookHotspotLabel_0"));
        QStringList labelTexts;
        for (const QQuickItem *child : label->childItems())
            labelTexts << child->property("text").toString();
        QCOMPARE(labelTexts, QStringList{QStringLiteral("Cà phê đen đá · đ25000")});
        // Both coffees want a size: each opens its detail over the book instead of going in without it.
        const auto addFromDetail = [&view] {
            QTRY_VERIFY(kioskShown(view->find(QStringLiteral("bookDetailPanel"))));
            QVERIFY(QQuickTest::qWaitForPolish(view->window()));
            QQuickItem *add = ViewHarness::findIn(view->find(QStringLiteral("bookDetailPanel")), QStringLiteral("detailAdd"));
            QVERIFY(kioskShown(add));
            QTest::mouseClick(view->window(), Qt::LeftButton, {}, add->mapToScene(QPointF(add->width() / 2, add->height() / 2)).toPoint());
            QTRY_VERIFY(!kioskShown(view->find(QStringLiteral("bookDetailPanel"))));
        };
        QVERIFY(view->click(QStringLiteral("bookHotspot_0")));
        addFromDetail();
        QVERIFY(view->click(QStringLiteral("bookHotspot_1")));
        addFromDetail();
        QTRY_COMPARE(kioskText(view->find(QStringLiteral("bookCartText"))), QStringLiteral("Giỏ hàng · đ54000"));
        QVERIFY(kioskShown(view->find(QStringLiteral("bookCartBadge"))));
        QVERIFY(view->click(QStringLiteral("bookCartButton")));
        QTRY_VERIFY(kioskShown(view->find(QStringLiteral("cartSheet"))));
        QVERIFY(!view->find(QStringLiteral("sheet_payButton"))->isEnabled());
        QVERIFY(view->click(QStringLiteral("sheet_sendButton")));
        QTRY_COMPARE(kioskText(view->find(QStringLiteral("menuMessage"))), QStringLiteral("Đã gửi món cho bếp!"));
        QVERIFY(!kioskShown(view->find(QStringLiteral("cartSheet"))));
        QCOMPARE(int(sandbox::logged("POST", QStringLiteral("/api/orders")).size()), 1);

        // At the till: the bell rings for the order, which waits for confirmation with both dishes.
        auto *menu = view->stateAs<SelfOrderMenuScreenState>();
        QVERIFY(menu && menu->hasOrder());
        const QString orderId = menu->orderState().id;
        QTRY_COMPARE_WITH_TIMEOUT(ring.ringKeys(), QStringList{orderId}, 5000);
        PendingOrdersDialogState pending(view->api().printing(), view->shell());
        QTRY_VERIFY(!pending.loading());
        QCOMPARE(pending.orders().size(), 1);
        QCOMPARE(pending.orders()[0].toMap().value("orderId").toString(), orderId);
        QStringList names;
        for (const QVariant &item : pending.items())
            names << item.toMap().value("name").toString();
        QCOMPARE(names, (QStringList{QStringLiteral("Cà phê đen đá"), QStringLiteral("Cà phê sữa đá")}));

        // The guests see their dishes waiting; the sheet now lets them pay.
        QTRY_COMPARE(kioskText(view->find(QStringLiteral("menuMessage"))), QString());
        QVERIFY(view->click(QStringLiteral("bookCartButton")));
        QTRY_COMPARE(kioskText(view->find(QStringLiteral("sheet_sentStatus_0"))), QStringLiteral("Chờ xác nhận"));
        QVERIFY(view->find(QStringLiteral("sheet_payButton"))->isEnabled());
        QCOMPARE(view->takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestSelfOrderView)
#include "tst_self_order_view.moc"
