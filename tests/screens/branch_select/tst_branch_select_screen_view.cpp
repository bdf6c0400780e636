// ctest-label: integration
// Branch selection on screen against the sandbox: the tiles with the session's marked, a failure with
// both buttons whose "Tải lại" brings the tiles back, the server dialog (a blank address leaves it
// open, a refused one keeps it open under a red banner, "Hủy" closes it), the texts in English.
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "support/sandbox.h"
#include "support/view_harness.h"
#include "ui/app_shell.h"

#include <QtQuickTest/QtQuickTest>
#include <QtTest/QTest>

// Loads the real branch-select page through a harness and checks what a person would see, finding
// items by name and pressing them by click or key. Each test makes its own harness after queueing
// its replies, because building and loading the view sets off two branch loads: the session's and
// then the screen's. Items are built and laid out over several turns of the event loop, so first
// appearances are waited for and only then are the details read. Tests that end with
// takeWarnings() also require that QML complained of nothing on the way.
class TestBranchSelectScreenView : public QObject
{
    Q_OBJECT

    static bool shown(ViewHarness &view, const QString &name)
    {
        // An item that does not exist counts as not shown. isVisible() also takes the parents into
        // account, so a child of a hidden panel is not shown either.
        QQuickItem *item = view.find(name);
        return item && item->isVisible();
    }
    static void scriptFailure()
    {
        // Fails a single branch request; a test that wants both start-up loads to fail calls it
        // twice.
        sandbox::script({{"method", "GET"}, {"path", "/api/branches"}, {"status", 503}, {"body", {{"error", "Máy chủ đang bảo trì"}}}});
    }

private Q_SLOTS:
    void init() { sandbox::reset(); }
    // The locale is global, and textsFollowTheLanguage() leaves it on English while other tests
    // compare Vietnamese texts.
    void cleanup() { L10n::setLocale(QStringLiteral("vi")); }

