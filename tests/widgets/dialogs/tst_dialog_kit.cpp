// ctest-label: unit
// ctest-env: TZ=America/New_York
// The dialog kit without views: the manager PIN prompt (its input rule, one prompt at a time, no view
// to show it), the order note, the search pick and its field, the date-time picker. Dialogs are
// answered by a scripted host that drives each dialog's state as its view would. The machine sits in
// New York so that "now" in the picker shows it takes the store's clock, not the machine's.
#include "l10n.h"
#include "manager_pin_dialog_state.h"
#include "order_note_dialog_state.h"
#include "search_pick_dialog_state.h"
#include "search_pick_field_state.h"
#include "support/run_task.h"
#include "support/scripted_dialog_host.h"
#include "tillora_date_dialog_state.h"
#include "tillora_date_range_dialog_state.h"
#include "tillora_date_time_dialog_state.h"
#include "ui/app_shell.h"
#include "utils/business_date_time.h"

#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

// Gives the shell a scripted host and returns a reference for adding scripts and reading what was
// asked. The shell takes ownership, so the reference is good only while the shell lives and keeps
// this host. It is taken before the move, which leaves the local pointer null.
ScriptedDialogHost &scriptedHost(AppShell &shell)
{
    auto host = std::make_unique<ScriptedDialogHost>();
    ScriptedDialogHost &out = *host;
    shell.setDialogHost(std::move(host));
    return out;
}

// Scripts receive the base type, and this gives them the concrete state. Where assertions are
// enabled, a script that meets another kind of dialog stops right here.
template<typename State>
State &as(DialogState &state)
{
    auto *typed = qobject_cast<State *>(&state);
    Q_ASSERT(typed);
    return *typed;
}

// The order matters, since tests choose by row number. The first entry has an empty value, which
// is a real choice and not the same as having none, and "bm" appears twice under different labels
// to show what a shared value does.
QList<SearchPickOption> menu()
{
    return {
        {QString(), QStringLiteral("— Mua chợ / nhập tên tay —")},
        {QStringLiteral("bm"), QStringLiteral("Bánh mì thịt")},
        {QStringLiteral("bt"), QStringLiteral("Bánh tráng trộn")},
        {QStringLiteral("cf"), QStringLiteral("Cà phê sữa đá")},
        {QStringLiteral("bm"), QStringLiteral("Bánh mì thịt (size lớn)")},
    };
}

QStringList labelsOf(const QList<SearchPickOption> &options)
{
    QStringList out;
    for (const auto &option : options)
        out.append(option.label);
    return out;
}

} // namespace

