// ctest-label: integration
// ctest-env: TZ=Asia/Ho_Chi_Minh
// The shift dialog and the drawer dialogs on screen against the sandbox, signed in as a cashier:
// counting and opening a shift, a payout recorded from the open shift's dialog, choosing payouts in
// the reimbursement dialog, closing with its confirmation (which signs out keeping the branch), the
// compliance prompt's masked field, the report's scroll bar on a short screen, and the texts in
// English. No QML warning along the way.
#include "l10n.h"
#include "platform/machine_interfaces.h"
#include "providers/auth_provider.h"
#include "providers/pos_provider.h"
#include "providers/root_scope.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"
#include "ui/app_shell.h"

#include <QImage>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace {

QString textOf(const QQuickItem *item) { return item ? item->property("text").toString() : QStringLiteral("<none>"); }

// Opens a shift through the provider, without the dialog, for tests that start from an open shift.
// The count and the total agree: 2 × 500000 = 1000000.
void openShift(PosProvider &pos)
{
    Json counts = Json::object();
    counts["500000"] = 2;
    runTask(pos.openShiftCounts(counts, 1000000, QStringLiteral("morning"), true));
}

// Stands in for the system file dialog: it ignores its arguments and answers with path at once.
// While path is unset it answers with an empty optional instead of a file name.
struct ShiftViewPickedFile : FileDialogs {
    std::optional<QString> path;
    QCoro::Task<std::optional<QString>> pickOne(QString, QList<FileFilter>) override { co_return path; }
};

} // namespace

// Each test builds its own ViewHarness on the reset sandbox, so a shift a test needs is opened in
// that test. takeWarnings() comes last in each one, so that warnings raised while a dialog closes
// are caught too.
class TestShiftDialogView : public QObject
{
    Q_OBJECT

