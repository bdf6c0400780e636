// ctest-label: integration
// The kiosk on screen against the sandbox, as staff and guests use it: the launcher's "ipad" module
// opens the table selection with notices muted; a table leads to the welcome page, whose tiles switch
// the texts; the phone page refuses a short number and checks a member in; three taps on the logo and
// the device PIN bring the table selection back; the kiosk's closing unmutes the notices.
#include "l10n.h"
#include "launcher_screen_state.h"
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
        QTRY_COMPARE(kioskText(view->find(QStringLiteral("menuGuest"))), QStringLiteral("Trần Ngọc Anh"));
        QCOMPARE(kioskText(view->find(QStringLiteral("menuMessage"))), QStringLiteral("Hello Trần Ngọc Anh!  ·  Points: 295"));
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
};

QTEST_MAIN(TestSelfOrderView)
#include "tst_self_order_view.moc"
