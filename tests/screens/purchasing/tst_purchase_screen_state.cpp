// ctest-label: integration
// The purchasing screen's state against the sandbox: the warehouses loaded once and handed to every
// list, a fresh list with its defaults on each change of tab, the failed load with its retry, a
// screen closed before the reply, and the suppliers opened as the launcher opens a module not built.
#include "l10n.h"
#include "purchase_screen_state.h"
#include "support/sandbox.h"
#include "support/sandbox_sign_in.h"
#include "ui/app_navigator.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest/QTest>

class TestPurchaseScreenState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    static bool psLoads(QObject *object, const char *signal, const std::function<void()> &act)
    {
        QSignalSpy spy(object, signal);
        act();
        return spy.wait(15000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        useSandboxHome();
        L10n::setLocale(QStringLiteral("vi"));
        signInAtSandbox(QStringLiteral("kho.nam"), QStringLiteral("7531"));
    }
    void init()
    {
        sandbox::reset();
        runTask(m_scope->auth()->login(QStringLiteral("kho.nam"), QStringLiteral("7531"), QStringLiteral("sala")));
        sandbox::clearRequests();
    }
    void cleanupTestCase() { releaseSignIn(); }

    void warehousesOnceAndAFreshListPerTab()
    {
        PurchaseScreenState state(m_api->warehouse(), m_api->purchase(), *m_shell);
        QCOMPARE(state.list(), nullptr);
        QVERIFY(psLoads(&state, SIGNAL(loadFinished()), [&] { state.start(); }));
        QCOMPARE(state.status(), LoadStatus::Ready);
        QCOMPARE(state.warehouses().size(), 3);
        QPointer<PurchaseDocListState> receipts = state.list();
        QVERIFY(receipts);
        QVERIFY(!receipts->isReturn());
        QVERIFY(psLoads(receipts, SIGNAL(loadFinished()), [&] { receipts->start(); }));
        receipts->setStatusChecked(QStringLiteral("cancelled"), true);
        receipts->toggleFilters();

        state.chooseTab(QStringLiteral("return"));
        QVERIFY(state.list()->isReturn());
        state.chooseTab(QStringLiteral("in"));
        // Back on receipts: a new list with the defaults, the old one gone.
        QTRY_VERIFY(!receipts);
        QCOMPARE(state.list()->statuses(), (QStringList{"draft", "confirmed", "received"}));
        QVERIFY(state.list()->showFilters());
        QCOMPARE(sandbox::logged("GET", QStringLiteral("/api/warehouses")).size(), 1);
        state.start();
        QCOMPARE(sandbox::logged("GET", QStringLiteral("/api/warehouses")).size(), 1);
    }

    void failedLoadAndRetry()
    {
        sandbox::scriptReply("GET", QStringLiteral("/api/warehouses"), Json::parse(R"({"error":"Máy chủ bận"})"), 0, 503);
        PurchaseScreenState state(m_api->warehouse(), m_api->purchase(), *m_shell);
        QVERIFY(psLoads(&state, SIGNAL(loadFinished()), [&] { state.start(); }));
        QCOMPARE(state.status(), LoadStatus::Failed);
        QCOMPARE(state.errorMessage(), QStringLiteral("Không tải được danh sách kho (Máy chủ bận)"));
        QCOMPARE(state.list(), nullptr);
        QVERIFY(psLoads(&state, SIGNAL(loadFinished()), [&] { state.reload(); }));
        QCOMPARE(state.status(), LoadStatus::Ready);
        QVERIFY(state.list());
    }

    void closedBeforeTheReply()
    {
        sandbox::delayRoute("GET", QStringLiteral("/api/warehouses"), 300);
        auto state = std::make_unique<PurchaseScreenState>(m_api->warehouse(), m_api->purchase(), *m_shell);
        state->start();
        QTRY_COMPARE(sandbox::logged("GET", QStringLiteral("/api/warehouses")).size(), 1);
        state.reset();
        // The late reply finds nothing to change.
        QTest::qWait(600);
    }

    void suppliersOpenTheContactsSuppliers()
    {
        PurchaseScreenState state(m_api->warehouse(), m_api->purchase(), *m_shell);
        QVERIFY(psLoads(&state, SIGNAL(loadFinished()), [&] { state.start(); }));
        state.chooseTab(QStringLiteral("return"));
        PurchaseDocListState *shown = state.list();
        state.openSuppliers();
        QCOMPARE(m_shell->navigator().currentKey(), QStringLiteral("contacts"));
        QCOMPARE(m_shell->navigator().currentArgs().value("section").toString(), QStringLiteral("supplier"));
        // Back from the suppliers: the tab and its list as they were.
        m_shell->navigator().back();
        QCOMPARE(state.tab(), QStringLiteral("return"));
        QCOMPARE(state.list(), shown);
    }
};

QTEST_MAIN(TestPurchaseScreenState)
#include "tst_purchase_screen_state.moc"
