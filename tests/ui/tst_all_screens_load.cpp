// ctest-label: view
// Every key of the screen registry makes its view offscreen, with its state, without a QML warning.
#include "support/view_harness.h"
#include "ui/screen_registry.h"

#include <QtTest/QTest>

class TestAllScreensLoad : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyKeyIsTaken() { QCOMPARE(ScreenRegistry::rejected(), QStringList()); }

    void loads_data()
    {
        QTest::addColumn<QString>("key");
        for (const QString &key : ScreenRegistry::keys())
            QTest::newRow(qPrintable(key)) << key;
    }
    void loads()
    {
        QFETCH(QString, key);
        const ScreenEntry *entry = ScreenRegistry::find(key);
        QVERIFY(entry && entry->view.scheme() == QLatin1String("qrc"));
        ViewHarness view;
        QVERIFY2(view.load(key), qPrintable(view.lastError()));
        QVERIFY(view.item());
        QVERIFY(view.item()->isVisible());
        QCOMPARE(view.state() != nullptr, bool(entry->makeState));
        // Late bindings and the first (refused) server replies included.
        QTest::qWait(300);
        QCOMPARE(view.takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestAllScreensLoad)
#include "tst_all_screens_load.moc"
