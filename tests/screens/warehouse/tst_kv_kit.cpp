// The kit's view rules: the colour of each document status and the widths of table header cells.
#include "kv_kit.h"
#include "theme/tillora_theme.h"

#include <QtTest/QTest>

// Each _data slot fills the rows for the test of the same name; QtTest runs that test once per
// row, and QFETCH reads the columns by name, so a renamed column must change in both places.
class TestKvKit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void statusColours_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("colour");
        // A plain 0xRRGGBB number gives an opaque QColor, as this constructor ignores alpha.
        QTest::newRow("received") << "received" << QColor(0x3FE08F);
        QTest::newRow("returned") << "returned" << QColor(0x3FE08F);
        QTest::newRow("approved") << "approved" << QColor(0x3FE08F);
        QTest::newRow("confirmed") << "confirmed" << QColor(0x0891B2);
        QTest::newRow("cancelled") << "cancelled" << QColor(0xFF6B6B);
        QTest::newRow("draft") << "draft" << QColor(0x677084);
        // The match is case sensitive: "Approved" gets the same grey as a draft, not the green of
        // "approved".
        QTest::newRow("unknown") << "Approved" << QColor(0x677084);
        QTest::newRow("empty") << "" << QColor(0x677084);
    }
    void statusColours()
    {
        QFETCH(QString, status);
        QFETCH(QColor, colour);
        QCOMPARE(kvStatusColor(status), colour);
    }

    void headerWidths_data()
    {
        QTest::addColumn<QList<double>>("widths");
        QTest::addColumn<QList<int>>("flexes");
        QTest::addColumn<double>("available");
        QTest::addColumn<QList<double>>("shares");
        // A width of -1 marks a cell without a fixed width. Flex 0 still counts as 1 there, so 300
        // is split in two.
        QTest::newRow("flex 0 and flex 1 share equally") << QList<double>{-1, -1} << QList<int>{0, 1} << 300.0
                                                         << QList<double>{150, 150};
        // 506 - 110 - 96 leaves 300, shared 2:1 as 200 and 100. The flex of a fixed cell takes no
        // part.
        QTest::newRow("fixed cells first, the rest by flex") << QList<double>{110, -1, -1, 96} << QList<int>{0, 2, 1, 0}
                                                             << 506.0 << QList<double>{110, 200, 100, 96};
        // -3 becomes 1, so the flexes add up to 4 and 400 is split into 100 and 300.
        QTest::newRow("negative flex counts as 1") << QList<double>{-1, -1} << QList<int>{-3, 3} << 400.0
                                                   << QList<double>{100, 300};
        // 150 - 200 would leave -50: the flexible cell stops at 0 and the fixed one is not shrunk.
        QTest::newRow("fixed cells wider than the row") << QList<double>{200, -1} << QList<int>{0, 1} << 150.0
                                                        << QList<double>{200, 0};
    }
    void headerWidths()
    {
        QFETCH(QList<double>, widths);
        QFETCH(QList<int>, flexes);
        QFETCH(double, available);
        QFETCH(QList<double>, shares);
        QCOMPARE(kvHeaderCellWidths(widths, flexes, available), shares);
    }
};

QTEST_GUILESS_MAIN(TestKvKit)
#include "tst_kv_kit.moc"
