// ctest-label: integration
// Two tills on screen, each with its own home and session, against one sandbox: a product scanned on
// one appears in the same tab on the other, whose tab shows the other till's dot. Pictures of both
// windows go to $TILLORA_TWO_TILLS_DIR when it is set (else to the test's temporary folder).
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "retail_screen_state.h"
#include "services/api/pos_api.h"
#include "services/api_service.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"

#include <QDir>
#include <QQuickItem>
#include <QtTest/QTest>

class TestRetailSharedTabsView : public QObject
{
    Q_OBJECT

    std::unique_ptr<ViewHarness> openTill(bool openShift)
    {
        auto view = std::make_unique<ViewHarness>(sandbox::baseUrl(), QSize(1366, 768));
        AuthProvider *session = view->scope().auth();
        runTask(session->loaded());
        runTask(session->login(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala")));
        if (openShift) {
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

private Q_SLOTS:
    void init()
    {
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
    }

    void aLineScannedOnOneTillShowsOnTheOther()
    {
        auto tillA = openTill(true);
        auto tillB = openTill(false);
        auto *a = tillA->stateAs<RetailScreenState>();
        auto *b = tillB->stateAs<RetailScreenState>();
        QVERIFY(a && b);
        QVERIFY(ViewHarness::waitFor(a, "loading", false));
        QVERIFY(ViewHarness::waitFor(b, "loading", false));
        // Both tills share the one connection, and each signed in with its own token: B's start replaced
        // A's connection while the live badge stayed on. The scan waits until the server holds B's.
        const std::string tokenB = sstr(tillB->scope().auth()->token().value_or(QString()));
        const auto serverHoldsB = [&] {
            for (const Json &socket : sandbox::request("GET", QStringLiteral("/__sandbox/sockets")).json) {
                if (socket["auth"].value("token", "") == tokenB)
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(serverHoldsB(), 10000);

        // The scanner's code and Enter (two windows: the keys would go to the one in front).
        a->submitSearch(QStringLiteral("8936012300017"));
        QTRY_VERIFY(tillA->find(QStringLiteral("cartLine_0")));
        QTRY_VERIFY_WITH_TIMEOUT(b->hasLines() && tillB->find(QStringLiteral("cartLine_0")), 10000);
        QQuickItem *name = tillB->find(QStringLiteral("cartLineName_0"));
        QVERIFY(name);
        QCOMPARE(name->property("text").toString(), QStringLiteral("Cà phê hạt Robusta 250g"));
        QTRY_COMPARE(tillB->find(QStringLiteral("cartLineQty_0"))->property("text").toString(),
                     QString::number(a->tab().lines.first().qty));
        // B's tab carries A's dot; A's tab carries B's once B's presence reaches it.
        QTRY_VERIFY(tillB->find(QStringLiteral("retailTabOtherDevice_0")) &&
                    tillB->find(QStringLiteral("retailTabOtherDevice_0"))->isVisible());
        a->realtime().heartbeatPresence();
        QTRY_VERIFY(tillA->find(QStringLiteral("retailTabOtherDevice_0")) &&
                    tillA->find(QStringLiteral("retailTabOtherDevice_0"))->isVisible());

        QQuickItem *lineOnB = tillB->find(QStringLiteral("cartLine_0"));
        QTRY_VERIFY(lineOnB->isVisible() && lineOnB->height() > 0);
        QVERIFY(QTest::qWaitForWindowExposed(tillB->window()));
        const QString dir = picturesDir();
        QVERIFY(QDir().mkpath(dir));
        const QImage pictureA = tillA->window()->grabWindow();
        const QImage pictureB = tillB->window()->grabWindow();
        QVERIFY(!pictureA.isNull() && !pictureB.isNull());
        QVERIFY(pictureA.save(QDir(dir).filePath(QStringLiteral("till-a.png"))));
        QVERIFY(pictureB.save(QDir(dir).filePath(QStringLiteral("till-b.png"))));
        QCOMPARE(tillA->takeWarnings(), QStringList());
        QCOMPARE(tillB->takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestRetailSharedTabsView)
#include "tst_retail_shared_tabs_view.moc"
