// ctest-label: integration
// The reconciliation and the channel set-up on screen against the sandbox: the figures, channel cards
// and table (a filter chosen in its drop-down narrows the table), in English too; the Shopee card for a
// manager without the right to manage integrations, the integrations panel for the administrator;
// no QML warning, wide and narrow.
#include "l10n.h"
#include "online_recon_section_state.h"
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

// Tells whether the user could see the item. Opacity is not inherited as a property: a child under
// a parent with opacity 0 still reports 1 itself, so every ancestor up to the root is asked too.
// Position and clipping are not looked at.
bool reconShown(QQuickItem *item)
{
    for (QQuickItem *at = item; at; at = at->parentItem()) {
        if (!at->isVisible() || at->opacity() <= 0)
            return false;
    }
    // A null item skips the loop and counts as not shown, so the result of a failed find can be
    // passed in directly.
    return item != nullptr;
}

QString reconTextIn(ViewHarness &view, const QString &container, const QString &objectName)
{
    QQuickItem *item = ViewHarness::findIn(view.find(container), objectName);
    return item ? item->property("text").toString() : QStringLiteral("<none>");
}

} // namespace

class TestOnlineReconView : public QObject
{
    Q_OBJECT

    std::unique_ptr<ViewHarness> reconOpened(const QString &section, QSize size, const QString &user = QStringLiteral("admin"),
                                             const QString &pin = QStringLiteral("1234"),
                                             const QString &language = QStringLiteral("vi"))
    {
        auto view = std::make_unique<ViewHarness>(sandbox::baseUrl(), size);
        AuthProvider *session = view->scope().auth();
        // The session and the sign-in are finished and the language is set before the view is
        // loaded, so the section is built for this user and in this language.
        runTask(session->loaded());
        runTask(session->login(user, pin, QStringLiteral("sala")));
        L10n::setLocale(language);
        // QVERIFY2 returns without a value when it fails, which a function returning a pointer
        // cannot do. The lambda takes that return: the failure is recorded and the caller still
        // gets its view.
        [&] { QVERIFY2(view->load(QStringLiteral("online"), {{QStringLiteral("section"), section}}),
                       qPrintable(view->lastError())); }();
        return view;
    }

private Q_SLOTS:
    void init() { sandbox::reset(); }
    // Runs after a failed test as well, so the English of one test does not reach the next; the
    // locale is shared by the whole process.
    void cleanup() { L10n::setLocale(QStringLiteral("vi")); }

