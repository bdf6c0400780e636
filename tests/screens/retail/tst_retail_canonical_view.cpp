// ctest-label: integration
// Two tills on screen on one server-held order: the second finds the order's lease with the first,
// takes it over through its "Tiếp quản" button and the confirmation, and the lock moves to the first
// till, which hears it from the server. Pictures of both windows go to $TILLORA_TWO_TILLS_DIR when it
// is set (else to the test's temporary folder).
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "retail_canonical_orders.h"
#include "retail_screen_state.h"
#include "services/api/pos_api.h"
#include "services/api/settings_api.h"
#include "services/api_service.h"
#include "services/retail_order_session.h"
#include "services/socket_service.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"

#include <QDir>
#include <QQuickItem>
#include <QtTest/QTest>

class TestRetailCanonicalView : public QObject
{
    Q_OBJECT

    // A till of the manager (who also sells), with the store's canonical orders switched on.
    std::unique_ptr<ViewHarness> openTill(bool setUp)
    {
        auto view = std::make_unique<ViewHarness>(sandbox::baseUrl(), QSize(1366, 768));
        AuthProvider *session = view->scope().auth();
        runTask(session->loaded());
        runTask(session->login(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala")));
        if (setUp) {
            Json ops = runTask(view->api().pos().getOperationsConfig());
            ops["retail"] = Json{{"canonicalOrders", true}};
            Json partial = Json::object();
            partial["operations_config"] = ops;
            runTask(view->api().settings().saveAppSettings(partial));
            Json counts = Json::object();
            runTask(view->api().pos().openShiftCounts(false, counts, 0, QStringLiteral("morning")));
        }
        if (!view->load(QStringLiteral("retail")))
            qWarning() << view->lastError();
        return view;
    }

    static QString picturesDir()
    {
        const QString dir = qEnvironmentVariable("TILLORA_TWO_TILLS_DIR");
        return dir.isEmpty() ? QDir::tempPath() : dir;
    }

    static QString textOf(ViewHarness &view, const char *name)
    {
        QQuickItem *item = view.find(QLatin1String(name));
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }

    static bool shown(ViewHarness &view, const char *name)
    {
        QQuickItem *item = view.find(QLatin1String(name));
        return item && item->isVisible();
    }

private Q_SLOTS:
    void init()
    {
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
    }

    void aTakeoverMovesTheLockToTheOtherTill()
    {
        auto tillA = openTill(true);
        auto *a = tillA->stateAs<RetailScreenState>();
        QVERIFY(a);
        QVERIFY(ViewHarness::waitFor(a, "loading", false));
        QTRY_VERIFY(a->canonical()->active());
        QTRY_VERIFY(SocketService::instance().connected());
        a->submitSearch(QStringLiteral("8936012300017"));
        a->submitSearch(QStringLiteral("8936012300109"));
        QTRY_COMPARE(a->canonical()->lines()->rowCount(), 2);
        QTRY_VERIFY(shown(*tillA, "canonicalLine_1"));
        QVERIFY(!shown(*tillA, "retailCartPane"));
        QCOMPARE(textOf(*tillA, "canonicalTitle"), QStringLiteral("Hóa đơn 01"));
        RetailOrderSession *held = a->canonical()->activeSession();

        // The server hands the second till the same order; its lease stays with the first.
        const Json order = runTask(tillA->api().retail().getRetailOrder(held->orderId()));
        Json reply = order;
        reply.erase("lease");
        sandbox::scriptReply("POST", QStringLiteral("/api/retail/orders"), reply);
        auto tillB = openTill(false);
        auto *b = tillB->stateAs<RetailScreenState>();
        QVERIFY(b);
        QTRY_VERIFY(b->canonical()->active());
        QCOMPARE(b->canonical()->activeSession()->orderId(), held->orderId());
        QTRY_VERIFY(shown(*tillB, "canonicalLine_1"));
        QCOMPARE(textOf(*tillB, "canonicalLineName_0"), QStringLiteral("Cà phê hạt Robusta 250g"));

        // B's first change is refused: locked, with the takeover offered.
        QVERIFY(tillB->click(QStringLiteral("canonicalLinePlus_0")));
        QTRY_VERIFY(shown(*tillB, "canonicalTakeover"));
        QVERIFY(shown(*tillB, "canonicalLock"));
        QCOMPARE(textOf(*tillB, "canonicalLockText"), QStringLiteral("Quyền sửa đã bị thiết bị khác tiếp quản"));
        QVERIFY(!tillB->find(QStringLiteral("canonicalPayButton"))->isEnabled());
        QCOMPARE(a->canonical()->render().lines.first().qty, 1);

        QVERIFY(tillB->click(QStringLiteral("canonicalTakeover")));
        QTRY_VERIFY(tillB->find(QStringLiteral("confirmDialog")));
        QVERIFY(tillB->click(QStringLiteral("confirmButton")));
        QTRY_VERIFY(!b->canonical()->readOnly());
        QTRY_VERIFY(!shown(*tillB, "canonicalLock"));
        QVERIFY(tillB->find(QStringLiteral("canonicalPayButton"))->isEnabled());

        // A hears it from the server: locked, its actions off, the takeover offered there now.
        QTRY_VERIFY_WITH_TIMEOUT(a->canonical()->readOnly(), 10000);
        QTRY_VERIFY(shown(*tillA, "canonicalTakeover"));
        QCOMPARE(textOf(*tillA, "canonicalLockText"), QStringLiteral("Quyền sửa đã bị tiếp quản"));
        QVERIFY(!tillA->find(QStringLiteral("canonicalLinePlus_0"))->isEnabled());
        QVERIFY(!tillA->find(QStringLiteral("canonicalPayButton"))->isEnabled());

        // B's change reaches A's panel.
        QVERIFY(tillB->click(QStringLiteral("canonicalLinePlus_0")));
        QTRY_COMPARE(textOf(*tillB, "canonicalLineQty_0"), QStringLiteral("2"));
        QTRY_COMPARE_WITH_TIMEOUT(textOf(*tillA, "canonicalLineQty_0"), QStringLiteral("2"), 10000);

        QVERIFY(QTest::qWaitForWindowExposed(tillA->window()));
        QVERIFY(QTest::qWaitForWindowExposed(tillB->window()));
        const QString dir = picturesDir();
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(tillA->window()->grabWindow().save(QDir(dir).filePath(QStringLiteral("canonical-till-a.png"))));
        QVERIFY(tillB->window()->grabWindow().save(QDir(dir).filePath(QStringLiteral("canonical-till-b.png"))));
        QCOMPARE(tillA->takeWarnings(), QStringList());
        QCOMPARE(tillB->takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestRetailCanonicalView)
#include "tst_retail_canonical_view.moc"
