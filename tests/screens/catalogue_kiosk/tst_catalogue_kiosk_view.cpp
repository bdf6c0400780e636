// ctest-label: integration
// The kiosk and the retail counter on screen against one sandbox: the shopper opens a product from
// the page's details button, adds it twice and takes one off in the cart sheet; the counter then
// shows the kiosk's cart as a tab named after the kiosk, with the tablet icon and the one line.
// Pictures of both windows go to $TILLORA_CATALOGUE_SHOTS_DIR when it is set (else the temporary folder).
#include "api_client.h"
#include "catalogue_kiosk_screen_state.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "retail_screen_state.h"
#include "services/api/pos_api.h"
#include "services/api_service.h"
#include "services/socket_service.h"
#include "services/system_log.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"

#include <QDir>
#include <QQuickItem>
#include <QtTest/QTest>

// Drives the kiosk and counter screens in view harnesses that talk to one sandbox, so that a
// change made in one window can be watched arriving in the other. A test signs in a harness, loads
// a screen into it, then clicks and reads items by object name while checking the screen's state
// object alongside. Clicks and requests finish through the event loop, so each effect is waited
// for before the next step relies on it. The locale, the device id and the socket are
// process-wide: init() sets the first two afresh before each test, and whoever changes the device
// id midway must put it back.
class TestCatalogueKioskView : public QObject
{
    Q_OBJECT