// Most dialog tests share one pattern: install a host, queue a script under the dialog's key, run
// the request to its end, then check the answer and what the host recorded. The others build a
// state directly and call it as a view would.
class TestDialogKit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The language is shared by the whole process, so a test that switches it would change the
    // labels the following tests expect.
    void cleanup() { L10n::setLocale(QStringLiteral("vi")); }

    // --- Manager PIN ---

    void pinFieldKeepsDigitsOnly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("digits") << "1234" << "1234";
        QTest::newRow("one digit") << "7" << "7";
        QTest::newRow("letters and blanks dropped") << " 12a 3-4b " << "1234";
        QTest::newRow("pasted nine digits") << "123456789" << "12345678";
        // Nine digits with letters between them: the limit of eight counts the digits kept, not
        // the characters typed.
        QTest::newRow("eight digits among letters") << "a1b2c3d4e5f6g7h8i9" << "12345678";
        // Two full-width digits and an Arabic-Indic one. Unicode calls them digits, but only 0 to
        // 9 are kept.
        QTest::newRow("other scripts' digits") << "１２٣" << "";
        QTest::newRow("empty") << "" << "";
    }
    void pinFieldKeepsDigitsOnly()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(ManagerPinDialogState::keptDigits(typed), kept);
        // The field's validator applies the same rule, the caret after the digits that preceded it.
        PinDigitsValidator validator;
        // validate() rewrites the text and the caret it is given, so it works on copies and the
        // row's own value stays as typed.
        QString input = typed;
        int pos = int(typed.size());
        // Acceptable even for an empty or all-letter input: the validator corrects the text
        // instead of refusing the keystroke.
        QCOMPARE(validator.validate(input, pos), QValidator::Acceptable);
        QCOMPARE(input, kept);
        // A caret at the end stays at the end of what is kept; for the nine pasted digits it moves
        // from 9 to 8.
        QCOMPARE(pos, int(kept.size()));
    }

    void pinValidatorKeepsTheCaretInPlace()
    {
        PinDigitsValidator validator;
        QString input = QStringLiteral("12a34");
        int pos = 3; // just after the letter
        validator.validate(input, pos);
        QCOMPARE(input, QStringLiteral("1234"));
        // Two digits stood before the caret, so it lands after the 2. Left at 3 it would have
        // jumped past the 3.
        QCOMPARE(pos, 2);
    }

    void pinPromptAnswers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("submittedEmpty"); // pressed confirm with an empty field first
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QVariant>("answer"); // invalid: nothing
        QTest::newRow("typed and confirmed") << "12a 34" << false << false << QVariant(QStringLiteral("1234"));
        QTest::newRow("one digit is enough") << "5" << false << false << QVariant(QStringLiteral("5"));
        // The empty confirm is ignored, so the dialog is still there to be cancelled afterwards.
        QTest::newRow("empty submit keeps it open") << "" << true << true << QVariant();
        // The PIN is text and not a number, so its leading zeros are kept.
        QTest::newRow("empty submit, then typed") << "0042" << true << false << QVariant(QStringLiteral("0042"));
        QTest::newRow("dismissed after typing") << "999" << false << true << QVariant();
    }
    void pinPromptAnswers()
    {
        QFETCH(QString, typed);
        QFETCH(bool, submittedEmpty);
        QFETCH(bool, cancel);
        QFETCH(QVariant, answer);
        AppShell shell;
        ScriptedDialogHost &host = scriptedHost(shell);
        bool stayedOpen = true;
        // The script runs while the request below is being driven, so the locals it captures by
        // reference are still alive and stayedOpen can be read afterwards.
        host.script(QString(ManagerPinDialogState::kKey), [&](DialogState &state) {
            auto &pin = as<ManagerPinDialogState>(state);
            if (submittedEmpty) {
                pin.confirm();
                stayedOpen = !pin.done();
            }
            // The typed text goes in unfiltered; the state applies the digit rule itself, so "12a
            // 34" is answered as 1234.
            pin.editPin(typed);
            if (cancel)
                pin.cancel();
            else
                pin.confirm();
        });
        const auto pin = runTask(requestManagerPin(shell, QStringLiteral("Lưu sơ đồ bàn.")));
        QVERIFY(stayedOpen);
        // A cancelled prompt gives no value at all, which a caller can tell from any PIN.
        QCOMPARE(pin.has_value(), answer.isValid());
        if (pin)
            QCOMPARE(*pin, answer.toString());
        // Confirming and cancelling both have to release the single prompt, or the next request
        // would be refused.
        QVERIFY(!managerPinPromptOpen());
        QCOMPARE(host.asked.size(), 1);
        QCOMPARE(host.asked[0].state.value(QStringLiteral("message")).toString(), QStringLiteral("Lưu sơ đồ bàn."));
    }

    void pinPromptLabel()
    {
        ManagerPinDialogState standard(QStringLiteral("Xóa bàn."));
        QCOMPARE(standard.label(), QStringLiteral("PIN Quản lý / Admin"));
        // A caller may give its own label. It is written in Vietnamese and translated when read,
        // just as the default one is.
        ManagerPinDialogState own(QStringLiteral("Lưu khuyến mãi."), QStringLiteral("PIN tài khoản đang đăng nhập / Admin"));
        QSignalSpy relabelled(&own, &ManagerPinDialogState::labelChanged);
        L10n::setLocale(QStringLiteral("en"));
        // The label is not stored in translated form, so the state has to announce the language
        // change for a bound view to read it again.
        QCOMPARE(relabelled.size(), 1);
        QCOMPARE(standard.label(), QStringLiteral("Manager / Admin PIN"));
        QCOMPARE(own.label(), QStringLiteral("Signed-in account / Admin PIN"));
        QCOMPARE(own.message(), QStringLiteral("Lưu khuyến mãi.")); // the caller's, shown as given
    }

    void secondPromptWhileOneIsOpenGetsNothing()
    {
        AppShell shell;
        ScriptedDialogHost &host = scriptedHost(shell);
        host.script(QString(ManagerPinDialogState::kKey), [](DialogState &state) {
            as<ManagerPinDialogState>(state).editPin(QStringLiteral("1111"));
            state.confirm();
        });
        // Answers under one key are used in the order they were queued. The refused request never
        // reaches the host, so this one is still there for the prompt that follows the first.
        host.answer(QString(ManagerPinDialogState::kKey), QStringLiteral("2222"));

        // The task is kept and not yet run to its end, but the request has already started: the
        // prompt counts as open as soon as the call returns.
        auto first = requestManagerPin(shell, QStringLiteral("Xóa bàn \"B1\"."));
        QVERIFY(managerPinPromptOpen());
        // Finishes by itself while the first is still waiting. The refusal is silent, with no
        // dialog and no message, unlike the case with no view to show the prompt.
        const auto second = runTask(requestManagerPin(shell, QStringLiteral("Xóa bàn \"B2\".")));
        QVERIFY(!second);
        QCOMPARE(host.asked.size(), 1); // nothing shown for the second
        QCOMPARE(shell.messenger().shown(), false);
        // The refusal did not disturb the first prompt, which still gets its own PIN. Only when it
        // ends is the place free for another.
        QCOMPARE(runTask(std::move(first)), std::optional<QString>(QStringLiteral("1111")));
        QVERIFY(!managerPinPromptOpen());

        // Once the first is gone, a new prompt shows.
        QCOMPARE(runTask(requestManagerPin(shell, QStringLiteral("Xóa bàn \"B2\"."))),
                 std::optional<QString>(QStringLiteral("2222")));
        QCOMPARE(host.asked.size(), 2);
    }

    void promptWithNoViewToShowItSaysSo()
    {
        AppShell shell; // the running host, but no window
        const auto pin = runTask(requestManagerPin(shell, QStringLiteral("Xóa bàn.")));
        QVERIFY(!pin);
        // The failed attempt has to free the prompt too. Otherwise a single missing window would
        // block all later requests.
        QVERIFY(!managerPinPromptOpen());
        // Getting no PIN here is not the user's choice, so it is explained with an error, whereas
        // a cancelled prompt just returns nothing.
        QVERIFY(shell.messenger().shown());
        QVERIFY(shell.messenger().isError());
        QCOMPARE(shell.messenger().title(), QStringLiteral("Không thể mở xác nhận quản lý. Vui lòng thử lại."));
    }

    // --- Order note ---

    void noteAnswers_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QVariant>("typed"); // invalid: left as it was
        QTest::addColumn<bool>("save");
        QTest::addColumn<QVariant>("answer"); // invalid: nothing
        // Trimming happens on saving, so it applies to a note that nobody edited as well.
        QTest::newRow("saved unchanged, trimmed") << "  Ít đá \n" << QVariant() << true << QVariant(QStringLiteral("Ít đá"));
        QTest::newRow("edited") << "Ít đá" << QVariant(QStringLiteral(" Không hành ")) << true
                                << QVariant(QStringLiteral("Không hành"));
        QTest::newRow("blanks give an empty note") << "Ít đá" << QVariant(QStringLiteral("  \n\t ")) << true
                                                   << QVariant(QString());
        // QVariant(QString()) holds an empty string and is valid, while QVariant() holds nothing.
        // The table uses this difference to tell an emptied note from a cancelled dialog.
        QTest::newRow("cleared") << "Ít đá" << QVariant(QString()) << true << QVariant(QString());
        QTest::newRow("cancelled") << "Ít đá" << QVariant(QStringLiteral("Không hành")) << false << QVariant();
    }
    void noteAnswers()
    {
        QFETCH(QString, current);
        QFETCH(QVariant, typed);
        QFETCH(bool, save);
        QFETCH(QVariant, answer);
        AppShell shell;
        ScriptedDialogHost &host = scriptedHost(shell);
        host.script(QString(OrderNoteDialogState::kKey), [&](DialogState &state) {
            auto &note = as<OrderNoteDialogState>(state);
            // When the row has no typed text, editNote is not called at all, and the state answers
            // from the note it was opened with.
            if (typed.isValid())
                note.editNote(typed.toString());
            if (save)
                note.confirm();
            else
                note.cancel();
        });
        const auto note = runTask(editOrderNote(shell, current));
        QCOMPARE(note.has_value(), answer.isValid()); // an empty note is a note, not nothing
        if (note)
            QCOMPARE(*note, answer.toString());
        // The dialog is opened with the note exactly as stored, outer blanks included; only the
        // answer is trimmed.
        QCOMPARE(host.asked[0].state.value(QStringLiteral("note")).toString(), current);
    }

    void noteCap_data()
    {
        // Exactly the cap: 500 UTF-16 units, which is how QString counts its length.
        const QString full(500, u'a');
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("kept");
        QTest::newRow("within the cap") << "abc" << "abcd" << "abcd";
        QTest::newRow("reaches the cap") << QString(499, u'a') << full << full;
        // The 501st character is dropped, so a full note simply stays as it was.
        QTest::newRow("typing on a full note") << full << full + u'b' << full;
        // Cutting the new text at 500 would keep the b and push out the last a. With a full note
        // the old text is restored instead, so typing in the middle does not eat the end.
        QTest::newRow("typing inside a full note") << full << u'b' + full << full;
        // The old text was below the cap, so here the new text is cut and the old one is not
        // restored.
        QTest::newRow("long paste cut at the cap") << "xy" << QString(600, u'z') << QString(500, u'z');
        // A note already above the cap is not cut down. Any shorter text is accepted, even at 599,
        // so that it can be reduced step by step.
        QTest::newRow("a long note can be shortened") << QString(600, u'a') << QString(599, u'a') << QString(599, u'a');
        // Growing from 600 to 601 restores the old 600 characters and does not cut to 500, which
        // would lose text the user did not touch.
        QTest::newRow("a long note cannot grow") << QString(600, u'a') << QString(601, u'a') << QString(600, u'a');
        // The emoji takes two UTF-16 units, so the text is 501 long and a cut at 500 would leave
        // half of a surrogate pair. The cut moves back to 499.
        QTest::newRow("no half emoji at the cut") << QString(499, u'a') << QString(499, u'a') + QStringLiteral("😀")
                                                  << QString(499, u'a');
    }
    void noteCap()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, kept);
        QCOMPARE(OrderNoteDialogState::capped(before, after), kept);
        // The state has to take an overlong starting note whole. If it were cut to 500 here, the
        // row that shortens 600 to 599 would end at 500.
        OrderNoteDialogState state(before);
        // editNote returns the text it kept, which may differ from what was passed in, and note()
        // agrees with it.
        QCOMPARE(state.editNote(after), kept);
        QCOMPARE(state.note(), kept);
    }

    // --- Search pick ---

    void searchPickMatches_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("without accents") << "banh mi" << QStringList{"Bánh mì thịt", "Bánh mì thịt (size lớn)"};
        // Each word of the query has to be found somewhere in the label, in no fixed order.
        QTest::newRow("words in any order") << "thit banh" << QStringList{"Bánh mì thịt", "Bánh mì thịt (size lớn)"};
        // The query is folded in the same way as the labels, so its own capitals, accents and
        // repeated blanks make no difference.
        QTest::newRow("capitals and blanks") << "  CÀ   PHÊ " << QStringList{"Cà phê sữa đá"};
        QTest::newRow("blank query shows all") << "   " << labelsOf(menu());
        QTest::newRow("no match") << "lẩu" << QStringList{};
    }
    void searchPickMatches()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, labels);
        // Compares whole lists, so matches also have to keep the order of the menu.
        QCOMPARE(labelsOf(SearchPickDialogState::matching(menu(), query)), labels);
    }

    void searchPickChosenOption_data()
    {
        QTest::addColumn<QVariant>("value"); // invalid: none
        QTest::addColumn<QString>("label");
        QTest::newRow("first of two with one value") << QVariant(QStringLiteral("bm")) << "Bánh mì thịt";
        // An empty string finds the entry whose value is empty, whereas having no value finds
        // nothing. Treating the two alike would show the none entry on a field never set.
        QTest::newRow("the empty none value") << QVariant(QString()) << "— Mua chợ / nhập tên tay —";
        QTest::newRow("unknown value") << QVariant(QStringLiteral("xx")) << "";
        QTest::newRow("no value") << QVariant() << "";
    }
    void searchPickChosenOption()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, label);
        // Turns the table's invalid variant into "no value", and keeps an empty string as a value.
        const std::optional<QString> current = value.isValid() ? std::optional(value.toString()) : std::nullopt;
        const auto chosen = searchPickChosen(menu(), current);
        QCOMPARE(chosen ? chosen->label : QString(), label);

        AppShell shell;
        SearchPickFieldState field(shell, QStringLiteral("Món"), QStringLiteral("Tìm món"));
        field.setOptions(menu());
        field.setValue(current);
        // The field has to name the same entry as the free function, including the first of two
        // that share a value.
        QCOMPARE(field.label(), label);
    }

    void searchPickDialogRows()
    {
        SearchPickDialogState state(QStringLiteral("Chọn món"), QStringLiteral("Tìm món"), QStringLiteral("bm"), menu());
        SearchPickListModel *rows = state.rows();
        QCOMPARE(rows->count(), 5);
        QStringList marked;
        for (int i = 0; i < rows->count(); ++i) {
            // The mark goes by value and not by row, so entries with one value are marked
            // together, although the field names only the first.
            if (rows->data(rows->index(i), SearchPickListModel::CurrentRole).toBool())
                marked.append(rows->data(rows->index(i), SearchPickListModel::LabelRole).toString());
        }
        QCOMPARE(marked, (QStringList{"Bánh mì thịt", "Bánh mì thịt (size lớn)"})); // both rows with the value

        QSignalSpy noMatch(&state, &SearchPickDialogState::noMatchChanged);
        state.setQuery(QStringLiteral("lẩu"));
        QVERIFY(state.noMatch());
        state.setQuery(QStringLiteral("tra tron"));
        QVERIFY(!state.noMatch());
        // One signal when the last row disappears and one when a row is back. The "tra" of the
        // second query is found inside "tráng", so a query word may be just part of a word.
        QCOMPARE(noMatch.size(), 2);
        QSignalSpy finished(&state, &DialogState::finished);
        // Only one row is left after the filter, so 5 is out of range, and the dialog stays open.
        state.choose(5); // no such row: nothing happens
        QCOMPARE(finished.size(), 0);
        state.choose(0);
        QCOMPARE(finished.size(), 1);
        // Row numbers refer to the filtered list. Row 0 is now "bt", while in the full menu it
        // would be the none entry.
        QCOMPARE(finished[0][0], QVariant(QStringLiteral("bt")));
    }

    void searchPickFieldReportsEveryChoice_data()
    {
        QTest::addColumn<QString>("query"); // typed in the dialog before choosing row 0; "-" closes it
        QTest::addColumn<QVariant>("picked"); // invalid: not called
        QTest::addColumn<QString>("label");
        QTest::newRow("another entry") << "ca phe" << QVariant(QStringLiteral("cf")) << "Cà phê sữa đá";
        // Choosing the value the field already has is still reported, so a listener hears of each
        // choice and not only of changes.
        QTest::newRow("the same entry again") << "thit banh" << QVariant(QStringLiteral("bm")) << "Bánh mì thịt";
        // An empty query leaves the full menu, where row 0 is the none entry. Its empty value is
        // reported like any other.
        QTest::newRow("the none entry") << "" << QVariant(QString()) << "— Mua chợ / nhập tên tay —";
        QTest::newRow("closed without a choice") << "-" << QVariant() << "Bánh mì thịt";
    }
    void searchPickFieldReportsEveryChoice()
    {
        QFETCH(QString, query);
        QFETCH(QVariant, picked);
        QFETCH(QString, label);
        AppShell shell;
        ScriptedDialogHost &host = scriptedHost(shell);
        host.script(QString(SearchPickDialogState::kKey), [&](DialogState &state) {
            auto &pick = as<SearchPickDialogState>(state);
            if (query == QLatin1String("-")) {
                pick.cancel();
                return;
            }
            pick.setQuery(query);
            pick.choose(0);
        });
        SearchPickFieldState field(shell, QStringLiteral("Chọn món"), QStringLiteral("Tìm món"));
        field.setOptions(menu());
        // Starts on "bm", so that one row can choose the same value again and the closed dialog
        // has a label to leave in place.
        field.setValue(QStringLiteral("bm"));
        QSignalSpy reported(&field, &SearchPickFieldState::picked);
        field.open();
        // open() does not wait for the dialog to be answered, so the event loop has to run before
        // the host has a record to look at.
        QTRY_COMPARE(host.asked.size(), 1);
        if (picked.isValid()) {
            QTRY_COMPARE(reported.size(), 1);
            QCOMPARE(reported[0][0].toString(), picked.toString());
            QCOMPARE(field.value(), std::optional(picked.toString()));
        } else {
            // There is no event to wait for when nothing should happen, so a short run of the
            // event loop gives an unwanted signal the chance to arrive.
            QTest::qWait(20);
            QCOMPARE(reported.size(), 0);
        }
        QCOMPARE(field.label(), label);
        const QVariantMap asked = host.asked[0].state;
        QCOMPARE(asked.value(QStringLiteral("title")).toString(), QStringLiteral("Chọn món"));
        QCOMPARE(asked.value(QStringLiteral("hint")).toString(), QStringLiteral("Tìm món"));
    }

    // --- Date-time picker ---

    void dateTimeHeader_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("text");
        // The 45 seconds are there to show that the header leaves them out.
        const QDateTime tuesday(QDate(2024, 3, 5), QTime(8, 7, 45));
        const QDateTime sunday(QDate(2024, 3, 10), QTime(23, 59));
        QTest::newRow("vi") << "vi" << tuesday << "T3, 05/03/2024 08:07";
        // English shows the same weekday letters and day order as Vietnamese; only Chinese has a
        // format of its own.
        QTest::newRow("en") << "en" << tuesday << "T3, 05/03/2024 08:07";
        QTest::newRow("zh") << "zh" << tuesday << "周二, 2024年03月05日 08:07";
        // The numbered weekday names run from T2 for Monday, and Sunday breaks the series with CN.
        QTest::newRow("vi sunday") << "vi" << sunday << "CN, 10/03/2024 23:59";
        QTest::newRow("zh sunday") << "zh" << sunday << "周日, 2024年03月10日 23:59";
        QTest::newRow("zh monday") << "zh" << QDateTime(QDate(2024, 3, 4), QTime(0, 0)) << "周一, 2024年03月04日 00:00";
    }
    void dateTimeHeader()
    {
        QFETCH(QString, language);
        QFETCH(QDateTime, value);
        QFETCH(QString, text);
        QCOMPARE(TilloraDateTimeDialogState::valueText(value, language), text);
        // The state's header follows the language, from the value's own fields.
        TilloraDateTimeDialogState state(value);
        QSignalSpy changed(&state, &TilloraDateTimeDialogState::valueTextChanged);
        L10n::setLocale(language);
        QCOMPARE(state.valueText(), text);
        // Tests start in Vietnamese, so setting it again changes nothing and sends no signal.
        // Switching to English sends one even though the text comes out the same.
        QCOMPARE(changed.size(), language == QLatin1String("vi") ? 0 : 1);
    }

    void dateTimeInitialFieldsAsTheyStand()
    {
        // A business date-time (flagged UTC) opens at its own fields, not converted to the machine's zone.
        const QDateTime business(QDate(2024, 3, 5), QTime(8, 7, 45), Qt::UTC);
        TilloraDateTimeDialogState state(business);
        QCOMPARE(state.date(), QDate(2024, 3, 5));
        // Converted to New York time, 08:07 UTC on this day would read 03:07.
        QCOMPARE(state.hour(), 8);
        QCOMPARE(state.minute(), 7);
    }

    void dateTimeAnswers_data()
    {
        // The letters are played in order, so one row can show that choosing a day and setting the
        // time do not overwrite each other.
        QTest::addColumn<QString>("acts"); // a few letters: d choose the 12th, h hour 21, m minute 3, n now, c cancel
        QTest::addColumn<QDateTime>("answer"); // invalid: nothing
        QTest::newRow("confirmed at once, seconds dropped") << "" << QDateTime(QDate(2024, 3, 5), QTime(8, 7));
        QTest::newRow("a day keeps the hour") << "d" << QDateTime(QDate(2024, 3, 12), QTime(8, 7));
        QTest::newRow("hour then day") << "hd" << QDateTime(QDate(2024, 3, 12), QTime(21, 7));
        QTest::newRow("day then hour and minute") << "dhm" << QDateTime(QDate(2024, 3, 12), QTime(21, 3));
        // The clock below stands at 00:30:59 on the 6th. The day comes from it too, and the
        // seconds are dropped.
        QTest::newRow("now is the store's clock") << "n" << QDateTime(QDate(2024, 3, 6), QTime(0, 30));
        QTest::newRow("cancel after a change") << "hc" << QDateTime();
    }
    void dateTimeAnswers()
    {
        QFETCH(QString, acts);
        QFETCH(QDateTime, answer);
        AppShell shell;
        ScriptedDialogHost &host = scriptedHost(shell);
        host.script(QString(TilloraDateTimeDialogState::kKey), [&](DialogState &state) {
            auto &picker = as<TilloraDateTimeDialogState>(state);
            // Each letter is one call on the open dialog, made before the single confirm that
            // follows the loop.
            for (const QChar act : acts) {
                if (act == u'd')
                    picker.chooseDay(2024, 3, 12);
                else if (act == u'h')
                    picker.setHour(21);
                else if (act == u'm')
                    picker.setMinute(3);
                else if (act == u'n')
                    picker.setToNow();
                else if (act == u'c')
                    picker.cancel();
            }
            picker.confirm(); // ignored once cancelled
        });
        // The store's clock: 00:30 on the 6th while the machine (New York) is still on the 5th.
        const auto storeClock = [] { return QDateTime(QDate(2024, 3, 6), QTime(0, 30, 59), Qt::UTC); };
        // The clock is handed in, so "now" is a fixed moment here. Only its fields are taken,
        // although it is flagged UTC.
        const auto picked = runTask(pickTilloraDateTime(shell, QDateTime(QDate(2024, 3, 5), QTime(8, 7, 45)), storeClock));
        QCOMPARE(picked.has_value(), answer.isValid());
        if (picked) {
            QCOMPARE(picked->date(), answer.date());
            QCOMPARE(picked->time(), answer.time());
            // The answer is marked as local time whichever way its fields were set. Had the UTC
            // clock been converted instead, 00:30 on the 6th would come back as 19:30 on the 5th.
            QCOMPARE(picked->timeSpec(), Qt::LocalTime);
        }
    }

    void dateTimeNowUsesBusinessTimeByDefault()
    {
        // The machine's zone (New York) is twelve hours off the store's; "now" takes the store's fields.
        TilloraDateTimeDialogState state(QDateTime(QDate(2024, 3, 5), QTime(8, 7)));
        QDateTime expected;
        for (int tries = 0; tries < 3; ++tries) { // again if a minute turned in between
            // Set first and read the clock second: at 10:59 turning to 11:00 the minutes are 59
            // and 0, and the loop tries again.
            state.setToNow();
            expected = BusinessDateTime::now();
            if (expected.time().minute() == state.minute())
                break;
        }
        QCOMPARE(state.date(), expected.date());
        QCOMPARE(state.hour(), expected.time().hour());
        QCOMPARE(state.minute(), expected.time().minute());
        QVERIFY(state.hour() != QDateTime::currentDateTime().time().hour()); // not the machine's clock
    }

    void dateTimeCalendar()
    {
        TilloraDateTimeDialogState state(QDateTime(QDate(2024, 3, 5), QTime(8, 7)));
        QCOMPARE(state.monthTitle(), QStringLiteral("03/2024"));
        QCOMPARE(state.weekdayNames().first(), QStringLiteral("T2"));
        QVariantList days = state.days();
        // Six weeks of seven cells whatever the month, so the grid keeps its size while paging.
        QCOMPARE(days.size(), 42);
        // 1 March 2024 is a Friday: four empty cells before it.
        QCOMPARE(days[3].toMap().value(QStringLiteral("day")).toInt(), 0);
        // Weeks start on Monday, so Friday is index 4. In this month day n is at index n + 3,
        // which puts the 5th at 8.
        QCOMPARE(days[4].toMap().value(QStringLiteral("day")).toInt(), 1);
        QVERIFY(days[8].toMap().value(QStringLiteral("selected")).toBool()); // the 5th

        // Paging moves only the month on view; the chosen date stays where it is.
        state.showNextMonth();
        QCOMPARE(state.monthTitle(), QStringLiteral("04/2024"));
        // The list fetched earlier describes March, so it has to be read again after paging.
        days = state.days();
        for (const QVariant &cell : days)
            QVERIFY(!cell.toMap().value(QStringLiteral("selected")).toBool()); // the choice is in March
        state.chooseDay(2024, 4, 30);
        QCOMPARE(state.date(), QDate(2024, 4, 30));
        // Choosing a day in another month changes the date alone and keeps the time.
        QCOMPARE(state.hour(), 8);
        L10n::setLocale(QStringLiteral("zh"));
        QCOMPARE(state.monthTitle(), QStringLiteral("2024年04月"));
        QCOMPARE(state.weekdayNames().last(), QStringLiteral("周日"));
    }

    void dateTimeCalendarBounds()
    {
        // The calendar covers 1 January 2020 to 1 January 2100. A starting value before that is
        // kept as the choice, and only the month on view is moved into range.
        TilloraDateTimeDialogState early(QDateTime(QDate(2019, 6, 1), QTime(9, 0)));
        QCOMPARE(early.monthTitle(), QStringLiteral("01/2020")); // the nearest month it has
        QVERIFY(!early.canShowPreviousMonth());
        // One day before the first allowed one.
        early.chooseDay(2019, 12, 31);
        QCOMPARE(early.date(), QDate(2019, 6, 1)); // outside the range: refused
        // Inside the range by year and month, but February 2020 has only 29 days. The date must be
        // checked for existence too, or an invalid one would become the choice.
        early.chooseDay(2020, 2, 30);
        QCOMPARE(early.date(), QDate(2019, 6, 1)); // no such day

        TilloraDateTimeDialogState late(QDateTime(QDate(2099, 12, 31), QTime(9, 0)));
        // The last allowed day lies in the next month, so December 2099 can still page forward
        // once.
        QVERIFY(late.canShowNextMonth());
        late.showNextMonth();
        QCOMPARE(late.monthTitle(), QStringLiteral("01/2100"));
        QVERIFY(!late.canShowNextMonth());
        const QVariantList days = late.days();
        int enabled = 0;
        for (const QVariant &cell : days)
            enabled += cell.toMap().value(QStringLiteral("enabled")).toBool() ? 1 : 0;
        QCOMPARE(enabled, 1); // 1 January 2100 only
        // The upper bound is itself allowed, and the day after it is refused and leaves the choice
        // unchanged.
        late.chooseDay(2100, 1, 1);
        QCOMPARE(late.date(), QDate(2100, 1, 1));
        late.chooseDay(2100, 1, 2);
        QCOMPARE(late.date(), QDate(2100, 1, 1));
    }

    // Each date dialog's calendar says its month and weekdays again when the language changes while it
    // is open, so the open dialog shows them in the new language.
    void calendarFollowsTheLanguage_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("date") << "date";
        QTest::newRow("range") << "range";
        QTest::newRow("date and time") << "date-time";
    }
    void calendarFollowsTheLanguage()
    {
        QFETCH(QString, dialog);
        const QDate march(2024, 3, 5);
        // Held by the calendar base, whose signals and texts the three dialogs share, so the same
        // checks serve for each.
        std::unique_ptr<MonthCalendarState> state;
        // All three open on March 2024. The range dialog has no range to start from, so it takes
        // the month of its last allowed day.
        if (dialog == u"date")
            state = std::make_unique<TilloraDateDialogState>(march, QDate(2024, 1, 1), QDate(2024, 12, 31));
        else if (dialog == u"range")
            state = std::make_unique<TilloraDateRangeDialogState>(QDate(2024, 1, 1), march, std::nullopt);
        else
            state = std::make_unique<TilloraDateTimeDialogState>(QDateTime(march, QTime(8, 7)));
        QCOMPARE(state->weekdayNames().first(), QStringLiteral("T2"));
        QSignalSpy month(state.get(), &MonthCalendarState::monthChanged);
        QSignalSpy weekdays(state.get(), &MonthCalendarState::weekdayNamesChanged);
        L10n::setLocale(QStringLiteral("zh"));
        // One signal for each switch: none would leave the open dialog in the old language, and a
        // second would be a needless refresh.
        QCOMPARE(month.size(), 1);
        QCOMPARE(weekdays.size(), 1);
        QCOMPARE(state->monthTitle(), QStringLiteral("2024年03月"));
        QCOMPARE(state->weekdayNames().first(), QStringLiteral("周一"));
    }

    // The range's ends by taps within the bounds; a third tap starts over; an initial range outside
    // the bounds is brought inside.
    void dateRangeTaps()
    {
        TilloraDateRangeDialogState state(QDate(2024, 1, 1), QDate(2024, 3, 21), std::nullopt);
        QCOMPARE(state.monthTitle(), QStringLiteral("03/2024"));
        // The bounds end on 21 March, so April has no day to offer.
        QVERIFY(!state.canShowNextMonth());
        state.chooseDay(2024, 3, 22); // after the last day: refused
        QVERIFY(!state.start().isValid());
        // Confirming needs both ends. Until then it is ignored and the dialog stays open.
        state.confirm();
        QVERIFY(!state.done()); // no range yet
        state.chooseDay(2024, 3, 10);
        // The first tap sets only the start, and the open end is shown as dots.
        QCOMPARE(state.rangeText(), QStringLiteral("10/03/2024 → …"));
        // This second tap is earlier than the first, so it becomes the start and the 10th becomes
        // the end.
        state.chooseDay(2024, 3, 4);
        QCOMPARE(state.rangeText(), QStringLiteral("04/03/2024 → 10/03/2024"));
        int inside = 0;
        for (const QVariant &cell : state.days())
            inside += cell.toMap().value(QStringLiteral("inside")).toBool() ? 1 : 0;
        // Only the days strictly between the ends count as inside: the 5th to the 9th, without the
        // 4th and the 10th.
        QCOMPARE(inside, 5);
        state.chooseDay(2024, 3, 21);
        // The range was complete, so this tap drops both old ends and begins a new one.
        QCOMPARE(state.rangeText(), QStringLiteral("21/03/2024 → …"));
        state.chooseDay(2024, 3, 21);
        QCOMPARE(state.end(), QDate(2024, 3, 21)); // one day is a range
        QSignalSpy finished(&state, &DialogState::finished);
        state.confirm();
        // With both ends set, the same confirm that was ignored above now finishes the dialog.
        QCOMPARE(finished.size(), 1);

        TilloraDateRangeDialogState clamped(QDate(2024, 1, 1), QDate(2024, 3, 21),
                                            TilloraDateRangeDialogState::Range{QDate(2023, 5, 1), QDate(2025, 1, 1)});
        // Each end is moved to its nearest bound: May 2023 becomes 1 January 2024, and January
        // 2025 becomes 21 March 2024.
        QCOMPARE(clamped.start(), QDate(2024, 1, 1));
        QCOMPARE(clamped.end(), QDate(2024, 3, 21));
    }
};

// A QCoreApplication is enough, since the tests work on dialog states and never create a window.
QTEST_GUILESS_MAIN(TestDialogKit)
#include "tst_dialog_kit.moc"