    // The figures, the channel cards and the table; choosing "Chưa thanh toán" in its drop-down leaves
    // only unpaid rows.
    void reconciliationTable_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(1366, 768);
        QTest::newRow("narrow") << QSize(800, 700);
    }
    void reconciliationTable()
    {
        QFETCH(QSize, size);
        auto view = reconOpened(QStringLiteral("reconciliation"), size);
        // The find is repeated at each try, since the row does not exist until the reply has been
        // read.
        QTRY_VERIFY_WITH_TIMEOUT(reconShown(view->find(QStringLiteral("onlineReconRow_0"))), 15000);
        // Layout work still pending is done before items and texts are checked.
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        QVERIFY(!reconShown(view->find(QStringLiteral("onlineSection_reconciliation"))));
        auto *shell = view->stateAs<OnlineShellState>();
        // The expected text comes from the state, so this checks that the card shows the state's
        // value, not that the sum is right. It relies on the order of the totals: index 1 has to
        // be the settled one.
        const QVariantList totals = shell->reconciliation()->totals();
        QCOMPARE(reconTextIn(*view, QStringLiteral("onlineReconTotal_settled"), QStringLiteral("onlineReconTotalValue")),
                 totals.at(1).toMap().value(QStringLiteral("value")).toString());
        QVERIFY(reconShown(view->find(QStringLiteral("onlineReconProvider_shopee"))));
        QCOMPARE(reconTextIn(*view, QStringLiteral("onlineReconHeader"), QStringLiteral("onlineReconCode")),
                 QStringLiteral("Mã đơn"));

        // The drop-down's choice of its third row ("Chưa thanh toán").
        QQuickItem *box = view->find(QStringLiteral("onlineReconSettledFilter"));
        QVERIFY(reconShown(box));
        QCOMPARE(box->property("displayText").toString(), QStringLiteral("Tất cả"));
        // Emits the signal a user's choice would emit, without opening the list. The call returns
        // false if the box has no such signal taking an int. Index 2 has to arrive in the state as
        // "unpaid".
        QVERIFY(QMetaObject::invokeMethod(box, "activated", Q_ARG(int, 2)));
        QTRY_COMPARE(shell->reconciliation()->settledFilter(), QStringLiteral("unpaid"));
        QTRY_VERIFY_WITH_TIMEOUT(reconShown(view->find(QStringLiteral("onlineReconRow_0"))), 15000);
        // The loop would pass on an empty list; the wait for row 0 above is there so that it has
        // something to check.
        for (const QVariantMap &row : shell->reconciliation()->rows()->rows())
            QCOMPARE(row.value(QStringLiteral("pillLabel")).toString(), QStringLiteral("Chưa TT"));
        // Asked last, so that warnings from the loading and from the filter change both count.
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    void englishAndEmpty()
    {
        // Scripted before the view opens, because opening sends the request. Only the order list
        // is replaced.
        sandbox::scriptReply("GET", QStringLiteral("/api/online/operations/reconciliation/orders"), Json{{"rows", Json::array()}});
        auto view = reconOpened(QStringLiteral("reconciliation"), QSize(1366, 768), QStringLiteral("admin"),
                                QStringLiteral("1234"), QStringLiteral("en"));
        QTRY_VERIFY_WITH_TIMEOUT(reconShown(view->find(QStringLiteral("onlineReconEmpty"))), 15000);
        QCOMPARE(reconTextIn(*view, QStringLiteral("onlineReconEmpty"), QStringLiteral("onlineEmptyText")),
                 QStringLiteral("No reconciliation records"));
        QCOMPARE(reconTextIn(*view, QStringLiteral("onlineReconHeader"), QStringLiteral("onlineReconPlatformPays")),
                 QStringLiteral("Marketplace pays"));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // The manager sees the Shopee card; the administrator the integrations panel.
    void channels()
    {
        {
            // The inner block destroys the manager's view before the administrator's is made.
            auto view = reconOpened(QStringLiteral("channels"), QSize(1366, 768), QStringLiteral("quanly.hoa"),
                                    QStringLiteral("8642"));
            QTRY_VERIFY_WITH_TIMEOUT(reconShown(view->find(QStringLiteral("onlineConnectCard_0"))), 15000);
            QVERIFY(reconShown(view->find(QStringLiteral("onlineConnectAction_map"))));
            QCOMPARE(reconTextIn(*view, QStringLiteral("marketplaceConnectPanel"), QStringLiteral("onlineConnectTitle")),
                     QStringLiteral("Shopee"));
            // Checked only after the card is on screen; before loading, an absent panel would
            // prove nothing.
            QVERIFY(!reconShown(view->find(QStringLiteral("integrationsPanel"))));
            QCOMPARE(view->takeWarnings(), QStringList());
        }
        auto view = reconOpened(QStringLiteral("channels"), QSize(1366, 768));
        QTRY_VERIFY_WITH_TIMEOUT(reconShown(view->find(QStringLiteral("integrationsPanel"))), 15000);
        QVERIFY(!reconShown(view->find(QStringLiteral("marketplaceConnectPanel"))));
        QCOMPARE(view->takeWarnings(), QStringList());
    }
};

// The views need a GUI application, which this main creates.
QTEST_MAIN(TestOnlineReconView)
#include "tst_online_recon_view.moc"
