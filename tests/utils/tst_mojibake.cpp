// The repair of server texts whose UTF-8 bytes were read as Windows-1252: real mojibake comes back,
// correct Vietnamese (which also holds the trigger letters â and á) is never touched.
#include "utils/mojibake.h"

#include <QtTest/QTest>

class TestMojibake : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void repair_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // Mis-decoded texts, as Windows-1252 shows UTF-8 bytes (0x87 is ‡, 0x85 …, 0x93 “, 0x90 unassigned).
        QTest::newRow("tieng viet") << QStringLiteral("Tiáº¿ng Viá»‡t") << QStringLiteral("Tiếng Việt");
        QTest::newRow("nguyen") << QStringLiteral("Nguyá»…n VÄƒn A") << QStringLiteral("Nguyễn Văn A");
        QTest::newRow("unassigned byte 0x90") << QStringLiteral("Ä\u0090á»“ng") << QStringLiteral("Đồng");
        QTest::newRow("cafe") << QStringLiteral("CÃ\u00A0 phÃª sá»¯a") << QStringLiteral("Cà phê sữa");
        // Correct texts stay as they are.
        QTest::newRow("tan binh keeps its a-circumflex") << QStringLiteral("Tân Bình") << QStringLiteral("Tân Bình");
        QTest::newRow("gia ca") << QStringLiteral("Giá cả") << QStringLiteral("Giá cả");
        QTest::newRow("no trigger") << QStringLiteral("Hà Nội") << QStringLiteral("Hà Nội");
        QTest::newRow("outside windows-1252") << QStringLiteral("Giá ưu đãi") << QStringLiteral("Giá ưu đãi");
        QTest::newRow("ascii") << QStringLiteral("Invoice 12") << QStringLiteral("Invoice 12");
        QTest::newRow("empty") << QString() << QString();
        // Decodes, but to a text as marked as the input.
        QTest::newRow("no better") << QStringLiteral("Ã\u0083") << QStringLiteral("Ã\u0083");
        // A lone lead byte is no UTF-8.
        QTest::newRow("cut sequence") << QStringLiteral("Ã") << QStringLiteral("Ã");
        QTest::newRow("emoji beside mojibake") << QStringLiteral("Tiáº¿ng 😀") << QStringLiteral("Tiáº¿ng 😀");
    }
    void repair()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(repairMojibake(input), expected);
        // What is repaired is repaired once.
        QCOMPARE(repairMojibake(repairMojibake(input)), expected);
    }

    void score_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("score");
        QTest::newRow("none") << QStringLiteral("Tiếng Việt") << 0;
        QTest::newRow("a-acute alone") << QStringLiteral("Giá") << 0;
        QTest::newRow("a-acute with ordinal marks") << QStringLiteral("áºá»") << 2;
        QTest::newRow("capitals and a-circumflex") << QStringLiteral("ÃÂÄÆâ") << 5;
    }
    void score()
    {
        QFETCH(QString, text);
        QFETCH(int, score);
        QCOMPARE(mojibakeScore(text), score);
    }
};

QTEST_GUILESS_MAIN(TestMojibake)
#include "tst_mojibake.moc"
