// ctest-label: view
// The customer display offscreen in each mode: what is shown beside (or instead of) the advertisements,
// the QR drawn from its text, and the advertisement picture once it is materialised.
#include "screens/customer_display/customer_display_screen_state.h"
#include "support/view_harness.h"

#include <QtTest/QTest>

class TestCustomerDisplayView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // This machine's GStreamer lacks the plugins a player needs and crashes making one; the FFmpeg
        // backend plays what the display is given.
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    }

    void modes_data()
    {
        QTest::addColumn<QString>("sample");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        QTest::newRow("idle without advertisements")
            << "" << QStringList{"adCanvas", "adFallback"} << QStringList{"orderPanel", "paymentCard", "paidBanner"};
        QTest::newRow("idle with an advertisement")
            << "ads" << QStringList{"adCanvas", "adLayerB"} << QStringList{"adFallback", "orderPanel", "paidBanner"};
        QTest::newRow("order") << "order" << QStringList{"adCanvas", "orderPanel", "orderLines", "orderTotal"}
                               << QStringList{"orderEmpty", "orderPaidBefore", "paymentCard", "paidBanner", "adFallback"};
        QTest::newRow("order, part paid") << "part-paid" << QStringList{"orderPanel", "orderPaidBefore", "orderTotal"}
                                          << QStringList{"paymentCard", "paidBanner"};
        QTest::newRow("payment") << "payment" << QStringList{"adCanvas", "paymentCard", "paymentQrCode", "paymentTaxLine"}
                                 << QStringList{"orderPanel", "paidBanner", "paymentQrImage"};
        QTest::newRow("paid") << "paid" << QStringList{"paidBanner", "paidThanks"}
                              << QStringList{"adCanvas", "orderPanel", "paymentCard"};
    }
    void modes()
    {
        QFETCH(QString, sample);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        ViewHarness view;
        QVariantMap args;
        args.insert(QStringLiteral("sample"), sample);
        QVERIFY2(view.load(QStringLiteral("customer-display"), args), qPrintable(view.lastError()));
        auto *state = view.stateAs<CustomerDisplayScreenState>();
        QVERIFY(state);
        if (!sample.isEmpty() && sample != QLatin1String("paid"))
            QTRY_VERIFY(state->hasAds());
        for (const QString &name : shown) {
            QQuickItem *item = view.find(name);
            QVERIFY2(item, qPrintable(name));
            QTRY_VERIFY2(item->isVisible() && item->opacity() > 0, qPrintable(name));
        }
        for (const QString &name : hidden) {
            QQuickItem *item = view.find(name);
            QVERIFY2(!item || !item->isVisible(), qPrintable(name));
        }
        if (sample == QLatin1String("order")) {
            QCOMPARE(view.find(QStringLiteral("orderLines"))->property("count").toInt(), 4);
            // The advertisements take 5 of 11 parts of the width.
            QCOMPARE(view.find(QStringLiteral("adCanvas"))->width(), qRound(1280 * 5 / 11.0));
        }
        if (sample == QLatin1String("part-paid")) {
            QCOMPARE(view.find(QStringLiteral("orderPaidBefore"))->property("value").toString(), QStringLiteral("- 100.000đ"));
            QCOMPARE(view.find(QStringLiteral("orderTotal"))->property("label").toString(), QStringLiteral("CÒN PHẢI TRẢ"));
            QCOMPARE(view.find(QStringLiteral("orderTotal"))->property("value").toString(), QStringLiteral("123.500đ"));
        }
        if (sample == QLatin1String("payment"))
            QVERIFY(view.find(QStringLiteral("paymentQrCode"))->property("modules").toInt() >= 21);
        const QStringList warnings = view.takeWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
    }

    // A video advertisement gets its player, which reports its end, or that it cannot open the file, and
    // the display goes on to the next advertisement (the picture; its own time is 20 s).
    void aVideoAdvertPlaysThenGivesWay_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Three frames of 16×16 as an uncompressed stream: the decoder takes the stream for what it is.
        QByteArray frames("YUV4MPEG2 W16 H16 F10:1 Ip A1:1 C420jpeg\n");
        for (int i = 0; i < 3; ++i)
            frames += "FRAME\n" + QByteArray(256, char(128)) + QByteArray(128, char(96));
        QTest::newRow("plays to its end") << frames;
        QTest::newRow("cannot be opened") << QByteArray("not a video");
    }
    void aVideoAdvertPlaysThenGivesWay()
    {
        QFETCH(QByteArray, bytes);
        ViewHarness view;
        QVariantMap args;
        args.insert(QStringLiteral("sample"), QStringLiteral("ads"));
        QVERIFY2(view.load(QStringLiteral("customer-display"), args), qPrintable(view.lastError()));
        auto *state = view.stateAs<CustomerDisplayScreenState>();
        QTRY_VERIFY(state->hasAds());
        const QString picture = state->adSource();
        bool videoShown = false;
        connect(state, &CustomerDisplayScreenState::adChanged, this, [&] { videoShown |= state->adIsVideo(); });
        CustomerAdConfig ads;
        ads.images = {QStringLiteral("data:video/mp4;base64,") + QString::fromLatin1(bytes.toBase64()), picture};
        state->show(CustomerDisplayData{}, ads);
        // Without a player nothing would end the video before its 60 s.
        QTRY_VERIFY(videoShown && state->adSource() == picture);
        const QStringList warnings = view.takeWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
    }
};

QTEST_MAIN(TestCustomerDisplayView)
#include "tst_customer_display_view.moc"
