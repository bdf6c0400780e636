// ctest-label: view
// Every key of the screen registry makes its view offscreen, with its state, without a QML warning;
// no dialog card reaches under the window buttons, which lie above everything.
#include "support/view_harness.h"
#include "ui/screen_registry.h"

#include <QtQuickTest/quicktest.h>
#include <QtTest/QTest>

namespace {
QRectF allScreensSceneRect(const QQuickItem *item)
{
    return QRectF(item->mapToScene(QPointF(0, 0)), item->size());
}
} // namespace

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

    void dialogsClearWindowButtons_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QSize>("size");
        const QList<QSize> sizes{{1280, 800}, {1366, 768}, {1024, 768}, {940, 620}};
        for (const QString &key : ScreenRegistry::keys()) {
            if (ScreenRegistry::find(key)->kind != ViewKind::Dialog)
                continue;
            for (const QSize &size : sizes)
                QTest::addRow("%s %dx%d", qPrintable(key), size.width(), size.height()) << key << size;
        }
    }
    void dialogsClearWindowButtons()
    {
        QFETCH(QString, key);
        QFETCH(QSize, size);
        ViewHarness view(QStringLiteral("http://127.0.0.1:9"), size);
        QVERIFY2(view.load(key), qPrintable(view.lastError()));
        QVERIFY(QQuickTest::qWaitForPolish(view.window()));
        const QQuickItem *buttons = view.find(QStringLiteral("windowButtons"));
        QVERIFY(buttons && buttons->isVisible());
        const QRectF corner = allScreensSceneRect(buttons);
        QCOMPARE(corner, QRectF(size.width() - 146, 0, 146, 62));
        // Side sheets and the line sheet have no card: they keep their own rows clear.
        const QQuickItem *card = view.find(QStringLiteral("dialogCard"));
        if (!card) {
            QVERIFY(key != QLatin1String("sales-history/history") && key != QLatin1String("checkout/checkout-dialog"));
            return;
        }
        QVERIFY2(!allScreensSceneRect(card).intersects(corner),
                 qPrintable(QStringLiteral("card at y %1").arg(allScreensSceneRect(card).y())));
        if (const QQuickItem *close = view.find(QStringLiteral("closeHistoryButton")))
            QVERIFY(!allScreensSceneRect(close).intersects(corner));
    }
};

QTEST_MAIN(TestAllScreensLoad)
#include "tst_all_screens_load.moc"
