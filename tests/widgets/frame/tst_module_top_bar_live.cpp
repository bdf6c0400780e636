// ctest-label: integration
// The module top bar opens the shared real-time connection for the signed-in session, against the
// sandbox's Socket.IO server: a back-office module opened straight from the launcher reads live and
// hears the branch's events; modules opened one after another and the till's own connect share one
// connection; sign-out closes it; signed out, nothing is opened.
#include "invoices_screen_state.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "realtime_client.h"
#include "services/socket_service.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"
#include "tillora_module_top_bar_state.h"
#include "utils/json_read.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

TilloraModuleTopBarState *liveBarOf(const ViewHarness &view)
{
    return view.state() ? qobject_cast<TilloraModuleTopBarState *>(view.state()->property("topBar").value<QObject *>())
                        : nullptr;
}

QString liveBadgeText(const ViewHarness &view)
{
    QQuickItem *badge = view.find(QStringLiteral("topBarLive"));
    return badge ? badge->property("text").toString() : QString();
}

QStringList liveSocketIds()
{
    QStringList ids;
    for (const Json &s : sandbox::request("GET", "/__sandbox/sockets").json)
        ids << jsonValueText(at(s, "id"));
    return ids;
}

} // namespace

class TestModuleTopBarLive : public QObject
{
    Q_OBJECT

    int m_handshakes = 0; // connections the shared client started (each reads the device id once)

    std::unique_ptr<ViewHarness> openSignedIn(const QString &key)
    {
        auto view = std::make_unique<ViewHarness>(sandbox::baseUrl(), QSize(1366, 768));
        AuthProvider *session = view->scope().auth();
        runTask(session->loaded());
        runTask(session->login(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala")));
        L10n::setLocale(QStringLiteral("vi"));
        [&] { QVERIFY2(view->load(key), qPrintable(view->lastError())); }();
        return view;
    }

private Q_SLOTS:
    void initTestCase()
    {
        TilloraRealtimeClient::deviceIdReader = [this] {
            ++m_handshakes;
            return QStringLiteral("top-bar-test");
        };
    }
    void init()
    {
        sandbox::reset();
        SocketService::instance().logoutDisconnect();
        QTRY_VERIFY_WITH_TIMEOUT(liveSocketIds().isEmpty(), 5000);
        m_handshakes = 0;
    }
    void cleanup() { SocketService::instance().logoutDisconnect(); }

    // Before, only the till, the kitchen, the online orders and the settings opened it: a storekeeper
    // who went straight to the warehouse read "lost connection" all day and heard no event.
    void backOfficeModuleGoesLive_data()
    {
        QTest::addColumn<QString>("key");
        for (const char *key : {"warehouse", "purchase", "accounting", "management", "contacts", "expenses",
                                "invoices", "database", "printers", "reports", "settings"})
            QTest::newRow(key) << QString::fromLatin1(key);
    }
    void backOfficeModuleGoesLive()
    {
        QFETCH(QString, key);
        auto view = openSignedIn(key);
        TilloraModuleTopBarState *bar = liveBarOf(*view);
        QVERIFY(bar);
        QTRY_VERIFY_WITH_TIMEOUT(bar->live(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(liveBadgeText(*view), QStringLiteral("TRỰC TIẾP"), 5000);
        // One shared connection, for the session's branch, under the till's kind (the management
        // screen adds its own private one).
        int shared = 0;
        for (const Json &s : sandbox::request("GET", "/__sandbox/sockets").json)
            shared += jsonValueText(at(at(s, "query"), "device")) == u"pos" &&
                      jsonValueText(at(at(s, "query"), "branch")) == u"sala";
        QCOMPARE(shared, 1);
    }

    // A branch event reaches the open module: the e-invoice list reloads by itself.
    void eventReachesTheOpenModule()
    {
        auto view = openSignedIn(QStringLiteral("invoices"));
        auto *state = view->stateAs<InvoicesScreenState>();
        QVERIFY(state);
        QTRY_COMPARE_WITH_TIMEOUT(state->bodyView(), QStringLiteral("content"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(liveBarOf(*view)->live(), 10000);
        QSignalSpy reloaded(state, &InvoicesScreenState::loadFinished);
        sandbox::clearRequests();
        sandbox::emitEvent({{"event", "invoice:issued"}, {"payload", {{"order_id", "o-1"}}}, {"branch", "sala"}});
        QTRY_COMPARE_WITH_TIMEOUT(reloaded.count(), 1, 10000);
        QVERIFY(!sandbox::requestLines().filter(QStringLiteral("GET /api/")).isEmpty());
    }

    // One connection for the whole session: the next module reuses it, and so does the till's own
    // connect with the same session, even while the handshake is still under way.
    void modulesAndTheTillShareOneConnection()
    {
        auto view = openSignedIn(QStringLiteral("warehouse"));
        AuthProvider *session = view->scope().auth();
        // The till opens right behind, before the bar's handshake is through.
        SocketService::instance().connect(session->serverUrl(), session->branchId(), session->token().value_or(QString()));
        QTRY_VERIFY_WITH_TIMEOUT(liveBarOf(*view)->live(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(liveSocketIds().size(), 1, 5000);
        const QStringList first = liveSocketIds();

        QVERIFY2(view->load(QStringLiteral("contacts")), qPrintable(view->lastError()));
        QVERIFY(liveBarOf(*view)->live());
        QTest::qWait(300); // room for a second handshake that must not come
        QCOMPARE(liveSocketIds(), first);
        QCOMPARE(m_handshakes, 1);
    }

    // Sign-out closes the shared connection and the badge says so; the bar of a page made
    // afterwards (nobody signed in) opens nothing.
    void signOutClosesIt()
    {
        auto view = openSignedIn(QStringLiteral("expenses"));
        TilloraModuleTopBarState *bar = liveBarOf(*view);
        QTRY_VERIFY_WITH_TIMEOUT(bar->live(), 10000);
        runTask(view->scope().auth()->logout());
        QVERIFY(!bar->live());
        QTRY_VERIFY_WITH_TIMEOUT(liveSocketIds().isEmpty(), 5000);

        QVERIFY2(view->load(QStringLiteral("accounting")), qPrintable(view->lastError()));
        QTest::qWait(300);
        QVERIFY(!liveBarOf(*view)->live());
        QVERIFY(liveSocketIds().isEmpty());
        QCOMPARE(m_handshakes, 1);
    }
};

QTEST_MAIN(TestModuleTopBarLive)
#include "tst_module_top_bar_live.moc"
