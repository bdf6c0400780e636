// The application's one PIN gate: five wrong PINs, then a wait that doubles after each further five and
// is said in words; the server's word on a PIN (right, or a wait) is kept.
#include "l10n.h"
#include "services/pin_gate.h"

#include <QTest>

// Drives a PinGate through wrong PINs, right PINs and server answers, and checks the wait it
// reports and the words it gives for it. The gates read their time from a local variable that the
// test moves by hand, so waits of minutes pass without sleeping and every expected number is
// exact. Methods with a _data partner run once per row of its table.
class TestPinGate : public QObject
{
    Q_OBJECT
private slots:
    void waitsAfterWrongPins_data();
    void waitsAfterWrongPins();
    void rightPinStartsAgain();
    void serverWord_data();
    void serverWord();
    void waitInWords_data();
    void waitInWords();
    void lockedTextSaysTheWaitInWords();
};

void TestPinGate::waitsAfterWrongPins_data()
{
    QTest::addColumn<int>("wrong");
    QTest::addColumn<qint64>("waitMs");
    QTest::newRow("four: no wait") << 4 << qint64(0);
    QTest::newRow("five: 30 s") << 5 << qint64(30000);
    // Five wrong PINs start 30 s, which the loop sits out; tries six to nine start no new wait, so
    // 0 is left.
    QTest::newRow("nine: no wait once the first is sat out") << 9 << qint64(0);
    QTest::newRow("ten: 1 min") << 10 << qint64(60000);
    QTest::newRow("fifteen: 2 min") << 15 << qint64(120000);
}

void TestPinGate::waitsAfterWrongPins()
{
    QFETCH(int, wrong);
    QFETCH(qint64, waitMs);
    qint64 now = 1000;
    // The clock lambda holds now by reference, so adding to now moves the gate's time.
    PinGate gate([&now] { return now; });
    for (int i = 0; i < wrong; ++i) {
        gate.wrongPin();
        // Each wait is sat out before the next try, as a person must.
        if (i + 1 < wrong)
            now += gate.waitMs();
    }
    QCOMPARE(gate.waitMs(), waitMs);
    QCOMPARE(gate.locked(), waitMs > 0);
    if (waitMs > 0) {
        // Pins the boundary: with a 30000 ms wait the gate is still shut at 29999 ms and open at
        // exactly 30000 ms.
        now += waitMs - 1;
        QVERIFY(gate.locked());
        now += 1;
        QVERIFY(!gate.locked());
    }
}

void TestPinGate::rightPinStartsAgain()
{
    qint64 now = 0;
    PinGate gate([&now] { return now; });
    for (int i = 0; i < 4; ++i)
        gate.wrongPin();
    gate.rightPin();
    // Eight wrong PINs in all, yet no lock, because the right PIN between them set the count back
    // to zero; the next one is the fifth in a row.
    for (int i = 0; i < 4; ++i)
        gate.wrongPin();
    QVERIFY(!gate.locked());
    gate.wrongPin();
    QVERIFY(gate.locked());
}

void TestPinGate::serverWord_data()
{
    QTest::addColumn<int>("localWrong"); // wrong PINs counted here first
    QTest::addColumn<QString>("check");
    QTest::addColumn<int>("serverWaitS"); // -1: none said
    QTest::addColumn<qint64>("waitMs");
    QTest::newRow("a wrong PIN without a wait") << 1 << "wrong" << -1 << qint64(0);
    QTest::newRow("the server's wait begins") << 0 << "wrong" << 30 << qint64(30000);
    QTest::newRow("refused while the server waits") << 0 << "locked" << 12 << qint64(12000);
    // Five local wrong PINs give 30 s, so the server's 10 s must not shorten it: the longer of the
    // two waits stands.
    QTest::newRow("a shorter server wait keeps the local one") << 5 << "locked" << 10 << qint64(30000);
    QTest::newRow("a longer server wait is kept") << 5 << "locked" << 120 << qint64(120000);
    QTest::newRow("a right PIN clears the gate") << 5 << "right" << -1 << qint64(0);
}

void TestPinGate::serverWord()
{
    QFETCH(int, localWrong);
    QFETCH(QString, check);
    QFETCH(int, serverWaitS);
    QFETCH(qint64, waitMs);
    qint64 now = 0;
    PinGate gate([&now] { return now; });
    for (int i = 0; i < localWrong; ++i)
        gate.wrongPin();
    // -1 becomes nullopt, which keeps "no wait said" apart from a wait of zero seconds.
    gate.heard(check, serverWaitS < 0 ? std::nullopt : std::optional<int>(serverWaitS));
    QCOMPARE(gate.waitMs(), waitMs);
}

void TestPinGate::waitInWords_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("words");
    QTest::newRow("seconds") << 30 << "30 giây";
    QTest::newRow("a minute") << 60 << "1 phút";
    QTest::newRow("minute and seconds") << 90 << "1 phút 30 giây";
    QTest::newRow("minutes") << 480 << "8 phút";
    QTest::newRow("an hour") << 3600 << "1 giờ";
    // 3840 s is 3600 + 240; parts that are zero are left out, except when the whole wait is zero.
    QTest::newRow("hour and minutes") << 3840 << "1 giờ 4 phút";
    QTest::newRow("hour, minute, second") << 3661 << "1 giờ 1 phút 1 giây";
    QTest::newRow("none") << 0 << "0 giây";
}

void TestPinGate::waitInWords()
{
    QFETCH(int, seconds);
    QFETCH(QString, words);
    QCOMPARE(PinGate::waitInWords(seconds), words);
}

void TestPinGate::lockedTextSaysTheWaitInWords()
{
    qint64 now = 0;
    PinGate gate([&now] { return now; });
    for (int i = 0; i < 10; ++i) {
        gate.wrongPin();
        // Sits out the first 30 s, so the tenth wrong PIN starts the 60 s wait.
        if (i == 4)
            now += gate.waitMs();
    }
    now += 500; // a part of a second still counts as one
    QCOMPARE(gate.lockedText(), QStringLiteral("Nhập sai quá nhiều lần, vui lòng thử lại sau 1 phút"));
    // 29500 ms are left, rounded up to 30 s.
    now += 30000;
    QCOMPARE(gate.lockedText(), QStringLiteral("Nhập sai quá nhiều lần, vui lòng thử lại sau 30 giây"));
}

QTEST_GUILESS_MAIN(TestPinGate)
#include "tst_pin_gate.moc"
