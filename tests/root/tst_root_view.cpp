// ctest-label: view
// ctest-env: TILLORA_DEFAULT_SERVER=http://127.0.0.1:9
// The start talks to an address that refuses at once, never to a name the resolver must look up.
// The ordinary start shows the root view with its home page in the page stack; the display role its
// own view.
#include "bootstrap.h"
#include "platform/app_host.h"
#include "platform/display_bridge_http.h"
#include "providers/customer_display_bridge.h"
#include "services/black_box.h"
#include "support/run_task.h"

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
        if (showWithView)
            show();
    }
    bool showWithView = false;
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

    // The window shows once its first page is made, so its first frame already holds a page.
    void mainRole_firstFrameHoldsAPage()
    {
        TestHost host;
        host.resize(800, 600);
        host.showWithView = true;
        AppHost::setCurrent(&host);
        int framesSeen = 0;
        int depthAtFirstFrame = -1;
        connect(&host, &QQuickWindow::frameSwapped, this, [&] {
            if (framesSeen++ > 0)
                return;
            QQuickItem *pages = host.rootObject() ? host.rootObject()->findChild<QQuickItem *>(QStringLiteral("pages")) : nullptr;
            depthAtFirstFrame = pages ? pages->property("depth").toInt() : -1;
        });
        auto task = tillora::main({QStringLiteral("tillora_desktop")});
        QTRY_VERIFY(framesSeen > 0);
        QCOMPARE(depthAtFirstFrame, 1);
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
        qputenv(DisplayBridge::kPortVariable, QByteArray::number(running.serverPort()));
        qputenv(DisplayBridge::kTokenVariable, "root-view-token");
        QTemporaryDir dir;
        BlackBox::_reset();
        BlackBox::dirOverride = dir.path();
        TestHost host;
        AppHost::setCurrent(&host);
        auto task = tillora::main({QStringLiteral("tillora_desktop"), QStringLiteral("--customer-display")});
        QTRY_VERIFY(task.isReady());
        QCOMPARE(host.rootObject(), nullptr);
        QVERIFY(QDir(dir.path()).isEmpty());
        BlackBox::dirOverride.clear();
        AppHost::setCurrent(nullptr);
        qunsetenv(DisplayBridge::kPortVariable);
    }

    // The display role serves the bridge with the token its parent handed it, and what reaches the
    // bridge reaches the view.
    void displayRole_showsWhatTheBridgeReceives()
    {
        quint16 port = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        qputenv(DisplayBridge::kPortVariable, QByteArray::number(port));
        qputenv(DisplayBridge::kTokenVariable, "root-view-token");
        TestHost host;
        AppHost::setCurrent(&host);
        auto task = tillora::main({QStringLiteral("tillora_desktop"), QStringLiteral("--customer-display")});
        QTRY_VERIFY(host.rootObject() != nullptr);
        QCOMPARE(host.rootObject()->objectName(), QStringLiteral("customerDisplayWindowApp"));
        // The token does not stay in the environment for the programs this one starts.
        QVERIFY(!qEnvironmentVariableIsSet(DisplayBridge::kTokenVariable));
        QObject *state = host.rootObject()->property("state").value<QObject *>();
        QVERIFY(state);
        QCOMPARE(state->property("mode").toString(), QStringLiteral("idle"));
        const QByteArray body = R"({"data":{"mode":"order","items":[{"name":"Cà phê","qty":1,"unitPrice":30000,"lineTotal":30000}],"total":30000}})";
        runTask(postToDisplayBridge(port, QStringLiteral("update"), "root-view-token", body));
        QCOMPARE(state->property("mode").toString(), QStringLiteral("order"));
        QCOMPARE(state->property("totalText").toString(), QStringLiteral("30.000đ"));
        CustomerDisplayBridge::stop();
        AppHost::setCurrent(nullptr);
        qunsetenv(DisplayBridge::kPortVariable);
    }
};

QTEST_MAIN(TestRootView)
#include "tst_root_view.moc"
