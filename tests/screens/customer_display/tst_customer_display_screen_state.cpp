// ctest-label: unit
// The customer display screen's rules: its money text, the payment card's QR and texts, and the
// advertisement rotation on a fake clock, with the test playing the video player (it reports ends).
#include "l10n.h"
#include "screens/customer_display/customer_display_screen_state.h"
#include "support/fake_debouncer_time.h"
#include "utils/qr_code.h"

#include <QSignalSpy>
#include <QTimer>
#include <qcoro/qcorosignal.h>
#include <QtTest/QTest>

namespace {

CustomerAdConfig playlist(const QStringList &images, int seconds = 20)
{
    CustomerAdConfig ads;
    ads.images = images;
    ads.secondsPerImage = seconds;
    return ads;
}

const QString kPicA = QStringLiteral("/cache/ad_a.img");
const QString kPicB = QStringLiteral("/cache/ad_b.img");
const QString kClipA = QStringLiteral("/cache/ad_a.mp4");
const QString kClipB = QStringLiteral("/cache/ad_b.mov");

struct RotationRig
{
    FakeDebouncerTime time;
    CustomerDisplayScreenState state{time.timers(),
                                     [](QStringList sources) -> QCoro::Task<QStringList> { co_return sources; }};
    // The source on screen at a moment of the fake clock.
    QString at(qint64 ms)
    {
        time.advanceTo(ms);
        return state.currentSource();
    }
};

} // namespace

