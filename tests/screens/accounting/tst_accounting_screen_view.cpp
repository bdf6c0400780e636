// ctest-label: integration
// The accounting screen on screen against the sandbox: the sub-tab bar switches the content and keeps
// what was typed; the wizard walks from its start button through typed fields to the declaration,
// whose finish button waits for the tick; the payment switches and the drawer line follow the
// editors; at its narrowest the panel still shows its save button.
#include "accounting_screen_state.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QtQuickTest/quicktest.h>
#include <QtTest/QTest>

namespace {

// Takes the result of find() as it is: with a null item the loop never runs and the answer is
// false. An item scrolled out of the viewport still counts as shown, because only visibility flags
// are read, not positions.
bool acctShown(QQuickItem *item)
{
    for (QQuickItem *at = item; at; at = at->parentItem())
        if (!at->isVisible())
            return false;
    return item != nullptr;
}

// Scrolls the panel so the item is in view, then taps it.
bool acctTap(ViewHarness &view, const QString &name)
{
    // Looked up before scrolling, so a hidden target or a page without the scroll area gives false
    // and nothing is moved or clicked.
    QQuickItem *target = view.find(name);
    auto *scroll = view.find(QStringLiteral("operationsScroll"));
    if (!acctShown(target) || !scroll)
        return false;
    // Measured against the content item rather than the viewport, so the result doesn't depend on
    // how far the panel is already scrolled.
    const QPointF inContent = target->mapToItem(scroll->property("contentItem").value<QQuickItem *>(), QPointF(0, 0));
    // The floor of 0 covers content shorter than the viewport; a negative maximum would give
    // std::clamp reversed bounds, which is undefined.
    const qreal maxY = std::max<qreal>(0, scroll->property("contentHeight").toReal() - scroll->height());
    // Leaves 40 px above the item where the range allows. With content 1500 high in a 600 viewport
    // the maximum is 900: an item at 1200 asks for 1160 and gets 900, one at 20 asks for -20 and
    // gets 0.
    scroll->setProperty("contentY", std::clamp<qreal>(inContent.y() - 40, 0, maxY));
    // The new scroll position has to be laid out before the click, which aims at where the item is
    // now.
    if (!QQuickTest::qWaitForPolish(view.window()))
        return false;
    return view.click(name);
}

} // namespace

// Each test builds its own signed-in view through opened(), then drives it by object name and
// checks both the items on screen and the panel state behind them.
class TestAccountingScreenView : public QObject
{
    Q_OBJECT

    std::unique_ptr<ViewHarness> opened(QSize size, const QString &language = QStringLiteral("vi"))
    {
        auto view = std::make_unique<ViewHarness>(sandbox::baseUrl(), size);
        AuthProvider *session = view->scope().auth();
        runTask(session->loaded());
        runTask(session->login(QStringLiteral("admin"), QStringLiteral("1234"), QStringLiteral("sala")));
        // Set before the load, so the screen is built in this language from the start.
        L10n::setLocale(language);
        // The QtTest macros leave by a bare return, which a function returning a pointer can't
        // compile; the lambda takes that return. A failure is therefore recorded while opened()
        // itself carries on.
        [&] { QVERIFY2(view->load(QStringLiteral("accounting")), qPrintable(view->lastError())); }();
        auto *state = view->stateAs<AccountingScreenState>();
        [&] { QTRY_COMPARE_WITH_TIMEOUT(state->panel()->bodyView(), QStringLiteral("content"), 20000); }();
        // Checked besides the body because the content also stays up after a failed reload.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(state->panel()->status(), LoadStatus::Ready, 20000); }();
        return view;
    }

private Q_SLOTS:
    void init() { sandbox::reset(); }

