// ctest-label: journey
// ctest-env: TZ=Asia/Ho_Chi_Minh
// The customer display end to end: the real display program on an X server with two screens (Xvfb),
// started and fed by the application while a cashier puts a dish on a table's bill. The display
// covers the second screen and changes from the idle view to the bill; the first screen stays as it
// was. At the check-out the guest's screen is read as a guest reads it: the amount from its picture
// (tesseract) and the amount inside its QR (zbar) agree with what the till asks, after a cash part and
// after the bank paid part of a QR. Pictures: build/journey/display-pos-NN-<step>.png (the POS) and
// display-screen-<n>-<step>.png; for the QR, display-qr-pos-NN-<step>.png, display-qr-screen-<n>-qr-<i>.png
// and display-qr-pos-amount-<i>.png.
#include "journey_app.h"
#include "x_screens.h"
#include "providers/customer_display_controller.h"
#include "providers/second_screen.h"
#include "root/tillora_pos_app_state.h"
#include "support/run_task.h"
#include "ui/app_shell.h"
#include "ui/screen_context.h"

#include <QImage>
#include <QRegularExpression>
#include <QProcess>
#include <QQuickView>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QtTest/QTest>

#ifdef TILLORA_HAVE_ZBAR
#include <zbar.h>
using namespace zbar;
#endif

using journey::JourneyApp;

namespace {

#ifdef TILLORA_HAVE_ZBAR
// The QR codes in a picture: their text and the rectangle each covers.
QList<std::pair<QString, QRect>> displayQrCodes(const QImage &picture)
{
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    QByteArray raw;
    for (int y = 0; y < grey.height(); ++y)
        raw.append(reinterpret_cast<const char *>(grey.constScanLine(y)), grey.width());
    zbar_image_scanner_t *scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t *image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, unsigned(grey.width()), unsigned(grey.height()));
    zbar_image_set_data(image, raw.constData(), unsigned(raw.size()), nullptr);
    zbar_scan_image(scanner, image);
    QList<std::pair<QString, QRect>> out;
    for (const zbar_symbol_t *symbol = zbar_image_first_symbol(image); symbol; symbol = zbar_symbol_next(symbol)) {
        QRect box;
        for (unsigned i = 0; i < zbar_symbol_get_loc_size(symbol); ++i)
            box |= QRect(zbar_symbol_get_loc_x(symbol, i), zbar_symbol_get_loc_y(symbol, i), 1, 1);
        out.append({QString::fromUtf8(zbar_symbol_get_data(symbol), int(zbar_symbol_get_data_length(symbol))), box});
    }
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return out;
}
#endif

// The amount (field 54) of a bank-transfer QR's text; -1 when it has none.
qint64 displayQrAmount(const QString &payload)
{
    for (qsizetype at = 0; at + 4 <= payload.size();) {
        const QString id = payload.mid(at, 2);
        bool ok = false;
        const int length = payload.mid(at + 2, 2).toInt(&ok);
        if (!ok)
            return -1;
        if (id == u"54")
            return payload.mid(at + 4, length).toLongLong();
        at += 4 + length;
    }
    return -1;
}

