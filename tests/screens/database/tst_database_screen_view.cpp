// ctest-label: integration
// The database module on screen against the sandbox: the side column from 860 px and the top strip
// below; the database tab's content; the entries switch to the library (its cards) and to the
// activity log's place, and back, without a QML warning.
#include "database_screen_state.h"
#include "documents_body_state.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"

#include <QQuickItem>
#include <QtTest/QTest>

namespace {

// A null item skips the loop and gives false, so an item that find has not located yet counts as
// not shown, and callers can poll with QTRY_VERIFY until it appears.
bool databaseViewShown(QQuickItem *item)
{
    for (QQuickItem *at = item; at; at = at->parentItem()) {
        if (!at->isVisible())
            return false;
    }
    return item != nullptr;
}

} // namespace

class TestDatabaseScreenView : public QObject
{
    Q_OBJECT

    std::unique_ptr<ViewHarness> databaseOpened(QSize size)
    {
        auto view = std::make_unique<ViewHarness>(sandbox::baseUrl(), size);
        AuthProvider *session = view->scope().auth();
        runTask(session->loaded());
        // The sign-in is run to its end before the module is loaded, so the view is built with the
        // administrator's session already in place.
        runTask(session->login(QStringLiteral("admin"), QStringLiteral("1234"), QStringLiteral("sala")));
        L10n::setLocale(QStringLiteral("vi"));
        // QVERIFY2 leaves with a bare return, which a function returning a pointer cannot hold,
        // hence the lambda. A failed load is recorded, but the view is still returned and the
        // caller goes on.
        [&] { QVERIFY2(view->load(QStringLiteral("database")), qPrintable(view->lastError())); }();
        return view;
    }

private Q_SLOTS:
    void init() { sandbox::reset(); }

    void theNavigationFollowsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("shown");
        // The two widths sit on either side of the switch: 859 is the last that gets the strip,
        // 860 the first that gets the column.
        QTest::newRow("859") << 859 << "databaseNavStrip";
        QTest::newRow("860") << 860 << "databaseNavColumn";
    }
    void theNavigationFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(QString, shown);
        auto view = databaseOpened(QSize(width, 700));
        QTRY_VERIFY(databaseViewShown(view->find(shown)));
    }

    void theTabsSwitch()
    {
        auto view = databaseOpened(QSize(1366, 768));
        auto *state = view->stateAs<DatabaseScreenState>();
        QTRY_COMPARE_WITH_TIMEOUT(state->databaseTab()->bodyView(), QStringLiteral("content"), 20000);
        QTRY_VERIFY(databaseViewShown(view->find(QStringLiteral("integrityButton"))));
        QVERIFY(databaseViewShown(view->find(QStringLiteral("healthCard_3"))));

        QVERIFY(view->click(QStringLiteral("databaseTab_2")));
        QTRY_VERIFY(state->documents());
        QTRY_COMPARE_WITH_TIMEOUT(state->documents()->bodyView(), QStringLiteral("content"), 20000);
        QTRY_VERIFY(databaseViewShown(view->find(QStringLiteral("documentCard_0"))));
        // A null result means the button is gone from the tree, not merely hidden: leaving the
        // database tab removes its items.
        QVERIFY(!view->find(QStringLiteral("integrityButton")));

        QVERIFY(view->click(QStringLiteral("databaseTab_1")));
        QTRY_VERIFY(state->activityTab());
        QTRY_VERIFY(databaseViewShown(view->find(QStringLiteral("auditLogTab"))));
        QTRY_VERIFY(databaseViewShown(view->find(QStringLiteral("activityList"))));
        QVERIFY(view->click(QStringLiteral("databaseTab_0")));
        QTRY_VERIFY(databaseViewShown(view->find(QStringLiteral("databaseTabView"))));
        // Coming back needs a full wait again, because the tab's content has to be loaded anew.
        QTRY_COMPARE_WITH_TIMEOUT(state->databaseTab()->bodyView(), QStringLiteral("content"), 20000);
        // Taken last, so that warnings from each of the switches above are in the list.
        QCOMPARE(view->takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestDatabaseScreenView)
#include "tst_database_screen_view.moc"
