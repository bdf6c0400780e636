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
                               << QStringList{"orderEmpty", "paymentCard", "paidBanner", "adFallback"};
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
        if (sample == QLatin1String("payment"))
            QVERIFY(view.find(QStringLiteral("paymentQrCode"))->property("modules").toInt() >= 21);
        const QStringList warnings = view.takeWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
    }
};

QTEST_MAIN(TestCustomerDisplayView)
#include "tst_customer_display_view.moc"