    void showsTheBranchesAsTiles()
    {
        ViewHarness view(sandbox::baseUrl());
        QVERIFY2(view.load(QStringLiteral("branch-select")), qPrintable(view.lastError()));
        QTRY_VERIFY(shown(view, QStringLiteral("branchTile_1")));
        QVERIFY(view.find(QStringLiteral("branchTile_0"))->property("selected").toBool());
        QVERIFY(!view.find(QStringLiteral("branchTile_1"))->property("selected").toBool());
        QVERIFY(!shown(view, QStringLiteral("branchesError")));
        QVERIFY(!shown(view, QStringLiteral("branchSkeleton")));
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void reloadAfterAFailure()
    {
        scriptFailure(); // the session's own load at start
        scriptFailure(); // the screen's
        ViewHarness view(sandbox::baseUrl());
        QVERIFY(view.load(QStringLiteral("branch-select")));
        QTRY_VERIFY(shown(view, QStringLiteral("branchesError")));
        QCOMPARE(view.find(QStringLiteral("inlineMessageText"))->property("text").toString(),
                 QStringLiteral("Máy chủ đang bảo trì"));
        QVERIFY(shown(view, QStringLiteral("changeServerButton")));
        QVERIFY(!shown(view, QStringLiteral("branchTiles")));
        // The server change first, then the reload, on one row.
        QQuickItem *change = view.find(QStringLiteral("changeServerButton"));
        QQuickItem *reload = view.find(QStringLiteral("inlineMessageRetry"));
        QCOMPARE(reload->property("text").toString(), QStringLiteral("Tải lại"));
        // Positions are set when the layout is polished; read earlier, both buttons could still
        // sit where they were created.
        QVERIFY(QQuickTest::qWaitForPolish(view.window()));
        QTRY_COMPARE(change->y(), reload->y());
        // The right edge of the first button must not pass the left edge of the second: at x 0 and
        // 120 wide, the reload button has to start at 120 or later.
        QTRY_VERIFY(change->x() + change->width() <= reload->x());

        // Both queued failures are used up by now, so this load gets the sandbox's own branches.
        QVERIFY(view.click(QStringLiteral("inlineMessageRetry")));
        QTRY_VERIFY(shown(view, QStringLiteral("branchTile_1")));
        QVERIFY(!shown(view, QStringLiteral("branchesError")));
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void noBranches_onlyTheServerButton()
    {
        // Two empty lists, for the session's load and the screen's; with one, the second load
        // would bring tiles.
        for (int i = 0; i < 2; ++i)
            sandbox::script({{"method", "GET"}, {"path", "/api/branches"}, {"status", 200}, {"body", Json::array()}});
        ViewHarness view(sandbox::baseUrl());
        QVERIFY(view.load(QStringLiteral("branch-select")));
        // The empty list uses the same panel as a failure, but without the retry button checked
        // below.
        QTRY_VERIFY(shown(view, QStringLiteral("branchesError")));
        QCOMPARE(view.find(QStringLiteral("inlineMessageText"))->property("text").toString(),
                 QStringLiteral("Chưa tải được danh sách cơ sở."));
        QVERIFY(shown(view, QStringLiteral("changeServerButton")));
        QVERIFY(!shown(view, QStringLiteral("inlineMessageRetry")));

        QVERIFY(view.click(QStringLiteral("changeServerButton")));
        QTRY_VERIFY(shown(view, QStringLiteral("serverConfigDialog")));
    }

    void theServerDialog()
    {
        ViewHarness view(sandbox::baseUrl());
        QVERIFY(view.load(QStringLiteral("branch-select")));
        QTRY_VERIFY(shown(view, QStringLiteral("branchTile_1")));
        // Belongs to the view's scope, so the reference holds as long as view does.
        AuthProvider &session = *view.scope().auth();
        const QString before = session.serverUrl();

        QVERIFY(view.click(QStringLiteral("serverSettingsButton")));
        QTRY_VERIFY(shown(view, QStringLiteral("serverConfigDialog")));
        QQuickItem *field = view.find(QStringLiteral("serverAddressField"));
        QCOMPARE(field->property("text").toString(), before);

        // Blanks: nothing happens.
        QVERIFY(view.type(QStringLiteral("serverAddressField"), QStringLiteral("   ")));
        QVERIFY(view.click(QStringLiteral("saveButton")));
        QVERIFY(shown(view, QStringLiteral("serverConfigDialog")));
        QVERIFY(!view.shell().messenger().shown());

        // Refused: the reason in a red banner, the dialog and the text stay.
        QVERIFY(view.type(QStringLiteral("serverAddressField"), QStringLiteral("ftp://quay")));
        // Return confirms the dialog just as the save button does.
        QTest::keyClick(view.window(), Qt::Key_Return);
        QTRY_VERIFY(view.shell().messenger().shown());
        QCOMPARE(view.shell().messenger().title(), QStringLiteral("Địa chỉ máy chủ không hợp lệ"));
        QVERIFY(view.shell().messenger().isError());
        QVERIFY(shown(view, QStringLiteral("serverConfigDialog")));
        QCOMPARE(field->property("text").toString(), QStringLiteral("ftp://quay"));
        QCOMPARE(session.serverUrl(), before);

        QVERIFY(view.click(QStringLiteral("cancelButton")));
        // Looks for the item to be gone, not merely hidden, and waits because closing takes some
        // turns of the event loop.
        QTRY_VERIFY(!view.find(QStringLiteral("serverConfigDialog")));
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void textsFollowTheLanguage()
    {
        ViewHarness view(sandbox::baseUrl());
        QVERIFY(view.load(QStringLiteral("branch-select")));
        QQuickItem *title = view.find(QStringLiteral("branchSelectTitle"));
        QCOMPARE(title->property("text").toString(), QStringLiteral("Chọn cơ sở"));
        L10n::setLocale(QStringLiteral("en"));
        // Read from the same item with no reload and no wait: the text binding has to follow the
        // locale change at once.
        QCOMPARE(title->property("text").toString(), QStringLiteral("Choose a location"));
    }
};

QTEST_MAIN(TestBranchSelectScreenView)
#include "tst_branch_select_screen_view.moc"
