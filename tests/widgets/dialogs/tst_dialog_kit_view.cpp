// ctest-label: view
// The dialog kit on screen: each dialog opened through the application's dialog host over a page,
// typed into and closed as a cashier would, and what its caller gets back.
#include "l10n.h"
#include "manager_pin_dialog_state.h"
#include "order_note_dialog_state.h"
#include "search_pick_dialog_state.h"
#include "search_pick_field_state.h"
#include "services/launch.h"
#include "support/run_task.h"
#include "support/view_harness.h"
#include "tillora_date_range_dialog_state.h"
#include "tillora_date_time_dialog_state.h"
#include "ui/app_shell.h"
#include "ui/quick_dialog_host.h"
#include "ui/view_factory.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

// What a dialog gave, in two parts: `done` tells that the awaited task has ended, and `value`
// stays empty both before that and after a cancel. Read `value` only once `done` is true, or a
// dialog still open looks like a cancelled one.
template<typename T>
struct Answer {
    bool done = false;
    std::optional<T> value;
};

// Awaits a dialog and keeps what it gave.
template<typename T>
std::shared_ptr<Answer<T>> awaitDialog(QCoro::Task<std::optional<T>> &&asking)
{
    // Shared between the test and the waiting coroutine: a failed check returns from the test at
    // once, and the coroutine can then still write here without touching a dead stack frame.
    auto out = std::make_shared<Answer<T>>();
    // The task and the answer go in as parameters, not captures. Parameters are moved into the
    // coroutine's own frame, while captures would live in this temporary lambda, which is gone
    // after the statement although the coroutine is still suspended.
    launch([](QCoro::Task<std::optional<T>> task, std::shared_ptr<Answer<T>> answer) -> QCoro::Task<> {
        std::optional<T> value = co_await task;
        answer->value = value;
        answer->done = true;
    }(std::move(asking), out));
    return out;
}

// Four entries chosen for their edges: a "none" entry whose value is the empty string, and the
// value "bm" twice under different labels, so that marking and filtering by value or by label give
// different results.
QList<SearchPickOption> viewMenu()
{
    return {
        {QString(), QStringLiteral("— Mua chợ / nhập tên tay —")},
        {QStringLiteral("bm"), QStringLiteral("Bánh mì thịt")},
        {QStringLiteral("cf"), QStringLiteral("Cà phê sữa đá")},
        {QStringLiteral("bm"), QStringLiteral("Bánh mì thịt (size lớn)")},
    };
}

// Clicks four pixels in from the window's top left corner, so it counts as outside only while the
// dialog's panel leaves that corner free.
void tapOutside(ViewHarness &view) { QTest::mouseClick(view.window(), Qt::LeftButton, {}, QPoint(4, 4)); }

} // namespace

