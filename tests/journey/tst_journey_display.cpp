// ctest-label: journey
// ctest-env: TZ=Asia/Ho_Chi_Minh
// The customer display end to end: the real display program on an X server with two screens (Xvfb),
// started and fed by the application while a cashier puts a dish on a table's bill. The display
// covers the second screen and changes from the idle view to the bill; the first screen stays as it
// was. Pictures: build/journey/display-NN-<step>.png (the POS) and display-screen-<n>-<step>.png.
#include "journey_app.h"
#include "x_screens.h"
#include "providers/customer_display_controller.h"
#include "providers/second_screen.h"
#include "root/tillora_pos_app_state.h"
#include "support/run_task.h"
#include "ui/app_shell.h"
#include "ui/screen_context.h"

#include <QImage>
#include <QProcess>
#include <QQuickView>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QtTest/QTest>

using journey::JourneyApp;

class TestJourneyDisplay : public QObject
{
    Q_OBJECT



private Q_SLOTS:
    // Not a test of its own: the journey runs it on the X server to take the pictures.
    void grabScreens()
    {
        const QString prefix = qEnvironmentVariable("TILLORA_GRAB_PREFIX");
        if (prefix.isEmpty())
            QSKIP("run by the display journey on its X server");
        const QString step = qEnvironmentVariable("TILLORA_GRAB_STEP");
        int i = 0;
        for (QScreen *screen : QGuiApplication::screens())
            QVERIFY(screen->grabWindow(0).save(prefix + QStringLiteral("%1-%2.png").arg(i++).arg(step)));
    }

    void aBillOnThePosReachesTheDisplay()
    {
        if (!journey::XScreens::installed())
            QSKIP("Xvfb is not installed");
        journey::XScreens screens;
        QVERIFY(screens.up());

        JourneyApp app(QStringLiteral("display-"));
        QVERIFY(app.started());
        CustomerDisplayController *controller = journey::customerDisplayOf(app.window());
        QVERIFY(controller);

        // The display program goes to the X server; this process stays where it is.
        const quint16 port = journey::freeLoopbackPort();
        QVERIFY(port);
        SecondScreen screen(SecondScreenOptions{.program = journey::displayHostProgram(), .port = port, .timers = {}, .token = {}});
        QSignalSpy pushes(&screen, &SecondScreen::pushed);
        screens.onIt([&] { runTask(screen.open(controller)); });
        QVERIFY(screen.windowOpen());

        QVERIFY(journey::openPosAsCashier(app));
        // Covered: the second screen shows the idle display, the first does not.
        QList<QImage> idle;
        QVERIFY(QTest::qWaitFor([&] {
            idle = screens.grab(QStringLiteral("display-screen-"), QStringLiteral("idle"));
            return idle.size() == 2 && idle[1].pixelColor(512, 384) != QColor(Qt::black);
        }, 20000));

        QVERIFY(app.tap(QStringLiteral("shiftButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("denomField_0")), 10000);
        QVERIFY(app.type(QStringLiteral("denomField_0"), QStringLiteral("1")));
        QVERIFY(app.tap(QStringLiteral("openShiftButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("shiftDialog")), 10000);
        QVERIFY(app.tap(QStringLiteral("tableCard_A1")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("billPane")), 10000);
        QVERIFY(app.tap(QStringLiteral("addFnb")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("menuPickerPanel")), 10000);
        QVERIFY(journey::searchAndPickDish(app, QStringLiteral("cam vắt"), QStringLiteral("Nước cam vắt")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("billLine_0")), 10000);
        QVERIFY(app.shot(QStringLiteral("pos-bill")));

        // The bill reached the display: a push of it went through, and the second screen changed.
        QTRY_COMPARE_WITH_TIMEOUT(controller->data().mode, CustomerDisplayMode::Order, 10000);
        QCOMPARE(controller->data().items.value(0).name, QStringLiteral("Nước cam vắt"));
        QTRY_VERIFY_WITH_TIMEOUT(!pushes.isEmpty() && pushes.last().at(0).toBool(), 10000);
        QList<QImage> bill;
        QVERIFY(QTest::qWaitFor([&] {
            bill = screens.grab(QStringLiteral("display-screen-"), QStringLiteral("bill"));
            return bill.size() == 2 && bill[1] != idle[1];
        }, 20000));
        QCOMPARE(bill[0], idle[0]);

        runTask(screen.close());
        QVERIFY(!screen.windowOpen());
        QVERIFY(screens.stop());
    }
};

QTEST_MAIN(TestJourneyDisplay)
#include "tst_journey_display.moc"
