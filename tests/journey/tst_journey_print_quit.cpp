// ctest-label: journey
// ctest-env: TZ=Asia/Ho_Chi_Minh
// The owner types in the print designer and closes the application at once, before the edit's save
// has gone out: the quit sends it and waits for its answer while the screens and the services are
// still whole, then everything is torn down without sending anything more, and the run ends cleanly
// (this test's process runs the application's own event loop to its end and exits 0).
#include "back_office_steps.h"

#include <QTimer>
#include <QtTest/QTest>

using namespace backoffice;

class TestJourneyPrintQuit : public QObject, protected Steps
{
    Q_OBJECT

private Q_SLOTS:
    void quitWhileAnEditWaitsForItsSave()
    {
        sandbox::reset();
        const QString autoSave = QStringLiteral("/api/templates/auto-save");
        {
            JourneyApp app(QStringLiteral("print-quit-"));
            QVERIFY(app.started());
            QVERIFY(signInAsOwner(app));
            QVERIFY(app.tap(QStringLiteral("tile_settings")));
            QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("settingsScreen")), 10000);
            QVERIFY(openSection(app, "print"));
            QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("printTemplateDesigner")), 10000);
            sandbox::clearRequests();
            // The save is slow too: the quit waits for its answer, not only for it to leave.
            sandbox::delayRoute("POST", autoSave, 400);
            QVERIFY(app.type(QStringLiteral("printStore_storeSubtitle"), QStringLiteral("Đóng cửa lúc 22:00")));
            QVERIFY(app.shot(QStringLiteral("typed")));

            // Closed before the save's 700 ms have passed: the application's loop runs and ends.
            QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
            QCOMPARE(QCoreApplication::exec(), 0);
            QCOMPARE(billTexts().value("storeSubtitle", std::string()), std::string("Đóng cửa lúc 22:00"));
            sandbox::clearRequests();
        }
        // The teardown sent nothing (no save through a client being destroyed).
        QCoreApplication::processEvents();
        QVERIFY2(sandbox::logged("POST", autoSave).isEmpty(), qPrintable(sandbox::requestLines().join(u',')));
    }
};

QTEST_MAIN(TestJourneyPrintQuit)
#include "tst_journey_print_quit.moc"