class TestCustomerDisplayScreenState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { L10n::setLocale(QStringLiteral("vi")); }

    void moneyText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0đ";
        QTest::newRow("grouped") << 1234567.0 << "1.234.567đ";
        QTest::newRow("half rounds away from zero") << 999.5 << "1.000đ";
        QTest::newRow("just under half") << 1000.49 << "1.000đ";
        QTest::newRow("negative below one keeps its sign") << -0.4 << "-0đ";
        QTest::newRow("negative") << -1500.5 << "-1.501đ";
        QTest::newRow("hundreds") << 950.0 << "950đ";
        QTest::newRow("not a number") << qQNaN() << "0đ";
    }
    void moneyText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(CustomerDisplayScreenState::moneyText(value), text);
    }

    // An empty QR text and no picture: the code of a single blank, drawn; a picture sent as data or
    // an address is shown instead.
    void paymentQr_data()
    {
        QTest::addColumn<QString>("qrData");
        QTest::addColumn<QString>("imageUrl");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing: a blank") << "" << "" << "code" << " ";
        QTest::newRow("qr text") << "000201" << "" << "code" << "000201";
        QTest::newRow("data picture") << "000201" << "data:image/png;base64,iVBO" << "data" << "000201";
        QTest::newRow("web picture") << "" << "https://qr.example/x.png" << "web" << " ";
        QTest::newRow("a path is no picture") << "" << "/tmp/x.png" << "code" << " ";
    }
    void paymentQr()
    {
        QFETCH(QString, qrData);
        QFETCH(QString, imageUrl);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        CustomerDisplayScreenState state;
        CustomerDisplayData data;
        data.mode = CustomerDisplayMode::Payment;
        data.qrData = qrData;
        data.qrImageUrl = imageUrl;
        state.show(data, {});
        QCOMPARE(state.qrKind(), kind);
        QCOMPARE(state.qrText(), text);
        const QrMatrix code = encodeQr(state.qrText());
        QVERIFY(!code.isNull());
        QCOMPARE(code.size, 21); // the smallest version fits these texts
    }

    // Tax 0: the payment card hides its subtotal and VAT row; the order shows "0đ" for VAT. A
    // discount row only above 0.
    void paymentAndOrderTexts()
    {
        CustomerDisplayScreenState state;
        CustomerDisplayData data;
        data.mode = CustomerDisplayMode::Payment;
        data.subtotal = 90000;
        data.total = 90000;
        state.show(data, {});
        QVERIFY(!state.showTaxLine());
        QCOMPARE(state.amountText(), QStringLiteral("SỐ TIỀN: 90.000đ"));
        QCOMPARE(state.paymentTitle(), QStringLiteral("Quét mã để thanh toán"));
        QCOMPARE(state.taxText(), QStringLiteral("0đ"));
        QVERIFY(!state.showDiscount());

        data.tax = 6667;
        data.discount = 500;
        data.paymentMethod = QStringLiteral("Chuyển khoản QR");
        state.show(data, {});
        QVERIFY(state.showTaxLine());
        QCOMPARE(state.taxLineText(), QStringLiteral("Tiền hàng: 90.000đ  ·  VAT: 6.667đ"));
        QCOMPARE(state.discountText(), QStringLiteral("- 500đ"));
        QCOMPARE(state.paymentTitle(), QStringLiteral("Chuyển khoản QR"));
        QCOMPARE(state.thanksText(), QStringLiteral("Cảm ơn quý khách • 90.000đ"));
        L10n::setLocale(QStringLiteral("en"));
        QCOMPARE(state.amountText(), QStringLiteral("AMOUNT: 90.000đ"));
    }

    // Images stay secondsPerImage, clamped to 5..120 s.
    void imageTimes_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("shownMs");
        QTest::newRow("2 s is 5 s") << 2 << 5000;
        QTest::newRow("600 s is 120 s") << 600 << 120000;
        QTest::newRow("15 s") << 15 << 15000;
        QTest::newRow("negative is 5 s") << -3 << 5000;
    }
    void imageTimes()
    {
        QFETCH(int, seconds);
        QFETCH(int, shownMs);
        RotationRig rig;
        rig.state.show({}, playlist({kPicA, kPicB}, seconds));
        QCOMPARE(rig.state.currentSource(), kPicA);
        QCOMPARE(rig.at(shownMs - 1), kPicA);
        QCOMPARE(rig.at(shownMs), kPicB);
        QCOMPARE(rig.at(2 * shownMs), kPicA);
    }

    // One advertisement stays: no timer; a lone video loops and its end changes nothing.
    void singleAdvertisementStays()
    {
        RotationRig rig;
        rig.state.show({}, playlist({kPicA}, 5));
        QCOMPARE(rig.time.pending(), 0);
        QCOMPARE(rig.at(600000), kPicA);

        rig.state.show({}, playlist({kClipA}));
        QVERIFY(rig.state.adIsVideo());
        QVERIFY(rig.state.adLoops());
        const int serial = rig.state.adSerial();
        rig.state.adEnded(serial);
        QCOMPARE(rig.state.adSerial(), serial);
        QCOMPARE(rig.time.pending(), 0);
    }

    // Two 10 s videos alternate on their ends; an end reported for an advertisement no longer shown
    // is ignored; a video that does not end is cut at 60 s.
    void videosPlayToTheirEndAtMostAMinute()
    {
        RotationRig rig;
        rig.state.show({}, playlist({kClipA, kClipB}));
        QVERIFY(!rig.state.adLoops());
        const int first = rig.state.adSerial();
        rig.time.advanceTo(10000);
        rig.state.adEnded(first);
        QCOMPARE(rig.state.currentSource(), kClipB);
        rig.state.adEnded(first); // late: the first video's player again
        QCOMPARE(rig.state.currentSource(), kClipB);
        rig.time.advanceTo(20000);
        rig.state.adEnded(rig.state.adSerial());
        QCOMPARE(rig.state.currentSource(), kClipA);

        // A three-minute video beside a picture: cut after 60 s, then the picture's 20 s.
        RotationRig cut;
        cut.state.show({}, playlist({kClipA, kPicA}));
        QCOMPARE(cut.at(59999), kClipA);
        QCOMPARE(cut.at(60000), kPicA);
        QCOMPARE(cut.at(80000), kClipA);
    }

    // The same source at a new position is a new advertisement (it cross-fades).
    void repeatedSourceIsANewAdvertisement()
    {
        RotationRig rig;
        rig.state.show({}, playlist({kPicA, kPicA}, 5));
        QSignalSpy changed(&rig.state, &CustomerDisplayScreenState::adChanged);
        const int serial = rig.state.adSerial();
        rig.time.advanceTo(5000);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(rig.state.adIndex(), 1);
        QVERIFY(rig.state.adSerial() != serial);
    }

    // New content never touches the rotation; a new playlist starts from its first advertisement;
    // the same playlist again is not materialised again.
    void contentAndPlaylistChanges()
    {
        FakeDebouncerTime time;
        int calls = 0;
        CustomerDisplayScreenState state(time.timers(), [&calls](QStringList sources) -> QCoro::Task<QStringList> {
            ++calls;
            co_return sources;
        });
        state.show({}, playlist({kPicA, kPicB}, 5));
        time.advanceTo(5000);
        QCOMPARE(state.adIndex(), 1);
        QSignalSpy adChanged(&state, &CustomerDisplayScreenState::adChanged);
        CustomerDisplayData order;
        order.mode = CustomerDisplayMode::Order;
        order.items = {CustomerLine{QStringLiteral("Trà"), {}, {}, 1, 1000, 1000}};
        state.show(order, playlist({kPicA, kPicB}, 5));
        QCOMPARE(state.mode(), QStringLiteral("order"));
        QCOMPARE(state.lines()->rowCount(), 1);
        QCOMPARE(adChanged.count(), 0);
        QCOMPARE(calls, 1);
        QCOMPARE(state.adIndex(), 1);

        state.show(order, playlist({kPicA, kPicB, kClipA}, 5));
        QCOMPARE(calls, 2);
        QCOMPARE(state.adIndex(), 0);
        QCOMPARE(state.sources().size(), 3);

        state.show(order, playlist({}, 5));
        QVERIFY(!state.hasAds());
        QCOMPARE(time.pending(), 0);
    }

    // A playlist that changes while the previous one is still being materialised is not lost.
    void playlistChangedWhileMaterialising()
    {
        FakeDebouncerTime time;
        QTimer gate; // each materialisation ends when the test lets the gate fire
        gate.setSingleShot(true);
        QList<QStringList> asked;
        CustomerDisplayScreenState state(time.timers(), [&gate, &asked](QStringList sources) -> QCoro::Task<QStringList> {
            asked.append(sources);
            co_await qCoro(&gate, &QTimer::timeout);
            co_return sources;
        });
        QSignalSpy done(&state, &CustomerDisplayScreenState::adsMaterialized);
        state.show({}, playlist({kPicA}));
        state.show({}, playlist({kPicB}));
        QCOMPARE(asked.size(), 1);
        gate.start(0);
        QTRY_COMPARE(asked.size(), 2);
        QCOMPARE(done.count(), 0);
        gate.start(0);
        QVERIFY(done.wait(5000));
        QCOMPARE(state.sources(), QStringList{kPicB});
        QCOMPARE(asked, (QList<QStringList>{{kPicA}, {kPicB}}));
    }
};

QTEST_MAIN(TestCustomerDisplayScreenState)
#include "tst_customer_display_screen_state.moc"
