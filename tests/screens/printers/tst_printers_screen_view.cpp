// ctest-label: integration
// The printers screen on screen against the sandbox: the launcher's "Máy in" tile opens it; the cards
// show tag, name, address and state, "In thử" only on a ready printer; the job lines with their pill
// and "In lại"; the search narrows the lines; a failed refresh shows its message above the kept
// lists; the error view of a first load with its retry; "Mở két" refused for a waiter, in a red toast.
#include "l10n.h"
#include "printers_screen_state.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "services/api/pos_api.h"
#include "services/api/printing_api.h"
#include "services/api_service.h"
#include "services/save_guard.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"
#include "ui/app_messenger.h"
#include "ui/app_navigator.h"
#include "ui/app_shell.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

// A null item, or one without a `text` property, gives an empty string, so a missing label fails
// the comparison with its expected text instead of crashing the test.
QString printersViewText(QQuickItem *item) { return item ? item->property("text").toString() : QString(); }

// Walks from the item up through its parents and stops at the first one that is not visible.
// Position, clipping and opacity play no part: an item scrolled out of the window still counts as
// shown.
bool printersShown(QQuickItem *item)
{
    for (QQuickItem *at = item; at; at = at->parentItem()) {
        if (!at->isVisible())
            return false;
    }
    // The loop does not run for a null item, so "not found" is turned into false here.
    return item != nullptr;
}

// Taps the item of that name inside `container` (two messages each have a retry button).
bool printersTapIn(ViewHarness &view, const QString &container, const QString &objectName)
{
    QQuickItem *target = ViewHarness::findIn(view.find(container), objectName);
    // A mouse click goes to a point in the window, not to an item, so a hidden or disabled target
    // is refused first and the caller's QVERIFY reports it.
    if (!printersShown(target) || !target->isEnabled())
        return false;
    // The centre is worked out in the item's own coordinates, then moved to the scene's: an
    // unscaled 120 x 40 button at scene (200, 300) has centre (60, 20) and is clicked at (260,
    // 320).
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(view.window(), Qt::LeftButton, {}, centre.toPoint());
    // True means the click was sent, not that it had an effect; the callers wait for the effect
    // themselves.
    return true;
}

} // namespace

// Each test owns a harness from signedIn, destroyed when the test returns. Loads and actions
// finish asynchronously, so a test waits with a QTRY_ macro, or on a signal spy created before the
// action, and only then compares texts.
class TestPrintersScreenView : public QObject
{
    Q_OBJECT

    std::unique_ptr<ViewHarness> signedIn(const QString &user, const QString &pin, QSize size = QSize(1366, 768))
    {
        auto view = std::make_unique<ViewHarness>(sandbox::baseUrl(), size);
        AuthProvider *session = view->scope().auth();
        // Waited for before the login starts, so the two do not overlap.
        runTask(session->loaded());
        runTask(session->login(user, pin, QStringLiteral("sala")));
        return view;
    }
    // Creates an order of one dish and confirms its items; the confirmation needs the id the
    // server gave the order, so the creation must have finished.
    static void kitchenTicketFor(ApiService &api, const char *tableId)
    {
        Json item = {{"menu_item_id", "m-pho-bo"}, {"qty", 1}, {"note", ""}, {"mods", Json::array()}};
        Json body = {{"table_id", tableId}, {"source", "cashier"}, {"items", Json::array({item})}};
        const Json order = runTask(api.pos().createOrUpdateOrder(body));
        runTask(api.pos().confirmOrderItems(qstr(order["id"].get<std::string>())));
    }

private Q_SLOTS:
    // Qt Test runs this before every test function.
    void init()
    {
        sandbox::reset();
        // The expected texts below are Vietnamese literals, so the locale is fixed.
        L10n::setLocale(QStringLiteral("vi"));
        // Sent after the reset, so that the reset cannot undo it.
        sandbox::request("POST", QStringLiteral("/__sandbox/print/config"), {{"auto", false}});
    }