// The first amount ("25.000") that tesseract reads in the picture; -1 when it reads none.
qint64 displayTextAmount(const QImage &band, const QString &keepAs)
{
    const QString file = keepAs;
    if (!band.scaled(band.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(file))
        return -1;
    QProcess ocr;
    ocr.start(QStringLiteral("tesseract"), {file, QStringLiteral("stdout"), QStringLiteral("--psm"), QStringLiteral("6")});
    if (!journey::helperFinished(ocr, 60000))
        return -1;
    const QString text = QString::fromUtf8(ocr.readAllStandardOutput());
    static const QRegularExpression amount(QStringLiteral("(\\d{1,3}(?:[.,]\\d{3})+)"));
    const QRegularExpressionMatch found = amount.match(text);
    if (!found.hasMatch()) {
        qWarning().noquote() << "tesseract read:" << text;
        return -1;
    }
    return found.captured(1).remove(QLatin1Char('.')).remove(QLatin1Char(',')).toLongLong();
}

// What the way to the guest's screen knew when a wait for it ran out.
QString displayWayOf(const CustomerDisplayController &controller, const SecondScreen &screen)
{
    return QStringLiteral("the guest's screen did not show it; the till's content: %1, pushes failed in a row: %2%3")
        .arg(customerDisplayModeName(controller.data().mode))
        .arg(screen.failures())
        .arg(screen.reachable() ? QString() : QStringLiteral(", the display is unreachable"));
}

// The shift opened, table A1 shown with one orange juice on its bill.
bool openA1WithOrangeJuice(JourneyApp &app)
{
    const auto until = [](const std::function<bool()> &done) { return QTest::qWaitFor(done, 10000); };
    return app.tap(QStringLiteral("shiftButton")) && until([&] { return app.shown(QStringLiteral("denomField_0")); })
        && app.type(QStringLiteral("denomField_0"), QStringLiteral("1")) && app.tap(QStringLiteral("openShiftButton"))
        && until([&] { return !app.find(QStringLiteral("shiftDialog")); }) && app.tap(QStringLiteral("tableCard_A1"))
        && until([&] { return app.shown(QStringLiteral("billPane")); }) && app.tap(QStringLiteral("addFnb"))
        && until([&] { return app.shown(QStringLiteral("menuPickerPanel")); })
        && journey::searchAndPickDish(app, QStringLiteral("cam vắt"), QStringLiteral("Nước cam vắt"))
        && until([&] { return app.shown(QStringLiteral("billLine_0")); });
}

} // namespace

class TestJourneyDisplay : public QObject
{
    Q_OBJECT



private Q_SLOTS:
    // Each journey starts on the day as the sandbox seeds it. The grabber (this program run again on
    // the X server) only takes pictures: a sandbox of its own would cost each picture a server start.
    void init()
    {
        if (qEnvironmentVariableIsEmpty("TILLORA_GRAB_PREFIX"))
            sandbox::reset();
    }

    // Not a test of its own: the journey runs it on the X server to take the pictures.
    void grabScreens()
    {
        const QString prefix = qEnvironmentVariable("TILLORA_GRAB_PREFIX");
        if (prefix.isEmpty())
            QSKIP("run by the display journey on its X server");
        const QString step = qEnvironmentVariable("TILLORA_GRAB_STEP");
        int i = 0;
        for (QScreen *screen : QGuiApplication::screens())
            QVERIFY(journey::savePicture(screen->grabWindow(0).toImage(), prefix + QStringLiteral("%1-%2.png").arg(i++).arg(step)));
    }

