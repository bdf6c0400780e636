// ctest-label: integration
// The online module on screen against the sandbox: the sidebar beside the overview from 900 wide and
// in a drawer below (a swipe from the left edge pulls it out; an entry chosen there switches the
// section and closes it, the current one only closes it); a tile opens the order list; the error view
// with its retry; English texts; no QML warning.
#include "l10n.h"
#include "online_overview_section_state.h"
#include "online_shell_state.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"

#include <QQuickItem>
#include <QtQuickTest/quicktest.h>
#include <QtTest/QTest>

namespace {

bool onlineShown(QQuickItem *item)
{
    for (QQuickItem *at = item; at; at = at->parentItem()) {
        if (!at->isVisible() || at->opacity() <= 0)
            return false;
    }
    return item != nullptr;
}

QString onlineTextOf(QQuickItem *item) { return item ? item->property("text").toString() : QStringLiteral("<none>"); }

bool onlineTapIn(ViewHarness &view, const QString &container, const QString &objectName)
{
    QQuickItem *target = ViewHarness::findIn(view.find(container), objectName);
    if (!onlineShown(target))
        return false;
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(view.window(), Qt::LeftButton, {}, centre.toPoint());
    return true;
}

} // namespace

class TestOnlineShellView : public QObject
{
    Q_OBJECT

    std::unique_ptr<ViewHarness> onlineOpened(QSize size, const QString &language = QStringLiteral("vi"))
    {
        auto view = std::make_unique<ViewHarness>(sandbox::baseUrl(), size);
        AuthProvider *session = view->scope().auth();
        runTask(session->loaded());
        runTask(session->login(QStringLiteral("admin"), QStringLiteral("1234"), QStringLiteral("sala")));
        L10n::setLocale(language);
        [&] { QVERIFY2(view->load(QStringLiteral("online"), {{QStringLiteral("section"), QStringLiteral("overview")}}),
                       qPrintable(view->lastError())); }();
        return view;
    }
    static QObject *drawerOf(ViewHarness &view) { return view.item()->findChild<QObject *>(QStringLiteral("onlineDrawer")); }

private Q_SLOTS:
    void init() { sandbox::reset(); }
    void cleanup() { L10n::setLocale(QStringLiteral("vi")); }