    void subtabsAndWizard()
    {
        auto view = opened(QSize(1366, 768));
        OperationsPanelState *panel = view->stateAs<AccountingScreenState>()->panel();
        QVERIFY(acctShown(view->find(QStringLiteral("wizardStep1"))));
        QVERIFY(!acctShown(view->find(QStringLiteral("paymentsView"))));

        QVERIFY(view->click(QStringLiteral("subtab_payments")));
        QTRY_VERIFY(acctShown(view->find(QStringLiteral("paymentsView"))));
        QVERIFY(view->type(QStringLiteral("bankName"), QStringLiteral("ACB")));
        // The typed text has to reach the panel state; the later check on the field's own text
        // shows that the editor is filled again after the switch.
        QTRY_COMPARE(panel->paymentFields().value(QStringLiteral("bankName")).toString(), QStringLiteral("ACB"));
        QVERIFY(view->click(QStringLiteral("subtab_einvoice_cfg")));
        QTRY_VERIFY(acctShown(view->find(QStringLiteral("einvoiceView"))));
        QVERIFY(view->click(QStringLiteral("subtab_payments")));
        QTRY_VERIFY(acctShown(view->find(QStringLiteral("bankName"))));
        QCOMPARE(view->find(QStringLiteral("bankName"))->property("text").toString(), QStringLiteral("ACB"));

        QVERIFY(view->click(QStringLiteral("subtab_tax_profile")));
        QTRY_VERIFY(acctShown(view->find(QStringLiteral("wizardStart"))));
        QVERIFY(view->click(QStringLiteral("wizardStart")));
        QTRY_VERIFY(acctShown(view->find(QStringLiteral("wizardStep2"))));
        // A blank business name would keep the wizard on step 2.
        QVERIFY(view->type(QStringLiteral("businessName"), QStringLiteral("Sala")));
        // The start button led to step 2, so four taps go from 2 to 6. Waiting for each step
        // number keeps a tap from landing before the previous one has taken effect.
        for (int step = 2; step < 6; ++step) {
            QVERIFY(acctTap(*view, QStringLiteral("wizardNext")));
            QTRY_COMPARE(panel->wizardStep(), step + 1);
        }
        QTRY_VERIFY(acctShown(view->find(QStringLiteral("wizardFinish"))));
        QVERIFY(!view->find(QStringLiteral("wizardFinish"))->isEnabled());
        QVERIFY(acctTap(*view, QStringLiteral("confirmFinal")));
        QTRY_VERIFY(view->find(QStringLiteral("wizardFinish"))->isEnabled());
        QVERIFY(acctTap(*view, QStringLiteral("wizardFinish")));
        // Finishing posts the profile to the sandbox first, hence the longer wait.
        QTRY_VERIFY_WITH_TIMEOUT(acctShown(view->find(QStringLiteral("taxDashboard"))), 10000);
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // In English: the panel's heading starts its line (it sat at the far right of the page, away from
    // the content below it) with the refresh at the right end; no wizard step is left in Vietnamese.
    void englishHeadingAndSteps_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("touch terminal") << QSize(1366, 768);
        QTest::newRow("narrowest") << QSize(940, 620);
    }
    void englishHeadingAndSteps()
    {
        QFETCH(QSize, size);
        auto view = opened(size, QStringLiteral("en"));
        QQuickItem *title = view->find(QStringLiteral("settingsPanelTitle"));
        QQuickItem *refresh = view->find(QStringLiteral("settingsPanelRefresh"));
        QVERIFY(acctShown(title) && acctShown(refresh));
        QCOMPARE(title->property("text").toString(), QStringLiteral("Accounting"));
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        const qreal titleLeft = title->mapToScene(QPointF(0, 0)).x();
        QVERIFY2(titleLeft < 40, qPrintable(QString::number(titleLeft)));
        // Maps the button's right edge: at 940 wide it must lie beyond 880, at 1366 beyond 1306.
        QVERIFY(refresh->mapToScene(QPointF(refresh->width(), 0)).x() > size.width() - 60);

        QStringList labels;
        for (const QVariant &step : view->stateAs<AccountingScreenState>()->panel()->stepItems())
            labels << step.toMap().value(QStringLiteral("label")).toString();
        QCOMPARE(labels, (QStringList{"Introduction", "Details", "Branches", "Revenue", "Tax rates", "Confirm"}));
        // A check that fails above returns before this line, but opened() sets the language for
        // each view anyway.
        L10n::setLocale(QStringLiteral("vi"));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    void paymentsAtTheNarrowest()
    {
        auto view = opened(QSize(900, 620));
        OperationsPanelState *panel = view->stateAs<AccountingScreenState>()->panel();
        QVERIFY(view->click(QStringLiteral("subtab_payments")));
        QTRY_VERIFY(acctShown(view->find(QStringLiteral("paymentsView"))));
        QVERIFY(acctShown(view->find(QStringLiteral("drawerCurrent"))));
        QVERIFY(acctTap(*view, QStringLiteral("methodSwitch_2")));
        // The index matches the switch's suffix; the method starts switched on, so one tap turns
        // it off.
        QTRY_VERIFY(!panel->methods().at(2).toMap().value(QStringLiteral("enabled")).toBool());
        QVERIFY(view->type(QStringLiteral("drawerCash"), QStringLiteral("1")));
        QTRY_VERIFY(!acctShown(view->find(QStringLiteral("drawerCurrent"))));
        // Back to the stored amount, so the line returns and the save below carries no new drawer
        // cash, which would ask for the manager PIN.
        QVERIFY(view->type(QStringLiteral("drawerCash"), QStringLiteral("2000000")));
        QTRY_VERIFY(acctShown(view->find(QStringLiteral("drawerCurrent"))));
        // Created before the tap so the signal can't be missed; its first argument tells whether
        // the save succeeded.
        QSignalSpy saved(panel, &OperationsPanelState::paymentsSaved);
        QVERIFY(acctTap(*view, QStringLiteral("savePayments")));
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 10000);
        QVERIFY(saved.first().first().toBool());
        QCOMPARE(view->takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestAccountingScreenView)
#include "tst_accounting_screen_view.moc"
