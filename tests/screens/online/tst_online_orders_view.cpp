// ctest-label: integration
// The order list on screen against the sandbox: the cards of the first bucket with their badges, a
// tab with no bulk bar, a card's step button, the detail dialog opened from a card and its step, in
// Vietnamese and English, with no QML warning.
#include "l10n.h"
#include "online_orders_section_state.h"
#include "online_shell_state.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/touch_sweep.h"
#include "support/view_harness.h"

#include <QQuickItem>
#include <QtQuickTest/quicktest.h>
#include <QtTest/QTest>

namespace {

// Walks from the item up to the root, because opacity() gives only an item's own value: a card at
// opacity 1 inside a parent at opacity 0 is not shown. A null item skips the loop and gives false,
// so the result of find() can be passed in unchecked.
bool ordersViewShown(QQuickItem *item)
{
    for (QQuickItem *at = item; at; at = at->parentItem()) {
        if (!at->isVisible() || at->opacity() <= 0)
            return false;
    }
    return item != nullptr;
}

QString ordersViewText(QQuickItem *item) { return item ? item->property("text").toString() : QStringLiteral("<none>"); }

} // namespace

class TestOnlineOrdersView : public QObject
{
    Q_OBJECT

    std::unique_ptr<ViewHarness> ordersOpened(const QString &language = QStringLiteral("vi"))
    {
        // The order matters here: the stored session is awaited before the login, and the login
        // and the language are settled before the section loads.
        auto view = std::make_unique<ViewHarness>(sandbox::baseUrl(), QSize(1366, 768));
        AuthProvider *session = view->scope().auth();
        runTask(session->loaded());
        runTask(session->login(QStringLiteral("admin"), QStringLiteral("1234"), QStringLiteral("sala")));
        L10n::setLocale(language);
        // QVERIFY2 leaves by a bare return, which would not compile in a function that returns a
        // pointer, so the lambda takes it. A failed load is recorded as a failure, but the view is
        // still returned and the calling test runs on.
        [&] { QVERIFY2(view->load(QStringLiteral("online"), {{QStringLiteral("section"), QStringLiteral("orders")}}),
                       qPrintable(view->lastError())); }();
        return view;
    }

private Q_SLOTS:
    // cardsStepsAndDetail confirms two orders, while the other tests count on the starting ones,
    // such as the 7 of bucket 1.
    void init() { sandbox::reset(); }
    // Runs after a failed test too, so English never leaks into the next one.
    void cleanup() { L10n::setLocale(QStringLiteral("vi")); }

