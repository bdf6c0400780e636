// ctest-label: integration
// Branch selection on screen against the sandbox: the tiles with the session's marked, a failure with
// "Tải lại" that brings the tiles back, the texts in English.
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "support/sandbox.h"
#include "support/view_harness.h"

#include <QtTest/QTest>

class TestBranchSelectScreenView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { sandbox::reset(); }
    void cleanup() { L10n::setLocale(QStringLiteral("vi")); }

    void showsTheBranchesAsTiles()
    {
        ViewHarness view(sandbox::baseUrl());
        QVERIFY2(view.load(QStringLiteral("branch-select")), qPrintable(view.lastError()));
        QTRY_VERIFY(view.find(QStringLiteral("branchTile_1")));
        QVERIFY(view.find(QStringLiteral("branchTile_0"))->property("selected").toBool());
        QVERIFY(!view.find(QStringLiteral("branchTile_1"))->property("selected").toBool());
        QVERIFY(!view.find(QStringLiteral("branchesError"))->isVisible());
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void reloadAfterAFailure()
    {
        ViewHarness view(sandbox::baseUrl());
        // The session's own start-up read of the branches first, so the scripted reply is the screen's.
        QTRY_VERIFY(!view.scope().auth()->loading());
        sandbox::script({{"method", "GET"}, {"path", "/api/branches"}, {"status", 503}, {"body", {{"error", "Máy chủ đang bảo trì"}}}});
        QVERIFY(view.load(QStringLiteral("branch-select")));
        QTRY_VERIFY(view.find(QStringLiteral("branchesError"))->isVisible());
        QCOMPARE(view.find(QStringLiteral("branchesErrorText"))->property("text").toString(),
                 QStringLiteral("Máy chủ đang bảo trì"));
        QVERIFY(!view.find(QStringLiteral("branchTiles"))->isVisible());

        QVERIFY(view.click(QStringLiteral("reloadButton")));
        QTRY_VERIFY(view.find(QStringLiteral("branchTile_1")));
        QTRY_VERIFY(view.find(QStringLiteral("branchTiles"))->isVisible());
        QVERIFY(!view.find(QStringLiteral("branchesError"))->isVisible());
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void textsFollowTheLanguage()
    {
        ViewHarness view(sandbox::baseUrl());
        QVERIFY(view.load(QStringLiteral("branch-select")));
        QQuickItem *title = view.find(QStringLiteral("branchSelectTitle"));
        QCOMPARE(title->property("text").toString(), QStringLiteral("Chọn cơ sở"));
        L10n::setLocale(QStringLiteral("en"));
        QCOMPARE(title->property("text").toString(), QStringLiteral("Choose a location"));
    }
};

QTEST_MAIN(TestBranchSelectScreenView)
#include "tst_branch_select_screen_view.moc"
