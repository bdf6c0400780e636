// ctest-label: view
// The three sections on screen against the sandbox, without a QML warning: the branch rows with their
// pills, the guest-device PIN shown as bullets with the factory warning, the customer display with its
// "Lưu" in sight at 1366×768; and the branch sheet whose kitchen-display switch follows table service.
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"

#include <QtTest/QTest>

namespace {

bool branchesViewShown(ViewHarness &view, const QString &name)
{
    QQuickItem *item = view.find(name);
    return item && item->isVisible() && item->width() > 0;
}

} // namespace

class TestSettingsBranchesView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { sandbox::reset(); }

    void sections_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("text");
        QTest::newRow("branches") << "branches" << "branchRow_1" << "";
        QTest::newRow("devices") << "devices" << "devicesCurrentPin" << "••••";
        QTest::newRow("customer display") << "customer_display" << "customerDisplaySave" << "";
    }
    void sections()
    {
        QFETCH(QString, section);
        QFETCH(QString, shown);
        QFETCH(QString, text);
        ViewHarness view(sandbox::baseUrl(), QSize(1366, 768));
        runTask(view.scope().auth()->loaded());
        runTask(view.scope().auth()->login(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala")));
        QVERIFY2(view.load(QStringLiteral("settings"), {{QStringLiteral("shotSection"), section}}), qPrintable(view.lastError()));
        QTRY_VERIFY(branchesViewShown(view, shown));
        if (!text.isEmpty())
            QCOMPARE(view.find(shown)->property("text").toString(), text);
        // The main action lies inside the window.
        QQuickItem *item = view.find(shown);
        const QPointF at = item->mapToScene(QPointF(0, 0));
        QVERIFY(at.y() + item->height() <= 768);
        if (section == QLatin1String("devices"))
            QVERIFY(branchesViewShown(view, QStringLiteral("devicesDefaultWarning")));
        QTest::qWait(100);
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    // Table service stored off: the kitchen display's switch is greyed and takes no click; switching
    // table service on frees it.
    void kitchenSwitchFollowsTableService()
    {
        ViewHarness view(sandbox::baseUrl(), QSize(1366, 768));
        QVERIFY2(view.load(QStringLiteral("settings/branch-form"), {{QStringLiteral("variant"), QStringLiteral("edit")}}),
                 qPrintable(view.lastError()));
        QTRY_VERIFY(branchesViewShown(view, QStringLiteral("branchModuleKdsSwitch")));
        QQuickItem *kds = view.find(QStringLiteral("branchModuleKdsSwitch"));
        QVERIFY(!kds->isEnabled());
        QVERIFY(kds->property("checked").toBool());
        QVERIFY(view.click(QStringLiteral("branchModuleFnbSwitch")));
        QTRY_VERIFY(kds->isEnabled());
        QVERIFY(view.click(QStringLiteral("branchModuleFnbSwitch")));
        QTRY_VERIFY(!kds->isEnabled());
        QVERIFY(!kds->property("checked").toBool());
        QCOMPARE(view.takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestSettingsBranchesView)
#include "tst_settings_branches_view.moc"