    static std::unique_ptr<ViewHarness> signedIn()
    {
        auto view = std::make_unique<ViewHarness>(sandbox::baseUrl(), QSize(1366, 768));
        AuthProvider *session = view->scope().auth();
        // Login starts only after the session has finished loading, so the two tasks never
        // overlap.
        runTask(session->loaded());
        runTask(session->login(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala")));
        return view;
    }

    // False for a missing item too, so it can be polled before the item exists. In Qt Quick
    // isVisible() also takes hidden parents into account; the width check rules out an item laid
    // out to nothing.
    static bool shown(const ViewHarness &view, const QString &name)
    {
        QQuickItem *item = view.find(name);
        return item && item->isVisible() && item->width() > 0;
    }

    // QVERIFY returns from the function it stands in, so this must return void, and a failure here
    // marks the test as failed without stopping the caller.
    static void save(ViewHarness &view, const QString &name)
    {
        QString dir = qEnvironmentVariable("TILLORA_CATALOGUE_SHOTS_DIR");
        if (dir.isEmpty())
            dir = QDir::tempPath();
        QVERIFY(QDir().mkpath(dir));
        // A window that is not yet exposed may have nothing rendered to grab.
        QVERIFY(QTest::qWaitForWindowExposed(view.window()));
        const QImage picture = view.window()->grabWindow();
        QVERIFY(!picture.isNull());
        // QImage picks the format from the file suffix, so the name must carry one.
        QVERIFY(picture.save(QDir(dir).filePath(name)));
    }

private Q_SLOTS:
    // The lambda asks for the headers whenever it is called, so a device id set later still
    // counts.
    void initTestCase() { ApiHooks::extraHeaders = [] { return SystemLog::requestHeaders(); }; }

    void init()
    {
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
        SystemLog::deviceId = QStringLiteral("cat-sala-ke-hat");
    }

    void theKioskCartAppearsAtTheCounterAsATabletTab()
    {
        auto kiosk = signedIn();
        QVERIFY2(kiosk->load(QStringLiteral("retail_catalogue")), qPrintable(kiosk->lastError()));
        auto *state = kiosk->stateAs<CatalogueKioskScreenState>();
        QVERIFY(state);
        QVERIFY(ViewHarness::waitFor(state, "bookShown", true, 10000));
        QTRY_VERIFY(shown(*kiosk, QStringLiteral("catalogueDetailsButton")));
        QTRY_COMPARE(kiosk->find(QStringLiteral("catalogueTitle"))->property("text").toString(), QStringLiteral("Kệ hạt điều"));
        QVERIFY(shown(*kiosk, QStringLiteral("catalogueChip_1")));

        QVERIFY(kiosk->click(QStringLiteral("catalogueDetailsButton")));
        QTRY_VERIFY(shown(*kiosk, QStringLiteral("catalogueSidePanel")));
        QCOMPARE(kiosk->find(QStringLiteral("catalogueProductName"))->property("text").toString(),
                 QStringLiteral("Cà phê hạt Robusta 250g"));
        QVERIFY(kiosk->click(QStringLiteral("catalogueAddButton")));
        QVERIFY(kiosk->click(QStringLiteral("catalogueAddButton")));
        // Counts units, not lines: two taps on one product give 2, and the sheet shows them as a
        // single row 0 with quantity 2, which the minus button takes to 1.
        QTRY_COMPARE(state->cartCount(), 2);
        QVERIFY(kiosk->click(QStringLiteral("cataloguePanelCart")));
        QTRY_VERIFY(shown(*kiosk, QStringLiteral("catalogueCartQty_0")));
        QCOMPARE(kiosk->find(QStringLiteral("catalogueCartQty_0"))->property("text").toString(), QStringLiteral("2"));
        QVERIFY(kiosk->click(QStringLiteral("catalogueCartMinus_0")));
        QTRY_COMPARE(kiosk->find(QStringLiteral("catalogueCartQty_0"))->property("text").toString(), QStringLiteral("1"));
        save(*kiosk, QStringLiteral("catalogue-kiosk-cart.png"));
        QVERIFY(kiosk->click(QStringLiteral("catalogueCartClose")));
        // The counter is opened only once the kiosk has no push running, so that it finds the
        // reduced cart.
        QTRY_VERIFY(!state->pushing());

        auto counter = signedIn();
        Json counts = Json::object();
        runTask(counter->api().pos().openShiftCounts(false, counts, 0, QStringLiteral("morning")));
        QVERIFY2(counter->load(QStringLiteral("retail")), qPrintable(counter->lastError()));
        auto *retail = counter->stateAs<RetailScreenState>();
        QVERIFY(retail);
        QVERIFY(ViewHarness::waitFor(retail, "loading", false, 10000));
        int tab = -1;
        // The lambda is called inside the macro, so every retry scans tabs 0 to 7 again. The
        // position is not assumed: tab stays -1 until a title matches, and the index found names
        // the icon and count items below.
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     for (int i = 0; i < 8; ++i) {
                                         QQuickItem *title = counter->find(QStringLiteral("retailTabTitle_%1").arg(i));
                                         if (title && title->property("text").toString() == QStringLiteral("Kệ hạt điều"))
                                             tab = i;
                                     }
                                     return tab >= 0;
                                 }()),
                                 10000);
        QQuickItem *icon = counter->find(QStringLiteral("retailTabIcon_%1").arg(tab));
        QVERIFY(icon && icon->isVisible());
        QCOMPARE(icon->property("name").toString(), QStringLiteral("tablet"));
        QCOMPARE(counter->find(QStringLiteral("retailTabCount_%1").arg(tab))->isVisible(), true);
        save(*counter, QStringLiteral("catalogue-kiosk-at-counter.png"));
        // Checked last, to cover the warnings of the whole run.
        QCOMPARE(kiosk->takeWarnings(), QStringList());
        QCOMPARE(counter->takeWarnings(), QStringList());
    }

    // The shopper's customer comes from the kiosk's own dialog (a phone number, never the staff's
    // customer list); when the counter sells the kiosk's tab the kiosk forgets the cart and the
    // customer, so the next shopper starts afresh.
    void theCounterSellingTheTabLeavesTheKioskEmpty()
    {
        auto kiosk = signedIn();
        SocketService &socket = SocketService::instance();
        // The socket is a singleton and may still be connected from earlier. It needs the token,
        // hence the sign-in first.
        if (!socket.connected())
            socket.connect(sandbox::baseUrl(), QStringLiteral("sala"), kiosk->scope().auth()->token().value_or(QString()));
        QTRY_VERIFY_WITH_TIMEOUT(socket.connected(), 5000);
        QVERIFY2(kiosk->load(QStringLiteral("retail_catalogue")), qPrintable(kiosk->lastError()));
        auto *state = kiosk->stateAs<CatalogueKioskScreenState>();
        QVERIFY(state);
        QVERIFY(ViewHarness::waitFor(state, "bookShown", true, 10000));
        QVERIFY(!shown(*kiosk, QStringLiteral("windowButtons")));

        QVERIFY(kiosk->click(QStringLiteral("catalogueCustomerButton")));
        QTRY_VERIFY(shown(*kiosk, QStringLiteral("catalogueCustomerDialog")));
        // The staff's picker must not exist at all, which is stricter than being hidden.
        QVERIFY(!kiosk->find(QStringLiteral("customerPickerDialog")));
        QVERIFY(!shown(*kiosk, QStringLiteral("catalogueCustomerName")));
        QVERIFY(kiosk->type(QStringLiteral("catalogueCustomerPhone"), QStringLiteral("0903123456")));
        QVERIFY(kiosk->click(QStringLiteral("catalogueCustomerConfirm")));
        QTRY_COMPARE(state->customerLabel(), QStringLiteral("Trần Ngọc Anh"));

        QTRY_VERIFY(shown(*kiosk, QStringLiteral("catalogueDetailsButton")));
        QVERIFY(kiosk->click(QStringLiteral("catalogueDetailsButton")));
        QTRY_VERIFY(shown(*kiosk, QStringLiteral("catalogueAddButton")));
        QVERIFY(kiosk->click(QStringLiteral("catalogueAddButton")));
        QTRY_COMPARE(state->cartCount(), 1);
        // The slot number goes into the path of the request below, so it must have been assigned,
        // and no push may still be running when the tab is closed.
        QTRY_VERIFY(!state->pushing() && state->counterSlot() > 0);

        // At the counter (a device of its own): the tab is sold and closed.
        const QString kioskDevice = SystemLog::deviceId;
        // The swap lasts for this one request: runTask() waits for it, and the kiosk's own id is
        // back before the kiosk is watched again.
        SystemLog::deviceId = QStringLiteral("quay-1");
        runTask(kiosk->api().deleteJson(QStringLiteral("/api/retail/cart/") + QString::number(state->counterSlot()),
                                        QStringLiteral("close"), Json{{"device", "quay-1"}}));
        SystemLog::deviceId = kioskDevice;
        // Nothing is clicked on the kiosk here; its count must fall from 1 to 0 by itself. The
        // customer is then checked without a retry, so it has to be gone by the time the cart
        // reads empty.
        QTRY_COMPARE_WITH_TIMEOUT(state->cartCount(), 0, 5000);
        QVERIFY(!state->hasCustomer());
        QCOMPARE(state->customerLabel(), QStringLiteral("Bán cho người tiêu dùng"));
        QCOMPARE(kiosk->takeWarnings(), QStringList());
    }
};

// Showing and grabbing windows needs the GUI application object that QTEST_MAIN creates. The moc
// include after it is required because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TestCatalogueKioskView)
#include "tst_catalogue_kiosk_view.moc"