    // Wide: the 210-wide sidebar beside the overview and no drawer; a tile opens the order list on
    // the sidebar's "Đơn hàng"; a sidebar entry brings the overview back, loaded again.
    void wideSidebarAndTiles()
    {
        auto view = onlineOpened(QSize(1366, 768));
        auto *state = view->stateAs<OnlineShellState>();
        QTRY_VERIFY_WITH_TIMEOUT(onlineShown(view->find(QStringLiteral("onlineTile_shipping"))), 15000);
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        QQuickItem *column = view->find(QStringLiteral("onlineSidebarColumn"));
        QVERIFY(onlineShown(column));
        QCOMPARE(column->width(), 210.0);
        QCOMPARE(view->find(QStringLiteral("onlineBody"))->x(), 210.0);
        QVERIFY(!drawerOf(*view)->property("interactive").toBool());
        QCOMPARE(onlineTextOf(ViewHarness::findIn(view->find(QStringLiteral("onlineTile_shipping")),
                                                  QStringLiteral("onlineTileCount"))), QStringLiteral("4"));
        QCOMPARE(onlineTextOf(view->find(QStringLiteral("onlineTotal"))), QStringLiteral("Tổng đơn online: 25"));
        QCOMPARE(onlineTextOf(ViewHarness::findIn(view->find(QStringLiteral("onlineConnectorPill")),
                                                  QStringLiteral("onlinePillText"))), QStringLiteral("Đã kết nối"));
        QCOMPARE(onlineTextOf(ViewHarness::findIn(view->find(QStringLiteral("onlineSidebar")),
                                                  QStringLiteral("onlineNavHeading_chat"))), QStringLiteral("MẠNG XÃ HỘI"));

        QVERIFY(view->click(QStringLiteral("onlineTile_shipping")));
        QTRY_COMPARE(state->section(), QStringLiteral("orders"));
        QTRY_VERIFY(onlineShown(view->find(QStringLiteral("onlineOrders"))));
        QVERIFY(onlineTapIn(*view, QStringLiteral("onlineSidebar"), QStringLiteral("onlineNav_overview")));
        QTRY_VERIFY_WITH_TIMEOUT(onlineShown(view->find(QStringLiteral("onlineTile_pending"))), 15000);
        // The overview twice and the order list once (its tab badges).
        QCOMPARE(sandbox::logged("GET", QStringLiteral("/api/online/operations/summary")).size(), 3);
        QVERIFY(view->click(QStringLiteral("onlineSetupChannels")));
        QTRY_COMPARE(state->section(), QStringLiteral("channels"));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // 899 wide: no sidebar, the section over the whole width; a swipe from the left edge opens the
    // drawer; an entry switches the section and closes it; the current entry only closes it. 900 wide
    // is wide.
    void narrowDrawer()
    {
        auto view = onlineOpened(QSize(899, 700));
        auto *state = view->stateAs<OnlineShellState>();
        QTRY_VERIFY_WITH_TIMEOUT(onlineShown(view->find(QStringLiteral("onlineTile_pending"))), 15000);
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        QVERIFY(!onlineShown(view->find(QStringLiteral("onlineSidebarColumn"))));
        QCOMPARE(view->find(QStringLiteral("onlineBody"))->x(), 0.0);
        QCOMPARE(view->find(QStringLiteral("onlineBody"))->width(), 899.0);
        QObject *drawer = drawerOf(*view);
        QVERIFY(drawer->property("interactive").toBool());
        QVERIFY(!drawer->property("opened").toBool());

        // A finger drags from the left edge across the page.
        QQuickWindow *window = view->window();
        const int y = 400;
        QTest::mousePress(window, Qt::LeftButton, {}, QPoint(2, y));
        for (int x = 20; x <= 300; x += 20)
            QTest::mouseMove(window, QPoint(x, y), 16);
        QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(300, y));
        QTRY_VERIFY(drawer->property("opened").toBool());

        QVERIFY(onlineTapIn(*view, QStringLiteral("onlineDrawerSidebar"), QStringLiteral("onlineNav_chat")));
        QTRY_COMPARE(state->section(), QStringLiteral("chat"));
        QTRY_VERIFY(!drawer->property("visible").toBool());
        QTRY_VERIFY(onlineShown(view->find(QStringLiteral("onlineSection_chat"))));

        QMetaObject::invokeMethod(drawer, "open");
        QTRY_VERIFY(drawer->property("opened").toBool());
        QVERIFY(onlineTapIn(*view, QStringLiteral("onlineDrawerSidebar"), QStringLiteral("onlineNav_chat")));
        QTRY_VERIFY(!drawer->property("visible").toBool());
        QCOMPARE(state->section(), QStringLiteral("chat"));

        window->resize(900, 700);
        QVERIFY(QQuickTest::qWaitForPolish(window));
        QTRY_VERIFY(onlineShown(view->find(QStringLiteral("onlineSidebarColumn"))));
        QVERIFY(!drawer->property("interactive").toBool());
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // The summary refused: the error with the server's words and "Thử lại"; the retry shows the board.
    void errorView()
    {
        sandbox::script({{"method", "GET"}, {"path", "/api/online/operations/summary"}, {"status", 503},
                         {"body", {{"error", "Máy chủ đang bảo trì"}}}});
        auto view = onlineOpened(QSize(1366, 768));
        QTRY_VERIFY_WITH_TIMEOUT(onlineShown(view->find(QStringLiteral("onlineOverviewError"))), 15000);
        QVERIFY(!onlineShown(view->find(QStringLiteral("onlineOverviewPage"))));
        QCOMPARE(onlineTextOf(ViewHarness::findIn(view->find(QStringLiteral("onlineOverviewError")),
                                                  QStringLiteral("inlineMessageText"))),
                 QStringLiteral("Không tải được tổng quan (Máy chủ đang bảo trì)"));
        QVERIFY(view->click(QStringLiteral("inlineMessageRetry")));
        QTRY_VERIFY_WITH_TIMEOUT(onlineShown(view->find(QStringLiteral("onlineTile_pending"))), 15000);
        QVERIFY(!onlineShown(view->find(QStringLiteral("onlineOverviewError"))));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    void englishTexts()
    {
        auto view = onlineOpened(QSize(1366, 768), QStringLiteral("en"));
        QTRY_VERIFY_WITH_TIMEOUT(onlineShown(view->find(QStringLiteral("onlineTile_pending"))), 15000);
        QCOMPARE(onlineTextOf(view->find(QStringLiteral("onlineSidebarTitle"))), QStringLiteral("ONLINE SALES"));
        QCOMPARE(onlineTextOf(ViewHarness::findIn(view->find(QStringLiteral("onlineSidebar")),
                                                  QStringLiteral("onlineNavHeading_overview"))), QStringLiteral("E-COMMERCE"));
        QCOMPARE(onlineTextOf(ViewHarness::findIn(view->find(QStringLiteral("onlineTile_pending")),
                                                  QStringLiteral("onlineTileLabel"))), QStringLiteral("To process"));
        QCOMPARE(onlineTextOf(view->find(QStringLiteral("onlineTotal"))), QStringLiteral("Total online orders: 25"));
        QCOMPARE(onlineTextOf(ViewHarness::findIn(view->find(QStringLiteral("onlineConnectorPill")),
                                                  QStringLiteral("onlinePillText"))), QStringLiteral("Connected"));
        QCOMPARE(view->takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestOnlineShellView)
#include "tst_online_shell_view.moc"
