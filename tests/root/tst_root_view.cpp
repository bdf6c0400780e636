// ctest-label: view
// The ordinary start shows the root view with its home page; the display role its own view.
#include "bootstrap.h"
#include "platform/app_host.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest/QTest>

namespace {
class TestHost : public QQuickView, public AppHost
{
public:
    TestHost() { QQuickView::engine()->addImportPath(QStringLiteral("qrc:/")); }
    QQmlEngine *engine() override { return QQuickView::engine(); }
    void showView(const QUrl &source) override { setSource(source); }
    QQuickWindow *window() override { return this; }
};
} // namespace

class TestRootView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roleFromArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("display");
        QTest::newRow("ordinary") << QStringList{"tillora_desktop"} << false;
        QTest::newRow("display") << QStringList{"tillora_desktop", "--customer-display"} << true;
        QTest::newRow("prefix only") << QStringList{"tillora_desktop", "--customer-display=1"} << false;
    }
    void roleFromArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, display);
        QCOMPARE(processRoleFor(args) == ProcessRole::CustomerDisplay, display);
    }

    void mainRole_showsRootWithHomePage()
    {
        TestHost host;
        AppHost::setCurrent(&host);
        auto task = tillora::main({QStringLiteral("tillora_desktop")});
        QTRY_VERIFY(host.rootObject() != nullptr);
        QCOMPARE(host.rootObject()->objectName(), QStringLiteral("tilloraPosApp"));
        QVERIFY(host.rootObject()->findChild<QQuickItem *>(QStringLiteral("homePage")));
        AppHost::setCurrent(nullptr);
    }

    void displayRole_showsDisplayView()
    {
        TestHost host;
        AppHost::setCurrent(&host);
        auto task = tillora::main({QStringLiteral("tillora_desktop"), QStringLiteral("--customer-display")});
        QTRY_VERIFY(host.rootObject() != nullptr);
        QCOMPARE(host.rootObject()->objectName(), QStringLiteral("customerDisplayWindowApp"));
        AppHost::setCurrent(nullptr);
    }
};

QTEST_MAIN(TestRootView)
#include "tst_root_view.moc"
