/*
 * Reads catalogue JSON through ModuleCatalog::fromJson and checks the groups, their order and the
 * modules that come out. The grouping and per-module cases share the modules.json fixture, so an
 * edit to that fixture has to suit both, while the odd replies are written inline. No state passes
 * between the slots.
 */
#include "models/module_catalog.h"
#include "models/model_fixtures.h"

#include <QtTest/QTest>

class TestModuleCatalog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void catalogueGroupsSortedBySort()
    {
        const ModuleCatalog c = ModuleCatalog::fromJson(loadFixture("modules.json"));
        QCOMPARE(c.groups.size(), 4);
        // 2.0 is not a whole number as text, so it sorts with the group without a sort (both 0)
        QCOMPARE(c.groups[0].sort, qint64(0));
        QCOMPARE(c.groups[1].sort, qint64(0));
        // Both groups have sort 0 and the order between them is left open, so either one may come
        // first.
        const QStringList zeroKeys{c.groups[0].key, c.groups[1].key};
        QVERIFY(zeroKeys.contains("back") && zeroKeys.contains("other"));
        QCOMPARE(c.groups[2].key, QStringLiteral("kitchen"));
        QCOMPARE(c.groups[3].key, QStringLiteral("sell"));
    }

    void catalogueModules_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("visible");
        QTest::newRow("active") << 0 << "pos" << "active" << true << true;
        QTest::newRow("visible 0 stays visible") << 1 << "kds" << "active" << true << true;
        QTest::newRow("no status is planned") << 2 << "loyalty" << "planned" << false << true;
        // An empty status is kept and is not active, whereas a null one reads as planned.
        QTest::newRow("empty status stays empty") << 3 << "ai" << "" << false << true;
        QTest::newRow("null status, false hides") << 4 << "hidden" << "planned" << false << false;
    }
    void catalogueModules()
    {
        QFETCH(int, index);
        QFETCH(QString, key);
        QFETCH(QString, status);
        QFETCH(bool, active);
        QFETCH(bool, visible);
        const ModuleCatalog c = ModuleCatalog::fromJson(loadFixture("modules.json"));
        QCOMPARE(c.modules.size(), 5);  // the number is skipped
        // The index counts modules after the skipped number is gone; the size check above returns
        // on failure, which keeps it in range.
        const AppModule &m = c.modules[index];
        QCOMPARE(m.key, key);
        QCOMPARE(m.status, status);
        QCOMPARE(m.isActive(), active);
        QCOMPARE(m.visible, visible);
    }

    void catalogueOfOddReplies()
    {
        // Containers of the wrong type must give empty lists; an exception here would fail the
        // test.
        QVERIFY(ModuleCatalog::fromJson(parseJson(R"({"groups":{},"modules":"x"})")).groups.isEmpty());
        QVERIFY(ModuleCatalog::fromJson(parseJson("[]")).modules.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestModuleCatalog)
#include "tst_module_catalog.moc"