    void aBillOnThePosReachesTheDisplay()
    {
        if (!journey::XScreens::installed())
            QSKIP("Xvfb is not installed");
        journey::XScreens screens;
        QVERIFY(screens.up());

        JourneyApp app(QStringLiteral("display-pos-"));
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
        }, 60000));

        QVERIFY(openA1WithOrangeJuice(app));
        QVERIFY(app.shot(QStringLiteral("pos-bill")));

        // The bill reached the display: a push of it went through, and the second screen changed.
        QTRY_COMPARE_WITH_TIMEOUT(controller->data().mode, CustomerDisplayMode::Order, 10000);
        QCOMPARE(controller->data().items.value(0).name, QStringLiteral("Nước cam vắt"));
        QTRY_VERIFY_WITH_TIMEOUT(!pushes.isEmpty() && pushes.last().at(0).toBool(), 10000);
        QList<QImage> bill;
        QVERIFY2(QTest::qWaitFor([&] {
            bill = screens.grab(QStringLiteral("display-screen-"), QStringLiteral("bill"));
            return bill.size() == 2 && bill[1] != idle[1];
        }, 60000), qPrintable(displayWayOf(*controller, screen)));
        QCOMPARE(bill[0], idle[0]);

        runTask(screen.close());
        QVERIFY(!screen.windowOpen());
        QVERIFY(screens.stop());
    }

    // The guest reads one amount: the one the QR asks. After a cash part the QR is made for the rest;
    // after the bank paid part of it, a new one for what is left.
    void theGuestReadsTheAmountTheQrAsks()
    {
#ifndef TILLORA_HAVE_ZBAR
        QSKIP("zbar is not installed");
#else
        if (!journey::XScreens::installed())
            QSKIP("Xvfb is not installed");
        if (QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty())
            QSKIP("tesseract is not installed");
        journey::XScreens screens;
        QVERIFY(screens.up());
        JourneyApp app(QStringLiteral("display-qr-pos-"));
        QVERIFY(app.started());
        CustomerDisplayController *controller = journey::customerDisplayOf(app.window());
        QVERIFY(controller);
        const quint16 port = journey::freeLoopbackPort();
        QVERIFY(port);
        SecondScreen screen(SecondScreenOptions{.program = journey::displayHostProgram(), .port = port, .timers = {}, .token = {}});
        screens.onIt([&] { runTask(screen.open(controller)); });
        QVERIFY(screen.windowOpen());

        QVERIFY(journey::openPosAsCashier(app));
        QVERIFY(openA1WithOrangeJuice(app));
        QTRY_COMPARE_WITH_TIMEOUT(controller->data().mode, CustomerDisplayMode::Order, 10000);
        const qint64 total = qint64(controller->data().total);
        QVERIFY(total > 10000);
        QVERIFY(app.tap(QStringLiteral("menuPickerBack")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("tableCard_A1")), 10000);
        QVERIFY(app.tap(QStringLiteral("sendKitchen")));
        QTRY_VERIFY_WITH_TIMEOUT(app.toastShown(QStringLiteral("Đã gửi món vào bếp/bar.")), 10000);

        // Reads the guest's screen once it shows a QR asking `expected`: the QR's amount and the
        // amount written under it.
        int picture = 0;
        const auto guestReads = [&](qint64 expected) -> std::pair<qint64, qint64> {
            std::pair<qint64, qint64> read{-1, -1};
            (void)QTest::qWaitFor([&] {
                const QList<QImage> shot = screens.grab(QStringLiteral("display-qr-screen-"), QStringLiteral("qr-%1").arg(++picture));
                if (shot.size() != 2)
                    return false;
                const auto codes = displayQrCodes(shot[1]);
                if (codes.size() != 1 || displayQrAmount(codes[0].first) != expected)
                    return false;
                const QRect qr = codes[0].second;
                // The line right under the QR, across the card.
                const QRect band(qr.center().x() - 260, qr.bottom() + 4, 520, 72);
                read = {displayQrAmount(codes[0].first),
                        displayTextAmount(shot[1].copy(band.intersected(shot[1].rect())),
                                          QCoreApplication::applicationDirPath()
                                              + QStringLiteral("/../journey/display-qr-pos-amount-%1.png").arg(picture))};
                return true;
            }, 30000);
            return read;
        };

        // 10.000đ in cash, the rest by QR.
        QVERIFY(app.tap(QStringLiteral("payButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("checkoutDialog")), 10000);
        QVERIFY(app.tap(QStringLiteral("method_cash")));
        QVERIFY(app.type(QStringLiteral("amountField"), QStringLiteral("10000")));
        QVERIFY(app.tap(QStringLiteral("addLineButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("paymentLine_0")), 10000);
        QVERIFY(app.tap(QStringLiteral("method_bank")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("qrImage")), 10000);
        QVERIFY(app.shot(QStringLiteral("checkout-qr")));
        const qint64 rest = total - 10000;
        const auto afterCash = guestReads(rest);
        // A guest's screen that never showed the QR: the till as it was then, for the failure.
        const auto qrSeen = [&](qint64 read, const QString &step) {
            if (read == -1)
                app.shot(step);
            return read != -1;
        };
        QVERIFY2(qrSeen(afterCash.first, QStringLiteral("guest-screen-without-qr")), qPrintable(displayWayOf(*controller, screen)));
        QCOMPARE(afterCash.first, rest);
        QCOMPARE(afterCash.second, rest);

        // The bank pays 5.000đ of that QR: the till asks the rest, and so does the guest's screen.
        const Json part = journey::control(QStringLiteral("payments/mark-paid"), {{"table_code", "A1"}, {"amount", 5000}});
        QCOMPARE(part.value("fully_settled", true), false);
        QTRY_COMPARE_WITH_TIMEOUT(controller->data().total, double(rest - 5000), 20000);
        QVERIFY(app.shot(QStringLiteral("checkout-qr-rest")));
        const auto afterBank = guestReads(rest - 5000);
        QVERIFY2(qrSeen(afterBank.first, QStringLiteral("guest-screen-without-new-qr")), qPrintable(displayWayOf(*controller, screen)));
        QCOMPARE(afterBank.first, rest - 5000);
        QCOMPARE(afterBank.second, rest - 5000);

        runTask(screen.close());
        QVERIFY(screens.stop());
#endif
    }
};

QTEST_MAIN(TestJourneyDisplay)
#include "tst_journey_display.moc"
