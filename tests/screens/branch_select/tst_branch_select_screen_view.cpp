// ctest-label: integration
// Branch selection on screen against the sandbox: the tiles with the session's marked, a failure with
// "Tải lại" that brings the tiles back, the texts in English.
#include "l10n.h"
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
        // The session loads the branches at start too, so the failure stands until the reload.
        sandbox::script({{"method", "GET"}, {"path", "/api/branches"}, {"status", 503}, {"times", 10},
                         {"body", {{"error", "Máy chủ đang bảo trì"}}}});
        ViewHarness view(sandbox::baseUrl());
        QVERIFY(view.load(QStringLiteral("branch-select")));
        QTRY_VERIFY(view.find(QStringLiteral("branchesError"))->isVisible());
        QCOMPARE(view.find(QStringLiteral("branchesErrorText"))->property("text").toString(),
                 QStringLiteral("Máy chủ đang bảo trì"));
        QVERIFY(!view.find(QStringLiteral("branchTiles"))->isVisible());

        sandbox::reset();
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
