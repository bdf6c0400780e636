// ctest-label: unit
// The table selection's rules: which statuses mean a table in use and what its card says, and how a
// zone is laid out (floor grid with the last column for tables beyond it, loose grid for tables
// without a place, zones in their order and tables of no zone left out).
#include "l10n.h"
#include "self_order_table_layout.h"

#include <QtTest/QTest>

namespace {

SoTableModel layoutTable(const char *id, const char *zone, double x, double y, const char *status = "empty")
{
    SoTableModel t;
    t.id = QString::fromLatin1(id);
    t.name = t.id.toUpper();
    t.zone = QString::fromLatin1(zone);
    t.posX = x;
    t.posY = y;
    t.status = QString::fromLatin1(status);
    return t;
}

QStringList idsOf(const QList<SoTableModel> &tables)
{
    QStringList out;
    for (const auto &t : tables)
        out << t.id;
    return out;
}

} // namespace

class TestSelfOrderTableLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { L10n::setLocale(QStringLiteral("vi")); }

    void statuses_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QString>("line");
        QTest::newRow("busy") << "busy" << true << "Đang phục vụ";
        QTest::newRow("serving") << "serving" << true << "Đang phục vụ";
        QTest::newRow("paying") << "paying" << true << "Đang phục vụ";
        QTest::newRow("calling") << "calling" << true << "Đang gọi";
        QTest::newRow("empty") << "empty" << false << "Trống";
        QTest::newRow("the tills' occupied is not the kiosk's") << "occupied" << false << "Trống";
        QTest::newRow("capitals") << "Busy" << false << "Trống";
        QTest::newRow("none") << "" << false << "Trống";
    }

    void statuses()
    {
        QFETCH(QString, status);
        QFETCH(bool, busy);
        QFETCH(QString, line);
        QCOMPARE(SelfOrderTableLayout::isBusy(status), busy);
        QCOMPARE(SelfOrderTableLayout::statusText(status), line);
    }

    void zonesAreLaidOutAsOnTheFloor()
    {
        const QList<SoZone> zones{{QStringLiteral("in"), QStringLiteral("Trong nhà")},
                                  {QStringLiteral("garden"), QStringLiteral("Sân vườn")},
                                  {QStringLiteral("roof"), QStringLiteral("Sân thượng")},
                                  {QStringLiteral("upstairs"), QStringLiteral("Lầu 1")}};
        const QList<SoTableModel> tables{
            layoutTable("a1", "in", 0, 0),     layoutTable("s5", "garden", -1, -1),
            layoutTable("a2", "in", 14, 2.5),  layoutTable("x1", "", 3, 0), // no zone: not shown
            layoutTable("s1", "garden", 3, 1), layoutTable("a9", "in", -1, 4),
            layoutTable("r1", "roof", -1, 0),  layoutTable("a3", "in", 4, -1), // placed, no row
            layoutTable("s6", "garden", -1, -1),
        };
        const auto sections = SelfOrderTableLayout::sections(zones, tables);
        QCOMPARE(sections.size(), 4);

        const auto &in = sections[0];
        QCOMPARE(in.zone.id, QStringLiteral("in"));
        QCOMPARE(in.placed.size(), 3);
        QCOMPARE(in.placed[1].table.id, QStringLiteral("a2"));
        QCOMPARE(in.placed[1].column, 11.0); // pos_x 14: the last column
        QCOMPARE(in.placed[1].row, 2.5);
        QCOMPARE(in.placed[2].row, 0.0);
        QCOMPARE(in.floorRows, 3.5);
        QCOMPARE(idsOf(in.loose), QStringList{QStringLiteral("a9")});

        const auto &garden = sections[1];
        QCOMPARE(garden.placed.size(), 1);
        QCOMPARE(garden.placed[0].column, 3.0);
        QCOMPARE(garden.floorRows, 2.0);
        QCOMPARE(idsOf(garden.loose), (QStringList{"s5", "s6"})); // table order kept

        // Only loose tables: no floor grid; no table at all: an empty section.
        QVERIFY(sections[2].placed.isEmpty());
        QCOMPARE(sections[2].floorRows, 0.0);
        QCOMPARE(idsOf(sections[2].loose), QStringList{QStringLiteral("r1")});
        QVERIFY(sections[3].placed.isEmpty() && sections[3].loose.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSelfOrderTableLayout)
#include "tst_self_order_table_layout.moc"