    void cardsStepsAndDetail()
    {
        auto view = ordersOpened();
        auto *shell = view->stateAs<OnlineShellState>();
        OnlineOrdersSectionState *orders = shell->orders();
        QVERIFY(orders);
        QTRY_VERIFY_WITH_TIMEOUT(ordersViewShown(view->find(QStringLiteral("onlineOrdersList"))), 15000);
        // The counts can land after the list is shown, so they are awaited separately.
        QTRY_COMPARE(orders->bucketCount(1), 7);
        QVERIFY(ordersViewShown(view->find(QStringLiteral("onlineOrdersBulkBar"))));
        const QString first = orders->orders()->rows().first().value(QStringLiteral("orderId")).toString();
        // Item views lay out their delegates while polishing; the card's button must be in place
        // before it is looked up and clicked.
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        QTRY_VERIFY(ordersViewShown(view->find(QStringLiteral("onlineOrderQuick_") + first)));

        // The step on the card: the order leaves the bucket.
        QVERIFY(view->click(QStringLiteral("onlineOrderQuick_") + first));
        QTRY_COMPARE_WITH_TIMEOUT(view->shell().messenger().title(), QStringLiteral("Đã xác nhận đơn"), 10000);
        // This wait also guards the next read of the first row, which could otherwise still be the
        // order just confirmed.
        QTRY_VERIFY_WITH_TIMEOUT(view->find(QStringLiteral("onlineOrderCard_") + first) == nullptr, 10000);

        // The detail of the next one, and its own step.
        const QString next = orders->orders()->rows().first().value(QStringLiteral("orderId")).toString();
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        QVERIFY(view->click(QStringLiteral("onlineOrderDetail_") + next));
        QTRY_VERIFY_WITH_TIMEOUT(ordersViewShown(view->find(QStringLiteral("onlineOrderAction_confirm"))), 15000);
        QCOMPARE(ordersViewText(view->find(QStringLiteral("onlineOrderAction_cancel"))), QStringLiteral("Hủy đơn"));
        QVERIFY(view->click(QStringLiteral("onlineOrderAction_confirm")));
        // The button of the following step appears only once the confirmation has gone through, so
        // the dialog isn't closed while it is still running.
        QTRY_VERIFY_WITH_TIMEOUT(ordersViewShown(view->find(QStringLiteral("onlineOrderAction_preparing"))), 15000);
        QVERIFY(view->click(QStringLiteral("onlineOrderDetailClose")));
        QTRY_VERIFY(view->find(QStringLiteral("onlineOrderDetailDialog")) == nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(view->find(QStringLiteral("onlineOrderCard_") + next) == nullptr, 10000);

        // A tab without bulk steps.
        QVERIFY(view->click(QStringLiteral("onlineOrdersTab_cancelled")));
        QTRY_COMPARE(orders->tab(), 4);
        // Passes whether the bar is hidden or gone from the scene, as a null item counts as not
        // shown.
        QTRY_VERIFY(!ordersViewShown(view->find(QStringLiteral("onlineOrdersBulkBar"))));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    void englishTexts()
    {
        auto view = ordersOpened(QStringLiteral("en"));
        QTRY_VERIFY_WITH_TIMEOUT(ordersViewShown(view->find(QStringLiteral("onlineOrdersList"))), 15000);
        QCOMPARE(ordersViewText(view->find(QStringLiteral("onlineOrdersSelectAll"))), QStringLiteral("Select all"));
        QCOMPARE(ordersViewText(view->find(QStringLiteral("onlineOrdersBulk_confirm"))), QStringLiteral("Confirm order"));
        QCOMPARE(view->find(QStringLiteral("onlineOrdersChannel"))->property("displayText").toString(),
                 QStringLiteral("All channels"));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // A change of language re-reads the channel list; the channel picked before stays picked.
    void languageChangeKeepsThePickedChannel()
    {
        auto view = ordersOpened();
        QTRY_VERIFY_WITH_TIMEOUT(ordersViewShown(view->find(QStringLiteral("onlineOrdersList"))), 15000);
        QQuickItem *box = view->find(QStringLiteral("onlineOrdersChannel"));
        QVERIFY(box);
        QCOMPARE(box->property("displayText").toString(), QStringLiteral("Tất cả kênh"));
        // Setting currentIndex from code does not emit activated, which a ComboBox sends only for
        // a user's choice, so the signal is invoked by hand. Row 0 is "all"; row 2 is a real
        // channel.
        box->setProperty("currentIndex", 2);
        QVERIFY(QMetaObject::invokeMethod(box, "activated", Q_ARG(int, 2)));
        auto *state = view->stateAs<OnlineShellState>()->orders();
        const QString picked = state->providers().at(2).toMap().value(QStringLiteral("value")).toString();
        QTRY_COMPARE(state->provider(), picked);
        // Channel names are the same in both languages, so this text must survive the switch; a
        // fall back to row 0 would show "All channels" instead.
        const QString shown = box->property("displayText").toString();

        L10n::setLocale(QStringLiteral("en"));
        QTRY_COMPARE(box->property("displayText").toString(), shown);
        QCOMPARE(state->provider(), picked);
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // Every press on the order list (tick boxes, tabs, the bulk bar, the cards' buttons) takes a
    // finger anywhere in the 44 px target centred on it.
    void everyPressTakesAFinger()
    {
        auto view = ordersOpened();
        QTRY_VERIFY_WITH_TIMEOUT(ordersViewShown(view->find(QStringLiteral("onlineOrdersList"))), 15000);
        QTRY_COMPARE(view->stateAs<OnlineShellState>()->orders()->bucketCount(1), 7);
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        // The size matches the window made in ordersOpened. Whatever comes back is a target that
        // is too small, and the failure message lists them all.
        const QStringList small = touch::smallTargets(view->item(), QSize(1366, 768));
        QVERIFY2(small.isEmpty(), qPrintable(small.join(QStringLiteral("; "))));
        QCOMPARE(view->takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestOnlineOrdersView)
#include "tst_online_orders_view.moc"
