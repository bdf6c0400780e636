// ctest-label: view
// The ordinary start shows the root view with its home page in the page stack; the display role its
// own view.
#include "bootstrap.h"
#include "platform/app_host.h"
#include "providers/second_screen.h"
#include "services/black_box.h"

#include <QTcpServer>
#include <QTemporaryDir>

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest/QTest>

namespace {
class TestHost : public QQuickView, public AppHost
{
public:
    TestHost()
    {
        QQuickView::engine()->addImportPath(QStringLiteral("qrc:/"));
        setResizeMode(QQuickView::SizeRootObjectToView);
    }
    QQmlEngine *engine() override { return QQuickView::engine(); }
    void showView(const QUrl &source, const QVariantMap &properties = {}) override
    {
        setInitialProperties(properties);
        setSource(source);
    }
    QQuickWindow *window() override { return this; }
};

// Pages belong to the navigator, not to the view: search the item tree.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}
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
        QVERIFY(host.errors().isEmpty());
        // The splash while the preferences load, then a registered entry page, inside the page stack.
        auto *pages = host.rootObject()->findChild<QQuickItem *>(QStringLiteral("pages"));
        QVERIFY(pages);
        QTRY_VERIFY(findItem(pages, QStringLiteral("branchSelectScreen"))
                    || findItem(pages, QStringLiteral("loginGateScreen")));
        AppHost::setCurrent(nullptr);
    }

    void pressAnywhereWritesATapLine()
    {
        TestHost host;
        host.resize(800, 600);
        AppHost::setCurrent(&host);
        auto task = tillora::main({QStringLiteral("tillora_desktop")});
        QTRY_VERIFY(host.rootObject() != nullptr);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QTest::mouseClick(&host, Qt::LeftButton, {}, QPoint(300, 401));
        QVERIFY(BlackBox::recentTrace().contains(QStringLiteral("tap: (300,401)")));
        AppHost::setCurrent(nullptr);
    }

    void displayRole_portTaken_showsNothingAndLeavesTheTrail()
    {
        QTcpServer running;
        QVERIFY(running.listen(QHostAddress::LocalHost, 0));
        const quint16 port = CustomerDisplayBridge::port;
        CustomerDisplayBridge::port = running.serverPort();
        QTemporaryDir dir;
        BlackBox::_reset();
        BlackBox::dirOverride = dir.path();
        TestHost host;
        AppHost::setCurrent(&host);
        auto task = tillora::main({QStringLiteral("tillora_desktop"), QStringLiteral("--customer-display")});
        QTest::qWait(100);
        QVERIFY(task.isReady());
        QCOMPARE(host.rootObject(), nullptr);
        QVERIFY(QDir(dir.path()).isEmpty());
        CustomerDisplayBridge::port = port;
        BlackBox::dirOverride.clear();
        AppHost::setCurrent(nullptr);
    }

    void displayRole_showsDisplayView()
    {
        // A free port of our own: other tests hold the real bridge port meanwhile.
        const quint16 port = CustomerDisplayBridge::port;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            CustomerDisplayBridge::port = probe.serverPort();
        }
        TestHost host;
        AppHost::setCurrent(&host);
        auto task = tillora::main({QStringLiteral("tillora_desktop"), QStringLiteral("--customer-display")});
        QTRY_VERIFY(host.rootObject() != nullptr);
        QCOMPARE(host.rootObject()->objectName(), QStringLiteral("customerDisplayWindowApp"));
        AppHost::setCurrent(nullptr);
        CustomerDisplayBridge::port = port;
    }
};

QTEST_MAIN(TestRootView)
#include "tst_root_view.moc"