    void theLauncherOpensIt()
    {
        // Tall enough for the settings group's tiles.
        auto view = signedIn(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QSize(1366, 1400));
        QVERIFY2(view->load(QStringLiteral("launcher")), qPrintable(view->lastError()));
        QTRY_VERIFY(printersShown(view->find(QStringLiteral("tile_printing"))));
        QVERIFY(view->click(QStringLiteral("tile_printing")));
        QTRY_VERIFY(printersShown(view->find(QStringLiteral("printerCards"))));
        // The wait for the cards has already passed, so the navigator is compared without a
        // further wait.
        QCOMPARE(view->shell().navigator().currentKey(), QStringLiteral("printers"));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    void cardsAndJobLines()
    {
        // Set before the screen loads, so the first load already shows this printer offline with
        // its test button disabled.
        sandbox::request("POST", QStringLiteral("/__sandbox/print/printer-state"),
                         {{"printer_id", "pr-sala-bep"}, {"status", "offline"}});
        auto view = signedIn(QStringLiteral("quanly.hoa"), QStringLiteral("8642"));
        // The kitchen ticket is made before the test print, and the test below looks for it in row
        // 1. Swapping these two calls would put another job in that row.
        kitchenTicketFor(view->api(), "t-a1");
        runTask(view->api().printing().testPrinter(QStringLiteral("pr-sala-quay"), RequestKey::make(QStringLiteral("tp_"))));
        QVERIFY2(view->load(QStringLiteral("printers")), qPrintable(view->lastError()));
        QTRY_VERIFY(printersShown(view->find(QStringLiteral("printerCards"))));

        QCOMPARE(printersViewText(view->find(QStringLiteral("panelTitle"))), QStringLiteral("Thiết bị máy in (3)"));
        QCOMPARE(printersViewText(view->find(QStringLiteral("printerTag_pr-sala-quay"))), QStringLiteral("BILL"));
        QCOMPARE(printersViewText(view->find(QStringLiteral("printerTitle_pr-sala-quay"))), QStringLiteral("Hóa đơn quầy"));
        QCOMPARE(printersViewText(view->find(QStringLiteral("printerTarget_pr-sala-quay"))), QStringLiteral("192.168.1.51:9100"));
        QCOMPARE(printersViewText(view->find(QStringLiteral("printerStatus_pr-sala-bep"))), QStringLiteral("Mất kết nối với máy in"));
        QVERIFY(view->find(QStringLiteral("printerTest_pr-sala-quay"))->isEnabled());
        QVERIFY(!view->find(QStringLiteral("printerTest_pr-sala-bep"))->isEnabled());

        auto *state = view->stateAs<PrintersScreenState>();
        QVERIFY(state);
        // Job ids come from the server, so this one is read from the state to build the object
        // names of its line.
        const QString kitchen = state->jobs()->rows().at(1).jobId;
        QCOMPARE(printersViewText(view->find(QStringLiteral("jobTitle_") + kitchen)), QStringLiteral("Phiếu bếp"));
        QCOMPARE(printersViewText(view->find(QStringLiteral("jobStatus_") + kitchen)), QStringLiteral("Chờ in"));

        // The search narrows the lines as it is typed.
        QVERIFY(view->type(QStringLiteral("jobSearch"), QStringLiteral("in thu")));
        // The search was typed without capitals or diacritics; one of the lines must remain, and
        // it must not be the kitchen ticket's.
        QTRY_COMPARE(state->jobCount(), 1);
        QVERIFY(!view->find(QStringLiteral("jobTitle_") + kitchen));

        // "In thử" on the ready one.
        QSignalSpy acted(state, &PrintersScreenState::actionFinished);
        QVERIFY(view->click(QStringLiteral("printerTest_pr-sala-quay")));
        // The toast is compared only after the action has finished.
        QTRY_COMPARE(acted.count(), 1);
        QCOMPARE(view->shell().messenger().title(), QStringLiteral("Đã gửi lệnh in thử tới Hóa đơn quầy"));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // A refresh that fails says so above the lists it keeps; the next one clears it.
    void aFailedRefreshShowsAboveTheLists()
    {
        auto view = signedIn(QStringLiteral("quanly.hoa"), QStringLiteral("8642"));
        QVERIFY2(view->load(QStringLiteral("printers")), qPrintable(view->lastError()));
        QTRY_VERIFY(printersShown(view->find(QStringLiteral("printerCards"))));
        QVERIFY(!printersShown(view->find(QStringLiteral("printersRefreshError"))));
        auto *state = view->stateAs<PrintersScreenState>();

        // Scripted after the first load, so there are lists to keep. Only the jobs request fails,
        // yet the whole refresh must count as failed.
        sandbox::scriptReply("GET", QStringLiteral("/api/print/jobs"), {{"error", "Máy chủ đang bảo trì"}}, 0, 503);
        QSignalSpy loaded(state, &PrintersScreenState::loadFinished);
        state->reload();
        // The spy was created after the first load, so count 1 is the failed refresh, which also
        // emits loadFinished, and count 2 further down is the retry.
        QTRY_COMPARE(loaded.count(), 1);
        QVERIFY(printersShown(view->find(QStringLiteral("printersRefreshError"))));
        QCOMPARE(printersViewText(ViewHarness::findIn(view->find(QStringLiteral("printersRefreshError")),
                                                      QStringLiteral("inlineMessageText"))),
                 QStringLiteral("Không tải được máy in (Máy chủ đang bảo trì)"));
        QVERIFY(printersShown(view->find(QStringLiteral("printerTitle_pr-sala-quay"))));

        QVERIFY(printersTapIn(*view, QStringLiteral("printersRefreshError"), QStringLiteral("inlineMessageRetry")));
        QTRY_COMPARE(loaded.count(), 2);
        QVERIFY(!printersShown(view->find(QStringLiteral("printersRefreshError"))));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    void theErrorViewAndItsRetry()
    {
        // Scripted before the screen loads, so the first load itself fails and there are no
        // earlier lists to keep: the error view stands in place of the list.
        sandbox::scriptReply("GET", QStringLiteral("/api/print/printers"), {{"error", "Máy chủ đang bảo trì"}}, 0, 503);
        auto view = signedIn(QStringLiteral("quanly.hoa"), QStringLiteral("8642"));
        QVERIFY2(view->load(QStringLiteral("printers")), qPrintable(view->lastError()));
        QTRY_VERIFY(printersShown(view->find(QStringLiteral("printersError"))));
        QVERIFY(!printersShown(view->find(QStringLiteral("printersList"))));
        QVERIFY(printersTapIn(*view, QStringLiteral("printersError"), QStringLiteral("inlineMessageRetry")));
        // The retry is expected to get the real reply, with nothing done here to remove the
        // scripted one.
        QTRY_VERIFY(printersShown(view->find(QStringLiteral("printerCards"))));
        QVERIFY(!printersShown(view->find(QStringLiteral("printersError"))));
    }

    void theDrawerRefusedForAWaiter()
    {
        auto view = signedIn(QStringLiteral("phucvu.minh"), QStringLiteral("2468"));
        QVERIFY2(view->load(QStringLiteral("printers")), qPrintable(view->lastError()));
        QTRY_VERIFY(printersShown(view->find(QStringLiteral("printerCards"))));
        auto *state = view->stateAs<PrintersScreenState>();
        QSignalSpy acted(state, &PrintersScreenState::actionFinished);
        // The button can be pressed by a waiter too; the refusal comes as the outcome of the
        // press, and actionFinished is emitted for it as well.
        QVERIFY(view->click(QStringLiteral("openDrawerButton")));
        QTRY_COMPARE(acted.count(), 1);
        QCOMPARE(view->shell().messenger().title(), QStringLiteral("Tài khoản không có quyền mở két"));
        QVERIFY(view->shell().messenger().isError());
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its moc output is included below; without
// it the test would not link.
QTEST_MAIN(TestPrintersScreenView)
#include "tst_printers_screen_view.moc"