    static void signIn(ViewHarness &view)
    {
        // Waits for loaded() before logging in, so the login does not run alongside that first
        // task. The tests call this before loading a view that works on the shift.
        AuthProvider &session = *view.scope().auth();
        runTask(session.loaded());
        runTask(session.login(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala")));
    }

private Q_SLOTS:
    // Qt Test runs this before each test function. countAndOpen and englishTexts rely on it, as
    // they expect no shift to be open.
    void init() { sandbox::reset(); }
    // Qt Test runs this after each test function, failed ones included, so the English set in
    // englishTexts cannot reach tests that compare Vietnamese texts.
    void cleanup() { L10n::setLocale(QStringLiteral("vi")); }

    void countAndOpen()
    {
        ViewHarness view(sandbox::baseUrl());
        signIn(view);
        QVERIFY2(view.load(QStringLiteral("shift/shift-dialog")), qPrintable(view.lastError()));
        // Fields are numbered from 0, so this waits for the ninth one. The rows have to exist
        // before anything is typed into them.
        QTRY_VERIFY(view.find(QStringLiteral("denomField_8")));
        // With nothing typed yet the total is not a bare amount but a text with this prefix; the
        // first count replaces it.
        QTRY_VERIFY(textOf(view.find(QStringLiteral("countTotal"))).startsWith(QStringLiteral("Tự dùng ")));
        QVERIFY(view.find(QStringLiteral("noShiftText"))->isVisible());
        QVERIFY(!view.find(QStringLiteral("closeShiftButton"))->isVisible());

        QVERIFY(view.type(QStringLiteral("denomField_0"), QStringLiteral("2")));
        QVERIFY(view.type(QStringLiteral("denomField_5"), QStringLiteral("3")));
        // Field 0 is the 500.000 note and field 5 the 10.000 note: 2 × 500.000 + 3 × 10.000 =
        // 1.030.000.
        QTRY_COMPARE(textOf(view.find(QStringLiteral("countTotal"))), QStringLiteral("1.030.000đ"));

        QVERIFY(view.click(QStringLiteral("openShiftButton")));
        // Opening is asynchronous, so the dialog's disappearance is polled for. The shift and the
        // message are then checked without waiting: both must already be in place when the dialog
        // goes.
        QTRY_VERIFY(!view.find(QStringLiteral("shiftDialog")));
        QVERIFY(view.scope().pos()->currentShift());
        QCOMPARE(view.shell().messenger().title(), QStringLiteral("Đã mở ca"));
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    // From the open shift's dialog: "Chi từ két" opens the payout dialog over it; once recorded the
    // entry shows in the shift's drawer list and the report follows.
    void payoutFromTheShiftDialog()
    {
        ViewHarness view(sandbox::baseUrl());
        signIn(view);
        openShift(*view.scope().pos());
        QVERIFY(view.load(QStringLiteral("shift/shift-dialog")));
        // find() is tested for null inside the condition because QTRY_VERIFY evaluates it
        // repeatedly, possibly before the item exists.
        QTRY_VERIFY(view.find(QStringLiteral("noEntriesText")) && view.find(QStringLiteral("noEntriesText"))->isVisible());
        // With no payout yet, this row equals the opening count of 1.000.000.
        QTRY_COMPARE(textOf(view.find(QStringLiteral("reportRow_6"))->findChild<QQuickItem *>(QStringLiteral("value"))),
                     QStringLiteral("1.000.000đ"));

        QVERIFY(view.click(QStringLiteral("payoutButton")));
        QTRY_VERIFY(view.find(QStringLiteral("cashExpenseDialog")));
        // Confirming the empty form must be refused with a message and leave the dialog open,
        // since the next steps type into the same form.
        QVERIFY(view.click(QStringLiteral("expenseConfirm")));
        QTRY_COMPARE(view.shell().messenger().title(), QStringLiteral("Nhập số tiền chi"));
        QVERIFY(view.type(QStringLiteral("expenseAmount"), QStringLiteral("50000")));
        QVERIFY(view.type(QStringLiteral("expensePayee"), QStringLiteral("Cho")));
        QVERIFY(view.type(QStringLiteral("expenseReason"), QStringLiteral("Mua da")));
        QVERIFY(view.click(QStringLiteral("expenseConfirm")));
        QTRY_VERIFY(!view.find(QStringLiteral("cashExpenseDialog")));
        // Only the payout dialog may close; the shift dialog under it has to survive for its entry
        // list and report to be checked.
        QVERIFY(view.find(QStringLiteral("shiftDialog")));
        QTRY_VERIFY(view.find(QStringLiteral("entryTile_0")));
        QCOMPARE(view.shell().messenger().title(), QStringLiteral("Đã ghi nhận chi tiền két"));
        // The report is refreshed separately from the list, hence another wait. This row now
        // carries the 50.000 just paid out.
        QTRY_COMPARE(textOf(view.find(QStringLiteral("reportRow_2"))->findChild<QQuickItem *>(QStringLiteral("value"))),
                     QStringLiteral("50.000đ"));
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    // On a short screen the report scrolls: its bar shows, and the figures stay clear of it.
    void reportShowsThatItScrolls()
    {
        // The window is only 640 high so that the report does not fit and has to scroll.
        ViewHarness view(sandbox::baseUrl(), QSize(1024, 640));
        signIn(view);
        openShift(*view.scope().pos());
        QVERIFY(view.load(QStringLiteral("shift/shift-dialog")));
        QTRY_COMPARE(textOf(view.find(QStringLiteral("reportRow_6"))->findChild<QQuickItem *>(QStringLiteral("value"))),
                     QStringLiteral("1.000.000đ"));
        // Searched inside the report only, so that a scroll bar elsewhere in the dialog cannot be
        // taken for this one.
        const QQuickItem *bar = ViewHarness::findIn(view.find(QStringLiteral("shiftReport")), QStringLiteral("scrollBar"));
        QVERIFY(bar);
        QTRY_VERIFY(bar->isVisible());
        // The figure and the bar have different parents, so their own x values cannot be compared;
        // both are mapped to scene coordinates first.
        const auto sceneRect = [](const QQuickItem *item) {
            return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        };
        const QQuickItem *value = view.find(QStringLiteral("reportRow_6"))->findChild<QQuickItem *>(QStringLiteral("value"));
        // The figure's right edge may touch the bar's left edge but not pass it. On failure the
        // message gives both positions.
        QVERIFY2(sceneRect(value).right() <= sceneRect(bar).left(),
                 qPrintable(QStringLiteral("%1 > %2").arg(sceneRect(value).right()).arg(sceneRect(bar).left())));
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    // Payouts are chosen by tapping their rows; the cards follow the choice and the count.
    void reimbursementChoosesPayouts()
    {
        ViewHarness view(sandbox::baseUrl());
        signIn(view);
        PosProvider &pos = *view.scope().pos();
        openShift(pos);
        // The payout is recorded through the provider, as only the reimbursement dialog is under
        // test. Its time is in UTC: 01:00Z is 08:00 in the test's time zone.
        Json payout = Json::object();
        payout["amount"] = 80000;
        payout["occurred_at"] = "2026-03-02T01:00:00.000Z";
        payout["counterparty"] = "Chợ";
        payout["reason"] = "Mua đá";
        payout["product"] = "";
        payout["invoice_image"] = "";
        payout["note"] = "";
        payout["idempotency_key"] = "ce_view_1";
        runTask(pos.createCashExpense(payout));

        QVERIFY(view.load(QStringLiteral("shift/cash-reimbursement")));
        QTRY_VERIFY(view.find(QStringLiteral("payoutRow_0")));
        QVERIFY(view.click(QStringLiteral("payoutRow_0")));
        QTRY_VERIFY(view.find(QStringLiteral("payoutRow_0"))->property("selected").toBool());
        // Nothing has been paid back yet, so choosing the payout makes its full 80.000 due.
        QCOMPARE(textOf(view.find(QStringLiteral("figureCard_1"))->findChild<QQuickItem *>(QStringLiteral("figureValue"))),
                 QStringLiteral("80.000đ"));
        QVERIFY(view.type(QStringLiteral("reimburseDenom_3"), QStringLiteral("1"))); // 50.000
        // The drawer after reimbursement: 1.000.000 at opening − 80.000 paid out + 50.000 counted
        // = 970.000. Paying back less than the 80.000 due is accepted, so the confirmation below
        // goes through.
        QTRY_COMPARE(textOf(view.find(QStringLiteral("figureCard_3"))->findChild<QQuickItem *>(QStringLiteral("figureValue"))),
                     QStringLiteral("970.000đ"));
        QVERIFY(view.click(QStringLiteral("reimbursementConfirm")));
        QTRY_VERIFY(!view.find(QStringLiteral("cashReimbursementDialog")));
        QCOMPARE(view.shell().messenger().title(), QStringLiteral("Đã ghi nhận hoàn chi"));
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    // "Kết ca" asks first; "Đồng ý" closes the shift and signs out keeping the branch.
    void closeWithConfirmation()
    {
        ViewHarness view(sandbox::baseUrl());
        signIn(view);
        openShift(*view.scope().pos());
        QVERIFY(view.load(QStringLiteral("shift/shift-dialog")));
        QTRY_VERIFY(view.find(QStringLiteral("closeShiftButton")) && view.find(QStringLiteral("closeShiftButton"))->isVisible());
        // Two notes of 500.000 match the 1.000.000 the shift was opened with, so the count shows
        // no difference.
        QVERIFY(view.type(QStringLiteral("denomField_0"), QStringLiteral("2")));
        QVERIFY(view.click(QStringLiteral("closeShiftButton")));
        QTRY_VERIFY(view.find(QStringLiteral("confirmDialog")));
        // While the confirmation is up, the button that dismisses the shift dialog beneath must be
        // disabled, so the dialog cannot be closed under the question.
        QVERIFY(!view.find(QStringLiteral("closeDialogButton"))->isEnabled());
        QVERIFY(view.click(QStringLiteral("confirmButton")));
        // Losing the token marks the end of closing and signing out, so it is awaited first;
        // keepBranch() is meaningful only after that.
        QTRY_VERIFY(!view.scope().auth()->hasToken());
        QVERIFY(view.scope().auth()->keepBranch());
        QTRY_VERIFY(!view.find(QStringLiteral("shiftDialog")));
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    // Needs no sign-in or open shift: the prompt is loaded by itself and only hands back what was
    // typed.
    void compliancePromptMasksThePin()
    {
        ViewHarness view(sandbox::baseUrl());
        QVERIFY(view.load(QStringLiteral("shift/compliance-pin")));
        QVERIFY(textOf(view.find(QStringLiteral("complianceRefusal"))).contains(QStringLiteral("MISA")));
        QVERIFY(view.type(QStringLiteral("managerPinField"), QStringLiteral("8642")));
        const QQuickItem *field = view.find(QStringLiteral("managerPinField"));
        QCOMPARE(field->property("text").toString(), QStringLiteral("8642"));
        const auto inputs = field->findChildren<QQuickItem *>();
        // The text input that does the masking is a private Qt Quick class, so it is looked up by
        // class name among the field's children.
        const auto input = std::find_if(inputs.begin(), inputs.end(), [](QQuickItem *i) { return i->inherits("QQuickTextInput"); });
        QVERIFY(input != inputs.end());
        // Masking affects only displayText, with one bullet for each of the four digits; the text
        // property checked above keeps the real ones.
        QCOMPARE((*input)->property("displayText").toString(), QStringLiteral("••••"));
        QVariant result;
        // Connected before the click so that the signal cannot be missed. The dialog's result is
        // the PIN as typed, not its masked form.
        QObject::connect(view.stateAs<DialogState>(), &DialogState::finished, [&result](const QVariant &v) { result = v; });
        QVERIFY(view.click(QStringLiteral("overrideCloseButton")));
        QCOMPARE(result, QVariant(QStringLiteral("8642")));
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    // A picked receipt image shows as a thumbnail; removing it brings the button back.
    void receiptThumbnail()
    {
        // Declared before the view, so it is destroyed after it and the image file stays on disk
        // as long as the thumbnail may read it.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bien-lai.png"));
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(path));
        auto picker = std::make_shared<ShiftViewPickedFile>();
        picker->path = path;
        // Installed before the click on the attach button, which is what asks for a file.
        Machine::setFileDialogs(picker);

        ViewHarness view(sandbox::baseUrl());
        QVERIFY(view.load(QStringLiteral("shift/cash-expense")));
        QVERIFY(view.click(QStringLiteral("attachReceipt")));
        // The row exists from the start and only its visibility changes, so it can be dereferenced
        // while polling.
        QTRY_VERIFY(view.find(QStringLiteral("attachmentRow"))->isVisible());
        QQuickItem *thumbnail = view.find(QStringLiteral("attachmentThumbnail"));
        QTRY_COMPARE(thumbnail->property("status").toInt(), 1); // Image.Ready
        QVERIFY(thumbnail->isVisible());
        QVERIFY(view.click(QStringLiteral("removeAttachment")));
        QTRY_VERIFY(view.find(QStringLiteral("attachReceipt"))->isVisible());
        // The picker is set on Machine and not on the view, so it would outlast this test if it
        // were not taken out.
        Machine::setFileDialogs(nullptr);
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    // The locale is switched before the dialog is loaded, so its texts are built in English from
    // the start. With no shift open, the title and the main button are those for opening one.
    void englishTexts()
    {
        ViewHarness view(sandbox::baseUrl());
        signIn(view);
        L10n::setLocale(QStringLiteral("en"));
        QVERIFY(view.load(QStringLiteral("shift/shift-dialog")));
        QTRY_VERIFY(textOf(view.find(QStringLiteral("countTotal"))) != QString());
        QCOMPARE(textOf(view.find(QStringLiteral("openShiftButton"))), QStringLiteral("Open shift"));
        QCOMPARE(textOf(view.find(QStringLiteral("closeDialogButton"))), QStringLiteral("Close"));
        QCOMPARE(view.find(QStringLiteral("shiftDialog"))->property("title").toString(), QStringLiteral("Open a shift"));
        QCOMPARE(view.takeWarnings(), QStringList());
    }
};

// Items on screen need a GUI application, which this macro creates. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestShiftDialogView)
#include "tst_shift_dialog_view.moc"
