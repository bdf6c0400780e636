// ctest-label: integration
// The expenses screen on screen against the sandbox: the summary and the rows; a row opens its
// detail with the receipt section only when there is a receipt; "Thêm chi phí" opens the form,
// whose amount "150.000" records 150000 đồng; the delete asks first.
#include "expenses_screen_state.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/touch_sweep.h"
#include "support/view_harness.h"
#include "utils/json_read.h"
#include "utils/settings_value_utils.h"

#include <QQuickItem>
#include <QtQuickTest/quicktest.h>
#include <QtTest/QTest>

namespace {

// Opens the expenses screen in a window, drives it with clicks and typed text, and compares what
// is shown with ExpensesScreenState and the requests the sandbox logged. expensesOpened() signs
// in, loads the screen and waits for its content; the tests then find items by name and ask
// expensesViewShown() about them. That helper wants more than a found item: its ancestors must be
// visible too, and a null item counts as not shown. The sandbox is reset before each test, so row
// counts are compared only within one test.
bool expensesViewShown(QQuickItem *item)
{
    for (QQuickItem *at = item; at; at = at->parentItem()) {
        if (!at->isVisible())
            return false;
    }
    // A null item skips the loop, so this is where a name that was not found becomes false instead
    // of true.
    return item != nullptr;
}

} // namespace

class TestExpensesScreenView : public QObject
{
    Q_OBJECT

    std::unique_ptr<ViewHarness> expensesOpened(QSize size)
    {
        auto view = std::make_unique<ViewHarness>(sandbox::baseUrl(), size);
        AuthProvider *session = view->scope().auth();
        // The session's own start is awaited before login(), so the two do not run side by side.
        runTask(session->loaded());
        runTask(session->login(QStringLiteral("admin"), QStringLiteral("1234"), QStringLiteral("sala")));
        L10n::setLocale(QStringLiteral("vi"));
        // QVERIFY2 leaves its function with a bare return, which a function that returns a value
        // cannot contain. The lambda gives it a void function; a failure is recorded on the test
        // but leaves just the lambda.
        [&] { QVERIFY2(view->load(QStringLiteral("expenses")), qPrintable(view->lastError())); }();
        auto *state = view->stateAs<ExpensesScreenState>();
        // The rows come over the network, so the body is polled until it shows "content". The
        // tests can then count on a loaded list.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(state->bodyView(), QStringLiteral("content"), 20000); }();
        return view;
    }

private Q_SLOTS:
    void init() { sandbox::reset(); }

    void listDetailAndForm()
    {
        auto view = expensesOpened(QSize(1366, 768));
        auto *state = view->stateAs<ExpensesScreenState>();
        QVERIFY(expensesViewShown(view->find(QStringLiteral("expensesSummary"))));
        QTRY_VERIFY(expensesViewShown(view->find(QStringLiteral("expenseRow_0"))));
        QVERIFY(view->click(QStringLiteral("expenseOpen_0")));
        QTRY_VERIFY(expensesViewShown(view->find(QStringLiteral("expenseDetailDialog"))));
        // The first row has no receipt, so the preview must be absent or hidden; the helper
        // answers false for both.
        QVERIFY(!expensesViewShown(view->find(QStringLiteral("receiptPreview"))));
        QVERIFY(view->click(QStringLiteral("closeButton")));
        // Closing is awaited until the item is gone, not merely hidden, before the next dialog is
        // opened.
        QTRY_VERIFY(!view->find(QStringLiteral("expenseDetailDialog")));

        QVERIFY(view->click(QStringLiteral("addExpenseButton")));
        QTRY_VERIFY(expensesViewShown(view->find(QStringLiteral("expenseFormDialog"))));
        QVERIFY(view->click(QStringLiteral("formSource_direct")));
        // The method box follows from choosing the "direct" source, so it is awaited before the
        // other fields are typed into.
        QTRY_VERIFY(expensesViewShown(view->find(QStringLiteral("methodBox"))));
        QVERIFY(view->type(QStringLiteral("amountField"), QStringLiteral("150.000")));
        QVERIFY(view->type(QStringLiteral("payeeField"), QStringLiteral("Cô Ba")));
        // Taken just before the save: the count must reach before + 1 afterwards, and come back to
        // before once the delete is confirmed.
        const int before = state->rows()->count();
        QVERIFY(view->click(QStringLiteral("saveButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!view->find(QStringLiteral("expenseFormDialog")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(state->rows()->count(), before + 1, 10000);
        const QList<Json> sent = sandbox::logged("POST", QStringLiteral("/api/expenses"));
        QCOMPARE(sent.size(), 1);
        // The dot groups thousands: read as a decimal point, "150.000" would have been sent as
        // 150.
        QCOMPARE(asInt(at(sandbox::bodyOf(sent.first()), "amount")), 150000);

        QTRY_VERIFY(expensesViewShown(view->find(QStringLiteral("deleteExpense_0"))));
        QVERIFY(view->click(QStringLiteral("deleteExpense_0")));
        QTRY_VERIFY(expensesViewShown(view->find(QStringLiteral("confirmDialog"))));
        // Searched inside the dialog rather than the whole window, so a button of the same name
        // elsewhere cannot be taken for it.
        QQuickItem *confirm = ViewHarness::findIn(view->find(QStringLiteral("confirmDialog")), QStringLiteral("confirmButton"));
        QVERIFY(expensesViewShown(confirm));
        // A button can be found before it has its size. With a width of 0 the centre worked out
        // below would lie on its edge, so the width is awaited along with the enabled state.
        QTRY_VERIFY(confirm->isEnabled() && confirm->width() > 0);
        // A window click needs window coordinates, so the button's own centre is mapped to the
        // scene first: for a 120 by 40 button that is the local point (60, 20).
        QTest::mouseClick(view->window(), Qt::LeftButton, {},
                          confirm->mapToScene(QPointF(confirm->width() / 2, confirm->height() / 2)).toPoint());
        QTRY_COMPARE_WITH_TIMEOUT(state->rows()->count(), before, 10000);
        QVERIFY(view->takeWarnings().isEmpty());
    }

    void narrow()
    {
        auto view = expensesOpened(QSize(800, 700));
        QVERIFY(expensesViewShown(view->find(QStringLiteral("fromButton"))));
        QVERIFY(expensesViewShown(view->find(QStringLiteral("expensesTotal"))));
        QVERIFY(view->takeWarnings().isEmpty());
    }

    // Every press on the screen with its rows loaded takes a finger anywhere in the 44 px target
    // centred on it.
    void everyPressTakesAFinger_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("800x700") << QSize(800, 700);
    }
    void everyPressTakesAFinger()
    {
        QFETCH(QSize, size);
        auto view = expensesOpened(size);
        QTRY_VERIFY(expensesViewShown(view->find(QStringLiteral("expenseRow_0"))));
        // The layout is settled in the polish step, so the targets are measured after it; earlier
        // sizes and positions could still change.
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        const QStringList small = touch::smallTargets(view->find(QStringLiteral("expensesScreen")), size);
        // The names of the targets that are too small are joined into the message, so one run
        // reports them together.
        QVERIFY2(small.isEmpty(), qPrintable(small.join(QStringLiteral("; "))));
        QVERIFY(view->takeWarnings().isEmpty());
    }
};

QTEST_MAIN(TestExpensesScreenView)
#include "tst_expenses_screen_view.moc"