// Qt Test runs each private slot as a test, once for every row of the `_data` slot with the same
// name. Each test builds its own ViewHarness, opens a dialog through `awaitDialog`, works it with
// clicks and keys, and waits with the QTRY macros, which keep the event loop turning so that the
// dialog and the coroutine can move on.
class TestDialogKitView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test and every data row, failed ones too, so a `dateTime` that stops while
    // the locale is "zh" doesn't change the texts the next test expects.
    void cleanup() { L10n::setLocale(QStringLiteral("vi")); }

    // "close" is either the word "enter" or "outside", or the object name of the button to click.
    // An invalid QVariant stands for a prompt that gives no PIN.
    void managerPin_data()
    {
        QTest::addColumn<QString>("close"); // how the cashier ends it
        QTest::addColumn<QVariant>("answer");
        QTest::newRow("confirm button") << "confirmButton" << QVariant(QStringLiteral("12345678"));
        QTest::newRow("enter in the field") << "enter" << QVariant(QStringLiteral("12345678"));
        QTest::newRow("cancel button") << "cancelButton" << QVariant();
        QTest::newRow("tap outside") << "outside" << QVariant();
    }
    // Every row walks the same path up to a field holding 12345678; only the way of ending it
    // differs, so the cancelling rows prove that a complete PIN is still dropped.
    void managerPin()
    {
        QFETCH(QString, close);
        QFETCH(QVariant, answer);
        ViewHarness view;
        QVERIFY(view.load(QStringLiteral("splash")));
        auto asked = awaitDialog(requestManagerPin(view.shell(), QStringLiteral("Đổi tiền két gốc mặc định.")));
        QTRY_VERIFY(view.find(QStringLiteral("managerPinDialog")));
        // A QPointer turns null when the item is destroyed, which lets the end of the test tell a
        // deleted dialog from one that is merely hidden.
        QPointer<QQuickItem> dialog = view.find(QStringLiteral("managerPinDialog"));
        QQuickItem *field = view.find(QStringLiteral("pinField"));
        // The keyboard focus sits on the text input inside the field, not on the field itself, so
        // focus and masked text are read from this inner item.
        auto *input = qvariant_cast<QQuickItem *>(field->property("input"));
        QTRY_VERIFY(input->hasActiveFocus()); // focused at once

        // Enter and confirm on an empty field leave it open.
        QTest::keyClick(view.window(), Qt::Key_Return);
        QVERIFY(view.click(QStringLiteral("confirmButton")));
        // The check below is already true at this point, so a QTRY would pass without waiting. The
        // pause gives an unwanted close the time to show itself.
        QTest::qWait(20);
        QVERIFY(dialog && !asked->done);

        // A second prompt meanwhile gets nothing and shows nothing.
        QVERIFY(!runTask(requestManagerPin(view.shell(), QStringLiteral("Xóa bàn."))));
        QCOMPARE(view.shell().quickDialogs()->openDialogs().size(), 1);

        // Typed: only digits stay; a pasted nine-digit text keeps its first eight.
        QVERIFY(view.type(QStringLiteral("pinField"), QStringLiteral("4a 2")));
        // The letter and the blank of "4a 2" are dropped one by one, and the digits around them
        // close up to 42.
        QCOMPARE(field->property("text").toString(), QStringLiteral("42"));
        QGuiApplication::clipboard()->setText(QStringLiteral("123456789"));
        // Selecting everything first makes the paste replace 42 instead of joining it.
        QTest::keyClick(view.window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(view.window(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field->property("text").toString(), QStringLiteral("12345678"));
        QCOMPARE(input->property("displayText").toString(), QString(8, u'•')); // masked

        if (close == QLatin1String("enter"))
            QTest::keyClick(view.window(), Qt::Key_Return);
        else if (close == QLatin1String("outside"))
            tapOutside(view);
        else
            QVERIFY(view.click(close));
        QTRY_VERIFY(asked->done);
        // An empty optional must pair with an invalid QVariant. The text is compared only when
        // there is one, since reading an empty optional is undefined.
        QCOMPARE(asked->value.has_value(), answer.isValid());
        if (asked->value)
            QCOMPARE(*asked->value, answer.toString());
        // The answer may arrive before the item is deleted, so its end is waited for separately.
        // After that the kit must no longer count a prompt as open, whichever way it was closed.
        QTRY_VERIFY(!dialog);
        QVERIFY(!managerPinPromptOpen());
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    // Opens the note dialog three times on one page: saved with text, saved with blanks only, and
    // left by a tap outside.
    void orderNote()
    {
        ViewHarness view;
        QVERIFY(view.load(QStringLiteral("splash")));
        auto asked = awaitDialog(editOrderNote(view.shell(), QStringLiteral("Ít đá")));
        QTRY_VERIFY(view.find(QStringLiteral("orderNoteDialog")));
        QQuickItem *field = view.find(QStringLiteral("noteField"));
        auto *input = qvariant_cast<QQuickItem *>(field->property("input"));
        QTRY_VERIFY(input->hasActiveFocus());
        QCOMPARE(field->property("text").toString(), QStringLiteral("Ít đá")); // prefilled

        // A long paste is cut at 500; typing on a full note adds nothing.
        QVERIFY(QMetaObject::invokeMethod(input, "clear"));
        // `insert` puts in all 600 characters in one step, as a paste would, at position 0 of the
        // field just cleared. `invokeMethod` gives false if the input has no such method, so a
        // renamed one fails here.
        QVERIFY(QMetaObject::invokeMethod(input, "insert", Q_ARG(int, 0), Q_ARG(QString, QString(600, u'x'))));
        QCOMPARE(field->property("text").toString().size(), 500);
        QTest::keyClick(view.window(), Qt::Key_Y);
        QCOMPARE(field->property("text").toString(), QString(500, u'x'));

        // `type` replaces what the field held: the 500 x's are gone afterwards. The outer blanks
        // stay in the field while editing and are trimmed only in the answer.
        QVERIFY(view.type(QStringLiteral("noteField"), QStringLiteral("  Không hành, ít cay  ")));
        QCOMPARE(field->property("text").toString(), QStringLiteral("  Không hành, ít cay  "));
        QVERIFY(view.click(QStringLiteral("saveButton")));
        QTRY_VERIFY(asked->done);
        QCOMPARE(asked->value, std::optional<QString>(QStringLiteral("Không hành, ít cay")));

        // Blanks only: an empty note, not nothing; a tap outside: nothing.
        QTRY_VERIFY(!view.find(QStringLiteral("orderNoteDialog")));
        asked = awaitDialog(editOrderNote(view.shell(), QStringLiteral("Ít đá")));
        QTRY_VERIFY(view.find(QStringLiteral("noteField")));
        QVERIFY(view.type(QStringLiteral("noteField"), QStringLiteral("   ")));
        QVERIFY(view.click(QStringLiteral("saveButton")));
        QTRY_VERIFY(asked->done);
        // Having a value is what sets a saved empty note apart from a cancel. The comparison after
        // it can't tell a null QString from an empty one, as Qt treats the two as equal.
        QVERIFY(asked->value.has_value());
        QCOMPARE(*asked->value, QString());

        // Items are found by object name, so the old dialog has to be gone before the next one
        // opens; otherwise the search could return the closing dialog's field.
        QTRY_VERIFY(!view.find(QStringLiteral("orderNoteDialog")));
        asked = awaitDialog(editOrderNote(view.shell(), QStringLiteral("Ít đá")));
        QTRY_VERIFY(view.find(QStringLiteral("noteField")));
        QVERIFY(view.type(QStringLiteral("noteField"), QStringLiteral("khác")));
        tapOutside(view);
        QTRY_VERIFY(asked->done);
        QVERIFY(!asked->value);
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void searchPick()
    {
        ViewHarness view;
        QVERIFY(view.load(QStringLiteral("splash")));
        // "bm" is the value chosen at the start, and options 1 and 3 of the menu both carry it.
        auto asked = awaitDialog(showSearchPickDialog(view.shell(), QStringLiteral("Tìm theo tên món"),
                                                      QStringLiteral("bm"), viewMenu(), QStringLiteral("Chọn món")));
        QTRY_VERIFY(view.find(QStringLiteral("searchPickDialog")));
        QTRY_VERIFY(view.find(QStringLiteral("option_3")));
        // Both rows of the current value are marked.
        QVERIFY(view.find(QStringLiteral("check_1"))->isVisible());
        QVERIFY(view.find(QStringLiteral("check_3"))->isVisible());
        QVERIFY(!view.find(QStringLiteral("check_2"))->isVisible());

        // The query has no accents and its words are in reverse order, yet it finds both "Bánh mì
        // thịt" rows. Rows are numbered by their place in the filtered list, so two matches leave
        // option_0 and option_1, and option_2 disappears.
        QVERIFY(view.type(QStringLiteral("searchField"), QStringLiteral("thit banh")));
        QTRY_VERIFY(!view.find(QStringLiteral("option_2")));
        QVERIFY(view.find(QStringLiteral("option_1")));
        QVERIFY(view.type(QStringLiteral("searchField"), QStringLiteral("lẩu")));
        QTRY_VERIFY(view.find(QStringLiteral("noMatchText"))->isVisible());
        QVERIFY(!view.find(QStringLiteral("optionList"))->isVisible());
        QVERIFY(view.type(QStringLiteral("searchField"), QStringLiteral("ca phe")));
        QTRY_VERIFY(view.find(QStringLiteral("option_0")));
        QVERIFY(!view.find(QStringLiteral("option_1")));
        // Row 0 is now the coffee, which was option 2 in the full menu. The answer "cf" shows that
        // the click is resolved against the filtered list and gives the option's value, not its
        // label.
        QVERIFY(view.click(QStringLiteral("option_0")));
        QTRY_VERIFY(asked->done);
        QCOMPARE(asked->value, std::optional<QString>(QStringLiteral("cf")));
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void searchPickFieldOpensItsDialog()
    {
        ViewHarness view;
        QVERIFY(view.load(QStringLiteral("splash")));
        auto *state = new SearchPickFieldState(view.shell(), QStringLiteral("Chọn món"), QStringLiteral("Tìm món"));
        state->setOptions(viewMenu());
        state->setValue(QStringLiteral("zz")); // no option has it: an empty field
        QString error;
        QQuickItem *field = createViewItem(*view.shell().engine(),
                                           QUrl(QStringLiteral("qrc:/Tillora/Widgets/Dialogs/SearchPickField.qml")),
                                           state, &error);
        QVERIFY2(field, qPrintable(error));
        // Ownership forms a chain: the window owns the field and the field owns the state, so both
        // are deleted with the window. The parent item set below is separate and only makes the
        // field part of the visible scene.
        state->setParent(field);
        field->setParent(view.window());
        field->setParentItem(view.item());
        field->setWidth(300);
        QCOMPARE(view.find(QStringLiteral("searchPickLabel"))->property("text").toString(), QString());

        // Set up after `setValue`, so the one signal expected later can only come from the click
        // in the dialog.
        QSignalSpy picked(state, &SearchPickFieldState::picked);
        QVERIFY(view.click(QStringLiteral("searchPickField")));
        QTRY_VERIFY(view.find(QStringLiteral("option_0")));
        QVERIFY(!view.find(QStringLiteral("check_0"))->isVisible()); // nothing marked
        // An empty value is a real choice here: it is signalled like any other, and the label
        // changes from blank, as it was for the unknown "zz", to this entry's own text.
        QVERIFY(view.click(QStringLiteral("option_0"))); // the "none" entry
        QTRY_COMPARE(picked.size(), 1);
        QCOMPARE(picked[0][0].toString(), QString());
        QTRY_COMPARE(view.find(QStringLiteral("searchPickLabel"))->property("text").toString(),
                     QStringLiteral("— Mua chợ / nhập tên tay —"));
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    // An invalid QDateTime stands for no answer. The valid one, 12 March at 10:06, is what the
    // clicks and wheel turns in the test add up to.
    void dateTime_data()
    {
        QTest::addColumn<QString>("close");
        QTest::addColumn<QDateTime>("answer");
        QTest::newRow("done") << "doneButton" << QDateTime(QDate(2024, 3, 12), QTime(10, 6));
        QTest::newRow("cancel") << "cancelButton" << QDateTime();
        QTest::newRow("tap outside") << "outside" << QDateTime();
    }
    void dateTime()
    {
        QFETCH(QString, close);
        QFETCH(QDateTime, answer);
        ViewHarness view;
        QVERIFY(view.load(QStringLiteral("splash")));
        // A fixed clock makes the result of the "now" button predictable. It is in UTC while the
        // expected answer is in local time, and QDateTime compares moments, so the dialog must
        // take over the digits 06:30 as they stand, without converting them.
        const auto storeClock = [] { return QDateTime(QDate(2024, 4, 1), QTime(6, 30), Qt::UTC); };
        auto asked = awaitDialog(
            pickTilloraDateTime(view.shell(), QDateTime(QDate(2024, 3, 5), QTime(8, 7, 45)), storeClock));
        QTRY_VERIFY(view.find(QStringLiteral("dateTimeDialog")));
        QQuickItem *header = view.find(QStringLiteral("valueText"));
        QCOMPARE(header->property("text").toString(), QStringLiteral("T3, 05/03/2024 08:07"));
        // The open dialog has to follow a change of language at once; the header is compared
        // straight away, without waiting.
        L10n::setLocale(QStringLiteral("zh"));
        QCOMPARE(header->property("text").toString(), QStringLiteral("周二, 2024年03月05日 08:07"));
        L10n::setLocale(QStringLiteral("vi"));

        // "Bây giờ" takes the store's clock and turns the calendar to its month.
        QVERIFY(view.click(QStringLiteral("nowButton")));
        QCOMPARE(header->property("text").toString(), QStringLiteral("T2, 01/04/2024 06:30"));
        // One step back reaching 03/2024 proves the calendar had moved to April. Had it stayed in
        // March, the title would read 02/2024.
        QVERIFY(view.click(QStringLiteral("previousMonthButton")));
        QCOMPARE(view.find(QStringLiteral("monthTitle"))->property("text").toString(), QStringLiteral("03/2024"));

        // A day keeps the hour; the wheels turn by keys.
        QVERIFY(view.click(QStringLiteral("day_12")));
        QCOMPARE(header->property("text").toString(), QStringLiteral("T3, 12/03/2024 06:30"));
        QQuickItem *hours = view.find(QStringLiteral("hourWheel"));
        // Keys go to the item with focus, so each wheel takes it before it is turned. Four steps
        // down from 6 give hour 10.
        hours->forceActiveFocus();
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(view.window(), Qt::Key_Down);
        QTRY_COMPARE(hours->property("currentIndex").toInt(), 10);
        QQuickItem *minutes = view.find(QStringLiteral("minuteWheel"));
        minutes->forceActiveFocus();
        // 24 steps from minute 30 give 54. Ten more would reach 64, but the wheel stops at 59,
        // where wrapping would have shown 4; 53 steps up from 59 then leave 6.
        for (int i = 0; i < 24; ++i)
            QTest::keyClick(view.window(), Qt::Key_Down);
        QTRY_COMPARE(header->property("text").toString(), QStringLiteral("T3, 12/03/2024 10:54"));
        // The wheel stops at its ends rather than wrapping round.
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(view.window(), Qt::Key_Down);
        QCOMPARE(minutes->property("currentIndex").toInt(), 59);
        for (int i = 0; i < 53; ++i)
            QTest::keyClick(view.window(), Qt::Key_Up);
        QTRY_COMPARE(header->property("text").toString(), QStringLiteral("T3, 12/03/2024 10:06"));

        if (close == QLatin1String("outside"))
            tapOutside(view);
        else
            QVERIFY(view.click(close));
        QTRY_VERIFY(asked->done);
        QCOMPARE(asked->value.has_value(), answer.isValid());
        if (asked->value)
            QCOMPARE(*asked->value, answer);
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    // Two taps make a range (the second before the first swaps them); "Xong" waits for both ends.
    void dateRange()
    {
        ViewHarness view;
        QVERIFY(view.load(QStringLiteral("splash")));
        // The two dates are the limits, and no range is given to start with. The calendar opens on
        // the month of the later limit, 21 March, and can't go forward from there.
        auto asked = awaitDialog(pickTilloraDateRange(view.shell(), QDate(2024, 1, 1), QDate(2024, 3, 21), std::nullopt));
        QTRY_VERIFY(view.find(QStringLiteral("dateRangeDialog")));
        QCOMPARE(view.find(QStringLiteral("monthTitle"))->property("text").toString(), QStringLiteral("03/2024"));
        QVERIFY(!view.find(QStringLiteral("nextMonthButton"))->isEnabled());
        QVERIFY(view.click(QStringLiteral("day_12")));
        QVERIFY(!view.find(QStringLiteral("doneButton"))->isEnabled());
        // The first tap, 12 March, must survive the change of month. The second one, 20 February,
        // is earlier and therefore becomes the start of the range.
        QVERIFY(view.click(QStringLiteral("previousMonthButton")));
        QVERIFY(view.click(QStringLiteral("day_20")));
        QCOMPARE(view.find(QStringLiteral("rangeText"))->property("text").toString(), QStringLiteral("20/02/2024 → 12/03/2024"));
        QVERIFY(view.click(QStringLiteral("doneButton")));
        QTRY_VERIFY(asked->done);
        QVERIFY(asked->value);
        QCOMPARE(*asked->value, TilloraDateRangeDialogState::Range(QDate(2024, 2, 20), QDate(2024, 3, 12)));
        QCOMPARE(view.takeWarnings(), QStringList());
    }
};

// This main creates a GUI application, which windows, focus and the clipboard need. The moc file
// is included below because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(TestDialogKitView)
#include "tst_dialog_kit_view.moc"
