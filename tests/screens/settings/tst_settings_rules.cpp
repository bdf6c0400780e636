// The navigator's and the panel frame's rules: the sections in their order, the rail from 820 wide,
// what a panel's body shows (loading beats an error, an empty error is still one), the add button
// only with both its label and its action, and the header's wrapping lines around 620 wide.
#include "settings_sections.h"

#include <QtTest/QTest>

class TestSettingsRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sectionsInTheirOrder()
    {
        QStringList keys;
        for (const SettingsSection &section : SettingsSections::all())
            keys << section.key;
        QCOMPARE(keys, (QStringList{"users", "branches", "tables", "menu", "integrations", "connections", "warehouse",
                                    "print", "devices", "customer_display", "loyalty", "notifications"}));
        QCOMPARE(SettingsSections::kFirst, QStringLiteral("users"));
        QCOMPARE(SettingsSections::find(QStringLiteral("customer_display"))->label, QStringLiteral("Màn hình phụ"));
        QVERIFY(!SettingsSections::find(QStringLiteral("Users")));
    }

    void railFromTheWidth_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("rail");
        QTest::newRow("exactly 820") << 820.0 << true;
        QTest::newRow("819.9") << 819.9 << false;
        QTest::newRow("wide") << 1280.0 << true;
        QTest::newRow("narrow") << 700.0 << false;
        QTest::newRow("nothing yet") << 0.0 << false;
    }
    void railFromTheWidth()
    {
        QFETCH(double, width);
        QFETCH(bool, rail);
        QCOMPARE(SettingsLayout::railShown(width), rail);
        QCOMPARE(SettingsRules::railShown(width), rail);
    }

    void bodyPrecedence_data()
    {
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("hasError");
        QTest::addColumn<int>("body");
        QTest::newRow("loading beats an error") << true << true << int(SettingsLayout::Body::Spinner);
        QTest::newRow("loading") << true << false << int(SettingsLayout::Body::Spinner);
        QTest::newRow("an error") << false << true << int(SettingsLayout::Body::Message);
        QTest::newRow("neither") << false << false << int(SettingsLayout::Body::Content);
    }
    void bodyPrecedence()
    {
        QFETCH(bool, loading);
        QFETCH(bool, hasError);
        QFETCH(int, body);
        QCOMPARE(int(SettingsLayout::body(loading, hasError)), body);
        QCOMPARE(SettingsRules::body(loading, hasError), body);
    }

    void addButton_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("hasAction");
        QTest::addColumn<bool>("shown");
        QTest::newRow("both") << "Thêm nhân viên" << true << true;
        QTest::newRow("label only") << "Thêm nhân viên" << false << false;
        QTest::newRow("action only") << "" << true << false;
        QTest::newRow("neither") << "" << false << false;
    }
    void addButton()
    {
        QFETCH(QString, label);
        QFETCH(bool, hasAction);
        QFETCH(bool, shown);
        QCOMPARE(SettingsLayout::addButtonShown(label, hasAction), shown);
    }

    // Title, refresh (40), add (120): the title's box is the whole width below 620 and alone on its
    // line, 260 from 620 on and on one right-aligned line with the buttons while they fit.
    void headerLines_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<QList<double>>("x");
        QTest::addColumn<QList<double>>("y");
        QTest::addColumn<double>("height");
        QTest::newRow("619: title alone, buttons at the right below")
            << 619.0 << QList<double>{0, 451, 499} << QList<double>{0, 40, 36} << 72.0;
        QTest::newRow("620: one line at the right") << 620.0 << QList<double>{184, 452, 500} << QList<double>{4, 4, 0}
                                                    << 36.0;
        QTest::newRow("1000: one line at the right") << 1000.0 << QList<double>{564, 832, 880}
                                                     << QList<double>{4, 4, 0} << 36.0;
    }
    void headerLines()
    {
        QFETCH(double, width);
        QFETCH(QList<double>, x);
        QFETCH(QList<double>, y);
        QFETCH(double, height);
        const double title = SettingsLayout::titleBoxWidth(width);
        const auto plan = SettingsLayout::headerPlan({title, 40, 120}, {28, 28, 36}, width);
        QCOMPARE(plan.x, x);
        QCOMPARE(plan.y, y);
        QCOMPARE(plan.height, height);
    }

    // Buttons that do not fit beside each other wrap too, each line to the right.
    void headerWrapsButtons()
    {
        const auto plan = SettingsLayout::headerPlan({260, 40, 200, 200}, {20, 40, 40, 40}, 500);
        QCOMPARE(plan.x, (QList<double>{192, 460, 92, 300}));
        QCOMPARE(plan.y, (QList<double>{10, 0, 48, 48}));
        QCOMPARE(plan.height, 88.0);
        QCOMPARE(SettingsLayout::headerPlan({}, {}, 500).height, 0.0);
    }
};

QTEST_GUILESS_MAIN(TestSettingsRules)
#include "tst_settings_rules.moc"
